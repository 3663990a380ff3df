/*
 * Draws a rectangle ruled into square cells, and a board variant that puts pins where the cell
 * lines cross. The cell size is held twice: Param.ObjValue() in thousandths of a pixel is what
 * loading, dragging and commands set, while FBoxSize in pixels is what drawing, counting and
 * snapping read. TakeCellSize copies the first into the second within its limits, so a new
 * ObjValue counts only once that has run, either directly or through TSectionMake::SetCenter.
 * Drawing ends in DrawGrid, which turns the corners into an upright frame, reckons lines or pins
 * there and turns each one back.
 */
#include "teaching_tools/SectionPaper.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CommonObj.h"
#include "core/system/ObjectContext.h"
#include "platform/graphics/Canvas.h"
#include "teaching_tools/ToolClasses.h"
#include "teaching_tools/ToolDrawing.h"

namespace lumora {

namespace {

// More lines than this in one direction are not drawn: no screen or page
// shows them apart.
constexpr int64_t kSectionMostLines = 20000;

// Ceil of a / b, forgiving the rounding of a whole number of cells.
int64_t CellCount(double a, double b) {
  // A side of 100.00000000001 with cells of 10 gives n just above 10, and taking off 1e-9 keeps
  // the result at 10 instead of 11.
  const double n = a / b;
  // A cell of zero makes n infinite or NaN, and both count as no cells.
  if (!std::isfinite(n) || n <= 0) return 0;
  // The limit plus one tells the callers that there are too many, and it keeps a huge quotient out
  // of the integer conversion.
  if (n > double(kSectionMostLines)) return kSectionMostLines + 1;
  return int64_t(std::ceil(n - 1e-9));
}

// The paper turned upright about corner 0.
struct TUpright {
  TRealPoint o;    // corner 0
  double a = 0;    // the turn undone
  double top = 0;  // top edge length
  double left = 0; // left side length
  double down = 1; // +1 rows go down from the top edge, -1 up
  // Maps an offset from corner 0 of the upright paper to its place on the turned one. Tilts below
  // 1e-4 skip the rotation, so an upright paper keeps its exact coordinates.
  TRealPoint Back(double x, double y) const {
    const TRealPoint p{o.rx + x, o.ry + y};
    return std::fabs(a) < 1e-4 ? p : RotateRealPoint(p, o, a);
  }
};

// Needs at least four points in c, which the callers check first.
TUpright Upright(std::span<const TRealPoint> c, TTransform t) {
  TUpright u;
  u.o = c[0];
  // RealPointAngle gives a level top edge pi / 2, so a is 0 for an upright paper.
  u.a = RealPointAngle(c[0], c[1]) - kPi / 2;
  u.top = RealDistance(c[0], c[1]);
  u.left = RealDistance(c[0], c[3]);
  // Either flag alone turns the rows upwards; both together cancel out.
  u.down = t.Contains(tfLineSym) != t.Contains(tfUpend) ? -1 : 1;
  return u;
}

// A cell size in thousandths of a pixel, kept at TSectionPaper::kMinCell
// or more and within the stored Int32.
int32_t CellValue(double aThousandths) {
  // NaN has to be caught here because clamp would let it through.
  if (!std::isfinite(aThousandths)) return TSectionPaper::kMinCell;
  // Clamping comes before rounding so that the value already fits an Int32 when it is converted.
  return Round(std::clamp<double>(aThousandths, TSectionPaper::kMinCell, INT32_MAX));
}

// The cell at aZoom: a negative size stands for 1 cm.
double ZoomedCell(double aBox, double aZoom) {
  const double c = aBox * aZoom;
  return c < 0 ? GetPixelsPerMM() * 10 * aZoom : c;
}

} // namespace

// Prints by widening the pen and scaling a copy of the points, so the object's own polygon stays
// as it is.
void PrintScaledPaper(TDrawObj &aObj, TCanvas &aCanvas, double aZoom, int ax, int ay) {
  // The destructor puts the unscaled width back on both ways out, including the early return for
  // transparent objects.
  struct WidthRestore {
    TObjParam &param;
    uint8_t width;
    ~WidthRestore() { param.Width = width; }
  } restore{aObj.Param, aObj.Param.Width};
  // The width is stored in a byte and must not vanish: width 2 at zoom 0.1 rounds to 0 and is
  // raised to 1.
  aObj.Param.Width = uint8_t(std::clamp(Round(aObj.Param.Width * aZoom), 1, 255));
  aCanvas.Pen().SetStyle(psClear);
  if (aObj.Param.Coating && aObj.Param.Transparency > 0) {
    aObj.ClearDraw_(&aCanvas, TPoint{ax, ay}, aZoom);
    return;
  }
  std::vector<TRealPoint> points = aObj.Polygon();
  for (TRealPoint &p : points)
    p = {aZoom * p.rx + ax, aZoom * p.ry + ay};
  aObj.ZMDrawObj(aCanvas, points, aZoom * ZoomOf(aObj));
}

// ---- TSectionPaper ----

int32_t TSectionPaper::CentimetreCell() {
  // Ten millimetres in thousandths of a pixel: at 4 pixels per millimetre this is 40000.
  return Round(GetPixelsPerMM() * 10 * 1000);
}

TObjInfo TSectionPaper::GetObjInfo() {
  return MeasuringToolInfo(1250, QString::fromUtf16(kKindName), QStringLiteral("方眼紙を作成"),
                           QStringLiteral("tool_section.jpg"));
}

TObjParam TSectionPaper::DefaultParam() {
  TObjParam param = MeasuringToolParam(QString::fromUtf16(kKindName), 8, 0xFFFFFF, 0);
  param.ActType = {atShow, atAdsorbPos};
  return param;
}

// Delegates first, then replaces the cell size from the parameters with 1 cm.
TSectionPaper::TSectionPaper() : TSectionPaper(DefaultParam()) {
  Param.SetObjValue(CentimetreCell());
  FBoxSize = Param.ObjValue() / 1000.0;
}

TSectionPaper::TSectionPaper(const TObjParam &pParam) : TDrawObj(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FCoating = Param.Coating;
  // The size is taken unchecked here. A negative one stays in FBoxSize until TakeCellSize runs,
  // and ZoomedCell draws it as 1 cm meanwhile.
  FBoxSize = Param.ObjValue() / 1000.0;
  // A square of 188 pixels about the origin: four corners, then the middles of the left, right,
  // top and bottom sides. Reckeisan and TSectionMake::SetCenter rely on this order.
  FPolygon = {{-94, -94}, {94, -94}, {94, 94}, {-94, 94}, {-94, 0}, {94, 0}, {0, -94}, {0, 94}};
  FVisible = true;
}

// A negative size means 1 cm, while sizes from 0 up to kMinCell are raised to kMinCell, so
// FBoxSize ends up positive and can be divided by.
void TSectionPaper::TakeCellSize() {
  if (Param.ObjValue() < 0)
    Param.SetObjValue(CentimetreCell());
  else if (Param.ObjValue() < kMinCell)
    Param.SetObjValue(kMinCell);
  FBoxSize = Param.ObjValue() / 1000.0;
}

int TSectionPaper::CellsAcross() const {
  if (FPolygon.size() < 4 || FBoxSize <= 0) return 0;
  return Round(RealDistance(FPolygon[0], FPolygon[1]) / FBoxSize);
}

int TSectionPaper::CellsDown() const {
  if (FPolygon.size() < 4 || FBoxSize <= 0) return 0;
  return Round(RealDistance(FPolygon[0], FPolygon[3]) / FBoxSize);
}

// Rebuilds the paper as xcnt by ycnt whole cells, keeping corner 0 and the tilt.
void TSectionPaper::Reckeisan() {
  if (FPolygon.size() < 4 || xcnt < 1 || ycnt < 1) return;
  const double left = RealDistance(FPolygon[0], FPolygon[3]);
  const double top = RealDistance(FPolygon[0], FPolygon[1]);
  // The larger candidate wins, so neither side shrinks: 188 by 188 with xcnt 4 and ycnt 2 gives
  // max(94, 47) = 94, hence a paper of 376 by 188.
  double s = std::max(left / ycnt, top / xcnt);
  s = std::max(s, kMinCell / 1000.0);
  Param.SetObjValue(CellValue(s * 1000));
  FBoxSize = s;
  // Corner and angle must be read before FPolygon is overwritten below.
  const TRealPoint o = FPolygon[0];
  const double a = RealPointAngle(FPolygon[0], FPolygon[1]) - kPi / 2;
  const double w = xcnt * s, h = ycnt * s;
  FPolygon = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, h / 2}, {w, h / 2}, {w / 2, 0}, {w / 2, h}};
  // Shifting to corner 0 comes first because the turn is about that corner.
  for (TRealPoint &p : FPolygon)
    p = RotateRealPoint(AddRealPoint(p, o), o, a);
  if (FMaker) FMaker->SetCenter();
  ReMake();
}

