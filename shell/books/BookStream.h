#pragma once
// The book stream: one program-wide memory stream through which the book
// passes from one mode to the other (the author book written, the
// presentation book read from it, and back), and which presentation keeps
// as the snapshot a page reset reads. It holds the page section of the
// book file as the book's SaveToStream writes it.
#include <cstdint>
#include <vector>

namespace lumora {

class TBitmap;
class TCoreContext;
class TMemoryStream;
class TMetaBook;

// A stream of at most this many bytes holds no book: even an empty book
// writes more.
inline constexpr int64_t kEmptyBookStreamSize = 1000;

// The stream of aContext; null while no mode creator has made it. Pages
// left to write into it (FillBookStreamFirstPages) are written first. A
// book whose pages wait in it must not outlive aContext.
TMemoryStream *BookStream(TCoreContext &aContext);
// Makes the stream when there is none.
void CreateBookStream(TCoreContext &aContext);
// Frees the stream and forgets it.
void FreeBookStream(TCoreContext &aContext);
// Empties the stream when it exists (keeping its memory for the next book).
void ClearBookStream(TCoreContext &aContext);
// Empties the stream and writes aBook into it (made first when missing).
void FillBookStream(TCoreContext &aContext, TMetaBook *aBook);
// FillBookStream up to aBook's first aPages pages: the others are written
// when the stream is next asked for (BookStream, CompleteBookStream, a copy
// ReadBookStream left waiting being read), and at the latest just before
// aBook frees the pages CloseBookFreeingAfterPaint leaves. The book is to
// be closed so straight away, its pages as they were written.
void FillBookStreamFirstPages(TCoreContext &aContext, TMetaBook &aBook, int aPages);
// Writes the pages FillBookStreamFirstPages left; nothing when none are.
void CompleteBookStream(TCoreContext &aContext);
// Whether the stream holds no book (missing, or at most 1000 bytes once
// whole).
bool BookStreamEmpty(TCoreContext &aContext);
// Reads the stream, from its start, into aBook (its pages replaced). Raises
// lumora::EReadError when the stream is missing or cannot be read whole: a
// mode switch that went on would show the book without the pages lost.
// The book's read result is left as the reading of its file set it.
// With aFirstPagesOnly only the common page and the first page are read;
// the others wait in a copy of the stream until the book's FinishPages
// (pages still to be written into the stream are written then).
void ReadBookStream(TCoreContext &aContext, TMetaBook &aBook, bool aFirstPagesOnly = false);

// The thumbnails of the pages of the book just written into the stream, by
// page index (an empty picture for a page without one): the book read back
// unchanged shows them without making every page again. Writing or
// clearing the stream forgets them, and so does freeing it.
void KeepStreamThumbnails(TCoreContext &aContext, std::vector<TBitmap> aThumbs);
// The kept thumbnails, forgotten by the stream from then on.
std::vector<TBitmap> TakeStreamThumbnails(TCoreContext &aContext);

} // namespace lumora
