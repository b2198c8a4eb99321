#pragma once

#include <QImage>

// The images every picture paper draws from, made once in code from the
// geometry and alpha ramps below and shared by all papers. Each holds its
// colour in the upper half and its alpha, as grey levels whose red channel
// counts, in the lower half.

// The soft shadow ring: 60 x 120 pixels, 24 bits. The upper half is cut into
// 20 x 20 tiles (corners, edges, middle) for a nine-slice border; the ring's
// colour is RGB (28, 27, 26), its alpha rises from the outside inwards (top
// rows 4, 13, 24, 41, 61; side columns 4, 12, 23, 39, 58, 81; bottom rows 4,
// 13, 24, 41, 61, 86, 115), the corners blend these smoothly, and everything
// inside the ring is opaque.
const QImage& border_sprite();

// Four pins side by side, 33 pixels each (green, yellow, white, red): 132 x 62
// pixels. Rows 0 to 30 hold the colour, rows 31 to 61 the alpha. Each pin is
// an oval head (columns 5 to 28, rows 1 to 16, opaque) with a 3-pixel needle
// (columns 16 to 18, rows 17 and 18); all four share that outline.
const QImage& pin_sprite();

// The pin's shadow: 33 x 62 pixels; a grey tint above, below it a soft oval
// alpha over rows 3 to 30 and nearly all columns, strongest (245) at row 16.
const QImage& pin_shadow_sprite();

// What a paper shows before it has a picture: 197 x 133 pixels, 24 bits, light
// grey, with a drawn request to drop a picture file on it.
const QImage& placeholder_picture();
