/*
 * Draws, hit-tests, reshapes and loads the open figures made of straight segments. A figure's
 * points live in FPolygon, and Param.Grabs together with the grab record has to agree with their
 * number once the figure is complete. During a drag CheckForm judges an offset and FormatGrab
 * returns moved copies of the grab points; neither writes to FPolygon. Data and the pen lines'
 * Move do write to it, and then call the maker, if there is one, so that centre and bounds follow.
 * While a polyline or arrow is being created, ActiveGrab records the grab in progress, which the
 * drag image or FormatGrab reads back.
 */
#include "figures/Lines.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/Utilities.h"
#include "figures/FigureClasses.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

// Hits and shape rules of the open figures are this many pixels wide.
constexpr double kNear = 5;

// The catalogue record of an open figure: no surface, a line to snap along.
TObjInfo LineInfo(int32_t aIndex, const char16_t *aKind, const QString &aCaption,
                  const QString &aHint, const QString &aIcon, int64_t aOrigin64) {
  TObjInfo info = FigureInfo(aIndex, QString::fromUtf16(aKind), aCaption, aHint, aIcon, aOrigin64);
  // This replaces the whole set that FigureInfo returned, so a kind that wants more flags has to
  // list otAtLine again, as TStraightEx does.
  info.FormType = {otAtLine};
  return info;
}

// The record a new open figure starts from: no face.
TObjParam LineParam(const char16_t *aKind, int32_t aGrabs) {
  TObjParam param = FigureParam(QString::fromUtf16(aKind), aGrabs);
  param.FaceColor = clNone;
  param.Coating = false;
  return param;
}

// The point aDistance from aFrom towards aTo; aFrom when they coincide.
TRealPoint Towards(TRealPoint aFrom, TRealPoint aTo, double aDistance) {
  // The result is not limited to the stretch between the points: a distance beyond aTo runs on
  // past it, which TStraight::Data uses to lengthen a line. From (0, 0) towards (96, 0), 32 gives
  // (32, 0) and 120 gives (120, 0).
  const double d = RealDistance(aFrom, aTo);
  // Written as a negation so that a NaN distance also ends here instead of spreading into the
  // coordinates.
  if (!(d > 0)) return aFrom;
  return {aFrom.rx + (aTo.rx - aFrom.rx) * aDistance / d,
          aFrom.ry + (aTo.ry - aFrom.ry) * aDistance / d};
}

// A bearing brought into 0 .. 2pi.
double LineBearing(TRealPoint aFrom, TRealPoint aTo) {
  double a = RealPointAngle(aFrom, aTo);
  // fmod keeps the sign of its first operand, so a negative bearing stays negative but above -2pi,
  // and one added turn is enough: -pi/2 becomes 3pi/2.
  a = std::fmod(a, 2 * kPi);
  return a < 0 ? a + 2 * kPi : a;
}

// Gives texts such as "A line of 1 points". It does not return, so callers may index the polygon
// freely after their size check.
void ThrowShort(const char *aWhat, size_t aPoints) {
  throw EReadError(QStringLiteral("%1 of %2 points").arg(QLatin1String(aWhat)).arg(aPoints));
}

} // namespace

// ---- TCustomStraight ----

TCustomStraight::TCustomStraight(const TObjParam &aParam) : TDrawObj(aParam) {
  Param = aParam;
  static const std::vector<TRealPoint> kDefault{{0, 0}, {96, 0}};
  // Derived constructors rely on this shape being in place: TStraightEx reads point 0 and writes
  // point 1 straight away.
  SetPolygon(kDefault);
  FVisible = true;
}

void TCustomStraight::CreateMode(TSysMode aMode) {
  // The object owns both helpers, and they hold a plain pointer back to it. A second call replaces
  // the maker; outside smExec the executor is left as it was.
  FMaker = std::make_unique<TStraightMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TCustomStraight::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 2) return;
  PrepareCanvas(aCanvas);
  const std::array<TPoint, 2> points{RealPointToPoint(aPolygon[0]), RealPointToPoint(aPolygon[1])};
  aCanvas.Polyline(points);
}

bool TCustomStraight::PtinSelf(TRealPoint aPos, TSearch aKind) {
  if (SkipSearch(aKind) || FPolygon.size() < 2) return false;
  // The reach grows with the line: 3 wide gives 8, 10 wide gives 15.
  return PtNearRealLine(RealLine(FPolygon[0], FPolygon[1]), aPos, Param.Width + kNear);
}

