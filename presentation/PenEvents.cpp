#include "presentation/PenEvents.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/model/BaseWindow.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/GrabInfo.h"
#include "core/model/Interfaces.h"
#include "core/model/KindNames.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecSupport.h"
#include "presentation/MetaShape.h"
#include "presentation/SpriteList.h"
#include "shell/input/Adsorb.h"
#include "shell/input/Grips.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PageSurface.h"

namespace lumora {

namespace {

// The kinds the pens draw with, and the trace recorder's commands.
const QString kStraightPen = QString::fromUtf16(TStraightEx::kKindName);
const QString kMultiLinePen = QString::fromUtf16(TMultiLineEx::kKindName);
const QString kStraight = QString::fromUtf16(TStraight::kKindName);
const QString kMultiLine = QString::fromUtf16(TMultiLine::kKindName);
const QString kRecorder = kinds::Trace.toString();
const QString kPenTrace = QString::fromUtf16(TPenShape::kKindName);
const QString kPenTraceStart = QStringLiteral("トレース開始");
const QString kPenTraceEnd = QStringLiteral("トレース終了");

TCustomCompo *WorkPage(const TCoreContext &aContext) {
  return dynamic_cast<TCustomCompo *>(CurrentWorkPage(aContext));
}

// Every grip of aObj shows in presentation.
void ShowGrips(TCommonObj *aObj) {
  TGrabInfo *grabs = aObj->GrabInfo();
  if (!grabs) return;
  for (int i = 0; i < std::min(aObj->Param.Grabs, grabs->Count()); ++i) {
    TGrabMode mode = grabs->GetGrabMode(i);
    mode.Include(gmShow);
    grabs->SetGrabMode(i, mode);
  }
}

void Refresh(TCommonObj *aObj) {
  TCustomMaker *maker = aObj->Maker();
  if (maker) maker->SetCenter();
  aObj->ReMake();
  if (maker) maker->Invalidate(false);
}

// The width and see-through of the pen aSpec as a drawn object holds them.
uint8_t PenWidthOf(const TPenSpec &aSpec) {
  return uint8_t(std::clamp(aSpec.Width, 0, 255));
}
uint8_t PenTransparencyOf(const TPenSpec &aSpec) {
  return uint8_t(std::clamp(aSpec.Transparent, 0, 100));
}

// A recorder the free pen drew through on aPage in aSpec's pen, through
// which no tip draws now (its tip went when the page was left): the last
// one in the page's order; null when none.
TCommonObj *KeptPenRecorder(TCustomCompo &aPage, const TPenSpec &aSpec) {
  auto *pool = aPage.Pool();
  if (!pool) return nullptr;
  const auto samePen = [&aSpec](const TCommonObj &aObj) {
    const TObjParam &p = aObj.Param;
    return p.ObjName == kRecorder && p.ActType.Contains(awNoSave) && p.Layer == kPenLayer &&
           p.Width == PenWidthOf(aSpec) && p.LineColor == aSpec.Color &&
           p.Transparency == PenTransparencyOf(aSpec);
  };
  for (int i = pool->Count() - 1; i >= 0; --i) {
    TCommonObj *recorder = pool->Items(i);
    if (!recorder || !samePen(*recorder)) continue;
    bool drawnThrough = false;
    for (TCommonObj *obj : *pool)
      drawnThrough = drawnThrough || (obj && obj->GetLinkedObj() == recorder);
    if (!drawnThrough) return recorder;
  }
  return nullptr;
}

double PolylineLength(const std::vector<TRealPoint> &aPoints) {
  double length = 0;
  for (size_t i = 1; i < aPoints.size(); ++i)
    length += RealDistance(aPoints[i - 1], aPoints[i]);
  return length;
}

// The object of id aId on the work page when it is aObj; null when it is
// gone (freed with its page, taken off by undo).
TCommonObj *OnWorkPage(const TCoreContext &aContext, TCommonObj *aObj, int64_t aId) {
  TCustomCompo *page = WorkPage(aContext);
  if (!aObj || aId <= 0 || !page) return nullptr;
  try {
    return page->GetObjs(aId) == aObj ? aObj : nullptr;
  } catch (const Exception &) {
    return nullptr;
  }
}

// The page of the current book other than the work page whose pool lists
// aObj; null when none. Only pointers are compared: aObj may be gone.
TCustomCompo *OtherPageListing(const TCoreContext &aContext, const TCommonObj *aObj) {
  const TMetaBook *book = CurrentBook(aContext);
  if (!aObj || !book) return nullptr;
  for (int i = 0; i < book->Count(); ++i) {
    TMetaPage *page = book->Pages(i);
    if (page && page != book->WorkPage && page->Pool() && page->Pool()->IndexOf(aObj) >= 0)
      return page;
  }
  return nullptr;
}

// The page shown in aContext shows again the part aPoints span, for a line
// aWidth wide: the page paints from its cache, which keeps what it showed
// elsewhere.
void Repaint(TCoreContext &aContext, std::initializer_list<TRealPoint> aPoints, int aWidth) {
  TBaseWindow *base = aContext.MakeInfo().Base;
  if (!base || aPoints.size() == 0) return;
  double left = aPoints.begin()->rx, top = aPoints.begin()->ry, right = left, bottom = top;
  for (const TRealPoint &p : aPoints) {
    left = std::min(left, p.rx);
    top = std::min(top, p.ry);
    right = std::max(right, p.rx);
    bottom = std::max(bottom, p.ry);
  }
  const TRect span{RoundReal(left), RoundReal(top), RoundReal(right), RoundReal(bottom)};
  base->Invalidate(InflateRect(span, aWidth / 2 + 2), false);
}

} // namespace

TPenSpec *CurrentPenSpec(const TCoreContext &aContext) {
  const TExecContext *exec = ExecContextIfAny(aContext);
  return exec ? exec->PenSpec : nullptr;
}

// ---- TPenSpec ----

void TPenSpec::SetPen(TCommonObj *aObj) {
  Pen = aObj;
  PenId = aObj ? aObj->Id() : 0;
}

void TPenSpec::SetSelf(TCommonObj *aObj) {
  FSelf = aObj;
  SelfId = aObj ? aObj->Id() : 0;
}

TCommonObj *TPenSpec::LivePen(const TCoreContext &aContext) const {
  return OnWorkPage(aContext, Pen, PenId);
}

TCommonObj *TPenSpec::LiveSelf(const TCoreContext &aContext) const {
  return OnWorkPage(aContext, FSelf, SelfId);
}

TCommonObj *OnOtherPage(const TCoreContext &aContext, TCommonObj *aObj, int64_t aId) {
  if (aId <= 0 || !OtherPageListing(aContext, aObj)) return nullptr;
  return aObj->Id() == aId ? aObj : nullptr;
}

void DiscardPenObject(TCoreContext &aContext, TCommonObj *aObj) {
  if (!aObj) return;
  // Left on a page no longer shown: nothing of the work page's names it.
  TCustomCompo *elsewhere = OtherPageListing(aContext, aObj);
  if (TPenSpec *spec = CurrentPenSpec(aContext)) {
    if (spec->Pen == aObj) spec->SetPen(nullptr);
    if (spec->FSelf == aObj) spec->SetSelf(nullptr);
  }
  TMouseEventHandler *handler = PageHandlerOf(aContext);
  if (handler) {
    if (TCustomEvent *state = handler->MouseEvent(); state && state->TergetObj() == aObj)
      state->SetTergetObj(nullptr);
    if (handler->ActiveObj() == aObj || handler->Obj() == aObj) handler->ClearActive();
    if (handler->Obj() == aObj) handler->SetObj(nullptr);
    if (TGripGrabs *grips = handler->GripGrabs(); grips && grips->OwnObj() == aObj) grips->Clear();
  }
  if (TSysInfo *system = SysInfoOf(aContext)) {
    if (system->LastActive() == aObj) system->SetLastActive(nullptr);
    if (auto *snap = dynamic_cast<TAdsorb__ *>(system->Adsorb())) snap->RemoveObj(aObj);
  }
  if (ExecContextIfAny(aContext)) SpriteList(aContext).RemoveSprite(aObj);
  if (elsewhere) {
    if (handler && handler->Drag()) handler->Drag()->RemoveObj(aObj);
    elsewhere->Extract(aObj);
    return;
  }
  if (TCustomMaker *maker = aObj->Maker()) maker->Invalidate(false);
  if (handler && handler->Drag()) {
    // Out of the drag and the snapping map, off the page and freed.
    handler->Drag()->RemoveObj(aObj);
  } else if (TCustomCompo *page = WorkPage(aContext); page && page->IndexOf(aObj) >= 0) {
    page->Extract(aObj);
  }
}

// ---- TExPenEvent ----

TExPenEvent::TExPenEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TExObjEvent(aOwner, aObj) {}

std::unique_ptr<TCommonObj> TExPenEvent::NewObject(TCoreContext &aContext, const QString &aKind) {
  if (!WorkPage(aContext)) return nullptr;
  std::unique_ptr<TCommonObj> made = aContext.Classes().CreateObject(aKind);
  // Undo finds it again by its id.
  if (made && made->Id() <= 0) made->ReName(0);
  return made;
}

TCommonObj *TExPenEvent::PutOnPage(TCoreContext &aContext, std::unique_ptr<TCommonObj> aObj) {
  TCustomCompo *page = WorkPage(aContext);
  if (!aObj || !page) return nullptr;
  return page->AddObj(std::move(aObj));
}

TCommonObj *TExPenEvent::StylePen(TPenSpec &aPenSpec) {
  TCommonObj *pen = aPenSpec.Pen;
  if (!pen) return nullptr;
  pen->Param.Layer = kPenLayer;
  pen->Param.ActType.Include(awNoSave);
  pen->Param.Width = PenWidthOf(aPenSpec);
  pen->Param.LineColor = aPenSpec.Color;
  pen->Param.Transparency = PenTransparencyOf(aPenSpec);
  pen->ReMake();
  return pen;
}

TCommonObj *TExPenEvent::NewPenLine(TCoreContext &aContext, const QString &aKind,
                                    TPenSpec &aPenSpec) {
  std::unique_ptr<TCommonObj> made = NewObject(aContext, aKind);
  if (!made) return nullptr;
  aPenSpec.SetPen(made.get());
  // Styled first: the page places it by its layer.
  StylePen(aPenSpec);
  return PutOnPage(aContext, std::move(made));
}

void TExPenEvent::Install(TCoreContext &aContext, TEventClass aClass, TCommonObj *aObj,
                          TPenSpec &aPenSpec) {
  if (TMouseEventHandler *handler = PageHandlerOf(aContext)) handler->CreateEvent(aClass, aObj);
  ExecContextOf(aContext).PenSpec = &aPenSpec;
}

void TExPenEvent::ChangeObj(TCommonObj *aObj) {
  if (!aObj && FObj && GrabState() == gsMoving)
    if (TExDrag *drag = ExDrag()) drag->Close(true);
  if (!aObj) FIGrab = nullptr;
  TExObjEvent::ChangeObj(aObj);
}

void TExPenEvent::Release() {
  FIGrab = nullptr;
  FObj = nullptr;
}

bool TExPenEvent::IsContinue(TMouseEventHandler *, TShiftState, int, int) {
  if (!FObj) {
    if (TPenSpec *spec = CurrentPenSpec(FHandler->Context()))
      if (TCommonObj *made = MakePen(*spec)) ChangeObj(made);
  }
  return true;
}

void TExPenEvent::RemoveObj() {
  if (GrabState() == gsMoving) return;
  TCommonObj *gone = FObj;
  TExObjEvent::RemoveObj();
  // Taken off and freed (the state lost it): the pen prepares another at
  // the next press.
  if (gone && !FObj) {
    if (TPenSpec *spec = CurrentPenSpec(FHandler->Context())) {
      if (spec->Pen == gone) spec->SetPen(nullptr);
      if (spec->FSelf == gone) spec->SetSelf(nullptr);
    }
    Release();
  }
}

void TExPenEvent::MouseDown(TMouseButton, TShiftState, int X, int Y) {
  if (!FObj) return;
  TCoreContext &context = FHandler->Context();
  if (TPenSpec *spec = CurrentPenSpec(context); spec && spec->Pen == FObj) spec->SetPen(nullptr);
  FOpenPos = {X, Y};
  FObj->Move(TRealPoint{double(X), double(Y)}, nullptr, false);
  // Prepared hidden, shown from its first point on.
  FObj->SetVisible(true);
  // The line exists for undo from its first point on.
  if (IExecUndo *undo = ExecUndo(context)) undo->NewObj(FObj, false);
  if (TExDrag *drag = ExDrag()) drag->Open(FObj);
  SpriteList(context).StartDrag(FObj);
  FIGrab = Supports<IRepresent>(FObj);
  SetGrabState(gsMoving);
}

void TExPenEvent::MouseMove(TShiftState aShift, int X, int Y) {
  if (GrabState() == gsMoving && FObj) {
    TExDrag *drag = ExDrag();
    const TRealPoint offset{double(X - FOpenPos.x()), double(Y - FOpenPos.y())};
    // The last segment moves: where it was and where it goes are shown.
    const std::vector<TRealPoint> &points = FObj->Polygon();
    const size_t n = points.size();
    const TRealPoint corner = n >= 2 ? points[n - 2] : TRealPoint{};
    const TRealPoint before = n >= 1 ? points[n - 1] : TRealPoint{};
    if (drag) drag->MoveGrab(offset);
    // Its picture follows at once, whenever the sprite layer's next frame
    // comes.
    FObj->ReMake();
    if (n >= 2 && FObj->Polygon().size() == n)
      Repaint(FHandler->Context(), {corner, before, FObj->Polygon()[n - 1]}, FObj->Param.Width);
    if (drag) drag->DragDraw({});
    FOpenPos = {X, Y};
  } else {
    TExObjEvent::MouseMove(aShift, X, Y);
  }
  SetCursor(crPen);
}

// ---- TStraightPenEvent ----

TCommonObj *TStraightPenEvent::MakePen(TPenSpec &aPenSpec) {
  return NewPenLine(FHandler->Context(), kStraightPen, aPenSpec);
}

TCommonObj *TStraightPenEvent::Construct(TCoreContext &aContext, TPenSpec &aPenSpec) {
  TCommonObj *line = NewPenLine(aContext, kStraightPen, aPenSpec);
  if (line) Install(aContext, StaticClass(), line, aPenSpec);
  return line;
}

void TStraightPenEvent::MouseUp(TMouseButton, TShiftState, int, int) {
  if (GrabState() != gsMoving || !FObj) return;
  TCommonObj *line = FObj;
  if (TExDrag *drag = ExDrag()) {
    drag->DragDraw({});
    drag->Close(true);
  }
  SetGrabState(gsNormal);
  // Now an ordinary line, stored with the page.
  line->Param.ObjName = kStraight;
  line->Param.ActType.Exclude(awNoSave);
  ShowGrips(line);
  Refresh(line);
  Release();
}

// ---- TMultiLinePenEvent ----

TMultiLinePenEvent::TMultiLinePenEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TExPenEvent(aOwner, aObj) {
  FHandler->OnDblClick = [this] { DblClick(); };
}

TCommonObj *TMultiLinePenEvent::MakePen(TPenSpec &aPenSpec) {
  return NewPenLine(FHandler->Context(), kMultiLinePen, aPenSpec);
}

TCommonObj *TMultiLinePenEvent::Construct(TCoreContext &aContext, TPenSpec &aPenSpec) {
  TCommonObj *line = NewPenLine(aContext, kMultiLinePen, aPenSpec);
  if (line) Install(aContext, StaticClass(), line, aPenSpec);
  return line;
}

void TMultiLinePenEvent::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (!FObj || FDblClick || GrabState() == gsMoving || FObj->Polygon().size() > 2) return;
  TExPenEvent::MouseDown(aButton, aShift, X, Y);
}

