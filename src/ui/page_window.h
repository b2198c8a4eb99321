#pragma once

#include <QString>

class QWidget;

// Opens a local page (a help file, the script reference) in the desktop's
// program for it. Where the desktop has none to offer, the page shows in a
// window of the program's own HTML view, owned by owner, instead. Returns
// that window, or null when the desktop took the page.
QWidget* open_page(const QString& path, QWidget* owner);
