#pragma once
// Reading "application/x-www-form-urlencoded" bodies, the way the notes
// program and browsers post their forms.

#include <map>
#include <optional>
#include <string>
#include <string_view>

using FormFields = std::map<std::string, std::string>;

// One encoded name or value: "+" is a space, "%" and two hexadecimal digits
// a byte. Nothing when a "%" is not followed by two hexadecimal digits.
std::optional<std::string> form_decode(std::string_view text);

// The fields of a form body: "&"-separated "name=value" pairs, names and
// values decoded. A pair without "=" is a name with an empty value; empty
// pairs are skipped. Nothing for a malformed escape or a name given twice.
std::optional<FormFields> decode_form(std::string_view body);

// The reverse of form_decode for one name or value: letters, digits and
// "-._~" stay, a space becomes "+", every other byte "%XX".
std::string form_encode(std::string_view text);
