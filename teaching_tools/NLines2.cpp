/*
 * Draws and edits a rectangle divided into columns and rows by two draggable unit handles, and
 * keeps one colour per cell. Rebuild is the hub: it turns ten polygon points into units, counts,
 * boundary points and pixel corners of the cells, which drawing, painting and saving then read. It
 * overwrites the members on each call, so code that reads counts or cells must rebuild first from
 * the polygon it means. A drag passes through CheckForm, which accepts or refuses it, and
 * FormatGrab, which works out the resulting ten points. Colours live apart from the geometry and
 * survive a change of units.
 */
#include "teaching_tools/NLines2.h"

#include "teaching_tools/ToolClasses.h"

#include <algorithm>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"
#include "teaching_tools/ToolDrawing.h"

namespace lumora {

namespace {

constexpr int kNLinesGrabCount = 10;
// Division lines drawn at most in either direction: units of a thousandth
// of a pixel could otherwise ask for millions.
constexpr int kMaxLines = 10000;
// Counts a rebuild takes at most.
constexpr double kNLinesMaxCount = 1e6;

// The count of units in a length (thousandths), plus one for a remainder.
int Count(double aLength, int32_t aUnit) {
  // The unit is in thousandths of a pixel, so the length is scaled to match. Length 399 with unit
  // 80000 gives 4.98, cut to 4 whole units.
  const double q = std::trunc(aLength * 1000 / aUnit);
  // Tested while still a double, because converting a huge or non-finite value to int is
  // undefined.
  if (!std::isfinite(q) || q >= kNLinesMaxCount) return int(kNLinesMaxCount);
  int n = int(std::max(q, 0.0));
  // What is left over becomes a narrower last division: 399 - 4 x 80 leaves 79, so the count is 5.
  // A length of 400 leaves nothing and stays at 5 whole units.
  if (std::abs(aLength - n * (aUnit / 1000.0)) > 1E-16) ++n;
  return n;
}

// The distance in thousandths of a pixel, held below the int32 limit; NaN also fails the
// comparison and takes the cap. Coinciding points give 1000, one pixel, so Count does not divide
// by zero.
int32_t UnitOf(TRealPoint a, TRealPoint b) {
  const double d = RealDistance(a, b) * 1000;
  const int32_t u = d < 2e9 ? Round(d) : 2000000000;
  return u == 0 ? 1000 : u;
}

// Inside the cell or on its border, so that a click on a shared border
// reaches every cell along it.
bool InCell(const std::array<TPoint, 4> &aCell, TPoint p) {
  // The polygon test comes first; after it each of the four sides is tried with half a pixel of
  // tolerance, the last one running from corner 3 back to corner 0.
  if (PtInPolygon(aCell, p)) return true;
  for (size_t k = 0; k < aCell.size(); ++k)
    if (PtNearRealLine(RealLine(PointToRealPoint(aCell[k]), PointToRealPoint(aCell[(k + 1) % 4])),
                       PointToRealPoint(p), 0.5))
      return true;
  return false;
}

// A value with two decimals in its shortest text.
QString Ratio(double aLength, double aUnit) {
  // A unit under one pixel counts as one, which also avoids division by zero. Length 399 over unit
  // 80 is 4.9875, rounded to 499 hundredths, so 4.99.
  return FloatToStr(Round(aLength / std::max(aUnit, 1.0) * 100) / 100.0);
}

// The unit signed distance kept, or scaled, placed on the line a-b.
TRealPoint OnLine(const TRealLine &aEdge, double aDistance, const TRealLine &aAxis) {
  return RealLineCrossPoint(ParallelRealLine(aEdge, aDistance), aAxis);
}

// Makes a signed distance fit to divide by: -0.3 becomes -1 and 0 becomes 1, while the sign, which
// tells the side of the edge, is kept.
double SignedAtLeastOne(double v) {
  if (std::abs(v) >= 1) return v;
  return v < 0 ? -1 : 1;
}

} // namespace

// ---- TkNLines2 ----

TObjInfo TkNLines2::GetObjInfo() {
  return MeasuringToolInfo(1270, QString::fromUtf16(kKindName), QStringLiteral("縦横ﾃｰﾌﾟ図を作成"),
                           QStringLiteral("tool_XY_ribbon.jpg"));
}

TObjParam TkNLines2::DefaultParam() {
  TObjParam param =
      MeasuringToolParam(QString::fromUtf16(kKindName), kNLinesGrabCount, 0xFFFFFF, 0);
  param.ActType = {atShow};
  return param;
}

TkNLines2::TkNLines2() : TkNLines2(DefaultParam()) {}

TkNLines2::TkNLines2(const TObjParam &pParam) : TDrawObj(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FPolygon = {{-199, -80}, {200, -80}, {200, 80}, {-199, 80}, {-199, 0},
              {200, 0},    {0, -80},   {0, 80},   {-119, 0},  {0, -40}};
  // Both units are read off the raw points, 80 and 40 pixels, before the lines below move the
  // handles. With a width of 399 and a height of 160 this yields 5 columns, the last 79 wide, and
  // 4 rows.
  habay = Round(RealDistance(FPolygon[4], FPolygon[8]) * 1000);
  habat = Round(RealDistance(FPolygon[6], FPolygon[9]) * 1000);
  auto &P = FPolygon;
  const double width = RoundReal(RealDistance(P[0], P[1]));
  P[1] = {P[0].rx + width, P[0].ry};
  P[2] = {P[3].rx + width, P[3].ry};
  P[8].rx = P[0].rx + habay / 1000.0;
  P[9].rx = (P[0].rx + P[1].rx) / 2;
  const double height = RoundReal(RealDistance(P[0], P[3]));
  P[3] = {P[0].rx, P[0].ry + height};
  P[2] = {P[1].rx, P[1].ry + height};
  P[9].ry = P[0].ry + habat / 1000.0;
  P[8].ry = (P[0].ry + P[3].ry) / 2;
  // The side middles must follow the corners just moved, and come before Rebuild, which measures
  // the units from points 4 and 6.
  SetSideMiddleGrabs(P, P);
  Rebuild(P);
  FBoundsRect = RealPointsBounds(P);
  FBCenter = FRCenter = MidRealPoint(P[4], P[5]);
  FVisible = true;
}

// Boundary k on the top edge, k units from corner 0. From DivCnty on it is corner 1 itself, so the
// last column ends at the edge and takes the remainder instead of a full unit.
TRealPoint TkNLines2::Top(int k) const {
  if (k <= 0) return FCorners[0];
  if (k >= DivCnty) return FCorners[1];
  return PointAtDistance(RealLine(FCorners[0], FCorners[1]), k * (habay / 1000.0));
}

// The top point's offset from corner 0 is repeated from corner 3, which keeps each column line
// parallel to the left edge in a turned or slanted shape too.
TRealPoint TkNLines2::Bottom(int k) const {
  if (k <= 0) return FCorners[3];
  if (k >= DivCnty) return FCorners[2];
  const TRealPoint shift = SubRealPoint(Top(k), FCorners[0]);
  return AddRealPoint(FCorners[3], shift);
}

// Row boundaries are found by shifting the top edge and crossing it with the left edge. The line
// must run from corner 1 to corner 0, as in Rebuild, or the sign of FRowStep would send the rows
// out of the rectangle.
TRealPoint TkNLines2::Left(int k) const {
  if (k <= 0) return FCorners[0];
  if (k >= DivCntt) return FCorners[3];
  const TRealLine row = ParallelRealLine(RealLine(FCorners[1], FCorners[0]), k * FRowStep);
  return RealLineCrossPoint(row, RealLine(FCorners[0], FCorners[3]));
}

// Crosses the same shifted line as Left with the right edge, so that both ends of a row line
// belong together.
TRealPoint TkNLines2::Right(int k) const {
  if (k <= 0) return FCorners[1];
  if (k >= DivCntt) return FCorners[2];
  const TRealLine row = ParallelRealLine(RealLine(FCorners[1], FCorners[0]), k * FRowStep);
  return RealLineCrossPoint(row, RealLine(FCorners[1], FCorners[2]));
}

// Reads the corners, units, counts and row step through the four functions above, so Rebuild sets
// those first. N divisions need N + 1 boundaries, hence the extra element.
void TkNLines2::KeepBoundaries(int aColumns, int aRows) {
  FTops.resize(size_t(aColumns) + 1);
  FBottoms.resize(size_t(aColumns) + 1);
  for (int k = 0; k <= aColumns; ++k) {
    FTops[size_t(k)] = Top(k);
    FBottoms[size_t(k)] = Bottom(k);
  }
  FLefts.resize(size_t(aRows) + 1);
  FRights.resize(size_t(aRows) + 1);
  for (int k = 0; k <= aRows; ++k) {
    FLefts[size_t(k)] = Left(k);
    FRights[size_t(k)] = Right(k);
  }
}

// A polygon with fewer than ten points leaves the previous grid as it was.
void TkNLines2::Rebuild(std::span<const TRealPoint> P) {
  if (P.size() < size_t(kNLinesGrabCount)) return;
  std::copy_n(P.begin(), 4, FCorners.begin());
  habay = UnitOf(P[4], P[8]);
  DivCnty = Count(RealDistance(P[0], P[1]), habay);
  habat = UnitOf(P[6], P[9]);
  DivCntt = Count(RealDistance(P[0], P[3]), habat);
  // Signed, unlike habat: a mirrored rectangle yields the opposite sign, and its rows still grow
  // from the top edge towards the bottom.
  FRowStep = DistanceToRealLine(RealLine(P[1], P[0]), P[9]);
  // Two limits apply: up to kMaxLines divisions get their boundary points for the lines, but no
  // more than kGrid in each direction get cells.
  KeepBoundaries(std::min(DivCnty, kMaxLines), std::min(DivCntt, kMaxLines));
  const int columns = std::min(DivCnty, kGrid);
  const int rows = std::min(DivCntt, kGrid);
  // The stride is kGrid even with fewer columns, and the unused places stay zero. Mind the order:
  // cell corners lie at i + kGrid * j, whereas the colours in kawacd lie at i * kGrid + j.
  kawaRect.assign(size_t(kGrid * rows), {});
  for (int j = 0; j < rows; ++j) {
    const TRealLine upper = RealLine(FLefts[size_t(j)], FRights[size_t(j)]);
    const TRealLine lower = RealLine(FLefts[size_t(j) + 1], FRights[size_t(j) + 1]);
    for (int i = 0; i < columns; ++i) {
      const TRealLine left = RealLine(FTops[size_t(i)], FBottoms[size_t(i)]);
      const TRealLine right = RealLine(FTops[size_t(i) + 1], FBottoms[size_t(i) + 1]);
      // Corner order is upper left, lower left, lower right, upper right. DrawObj relies on it for
      // the right side (2 to 3) and TakeColor for the lower side (1 to 2).
      kawaRect[size_t(i + kGrid * j)] = {RealPointToPoint(RealLineCrossPoint(upper, left)),
                                         RealPointToPoint(RealLineCrossPoint(lower, left)),
                                         RealPointToPoint(RealLineCrossPoint(lower, right)),
                                         RealPointToPoint(RealLineCrossPoint(upper, right))};
    }
  }
}

// The at() throws for a row beyond the last rebuild; a column past the count but below kGrid
// yields four zero points.
const std::array<TPoint, 4> &TkNLines2::Cell(int i, int j) const {
  return kawaRect.at(size_t(i + kGrid * j));
}

void TkNLines2::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TNLines2Make>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TkNLines2::DrawDragImage(TCanvas &pCanvas, const TGrabRect &R) {
  if (R.size() < size_t(kNLinesGrabCount)) return;
  pCanvas.Polyline(Outline(R));
  // Each handle is shown as a line across the whole rectangle, through its feet on two opposite
  // edges: the first column boundary here, the first row boundary next.
  DrawLine(pCanvas, PerpendicularFoot(Line(R, 0, 1), R[8]), PerpendicularFoot(Line(R, 3, 2), R[8]));
  DrawLine(pCanvas, PerpendicularFoot(Line(R, 3, 0), R[9]), PerpendicularFoot(Line(R, 2, 1), R[9]));
}

void TkNLines2::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> P) {
  if (P.size() < size_t(kNLinesGrabCount)) return;
  SystemOf(*this).SetPen(pCanvas, Param);
  pCanvas.Polyline(Outline(P));
  // Built from the polygon handed in, not from FPolygon, so the counts and units held afterwards
  // are those of the last drawing.
  Rebuild(P);
  const int columns = std::min(DivCnty, kGrid);
  const int rows = std::min(DivCntt, kGrid);
  // The brush changes only with the colour: a full grid is ten thousand
  // cells.
  pCanvas.Brush().SetStyle(bsSolid);
  TColor brush = pCanvas.Brush().Color();
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      const std::array<TPoint, 4> &cell = Cell(i, j);
      const int32_t color = CellColor(i, j);
      if (color != -1 && Param.Coating) {
        // Held 1 stands for black and is turned back into 0 for the brush; -1 is an unpainted cell
        // and was skipped above.
        const TColor shown = color == 1 ? 0 : color;
        if (shown != brush) pCanvas.Brush().SetColor(brush = shown);
        pCanvas.Polygon(cell);
      }
      pCanvas.MoveTo(cell[2].X, cell[2].Y);
      pCanvas.LineTo(cell[3].X, cell[3].Y);
    }
  pCanvas.Brush().SetStyle(bsClear);
  // Index 0 is the left or top edge, already part of the outline. These loops run past cell 100,
  // so a finer division still gets its lines.
  for (size_t k = 1; k < FTops.size(); ++k)
    DrawLine(pCanvas, FBottoms[k], FTops[k]);
  for (size_t k = 1; k < FLefts.size(); ++k)
    DrawLine(pCanvas, FLefts[k], FRights[k]);
  // The fills above cover parts of the first outline, so it is drawn once more on top.
  if (Param.LineColor != clNone) {
    SystemOf(*this).SetPen(pCanvas, Param);
    pCanvas.Polyline(Outline(P));
  }
}

