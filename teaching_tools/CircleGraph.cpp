/*
 * Draws, edits, loads and saves a pie chart held as a polygon of four diameter ends plus one point
 * per sector boundary, with a parallel list that ties a boundary's grab number to its angle and
 * colour. Param.Grabs, FPolygon, FGrabInfo and FGraphs must stay in step, so adding, deleting and
 * rebuilding boundaries change them together. ReSort derives the angles from the polygon, and
 * drawing, colouring and reading the shares pair neighbours in that sorted order, so moved points
 * need a ReSort first. FormatGrab works out the grips of a drag; TEnGraphMake::ReMake then stores
 * them, adds a new spare outside presentation and sorts.
 */
#include "teaching_tools/CircleGraph.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/system/Utilities.h"
#include "figures/FigureClasses.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"
#include "teaching_tools/ChartShares.h"
#include "teaching_tools/ToolClasses.h"
#include "teaching_tools/ToolDrawing.h"

namespace lumora {

namespace {

constexpr double kTwoPi = 2 * kPi;
// The bytes of one stored item: Double angle, Int32 colour, Int32 grab.
constexpr int64_t kItemBytes = 16;

// The bearing of aPos from aCentre brought into [0, 2 pi).
double MyAngle(TRealPoint aCentre, TRealPoint aPos) {
  // The remainder keeps the sign of the bearing, so a negative one is still negative here and
  // needs the turn added below.
  double a = std::fmod(RealPointAngle(aCentre, aPos), kTwoPi);
  if (a < 0) a += kTwoPi;
  // Adding a full turn to a tiny negative angle such as -1e-17 rounds to exactly 2 pi, which lies
  // outside the half-open range; it is folded to 0.
  return a >= kTwoPi ? 0 : a;
}

TRealPoint Centre(std::span<const TRealPoint> P) {
  return MidRealPoint(P[0], P[2]);
}

// The point of the circle about c of radius r at the bearing b.
TRealPoint RimPoint(TRealPoint c, double r, double b) {
  // Bearing 0 is straight up and bearings grow clockwise, because y grows downwards: b = 0 gives
  // (c.rx, c.ry - r) and b = pi / 2 gives (c.rx + r, c.ry).
  return {c.rx + r * std::sin(b), c.ry - r * std::cos(b)};
}

} // namespace

// ---- TCircleGraph ----

TObjInfo TCircleGraph::GetObjInfo() {
  return MeasuringToolInfo(1110, QString::fromUtf16(kKindName), QStringLiteral("円グラフを作成"),
                           QStringLiteral("tool_piechart.jpg"));
}

TObjParam TCircleGraph::DefaultParam() {
  // A chart starts as a figure does (the constructor sets its own count).
  return FigureParam(QString::fromUtf16(kKindName), 11);
}

TCircleGraph::TCircleGraph() : TCircleGraph(DefaultParam()) {}

TCircleGraph::TCircleGraph(const TObjParam &pParam) : TCustomCircle(pParam) {
  FVersion = 2.12f;
  Param.ObjName = QString::fromUtf16(kKindName);
  // Overrides whatever count pParam brought, to match the five points and the one list item set
  // below.
  Param.Grabs = kMinGrabs;
  // A circle of radius 48 about the creation point, its spare at 7/8 of the
  // radius above the centre.
  static constexpr std::array<TRealPoint, 5> kShape{
      {{0, -48}, {48, 0}, {0, 48}, {-48, 0}, {0, -42}}};
  SetPolygon(kShape);
  // Fills in the default only when the caller gave no text, so a chart made with "2" keeps its
  // ticks hidden.
  if (Param.Text.isEmpty()) Param.Text = QStringLiteral("1");
  FGraphs = {TGraph{kTwoPi, -1, kFirstBoundary}};
}

TCircleGraph::~TCircleGraph() = default;

TRealPoint TCircleGraph::SparePoint(std::span<const TRealPoint> P) {
  if (P.size() < 4) return {};
  const TRealPoint c = Centre(P);
  return {c.rx + (P[0].rx - c.rx) * 7 / 8, c.ry + (P[0].ry - c.ry) * 7 / 8};
}

bool TCircleGraph::IsSpare(std::span<const TRealPoint> P, int aNo) {
  // Passing this test means P holds at least five points, so SparePoint has the four diameter ends
  // it needs.
  if (aNo < kFirstBoundary || size_t(aNo) >= P.size()) return false;
  return SamePixel(P[size_t(aNo)], SparePoint(P));
}

bool TCircleGraph::Cource(std::span<const TRealPoint> P) {
  if (P.size() < 4) return false;
  std::array<TRealPoint, 4> axes{P[0], P[1], P[2], P[3]};
  // Turns the axes so that the diameter from point 2 to point 0 stands upright, which makes the
  // answer independent of how the chart is rotated. A new chart then compares bearing 0 with pi /
  // 2 for the line from 3 to 1, and 0 >= pi / 2 is false: not mirrored.
  RotateRealPoints(axes, axes[0], -RealPointAngle(axes[2], axes[0]));
  return RealPointAngle(axes[2], axes[0]) >= RealPointAngle(axes[3], axes[1]);
}

void TCircleGraph::ReSort() {
  if (Param.Grabs < kMinGrabs || FPolygon.size() < 4) return;
  const TRealPoint c = MidRealPoint(FPolygon[3], FPolygon[1]);
  const double home = MyAngle(c, FPolygon[0]);
  for (TGraph &g : FGraphs) {
    // An item whose grab the polygon does not hold cannot be measured; it gets a full turn and
    // sorts to the end instead of reading past the points.
    if (g.FGrabNo < 0 || size_t(g.FGrabNo) >= FPolygon.size()) {
      g.FValue = kTwoPi;
      continue;
    }
    // Measures clockwise from point 0. With point 0 at bearing pi / 2 and a boundary at pi / 4 the
    // difference is -pi / 4, which the next line turns into 7 pi / 4.
    double a = MyAngle(c, FPolygon[size_t(g.FGrabNo)]) - (home >= 0.0001 ? home : 0);
    if (a < 0) a += kTwoPi;
    g.FValue = a <= 1e-12 ? kTwoPi : a;
  }
  // The sort is stable, so boundaries at equal angles keep their relative order and do not swap
  // colours from one call to the next.
  std::stable_sort(FGraphs.begin(), FGraphs.end(),
                   [](const TGraph &a, const TGraph &b) { return a.FValue < b.FValue; });
}

void TCircleGraph::EnsureSpare() {
  if (FPolygon.size() < 4) return;
  bool spare = false;
  for (int i = kFirstBoundary; i < int(FPolygon.size()); ++i)
    spare = spare || IsSpare(FPolygon, i);
  // Count, grip, point and list item are added together. The point has to be appended before the
  // item is made, because the item's grab number is the index of the last point. The item's place
  // in the list is settled by ReSort below.
  if (!spare) {
    const TRealPoint at = SparePoint(FPolygon);
    ++Param.Grabs;
    if (FGrabInfo) FGrabInfo->AddGrab(TGrabType::gfRect, TGrabMode{gmMid}, 0);
    FPolygon.push_back(at);
    FGraphs.insert(FGraphs.begin(), TGraph{kTwoPi, -1, int32_t(FPolygon.size() - 1)});
  }
  ReSort();
}

void TCircleGraph::SetTicksShown(bool aShown) {
  Param.Text = aShown ? QStringLiteral("1") : QStringLiteral("2");
}

void TCircleGraph::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TEnGraphMake>(this);
  // The executor exists in presentation alone, and TEnGraphMake tests Ex() to tell the two modes
  // apart.
  if (aMode == smExec) FEx = std::make_unique<TCircleGraphExe>(this);
}

