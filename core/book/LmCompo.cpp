#include "core/book/LmCompo.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "core/book/Iterators.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/KindNames.h"
#include "core/model/Link.h"
#include "core/model/ObjPool.h"
#include "core/model/SaveRoom.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/stream/MetaStream.h"
#include "core/support/AbstractError.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Picture.h"
#include "platform/system/Exception.h"
#include "platform/system/FileWindow.h"
#include "platform/system/LittleEndian.h"
#include "platform/system/SafeSave.h"
#include "platform/system/Stream.h"
#include "platform/ui/MessageBox.h"

namespace lumora {

namespace {

constexpr int32_t kMaxHeadLength = 100000;
constexpr int kMainIndexSlots = 7;
constexpr float kBaseVersion = 2.0f;
constexpr double kLowestVersion = 2.0;
constexpr double kHighestVersion = 4.21;
const QString kStampListHead = QStringLiteral("Stamp List V 2.0");
const QString kOldStampListHead = QStringLiteral("Stamp List V 1.3");
const QString kImageListHead = QStringLiteral("Image List V 2.0");
// The folder text the stamp entries are written with.
const QString kStampHolder = QStringLiteral("Stamp\\");
const QString kReserveLine = QStringLiteral("－－－－－予備エリア－－－－－５０バイト－－－－－");
const QString kCrLf = QStringLiteral("\r\n");
// The window through which a book file's header, index and lists are
// read; its sections have windows of their own.
constexpr int64_t kHeadWindow = 64 * 1024;

int64_t ReadInt64(TStream &aStream) {
  CheckReadable(aStream, 8);
  uint8_t d[8];
  aStream.ReadBuffer(d, 8);
  return le::Get<int64_t>(d);
}

// The end of the part of a book file that the readers parse: the embedded
// media table's position when the main index places every other section
// before it (as every book is written), else the end of the file. The
// media stay in the file, where their reader copies them from.
int64_t BookSectionEnd(TStream &aFile) {
  const int64_t size = aFile.Size();
  aFile.SetPosition(0);
  if (!Readable(aFile, 4)) return size;
  const int64_t headerLength = ReadCheckedInt32(aFile);
  // The header, then the main index's seven slots.
  if (headerLength < 0 || !Readable(aFile, headerLength + 28)) return size;
  aFile.SetPosition(4 + headerLength);
  int64_t latest = 0;
  for (int i = 0; i < 6; ++i)
    latest = std::max<int64_t>(latest, uint32_t(ReadCheckedInt32(aFile)));
  const int64_t media = uint32_t(ReadCheckedInt32(aFile));
  aFile.SetPosition(0);
  return media > latest && media <= size ? media : size;
}

void WriteInt64(TStream &aStream, int64_t aValue) {
  uint8_t d[8];
  le::Put<int64_t>(d, aValue);
  aStream.WriteBuffer(d, 8);
}

// Notes the version of the book file read in the system state of the
// book's context.
void SetFileVersion(const TCommonObj &aBook, float aVersion) {
  if (TSysInfo *system = SysInfoOf(aBook)) system->FileVersion = aVersion;
}

// Shows aText in the message box of aBook's context.
void ShowMessage(const TCommonObj &aBook, const QString &aText) {
  MessageBox(ContextOf(aBook).Platform())
      .Show(aText, QString::fromUtf16(kProductName), TMsgButtons::mbOK);
}

bool DefaultVersionQuestion(const TCoreContext &aContext, const QString &aText) {
  return MessageBox(aContext.Platform())
             .Show(aText, QStringLiteral("ファイル保存"), TMsgButtons::mbOKCancel) ==
         TMsgResult::mrOk;
}

TDamagedSave AskDamagedSave(const TCoreContext &aContext, const QString &aFile,
                            const QString &aBeside) {
  const TSaveQuestions *installed = aContext.Find<TSaveQuestions>();
  if (installed && installed->DamagedSave) return installed->DamagedSave(aFile, aBeside);
  switch (MessageBox(aContext.Platform())
              .Show(msg::DamagedSaveQuestion(aFile, aBeside), QString::fromUtf16(kProductName),
                    TMsgButtons::mbYesNoCancel)) {
  case TMsgResult::mrYes:
  case TMsgResult::mrOk:
    return TDamagedSave::dsBeside;
  case TMsgResult::mrNo:
    return TDamagedSave::dsReplace;
  case TMsgResult::mrCancel:
    break;
  }
  return TDamagedSave::dsCancel;
}

// Whether two names denote the same file (the second need not exist).
bool SameFile(const QString &aA, const QString &aB) {
  const QFileInfo a(aA), b(aB);
  const QString ca = a.canonicalFilePath(), cb = b.canonicalFilePath();
  if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
  return a.absoluteFilePath() == b.absoluteFilePath();
}

// The version text of a header: the 5 characters after the "V" of its
// first " V ", trimmed; when a blank follows the first character, the part
// after that blank. A text that is no finite number gives 0.
float ParseHeaderVersion(const QString &aHeader) {
  const qsizetype v = aHeader.indexOf(QStringLiteral(" V "));
  QString text = TrimBlanks(aHeader.mid(v + 2, 5));
  if (text.size() > 1 && text.at(1) == u' ') text = TrimBlanks(text.mid(2));
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return 0;
  return float(value);
}

// The bytes [aStart, aEnd) of a stream, as a stream of their own: entries
// read from it cannot run beyond their section. The bytes are not copied: a
// memory stream's are read in place, a file's through a window of their own
// of aWindow bytes; only another kind of stream is copied from. The stream
// is left at aEnd (at aStart for an empty section).
std::unique_ptr<TStream> SectionOf(TStream &aStream, int64_t aStart, int64_t aEnd,
                                   int64_t aWindow = TFileWindowStream::kDefaultWindow) {
  const int64_t length = std::max<int64_t>(aEnd - aStart, 0);
  std::unique_ptr<TStream> section;
  if (const auto *file = dynamic_cast<const TFileWindowStream *>(&aStream)) {
    aStream.SetPosition(aStart);
    CheckReadable(aStream, length);
    section = std::make_unique<TFileWindowStream>(*file, aStart, length, aWindow);
    aStream.SetPosition(aStart + length);
    return section;
  }
  aStream.SetPosition(aStart);
  auto memory = std::make_unique<TMemoryStream>();
  if (const char *bytes = aStream.Peek(length)) {
    memory->SetView(bytes, length);
    aStream.Seek(length, TSeekOrigin::soCurrent);
  } else if (length > 0) {
    memory->CopyFrom(aStream, length);
    memory->SetPosition(0);
  }
  return memory;
}

// Reads the n entry offsets of a list at the stream's position and reads
// the entry at each non-zero offset with aReadEntry from the section
// [aSectionStart, aSectionEnd). The count must fit the section. An entry
// that fails is skipped; an offset outside the section's entry area ends
// the list. Answers how many of the entries could not be read into aLost:
// aReadEntry answers false for an entry stored without data (nothing of
// it is lost by reading), and a count that does not fit leaves the
// number unknown.
void ReadListEntries(TStream &aStream, int64_t aSectionStart, int64_t aSectionEnd,
                     const std::function<bool(TStream &)> &aReadEntry, int &aLost,
                     bool &aUncounted) {
  const int64_t listAt = aStream.Position();
  // The entries are mostly pictures, whose bytes are read straight from
  // the file: the window holds the heads in front of them, not a piece of
  // the list that would be read twice.
  const std::unique_ptr<TStream> held =
      SectionOf(aStream, aSectionStart, aSectionEnd, TFileWindowStream::kStraightRead);
  TStream &section = *held;
  // The count and the offsets are read from the section, so that the count
  // is bounded by the section.
  section.SetPosition(listAt - aSectionStart);
  aStream.SetPosition(listAt);
  if (!Readable(section, 4)) {
    aUncounted = true;
    return;
  }
  const int32_t n = ReadCheckedInt32(section);
  aStream.SetPosition(listAt + 4);
  if (n == 0) return;
  if (n < 0 || !Readable(section, n, 4)) {
    aUncounted = true;
    return;
  }
  std::vector<int64_t> offsets(static_cast<size_t>(n));
  for (int64_t &offset : offsets)
    offset = uint32_t(ReadCheckedInt32(section));
  const int64_t entriesStart = aSectionStart + section.Position();
  for (size_t i = 0; i < offsets.size(); ++i) {
    const int64_t offset = offsets[i];
    if (offset == 0) continue;
    if (offset < entriesStart || offset >= aSectionEnd) {
      // This entry and those behind it cannot be found.
      aLost += int(std::count_if(offsets.begin() + qsizetype(i), offsets.end(),
                                 [](int64_t aAt) { return aAt != 0; }));
      break;
    }
    section.SetPosition(offset - aSectionStart);
    try {
      if (!aReadEntry(section)) continue;
    } catch (const std::exception &) {
      // An entry that cannot be read is left out; the next one is found
      // by its own offset.
      ++aLost;
    }
  }
  aStream.SetPosition(aSectionEnd);
}

// Reads one stamp entry into aStore. False for an entry the writer stored
// without data (its picture could not be read when the book was saved): it
// is skipped, and nothing was lost by reading it.
bool ReadStampEntry(TStampMaker &aStore, TStream &aEntry) {
  const int64_t at = aEntry.Position();
  try {
    aStore._Create(aEntry);
    return true;
  } catch (const std::exception &) {
    aEntry.SetPosition(at);
    QString name;
    ReadSizedString(aEntry, kMaxHeadLength, name);
    if (Readable(aEntry, 4) && ReadCheckedInt32(aEntry) == 0) return false;
    throw;
  }
}

} // namespace

void SetDamagedSaveQuestion(TCoreContext &aContext, TDamagedSaveQuestion aQuestion) {
  aContext.Store<TSaveQuestions>().DamagedSave = std::move(aQuestion);
}

void SetVersionQuestion(TCoreContext &aContext, TVersionQuestion aQuestion) {
  aContext.Store<TSaveQuestions>().Version = std::move(aQuestion);
}

bool AskVersionQuestion(const TCoreContext &aContext, const QString &aText) {
  const TSaveQuestions *installed = aContext.Find<TSaveQuestions>();
  return installed && installed->Version ? installed->Version(aText)
                                         : DefaultVersionQuestion(aContext, aText);
}

// ---- TLmCompo ----

std::unique_ptr<TLmIterator> TLmCompo::CreateIterator(TObjType, const QString &, TStream *) {
  AbstractCall("TLmCompo::CreateIterator");
}

std::unique_ptr<TLmIterator> TLmCompo::CreateIterator(TObjType, const QString &) {
  AbstractCall("TLmCompo::CreateIterator");
}

std::unique_ptr<TLmIterator> TLmCompo::CreateIterator(TActKind) {
  AbstractCall("TLmCompo::CreateIterator");
}

void TLmCompo::LoadFileThumb(TStream &aFStrm, TPicture &aPicture) {
  aFStrm.SetPosition(0);
  QString header;
  ReadSizedString(aFStrm, kMaxHeadLength, header);
  if (!header.contains(QStringLiteral("Vellumkit"))) throw Exception(NotThisProgramsFileMessage());
  posMainIdx = uint32_t(aFStrm.Position());
  ReadCheckedInt32(aFStrm); // the description
  const int64_t thumb = uint32_t(ReadCheckedInt32(aFStrm));
  if (thumb < int64_t(posMainIdx) + kMainIndexSlots * 4 || thumb >= aFStrm.Size())
    throw EReadError(QStringLiteral("Stream read error"));
  aFStrm.SetPosition(thumb);
  LoadPictFromStream(aFStrm, &aPicture);
}

QString TLmCompo::GetDescription(TStream &aStream) {
  aStream.SetPosition(posMainIdx);
  const int64_t pos = uint32_t(ReadCheckedInt32(aStream));
  if (pos < int64_t(posMainIdx) + kMainIndexSlots * 4 || pos >= aStream.Size()) return QString();
  aStream.SetPosition(pos);
  QString text;
  ReadSizedString(aStream, kMaxHeadLength, text);
  return text;
}

void TLmCompo::MakeThumbnail() {}

namespace {

// Whether aObj lies somewhere inside aCompo; a compound holding itself is
// not entered again.
bool Holds(TCustomCompo *aCompo, TCommonObj *aObj, int aDepth = 0) {
  const TAbObjectPool *pool = aCompo->Pool();
  if (!pool) return false;
  if (pool->IndexOf(aObj) >= 0) return true;
  if (aDepth > 64) return false;
  for (int i = 0; i < pool->Count(); ++i)
    if (auto *inner = dynamic_cast<TCustomCompo *>(pool->Items(i)); inner && inner != aCompo)
      if (Holds(inner, aObj, aDepth + 1)) return true;
  return false;
}

} // namespace

bool RemoveCompoundObj(TCustomCompo &aCompo, TCommonObj *&aObj) {
  if (aCompo.Count() == 0 || !aObj || !aCompo.Pool()) return false;
  TAbObjectPool &pool = *aCompo.Pool();
  if (pool.IndexOf(aObj) >= 0) {
    TLinkIterator links(&pool, aObj);
    while (links.HasNext())
      RemoveLinksTo(links.GetObject(), aObj);
    // Objects inside the compounds of the pool may link to it too.
    for (int i = 0; i < pool.Count(); ++i)
      if (TCommonObj *child = pool.Items(i); child != aObj && dynamic_cast<TCustomCompo *>(child))
        RemoveLinksTo(child, aObj);
    // An owning pool frees it; a pool that only lists forgets it.
    if (TOwnedObjPool *owned = aCompo.OwnedPool())
      owned->Remove(aObj);
    else if (TAbObjPool *list = aCompo.ListPool())
      list->Remove(aObj);
    aObj = nullptr;
    return true;
  }
  for (int i = 0; i < pool.Count(); ++i) {
    auto *compo = dynamic_cast<TCustomCompo *>(pool.Items(i));
    // Only the compound that holds the object (at any depth) is asked: not
    // every compound kind can give up objects.
    if (compo && Holds(compo, aObj) && compo->RemoveObj(aObj)) return true;
  }
  return false;
}

bool TLmCompo::RemoveObj(TCommonObj *&aObj) {
  return RemoveCompoundObj(*this, aObj);
}

void TLmCompo::SaveDescription(TStream &) {
  AbstractCall("TLmCompo::SaveDescription");
}
void TLmCompo::SaveThumbnail(TStream &) {
  AbstractCall("TLmCompo::SaveThumbnail");
}

uint32_t TLmCompo::ReadHeader(TStream &aStream, QString &aHeader, const QString &aFileName) {
  FVersion = kBaseVersion;
  SetFileVersion(*this, kBaseVersion);
  posPage = posStamp = posStill = posFile = posStampEnd = 0;
  aStream.SetPosition(0);
  ReadSizedString(aStream, kMaxHeadLength, aHeader);

  // Until the header is known as a book's, a failure means the file is
  // not a book rather than a damaged one.
  ReadResult = TBookRead::brNotABook;
  float version = kBaseVersion;
  if (!aHeader.contains(QStringLiteral("Vellumkit"))) {
    version = 0;
  } else {
    if (!aHeader.contains(QStringLiteral(" V "))) return 0;
    version = ParseHeaderVersion(aHeader);
    ReadResult = TBookRead::brNone;
  }
  SetFileVersion(*this, version);

  QString file = aFileName;
  if (file.isEmpty()) {
    if (const auto *fileStream = dynamic_cast<const TFileStream *>(&aStream))
      file = fileStream->FileName();
    else if (const auto *window = dynamic_cast<const TFileWindowStream *>(&aStream))
      file = window->FileName();
  }
  file = BareFileName(file);
  // Single precision against the constants: a stored "4.21" lies above 4.21.
  const bool asked = double(version) < kLowestVersion || double(version) > kHighestVersion;
  if (asked && !AskVersionQuestion(ContextOf(*this), double(version) < kLowestVersion
                                                         ? OldVersionQuestionText(file)
                                                         : NewVersionQuestionText(file, version))) {
    ReadResult = TBookRead::brCancelled;
    return 0;
  }
  if (version <= kBaseVersion) SetFileVersion(*this, kBaseVersion);

  posMainIdx = uint32_t(aStream.Position());
  uint32_t mainIndex[kMainIndexSlots];
  CheckReadable(aStream, kMainIndexSlots, 4);
  for (uint32_t &slot : mainIndex)
    slot = uint32_t(ReadCheckedInt32(aStream));
  // A section lies behind the main index and inside the file; the media
  // table may be empty at the very end.
  const int64_t first = int64_t(posMainIdx) + kMainIndexSlots * 4;
  const int64_t size = aStream.Size();
  auto inside = [&](uint32_t aPos, bool aMayEnd) -> uint32_t {
    return aPos >= first && (aPos < size || (aMayEnd && aPos == size)) ? aPos : 0;
  };
  posPage = inside(mainIndex[2], false);
  // A book names its page section; one outside the file is a book cut
  // short.
  if (posPage == 0)
    ReadResult = ReadResult == TBookRead::brNone && mainIndex[2] != 0 ? TBookRead::brDamaged
                                                                      : TBookRead::brNotABook;
  posStamp = inside(mainIndex[3], false);
  posStampEnd = inside(mainIndex[4], true);
  posStill = inside(mainIndex[5], false);
  posFile = inside(mainIndex[6], true);
  // A list or table named outside the file (a book cut short) is lost, how
  // much of it is not known.
  if ((mainIndex[3] != 0 && posStamp == 0) || (mainIndex[5] != 0 && posStill == 0))
    FListLosses.PicturesUncounted = true;
  if (mainIndex[6] != 0 && posFile == 0) FListLosses.MediaUncounted = true;
  for (int i = 3; i < kMainIndexSlots; ++i)
    if (int64_t(mainIndex[i]) > size) FListLosses.FileCut = true;
  return posPage;
}

void TLmCompo::WriteHeader(TStream &aStream) {
  WriteSizedString(aStream, QStringLiteral("Vellumkit ") + QString::fromUtf16(kProductName) +
                                QStringLiteral(" V ") + QString::fromUtf16(kBookFileVersion) +
                                QStringLiteral(" ") + kCrLf + FSaveOption);
}

void TLmCompo::WriteMainIndex(TStream &aStream) {
  for (int i = 0; i < kMainIndexSlots; ++i)
    WriteStreamInt32(aStream, 0);
}

void TLmCompo::ReadDescription(TStream &aStream) {
  GetDescription(aStream);
}

namespace {

// With aFirstOnly, the stamps of the pages read start decoding their
// pictures as they are read (TStampMaker_::DecodeAsRead) until the guard
// goes: those pages are the ones shown first.
auto DecodeStampsAsRead(const TCoreContext &aContext, bool aFirstOnly) {
  TStampMaker *store = aFirstOnly ? aContext.Find<TStampMaker>() : nullptr;
  if (store) store->DecodeAsRead = true;
  return qScopeGuard([store] {
    if (store) store->DecodeAsRead = false;
  });
}

} // namespace

bool TLmCompo::LoadFromFile(const QString &aFile, QString &aHeader) {
  DropPendingPages();
  aHeader.clear();
  ReadResult = TBookRead::brNone;
  RemoveStraySaveFiles(aFile);
  // The file is read through windows of its bytes: the readers take many
  // small values, and each would be a call into the file otherwise, while
  // the whole file in memory would take as much again as the book.
  std::unique_ptr<TFileWindowStream> file;
  try {
    file = std::make_unique<TFileWindowStream>(aFile, kHeadWindow);
  } catch (const EFOpenError &) {
    ReadResult = TBookRead::brCannotOpen;
    ShowMessage(*this, msg::CannotOpen(aFile));
    return false;
  }
  TFileWindowStream sections(*file, 0, BookSectionEnd(*file), kHeadWindow);
  // The media table lies behind the sections: it is checked in the file.
  FWholeFile = file.get();
  const auto forget = qScopeGuard([this] { FWholeFile = nullptr; });
  return LoadFromBookStream(sections, aFile, aHeader);
}

bool TLmCompo::LoadFromBookStream(TStream &aStream, const QString &aFile, QString &aHeader) {
  DropPendingPages();
  PagesStored = PagesRead = 0;
  Lost = FListLosses = {};
  DamagedFile.clear();
  const uint32_t pagePos = ReadHeader(aStream, aHeader, aFile);
  if (pagePos == 0) return false;
  ReadResult = TBookRead::brNone;
  ReadDescription(aStream);
  ReadStampList(aStream);
  ReadImageList(aStream);
  posFile = MediaTablePos(aStream);
  if (posFile != 0)
    FListLosses.Media += CutMediaEntries(FWholeFile ? *FWholeFile : aStream, posFile);
  Lost = FListLosses;
  if (TTempFileList *media = TTempFileList::Of(ContextOf(*this));
      media && posFile != 0 && !aFile.isEmpty())
    media->LoadFromFile(aFile, posFile);
  // The page section is read from a copy of its own bytes: a damaged page
  // then ends at the section's end instead of reading the lists behind it
  // as objects.
  int64_t end = aStream.Size();
  for (const uint32_t next : {posStamp, posStampEnd, posStill, posFile})
    if (next > pagePos && next < end) end = next;
  // Each page whose place the table gives is read through a window of its
  // own: this one holds the heads around them.
  std::unique_ptr<TStream> section =
      SectionOf(aStream, pagePos, end, TFileWindowStream::kStraightRead);
  ReadResult = TBookRead::brComplete;
  // The pages after the first may wait only in a section of the file
  // itself: one in memory may be a view of bytes the caller frees.
  const bool firstOnly = FFirstPagesOnly && dynamic_cast<TFileWindowStream *>(section.get());
  const auto readAll = qScopeGuard([this] { FStopAt = std::numeric_limits<int32_t>::max(); });
  if (firstOnly) FStopAt = 2; // the common page and the first page
  {
    const auto decoding = DecodeStampsAsRead(ContextOf(*this), firstOnly);
    LoadFromStream(*section);
  }
  CountMissingFiles();
  if (Lost.Any()) ReadResult = TBookRead::brDamaged;
  if (ReadResult == TBookRead::brDamaged) DamagedFile = aFile;
  if (FPending) {
    FPending->Stream = std::move(section);
    FPending->File = aFile;
  }
  return true;
}

uint32_t TLmCompo::MediaTablePos(const TStream &aStream) const {
  // Without a usable position the table is taken where the lists end.
  const int64_t at = posFile != 0 ? int64_t(posFile) : aStream.Position();
  // The table is the file's last section. A position in front of another
  // one (a damaged slot, or the reading position of a book cut before its
  // lists) points into the description, the thumbnail, the pages or a list,
  // whose bytes would be taken for names and files.
  if (at <= int64_t(posPage) || at <= int64_t(posStamp) || at <= int64_t(posStill) ||
      at < int64_t(posStampEnd) || at > aStream.Size())
    return 0;
  return uint32_t(at);
}

bool TLmCompo::FinishPages() {
  if (!FPending) return false;
  // Taken first, so that the pages are read once even when reading fails.
  const std::unique_ptr<TPendingPages> pending = std::move(FPending);
  const int first = Count();
  ReadPendingPages(*pending);
  CountMissingFiles();
  if (Lost.Any()) ReadResult = TBookRead::brDamaged;
  if (ReadResult == TBookRead::brDamaged) DamagedFile = pending->File;
  PendingPagesRead(first);
  return true;
}

void TLmCompo::DropPendingPages() {
  FPending.reset();
}

void TLmCompo::LoadPagesFrom(std::unique_ptr<TStream> aSection, bool aFirstOnly) {
  const auto readAll = qScopeGuard([this] { FStopAt = std::numeric_limits<int32_t>::max(); });
  if (aFirstOnly) FStopAt = 2; // the common page and the first page
  {
    const auto decoding = DecodeStampsAsRead(ContextOf(*this), aFirstOnly);
    LoadFromStream(*aSection);
  }
  if (FPending) {
    FPending->Stream = std::move(aSection);
    // Damage found in the rest names the file the book was read from.
    FPending->File = DamagedFile;
  }
}

void TLmCompo::ReadStampList(TStream &aStream) {
  if (posStamp == 0) return;
  const int64_t size = aStream.Size();
  const int64_t end = posStampEnd > posStamp ? int64_t(posStampEnd) : size;
  aStream.SetPosition(posStamp);
  try {
    QString head;
    ReadSizedString(aStream, kMaxHeadLength, head);
    // Lists of other versions (1.0, ...) are skipped, and with them the
    // pictures they hold (a head cut short is one of them).
    if (head != kStampListHead && head != kOldStampListHead) {
      FListLosses.PicturesUncounted = true;
      aStream.SetPosition(posStamp);
      return;
    }
    ReadListEntries(
        aStream, posStamp, end,
        [&store = StampMaker(ContextOf(*this))](TStream &aEntry) {
          return ReadStampEntry(store, aEntry);
        },
        FListLosses.Pictures, FListLosses.PicturesUncounted);
  } catch (const std::exception &) {
    // A list cut inside its head: what it held is not known.
    FListLosses.PicturesUncounted = true;
    aStream.SetPosition(end);
  }
}

void TLmCompo::ReadImageList(TStream &aStream) {
  if (posStill == 0) return;
  const int64_t size = aStream.Size();
  aStream.SetPosition(posStill);
  try {
    QString head;
    ReadSizedString(aStream, kMaxHeadLength, head);
    if (!head.contains(QStringLiteral("Image List"))) {
      FListLosses.PicturesUncounted = true;
      aStream.SetPosition(posStill);
      return;
    }
    const int64_t lengthAt = aStream.Position();
    if (!Readable(aStream, 12)) {
      FListLosses.PicturesUncounted = true;
      aStream.SetPosition(size);
      return;
    }
    const int64_t length = ReadInt64(aStream);
    // The stored length bounds the section; one that does not fit the file
    // gives way to the media table's position or the end of the file.
    int64_t end = size;
    // The length counts from its own first byte; 8 of them are read.
    if (length >= 12 && Readable(aStream, length - 8))
      end = lengthAt + length;
    else if (posFile > lengthAt)
      end = posFile;
    ReadListEntries(
        aStream, posStill, end,
        [&store = StillMaker(ContextOf(*this))](TStream &aEntry) {
          store._Create(aEntry);
          return true;
        },
        FListLosses.Pictures, FListLosses.PicturesUncounted);
  } catch (const std::exception &) {
    FListLosses.PicturesUncounted = true;
    aStream.SetPosition(size);
  }
}

int CutMediaEntries(TStream &aFile, int64_t aAt) {
  const int64_t size = aFile.Size();
  int64_t at = aAt;
  while (at < size) {
    aFile.SetPosition(at);
    if (!Readable(aFile, 4)) return 1;
    const int32_t nameLength = ReadCheckedInt32(aFile);
    if (nameLength <= 0 || nameLength > kMaxHeadLength) return 1;
    if (!Readable(aFile, int64_t(nameLength) + 4)) return 1;
    aFile.Skip(nameLength);
    const int32_t fileSize = ReadCheckedInt32(aFile);
    if (fileSize > 0 && !Readable(aFile, fileSize)) return 1;
    at = aFile.Position() + std::max(fileSize, 0);
  }
  return 0;
}

bool TLmCompo::StoreLinkIds() {
  UpdateLinkId();
  return false;
}

void TLmCompo::SaveToBookStream(TStream &aStream, const QString &aOption) {
  FinishPages();
  FStillsCounted = false;
  FSaveOption = aOption;
  WriteHeader(aStream);
  posMainIdx = uint32_t(aStream.Position());
  WriteMainIndex(aStream);
  PatchStreamPos(aStream, int64_t(posMainIdx));
  SaveDescription(aStream);
  PatchStreamPos(aStream, int64_t(posMainIdx) + 4);
  const int64_t thumbAt = aStream.Position();
  const int64_t room = ThumbnailBytes();
  if (room < 0) {
    SaveThumbnail(aStream);
    SaveSections(aStream);
    return;
  }
  // The thumbnail's room is left and the sections behind it (the pictures,
  // most of the file) are written first, so that the disk is at work on
  // them while the thumbnail is drawn. Where the thumbnail turns out
  // another size, or its drawing added pictures to the stores (which the
  // lists behind it would then hold), the sections are written again
  // behind it: the file is the same in either order.
  TCoreContext &context = ContextOf(*this);
  const int stills = StillMaker(context).Count(), stamps = StampMaker(context).Count();
  aStream.SetPosition(thumbAt + room);
  SaveSections(aStream);
  const int64_t end = aStream.Position();
  aStream.StartWriteBack();
  aStream.SetPosition(thumbAt);
  SaveThumbnail(aStream);
  if (aStream.Position() == thumbAt + room && StillMaker(context).Count() == stills &&
      StampMaker(context).Count() == stamps) {
    aStream.SetPosition(end);
    return;
  }
  SaveSections(aStream);
  aStream.SetSize(aStream.Position());
}

void TLmCompo::SaveSections(TStream &aStream) {
  // Links are stored as the ids of their partners. The pictures' uses are
  // counted here too where the walk allows: writing the objects adds no
  // picture to the stores. (A thumbnail drawn after these sections that
  // adds one has them written again behind it.)
  FStillsCounted = StoreLinkIds();
  PatchStreamPos(aStream, int64_t(posMainIdx) + 4 * 2);
  SaveToStream(aStream);
  SaveStampList(aStream);
  SaveImageList(aStream);
  SaveMediaTable(aStream);
}

int64_t TLmCompo::ThumbnailBytes() {
  return -1;
}

QString TLmCompo::BesideName(const QString &aFile) {
  const QFileInfo info(aFile);
  const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  const QString stem = info.absolutePath() + u'/' + info.completeBaseName();
  for (int n = 1;; ++n) {
    const QString name =
        stem + (n == 1 ? QStringLiteral("（読込分）") : QStringLiteral("（読込分%1）").arg(n)) +
        suffix;
    if (!QFileInfo::exists(name)) return name;
  }
}

bool TLmCompo::SaveToFile(const QString &aFile, const QString &aOption) {
  // The whole book is saved, and a damage found behind the first pages is
  // asked about like any other.
  FinishPages();
  if (const std::function<void()> tell = std::exchange(UntoldDamage, nullptr)) tell();
  // A book read from a damaged file holds only what could be read: it
  // replaces that file only when the teacher says so.
  QString target = aFile;
  const bool overDamaged =
      !DamagedFile.isEmpty() && QFileInfo::exists(aFile) && SameFile(aFile, DamagedFile);
  if (overDamaged) {
    const QString beside = BesideName(aFile);
    switch (AskDamagedSave(ContextOf(*this), aFile, beside)) {
    case TDamagedSave::dsCancel:
      return false;
    case TDamagedSave::dsBeside:
      target = beside;
      break;
    case TDamagedSave::dsReplace:
      break;
    }
  }
  RemoveStraySaveFiles(target);
  // The book is written into the temporary file as it is made: no copy of
  // it is held in memory, and the pictures go to the file from the bytes
  // the stores keep. Its pages are made in one room, reserved as large as
  // the file was when last saved.
  const int64_t last = QFileInfo(target).size();
  const TSaveRoom room(last + last / 8);
  bool sectionFailed = false;
  try {
    SaveFileSafely(
        target,
        [&](TStream &aFile) {
          try {
            SaveToBookStream(aFile, aOption);
          } catch (...) {
            sectionFailed = true;
            throw;
          }
        },
        FWhileSyncing);
  } catch (const EFOpenError &) {
    ShowMessage(*this, sectionFailed ? msg::CannotSave(target) : msg::CannotWrite(target));
    return false;
  } catch (const std::exception &) {
    ShowMessage(*this, msg::CannotSave(target));
    return false;
  }
  SavedFile = target;
  if (target == aFile) {
    if (overDamaged) DamagedFile.clear(); // the file now holds the whole book
  } else if (TSysInfo *system = SysInfoOf(*this); system && SameFile(system->FileName, aFile)) {
    system->FileName = target;
  }
  return true;
}

void TLmCompo::SaveStampList(TStream &aStream) {
  TStampMaker &store = StampMaker(ContextOf(*this));
  if (!FStillsCounted) {
    store.ClearUseCount();
    if (std::unique_ptr<TLmIterator> it = CreateIterator(otStamp, kinds::Stamp.toString()))
      while (it->HasNext())
        CountStampUse(store, KeptStampPicture(it->GetObject(), it->GetFileName()), true);
  }

  PatchStreamPos(aStream, int64_t(posMainIdx) + 4 * 3);
  WriteSizedString(aStream, kStampListHead);
  const int32_t n = store.UsedStamps();
  WriteStreamInt32(aStream, n);
  const int64_t table = aStream.Position();
  for (int32_t i = 0; i < n; ++i)
    WriteStreamInt32(aStream, 0);
  int32_t written = 0;
  for (int i = 0; i < store.Count() && written < n; ++i) {
    TStamp_ *stamp = store.Items(i);
    if (stamp->UseCount() <= 0) continue;
    PatchStreamPos(aStream, table + 4 * written);
    stamp->SaveToStream(kStampHolder, aStream);
    ++written;
  }
  PatchStreamPos(aStream, int64_t(posMainIdx) + 4 * 4);
}

void TLmCompo::SaveMediaTable(TStream &aStream) {
  TTempFileList *listed = TTempFileList::Of(ContextOf(*this));
  if (listed) {
    TTempFileList &list = *listed;
    // A running extraction registers each file it writes with one use:
    // let it end before the uses are counted afresh.
    list.WaitThread();
    list.ClearUseCount();
    for (const TActKind kind : {awMPEG, awSound}) {
      std::unique_ptr<TLmIterator> it = CreateIterator(kind);
      if (!it) continue;
      while (it->HasNext()) {
        try {
          const QString name = BareFileName(it->GetFileName());
          if (!name.isEmpty()) list.Add(name);
        } catch (const std::exception &) {
          // An object whose file name cannot be had is left out.
        }
      }
    }
  }
  PatchStreamPos(aStream, int64_t(posMainIdx) + 4 * 6);
  if (listed) listed->SaveToStream(aStream);
}

namespace {

// The objects inside aCompo (at any depth) that stand for entries that
// could not be read.
int UnreadObjectsIn(TCustomCompo &aCompo, int aDepth = 0) {
  int unread = 0;
  const TAbObjectPool *pool = aCompo.Pool();
  for (int i = 0; pool && i < pool->Count(); ++i) {
    TCommonObj *child = pool->Items(i);
    if (!child) continue;
    // Every object of every page passes here at open: the class
    // descriptors answer without the cost of a failing dynamic_cast.
    const TObjClass &kind = child->ClassType();
    if (kind.InheritsFrom(ObjClassOf<TDummyDrawObj>())) {
      if (static_cast<TDummyDrawObj *>(child)->Unreadable()) ++unread;
    } else if (kind.InheritsFrom(ObjClassOf<TCustomCompo>()) && child != &aCompo && aDepth < 64) {
      unread += UnreadObjectsIn(*static_cast<TCustomCompo *>(child), aDepth + 1);
    }
  }
  return unread;
}

} // namespace

void TLmCompo::CountMissingFiles() {
  // The distinct file names a walk gives that aHeld does not know; -1
  // without a walk.
  // A stamp-faced object whose picture the book need not carry (the
  // program's own) names none.
  const auto missing = [](const std::function<std::unique_ptr<TLmIterator>()> &aWalk,
                          const std::function<bool(const QString &)> &aHeld, bool aStamps = false) {
    std::unique_ptr<TLmIterator> walk;
    try {
      walk = aWalk();
    } catch (const std::exception &) {
      // A compound that gives no walk of this kind.
    }
    if (!walk) return -1;
    std::set<QString> names;
    while (walk->HasNext()) {
      try {
        const QString name = aStamps ? KeptStampPicture(walk->GetObject(), walk->GetFileName())
                                     : walk->GetFileName();
        if (!name.isEmpty() && !aHeld(name)) names.insert(name);
      } catch (const std::exception &) {
        // An object whose file name cannot be had names none.
      }
    }
    return int(names.size());
  };
  if (FListLosses.PicturesUncounted) {
    // The stamp store keeps its pictures by file name without folder.
    const int stamps = missing([this] { return CreateIterator(otStamp, kinds::Stamp.toString()); },
                               [&store = StampMaker(ContextOf(*this))](const QString &aName) {
                                 return store.FindStamp(BareFileName(aName)) != nullptr;
                               },
                               true);
    const int stills = missing([this] { return CreateIterator(otNon, kinds::Still.toString()); },
                               [&store = StillMaker(ContextOf(*this))](const QString &aName) {
                                 return store.FindStill(aName) != nullptr;
                               });
    if (stamps >= 0 && stills >= 0) {
      Lost.Pictures = std::max(FListLosses.Pictures, stamps + stills);
      Lost.PicturesUncounted = false;
    }
  }
  if (FListLosses.MediaUncounted) {
    // The table was lost whole: every media file named is missing.
    const auto none = [](const QString &) { return false; };
    const int movies = missing([this] { return CreateIterator(awMPEG); }, none);
    const int sounds = missing([this] { return CreateIterator(awSound); }, none);
    if (movies >= 0 && sounds >= 0) {
      Lost.Media = std::max(FListLosses.Media, movies + sounds);
      Lost.MediaUncounted = false;
    }
  }
}

void TLmCompo::CountUnreadObjects(TCommonObj &aPage) {
  if (auto *page = dynamic_cast<TCustomCompo *>(&aPage)) Lost.Objects += UnreadObjectsIn(*page);
}

// ---- TLmBook ----

void TLmBook::LoadFromStream(TStream &aStream) {
  const int64_t start = aStream.Position();
  const int32_t n = ReadCheckedInt32(aStream);
  // A count the stream cannot hold is corrupt.
  CheckReadable(aStream, n, 4);
  // The page offsets, taken into the stream's positions, tell where each
  // page ends (ReadPage checks each before it trusts it).
  FPageStarts.resize(size_t(n));
  for (int64_t &at : FPageStarts)
    at = int64_t(uint32_t(ReadCheckedInt32(aStream))) - int64_t(posPage) + start;
  // The stamp list follows the pages directly: only where it starts is
  // where the last page ends (another section may lie between the pages
  // and the end of the stream, when the index lost where it starts).
  FPagesEndSection =
      posStamp > posPage && int64_t(posStamp) - int64_t(posPage) + start == aStream.Size();
  PagesStored = n;
  TLmCompo::LoadFromStream(aStream);
}

void TLmBook::LoadChildren(TStream &aStream) {
  ClearChildren();
  const TOrderedLoad ordered(FPool.get());
  PagesRead = 0;
  bool damaged = false;
  // The count in front of the pages must agree with the one of the page
  // offsets.
  int32_t n = 0;
  if (Readable(aStream, 4)) {
    n = ReadCheckedInt32(aStream);
    damaged = n != PagesStored;
  } else {
    damaged = PagesStored > 0;
  }
  PagesStored = std::max(PagesStored, n);
  const int32_t stopped = ReadPages(aStream, 0, n, FStopAt, damaged);
  if (stopped < n) {
    // The rest is read by FinishPages, which tells of any damage then.
    FPending = std::make_unique<TPendingPages>();
    FPending->Next = stopped;
    FPending->Count = n;
    FPending->Damaged = damaged;
    return;
  }
  if (damaged) ReadResult = TBookRead::brDamaged;
}

void TLmBook::ReadPendingPages(TPendingPages &aPending) {
  if (!aPending.Stream) return;
  // Added without the pool's ordered hint that the first read uses: the
  // common page's layer was set after it was read, so the pool is no longer
  // known to be in layer order.
  bool damaged = aPending.Damaged;
  ReadPages(*aPending.Stream, aPending.Next, aPending.Count, std::numeric_limits<int32_t>::max(),
            damaged);
  if (damaged) ReadResult = TBookRead::brDamaged;
}

int32_t TLmBook::ReadPages(TStream &aStream, int32_t aFrom, int32_t aCount, int32_t aStopAt,
                           bool &aDamaged) {
  TCoreContext &context = ContextOf(*this);
  TMetaStream record;
  for (int32_t i = aFrom; i < aCount; ++i) {
    if (PagesRead >= aStopAt) return i;
    if (!Readable(aStream, 1)) {
      aDamaged = true; // the file ends before the last page
      break;
    }
    const int faults = context.ReadFaults;
    const int swallowed = context.ObjectsSwallowed;
    std::unique_ptr<TCommonObj> page;
    bool ownBytes = false;
    try {
      page = ReadPage(aStream, i, record, ownBytes);
    } catch (const std::exception &) {
      aDamaged = true;
      break;
    }
    // A page read past damage may hold misread objects: it is dropped,
    // and nothing behind it can be found for certain.
    if (context.ReadFaults != faults) {
      aDamaged = true;
      break;
    }
    // An entry whose own record or holder could not be read comes back as
    // the damaged placeholder keeping its bytes: a page stands in for it
    // where the page table showed that these were the page's bytes.
    // Elsewhere they may be no page at all (a file of another format read
    // as this one), and what follows cannot be found for certain.
    if (auto *unread = dynamic_cast<TDummyDrawObj *>(page.get()); unread && unread->Unreadable()) {
      if (!ownBytes) {
        aDamaged = true;
        break;
      }
      page = StandInPage(std::move(page));
      if (page) ++Lost.Pages;
    } else if (page) {
      CountUnreadObjects(*page);
      Lost.Objects += context.ObjectsSwallowed - swallowed;
    }
    // A page record that yields no page (it does not fit in what is left)
    // is a page lost: the book is damaged, not read whole.
    if (!page) {
      aDamaged = true;
      continue;
    }
    AddObj(std::move(page));
    ++PagesRead;
  }
  return aCount;
}

std::unique_ptr<TCommonObj> TLmBook::ReadPage(TStream &aStream, int32_t aPage, TMetaStream &aRecord,
                                              bool &aOwnBytes) {
  const int64_t at = aStream.Position();
  const size_t next = size_t(aPage) + 1;
  int64_t end = 0;
  if (size_t(aPage) < FPageStarts.size() && FPageStarts[size_t(aPage)] == at)
    end = next < FPageStarts.size() ? FPageStarts[next] : (FPagesEndSection ? aStream.Size() : 0);
  aOwnBytes = end > at && end <= aStream.Size();
  TCoreContext &context = ContextOf(*this);
  if (aOwnBytes) {
    const int faults = context.ReadFaults;
    const int swallowed = context.ObjectsSwallowed;
    try {
      const std::unique_ptr<TStream> entry = SectionOf(aStream, at, end);
      const bool outer = std::exchange(context.PageBounded, true);
      const auto restore = qScopeGuard([&] { context.PageBounded = outer; });
      std::unique_ptr<TCommonObj> page = ReadChild(context, *entry, aRecord);
      // Read in step with its entries, a page takes every byte up to where
      // the next one starts.
      if (!page || (context.ReadFaults == faults && entry->Remaining() == 0)) {
        aStream.SetPosition(end);
        return page;
      }
    } catch (const std::exception &) {
      // Read below as the stream gives it.
    }
    // Out of step, or failed: the damage may be in the page table's
    // offsets, not in the page; it is read as when they were not known.
    context.ReadFaults = faults;
    context.ObjectsSwallowed = swallowed;
    aOwnBytes = false;
    aStream.SetPosition(at);
  }
  return ReadChild(context, aStream, aRecord);
}

std::unique_ptr<TCommonObj> TLmBook::StandInPage(std::unique_ptr<TCommonObj>) {
  return nullptr;
}

void TLmBook::SaveToStream(TStream &aStream) {
  SaveFirstPagesToStream(aStream, std::numeric_limits<int>::max());
}

TPagesToWrite TLmBook::SaveFirstPagesToStream(TStream &aStream, int aPages) {
  FinishPages();
  TPagesToWrite rest;
  rest.FBook = this;
  rest.FPages = Children();
  const int32_t n = int32_t(rest.FPages.size());
  WriteStreamInt32(aStream, n);
  posPage = uint32_t(aStream.Position());
  rest.FTable = posPage;
  for (int32_t i = 0; i < n; ++i)
    WriteStreamInt32(aStream, 0);
  TCommonObj::SaveToStream(aStream);
  WriteStreamInt32(aStream, n);
  rest.WritePages(aStream, size_t(std::max(aPages, 0)));
  return rest;
}

void TPagesToWrite::WriteRest(TStream &aStream) {
  if (Done()) return;
  aStream.Seek(0, TSeekOrigin::soEnd);
  WritePages(aStream, FPages.size());
}

void TPagesToWrite::WritePages(TStream &aStream, size_t aEnd) {
  for (; FNext < std::min(aEnd, FPages.size()); ++FNext) {
    PatchStreamPos(aStream, FTable + 4 * int64_t(FNext));
    FBook->PageToBeSaved(*FPages[FNext]);
    FPages[FNext]->SaveToStream(aStream);
  }
}

std::unique_ptr<TLmIterator> TLmBook::CreateIterator(TObjType, const QString &) {
  return nullptr;
}

QString TLmBook::DescriptionText() const {
  const QString lines[] = {
      DocName,     CreaterName, QString(), QString::number(WinWidth), QString::number(WinHeight),
      kReserveLine};
  QString text;
  for (const QString &line : lines)
    text += line + kCrLf;
  return text;
}

void TLmBook::SaveDescription(TStream &aStream) {
  WriteSizedString(aStream, DescriptionText());
}

void TLmBook::SaveThumbnail(TStream &aStream) {
  MakeThumbnail();
  TMetaStream picture;
  picture.SaveGraphic(GetGraphic());
  aStream.CopyFrom(picture, 0);
}

void TLmCompo::SaveImageList(TStream &aStream) {
  TStillMaker &store = StillMaker(ContextOf(*this));
  if (!std::exchange(FStillsCounted, false)) {
    store.ClearUseCount();
    if (std::unique_ptr<TLmIterator> it = CreateIterator(otNon, kinds::Still.toString())) {
      while (it->HasNext()) {
        const QString name = it->GetFileName();
        if (!name.isEmpty()) store.IncUseCount(name);
      }
    }
  }
  int32_t n = 0;
  for (int i = 0; i < store.Count(); ++i)
    if (store.Items(i)->fUseCount > 0) ++n;

  PatchStreamPos(aStream, int64_t(posMainIdx) + 4 * 5);
  WriteSizedString(aStream, kImageListHead);
  const int64_t lengthAt = aStream.Position();
  WriteInt64(aStream, 0);
  WriteStreamInt32(aStream, n);
  const int64_t table = aStream.Position();
  for (int32_t i = 0; i < n; ++i)
    WriteStreamInt32(aStream, 0);
  int32_t written = 0;
  for (int i = 0; i < store.Count() && written < n; ++i) {
    TStill_ *still = store.Items(i);
    if (still->fUseCount <= 0) continue;
    PatchStreamPos(aStream, table + 4 * written);
    still->SaveToStream(aStream);
    ++written;
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(lengthAt);
  WriteInt64(aStream, end - lengthAt);
  aStream.SetPosition(end);
}

// ---- TLmPage ----

void TLmPage::OpenMakers() {
  for (TCommonObj *child : Children()) {
    if (child->Maker()) child->Maker()->Open();
    child->ReMake();
  }
}

void TLmPage::CloseMakers() {
  for (TCommonObj *child : Children())
    if (child->Maker()) child->Maker()->Close();
}

TCommonObj *TLmPage::Thumbnail() {
  return nullptr;
}

} // namespace lumora
