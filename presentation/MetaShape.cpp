/*
 * Keeps a traced or hand-drawn line as one array of points, in which break entries part the
 * strokes and Param.ObjValue counts the entries in use. The last counted entry is the live pen
 * point: recording overwrites it until the pen has gone far enough, then counts a new one, with a
 * break kept behind it. Entries past the count are spare, so moving, mirroring, hit testing and
 * the bounds stop at the count. Recording and the shape commands end in ReMake, and the maker
 * works the bounds out from the counted points at each Update.
 */
#include "presentation/MetaShape.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrabInfo.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "presentation/TracePath.h"

namespace lumora {

namespace {

using tracepath::IsBreak;
using tracepath::kBreak;

const QString kAddShape = QStringLiteral("図形追加");
const QString kUpdateShape = QStringLiteral("図形更新");
const QString kUndoShape = QStringLiteral("図形UNDO");
const QString kTraceStart = QStringLiteral("トレース開始");

// Half the width of the band a hit lies in.
constexpr double kHitBand = 5;

TObjInfo ShapeInfo(int32_t aIndex, const char16_t *aKind, TActType aAct) {
  TObjInfo info;
  info.IndexNo = aIndex;
  info.ClassName = QStringLiteral("図形");
  info.Name = QString::fromUtf16(aKind);
  info.FormType = {otNoThumb};
  info.ActType = aAct;
  info.Caption = info.Name;
  return info;
}

// The rectangle of arguments 2 to 5 (Left, Top, Right, Bottom); empty when
// they are not all given.
TRect ArgRect(const QVariantList &aArg) {
  if (aArg.size() < 5) return {};
  return {VarRecToInt(aArg[1]), VarRecToInt(aArg[2]), VarRecToInt(aArg[3]), VarRecToInt(aArg[4])};
}

// Whether p lies within aHalf of segment ab, between its ends.
bool InBand(TRealPoint p, TRealPoint a, TRealPoint b, double aHalf) {
  const double dx = b.rx - a.rx, dy = b.ry - a.ry;
  const double length = std::hypot(dx, dy);
  // A segment without length has no direction to divide by. PtInObj still reaches its end through
  // the distance to the joint.
  if (!(length > 1e-9)) return false;
  // The dot product gives the distance along the segment, the cross product the distance from its
  // line. With a (0, 0), b (10, 0) and p (4, 3), along is 4 and across is -3, so p lies in a band
  // of 5.
  const double along = ((p.rx - a.rx) * dx + (p.ry - a.ry) * dy) / length;
  const double across = ((p.rx - a.rx) * dy - (p.ry - a.ry) * dx) / length;
  return along >= 0 && along <= length && std::fabs(across) <= aHalf;
}

} // namespace

// ---- TMetaShape ----

TObjInfo TMetaShape::GetObjInfo() {
  return ShapeInfo(5300, kKindName, {atShow, atSelectable});
}

TObjParam TMetaShape::ZeroParam(const TObjInfo &aInfo) {
  TObjParam param;
  param.ObjName = aInfo.Name;
  param.ActType = aInfo.ActType;
  return param;
}

TMetaShape::TMetaShape(const TObjParam &aParam) : TDrawObj(aParam) {
  FPolygon = {kBreak, kBreak, kBreak};
  FVisible = true;
}

void TMetaShape::AfterConstruction() {
  TDrawObj::AfterConstruction();
  Param.ObjName = ObjInfo().Name;
}

void TMetaShape::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TShapeMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

int32_t TMetaShape::Count() const {
  return std::max(Param.ObjValue(), 0);
}

void TMetaShape::SetCount(int32_t aCount) {
  const int32_t count = std::max(aCount, 0);
  // The break sits at index count, so count + 1 entries are needed: a count of 4 uses indexes 0 to
  // 3 and writes index 4. The sum is taken in 64 bits so that the largest count cannot overflow.
  tracepath::GrowTo(FPolygon, int64_t(count) + 1);
  FPolygon[size_t(count)] = kBreak;
  Param.SetObjValue(count);
}

void TMetaShape::SetPath(std::span<const TRealPoint> aPath, int32_t aCount) {
  FPolygon.assign(aPath.begin(), aPath.end());
  // Three points with a count of 3 leave no entry for the closing break, so one is appended before
  // the count is fitted. A negative count appends nothing.
  if (aCount >= 0 && int64_t(aCount) >= int64_t(FPolygon.size())) FPolygon.push_back(kBreak);
  Param.SetObjValue(tracepath::FitCount(FPolygon, aCount));
}

void TMetaShape::AddPolygon(TRealPoint aPoint) {
  const int32_t count = Count();
  // Index count - 1 is written below, so an empty path has no pen point to replace.
  if (count < 1) return;
  // The test grows the array one entry before it must: a count of 3 in 4 entries already grows it
  // to 20, though index 3 would still take the break.
  if (int64_t(count) + 1 >= int64_t(FPolygon.size()))
    tracepath::GrowTo(FPolygon, int64_t(count) + 17);
  FPolygon[size_t(count) - 1] = aPoint;
  FPolygon[size_t(count)] = kBreak;
}

// A lone point is no stroke: {break, a, break} with a count of 2 answers False, {break, a, b,
// break} with a count of 3 answers True.
bool TMetaShape::HasStroke() const {
  const size_t count = std::min(size_t(Count()), FPolygon.size());
  for (size_t i = 1; i < count; ++i)
    if (!IsBreak(FPolygon[i - 1]) && !IsBreak(FPolygon[i])) return true;
  return false;
}

void TMetaShape::StartPath(TRealPoint aPoint) {
  // Grips that are already there are left alone; the grab block is set up anew only when their
  // number changes.
  if (Param.Grabs < 2) {
    Param.Grabs = 2;
    InitGrabInfo();
  }
  FPolygon = {kBreak, aPoint, kBreak};
  // The count takes in the leading break and aPoint, so aPoint is the pen point. The first Record
  // after this is measured against the break at index 0, not against aPoint.
  Param.SetObjValue(2);
  ReMake();
}

void TMetaShape::DrawPathTo(TRealPoint aPoint, TShiftState aShift) {
  Record(aPoint, aShift);
}

void TMetaShape::EndPath(TRealPoint aPoint) {
  const int32_t count = Count();
  if (count < 1) return;
  if (FPolygon[size_t(count) - 1] != aPoint) Record(aPoint, {});
  // Count is read again because Record may have raised it. The entry just past the count is
  // already a break, so one more count takes that break into the path, and PtInObj then leaves out
  // the break instead of the last point.
  SetCount(Count() + 1);
  ReMake();
}

bool TMetaShape::ICan(TActKind aTask) {
  if (aTask == awNoSave && !HasStroke()) return true;
  return TDrawObj::ICan(aTask);
}

void TMetaShape::AddPenDot(TRealPoint aPoint) {
  SetBoundsRect(UnionRect(BoundsRect(), tracepath::PenDot(aPoint, Param.Width)));
}

bool TMetaShape::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand == kAddShape) {
    SetBoundsRect(UnionRect(BoundsRect(), ArgRect(aArg)));
    // The count must rise before AddPolygon: from 4 it goes to 5 and the break lands at index 4.
    // The other way round it would overwrite the last recorded point at index 3.
    SetCount(Count() + 1);
    AddPolygon(kBreak);
    ReMake();
    return true;
  }
  if (aCommand == kUpdateShape) {
    SetBoundsRect(UnionRect(BoundsRect(), ArgRect(aArg)));
    ReMake();
    return true;
  }
  if (aCommand == kUndoShape) {
    ReMake();
    return true;
  }
  return false;
}

