#pragma once
// Enhanced metafiles written by the program (the export of a user part), and
// the two texts of an EMF header's description read back.
//
// The header's description string holds two texts, each ended by a NUL: the
// creator, then the description proper; the writer stores them as the
// platform does and the reader takes them back from any EMF file whose
// header names them within its own bounds.
//
// A recorded drawing is written as the drawing itself: vector records for
// its outlines and fills, text records for its texts, and a bitmap record
// only where an image is drawn (with its transparency), inside a frame of
// its size and over nothing, so that the picture stays sharp when enlarged
// and shows what lies behind it where it draws nothing.
#include <QByteArray>
#include <QSize>
#include <QString>

namespace lumora {

class TMetafile;

// The EMF bytes of a recorded drawing of aSize (its frame (0, 0, w, h), one
// pixel at 96 per inch of the reference device), with the header's creator
// and description texts. A size below 1 x 1 raises lumora::Exception.
//
// What the drawing does is written as the records say it: outlines and
// fills in sixteenths of a pixel under a world transform per transform
// drawn with, geometric pens of the drawn width (a one-pixel pen as one
// pixel at the drawing's size), fills by the non-zero rule (shapes filled
// alternately are written as that area), clips applied to the shapes, text
// at its baseline in its font face, size and weight. What records cannot
// carry is written near it: a gradient or picture fill in its mean colour,
// a see-through pen or fill opaque (a fully clear one not at all), painting
// modes that mix with what is below as plain painting.
QByteArray EmfFromRecording(const TMetafile &aDrawing, QSize aSize, const QString &aCreator,
                            const QString &aDescription);

// The creator and description texts of an EMF header. False, with both
// emptied, when the bytes hold no EMF header or the header names no text
// inside itself; a header with only a creator leaves the description empty.
bool ReadEmfDescription(const QByteArray &aBytes, QString &aCreator, QString &aDescription);

} // namespace lumora
