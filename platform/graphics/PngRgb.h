#pragma once
// The common photograph's PNG file decoded without libpng: 8-bit RGB, not
// interlaced, without a transparent colour, its pixel stream inflated in
// one piece (libdeflate, about half again as fast as zlib on photographs)
// and its rows unfiltered here. Anything else, and anything the file does
// not hold as expected, is declined, for libpng to decode (or refuse) as
// before: what this decodes, libpng decodes to the same pixels.
#include <QByteArray>
#include <QImage>

namespace lumora {

// Decodes aBytes into aInto, made anew unless it is a Format_ARGB32 image of
// the picture's size that shares its memory with no other; false, with
// aInto's pixels undefined, when the file is not one it takes, is larger
// than the program takes, or is not as expected. Only
// the bytes up to the last pixel chunk are read: a file cut off after them
// still has every pixel, as for libpng. Safe on any thread.
bool DecodeRgbPng(const QByteArray &aBytes, QImage &aInto);

} // namespace lumora
