#pragma once

#include <QString>
#include <QStringList>

// The picture files of a folder (".jpg", ".jpeg", ".bmp", ".png", ".gif" in
// any case; ordinary files only, no hidden ones), sorted by name ignoring case.
QStringList folder_pictures(const QString& folder);

// The name `step` places after current_name in the sorted names, wrapping
// around at both ends (step 1 for the next, -1 for the previous). Names are
// matched ignoring case. Empty when current_name is not among them.
QString neighbour_picture(const QStringList& names, const QString& current_name, int step);