void TCustomStraight::ReadPayload(TMetaStream &aStream) {
  TDrawObj::ReadPayload(aStream);
  if (FPolygon.size() < 2) ThrowShort("A line", FPolygon.size());
  // After the check above this can only drop points, so no invented point enters the line.
  FPolygon.resize(2);
  // The stored parameters may carry another count, so the grab count and the grab record, where
  // one exists, are brought back to the two points kept.
  Param.Grabs = 2;
  if (FGrabInfo && FGrabInfo->Count() != 2) FGrabInfo->SetCount(2);
}

TCommonObj *TCustomStraight::Search(TRealPoint aPos, TSearch aKind) {
  return PtinSelf(aPos, aKind) ? this : nullptr;
}

int TCustomStraight::OppositeGrab(int pGrab) {
  return pGrab == 0 ? 1 : pGrab == 1 ? 0 : -1;
}

int TCustomStraight::CreateAnchorGrab() {
  return 1;
}

bool TCustomStraight::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  // At least two points are needed even for a valid pNo, because the opposite end is read below.
  if (pNo < 0 || size_t(pNo) >= pRect.size() || pRect.size() < 2) return false;
  const TRealPoint m = AddRealPoint(pRect[size_t(pNo)], PointToRealPoint(pOffset));
  if (!InPageRange(m)) return false;
  // A wide line may shrink to nothing, but it has passed the page check first. For a thinner one
  // the limit counts: with ends at (0, 0) and (96, 0), moving grab 1 by -91 leaves 5 and passes,
  // while -92 leaves 4 and is refused.
  if (Param.Width >= 5) return true;
  // Grabs other than 0 are measured against point 0, including the surplus point held during
  // creation.
  const TRealPoint other = pRect[pNo == 0 ? 1 : 0];
  return RealDistance(m, other) >= kMinLength;
}

TGrabRect TCustomStraight::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  // Works on a copy and applies no limits, since those belong to CheckForm. A grab number out of
  // range gives the points back unchanged.
  TGrabRect r = pDragRect;
  if (pNo >= 0 && size_t(pNo) < r.size())
    r[size_t(pNo)] = AddRealPoint(r[size_t(pNo)], PointToRealPoint(pOffset));
  return r;
}

int TCustomStraight::AnchorGrab(int pGrab) {
  return OppositeGrab(pGrab);
}

void TCustomStraight::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  // The min is needed because first() must not be asked for more elements than the span holds.
  TDrawObj::GrabToPolygon(aGrab.first(std::min(aGrab.size(), size_t(2))));
}

int TCustomStraight::MinGrabs() {
  Param.Grabs = 2;
  return 2;
}

// ---- TStraightMake ----

void TStraightMake::SetCenter() {
  // Bounds come first, so they are renewed even when the owner has too few points and the centres
  // stay as they were.
  SetBounds();
  auto *owner = dynamic_cast<TDrawObj *>(FSelf);
  if (!owner || owner->Polygon().size() < 2) return;
  const TRealPoint middle = MidRealPoint(owner->Polygon()[0], owner->Polygon()[1]);
  owner->SetBCenter(middle);
  owner->SetRCenter(middle);
}

// ---- TStraight ----

TObjInfo TStraight::GetObjInfo() {
  return LineInfo(210, kKindName, QStringLiteral("直線"), QStringLiteral("直線をかく"),
                  QStringLiteral("fig_straight.jpg"), 2);
}

TObjParam TStraight::DefaultParam() {
  return LineParam(kKindName, 2);
}

TStraight::TStraight(const TObjParam &aParam) : TCustomStraight(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
}

void TStraight::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 2) return;
  const TPoint a = RealPointToPoint(aRect[0]);
  const TPoint b = RealPointToPoint(aRect[1]);
  const std::array<TPoint, 3> there_and_back{a, b, a};
  aCanvas.Polyline(there_and_back);
}

void TStraight::HideDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  // Erasing is a second drawing, so aRect must hold the same points as the image on screen.
  DrawDragImage(aCanvas, aRect);
}