void TkNLines2::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  int32_t columns = 0;
  int32_t rows = 0;
  aStream.ReadBuffer(columns);
  aStream.ReadBuffer(rows);
  // Checked before the product below, where two negative counts would multiply to a plausible
  // positive size.
  if (columns < 0 || rows < 0)
    throw EReadError(QStringLiteral("XYﾃｰﾌﾟ図のマス数が正しくありません。"));
  // The product is taken in 64 bits: 100000 x 100000 would not fit an int. Four is the byte size
  // of one stored colour.
  CheckReadable(aStream, int64_t(columns) * rows, 4);
  // Colours beyond the grid are read past: only the grid's are kept. A
  // grid without rows holds none, however many columns it has.
  for (int i = 0; i < (rows > 0 ? columns : 0); ++i)
    for (int j = 0; j < rows; ++j) {
      int32_t color = 0;
      aStream.ReadBuffer(color);
      // Black arrives as 0 and is held as 1. The value -1 passes unchanged, so an unpainted cell
      // survives saving and loading.
      if (i < kGrid && j < kGrid) kawacd[size_t(i * kGrid + j)] = color == 0 ? 1 : color;
    }
  // These counts hold until the next Rebuild, which derives them again from the polygon.
  DivCnty = std::min<int>(columns, kGrid);
  DivCntt = std::min<int>(rows, kGrid);
}

