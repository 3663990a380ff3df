#pragma once
// What the tools' pixel checks share: the ink of a black line, one
// millimetre at 96 dpi and zoom 1, and points moved by an offset.
#include <vector>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Color.h"

namespace lumora::test {

inline constexpr TColor kInk = 0x000000;
inline constexpr double kMM = 96 / 25.4;

// The points moved by (dx, dy).
inline std::vector<TRealPoint> Shifted(const std::vector<TRealPoint> &P, double dx, double dy) {
  std::vector<TRealPoint> out;
  for (const TRealPoint &p : P)
    out.push_back({p.rx + dx, p.ry + dy});
  return out;
}

} // namespace lumora::test
