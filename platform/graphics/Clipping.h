#pragma once
// Cutting to a rectangle what reaches far beyond it: a polygon, which then
// covers the same points inside the rectangle, and a segment.
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

namespace lumora {

// Cuts a closed polygon to a rectangle, edge by edge: inside the rectangle
// the polygon covers the same points, for either fill rule.
QPolygonF ClipPolygon(const QPolygonF &polygon, const QRectF &r);
// Cuts the segment a-b to a rectangle; false when none of it is inside.
bool ClipSegment(QPointF &a, QPointF &b, const QRectF &r);

} // namespace lumora
