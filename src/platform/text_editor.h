#pragma once

#include <QString>

// Opens a text file in the desktop's editor for it, without waiting.
// Returns whether the desktop took the request.
bool open_in_text_editor(const QString& path);
