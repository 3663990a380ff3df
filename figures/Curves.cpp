/*
 * Draws, measures, hit-tests and reshapes two spline figures, one closed and one open. The control
 * points in FPolygon are the stored shape: drawing, bounds, outline and hit test each sample a
 * fresh spline from them, at a step chosen for the purpose. Param.Grabs has to follow the number
 * of control points, so the constructors, loading, point deletion and the creation clicks each set
 * it. After a change of shape the maker derives bounds and centre again, and the "固有値" commands
 * rescale the control points about FBCenter before asking it to refresh.
 */
#include "figures/Curves.h"

#include <algorithm>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/model/BaseWindow.h"
#include "core/model/ClassRegistry.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "core/system/ObjectContext.h"
#include "core/system/Utilities.h"
#include "figures/FigureClasses.h"
#include "figures/Spline.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

// Hit tests of both curves first need the point within this many pixels of
// the control points' bounds.
constexpr int kHitMargin = 45;
// The open curve's shape rule: the control points' bounds keep a diagonal
// longer than this.
constexpr double kMinDiagonal = 10;
// Most sample steps of the closed curve's crossing test.
constexpr double kMaxCheckSteps = 512;

// The first aFirst point, then aSamples from sample 1 on, rounded to pixels.
std::vector<TPoint> ThroughSamples(TRealPoint aFirst, const std::vector<TRealPoint> &aSamples) {
  std::vector<TPoint> points;
  points.reserve(aSamples.size());
  points.push_back(RealPointToPoint(aFirst));
  for (size_t i = 1; i < aSamples.size(); ++i)
    points.push_back(RealPointToPoint(aSamples[i]));
  return points;
}

// Whether aPoint lies within kHitMargin of the bounds of aPolygon.
bool NearControlBounds(std::span<const TRealPoint> aPolygon, TPoint aPoint) {
  if (aPolygon.empty()) return false;
  const TRect b = RealPointsBounds(aPolygon);
  return TRect{b.Left - kHitMargin, b.Top - kHitMargin, b.Right + kHitMargin, b.Bottom + kHitMargin}
      .Contains(aPoint);
}

// Whether some sample lies within aRange of aPoint, counted as |dx| + |dy|.
bool NearSample(const std::vector<TRealPoint> &aSamples, TPoint aPoint, double aRange) {
  // The distance is a diamond, not a circle: a point 6 across and 7 down from a sample counts as
  // 13, which a range of 14 accepts and a range of 9 refuses.
  return std::any_of(aSamples.begin(), aSamples.end(), [&](TRealPoint s) {
    return std::fabs(s.rx - aPoint.X) + std::fabs(s.ry - aPoint.Y) <= aRange;
  });
}

// Whether every point of aPolygon scaled by aRate about aOrg stays on the
// page's coordinate range.
bool ScaledFits(std::span<const TRealPoint> aPolygon, double aRate, TRealPoint aOrg) {
  // A rate that is infinite or not a number is refused before any point is computed. Callers ask
  // this before Scaling, so a refused size leaves the polygon untouched. With aRate 2 about (10,
  // 10), the point (30, 10) is tested at (50, 10).
  if (!std::isfinite(aRate)) return false;
  return std::all_of(aPolygon.begin(), aPolygon.end(), [&](TRealPoint p) {
    return InPageRange({aOrg.rx + aRate * (p.rx - aOrg.rx), aOrg.ry + aRate * (p.ry - aOrg.ry)});
  });
}

// Drops point pNo of aObj's polygon, the grab record following.
bool RemovePoint(TDrawObj &aObj, std::vector<TRealPoint> &aPolygon, int pNo) {
  const int n = aObj.Param.Grabs;
  // A figure of three points loses none, so at least three remain after a deletion.
  if (pNo < 0 || pNo >= n || n < 4 || size_t(pNo) >= aPolygon.size()) return false;
  aPolygon.erase(aPolygon.begin() + pNo);
  --aObj.Param.Grabs;
  // The polygon is cut to the new grab count, which also drops points stored beyond it. The grab
  // record is set up last because it must see the reduced count.
  aPolygon.resize(size_t(aObj.Param.Grabs));
  aObj.InitGrabInfo();
  return true;
}