void TSectionPaper::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TSectionMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TSectionPaper::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < 4) return;
  const std::array<TPoint, 4> c = Corners(pRect);
  const std::array<TPoint, 5> outline{c[0], c[1], c[2], c[3], c[0]};
  pCanvas.Polyline(outline);
}

void TSectionPaper::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  DrawGrid(pCanvas, pPolygon, ZoomOf(*this));
}

void TSectionPaper::ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon,
                                 double aZoom) {
  DrawGrid(aCanvas, aPolygon, aZoom == 1 ? ZoomOf(*this) : aZoom);
}

void TSectionPaper::DrawGrid(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  if (aPolygon.size() < 4) return;
  PrepareCanvas(aCanvas);
  const std::array<TPoint, 4> corners = Corners(aPolygon);
  aCanvas.Polygon(corners);
  // Without a line colour only the body is drawn.
  if (Param.LineColor == clNone) return;
  const double c = std::fabs(ZoomedCell(FBoxSize, aZoom));
  if (!(c > 0)) return;
  const TUpright u = Upright(aPolygon, Param.Transform());
  const int64_t rows = CellCount(u.left, c), columns = CellCount(u.top, c);
  // Too many lines in one direction drop the whole grid, not just that direction.
  if (rows > kSectionMostLines || columns > kSectionMostLines) return;
  aCanvas.Brush().SetStyle(bsClear);
  // Only the lines that can be seen: a paper far beyond the page would
  // otherwise record a line for every cell.
  const TRect seen = SeenArea(*this, aCanvas, aZoom, aCanvas.Pen().Width() + 1);
  const auto line = [&](TRealPoint a, TRealPoint b) {
    if (SegmentMeetsRect(a, b, seen)) DrawLine(aCanvas, a, b);
  };
  for (int64_t i = 0; i < rows; ++i) {
    const double y = u.down * double(i) * c;
    line(u.Back(0, y), u.Back(u.top, y));
  }
  for (int64_t k = 0; k < columns; ++k) {
    const double x = double(k) * c;
    line(u.Back(x, 0), u.Back(x, u.down * u.left));
  }
}

