// Fuzz target of what the server reads from a request: any body must decode
// as a form or be refused without a crash, the same whether it arrives whole
// or in two pieces; a decoded value must survive a round trip through the
// encoder; a document must split into posts or be refused, every post
// lying inside the document and carrying a paper id; and a paper of any
// title and text, written as a post, must read back the same.

#include "client_address.h"
#include "cookies.h"
#include "document.h"
#include "form.h"
#include "html.h"
#include "log.h"
#include "paper_post.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    cookie_value(body, session_cookie_name);
    html_escape(body);
    path_segment(body);
    quoted(body);
    client_address("10.0.0.1", body, {"10.0.0.1", "10.0.0.2"});
    FormReader pieces;
    pieces.feed(body.substr(0, size / 2));
    pieces.feed(body.substr(size / 2));
    const auto fields = decode_form(body);
    if (fields != pieces.finish())
        std::abort();
    if (!fields)
        return 0;
    for (const auto& [name, value] : *fields) {
        const auto again = decode_form("a=" + form_encode(value));
        if (!again || again->at("a") != value)
            std::abort();
        const SplitDocument split = split_document(value);
        if (split.problem.empty() && (!is_utf8(value) || value.find("</xml>") == std::string::npos))
            std::abort();
        const Paper paper{"1", value, with_crlf(value), "0"};
        const Paper read = paper_of_post({paper.id, post_of_paper(paper)});
        if (read.title != paper.title || read.text != paper.text || read.color != paper.color)
            std::abort();
        paper_matches(paper, body);
        for (const PostText& post : split.posts) {
            if (post.paper_id.empty() || post.xml.data() < value.data() ||
                post.xml.data() + post.xml.size() > value.data() + value.size())
                std::abort();
        }
    }
    return 0;
}
