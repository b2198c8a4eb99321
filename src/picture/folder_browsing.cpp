/*
 * Lists a folder's picture files sorted by name ignoring case, and steps from one name to another
 * with wraparound.
 */
#include "folder_browsing.h"

#include <QDir>

QStringList folder_pictures(const QString& folder) {
    const QStringList patterns = {
        QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.bmp"),
        QStringLiteral("*.png"), QStringLiteral("*.gif"),
    };
    // Without QDir::Hidden and QDir::System, hidden files and special files
    // (sockets, devices, pipes) stay out.
    return QDir(folder).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString neighbour_picture(const QStringList& names, const QString& current_name, int step) {
    const qsizetype count = names.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (names[i].compare(current_name, Qt::CaseInsensitive) == 0)
            return names[((i + step) % count + count) % count];
    }
    return {};
}
