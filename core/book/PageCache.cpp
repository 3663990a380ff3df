#include "core/book/PageCache.h"

#include <QPainter>
#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace lumora {

void TPageCache::Drop() {
  FBack = QImage();
  FBelow = QImage();
  FFrame = QImage();
  FDirty = QRegion();
}

void TPageCache::Invalidate(const TRect &aRect) {
  if (FFrame.isNull() || aRect.Right <= aRect.Left || aRect.Bottom <= aRect.Top) return;
  FDirty += ToQRect(aRect) & FFrame.rect();
}

void TPageCache::Lift(int aFrom) {
  aFrom = std::max(aFrom, 0);
  if (aFrom == FLift) return;
  FLift = aFrom;
  FBelow = QImage();
}

namespace {

// The background alone: the ground colour, and what aBack paints over it.
QImage Background(QSize aSize, const QColor &aGround, const TPageCache::TPaintBack &aBack) {
  QImage back(aSize, QImage::Format_ARGB32_Premultiplied);
  back.fill(aGround);
  TCanvas canvas(&back);
  aBack(canvas);
  return back;
}

qint64 AreaOf(const QRect &aRect) {
  return qint64(aRect.width()) * aRect.height();
}

} // namespace

std::vector<QRect> TPageCache::RepairAreas(const QRegion &aDirty) {
  // Two areas are repaired as one when the rectangle around both is little
  // larger than they are: every object meeting them is painted once, not
  // once for each band of their region, for a few pixels more. A region of
  // many pieces is repaired piece by piece: joining them would take longer
  // than it saves.
  std::vector<QRect> areas(aDirty.begin(), aDirty.end());
  constexpr size_t kJoinedUpTo = 64;
  for (bool merged = areas.size() <= kJoinedUpTo; merged;) {
    merged = false;
    for (size_t i = 0; i < areas.size() && !merged; ++i)
      for (size_t j = i + 1; j < areas.size() && !merged; ++j) {
        const QRect both = areas[i] | areas[j];
        if (AreaOf(both) * 4 > (AreaOf(areas[i]) + AreaOf(areas[j])) * 5) continue;
        areas[i] = both;
        areas.erase(areas.begin() + std::ptrdiff_t(j));
        merged = true;
      }
  }
  return areas;
}

const QImage &TPageCache::Frame(QSize aSize, const TKey &aKey, const QColor &aGround,
                                const TPaintBack &aBack, const TPaintObjects &aObjects) {
  if (FFrame.size() != aSize || !(FKey == aKey)) Drop();
  FKey = aKey;
  const TRect whole{0, 0, aSize.width(), aSize.height()};
  if (FFrame.isNull()) {
    if (aSize.isEmpty()) return FFrame;
    // The first frame is painted straight; the background kept for repairs
    // is made at the first repair.
    FFrame = Background(aSize, aGround, aBack);
    TCanvas canvas(&FFrame);
    aObjects(canvas, whole, 0, -1);
    return FFrame;
  }
  if (FDirty.isEmpty()) return FFrame;
  if (FBack.isNull()) FBack = Background(aSize, aGround, aBack);
  if (FLift > 0 && FBelow.isNull()) {
    FBelow = FBack;
    FBelow.detach();
    TCanvas canvas(&FBelow);
    aObjects(canvas, whole, 0, FLift);
  }
  const QImage &under = FLift > 0 ? FBelow : FBack;
  for (const QRect &r : RepairAreas(FDirty)) {
    {
      QPainter p(&FFrame);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(r.topLeft(), under, r);
    }
    TCanvas canvas(&FFrame);
    const TRect area{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    canvas.SetClipRect(area);
    aObjects(canvas, area, FLift, -1);
  }
  FDirty = QRegion();
  return FFrame;
}

} // namespace lumora
