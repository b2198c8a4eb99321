#pragma once
// Reading "application/x-www-form-urlencoded" bodies, the way the notes
// program and browsers post their forms.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

using FormFields = std::map<std::string, std::string>;

// Decodes a form body piece by piece as it arrives, so a large body is held
// once, decoded, never whole as it was sent. Pairs are "&"-separated
// "name=value"; "+" is a space and "%" with two hexadecimal digits a byte; a
// pair without "=" is a name with an empty value; empty pairs are skipped.
// A malformed escape or a name given twice makes the body malformed.
class FormReader {
public:
    // body_bytes: the length of the whole body when known. A value then
    // takes its room at once (what is left of the body), rather than growing
    // by copies that would hold it twice for a moment.
    explicit FormReader(std::size_t body_bytes = 0) : left_(body_bytes) {}

    // Takes the next piece; false once the body is malformed.
    bool feed(std::string_view piece);
    // The fields once the body has ended; nothing when it is malformed.
    std::optional<FormFields> finish();

private:
    bool end_pair();

    FormFields fields_;
    std::string name_;
    std::string value_;
    bool in_value_ = false;
    std::size_t left_;       // bytes of the body still to come, when known
    int escape_digits_ = -1; // -1 outside an escape, else the digits read
    int escape_value_ = 0;
    bool malformed_ = false;
};

// The fields of a whole form body, or nothing when it is malformed.
std::optional<FormFields> decode_form(std::string_view body);

// The reverse for one name or value: letters, digits and "-._~" stay, a
// space becomes "+", every other byte "%XX".
std::string form_encode(std::string_view text);
