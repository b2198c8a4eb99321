#include "exchange.h"

Reply text_reply(int status, const std::string& text) {
    Reply reply;
    reply.status = status;
    reply.body = text + "\n";
    if (status >= 400)
        reply.log_reason = text;
    return reply;
}
