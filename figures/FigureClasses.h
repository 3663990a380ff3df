#pragma once
// The figures of the "図形" section: closed figures, lines, arcs and curves
// that the teacher draws out on a page and reshapes by their grips, each
// keeping its own shape rule. Registered by start-up beside the teaching
// tools.
#include <QString>
#include <span>
#include <vector>

#include "core/geometry/Geometry.h"
#include "core/model/ObjClass.h"
#include "core/params/ObjParam.h"
#include "core/params/ObjTypes.h"

namespace lumora {

class TObjClassList;

// The catalogue record of a figure of the "図形" section (one class for both
// modes, a line and a surface; shown, dragged, sized, turned and
// snapped to): palette number aIndex, kind aKind, its caption, hint and
// icon, and aOrigin64, what "固有値" reports for a figure of no area.
TObjInfo FigureInfo(int32_t aIndex, const QString &aKind, const QString &aCaption,
                    const QString &aHint, const QString &aIcon, int64_t aOrigin64);
// The record a new figure starts from: layer 10, priority 50, shown, a black
// line 1 wide, coated white, aGrabs grips.
TObjParam FigureParam(const QString &aKind, int32_t aGrabs);

// ---- Helpers the figures' sources share ----

// Whether aCommand is the figures' value command ("固有値").
bool IsValueCommand(const QString &aCommand);
// Whether p lies on the page's coordinate range (finite, within
// kMaxCoordinate both ways).
bool InPageRange(TRealPoint p);
// aPoints rounded to pixels.
std::vector<TPoint> RoundedPoints(std::span<const TRealPoint> aPoints);
// The length of the open polyline through aPoints.
double PolylineLength(std::span<const TRealPoint> aPoints);
// The system mode of the context aFigure was made in (or is being made in)
// once its system has started; before, the making context's. Author mode
// without a context.
TSysMode FigureSysMode(const TCommonObj &aFigure);

// Registers every figure class.
void RegisterFigures(TObjClassList &aList);

} // namespace lumora
