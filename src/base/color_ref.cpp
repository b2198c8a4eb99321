/*
 * Converts between the stored red-low-byte integers and QColor.
 */
#include "color_ref.h"

QColor to_qcolor(quint32 color) {
    return QColor(color & 0xff, color >> 8 & 0xff, color >> 16 & 0xff);
}

quint32 from_qcolor(const QColor& color) {
    return rgb(color.red(), color.green(), color.blue());
}
