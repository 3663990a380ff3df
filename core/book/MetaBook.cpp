#include "core/book/MetaBook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopeGuard>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/book/Iterators.h"
#include "core/book/ThumbnailObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/DrawingsPutOff.h"
#include "core/model/Link.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/pictures/CustomStamp.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/CoverPass.h"
#include "platform/graphics/Graphic.h"
#include "platform/system/AfterPaint.h"
#include "platform/system/Exception.h"
#include "platform/system/HeapTidy.h"

namespace lumora {

namespace {

constexpr TColor kThumbnailFace = 0xC0C0C0;
// The background of a see-through capture on a page without colour.
constexpr TColor kCaptureBack = 0xF0FBFF;
const QString kValueCommand = QStringLiteral("固有値");
const QString kLayoutCommand = QStringLiteral("レイアウト");

// The stamp store of aContext fits new stamps into the window of its
// current book.
void InstallStampWindowSize(const TCoreContext &aContext) {
  StampMaker(aContext).BookWindowSize = [&aContext] {
    return QSize(CurrentWinWidth(aContext), CurrentWinHeight(aContext));
  };
}

// Starts decoding the pictures, in aStore, of the stamps among aCompo's
// objects and its compounds' members: they decode side by side on other
// threads while the objects are made one after the other.
void DecodeStampsAhead(const TStampMaker &aStore, const TCommonObj &aCompo) {
  for (const TCommonObj *child : *aCompo.Pool()) {
    if (const auto *stamp = dynamic_cast<const TCustomStamp *>(child)) {
      if (TStamp_ *picture = aStore.FindStamp(stamp->Param.Text)) picture->DecodeAhead();
    } else if (child && child != &aCompo && child->Pool() &&
               dynamic_cast<const TCustomCompo *>(child)) {
      DecodeStampsAhead(aStore, *child);
    }
  }
}

// Starts rendering the pictures of the stamps among aCompo's objects and
// its compounds' members for their frames, on other threads, as they are
// decoded ahead (TStamp_::RenderAhead): the page's first drawing then only
// places them. A see-through stamp renders otherwise, and one whose frame
// does not fit in aWindow is rendered only where it is seen: neither is
// asked for.
void RenderStampsAhead(const TStampMaker &aStore, const TCommonObj &aCompo, QSize aWindow) {
  for (const TCommonObj *child : *aCompo.Pool()) {
    if (const auto *stamp = dynamic_cast<const TCustomStamp *>(child)) {
      const TStampInfo &info = stamp->ImageInfo;
      if (info.Transparency != 0 || info.Width > aWindow.width() || info.Height > aWindow.height())
        continue;
      if (TStamp_ *picture = aStore.FindStamp(stamp->Param.Text)) picture->RenderAhead(info);
    } else if (child && child != &aCompo && child->Pool() &&
               dynamic_cast<const TCustomCompo *>(child)) {
      RenderStampsAhead(aStore, *child, aWindow);
    }
  }
}

// Every link in the pool that points to aTarget is dropped (TLinkIterator).
void DropPoolLinksTo(TAbObjectPool *aPool, TCommonObj *aTarget) {
  TLinkIterator links(aPool, aTarget);
  while (links.HasNext())
    RemoveLinksTo(links.GetObject(), aTarget);
}

void FillWithColor(TCanvas &aCanvas, const TRect &aRect, TColor aColor) {
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(aColor);
  aCanvas.FillRect(aRect);
}

} // namespace

// ---- The current book ----

TMetaBook *CurrentBook(const TCoreContext &aContext) {
  const TCurrentBook *slot = aContext.Find<TCurrentBook>();
  return slot ? slot->Book : nullptr;
}

TThumbnailsHeldBack::TThumbnailsHeldBack(const TCoreContext &aContext)
    : TThumbnailsHeldBack(aContext.Find<TCurrentBook>()) {}

TThumbnailsHeldBack::TThumbnailsHeldBack(TCurrentBook *aSlot)
    : FDepth(aSlot ? &aSlot->ThumbnailsHeldBack : nullptr) {
  if (FDepth) ++*FDepth;
}

TThumbnailsHeldBack::~TThumbnailsHeldBack() {
  if (FDepth) --*FDepth;
}

bool TThumbnailsHeldBack::Active(const TCoreContext &aContext) {
  const TCurrentBook *slot = aContext.Find<TCurrentBook>();
  return slot && slot->ThumbnailsHeldBack > 0;
}

void SetCurrentBook(TCoreContext &aContext, TMetaBook *aBook) {
  aContext.Store<TCurrentBook>().Book = aBook;
  aContext.MakeInfo().RootObj = [&aContext] { return CurrentWorkPage(aContext); };
  InstallStampWindowSize(aContext);
}

TCommonObj *CurrentWorkPage(const TCoreContext &aContext) {
  TMetaBook *book = CurrentBook(aContext);
  return book ? book->WorkPage : nullptr;
}

int32_t CurrentWinWidth(const TCoreContext &aContext) {
  const TMetaBook *book = CurrentBook(aContext);
  return book ? book->WinWidth : kDefaultPageWidth;
}

int32_t CurrentWinHeight(const TCoreContext &aContext) {
  const TMetaBook *book = CurrentBook(aContext);
  return book ? book->WinHeight : kDefaultPageHeight;
}

IActBlockList *ActBlockList(const TCoreContext &aContext) {
  const TCurrentBook *slot = aContext.Find<TCurrentBook>();
  return slot ? slot->ActBlocks : nullptr;
}

void SetActBlockList(TCoreContext &aContext, IActBlockList *aList) {
  aContext.Store<TCurrentBook>().ActBlocks = aList;
}

// ---- Makers ----

void TSysPageMake::Close() {
  if (!FSelf || !FSelf->Pool()) return;
  for (TCommonObj *obj : *FSelf->Pool())
    if (obj && obj != FSelf && obj->Maker()) obj->Maker()->Close();
}

QString TPageMake::CreateName(bool aForce) {
  const QString base = TMakeBmpObj::CreateName(aForce);
  const qsizetype bracket = base.indexOf(u'[');
  return bracket >= 0 ? QStringLiteral("頁") + base.mid(bracket) : base;
}

// ---- TSysObjes ----

TObjInfo TSysObjes::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.Name = QString::fromUtf16(kSysHolderKind);
  return info;
}