// The grab count follows a stored polygon of at least aFewest points; a
// shorter one is no curve: the page keeps its bytes in a placeholder.
void TakeStoredPolygon(TCommonObj &aObj, const std::vector<TRealPoint> &aPolygon, size_t aFewest,
                       const char *aWhat) {
  // The length is tested first, so a polygon that is too short throws before Param.Grabs or the
  // grab record changes.
  if (aPolygon.size() < aFewest)
    throw EReadError(
        QStringLiteral("%1 of %2 points").arg(QLatin1String(aWhat)).arg(aPolygon.size()));
  aObj.Param.Grabs = int32_t(aPolygon.size());
  if (aObj.GrabInfo() && aObj.GrabInfo()->Count() != aObj.Param.Grabs)
    aObj.GrabInfo()->SetCount(aObj.Param.Grabs);
}

// Answers the number of points needed, whether or not they were copied. A caller can pass a span
// that is too small, read the count and call again with enough room; nothing is written in the
// first call.
int CopyOutline(const std::vector<TRealPoint> &aOutline, std::span<TRealPoint> aPoints) {
  const int count = int(aOutline.size());
  if (aPoints.size() < aOutline.size()) return count;
  std::copy(aOutline.begin(), aOutline.end(), aPoints.begin());
  return count;
}

} // namespace

// ---- TClosedCurve ----

TObjInfo TClosedCurve::GetObjInfo() {
  const QString kind = QString::fromUtf16(kKindName);
  return FigureInfo(610, kind, kind, QStringLiteral("閉じた曲線をかく"),
                    QStringLiteral("fig_close.jpg"), 0);
}

TObjParam TClosedCurve::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 8);
}

TClosedCurve::TClosedCurve(const TObjParam &aParam) : TPolyObj(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FVisible = true;
  static const std::vector<TRealPoint> kOctagon{{26, 0},  {62, 0},  {88, 26}, {88, 62},
                                                {62, 88}, {26, 88}, {0, 62},  {0, 26}};
  // The count comes from the octagon and replaces whatever aParam carried, so grabs and polygon
  // agree from the start.
  Param.Grabs = int32_t(kOctagon.size());
  SetPolygon(kOctagon);
}

std::vector<TRealPoint> TClosedCurve::MakeSplPoints(std::span<const TRealPoint> aPoints,
                                                    int aStep) {
  return TCyclicSpline(aPoints, aStep).Samples();
}

TRect TClosedCurve::TakeBoundRect(std::span<const TRealPoint> aPolygon) {
  const std::vector<TRealPoint> samples = MakeSplPoints(aPolygon, kDrawStep);
  if (samples.empty()) return TRect();
  const TRect r = PointsBounds(RoundedPoints(samples));
  // Grows by the whole line width times the zoom, not half of it: width 4 at zoom 1.5 gives 6
  // pixels. Without samples the answer is an empty rectangle, which makes
  // TClosedCurveMake::SetBounds fall back to the base bounds.
  const int grow = Round(Param.Width * ZoomOf(*this));
  return InflateRect(r, grow, 1);
}

void TClosedCurve::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TClosedCurveMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TClosedCurve::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  // While drawn, only the control points placed so far and the one that
  // follows the mouse.
  const size_t n =
      ActiveGrabNo >= 1 ? std::min(size_t(ActiveGrabNo + 1), aRect.size()) : aRect.size();
  const std::span<const TRealPoint> points = std::span<const TRealPoint>(aRect).first(n);
  const std::vector<TRealPoint> samples = MakeSplPoints(points, kCheckStep);
  if (samples.size() < 2) return;
  aCanvas.Polyline(ThroughSamples(points[0], samples));
}

void TClosedCurve::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  const std::vector<TRealPoint> samples = MakeSplPoints(aPolygon, kDrawStep);
  // Two samples are the least that can be drawn, and points[1] below relies on them.
  if (samples.size() < 2) return;
  std::vector<TPoint> points = RoundedPoints(samples);
  // One point more, so that the outline overlaps its start.
  points.push_back(points[1]);
  PrepareCanvas(aCanvas);
  if (Param.Coating)
    aCanvas.Polygon(points);
  else
    aCanvas.Polyline(points);
}

