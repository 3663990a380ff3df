/*
 * Keeps an editable book: its pages, the page being worked on and the opener that shows a page.
 * The first book made in a context registers the opener there, and pages reach it through OpenerOf
 * when they open and close. New pages come from CreatePageAt, which makes the page, links it to
 * page 0 and makes it current, while AddPage also opens it as WorkPage. System objects are taken
 * off a page when it closes and again before it is written, so they don't reach the file.
 */
#include "shell/books/AuthorBook.h"

#include <QFileInfo>

#include "core/book/ActBlockList.h"
#include "core/drawable/ActionObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/ObjPool.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "shell/books/AuthorPageZoom.h"
#include "shell/controls/ShellContext.h"
#include "shell/input/PaletteChoice.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

namespace {

// The page opener of the context aObj was made in; null when it has none.
TOpenAuthorPage *OpenerOf(const TCommonObj &aObj) {
  const TCoreContext *context = aObj.Context();
  return context ? AuthorPageOpener(*context) : nullptr;
}

} // namespace

TObjInfo TAuthorBook::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("ウィンドウ");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otSurface, otAuthor, otPicture, otBook};
  info.ActType = {atShow, atSize};
  info.Caption = QStringLiteral("編集ブック");
  info.Hint = QStringLiteral("編集ブック");
  return info;
}

TObjParam TAuthorBook::DefaultParam() {
  TObjParam param;
  param.ObjName = QStringLiteral("編集ウィンドー");
  param.Layer = 1;
  param.Priority = 0;
  param.ActType = {atShow};
  param.Width = 1;
  param.LineColor = clNone;
  param.FaceColor = 0xFFFFFF;
  param.Coating = true;
  param.Text = QStringLiteral("Book");
  param.SetObjValue(0);
  return param;
}

TAuthorBook::TAuthorBook() : TAuthorBook(DefaultParam()) {}

TAuthorBook::TAuthorBook(const TObjParam &aParam) : TMetaBook(aParam) {}

void TAuthorBook::AfterConstruction() {
  TMetaBook::AfterConstruction();
  // The first author book holds the program's page opener; a book read
  // only for its pages (an insert) has none of its own.
  TCoreContext &context = ContextOf(*this);
  if (AuthorPageOpener(context)) return;
  FPageOpener = std::make_unique<TOpenAuthorPage>(context);
  SetAuthorPageOpener(context, FPageOpener.get());
}

// Only a book that made an opener has anything to undo, and only while the context stands and
// still names that opener. The entry must be cleared here, because FPageOpener is freed right
// after this body and the context would keep a dangling pointer.
TAuthorBook::~TAuthorBook() {
  TCoreContext *context = FPageOpener ? StandingContext() : nullptr;
  if (context && AuthorPageOpener(*context) == FPageOpener.get())
    SetAuthorPageOpener(*context, nullptr);
}

void TAuthorBook::ThumbnailsDrawn() {
  if (const TCoreContext *context = Context())
    if (IPaletteWindow *palette = PaletteWindowIfMade(*context)) palette->RepaintThumbs();
}

// Returns null when placing the page fails: the exception stops here, so callers must test the
// result. OnPage is called in either case.
TAuthorPage *TAuthorBook::CreatePageAt(int Index) {
  std::unique_ptr<TAuthorPage> made = TAuthorPage::Numbered(Index);
  made->Name = made->CreateName(true);
  // The plain pointer is taken first because made gives up the page on Insert or AddObj.
  TAuthorPage *page = made.get();
  Param.SetObjValue(Index);
  try {
    // It follows the page now at Index.
    if (Index < Count())
      Insert(Index + 1, std::move(made));
    else
      AddObj(std::move(made));
    page->SetPage0(Pages(0));
    // The place is looked up, not assumed to be Index: with 4 pages and Index 2 the page goes in
    // at 3, while with Index 4 it is appended at 4. SetPage and the thumbnail both use this value.
    const int at = Pool() ? Pool()->IndexOf(page) : -1;
    SetPage(at);
    if (TCommonObj *thumb = page->Thumbnail())
      thumb->Data(QStringLiteral("登録"), {QVariant(QString::number(at)), QVariant(page->Name),
                                           QVariant(page->Param.Text)});
  } catch (...) {
    // The page goes again; the book stays as it was.
    if (WorkPage == page) WorkPage = nullptr;
    // The failure may have come before the page entered the pool, so it is extracted only when
    // found there.
    if (Pool() && Pool()->IndexOf(page) >= 0) Extract(page);
    page = nullptr;
  }
  if (OnPage) OnPage(this);
  return page;
}

