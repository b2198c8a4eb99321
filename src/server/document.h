#pragma once
// What the server accepts as a user's stored document: the "<xml>" text the
// notes program builds, kept byte for byte as it arrives. It is checked only
// as far as a later fetch depends on it.

#include <string_view>
#include <vector>

// The document a new account fetches.
inline constexpr std::string_view empty_document = "<xml></xml>";

// Why a document cannot be stored, or empty when it can: it must be UTF-8
// text without control characters other than tab, CR and LF, start with
// "<xml>", end with "</xml>" (blanks around allowed) and have no "<" opened
// inside a tag or ">" outside one.
std::string_view document_problem(std::string_view document);

// One paper of a document: its "<post>...</post>" text, byte for byte, and
// the text of its first "<paperid>" element.
struct PostText {
    std::string_view paper_id;
    std::string_view xml;
};

struct SplitDocument {
    std::vector<PostText> posts;
    std::string_view problem; // non-empty when the document is refused
};

// The posts of a document, found as the notes program finds them when it
// fetches (tag names in any case, each "<post>" up to the nearest
// "</post>"). Refused besides what document_problem refuses: text other
// than blanks between the posts, and a post without a paper id of 1 to 64
// bytes.
SplitDocument split_document(std::string_view document);

// The text of a post's first element of the name (lower case, matched in
// any case), empty when it has none.
std::string_view first_element(std::string_view post, std::string_view name);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool is_utf8(std::string_view text);