bool TClosedCurve::Data(const QString &aCommand, const QVariantList &aArg) {
  if (!IsValueCommand(aCommand)) return TPolyObj::Data(aCommand, aArg);
  if (aArg.size() < 2) return false;
  const double target = VarRecToFloat(aArg[1]);
  // Written as a negation so that a target that is not a number is refused along with zero and
  // negative ones.
  if (!(target > 0)) return false;
  const double ppmm = GetPixelsPerMM();
  // The target counts in square centimetres, 100 square millimetres each, and is turned into
  // square pixels. At 4 pixels per millimetre a target of 2 becomes 2 x 100 x 16 = 3200.
  const double wanted = target * 100 * ppmm * ppmm;
  // Scaled once, then measured again: the samples of the scaled curve are
  // not the scaled samples.
  bool scaled = false;
  for (int round = 0; round < 2; ++round) {
    const double area = Area();
    if (!(area > 0)) break;
    // Area grows with the square of the scale, hence the root: from 800 to 3200 square pixels the
    // rate is 2, not 4.
    const double rate = std::sqrt(wanted / area);
    if (!ScaledFits(FPolygon, rate, FBCenter)) break;
    Scaling(rate, FBCenter);
    scaled = true;
  }
  // One successful pass is enough for True; if the second cannot run, the result of the first
  // stays. The maker is refreshed once, after the last scaling.
  if (scaled && FMaker) FMaker->Refresh();
  return scaled;
}

void TClosedCurve::ReadPayload(TMetaStream &aStream) {
  TPolyObj::ReadPayload(aStream);
  TakeStoredPolygon(*this, FPolygon, 3, "A closed curve");
}

void TClosedCurve::ReMake() {
  if (FPolygon.empty() || !FMaker) return;
  FMaker->Update();
  FMaker->SetCenter();
}

int TClosedCurve::OppositeGrab(int pGrab) {
  const int n = Param.Grabs;
  if (n < 1 || pGrab < 0 || pGrab >= n) return -1;
  // Half way round the ring: of 8 grabs, 1 gives 5 and 6 gives 2. With an odd count the relation
  // is not mutual: of 5 grabs, 0 gives 2 but 2 gives 4.
  return (pGrab + n / 2) % n;
}

int TClosedCurve::OutlinePoints(std::span<TRealPoint> aPoints) {
  std::vector<TRealPoint> outline = MakeSplPoints(FPolygon, kDrawStep);
  if (outline.empty()) return 0;
  // The first control point is added behind the samples, and the answered count includes it.
  outline.push_back(FPolygon.front());
  return CopyOutline(outline, aPoints);
}

bool TClosedCurve::PtInObj(TPoint pPoint) {
  // The cheap bounds test comes first, so a click far away costs no spline.
  if (!NearControlBounds(FPolygon, pPoint)) return false;
  TCyclicSpline spline(FPolygon, kHitStep);
  const std::vector<TRealPoint> samples = spline.Samples();
  if (samples.empty()) return false;
  // A coated curve is hit by its inside alone; the tolerance around the line applies only to an
  // uncoated one.
  if (Param.Coating) return PtInRealPolygon(samples, PointToRealPoint(pPoint));
  return NearSample(samples, pPoint, spline.NumDivide() >= 50 ? 14 : 9);
}

bool TClosedCurve::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  // While the figure is drawn out every move is allowed, even one that makes the curve cross
  // itself. The tests below apply once IsCreateEnd has put ActiveGrabNo back to -1.
  if (ActiveGrabNo > 0) return true;
  if (pNo < 0 || size_t(pNo) >= pRect.size()) return false;
  std::vector<TRealPoint> moved(pRect.begin(), pRect.end());
  moved[size_t(pNo)] = AddRealPoint(moved[size_t(pNo)], PointToRealPoint(pOffset));
  if (!InPageRange(moved[size_t(pNo)])) return false;
  // The crossing test compares every pair of sample steps: a curve far
  // beyond any page is checked in longer steps.
  double perimeter = 0;
  for (size_t i = 0; i < moved.size(); ++i)
    perimeter += RealDistance(moved[i], moved[(i + 1) % moved.size()]);
  // Aims at about 512 steps at most: a control perimeter of 51200 pixels gives a step of 100, used
  // only if it exceeds kCheckStep. The limit of 1e9 keeps the conversion to int in range.
  const double longer = std::ceil(perimeter / kMaxCheckSteps);
  const int step = longer > kCheckStep && longer < 1e9 ? int(longer) : kCheckStep;
  std::vector<TRealPoint> samples = MakeSplPoints(moved, step);
  if (samples.size() < 2) return false;
  // The last sample is the first again: the outline closes by itself.
  samples.pop_back();
  return IsSimplePolygon(samples);
}

