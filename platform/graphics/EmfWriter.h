#pragma once
// Enhanced metafiles written by the program (the export of a user part), and
// the two texts of an EMF header's description read back.
//
// The header's description string holds two texts, each ended by a NUL: the
// creator, then the description proper; the writer stores them as the
// platform does and the reader takes them back from any EMF file whose
// header names them within its own bounds.
//
// A recorded drawing is written as one uncompressed 24-bit bitmap record
// (drawn at 96 dpi on white) inside a frame of its size: the program's own
// EMF reader shows exactly such a record, and so does any other reader.
#include <QByteArray>
#include <QSize>
#include <QString>

class QImage;

namespace lumora {

class TMetafile;

// The EMF bytes of aImage as one bitmap record at (0, 0) in its own size,
// with the header's creator and description texts. Raises lumora::Exception
// when the library cannot make the file.
QByteArray EmfFromImage(const QImage &aImage, const QString &aCreator, const QString &aDescription);

// The EMF bytes of a recorded drawing of aSize (its frame (0, 0, w, h)) as
// EmfFromImage writes them. A size below 1 x 1 raises lumora::Exception.
QByteArray EmfFromRecording(const TMetafile &aDrawing, QSize aSize, const QString &aCreator,
                            const QString &aDescription);

// The creator and description texts of an EMF header. False, with both
// emptied, when the bytes hold no EMF header or the header names no text
// inside itself; a header with only a creator leaves the description empty.
bool ReadEmfDescription(const QByteArray &aBytes, QString &aCreator, QString &aDescription);

} // namespace lumora
