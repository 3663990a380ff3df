#include "teaching_tools/Ruler.h"

#include "teaching_tools/ToolClasses.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/system/ObjectContext.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "teaching_tools/ToolDrawing.h"

namespace lumora {

namespace {

// The default ruler: 400 pixels long, 64 high.
constexpr double kDefaultLength = 400;
constexpr double kDefaultHeight = 64;

// Tick lengths at zoom 1, in pixels.
constexpr double kLongTick = 20;
constexpr double kMediumTick = 15;
constexpr double kShortTick = 10;

// Disc radii at zoom 1: the 5 cm disc and the discs of the 10 cm emblem.
constexpr double kSmallDisc = 4;
constexpr double kEmblemDisc = 5;
// The emblem's side discs stand this many millimetres from the tick.
constexpr double kEmblemSpread = 5;
// The emblem's two arcs, as parts of the doubled tick's length.
constexpr double kInnerArc = 0.8;
constexpr double kOuterArc = 1.1;
// Segments each arc is drawn with.
constexpr int kArcSegments = 10;

// No drag may make the length below this, nor the height below kRulerMinSide.
constexpr double kMinLength = 25;
constexpr double kRulerMinSide = 10;

// The end grips reach this fraction of the ruler's height from the end's middle.
constexpr double kEndGripReach = 0.41;

// A filled disc of radius Round(n z) about the rounded point, in the dot
// colour, outlined with the current pen.
void Disc(TCanvas &aCanvas, TRealPoint aCentre, double n, double z) {
  const int r = RoundReal(n * z);
  const TPoint c = RoundPoint(aCentre);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(TRuler::kDotColor);
  aCanvas.Ellipse(c.X - r + 1, c.Y - r + 1, c.X + r, c.Y + r);
}

// Quarter q of the circle of radius r about aCentre, turned by aAngle, as
// straight segments between samples of its Bezier curve.
void QuarterArc(TCanvas &aCanvas, int q, TRealPoint aCentre, double r, double aAngle) {
  const TReal4Point curve = EllipseQuarterBezierAt(q, aCentre, r, r, aAngle);
  const TPoint start = RoundPoint(BezierPoint(curve, 0));
  aCanvas.MoveTo(start.X, start.Y);
  for (int i = 1; i <= kArcSegments; ++i) {
    const TPoint p = RoundPoint(BezierPoint(curve, double(i) / kArcSegments));
    aCanvas.LineTo(p.X, p.Y);
  }
}

void ArcPair(TCanvas &aCanvas, int q, TRealPoint aCentre, double r, double aAngle) {
  QuarterArc(aCanvas, q, aCentre, kInnerArc * r, aAngle);
  QuarterArc(aCanvas, q, aCentre, kOuterArc * r, aAngle);
}

bool Fits(const TGrabRect &aPoints) {
  return std::all_of(aPoints.begin(), aPoints.end(), [](const TRealPoint &p) {
    return std::abs(p.rx) <= kMaxCoordinate && std::abs(p.ry) <= kMaxCoordinate;
  });
}

} // namespace

// ---- TRuler ----

TObjInfo TRuler::GetObjInfo() {
  return MeasuringToolInfo(1000, QString::fromUtf16(kKindName), QStringLiteral("定規を表示"),
                           QStringLiteral("tool_ruler.bmp"));
}

TObjParam TRuler::DefaultParam() {
  return MeasuringToolParam(QString::fromUtf16(kKindName), 8, kFaceColor, 10);
}

TRuler::TRuler(const TObjParam &pParam) : TDrawObj(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FPolygon = {{0, 0},
              {kDefaultLength, 0},
              {kDefaultLength, kDefaultHeight},
              {0, kDefaultHeight},
              {},
              {},
              {},
              {}};
  FPolygon[6] = MidRealPoint(FPolygon[0], FPolygon[1]);
  FPolygon[5] = MidRealPoint(FPolygon[1], FPolygon[2]);
  FPolygon[7] = MidRealPoint(FPolygon[2], FPolygon[3]);
  FPolygon[4] = MidRealPoint(FPolygon[3], FPolygon[0]);
  FBoundsRect = RealPointsBounds(FPolygon);
  FBCenter = FRCenter = MidRealPoint(FPolygon[4], FPolygon[5]);
  FVisible = true;
}

void TRuler::AfterConstruction() {
  TDrawObj::AfterConstruction();
  // The ends are taken anywhere near their middles: the ruler tests them.
  for (int grab : {4, 5}) {
    SetGrabForm(grab, TGrabType::gfOwn);
    if (FGrabInfo) FGrabInfo->SetVisible(grab, true);
  }
}

void TRuler::PlaceAt(TRealPoint aPoint) {
  if (FPolygon.empty()) return;
  TLeafObj::Move(SubRealPoint(aPoint, FPolygon[0]), nullptr, true);
  if (FMaker) {
    FMaker->SetCenter();
    FMaker->Update();
  }
}

bool TRuler::DragGrab(int aNo, TPoint aOffset) {
  return DragToolGrab(*this, 8, aNo, aOffset, BoundsRect().Bottom - BoundsRect().Top + 1);
}

int TRuler::PivotGrab(int aGrab) const {
  static constexpr int kPivot[8] = {1, 0, 0, 1, 1, 0, 7, 6};
  return aGrab >= 0 && aGrab < 8 ? kPivot[aGrab] : -1;
}

void TRuler::DrawScale(TCanvas &aCanvas, std::span<const TRealPoint> P, double z) {
  if (P.size() < 4) return;
  int longTick = Round(kLongTick * z);
  int mediumTick = Round(kMediumTick * z);
  int shortTick = Round(kShortTick * z);
  // The canvas's own resolution does not enter: printers and pictures get
  // the screen's millimetre at the zoom.
  const double mm = z * GetPixelsPerMM();
  const double height = RealDistance(P[1], P[2]);
  // A ruler lower than a long tick: the ticks reach half, three eighths
  // and a quarter of its height.
  if (longTick > height) {
    longTick = Round(height * 0.5);
    mediumTick = Round(longTick * 0.75);
    shortTick = Round(longTick * 0.5);
  }
  // A mirrored ruler (corner 2 on the other side of the graduated edge)
  // still ticks into its body.
  if (DistanceToRealLine(RealLine(P[1], P[0]), P[2]) < 0) {
    longTick = -longTick;
    mediumTick = -mediumTick;
    shortTick = -shortTick;
  }

  PrepareCanvas(aCanvas);
  const std::array<TPoint, 4> body{RealPointToPoint(P[0]), RealPointToPoint(P[1]),
                                   RealPointToPoint(P[2]), RealPointToPoint(P[3])};
  aCanvas.Polygon(body);

  const TRealLine edge = RealLine(P[0], P[1]);
  const TRealLine guide = ParallelRealLine(edge, -longTick);
  DrawLineHalfEven(aCanvas, guide.rPointA(), guide.rPointB());

  const double edgeLength = RealDistance(P[0], P[1]);
  const double length = RealDistance(P[3], P[2]);
  if (!(mm > 0) || !std::isfinite(mm) || !std::isfinite(length)) return;
  const double a = RealPointAngle(P[0], P[1]) - kPi / 2;
  // The unit step along the graduated edge.
  const TRealPoint along = SubRealPoint(RotateRealPoint({P[0].rx + 1, P[0].ry}, P[0], a), P[0]);
  // Only the ticks that can be seen, with their emblems: a ruler far beyond
  // the page would otherwise record every tick.
  const int emblemReach =
      int(std::min(1e6, std::ceil(kEmblemSpread * mm + 2 * std::abs(longTick) + kEmblemDisc * z))) +
      aCanvas.Pen().Width() + 2;
  const TRect seen = SeenArea(*this, aCanvas, z, emblemReach);
  for (int k = 1; k <= kMaxTicks && k * mm < length; ++k) {
    const int len = k % 10 == 0 ? longTick : k % 5 == 0 ? mediumTick : shortTick;
    const TRealPoint A = RotateRealPoint({P[0].rx + k * mm, P[0].ry}, P[0], a);
    const TRealPoint B = RotateRealPoint({P[0].rx + k * mm, P[0].ry + len}, P[0], a);
    if (!SegmentMeetsRect(A, B, seen)) continue;
    DrawLineHalfEven(aCanvas, A, B);
    if (k % 50 == 0) Disc(aCanvas, B, kSmallDisc, z);
    if (k % 100 != 0) continue;

    // The 10 cm emblem: discs on the guide line 5 mm to either side, the
    // tick doubled with a disc at its end and two pairs of arcs between.
    Disc(aCanvas, B, kEmblemDisc, z);
    const double spread = kEmblemSpread * mm;
    const TRealPoint C1{B.rx - spread * along.rx, B.ry - spread * along.ry};
    const TRealPoint C2{B.rx + spread * along.rx, B.ry + spread * along.ry};
    Disc(aCanvas, C1, kEmblemDisc, z);
    // The far side only while it still lies on the ruler.
    const bool farSide = k * mm + spread < edgeLength;
    if (farSide) Disc(aCanvas, C2, kEmblemDisc, z);
    const TRealPoint C3{A.rx + 2 * (B.rx - A.rx), A.ry + 2 * (B.ry - A.ry)};
    if (RealDistance(C3, A) > height) continue;
    DrawLineHalfEven(aCanvas, B, C3);
    // Before turning, the doubled tick points down (len > 0) or up, the
    // zero end lies left: quarters 1 and 0 below the guide line, 2 and 3
    // above it.
    const double r = std::abs(double(len));
    ArcPair(aCanvas, len > 0 ? 1 : 2, B, r, a);
    if (farSide) ArcPair(aCanvas, len > 0 ? 0 : 3, B, r, a);
    Disc(aCanvas, C3, kEmblemDisc, z);
  }
}

void TRuler::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TRulerMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TRuler::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < 4) return;
  const std::array<TPoint, 5> outline{RealPointToPoint(pRect[0]), RealPointToPoint(pRect[1]),
                                      RealPointToPoint(pRect[2]), RealPointToPoint(pRect[3]),
                                      RealPointToPoint(pRect[0])};
  pCanvas.Polyline(outline);
}