TSysObjes::TSysObjes() : TSysObjes(TObjParam()) {}

TSysObjes::TSysObjes(const TObjParam &aParam) : TCustomCompo(aParam) {}

void TSysObjes::AfterConstruction() {
  TCustomCompo::AfterConstruction();
  FMaker = std::make_unique<TSysPageMake>(this);
  FPartsPending = ContextOf(*this).MakeInfo().MakingStored();
  if (!FPartsPending) AddDefaultParts(true);
}

void TSysObjes::AddDefaultParts(bool aMemos) {
  TObjClassList &classes = ContextOf(*this).Classes();
  // The page memos: the text subsystem registers the class "Sys文字編集";
  // until it does, the holder has none.
  for (int i = 0; aMemos && i < 2; ++i) {
    std::unique_ptr<TCommonObj> memo = classes.CreateObject(QString::fromUtf16(kSysTextKind));
    if (!memo) break;
    memo->Param.LineColor = clNone;
    memo->Data(kLayoutCommand, QVariantList{5, true});
    if (memo->Maker()) memo->Maker()->Close();
    AddObj(std::move(memo));
  }
  if (Param.ObjValue() == 0)
    if (std::unique_ptr<TCommonObj> print = classes.AuthorObject(QString::fromUtf16(kPrintSetKind)))
      AddObj(std::move(print));
}

void TSysObjes::LoadFromStream(TStream &aStream) {
  FPartsPending = false; // the stored objects replace the held ones
  TCustomCompo::LoadFromStream(aStream);
}

void TSysObjes::CompleteParts() {
  if (!std::exchange(FPartsPending, false)) return;
  AddDefaultParts(!FMemosDropped);
}

void TSysObjes::ClearEditObj() {
  // A bare holder has its memos removed once it is completed.
  if (FPartsPending) FMemosDropped = true;
  const QString printKind = QString::fromUtf16(kPrintSetKind);
  for (TCommonObj *obj : Children())
    if (obj->Param.ObjName != printKind) OwnedPool()->Remove(obj);
}

std::unique_ptr<TAbObjectPool> TSysObjes::NewPool() const {
  return std::make_unique<TOwnedObjPool>();
}

void TSysObjes::HideObj() {
  for (TCommonObj *obj : Children())
    if (obj->Maker()) obj->Maker()->Close();
}

void TSysObjes::ReMake() {
  for (TCommonObj *obj : Children()) {
    if (!obj->Maker()) continue;
    obj->Maker()->SetCenter();
    obj->ReMake();
  }
}

bool TSysObjes::RemoveObj(TCommonObj *&) {
  throw Exception(QStringLiteral("不正削除"));
}

TCommonObj *TSysObjes::Items(int aNo) const {
  return FPool ? FPool->GetParts(aNo) : nullptr;
}

// ---- TMetaPage ----

TMetaPage::TMetaPage() : TMetaPage(TObjParam()) {}

TMetaPage::TMetaPage(const TObjParam &aParam) : TLmPage(aParam) {}

TMetaPage::~TMetaPage() {
  FThumbnail.reset();
  FMaker.reset();
  FSysObjs.reset();
}

void TMetaPage::CreateMode(TSysMode) {
  FMaker = std::make_unique<TPageMake>(this);
}

std::unique_ptr<TAbObjectPool> TMetaPage::NewPool() const {
  return std::make_unique<TOwnedObjPool>();
}

void TMetaPage::AfterConstruction() {
  TLmPage::AfterConstruction();
  TCoreContext &context = ContextOf(*this);
  FBoundsRect = TRect{0, 0, CurrentWinWidth(context), CurrentWinHeight(context)};
  InitGrabInfo();
  FSysObjs = NewObject<TSysObjes>(Param);
  FSysObjs->Param.ObjName = QString::fromUtf16(kSysHolderKind);
  FHolderUnread = context.MakeInfo().MakingStored();
  if (!FHolderUnread) FSysObjs->Name = FSysObjs->CreateName(false);
  FZoom = 1.0L;
  // The page's thumbnail comes with the author tool windows' class; a page
  // made before it is registered has none.
  FThumbnail = context.Classes().CreateObject(QString::fromUtf16(kThumbnailKind));
  if (FThumbnail) {
    FThumbnail->SetLinkedObj(this);
    FThumbnail->Param.FaceColor = kThumbnailFace;
  }
  Param.LineColor = clNone;
}

