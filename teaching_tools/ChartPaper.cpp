/*
 * Rules a rectangle with families of millimetre lines and snaps points to their crossings. Normal
 * and scaled drawing both end in DrawLines, which fills a coated sheet, strokes the frame and then
 * rules the families from kFamilies. Drawing and snapping share the line set in Param, the scale
 * Fmmpics and the corners in FPolygon, so the 5 mm frame inset and the mirror signs must agree in
 * DrawLines and AdsorbPointAt. FamilyShown decides for both which families count.
 */
#include "teaching_tools/ChartPaper.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/model/ClassRegistry.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "teaching_tools/SectionPaper.h"
#include "teaching_tools/ToolClasses.h"
#include "teaching_tools/ToolDrawing.h"

namespace lumora {

namespace {

// More lines than this in one family are not drawn: no screen or page
// shows them apart.
constexpr int kChartMostLines = 20000;

// The table of these has to stay finest first for snapping too, because AdsorbPointAt stops at the
// first family shown.
struct TFamily {
  int32_t Bit;
  double Step; // millimetres
  int Widths;  // times Param.Width
  double Light;
};
// In drawing order, finest first: coarser lines go over finer ones.
constexpr std::array<TFamily, 5> kFamilies{{{TChartPaper::k1mm, 1, 1, 0.59},
                                            {TChartPaper::k5mm, 5, 1, 0.32},
                                            {TChartPaper::k1cm, 10, 1, 0},
                                            {TChartPaper::k5cm, 50, 2, 0.36},
                                            {TChartPaper::k10cm, 100, 2, 0.14}}};

// Through the system state aSystem when there is one.
void SetChartPen(const TSysInfo *aSystem, TCanvas &aCanvas, double aWidth, TColor aColor) {
  if (aSystem)
    aSystem->SetPen(aCanvas, aWidth, aColor);
  else
    TSysInfo::ApplyPen(aCanvas, aColor, clNone, aWidth);
}

} // namespace

TObjInfo TChartPaper::GetObjInfo() {
  TObjInfo info =
      MeasuringToolInfo(1250, QString::fromUtf16(kKindName), QStringLiteral("グラフ用紙を作成"),
                        QStringLiteral("tool_section.jpg"));
  info.ActType = {atShow, atDrag, atSize, atAdsorb};
  return info;
}

TObjParam TChartPaper::DefaultParam() {
  TObjParam param = MeasuringToolParam(QString::fromUtf16(kKindName), 8, 0xFFFFFF, 0);
  param.ActType = {atShow, atAdsorbPos};
  param.LineColor = 0x635954;
  return param;
}

TChartPaper::TChartPaper() : TChartPaper(DefaultParam()) {
  // 32, 16 and 4 make a line set of 52, without the frame bit.
  SetLineSet(k1mm | k5mm | k5cm);
}

TChartPaper::TChartPaper(const TObjParam &pParam) : TDrawObj(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // Corner 0 and corner 2 must be opposite ends of a diagonal, since DrawLines takes its extent
  // from these two alone.
  FPolygon = {{-189, -189}, {189, -189}, {189, 189}, {-189, 189}};
  Fmmpics = GetPixelsPerMM();
  FVisible = true;
}

int32_t TChartPaper::LineSetOf(bool aFrame, bool a10cm, bool a5cm, bool a1cm, bool a5mm,
                               bool a1mm) {
  return (aFrame ? kFrame : 0) | (a10cm ? k10cm : 0) | (a5cm ? k5cm : 0) | (a1cm ? k1cm : 0) |
         (a5mm ? k5mm : 0) | (a1mm ? k1mm : 0);
}

bool TChartPaper::FamilyShown(int32_t aBit) const {
  if (!(LineSet() & aBit)) return false;
  // The spacing is measured at the object's display zoom. With 4 pixels per mm and zoom 0.2, the 1
  // mm lines lie 0.8 pixels apart and are hidden, while the 5 mm lines lie 4 apart and stay.
  for (const TFamily &f : kFamilies)
    if (f.Bit == aBit) return f.Step * Fmmpics * ZoomOf(*this) >= 1;
  // The frame has no step and so no entry in the table; its bit alone decides.
  return aBit == kFrame;
}

void TChartPaper::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TChartppMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TChartPaper::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < 4) return;
  const std::array<TPoint, 4> c = Corners(pRect);
  // The first corner is repeated because a polyline does not close itself.
  const std::array<TPoint, 5> outline{c[0], c[1], c[2], c[3], c[0]};
  pCanvas.Polyline(outline);
}

