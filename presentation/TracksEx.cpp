/*
 * Records the path of a moving object and turns it into trace shapes on the page. Data takes the
 * commands and the Move overloads take the steps, which go into the recorder's own polygon or,
 * while one is being built, into the shape FMetaDraw points to. The polygon is a buffer with spare
 * room: the first Count() entries are live and a break follows them, so the array must grow before
 * the count rises. FBCenter is the pen. Commit and EndAnimation hand the path to a shape through
 * CreateShape, which also records the undo. FMetaDraw does not own the shape, so it is read
 * through MetaDraw, which drops a pointer the page no longer lists.
 */
#include "presentation/TracksEx.h"

#include <QVariant>
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/drawable/ExecUndo.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "presentation/ExUndo.h"
#include "presentation/MetaShape.h"
#include "presentation/TracePath.h"

namespace lumora {

namespace {

using tracepath::IsBreak;
using tracepath::kBreak;

// The layer a reduced record is written with.
constexpr uint8_t kStoredLayer = 10;
// The array a record of fewer than 3 points opens with.
constexpr size_t kOpenCapacity = 140;
// The array ResetAt keeps at most.
constexpr size_t kResetCapacity = 50;

// The page shown in the context aObj was made in; null when none.
TCustomCompo *RootCompo(const TCommonObj &aObj) {
  TCoreContext *context = aObj.Context();
  return context ? dynamic_cast<TCustomCompo *>(context->MakeInfo().Root()) : nullptr;
}

bool IsUserPart(TCommonObj *aObj) {
  return aObj->Param.ActType.Contains(awUser) || aObj->ObjInfo().ActType.Contains(awUser);
}

// The composite whose pool lists aObj: aCompo itself, or a user part on it
// (depth first); null when none.
TCustomCompo *HolderIn(TCustomCompo *aCompo, const TCommonObj *aObj, int aDepth = 0) {
  // The depth limit ends the search if user parts contain each other in a ring. The null test also
  // takes care of children that are no composite, whose cast below fails.
  if (!aCompo || !aCompo->Pool() || aDepth > 50) return nullptr;
  if (aCompo->Pool()->IndexOf(aObj) >= 0) return aCompo;
  for (TCommonObj *child : *aCompo->Pool()) {
    // A composite listed in its own pool is skipped, otherwise it would be searched again at each
    // level.
    if (child == aCompo || !IsUserPart(child)) continue;
    if (TCustomCompo *held = HolderIn(dynamic_cast<TCustomCompo *>(child), aObj, aDepth + 1))
      return held;
  }
  return nullptr;
}

// The presentation undo stack of the context aObj was made in.
TExUndo *Undo(const TCommonObj &aObj) {
  // Null without a context or when its undo object is of another class, so callers have to test
  // the result.
  const TCoreContext *context = aObj.Context();
  return context ? dynamic_cast<TExUndo *>(ExecUndo(*context)) : nullptr;
}

TCommonObj *ObjArg(const QVariantList &aArg, int aIndex) {
  // A missing argument and one that holds no object pointer both give null.
  return aArg.size() > aIndex ? aArg[aIndex].value<TCommonObj *>() : nullptr;
}

} // namespace

// ---- TTracksEx ----

TObjInfo TTracksEx::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otLine, otSurface, otExec};
  info.ActType = {atShow, awTrace};
  return info;
}

TObjParam TTracksEx::DefaultParam() {
  TObjParam param;
  param.Layer = 10;
  param.Priority = 50;
  param.ActType = {atShow, awTrace};
  param.Width = 1;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  return param;
}

TTracksEx::TTracksEx(const TObjParam &aParam) {
  Param = aParam;
  Param.ObjName = QString::fromUtf16(kKindName);
  // A fresh path is [break, start, break] with count 2: the leading break and the start are
  // counted, the second break closes the path. So count 2 means that nothing has been recorded
  // yet.
  FPolygon.assign(8, TRealPoint{});
  FPolygon[0] = kBreak;
  FPolygon[2] = kBreak;
  Param.SetObjValue(2);
  FVisible = true;
}