void TkNLines2::SaveOption(TMetaStream &aStream) {
  TDrawObj::SaveOption(aStream);
  // The counts written must match the present polygon, and a drag may have changed it since the
  // last rebuild. The order below, columns, rows, then colours column by column, is the one
  // LoadOption reads.
  Rebuild(FPolygon);
  const int columns = std::min(DivCnty, kGrid);
  const int rows = std::min(DivCntt, kGrid);
  aStream.WriteBuffer(int32_t(columns));
  aStream.WriteBuffer(int32_t(rows));
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      const int32_t color = CellColor(i, j);
      aStream.WriteBuffer(int32_t(color == 1 ? 0 : color));
    }
}

bool TkNLines2::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Data(aCommand, aArg);
  if (aArg.size() < 2 || FPolygon.size() < size_t(kNLinesGrabCount)) return false;
  std::array<QString, 2> parts;
  if (SplitTokens(QStringLiteral(":"), VarRecToStr(aArg[1]), parts) < 2) return false;
  // Both parts are read before either unit changes.
  bool okX = false;
  bool okY = false;
  const double x = parts[0].toDouble(&okX);
  const double y = parts[1].toDouble(&okY);
  if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y)) return false;
  auto &P = FPolygon;
  const auto place = [&](int aFrom, int aTo, int aHandle, double aUnits) {
    // With 400 pixels between the side middles and 5 units asked, the unit is 80. Fewer than one
    // unit is treated as one, which puts the handle on the far side.
    const double unit = RealDistance(P[size_t(aFrom)], P[size_t(aTo)]) / std::max(aUnits, 1.0);
    const double now = std::max(RealDistance(P[size_t(aFrom)], P[size_t(aHandle)]), 1.0);
    // Moves the handle along its own line by the difference: from 100 pixels to a unit of 80 it
    // goes back by 20.
    P[size_t(aHandle)] = ExtendRealLine(Line(P, aFrom, aHandle), 0, unit - now).rPointB();
  };
  place(4, 5, 8, x);
  place(6, 7, 9, y);
  if (FMaker) FMaker->Refresh();
  return true;
}

