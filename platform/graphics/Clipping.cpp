/*
 * Geometry that keeps coordinates near a visible rectangle. Polygons go through four half-plane
 * cuts in turn, while a segment is narrowed as a parameter range along its own direction. The
 * ellipse routine does no cutting itself: it yields a closed outline, without repeating the first
 * point, that the polygon cut can take. The functions share no state and work in doubles.
 */
#include "platform/graphics/Clipping.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace lumora {

QPolygonF ClipPolygon(const QPolygonF &polygon, const QRectF &r) {
  QPolygonF in = polygon;
  for (int edge = 0; edge < 4 && !in.isEmpty(); ++edge) {
    const auto inside = [&](QPointF p) {
      switch (edge) {
      case 0:
        return p.x() >= r.left();
      case 1:
        return p.x() <= r.right();
      case 2:
        return p.y() >= r.top();
      default:
        return p.y() <= r.bottom();
      }
    };
    // Called only when a and b lie on opposite sides of the edge, so from and to differ and the
    // division is defined.
    const auto cross = [&](QPointF a, QPointF b) {
      const double limit = edge == 0   ? r.left()
                           : edge == 1 ? r.right()
                           : edge == 2 ? r.top()
                                       : r.bottom();
      const double from = edge < 2 ? a.x() : a.y();
      const double to = edge < 2 ? b.x() : b.y();
      const double t = (limit - from) / (to - from);
      return a + (b - a) * t;
    };
    QPolygonF out;
    for (int i = 0; i < in.size(); ++i) {
      const QPointF a = std::as_const(in)[i];
      // The modulo joins the last point to the first. Each side adds only what follows its start,
      // since the side before has already added a when a is inside.
      const QPointF b = std::as_const(in)[(i + 1) % in.size()];
      if (inside(a)) {
        if (!inside(b))
          out << cross(a, b);
        else
          out << b;
      } else if (inside(b)) {
        out << cross(a, b) << b;
      }
    }
    in = out;
  }
  return in;
}

bool ClipSegment(QPointF &a, QPointF &b, const QRectF &r) {
  double t0 = 0;
  double t1 = 1;
  const QPointF d = b - a;
  const double p[4] = {-d.x(), d.x(), -d.y(), d.y()};
  const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    // A zero component means the segment runs parallel to this edge, so only its side matters;
    // skipping the division also lets a single point through.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // Negative p enters the rectangle, positive leaves it. From x = -5 to 15 against 0..10, t0
    // becomes 0.25 and t1 0.75.
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  // Both ends are computed from the original a, so a is overwritten last.
  const QPointF from = a + d * t0;
  b = a + d * t1;
  a = from;
  return true;
}

QPolygonF EllipseOutline(const QRectF &aBounds, const QRectF &aSeen) {
  const QRectF bounds = aBounds.normalized();
  const QPointF centre = bounds.center();
  const double rx = bounds.width() / 2, ry = bounds.height() / 2;
  const double radius = std::max(rx, ry);
  if (!(radius > 0 && std::isfinite(radius) && std::isfinite(centre.x()) &&
        std::isfinite(centre.y())))
    return {};
  // Radius 10 gives a step of about 0.283 and 23 points. The clamp keeps acos defined for radii
  // below 0.05.
  const double step = 2 * std::acos(std::max(-1.0, 1 - 0.1 / radius));
  const int count = int(std::min(std::ceil(2 * std::numbers::pi / step), double(1 << 20)));
  // The farthest a point of the ellipse moves for one step of the grid.
  const double along = radius * 2 * std::numbers::pi / count;
  const auto away = [&](QPointF p) {
    const double dx = std::max({aSeen.left() - p.x(), 0.0, p.x() - aSeen.right()});
    const double dy = std::max({aSeen.top() - p.y(), 0.0, p.y() - aSeen.bottom()});
    return std::hypot(dx, dy);
  };
  // A line skipping steps, the arc it skips and the lines of the grid along
  // it lie within the arc's length of the point they start at: kept to half
  // the point's distance from aSeen, they stay outside it.
  QPolygonF outline;
  for (int i = 0; i < count;) {
    const double angle = 2 * std::numbers::pi * i / count;
    const QPointF p = centre + QPointF(rx * std::cos(angle), ry * std::sin(angle));
    outline << p;
    const double skip = std::floor(away(p) / (2 * along));
    // Advances by at least one, so the loop ends.
    i += skip > 1 ? int(std::min(skip, double(count))) : 1;
  }
  return outline;
}

} // namespace lumora
