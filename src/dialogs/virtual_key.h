#pragma once

#include <QString>
#include <Qt>

#include <optional>

// The Windows virtual-key code of a key, the number the hot key setting
// stores (120 for F9), or nothing for a key without one. `keypad` says the
// key came from the numeric keypad, whose digits and operators have codes of
// their own. Punctuation keys get the codes of their places on a US keyboard,
// shifted or not; the modifiers are stored apart from the key.
std::optional<int> virtual_key_code(Qt::Key key, bool keypad = false);

// The name of the key with this virtual-key code, as the user knows it
// ("F9" for 120, "Num 5" for the keypad's 5); empty for 0 and for codes of
// no key.
QString virtual_key_name(int code);
