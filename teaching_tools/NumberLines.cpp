/*
 * Draws and edits a tape, a four-cornered strip cut into cells one unit long that can each carry a
 * colour. Its nine polygon points hold the geometry: 0 to 3 the corners, 4 and 5 the middles of
 * the left and right ends, 6 and 7 those of the top and bottom edges, 8 the unit point. The cell
 * count is not stored as such but worked out by CellCount from strip length and unit, so code that
 * indexes the colour table FColorTb has to grow it to that count first. For a drag, CheckForm
 * accepts or refuses, FormatGrab computes the new grabs and GrabToPolygon takes them over.
 * EventParam holds the line switch (Value1) and the length in hundredths of a unit (Value2).
 */
#include "teaching_tools/NumberLines.h"

#include "teaching_tools/ToolClasses.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/MetaStream.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"
#include "teaching_tools/ToolDrawing.h"

namespace lumora {

namespace {

constexpr int kNumberLinesGrabCount = 9;
constexpr TCursor kSizeAll = -22;
// Corners and the top and bottom sides stay this far from the opposite edges.
constexpr double kNumberLinesMinSide = 9;
// The bytes of one stored cell: four zero Doubles and its colour.
constexpr int64_t kCellBytes = 36;

// The strip's own frame: turned about point 0 so that the top edge runs to
// the right. ToFrame and FromFrame turn points into and out of it.
struct TStripFrame {
  TRealPoint Origin;
  double Angle = 0;
  // RealPointAngle gives a quarter turn for an edge running to the right, so subtracting kPi / 2
  // makes Angle 0 for a level strip.
  explicit TStripFrame(std::span<const TRealPoint> P)
      : Origin(P[0]), Angle(RealPointAngle(P[0], P[1]) - kPi / 2) {}
  TRealPoint ToFrame(TRealPoint p) const { return RotateRealPoint(p, Origin, -Angle); }
  TRealPoint FromFrame(TRealPoint p) const { return RotateRealPoint(p, Origin, Angle); }
};

// The quadrilateral of cell k of n (unit u) in page points; the last cell
// ends at the right edge unless aOpenEnd.
std::array<TRealPoint, 4> CellQuad(std::span<const TRealPoint> P, const TStripFrame &f, int k,
                                   int n, double u, bool aOpenEnd) {
  // Top and bottom edges step from their own left corners, so cell borders stay parallel to side
  // 0-3 even when the strip is slanted. With P[0] at (-94, 0), height 30 and unit 50, cell 1 has
  // its top from x -44 to 6.
  const TRealPoint F0 = f.ToFrame(P[0]);
  const TRealPoint F3 = f.ToFrame(P[3]);
  const auto at = [&](TRealPoint base, double x) { return f.FromFrame({base.rx + x, base.ry}); };
  // The last cell may be a partial one: at length 230 and unit 50, cell 4 runs from 200 to 230,
  // not to 250.
  const bool last = k == n - 1 && !aOpenEnd;
  return {at(F0, k * u), last ? P[1] : at(F0, (k + 1) * u), last ? P[2] : at(F3, (k + 1) * u),
          at(F3, k * u)};
}

double DistanceToSegment(TRealPoint a, TRealPoint b, TRealPoint p) {
  const double dx = b.rx - a.rx;
  const double dy = b.ry - a.ry;
  const double len2 = dx * dx + dy * dy;
  // t is the foot of the perpendicular as a fraction of a-b; clamping it measures points beyond an
  // end to that end. A segment of no length gives t = 0, the distance to a, instead of a division
  // by zero.
  double t = len2 > 0 ? ((p.rx - a.rx) * dx + (p.ry - a.ry) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return RealDistance(p, {a.rx + t * dx, a.ry + t * dy});
}

// Near a line whose rounded ends differ.
bool NearLine(TRealPoint a, TRealPoint b, TPoint p, double aTolerance) {
  if (SamePoint(RoundPoint(a), RoundPoint(b))) return false;
  return DistanceToSegment(a, b, PointToRealPoint(p)) <= aTolerance;
}

double StripUnit(std::span<const TRealPoint> P) {
  return RealDistance(MidRealPoint(P[3], P[0]), P[8]);
}

} // namespace

// ---- TNumberLines ----

TObjInfo TNumberLines::GetObjInfo() {
  return MeasuringToolInfo(1260, QString::fromUtf16(kKindName), QStringLiteral("テープ図を作成"),
                           QStringLiteral("tool_ribbon.jpg"));
}

TObjParam TNumberLines::DefaultParam() {
  TObjParam param =
      MeasuringToolParam(QString::fromUtf16(kKindName), kNumberLinesGrabCount, 0xFFFFFF, 0);
  param.ActType = {atShow};
  return param;
}

TNumberLines::TNumberLines() : TNumberLines(DefaultParam()) {
  FVersion = 2.11f;
}

TNumberLines::TNumberLines(const TObjParam &pParam) : TDrawObj(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // -1 marks a cell without a colour of its own. Five entries match the 250 / 50 cells set up
  // below.
  FColorTb.assign(5, -1);
  FPolygon = {{-94, 0}, {95, 0}, {95, 30}, {-94, 30}, {-94, 15},
              {95, 15}, {0, 0},  {0, 30},  {-84, 15}};
  // A strip 250 long and 30 high with the unit 50.
  FPolygon[1].rx = FPolygon[0].rx + 250;
  FPolygon[2].rx = FPolygon[3].rx + 250;
  FPolygon[8].rx = FPolygon[0].rx + 50;
  // Points 1 and 2 have just been moved, so the middles must be derived anew here, before the
  // centre is taken from points 4 and 5.
  SetSideMiddleGrabs(FPolygon, FPolygon);
  // Bit 0 of Value1 switches the lines between cells on. Value2 is 250 / 50 in hundredths, hence
  // 500.
  EventParam.SetValue1(7);
  EventParam.SetValue2(500);
  FBoundsRect = RealPointsBounds(std::span<const TRealPoint>(FPolygon).first(4));
  FBCenter = FRCenter = MidRealPoint(FPolygon[4], FPolygon[5]);
  FVisible = true;
}

void TNumberLines::AfterConstruction() {
  TDrawObj::AfterConstruction();
  if (FGrabInfo) {
    for (int i = 0; i < FGrabInfo->Count(); ++i) {
      TGrabMode mode = FGrabInfo->GetGrabMode(i);
      // Of the grabs, the four corners alone keep gmAdsorb.
      mode.Exclude(gmAdsorb);
      if (i <= 3) mode.Include(gmAdsorb);
      FGrabInfo->SetGrabMode(i, mode);
    }
  }
  SetOwnGrabs();
}

// Gives the right end and the unit point the form gfOwn, which PtInGrab requires before it tests
// them. It has to run again whenever the forms may have changed, as after loading and saving.
void TNumberLines::SetOwnGrabs() {
  if (!FGrabInfo || FGrabInfo->Count() < kNumberLinesGrabCount) return;
  for (int grab : {5, 8}) {
    TGrabMode mode = FGrabInfo->GetGrabMode(grab);
    mode.Include(gmShow);
    FGrabInfo->SetGrabMode(grab, mode);
    FGrabInfo->SetGrabForm(grab, TGrabType::gfOwn);
    FGrabInfo->SetCursor(grab, kSizeAll);
  }
}

// Counts the cells, a partial last one included, and optionally reports the ratio in hundredths.
// For a unit under 1 or not a number it returns 0 and leaves aRatio100 untouched, which is why
// callers fill that variable with the old value first.
int TNumberLines::CellCount(double aLength, double aUnit, int32_t *aRatio100) {
  if (!(aUnit >= 1) || !std::isfinite(aLength)) return 0;
  double r = aLength / aUnit;
  // Capping the ratio before the cast keeps the int in range; with the extra cell below, the count
  // can reach 1001.
  if (r > 999) r = 1000;
  // A remainder of at least a tenth of a unit makes a cell: 230 / 50 = 4.6 gives 5. A smaller one
  // still does if it is longer than 1 pixel: 203 / 50 gives 4 here, and the 3 pixels left over
  // raise it to 5.
  int n = int(std::trunc(r + 0.9));
  if (aLength - n * aUnit > 1) ++n;
  if (aRatio100) *aRatio100 = Round(r * 100);
  return std::max(n, 0);
}

double TNumberLines::Unit() const {
  return FPolygon.size() >= size_t(kNumberLinesGrabCount) ? StripUnit(FPolygon) : 0;
}

int TNumberLines::Cells() {
  if (FPolygon.size() < size_t(kNumberLinesGrabCount)) return 0;
  int32_t ratio = EventParam.Value2();
  const int n = CellCount(RealDistance(FPolygon[0], FPolygon[1]), Unit(), &ratio);
  EventParam.SetValue2(ratio);
  return n;
}

// The table grows but never shrinks here, so the colours of cells that vanish return when the
// strip is lengthened again.
void TNumberLines::GrowColors(double x) {
  const double want = std::trunc(x + 0.9);
  if (want > double(FColorTb.size())) FColorTb.resize(size_t(want), -1);
}

// The left edge shifted by the way from its middle to the unit point, so the line stays parallel
// to side 0-3.
TRealLine TNumberLines::UnitLine(std::span<const TRealPoint> P) {
  const TRealPoint shift = SubRealPoint(P[8], MidRealPoint(P[3], P[0]));
  return RealLine(AddRealPoint(P[0], shift), AddRealPoint(P[3], shift));
}

void TNumberLines::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TNumberLinesMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TNumberLines::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < 4) return;
  pCanvas.Polyline(Outline(pRect));
  if (pRect.size() > 8)
    DrawLineHalfEven(pCanvas, PerpendicularFoot(RealLine(pRect[0], pRect[1]), pRect[8]),
                     PerpendicularFoot(RealLine(pRect[3], pRect[2]), pRect[8]));
}