void TRuler::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  DrawScale(pCanvas, pPolygon, ZoomOf(*this));
}

bool TRuler::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Data(aCommand, aArg);
  if (aArg.size() < 2 || FPolygon.size() < 8) return false;
  const double v = VarRecToInt(aArg[1]) * ZoomOf(*this);
  if (!(v >= 1)) return false;
  const double newLength = Round(v * GetPixelsPerMM());
  TGrabRect grabs(8);
  PolygonToGrab(grabs);
  // The far end moves along the ruler, parallel to itself, by whole pixels.
  const TRealLine axis =
      ExtendRealLine(RealLine(grabs[4], grabs[5]), 0, newLength - RealDistance(grabs[4], grabs[5]));
  const TPoint move = RealPointToPoint(SubRealPoint(axis.rPointB(), grabs[5]));
  const TGrabRect moved = TransformGrabRectInt(5, grabs, move);
  // A ruler longer than any page could not be drawn.
  if (!Fits(moved)) return false;
  GrabToPolygon(moved);
  if (FMaker) FMaker->Refresh();
  return true;
}

bool TRuler::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Value(aCommand, aArg);
  const double length = FPolygon.size() >= 4 ? RealDistance(FPolygon[2], FPolygon[3]) : 0;
  // The page's points are at the zoom, as are the ruler's millimetres: the
  // length is read on the ruler's own scale, the one Data sets it on, so a
  // length passed from one ruler to another arrives whole at every zoom.
  aArg = {QVariant(qint64(Round(length / (GetPixelsPerMM() * ZoomOf(*this)))))};
  return true;
}