void TMetaShape::Move(TRealPoint aOffset, TObjList *, bool aRelative) {
  TRealPoint d = aOffset;
  if (!aRelative) {
    size_t first = 0, last = 0;
    if (!CountedEnds(first, last)) return;
    // Here aOffset is a place, not a distance: with the first point at (10, 10) and aOffset (25,
    // 10) the path moves by (15, 0).
    d = SubRealPoint(aOffset, FPolygon[first]);
  }
  if (std::fabs(d.rx) < 0.001 && std::fabs(d.ry) < 0.001) return;
  ShiftCounted(d);
  // TShapeMake leaves SetCenter empty, so the bounds do not follow here but at the maker's next
  // Update.
  if (FMaker) FMaker->SetCenter();
}

void TMetaShape::ShiftCounted(TRealPoint aOffset) {
  const size_t count = std::min(size_t(Count()), FPolygon.size());
  for (size_t i = 0; i < count; ++i)
    if (!IsBreak(FPolygon[i])) FPolygon[i] = AddRealPoint(FPolygon[i], aOffset);
}

// A lone point gives the same index for both ends. When False is returned, neither output has been
// written.
bool TMetaShape::CountedEnds(size_t &aFirst, size_t &aLast) const {
  const size_t count = std::min(size_t(Count()), FPolygon.size());
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    if (IsBreak(FPolygon[i])) continue;
    if (!any) aFirst = i;
    aLast = i;
    any = true;
  }
  return any;
}