void TNumberLines::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> P) {
  if (P.size() < size_t(kNumberLinesGrabCount)) return;
  PrepareCanvas(pCanvas);
  if (Param.Coating) pCanvas.Polygon(Corners(P));

  const double u = StripUnit(P);
  int32_t ratio = EventParam.Value2();
  const int n = CellCount(RealDistance(P[0], P[1]), u, &ratio);
  EventParam.SetValue2(ratio);
  if (FColorTb.size() < size_t(n)) FColorTb.assign(size_t(n), Param.FaceColor);

  const TStripFrame frame(P);
  // The style left by the preparation is kept, because the cells are filled without a pen and the
  // lines afterwards depend on it.
  const TPenStyle penStyle = pCanvas.Pen().Style();
  pCanvas.Pen().SetStyle(psClear);
  if (Param.Coating) {
    pCanvas.Brush().SetStyle(bsSolid);
    for (int k = 0; k < n; ++k) {
      // An uncoloured cell is left out, so the coat painted underneath shows through.
      if (FColorTb[size_t(k)] == -1) continue;
      pCanvas.Brush().SetColor(FColorTb[size_t(k)]);
      const std::array<TRealPoint, 4> cell = CellQuad(P, frame, k, n, u, false);
      pCanvas.Polygon(Corners(cell));
    }
  }
  // A strip without a line colour shows no lines: the preparation cleared
  // the pen.
  pCanvas.Pen().SetStyle(penStyle);
  if (penStyle == psClear) return;
  pCanvas.Brush().SetStyle(bsClear);
  // Starts at 1 because the left side of cell 0 belongs to the outline. Length 250 with unit 50
  // gives lines at 50, 100, 150 and 200.
  if (EventParam.Value1() & 1)
    for (int k = 1; k < n; ++k) {
      const std::array<TRealPoint, 4> cell = CellQuad(P, frame, k, n, u, true);
      DrawLineHalfEven(pCanvas, cell[0], cell[3]);
    }
  pCanvas.Polyline(Outline(P));
}