void TCircleGraph::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  TCustomCircle::DrawDragImage(pCanvas, pRect);
  if (pRect.size() < 4) return;
  const TPoint c = RealPointToPoint(
      RealLineCrossPoint(RealLine(pRect[0], pRect[2]), RealLine(pRect[1], pRect[3])));
  for (size_t i = kFirstBoundary; i < pRect.size(); ++i) {
    const TPoint p = RealPointToPoint(pRect[i]);
    pCanvas.MoveTo(p.X, p.Y);
    pCanvas.LineTo(c.X, c.Y);
  }
}

void TCircleGraph::HideDragImage(TCanvas &pCanvas, const TGrabRect &pSave) {
  // Repeats the drawing at the saved grips, so a change to DrawDragImage applies to both and the
  // two keep tracing the same lines.
  DrawDragImage(pCanvas, pSave);
}

void TCircleGraph::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  ScaleDrawObj(pCanvas, pPolygon, 1);
}

void TCircleGraph::PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) {
  TDrawObj::PrintObj(aCanvas, aZoom, ax, ay);
}

// Paints from back to front: the face, the coloured sectors, the ticks, the radii and last the
// rim, so that the fills do not cover the lines. Fewer than four points, or a circle without data,
// draw nothing.
void TCircleGraph::ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> P, double aZoom) {
  if (P.size() < 4 || MakeCircleData(P.first(4), false) <= 0) return;
  const TRealPoint c = RealLineCrossPoint(RealLine(P[0], P[2]), RealLine(P[1], P[3]));
  // Diameters that do not cross, as in a collapsed chart, give the sentinel; the middle of points
  // 0 and 2 then serves as centre.
  const TRealPoint C = c == kParallelSentinel ? Centre(P) : c;
  const double r = RealDistance(P[0], P[2]) / 2;
  if (Param.Coating) {
    PrepareCanvas(aCanvas);
    aCanvas.Polygon(FCircleData);
    const bool mirrored = Cource(P);
    for (size_t i = 0; i < FGraphs.size(); ++i)
      DrawSector(aCanvas, P, i, mirrored);
  }
  // DrawSector leaves a clear pen and a sector's colour in the brush, so the canvas is prepared
  // again before the lines.
  PrepareCanvas(aCanvas);
  const double up = RealPointAngle(C, P[0]);
  const auto line = [&](TRealPoint a, TRealPoint b) {
    const TPoint s = RealPointToPoint(a), e = RealPointToPoint(b);
    aCanvas.MoveTo(s.X, s.Y);
    aCanvas.LineTo(e.X, e.Y);
  };
  if (TicksShown()) {
    // Dividing by the zoom judges the chart by its unzoomed size, so the number of ticks does not
    // change with the zoom: a radius of 80 at zoom 2 counts as 40 and gets 20 ticks.
    const bool few = r / (aZoom > 0 ? aZoom : 1) <= 40;
    const int count = few ? 20 : 100;
    for (int i = 0; i < count; ++i) {
      double depth;
      if (few)
        depth = i % 2 == 0 ? 0.86 : 0.93;
      else
        depth = i % 10 == 0 ? 0.83 : (i % 5 == 0 ? 0.88 : 0.93);
      // Tick 0 points away from point 0, so point 0 carries a deep tick.
      const double b = up + kPi + kTwoPi * i / count;
      line(RimPoint(C, r, b), RimPoint(C, depth * r, b));
    }
  }
  line(C, P[0]);
  for (size_t i = kFirstBoundary; i < P.size(); ++i)
    line(C, P[i]);
  if (Param.LineColor != clNone) {
    aCanvas.Pen().SetStyle(psSolid);
    aCanvas.Polyline(FCircleData);
  }
}