void TMetaPage::SetPage0(TMetaPage *aValue) {
  // A page never shows itself behind itself, not even through other
  // common pages: painting would recurse without end.
  std::unordered_set<const TMetaPage *> seen;
  for (const TMetaPage *p = aValue; p && seen.insert(p).second; p = p->F0Page)
    if (p == this) return;
  F0Page = aValue;
  if (aValue) F0PageId = aValue->Id();
}

void TMetaPage::SetZoom(long double aZoom) {
  if (TSysInfo *system = SysInfoOf(*this)) system->SetZoom(aZoom);
  FZoom = aZoom;
  if (F0Page && F0Page != this) F0Page->SetZoom(aZoom);
}

TRect TMetaPage::WinRect() const {
  const TCoreContext &context = ContextOf(*this);
  const auto w = int32_t(std::nearbyint(double(CurrentWinWidth(context) * FZoom)));
  const auto h = int32_t(std::nearbyint(double(CurrentWinHeight(context) * FZoom)));
  return TRect{0, 0, w, h};
}

TCommonObj *TMetaPage::Items(int aId) const {
  return FPool ? FPool->GetParts(aId) : nullptr;
}

void TMetaPage::PaintBackground(TCanvas &aCanvas) {
  if (Param.FaceColor == clNone) return;
  FillWithColor(aCanvas, WinRect(), Param.FaceColor);
}

void TMetaPage::Open(int aPNo) {
  TLmPage::Open(aPNo);
}

void TMetaPage::Close() {
  if (TSysInfo *system = SysInfoOf(*this)) system->ClosePage();
  if (FSysObjs) FSysObjs->HideObj();
  TLmPage::Close();
  CloseMakers();
}

void TMetaPage::ReMake() {
  FUnmade = false;
  FThumbnailKept = false;
  Param.Grabs = 0;
  // The pictures are decoded ahead in the stamp store of the page's context.
  if (const TCoreContext *context = Context(); context && Pool())
    if (const TStampMaker *store = context->Find<TStampMaker>()) DecodeStampsAhead(*store, *this);
  TLmPage::ReMake();
  if (FSysObjs) FSysObjs->ReMake();
  const TCoreContext *context = Context();
  if (context && Pool())
    if (const TStampMaker *store = context->Find<TStampMaker>())
      RenderStampsAhead(*store, *this,
                        QSize(CurrentWinWidth(*context), CurrentWinHeight(*context)));
  if (context && TThumbnailsHeldBack::Active(*context))
    FThumbnailOwed = FThumbnail != nullptr;
  else
    DrawThumbnail();
}

void TMetaPage::DrawThumbnail() {
  FThumbnailOwed = false;
  if (FThumbnail) FThumbnail->ReMake();
}

bool TMetaPage::MakeIfUnmade() {
  // The common page shows behind this one; SetPage0 keeps that chain free
  // of cycles.
  if (F0Page && F0Page != this) F0Page->MakeIfUnmade();
  if (!FUnmade) return false;
  ReMake();
  return true;
}

const TBitmap *TMetaPage::ThumbnailPicture() const {
  const auto *thumb = dynamic_cast<const TThumbnail *>(FThumbnail.get());
  return thumb ? thumb->Picture() : nullptr;
}

void TMetaPage::KeepThumbnailPicture(const TBitmap &aPicture) {
  auto *thumb = dynamic_cast<TThumbnail *>(FThumbnail.get());
  if (!FUnmade || !thumb || aPicture.Empty()) return;
  thumb->SetPicture(aPicture);
  FThumbnailKept = true;
}

void TMetaPage::SetLinkedId(int64_t aId) {
  TLmPage::SetLinkedId(aId);
  if (aId > 0)
    F0PageId = aId;
  else
    F0PageId = F0Page ? F0Page->Id() : 0;
}

void TMetaPage::Paint(TCanvas &aCanvas) {
  PaintBack(aCanvas);
  PaintObjects(aCanvas, TRect{}, 0, -1);
}

void TMetaPage::PaintBack(TCanvas &aCanvas) {
  if (!F0Page || Param.Coating)
    PaintBackground(aCanvas);
  else if (F0Page != this)
    F0Page->Paint(aCanvas);
}

namespace {

// Whether what aObj paints can reach aArea: its bounds widened by its pen
// and a margin for what is drawn around the outline. Bounds not yet set
// count as reaching everywhere.
bool PaintsInto(TCommonObj &aObj, const TRect &aArea) {
  if (aArea.Right <= aArea.Left || aArea.Bottom <= aArea.Top) return true;
  const TRect b = aObj.BoundsRect();
  if (b.Right <= b.Left && b.Bottom <= b.Top) return true;
  const int64_t m = int64_t(aObj.Param.Width) + 8;
  return int64_t(b.Left) - m < aArea.Right && int64_t(aArea.Left) < int64_t(b.Right) + m &&
         int64_t(b.Top) - m < aArea.Bottom && int64_t(aArea.Top) < int64_t(b.Bottom) + m;
}

} // namespace