void TkNLines2::ReMake() {
  // Skipping this leaves the old grid in place until DrawObj, SaveOption or TakeColor rebuild it
  // for themselves.
  if (Param.Transparency == 0) Rebuild(FPolygon);
  TDrawObj::ReMake();
}

bool TkNLines2::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Value(aCommand, aArg);
  if (FPolygon.size() < size_t(kNLinesGrabCount)) return false;
  const auto &P = FPolygon;
  // The ratio counts the fraction, unlike the drawn count: width 399 with unit 80 reads 4.99
  // although five columns show.
  aArg = {QVariant(Ratio(RealDistance(P[4], P[5]), RealDistance(P[4], P[8])) + u':' +
                   Ratio(RealDistance(P[6], P[7]), RealDistance(P[6], P[9])))};
  return true;
}

bool TkNLines2::PtInObj(TPoint pPoint) {
  if (!TDrawObj::PtInObj(pPoint) || FPolygon.size() < 4) return false;
  return QuadHit(FPolygon, pPoint, Param.Coating);
}

bool TkNLines2::CheckForm(int pNo, std::span<const TRealPoint> R, TPoint &pOffset) {
  if (R.size() < size_t(kNLinesGrabCount) || pNo < 0 || pNo >= kNLinesGrabCount) return false;
  // N is where the dragged point would land; nothing is changed here, the answer just allows or
  // refuses the drag.
  const TRealPoint N = AddRealPoint(R[size_t(pNo)], PointToRealPoint(pOffset));
  const auto dist = [&](int a, int b) { return std::abs(DistanceToRealLine(Line(R, a, b), N)); };
  const double xUnit = RealDistance(R[4], R[8]);
  const double yUnit = RealDistance(R[6], R[9]);
  if (pNo <= 3) {
    // C becomes the rectangle after the drag. The corner opposite pNo stays, and the two
    // neighbours are the feet of N on the edges that meet there.
    std::array<TRealPoint, 4> C{R[0], R[1], R[2], R[3]};
    const auto foot = [&](int a, int b) { return PerpendicularFoot(Line(R, a, b), N); };
    switch (pNo) {
    case 0:
      C[1] = foot(1, 2);
      C[3] = foot(2, 3);
      break;
    case 1:
      C[0] = foot(0, 3);
      C[2] = foot(3, 2);
      break;
    case 2:
      C[1] = foot(0, 1);
      C[3] = foot(0, 3);
      break;
    default:
      C[0] = foot(0, 1);
      C[2] = foot(1, 2);
      break;
    }
    C[size_t(pNo)] = N;
    const auto same = [](TRealPoint a, TRealPoint b) {
      return SamePoint(RealPointToPoint(a), RealPointToPoint(b));
    };
    // Corners that fall on the same pixel, before or after the drag, leave an edge without a
    // direction to measure from.
    if (same(R[1], R[0]) || same(R[3], R[0]) || same(C[1], C[0]) || same(C[3], C[0])) return false;
    const auto atLeastOne = [](double v) { return v < 1 ? 1.0 : v; };
    const double oldW = atLeastOne(std::abs(DistanceToRealLine(Line(R, 0, 3), R[1])));
    const double oldH = atLeastOne(std::abs(DistanceToRealLine(Line(R, 1, 0), R[2])));
    const double newW = std::abs(DistanceToRealLine(RealLine(C[0], C[3]), C[1]));
    const double newH = std::abs(DistanceToRealLine(RealLine(C[1], C[0]), C[2]));
    // The units will scale with the rectangle in FormatGrab, so their future size is tested. Unit
    // 80 at width 400 passes at width 30 (6 pixels) and is refused at width 20 (4 pixels).
    return xUnit * newW / oldW >= kMinUnit && yUnit * newH / oldH >= kMinUnit;
  }
  switch (pNo) {
  case 4:
  case 5: {
    // A side drag keeps the unit, so the new width, measured from the opposite side, must exceed
    // one unit and hold fewer than 100 of them: for unit 80, above 80 and below 8000.
    const double w = pNo == 4 ? dist(1, 2) : dist(3, 0);
    return w > Round(habay / 1000.0) && xUnit != 0 && w / xUnit < kGrid;
  }
  case 6:
  case 7: {
    const double h = pNo == 6 ? dist(2, 3) : dist(0, 1);
    return h > Round(habat / 1000.0) && yUnit != 0 && h / yUnit < kGrid;
  }
  case 8:
    // The two distances add up to the width just when N lies between the edges. At width 400, a
    // point 10 beyond the right edge gives 410 + 10 and is refused; 0.4 allows for rounding.
    return dist(0, 3) >= kMinUnit && dist(0, 3) + dist(1, 2) <= RealDistance(R[4], R[5]) + 0.4;
  default:
    return dist(0, 1) >= kMinUnit && dist(0, 1) + dist(3, 2) <= RealDistance(R[6], R[7]) + 0.4;
  }
}