void TCircleGraph::DrawSector(TCanvas &aCanvas, std::span<const TRealPoint> P, size_t i,
                              bool aMirrored) {
  const TGraph &g = FGraphs[i];
  // An uncoloured sector shows the face beneath it, and a chart with a single boundary has no
  // separate sectors to fill.
  if (g.FColor == -1 || g.FGrabNo <= 0 || FGraphs.size() < 2) return;
  const size_t n = FGraphs.size();
  double start, sweep;
  if (!aMirrored) {
    // From its own boundary clockwise to the next one's (the last to the
    // first).
    start = g.FValue;
    sweep = FGraphs[(i + 1) % n].FValue - start;
  } else {
    // From the previous boundary (point 0's direction for the first) to its
    // own.
    start = i == 0 ? 0 : FGraphs[i - 1].FValue;
    sweep = g.FValue - start;
  }
  // The last sector runs past point 0. With boundaries at pi / 2 and 2 pi, the second item's sweep
  // is pi / 2 - 2 pi = -3 pi / 2, and a turn added makes it pi / 2.
  if (sweep < 0) sweep += kTwoPi;
  if (sweep > kTwoPi) sweep -= kTwoPi;
  // Written as a negated comparison so that a sweep that is not a number is dropped too, along
  // with boundaries that coincide.
  if (!(sweep > 1e-9)) return;
  const TRealPoint C = Centre(P);
  const double r = RealDistance(C, P[0]);
  const double home = RealPointAngle(C, P[0]);
  // Samples per quarter circle, fewer per length on a large chart.
  const int k = std::max(1, Round(kTwoPi * r / ((0.023 * r + 1.13) * 4)));
  // For r = 48, k is Round(301.6 / 8.936) = 34, so a half circle takes 68 steps. The lower limit
  // keeps a narrow sector drawable and the upper one bounds the size of the fan.
  const int steps = std::clamp(int(std::ceil(sweep / (kPi / 2) * k)), 1, 4 * kMaxSteps);
  std::vector<TPoint> fan{RealPointToPoint(C)};
  fan.reserve(size_t(steps) + 2);
  for (int j = 0; j <= steps; ++j) {
    const TPoint p = RealPointToPoint(RimPoint(C, r, home + start + sweep * j / steps));
    // Neighbouring samples can round to the same pixel and are dropped. The size test keeps the
    // first rim point even where it falls on the centre.
    if (fan.size() > 1 && p == fan.back()) continue;
    fan.push_back(p);
  }
  aCanvas.Pen().SetStyle(psClear);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(g.FColor);
  aCanvas.Polygon(fan);
}