void TMetaPage::PaintObjects(TCanvas &aCanvas, const TRect &aArea, int aFrom, int aTo) {
  const TCoreContext *context = Context();
  const TObjList children = Children();
  // The drawings still owed are made in the order they were put off, those
  // up to an object's own before it is painted: what lies under a picture
  // still decoding is painted meanwhile.
  std::unordered_map<const TCommonObj *, int> order;
  if (context && OwedDrawings(*context) > 0)
    for (size_t i = 0; i < children.size(); ++i)
      order.emplace(children[i], int(i));
  const auto settleUpTo = [&](int aIndex) {
    if (order.empty()) return;
    SettleOwedDrawingsBefore(*context, [&](const TCommonObj *aOwner) {
      const auto at = order.find(aOwner);
      return at != order.end() && at->second > aIndex;
    });
  };
  // Overlapping opaque pictures are painted from the top down, each
  // copying only what those above it leave uncovered.
  TCoverPass cover(aCanvas);
  // An active object shows right above the object it is linked to (only
  // on a page that has a common page, as a work page has).
  TSysInfo *system = SysInfoOf(*this);
  TCommonObj *active = F0Page && system ? system->ActiveObj() : nullptr;
  const int activeAt = [&] {
    const auto at = order.find(active);
    return at != order.end() ? at->second : int(children.size());
  }();
  const int last = aTo < 0 ? int(children.size()) : std::min(aTo, int(children.size()));
  for (int i = std::max(aFrom, 0); i < last; ++i) {
    TCommonObj *obj = children[size_t(i)];
    settleUpTo(i);
    if (!obj->Visible()) continue;
    if (PaintsInto(*obj, aArea)) {
      obj->Paint(aCanvas);
      PaintObjectMark(aCanvas, *obj);
    }
    if (active && active != obj && active->GetLinkedObj() == obj && PaintsInto(*active, aArea)) {
      settleUpTo(std::max(i, activeAt));
      active->Paint(aCanvas);
    }
  }
  // The objects brought to the front are painted once more over the rest,
  // when the painting reaches the front of the page.
  if (aTo >= 0 && aTo < int(children.size())) return;
  if (!system || !system->FunctionTopDraw) return;
  settleUpTo(int(children.size()));
  for (TCommonObj *obj : children)
    if (obj->Visible() && obj->Param.Priority < kTopDrawPriority && PaintsInto(*obj, aArea)) {
      obj->Paint(aCanvas);
      PaintObjectMark(aCanvas, *obj);
    }
  if (active && !children.empty() && active->GetLinkedObj() == children.back() &&
      PaintsInto(*active, aArea))
    active->Paint(aCanvas);
}

void TMetaPage::PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) {
  if (const TCoreContext *context = Context()) SettleOwedDrawings(*context);
  if (!F0Page || Param.Coating) {
    if (Param.FaceColor != clNone) FillWithColor(aCanvas, aCanvas.ClipRect(), Param.FaceColor);
  } else if (F0Page != this) {
    F0Page->PrintObj(aCanvas, aZoom, ax, ay);
  }
  TLmPage::PrintObj(aCanvas, aZoom, ax, ay);
}

void TMetaPage::ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) {
  if (const TCoreContext *context = Context()) SettleOwedDrawings(*context);
  if (!F0Page || Param.Coating) {
    if (Param.FaceColor != clNone) FillWithColor(pCanvas, pCanvas.ClipRect(), Param.FaceColor);
  } else if (F0Page != this) {
    F0Page->ZoomDraw(pCanvas, pZoom, px, py);
  }
  TLmPage::ZoomDraw(pCanvas, pZoom, px, py);
}

void TMetaPage::ZoomPrint(TCanvas &pCanvas, double pZoom, int px, int py) {
  if (F0Page && !Param.Coating) {
    if (F0Page != this) F0Page->ZoomDraw(pCanvas, pZoom, px, py);
    TLmPage::ZoomDraw(pCanvas, pZoom, px, py);
  } else {
    ZoomDraw(pCanvas, pZoom, px, py);
  }
}

bool TMetaPage::TakeBackImage(TPoint aPoint, TCanvas &aCanvas, TCommonObj *aObj, double aZoom) {
  // An object of this page, also one inside a compound of it (a group).
  if (FPool && IndexOf(aObj) >= 0) {
    // The ground the page shows: the common page's colour unless the page
    // covers it with its own.
    const bool common = F0Page && F0Page != this && !Param.Coating;
    const TColor ground = common ? F0Page->Param.FaceColor : Param.FaceColor;
    FillWithColor(aCanvas, aCanvas.ClipRect(), ground != clNone ? ground : kCaptureBack);
    if (common) {
      // The common page's objects all lie under aObj for the capture.
      ++aObj->Param.Layer;
      struct Lower {
        TCommonObj *obj;
        ~Lower() { --obj->Param.Layer; }
      } lower{aObj};
      F0Page->TakeBackImage(aPoint, aCanvas, aObj, aZoom);
    }
    return TLmPage::TakeBackImage(aPoint, aCanvas, aObj, aZoom);
  }
  return TLmPage::TakeBackImage(aPoint, aCanvas, aObj, F0Page ? 1.0 : aZoom);
}

bool TMetaPage::RemoveObj(TCommonObj *&aObj) {
  return RemoveCompoundObj(*this, aObj);
}

std::unique_ptr<TCommonObj> TMetaPage::CopySelf(int64_t aId) {
  std::unique_ptr<TCommonObj> copy = TLmPage::CopySelf(aId);
  if (auto *page = dynamic_cast<TMetaPage *>(copy.get())) {
    page->F0Page = F0Page;
    page->F0PageId = F0PageId;
    page->UpdateLink(page);
    page->ReName(aId);
    page->UpdateLinkId();
  }
  return copy;
}