void TMultiLinePenEvent::MouseUp(TMouseButton aButton, TShiftState, int X, int Y) {
  if (!FObj || GrabState() != gsMoving) return;
  if (FDblClick) {
    CloseLine(aButton, X, Y);
    return;
  }
  IRepresent *shape = Supports<IRepresent>(FObj);
  if (!shape) return;
  std::vector<TRealPoint> points = FObj->Polygon();
  const TRealPoint at{double(X), double(Y)};
  if (points.size() <= 2) {
    // The first corner is placed: the line now runs from it to the
    // moving end.
    points.resize(3, at);
    points[1] = points[2] = at;
    FObj->Param.Grabs = 3;
  } else {
    const size_t n = points.size();
    if (RealDistance(points[n - 2], points[n - 1]) < kMinCorner || aButton == mbRight) {
      CloseLine(aButton, X, Y);
      return;
    }
    points.push_back(points.back());
    FObj->Param.Grabs = int32_t(n + 1);
    FOpenPos = {X, Y};
  }
  shape->SetPolygon(points);
  FObj->InitGrabInfo();
  Refresh(FObj);
}

void TMultiLinePenEvent::CloseLine(TMouseButton aButton, int X, int Y) {
  if (!FObj) return;
  TCommonObj *line = FObj;
  IRepresent *shape = Supports<IRepresent>(line);
  std::vector<TRealPoint> points = line->Polygon();
  if (X < 0 && Y < 0) line->Param.Grabs -= 1;
  points.resize(size_t(std::clamp<int32_t>(line->Param.Grabs, 0, int32_t(points.size()))));
  // A corner clicked twice is one corner; a last click near the corner
  // before it ended the line rather than adding a corner.
  std::vector<TRealPoint> corners;
  for (const TRealPoint &p : points)
    if (corners.empty() || RealDistance(corners.back(), p) >= 1) corners.push_back(p);
  if (aButton != mbRight && corners.size() > 2 &&
      RealDistance(corners[corners.size() - 2], corners.back()) < kMinCorner)
    corners.pop_back();
  line->Param.Grabs = int32_t(corners.size());
  if (shape && corners.size() >= 2) shape->SetPolygon(corners);
  TExDrag *drag = ExDrag();
  if (drag) drag->Close(true);
  if (PolylineLength(corners) < kMinLength) {
    // Too short to keep: not stored; a single point is no line at all.
    line->Param.ActType.Include(awNoSave);
    if (corners.size() < 2) {
      Release();
      DiscardPenObject(FHandler->Context(), line);
    } else {
      line->InitGrabInfo();
      Refresh(line);
    }
  } else {
    line->Param.ObjName = kMultiLine;
    line->Param.ActType.Exclude(awNoSave);
    line->InitGrabInfo();
    std::vector<TRealPoint> ended = corners;
    if (shape) shape->IsCreateEnd(aButton, int(ended.size()), ended, TPoint{X, Y});
    ShowGrips(line);
    Refresh(line);
  }
  FDblClick = false;
  SetGrabState(gsNormal);
  Release();
}