int TClosedCurve::AnchorGrab(int pGrab) {
  const int n = Param.Grabs;
  if (n < 1 || pGrab < 0 || pGrab >= n) return -1;
  return (pGrab + 1) % n;
}

int TClosedCurve::ActiveGrab(int pSequence) {
  // The first click has placed grab 0, so step s drags grab s + 1. The number is kept because
  // DrawDragImage and CheckForm depend on it until creation ends.
  ActiveGrabNo = pSequence + 1;
  return ActiveGrabNo;
}

bool TClosedCurve::DelPoint(int pNo) {
  return RemovePoint(*this, FPolygon, pNo);
}

bool TClosedCurve::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint>, TPoint) {
  // The count follows each click, also when creation goes on. A right click at step 1 has only two
  // points and does not end the curve; at step 2 it has three and does.
  Param.Grabs = pSequence + 1;
  if (pSequence + 1 < 3 || pButton != mbRight) return false;
  ActiveGrabNo = -1;
  InitGrabInfo();
  return true;
}

int TClosedCurve::MinGrabs() {
  // Not a plain query: it resets Param.Grabs to 2, ready for a new figure to be drawn out.
  Param.Grabs = 2;
  return 2;
}

// ---- TClosedCurveMake ----

void TClosedCurveMake::SetBounds() {
  auto *owner = dynamic_cast<TClosedCurve *>(FSelf);
  const TRect bounds = owner ? owner->TakeBoundRect(owner->Polygon()) : TRect();
  if (bounds.IsEmpty())
    TPolyObjMake::SetBounds();
  else
    FSelf->SetBoundsRect(bounds);
}

void TClosedCurveMake::Update() {
  SetBounds();
  TPolyObjMake::Update();
}

// ---- TCurve ----

TObjInfo TCurve::GetObjInfo() {
  const QString kind = QString::fromUtf16(kKindName);
  TObjInfo info = FigureInfo(600, kind, kind, QStringLiteral("開いた曲線をかく"),
                             QStringLiteral("fig_open.jpg"), 0);
  info.FormType = {otAtLine};
  return info;
}

TObjParam TCurve::DefaultParam() {
  TObjParam param = FigureParam(QString::fromUtf16(kKindName), 8);
  param.FaceColor = clNone;
  param.Coating = false;
  return param;
}

TCurve::TCurve(const TObjParam &aParam) : TPolyObj(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FVisible = true;
  static const std::vector<TRealPoint> kZigzag{{0, 0},  {10, 10}, {20, 0}, {30, 10},
                                               {40, 0}, {50, 10}, {60, 0}, {70, 10}};
  Param.Grabs = int32_t(kZigzag.size());
  SetPolygon(kZigzag);
}

void TCurve::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TCurveMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TCurve::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 2) return;
  const std::vector<TRealPoint> samples = TSpline(aRect, kRubberStep).Samples();
  if (samples.size() < 2) return;
  aCanvas.Polyline(ThroughSamples(aRect[0], samples));
}

void TCurve::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  const std::vector<TRealPoint> samples = TSpline(aPolygon, kDrawStep).Samples();
  if (samples.size() < 2) return;
  PrepareCanvas(aCanvas);
  aCanvas.Polyline(RoundedPoints(samples));
}

double TCurve::CurveLength() const {
  // The length is in pixels, summed along the same steps that DrawObj draws.
  return PolylineLength(TSpline(FPolygon, kDrawStep).Samples());
}

bool TCurve::Data(const QString &aCommand, const QVariantList &aArg) {
  if (!IsValueCommand(aCommand)) return TPolyObj::Data(aCommand, aArg);
  if (aArg.size() < 2) return false;
  const double target = VarRecToFloat(aArg[1]);
  if (!(target > 0)) return false;
  const double length = CurveLength() / GetPixelsPerMM();
  // A curve of no length has nothing to scale from.
  if (!(length > 0) || !std::isfinite(length)) return false;
  // Length grows in proportion to the scale, so no root is needed: from 40 to 60 millimetres the
  // rate is 1.5.
  const double rate = target / length;
  if (!ScaledFits(FPolygon, rate, FBCenter)) return false;
  Scaling(rate, FBCenter);
  if (FMaker) FMaker->Refresh();
  return true;
}