void TMetaPage::LoadFromStream(TStream &aStream) {
  try {
    try {
      TLmPage::LoadFromStream(aStream);
    } catch (const EUnreadRecord &) {
      // The own record could not be read, the objects behind it were: the
      // holder is passed over too, so that the reader above finds the end
      // of the page's entry.
      if (Readable(aStream, 1) && FSysObjs) FSysObjs->LoadFromStream(aStream);
      throw;
    }
    if (Readable(aStream, 1) && FSysObjs) FSysObjs->LoadFromStream(aStream);
  } catch (...) {
    CompleteHolder();
    throw;
  }
  CompleteHolder();
  bool ok = false;
  const qlonglong id = Param.Text.toLongLong(&ok);
  F0PageId = ok ? id : 0;
  FPageMove = Param.LineColor != clNone;
  FUnmade = true;
}

void TMetaPage::CompleteHolder() {
  if (!FSysObjs) return;
  // Unnamed still when the stream held no holder or an empty record for it.
  if (std::exchange(FHolderUnread, false) && FSysObjs->Id() == 0 && FSysObjs->Name.isEmpty())
    FSysObjs->Name = FSysObjs->CreateName(false);
  FSysObjs->CompleteParts();
}

void TMetaPage::SaveToStream(TStream &aStream) {
  Param.Text = F0Page ? QString::number(F0Page->Id()) : QString();
  Param.LineColor = FPageMove ? TColor(0) : clNone;
  TLmPage::SaveToStream(aStream);
  if (FSysObjs) FSysObjs->SaveToStream(aStream);
}

// ---- TMetaBook ----

TMetaBook::TMetaBook() : TMetaBook(TObjParam()) {}

TMetaBook::TMetaBook(const TObjParam &aParam) : TLmBook(aParam) {}

TMetaBook::~TMetaBook() {
  TCoreContext *context = StandingContext();
  if (TCurrentBook *slot = context ? context->Find<TCurrentBook>() : nullptr;
      slot && slot->Book == this)
    slot->Book = nullptr;
  WorkPage = nullptr;
  FLeftPagesWatch.reset();
  FreeLeftPages();
}

void TMetaBook::CreateMode(TSysMode) {
  FMaker = std::make_unique<TBookMake>(this);
}

std::unique_ptr<TAbObjectPool> TMetaBook::NewPool() const {
  return std::make_unique<TOwnedObjPool>();
}

void TMetaBook::AfterConstruction() {
  TLmBook::AfterConstruction();
  SetPage(-1);
  PrintPerPage = 1;
  Param.SetValue2(-1);
  InstallStampWindowSize(ContextOf(*this));
}

int TMetaBook::Page() const {
  if (!WorkPage || !FPool) return -1;
  return FPool->IndexOf(WorkPage);
}

QString TMetaBook::StrPage() const {
  const int page = Page();
  if (page < 0) return QString();
  if (page == 0) return QString::fromUtf16(kCommonPageName);
  // The pages still in the file count already.
  const int pages = CountWithPending();
  return QString::number(page) + u'/' + QString::number(pages - 1);
}

TMetaPage *TMetaBook::Pages(int aId) const {
  return FPool ? dynamic_cast<TMetaPage *>(FPool->GetParts(aId)) : nullptr;
}

void TMetaBook::SetGraphicPanel(IGraphicPanel *) {}

namespace {

// Whether an object of aPage has a maker without a drawing: the page was
// closed (turned away from) and its makers gave their drawings back.
bool DrawingsGivenBack(const TMetaPage &aPage) {
  for (int i = 0; i < aPage.Count(); ++i)
    if (TCommonObj *obj = aPage.Items(i); obj && obj->Maker() && !obj->Maker()->Graphic())
      return true;
  return false;
}

} // namespace

void TMetaBook::SetPage(int aValue) {
  if (aValue >= Count()) FinishPages();
  if (aValue < 0 || aValue >= Count()) return;
  TMetaPage *page = Pages(aValue);
  if (!page) return;
  if (WorkPage && Page() != aValue) WorkPage->Close();
  WorkPage = page;
  page->Open(aValue);
  page->MakeIfUnmade();
  // A common page other than page 0 is closed when it is turned away from,
  // as every page is; shown behind this one, its objects draw again.
  std::unordered_set<const TMetaPage *> seen{page};
  for (TMetaPage *common = page->Page0();
       common && common != Pages(0) && seen.insert(common).second; common = common->Page0())
    if (DrawingsGivenBack(*common)) common->OpenMakers();
  if (OnPage) OnPage(this);
}

void TMetaBook::SetPrintPage(int aValue) {
  SetPage(aValue);
}

TMetaPage *TMetaBook::ExchangePage(std::unique_ptr<TMetaPage> aPage) {
  if (!aPage) return nullptr;
  TMetaPage *page = aPage.get();
  const int number = page->Param.ObjValue();
  TMetaPage *old = number >= 0 ? Pages(number) : nullptr;
  // The page leaves the book only after nothing refers to it any more.
  if (old && WorkPage == old) {
    old->Close();
    WorkPage = nullptr;
  }
  if (old) {
    for (TCommonObj *obj : *FPool) {
      auto *other = dynamic_cast<TMetaPage *>(obj);
      if (other && other->F0Page == old) other->SetPage0(page);
    }
    if (page->F0Page == old) page->F0Page = nullptr;
    OwnedPool()->SetParts(number, std::move(aPage)); // the old page is freed
  } else {
    OwnedPool()->AddObj(std::move(aPage));
  }
  SetPage(number);
  return page;
}