TTracksEx::~TTracksEx() {
  // Released in the reverse order of CreateMode, while the recorder they were given still exists.
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TTracksEx::AfterConstruction() {
  TLeafObj::AfterConstruction();
  CreateMode(MakingContext().SysMode);
}

void TTracksEx::CreateMode(TSysMode) {
  FMaker = std::make_unique<TTracksExMake>(this);
  FLink = std::make_unique<TTracksExLink>(this, nullptr);
  FEx = std::make_unique<TTracksExec>(this);
}

TMetaShape *TTracksEx::LiveShape() const {
  if (!FMetaDraw) return nullptr;
  // The shape is a page object: something else may have taken it off the
  // page (and freed it) since. Only a pointer still listed is used.
  TCustomCompo *root = RootCompo(*this);
  if (!root || root == FMetaDraw || root->IndexOf(FMetaDraw) < 0) return nullptr;
  // The cast reads the object itself, so it must come after the check that the page still lists
  // it.
  return dynamic_cast<TMetaShape *>(FMetaDraw);
}

TMetaShape *TTracksEx::MetaDraw() {
  TMetaShape *shape = LiveShape();
  // A stale pointer is cleared at once; a later page object at the same address could otherwise be
  // taken for the old shape.
  if (!shape) FMetaDraw = nullptr;
  return shape;
}

bool TTracksEx::ICan(TActKind aTask) {
  return Param.ActType.Contains(aTask);
}

void TTracksEx::SetCount(int32_t aCount) {
  const int32_t count = std::max(aCount, 0);
  // A count of 5 needs 6 entries, with the break at index 5. The sum is formed in 64 bits so that
  // the largest count cannot overflow.
  tracepath::GrowTo(FPolygon, int64_t(count) + 1);
  FPolygon[size_t(count)] = kBreak;
  Param.SetObjValue(count);
}

void TTracksEx::ResetAtPen() {
  // Unlike ResetAt this leaves the recording flag alone and never shortens the array.
  tracepath::GrowTo(FPolygon, 3);
  FPolygon[0] = kBreak;
  FPolygon[1] = FBCenter;
  FPolygon[2] = kBreak;
  Param.SetObjValue(2);
  FBoundsRect = InflateRect(TRect{RoundReal(FBCenter.rx), RoundReal(FBCenter.ry),
                                  RoundReal(FBCenter.rx), RoundReal(FBCenter.ry)},
                            5);
}

void TTracksEx::ResetAt(TRealPoint aPoint) {
  // An array of 140 is cut to 50, one of 20 stays, and one of 2 grows to 3 because entries 0 to 2
  // are written next.
  FPolygon.resize(std::clamp(FPolygon.size(), size_t(3), kResetCapacity));
  FPolygon[0] = kBreak;
  FPolygon[1] = aPoint;
  FPolygon[2] = kBreak;
  Param.SetObjValue(2);
  FTraceOn = false;
  FBoundsRect = {};
}

void TTracksEx::TraceOn() {
  FTraceOn = true;
  // Only a path with nothing recorded gets a new start; a longer one goes on from where it was.
  if (Count() == 2 && FPolygon.size() > 1) FPolygon[1] = FBCenter;
}

void TTracksEx::AppendPoint(TRealPoint aPoint) {
  const int32_t count = Count();
  // Room is needed for the new point and the break behind it. With count 2 and 3 entries the array
  // grows to 11, the point goes to index 2 and SetCount puts the break at 3.
  if (int64_t(count) + 1 >= int64_t(FPolygon.size()))
    tracepath::GrowTo(FPolygon, int64_t(count) + 9);
  FBCenter = aPoint;
  FPolygon[size_t(count)] = aPoint;
  FBoundsRect = UnionRect(FBoundsRect, tracepath::PenDot(aPoint, Param.Width));
  SetCount(count + 1);
  if (FMaker) FMaker->Update();
}

void TTracksEx::RecordPen() {
  // The last counted point follows the pen until the pen is far enough from the point before it.
  // With count 5 the pen is compared with entry 3: when near, entry 4 is overwritten; when far,
  // the count becomes 6, the pen goes to entry 5 and the break to entry 6. The caller must have
  // made room for that break, since nothing grows here.
  int32_t count = Count();
  if (count <= 2 ||
      tracepath::FarEnough(FBCenter, FPolygon[size_t(count) - 2], tracepath::Zoom(*this)))
    ++count;
  Param.SetObjValue(count);
  FPolygon[size_t(count) - 1] = FBCenter;
  FPolygon[size_t(count)] = kBreak;
  FBoundsRect = UnionRect(FBoundsRect, tracepath::PenDot(FBCenter, Param.Width));
  if (FMaker) FMaker->Update();
}

void TTracksEx::SetStartPoint(TRealPoint aPoint) {
  tracepath::GrowTo(FPolygon, 3);
  FPolygon[1] = aPoint;
}

void TTracksEx::Move(TRealPoint aOffset, TObjList *, bool aRelative) {
  // For an absolute move the pen sets the distance: pen (10, 10) and target (30, 15) shift the
  // whole path by (20, 5).
  const TRealPoint d = aRelative ? aOffset : SubRealPoint(aOffset, FBCenter);
  // The spare entries move too, but breaks must not, as a shifted break would no longer be
  // recognised.
  for (TRealPoint &p : FPolygon)
    if (!IsBreak(p)) p = AddRealPoint(p, d);
  FBCenter = AddRealPoint(FBCenter, d);
  if (!FBoundsRect.IsEmpty()) {
    // The sums are formed in 64 bits and clamped, so a far move stops at the integer limits
    // instead of wrapping round.
    const int64_t dx = RoundReal(d.rx), dy = RoundReal(d.ry);
    const auto fit = [](int64_t v) {
      return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    FBoundsRect = {fit(FBoundsRect.Left + dx), fit(FBoundsRect.Top + dy),
                   fit(FBoundsRect.Right + dx), fit(FBoundsRect.Bottom + dy)};
  }
  ReMake();
}

void TTracksEx::Move(TRealPoint aOffset, TShiftState aShift) {
  // This exact pair marks an animation frame, whose offset is an absolute position. It has to be
  // tested first, because the set also contains ssMiddle, which counts as drawing below.
  if (aShift == TShiftState{ssMiddle, ssDouble}) {
    AppendPoint(aOffset);
    return;
  }
  // The left button draws only while recording is on; the right and middle buttons draw
  // regardless.
  const bool drawing = (aShift.Contains(ssLeft) && FTraceOn) || aShift.Contains(ssRight) ||
                       aShift.Contains(ssMiddle);
  TMetaShape *shape = MetaDraw();
  if (auto *pen = dynamic_cast<TPenShape *>(shape)) {
    // A pen trace measures its offsets from its start.
    const TRealPoint start = FPolygon.size() > 1 ? FPolygon[1] : TRealPoint{};
    // Each offset counts from the fixed start: with the start at x 100, offsets 5 and then 8 put
    // the pen at 105 and then 108.
    FBCenter = AddRealPoint(start, aOffset);
    if (drawing) pen->Move(FBCenter, aShift);
    return;
  }
  if (auto *free = dynamic_cast<TFreeShape *>(shape)) {
    FBCenter = AddRealPoint(FBCenter, aOffset);
    if (drawing) free->Move(FBCenter, aShift);
    return;
  }
  // RecordPen may raise the count by one and then writes the break behind it, so at least Count()
  // + 3 entries must exist.
  if (int64_t(FPolygon.size()) <= int64_t(Count()) + 2)
    tracepath::GrowTo(FPolygon, int64_t(Count()) + 50);
  // Here offsets are steps that add up: from x 100, offsets 5 and then 8 put the pen at 113. The
  // pen moves even when nothing is drawn.
  FBCenter = AddRealPoint(FBCenter, aOffset);
  if (drawing) RecordPen();
}

bool TTracksEx::CreateShape(const QString &aKind) {
  // A live shape is extended, not replaced, and the answer is false although this worked, so false
  // must not be read as failure.
  if (TMetaShape *shape = MetaDraw()) {
    shape->SetCount(shape->Count() + 2);
    shape->AddPolygon(FBCenter);
    return false;
  }
  TCustomCompo *root = RootCompo(*this);
  if (!root) return false;
  std::unique_ptr<TCommonObj> made = ContextOf(*this).Classes().CreateObject(aKind);
  // If the class list yields no trace shape, the unique_ptr frees whatever was made when the
  // method returns.
  auto *shape = dynamic_cast<TMetaShape *>(made.get());
  if (!shape) return false;
  shape->Param.Layer = Param.Layer;
  shape->Param.Priority = Param.Priority;
  shape->Param.Width = Param.Width;
  shape->Param.LineColor = Param.LineColor;
  shape->Param.FaceColor = Param.FaceColor;
  shape->Param.Transparency = Param.Transparency;
  // A see-through shape is always coated, whatever the recorder's own setting.
  shape->Param.Coating = Param.Transparency > 0 ? true : Param.Coating;
  // With count 1 only the leading break is handed over, so a tray shape begins without a point.
  if (IsKind(kTrayKind)) SetCount(1);
  shape->SetPath(FPolygon, Count());
  if (shape->Maker()) shape->Maker()->Update();
  TCustomCompo *holder = HolderIn(root, this);
  // Without a holder the shape still goes onto the page, but the recorder is in no pool found
  // here, so the order is left alone and the answer is false.
  TCustomCompo *target = holder ? holder : root;
  // Ownership passes to the pool here; the plain pointer taken earlier is what the rest of the
  // method uses.
  target->AddObj(std::move(made));
  // The recorder goes behind the shape.
  if (TAbObjectPool *pool = target->Pool(); pool && holder) pool->MoveBack(this);
  FMetaDraw = shape;
  RecordShapeUndo(shape);
  return holder != nullptr;
}

void TTracksEx::Commit(TCommonObj *aObj) {
  CreateShape(QString::fromUtf16(kFreeShape));
  // Without an object the path is not reset and FMetaDraw stays set, so later moves go on feeding
  // the shape.
  if (!aObj) return;
  TMetaShape *shape = MetaDraw();
  if (Param.Transparency > 0 && FMaker) {
    // The shape is handed the plain line.
    const uint8_t transparency = Param.Transparency;
    // The picture is rebuilt opaque and the setting put back straight after. This must happen
    // before the shape is given Graphic() below.
    Param.Transparency = 0;
    FMaker->Update();
    Param.Transparency = transparency;
  }
  if (shape) {
    const TRect r = GetBoundsRect();
    shape->Data(QStringLiteral("図形追加"),
                {QVariant::fromValue<const void *>(Graphic()), r.Left, r.Top, r.Right, r.Bottom});
    SetLinkedObj(shape);
  }
  // Comes last, because the reset empties the path and bounds that the steps above still read.
  ResetAt(FBCenter);
}

void TTracksEx::Finish(TCommonObj *aTray) {
  // The tray and the recorder stay on the page: the tray's undo of this
  // trace finds the recorder there, and the page state keeps both.
  if (Count() >= 3)
    Commit(aTray);
  else
    ResetAt(FBCenter);
  // A pen shape made for a press that drew nothing goes with its undo
  // step: no empty shape stands, and no undo step changes nothing.
  TMetaShape *shape = IsKind(kPenKind) ? MetaDraw() : nullptr;
  TExUndo *undo = Undo(*this);
  // The shape goes only if its making is the newest undo step; otherwise cancelling would take
  // back something else.
  if (shape && !shape->HasStroke() && undo && undo->TopIsImageOf(shape)) {
    // The undo step is cancelled while the shape still exists, and FMetaDraw is cleared before
    // DropShape frees it.
    undo->Cancel(shape, euRemove);
    FMetaDraw = nullptr;
    DropShape(shape);
  }
}

void TTracksEx::DropShape(TMetaShape *aShape) {
  TCustomCompo *root = RootCompo(*this);
  TCustomCompo *holder = HolderIn(root, aShape);
  // A shape that no pool on the page holds is left as it is.
  if (!holder) return;
  // Repaint, links and the last active object are dealt with while the shape is still alive.
  // Extract comes last and its result is not kept, so aShape must not be used after this method.
  if (aShape->Maker()) aShape->Maker()->Invalidate(false);
  RemoveLinksTo(root, aShape);
  if (TSysInfo *sys = SysInfoOf(*this); sys && sys->LastActive() == aShape)
    sys->SetLastActive(nullptr);
  holder->Extract(aShape);
}

void TTracksEx::EndAnimation() {
  if (TMetaShape *old = MetaDraw()) {
    // Cleared first, so that CreateShape below makes a new shape from the recorded path instead of
    // extending the old one.
    FMetaDraw = nullptr;
    DropShape(old);
  }
  CreateShape(QString::fromUtf16(kAnimKind));
  if (TMetaShape *shape = MetaDraw()) shape->ReMake();
  // The recorder lets go of the shape, which stays on the page. The own path is kept until the
  // next start command resets it.
  FMetaDraw = nullptr;
  if (FMaker) FMaker->Close();
}

void TTracksEx::RecordUndo() {
  // Without an undo stack nothing is recorded and the trace still runs. Animation traces, and a
  // recorder given no kind yet, add no step either.
  TExUndo *undo = Undo(*this);
  if (!undo) return;
  TMetaShape *shape = MetaDraw();
  if (IsKind(kDragKind)) {
    undo->LastUndoNo(-1);
    undo->Edit(euTransform, shape, true);
    undo->Edit(euTransform, this, true);
  } else if (IsKind(kPenKind) || IsKind(kTrayKind)) {
    // A shape made for this stroke (its making the last step) is one step
    // with the stroke: undo takes both, and leaves no empty shape standing.
    undo->Edit(euTransform, shape, undo->TopIsImageOf(shape));
  }
}

void TTracksEx::RecordShapeUndo(TCommonObj *aShape) {
  TExUndo *undo = Undo(*this);
  if (!undo) return;
  if (IsKind(kDragKind)) {
    undo->LastUndoNo(-1);
    undo->AddImage(aShape, this, true);
  } else if (IsKind(kPenKind) || IsKind(kTrayKind)) {
    undo->AddImage(aShape, this, false);
  }
}

bool TTracksEx::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand == QStringView(kDragKind)) {
    FType = aCommand;
  } else if (aCommand == QStringView(kPenKind)) {
    FType = aCommand;
    FTraceOn = true;
    if (aArg.size() >= 2) {
      // The pen is set first because both calls below read it. A shape that is still live is not
      // let go here, so CreateShape starts a new stroke in it.
      FBCenter = {VarRecToFloat(aArg[0]), VarRecToFloat(aArg[1])};
      ResetAtPen();
      CreateShape(aCommand);
    } else {
      FMetaDraw = nullptr;
    }
  } else if (aCommand == QStringView(kTrayKind)) {
    FType = aCommand;
    FTraceOn = true;
    // Letting go of the former shape makes CreateShape build a new one for the tray.
    FMetaDraw = nullptr;
    CreateShape(aCommand);
  } else if (aCommand == QStringView(kAnimKind)) {
    FType = aCommand;
  } else if (aCommand == QStringLiteral("トレース開始")) {
    // Undo is recorded before TraceOn, which may overwrite the start point.
    RecordUndo();
    TraceOn();
    if (IsKind(kTrayKind))
      if (TMetaShape *shape = MetaDraw()) shape->Data(aCommand, aArg);
  } else if (aCommand == QStringLiteral("トレース中断")) {
    FTraceOn = false;
    Commit(ObjArg(aArg, 0));
  } else if (aCommand == QStringLiteral("トレース終了")) {
    Finish(ObjArg(aArg, 0));
  } else if (aCommand == QStringLiteral("トレースクリア")) {
    FMetaDraw = nullptr;
    if (FPolygon.size() > 1) FPolygon[1] = FBCenter;
    ReMake();
  } else if (aCommand == QStringLiteral("スタート")) {
    ResetAt(FBCenter);
    // The stop command leaves this flag set; it makes the maker put the pen on the first point of
    // the path and SaveToMStream mark the record.
    FWithAnim = true;
  } else if (aCommand == QStringLiteral("ストップ")) {
    EndAnimation();
  } else {
    // An unknown command has changed nothing when this is reached.
    return false;
  }
  return true;
}

