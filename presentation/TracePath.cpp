/*
 * Reads, bounds, grows and draws pen traces held as point arrays with break markers. The functions
 * share no state: the caller keeps both array and count. ReadPath checks only the points, so a
 * stored count must still pass through FitCount before it indexes the array.
 */
#include "presentation/TracePath.h"

#include <algorithm>
#include <cmath>

#include "core/model/CommonObj.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"

namespace lumora::tracepath {

double Zoom(const TCommonObj &aObj) {
  const TSysInfo *system = SysInfoOf(aObj);
  const double zoom = system ? double(system->Zoom()) : 1.0;
  // NaN fails the comparison and infinity the finite test, so FarEnough can divide by the result.
  return zoom > 0 && std::isfinite(zoom) ? zoom : 1.0;
}

std::vector<TRealPoint> ReadPath(TMetaStream &aStream) {
  std::vector<TRealPoint> path;
  aStream.ReadBuffer(path);
  for (TRealPoint &p : path) {
    if (IsBreak(p)) {
      p = kBreak;
      continue;
    }
    // As every stored polygon: a point that is no number or lies far beyond
    // any page is corrupt data.
    if (!(std::abs(p.rx) <= kMaxCoordinate) || !(std::abs(p.ry) <= kMaxCoordinate))
      throw EReadError(QStringLiteral("Illegal Point"));
  }
  return path;
}

int32_t FitCount(std::vector<TRealPoint> &aPath, int32_t aCount) {
  // Guarantees an upper bound of at least 0 for the clamp. With 5 entries, a count of 9 becomes 4
  // and entry 4 is overwritten by the break.
  if (aPath.empty()) aPath.push_back(kBreak);
  const int32_t count = std::clamp<int64_t>(aCount, 0, int64_t(aPath.size()) - 1);
  aPath[size_t(count)] = kBreak;
  return count;
}

void GrowTo(std::vector<TRealPoint> &aPath, int64_t aLength) {
  if (aLength > int64_t(aPath.size())) aPath.resize(size_t(aLength));
}

bool FarEnough(TRealPoint aNew, TRealPoint aFixed, double aZoom) {
  const double dx = std::fabs(aNew.rx - aFixed.rx) / aZoom;
  const double dy = std::fabs(aNew.ry - aFixed.ry) / aZoom;
  // At zoom 2, a step of (60, 0) gives 30 and does not count; (2, 2) gives 1 and 1 and does.
  return dx + dy > 32 || (dx >= 1 && dy >= 1);
}

TRect PenDot(TRealPoint aPoint, int aWidth) {
  const int x = RoundReal(aPoint.rx), y = RoundReal(aPoint.ry);
  const int d = aWidth + 1;
  return {x - d, y - d, x + d, y + d};
}

void DrawPath(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, int aCount, TColor aColor,
              int aWidth) {
  // Negative counts become 0 before the unsigned conversion, which would otherwise make them huge.
  const size_t count = std::min(size_t(std::max(aCount, 0)), aPolygon.size());
  if (count < 3) return;
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetColor(aColor);
  aCanvas.Pen().SetWidth(aWidth);
  // One polyline per stroke: the same pixels as a MoveTo and a LineTo per
  // point, in one call.
  std::vector<TPoint> stroke;
  const auto flush = [&] {
    if (stroke.size() >= 2) aCanvas.Polyline(stroke);
    stroke.clear();
  };
  for (size_t i = 0; i < count; ++i) {
    const TRealPoint &p = aPolygon[i];
    if (IsBreak(p)) {
      flush();
      continue;
    }
    stroke.push_back(RealPointToPoint(p));
  }
  // The closing break lies just past the count, so the last stroke is drawn here.
  flush();
}

} // namespace lumora::tracepath