TGrabRect TkNLines2::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &old, int) {
  if (old.size() < size_t(kNLinesGrabCount) || pNo < 0 || pNo >= kNLinesGrabCount) return old;
  const TRealPoint N = AddRealPoint(old[size_t(pNo)], PointToRealPoint(pOffset));
  if (pNo <= 7) {
    TGrabRect r = TransformGrabRectInt(pNo, old, pOffset);
    // Signed distances from the left and top edges carry the side as well as the length, which the
    // mirrored cases below depend on.
    const double d8 = DistanceToRealLine(Line(old, 0, 3), old[8]);
    const double d9 = DistanceToRealLine(Line(old, 1, 0), old[9]);
    const double oldW = DistanceToRealLine(Line(old, 0, 3), old[1]);
    const double newW = DistanceToRealLine(Line(r, 0, 3), r[1]);
    const double oldH = DistanceToRealLine(Line(old, 1, 0), old[2]);
    const double newH = DistanceToRealLine(Line(r, 1, 0), r[2]);
    double x = d8;
    double y = d9;
    if (pNo <= 3) {
      // Both units scale with the rectangle: the counts stay.
      x = d8 * newW / SignedAtLeastOne(oldW);
      y = d9 * newH / SignedAtLeastOne(oldH);
    } else {
      // A side drag leaves the length of the unit alone; the sign turns when the side has passed
      // the opposite one.
      if (oldW * newW <= 0) x = -x;
      if (oldH * newH <= 0) y = -y;
    }
    r[8] = OnLine(Line(r, 0, 3), x, Line(r, 4, 5));
    r[9] = OnLine(Line(r, 1, 0), y, Line(r, 6, 7));
    return r;
  }
  TGrabRect r = old;
  if (pNo == 8) {
    r[8] = PerpendicularFoot(Line(old, 4, 5), N);
    const double u = RealDistance(r[4], r[8]);
    if (u * kGrid < RealDistance(r[4], r[5])) {
      // Beyond 100 columns the right edge comes in to exactly 100 units.
      const double side = DistanceToRealLine(Line(old, 0, 3), old[1]) < 0 ? -1 : 1;
      // ParallelRealLine takes a signed distance, so the side on which corner 1 lies decides the
      // direction. With a unit of 5 and a width of 600, the edge comes in to 500.
      const TRealLine edge = ParallelRealLine(Line(old, 0, 3), side * u * kGrid);
      r[1] = RealLineCrossPoint(edge, Line(old, 0, 1));
      r[2] = RealLineCrossPoint(edge, Line(old, 3, 2));
      r[5] = MidRealPoint(r[1], r[2]);
      r[6] = MidRealPoint(r[0], r[1]);
      r[7] = MidRealPoint(r[2], r[3]);
      // The line between the top and bottom middles has just moved, so the other handle is set
      // back onto it.
      r[9] = PerpendicularFoot(Line(r, 6, 7), old[9]);
    }
  } else {
    // The same procedure for the height: the bottom edge comes in when more than 100 rows would
    // fit, and the column handle follows.
    r[9] = PerpendicularFoot(Line(old, 6, 7), N);
    const double v = RealDistance(r[6], r[9]);
    if (v * kGrid < RealDistance(r[6], r[7])) {
      const double side = DistanceToRealLine(Line(old, 1, 0), old[2]) < 0 ? -1 : 1;
      const TRealLine edge = ParallelRealLine(Line(old, 1, 0), side * v * kGrid);
      r[2] = RealLineCrossPoint(edge, Line(old, 1, 2));
      r[3] = RealLineCrossPoint(edge, Line(old, 0, 3));
      r[7] = MidRealPoint(r[2], r[3]);
      r[5] = MidRealPoint(r[1], r[2]);
      r[4] = MidRealPoint(r[3], r[0]);
      r[8] = PerpendicularFoot(Line(r, 4, 5), old[8]);
    }
  }
  return r;
}