void TTracksEx::ReMake() {
  if (FMaker) FMaker->Update();
}

void TTracksEx::Update() {
  ReMake();
  if (FMaker) FMaker->Invalidate(false);
}

TRect TTracksEx::GetBoundsRect() const {
  // Being const, this asks LiveShape and leaves a stale FMetaDraw for MetaDraw to clear.
  if (const TMetaShape *shape = LiveShape()) return shape->BoundsRect();
  return FBoundsRect;
}

void TTracksEx::DrawObj(TCanvas &aCanvas) {
  if (TMetaShape *shape = MetaDraw()) {
    shape->DrawObj(aCanvas);
    return;
  }
  DrawObj(aCanvas, FPolygon);
}

void TTracksEx::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (MetaDraw()) return;
  // The width follows the zoom: 2 at zoom 1.5 is drawn 3 wide.
  tracepath::DrawPath(aCanvas, aPolygon, Count(), Param.LineColor,
                      Round(Param.Width * tracepath::Zoom(*this)));
}

void TTracksEx::Paint(TCanvas &aCanvas) {
  if (TMetaShape *shape = MetaDraw()) {
    if (shape->Maker()) shape->Maker()->Paint(aCanvas);
    return;
  }
  if (FMaker) FMaker->Paint(aCanvas);
}

