#pragma once
// The book file container: a composite page object that writes itself to a
// file and reads itself back (TLmCompo), the book with its page table,
// description and thumbnail (TLmBook), and the base of pages (TLmPage).
//
// Book file, in file order (little-endian; every offset is an absolute file
// position, written as 0 and back-patched):
//   1 header: one string "Vellumkit " + product name + " V 3.21 " + CR LF +
//     the save option
//   2 main index: 7 Int32 slots: [0] description, [1] thumbnail, [2] page
//     section, [3] stamp list, [4] end of the stamp list, [5] image list,
//     [6] embedded media table
//   3 description: one string of the lines DocName, CreaterName, "", the
//     page width, the page height and the 50-byte reserve line, each ended
//     by CR LF
//   4 thumbnail: one tagged picture
//   5 page section: Int32 N, N Int32 page offsets, the book's own object
//     record, Int32 N, the N page streams (page 0, the common page, first)
//   6 stamp list: "Stamp List V 2.0", Int32 n, n Int32 entry offsets, the
//     n stamp entries
//   7 image list: "Image List V 2.0", Int64 length of the section from the
//     length field on, Int32 n, n Int32 entry offsets, the n still entries
//   8 the embedded media table (TTempFileList)
//
// Saving builds the whole file in memory and replaces the target through a
// temporary file beside it only when everything was written, so a failed
// save leaves the old file as it was.
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/book/BookMessages.h"
#include "core/model/CustomCompo.h"

namespace lumora {

class TLmIterator;
class TPicture;
class TStream;

// The product name the header and the messages carry.
inline constexpr const char16_t *kProductName = u"Lumora";
// The format version written into the header.
inline constexpr const char16_t *kBookFileVersion = u"3.21";
// The save option of saved page states.
inline constexpr const char16_t *kPageSaveOption = u"頁保存";

// The question asked before a file of another format version is read: the
// text (its lines joined by LF CR) under the caption "ファイル保存" with the
// buttons OK and Cancel; true for OK. By default it goes through the
// program-wide message box; the shell may install its own dialog.
using TVersionQuestion = std::function<bool(const QString &aText)>;
// Installs the question in aContext; an empty function restores the
// default.
void SetVersionQuestion(TCoreContext &aContext, TVersionQuestion aQuestion);
// Asks the question installed in aContext.
bool AskVersionQuestion(const TCoreContext &aContext, const QString &aText);

// What saving a book read from a damaged file over that file does.
enum class TDamagedSave {
  dsBeside,  // save under a new name beside the original (the default)
  dsReplace, // replace the original
  dsCancel   // save nothing
};
// Asked before such a save with the file and the new name beside it. By
// default the program-wide message box asks msg::DamagedSaveQuestion with
// Yes / No / Cancel (Yes, the default button, saves beside).
using TDamagedSaveQuestion =
    std::function<TDamagedSave(const QString &aFile, const QString &aBeside)>;
// Installs the question in aContext; an empty function restores the
// default.
void SetDamagedSaveQuestion(TCoreContext &aContext, TDamagedSaveQuestion aQuestion);

// The questions installed in place of the defaults, a store of the
// program's context; empty ones ask through the message box.
struct TSaveQuestions {
  TVersionQuestion Version;
  TDamagedSaveQuestion DamagedSave;
};

// How the last reading of a book file ended.
enum class TBookRead {
  brNone,       // nothing read yet
  brComplete,   // every page was read
  brDamaged,    // the file breaks part-way; the pages before the damage were read,
                // and Lost tells what else could not be
  brCannotOpen, // the file could not be opened (its message was shown)
  brNotABook,   // the header was refused (no version, no page section)
  brCancelled,  // a version question was answered Cancel
  brRefused     // the file check or a reader refused the file (another kind, an older book)
};

// Removes aObj from aCompo: an object of aCompo's own pool has every link
// to it removed (the pool's objects through the link iterator, and those
// inside its compounds), leaves aCompo's pool (freed by a pool that owns
// its objects, forgotten by one that only lists) and aObj := null; an
// object deeper down is removed by the child compound that holds it. False
// for an empty compound or an object it does not hold.
bool RemoveCompoundObj(TCustomCompo &aCompo, TCommonObj *&aObj);

// The entries of the embedded media table at aAt that cannot be read: the
// table has no count, its entries follow one another to the end of aFile,
// so one running past the end was cut off, and a name that cannot be one
// ends what can be found (the extraction stops there as well).
int CutMediaEntries(TStream &aFile, int64_t aAt);

class TLmCompo : public TCustomCompo {
  LUMORA_ABSTRACT_OBJECT(TLmCompo, TCustomCompo)
public:
  // Positions of the last file read or written (0: absent).
  uint32_t posPage = 0;
  uint32_t posStamp = 0;
  uint32_t posStill = 0;
  uint32_t posFile = 0;
  // The byte after the header string.
  uint32_t posMainIdx = 0;
  // The save option of the last write ("" or kPageSaveOption).
  QString FSaveOption;
  // Written into the description; nothing assigns them here.
  QString CreaterName;
  QString DocName;

