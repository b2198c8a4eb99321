#pragma once

#include <Qt>

#include <optional>

// The Windows virtual-key code of a key, the number the hot key setting
// stores (120 for F9), or nothing for a key without one. `keypad` says the
// key came from the numeric keypad, whose digits and operators have codes of
// their own. Punctuation keys get the codes of their places on a US keyboard,
// shifted or not; the modifiers are stored apart from the key.
std::optional<int> virtual_key_code(Qt::Key key, bool keypad = false);