bool TStraight::Data(const QString &aCommand, const QVariantList &aArg) {
  if (!IsValueCommand(aCommand)) return TCustomStraight::Data(aCommand, aArg);
  if (aArg.size() < 2 || FPolygon.size() < 2) return false;
  const int32_t target = VarRecToInt(aArg[1]);
  if (target < 1) return false;
  const double length = RealDistance(FPolygon[0], FPolygon[1]);
  // A line of no length has no direction to grow along.
  if (!(length > 0) || !std::isfinite(length)) return false;
  // The start stays put and the end slides along the present direction. At 4 pixels per
  // millimetre, a target of 30 sets the end of a line from (0, 0) to (96, 0) at (120, 0).
  const TRealPoint end = Towards(FPolygon[0], FPolygon[1], target * GetPixelsPerMM());
  // Tested before the polygon is written, so a refused value leaves the line as it was.
  if (!InPageRange(end)) return false;
  FPolygon[1] = end;
  if (FMaker) FMaker->Refresh();
  return true;
}

bool TStraight::Value(const QString &aCommand, QVariantList &aArg) {
  if (!IsValueCommand(aCommand)) return TCustomStraight::Value(aCommand, aArg);
  const double length = FPolygon.size() < 2 ? 0 : RealDistance(FPolygon[0], FPolygon[1]);
  // The list is replaced by one value, whereas Data expects its value at index 1. A length of 96
  // at 4 pixels per millimetre and zoom 2 reports 12. A polygon without two points reports 0.
  aArg = {QVariant(qint64(Round(length / GetPixelsPerMM() / ZoomOf(*this))))};
  return true;
}

// ---- TStraightEx ----

TObjInfo TStraightEx::GetObjInfo() {
  TObjInfo info = LineInfo(210, kKindName, {}, {}, {}, 2);
  info.FormType = {otAtLine, otNoThumb};
  info.ActType = {atShow, atDrag, atSize, atRotate};
  return info;
}

TObjParam TStraightEx::DefaultParam() {
  TObjParam param = LineParam(kKindName, 2);
  param.ActType = {atShow, atDrag};
  return param;
}

TStraightEx::TStraightEx(const TObjParam &aParam) : TCustomStraight(aParam) {
  // Collapses the default line on to its start, ready to be drawn out by relative moves.
  // Param.ObjName stays as aParam gave it, and Move picks its behaviour from that name.
  FPolygon[1] = FPolygon[0];
}

void TStraightEx::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  // The name decides, not the class, so renaming the object is enough to change how it moves.
  if (Param.ObjName == QStringView(TStraight::kKindName)) {
    TCustomStraight::Move(aOffset, aVList, aRelative);
    return;
  }
  if (FPolygon.size() < 2) FPolygon.resize(2);
  // An absolute move to (10, 10) followed by two relative moves of (5, 0) leaves point 0 at (10,
  // 10) and the end at (20, 10).
  if (aRelative) {
    FPolygon[1] = AddRealPoint(FPolygon[1], aOffset);
  } else {
    FPolygon[0] = FPolygon[1] = aOffset;
  }
  // This branch bypasses the inherited Move, so centre and bounds have to be renewed here.
  if (FMaker) FMaker->SetCenter();
}

void TStraightEx::Move(TRealPoint aOffset) {
  // The call names the base class on purpose: going through the override above would shift the end
  // alone while the object still has its pen name.
  TCustomStraight::Move(aOffset, nullptr, true);
}

// ---- TMultiLine ----

TObjInfo TMultiLine::GetObjInfo() {
  TObjInfo info = LineInfo(220, kKindName, QStringLiteral("折れ線"), QStringLiteral("折れ線をかく"),
                           QStringLiteral("fig_turn.jpg"), 0);
  info.ActType = {atShow, atDrag, atSize, atRotate};
  return info;
}

TObjParam TMultiLine::DefaultParam() {
  return LineParam(kKindName, 8);
}

TMultiLine::TMultiLine(const TObjParam &aParam) : TPolyObj(aParam) {
  Param = aParam;
  Param.ObjName = QString::fromUtf16(kKindName);
  static const std::vector<TRealPoint> kZigzag{{0, 0},  {14, 14}, {28, 0}, {42, 14},
                                               {56, 0}, {70, 14}, {84, 0}, {98, 14}};
  // Taken from the default shape and not from aParam, so that count and points agree whatever
  // aParam carried.
  Param.Grabs = int32_t(kZigzag.size());
  SetPolygon(kZigzag);
  FVisible = true;
}

// With ActiveGrabNo at 2 the first three points are drawn, or fewer if aRect is shorter; at -1 the
// whole of aRect is.
void TMultiLine::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  // While drawn out, the drag holds the points of the first shape beyond
  // the one that follows the mouse: they are not the polyline's.
  const size_t n =
      ActiveGrabNo >= 1 ? std::min(size_t(ActiveGrabNo + 1), aRect.size()) : aRect.size();
  if (n < 2) return;
  aCanvas.Pen().SetWidth(2);
  aCanvas.Polyline(RoundedPoints(std::span<const TRealPoint>(aRect).first(n)));
}