  // How the last reading ended, and for a book the pages (common page
  // included) its page section announced and those read.
  TBookRead ReadResult = TBookRead::brNone;
  int PagesStored = 0;
  int PagesRead = 0;
  // What else the last reading could not take (a book with any loss reads
  // as brDamaged).
  TBookLosses Lost;
  // The file the compound was read from while it is known to be damaged:
  // SaveToFile asks before it replaces that file. Cleared once the
  // compound was saved whole somewhere.
  QString DamagedFile;
  // The file the last successful SaveToFile wrote: the name it was given,
  // or the one beside it when the teacher chose not to replace a damaged
  // file. The program's document follows it.
  QString SavedFile;
  // Shows the message about damage found while it waits to be shown (the
  // pages read after the first paint tell of it in a later round). A save
  // runs it before anything it asks, so that the teacher learns of the
  // damage before being asked about replacing the damaged file.
  std::function<void()> UntoldDamage;

  // ---- Iterator factories (given by the books and the user parts) ----
  // A walk over the compound's objects of a form type and kind; the stream
  // is handed to the iterator, which does not read it.
  virtual std::unique_ptr<TLmIterator> CreateIterator(TObjType aType, const QString &aObj,
                                                      TStream *aStream);
  virtual std::unique_ptr<TLmIterator> CreateIterator(TObjType aType, const QString &aObj);
  virtual std::unique_ptr<TLmIterator> CreateIterator(TActKind aAct);

  // For previews without loading: reads the header (raises
  // lumora::Exception with NotThisProgramsFileMessage() when it lacks
  // "Vellumkit"), then the thumbnail picture named by main-index slot 1.
  virtual void LoadFileThumb(TStream &aFStrm, TPicture &aPicture);
  // The description string (at most 100000 bytes) named by main-index slot
  // 0; valid after ReadHeader or LoadFileThumb set posMainIdx. Empty when
  // the slot names no place inside the stream.
  virtual QString GetDescription(TStream &aStream);
  // Makes the compound's thumbnail picture; nothing in the base.
  virtual void MakeThumbnail();

  // False for an empty compound. An object of the own pool has every link
  // to it removed, leaves the pool (freed when the pool owns its objects)
  // and aObj := null; otherwise each child compound is asked in turn until
  // one answers true.
  bool RemoveObj(TCommonObj *&aObj) override;

