/*
 * Wraps the platform font and colour dialogs so they open above the papers and return nothing on
 * cancel. For fonts, font_dialog_start names a style so the dialog shows the given font itself.
 * ask_for_font records what the dialog shows before the user acts, and chosen_font then carries
 * over only the attributes the user changed onto the original font. This keeps a face that is not
 * installed unchanged when OK is pressed without edits.
 */
#include "font_choice.h"

#include "dialog_frame.h"

#include <QColorDialog>
#include <QFontDatabase>

QFont font_dialog_start(const QFont& font) {
    // A named style already tells the dialog which entry to select.
    if (!font.styleName().isEmpty())
        return font;
    const QString family = font.family();
    const bool slanted = font.style() != QFont::StyleNormal;
    // Of the styles of the same weight and slant, the plainest: "Book"
    // rather than "Condensed".
    QString plainest;
    for (const QString& style : QFontDatabase::styles(family)) {
        // The point size only serves to query weight and slant; any size would do.
        const QFont face = QFontDatabase::font(family, style, 12);
        if (face.weight() != font.weight() || (face.style() != QFont::StyleNormal) != slanted)
            continue;
        // The shortest name wins; of two names with equal length, the one listed first stays.
        if (plainest.isEmpty() || style.size() < plainest.size())
            plainest = style;
    }
    QFont start = font;
    if (!plainest.isEmpty())
        start.setStyleName(plainest);
    return start;
}

QFont chosen_font(const QFont& given, const QFont& shown, const QFont& chosen) {
    QFont font = given;
    // Setting the families replaces the whole family list of the given font, fallbacks included.
    if (chosen.family() != shown.family())
        font.setFamilies({chosen.family()});
    if (chosen.pointSizeF() != shown.pointSizeF())
        font.setPointSizeF(chosen.pointSizeF());
    if (chosen.weight() != shown.weight())
        font.setWeight(chosen.weight());
    if (chosen.italic() != shown.italic())
        font.setItalic(chosen.italic());
    if (chosen.underline() != shown.underline())
        font.setUnderline(chosen.underline());
    if (chosen.strikeOut() != shown.strikeOut())
        font.setStrikeOut(chosen.strikeOut());
    return font;
}

std::optional<QFont> ask_for_font(const QFont& initial, QWidget* parent,
                                  QFontDialog::FontDialogOptions options) {
    QFontDialog dialog(font_dialog_start(initial), parent);
    dialog.setOptions(options);
    keep_above_papers(&dialog);
    // Taken before exec, so chosen_font compares against the face the dialog substituted, not
    // against the initial font. Otherwise a missing face would always count as changed.
    const QFont shown = dialog.currentFont();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return chosen_font(initial, shown, dialog.selectedFont());
}

std::optional<QColor> ask_for_color(const QColor& initial, QWidget* parent, const QString& title) {
    QColorDialog dialog(initial, parent);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    keep_above_papers(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}
