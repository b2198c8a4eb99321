#pragma once

#include "global_hotkey.h"

// The backend of this system's desktop; each system's implementation file
// defines it, and CMake compiles the one that fits.
std::unique_ptr<GlobalHotkey> create_native_global_hotkey(QObject* parent);
