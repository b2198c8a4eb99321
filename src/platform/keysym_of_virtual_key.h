#pragma once

#include <cstdint>

// The X11 keysym of a Windows virtual-key code, for the key as a US keyboard
// labels it; 0 when the code names no key X11 knows. The hot key is stored as
// a virtual-key code so that a settings file means the same key everywhere.
std::uint32_t keysym_of_virtual_key(int virtual_key);