void TChartPaper::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  DrawLines(pCanvas, pPolygon, ZoomOf(*this));
}

void TChartPaper::ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon,
                               double aZoom) {
  // A zoom of exactly 1 stands for the object's own display zoom.
  DrawLines(aCanvas, aPolygon, aZoom == 1 ? ZoomOf(*this) : aZoom);
}

void TChartPaper::DrawLines(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  if (aPolygon.size() < 4) return;
  const double m = aZoom * Fmmpics;
  const TSysInfo *system = SysInfoOf(*this);
  PrepareCanvas(aCanvas);
  const std::array<TPoint, 4> corners = Corners(aPolygon);
  const int32_t set = LineSet();
  bool frame = false;
  if (Param.Coating) {
    // The fill is made without a pen, so the edge shows only if the frame is stroked below.
    aCanvas.Pen().SetStyle(psClear);
    aCanvas.Polygon(corners);
    frame = set & kFrame;
  } else {
    // An uncoated sheet with an empty line set still gets its outline, otherwise nothing at all
    // would be drawn.
    frame = set == 0 || set == kFrame;
  }
  if (frame) {
    SetChartPen(system, aCanvas, 3.0 * Param.Width, ChangeColorBrightness(Param.LineColor, 0.5));
    const std::array<TPoint, 5> outline{corners[0], corners[1], corners[2], corners[3], corners[0]};
    aCanvas.Polyline(outline);
  }
  // A zero, infinite or NaN scale would keep the loops below from ever reaching their end; the
  // negated test catches NaN as well.
  if (!(m > 0) || !std::isfinite(m)) return;
  const double inset = (set & kFrame) ? 5 * m : 0;
  // On a mirrored sheet corner 0 lies on the right, so the inset and the steps run the other way.
  // The same holds for sy when the sheet is upside down.
  const double sx = Param.Transform().Contains(tfLineSym) ? -1 : 1;
  const double sy = Param.Transform().Contains(tfUpend) ? -1 : 1;
  const double left = aPolygon[0].rx + sx * inset, top = aPolygon[0].ry + sy * inset;
  const double right = aPolygon[2].rx - sx * inset, bottom = aPolygon[2].ry - sy * inset;
  for (const TFamily &f : kFamilies) {
    // This goes by the display zoom, not aZoom, so a scaled drawing shows the same families as the
    // screen.
    if (!FamilyShown(f.Bit)) continue;
    const double step = f.Step * m;
    if ((right - left) * sx / step > kChartMostLines ||
        (bottom - top) * sy / step > kChartMostLines)
      continue;
    // The pen is set before the visible area is asked for, as the margin there is taken from the
    // pen's width.
    SetChartPen(system, aCanvas, double(f.Widths * Param.Width),
                ChangeColorBrightness(Param.LineColor, f.Light));
    const int x0 = Round(left), x1 = Round(right), y0 = Round(top), y1 = Round(bottom);
    // Only the lines that can be seen: a paper far beyond the page would
    // otherwise record a line for every step.
    const TRect seen = SeenArea(*this, aCanvas, aZoom, aCanvas.Pen().Width() + 1);
    const bool acrossSeen = std::max(x0, x1) >= seen.Left && std::min(x0, x1) < seen.Right;
    const bool downSeen = std::max(y0, y1) >= seen.Top && std::min(y0, y1) < seen.Bottom;
    for (int k = 0;; ++k) {
      // Multiplying by k keeps rounding errors from adding up. The loop stops short of the far
      // edge: a height of 40 with a step of 10 gives lines at 0, 10, 20 and 30.
      const double y = top + sy * k * step;
      if ((bottom - y) * sy <= 0) break;
      const int yi = Round(y);
      // Lines outside the view are skipped without ending the loop, since later ones may still
      // come into it.
      if (!acrossSeen || yi < seen.Top || yi >= seen.Bottom) continue;
      aCanvas.MoveTo(x0, yi);
      aCanvas.LineTo(x1, yi);
    }
    for (int k = 0;; ++k) {
      const double x = left + sx * k * step;
      if ((right - x) * sx <= 0) break;
      const int xi = Round(x);
      if (!downSeen || xi < seen.Left || xi >= seen.Right) continue;
      aCanvas.MoveTo(xi, y0);
      aCanvas.LineTo(xi, y1);
    }
  }
}