bool TNumberLines::PtinSelf(TRealPoint aPos, TSearch aKind) {
  if (SkipSearch(aKind)) return false;
  const TPoint p = RealPointToPoint(aPos);
  const TRect b = BoundsRect();
  if (b.Contains(p)) return true;
  // Bounds at most 5 wide or high get a margin of 5 on each side, so that a flat or collapsed
  // strip can still be picked.
  if (b.Right - b.Left <= 5 || b.Bottom - b.Top <= 5)
    return p.X >= b.Left - 5 && p.X < b.Right + 5 && p.Y >= b.Top - 5 && p.Y < b.Bottom + 5;
  return false;
}

void TNumberLines::SaveToStream(TStream &aStream) {
  const bool own = FGrabInfo && FGrabInfo->Count() >= kNumberLinesGrabCount;
  // The base class saves while the two own grips carry gfRect. The own form must come back on both
  // ways out, since PtInGrab ignores these grips without it.
  if (own)
    for (int grab : {5, 8})
      FGrabInfo->SetGrabForm(grab, TGrabType::gfRect);
  try {
    TDrawObj::SaveToStream(aStream);
  } catch (...) {
    if (own) SetOwnGrabs();
    throw;
  }
  if (own) SetOwnGrabs();
}

void TNumberLines::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  int32_t m = 0;
  aStream.ReadBuffer(m);
  // The stream holds the cell count less one, so -1 means no cells. Adding in 64 bits keeps the
  // largest int32 from overflowing.
  const int64_t n = int64_t(m) + 1;
  if (n < 0) throw EReadError(QStringLiteral("テープ図のセル数が正しくありません。"));
  // Every cell takes 36 bytes: check them all before the table is made.
  CheckReadable(aStream, n, kCellBytes);
  // The 32-byte blocks of the cells come first, followed by the colours in one run; the blocks are
  // skipped unread.
  aStream.Seek(n * 32, TSeekOrigin::soCurrent);
  FColorTb.assign(size_t(n), -1);
  for (int32_t &color : FColorTb) {
    aStream.ReadBuffer(color);
    if (color == 0) color = 1;
  }
  EventParam.SetValue1(7);
  SetOwnGrabs();
  FVersion = GetVersion();
}

