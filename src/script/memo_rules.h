#pragma once

#include <QByteArray>
#include <QColor>
#include <QJSValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

// How the paper object reads the arguments scripts give its methods and what
// it answers. Scripts pass anything: numbers, texts, booleans, nothing.

// An argument used as a whole number: a number rounded to the nearest whole
// number with halves to the even neighbour; a text that is a whole decimal
// number; true and false as 1 and 0; anything else 0. Bounded to 32 bits.
qint64 script_integer(const QJSValue& value);
// The same, brought into range for coordinates and sizes in pixels.
int script_pixels(const QJSValue& value);
// An argument used as a real number: a number keeps its value, a text that
// reads as a number gives it, true and false 1 and 0, anything else 0. Kept
// within the reach of pixel coordinates.
double script_real(const QJSValue& value);
// Whether the argument passes as a number: numbers, booleans and texts that
// read as a number.
bool is_script_number(const QJSValue& value);

// A value a script assigns to a property, as the property's type takes it:
// whole numbers as script_integer reads them, booleans by their truth, texts
// as their text.
QVariant property_value(QMetaType type, const QJSValue& value);

// A colour in one integer: alpha in bits 24 to 31 over blue, green and red,
// red in the low byte.
QColor color_of_integer(qint64 value);
// A colour of four separate components, each cut to its low 8 bits.
QColor color_of_components(qint64 red, qint64 green, qint64 blue, qint64 alpha);

// What a method answers.
QJSValue done_result();   // true
QJSValue failed_result(); // NaN
QJSValue no_result();     // undefined

// The three ways of drawing a picture file, chosen by the argument count.
enum class PictureForm {
    own_size_at,  // the source rectangle at x, y at its own size
    scaled_into,  // the source rectangle scaled into x, y, w, h
    turned_whole, // the whole picture at x, y turned about a point
};
PictureForm picture_form(int argument_count);

// The trust list of scripts that may open web pages: one digest a line.
// The MD5 digest of a script file's bytes, 32 lower-case hexadecimal digits.
QString script_digest(const QByteArray& bytes);
// Whether one of the list's lines is exactly the digest.
bool digest_listed(const QByteArray& list, const QString& digest);
// The list with the digest added as its last line, each line ended by CR LF.
QByteArray list_with_digest(QByteArray list, const QString& digest);
