/*
 * Keeps a rectangular band divided into coloured segments, and draws, drags, hit-tests and stores
 * it. The polygon holds eight frame points followed by the boundary points, and each item of
 * FGraphs refers to its boundary by index, so Param.Grabs, FPolygon, FGrabInfo and FGraphs have to
 * change together. CheckForm decides whether a drag is allowed and FormatGrab places the points;
 * the maker's ReMake then stores them through GrabToPolygon and has the items sorted. MyRect does
 * no index checks of its own, so its callers ask ListFits first. Loading makes the list again from
 * the polygon when the two disagree.
 */
#include "teaching_tools/BarGraph.h"

#include <algorithm>
#include <cmath>

#include "core/drawable/DrawExe.h"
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

TRealPoint Lerp(TRealPoint a, TRealPoint b, double t) {
  return {a.rx + (b.rx - a.rx) * t, a.ry + (b.ry - a.ry) * t};
}

// The band's own frame: turned about point 0 so that the top edge runs to
// the right; a point's position along the band is its x there.
struct TFrame {
  TRealPoint Origin;
  double Turn = 0;
  explicit TFrame(std::span<const TRealPoint> P) : Origin(P[0]) {
    // A band within 0.01 radian of level stays unturned, so In and Out hand its points back
    // exactly, with no rounding from a rotation.
    const double a = RealPointAngle(P[0], P[1]) - kPi / 2;
    if (std::abs(a) > 0.01) Turn = -a;
  }
  TRealPoint In(TRealPoint p) const { return Turn ? RotateRealPoint(p, Origin, Turn) : p; }
  TRealPoint Out(TRealPoint p) const { return Turn ? RotateRealPoint(p, Origin, -Turn) : p; }
};

// The signed position of aPos along the band of corners P, as a fraction of
// its length; 0 for a band of no length.
double Along(std::span<const TRealPoint> P, TRealPoint aPos) {
  const double length = RealDistance(P[0], P[1]);
  // The negated test also turns a length that is not a number into 0. Otherwise the result is the
  // projection on the top edge: with an edge 132 long, a point 33 along gives 132 x 33 / 17424 =
  // 0.25, however far below the edge it lies.
  if (!(length > 0)) return 0;
  const TRealPoint u = SubRealPoint(P[1], P[0]);
  const TRealPoint d = SubRealPoint(aPos, P[0]);
  return (u.rx * d.rx + u.ry * d.ry) / (length * length);
}

std::vector<TPoint> Rounded(std::span<const TRealPoint> aPoints, bool aClose) {
  std::vector<TPoint> out;
  for (const TRealPoint &p : aPoints)
    out.push_back(RealPointToPoint(p));
  // Polyline needs the first point again at the end, or the left edge would stay open; Polygon is
  // given the open list.
  if (aClose && !out.empty()) out.push_back(out.front());
  return out;
}

} // namespace

// ---- TBarGraph ----

TObjInfo TBarGraph::GetObjInfo() {
  TObjInfo info =
      MeasuringToolInfo(1100, QString::fromUtf16(kKindName), QStringLiteral("帯グラフを作成"),
                        QStringLiteral("tool_columngr.jpg"));
  info.ActType = {atShow, atDrag, atSize, atRotate};
  return info;
}

TObjParam TBarGraph::DefaultParam() {
  // A chart starts as a figure does (the constructor sets its own count).
  return FigureParam(QString::fromUtf16(kKindName), 15);
}

TBarGraph::TBarGraph() : TBarGraph(DefaultParam()) {}

TBarGraph::TBarGraph(const TObjParam &pParam) : TPolyObj(pParam) {
  FVersion = 2.12f;
  Param.ObjName = QString::fromUtf16(kKindName);
  Param.Grabs = kMinGrabs;
  // Only an empty text gets the default, so a parameter that already holds "2" keeps its ticks
  // hidden.
  if (Param.Text.isEmpty()) Param.Text = QStringLiteral("1");
  // A band 132 long and 66 high, its left edge on the creation point.
  static constexpr std::array<TRealPoint, 9> kShape{
      {{0, -33}, {132, -33}, {132, 33}, {0, 33}, {0, 0}, {132, 0}, {66, -33}, {66, 33}, {0, 22}}};
  // The ninth point must lie where SparePoint puts it, or IsSpare would not know it: 33 - 66 / 6 =
  // 22 on the left edge.
  SetPolygon(kShape);
  FGraphs = {TGraph{0, -1, kFirstBoundary}};
  FVisible = true;
}