// ---- TFreePenEvent ----

TFreePenEvent::TFreePenEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TExPenEvent(aOwner, aObj) {}

TCommonObj *TFreePenEvent::MakePen(TPenSpec &aPenSpec) {
  return MakeFreePen(FHandler->Context(), aPenSpec);
}

TCommonObj *TFreePenEvent::MakeFreePen(TCoreContext &aContext, TPenSpec &aPenSpec) {
  // Back on a page the pen drew on, it draws on through the recorder it
  // left there with its traces: a new one on every return would stay too.
  // That recorder is no pen being prepared: it stays when the pen goes.
  TCustomCompo *page = WorkPage(aContext);
  TCommonObj *pen = page ? KeptPenRecorder(*page, aPenSpec) : nullptr;
  if (!pen) {
    std::unique_ptr<TCommonObj> recorder = NewObject(aContext, kRecorder);
    if (!recorder) return nullptr;
    aPenSpec.SetPen(recorder.get());
    StylePen(aPenSpec);
    // Never hit nor stored; on the page, undo finds it.
    pen = PutOnPage(aContext, std::move(recorder));
  }
  TCommonObj *tip = aPenSpec.LiveSelf(aContext);
  if (!tip) {
    std::unique_ptr<TCommonObj> made = NewObject(aContext, QString::fromUtf16(kPenTipKind));
    IRepresent *shape = Supports<IRepresent>(made.get());
    if (!shape) return nullptr;
    made->Param.Layer = kPenLayer;
    made->Param.ActType.Include(atDrag);
    made->Param.ActType.Include(awNoSave);
    made->Param.Width = 0;
    made->Param.LineColor = clNone;
    std::vector<TRealPoint> points = made->Polygon();
    if (points.size() < 2) points.resize(2);
    points[1] = points[0];
    shape->SetPolygon(points);
    made->Move(TRealPoint{50, 50}, nullptr, true);
    tip = PutOnPage(aContext, std::move(made));
    Refresh(tip);
  }
  tip->SetLinkedObj(pen);
  return tip;
}