// The rectangle passed in is ignored; pages take the book's own WinWidth and WinHeight, placed at
// 0,0.
void TAuthorBook::SetBoundsRect(const TRect &) {
  for (int i = 0; i < Count(); ++i)
    if (TMetaPage *page = Pages(i)) page->SetBoundsRect(TRect{0, 0, WinWidth, WinHeight});
}

// An existing author zoom is kept and only given the new panel; any other zoom, or none, is
// replaced. FPageZoom is therefore set by the time ResizePage is called.
void TAuthorBook::Resize(IGraphicPanel *aPanel) {
  if (auto *zoom = dynamic_cast<TAuthPageZoomEx *>(FPageZoom.get()))
    zoom->SetPanel(aPanel);
  else
    FPageZoom = std::make_unique<TAuthPageZoomEx>(aPanel, this);
  FPageZoom->ResizePage();
}

bool TAuthorBook::LoadFromFile(const QString &aFile, QString &aHeader) {
  const bool read = TMetaBook::LoadFromFile(aFile, aHeader);
  const QFileInfo file(aFile);
  // Path and name are taken even when the read returned false. completeBaseName drops only the
  // last suffix, so "a.b.dat" gives "a.b".
  FilePath = file.absolutePath();
  DocName = file.completeBaseName();
  return read;
}

void TAuthorBook::AddPage() {
  // Read before CreatePageAt, whose SetPage moves on to the new page.
  const int current = Page();
  // Page 0 is not closed here when it is the current one.
  if (WorkPage && current != 0) WorkPage->Close();
  TAuthorPage *page = CreatePageAt(current);
  if (!page) return;
  WorkPage = page;
  page->Open(current);
}

// Builds a book of two pages, 0 and 1, then opens it and goes to page 1. The pages must be in
// place before the opener runs.
void TAuthorBook::NewPageCreate(const QString &aFileName) {
  CloseBook();
  Clear();
  for (int number = 0; number < 2; ++number) {
    std::unique_ptr<TAuthorPage> page = TAuthorPage::Numbered(number);
    page->Name = page->CreateName(true);
    AddObj(std::move(page));
  }
  TOpenBook opener(this, aFileName);
  opener.Open(nullptr);
  opener.SetPage(1);
  opener.DrawThumbnail(1);
}

// Page 0 can't be removed, and an index outside the book is ignored.
void TAuthorBook::RemovePage(int pg) {
  if (pg <= 0 || pg >= Count()) return;
  TMetaPage *gone = Pages(pg);
  if (WorkPage == gone) {
    gone->Close();
    WorkPage = nullptr;
  }
  // Pages that used the removed page as their Page0 must drop the pointer before it is extracted.
  // They are coated from then on.
  for (int i = 0; i < Count(); ++i)
    if (TMetaPage *page = Pages(i); page && page != gone && page->Page0() == gone) {
      page->SetPage0(nullptr);
      page->Param.Coating = true;
    }
  Extract(gone);
  // A book keeps at least one page besides page 0. Removing page 1 of two leaves a count of 1, so
  // CreatePageAt(1) appends a new page 1.
  if (Count() <= 1) {
    CreatePageAt(1);
    return;
  }
  // When the last page went, the one before it becomes current: removing page 3 of four leaves a
  // count of 3, so pg becomes 2.
  if (pg >= Count()) pg = Count() - 1;
  SetPage(pg);
  UpdateLink(this);
}