// Unlike Record, this never raises the count, so repeated moves replace one and the same pen
// point.
void TMetaShape::Move(TRealPoint aLocate, TShiftState) {
  AddPolygon(aLocate);
  AddPenDot(aLocate);
  ReMake();
}

// Index count - 1 is the pen and count - 2 the last fixed point. With {break, A, B} and a count of
// 3, a step far from A makes the count 4, which fixes B and puts the pen at index 3; a nearer step
// keeps the count at 3 and overwrites B.
void TMetaShape::Record(TRealPoint aLocate, TShiftState aShift) {
  int32_t count = Count();
  // A counted step writes the point at index count and the break at count + 1, so room for both is
  // made before the count is decided.
  if (int64_t(count) + 2 >= int64_t(FPolygon.size()))
    tracepath::GrowTo(FPolygon, int64_t(count) + 50);
  bool counts = true;
  // Below a count of 2 there is no entry at count - 2 to measure from, so the step counts. This
  // also lifts a count of 0 to 1, which keeps index count - 1 valid below.
  if (!aShift.Contains(ssMiddle) && count > 1)
    counts = tracepath::FarEnough(aLocate, FPolygon[size_t(count) - 2], tracepath::Zoom(*this));
  if (counts) ++count;
  Param.SetObjValue(count);
  FPolygon[size_t(count) - 1] = aLocate;
  FPolygon[size_t(count)] = kBreak;
  AddPenDot(aLocate);
  ReMake();
}

void TMetaShape::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  tracepath::DrawPath(aCanvas, aPolygon, Count(), Param.LineColor,
                      Round(Param.Width * tracepath::Zoom(*this)));
}

std::vector<TRealPoint> TMetaShape::CountedPoints(int32_t aCount) const {
  std::vector<TRealPoint> kept;
  // PtInObj passes -1 for an empty path. Without the lower limit the cast to size_t would make
  // that a huge number and take in the whole array.
  const size_t count = std::min(size_t(std::max(aCount, 0)), FPolygon.size());
  kept.reserve(count);
  for (size_t i = 0; i < count; ++i)
    if (!IsBreak(FPolygon[i])) kept.push_back(FPolygon[i]);
  return kept;
}

