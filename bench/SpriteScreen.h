#pragma once
// The screen of the sprite-layer benchmarks: a surface-sized picture the
// layer's ticks copy their changed rectangles into, as the page form does.
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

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

// A page surface of aWidth x aHeight with its sprite layer showing on a
// screen picture of the same size.
struct TSpriteScreen {
  TSpriteScreen(TCoreContext &aContext, int aWidth, int aHeight)
      : screen(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied), layer(aContext, &base) {
    base.resize(aWidth, aHeight);
    ShowOn(layer, screen);
  }
  QWidget base;
  QImage screen;
  TSpriteList layer;
};

// The 95th percentile of aSamples (sorted here); 0 for none.
inline double P95(std::vector<double> &aSamples) {
  if (aSamples.empty()) return 0;
  std::sort(aSamples.begin(), aSamples.end());
  return aSamples[std::min(aSamples.size() - 1, aSamples.size() * 95 / 100)];
}

// The mean and the 95th percentile of the step times aSteps (seconds) over
// one blit of aBlit seconds, and the blit itself, as the state's counters.
inline void StepCounters(benchmark::State &aState, std::vector<double> &aSteps, double aBlit) {
  if (!aSteps.empty()) {
    double sum = 0;
    for (double s : aSteps)
      sum += s;
    aState.counters["mean_x_blit"] = sum / double(aSteps.size()) / aBlit;
    aState.counters["p95_x_blit"] = P95(aSteps) / aBlit;
  }
  aState.counters["blit_us"] = aBlit * 1e6;
}

} // namespace lumora::bench