void TMultiLine::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 2) return;
  PrepareCanvas(aCanvas);
  aCanvas.Polyline(RoundedPoints(aPolygon));
}

bool TMultiLine::Data(const QString &aCommand, const QVariantList &aArg) {
  if (!IsValueCommand(aCommand)) return TPolyObj::Data(aCommand, aArg);
  if (aArg.size() < 2) return false;
  // Fractions of a millimetre are accepted here, unlike the whole number a straight line takes.
  const double target = VarRecToFloat(aArg[1]);
  if (!(target > 0)) return false;
  const double ppmm = GetPixelsPerMM();
  const double length = PolylineLength(FPolygon) / ppmm;
  // All points in one place: no length to scale from.
  if (!(length > 0) || !std::isfinite(length)) return false;
  const double rate = target / length;
  // All points are tried before one is moved, so the scaling happens completely or not at all.
  // Going from 50 to 100 millimetres gives a rate of 2, and a point 30 to the right of FBCenter
  // would land 60 to the right.
  for (const TRealPoint &p : FPolygon)
    if (!InPageRange(
            {FBCenter.rx + rate * (p.rx - FBCenter.rx), FBCenter.ry + rate * (p.ry - FBCenter.ry)}))
      return false;
  Scaling(rate, FBCenter);
  if (FMaker) FMaker->Refresh();
  return true;
}

bool TMultiLine::Value(const QString &aCommand, QVariantList &aArg) {
  if (!IsValueCommand(aCommand)) return TPolyObj::Value(aCommand, aArg);
  aArg = {QVariant(qint64(Round(PolylineLength(FPolygon) / GetPixelsPerMM())))};
  return true;
}

void TMultiLine::ReadPayload(TMetaStream &aStream) {
  // The base call has to come first, since it fills the polygon that the check and the count below
  // read.
  TPolyObj::ReadPayload(aStream);
  if (FPolygon.size() < 2) ThrowShort("A polyline", FPolygon.size());
  // Every rule reads one grab per point: the stored polygon decides.
  Param.Grabs = int32_t(FPolygon.size());
  if (FGrabInfo && FGrabInfo->Count() != Param.Grabs) FGrabInfo->SetCount(Param.Grabs);
}

int TMultiLine::OppositeGrab(int pGrab) {
  const int n = Param.Grabs;
  if (pGrab < 0 || pGrab >= n) return -1;
  return pGrab == 0 ? n - 1 : 0;
}

int TMultiLine::CreateAnchorGrab() {
  return -1;
}

bool TMultiLine::PtInObj(TPoint pPoint) {
  if (FPolygon.size() < 2) return false;
  const std::vector<TPoint> points = RoundedPoints(FPolygon);
  // A quick rejection before the segments are tested. The bounds are widened by 5 on each side
  // because those of a level or upright polyline are almost flat and would refuse points just
  // beside it.
  const TRect b = PointsBounds(points);
  const int g = int(kNear);
  if (!TRect{b.Left - g, b.Top - g, b.Right + g, b.Bottom + g}.Contains(pPoint)) return false;
  return PtNearPolyline(points, pPoint);
}

bool TMultiLine::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  // Every grab point counts: while the polyline is drawn out the drag holds
  // one point more than Param.Grabs.
  if (pNo < 0 || size_t(pNo) >= pRect.size()) return false;
  std::vector<TRealPoint> moved(pRect.begin(), pRect.end());
  moved[size_t(pNo)] = AddRealPoint(moved[size_t(pNo)], PointToRealPoint(pOffset));
  if (!InPageRange(moved[size_t(pNo)])) return false;
  // The whole moved shape is measured, not the distance between neighbours, so two points may
  // coincide as long as the others spread far enough. The limit is strict: bounds of 6 by 8 have a
  // diagonal of exactly 10 and are refused.
  const TRect b = RealPointsBounds(moved);
  return std::hypot(double(b.Right - b.Left), double(b.Bottom - b.Top)) > kMinDiagonal;
}

TGrabRect TMultiLine::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect r = pDragRect;
  if (pNo >= 0 && size_t(pNo) < r.size())
    r[size_t(pNo)] = AddRealPoint(r[size_t(pNo)], PointToRealPoint(pOffset));
  return r;
}