TBarGraph::~TBarGraph() = default;

TRealPoint TBarGraph::SparePoint(std::span<const TRealPoint> P) {
  if (P.size() < 4) return {};
  // One sixth up from point 3, while boundaries in use lie a third up, so a boundary pushed to the
  // left edge can still be told from the spare.
  return Lerp(P[3], P[0], 1.0 / 6);
}

// The spare is known by its place alone, to the pixel; no flag marks it. Once dragged away it is
// an ordinary boundary, and EnsureSpare adds a new one.
bool TBarGraph::IsSpare(std::span<const TRealPoint> P, int aNo) {
  if (aNo < kFirstBoundary || size_t(aNo) >= P.size()) return false;
  return SamePixel(P[size_t(aNo)], SparePoint(P));
}

// P may be the stored polygon, a zoomed one or the grips of a running drag, so the segment's end
// is searched by position in P and not taken from the next list item.
std::array<TRealPoint, 4> TBarGraph::MyRect(size_t i, std::span<const TRealPoint> P) const {
  const TFrame frame(P);
  const TRealPoint B = frame.In(P[size_t(FGraphs[i].FGrabNo)]);
  // The end edge stands unless another boundary lies at or beyond B. With boundaries at 0, 33 and
  // 99 on a band 132 long, the item at 33 runs to 99 and the one at 99 to 132.
  TRealPoint E = frame.In(P[5]);
  bool found = false;
  for (size_t k = 0; k < FGraphs.size(); ++k) {
    if (k == i) continue;
    const TRealPoint e = frame.In(P[size_t(FGraphs[k].FGrabNo)]);
    if (e.rx >= B.rx && (!found || e.rx < E.rx)) {
      E = e;
      found = true;
    }
  }
  const TRealPoint c0 = frame.In(P[0]), c1 = frame.In(P[1]), c2 = frame.In(P[2]),
                   c3 = frame.In(P[3]);
  return {frame.Out({B.rx, c0.ry}), frame.Out({E.rx, c1.ry}), frame.Out({E.rx, c2.ry}),
          frame.Out({B.rx, c3.ry})};
}

void TBarGraph::ReSort() {
  if (FPolygon.size() < 4) return;
  const double length = RealDistance(FPolygon[0], FPolygon[1]);
  const TRealLine left = RealLine(FPolygon[0], FPolygon[3]);
  for (TGraph &g : FGraphs) {
    // An item with a bad grab number is put at 0 rather than read outside the polygon.
    if (g.FGrabNo < 0 || size_t(g.FGrabNo) >= FPolygon.size()) {
      g.FValue = 0;
      continue;
    }
    double d = std::abs(DistanceToRealLine(left, FPolygon[size_t(g.FGrabNo)]));
    // Less than half a pixel counts as on the edge, so that rounding cannot move the spare off 0.
    if (d < 0.5) d = 0;
    g.FValue = length > 0 ? d / length : 0;
  }
  // A stable sort keeps items at equal positions in their order, so a spare that EnsureSpare put
  // at the front stays ahead of another boundary at 0.
  std::stable_sort(FGraphs.begin(), FGraphs.end(),
                   [](const TGraph &a, const TGraph &b) { return a.FValue < b.FValue; });
}

void TBarGraph::EnsureSpare() {
  if (FPolygon.size() < 4) return;
  bool spare = false;
  for (int i = kFirstBoundary; i < int(FPolygon.size()); ++i)
    spare = spare || IsSpare(FPolygon, i);
  if (!spare) {
    // Count, grip, point and item are added together: with 9 points the new one is number 9 and
    // the count becomes 10. The item takes its number from the polygon's size, so it has to come
    // after the push_back.
    ++Param.Grabs;
    if (FGrabInfo) FGrabInfo->AddGrab(TGrabType::gfRect, TGrabMode{gmMid}, 0);
    FPolygon.push_back(SparePoint(FPolygon));
    FGraphs.insert(FGraphs.begin(), TGraph{0, -1, int32_t(FPolygon.size() - 1)});
  }
  // Sorts even when nothing was added, since ReMake relies on this call after a drag has moved
  // boundaries.
  ReSort();
}

void TBarGraph::SetTicksShown(bool aShown) {
  Param.Text = aShown ? QStringLiteral("1") : QStringLiteral("2");
}