TCommonObj *TFreePenEvent::Construct(TCoreContext &aContext, TPenSpec &aPenSpec) {
  TCommonObj *tip = MakeFreePen(aContext, aPenSpec);
  if (!tip) return nullptr;
  Install(aContext, StaticClass(), tip, aPenSpec);
  // The state (new, or the one already drawing) takes the tip and its new
  // recorder.
  if (TMouseEventHandler *handler = PageHandlerOf(aContext))
    if (auto *state = dynamic_cast<TFreePenEvent *>(handler->MouseEvent())) state->ChangeObj(tip);
  return tip;
}

TCommonObj *TFreePenEvent::Resume(TCoreContext &aContext, TPenSpec &aPenSpec) {
  TCommonObj *tip = aPenSpec.LiveSelf(aContext);
  TCustomCompo *page = WorkPage(aContext);
  TCommonObj *recorder = tip ? tip->GetLinkedObj() : nullptr;
  // The link is only trusted while the page still lists the recorder.
  if (!recorder || !page || !page->Pool() || page->Pool()->IndexOf(recorder) < 0 ||
      recorder->Param.ObjName != kRecorder)
    return nullptr;
  Install(aContext, StaticClass(), tip, aPenSpec);
  if (TMouseEventHandler *handler = PageHandlerOf(aContext))
    if (auto *state = dynamic_cast<TFreePenEvent *>(handler->MouseEvent())) state->ChangeObj(tip);
  return tip;
}

