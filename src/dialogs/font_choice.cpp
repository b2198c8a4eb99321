#include "font_choice.h"

#include "dialog_frame.h"

#include <QColorDialog>
#include <QFontDatabase>

QFont font_dialog_start(const QFont& font) {
    if (!font.styleName().isEmpty())
        return font;
    const QString family = font.family();
    const bool slanted = font.style() != QFont::StyleNormal;
    // Of the styles of the same weight and slant, the plainest: "Book"
    // rather than "Condensed".
    QString plainest;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont face = QFontDatabase::font(family, style, 12);
        if (face.weight() != font.weight() || (face.style() != QFont::StyleNormal) != slanted)
            continue;
        if (plainest.isEmpty() || style.size() < plainest.size())
            plainest = style;
    }
    QFont start = font;
    if (!plainest.isEmpty())
        start.setStyleName(plainest);
    return start;
}

std::optional<QFont> ask_for_font(const QFont& initial, QWidget* parent,
                                  QFontDialog::FontDialogOptions options) {
    QFontDialog dialog(font_dialog_start(initial), parent);
    dialog.setOptions(options);
    keep_above_papers(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

std::optional<QColor> ask_for_color(const QColor& initial, QWidget* parent, const QString& title) {
    QColorDialog dialog(initial, parent);
    dialog.setWindowTitle(title);
    keep_above_papers(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}
