#include "desktop_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Lines as the text control shows them: paragraphs and the line breaks
// within them.
const QRegularExpression& line_breaks() {
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    return breaks;
}

// A line as a caption shows it: pictures have no letters to show.
QString shown_line(QStringView line) {
    return line.toString().remove(QChar::ObjectReplacementCharacter).trimmed();
}

// The first line that shows anything, and where the text after it begins.
std::pair<QString, qsizetype> first_shown_line(const QString& text) {
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(line_breaks(), start);
        if (end < 0)
            end = text.size();
        const QString line = shown_line(QStringView(text).sliced(start, end - start));
        if (!line.isEmpty())
            return {line, end + 1};
        start = end + 1;
    }
    return {QString(), text.size()};
}

} // namespace

QString paper_menu_caption(const QString& title, const QString& text, const QString& paper_id) {
    if (!title.isEmpty())
        return title;
    const QString line = first_shown_line(text).first;
    return line.isEmpty() ? QStringLiteral("(empty) %1").arg(paper_id) : line;
}

QString paper_snippet(const QString& title, const QString& text, int length) {
    const qsizetype start = title.isEmpty() ? first_shown_line(text).second : 0;
    // Enough of the text for the words shown, however many spaces they have.
    QString words = text.mid(start, qsizetype(length) * 4)
                        .remove(QChar::ObjectReplacementCharacter)
                        .simplified();
    if (words.size() <= length)
        return words;
    const qsizetype cut = words.lastIndexOf(u' ', length);
    words.truncate(cut > 0 ? cut : length);
    return words + QChar(0x2026);
}

int papers_menu_rows(int screen_height, int entry_height, int fixed_height) {
    if (entry_height <= 0 || screen_height <= fixed_height)
        return 0;
    return (screen_height - fixed_height) / entry_height;
}

int shake_top(int top, int step) {
    const double angle = step / 50.0 * 4 * std::numbers::pi;
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(std::sin(angle) * (shake_steps - step) + top));
}

namespace {

// How far apart two rectangles are, squared; 0 when they overlap.
qint64 squared_gap(const QRect& a, const QRect& b) {
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

qint64 area(const QRect& rect) {
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

} // namespace

std::optional<QPoint> onscreen_position(const QRect& rect, const QList<QRect>& screens) {
    const QSize grip = QSize(40, 15).boundedTo(rect.size());
    for (const QRect& screen : screens) {
        const QRect shown = screen.intersected(rect);
        if (shown.width() >= grip.width() && shown.height() >= grip.height())
            return std::nullopt;
    }
    if (screens.isEmpty())
        return std::nullopt;
    // The nearest screen; of screens it touches, the one showing most of it.
    const QRect nearest =
        *std::min_element(screens.begin(), screens.end(), [&rect](const QRect& a, const QRect& b) {
            const qint64 gap_a = squared_gap(a, rect);
            const qint64 gap_b = squared_gap(b, rect);
            if (gap_a != gap_b)
                return gap_a < gap_b;
            return area(a.intersected(rect)) > area(b.intersected(rect));
        });
    return QPoint(qMax(nearest.left(), qMin(rect.left(), nearest.right() + 1 - rect.width())),
                  qMax(nearest.top(), qMin(rect.top(), nearest.bottom() + 1 - rect.height())));
}

PlainStart plain_start(bool tray_available, bool screen_seen, bool later_start, int papers_shown) {
    if (tray_available || !screen_seen)
        return PlainStart::nothing;
    if (papers_shown == 0)
        return PlainStart::new_paper;
    return later_start ? PlainStart::bring_to_front : PlainStart::nothing;
}

QString first_run_notice(const QString& locale_code) {
    if (locale_code == QLatin1String("JPN"))
        return QStringLiteral(
            "Quillomaticが起動しました。アイコンは通知領域にあります。右クリックでメニュー、"
            "ダブルクリックで新しい付箋。「スタートアップに登録 ...」でログオン時に起動します。");
    return QStringLiteral(
        "Quillomatic is running: its icon is in the notification area. Right-click it "
        "for the menu, double-click it for a new paper. \"Enabled at Startup ...\" "
        "in the menu starts it when you log in.");
}

bool tray_icon_placed(const QRect& icon_geometry) {
    return icon_geometry.isValid() && icon_geometry.topLeft() != QPoint(0, 0);
}