bool TTracksEx::TakeBackImage(TPoint aPoint, TCanvas &aCanvas, TCommonObj *aObj, double aZoom) {
  if (!aObj || aObj == this || !Visible()) return false;
  // True when aObj lies under the recorder. Equal layer and priority do not count as under, so
  // then the path is drawn into the capture.
  const bool behind = aObj->Param.Layer < Param.Layer ||
                      (aObj->Param.Layer == Param.Layer && aObj->Param.Priority < Param.Priority);
  if (behind || !RectsIntersect(BoundsRect(), aObj->BoundsRect())) return false;
  if (aZoom != 1) {
    // A copy is scaled and then shifted, leaving the live path alone: (100, 50) at zoom 2 with
    // aPoint (30, 10) becomes (170, 90). Breaks are passed over so that strokes stay apart.
    std::vector<TRealPoint> points = FPolygon;
    for (TRealPoint &p : points)
      if (!IsBreak(p)) p = {p.rx * aZoom - aPoint.X, p.ry * aZoom - aPoint.Y};
    DrawObj(aCanvas, points);
  } else if (TGraphic *graphic = Graphic()) {
    // At zoom 1 the maker's finished picture is used, shifted by the capture's origin.
    aCanvas.Draw(-aPoint.X, -aPoint.Y, *graphic);
  }
  return true;
}

