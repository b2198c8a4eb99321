#include "memo_text.h"

#include "color_ref.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// Font sizes are read from the settings within 1 to 1000; a text drawn in
// memory may come from anywhere, and a letter larger than that fits on no
// picture.
constexpr int max_pixel_size = 1000;

QFont memo_qfont(const MemoFont& font) {
    QFont qfont(font.face);
    qfont.setPixelSize(int(std::clamp<qint64>(std::abs(qint64(font.size)), 1, max_pixel_size)));
    qfont.setBold(font.style & MemoFont::bold);
    qfont.setItalic(font.style & MemoFont::italic);
    qfont.setUnderline(font.style & MemoFont::underline);
    qfont.setStrikeOut(font.style & MemoFont::strike_out);
    return qfont;
}

// Memo texts keep their line breaks as CR LF; each break, CR LF or a lone CR
// or LF, becomes the one LF the painter breaks lines at.
QString with_line_feeds(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

QRect memo_rectangle(QSize layer_size, bool png_picture) {
    if (png_picture)
        return {12, 20, layer_size.width() - 24, layer_size.height() - 40};
    return {12, 33, layer_size.width() - 24, layer_size.height() - 61};
}

void draw_memo(QImage& target, const QString& text, const MemoFont& font, QSize layer_size,
               bool png_picture) {
    if (text.isEmpty())
        return;
    QPainter painter(&target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QColor color = to_qcolor(font.color);
    color.setAlpha(240);
    painter.setPen(color);
    painter.setFont(memo_qfont(font));
    // Text that does not fit is cut at the rectangle's edges.
    painter.drawText(memo_rectangle(layer_size, png_picture), Qt::AlignCenter | Qt::TextWordWrap,
                     with_line_feeds(text));
}