void TkNLines2::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  if (aGrab.size() < size_t(kNLinesGrabCount) || FPolygon.size() < size_t(kNLinesGrabCount)) return;
  const auto &P = FPolygon;
  SetSideMiddleGrabs(aGrab, P);
  const double u = RealDistance(P[4], P[8]);
  // A top edge of no length gives no direction, so the handle then keeps what the base class put
  // there.
  if (RealDistance(P[0], P[1]) > 0)
    aGrab[8] = AddRealPoint(aGrab[4], SubRealPoint(PointAtDistance(Line(P, 0, 1), u), P[0]));
  const TRealLine top = Line(P, 1, 0);
  aGrab[9] = RealLineCrossPoint(ParallelRealLine(top, DistanceToRealLine(top, P[9])),
                                RealLine(aGrab[6], aGrab[7]));
}

int TkNLines2::AnchorGrab(int pGrab) {
  // Pairs left with right for the corners and the left and right middles, and top with bottom for
  // 6 and 7; the two unit handles have no partner.
  static constexpr int kAnchor[8] = {1, 0, 3, 2, 5, 4, 7, 6};
  return pGrab >= 0 && pGrab < 8 ? kAnchor[pGrab] : -1;
}

// Paints each cell the point touches, so a click where four cells meet colours all four. The
// answer tells whether one was hit; pMore is set in either case.
bool TkNLines2::TakeColor(TPoint pPoint, TColor pColor, bool &pMore) {
  pMore = true;
  if (FPolygon.size() < size_t(kNLinesGrabCount)) return false;
  Rebuild(FPolygon);
  bool took = false;
  for (int i = 0; i < std::min(DivCnty, kGrid); ++i)
    for (int j = 0; j < std::min(DivCntt, kGrid); ++j) {
      const std::array<TPoint, 4> &cell = Cell(i, j);
      // A cell whose lower corners share a pixel has no width on the screen and takes no colour.
      if (SamePoint(cell[1], cell[2]) || !InCell(cell, pPoint)) continue;
      kawacd[size_t(i * kGrid + j)] = pColor == 0 ? 1 : pColor;
      took = true;
    }
  return took;
}

bool TkNLines2::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint>, TPoint) {
  if (pButton == mbRight) return true;
  // The first left click (sequence 0) goes on; the next one ends the creation.
  return pSequence > 0 && pButton == mbLeft;
}

int TkNLines2::MinGrabs() {
  Param.Grabs = kNLinesGrabCount;
  return kNLinesGrabCount;
}

// ---- TNLines2Make ----

void TNLines2Make::SetCenter() {
  SetBounds();
  auto *tape = dynamic_cast<TkNLines2 *>(FSelf);
  if (!tape || tape->Polygon().size() < 6) return;
  const TRealPoint centre = MidRealPoint(tape->Polygon()[4], tape->Polygon()[5]);
  tape->SetBCenter(centre);
  tape->SetRCenter(centre);
}

void RegisterNLines2(TObjClassList &aList) {
  aList.Add<TkNLines2>();
}

} // namespace lumora