void TMetaBook::Resize(IGraphicPanel *) {}

void TMetaBook::CloseBook() {
  QObject *freeAfter = std::exchange(FFreeAfterPaint, nullptr);
  // Pages an earlier close left go before these.
  FreeLeftPages();
  FLeftPagesWatch.reset();
  // The steps left to run for the pages that go stop with them: the walk
  // making their thumbnails and the reading of the rest after the paint.
  if (FThumbnailTimer) FThumbnailTimer->stop();
  FPagesWatch.reset();
  OnPagesRead = nullptr;
  UntoldDamage = nullptr;
  DropPendingPages();
  if (WorkPage) WorkPage->Close();
  WorkPage = nullptr;
  if (freeAfter && OwnedPool()->Count() > 0) {
    FLeftPages = OwnedPool()->TakeAll();
    FLeftPagesWatch =
        std::make_unique<TAfterPaintWatch>(freeAfter, false, [this] { FreeLeftPages(); });
  } else {
    OwnedPool()->Clear();
  }
  Param.Text.clear();
  Param.SetValue2(-1);
  if (IActBlockList *list = ActBlockList(ContextOf(*this))) list->Clear();
}

void TMetaBook::CloseBookFreeingAfterPaint(QObject *aPainted) {
  FFreeAfterPaint = aPainted;
  const auto reset = qScopeGuard([this] { FFreeAfterPaint = nullptr; });
  CloseBook();
}

bool TMetaBook::FreeLeftPages() {
  if (FLeftPages.empty()) return false;
  if (std::function<void()> before = std::exchange(BeforeLeftPagesFreed, nullptr)) before();
  // Taken out first: a page freed here finds none of them in the book.
  std::vector<std::unique_ptr<TCommonObj>> pages = std::exchange(FLeftPages, {});
  for (std::unique_ptr<TCommonObj> &page : pages)
    page.reset();
  MergeFreedBlocks();
  return true;
}

void TMetaBook::Clear() {
  // The stores the left pages' objects name are packed below.
  FreeLeftPages();
  const TCoreContext &context = ContextOf(*this);
  TStampMaker &stamps = StampMaker(context);
  stamps.ClearUseCount();
  stamps.PackImage();
  StillMaker(context).Clear();
}

void TMetaBook::ReadDescription(TStream &aStream) {
  ParseDescription(GetDescription(aStream));
}

void TMetaBook::ParseDescription(const QString &aText) {
  const QStringList lines = SplitLines(aText);
  if (lines.size() <= 5) return;
  DocName = lines[0];
  CreaterName = lines[1];
  // A size that is no number, or not positive, gives the default page.
  const int32_t width = StrToIntDef(lines[3], kDefaultPageWidth);
  const int32_t height = StrToIntDef(lines[4], kDefaultPageHeight);
  WinWidth = width > 0 ? width : kDefaultPageWidth;
  WinHeight = height > 0 ? height : kDefaultPageHeight;
}

QString TMetaBook::GetPageName(int aId) const {
  TMetaPage *page = Pages(aId);
  return page ? page->Name : QString();
}

TCommonObj *TMetaBook::GetSysObj(int aNo) const {
  if (!WorkPage || !WorkPage->SysObjs()) return nullptr;
  return WorkPage->SysObjs()->Items(aNo);
}

TCommonObj *TMetaBook::GetSysObj0(int aNo) const {
  if (!WorkPage || !WorkPage->Page0() || !WorkPage->Page0()->SysObjs()) return nullptr;
  return WorkPage->Page0()->SysObjs()->Items(aNo);
}

void TMetaBook::MemoPaint(int aNo, TCanvas &aCanvas) {
  TCommonObj *memo = GetSysObj(aNo);
  bool own = memo && Page() == 0;
  if (memo && !own) {
    QVariantList value;
    own = memo->Value(kValueCommand, value) && !value.isEmpty() &&
          !VariantToStr(value.first()).isEmpty();
  }
  if (own) {
    memo->Paint(aCanvas);
  } else if (TCommonObj *common = GetSysObj0(aNo)) {
    common->Paint(aCanvas);
  }
}

void TMetaBook::SetSysObjRect(int aId, const TRect &aRect) {
  for (TCommonObj *obj : Children()) {
    auto *page = dynamic_cast<TMetaPage *>(obj);
    if (!page || !page->SysObjs() || page->SysObjs()->Count() <= aId) continue;
    TCommonObj *sys = page->SysObjs()->Items(aId);
    if (!sys) continue;
    sys->SetBoundsRect(aRect);
    sys->ReMake();
  }
}

TCommonObj *TMetaBook::AddPrintObj() {
  if (!WorkPage || !WorkPage->Page0() || !WorkPage->Page0()->SysObjs()) return nullptr;
  std::unique_ptr<TCommonObj> print =
      ContextOf(*this).Classes().CreateObject(QString::fromUtf16(kPrintSetKind));
  if (!print) return nullptr;
  return WorkPage->Page0()->SysObjs()->AddObj(std::move(print));
}