int TMultiLine::AnchorGrab(int pGrab) {
  return pGrab <= 0 ? 0 : pGrab - 1;
}

int TMultiLine::ActiveGrab(int pSequence) {
  // More than an answer to the caller: DrawDragImage reads this value to decide how many points to
  // show.
  ActiveGrabNo = pSequence + 1;
  return ActiveGrabNo;
}

bool TMultiLine::DelPoint(int pNo) {
  // Two points are the least a polyline can have, so removal needs at least three. The number is
  // checked against both the count and the polygon, as the two are separate values.
  if (pNo < 0 || pNo >= Param.Grabs || Param.Grabs < 3 || size_t(pNo) >= FPolygon.size())
    return false;
  FPolygon.erase(FPolygon.begin() + pNo);
  Param.Grabs -= 1;
  // Polygon and count are made equal before the grab record is set up again. Removing point 3 of 8
  // leaves 7 of both, and the later points move down one number.
  FPolygon.resize(size_t(Param.Grabs));
  InitGrabInfo();
  return true;
}

int TMultiLine::MinGrabs() {
  Param.Grabs = 2;
  return 2;
}

bool TMultiLine::IsCreateEnd_(int pSequence, std::span<TRealPoint>, TPoint) {
  Param.Grabs = pSequence + 1;
  InitGrabInfo();
  return false;
}

bool TMultiLine::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                             TPoint pNew) {
  const bool ends = TPolyObj::IsCreateEnd(pButton, pSequence, pRect, pNew);
  // Without this reset the drag image would stay cut off at the last placed point when the
  // finished polyline is reshaped.
  if (ends) ActiveGrabNo = -1;
  return ends;
}

// ---- TMultiLineEx ----

TObjInfo TMultiLineEx::GetObjInfo() {
  TObjInfo info = LineInfo(-1, kKindName, {}, {}, {}, 0);
  info.ActType = {atShow, atDrag};
  return info;
}

TObjParam TMultiLineEx::DefaultParam() {
  return LineParam(kKindName, 8);
}

TMultiLineEx::TMultiLineEx(const TObjParam &aParam) : TMultiLine(aParam) {
  // Replaces the name the TMultiLine constructor has just set; otherwise Move would treat the new
  // object as an ordinary polyline.
  Param.ObjName = QString::fromUtf16(kKindName);
  // Copied out first, because assign must not be given a reference to an element of the vector it
  // overwrites.
  const TRealPoint first = FPolygon.front();
  FPolygon.assign(2, first);
  Param.Grabs = 2;
  Param.ActType = GetObjInfo().ActType;
  InitGrabInfo();
}

void TMultiLineEx::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  if (Param.ObjName == QStringView(TMultiLine::kKindName)) {
    TMultiLine::Move(aOffset, aVList, aRelative);
    return;
  }
  if (FPolygon.size() < 2) FPolygon.resize(2);
  // From four points on, an absolute offset is also added to the last point. With three points an
  // absolute move sets points 0 and 1 and leaves point 2 alone.
  if (aRelative || FPolygon.size() > 3) {
    FPolygon.back() = AddRealPoint(FPolygon.back(), aOffset);
  } else {
    FPolygon[0] = FPolygon[1] = aOffset;
  }
  if (FMaker) FMaker->SetCenter();
}

void TMultiLineEx::Move(TRealPoint aOffset) {
  // Names the base class so that the override above, which may move just the last point, is not
  // entered.
  TMultiLine::Move(aOffset, nullptr, true);
}

bool TMultiLineEx::IsCreateEnd(TMouseButton, int, std::span<TRealPoint>, TPoint) {
  InitGrabInfo();
  return true;
}

// ---- TkArrow ----

TObjInfo TkArrow::GetObjInfo() {
  return LineInfo(750, kKindName, QStringLiteral("矢印"), QStringLiteral("矢印をかく"),
                  QStringLiteral("tool_arrow1.jpg"), 0);
}

TObjParam TkArrow::DefaultParam() {
  TObjParam param = LineParam(kKindName, kGrabCount);
  param.LineColor = 0x800000;
  return param;
}

TkArrow::TkArrow(const TObjParam &aParam) : TDrawObj(aParam) {
  Param = aParam;
  Param.ObjName = QString::fromUtf16(kKindName);
  // In grab order: tip, head base, bend, tail end. The head is 32 long, the length FormatGrab
  // gives a new arrow that has room for it.
  static const std::vector<TRealPoint> kDefault{{0, 0}, {32, 0}, {60, 0}, {80, -20}};
  SetPolygon(kDefault);
  FVisible = true;
}

