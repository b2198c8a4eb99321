/*
 * Checks and splits a stored document without an XML parser. document_problem checks the encoding
 * (through utf8_sequence), control bytes, the outer <xml> wrapper and bracket balance.
 * split_document runs that check first, then walks the wrapper's inside post by post, using the
 * case-insensitive find_tag and first_element to cut out each <post> and its paper id. Every view
 * returned points into the caller's document, so the document must outlive them.
 */
#include "document.h"

#include <algorithm>
#include <string>

namespace {

// These blanks are what trimmed strips, and the only control characters document_problem allows.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is malformed.
size_t utf8_sequence(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    // Lead bytes C0 and C1 are refused because they could only begin overlong two-byte forms; F5
    // and above would go past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Example: "é" is C3 A9; code starts as 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9, at
        // least min 0x80, so the length is 2.
        code = (code << 6) | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // The min check refuses overlong three- and four-byte forms such as E0 80 80, which decodes to
    // 0.
    return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

bool tags_balanced(std::string_view text) {
    bool in_tag = false;
    for (const char c : text) {
        if (c == '<' || c == '>') {
            // A "<" while inside a tag, or a ">" while outside one, fails. For example, "a>b"
            // fails at ">", and "<a<b>" fails at the second "<".
            if (in_tag == (c == '<'))
                return false;
            in_tag = c == '<';
        }
    }
    // A tag still open at the end also fails.
    return !in_tag;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Where the tag (lower case) first starts in text at or after `from`, in any
// case; npos when nowhere.
size_t find_tag(std::string_view text, std::string_view tag, size_t from = 0) {
    // Only the text's byte is lowered, so the tag must already be lower case. Clamping from keeps
    // a start past the end inside the text.
    const auto found =
        std::search(text.begin() + std::min(from, text.size()), text.end(), tag.begin(), tag.end(),
                    [](char a, char b) { return lower(a) == b; });
    return found == text.end() ? std::string_view::npos : size_t(found - text.begin());
}

} // namespace

std::string_view first_element(std::string_view post, std::string_view name) {
    const std::string open_tag = "<" + std::string(name) + ">";
    const size_t open = find_tag(post, open_tag);
    if (open == std::string_view::npos)
        return {};
    const size_t start = open + open_tag.size();
    // The close tag is searched only after the open tag, so "<a></a>" gives an empty view, the
    // same as having no element.
    const size_t close = find_tag(post, "</" + std::string(name) + ">", start);
    return close == std::string_view::npos ? std::string_view{} : post.substr(start, close - start);
}

bool is_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8_sequence(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string_view document_problem(std::string_view document) {
    if (!is_utf8(document))
        return "document is not UTF-8 text";
    for (const char c : document) {
        // Bytes from 0x80 up were checked as UTF-8 above; here only bytes below 0x20 other than
        // blanks are refused.
        if (static_cast<unsigned char>(c) < 0x20 && !is_blank(c))
            return "document holds control characters";
    }
    const std::string_view body = trimmed(document);
    if (!body.starts_with("<xml>") || !body.ends_with("</xml>"))
        return "document must be <xml>...</xml>";
    if (!tags_balanced(body))
        return "document has unbalanced angle brackets";
    return {};
}

SplitDocument split_document(std::string_view document) {
    if (const std::string_view problem = document_problem(document); !problem.empty())
        return {{}, problem};
    std::string_view rest = trimmed(document);
    // 5 is the length of "<xml>" and 11 the length of both tags together; document_problem has
    // made sure both are there.
    rest = rest.substr(5, rest.size() - 11); // inside <xml>...</xml>
    SplitDocument split;
    // Blanks between posts are dropped each round, and the loop ends when only blanks remain.
    while (!(rest = trimmed(rest)).empty()) {
        const size_t end = find_tag(rest, "</post>");
        // The first six bytes must be an opening post tag in any case, and the nearest closing tag
        // ends the post; 7 is the length of "</post>".
        if (find_tag(rest.substr(0, 6), "<post>") != 0 || end == std::string_view::npos)
            return {{}, "document holds text outside <post> elements"};
        const std::string_view post = rest.substr(0, end + 7);
        const std::string_view id = first_element(post, "paperid");
        if (id.empty() || id.size() > 64)
            return {{}, "every post needs a paper id of 1 to 64 bytes"};
        // Repeated paper ids are not checked here; each post is kept in document order.
        split.posts.push_back({id, post});
        rest.remove_prefix(post.size());
    }
    return split;
}