bool TCurve::Value(const QString &aCommand, QVariantList &aArg) {
  if (!IsValueCommand(aCommand)) return TPolyObj::Value(aCommand, aArg);
  // A curve of two points can be loaded but answers no length here. Otherwise aArg is replaced by
  // a single whole number of millimetres.
  if (Param.Grabs <= 2) return false;
  const std::vector<TRealPoint> outline = TSpline(FPolygon, kDrawStep).Samples();
  if (outline.size() < size_t(Param.Grabs)) return false;
  aArg = {QVariant(qint64(Round(PolylineLength(outline) / GetPixelsPerMM())))};
  return true;
}

void TCurve::ReadPayload(TMetaStream &aStream) {
  TPolyObj::ReadPayload(aStream);
  TakeStoredPolygon(*this, FPolygon, 2, "A curve");
}

int TCurve::OppositeGrab(int pGrab) {
  const int n = Param.Grabs;
  if (n < 1 || pGrab < 0 || pGrab >= n) return -1;
  // The two ends are opposite each other, and an inner grab takes the one before it: of 8 grabs, 0
  // and 7 pair up and 3 gives 2.
  if (pGrab == 0) return n - 1;
  if (pGrab == n - 1) return 0;
  return pGrab - 1;
}

int TCurve::OutlinePoints(std::span<TRealPoint> aPoints) {
  return CopyOutline(TSpline(FPolygon, kDrawStep).Samples(), aPoints);
}

bool TCurve::PtInObj(TPoint pPoint) {
  if (!NearControlBounds(FPolygon, pPoint)) return false;
  const TSpline spline(FPolygon, kHitStep);
  return NearSample(spline.Samples(), pPoint, spline.NumDivide() > 50 ? 9 : 5);
}

bool TCurve::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || size_t(pNo) >= pRect.size()) return false;
  std::vector<TRealPoint> moved(pRect.begin(), pRect.end());
  moved[size_t(pNo)] = AddRealPoint(moved[size_t(pNo)], PointToRealPoint(pOffset));
  if (!InPageRange(moved[size_t(pNo)])) return false;
  const TRect b = RealPointsBounds(moved);
  // An open curve may cross itself; it only must not shrink to a dot. The limit itself is refused:
  // bounds of 6 by 8 have a diagonal of exactly 10.
  return std::hypot(double(b.Right - b.Left), double(b.Bottom - b.Top)) > kMinDiagonal;
}

bool TCurve::DelPoint(int pNo) {
  return RemovePoint(*this, FPolygon, pNo);
}

bool TCurve::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint>, TPoint) {
  Param.Grabs = pSequence + 1;
  if (pSequence + 1 < 3 || pButton != mbRight) return false;
  InitGrabInfo();
  return true;
}

int TCurve::MinGrabs() {
  Param.Grabs = 2;
  return 2;
}

// ---- TCurveMake ----

TRect TCurveMake::PaintArea() const {
  if (!FSelf) return {};
  const TRect b = FSelf->BoundsRect();
  // The margin is a fifth of the diagonal, cut to whole pixels: bounds of 300 by 400 grow by 100.
  const int grow = int(std::hypot(double(b.Right - b.Left), double(b.Bottom - b.Top))) / 5;
  return InflateRect(b, grow);
}

void TCurveMake::SetBounds() {
  // The base bounds must be set first, because the union below reads them back and widens them to
  // hold the sampled curve with half its line width. Without samples they stand alone.
  TPolyObjMake::SetBounds();
  const std::vector<TRealPoint> samples = TSpline(FSelf->Polygon(), TCurve::kDrawStep).Samples();
  if (samples.empty()) return;
  const TRect curve = PointsBounds(RoundedPoints(samples));
  const int grow = Round(FSelf->Param.Width / 2.0);
  FSelf->SetBoundsRect(UnionRect(FSelf->BoundsRect(), InflateRect(curve, grow, 1)));
}

// ---- Registration ----

void RegisterSplineFamily(TObjClassList &aList) {
  aList.Add<TClosedCurve>();
  aList.Add<TCurve>();
}

} // namespace lumora
