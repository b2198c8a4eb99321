#pragma once
// A post as the paper it stands for, the way the pages show and change it:
// its title, text and colour read from the post the notes program wrote,
// and a post written back in the same form, so that the notes program takes
// a change made on a page as it takes one from another desktop.

#include "store.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ColorSet {
    const char* name;
    const char* paper_color; // as a post carries it: blue-green-red, in decimal
    const char* css_class;
};

// The five colour sets of a paper's menu, in its order.
extern const std::array<ColorSet, 5> color_sets;
// The colour set of a new paper: Yellow, as in the notes program.
inline constexpr std::size_t new_paper_color_set = 1;

// The set whose paper colour the post's colour is, or null for any other.
const ColorSet* color_set_of(std::string_view color);

struct Paper {
    std::string id;
    std::string title; // as the notes program sends it: UTF-8
    std::string text;  // UTF-8, lines separated by CR LF
    std::string color; // the text of the post's colour
};

Paper paper_of_post(const StoredPost& post);

// The post the notes program would send for the paper: title and text with
// each byte as "%XX", the colour and the id as they are.
std::string post_of_paper(const Paper& paper);

// Text of a browser's form with each line break (CR LF, CR or LF) as CR LF,
// the way the notes program sends a paper's lines.
std::string with_crlf(std::string_view text);

// The paper id "yyyymmddhhnnsszzz" of a moment, in milliseconds since
// 1970-01-01 00:00 local time (years 1970 to 9999).
std::string paper_id_at(std::int64_t local_ms);

// "2024-05-01 12:00" from a paper id of 17 digits, or empty.
std::string made_at(std::string_view paper_id);

// Whether each blank-separated word of the query is in the paper's title or
// text, letters A to Z in either case.
bool paper_matches(const Paper& paper, std::string_view query);

// Newest first, by their ids (the moment each was made); ids that are not
// 17 digits last.
void sort_newest_first(std::vector<Paper>& papers);

// What names the paper in a list: its title, or for an untitled one the
// moment it was made ("Paper of 2024-05-01 12:00"), or its id.
std::string paper_label(const Paper& paper);

// The start of a text: at most `bytes` bytes, cut before a character, with
// "..." when cut.
std::string text_start(const std::string& text, std::size_t bytes);