void TBarGraph::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TBarGraphMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TBarGraph::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < 4) return;
  pCanvas.Polyline(Rounded(std::span(pRect).first(4), true));
  const auto line = [&](TRealPoint a, TRealPoint b) {
    const TPoint s = RealPointToPoint(a), e = RealPointToPoint(b);
    pCanvas.MoveTo(s.X, s.Y);
    pCanvas.LineTo(e.X, e.Y);
  };
  // MyRect indexes pRect by grab number, so dividers need as many points here as in the polygon.
  // Items on the left edge are left out, as they would only repeat the outline.
  if (pRect.size() == FPolygon.size() && ListFits())
    for (size_t i = 1; i < FGraphs.size(); ++i)
      if (FGraphs[i].FValue >= 0.001) {
        const std::array<TRealPoint, 4> r = MyRect(i, pRect);
        line(r[0], r[3]);
      }
  const TRealPoint last = pRect.back();
  // A cross line through the last point, drawn even when the sizes above differ. A last point on
  // the left edge, such as a waiting spare, gets none.
  if (pRect.size() > size_t(kFirstBoundary) &&
      std::abs(DistanceToRealLine(RealLine(pRect[0], pRect[3]), last)) >= 0.5)
    line(PerpendicularFoot(RealLine(pRect[0], pRect[1]), last),
         PerpendicularFoot(RealLine(pRect[3], pRect[2]), last));
}

void TBarGraph::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  ScaleDrawObj(pCanvas, pPolygon, 1);
}

void TBarGraph::PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) {
  TDrawObj::PrintObj(aCanvas, aZoom, ax, ay);
}

void TBarGraph::ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> P, double aZoom) {
  if (P.size() < 8) return;
  const std::vector<TPoint> corners = Rounded(P.first(4), false);
  PrepareCanvas(aCanvas);
  if (Param.Coating) aCanvas.Polygon(corners);
  // A polygon with another number of points still gets its face, outline and ticks, but no
  // segments.
  const bool items = P.size() == size_t(Param.Grabs) && ListFits();
  for (size_t i = 0; items && i < FGraphs.size(); ++i) {
    const std::array<TRealPoint, 4> r = MyRect(i, P);
    if (FGraphs[i].FColor != -1 && Param.Coating) {
      aCanvas.Pen().SetStyle(psClear);
      aCanvas.Brush().SetStyle(bsSolid);
      aCanvas.Brush().SetColor(FGraphs[i].FColor);
      aCanvas.Polygon(Rounded(r, false));
    }
    PrepareCanvas(aCanvas);
    if (Param.LineColor != clNone) {
      aCanvas.Pen().SetStyle(psSolid);
      const TPoint s = RealPointToPoint(r[0]), e = RealPointToPoint(r[3]);
      aCanvas.MoveTo(s.X, s.Y);
      aCanvas.LineTo(e.X, e.Y);
    }
  }
  // The outline comes after the segments so that their colours do not cover it.
  PrepareCanvas(aCanvas);
  if (Param.LineColor != clNone) aCanvas.Polyline(Rounded(P.first(4), true));
  if (!TicksShown()) return;
  // The zoom is divided out so that it does not change the choice of ticks: a band 132 long drawn
  // at zoom 2 measures 264 but still counts as 132.
  const double L = RealDistance(P[0], P[1]) / (aZoom > 0 ? aZoom : 1);
  const double h = RealDistance(P[0], P[3]);
  if (!(h > 0)) return;
  // Into the band: from the bottom edge towards the top one.
  const TRealPoint in{(P[0].rx - P[3].rx) / h, (P[0].ry - P[3].ry) / h};
  // Short bands get 20 parts of 5 per cent, longer ones 100 parts of 1 per cent.
  const bool few = L <= 199;
  const int count = few ? 20 : 100;
  for (int i = 1; i < count; ++i) {
    double depth;
    // Depths are shares of the height: on a band 66 high, the 10 per cent ticks of the short scale
    // are 0.12 x 66 = 7.92 deep.
    if (few)
      depth = i % 2 ? 0.07 : 0.12;
    else
      depth = i % 10 == 0 ? 0.14 : (i % 5 == 0 ? 0.10 : 0.06);
    // Counts from the right end, which gives the same scale, because i and count - i fall in the
    // same class of tick.
    const TRealPoint s = Lerp(P[2], P[3], double(i) / count);
    const TPoint a = RealPointToPoint(s);
    const TPoint b = RealPointToPoint({s.rx + in.rx * depth * h, s.ry + in.ry * depth * h});
    aCanvas.MoveTo(a.X, a.Y);
    aCanvas.LineTo(b.X, b.Y);
  }
}