void TFreePenEvent::ChangeObj(TCommonObj *aObj) {
  TExPenEvent::ChangeObj(aObj);
  SetGrabState(gsNormal);
  FFreePen = aObj ? aObj->GetLinkedObj() : nullptr;
  if (FFreePen) FFreePen->Data(kPenTrace, {});
}

void TFreePenEvent::MouseDown(TMouseButton, TShiftState aShift, int X, int Y) {
  if (!FObj || !FFreePen) return;
  TExDrag *drag = ExDrag();
  switch (GrabState()) {
  case gsNormal:
    if (TPenSpec *spec = CurrentPenSpec(FHandler->Context()); spec && spec->Pen == FFreePen)
      spec->SetPen(nullptr);
    FOpenPos = {X, Y};
    // A fresh stroke at the point.
    FFreePen->Data(kPenTrace, {X, Y});
    SetGrabState(gsOpen);
    // The tip stays behind the trace it draws, so that the sprite frames
    // paint the growing trace over it.
    if (drag) drag->OpenGrab(FObj, false);
    FObj->Move(TRealPoint{double(X), double(Y)}, nullptr, false);
    break;
  case gsOpen:
    if (!FObj->Param.ActType.Contains(atAction) ||
        (FObj->Param.ActType.Contains(atDrag) && drag && drag->CanDrag(gsOpen, aShift)))
      SetGrabState(gsStandby);
    else
      SetGrabState(gsNormal);
    break;
  case gsMoving:
    FFreePen->Move(TRealPoint{double(X), double(Y)}, nullptr, false);
    FFreePen->Data(kPenTraceStart, {});
    break;
  default:
    break;
  }
}

