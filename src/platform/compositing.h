#pragma once

// Whether a compositing manager runs on the desktop, so that windows with
// per-pixel alpha blend with what lies behind them. Without one, transparent
// pixels show black. False off X11 and on the offscreen platform.
bool compositing_manager_running();

class QImage;
class QRegion;

// The pixels of a per-pixel-alpha image that show anything, as a window shape
// for desktops without a compositing manager.
QRegion visible_region(const QImage& image);