void TBarGraph::LoadOption(TMetaStream &aStream) {
  TPolyObj::LoadOption(aStream);
  if (FVersion <= 2.11f) {
    LoadOldLayout(aStream);
  } else {
    FGraphs = ReadChartItems(aStream, QStringLiteral("帯グラフ: 区分の数が記録に合いません"));
  }
  // A list that does not fit the grabs is made again from the polygon.
  if (!ListFits()) RebuildList();
  // In presentation the spare's grip loses gmShow. The counts are compared first because the grip
  // is addressed by number.
  if (ContextOf(*this).MakeInfo().SysMode == smExec && Param.Grabs >= kMinGrabs && FGrabInfo &&
      FGrabInfo->Count() == Param.Grabs && IsSpare(FPolygon, Param.Grabs - 1)) {
    TGrabMode mode = FGrabInfo->GetGrabMode(Param.Grabs - 1);
    mode.Exclude(gmShow);
    FGrabInfo->SetGrabMode(Param.Grabs - 1, mode);
  }
}

void TBarGraph::LoadOldLayout(TMetaStream &aStream) {
  int32_t m = 0;
  aStream.ReadBuffer(m);
  // m + 1 blocks of 32 bytes, m + 1 colours and m + 1 grab numbers.
  if (m < 0 || (int64_t(m) + 1) * (32 + 4 + 4) > aStream.Remaining()) {
    FGraphs.clear();
    return;
  }
  std::vector<TGraph> items(size_t(m) + 1);
  aStream.Skip((int64_t(m) + 1) * 32);
  for (TGraph &g : items)
    aStream.ReadBuffer(g.FColor);
  for (TGraph &g : items)
    aStream.ReadBuffer(g.FGrabNo);
  // The first entry is dropped, so m = 2 yields two items.
  items.erase(items.begin());
  FGraphs = std::move(items);
}

void TBarGraph::LoadOption_Old(TMetaStream &aStream) {
  FVersion = 1.53f;
  TPolyObj::LoadOption(aStream);
  LoadOldLayout(aStream);
  if (!ListFits()) RebuildList();
}

bool TBarGraph::ListFits() const {
  return ChartItemsFit(FGraphs, Param.Grabs, FPolygon.size(), kFirstBoundary, kMinGrabs);
}

// Takes the polygon as right and makes the count follow it: 11 points give the boundaries 8, 9 and
// 10. The segments' colours are lost, as each new item starts at -1. A polygon without a boundary
// throws before anything is changed.
void TBarGraph::RebuildList() {
  if (FPolygon.size() < size_t(kMinGrabs))
    throw EReadError(QStringLiteral("帯グラフ: 境界のない記録です"));
  Param.Grabs = int32_t(FPolygon.size());
  if (FGrabInfo && FGrabInfo->Count() != Param.Grabs) InitGrabInfo();
  FGraphs.clear();
  for (int g = kFirstBoundary; g < Param.Grabs; ++g)
    FGraphs.push_back(TGraph{0, -1, g});
  ReSort();
}

void TBarGraph::SaveOption(TMetaStream &aStream) {
  TPolyObj::SaveOption(aStream);
  WriteChartItems(aStream, int32_t(Param.Grabs - kFirstBoundary), FGraphs);
}

TCommonObj *TBarGraph::LinkObjFrom(TCommonObj *aObj, int, int) {
  return IsTransmitObj(aObj) ? nullptr : this;
}

bool TBarGraph::Data(const QString &aCommand, const QVariantList &aArg) {
  // Setting the shares is refused here instead of being passed on to the base; they can be read
  // through Value.
  if (aCommand == QStringView(kValueCommand)) return false;
  return TPolyObj::Data(aCommand, aArg);
}

bool TBarGraph::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TPolyObj::Value(aCommand, aArg);
  if (FGraphs.empty()) return false;
  // Brings positions and order up to date before they are read. Boundaries at 0 and 33 on a band
  // 132 long hand over 0 and 0.25.
  ReSort();
  std::vector<double> fractions;
  for (const TGraph &g : FGraphs)
    fractions.push_back(g.FValue);
  aArg = {SharesText(fractions, false)};
  return true;
}

