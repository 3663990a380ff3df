#include "platform/graphics/Clipping.h"

#include <algorithm>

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
      const QPointF a = in[i];
      const QPointF b = in[(i + 1) % in.size()];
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
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  const QPointF from = a + d * t0;
  b = a + d * t1;
  a = from;
  return true;
}

} // namespace lumora