  // ---- The file sections ----
  // The image list with the still-picture store's pictures that the
  // compound uses.
  virtual void SaveImageList(TStream &aStream);
  virtual void SaveDescription(TStream &aStream);
  virtual void SaveThumbnail(TStream &aStream);
  // The bytes SaveThumbnail is to write, when they are known before the
  // thumbnail is made: the file's later sections then go first (see
  // SaveToBookStream). -1 (the base) when not known.
  virtual int64_t ThumbnailBytes();
  // Reads the header from position 0 into aHeader, asks the version
  // questions, reads the main index and answers the page position; 0 when
  // the file is not to be read (no " V ", a question answered Cancel, or
  // no usable page position). Sets the system state's FileVersion and the
  // compound's record version. aFileName (shown in the questions) defaults
  // to the name of a file stream.
  virtual uint32_t ReadHeader(TStream &aStream, QString &aHeader, const QString &aFileName = {});
  virtual void WriteHeader(TStream &aStream);
  virtual void WriteMainIndex(TStream &aStream);
  virtual void ReadDescription(TStream &aStream);
  // Reads the whole file; aHeader receives the header text. Removes the
  // stray temporary files of interrupted saves of the file first. False
  // with the message msg::CannotOpen when the file cannot be opened; False
  // without a message when ReadHeader gives no page position (ReadResult
  // tells why). A book that breaks part-way answers True with ReadResult
  // brDamaged and the pages before the damage, as does one whose pages
  // read keep objects unread or whose lists or media table lost entries
  // (Lost counts them); errors before any page could be read raise
  // lumora::Exception to the caller.
  virtual bool LoadFromFile(const QString &aFile, QString &aHeader);
  // Writes the whole file, the links by the ids of their partners
  // (UpdateLinkId first). Over the damaged file it was read from, it asks
  // first (TDamagedSaveQuestion): saved beside, the system state's file
  // name follows the new file. False with msg::CannotWrite when the file
  // cannot be created or replaced, False with msg::CannotSave when a
  // section fails; the old file is then left as it was. False without a
  // message when the question was answered Cancel. Removes the stray
  // temporary files of interrupted saves of the target.
  virtual bool SaveToFile(const QString &aFile, const QString &aOption);
  // The name SaveToFile uses beside a damaged aFile: "<name>（読込分）.ext",
  // numbered when taken.
  static QString BesideName(const QString &aFile);

  // The reading of LoadFromFile from any stream holding a whole book file;
  // aFile names the file for the questions and the media extraction (which
  // needs the file itself: it is skipped when aFile is empty). Fuzzers and
  // tests read books from memory through it.
  virtual bool LoadFromBookStream(TStream &aStream, const QString &aFile, QString &aHeader);
  // The writing of SaveToFile into any stream (positions are those of the
  // stream, which must be empty).
  virtual void SaveToBookStream(TStream &aStream, const QString &aOption);

  // ---- Pages read after the first ones ----
  // When set before a book is read from a file, reading stops behind the
  // common page and the first page: the others are read by FinishPages,
  // from the file kept open, just as they would have been. Until then
  // Count() holds the pages read and PagesStored all of them; ReadResult,
  // PagesRead and DamagedFile tell of the pages read so far. A book read
  // from memory is always read whole.
  void SetReadFirstPagesOnly(bool aFirstOnly) { FFirstPagesOnly = aFirstOnly; }
  bool PagesPending() const { return FPending != nullptr; }
  // The pages of the book, those still in the file included.
  int CountWithPending() const { return PagesPending() ? std::max(Count(), PagesStored) : Count(); }
  // Reads the pages still in the file; answers whether there were any.
  // Saving, a new read and every step that needs the pages behind the
  // first call it first.
  bool FinishPages();
  // Forgets the pages still in the file (the book is being closed).
  void DropPendingPages();
  // Reads a page section held in memory (what LoadFromStream reads) from
  // aSection; with aFirstOnly, only the common page and the first page: the
  // others wait in aSection, which the book then keeps, for FinishPages.
  void LoadPagesFrom(std::unique_ptr<TStream> aSection, bool aFirstOnly);

protected:
  using TCustomCompo::TCustomCompo;

