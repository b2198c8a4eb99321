#pragma once

#include <QColor>
#include <QtGlobal>

// Colours are kept the way the program's files store them: 24-bit integers
// with red in the low byte, then green, then blue. Comparing and saving them
// needs no conversion; only painting turns them into QColor.
constexpr quint32 rgb(int red, int green, int blue) {
    return quint32(red & 0xff) | quint32(green & 0xff) << 8 | quint32(blue & 0xff) << 16;
}

QColor to_qcolor(quint32 color);
quint32 from_qcolor(const QColor& color);