bool TMetaShape::PtInObj(TPoint pPoint) {
  // The last counted point is where the pen is now: it takes no part.
  const std::vector<TRealPoint> kept = CountedPoints(Count() - 1);
  if (kept.size() < 2) return false;
  const TRect box = RealPointsBounds(kept);
  const int w = Param.Width;
  // Box and band must both hold. The sums are 64 bits wide so that a coordinate near the int limit
  // does not wrap.
  if (pPoint.X < int64_t(box.Left) - w || pPoint.X > int64_t(box.Right) + w ||
      pPoint.Y < int64_t(box.Top) - w || pPoint.Y > int64_t(box.Bottom) + w)
    return false;
  const TRealPoint p{double(pPoint.X), double(pPoint.Y)};
  for (size_t i = 0; i + 1 < kept.size(); ++i) {
    if (InBand(p, kept[i], kept[i + 1], kHitBand)) return true;
    // The joint to the next segment.
    if (RealDistance(p, kept[i + 1]) <= kHitBand) return true;
  }
  return false;
}

TCommonObj *TMetaShape::Search(TRealPoint aPos, TSearch aKind) {
  if (SkipSearch(aKind)) return nullptr;
  const TPoint at = RealPointToPoint(aPos);
  // This cheap test on the bounds spares most searches the walk over the points.
  const TRect area = InflateRect(BoundsRect(), 9);
  const bool inside =
      at.X >= area.Left && at.X <= area.Right && at.Y >= area.Top && at.Y <= area.Bottom;
  return inside && PtInObj(at) ? this : nullptr;
}

void TMetaShape::PolygonToGrab(std::span<TRealPoint> aGrab) {
  size_t first = 0, last = 0;
  if (Param.Grabs < 2 || aGrab.size() < 2 || !CountedEnds(first, last)) return;
  aGrab[0] = FPolygon[first];
  aGrab[1] = FPolygon[last];
}

void TMetaShape::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  size_t first = 0, last = 0;
  if (Param.Grabs < 2 || aGrab.size() < 2 || !CountedEnds(first, last)) return;
  const TRealPoint d = SubRealPoint(aGrab[0], FPolygon[first]);
  const TRealPoint e = SubRealPoint(aGrab[1], FPolygon[last]);
  // Equal offsets mean the whole shape was dragged: ends going from (0, 0) and (20, 0) to (5, 5)
  // and (25, 5) both give (5, 5), and the points between must follow.
  if (std::fabs(d.rx - e.rx) < 1e-6 && std::fabs(d.ry - e.ry) < 1e-6) {
    ShiftCounted(d);
    return;
  }
  // With a single point both indexes are the same and the second assignment stands.
  FPolygon[first] = aGrab[0];
  FPolygon[last] = aGrab[1];
}

bool TMetaShape::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &) {
  return pNo >= 0 && pNo < 2 && size_t(pNo) < pRect.size();
}

TGrabRect TMetaShape::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect grabs = pDragRect;
  if (pNo >= 0 && size_t(pNo) < grabs.size())
    grabs[size_t(pNo)] =
        AddRealPoint(grabs[size_t(pNo)], TRealPoint{double(pOffset.X), double(pOffset.Y)});
  return grabs;
}

void TMetaShape::ReadPayload(TMetaStream &aStream) {
  // The points come before the grab block in the stream, so the two reads must keep this order.
  // Param must already hold the stored count, which is fitted once the array is known.
  FPolygon = tracepath::ReadPath(aStream);
  if (!FGrabInfo) FGrabInfo = NewGrabInfo();
  FGrabInfo->LoadFromStream(aStream);
  Param.SetObjValue(tracepath::FitCount(FPolygon, Param.ObjValue()));
}

// The first pass finds the extent, the second reflects each value within it: 10, 14 and 30 have
// the sum 40 and become 30, 26 and 10. The extent stays the same, so the shape turns in place.
void TMetaShape::MirrorCounted(bool aX) {
  const int32_t count = std::min<int64_t>(Count(), int64_t(FPolygon.size()));
  double low = 0, high = 0;
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    const TRealPoint &p = FPolygon[size_t(i)];
    if (IsBreak(p)) continue;
    const double v = aX ? p.rx : p.ry;
    low = any ? std::min(low, v) : v;
    high = any ? std::max(high, v) : v;
    any = true;
  }
  if (!any) return;
  for (int32_t i = 0; i < count; ++i) {
    TRealPoint &p = FPolygon[size_t(i)];
    if (IsBreak(p)) continue;
    double &v = aX ? p.rx : p.ry;
    v = low + high - v;
  }
}

