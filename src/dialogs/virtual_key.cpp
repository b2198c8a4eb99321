/*
 * Converts between Qt key values and Windows virtual-key codes in both directions. Letters,
 * digits, keypad digits and function keys are computed from contiguous ranges. Every other key is
 * looked up in two tables by one linear search, in which the first matching row wins.
 * virtual_key_code tries the keypad table only for keypad keys, while virtual_key_name always
 * tries it first and puts "Num " before its names.
 */
#include "virtual_key.h"

#include <QKeySequence>

#include <algorithm>
#include <array>

namespace {

// One table row: a Qt key value and its virtual-key code. A search by key finds one row, but a
// search by a shared code returns only the earliest row.
struct KeyCode {
    int key;
    int code;
};

// Keys whose code does not follow from a run of keys, as on a US keyboard;
// of two keys with one code the first is its name.
constexpr std::array key_codes{
    KeyCode{Qt::Key_Backspace, 0x08},
    KeyCode{Qt::Key_Tab, 0x09},
    KeyCode{Qt::Key_Backtab, 0x09},
    KeyCode{Qt::Key_Clear, 0x0C},
    KeyCode{Qt::Key_Return, 0x0D},
    KeyCode{Qt::Key_Enter, 0x0D},
    KeyCode{Qt::Key_Shift, 0x10},
    KeyCode{Qt::Key_Control, 0x11},
    KeyCode{Qt::Key_Alt, 0x12},
    KeyCode{Qt::Key_Pause, 0x13},
    KeyCode{Qt::Key_CapsLock, 0x14},
    KeyCode{Qt::Key_Escape, 0x1B},
    KeyCode{Qt::Key_Space, 0x20},
    KeyCode{Qt::Key_PageUp, 0x21},
    KeyCode{Qt::Key_PageDown, 0x22},
    KeyCode{Qt::Key_End, 0x23},
    KeyCode{Qt::Key_Home, 0x24},
    KeyCode{Qt::Key_Left, 0x25},
    KeyCode{Qt::Key_Up, 0x26},
    KeyCode{Qt::Key_Right, 0x27},
    KeyCode{Qt::Key_Down, 0x28},
    KeyCode{Qt::Key_Select, 0x29},
    KeyCode{Qt::Key_Printer, 0x2A},
    KeyCode{Qt::Key_Execute, 0x2B},
    KeyCode{Qt::Key_Print, 0x2C}, // the Print Screen key
    KeyCode{Qt::Key_Insert, 0x2D},
    KeyCode{Qt::Key_Delete, 0x2E},
    KeyCode{Qt::Key_Help, 0x2F},
    KeyCode{Qt::Key_Meta, 0x5B},
    KeyCode{Qt::Key_Super_L, 0x5B},
    KeyCode{Qt::Key_Super_R, 0x5C},
    KeyCode{Qt::Key_Menu, 0x5D},
    KeyCode{Qt::Key_Sleep, 0x5F},
    KeyCode{Qt::Key_NumLock, 0x90},
    KeyCode{Qt::Key_ScrollLock, 0x91},
    KeyCode{Qt::Key_Back, 0xA6},
    KeyCode{Qt::Key_Forward, 0xA7},
    KeyCode{Qt::Key_Refresh, 0xA8},
    KeyCode{Qt::Key_Stop, 0xA9},
    KeyCode{Qt::Key_Search, 0xAA},
    KeyCode{Qt::Key_Favorites, 0xAB},
    KeyCode{Qt::Key_HomePage, 0xAC},
    KeyCode{Qt::Key_VolumeMute, 0xAD},
    KeyCode{Qt::Key_VolumeDown, 0xAE},
    KeyCode{Qt::Key_VolumeUp, 0xAF},
    KeyCode{Qt::Key_MediaNext, 0xB0},
    KeyCode{Qt::Key_MediaPrevious, 0xB1},
    KeyCode{Qt::Key_MediaStop, 0xB2},
    KeyCode{Qt::Key_MediaPlay, 0xB3},
    KeyCode{Qt::Key_MediaTogglePlayPause, 0xB3},
    KeyCode{Qt::Key_LaunchMail, 0xB4},
    KeyCode{Qt::Key_LaunchMedia, 0xB5},
    KeyCode{Qt::Key_Launch0, 0xB6},
    KeyCode{Qt::Key_Launch1, 0xB7},
    // Shifted digits: the key's code is the digit's.
    KeyCode{Qt::Key_ParenRight, '0'},
    KeyCode{Qt::Key_Exclam, '1'},
    KeyCode{Qt::Key_At, '2'},
    KeyCode{Qt::Key_NumberSign, '3'},
    KeyCode{Qt::Key_Dollar, '4'},
    KeyCode{Qt::Key_Percent, '5'},
    KeyCode{Qt::Key_AsciiCircum, '6'},
    KeyCode{Qt::Key_Ampersand, '7'},
    KeyCode{Qt::Key_Asterisk, '8'},
    KeyCode{Qt::Key_ParenLeft, '9'},
    // Punctuation, unshifted and shifted.
    KeyCode{Qt::Key_Semicolon, 0xBA},
    KeyCode{Qt::Key_Colon, 0xBA},
    KeyCode{Qt::Key_Equal, 0xBB},
    KeyCode{Qt::Key_Plus, 0xBB},
    KeyCode{Qt::Key_Comma, 0xBC},
    KeyCode{Qt::Key_Less, 0xBC},
    KeyCode{Qt::Key_Minus, 0xBD},
    KeyCode{Qt::Key_Underscore, 0xBD},
    KeyCode{Qt::Key_Period, 0xBE},
    KeyCode{Qt::Key_Greater, 0xBE},
    KeyCode{Qt::Key_Slash, 0xBF},
    KeyCode{Qt::Key_Question, 0xBF},
    KeyCode{Qt::Key_QuoteLeft, 0xC0},
    KeyCode{Qt::Key_AsciiTilde, 0xC0},
    KeyCode{Qt::Key_BracketLeft, 0xDB},
    KeyCode{Qt::Key_BraceLeft, 0xDB},
    KeyCode{Qt::Key_Backslash, 0xDC},
    KeyCode{Qt::Key_Bar, 0xDC},
    KeyCode{Qt::Key_BracketRight, 0xDD},
    KeyCode{Qt::Key_BraceRight, 0xDD},
    KeyCode{Qt::Key_Apostrophe, 0xDE},
    KeyCode{Qt::Key_QuoteDbl, 0xDE},
};

// The keypad's own keys; with Num Lock off it sends the navigation keys,
// whose codes are those of the main keys above.
constexpr std::array keypad_codes{
    KeyCode{Qt::Key_Asterisk, 0x6A}, KeyCode{Qt::Key_Plus, 0x6B},  KeyCode{Qt::Key_Minus, 0x6D},
    KeyCode{Qt::Key_Period, 0x6E},   KeyCode{Qt::Key_Comma, 0x6E}, KeyCode{Qt::Key_Slash, 0x6F},
};

// Returns the first row for which matches holds, or nullptr. matches decides whether the key or
// the code is compared. The pointer refers into a constexpr table, so it stays valid.
template <size_t size>
const KeyCode* find(const std::array<KeyCode, size>& table, bool (*matches)(const KeyCode&, int),
                    int value) {
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const KeyCode& entry) { return matches(entry, value); });
    return found == table.end() ? nullptr : &*found;
}

