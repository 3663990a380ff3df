/*
 * Supplies the defaults and small helpers that figure kinds share, and enters their families in
 * one class list. FigureInfo and FigureParam put the kind name into the catalogue record and the
 * starting parameters, as Name and ObjName. No state is kept here: the point helpers work on what
 * they are passed, and FigureSysMode looks the mode up on each call.
 */
#include "figures/FigureClasses.h"

#include <cmath>

#include "core/drawable/DrawObj.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "figures/Arcs.h"
#include "figures/Curves.h"
#include "figures/Cutter.h"
#include "figures/DimensionLine.h"
#include "figures/Ellipses.h"
#include "figures/EllipticArc.h"
#include "figures/Hyperbola.h"
#include "figures/Lines.h"
#include "figures/Polygons.h"
#include "figures/Rectangles.h"
#include "figures/ReferLines.h"
#include "figures/Triangles.h"

namespace lumora {

TObjInfo FigureInfo(int32_t aIndex, const QString &aKind, const QString &aCaption,
                    const QString &aHint, const QString &aIcon, int64_t aOrigin64) {
  TObjInfo info;
  info.IndexNo = aIndex;
  info.ClassName = QStringLiteral("図形");
  info.Name = aKind;
  info.Caption = aCaption;
  info.Hint = aHint;
  info.FilePath = aIcon;
  info.FormType = {otLine, otSurface};
  info.ActType = {atShow, atDrag, atSize, atRotate, atAdsorb};
  info.Origin64 = aOrigin64;
  return info;
}

TObjParam FigureParam(const QString &aKind, int32_t aGrabs) {
  TObjParam param;
  param.ObjName = aKind;
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  // Only showing is set at the start; the wider set of actions stands in FigureInfo's record.
  param.ActType = {atShow};
  param.Width = 1;
  param.Grabs = aGrabs;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFFFFFF;
  param.Transparency = 0;
  param.Coating = true;
  return param;
}

bool IsValueCommand(const QString &aCommand) {
  return aCommand == QStringView(TDrawObj::kValueCommand);
}

// The limits are inclusive on both sides of zero; a NaN or infinite coordinate is out of range.
bool InPageRange(TRealPoint p) {
  return std::isfinite(p.rx) && std::isfinite(p.ry) && std::fabs(p.rx) <= kMaxCoordinate &&
         std::fabs(p.ry) <= kMaxCoordinate;
}

// Order and count are kept, even where neighbours round to the same pixel, so indexes match
// aPoints.
std::vector<TPoint> RoundedPoints(std::span<const TRealPoint> aPoints) {
  std::vector<TPoint> points;
  points.reserve(aPoints.size());
  for (const TRealPoint &p : aPoints)
    points.push_back(RealPointToPoint(p));
  return points;
}

// Sums the open line: three points give two distances, none or one gives 0. A closed outline must
// repeat its first point at the end.
double PolylineLength(std::span<const TRealPoint> aPoints) {
  double length = 0;
  for (size_t i = 1; i < aPoints.size(); ++i)
    length += RealDistance(aPoints[i - 1], aPoints[i]);
  return length;
}

// Without a context the answer is smAuthor; otherwise the system's mode goes before the one in
// MakeInfo.
TSysMode FigureSysMode(const TCommonObj &aFigure) {
  TCoreContext *context = MakingContextOf(aFigure);
  if (!context) return smAuthor;
  const TSysInfo *system = SysInfoOf(*context);
  return system ? system->SysMode() : context->MakeInfo().SysMode;
}

void RegisterFigures(TObjClassList &aList) {
  RegisterRectangleFamily(aList);
  RegisterTriangleFamily(aList);
  RegisterEllipseFamily(aList);
  RegisterLineFamily(aList);
  RegisterPolygonFamily(aList);
  RegisterArcFamily(aList);
  RegisterSplineFamily(aList);
  RegisterHyperbolaFamily(aList);
  RegisterEllipticArcFamily(aList);
  RegisterDimensionLineFamily(aList);
  RegisterReferLines(aList);
  RegisterCutter(aList);
}

} // namespace lumora