void TMetaShape::ReverseObj() {
  TTransform t = Param.Transform();
  // Flag and points change together, so a second call brings both back.
  if (t.Contains(tfLineSym))
    t.Exclude(tfLineSym);
  else
    t.Include(tfLineSym);
  Param.SetTransform(t);
  MirrorCounted(true);
}

void TMetaShape::TurnUpside() {
  TTransform t = Param.Transform();
  if (t.Contains(tfUpend))
    t.Exclude(tfUpend);
  else
    t.Include(tfUpend);
  Param.SetTransform(t);
  MirrorCounted(false);
}

// ---- TAnimShape ----

TObjInfo TAnimShape::GetObjInfo() {
  return ShapeInfo(5301, kKindName, {atShow});
}

// ---- TFreeShape ----

TObjInfo TFreeShape::GetObjInfo() {
  return ShapeInfo(5302, kKindName, {atShow, atSelectable});
}

bool TFreeShape::Data(const QString &aCommand, const QVariantList &aArg) {
  // Record counts the points of this shape as they arrive, so the command has nothing to add.
  if (aCommand == kAddShape) return true;
  if (aCommand == kTraceStart) {
    // From a count of 5 this makes 6, which takes in the break Record left at index 5. Below 2
    // there is no stroke to close.
    if (Count() > 1) SetCount(Count() + 1);
    return false;
  }
  return TMetaShape::Data(aCommand, aArg);
}

void TFreeShape::Move(TRealPoint aLocate, TShiftState aShift) {
  Record(aLocate, aShift);
}

// ---- TPenShape ----

TObjInfo TPenShape::GetObjInfo() {
  // Free, pen and tray shapes share index 5302; the kind name tells them apart.
  return ShapeInfo(5302, kKindName, {atShow});
}

void TPenShape::Move(TRealPoint aLocate, TShiftState aShift) {
  Record(aLocate, aShift);
}

// ---- TTRayShape ----

TObjInfo TTRayShape::GetObjInfo() {
  return ShapeInfo(5302, kKindName, {atShow, atSelectable});
}

// ---- TShapeMake ----

void TShapeMake::SetBounds() {
  auto *shape = dynamic_cast<TMetaShape *>(FSelf);
  const std::vector<TRealPoint> &points = FSelf->Polygon();
  // The count belongs to TMetaShape; for any other owner the whole polygon is measured.
  const size_t count = shape ? std::min(size_t(shape->Count()), points.size()) : points.size();
  int64_t left = INT_MAX, top = INT_MAX, right = 0, bottom = 0;
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    if (IsBreak(points[i])) continue;
    const TPoint p = RealPointToPoint(points[i]);
    left = std::min<int64_t>(left, p.X);
    top = std::min<int64_t>(top, p.Y);
    right = std::max<int64_t>(right, p.X);
    bottom = std::max<int64_t>(bottom, p.Y);
    any = true;
  }
  // Without a point the starting INT_MAX values would end up in the bounds.
  if (!any) {
    FSelf->SetBoundsRect({});
    return;
  }
  // Right and bottom one further, as every maker's bounds: they exclude
  // their last column and row.
  const int grow = Round(FSelf->Param.Width * tracepath::Zoom(*FSelf) / 2);
  FSelf->SetBoundsRect(
      InflateRect({int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)}, grow, 1));
}

void TShapeMake::Update() {
  // The bounds are set first so that the inherited Update works with those of the present points.
  SetBounds();
  TDrawMake::Update();
}

void RegisterShapeClasses(TObjClassList &aList) {
  aList.Add<TAnimShape>();
  aList.Add<TFreeShape>();
  aList.Add<TPenShape>();
  aList.Add<TTRayShape>();
}

} // namespace lumora