void TMetaBook::Paint(TCanvas &aCanvas) {
  if (WorkPage) WorkPage->Paint(aCanvas);
}

bool TMetaBook::RemoveObj(TCommonObj *&aObj) {
  if (!WorkPage || !aObj) return false;
  DropPoolLinksTo(WorkPage->Pool(), aObj);
  return WorkPage->RemoveObj(aObj);
}

void TMetaBook::MakeThumbnail() {
  std::unique_ptr<TCommonObj> thumb =
      ContextOf(*this).Classes().CreateObject(QString::fromUtf16(kThumbnailKind));
  if (!thumb || !FMaker) return;
  thumb->SetLinkedObj(WorkPage);
  if (thumb->Maker()) thumb->Maker()->ReMake(TGrabRect{{0, 0}, {178, 148}, {9, 7}, {169, 127}});
  FMaker->UpdateDraw(thumb->GetGraphic());
}

void TMetaBook::LoadFromStream(TStream &aStream) {
  FreeLeftPages();
  WorkPage = nullptr;
  TLmBook::LoadFromStream(aStream);
  WorkPage = Pages(0);
  if (WorkPage) WorkPage->Param.Layer = 0;
}

void TMetaBook::SaveToBookStream(TStream &aStream, const QString &aOption) {
  struct TDone {
    bool &flag;
    ~TDone() { flag = false; }
  } done{FStoringPageLinks};
  TLmBook::SaveToBookStream(aStream, aOption);
}

bool TMetaBook::StoreLinkIds() {
  const TCoreContext &context = ContextOf(*this);
  StampMaker(context).ClearUseCount();
  StillMaker(context).ClearUseCount();
  FStoringPageLinks = true;
  return true;
}

void TMetaBook::PageToBeSaved(TCommonObj &aPage) {
  if (!FStoringPageLinks) return;
  aPage.UpdateLinkId();
  if (auto *page = dynamic_cast<TCustomCompo *>(&aPage)) CountPictureUses(*page);
}

void TMetaBook::FinishPagesAfterPaint(QObject *aPainted, std::function<void()> aFirst) {
  FPagesWatch.reset();
  if (!PagesPending()) return;
  FPagesWatch =
      std::make_unique<TAfterPaintWatch>(aPainted, true, [this, first = std::move(aFirst)] {
        if (first) first();
        FinishPages();
      });
}

void TMetaBook::DrawThumbnailsLater() {
  if (!FThumbnailTimer) {
    FThumbnailTimer = std::make_unique<QTimer>();
    QObject::connect(FThumbnailTimer.get(), &QTimer::timeout, [this] { DrawNextThumbnail(); });
  }
  FNextThumbnail = 1;
  // The window showing the book is painted first; then a page each round.
  FThumbnailTimer->setInterval(kThumbnailDelayMs);
  FThumbnailTimer->start();
}

bool TMetaBook::DrawingThumbnails() const {
  return FThumbnailTimer && FThumbnailTimer->isActive();
}

void TMetaBook::DrawNextThumbnail() {
  // One page a round keeps painting and input flowing meanwhile. The pages
  // are looked at once each: a page moved behind the walk, or one that
  // cannot be made, is made when it is shown.
  // Pages still in the file that wait for the window's first paint
  // (FinishPagesAfterPaint) are read then, or by the first step that needs
  // them, not by the walk: on a busy machine the walk's first round may
  // come before that paint. It waits for them. Pages no paint waits for
  // are read here.
  if (PagesPending() && FPagesWatch) {
    FThumbnailTimer->setInterval(kThumbnailDelayMs);
    return;
  }
  FThumbnailTimer->setInterval(0);
  FinishPages();
  while (FNextThumbnail < Count()) {
    TMetaPage *page = Pages(FNextThumbnail++);
    // An unmade page showing a kept thumbnail waits until it is shown; a
    // page made while thumbnails were held back still owes its own.
    if (!page || page->ThumbnailKept() || (!page->Unmade() && !page->ThumbnailOwed())) continue;
    try {
      if (!page->MakeIfUnmade())
        page->DrawThumbnail();
      else if (!KeepsDrawings(*page) && !page->ThumbnailOwed())
        page->CloseMakers();
    } catch (const std::exception &) {
      // Left unmade; showing the page makes it again and reports there.
    }
    return;
  }
  FThumbnailTimer->stop();
  ThumbnailsDrawn();
}

bool TMetaBook::KeepsDrawings(const TMetaPage &aPage) const {
  // Presentation opens a page by refreshing its objects' makers, which not
  // every kind of maker redraws from nothing: its pages keep their drawings.
  if (const TSysInfo *system = SysInfoOf(*this); system && system->SysMode() == smExec) return true;
  if (&aPage == Pages(0) || &aPage == WorkPage) return true;
  // A common page shows behind other pages, and opening those does not
  // open it.
  for (int i = 0; i < Count(); ++i)
    if (const TMetaPage *page = Pages(i); page && page->Page0() == &aPage) return true;
  return false;
}

std::unique_ptr<TLmIterator> TMetaBook::CreateIterator(const QString &aObj) {
  return std::make_unique<TBookIterator>(this, otNon, atNon, aObj);
}

std::unique_ptr<TLmIterator> TMetaBook::CreateIterator(TObjType aType, const QString &aObj) {
  return std::make_unique<TBookIterator>(this, aType, atNon, aObj);
}

