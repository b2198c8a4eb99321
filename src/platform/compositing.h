#pragma once

// Whether a compositing manager runs on the desktop, so that windows with
// per-pixel alpha blend with what lies behind them. Without one, transparent
// pixels show black. False off X11 and on the offscreen platform.
bool compositing_manager_running();
