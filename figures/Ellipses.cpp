/*
 * Defines an ellipse and a true circle as closed figures held by four axis ends, by default in the
 * order top, right, bottom, left. Drawing samples an outline from whichever polygon is handed in,
 * while the area comes from the first four points of the figure's own polygon, so the measure does
 * not depend on the sampling. Drags are tested and shaped by shared axis rules, and the measuring
 * command is answered here while other commands pass to the base class.
 */
#include "figures/Ellipses.h"

#include <array>
#include <numbers>

#include "core/model/ClassRegistry.h"
#include "figures/FigureClasses.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

constexpr int kEllipseGrabs = 4;
constexpr std::array<TRealPoint, 4> kEllipseShape{{{0, -48}, {60, 0}, {0, 48}, {-60, 0}}};
constexpr std::array<TRealPoint, 4> kCircleShape{{{0, -32}, {32, 0}, {0, 32}, {-32, 0}}};

// The catalogue record of the two: closed figures of lines and surfaces
// with no corners to report for no area.
TObjInfo EllipseInfo(int32_t aIndex, const char16_t *aKind, const QString &aHint,
                     const QString &aIcon) {
  const QString kind = QString::fromUtf16(aKind);
  return FigureInfo(aIndex, kind, kind, aHint, aIcon, 0);
}

// The axis points of a polygon; none when it is shorter.
std::span<const TRealPoint> AxisPoints(const std::vector<TRealPoint> &aPolygon) {
  // Returning nothing for a short polygon lets TrueArea answer 0 rather than read past the end.
  // The span points into aPolygon and lasts only as long as its storage.
  if (aPolygon.size() < size_t(kEllipseGrabs)) return {};
  return std::span<const TRealPoint>(aPolygon.data(), size_t(kEllipseGrabs));
}

} // namespace

// ---- TkCircle ----

TObjInfo TkCircle::GetObjInfo() {
  return EllipseInfo(510, kKindName, QStringLiteral("楕円をかく"), QStringLiteral("fig_oval.jpg"));
}

TObjParam TkCircle::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), kEllipseGrabs);
}

TkCircle::TkCircle(const TObjParam &pParam) : TCustomCircle(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  SetPolygon(kEllipseShape);
}

double TkCircle::TrueArea() {
  const std::span<const TRealPoint> axes = AxisPoints(FPolygon);
  if (axes.empty()) return 0;
  const TEllipseAxes a = Axes(axes);
  // The default shape has half axes 60 and 48, so this gives pi x 2880, about 9048. The order of A
  // and B does not matter to the product.
  return std::numbers::pi * a.A * a.B;
}

void TkCircle::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  // Tested before PrepareCanvas, so a polygon that yields no outline leaves pen and brush as they
  // were.
  if (MakeCircleData(pPolygon, false) <= 0) return;
  PrepareCanvas(pCanvas);
  pCanvas.Polygon(FCircleData);
}

bool TkCircle::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TCustomCircle::Data(aCommand, aArg);
  return TrueAreaData(aArg, TrueArea());
}

bool TkCircle::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TCustomCircle::Value(aCommand, aArg);
  return TrueAreaValue(aArg, TrueArea());
}

int TkCircle::CreateAnchorGrab() {
  return 3;
}

bool TkCircle::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  // The last argument must match the one in FormatGrab, or a drag would be tested under one rule
  // and shaped under the other.
  return AxisDragFits(pNo, pOffset, pRect, true);
}

TGrabRect TkCircle::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return AxisDrag(pNo, pOffset, pDragRect, true);
}

int TkCircle::MinGrabs() {
  // Asking for the count also stores it in Param, so this is not a pure query.
  Param.Grabs = kEllipseGrabs;
  return kEllipseGrabs;
}

// ---- TkCircles ----

TObjInfo TkCircles::GetObjInfo() {
  return EllipseInfo(500, kKindName, QStringLiteral("真円をかく"),
                     QStringLiteral("fig_circle.jpg"));
}

TObjParam TkCircles::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), kEllipseGrabs);
}

TkCircles::TkCircles(const TObjParam &pParam) : TCustomCircle(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  SetPolygon(kCircleShape);
}

double TkCircles::TrueArea() {
  const std::span<const TRealPoint> axes = AxisPoints(FPolygon);
  if (axes.empty()) return 0;
  const TEllipseAxes a = Axes(axes);
  // Only A is used, as a circle's half axes are equal: the default radius 32 gives pi x 1024,
  // about 3217.
  return std::numbers::pi * a.A * a.A;
}

void TkCircles::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  if (MakeCircleData(pPolygon, false) <= 0) return;
  PrepareCanvas(pCanvas);
  pCanvas.Polygon(FCircleData);
}

bool TkCircles::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TCustomCircle::Data(aCommand, aArg);
  return TrueAreaData(aArg, TrueArea());
}

bool TkCircles::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TCustomCircle::Value(aCommand, aArg);
  return TrueAreaValue(aArg, TrueArea());
}

int TkCircles::CreateAnchorGrab() {
  return 3;
}

bool TkCircles::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  return AxisDragFits(pNo, pOffset, pRect, false);
}

int TkCircles::MinGrabs() {
  Param.Grabs = kEllipseGrabs;
  return kEllipseGrabs;
}

void RegisterEllipseFamily(TObjClassList &aList) {
  aList.Add<TkCircles>();
  aList.Add<TkCircle>();
}

} // namespace lumora
