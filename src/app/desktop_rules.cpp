#include "desktop_rules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QString paper_menu_caption(const QString& title, const QString& text) {
    if (!title.isEmpty())
        return title;
    const auto line_end = std::find_if(text.begin(), text.end(), [](QChar c) {
        return c == u'\r' || c == u'\n' || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
    // Pictures in the line have no letters to show.
    return text.first(line_end - text.begin()).remove(QChar::ObjectReplacementCharacter);
}

int shake_top(int top, int step) {
    const double angle = step / 50.0 * 4 * std::numbers::pi;
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(std::sin(angle) * (shake_steps - step) + top));
}

QPoint visible_position(const QRect& rect, const QList<QRect>& screens) {
    const QSize grip = QSize(40, 15).boundedTo(rect.size());
    for (const QRect& screen : screens) {
        const QRect shown = screen.intersected(rect);
        if (shown.width() >= grip.width() && shown.height() >= grip.height())
            return rect.topLeft();
    }
    if (screens.isEmpty())
        return rect.topLeft();
    const QRect& first = screens.first();
    return {qMax(first.left(), qMin(rect.left(), first.right() + 1 - rect.width())),
            qMax(first.top(), qMin(rect.top(), first.bottom() + 1 - rect.height()))};
}

bool tray_icon_placed(const QRect& icon_geometry) {
    return icon_geometry.isValid() && icon_geometry.topLeft() != QPoint(0, 0);
}
