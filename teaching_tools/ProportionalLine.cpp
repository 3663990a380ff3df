/*
 * Draws and edits two horizontal number lines whose ticks line up, all derived from ten polygon
 * points. DrawObj reads both the spacing and the tick length from point 4 and ends the scale at
 * point 8. For a drag, CheckForm judges the new position and FormatFrame brings the dependent
 * points into line, keeping points 4 and 8 at one height. Data and Value set and read the object's
 * length relative to the distance between those two points.
 */
#include "teaching_tools/ProportionalLine.h"

#include <cmath>

#include "core/model/ClassRegistry.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "teaching_tools/NumberLine.h"
#include "teaching_tools/ToolDrawing.h"

namespace lumora {

namespace {

// The least distance in pixels by which the right edge must clear the end tick.
constexpr double kProportionalMinGap = 10;

// Lines beyond any page (a damaged record) are left out.
void DrawIntLineOnPage(TCanvas &aCanvas, int x0, int y0, int x1, int y1) {
  // Converting to double before taking the absolute value keeps the most negative int from
  // overflowing. One coordinate out of range drops the whole line.
  for (int v : {x0, y0, x1, y1})
    if (std::abs(double(v)) > kMaxCoordinate) return;
  aCanvas.MoveTo(x0, y0);
  aCanvas.LineTo(x1, y1);
}

} // namespace

TObjInfo TNumbersH::GetObjInfo() {
  return NumberToolInfo(1205, QString::fromUtf16(kKindName), QStringLiteral("比例数直線を作成"),
                        {atShow, atDrag, atSize, atAdsorb});
}

TObjParam TNumbersH::DefaultParam() {
  return NumberToolParam(QString::fromUtf16(kKindName), 10);
}

TNumbersH::TNumbersH(const TObjParam &pParam) : TNumberFrame(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  Param.Text = QStringLiteral("1");
  FPolygon = {{-94, 0}, {95, 0}, {95, 60}, {-94, 60}, {-64, 10},
              {95, 30}, {0, 0},  {0, 60},  {65, 10},  {-94, 30}};
  // DrawObj tests Param.Text while TicksShown reads casesw, so the two must agree.
  casesw = StrToIntDef(Param.Text, 1);
  const double length = RoundReal(RealDistance(FPolygon[0], FPolygon[1]));
  FPolygon[1] = {FPolygon[0].rx + length, FPolygon[0].ry};
  FPolygon[2] = {FPolygon[3].rx + length, FPolygon[3].ry};
  FBoundsRect = RealPointsBounds(FPolygon);
  FBCenter = FRCenter = MidRealPoint(FPolygon[0], FPolygon[2]);
  FVisible = true;
}

void TNumbersH::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> P) {
  if (P.size() < 10) return;
  SystemOf(*this).SetPen(pCanvas, Param);
  const int left = Round(P[0].rx);
  const int right = Round(P[1].rx);
  const int upper = Round(P[8].ry);
  // The lower line lies as far above the bottom edge as the upper one lies below the top: with the
  // default shape, y = 10 and y = 60 - 10 = 50.
  const int lower = Round(P[2].ry - (P[8].ry - P[0].ry));
  DrawIntLineOnPage(pCanvas, left, upper, right, upper);
  DrawIntLineOnPage(pCanvas, left, lower, right, lower);
  const TPoint a = RealPointToPoint(P[0]);
  const TPoint b = RealPointToPoint(P[3]);
  DrawIntLineOnPage(pCanvas, a.X, a.Y, b.X, b.Y);

  haba = Round(P[4].rx - P[0].rx);
  const double t = P[4].ry - P[0].ry;
  const int top = Round(P[0].ry);
  const int bottom = Round(P[3].ry);
  const auto tick = [&](int x) {
    // Twice the depth centres the tick on its line: from 0 to 20 about the upper line at 10, from
    // 60 to 40 about the lower at 50.
    DrawIntLineOnPage(pCanvas, x, top, x, Round(P[0].ry + 2 * t));
    DrawIntLineOnPage(pCanvas, x, bottom, x, Round(P[3].ry - 2 * t));
  };
  int x = Round(P[4].rx);
  tick(x);
  // A spacing under a pixel (a damaged record) would never reach the end.
  if (Param.Text == QStringLiteral("1") && haba >= 1)
    for (int k = 0; k < kMaxTicks && P[8].rx > double(x) + haba; ++k) {
      x += haba;
      tick(x);
    }
  // Drawn whether or not the equal ticks are shown, and not necessarily on the spacing: by default
  // the ticks fall at -64, -34, -4, 26 and 56, the end tick at 65.
  tick(Round(P[8].rx));
}