void TCircleGraph::LoadOption(TMetaStream &aStream) {
  TCustomCircle::LoadOption(aStream);
  if (FVersion <= 2.11f) {
    LoadOldLayout(aStream);
  } else {
    FGraphs = ReadChartItems(aStream, QStringLiteral("円グラフ: 扇形の数が記録に合いません"));
  }
  // A list that does not fit the grabs would draw and sort through grab
  // numbers the polygon does not hold: it is made again from the polygon.
  if (!ListFits()) RebuildList();
  // In presentation the last grab loses its visible grip when it is the spare. This comes after
  // the list check, since RebuildList can change the number of grabs and renew FGrabInfo.
  if (ContextOf(*this).MakeInfo().SysMode == smExec && Param.Grabs >= kMinGrabs && FGrabInfo &&
      FGrabInfo->Count() == Param.Grabs && IsSpare(FPolygon, Param.Grabs - 1)) {
    TGrabMode mode = FGrabInfo->GetGrabMode(Param.Grabs - 1);
    mode.Exclude(gmShow);
    FGrabInfo->SetGrabMode(Param.Grabs - 1, mode);
  }
}

void TCircleGraph::LoadOldLayout(TMetaStream &aStream) {
  int32_t m = 0;
  aStream.ReadBuffer(m);
  // m + 1 colours, m + 1 grab numbers, m + 1 blocks of 16 bytes, then 24
  // bytes: a count beyond the bytes left is no count of this record.
  if (m < 0 || (int64_t(m) + 1) * (4 + 4 + kItemBytes) + kItemBytes + 8 > aStream.Remaining()) {
    // An empty list does not pass ListFits, so the calling loader builds a new one from the
    // polygon.
    FGraphs.clear();
    return;
  }
  std::vector<TGraph> items(size_t(m) + 1);
  for (TGraph &g : items)
    aStream.ReadBuffer(g.FColor);
  for (TGraph &g : items)
    aStream.ReadBuffer(g.FGrabNo);
  aStream.Skip((int64_t(m) + 1) * kItemBytes + kItemBytes + 8);
  // Shifts the entries down by one and closes the ring. For m = 2 and stored pairs (c0, g0), (c1,
  // g1), (c2, g2), the list becomes (c2, g2), (c1, Param.Grabs - 1); c1 also becomes the face
  // colour unless it is -1, and the first stored pair is dropped.
  for (size_t i = 1; i < items.size(); ++i) {
    items[i - 1].FGrabNo = items[i].FGrabNo;
    items[i - 1].FColor = items[i].FColor;
  }
  items[size_t(m)].FGrabNo = Param.Grabs - 1;
  items[size_t(m)].FColor = items[0].FColor;
  if (items[0].FColor != -1) Param.FaceColor = items[0].FColor;
  items.erase(items.begin());
  FGraphs = std::move(items);
  // The stored blocks were skipped, so the angles have to come from the polygon. A list that does
  // not fit is left to the caller's rebuild, which sorts as well.
  if (ListFits()) ReSort();
}

