#pragma once

#include <QColor>
#include <QImage>

// The widget's three dot images: green (up, reachable, connected, recent backup, running entry),
// red (down, unreachable, disconnected, old or unknown backup) and orange (a backup is running).
// Each is a 64 × 64 image made once per process, on its first use, also when several threads ask
// at once; afterwards it is only read.
namespace StatusDot {

enum class Colour { Green, Red, Orange };

// The opaque sRGB colour of the dot's disc: green 0.2/0.78/0.35, red 0.93/0.27/0.27,
// orange 1.0/0.62/0.04.
QColor colour(Colour dot);

// The shared image of the dot: a translucent dark rim (black at 40 % from 2 to 7 pixels inside
// the edge) around a disc of the dot's colour; the outer 2 pixels are transparent.
const QImage &image(Colour dot);
const QImage &green();
const QImage &red();
const QImage &orange();

// Draws one dot image from three sRGB components in 0…1.
QImage make(double red, double green, double blue);

} // namespace StatusDot