void TSectionPaper::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  // The record may hold a negative or tiny size, so it is limited right after reading.
  TakeCellSize();
}

// Sets how many cells the paper holds by changing the cell size; the paper keeps its shape.
bool TSectionPaper::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Data(aCommand, aArg);
  if (FPolygon.size() < 4) return true;
  bool ok = false;
  double v = aArg.size() > 1 ? aArg[1].toDouble(&ok) : 1;
  // A missing, unreadable or too small count becomes 1.
  if (!ok || !std::isfinite(v) || v < 1) v = 1;
  const double area =
      RealDistance(FPolygon[0], FPolygon[1]) * RealDistance(FPolygon[0], FPolygon[3]);
  // The square root of the area per cell is the cell's side: 200 by 100 pixels with 200 cells
  // gives 10 pixels, stored as 10000.
  const double cell = std::sqrt(area / v) * 1000;
  Param.SetObjValue(CellValue(cell));
  if (FMaker) FMaker->Refresh();
  TakeCellSize();
  return true;
}

void TSectionPaper::PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) {
  PrintScaledPaper(*this, aCanvas, aZoom, ax, ay);
}

void TSectionPaper::ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) {
  PrintScaledPaper(*this, pCanvas, pZoom, px, py);
}

void TSectionPaper::LoadOption_Old(TMetaStream &aStream) {
  TDrawObj::LoadOption_Old(aStream);
  bool ok = false;
  // The old format keeps the cell size as a whole number in the text field; text that does not
  // parse gives 1 cm.
  const int32_t cell = Param.Text.trimmed().toInt(&ok);
  Param.SetObjValue(ok ? cell : CentimetreCell());
  TakeCellSize();
}

// Answers the area in cells, to two decimals, so cut cells count in part: 188 by 188 with cells of
// 40 gives 22.09.
bool TSectionPaper::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Value(aCommand, aArg);
  double cells = 0;
  if (FPolygon.size() >= 4 && FBoxSize > 0)
    cells = RealDistance(FPolygon[0], FPolygon[1]) * RealDistance(FPolygon[0], FPolygon[3]) /
            (FBoxSize * FBoxSize);
  aArg = {QVariant(double(std::nearbyint((long double)cells * 100) / 100))};
  return true;
}

