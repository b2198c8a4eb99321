#pragma once

#include <QStringList>

// The list encoding used across the program's files and messages: the paper
// header line, forwarded command lines, the stacking lists, the picture entries
// and the online post lists all use it, so every reader and writer goes
// through these two functions.

// Joins items with ","; an item holding a space, a control character, a double
// quote or a comma is quoted with inner quotes doubled. A list of exactly one
// empty item is written as "" so that it reads back as one item.
QString write_comma_text(const QStringList& items);

// Splits a comma text back into items. Unquoted spaces separate items too, a
// trailing comma adds an empty item, and a NUL character ends the text.
QStringList read_comma_text(QStringView text);