void TChartPaper::PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) {
  PrintScaledPaper(*this, aCanvas, aZoom, ax, ay);
}

void TChartPaper::ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) {
  PrintScaledPaper(*this, pCanvas, pZoom, px, py);
}

TRealPoint TChartPaper::AdsorbPointAt(TRealPoint aPos) {
  const TRealPoint none{double(INT_MAX), double(INT_MAX)};
  if (FPolygon.size() < 4) return none;
  // From outside the sheet a point snaps to the nearest polygon point, with no limit on the
  // distance.
  if (!PtInRealPolygon(std::span<const TRealPoint>(FPolygon.data(), 4), aPos)) {
    TRealPoint best = none;
    double nearest = std::numeric_limits<double>::infinity();
    for (const TRealPoint &p : FPolygon)
      if (const double d = RealDistance(p, aPos); d < nearest) {
        nearest = d;
        best = p;
      }
    return best;
  }
  double s = 0;
  for (const TFamily &f : kFamilies)
    if (FamilyShown(f.Bit)) {
      // No zoom enters here, unlike in DrawLines: the step is in the unzoomed units of FPolygon.
      s = f.Step * Fmmpics;
      break;
    }
  if (!(s > 0)) return none;
  // The grid starts where DrawLines puts its first lines, or snapped points would miss them. With
  // an origin of 5 and a step of 20, a position of 47 is 2.1 steps away and snaps to 45.
  TRealPoint o = FPolygon[0];
  if (LineSet() & kFrame) {
    const double inset = 5 * Fmmpics;
    o.rx += Param.Transform().Contains(tfLineSym) ? -inset : inset;
    o.ry += Param.Transform().Contains(tfUpend) ? -inset : inset;
  }
  return {o.rx + std::nearbyint((aPos.rx - o.rx) / s) * s,
          o.ry + std::nearbyint((aPos.ry - o.ry) / s) * s};
}

int TChartPaper::OutlinePoints(std::span<TRealPoint> aPoints) {
  // The smallest of the three sizes keeps the copy inside both buffers; the return value is the
  // number of points written.
  const size_t n = std::min<size_t>({aPoints.size(), FPolygon.size(), 4});
  std::copy_n(FPolygon.begin(), n, aPoints.begin());
  return int(n);
}

bool TChartPaper::PtInObj(TPoint pPoint) {
  // Passing the inherited test is not enough: the point must also lie in the corners' box, edges
  // included.
  if (!TDrawObj::PtInObj(pPoint) || FPolygon.size() < 4) return false;
  const TRect box = PointsBounds(Corners(FPolygon));
  return pPoint.X >= box.Left && pPoint.X <= box.Right && pPoint.Y >= box.Top &&
         pPoint.Y <= box.Bottom;
}

bool TChartPaper::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 7 || pRect.size() < 8) return false;
  return LimitGrabMoveInt(pNo, TGrabRect(pRect.begin(), pRect.end()), pOffset, false);
}

TGrabRect TChartPaper::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pNo < 0 || pNo > 7 || pDragRect.size() < 8) return pDragRect;
  return ProportionalGrabDrag(pNo, pDragRect, pOffset);
}

void TChartPaper::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  // The side middles are set after the inherited call so that the values taken from the corners
  // are the ones that stand.
  if (FPolygon.size() >= 4) SetSideMiddleGrabs(aGrab, FPolygon);
}

double TChartPaper::RotateAngle(int, TRealPoint, TGrabRect &) {
  return 0;
}

// ---- TChartppMake ----

void TChartppMake::SetCenter() {
  auto *paper = dynamic_cast<TChartPaper *>(FSelf);
  if (!paper || paper->Polygon().size() < 4) {
    TDrawMake::SetCenter();
    return;
  }
  // The frame pen is three line widths thick and half of it falls outside the corners, so a width
  // of 2 adds 3 pixels on each side.
  const int grow = (3 * paper->Param.Width) / 2;
  TRect r = RealPointsBounds(paper->Polygon());
  r = {r.Left - grow, r.Top - grow, r.Right + grow, r.Bottom + grow};
  paper->SetBoundsRect(r);
  const TRealPoint c{(r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0};
  paper->SetBCenter(c);
  paper->SetRCenter(c);
}

void RegisterChartPaper(TObjClassList &aList) {
  aList.Add<TChartPaper>();
}

} // namespace lumora
