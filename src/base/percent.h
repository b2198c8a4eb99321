#pragma once

#include <QByteArray>

// Byte-wise percent encoding: letters, digits, "-", "." and "_" stay, every
// other byte becomes "%" and two upper-case hex digits.
QByteArray percent_encode(const QByteArray& bytes);

// "+" becomes a space and "%XX" its byte. A "%" without two hex digits after
// it means the text was never encoded: the whole input is returned unchanged.
QByteArray percent_decode(const QByteArray& text);

// Every byte c becomes (key - c - 1) mod 256; applying it twice gives the
// input back, so the same call hides and reveals the stored password.
QByteArray scramble_password(const QByteArray& bytes, int key);
