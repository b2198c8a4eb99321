/*
 * Builders for the usual Reply shapes. A text reply with status 400 or above also carries its text
 * as the logged reason, so see_other (303) logs nothing.
 */
#include "exchange.h"

Reply text_reply(int status, const std::string& text) {
    Reply reply;
    reply.status = status;
    reply.body = text + "\n";
    if (status >= 400)
        reply.log_reason = text;
    return reply;
}

Reply html_reply(int status, std::string html) {
    Reply reply;
    reply.status = status;
    reply.content_type = "text/html; charset=utf-8";
    reply.body = std::move(html);
    return reply;
}

Reply see_other(const std::string& location) {
    Reply reply = text_reply(303, "see " + location);
    reply.headers.emplace_back("Location", location);
    return reply;
}

// With hashing left empty, the reply is sent at once.
Outcome answer(Reply reply) {
    return Outcome{std::move(reply), {}, {}};
}