void TkArrow::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TArrowMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TArrowExe>(this);
}

std::array<TPoint, 3> TkArrow::HeadPoints(std::span<const TRealPoint> aP, int aWidth) {
  // The head's length is not stored anywhere; it is the distance from tip to head base, which is
  // why edits of the tip have to carry point 1 along.
  const int32_t length = RoundReal(RealDistance(aP[0], aP[1]));
  // Thin lines gain 1 per unit of width, wider ones 1 per five units, as the division is between
  // integers: widths 1 and 4 give 15 and 18, widths 5, 9 and 10 give 20, 20 and 21.
  const double angle = aWidth < 5 ? aWidth + 14 : aWidth / 5 + 19;
  const TLine shaft = MakeLine(RealPointToPoint(aP[2]), RealPointToPoint(aP[0]));
  return ArrowHeadPoints(shaft, length, angle);
}

namespace {

// The head filled, then the shaft from the middle of the barbs through the
// head base and the bend to the tail end.
void DrawArrow(TCanvas &aCanvas, std::span<const TRealPoint> aP, int aWidth) {
  const std::array<TPoint, 3> head = TkArrow::HeadPoints(aP, aWidth);
  aCanvas.Polygon(head);
  // Starting at the back of the head and not at the tip keeps a wide shaft from blunting the
  // point.
  const TRealPoint back = MidRealPoint(PointToRealPoint(head[0]), PointToRealPoint(head[2]));
  const std::array<TPoint, 4> shaft{RealPointToPoint(back), RealPointToPoint(aP[1]),
                                    RealPointToPoint(aP[2]), RealPointToPoint(aP[3])};
  aCanvas.Polyline(shaft);
}

} // namespace

void TkArrow::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < size_t(kGrabCount)) return;
  // The pen is 2 wide, but the head is still shaped for Param.Width, so the preview shows the
  // barbs where the finished arrow has them.
  aCanvas.Pen().SetWidth(2);
  DrawArrow(aCanvas, aRect, Param.Width);
}

void TkArrow::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < size_t(kGrabCount)) return;
  PrepareCanvas(aCanvas);
  aCanvas.Brush().SetStyle(bsSolid);
  // The head takes the line's colour, so this has to follow PrepareCanvas, which sets the canvas
  // up for the figure.
  aCanvas.Brush().SetColor(aCanvas.Pen().Color());
  DrawArrow(aCanvas, aPolygon, Param.Width);
}

bool TkArrow::Data(const QString &aCommand, const QVariantList &aArg) {
  if (!IsValueCommand(aCommand)) return TDrawObj::Data(aCommand, aArg);
  if (aArg.size() < 2 || FPolygon.size() < size_t(kGrabCount)) return false;
  const int32_t degrees = VarRecToInt(aArg[1]);
  const TRealPoint bend = FPolygon[2];
  const double e = LineBearing(bend, FPolygon[3]);
  const double h = LineBearing(bend, FPolygon[0]);
  // The turn that makes tail bearing minus tip bearing equal the wanted angle. With the tail at
  // 315 degrees, the tip at 180 and 90 wanted, it is 45: the tip goes to 225, and 315 - 225 = 90.
  double m = e - h - degrees * kPi / 180;
  m = std::fmod(m, 2 * kPi);
  if (m < 0) m += 2 * kPi;
  // Tip and head base turn by the same amount about the same point, which keeps the head's length
  // and leaves it on the shaft.
  FPolygon[0] = RotateRealPoint(FPolygon[0], bend, m);
  FPolygon[1] = RotateRealPoint(FPolygon[1], bend, m);
  if (FMaker) FMaker->Refresh();
  return true;
}

bool TkArrow::Value(const QString &aCommand, QVariantList &aArg) {
  if (!IsValueCommand(aCommand)) return TDrawObj::Value(aCommand, aArg);
  // An arrow without its four points reports 0 and still counts as answered.
  double degrees = 0;
  if (FPolygon.size() >= size_t(kGrabCount))
    degrees = AngleBetweenRays(FPolygon[2], FPolygon[3], FPolygon[0]) * 180 / kPi;
  aArg = {QVariant(qint64(Round(degrees)))};
  return true;
}

