/*
 * Fills lists of thumbnails from a catalogue, the registry, a book's pages or a set of book files,
 * and tracks which entry is active. Entries sit in the child pool inherited from the composite;
 * new ones join through AddObj, and lookups go through Items, which answers null for an index out
 * of range. The active entry is held as a list index, a visible slot and a pointer: ChangeActive
 * sets them by way of DrawActiv, and EraseActive resets all three. Drawing is handed to the table,
 * which can vanish before the list, so the code tests its pointer before using it. A page list
 * needs Construct before Fill, since Construct supplies the book.
 */
#include "author_windows/Thumbnails.h"

#include <QFileInfo>
#include <QVariant>

#include "author_windows/ObjectIcons.h"
#include "author_windows/StampCatalogue.h"
#include "author_windows/ThumbTables.h"
#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Picture.h"
#include "platform/system/Exception.h"
#include "platform/system/Registry.h"
#include "platform/system/Stream.h"

namespace lumora {

// ---- TThumbnails ----

TObjInfo TThumbnails::GetObjInfo() {
  TObjInfo info;
  // LoadThumbFromResource takes only classes whose IndexNo is above 0, so a class registered with
  // this info stays out of that listing.
  info.IndexNo = -1;
  info.ClassName = QString::fromUtf16(TThumbnail::kKindName);
  info.Name = QString::fromUtf16(kListKind);
  info.FormType = {otSurface, otPicture};
  info.ActType = {atShow, atSize};
  info.Caption = QString::fromUtf16(TThumbnail::kKindName);
  info.Hint = QString::fromUtf16(TThumbnail::kKindName);
  return info;
}

TObjParam TThumbnails::DefaultParam() {
  TObjParam param = TThumbnail::DefaultParam();
  param.ObjName = QString::fromUtf16(kListKind);
  param.Grabs = 0;
  param.FaceColor = 0xF0FBFF;
  param.Text = QStringLiteral("サムネール一覧");
  return param;
}

TThumbnails::TThumbnails(const TObjParam &aParam) : TCustomCompo(aParam) {}

// Entries owned elsewhere, such as page thumbnails, can outlive the list; unwatching them first
// keeps them from calling back into a destroyed object.
TThumbnails::~TThumbnails() {
  UnwatchEntries();
  // The table may already be gone with the window that held it.
  delete FDrawTable.data();
}

void TThumbnails::AfterConstruction() {
  TCustomCompo::AfterConstruction();
  FMaker = std::make_unique<TMakeThumList>(this);
}

void TThumbnails::SetTable(TDrawTable *aTable) {
  FDrawTable = aTable;
}

void TThumbnails::UnwatchEntries() {
  for (int i = 0; i < Count(); ++i)
    if (TThumbnail *entry = Items(i)) entry->Unwatch(this);
}

// The order matters: watches, the active entry and the table's mouse entries are dropped while the
// entries still exist, and only then are the children released. EraseActive gets false because the
// highlight needs no repainting on a list about to be empty.
void TThumbnails::Clear() {
  UnwatchEntries();
  EraseActive(false);
  if (FDrawTable) FDrawTable->ForgetEntries();
  ClearChildren();
}

void TThumbnails::ThumbnailFreed(TThumbnail *aThumb) {
  TAbObjPool *list = ListPool();
  // Extract takes the entry out without deleting it, since its owner is already doing that. An
  // entry that is not in this list changes nothing.
  if (!list || !list->Extract(aThumb)) return;
  // Whichever entry left, the active one is forgotten, because the indexes behind it have shifted.
  // Nothing is redrawn, as the active entry may be the one being freed.
  EraseActive(false);
  if (FDrawTable && (FDrawTable->ActiveThumb() == aThumb || FDrawTable->HoverThumb() == aThumb))
    FDrawTable->ForgetEntries();
}

// The range test also covers the -1 that stands for no active entry, which is why the getters
// below can pass FActivId unchecked. The cast relies on the pool holding nothing but thumbnails.
TThumbnail *TThumbnails::Items(int aIndex) const {
  if (!Pool() || aIndex < 0 || aIndex >= Pool()->Count()) return nullptr;
  return static_cast<TThumbnail *>(Pool()->Items(aIndex));
}

int TThumbnails::IndexOfThumb(const TCommonObj *aObj) const {
  return aObj && Pool() ? Pool()->IndexOf(aObj) : -1;
}

bool TThumbnails::ChangeActive(int aPosition, int aPageSize, int aActive) {
  // Asking for the entry that is already active succeeds without redrawing; so does -1 when none
  // is active.
  if (aActive == FActivId) return true;
  const int index = aActive < 0 ? FActivId : aActive;
  if (index < 0 || index >= Count()) return false;
  // The slot counts from 0 at the first visible entry: with aPosition 4, index 5 (the sixth entry)
  // gets slot 5 - 4 + 1 = 2.
  const int slot = index - aPosition + 1;
  if (slot < 0 || slot > aPosition + aPageSize - 1) return false;
  if (FActivId == 0) ReMake();
  if (TThumbnail *previous = Items(FActivId)) previous->ReMake();
  // Worked out before EraseActive, which resets FActivId. The old highlight is painted over only
  // if its entry is on the visible page: old index 3 gives shown 4, which lies within 4 to 9 for
  // aPosition 4 and aPageSize 6.
  const int shown = FActivId + 1;
  EraseActive(shown >= aPosition && shown <= aPosition + aPageSize - 1);
  FActivId = index;
  FActivPos = slot;
  DrawActiv(aPosition + aPageSize - 1);
  return true;
}

// pEOID is the highest slot that may be drawn. FActivThumb is set here and not in ChangeActive, so
// it stays null when the slot is refused.
void TThumbnails::DrawActiv(int pEOID) {
  TThumbnail *entry = Items(FActivId);
  if (!entry || FActivPos < 0 || FActivPos > pEOID) return;
  FActivThumb = entry;
  if (FDrawTable) {
    FDrawTable->DrawActiv(entry, FActivPos, true);
    FDrawTable->update();
  }
}

void TThumbnails::EraseActive(bool aReDraw) {
  // The un-highlighting must come before the reset below, since it needs the old pointer and slot.
  if (aReDraw && FActivThumb && FActivPos < Count() && FDrawTable) {
    FDrawTable->DrawActiv(FActivThumb, FActivPos, false);
    FDrawTable->update();
  }
  FActivThumb = nullptr;
  FActivPos = FActivId = -1;
}

void TThumbnails::PaintThumbPage(int aFrom, int aTo) {
  if (FDrawTable) FDrawTable->DrawPage(aFrom, aTo);
}

QString TThumbnails::FileName() const {
  const TThumbnail *entry = Items(FActivId);
  return entry ? entry->FilePath : QString();
}

QString TThumbnails::Hint() const {
  const TThumbnail *entry = Items(FActivId);
  return entry ? entry->Hint : QString();
}

QString TThumbnails::ObjName() const {
  const TThumbnail *entry = Items(FActivId);
  return entry ? entry->ObjName : QString();
}

QString TThumbnails::Caption() const {
  const TThumbnail *entry = Items(FActivId);
  return entry ? entry->Caption : QString();
}

int TThumbnails::Size() const {
  const TThumbnail *entry = Items(FActivId);
  return entry ? entry->OrgRect.Right : 0;
}

int TThumbnails::Cols() const {
  return FDrawTable ? FDrawTable->XNum : 1;
}

// A table of 4 columns and 3 rows gives 12; without a table the answer is 1, not 0.
int TThumbnails::ThumbsAtPage() const {
  return FDrawTable ? FDrawTable->XNum * FDrawTable->YNum : 1;
}

void TThumbnails::SetWidth(int aWidth) {
  if (!FDrawTable) return;
  FDrawTable->resize(aWidth, FDrawTable->height());
  FDrawTable->Relayout();
}

void TThumbnails::SetHeight(int aHeight) {
  if (!FDrawTable) return;
  FDrawTable->resize(FDrawTable->width(), aHeight);
  FDrawTable->Relayout();
}

void TThumbnails::ReMake() {
  for (int i = 0; i < Count(); ++i)
    if (TThumbnail *entry = Items(i)) entry->ReMake();
}

bool TThumbnails::RemoveObj(TCommonObj *&) {
  throw Exception(QStringLiteral("サムネール 不正削除"));
}

// ---- TMakeThumList ----

TCanvas *TMakeThumList::Canvas() {
  // The cast holds because the maker's constructor accepts only a TThumbnails. Once the table is
  // gone there is no bitmap, so the canvas is null.
  TDrawTable *table = static_cast<TThumbnails *>(FSelf)->SlideTable();
  return table ? &table->Bitmap().Canvas() : nullptr;
}

void TMakeThumList::Paint(TCanvas &aCanvas) {
  if (TDrawTable *table = static_cast<TThumbnails *>(FSelf)->SlideTable())
    aCanvas.Draw(0, 0, table->Bitmap());
}

// ---- TSmallThumbs ----

TSmallThumbs::TSmallThumbs(QWidget *aParent) : TThumbnails(DefaultParam()) {
  SetTable(new TSlideTable(aParent, this));
}

TThumbnail *TSmallThumbs::AddThumb(TPicture *aPicture, const QStringList &aList, int aSize) {
  std::unique_ptr<TSmallThumb> thumb = NewObject<TSmallThumb>();
  QVariantList args{QVariant::fromValue(aPicture), aSize};
  // value() yields an empty string past the end of a short list, so the command receives six
  // arguments however many strings were given.
  for (int i = 0; i < 4; ++i)
    args << aList.value(i);
  thumb->Data(QString::fromUtf16(TThumbnail::kEntryCommand), args);
  return static_cast<TThumbnail *>(AddObj(std::move(thumb)));
}

void TSmallThumbs::Construct(QScrollBar *aScroller, QStatusBar *aHint, TMetaBook *) {
  if (!FDrawTable) return;
  FDrawTable->SetScroller(aScroller);
  FDrawTable->SetHintBar(aHint);
}

void TSmallThumbs::LoadThumbFromResource(TCoreContext &aContext, TStampCatalogue &aList) {
  Clear();
  // This walk moves the catalogue's own current record and leaves it at the end.
  for (aList.First(); !aList.Eof(); aList.Next()) {
    const TCatalogueRecord &r = aList.Current();
    if (r.Name == u"SVG") continue;
    if (const TObjClass *kind = aContext.Classes().ClassOf(r.Name);
        kind && kind->ListedByPictures())
      continue;
    if (aContext.Classes().GetInfo(r.Name).IndexNo <= 0) continue;
    // Every listed class shows a picture: its own, or one drawn for it.
    TPicture picture;
    LoadObjectIcon(aContext, picture, r.Name, r.File, r.Caption);
    AddThumb(&picture, {r.File, r.Caption, r.Hint, r.Name}, -1);
  }
}

void TSmallThumbs::LoadFromRegistry() {
  Clear();
  IRegistry &registry = Registry(ContextOf(*this).Platform());
  // Reads slots 0 to 17. A missing slot, or one whose file is gone, is passed over without ending
  // the loop, so gaps in the numbering are harmless.
  for (int i = 0; i <= 17; ++i) {
    const QString key =
        QStringLiteral("SOFTWARE\\Korvane\\LumoraEx\\RecentStamps") + QString::number(i);
    if (!registry.KeyExists(key)) continue;
    const QString file = registry.ReadString(key, QStringLiteral("File"));
    if (file.isEmpty() || !QFileInfo(file).isFile()) continue;
    TPicture picture;
    try {
      // The graphic class is chosen by the file's extension; a null result means there is none for
      // it, and the slot is skipped.
      std::unique_ptr<TGraphic> graphic = CreateGraphicOfKind(FileKindOfExt(FileExtOf(file)));
      if (!graphic) continue;
      graphic->LoadFromFile(file);
      picture.SetGraphic(std::move(graphic));
    } catch (const Exception &) {
      continue;
    }
    std::unique_ptr<TSmallThumb> thumb = NewObject<TSmallThumb>();
    thumb->FilePath = file;
    thumb->Caption = registry.ReadString(key, QStringLiteral("Caption"));
    thumb->Hint = registry.ReadString(key, QStringLiteral("Hint"));
    thumb->ObjName = kinds::Stamp.toString();
    thumb->UpdateImage(59, picture.Graphic());
    AddObj(std::move(thumb));
  }
}

// ---- TPageThumbs ----

TPageThumbs::TPageThumbs(QWidget *aParent) : TThumbnails(DefaultParam()), FParent(aParent) {
  SetTable(new TPageTable(aParent, this));
}

TCommonObj *TPageThumbs::AddPageThumb(TCommonObj *aThumb) {
  if (!aThumb) return nullptr;
  AddObj(aThumb);
  if (auto *thumb = dynamic_cast<TThumbnail *>(aThumb)) {
    // The index exists only after AddObj, so the caption is set afterwards. Counting starts at 0:
    // the third thumbnail added to an empty list is captioned "2".
    thumb->Caption = QString::number(IndexOfThumb(aThumb));
    // The page owns it: the list forgets it when the page goes.
    thumb->Watch(this);
  }
  return aThumb;
}

void TPageThumbs::Construct(QScrollBar *aScroller, QStatusBar *aHint, TMetaBook *aPages) {
  FPages = aPages;
  if (!FDrawTable) return;
  FDrawTable->SetScroller(aScroller);
  FDrawTable->SetHintBar(aHint);
}

void TPageThumbs::Fill() {
  Clear();
  if (!FPages) return;
  for (int i = 0; i < FPages->Count(); ++i)
    if (TMetaPage *page = FPages->Pages(i)) AddPageThumb(page->Thumbnail());
}

int TPageThumbs::MovePage(int aCurPage, int aNewPage) {
  if (!FPages || !FPages->Pool() || aCurPage == aNewPage || aCurPage == 0 || aNewPage == 0)
    return -1;
  const int count = FPages->Count();
  // A page index from a stale list names no page: nothing moves.
  if (aCurPage < 0 || aNewPage < 0 || aCurPage >= count || aNewPage >= count) return -1;
  // The book is reordered first, because Fill reads its order and renumbers the captions. Fill
  // also clears the active entry, so a caller wanting a highlight must choose it again. In a book
  // of 5 pages, indexes 1 to 4 are accepted.
  FPages->Pool()->Move(aCurPage, aNewPage);
  Fill();
  return aNewPage;
}

void TPageThumbs::Update() {
  TThumbnail *entry = Items(FActivId);
  if (!entry) return;
  entry->ReMake();
  if (entry->Maker()) entry->Maker()->Update();
  if (FDrawTable) {
    // Only this entry is painted onto the shared bitmap, leaving the others as they were; update()
    // then schedules the copy to the screen.
    entry->Paint(FDrawTable->Bitmap().Canvas());
    FDrawTable->update();
  }
}

// ---- TBookshelf ----

TBookshelf::TBookshelf(QWidget *aParent) : TThumbnails(DefaultParam()) {
  // Set before the table is made, so that the table finds the larger size as soon as it is handed
  // this list.
  ThumbnailWidth = 160;
  ThumbnailHeight = 120;
  SetTable(new TBookTable(aParent, this));
}

TThumbnail *TBookshelf::AddThumb(TPicture *aPicture, const QStringList &aList, int) {
  std::unique_ptr<TBigThumb> thumb = NewObject<TBigThumb>();
  // Only file and caption are taken from aList. Hint and kind name stay empty, and the width is -1
  // whatever the caller passed.
  thumb->Data(
      QString::fromUtf16(TThumbnail::kEntryCommand),
      {QVariant::fromValue(aPicture), -1, aList.value(0), aList.value(1), QString(), QString()});
  return static_cast<TThumbnail *>(AddObj(std::move(thumb)));
}

void TBookshelf::Construct(QScrollBar *aScroller, QStatusBar *, TMetaBook *) {
  if (FDrawTable) FDrawTable->SetScroller(aScroller);
}

bool TBookshelf::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(TThumbnail::kEntryCommand)) return TThumbnails::Data(aCommand, aArg);
  auto *stream = aArg.isEmpty() ? nullptr : aArg[0].value<TMetaStream *>();
  // True means the command was handled, not that a thumbnail was added: a missing stream or an
  // unreadable picture also ends this way.
  if (!stream) return true;
  TPicture picture;
  try {
    if (stream->LoadPict(&picture) <= 0) return true;
  } catch (const Exception &) {
    return true;
  }
  QStringList strings;
  // Arguments 0 and 1 are the stream and the width, so the strings start at 2, which puts the file
  // at strings[0] and the caption at strings[1] as AddThumb expects.
  for (int i = 2; i < aArg.size(); ++i)
    strings << aArg[i].toString();
  AddThumb(&picture, strings, aArg.value(1).toInt());
  return true;
}

void TBookshelf::CreateThumb(TLmCompo &aBook, const QString &aHolder, const QStringList &aExt,
                             bool aSort) {
  QStringList files;
  ListFilesByExt(files, aHolder, aExt);
  if (aSort) files.sort();
  for (const QString &file : files) {
    // The try sits inside the loop so that one bad file costs only its own entry. The caption
    // drops just the last suffix: "a.b.ext" becomes "a.b".
    try {
      TFileStream stream(file, fmOpenRead);
      TPicture picture;
      aBook.LoadFileThumb(stream, picture);
      AddThumb(&picture, {file, QFileInfo(file).completeBaseName()}, -1);
    } catch (const std::exception &) {
      // Not a book of this program, or a file that does not read: skipped.
    }
  }
}

} // namespace lumora
