#pragma once
// What the server accepts as a user's stored document: the "<xml>" text the
// notes program builds, kept byte for byte as it arrives. It is checked only
// as far as a later fetch depends on it.

#include <cstddef>
#include <string_view>

// The largest form body, and so the largest document, the server takes.
inline constexpr std::size_t max_body_bytes = 8 * 1024 * 1024;

// The document a new account fetches.
inline constexpr std::string_view empty_document = "<xml></xml>";

// Why a document cannot be stored, or empty when it can: it must be UTF-8
// text without control characters other than tab, CR and LF, start with
// "<xml>", end with "</xml>" (blanks around allowed) and have no "<" opened
// inside a tag or ">" outside one.
std::string_view document_problem(std::string_view document);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool is_utf8(std::string_view text);