void TkArrow::ReadPayload(TMetaStream &aStream) {
  TDrawObj::ReadPayload(aStream);
  if (FPolygon.size() < size_t(kGrabCount)) ThrowShort("An arrow", FPolygon.size());
  FPolygon.resize(kGrabCount);
  Param.Grabs = kGrabCount;
  if (FGrabInfo && FGrabInfo->Count() != kGrabCount) FGrabInfo->SetCount(kGrabCount);
}

int TkArrow::OppositeGrab(int pGrab) {
  static constexpr std::array<int, kGrabCount> kOpposite{2, 2, 0, 0};
  return pGrab >= 0 && pGrab < kGrabCount ? kOpposite[size_t(pGrab)] : -1;
}

int TkArrow::CreateAnchorGrab() {
  return 3;
}

bool TkArrow::PtInObj(TPoint pPoint) {
  if (!TDrawObj::PtInObj(pPoint) || FPolygon.size() < size_t(kGrabCount)) return false;
  const TRealPoint p = PointToRealPoint(pPoint);
  // The line width affects the hit test through the position of the barbs; the reach itself stays
  // at 5.
  const std::array<TPoint, 3> head = HeadPoints(FPolygon, Param.Width);
  return PtNearRealLine(RealLine(FPolygon[0], FPolygon[2]), p, kNear) ||
         PtNearRealLine(RealLine(FPolygon[3], FPolygon[2]), p, kNear) ||
         PtNearRealLine(RealLine(PointToRealPoint(head[0]), PointToRealPoint(head[2])), p, kNear);
}

bool TkArrow::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo >= kGrabCount || pRect.size() < size_t(kGrabCount)) return false;
  const TRealPoint m = AddRealPoint(pRect[size_t(pNo)], PointToRealPoint(pOffset));
  if (!InPageRange(m)) return false;
  const TRealPoint tip = pRect[0], bend = pRect[2];
  const double head = RealDistance(tip, pRect[1]);
  switch (pNo) {
  case 0: {
    const double mb = RealDistance(m, bend);
    if (!(mb > 0)) return false;
    // The head keeps its length when the tip moves, so its new base is worked out first. It must
    // fall strictly between tip and bend: with a head of 32 and the new tip 30 from the bend, the
    // base would lie 2 beyond the bend, and the move is refused.
    const TRealPoint n = Towards(m, bend, head);
    if (!(RealDistance(n, m) < mb && RealDistance(n, bend) < mb)) return false;
    return RealDistance(n, tip) >= kMinHead && RealDistance(n, bend) >= kMinHead;
  }
  case 1: {
    // The mouse need not stay on the shaft, as its position is projected on to it. With the tip at
    // (0, 0) and the bend at (60, 0), (40, 12) gives (40, 0) and passes; (57, 9) gives (57, 0), 3
    // from the bend, and is refused.
    const TRealPoint n = PerpendicularFoot(RealLine(tip, bend), m);
    const double tb = RealDistance(tip, bend);
    if (!(RealDistance(n, tip) < tb && RealDistance(n, bend) < tb)) return false;
    return RealDistance(n, tip) >= kMinHead && RealDistance(n, bend) >= kMinHead;
  }
  case 2:
    // The bend may come closer to the tip than the head is long, because FormatGrab then shortens
    // the head.
    return head >= kMinHead && RealDistance(m, tip) >= kMinHead;
  default:
    return true;
  }
}

TGrabRect TkArrow::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pNo < 0 || pNo >= kGrabCount || pDragRect.size() < size_t(kGrabCount)) return pDragRect;
  TGrabRect r = pDragRect;
  const TRealPoint m = AddRealPoint(r[size_t(pNo)], PointToRealPoint(pOffset));
  if (FActiveGrabNo >= 1) {
    // Being created: the grab follows the mouse, the head at its usual
    // length while the bend is placed.
    r[size_t(pNo)] = m;
    if (pNo == 2) {
      // The head base is derived here, not placed by the user. A bend 60 from the tip gives a head
      // of 32, one at 24 gives 20, and very short distances give kMinHead.
      const double d = RealDistance(r[0], r[2]);
      r[1] = Towards(r[0], r[2], d > 32 ? 32 : std::max(d / 1.2, kMinHead));
      FActiveGrabNo = 3;
    } else if (pNo == 3) {
      // Later moves of the tail end take the editing branch below, which does the same for grab 3.
      FActiveGrabNo = -1;
    }
    return r;
  }
  // Measured before the switch, since the cases overwrite the points it depends on.
  const double head = RealDistance(r[0], r[1]);
  switch (pNo) {
  case 0:
    r[0] = m;
    // With a head of 32 and the bend at (60, 0), moving the tip from (0, 0) to (10, 0) takes the
    // base from (32, 0) to (42, 0).
    r[1] = Towards(m, r[2], head);
    if (RealDistance(m, r[2]) == 0) r[1] = r[2];
    break;
  case 1:
    r[1] = PerpendicularFoot(RealLine(r[0], r[2]), m);
    break;
  case 2: {
    r[2] = m;
    const double d = RealDistance(r[0], m);
    // A head that still fits keeps its length; otherwise it shrinks to d / 1.2, but not below
    // kMinHead. A head of 32 with the bend moved to 24 from the tip becomes 20.
    r[1] = Towards(r[0], m, head < d ? head : std::max(d / 1.2, kMinHead));
    break;
  }
  default:
    r[3] = m;
    break;
  }
  return r;
}