bool TBarGraph::PtInObj(TPoint pPoint) {
  if (!TDrawObj::PtInObj(pPoint) || FPolygon.size() < 4) return false;
  const std::vector<TPoint> corners = Rounded(std::span(FPolygon).first(4), false);
  if (!PointsBounds(corners).Contains(pPoint)) return false;
  // A filled band is hit anywhere inside, an unfilled one only near its outline; the dividers do
  // not count.
  if (Param.Coating) return PtInPolygon(corners, pPoint);
  return PtNearPolyline(Rounded(std::span(FPolygon).first(4), true), pPoint);
}

bool TBarGraph::CheckForm(int pNo, std::span<const TRealPoint> P, TPoint &pOffset) {
  if (pNo < 0 || pNo >= Param.Grabs || P.size() < 8 || size_t(pNo) >= P.size()) return false;
  const TRealPoint N = AddRealPoint(P[size_t(pNo)], PointToRealPoint(pOffset));
  const auto foot = [&](int a, int b) {
    return PerpendicularFoot(RealLine(P[size_t(a)], P[size_t(b)]), N);
  };
  if (pNo >= kFirstBoundary) {
    const TRealPoint A = foot(0, 1), B = foot(3, 2);
    // The pixel test lets a boundary land on either end, where rounding could put the foot just
    // outside.
    if (SamePixel(A, P[0]) || SamePixel(A, P[1]) || SamePixel(B, P[3]) || SamePixel(B, P[2]))
      return true;
    const double edge = RealDistance(P[0], P[1]);
    // Being no farther than the edge's length from both ends means lying between them: on an edge
    // 132 long, a foot at 140 is 140 from point 0 and is refused.
    return RealDistance(A, P[0]) <= edge && RealDistance(A, P[1]) <= edge;
  }
  double length = 0, height = 0;
  // The size is measured from the corner or side that stays put. Moving point 0 of a new band 90
  // to the right leaves 132 - 90 = 42, which is below kMinLength, so the move is refused.
  switch (pNo) {
  case 0:
    length = RealDistance(foot(2, 3), P[2]);
    height = RealDistance(foot(1, 2), P[2]);
    break;
  case 1:
    length = RealDistance(foot(2, 3), P[3]);
    height = RealDistance(foot(0, 3), P[3]);
    break;
  case 2:
    length = RealDistance(foot(0, 1), P[0]);
    height = RealDistance(foot(0, 3), P[0]);
    break;
  case 3:
    length = RealDistance(foot(0, 1), P[1]);
    height = RealDistance(foot(1, 2), P[1]);
    break;
  case 4:
  case 5:
    length = RealDistance(foot(4, 5), P[size_t(pNo == 4 ? 5 : 4)]);
    height = RealDistance(P[6], P[7]);
    break;
  default:
    height = RealDistance(foot(6, 7), P[size_t(pNo == 6 ? 7 : 6)]);
    length = RealDistance(P[4], P[5]);
    break;
  }
  return height >= kMinHeight && length >= kMinLength;
}

TGrabRect TBarGraph::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect result = pDragRect;
  if (pNo < 0 || size_t(pNo) >= pDragRect.size() || pDragRect.size() < 8) return result;
  const std::span<const TRealPoint> P(pDragRect);
  // Only the part of the move along the band counts; the point goes back on the line at 2/3 of the
  // height. On a new band, with its top at -33, that is y = -33 + 44 = 11.
  if (pNo >= kFirstBoundary) {
    const TRealPoint N = AddRealPoint(P[size_t(pNo)], PointToRealPoint(pOffset));
    const TRealLine top = RealLine(P[0], P[1]);
    const TRealPoint A = PerpendicularFoot(top, N);
    const TRealPoint B = PerpendicularFoot(RealLine(P[3], P[2]), N);
    const TRealLine at = ParallelRealLine(top, DistanceToRealLine(top, P[2]) * 2 / 3);
    TRealPoint cross = RealLineCrossPoint(RealLine(A, B), at);
    // Without a usable crossing, the same place is found by going 2/3 of the way from the upper
    // foot to the lower one.
    if (cross == kParallelSentinel || !std::isfinite(cross.rx) || !std::isfinite(cross.ry))
      cross = Lerp(A, B, 2.0 / 3);
    result[size_t(pNo)] = cross;
    return result;
  }
  result = TransformGrabRectInt(pNo, pDragRect, pOffset);
  if (result.size() < 8) return result;
  // Each boundary keeps its place along the band, at 2/3 of the new height;
  // the spare stays on the spare point, so that no second spare appears.
  for (size_t i = kFirstBoundary; i < result.size() && i < pDragRect.size(); ++i) {
    if (IsSpare(P, int(i))) {
      result[i] = SparePoint(result);
      continue;
    }
    // The fraction is measured in the old frame and laid out in the new one: a boundary at 33 of
    // 132 is at 0.25, and goes to 66 when the band grows to 264.
    const TRealPoint top = Lerp(result[0], result[1], Along(P, P[i]));
    result[i] = {top.rx + (result[3].rx - result[0].rx) * 2 / 3,
                 top.ry + (result[3].ry - result[0].ry) * 2 / 3};
  }
  return result;
}

