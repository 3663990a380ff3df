#pragma once
// The record of a ruler as an old book stores it.
#include <array>
#include <vector>

#include "core/geometry/Geometry.h"
#include "teaching_tools/Ruler.h"
#include "tests/kinds/LegacyBookWriter.h"

namespace lumora::test {

// A ruler's eight points: its corners aCorners (clockwise from its zero
// end's top), then its grip points, the middles of its ends and its edges.
inline std::vector<TRealPoint> RulerGripPoints(const std::array<TRealPoint, 4> &aCorners) {
  const auto &[c0, c1, c2, c3] = aCorners;
  return {c0,
          c1,
          c2,
          c3,
          MidRealPoint(c3, c0),
          MidRealPoint(c1, c2),
          MidRealPoint(c0, c1),
          MidRealPoint(c2, c3)};
}

// A ruler named "定規1" with the corners aCorners, its eight points and a
// list of grab forms that gives no grip a form of its own.
inline TOldObject OldRulerRecord(const std::array<TRealPoint, 4> &aCorners) {
  TOldObject old;
  old.Kind = QString::fromUtf16(TRuler::kKindName);
  old.Name = QStringLiteral("定規1");
  old.Grabs = 8;
  old.Polygon = RulerGripPoints(aCorners);
  old.GrabForm = std::vector<uint8_t>(8, 0);
  old.Option = OldClickOption(QString());
  return old;
}

} // namespace lumora::test
