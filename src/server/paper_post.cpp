/*
 * Turns stored posts into Papers and Papers back into posts. paper_of_post reads the title, body
 * and colour elements and percent-decodes the first two; post_of_paper escapes each byte of those
 * two again. The remaining functions handle ids of 17 digits that encode a moment, labels, word
 * search, ordering by id, and cutting UTF-8 text.
 */
#include "paper_post.h"

#include "document.h"
#include "pages.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

// Index 1 is Yellow, the set that new_paper_color_set names.
const std::array<ColorSet, 5> color_sets = {{
    {"Red", "15065599", "red"},
    {"Yellow", "11270143", "yellow"},
    {"Green", "13696221", "green"},
    {"Blue", "16711378", "blue"},
    {"Gray", "15527919", "gray"},
}};

namespace {

// Only ASCII letters change, so the bytes of multibyte UTF-8 characters pass through unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_paper_id(std::string_view id) {
    return id.size() == 17 && id.find_first_not_of("0123456789") == std::string_view::npos;
}

// Each byte becomes three characters with upper-case hex: "A" becomes "%41".
std::string every_byte_encoded(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

} // namespace

const ColorSet* color_set_of(std::string_view color) {
    for (const ColorSet& set : color_sets) {
        if (color == set.paper_color)
            return &set;
    }
    return nullptr;
}

Paper paper_of_post(const StoredPost& post) {
    // The colour is taken as it stands, without decoding.
    return {post.paper_id, percent_decoded(first_element(post.xml, "title")),
            percent_decoded(first_element(post.xml, "body")),
            std::string(first_element(post.xml, "color"))};
}

std::string post_of_paper(const Paper& paper) {
    return "<post><title>" + every_byte_encoded(paper.title) + "</title><body>" +
           every_byte_encoded(paper.text) + "</body><color>" + paper.color + "</color><paperid>" +
           paper.id + "</paperid></post>";
}

std::string with_crlf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // CR LF stays a single break, and a lone CR or LF becomes CR LF: "a\nb\r\nc\r" turns
            // into "a\r\nb\r\nc\r\n".
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string paper_id_at(std::int64_t local_ms) {
    // Negative moments are clamped to 0. gmtime_r applies no zone, so the digits are those of the
    // local moment given: 1500 gives "19700101000001500".
    local_ms = std::max<std::int64_t>(local_ms, 0);
    const std::time_t seconds = std::time_t(local_ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char id[64] = {};
    std::snprintf(id, sizeof id, "%04d%02d%02d%02d%02d%02d%03u", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  unsigned(local_ms % 1000));
    return id;
}

std::string made_at(std::string_view paper_id) {
    if (!is_paper_id(paper_id))
        return {};
    const std::string id(paper_id);
    // "20240501120000000" gives "2024-05-01 12:00"; the seconds and milliseconds are dropped.
    return id.substr(0, 4) + "-" + id.substr(4, 2) + "-" + id.substr(6, 2) + " " + id.substr(8, 2) +
           ":" + id.substr(10, 2);
}

std::string paper_label(const Paper& paper) {
    if (!paper.title.empty())
        return text_start(paper.title, 100);
    const std::string made = made_at(paper.id);
    return made.empty() ? paper.id : "Paper of " + made;
}

bool paper_matches(const Paper& paper, std::string_view query) {
    // The newline between title and text keeps a word from matching across the end of the title
    // and the start of the text.
    const std::string haystack = lowered(paper.title) + "\n" + lowered(paper.text);
    const std::string words = lowered(query);
    size_t at = 0;
    while (at < words.size()) {
        const auto end =
            std::find_if(words.begin() + std::ptrdiff_t(at), words.end(), is_blank) - words.begin();
        // Blanks in a row leave empty words, which are skipped; at moves past end, and that ends
        // the loop after the last word.
        if (size_t(end) > at &&
            haystack.find(words.substr(at, size_t(end) - at)) == std::string::npos)
            return false;
        at = size_t(end) + 1;
    }
    return true;
}

void sort_newest_first(std::vector<Paper>& papers) {
    // Dated ids sort before the rest. Digit strings of equal length compare as text in the same
    // order as their numbers, and undated papers keep their input order because the sort is
    // stable.
    std::stable_sort(papers.begin(), papers.end(), [](const Paper& a, const Paper& b) {
        const bool a_dated = is_paper_id(a.id);
        if (a_dated != is_paper_id(b.id))
            return a_dated;
        return a_dated && a.id > b.id;
    });
}

std::string text_start(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes)
        return text;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that the cut falls before a lead
    // byte; if every byte down to 0 is one, the result is just "...".
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    return text.substr(0, bytes) + "...";
}