void TCircleGraph::LoadOption_Old(TMetaStream &aStream) {
  // Set before the inherited load, so that whatever goes by the version sees 1.53.
  FVersion = 1.53f;
  TCustomCircle::LoadOption(aStream);
  LoadOldLayout(aStream);
  if (!ListFits()) RebuildList();
}

bool TCircleGraph::ListFits() const {
  return ChartItemsFit(FGraphs, Param.Grabs, FPolygon.size(), kFirstBoundary, kMinGrabs);
}

void TCircleGraph::RebuildList() {
  // The polygon decides: every point after the axes is a boundary.
  if (FPolygon.size() < size_t(kMinGrabs))
    throw EReadError(QStringLiteral("円グラフ: 境界のない記録です"));
  // The point count replaces the stored one first, because the grip check and the loop below go by
  // it: 7 points give items for grabs 4, 5 and 6. Stored colours are lost.
  Param.Grabs = int32_t(FPolygon.size());
  if (FGrabInfo && FGrabInfo->Count() != Param.Grabs) InitGrabInfo();
  FGraphs.clear();
  for (int g = kFirstBoundary; g < Param.Grabs; ++g)
    FGraphs.push_back(TGraph{kTwoPi, -1, g});
  ReSort();
}

void TCircleGraph::SaveOption(TMetaStream &aStream) {
  TCustomCircle::SaveOption(aStream);
  // The written count comes from Param.Grabs, not from the list, so the two must agree or the
  // record could not be read back.
  WriteChartItems(aStream, int32_t(Param.Grabs - kFirstBoundary), FGraphs);
}

TCommonObj *TCircleGraph::LinkObjFrom(TCommonObj *aObj, int, int) {
  return IsTransmitObj(aObj) ? nullptr : this;
}

bool TCircleGraph::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand == QStringView(kValueCommand)) return false;
  return TCustomCircle::Data(aCommand, aArg);
}

bool TCircleGraph::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TCustomCircle::Value(aCommand, aArg);
  if (FGraphs.empty()) return false;
  // The points may have moved since the last sort, and shares are differences between neighbours.
  // Boundaries at pi / 2 and 2 pi give the fractions 0.25 and 1, hence 75 with the rest 25 in
  // front: "25:75".
  ReSort();
  std::vector<double> fractions;
  for (const TGraph &g : FGraphs)
    fractions.push_back(g.FValue / kTwoPi);
  aArg = {SharesText(fractions, true)};
  return true;
}

