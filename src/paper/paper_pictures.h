#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// The size at which a picture the user puts into a paper shows: its own, or
// scaled down to the width of the paper's text, keeping its proportions.
QSize picture_size_in_text(QSize image, int text_width);

// The format of a file that a paper takes as a picture when it is dropped:
// "png", "jpeg", "gif" or "bmp", read from the file's first bytes whatever
// its name says; empty for any other file.
QByteArray picture_file_format(const QString& path);