void TRuler::LoadOption_Old(TMetaStream &aStream) {
  TDrawObj::LoadOption_Old(aStream);
  TTransform transform = Param.Transform();
  if (FPolygon.size() >= 3 &&
      DistanceToRealLine(RealLine(FPolygon[1], FPolygon[0]), FPolygon[2]) > 0)
    transform.Include(tfLineSym);
  transform.Include(tfUpend);
  Param.SetTransform(transform);
}

void TRuler::PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) {
  TDrawObj::PrintObj(aCanvas, aZoom, ax, ay);
}

TRealPoint TRuler::AdsorbPoint() {
  return FPolygon.empty() ? TDrawObj::AdsorbPoint() : FPolygon[0];
}

int TRuler::AnchorGrab(int pGrab) {
  static constexpr int kAnchor[8] = {1, 0, 3, 2, 5, 4, 7, 6};
  return pGrab >= 0 && pGrab < 8 ? kAnchor[pGrab] : -1;
}

bool TRuler::PtInObj(TPoint pPoint) {
  if (!TDrawObj::PtInObj(pPoint) || FPolygon.size() < 4) return false;
  const std::array<TPoint, 5> outline{RealPointToPoint(FPolygon[0]), RealPointToPoint(FPolygon[1]),
                                      RealPointToPoint(FPolygon[2]), RealPointToPoint(FPolygon[3]),
                                      RealPointToPoint(FPolygon[0])};
  const std::span<const TPoint> corners(outline.data(), 4);
  const TRect bounds = PointsBounds(corners);
  if (pPoint.X < bounds.Left || pPoint.X >= bounds.Right || pPoint.Y < bounds.Top ||
      pPoint.Y >= bounds.Bottom)
    return false;
  return Param.Coating ? PtInPolygon(corners, pPoint) : PtNearPolyline(outline, pPoint);
}