void TTracksEx::UnZoom(long double aZoom) {
  // Written this way the test refuses NaN as well as zero and negative values, so the division
  // below has a positive divisor.
  if (!(aZoom > 0)) return;
  // With the current zoom 2 and aZoom 4 the rate is 0.5, and a pen at (80, 40) goes to (40, 20).
  // Of the path only the last counted point follows.
  const double rate = double(tracepath::Zoom(*this) / aZoom);
  FBCenter = {FBCenter.rx * rate, FBCenter.ry * rate};
  if (const int32_t count = Count(); count >= 1 && size_t(count) <= FPolygon.size())
    FPolygon[size_t(count) - 1] = FBCenter;
}

void TTracksEx::ClearDraw_() {
  if (Count() > 2) TLeafObj::ClearDraw_();
}

void TTracksEx::ClearDraw_(TCanvas *aCanvas, TPoint aOffset, double aZoom) {
  if (Count() > 2) TLeafObj::ClearDraw_(aCanvas, aOffset, aZoom);
}

void TTracksEx::ReadPayload(TMetaStream &aStream) {
  FPolygon = tracepath::ReadPath(aStream);
}

void TTracksEx::LoadOption(TMetaStream &aStream) {
  TCommonObj *linked = GetLinkedObj();
  // The linked object's id is the fallback for a record without this block.
  FTargetId = linked ? linked->Id() : 0;
  if (Readable(aStream, 8)) aStream.ReadBuffer(FTargetId);
}