void TNumberLines::SaveOption(TMetaStream &aStream) {
  // Cells also refreshes Value2, so it runs before the base class writes. Growing the table next
  // makes the colour loop's index valid; entries beyond n are not written. Five cells give the
  // number 4, then 160 zero bytes and 20 bytes of colours.
  const int n = Cells();
  GrowColors(n);
  TDrawObj::SaveOption(aStream);
  aStream.WriteBuffer(int32_t(n - 1));
  const QByteArray zeros(32, '\0');
  for (int k = 0; k < n; ++k)
    aStream.WriteBuffer(zeros.constData(), zeros.size());
  for (int k = 0; k < n; ++k)
    aStream.WriteBuffer(int32_t(FColorTb[size_t(k)]));
}

// Sets the strip's length to aArg[1] units, measured from the left end.
bool TNumberLines::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Data(aCommand, aArg);
  if (aArg.size() < 2 || FPolygon.size() < size_t(kNumberLinesGrabCount)) return false;
  const double v = VarRecToFloat(aArg[1]);
  if (!std::isfinite(v)) return false;
  TGrabRect g(kNumberLinesGrabCount);
  PolygonToGrab(g);
  const double a = RealDistance(g[4], g[5]);
  const double u = RealDistance(g[4], g[8]);
  if (u < 1 && (v <= 1 || a < 1)) return true;
  if (v > 0) {
    // Without a usable unit, the present length becomes the unit.
    if (u < 1) g[8] = g[5];
    // A collapsed strip has no direction to extend along, so its right side is first moved out by
    // one unit, towards the unit point.
    if (a < 1) {
      const TRealPoint step = SubRealPoint(g[8], g[4]);
      for (int i : {1, 2, 5})
        g[size_t(i)] = AddRealPoint(g[size_t(i)], step);
    }
    const double unit = RealDistance(g[4], g[8]);
    const double along = RealDistance(g[4], g[5]);
    if (along <= 0) return true;
    // With unit 50, a value of 3.5 puts the end 175 from the left; from a length of 250 the shift
    // is 75 back along the strip, which leaves the height alone.
    const TRealPoint end = PointAtDistance(RealLine(g[4], g[5]), v * unit);
    g = TransformGrabRect(1, g, SubRealPoint(end, g[5]));
  } else {
    // Zero or less folds the right side onto the left. Grab 8 is kept, so a later positive value
    // can rebuild the strip from the unit.
    g[1] = g[0];
    g[2] = g[3];
    g[5] = g[4];
  }
  GrabToPolygon(g);
  if (FMaker) FMaker->Refresh();
  return true;
}

float TNumberLines::GetVersion() const {
  return std::max(FVersion, TDrawObj::GetVersion());
}

bool TNumberLines::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Value(aCommand, aArg);
  const double u = Unit();
  // Written as a negation so that a unit that is not a number also answers 1 instead of reaching
  // the division.
  if (!(u >= 1)) {
    aArg = {QVariant(int32_t(1))};
    return true;
  }
  const double r = RealDistance(FPolygon[0], FPolygon[1]) / u;
  // Rounded to two decimals: 100 / 30 answers 3.33.
  aArg = {QVariant(double(Round(r * 100)) / 100)};
  return true;
}

bool TNumberLines::PtInObj(TPoint pPoint) {
  if (FPolygon.size() < 4) return false;
  const std::array<TPoint, 5> outline = Outline(FPolygon);
  const double thin =
      std::min(RealDistance(FPolygon[0], FPolygon[1]), RealDistance(FPolygon[0], FPolygon[3]));
  // A strip at most 5 thick skips the bounds and inside tests and is hit near its outline. A
  // thicker one without a coat is also hit at its outline alone.
  if (thin > 5) {
    if (!BoundsRect().Contains(pPoint)) return false;
    if (Param.Coating) return PtInPolygon(std::span<const TPoint>(outline).first(4), pPoint);
  }
  return PtNearPolyline(outline, pPoint);
}