bool TNumbersH::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Data(aCommand, aArg);
  if (aArg.size() < 2 || FPolygon.size() < 10) return false;
  const int32_t b = VarRecToInt(aArg[1]);
  if (b < 1) return false;
  // The end tick stays on the upper line: the distance between the ticks
  // is measured along it.
  const double p = RealDistance(FPolygon[9], FPolygon[5]) * 10 / b;
  // Written as a negation so that NaN is refused too.
  if (!(p >= 1) || !std::isfinite(p)) return false;
  // Only the end tick moves. With a length of 189 and b = 15, p is 126, and Value then answers 189
  // / 126 * 10 = 15.
  FPolygon[8] = {FPolygon[4].rx + p, FPolygon[4].ry};
  if (FMaker) FMaker->Refresh();
  return true;
}

bool TNumbersH::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Value(aCommand, aArg);
  if (FPolygon.size() < 10) return false;
  const double span = RealDistance(FPolygon[4], FPolygon[8]);
  if (!(span >= 1)) return false;
  aArg = {QVariant(qint64(Round(RealDistance(FPolygon[9], FPolygon[5]) / span * 10)))};
  return true;
}

int TNumbersH::CreateAnchorGrab() {
  return 8;
}

bool TNumbersH::CheckForm(int pNo, std::span<const TRealPoint> R, TPoint &pOffset) {
  if (R.size() < 10 || pNo < 0 || pNo > 9) return false;
  const TRealPoint N = AddRealPoint(R[size_t(pNo)], PointToRealPoint(pOffset));
  const bool reversed = FrameReversed(R);
  switch (pNo) {
  case 4:
    // The spacing must stay a pixel at least, or the ticks never end.
    return Round(N.rx - R[0].rx) >= 1;
  case 8:
    return true;
  case 5: {
    // Swapping the line's ends for a reversed frame keeps the signed distance positive on the
    // inner side.
    const TRealLine left = reversed ? Line(R, 3, 0) : Line(R, 0, 3);
    return DistanceToRealLine(left, N) >= DistanceToRealLine(left, R[8]) + kProportionalMinGap;
  }
  case 9: {
    const TRealLine right = reversed ? Line(R, 1, 2) : Line(R, 2, 1);
    return DistanceToRealLine(right, N) >= DistanceToRealLine(right, R[4]);
  }
  default:
    return FrameCheck(pNo, R, N);
  }
}

void TNumbersH::FormatFrame(int aNo, TRealPoint N, const TGrabRect &old, TGrabRect &r) {
  switch (aNo) {
  case 8:
    r[8] = N;
    r[4].ry = r[8].ry;
    break;
  case 4:
    for (int k : {0, 1, 2, 3, 6, 7})
      r[size_t(k)] = old[size_t(k)];
    r[4] = N;
    r[8].ry = r[4].ry;
    break;
  default:
    r[9] = MidRealPoint(r[0], r[3]);
    if (RealDistance(old[0], old[1]) != 0) {
      // Corners 0, 1 and 3 of r must already be placed. The first tick keeps its offset from the
      // left edge and the end tick its offset from the right, so moving the right edge from 95 to
      // 115 takes an end tick at 65 to 85.
      r[4] = {r[0].rx + (old[4].rx - old[0].rx), r[0].ry + (old[4].ry - old[0].ry)};
      r[8].rx = r[1].rx - (old[1].rx - old[8].rx);
      r[8].ry = r[4].ry;
    }
    break;
  }
}

void TNumbersH::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  FrameMiddles(aGrab);
}

void RegisterProportionalLine(TObjClassList &aList) {
  aList.Add<TNumbersH>();
}

} // namespace lumora
