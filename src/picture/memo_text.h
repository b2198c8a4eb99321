#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

// The font a picture paper writes its memo text in.
struct MemoFont {
    enum Style { bold = 1, italic = 2, underline = 4, strike_out = 8 };
    QString face = QStringLiteral("Times New Roman");
    int size = 12;     // the em height in pixels
    quint32 color = 0; // red in the low byte, then green, then blue
    int style = 0;     // Style bits
};

// Where the memo text is centred and wrapped: inside the picture, below the
// pin; a PNG picture has no pin, so its rectangle reaches higher.
QRect memo_rectangle(QSize layer_size, bool png_picture);

// Draws the text anti-aliased, centred in memo_rectangle(layer_size, ...), in
// the font's colour at alpha 240.
void draw_memo(QImage& target, const QString& text, const MemoFont& font, QSize layer_size,
               bool png_picture);
