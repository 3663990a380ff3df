/*
 * Supplies what the presentation's event handling shares: act tests, a centre mark, tray handling
 * and the tracing of moving objects. TTrayHandling compares where an object lay at the press with
 * the trays under it at the release, and tells those trays to take it out or put it in. A tracer
 * pairs a traced object with the recorder it links to and passes its motion on, so an object has
 * to be added before moving it has an effect. The drag tracer and the pen tracer live in slots of
 * the execution context, are created on demand and reused from then on.
 */
#include "presentation/ExecSupport.h"

#include <QVariant>
#include <algorithm>
#include <numbers>

#include "core/book/Iterators.h"
#include "core/model/BaseWindow.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecMulti.h"
#include "presentation/MetaShape.h"
#include "presentation/SpriteList.h"
#include "shell/input/MouseHandler.h"

namespace lumora {

// A null object has no act, which lets callers pass a link without testing it first.
bool HasAct(const TCommonObj *aObj, TActKind aKind) {
  return aObj && aObj->Param.ActType.Contains(aKind);
}

long double GlobalZoom(const TCoreContext &aContext) {
  // Without system information the factor is 1, so scaling by it changes nothing.
  const TSysInfo *sys = SysInfoOf(aContext);
  return sys ? sys->Zoom() : 1.0L;
}

bool CircuitHolds(const TObjList &aCircuit, TCommonObj *aObj) {
  return std::find(aCircuit.begin(), aCircuit.end(), aObj) != aCircuit.end();
}

namespace {

// The recorder that traces aObj: its linked object when that records.
TCommonObj *RecorderOf(TCommonObj *aObj) {
  TCommonObj *linked = aObj ? aObj->GetLinkedObj() : nullptr;
  return HasAct(linked, awTrace) ? linked : nullptr;
}

// The page shows again the piece of trace from aFrom to aTo, drawn
// aWidth wide: the page paints from its cache, which keeps what it
// showed there before.
void RepaintPiece(TCoreContext &aContext, TRealPoint aFrom, TRealPoint aTo, int aWidth) {
  TBaseWindow *base = aContext.MakeInfo().Base;
  if (!base) return;
  // The corners are sorted because a trace may run left or up: from (30, 10) to (20, 40) the piece
  // is 20, 10, 30, 40. Widening it also gives a level or upright piece an area to repaint; a width
  // of 6 adds 5 on each side.
  const TRect piece{RoundReal(std::min(aFrom.rx, aTo.rx)), RoundReal(std::min(aFrom.ry, aTo.ry)),
                    RoundReal(std::max(aFrom.rx, aTo.rx)), RoundReal(std::max(aFrom.ry, aTo.ry))};
  base->Invalidate(InflateRect(piece, aWidth / 2 + 2), false);
}

// The recorder moved by aOffset with aShift, and the piece it drew shown.
void MoveRecorder(TCommonObj *aRecorder, TRealPoint aOffset, TShiftState aShift) {
  // The centre has to be read before Move changes it, as the piece to repaint runs from the old
  // centre to the new one.
  const TRealPoint from = aRecorder->BCenter();
  aRecorder->Move(aOffset, aShift);
  if (TCoreContext *context = aRecorder->Context())
    RepaintPiece(*context, from, aRecorder->BCenter(), aRecorder->Param.Width);
}

} // namespace

// ---- TExCenter ----

TExCenter::TExCenter(TCoreContext &aContext) : FContext(aContext) {
  // The mark is recorded once around (0, 0), so moving it needs no new drawing: Paint places the
  // recording at FPos.
  TMetafileCanvas canvas(*this);
  canvas.Pen().SetColor(255);
  canvas.Pen().SetStyle(psSolid);
  canvas.Brush().SetStyle(bsClear);
  canvas.Ellipse(FRect.Left, FRect.Top, FRect.Right, FRect.Bottom);
  canvas.Ellipse(-2, -2, 3, 3);
  canvas.Finish();
}

TRect TExCenter::Area() const {
  return TRect{FPos.X + FRect.Left, FPos.Y + FRect.Top, FPos.X + FRect.Right,
               FPos.Y + FRect.Bottom};
}

void TExCenter::Invalidate() const {
  if (TBaseWindow *base = FContext.MakeInfo().Base) base->Invalidate(Area(), false);
}

void TExCenter::SetPos(TRealPoint aValue) {
  const TPoint at{RoundReal(aValue.rx), RoundReal(aValue.ry)};
  // Positions are compared after rounding, so a visible mark going from 10.2 to 10.4 is not
  // repainted. A hidden mark passes this test and is shown even at its old place.
  if (FVisible && at.X == FPos.X && at.Y == FPos.Y) return;
  FVisible = true;
  // The first call repaints the place the mark leaves and the second the place it reaches, so FPos
  // must change between them.
  Invalidate();
  FPos = at;
  Invalidate();
}

void TExCenter::SetVisible(bool aValue) {
  if (aValue == FVisible) return;
  // Invalidate does not look at the flag, so hiding repaints the area as well and the mark
  // disappears from it.
  FVisible = aValue;
  Invalidate();
}

void TExCenter::Paint(TCanvas &aCanvas) const {
  if (FVisible) aCanvas.Draw(FPos.X, FPos.Y, *this);
}

// ---- TTrayHandling ----

TTrayHandling::TTrayHandling(TCommonObj *aObj, bool aOnTheTray)
    : FObj(aObj), FPage(dynamic_cast<TCustomCompo *>(
                      aObj && aObj->Context() ? aObj->Context()->MakeInfo().Root() : nullptr)),
      FOnTheTray(aOnTheTray) {}

TTrayHandling::TTrayHandling(TExeMultiTrac *aMultiTrac)
    : FObj(nullptr), FPage(nullptr), FOnTheTray(false), FMultiTrac(aMultiTrac) {
  // Without objects FPage stays null and Trays returns an empty list, so later operations do
  // nothing. The test also keeps front() below valid.
  if (!FMultiTrac || FMultiTrac->Count() == 0) return;
  const std::vector<TCommonObj *> objs = FMultiTrac->Objects();
  if (TCoreContext *context = objs.front()->Context())
    FPage = dynamic_cast<TCustomCompo *>(context->MakeInfo().Root());
  std::vector<bool> &onTheTray = FMultiTrac->FOnTheTray;
  onTheTray.assign(objs.size(), false);
  for (size_t i = 0; i < objs.size(); ++i) {
    TCommonObj *linked = objs[i]->GetLinkedObj();
    if (!linked) continue;
    if (!dynamic_cast<ITray *>(linked)) break;
    // The object counts as lying on its tray only when the hit test at its centre returns the tray
    // itself; a hit on something else leaves it false.
    onTheTray[i] = linked->Search(objs[i]->BCenter(), k_allObj) == linked;
  }
}

void TTrayHandling::MultiDragOperation() {
  if (!FMultiTrac) return;
  const std::vector<TCommonObj *> objs = FMultiTrac->Objects();
  for (size_t i = 0; i < objs.size(); ++i) {
    if (HasAct(objs[i], awTray)) continue;
    // DragOperation reads this member, so it is loaded anew for each object. An object beyond the
    // noted entries counts as not lying on a tray.
    FOnTheTray = i < FMultiTrac->FOnTheTray.size() && FMultiTrac->FOnTheTray[i];
    DragOperation(objs[i]);
  }
}

std::vector<ITray *> TTrayHandling::Trays(TCommonObj *aObj) const {
  std::vector<ITray *> trays;
  if (!FPage || !aObj) return trays;
  const int priority = FPage->PriorityOf(aObj);
  TTrayIterator it(FPage, aObj);
  while (it.HasNext()) {
    TCommonObj *candidate = it.GetObject();
    TCommonObj *linked = candidate ? candidate->GetLinkedObj() : nullptr;
    auto *tray = dynamic_cast<ITray *>(linked);
    // The walk ends at the first candidate that links no tray or ranks above the object; an equal
    // rank is accepted. For an object of priority 7, tray links at 3, 7 and 9 yield the first two.
    if (!tray || FPage->PriorityOf(candidate) > priority) break;
    trays.push_back(tray);
  }
  return trays;
}

void TTrayHandling::DragOperation(TCommonObj *aObj) {
  TCommonObj *obj = aObj ? aObj : FObj;
  if (!obj) return;
  // Read once before the walk, so the comparisons below keep using the tray the object had at the
  // release, whatever TakeOut does to the link.
  auto *own = dynamic_cast<ITray *>(obj->GetLinkedObj());
  ITray *target = nullptr;
  // A tray gives the object up once, however many trays the walk passes.
  std::vector<ITray *> left;
  auto takeOut = [&](ITray *aTray) {
    if (std::find(left.begin(), left.end(), aTray) != left.end()) return;
    left.push_back(aTray);
    aTray->TakeOut(obj, 3);
  };
  // Moved from tray A to tray B, the object is no longer over A, so A gives it up; at B a second
  // removal is skipped and B becomes the target. An object still over its own tray stays there,
  // even where another tray overlaps it.
  for (ITray *tray : Trays(obj)) {
    const bool over = tray->IsOver(obj);
    if (tray == own && over) continue;
    if (FOnTheTray && over) {
      if (!own || own->IsOver(obj)) continue;
      takeOut(own);
      target = tray;
    } else if (FOnTheTray) {
      // Only a tray that holds the object can give it up.
      if (tray == own || tray->Contains(obj)) takeOut(tray);
    } else if (over) {
      target = tray;
    }
  }
  // PutIn waits until the walk is over, so the removals come first. When several trays qualify,
  // the last one passed receives the object.
  if (target) target->PutIn(obj, 1);
}

// A click works as a switch: the first tray found to contain the object gives it up and ends the
// walk; otherwise the last tray under it takes it. Built from a multi tracker there is no FObj,
// and nothing happens.
void TTrayHandling::ClickOperation() {
  if (!FPage || !FObj) return;
  ITray *target = nullptr;
  for (ITray *tray : Trays(FObj)) {
    if (tray->Contains(FObj)) {
      tray->TakeOut(FObj, 4);
      return;
    }
    if (tray->IsOver(FObj)) target = tray;
  }
  if (target) target->PutIn(FObj, 4);
}

// ---- TTracer ----

TTracer::~TTracer() = default;

// A TRepreCompo passes without a look at its parts, so true does not promise that Add will find a
// recorder.
bool TTracer::CanTrace(TCommonObj *aObj) {
  return dynamic_cast<TRepreCompo *>(aObj) || RecorderOf(aObj);
}

bool TTracer::Traces(TCommonObj *aTraceObj) const {
  return First(aTraceObj) != nullptr;
}

const TTracer::TTrace *TTracer::First(TCommonObj *aTraceObj) const {
  for (const TTrace &trace : FTraceList)
    if (trace.TraceObj == aTraceObj) return &trace;
  return nullptr;
}

// Add refuses a second entry for the same object, so for entries made there this finds the same
// one as First.
const TTracer::TTrace *TTracer::Last(TCommonObj *aTraceObj) const {
  for (auto it = FTraceList.rbegin(); it != FTraceList.rend(); ++it)
    if (it->TraceObj == aTraceObj) return &*it;
  return nullptr;
}

bool TTracer::Add(TCommonObj *aObj) {
  if (!aObj) return false;
  if (Traces(aObj)) return true;
  if (auto *compo = dynamic_cast<TCustomCompo *>(aObj)) {
    // A composite gets no entry of its own; its parts are entered instead, and First finds nothing
    // for the composite itself. Add stands left of the || so that it runs for each part even after
    // one has succeeded.
    bool any = false;
    TTraceIterator it(compo);
    while (it.HasNext())
      if (TCommonObj *inner = it.GetObject(); inner && inner != aObj) any = Add(inner) || any;
    return any;
  }
  TCommonObj *recorder = RecorderOf(aObj);
  if (!recorder) return false;
  // The offset must be taken before SetOpenPos shifts the recorder. An object at (10, 10) with its
  // recorder at (14, 7) stores (4, -3), which TPenTracer::Start adds back to the object's centre.
  FTraceList.push_back({aObj, recorder, SubRealPoint(recorder->RCenter(), aObj->RCenter())});
  SetOpenPos(aObj);
  return true;
}

void TTracer::SetOpenPos(TCommonObj *aTraceObj) {
  const TTrace *trace = First(aTraceObj);
  // With fewer than two points there is no second point to go to, and the recorder stays where it
  // is.
  if (!trace || trace->Recorder->Polygon().size() < 2) return;
  trace->Recorder->SetRCenter(trace->Recorder->Polygon()[1]);
}

void TTracer::Move(TCommonObj *aTraceObj, TRealPoint aOffset, TShiftState aShift) {
  if (const TTrace *trace = First(aTraceObj)) MoveRecorder(trace->Recorder, aOffset, aShift);
}

void TTracer::Rotate(TCommonObj *aTraceObj, TRealPoint aCenter, double aAngle) {
  for (const TTrace &trace : FTraceList) {
    if (trace.TraceObj != aTraceObj) continue;
    const TRealPoint old = trace.Recorder->RCenter();
    // The distance to aCenter is kept, while aAngle plus half a turn gives the direction. The
    // angle is therefore a position on the circle, not a step from the current one.
    const double d = RealDistance(aCenter, old);
    const TRealPoint now = CirclePoint(aCenter, d, aAngle + std::numbers::pi);
    trace.Recorder->SetRCenter(now);
    TShiftState left;
    left.Include(ssLeft);
    MoveRecorder(trace.Recorder, SubRealPoint(now, old), left);
  }
}

void TTracer::Start(TCommonObj *aTraceObj, int, int) {
  if (const TTrace *trace = First(aTraceObj))
    trace->Recorder->Data(QStringLiteral("トレース開始"), {});
}

void TTracer::Stop(TCommonObj *aTraceObj, TCommonObj *) {
  const TTrace *trace = Last(aTraceObj);
  if (!trace) return;
  trace->Recorder->Data(QStringLiteral("トレース中断"),
                        {QVariant::fromValue<TCommonObj *>(aTraceObj)});
  // The page shows the line the trace left (the recorder's bounds are its
  // shape's).
  if (TCustomMaker *maker = trace->Recorder->Maker()) maker->Invalidate(false);
}

// ---- TDragTracer ----

TDragTracer *TDragTracer::Construct(TExecContext &aExec, TCommonObj *aObj) {
  std::unique_ptr<TDragTracer> &tracer = aExec.DragTracer;
  if (!tracer) tracer = std::make_unique<TDragTracer>();
  // The messages reach only a recorder of aObj itself, as a composite is entered through its
  // parts. The tracer is returned in either case, so a result that is not null does not mean aObj
  // is traced.
  if (CanTrace(aObj) && tracer->Add(aObj))
    if (const TTrace *trace = tracer->First(aObj)) {
      trace->Recorder->Data(QStringLiteral("ドラッグ軌跡"), {});
      trace->Recorder->Data(QStringLiteral("トレース開始"), {});
    }
  return tracer.get();
}

TDragTracer *TDragTracer::Current(const TExecContext &aExec) {
  return aExec.DragTracer.get();
}

void TDragTracer::Release(TExecContext &aExec) {
  // Pointers obtained from Construct or Current are invalid after this.
  aExec.DragTracer.reset();
}

// ---- TPenTracer ----

TPenTracer *TPenTracer::Current(const TExecContext &aExec) {
  return dynamic_cast<TPenTracer *>(aExec.PenTracer.get());
}

bool TPenTracer::Running(const TExecContext &aExec) {
  return aExec.PenTraceRunning;
}

TPenTracer *TPenTracer::Construct(TExecContext &aExec, TCommonObj *aObj) {
  std::unique_ptr<TTracer> &slot = aExec.PenTracer;
  // The slot can hold another kind of tracer, which is replaced here together with its list. After
  // this line the static_cast below is valid.
  if (!dynamic_cast<TPenTracer *>(slot.get())) slot = std::make_unique<TPenTracer>(aExec);
  auto *tracer = static_cast<TPenTracer *>(slot.get());
  // This tells the recorder to start but leaves PenTraceRunning alone; Start is what sets it.
  if (tracer->Add(aObj))
    if (const TTrace *trace = tracer->First(aObj))
      trace->Recorder->Data(QStringLiteral("トレース開始"), {});
  return tracer;
}

TPenTracer *TPenTracer::IsTracer(TExecContext &aExec, TCommonObj *aObj) {
  if (!CanTrace(aObj)) return nullptr;
  std::unique_ptr<TTracer> &slot = aExec.PenTracer;
  if (!dynamic_cast<TPenTracer *>(slot.get())) slot = std::make_unique<TPenTracer>(aExec);
  auto *tracer = static_cast<TPenTracer *>(slot.get());
  // Despite the question in its name, the call also enters the object. Null comes back only when
  // CanTrace refuses it.
  tracer->Add(aObj);
  return tracer;
}

void TPenTracer::Start(TCommonObj *aTraceObj, int aX, int aY) {
  if (!Add(aTraceObj)) return;
  for (const TTrace &trace : FTraceList) {
    if (trace.TraceObj != aTraceObj || trace.Recorder->Polygon().size() < 2) continue;
    IRepresent *represent = Supports<IRepresent>(trace.Recorder);
    if (!represent) continue;
    std::vector<TRealPoint> points = trace.Recorder->Polygon();
    const TRealPoint centre = aTraceObj->RCenter();
    // The second point is put where the recorder belongs relative to the object now: a centre of
    // (50, 20) and an offset of (4, -3) give (54, 17). This precedes the start message, so the
    // recorder begins from the new point.
    points[1] = {centre.rx + trace.TracePos.rx, centre.ry + trace.TracePos.ry};
    represent->SetPolygon(points);
  }
  if (const TTrace *trace = First(aTraceObj))
    trace->Recorder->Data(QStringLiteral("トレース開始"), {aX, aY});
  FExec.PenTraceRunning = true;
}

void TPenTracer::Move(TCommonObj *aTraceObj, TRealPoint aOffset, TShiftState aShift) {
  // While no trace is running the recorder still follows the object, but with an empty shift state
  // instead of the caller's.
  TTracer::Move(aTraceObj, aOffset, Running(FExec) ? aShift : TShiftState{});
}

void TPenTracer::Stop(TCommonObj *aTraceObj, TCommonObj *aTray) {
  if (const TTrace *trace = First(aTraceObj)) {
    trace->Recorder->Data(QStringLiteral("トレース終了"),
                          {QVariant::fromValue<TCommonObj *>(aTray)});
    if (TCustomMaker *maker = trace->Recorder->Maker()) maker->Invalidate(false);
  }
  // Cleared even when the object is not traced, as the flag belongs to the context and not to one
  // entry.
  FExec.PenTraceRunning = false;
}

void TPenTracer::TrayPenMode(TCommonObj *aTraceObj, int aX, int aY) {
  if (const TTrace *trace = First(aTraceObj))
    trace->Recorder->Data(QString::fromUtf16(TTRayShape::kKindName), {aX, aY});
  // The running flag falls as in Stop, but no end message is sent and the entry stays, so Start
  // can take the object up again.
  FExec.PenTraceRunning = false;
}

void TPenTracer::Close(TCommonObj *aTraceObj, TCommonObj *aTray) {
  // Stopping only a running trace keeps the end message from being sent again after Stop or
  // TrayPenMode.
  if (Running(FExec)) Stop(aTraceObj, aTray);
  TSpriteList &layer = SpriteList(FExec.Core);
  // An active layer is left as it is. Otherwise all the traced objects are added to it, not just
  // aTraceObj.
  if (layer.Active()) return;
  for (const TTrace &trace : FTraceList)
    layer.AddToBack(trace.TraceObj, true);
}

} // namespace lumora