void TFreePenEvent::MouseMove(TShiftState aShift, int X, int Y) {
  TExDrag *drag = ExDrag();
  if (GrabState() == gsStandby && FObj && FFreePen && drag && drag->CanDrag(gsStandby, aShift)) {
    if (TGripGrabs *grips = FHandler->GripGrabs()) grips->HideGrab();
    FHandler->update();
    FObj->SetVisible(true);
    // The tip is the sprite: its frames cover the pen's square, so the
    // curve shows as it grows.
    drag->Open(FObj);
    SpriteList(FHandler->Context()).StartDrag(FObj);
    FFreePen->Data(kPenTraceStart, {});
    SetGrabState(gsMoving);
  } else if (GrabState() == gsMoving && FObj && FFreePen) {
    // Offsets of a pen trace count from the press.
    const TRealPoint from = FFreePen->BCenter();
    FFreePen->Move(TRealPoint{double(X - FOpenPos.x()), double(Y - FOpenPos.y())}, aShift);
    // The page shows the new piece of the trace.
    Repaint(FHandler->Context(), {from, FFreePen->BCenter()}, FFreePen->Param.Width);
    if (drag) drag->DragDraw({});
  } else if (GrabState() != gsMoving) {
    TExPenEvent::MouseMove(aShift, X, Y);
  }
  SetCursor(crPen);
}