int TkArrow::AnchorGrab(int pGrab) {
  static constexpr std::array<int, kGrabCount> kAnchor{2, 0, 0, 2};
  return pGrab >= 0 && pGrab < kGrabCount ? kAnchor[size_t(pGrab)] : -1;
}

int TkArrow::ActiveGrab(int pSequence) {
  // Grab 1 is passed over during creation, because FormatGrab works out the head base from the tip
  // and the bend.
  if (pSequence == 0)
    FActiveGrabNo = 2;
  else if (pSequence >= 1 && pSequence <= 3)
    FActiveGrabNo = 3;
  else
    FActiveGrabNo = pSequence + 1;
  return FActiveGrabNo;
}

bool TkArrow::IsCreateEnd(TMouseButton, int pSequence, std::span<TRealPoint>, TPoint) {
  // Until the last step the count stands at 3, so code running during creation must not take
  // Param.Grabs to be kGrabCount.
  Param.Grabs = pSequence < 2 ? 3 : kGrabCount;
  return Param.Grabs == kGrabCount;
}

int TkArrow::MinGrabs() {
  Param.Grabs = kGrabCount;
  return kGrabCount;
}

double TkArrow::GetObjAngle() {
  if (FPolygon.size() < size_t(kGrabCount)) return 0;
  return LineBearing(FPolygon[2], FPolygon[0]) / (2 * kPi) * 360;
}

// ---- TArrowMake ----

void TArrowMake::SetCenter() {
  // Must run before the barbs are added: it starts the bounds afresh from the points, and the code
  // below only ever widens them.
  SetBounds();
  auto *owner = dynamic_cast<TkArrow *>(FSelf);
  if (!owner || owner->Polygon().size() < size_t(TkArrow::kGrabCount)) return;
  const std::vector<TRealPoint> &p = owner->Polygon();
  // The chosen grab is used only if it is valid for both the count and the polygon; otherwise the
  // bend serves as centre.
  const int chosen = CenterVal();
  const TRealPoint centre = chosen >= 0 && chosen < owner->Param.Grabs && size_t(chosen) < p.size()
                                ? p[size_t(chosen)]
                                : p[2];
  owner->SetBCenter(centre);
  owner->SetRCenter(centre);
  // The barbs reach beyond the points.
  const std::array<TPoint, 3> head = TkArrow::HeadPoints(p, owner->Param.Width);
  TRect r = owner->BoundsRect();
  for (const TPoint &barb : {head[0], head[2]}) {
    r.Left = std::min(r.Left, barb.X);
    r.Top = std::min(r.Top, barb.Y);
    // Right and Bottom are kept one past the barb, so a barb at X 40 asks for a Right of at least
    // 41.
    r.Right = std::max(r.Right, barb.X + 1);
    r.Bottom = std::max(r.Bottom, barb.Y + 1);
  }
  owner->SetBoundsRect(r);
}

// ---- TArrowExe ----

bool TArrowExe::PinCenter(TRealPoint &aCenter) {
  // The centre is worked out anew before it is read, so a turn uses the present points. Without a
  // maker the last stored centre is used.
  if (FSelf->Maker()) FSelf->Maker()->SetCenter();
  aCenter = FSelf->RCenter();
  return true;
}

void RegisterLineFamily(TObjClassList &aList) {
  // TCustomStraight is left out because it is the abstract base and has no kind name or default
  // parameters of its own.
  aList.Add<TkArrow>();
  aList.Add<TMultiLine>();
  aList.Add<TStraight>();
  aList.Add<TStraightEx>();
  aList.Add<TMultiLineEx>();
}

} // namespace lumora
