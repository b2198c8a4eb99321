#pragma once

class QWindow;

// Brings a window to the front and asks for the keyboard focus for it, even
// when another program holds the foreground. Returns whether it is the active
// window afterwards (the window system may still refuse).
bool force_foreground(QWindow* window);
