#pragma once

#include <QImage>

// Turns the picture by 90 degrees clockwise: a W x H source gives an H x W
// result whose pixel (H - 1 - y, x) is the source's pixel (x, y). Sources of
// 24 or 32 bits a pixel keep their format; others become 24-bit first.
// A null source gives a null result.
QImage rotate_clockwise(const QImage& source);
