#pragma once
// Opening a book file into the current book, and inserting the pages of
// another book before the current page. The loader reads with the current
// reader and falls back on the reader of older books for format versions 3
// and below.
#include <QString>

#include "core/book/MetaBook.h"

namespace lumora {

class TBaseForm;
class TCoreContext;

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

// How opening a book file ended: the book's read result and the one message
// that tells the teacher so. Read is brComplete or brDamaged when the book
// is open (a damaged one with the pages before the damage); brCannotOpen
// for a missing file, a folder or a book damaged before its first page;
// brNotABook for a file neither reader takes; brRefused when the file check
// or a reader refused it (a file of another kind, an older book in
// presentation, which passes the refusal on to its caller); brCancelled
// when a version question was answered Cancel. The message is empty when
// nothing is due: a book read whole, a question answered Cancel, or a file
// the reader could not open and has named itself.
struct TOpenResult {
  TBookRead Read = TBookRead::brNone;
  QString Message;
  bool Opened() const { return Read == TBookRead::brComplete || Read == TBookRead::brDamaged; }
};

class TOpenFile {
public:
  // Opens aOpenFileName into aBook (the current book of the mode), shown on
  // aBase (null for none). aOpenMode: "編集" opens into the author book,
  // another word for presentation, "挿入" for an insert.
  TOpenFile(TMetaBook &aBook, TBaseForm *aBase, const QString &aOpenFileName,
            const QString &aOpenMode);

  // The one step every open path takes (File > Open, the recent files, the
  // book menu's shelf, a drop, the command line, a mode switch): reads the
  // file into the book, emptied first, names it the program's document
  // (the system state's file name), shows page 1 and answers how it
  // ended. Raises nothing. A missing file, a folder, a file no reader takes
  // and a book damaged before its first page are refused, each message
  // naming the file; a book damaged part-way opens with the pages read, its
  // message naming the file and the pages read of those stored. With
  // aFirstPagesOnly the pages behind the first are read once the base form
  // has painted (ReadPagesAfterFirstPaint), which tells of damage found
  // there. Shows nothing itself: see ShowOpening.
  TOpenResult Open(bool aFirstPagesOnly = false);
  // Asks, then inserts the pages of the file before the current page;
  // false (the book unchanged) when refused or when the file cannot be
  // read, with OpenError telling why. The program's document keeps its
  // name either way.
  bool Insert();

  const QString &OpenFileName() const { return FOpenFileName; }
  const QString &OpenError() const { return FOpenError; }
  // The format version the last read found.
  double BookVersion() const { return FBookVersion; }

private:
  // Reads the file (the checks and readers may raise); false when neither
  // reader could read it.
  bool Read();

  TMetaBook &FBook;
  TBaseForm *FBase;
  QString fOpenMode;
  QString FOpenFileName;
  QString FOpenError;
  double FBookVersion = 0;
};

// The base form the pages of aContext's current book are drawn on (the
// making context's drawing base); null when there is none.
TBaseForm *BookBaseForm(TCoreContext &aContext);

// Shows the message of aResult, when it has one, in aContext's message box
// under its title.
void ShowOpening(const TCoreContext &aContext, const TOpenResult &aResult);

// The extensions of book files the program opens.
QStringList BookFileExts();

// Brings what shows the pages of aBook (the page count of the title and the
// status bar, the palette's page list, the page buttons) up to date after
// its pages behind the first were read.
void ShowPagesRead(TMetaBook &aBook);
// Reads the pages of aBook still in the file once aBase has shown the first
// page (TMetaBook::FinishPagesAfterPaint), then ShowPagesRead, and says so
// when they held damage. Nothing when no pages wait.
void ReadPagesAfterFirstPaint(TMetaBook &aBook, TBaseForm *aBase, const QString &aFileName);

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
// aBook an empty new book; false then. The book is shown on aBase (null:
// the making context's base form).
bool OpenCommandLineDocument(TMetaBook &aBook, const QString &aFileName,
                             TBaseForm *aBase = nullptr);

} // namespace lumora
