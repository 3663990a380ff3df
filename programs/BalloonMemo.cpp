#include "programs/BalloonMemo.h"

#include <cmath>

#include "core/geometry/Geometry.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

void TBalloonMemo::Import(const QString &aText, const QString &aFontName, int aFontSize) {
  FText = aText;
  if (!aFontName.isEmpty()) {
    FFontName = aFontName;
    if (aFontSize > 0) FFontSize = aFontSize;
  }
}

void TBalloonMemo::DrawText(TCanvas &aCanvas, const TRect &aRect, double aZoom) {
  if (FText.isEmpty()) return;
  const TFont saved = aCanvas.Font();
  if (!FFontName.isEmpty()) aCanvas.Font().SetName(FFontName);
  aCanvas.Font().SetSize(std::max(1, int(std::lround(FFontSize * aZoom))));
  aCanvas.Font().SetColor(Param.LineColor == clNone ? 0 : Param.LineColor);
  const int height = aCanvas.TextHeight(FText);
  const int room = aRect.Bottom - aRect.Top - height;
  const TBrushStyle style = aCanvas.Brush().Style();
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.TextOut(aRect.Left, aRect.Top + std::max(0, room / 2), FText);
  aCanvas.Brush().SetStyle(style);
  aCanvas.Font() = saved;
}

void TBalloonMemo::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.empty()) return;
  std::vector<TPoint> points;
  for (const TRealPoint &p : aPolygon)
    points.push_back({RoundReal(p.rx), RoundReal(p.ry)});
  PrepareCanvas(aCanvas);
  aCanvas.Polygon(points);
  DrawText(aCanvas, RealPointsBounds(aPolygon), 1.0);
}

void TBalloonMemo::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  aStream.ReadBuffer(FText);
  aStream.ReadBuffer(FFontName);
  int32_t size = 0;
  aStream.ReadBuffer(size);
  // An unreadable size keeps the caption readable.
  FFontSize = size > 0 && size <= 200 ? size : 14;
}

void TBalloonMemo::SaveOption(TMetaStream &aStream) {
  TDrawObj::SaveOption(aStream);
  aStream.WriteBuffer(FText);
  aStream.WriteBuffer(FFontName);
  aStream.WriteBuffer(int32_t(FFontSize));
}

} // namespace lumora