void TFreePenEvent::MouseUp(TMouseButton, TShiftState, int, int) {
  if (!FObj || !FFreePen || GrabState() == gsNormal) return;
  FFreePen->Data(kPenTraceEnd, {QVariant::fromValue<TCommonObj *>(FObj)});
  // The finished stroke stays in the layer's back while other sprites move.
  if (TSpriteList &layer = SpriteList(FHandler->Context()); layer.Active())
    if (TCommonObj *shape = FFreePen->GetLinkedObj()) layer.AddToBack(shape, true);
  if (TExDrag *drag = ExDrag()) drag->Close(true);
  // The page shows the stroke from now on (the recorder's bounds are its
  // trace's).
  if (TCustomMaker *maker = FFreePen->Maker()) maker->Invalidate(false);
  SetGrabState(gsNormal);
}

// ---- The pens ----

QStringList TPenFacts::DrawingKinds() const {
  if (Free) return {kRecorder, QString::fromUtf16(kPenTipKind)};
  return {Name == kStraightPenName ? kStraightPen : kMultiLinePen};
}

const TPenFacts *PenFactsOf(QStringView aName) {
  static constexpr TPenFacts kPens[] = {
      {kStraightPenName, false, &TStraightPenEvent::StaticClass, &TStraightPenEvent::Construct},
      {kMultiLinePenName, false, &TMultiLinePenEvent::StaticClass, &TMultiLinePenEvent::Construct},
      {kFreePenName, true, &TFreePenEvent::StaticClass, &TFreePenEvent::Construct},
  };
  for (const TPenFacts &pen : kPens)
    if (pen.Name == aName) return &pen;
  return nullptr;
}

bool IsFreePen(QStringView aName) {
  const TPenFacts *pen = PenFactsOf(aName);
  return pen && pen->Free;
}

} // namespace lumora