// Outside the paper the nearest polygon point is the answer, side middles included; inside it is
// the nearest lattice crossing. Both coordinates at INT_MAX mean that there is no point.
TRealPoint TSectionPaper::AdsorbPointAt(TRealPoint aPos) {
  const TRealPoint none{double(INT_MAX), double(INT_MAX)};
  if (FPolygon.size() < 4) return none;
  const std::span<const TRealPoint> corners(FPolygon.data(), 4);
  if (!PtInRealPolygon(corners, aPos)) {
    TRealPoint best = none;
    double nearest = std::numeric_limits<double>::infinity();
    for (const TRealPoint &p : FPolygon)
      if (const double d = RealDistance(p, aPos); d < nearest) {
        nearest = d;
        best = p;
      }
    return best;
  }
  const double s = FBoxSize * ZoomOf(*this);
  if (!(s > 0)) return none;
  // The lattice runs from the corner with the smallest coordinates of the
  // paper turned upright.
  double a = RealPointAngle(FPolygon[0], FPolygon[1]) - kPi / 2;
  if (Param.Transform().Contains(tfLineSym)) a += kPi;
  const bool turned = std::fabs(a) >= 1e-4;
  const TRealPoint pivot = FPolygon[0];
  std::array<TRealPoint, 4> up;
  // Turning by -a about corner 0 sets the sides parallel to the axes, so the lattice can be found
  // by plain division.
  for (size_t i = 0; i < 4; ++i)
    up[i] = turned ? RotateRealPoint(FPolygon[i], pivot, -a) : FPolygon[i];
  double x0 = up[0].rx, y0 = up[0].ry, x1 = up[0].rx, y1 = up[0].ry;
  for (const TRealPoint &p : up) {
    x0 = std::min(x0, p.rx), y0 = std::min(y0, p.ry);
    x1 = std::max(x1, p.rx), y1 = std::max(y1, p.ry);
  }
  const TRealPoint q = turned ? RotateRealPoint(aPos, pivot, -a) : aPos;
  const int64_t nx = CellCount(x1 - x0, s), ny = CellCount(y1 - y0, s);
  // With cells of 40, a point 95 from the left is 2.375 cells in and snaps to 2, that is 80.
  const double i = std::clamp<double>(std::nearbyint((q.rx - x0) / s), 0, double(nx));
  const double j = std::clamp<double>(std::nearbyint((q.ry - y0) / s), 0, double(ny));
  const TRealPoint lattice{x0 + i * s, y0 + j * s};
  // The same pivot and angle lead back to the page.
  return turned ? RotateRealPoint(lattice, pivot, a) : lattice;
}

bool TSectionPaper::PtInObj(TPoint pPoint) {
  if (!TDrawObj::PtInObj(pPoint) || FPolygon.size() < 4) return false;
  const std::array<TPoint, 4> c = Corners(FPolygon);
  const TRect box = PointsBounds(c);
  if (pPoint.X < box.Left || pPoint.X > box.Right || pPoint.Y < box.Top || pPoint.Y > box.Bottom)
    return false;
  // A coated paper is hit anywhere inside; an uncoated one only near its outline, not on its inner
  // lines.
  if (Param.Coating) return PtInPolygon(c, pPoint);
  const std::array<TPoint, 5> outline{c[0], c[1], c[2], c[3], c[0]};
  return PtNearPolyline(outline, pPoint);
}

bool TSectionPaper::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 7 || pRect.size() < 8) return false;
  return LimitGrabMoveInt(pNo, TGrabRect(pRect.begin(), pRect.end()), pOffset, false);
}

// Besides returning the new shape, a corner drag writes the new cell size to Param.
TGrabRect TSectionPaper::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  if (pNo < 0 || pNo > 7 || pDragRect.size() < 8) return pDragRect;
  TGrabRect r = ProportionalGrabDrag(pNo, pDragRect, pOffset);
  // Side grabs skip this, so they change the number of cells instead of their size.
  if (pNo < 4 && FPolygon.size() >= 4) {
    // The cells grow and shrink with the paper.
    const double before = RealDistance(FPolygon[0], FPolygon[3]);
    const double after = RealDistance(r[0], r[3]);
    if (before > 0) {
      // Halving a left side of 188 turns cells of 40 into 20, stored as 20000. FBoxSize is not
      // touched here, so a further call with the same FPolygon starts from the same size and the
      // scaling does not pile up.
      const double cell = FBoxSize * 1000 * after / before;
      Param.SetObjValue(CellValue(cell));
    }
  }
  return r;
}