void TTracksEx::SaveOption(TMetaStream &aStream) {
  aStream.WriteBuffer(FTargetId);
}

void TTracksEx::LoadFromMStream(TMetaStream &aStream) {
  TLeafObj::LoadFromMStream(aStream);
  FTraceOn = false;
  // The record carries the animation flag as a bit of ActType; it is moved into FWithAnim and
  // taken out of the live set.
  FWithAnim = Param.ActType.Contains(awAnimate);
  Param.ActType.Exclude(awAnimate);
  Param.Layer = uint8_t(Param.Value2() & 0xFF);
  // A stored count is fitted to the stored points; a path that cannot
  // draw restarts at its first point.
  const int32_t stored = Param.ObjValue();
  // A record written by SaveToMStream has count 2, so it gives 0 here and takes the restart below.
  const int32_t count =
      stored >= 3 && FPolygon.size() >= 4 ? tracepath::FitCount(FPolygon, stored) : 0;
  if (count >= 3) {
    Param.SetObjValue(count);
    FBCenter = {};
    // Searched backwards because the last counted entry can be a break: in [break, A, B, break]
    // with count 4 the pen is B.
    for (int32_t i = count - 1; i >= 0; --i)
      if (!IsBreak(FPolygon[size_t(i)])) {
        FBCenter = FPolygon[size_t(i)];
        break;
      }
    return;
  }
  // Entry 0 of a reduced record is the pen. It has to be read before ResetAtPen writes a break
  // over it; the restarted path then has the pen as its start.
  FBCenter = !FPolygon.empty() && !IsBreak(FPolygon[0]) ? FPolygon[0] : TRealPoint{};
  FPolygon.resize(kOpenCapacity);
  ResetAtPen();
}