void TBarGraph::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  // Param.Grabs points; grips the caller did not hold keep their places.
  FPolygon.resize(size_t(std::max(Param.Grabs, 0)));
  // Surplus points in aGrab are dropped. The items are not touched here, so ReSort has to follow.
  std::copy_n(aGrab.begin(), std::min(aGrab.size(), FPolygon.size()), FPolygon.begin());
}

bool TBarGraph::TakeColor(TPoint pPoint, TColor pColor, bool &pMore) {
  // Set before any return, so the caller finds it true even when no segment was hit.
  pMore = true;
  if (!ListFits()) return false;
  for (size_t i = 0; i < FGraphs.size(); ++i) {
    const std::array<TRealPoint, 4> r = MyRect(i, FPolygon);
    if (!PtInRealPolygon(r, PointToRealPoint(pPoint))) continue;
    FGraphs[i].FColor = pColor;
    return true;
  }
  return false;
}

bool TBarGraph::DelPoint(int pNo) {
  if (pNo >= Param.Grabs || Param.Grabs <= kMinGrabs || pNo < kFirstBoundary) return false;
  if (size_t(Param.Grabs) != FPolygon.size() || IsSpare(FPolygon, pNo)) return false;
  // The item goes before the renumbering. Deleting grab 9 of 8, 9 and 10 turns 10 into 9; in the
  // other order, the erase would hit that item instead.
  std::erase_if(FGraphs, [pNo](const TGraph &g) { return g.FGrabNo == pNo; });
  if (FGrabInfo && pNo < FGrabInfo->Count()) FGrabInfo->DelGrab(pNo);
  --Param.Grabs;
  for (TGraph &g : FGraphs)
    if (g.FGrabNo >= pNo) --g.FGrabNo;
  FPolygon.erase(FPolygon.begin() + pNo);
  return true;
}

bool TBarGraph::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint>, TPoint) {
  Param.Grabs = kMinGrabs;
  if (pSequence == 0) return pButton == mbRight;
  return pButton == mbLeft || pButton == mbRight;
}

int TBarGraph::MinGrabs() {
  // Not a plain query: the call also resets Param.Grabs.
  Param.Grabs = kMinGrabs;
  return kMinGrabs;
}

// ---- TBarGraphMake ----

void TBarGraphMake::SetCenter() {
  SetBounds();
  auto *owner = dynamic_cast<TDrawObj *>(FSelf);
  if (!owner || owner->Polygon().size() < 6) return;
  // Taken from the side middles, so adding or moving a boundary does not shift the centre.
  const TRealPoint centre = MidRealPoint(owner->Polygon()[4], owner->Polygon()[5]);
  owner->SetBCenter(centre);
  owner->SetRCenter(centre);
}

void TBarGraphMake::ReMake(const TGrabRect &aGrab) {
  auto *chart = dynamic_cast<TBarGraph *>(FSelf);
  if (!chart) {
    TDrawMake::ReMake(aGrab);
    return;
  }
  // The standard re-make with the spare kept and the list sorted before the
  // picture is recorded, so that it is recorded once. In presentation every
  // step of a grip drag comes here with the grips the drag started from: a
  // spare added then would leave the drag a grip short, so the steps only
  // sort, as the end of the drag does.
  Invalidate(false);
  // The points must be stored first, because ReSort, EnsureSpare and SetCenter all work from the
  // polygon.
  chart->GrabToPolygon(aGrab);
  if (chart->Ex())
    chart->ReSort();
  else
    chart->EnsureSpare();
  SetCenter();
  Update();
  Invalidate(false);
}

void RegisterBarGraph(TObjClassList &aList) {
  aList.Add<TBarGraph>();
}

} // namespace lumora