bool has_key(const KeyCode& entry, int key) {
    return entry.key == key;
}

bool has_code(const KeyCode& entry, int code) {
    return entry.code == code;
}

QString key_name(int key) {
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

} // namespace

// Qt gives A–Z the values of their ASCII capitals, so Qt::Key_A yields 65 as it is.
std::optional<int> virtual_key_code(Qt::Key key, bool keypad) {
    // Letters and digits carry their ASCII code; the keypad's digits start at
    // 0x60.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return int(key);
    // Qt::Key_5 gives 0x35 from the main row and 0x60 + 5 = 0x65 from the keypad.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 0x60 + (key - Qt::Key_0) : int(key);
    // Qt numbers F1 to F24 consecutively. F9 is 8 past F1, so it gives 0x70 + 8 = 0x78 = 120, and
    // F24 gives 0x87.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    // The keypad table goes first because its keys also appear in the main table with other codes:
    // Plus gives 0x6B from the keypad and 0xBB from the main keys. A keypad key missing from this
    // table, such as Home with Num Lock off, falls through to the main table.
    if (keypad) {
        if (const KeyCode* entry = find(keypad_codes, has_key, key))
            return entry->code;
    }
    if (const KeyCode* entry = find(key_codes, has_key, key))
        return entry->code;
    return std::nullopt;
}

QString virtual_key_name(int code) {
    // Letter and digit codes are their own characters, so 65 gives "A". The shifted-digit rows
    // carry these same codes, so a name search never reaches them.
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return QString(QChar(code));
    // 0x65 gives "Num " followed by '0' + 5, that is "Num 5".
    if (code >= 0x60 && code <= 0x69)
        return QStringLiteral("Num ") + QChar(u'0' + (code - 0x60));
    // This reverses the function-key range: 0x78 is F1 + 8, which Qt names F9.
    if (code >= 0x70 && code <= 0x87)
        return key_name(Qt::Key_F1 + (code - 0x70));
    if (const KeyCode* entry = find(keypad_codes, has_code, code))
        return QStringLiteral("Num ") + key_name(entry->key);
    // A shared code is named by its first row, so 0x09 gives Tab, not Backtab.
    if (const KeyCode* entry = find(key_codes, has_code, code))
        return key_name(entry->key);
    return {};
}