void TTracksEx::SaveToMStream(TMetaStream &aStream) {
  // A saved page keeps only where the pen is and where it started; the
  // shapes are page objects of their own.
  struct TKept {
    TTracksEx *self;
    std::vector<TRealPoint> path;
    int32_t count;
    uint8_t layer;
    // Restoring in a destructor brings back path, count and layer even if writing the record
    // throws.
    ~TKept() {
      self->FPolygon = std::move(path);
      self->Param.SetObjValue(count);
      self->Param.Layer = layer;
    }
  } kept{this, FPolygon, Param.ObjValue(), Param.Layer};
  // Taken before the polygon is replaced: a path from (10, 10) with the pen at (50, 60) is stored
  // as [(50, 60), (10, 10)].
  const TRealPoint start = FPolygon.size() > 1 ? FPolygon[1] : FBCenter;
  FPolygon = {FBCenter, start};
  Param.SetObjValue(2);
  Param.Layer = kStoredLayer;
  if (FWithAnim) Param.ActType.Include(awAnimate);
  TLeafObj::SaveToMStream(aStream);
}

// ---- TTracksExMake ----

void TTracksExMake::SetCenter() {
  auto *tracks = dynamic_cast<TTracksEx *>(FSelf);
  if (!tracks) return;
  const std::vector<TRealPoint> &path = tracks->Polygon();
  // The count is held to the array's size, so a count that is too large cannot read past the end.
  const size_t count = std::min(size_t(tracks->Count()), path.size());
  TRect bounds;
  bool any = false;
  TRealPoint first, last;
  for (size_t i = 0; i < count; ++i) {
    // A break is a marker and no position; in the bounds it would stretch them to a place the pen
    // never was.
    if (IsBreak(path[i])) continue;
    bounds = UnionRect(bounds, tracepath::PenDot(path[i], tracks->Param.Width));
    if (!any) first = path[i];
    last = path[i];
    any = true;
  }
  tracks->SetBoundsRect(bounds);
  // With no point the bounds are now empty, while the pen and the rotation centre keep their
  // values.
  if (!any) return;
  const TRealPoint pen = tracks->WithAnim() ? first : last;
  tracks->SetPenPos(pen);
  tracks->SetRCenter(pen);
}

// ---- TTracksExec ----

bool TTracksExec::Exec(TCircuit &aCircuit, TCommonObj *) {
  // The circuit comes in by reference, so the reset reaches the caller along with the answer
  // false.
  aCircuit.reset();
  return false;
}

void RegisterTracksExClasses(TObjClassList &aList) {
  aList.Add<TTracksEx>();
}

} // namespace lumora