  // The reading stopped early: where it carries on.
  struct TPendingPages {
    std::unique_ptr<TStream> Stream; // the page section, positioned
    int32_t Next = 0;                // the next page to read
    int32_t Count = 0;               // the pages the section holds
    bool Damaged = false;            // found before it stopped
    QString File;
  };
  std::unique_ptr<TPendingPages> FPending;
  // While the first pages are read: the pages read after which the reading
  // stops.
  int32_t FStopAt = std::numeric_limits<int32_t>::max();
  // Reads the pages still pending (a book's); nothing in the base.
  virtual void ReadPendingPages(TPendingPages &) {}
  // Called by FinishPages once the pages from aFirst on have been read
  // (also when none could be).
  virtual void PendingPagesRead(int /*aFirst*/) {}

  // Reads the stamp list at posStamp and the image list at posStill into
  // the picture stores, each bounded by its section; the entries that could
  // not be read are counted into Lost.
  virtual void ReadStampList(TStream &aStream);
  virtual void ReadImageList(TStream &aStream);
  // Writes the stamp list (use counts counted over the compound first).
  // The pictures the compound does not use are left out of the file but
  // kept in the store, in their places, until the book is cleared: an
  // object taken off the page (deleted or cut, the undo keeping its record)
  // comes back with its picture, which its file may no longer give, and
  // the list written then is the one written before. The image list does
  // the same with the still-picture store.
  virtual void SaveStampList(TStream &aStream);
  // Stores each link as its partner's id (UpdateLinkId) before the objects
  // are written. A compound that can also clears and counts the uses of
  // both picture stores in the same walk, for the stamp list and the image
  // list, and answers true; else (the base) each list counts its own.
  virtual bool StoreLinkIds();
  // Writes the embedded media table of the media files in use.
  virtual void SaveMediaTable(TStream &aStream);
  // When set, SaveToFile runs it once every byte is written, while the file
  // is synced and put in place (SaveFileSafely); never when the writing
  // failed or did not start.
  std::function<void()> FWhileSyncing;

  // Slot 4, the end of the stamp list, as read by ReadHeader (0: absent).
  uint32_t posStampEnd = 0;
  // Notes the objects of a page just read that stand unread (damaged
  // placeholders keeping their entries) into Lost.
  virtual void CountUnreadObjects(TCommonObj &aPage);
  // Where a list or the media table was lost without a count of what it
  // held: counts instead the pictures and media files the objects read
  // name and the book could not give (none when the compound gives no
  // walk, and the count stays unknown).
  void CountMissingFiles();

private:
  // Where the media table starts once the lists have been read (aStream
  // stands behind them), or 0 when there is none to extract.
  uint32_t MediaTablePos(const TStream &aStream) const;
  // The sections behind the thumbnail: the objects (their links stored as
  // ids first), the stamp list, the image list and the media table.
  void SaveSections(TStream &aStream);
  // The whole file while LoadFromFile reads it through its sections.
  TStream *FWholeFile = nullptr;
  // The losses counted in the lists and the table themselves, and whether
  // their counts were lost (CountMissingFiles settles Lost from them).
  TBookLosses FListLosses;
  // The still store's uses were counted with the stamps' (CountStoreUses).
  bool FStillsCounted = false;
  bool FFirstPagesOnly = false;
};

class TLmBook;

// The pages of a page section that TLmBook::SaveFirstPagesToStream left to
// write.
class TPagesToWrite {
public:
  // Whether every page has been written.
  bool Done() const { return FNext >= FPages.size(); }
  // Writes the pages left at the end of aStream, the stream the first ones
  // went into with nothing written into it since, and fills in their
  // offsets: the section is then byte for byte what SaveToStream writes.
  // The pages must still be alive and as they were.
  void WriteRest(TStream &aStream);

private:
  friend class TLmBook;
  void WritePages(TStream &aStream, size_t aEnd);

  TLmBook *FBook = nullptr;
  TObjList FPages;
  size_t FNext = 0;
  int64_t FTable = 0; // where the page offsets stand
};

class TLmBook : public TLmCompo {
  LUMORA_ABSTRACT_OBJECT(TLmBook, TLmCompo)
public:
  // The page size in pixels at zoom 1.
  int32_t WinWidth = 800;
  int32_t WinHeight = 600;