// True means an action was found; apid and aObj then name its page and object, and on false they
// are left untouched. Only objects whose class answers JumpsToPage and whose ActParam.Text is not
// empty are tested. With 5 pages a Value of 4 or more is reported, and 3 is passed over.
bool TAuthorBook::IsCanPageDelete(int &apid, TCommonObj *&aObj) {
  for (int i = 0; i < Count(); ++i) {
    TMetaPage *page = Pages(i);
    if (!page || !page->Pool()) continue;
    for (TCommonObj *obj : *page->Pool()) {
      if (!obj || !obj->ClassType().JumpsToPage()) continue;
      auto *action = dynamic_cast<TActionObj *>(obj);
      if (!action || action->ActParam.Text.isEmpty()) continue;
      if (action->ActParam.Value >= Count() - 1) {
        apid = i;
        aObj = obj;
        return true;
      }
    }
  }
  return false;
}

TObjInfo TAuthorPage::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("ウィンドウ");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otSurface, otAuthor, otSystem, otPage};
  info.ActType = {atShow, atSize};
  info.Caption = QStringLiteral("編集頁");
  info.Hint = QStringLiteral("編集ウィンドー");
  return info;
}

TObjParam TAuthorPage::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 1;
  param.Priority = 50;
  param.ActType = {atShow};
  param.Width = 1;
  param.LineColor = clNone;
  param.FaceColor = 0xFFFFFF;
  // RemovePage turns this on for a page that loses its Page0.
  param.Coating = false;
  param.Text = QStringLiteral("Page");
  return param;
}

// A zoomed page is closed for the writing and opened again afterwards, also when the writing
// throws, so the user's view returns before the exception goes on.
void TAuthorBook::SaveToBookStream(TStream &aStream, const QString &aOption) {
  TOpenAuthorPage *opener = OpenerOf(*this);
  TMetaPage *page = opener && opener->Zoomed() ? opener->Page() : nullptr;
  if (page) opener->Close();
  try {
    TMetaBook::SaveToBookStream(aStream, aOption);
  } catch (...) {
    if (page) opener->Open(page);
    throw;
  }
  if (page) opener->Open(page);
}

TAuthorPage::TAuthorPage() : TAuthorPage(DefaultParam()) {}

std::unique_ptr<TAuthorPage> TAuthorPage::Numbered(int aNo) {
  TObjParam param = DefaultParam();
  param.SetObjValue(aNo);
  return NewObject<TAuthorPage>(param);
}

TAuthorPage::TAuthorPage(const TObjParam &aParam) : TMetaPage(aParam) {}

// The opener, the page number and the undo stack's work page are set before the objects are made.
// The snapper is attached last, once the page and its system objects are ready.
void TAuthorPage::Open(int aPNo) {
  if (TOpenAuthorPage *opener = OpenerOf(*this)) opener->Open(this);
  Param.SetObjValue(aPNo);
  if (const TCoreContext *context = Context())
    if (IAuthorUndo *undo = AuthorUndo(*context)) undo->SetWorkPage(this);
  if (Unmade()) {
    // A page read from a stream is made in full below; re-making every
    // object here as well would draw each of them twice on first show.
    for (TCommonObj *child : Children())
      if (child->Maker()) child->Maker()->Open();
    MakeIfUnmade();
  } else {
    OpenMakers();
  }
  TMetaPage::Open(aPNo);
  if (SysObjs()) SysObjs()->ReMake();
  if (TSysInfo *sys = SysInfoOf(*this)) sys->OpenAdsorb(this);
}

// Counts in the shell context, so guards may nest: with two alive the count is 2, and Active stays
// true until both are gone. FDepth refers to the shell's own counter, so the shell must outlive
// the guard.
TAuthorPage::TWrittenAfterClose::TWrittenAfterClose(TShellContext &aShell)
    : FDepth(aShell.PagesWrittenAfterClose) {
  ++FDepth;
}

TAuthorPage::TWrittenAfterClose::~TWrittenAfterClose() {
  --FDepth;
}

bool TAuthorPage::TWrittenAfterClose::Active(const TCommonObj &aPage) {
  const TCoreContext *context = aPage.Context();
  const TShellContext *shell = context ? ShellContextIfAny(*context) : nullptr;
  return shell && shell->PagesWrittenAfterClose > 0;
}