bool TRuler::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 7 || pRect.size() < 8) return false;
  const auto &R = pRect;
  pOffset = DiagonalKeyDelta(pNo, R[size_t(pNo)], pOffset, MidRealPoint(R[0], R[2]));
  const TRealPoint N = AddRealPoint(R[size_t(pNo)], PointToRealPoint(pOffset));
  // The distance from point aFrom to the foot of N on the line a-b.
  const auto along = [&](int a, int b, int aFrom) {
    return RealDistance(R[size_t(aFrom)],
                        PerpendicularFoot(RealLine(R[size_t(a)], R[size_t(b)]), N));
  };
  double d1 = 0;
  double d2 = 0;
  switch (pNo) {
  case 0:
    d1 = along(2, 3, 2);
    d2 = along(1, 2, 2);
    break;
  case 1:
    d1 = along(2, 3, 3);
    d2 = along(0, 3, 3);
    break;
  case 2:
    d1 = along(0, 1, 0);
    d2 = along(0, 3, 0);
    break;
  case 3:
    d1 = along(0, 1, 1);
    d2 = along(1, 2, 1);
    break;
  case 4:
  case 5:
    d1 = along(4, 5, AnchorGrab(pNo));
    d2 = RealDistance(R[6], R[7]);
    break;
  default:
    // Grabs 6 and 7: the first measure is the new height.
    d1 = along(6, 7, AnchorGrab(pNo));
    d2 = RealDistance(R[4], R[5]);
    break;
  }
  return d1 >= kMinLength && d2 >= kRulerMinSide && d1 * d2 > kMinLength;
}

TGrabRect TRuler::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return ProportionalGrabDrag(pNo, pDragRect, pOffset);
}

void TRuler::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  SetSideMiddleGrabs(aGrab, FPolygon);
}

double TRuler::RotateAngle(int aGrabNo, TRealPoint aOffSet, TGrabRect &aRect) {
  const int p = PivotGrab(aGrabNo);
  if (p < 0 || size_t(aGrabNo) >= aRect.size() || size_t(p) >= aRect.size()) return 0;
  const TRealPoint moved = AddRealPoint(aRect[size_t(aGrabNo)], aOffSet);
  FRCenter = aRect[size_t(p)];
  return AngleAroundCenter(moved, FRCenter) -
         RealPointAngle(aRect[size_t(aGrabNo)], aRect[size_t(p)]);
}

TRealPoint TRuler::RotateCenter(int aGrabNo, TRealPoint) {
  const int p = PivotGrab(aGrabNo);
  if (p < 0) return {0, 0};
  TGrabRect grabs(8);
  PolygonToGrab(grabs);
  return grabs[size_t(p)];
}

bool TRuler::PtInGrab(int aNo, int X, int Y) {
  if (!PtInObj(TPoint{X, Y})) return false;
  if ((aNo != 4 && aNo != 5) || FPolygon.size() < 8) return false;
  const int half = Round(kEndGripReach * RealDistance(FPolygon[0], FPolygon[3]));
  const TPoint g = RealPointToPoint(FPolygon[size_t(aNo)]);
  return X >= g.X - half && X < g.X + half && Y >= g.Y - half && Y < g.Y + half;
}

void TRuler::DrawGrab(TCanvas &, int) {}

TRect TRuler::GetGrabRect(int) {
  return TRect{0, 0, 0, 0};
}

void TRuler::ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  DrawScale(aCanvas, aPolygon, aZoom * ZoomOf(*this));
}

// ---- TRulerMake ----

void TRulerMake::SetCenter() {
  SetBounds();
  auto *ruler = dynamic_cast<TRuler *>(FSelf);
  if (!ruler || ruler->Polygon().size() < 6) return;
  const TRealPoint centre = MidRealPoint(ruler->Polygon()[4], ruler->Polygon()[5]);
  ruler->SetBCenter(centre);
  ruler->SetRCenter(centre);
}

void RegisterRuler(TObjClassList &aList) {
  aList.Add<TRuler>();
}

} // namespace lumora