  // The page section: Int32 N, N page offsets (skipped when reading), the
  // book record with its pages as children. Reading checks N against the
  // stream.
  void LoadFromStream(TStream &aStream) override;
  // The pages, one by one: the first page that cannot be read whole (an
  // error, or a read fault noted while reading it) ends the reading and is
  // dropped; the pages before it stay. Sets PagesStored and PagesRead.
  void LoadChildren(TStream &aStream) override;
  // Reads every page first (FinishPages).
  void SaveToStream(TStream &aStream) override;
  // SaveToStream up to the first aPages pages; the others are written by
  // the answer's WriteRest.
  TPagesToWrite SaveFirstPagesToStream(TStream &aStream, int aPages);
  // A book record has no payload.
  void ReadPayload(TMetaStream &) override {}
  void WritePayload(TMetaStream &) override {}
  // None: a book is walked through its pages.
  std::unique_ptr<TLmIterator> CreateIterator(TObjType aType, const QString &aObj) override;
  using TLmCompo::CreateIterator;

  // The description: the lines and the reserve line.
  void SaveDescription(TStream &aStream) override;
  // MakeThumbnail, then the book's graphic as a tagged picture.
  void SaveThumbnail(TStream &aStream) override;

  // The description text SaveDescription writes.
  QString DescriptionText() const;

protected:
  using TLmCompo::TLmCompo;
  friend class TPagesToWrite;
  // Called by SaveToStream just before each page is written; nothing here.
  virtual void PageToBeSaved(TCommonObj &) {}
  void ReadPendingPages(TPendingPages &aPending) override;
  // A page holding aUnread, the damaged placeholder that keeps the bytes of
  // a page entry whose own record or system-object holder could not be
  // read, so that the book keeps a page in its place that says so; null in
  // the base (the page is then lost).
  virtual std::unique_ptr<TCommonObj> StandInPage(std::unique_ptr<TCommonObj> aUnread);

private:
  // Reads the entries aFrom.. of aCount from the stream, stopping once
  // aStopAt pages have been read (PagesRead); answers the entry it stopped
  // before. aDamaged is set, and the reading ends, at the first entry that
  // cannot be read whole. Empty entries are passed over, so a stop comes
  // only after pages that were read.
  int32_t ReadPages(TStream &aStream, int32_t aFrom, int32_t aCount, int32_t aStopAt,
                    bool &aDamaged);
  // Page aPage's entry at aAt of the page section: read from its own bytes
  // when the page table gives where it ends (the next page's offset, or
  // for the last page the start of the section behind the pages), so that
  // damage inside it cannot take bytes of the pages behind it. A page that
  // then fails, or does not take exactly those bytes, is read again as the
  // stream gives it (the offsets may be what is damaged). aOwnBytes tells
  // whether the page was read from its own bytes.
  std::unique_ptr<TCommonObj> ReadPage(TStream &aStream, int32_t aPage, TMetaStream &aRecord,
                                       bool &aOwnBytes);

  // Where each page's entry starts in the page section, from the page
  // table (positions of the stream the section is read from), and whether
  // the section's end is that of the pages (the stamp list follows them).
  std::vector<int64_t> FPageStarts;
  bool FPagesEndSection = false;
};

// The base of pages: opens and closes the makers of its objects and has a
// thumbnail; the mode pages refine these.
class TLmPage : public TCustomCompo {
  LUMORA_ABSTRACT_OBJECT(TLmPage, TCustomCompo)
public:
  // Every object's maker opens, then the object is re-made.
  virtual void OpenMakers();
  // Every object's maker closes.
  virtual void CloseMakers();
  // The page's thumbnail object; none in the base.
  virtual TCommonObj *Thumbnail();

protected:
  using TCustomCompo::TCustomCompo;
};

} // namespace lumora