bool TCircleGraph::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo >= Param.Grabs) return true;
  if (pNo < 0 || pRect.size() < 4) return false;
  if (pNo >= kFirstBoundary) return RealDistance(pRect[0], pRect[2]) >= kMinDiameter;
  const TRealPoint N = AddRealPoint(pRect[size_t(pNo)], PointToRealPoint(pOffset));
  const bool axis02 = pNo == 0 || pNo == 2;
  const TRealLine own = axis02 ? RealLine(pRect[0], pRect[2]) : RealLine(pRect[3], pRect[1]);
  // Measures the diameter the drag would leave: the new place is projected on the diameter's own
  // line and taken to the opposite end, so sideways movement does not count. On a new chart of
  // diameter 96, pulling point 0 down by 50 leaves 46 and is refused.
  const double length = RealDistance(PerpendicularFoot(own, N), pRect[size_t((pNo + 2) % 4)]);
  return length >= kMinDiameter && AxisDragFits(pNo, pOffset, pRect, false);
}

TGrabRect TCircleGraph::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect result = pDragRect;
  if (pNo < 0 || size_t(pNo) >= pDragRect.size() || pDragRect.size() < 4) return result;
  const TRealPoint oldC = Centre(pDragRect);
  if (pNo >= kFirstBoundary) {
    const TRealPoint N = AddRealPoint(pDragRect[size_t(pNo)], PointToRealPoint(pOffset));
    // Keeps the bearing of the drag but sets the distance to the radius. A spare pulled outwards
    // thus lands on the rim and becomes a real boundary.
    result[size_t(pNo)] = RimPoint(oldC, RealDistance(oldC, pDragRect[0]), RealPointAngle(oldC, N));
    return result;
  }
  const TGrabRect axes = AxisDrag(pNo, pOffset, pDragRect, false);
  for (size_t i = 0; i < 4; ++i)
    result[i] = axes[i];
  // Every boundary keeps its angle from point 0 on the new circle; one that
  // lands on the new point 0 is the spare.
  const TRealPoint newC = Centre(result);
  const double r = RealDistance(newC, result[0]);
  const double oldHome = RealPointAngle(oldC, pDragRect[0]);
  const double newHome = RealPointAngle(newC, result[0]);
  for (size_t i = kFirstBoundary; i < result.size(); ++i) {
    const double b = RealPointAngle(oldC, pDragRect[i]) - oldHome + newHome;
    TRealPoint p = RimPoint(newC, r, b);
    // A boundary within 3 pixels of the new point 0 in both directions is drawn in to 7/8 of the
    // radius, where IsSpare looks for it.
    if (std::abs(p.rx - result[0].rx) <= 3 && std::abs(p.ry - result[0].ry) <= 3)
      p = RimPoint(newC, r * 7 / 8, b);
    result[i] = p;
  }
  return result;
}

void TCircleGraph::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  // Param.Grabs points; grips the caller did not hold keep their places.
  FPolygon.resize(size_t(std::max(Param.Grabs, 0)));
  std::copy_n(aGrab.begin(), std::min(aGrab.size(), FPolygon.size()), FPolygon.begin());
}

bool TCircleGraph::IsPtInGraph(size_t i, double aHome, TRealPoint aPos) const {
  const TRealPoint c = Centre(FPolygon);
  if (RealDistance(c, aPos) > RealDistance(c, FPolygon[2])) return false;
  double a = MyAngle(c, aPos) - MyAngle(c, FPolygon[0]);
  if (a < 0) a += kTwoPi;
  // The area tested runs from the previous boundary to this one; aHome stands in for the missing
  // predecessor of the first item. Both ends count as inside, so a press exactly on a boundary
  // goes to the earlier item.
  const double low = i == 0 ? aHome : FGraphs[i - 1].FValue;
  const double own = FGraphs[i].FValue;
  return a >= std::min(low, own) && a <= std::max(low, own);
}

