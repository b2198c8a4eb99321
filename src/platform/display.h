#pragma once

// Whether the windowing platform Qt will use has a screen that someone sees.
// A later start needs none, and a message box on the offscreen platform would
// wait for an answer no one can give.
bool display_available();
