#pragma once
// The recorded path of a trace, shared by the trace recorder "トレース" and
// the trace shapes ("フリー軌跡", "ペン軌跡", "トレー軌跡", "アニメ軌跡").
//
// A path is an array of real points with spare room at its end and a count
// of the points in use (the owner's Param.ObjValue). A point whose x and y
// are both negative is a pen-up break; breaks are stored as (-2147483647,
// -2147483647). The entry right after the last counted point is always a
// break, so a path of count n needs at least n + 1 entries. A fresh path is
// [break, start, break] with count 2; it draws once a third point counts.
//
// A stored count is never trusted: it is fitted to the stored array before
// anything indexes it, and every write below grows the array first.
#include <cstdint>
#include <span>
#include <vector>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Types.h"

namespace lumora {

class TCanvas;
class TCommonObj;
class TMetaStream;

namespace tracepath {

inline constexpr double kBreakValue = -2147483647.0;
inline constexpr TRealPoint kBreak{kBreakValue, kBreakValue};

inline bool IsBreak(const TRealPoint &aPoint) {
  return aPoint.rx < 0 && aPoint.ry < 0;
}

// The presentation zoom of the system state of the context aObj was made
// in (1 without one).
double Zoom(const TCommonObj &aObj);

// A stored point array: every break becomes kBreak, any other point must be
// a number within the page range (EReadError "Illegal Point" otherwise).
std::vector<TRealPoint> ReadPath(TMetaStream &aStream);

// aCount fitted to aPath: between 0 and the array's length - 1, with the
// entry after the last counted point made a break (an empty array becomes
// [break]). Answers the fitted count.
int32_t FitCount(std::vector<TRealPoint> &aPath, int32_t aCount);

// Grows aPath to aLength entries (the new ones (0, 0)) when it is shorter.
void GrowTo(std::vector<TRealPoint> &aPath, int64_t aLength);

// Whether a step to aNew counts one more point after the fixed point
// aFixed: the absolute differences divided by aZoom add up to more than 32,
// or both are 1 or more.
bool FarEnough(TRealPoint aNew, TRealPoint aFixed, double aZoom);

// The square a pen of aWidth covers at aPoint: the point rounded, grown by
// aWidth + 1 on every side.
TRect PenDot(TRealPoint aPoint, int aWidth);

// Draws the first aCount points of aPolygon (fewer when it is shorter) as
// polylines in aColor and aWidth, a new one after every break. Nothing is
// drawn for a count below 3.
void DrawPath(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, int aCount, TColor aColor,
              int aWidth);

} // namespace tracepath
} // namespace lumora