bool TNumberLines::CheckForm(int pNo, std::span<const TRealPoint> R, TPoint &pOffset) {
  if (R.size() < size_t(kNumberLinesGrabCount) || pNo < 0) return false;
  // The ends and the unit point are not limited here; FormatGrab keeps the unit at kMinUnit or
  // more.
  if (pNo == 4 || pNo == 5 || pNo == 8) return true;
  if (pNo > 7) return false;
  const TRealPoint N = AddRealPoint(R[size_t(pNo)], PointToRealPoint(pOffset));
  const auto far = [&](int a, int b) {
    return std::abs(DistanceToRealLine(RealLine(R[size_t(a)], R[size_t(b)]), N)) >=
           kNumberLinesMinSide;
  };
  switch (pNo) {
  case 0:
    return far(2, 3) && far(1, 2);
  case 1:
    return far(2, 3) && far(0, 3);
  case 2:
    return far(0, 1) && far(0, 3);
  case 3:
    return far(0, 1) && far(1, 2);
  case 6:
    return far(2, 3);
  case 7:
    return far(0, 1);
  default:
    return false;
  }
}

TGrabRect TNumberLines::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pDragRect.size() < size_t(kNumberLinesGrabCount)) return pDragRect;
  const TGrabRect &old = pDragRect;
  TGrabRect r = TransformGrabRectInt(pNo, old, pOffset);
  const double oldUnit = RealDistance(old[4], old[8]);
  double unit = oldUnit;
  if (pNo == 8) {
    const TRealPoint N = AddRealPoint(old[8], PointToRealPoint(pOffset));
    // The unit is measured square to the left edge, so moving the pointer along that edge does not
    // change it.
    unit = std::abs(DistanceToRealLine(RealLine(r[0], r[3]), N));
  } else if (pNo >= 0 && pNo <= 4) {
    const double oldLength = RealDistance(old[0], old[1]);
    // Dragging a corner or the left end scales the unit with the length, so the cell count stays:
    // 250 to 300 turns unit 50 into 60, still five cells. Grabs 5, 6 and 7 keep the unit, so
    // pulling the right end changes the count instead.
    if (oldLength > 1.2E-38) unit = oldUnit * RealDistance(r[0], r[1]) / oldLength;
  }
  unit = std::max(unit, kMinUnit);
  const double c = RealPointAngle(r[0], r[1]) - kPi / 2;
  const TRealPoint left = MidRealPoint(r[0], r[3]);
  // The unit point is rebuilt from the left middle along the top edge's direction, which keeps it
  // on the strip's axis after any change of shape.
  r[8] = RotateRealPoint({left.rx + unit, left.ry}, left, c);
  return r;
}

void TNumberLines::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  TDrawObj::GrabToPolygon(aGrab);
  if (FPolygon.size() >= size_t(kNumberLinesGrabCount)) {
    const int n = CellCount(RealDistance(FPolygon[0], FPolygon[1]), Unit());
    if (FColorTb.size() < size_t(n)) FColorTb.resize(size_t(n), -1);
  }
}

void TNumberLines::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  if (aGrab.size() < size_t(kNumberLinesGrabCount) ||
      FPolygon.size() < size_t(kNumberLinesGrabCount))
    return;
  SetSideMiddleGrabs(aGrab, FPolygon);
  const double top = RealDistance(FPolygon[0], FPolygon[1]);
  // A top edge under 1 pixel gives no dependable direction, so grab 8 then stays as the base class
  // set it.
  if (top >= 1) {
    const double u = RealDistance(aGrab[4], FPolygon[8]);
    const double c = RealPointAngle(FPolygon[0], FPolygon[1]) - kPi / 2;
    aGrab[8] = RotateRealPoint({aGrab[4].rx + u, aGrab[4].ry}, aGrab[4], c);
  }
}

// Pairs 0 with 1, 2 with 3, 4 with 5 and 6 with 7; the unit point has no partner and gives -1.
int TNumberLines::AnchorGrab(int pGrab) {
  static constexpr int kAnchor[8] = {1, 0, 3, 2, 5, 4, 7, 6};
  return pGrab >= 0 && pGrab < 8 ? kAnchor[pGrab] : -1;
}

