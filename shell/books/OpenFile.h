#pragma once
// Opening a book file into the current book, and inserting the pages of
// another book before the current page. The loader reads with the current
// reader and falls back on the reader of older books for format versions 3
// and below.
#include <QString>

#include "core/book/MetaBook.h"

namespace lumora {

class TBookLoader {
public:
  explicit TBookLoader(TMetaBook *aBook) : fBook(aBook) {}
  // The current reader (what it raises is swallowed), else the reader of
  // older books; answers aFName when an older book was read, else empty.
  // Error tells why nothing was read.
  QString LoadFromFile(const QString &aFName);
  const QString &Error() const { return FError; }
  // The format version of the file read.
  double BookVersion() const { return fBookVersion; }

private:
  TMetaBook *fBook;
  double fBookVersion = 0;
  QString FError;
};

// The author-side opener: links resolved as every opener does, then the
// book to clear (the saved pages of the presentation) emptied.
class TOpenAuthorBook : public TOpenBook {
public:
  using TOpenBook::TOpenBook;
  void Open(TMetaBook *aClearBook) override;
};

class TOpenFile {
public:
  // aOpenMode: "編集" opens into the author book (the current book),
  // another word for presentation.
  TOpenFile(const QString &aOpenFileName, const QString &aOpenMode);

  // Reads the file into the current book, emptied first, and shows page 1.
  // Raises for a missing file or one of another kind; false when neither
  // reader could read it (the book is then empty).
  bool Open();
  // Asks, then inserts the pages of the file before the current page;
  // false (the book unchanged) when refused or when the file cannot be
  // read, with OpenError telling why.
  bool Insert();

  const QString &OpenFileName() const { return FOpenFileName; }
  const QString &OpenError() const { return FOpenError; }
  // The format version the last read found.
  double BookVersion() const { return FBookVersion; }

private:
  QString fOpenMode;
  QString FOpenFileName;
  QString FOpenError;
  double FBookVersion = 0;
};

// How opening a book file ended, and the one message that tells the
// teacher so. The message is empty when nothing is due: a book read whole,
// a version question answered Cancel, or a file the reader could not open
// (the reader has named it already).
struct TBookOpening {
  bool Opened = false;
  // The refusal was raised by the file check or a reader (presentation
  // passes such a refusal on to its caller).
  bool Raised = false;
  QString Message;
};

// The one step every open path takes (File > Open, the recent files, the
// book menu's shelf, a drop, the command line): reads aFileName into the
// current book with TOpenFile::Open in aOpenMode and answers the outcome.
// A missing file, a folder, a file no reader takes and a book damaged
// before its first page are refused, each message naming the file; a book
// damaged part-way opens with the pages read, its message naming the file
// and the pages read of those stored. With aFirstPagesOnly the pages
// behind the first are read once the base form has painted
// (ReadPagesAfterFirstPaint), which tells of damage found there. Shows
// nothing itself: see ShowOpening.
TBookOpening OpenBookFile(const QString &aFileName, const QString &aOpenMode,
                          bool aFirstPagesOnly = false);
// Shows the message of aOpening, when it has one.
void ShowOpening(const TBookOpening &aOpening);

// The extensions of book files the program opens.
QStringList BookFileExts();

// Brings what shows the pages of aBook (the page count of the title and the
// status bar, the palette's page list, the page buttons) up to date after
// its pages behind the first were read.
void ShowPagesRead(TMetaBook &aBook);
// Reads the pages of aBook still in the file once the base form has shown
// the first page (TMetaBook::FinishPagesAfterPaint), then ShowPagesRead,
// and says so when they held damage. Nothing when no pages wait.
void ReadPagesAfterFirstPaint(TMetaBook &aBook, const QString &aFileName);

// Makes aBook, emptied before, a new book of the common page and page 1,
// the current book with page 1 as its work page.
void NewEmptyBook(TMetaBook &aBook);

// Opens a book file in author mode with the least of opening: the file is
// read into aBook (current book from then on) and re-linked, the system
// state's file name is the file, and page 1 becomes the work page (page 0
// when the book has only the common page). A book that breaks part-way
// opens with the pages read and one message saying so. A book that cannot
// be read shows one message naming the file (missing, a folder, not a
// book, damaged; none when a version question was cancelled) and leaves
// aBook an empty new book; false then.
bool OpenCommandLineDocument(TMetaBook &aBook, const QString &aFileName);

} // namespace lumora