void TAuthorPage::SaveToStream(TStream &aStream) {
  // The snapper and the grips let go of the page, and the system objects
  // placed on it stay out of the file.
  if (TSysInfo *sys = SysInfoOf(*this); sys && !TWrittenAfterClose::Active(*this)) sys->ClosePage();
  RemoveSysObjects();
  TMetaPage::SaveToStream(aStream);
}

void TAuthorPage::LoadFromStream(TStream &aStream) {
  TMetaPage::LoadFromStream(aStream);
  // A page stored without its memos gets a fresh holder, as a new page has.
  if (!FSysObjs || FSysObjs->Count() == 0) {
    FSysObjs = NewObject<TSysObjes>(Param);
    FSysObjs->Param.ObjName = QString::fromUtf16(kSysHolderKind);
    FSysObjs->Name = FSysObjs->CreateName(false);
  }
  // Done for a holder read from the stream and for a fresh one alike.
  if (FSysObjs->Maker()) FSysObjs->Maker()->Close();
}

// The block registry is updated first, while the opener is still open and the system objects are
// still on the page. The base Close runs only for a page that has a Page0.
void TAuthorPage::Close() {
  ActBlockRegistry(ContextOf(*this)).PageUpdate(this);
  if (TOpenAuthorPage *opener = OpenerOf(*this)) opener->Close();
  RemoveSysObjects();
  if (Page0()) TMetaPage::Close();
}

void TAuthorPage::RemoveSysObjects() {
  if (!Pool()) return;
  // Runs backwards, since a removal shifts the items behind it.
  for (int i = Count() - 1; i >= 0; --i) {
    TCommonObj *obj = Pool()->Items(i);
    if (!obj || obj == this || !obj->ObjInfo().FormType.Contains(otSystem)) continue;
    // Must come before the removal, while the object still belongs to the page.
    if (obj->Maker()) obj->Maker()->Invalidate(false);
    TCommonObj *gone = obj;
    TMetaPage::RemoveObj(gone);
  }
}

// With FunctionTopDraw on, objects of a priority below kTopDrawPriority are searched first and the
// rest in a second pass. Within a pass the later pool item wins. The page itself is skipped, so a
// miss gives null.
TCommonObj *TAuthorPage::Search(TRealPoint aPos, TSearch aKind) {
  if (const TSysInfo *sys = SysInfoOf(*this); !sys || !sys->FunctionTopDraw || !Pool())
    return TMetaPage::Search(aPos, aKind);
  for (const bool front : {true, false})
    for (int i = Count() - 1; i >= 0; --i) {
      TCommonObj *obj = Pool()->Items(i);
      if (!obj || obj == this || (obj->Param.Priority < kTopDrawPriority) != front) continue;
      if (TCommonObj *hit = obj->Search(aPos, aKind)) return hit;
    }
  return nullptr;
}

// Draws the dotted edge only for a FileVersion above 2. For a shown size of 800 by 600 the line
// runs from 800,0 down to 800,600 and back to 0,600.
void TAuthorPage::PaintBackground(TCanvas &aCanvas) {
  TMetaPage::PaintBackground(aCanvas);
  if (const TSysInfo *sys = SysInfoOf(*this); !sys || sys->FileVersion <= 2) return;
  // The page's right and bottom edges as shown, at the page's zoom.
  const TRect shown = WinRect();
  const int w = shown.Right, h = shown.Bottom;
  TPen &pen = aCanvas.Pen();
  pen.SetStyle(psDot);
  pen.SetWidth(1);
  pen.SetColor(0xC4C8C0);
  pen.SetMode(pmCopy);
  aCanvas.MoveTo(w, 0);
  aCanvas.LineTo(w, h);
  aCanvas.LineTo(0, h);
}

// Both classes are needed in the list for a stored author book and its pages to be made by class.
void RegisterAuthorBookClasses(TObjClassList &aList) {
  aList.Add<TAuthorBook>();
  aList.Add<TAuthorPage>();
}

} // namespace lumora