bool TCircleGraph::TakeColor(TPoint pPoint, TColor pColor, bool &pMore) {
  pMore = true;
  if (FPolygon.size() < 4 || FGraphs.empty()) return false;
  const bool mirrored = Cource(FPolygon);
  const size_t n = FGraphs.size();
  for (size_t i = 0; i < n; ++i) {
    const double home = mirrored && i == n - 1 ? kTwoPi : 0;
    if (!IsPtInGraph(i, home, PointToRealPoint(pPoint))) continue;
    // On an unmirrored chart the sector hit belongs to the previous
    // boundary.
    const size_t target = mirrored ? i : (i == 0 ? n - 1 : i - 1);
    // Must match the pairing in DrawSector. With boundaries at pi / 2 and 2 pi, a press at pi hits
    // item 1 and colours item 0, whose sector runs from pi / 2 to 2 pi.
    FGraphs[target].FColor = pColor;
    return true;
  }
  return false;
}

bool TCircleGraph::DelPoint(int pNo) {
  if (pNo >= Param.Grabs || Param.Grabs <= kMinGrabs || pNo < kFirstBoundary) return false;
  // The point is erased by its number, so count and polygon must agree; the spare is refused
  // because it is needed to add the next sector.
  if (size_t(Param.Grabs) != FPolygon.size() || IsSpare(FPolygon, pNo)) return false;
  // The item goes before the numbers are closed up. Deleting grab 5 of 4 to 7 turns 6 into 5 and 7
  // into 6. The remaining items keep their angles, so no sort is needed.
  std::erase_if(FGraphs, [pNo](const TGraph &g) { return g.FGrabNo == pNo; });
  if (FGrabInfo && pNo < FGrabInfo->Count()) FGrabInfo->DelGrab(pNo);
  --Param.Grabs;
  for (TGraph &g : FGraphs)
    if (g.FGrabNo >= pNo) --g.FGrabNo;
  FPolygon.erase(FPolygon.begin() + pNo);
  return true;
}

int TCircleGraph::MinGrabs() {
  // More than a query: it resets the count of the chart, while the points and the list are left as
  // they are.
  Param.Grabs = kMinGrabs;
  return kMinGrabs;
}

void TCircleGraph::ReverseObj() {
  TCustomCircle::ReverseObj();
  // The inherited flip moves the points, so angles and order are taken from them again.
  ReSort();
}

void TCircleGraph::TurnUpside() {
  TCustomCircle::TurnUpside();
  ReSort();
}

// ---- TEnGraphMake ----

void TEnGraphMake::ReMake(const TGrabRect &aGrab) {
  auto *chart = dynamic_cast<TCircleGraph *>(FSelf);
  if (!chart) {
    TCircleMake::ReMake(aGrab);
    return;
  }
  // The standard re-make with the spare kept and the list sorted before the
  // picture is recorded, so that it is recorded once. In presentation every
  // step of a grip drag comes here with the grips the drag started from: a
  // spare added then would leave the drag a grip short, so the steps only
  // sort, as the end of the drag does.
  Invalidate(false);
  // The new points have to be in place first, because both ReSort and EnsureSpare read FPolygon.
  chart->GrabToPolygon(aGrab);
  if (chart->Ex())
    chart->ReSort();
  else
    chart->EnsureSpare();
  SetCenter();
  if (!chart->Polygon().empty()) Update();
  Invalidate(false);
}

void TEnGraphMake::Update() {
  if (auto *chart = dynamic_cast<TCircleGraph *>(FSelf); chart && chart->Ex()) chart->ReSort();
  TCircleMake::Update();
}

// ---- TCircleGraphExe ----

void TCircleGraphExe::EndDrag() {
  if (auto *chart = dynamic_cast<TCircleGraph *>(FSelf)) {
    // A boundary dragged past its neighbour changes the order, and sectors are paired by their
    // position in the list. The sort therefore comes before the update that redraws the chart.
    chart->ReSort();
    if (chart->Maker()) chart->Maker()->Update();
  }
}

void RegisterCircleGraph(TObjClassList &aList) {
  aList.Add<TCircleGraph>();
}

} // namespace lumora
