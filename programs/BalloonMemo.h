#pragma once
// The captioned shape that blocks are made of: a drawable object with one
// line of caption text in a font of its own, painted inside the shape.
//
// Stored options: the drawable object's, then the caption as a string, the
// font's face as a string and its size in points as an Int32.
#include <QString>

#include "core/drawable/DrawObj.h"

namespace lumora {

class TBalloonMemo : public TDrawObj {
  LUMORA_ABSTRACT_OBJECT(TBalloonMemo, TDrawObj)
public:
  // Replaces the caption, and the font when a face is given.
  void Import(const QString &aText, const QString &aFontName = {}, int aFontSize = 0);
  const QString &Text() const { return FText; }
  const QString &FontName() const { return FFontName; }
  int FontSize() const { return FFontSize; }

  // Paints the caption into aRect, moved down by half of what the rectangle
  // has above the text's height.
  void DrawText(TCanvas &aCanvas, const TRect &aRect, double aZoom);
  using TDrawObj::DrawObj;
  // The outline in the object's pen and brush, then the caption.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;

protected:
  explicit TBalloonMemo(const TObjParam &aParam) : TDrawObj(aParam) {}
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;

  QString FText;
  QString FFontName;
  int FFontSize = 14;
};

} // namespace lumora