std::unique_ptr<TLmIterator> TMetaBook::CreateIterator(TActKind aAct) {
  return std::make_unique<TBookIterator>(this, otNon, aAct, QString());
}

std::unique_ptr<TLmIterator> TMetaBook::CreateIterator(TObjType aType, const QString &aObj,
                                                       TStream *aStream) {
  return std::make_unique<TBookIterator>(this, aType, atNon, aObj, aStream);
}

// ---- TOpenBook ----

TOpenBook::TOpenBook(TMetaBook *aBook, const QString &aFileName) : FBook(aBook) {
  if (!aFileName.isEmpty()) FBook->Param.Text = aFileName;
  FBook->Param.SetValue2(-1);
}

void TMetaBook::LinkPage(TMetaPage &aPage) {
  TMetaPage *page0 = Pages(0);
  if (aPage.F0PageId > 0) {
    // A common page among the pages still in the file is not taken for
    // missing: they are read first.
    if (PagesPending() && !Pool()->GetObjs(aPage.F0PageId)) FinishPages();
    aPage.SetPage0(dynamic_cast<TMetaPage *>(Pool()->GetObjs(aPage.F0PageId)));
  }
  if (!aPage.Page0() || aPage.F0PageId <= 0) {
    aPage.SetPage0(page0);
    if (aPage.Page0() == page0 && page0) aPage.F0PageId = page0->Id();
  }
  WorkPage = &aPage;
  aPage.UpdateLink(nullptr);
}

void TMetaBook::ReadPendingPages(TPendingPages &aPending) {
  const auto restore =
      qScopeGuard([this, shown = std::exchange(WorkPage, nullptr)] { WorkPage = shown; });
  TLmBook::ReadPendingPages(aPending);
}

std::unique_ptr<TCommonObj> TMetaBook::StandInPage(std::unique_ptr<TCommonObj> aUnread) {
  TObjClassList &classes = ContextOf(*this).Classes();
  QString kind = aUnread->Param.ObjName;
  const auto isPage = [&](const QString &aKind) {
    const TObjClass *made = classes.ClassOf(aKind);
    return made && made->InheritsFrom(ObjClassOf<TMetaPage>());
  };
  if (!isPage(kind)) {
    kind = kinds::Page.toString();
    for (TCommonObj *page : Children())
      if (isPage(page->Param.ObjName)) {
        kind = page->Param.ObjName;
        break;
      }
  }
  std::unique_ptr<TCommonObj> made = classes.CreateObject(kind);
  auto *page = dynamic_cast<TMetaPage *>(made.get());
  if (!page) return nullptr;
  // The note is drawn centred on the placeholder's top-left corner.
  constexpr double kNoteAt = 80;
  const TRect bounds = aUnread->BoundsRect();
  aUnread->Move(TRealPoint{kNoteAt - bounds.Left, kNoteAt - bounds.Top}, nullptr, true);
  if (aUnread->Maker()) aUnread->Maker()->SetCenter();
  page->AddObj(std::move(aUnread));
  page->FUnmade = true; // made when first shown, as the pages read are
  return made;
}

void TMetaBook::CountUnreadObjects(TCommonObj &aPage) {
  TLmBook::CountUnreadObjects(aPage);
  if (auto *page = dynamic_cast<TMetaPage *>(&aPage); page && page->FSysObjs)
    TLmBook::CountUnreadObjects(*page->FSysObjs);
}

void TMetaBook::PendingPagesRead(int aFirst) {
  TMetaPage *const shown = WorkPage;
  for (int i = aFirst; i < Count(); ++i)
    if (TMetaPage *page = Pages(i)) LinkPage(*page);
  WorkPage = shown;
  if (IActBlockList *list = ActBlockList(ContextOf(*this))) list->UpdateLink();
  // Fired once: it belongs to the reading that ends here.
  if (std::function<void(TMetaBook *)> read = std::exchange(OnPagesRead, nullptr)) read(this);
}

void TOpenBook::Open(TMetaBook *) {
  TMetaPage *page0 = FBook->Pages(0);
  for (int i = 0; i < FBook->Count(); ++i)
    if (TMetaPage *page = FBook->Pages(i)) FBook->LinkPage(*page);
  if (IActBlockList *list = ActBlockList(ContextOf(*FBook))) list->UpdateLink();
  if (page0) {
    page0->Open(0);
    page0->ReMake();
  }
}

void TOpenBook::SetPage(int aPage) {
  FBook->SetPage(aPage);
  FBook->Param.SetValue2(aPage);
}

void TOpenBook::DrawThumbnailsShownFirst(int aShown) {
  DrawThumbnail(aShown);
  FBook->DrawThumbnailsLater();
}

void TOpenBook::DrawThumbnail(int aPage) {
  if (aPage < 0 || aPage >= FBook->Count()) return;
  TMetaPage *page = FBook->Pages(aPage);
  if (!page || page->MakeIfUnmade()) return;
  page->DrawThumbnail();
}

// ---- TPageZoom ----

TPageZoom::TPageZoom(IGraphicPanel *aPanel, TMetaBook *aParent)
    : FBook(aParent), FOriginRect(aPanel ? aPanel->ClientRect() : TRect{}), FGraphicPanel(aPanel) {}

} // namespace lumora
