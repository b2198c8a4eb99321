#include "keysym_of_virtual_key.h"

namespace {

struct KeyPair {
    int virtual_key;
    std::uint32_t keysym;
};

// Keys whose codes do not run in step with their keysyms. The keysym values
// are X11's keysymdef numbers, named in the comments.
constexpr KeyPair single_keys[] = {
    {0x03, 0xff6b},     // VK_CANCEL: Break
    {0x08, 0xff08},     // VK_BACK: BackSpace
    {0x09, 0xff09},     // VK_TAB: Tab
    {0x0c, 0xff0b},     // VK_CLEAR: Clear
    {0x0d, 0xff0d},     // VK_RETURN: Return
    {0x13, 0xff13},     // VK_PAUSE: Pause
    {0x14, 0xffe5},     // VK_CAPITAL: Caps_Lock
    {0x1b, 0xff1b},     // VK_ESCAPE: Escape
    {0x20, 0x0020},     // VK_SPACE: space
    {0x21, 0xff55},     // VK_PRIOR: Prior (Page Up)
    {0x22, 0xff56},     // VK_NEXT: Next (Page Down)
    {0x23, 0xff57},     // VK_END: End
    {0x24, 0xff50},     // VK_HOME: Home
    {0x25, 0xff51},     // VK_LEFT: Left
    {0x26, 0xff52},     // VK_UP: Up
    {0x27, 0xff53},     // VK_RIGHT: Right
    {0x28, 0xff54},     // VK_DOWN: Down
    {0x29, 0xff60},     // VK_SELECT: Select
    {0x2a, 0xff61},     // VK_PRINT: Print
    {0x2b, 0xff62},     // VK_EXECUTE: Execute
    {0x2c, 0xff61},     // VK_SNAPSHOT: Print
    {0x2d, 0xff63},     // VK_INSERT: Insert
    {0x2e, 0xffff},     // VK_DELETE: Delete
    {0x2f, 0xff6a},     // VK_HELP: Help
    {0x5d, 0xff67},     // VK_APPS: Menu
    {0x6a, 0xffaa},     // VK_MULTIPLY: KP_Multiply
    {0x6b, 0xffab},     // VK_ADD: KP_Add
    {0x6c, 0xffac},     // VK_SEPARATOR: KP_Separator
    {0x6d, 0xffad},     // VK_SUBTRACT: KP_Subtract
    {0x6e, 0xffae},     // VK_DECIMAL: KP_Decimal
    {0x6f, 0xffaf},     // VK_DIVIDE: KP_Divide
    {0x90, 0xff7f},     // VK_NUMLOCK: Num_Lock
    {0x91, 0xff14},     // VK_SCROLL: Scroll_Lock
    {0xad, 0x1008ff12}, // VK_VOLUME_MUTE: XF86AudioMute
    {0xae, 0x1008ff11}, // VK_VOLUME_DOWN: XF86AudioLowerVolume
    {0xaf, 0x1008ff13}, // VK_VOLUME_UP: XF86AudioRaiseVolume
    {0xb0, 0x1008ff17}, // VK_MEDIA_NEXT_TRACK: XF86AudioNext
    {0xb1, 0x1008ff16}, // VK_MEDIA_PREV_TRACK: XF86AudioPrev
    {0xb2, 0x1008ff15}, // VK_MEDIA_STOP: XF86AudioStop
    {0xb3, 0x1008ff14}, // VK_MEDIA_PLAY_PAUSE: XF86AudioPlay
    {0xba, 0x003b},     // VK_OEM_1: semicolon
    {0xbb, 0x003d},     // VK_OEM_PLUS: equal (the "=+" key)
    {0xbc, 0x002c},     // VK_OEM_COMMA: comma
    {0xbd, 0x002d},     // VK_OEM_MINUS: minus
    {0xbe, 0x002e},     // VK_OEM_PERIOD: period
    {0xbf, 0x002f},     // VK_OEM_2: slash
    {0xc0, 0x0060},     // VK_OEM_3: grave
    {0xdb, 0x005b},     // VK_OEM_4: bracketleft
    {0xdc, 0x005c},     // VK_OEM_5: backslash
    {0xdd, 0x005d},     // VK_OEM_6: bracketright
    {0xde, 0x0027},     // VK_OEM_7: apostrophe
    {0xe2, 0x003c},     // VK_OEM_102: less (the extra key of ISO keyboards)
};

// Runs of codes that map onto runs of keysyms one to one.
struct KeyRun {
    int first_virtual_key;
    int last_virtual_key;
    std::uint32_t first_keysym;
};

constexpr KeyRun key_runs[] = {
    {0x30, 0x39, 0x0030}, // '0'..'9': 0..9
    {0x41, 0x5a, 0x0061}, // 'A'..'Z': a..z (a key's keysym is its unshifted one)
    {0x60, 0x69, 0xffb0}, // VK_NUMPAD0..VK_NUMPAD9: KP_0..KP_9
    {0x70, 0x87, 0xffbe}, // VK_F1..VK_F24: F1..F24
};

} // namespace

std::uint32_t keysym_of_virtual_key(int virtual_key) {
    for (const KeyRun& run : key_runs) {
        if (virtual_key >= run.first_virtual_key && virtual_key <= run.last_virtual_key)
            return run.first_keysym + std::uint32_t(virtual_key - run.first_virtual_key);
    }
    for (const KeyPair& pair : single_keys) {
        if (pair.virtual_key == virtual_key)
            return pair.keysym;
    }
    return 0;
}
