#pragma once
// The screen of the sprite-layer benchmarks: a surface-sized picture the
// layer's ticks copy their changed rectangles into, as the page form does.
#include <QImage>
#include <QPainter>

#include "platform/graphics/Canvas.h"
#include "presentation/SpriteList.h"

namespace lumora::bench {

// Makes aLayer copy each shown rectangle of its compose canvas onto
// aScreen.
inline void ShowOn(TSpriteList &aLayer, QImage &aScreen) {
  aLayer.OnPaint = [&aScreen](TCanvas &aCanvas, const TRect &aRect) {
    const auto *image = dynamic_cast<QImage *>(aCanvas.Device());
    if (!image) return;
    aCanvas.End();
    QPainter p(&aScreen);
    p.drawImage(QPoint(aRect.Left, aRect.Top), *image, ToQRect(aRect));
  };
}

} // namespace lumora::bench
