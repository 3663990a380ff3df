/*
 * Runs the books and pages of presentation, from showing and hit testing to keeping copies of
 * pages as they stand. Changing a page records the old one for undo, closes it, sets WorkPage and
 * opens the new one through the page zoom, which reads WorkPage and scales the objects to the
 * panel. Objects hold coordinates that are already scaled, so each rescale multiplies what is
 * there and the stored zooms must keep step with it. The saving book copies the shown page
 * together with its common page and brings both back to scale 1. The undo stack, the window and
 * both books are reached through the context an object was made in.
 */
#include "presentation/ExecBook.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>

#include "core/book/ActBlockList.h"
#include "core/drawable/DrawObj.h"
#include "core/drawable/LinkableContnr.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/LeafObj.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Stream.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecSupport.h"
#include "presentation/ExecWindow.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PageSurface.h"

namespace lumora {

namespace {

// A fit that changes the scale by no more than this leaves the page as it is.
constexpr long double kNoRate = 0.0005L;
// The colour of the dot on objects held in a tray.
constexpr TColor kTrayDot = 0x00C0FF;
constexpr int kTrayDotSize = 7;
// A shape list of the block programs: its hits are its shapes.
// The placeholder coordinates of trace pictures, never scaled.
constexpr double kPlaceholder = 2147483647.0;

// The zoom of the page shown in the context aObj was made in; 1 without a
// system state.
long double GlobalZoomOf(const TCommonObj &aObj) {
  const TSysInfo *sys = SysInfoOf(aObj);
  return sys ? sys->Zoom() : 1.0L;
}

void SetGlobalZoom(const TCommonObj &aObj, long double aZoom) {
  if (TSysInfo *sys = SysInfoOf(aObj)) sys->SetZoom(aZoom);
}

// The presentation window of the context aObj was made in; null when none.
IExecWindow *ExecWindowOf(const TCommonObj &aObj) {
  const TCoreContext *context = aObj.Context();
  const TExecContext *exec = context ? ExecContextIfAny(*context) : nullptr;
  return exec ? exec->ExecWindow : nullptr;
}

// The presentation undo stack of the context aObj was made in.
IExecUndo *ExecUndoOf(const TCommonObj &aObj) {
  const TCoreContext *context = aObj.Context();
  return context ? ExecUndo(*context) : nullptr;
}

// Whether aObj answers the ability, by its class or by its own parameters.
bool Answers(TCommonObj *aObj, TActKind aKind) {
  return aObj && (aObj->ICan(aKind) || aObj->Param.ActType.Contains(aKind));
}

bool IsTray(TCommonObj *aObj) {
  return dynamic_cast<TActContnr *>(aObj) && Answers(aObj, awTray);
}

// The orange dot at the top-left of an object held in a tray, 7 pixels
// across at zoom 1.
// aZoom: the zoom of the page shown.
void PaintTrayDot(TCanvas &aCanvas, TCommonObj &aObj, long double aZoom) {
  // A tray gets no dot of its own, even when it is linked to another tray. The clear pen leaves
  // the dot without an outline and is set back to solid afterwards, while the brush keeps the
  // dot's colour. At zoom 2 the dot is 14 pixels across.
  if (Answers(&aObj, awTray) || !IsTray(aObj.GetLinkedObj())) return;
  const int dot = Round(aZoom * kTrayDotSize);
  const TRect bounds = aObj.BoundsRect();
  aCanvas.Pen().SetStyle(psClear);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(kTrayDot);
  aCanvas.Ellipse(bounds.Left, bounds.Top, bounds.Left + dot, bounds.Top + dot);
  aCanvas.Pen().SetStyle(psSolid);
}

bool IsComposite(TCommonObj *aObj) {
  return dynamic_cast<TCustomCompo *>(aObj) != nullptr;
}

// The abilities that make an object something presentation input acts on.
bool HasInputAbility(TCommonObj *aObj) {
  // Only ICan is asked here, not the object's own ActType as Answers does, so an ability present
  // just in the parameters does not count.
  for (TActKind kind : {atAction, atDrag, atSize, atRotate, atSelectable, awPage, awButton})
    if (aObj->ICan(kind)) return true;
  return false;
}

// The objects of a page's pool, front (last) first.
std::vector<TCommonObj *> FrontToBack(TCustomCompo *aPage) {
  // PoolOf leaves the page itself out and hands over a copy. Painting goes from first to last, so
  // the reversed order meets the topmost object first.
  TObjList children = aPage ? PoolOf(aPage) : TObjList{};
  return std::vector<TCommonObj *>(children.rbegin(), children.rend());
}

// aObj rescaled by aRate: its polygon, and the polygon of a trace picture
// linked to it (placeholder coordinates kept).
void Rescale(TCommonObj *aObj, long double aRate) {
  // The rate multiplies the present coordinates and is no absolute zoom: two calls with 2 enlarge
  // by 4. A caller must therefore pass the new zoom divided by the one the object is already at.
  if (IRepresent *represent = Supports<IRepresent>(aObj)) represent->ZoomPolygon(aRate);
  TCommonObj *linked = aObj->GetLinkedObj();
  if (!linked || !linked->Param.ActType.Contains(awTrace)) return;
  std::vector<TRealPoint> points = linked->Polygon();
  auto scale = [aRate](double &v) {
    if (v != 0 && std::fabs(v) != kPlaceholder) v = double(v * aRate);
  };
  for (TRealPoint &p : points) {
    scale(p.rx);
    scale(p.ry);
  }
  if (IRepresent *represent = Supports<IRepresent>(linked)) represent->SetPolygon(points);
  if (linked->Maker()) linked->Maker()->SetCenter();
}

// Reads an Int32 at the stream's position; false when fewer than 4 bytes
// remain.
bool ReadInt32At(TStream &aStream, int64_t aPos, int32_t &aValue) {
  // All four bytes must lie inside the stream: in one of 10 bytes position 6 is the last that
  // works. On failure aValue is left untouched, so callers need a value of their own for that
  // case.
  if (aPos < 0 || aPos + 4 > aStream.Size()) return false;
  aStream.SetPosition(aPos);
  int32_t raw = 0;
  aStream.ReadBuffer(&raw, 4);
  aValue = qFromLittleEndian(raw);
  return true;
}

} // namespace

// The objects of aObj's pool other than aObj itself, in pool order (a
// copy, so that the pool may change meanwhile).
TObjList PoolOf(const TCommonObj *aObj) {
  TObjList list;
  if (aObj && aObj->Pool())
    for (TCommonObj *obj : *aObj->Pool())
      if (obj && obj != aObj) list.push_back(obj);
  return list;
}

// ---- Program-wide references ----

TExecBook *ExecBook(const TCoreContext &aContext) {
  const TExecContext *exec = ExecContextIfAny(aContext);
  return exec ? exec->ExecBook : nullptr;
}

void SetExecBook(TCoreContext &aContext, TExecBook *aBook) {
  // Taking the reference away uses ExecContextIfAny, so where there is no presentation context
  // nothing is done.
  if (aBook)
    ExecContextOf(aContext).ExecBook = aBook;
  else if (TExecContext *exec = ExecContextIfAny(aContext))
    exec->ExecBook = nullptr;
}

void SetSaveBook(TCoreContext &aContext, TSaveBook *aBook) {
  if (aBook)
    ExecContextOf(aContext).SaveBook = aBook;
  else if (TExecContext *exec = ExecContextIfAny(aContext))
    exec->SaveBook = nullptr;
}

void RegisterExecBookClasses(TObjClassList &aList) {
  aList.Add<TExecBook>();
  aList.Add<TExecPage>();
}

// ---- TExecBook ----

// The catalogue record of the presentation-side books and pages: windows
// of no palette place, shown and sized.
static TObjInfo WindowInfo(const QString &aName, TFormType aForms) {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("ウィンドウ");
  info.Name = aName;
  info.FormType = aForms;
  info.ActType = {atShow, atSize};
  return info;
}

TObjInfo TExecBook::GetObjInfo() {
  TObjInfo info = WindowInfo(QString::fromUtf16(kKindName), {otSurface, otExec});
  info.Hint = QStringLiteral("実行ブック");
  return info;
}

// The record the presentation-side books and pages start from.
static TObjParam BookParam(const QString &aName) {
  TObjParam param;
  param.ObjName = aName;
  param.Layer = 1;
  param.Priority = 0;
  param.Grabs = 0;
  param.ActType = {atShow};
  param.Width = 1;
  param.LineColor = clNone;
  param.FaceColor = 0xF0FBFF;
  param.Coating = true;
  return param;
}

TObjParam TExecBook::DefaultParam() {
  return BookParam(QStringLiteral("実行ウィンドー"));
}

TExecBook::TExecBook() : TExecBook(DefaultParam()) {}

TExecBook::TExecBook(const TObjParam &aParam) : TMetaBook(aParam) {}

void TExecBook::AfterConstruction() {
  TMetaBook::AfterConstruction();
}

TExecBook::~TExecBook() {
  // The reference is cleared only while it still names this book, so a book that goes late does
  // not wipe out the one that took its place. StandingContext may give null, and then there is
  // nothing to clear.
  const TCoreContext *context = StandingContext();
  if (TExecContext *exec = context ? ExecContextIfAny(*context) : nullptr;
      exec && exec->ExecBook == this)
    exec->ExecBook = nullptr;
  FPageZoom.reset();
}

void TExecBook::CloseBook() {
  FPageZoom.reset();
  TMetaBook::CloseBook();
}

void TExecBook::Paint(TCanvas &aCanvas) {
  if (const TSysInfo *sys = SysInfoOf(*this); sys && sys->GrabState() == gsMoving) return;
  TMetaBook::Paint(aCanvas);
}

void TExecBook::SetPage(int aValue) {
  // A page still waiting to be read is read with the rest first.
  if (aValue >= Count()) FinishPages();
  // Checked after FinishPages because that may raise the count. A number still out of range leaves
  // the shown page as it is.
  if (aValue < 0 || aValue >= Count()) return;
  TMetaPage *page = Pages(aValue);
  if (!page) return;
  // Showing the same page again neither records a step nor closes anything. When undo itself calls
  // SetPage, TExUndo is halted, so going back does not add a new record to the stack.
  if (WorkPage && WorkPage->Param.ObjValue() != aValue) {
    if (IExecUndo *undo = ExecUndoOf(*this)) undo->ChgPage(WorkPage->Param.ObjValue());
    // The flag is cleared here as well because TExecPage::Close returns early for the common page
    // and would leave it set. The next Open would then skip its full opening.
    if (auto *old = dynamic_cast<TExecPage *>(WorkPage)) old->SetOpened(false);
    WorkPage->Close();
  }
  // Must be set before OpenPage, since ZoomPage and CalcRate take the page to scale from the
  // book's WorkPage.
  WorkPage = page;
  if (auto *zoom = dynamic_cast<TPageZoomEx *>(FPageZoom.get()))
    zoom->OpenPage(page, aValue);
  else
    page->Open(aValue);
  if (OnPage) OnPage(this);
}

void TExecBook::SetGraphicPanel(IGraphicPanel *aPanel) {
  TMetaBook::SetGraphicPanel(aPanel);
  FPageZoom = std::make_unique<TPageZoomEx>(aPanel, this);
}

void TExecBook::SetPrintPage(int aValue) {
  if (aValue < 0 || aValue >= Count()) return;
  TMetaPage *page = Pages(aValue);
  if (!page) return;
  WorkPage = page;
  // For printing, the objects go back to scale 1: on a page at zoom 2 every polygon is multiplied
  // by 0.5. The page's own zoom is then set to 1, so that a later fit starts from the true scale.
  // Unlike SetPage, this records no undo step and closes no page.
  const long double zoom = page->Zoom();
  if (zoom == 1.0L || zoom <= 0) return;
  for (TCommonObj *obj : PoolOf(page)) {
    if (IRepresent *represent = Supports<IRepresent>(obj)) represent->ZoomPolygon(1.0L / zoom);
    obj->ReMake();
    if (obj->Maker()) obj->Maker()->Refresh();
  }
  if (auto *exec = dynamic_cast<TExecPage *>(page)) exec->SetOwnZoom(1.0L);
}

void TExecBook::Resize(IGraphicPanel *aPanel) {
  // A null panel means that the present one stays and the page is only fitted again, which is how
  // ResetPage calls it.
  if (aPanel) {
    if (auto *zoom = dynamic_cast<TPageZoomEx *>(FPageZoom.get()))
      zoom->SetPanel(aPanel);
    else
      FPageZoom = std::make_unique<TPageZoomEx>(aPanel, this);
  }
  if (FPageZoom) FPageZoom->ResizePage();
}

void TExecBook::ResetPage(TStream &aStream) {
  auto *page = dynamic_cast<TExecPage *>(WorkPage);
  if (!page) return;
  // The page is recorded before anything is closed or read, since the load below replaces its
  // objects and undo needs their present state.
  if (IExecUndo *undo = ExecUndoOf(*this)) undo->PageSnapshot(page);
  const int p = page->Param.ObjValue();
  page->SetOpened(false);
  ActBlockRegistry(ContextOf(*this)).PageClose(page);
  page->Close();
  // The stream starts with the number of pages, followed by one 4-byte position for each page. The
  // position of page 2 is therefore at byte 12. If the number cannot be read it counts as 0, and
  // every page is then taken as not held.
  int32_t n = 0;
  if (!ReadInt32At(aStream, 0, n)) n = 0;
  int32_t at = 0;
  // A page the snapshot does not hold, or whose place lies outside it, is
  // only reopened.
  if (p < 0 || p >= n || !ReadInt32At(aStream, 4 + 4 * int64_t(p), at) || at <= 0 ||
      at >= aStream.Size()) {
    page->Open(p);
    return;
  }
  aStream.SetPosition(at);
  // The objects read anew do not carry the old fit. If the page still said 1.5 in a panel that
  // needs 1.5, CalcRate would find a rate of 1 and could leave them unscaled.
  page->SetOwnZoom(1.0L);
  page->LoadFromStream(aStream);
  page->ReMake();
  page->UpdateLink(nullptr);
  // WorkPage already has this number, so SetPage adds no page change to the undo stack. It opens
  // the page in full because the opened flag was cleared above.
  SetPage(p);
  Resize(nullptr);
}

// ---- TExecPage ----

TObjInfo TExecPage::GetObjInfo() {
  TObjInfo info = WindowInfo(QString::fromUtf16(kKindName), {otSurface, otExec});
  info.Caption = QStringLiteral("実行頁");
  info.Hint = QStringLiteral("実行ウィンドー");
  return info;
}

TObjParam TExecPage::DefaultParam() {
  TObjParam param = BookParam(QString::fromUtf16(kKindName));
  param.Priority = 50;
  param.Grabs = 4;
  param.Text = QStringLiteral("Page");
  return param;
}

TExecPage::TExecPage() : TExecPage(DefaultParam()) {}

TExecPage::TExecPage(const TObjParam &aParam) : TMetaPage(aParam) {}

void TExecPage::Open(int aPNo) {
  Param.SetObjValue(aPNo);
  // This runs on every call, so reopening an open page refreshes its objects and sets their
  // visibility anew. The steps below the check run once, until Close, a load or SetOpened(false)
  // clears the flag.
  OpenObjects(1.0L);
  if (FOpened) return;
  TMetaPage::Open(aPNo);
  // A page read from a stream is made when it is first shown.
  MakeIfUnmade();
  if (SysObjs()) SysObjs()->ReMake();
  if (TSysInfo *sys = SysInfoOf(*this)) sys->OpenAdsorb(this);
  FOpened = true;
}

void TExecPage::Close() {
  // The common page stays open behind every page.
  if (!Page0()) return;
  TMetaPage::Close();
  FOpened = false;
}

void TExecPage::LoadFromStream(TStream &aStream) {
  // The system objects let go of the object being edited before the load replaces the page's
  // objects. Clearing FOpened afterwards makes the next Open do its full work on the new ones.
  if (SysObjs()) SysObjs()->ClearEditObj();
  TMetaPage::LoadFromStream(aStream);
  FOpened = false;
  if (SysObjs() && SysObjs()->Maker()) SysObjs()->Maker()->Close();
}

void TExecPage::OpenObjects(long double aRate) {
  for (TCommonObj *obj : Children()) {
    // A rate of 1 opens the objects without touching their coordinates. Rescaling comes before the
    // maker is opened and refreshed, so the maker works from the new polygon.
    if (aRate != 1.0L) Rescale(obj, aRate);
    if (TCustomMaker *maker = obj->Maker()) {
      maker->Open();
      maker->Refresh();
    }
    // Both the object's parameters and its ICan must allow showing. Whatever visibility an action
    // gave the object before is overwritten here.
    obj->SetVisible(obj->Param.ActType.Contains(atShow) && obj->ICan(atShow));
  }
  if (IExecWindow *window = ExecWindowOf(*this)) window->InvalidateMemos();
}

void TExecPage::CloseObjects() {
  for (TCommonObj *obj : Children())
    if (obj->Maker()) obj->Maker()->Close();
}

void TExecPage::DrawObj(TCanvas &aCanvas) {
  for (TCommonObj *obj : Children())
    if (obj != this && obj->Visible() && obj->ICan(atShow)) obj->DrawObj(aCanvas);
}

void TExecPage::Paint(TCanvas &aCanvas) {
  TMetaPage *common = Page0();
  if (!common) {
    TMetaPage::Paint(aCanvas);
    return;
  }
  // A coated page hides the common page, even when its face colour is clNone and nothing is
  // filled. An uncoated page has the common page painted behind it unless its layer is 0.
  if (Param.Coating) {
    if (Param.FaceColor != clNone) {
      aCanvas.Brush().SetStyle(bsSolid);
      aCanvas.Brush().SetColor(Param.FaceColor);
      aCanvas.FillRect(WinRect());
    }
  } else if (Param.Layer != 0) {
    common->Paint(aCanvas);
  }
  // Objects clipped while they paint: none but during a flip-book's slide.
  const TCoreContext *core = Context();
  const TExecContext *context = core ? ExecContextIfAny(*core) : nullptr;
  // With no clips the context is dropped, which spares the lookup for each object in ordinary
  // painting.
  if (context && context->PaintClips.empty()) context = nullptr;
  const long double zoom = GlobalZoomOf(*this);
  for (TCommonObj *obj : Children()) {
    if (obj == this || !obj->Visible()) continue;
    // A tray paints itself through the objects it holds.
    if (IsTray(obj)) continue;
    const TRect *clip = nullptr;
    if (context)
      if (auto at = context->PaintClips.find(obj); at != context->PaintClips.end())
        clip = &at->second;
    if (clip) {
      // Painted only inside its rectangle (within what is clipped already).
      const std::optional<QRegion> saved = aCanvas.SavedClip();
      const TRect &r = *clip;
      // QRegion takes a width and a height where TRect holds edges: Left 10 and Right 110 give a
      // width of 100.
      QRegion inside(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
      if (saved) inside &= *saved;
      aCanvas.RestoreClip(inside);
      obj->Paint(aCanvas);
      aCanvas.RestoreClip(saved);
    } else {
      obj->Paint(aCanvas);
    }
    PaintTrayDot(aCanvas, *obj, zoom);
  }
}

void TExecPage::PaintObjectMark(TCanvas &aCanvas, TCommonObj &aObj) {
  // The common page paints as any page does, without dots.
  if (Page0()) PaintTrayDot(aCanvas, aObj, GlobalZoomOf(*this));
}

bool TExecPage::Accept(TMetaPage *aPage, TCommonObj *o, TRealPoint aPos, TSearch aKind) {
  if (!o) return false;
  // The usual test: the object must have an input ability or be linked to a tray, and its own
  // search at the point must return the object itself. An answer that names another object is a
  // refusal.
  auto general = [&] {
    TCommonObj *linked = o->GetLinkedObj();
    if (!HasInputAbility(o) && !Answers(linked, awTray)) return false;
    return o->Search(aPos, k_allObj) == o;
  };
  switch (aKind) {
  case k_noRock:
  case k_Visible:
    return o->Visible() && general();
  // An object without a link is accepted, as is one already held in a tray. One linked to anything
  // else is refused. No input ability is asked for here.
  case k_Tray: {
    if (!o->Visible()) return false;
    TCommonObj *linked = o->GetLinkedObj();
    if (linked && !Answers(linked, awTray)) return false;
    return o->Search(aPos, k_allObj) == o;
  }
  case k_ExecObj: {
    if (!dynamic_cast<TActionObj *>(o)) return o->Visible() && general();
    if (!Answers(o, awPage)) return false;
    // An action that another object of the page links to is not hit by itself.
    const TObjList children = aPage ? PoolOf(aPage) : TObjList{};
    for (TCommonObj *other : children)
      if (other != o && other->GetLinkedObj() == o) return false;
    // Whatever stands in front of the action at aPos hides it.
    for (TCommonObj *c : FrontToBack(aPage)) {
      if (c == aPage) continue;
      if (IsComposite(c)) c = c->Search(aPos, aKind);
      if (!c || dynamic_cast<TActionObj *>(c) || !c->Visible()) continue;
      if (!HasInputAbility(c)) return true;
      if (c->Search(aPos, k_allObj)) return false;
    }
    return true;
  }
  default:
    return general();
  }
}

TCommonObj *TExecPage::Search(TRealPoint aPos, TSearch aKind) {
  const TSysInfo *sys = SysInfoOf(*this);
  const TObjMode mode = sys ? sys->ObjMode() : omNon;
  // In this mode showing counts instead of input abilities, and the common page is not searched.
  // k_noRock is handed to composites as k_Coat. Plain objects are left out for k_ExecObj, and
  // those with a plain link target are passed over for every kind.
  if (mode == omCoating) {
    const TSearch kind = aKind == k_noRock ? k_Coat : aKind;
    for (TCommonObj *obj : FrontToBack(this)) {
      if (obj == this) continue;
      if (IsComposite(obj)) {
        if (TCommonObj *hit = obj->Search(aPos, kind)) return hit;
        continue;
      }
      if (kind == k_Visible && !obj->Visible()) continue;
      if (kind == k_ExecObj) continue;
      if (!obj->Param.ActType.Contains(atShow) || HasPlainLinkTarget(obj)) continue;
      if (obj->Search(aPos, k_allObj) == obj) return obj;
    }
    return nullptr;
  }
  for (TCommonObj *obj : FrontToBack(this)) {
    if (obj == this) continue;
    if (IsComposite(obj)) {
      // The composite finds its own member first, and Accept then weighs that member by the page's
      // rules. The caller gets the member only if the composite's class says so, otherwise the
      // composite. A refused hit lets the search go on to the objects behind.
      TCommonObj *hit = obj->Search(aPos, aKind);
      // A user part weighs its own abilities in its search: answering
      // itself, it is the hit.
      const bool ownHit = hit == obj && obj->ClassType().UserMadePart();
      if (hit && (ownHit || Accept(this, hit, aPos, aKind)))
        return obj->ClassType().HitsItsMember() ? hit : obj;
      continue;
    }
    if (Accept(this, obj, aPos, aKind)) return obj;
  }
  TMetaPage *common = Page0();
  // A coated page does not show the common page in Paint, so nothing on it can be hit either.
  if (!common || Param.Coating) return nullptr;
  // On the common page only what starts something on a click is hit.
  for (TCommonObj *obj : FrontToBack(common)) {
    if (obj == common) continue;
    if (IsComposite(obj)) {
      // The first search asks whether the composite is hit at all for the given kind. The second
      // finds the member that starts something, and without one the search goes on.
      if (obj->Search(aPos, aKind))
        if (TCommonObj *hit = obj->Search(aPos, k_ExecObj)) return hit;
      continue;
    }
    if (!Accept(common, obj, aPos, aKind)) continue;
    if (dynamic_cast<TActionObj *>(obj)) return obj;
    // A picture linked to an action is a hit. One without a link, or linked to a tray, a trace or
    // a transmit object, is passed over.
    TCommonObj *linked = obj->GetLinkedObj();
    if (linked && !linked->ICan(awTray) && !linked->ICan(awTrace) && !IsTransmitObj(linked))
      return obj;
  }
  return nullptr;
}

// ---- TSaveBook ----

TObjInfo TSaveBook::GetObjInfo() {
  return WindowInfo(QString::fromUtf16(kKindName), {otSurface, otPicture});
}

TObjParam TSaveBook::DefaultParam() {
  return BookParam(QString::fromUtf16(kKindName));
}

TSaveBook::TSaveBook() : TSaveBook(DefaultParam()) {}

TSaveBook::TSaveBook(const TObjParam &aParam) : TMetaBook(aParam) {}

void TSaveBook::AfterConstruction() {
  TMetaBook::AfterConstruction();
}

TSaveBook::~TSaveBook() {
  FPageZoom.reset();
  const TCoreContext *context = StandingContext();
  if (TExecContext *exec = context ? ExecContextIfAny(*context) : nullptr;
      exec && exec->SaveBook == this)
    exec->SaveBook = nullptr;
  // The pages go before the common-page copies they show.
  WorkPage = nullptr;
  OwnedPool()->Clear();
  FKept.clear();
}

void TSaveBook::Clear() {
  // WorkPage points into the pool and saved pages point to their common pages in FKept, so the
  // pointer is dropped first, then the pages go and the kept copies last.
  WorkPage = nullptr;
  OwnedPool()->Clear();
  FKept.clear();
  ClearFlag = false;
}

void TSaveBook::CloseBook() {
  WorkPage = nullptr;
  // The entries are closed but stay in the pool, so the saved pages can be shown again. Clear is
  // what frees them.
  for (TCommonObj *entry : Children())
    entry->Close();
  Param.SetValue2(-1);
}

void TSaveBook::Resize(IGraphicPanel *) {
  if (FPageZoom) FPageZoom->ResizePage();
}

void TSaveBook::SetPage(int aValue) {
  IExecWindow *window = ExecWindowOf(*this);
  if (!window) return;
  TMetaBook::SetPage(aValue);
  // Each saved page has its own copy of the common page. The matching copy must be in entry 0
  // before the fit below rescales the page and its common page.
  if (WorkPage) ShowCommonCopy(WorkPage->Page0());
  if (auto *zoom = dynamic_cast<TPageZoomEx *>(FPageZoom.get()))
    zoom->SetPanel(window->GraphicPanel());
  else
    FPageZoom = std::make_unique<TPageZoomEx>(window->GraphicPanel(), this);
  FPageZoom->ResizePage();
}

void TSaveBook::ShowCommonCopy(TMetaPage *aCommon) {
  if (!aCommon || Count() == 0 || Pages(0) == aCommon) return;
  // The copy moves from the kept ones into entry 0; the entry it replaces
  // is kept, since saved pages may still show it.
  for (auto it = FKept.begin(); it != FKept.end(); ++it) {
    if (it->get() != aCommon) continue;
    // The copy is moved out before its slot is erased, and the function returns right after the
    // push, which may invalidate the iterator. FKept keeps its size: with copies A and B kept and
    // C in entry 0, showing A leaves B and C kept.
    std::unique_ptr<TCommonObj> copy = std::move(*it);
    FKept.erase(it);
    FKept.push_back(OwnedPool()->SetParts(0, std::move(copy)));
    return;
  }
}

void TSaveBook::SavePage() {
  TCoreContext *context = Context();
  TExecBook *exec = context ? ExecBook(*context) : nullptr;
  if (!exec || !exec->WorkPage) return;
  // Entry 0 holds the common page and counts towards the limit, so a limit of 10 leaves room for 9
  // saved pages. Beyond it, saving does nothing.
  if (Count() >= Param.ObjValue()) return;
  TMetaPage *work = exec->WorkPage;
  // The common page itself is no page state to keep.
  TMetaPage *common = work->Page0();
  if (!common) return;
  // A copy of a page without the objects that are never saved.
  auto copyOf = [](TMetaPage *aPage) -> std::unique_ptr<TExecPage> {
    std::unique_ptr<TCommonObj> made = aPage->CopySelf(0);
    auto *page = dynamic_cast<TExecPage *>(made.get());
    if (!page) return nullptr;
    // Ownership moves from made to the typed pointer, and without the release both would free the
    // page. If the cast fails, made still owns the copy and frees it on return.
    made.release();
    std::unique_ptr<TExecPage> copy(page);
    // PoolOf returns a list of its own, so removing objects from the copy does not disturb the
    // loop.
    for (TCommonObj *obj : PoolOf(copy.get()))
      if (obj->Param.ActType.Contains(awNoSave) || obj->ICan(awNoSave)) copy->RemoveObj(obj);
    return copy;
  };
  if (Count() == 0) {
    WinHeight = exec->WinHeight;
    WinWidth = exec->WinWidth;
    std::unique_ptr<TExecPage> first = copyOf(common);
    if (!first) return;
    AddObj(std::move(first));
  }
  std::unique_ptr<TExecPage> copy = copyOf(work);
  if (!copy) return;
  // Every saved page keeps the common page as it stands at this moment, since later changes there
  // must not alter earlier saves. SetPage0 takes a plain pointer. FKept owns the copy, and moving
  // the owner does not move the page.
  if (std::unique_ptr<TExecPage> ownCommon = copyOf(common)) {
    copy->SetPage0(ownCommon.get());
    FKept.push_back(std::move(ownCommon));
  }
  // The copied objects have the coordinates of the screen, so the copy notes that zoom. UnzoomPage
  // with 0 then reads it back and brings the copy to scale 1.
  copy->SetZoom(GlobalZoomOf(*this));
  TExecPage *added = copy.get();
  OwnedPool()->AddObj(std::move(copy));
  UnzoomPage(added, 0);
}

void TSaveBook::UnzoomPage(TExecPage *aPage, long double aZoom) {
  if (!FPageZoom)
    if (IExecWindow *window = ExecWindowOf(*this))
      FPageZoom = std::make_unique<TPageZoomEx>(window->GraphicPanel(), this);
  const long double global = GlobalZoomOf(*this);
  // The zoom of the context belongs to the page on show, so it is put back on every way out,
  // whatever the work on the saved pages does to it.
  struct Restore {
    const TCommonObj &book;
    long double zoom;
    ~Restore() { SetGlobalZoom(book, zoom); }
  } restore{*this, global};
  auto unzoom = [aZoom](TExecPage *aPg) {
    if (!aPg) return;
    // Zero stands for each page's own zoom, while any other value is used for both pages as given.
    // At zoom 2 the objects are multiplied by 0.5 and the page then counts as 1. Zooms of 0 or
    // below are left alone, which also avoids dividing by zero.
    const long double x = aZoom == 0 ? aPg->Zoom() : aZoom;
    if (x <= 0 || std::fabs(double(x) - 1.0) <= 1e-5) return;
    aPg->ZoomShow(1.0L / x);
    aPg->SetZoom(1.0L);
    aPg->SetVisible(true);
  };
  unzoom(dynamic_cast<TExecPage *>(aPage->Page0()));
  unzoom(aPage);
}

QString TSaveBook::SaveToFile() {
  for (int i = 1; i < Count(); ++i)
    if (auto *entry = dynamic_cast<TExecPage *>(Pages(i))) UnzoomPage(entry, GlobalZoomOf(*this));
  const TSysInfo *sys = SysInfoOf(*this);
  const QString document = sys ? sys->FileName : QString();
  const QFileInfo info(document);
  FilePath = QDir::toNativeSeparators(info.absolutePath());
  // The path of a root directory already ends with a separator, so one is added only where it is
  // absent.
  if (!FilePath.endsWith(QDir::separator())) FilePath += QDir::separator();
  // completeBaseName cuts at the last dot: "a.b.c" gives the name "a.b" and the ending "c". The
  // new name puts the bracketed id between the two. An empty result tells the caller that saving
  // failed.
  DocName = info.completeBaseName();
  const QString ext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  const QString name = FilePath + DocName + QStringLiteral("[保存") +
                       ContextOf(*this).MakeInfo().CreateId() + u']' + ext;
  if (!TMetaBook::SaveToFile(name, QString::fromUtf16(kPageSaveOption))) return QString();
  return name;
}

// ---- TOpenExecBook ----

TOpenExecBook::~TOpenExecBook() {
  // The window updates its limits when the opener goes out of scope, not when Open returns. The
  // book must therefore outlive its opener.
  if (IExecWindow *window = ExecWindowOf(*FBook)) window->UpdateConstrains();
}

void TOpenExecBook::Open(TMetaBook *aClearBook) {
  TOpenBook::Open(aClearBook);
  const TCoreContext *context = FBook->Context();
  const TExecContext *exec = context ? ExecContextIfAny(*context) : nullptr;
  if (TSaveBook *saved = exec ? exec->SaveBook : nullptr) {
    TOpenSaveBook opener(saved, FBook->Param.Text);
    // Here aClearBook serves as a flag: any book given means that the saved pages are emptied as
    // well before they are opened.
    if (aClearBook) opener.Clear();
    opener.Open(nullptr);
    opener.SetPage(1);
  }
  // Opened last, so that a stack not yet enabled records none of the page changes made while
  // opening. In TExUndo this also sets the halt counter to 0.
  if (IExecUndo *undo = ExecUndoOf(*FBook)) undo->Open();
}

// ---- TOpenSaveBook ----

TOpenSaveBook::TOpenSaveBook(TMetaBook *aBook, const QString &aFileName)
    : TOpenBook(aBook, QString()), FFileName(aFileName) {}

void TOpenSaveBook::Clear() {
  if (FBook->Count() == 0) return;
  // The book is closed while its pages still exist, since Clear frees them.
  FBook->CloseBook();
  FBook->Clear();
}

void TOpenSaveBook::Open(TMetaBook *) {
  const long double global = GlobalZoomOf(*FBook);
  for (int i = 0; i < FBook->Count(); ++i) {
    TMetaPage *entry = FBook->Pages(i);
    if (!entry) continue;
    FBook->WorkPage = entry;
    entry->UpdateLink(nullptr);
    // Each page goes from its own zoom to that of the context: own zoom 1 and context zoom 1.5
    // give a rate of 1.5. A page with no positive zoom is left out, as it cannot be divided by.
    if (auto *page = dynamic_cast<TExecPage *>(entry); page && page->Zoom() > 0)
      page->ZoomShow(global / page->Zoom());
  }
  if (TMetaPage *first = FBook->Pages(0)) {
    first->Open(0);
    first->ReMake();
  }
}

// ---- TPageZoomEx ----

TPageZoomEx::TPageZoomEx(IGraphicPanel *aPanel, TMetaBook *aParent)
    : TPageZoom(aPanel, aParent), FPage(aParent ? aParent->Page() : -1) {}

bool TPageZoomEx::CalcRate(long double &aRate) {
  // True means that a new zoom has already been stored, so the caller must apply aRate to the
  // objects or the two fall out of step. On false aRate may have been changed all the same and
  // must not be used.
  if (!FGraphicPanel || !FBook || !FBook->WorkPage) return false;
  const TRect client = FGraphicPanel->ClientRect();
  const long double w = client.Right - client.Left, h = client.Bottom - client.Top;
  const long double W = FBook->WinWidth, H = FBook->WinHeight;
  if (W <= 0 || H <= 0) return false;
  // The longer side of the book decides, and equal sides go by the width. A book of 800 by 600 in
  // a panel of 1200 by 900 gives 1200 / 800 = 1.5. With the page at 1 the rate is 1.5, and with
  // the page at 1.2 it is 1.25.
  const long double a = H > W ? h / H : w / W;
  // A panel without area gives no zoom: the objects would collapse.
  if (a <= 0) return false;
  TMetaPage *page = FBook->WorkPage;
  aRate = page->Zoom() > 0 ? a / page->Zoom() : a;
  if (std::fabs(aRate - 1.0L) > kNoRate) {
    page->SetZoom(a);
    return true;
  }
  // The page already fits, but the context may still hold the zoom of another page. That
  // difference counts as a change too, and then the context's zoom is stored instead of the
  // page's.
  const long double global = GlobalZoomOf(*FBook);
  aRate = global > 0 ? a / global : a;
  if (std::fabs(aRate - 1.0L) <= kNoRate) return false;
  SetGlobalZoom(*FBook, a);
  return true;
}

void TPageZoomEx::ZoomPage() {
  if (!Showing() || !FBook) return;
  auto *page = dynamic_cast<TExecPage *>(FBook->WorkPage);
  if (!page) return;
  long double rate = 1;
  if (CalcRate(rate)) {
    page->ZoomShow(rate);
    if (TSysInfo *sys = SysInfoOf(*FBook)) sys->UpdateAdsorb(page->Page0(), page);
  } else {
    // With nothing to scale the objects are still opened, so their makers are refreshed and their
    // visibility is set.
    page->OpenObjects(1.0L);
  }
}

void TPageZoomEx::ResizePage() {
  if (!Showing() || !FBook) return;
  auto *page = dynamic_cast<TExecPage *>(FBook->WorkPage);
  if (!page) return;
  long double rate = 1;
  if (!CalcRate(rate)) return;
  TSysInfo *sys = SysInfoOf(*FBook);
  // The mouse handler goes to its normal event before the coordinates change. The early return
  // above leaves a press in progress alone when the size did not really change.
  if (TMouseEventHandler *handler = PageHandlerOf(sys)) handler->CreateNormalEvent();
  // The common page is scaled by the same rate as the page, so that both stay aligned. ZoomPage
  // scales the page alone.
  if (auto *common = dynamic_cast<TExecPage *>(page->Page0())) common->ZoomShow(rate);
  page->ZoomShow(rate);
  if (sys) sys->UpdateAdsorb(page->Page0(), page);
}

void TPageZoomEx::OpenPage(TMetaPage *aPage, int aNo) {
  FPage = aNo;
  // The page is opened at its present scale first and fitted afterwards. SetPage has set WorkPage
  // by then, and ZoomPage works on that page, not on aPage.
  if (aPage) aPage->Open(aNo);
  ZoomPage();
}

} // namespace lumora
