#pragma once
// Cutting to a rectangle what reaches far beyond it: a polygon, which then
// covers the same points inside the rectangle, and a segment; and the
// outline of an ellipse to be cut so, with few points where it is cut away.
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

namespace lumora {

// Cuts a closed polygon to a rectangle, edge by edge: inside the rectangle
// the polygon covers the same points, for either fill rule.
QPolygonF ClipPolygon(const QPolygonF &polygon, const QRectF &r);
// Cuts the segment a-b to a rectangle; false when none of it is inside.
bool ClipSegment(QPointF &a, QPointF &b, const QRectF &r);

// The outline of the ellipse inscribed in aBounds, to be cut to aSeen: its
// points lie on the ellipse at a grid of angles whose lines stay within a
// tenth of a unit of it (at most 2^20 steps around). Near aSeen every point
// of the grid is taken; farther out a line skips points of the grid while
// the arc it skips stays farther from aSeen than it is long, so that the
// outline covers the same points of aSeen as the whole grid would, in a
// number of points that grows with what is near aSeen, not with the size
// of the ellipse. Empty for an ellipse of no size or beyond the numbers.
QPolygonF EllipseOutline(const QRectF &aBounds, const QRectF &aSeen);

} // namespace lumora