bool TNumberLines::TakeColor(TPoint pPoint, TColor pColor, bool &pMore) {
  if (FPolygon.size() < size_t(kNumberLinesGrabCount)) return false;
  const double u = Unit();
  const int n = CellCount(RealDistance(FPolygon[0], FPolygon[1]), u);
  const TStripFrame frame(FPolygon);
  for (int k = 0; k < n; ++k) {
    // Cells are tested at full unit width, so a partial last cell also takes clicks just past the
    // right edge.
    const std::array<TRealPoint, 4> cell = CellQuad(FPolygon, frame, k, n, u, true);
    if (!PtInRealPolygon(cell, PointToRealPoint(pPoint))) continue;
    GrowColors(n);
    FColorTb[size_t(k)] = pColor;
    pMore = true;
    return true;
  }
  return false;
}

bool TNumberLines::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint>, TPoint) {
  // The right button ends creation at any step, the left one not at step 0.
  if (pButton == mbRight) return true;
  return pSequence > 0 && pButton == mbLeft;
}

int TNumberLines::MinGrabs() {
  // Asking for the minimum also sets the grab count in Param.
  Param.Grabs = kNumberLinesGrabCount;
  return kNumberLinesGrabCount;
}

bool TNumberLines::PtInGrab(int aNo, int X, int Y) {
  if (FPolygon.size() < size_t(kNumberLinesGrabCount) || GetGrabForm(aNo) != TGrabType::gfOwn)
    return false;
  const double tolerance = Param.Width + 5;
  const TPoint p{X, Y};
  const auto endHit = [&] {
    const double edge = RealDistance(FPolygon[1], FPolygon[2]);
    // Shortening both ends leaves room for the corner grabs: an edge of 30 keeps its middle 6.
    // Edges up to 24 lose 5 at each end, as twice 12 would use them up.
    const double cut = edge <= 24 ? 5 : 12;
    const TRealLine l = ExtendRealLine(RealLine(FPolygon[1], FPolygon[2]), -cut, -cut);
    return NearLine(l.rPointA(), l.rPointB(), p, tolerance);
  };
  if (aNo == 5) return endHit();
  // Where both grips lie under the pointer, the right end wins over the unit line.
  if (aNo != 8 || endHit()) return false;
  const TRealLine l = UnitLine(FPolygon);
  return NearLine(l.rPointA(), l.rPointB(), p, tolerance);
}

void TNumberLines::DrawGrab(TCanvas &aCanvas, int aNo) {
  if (FPolygon.size() < size_t(kNumberLinesGrabCount)) return;
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetWidth(3);
  if (aNo == 5) {
    aCanvas.Pen().SetColor(kEndGripColor);
    DrawLineHalfEven(aCanvas, FPolygon[1], FPolygon[2]);
  } else if (aNo == 8) {
    const double top = RealDistance(FPolygon[0], FPolygon[1]);
    // The unit grip is not drawn when the unit point lies farther from the left edge than the
    // strip is long.
    if (top < 1 ||
        top < std::abs(DistanceToRealLine(RealLine(FPolygon[0], FPolygon[3]), FPolygon[8])))
      return;
    aCanvas.Pen().SetColor(kUnitGripColor);
    const TRealLine l = UnitLine(FPolygon);
    DrawLineHalfEven(aCanvas, l.rPointA(), l.rPointB());
  }
}

// ---- TNumberLinesMake ----

void TNumberLinesMake::SetBounds() {
  if (FSelf->Polygon().size() < 4) return TDrawMake::SetBounds();
  const TRect r = RealPointsBounds(std::span<const TRealPoint>(FSelf->Polygon()).first(4));
  const int grow = Round(FSelf->Param.Width / 2.0);
  // Half the pen width is added around the corners, and 1 more at the right and bottom.
  FSelf->SetBoundsRect(TRect{r.Left - grow, r.Top - grow, r.Right + grow + 1, r.Bottom + grow + 1});
}

void TNumberLinesMake::SetCenter() {
  // The bounds are brought up to date first; the centre then comes from the middle of the two
  // ends, not from the widened bounds.
  SetBounds();
  auto *tape = dynamic_cast<TNumberLines *>(FSelf);
  if (!tape || tape->Polygon().size() < 6) return;
  const TRealPoint centre = MidRealPoint(tape->Polygon()[4], tape->Polygon()[5]);
  tape->SetBCenter(centre);
  tape->SetRCenter(centre);
}

void RegisterNumberLines(TObjClassList &aList) {
  aList.Add<TNumberLines>();
}

} // namespace lumora
