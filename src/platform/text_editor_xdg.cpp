#include "text_editor.h"

#include <QDesktopServices>
#include <QUrl>

bool open_in_text_editor(const QString& path) {
    // The desktop picks the application by the file's type, as a file
    // manager would.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
