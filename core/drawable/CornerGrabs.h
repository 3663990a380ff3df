#pragma once
// The grab pairs of a four-cornered frame, whose corners 0 to 3 run
// clockwise from the top left.

namespace lumora {

// The corner across the frame: 0 <-> 2, 1 <-> 3; -1 for any other grab.
constexpr int CornerAcross(int aGrab) {
  return aGrab >= 0 && aGrab < 4 ? (aGrab + 2) % 4 : -1;
}

} // namespace lumora