void TSectionPaper::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  // The side middles are set anew from the corners.
  if (FPolygon.size() >= 4) SetSideMiddleGrabs(aGrab, FPolygon);
}

// ---- TGeoBoard ----

TObjInfo TGeoBoard::GetObjInfo() {
  TObjInfo info =
      MeasuringToolInfo(1252, QString::fromUtf16(kKindName), QStringLiteral("ジオボードを作成"),
                        QStringLiteral("tool_section.jpg"));
  info.ActType.Include(atAdsorbPos);
  return info;
}

TObjParam TGeoBoard::DefaultParam() {
  TObjParam param = TSectionPaper::DefaultParam();
  param.ObjName = QString::fromUtf16(kKindName);
  return param;
}

TGeoBoard::TGeoBoard() : TGeoBoard(DefaultParam()) {
  Param.SetObjValue(CentimetreCell());
  FBoxSize = Param.ObjValue() / 1000.0;
}

TGeoBoard::TGeoBoard(const TObjParam &pParam) : TSectionPaper(pParam) {
  // The base constructor has just put the paper's kind name here, so it must be replaced.
  Param.ObjName = QString::fromUtf16(kKindName);
}

// Fills the body without a border and sets a pin on each inner crossing.
void TGeoBoard::DrawGrid(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  if (aPolygon.size() < 4) return;
  PrepareCanvas(aCanvas);
  if (Param.Coating) {
    const TPenStyle style = aCanvas.Pen().Style();
    aCanvas.Pen().SetStyle(psClear);
    aCanvas.Polygon(Corners(aPolygon));
    // The pins need the pen style that was cleared for the borderless body.
    aCanvas.Pen().SetStyle(style);
  }
  if (Param.LineColor == clNone) return;
  const double c = std::fabs(ZoomedCell(FBoxSize, aZoom));
  if (!(c > 0)) return;
  const TUpright u = Upright(aPolygon, Param.Transform());
  // Pins multiply, so their product is limited as well: 1000 by 201 cells exceeds 200000 and shows
  // none.
  const int64_t rows = CellCount(u.left, c), columns = CellCount(u.top, c);
  if (rows > kSectionMostLines || columns > kSectionMostLines ||
      rows * columns > kSectionMostLines * 10)
    return;
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(Param.LineColor);
  const int r = 2 * Param.Width;
  // Only the pins that can be seen are drawn (the canvas's clip or device;
  // on a recording, what the page shows): a board far beyond the page, or
  // of cells of a pixel, would otherwise record a pin for every cell.
  const TRect seen = SeenArea(*this, aCanvas, aZoom, std::abs(r) + 1);
  // Starting at 1 and stopping before the count leaves the edges free: a side of 200 with cells of
  // 40 has pins at 40, 80, 120 and 160.
  for (int64_t i = 1; i < rows; ++i)
    for (int64_t k = 1; k < columns; ++k) {
      const TPoint p = RealPointToPoint(u.Back(double(k) * c, u.down * double(i) * c));
      if (p.X < seen.Left || p.X >= seen.Right || p.Y < seen.Top || p.Y >= seen.Bottom) continue;
      aCanvas.Ellipse(p.X - r, p.Y - r, p.X + r, p.Y + r);
    }
}

// ---- TSectionMake ----

void TSectionMake::SetCenter() {
  SetBounds();
  auto *paper = dynamic_cast<TSectionPaper *>(FSelf);
  if (!paper) return;
  const auto &P = paper->Polygon();
  // The middles of the left and right sides give the centre; a polygon of only four or five points
  // uses the diagonal instead.
  if (P.size() >= 6) {
    const TRealPoint c = MidRealPoint(P[4], P[5]);
    paper->SetBCenter(c);
    paper->SetRCenter(c);
  } else if (P.size() >= 4) {
    const TRealPoint c = MidRealPoint(P[0], P[2]);
    paper->SetBCenter(c);
    paper->SetRCenter(c);
  }
  // Brings FBoxSize in line with the size that FormatGrab or Reckeisan has left in Param.
  paper->TakeCellSize();
}

void RegisterSectionPapers(TObjClassList &aList) {
  aList.Add<TSectionPaper>();
  aList.Add<TGeoBoard>();
}

} // namespace lumora
