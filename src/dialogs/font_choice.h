#pragma once

#include <QColor>
#include <QFont>
#include <QFontDialog>

#include <optional>

// The font a font dialog should open on to show `font` as it is: with the
// name of the family's own style of that weight and slant ("Book" for
// DejaVu Sans), which the dialog would otherwise guess, taking the first
// style it lists ("Oblique"). A font whose style is named stays as it is.
QFont font_dialog_start(const QFont& font);

// What the user chose in a font dialog that opened showing `shown` for
// `given`: each of face, size, weight, slant, underline and strike-out the
// user changed comes from `chosen`, every other from `given`. A face that is
// not installed shows as another, and OK without a change keeps it.
QFont chosen_font(const QFont& given, const QFont& shown, const QFont& chosen);

// The platform's font dialog, opened on the font as it is and above the
// papers; nothing when the user cancels.
std::optional<QFont> ask_for_font(const QFont& initial, QWidget* parent,
                                  QFontDialog::FontDialogOptions options = {});

// The platform's colour dialog, above the papers, titled as given (as Qt
// titles it when the title is empty); nothing when the user cancels.
std::optional<QColor> ask_for_color(const QColor& initial, QWidget* parent, const QString& title);
