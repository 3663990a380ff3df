// A page of turned stamps painted from their makers, which keep each
// stamp's rendered picture without its transparent corners, is pixel for
// pixel the page of their drawings recorded as they were before (the whole
// image in the recording).
#include <QImage>
#include <gtest/gtest.h>

#include "core/drawable/MakeObj.h"
#include "core/pictures/CustomStamp.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "tests/kinds/StampPage.h"

namespace lumora::test {
namespace {

TEST(StampPagePaintTest, APagePaintedFromTheMakersIsThePageOfTheirWholeRecordings) {
  constexpr int kWidth = 300, kHeight = 220;
  TStampPage page(60, kWidth, kHeight, 48);
  TBitmap painted(kWidth, kHeight);
  TBitmap drawn(kWidth, kHeight);
  int cut = 0;
  for (auto &stamp : page.Stamps()) {
    stamp->ReMake();
    stamp->Paint(painted.Canvas());
    auto *maker = static_cast<TStampMake *>(stamp->Maker());
    const TMetafile *meta = maker->Metafile();
    ASSERT_NE(meta, nullptr);
    ASSERT_FALSE(meta->KeptImage().isNull());
    if (meta->KeptImage().width() < stamp->ImageInfo.Rect.Width()) ++cut;
    // The painter opened first: the image is recorded, not kept.
    TMetafile whole;
    {
      TMetafileCanvas rec(whole);
      rec.Painter();
      maker->DrawSelf(rec);
    }
    ASSERT_TRUE(whole.KeptImage().isNull());
    whole.Play(drawn.Canvas(), stamp->ImageInfo.Rect.TopLeft());
  }
  EXPECT_GT(cut, 30) << "turned stamps keep less than their whole frame";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(painted.Pixel(x, y), drawn.Pixel(x, y)) << x << ", " << y;
}

// The makers' pictures are clear or opaque, so a screen copies their opaque
// runs: over a ground of many colours, on images with and without alpha,
// through a clip as a page repair paints, the page is still the page of the
// whole recordings.
TEST(StampPagePaintTest, StampsCopiedOverAGroundAreThePageOfTheirWholeRecordings) {
  constexpr int kWidth = 300, kHeight = 220;
  TStampPage page(60, kWidth, kHeight, 48);
  struct Case {
    const char *name;
    QImage::Format format;
    TRect clip;
  };
  const Case cases[] = {
      {"whole page", QImage::Format_ARGB32_Premultiplied, {}},
      {"without alpha", QImage::Format_RGB32, {}},
      {"repaired area", QImage::Format_ARGB32_Premultiplied, Rect(37, 21, 211, 160)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QImage ground(kWidth, kHeight, c.format);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ground.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, (x + y) % 256));
    QImage painted = ground, drawn = ground;
    {
      TCanvas onPainted(&painted), onDrawn(&drawn);
      if (c.clip.Right > c.clip.Left) {
        onPainted.SetClipRect(c.clip);
        onDrawn.SetClipRect(c.clip);
      }
      for (auto &stamp : page.Stamps()) {
        stamp->ReMake();
        auto *maker = static_cast<TStampMake *>(stamp->Maker());
        ASSERT_FALSE(maker->Metafile()->KeptImage().isNull());
        stamp->Paint(onPainted);
        TMetafile whole;
        {
          TMetafileCanvas rec(whole);
          rec.Painter();
          maker->DrawSelf(rec);
        }
        whole.Play(onDrawn, stamp->ImageInfo.Rect.TopLeft());
      }
    }
    ASSERT_NE(painted, ground);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(painted.pixel(x, y), drawn.pixel(x, y)) << x << ", " << y;
  }
}

} // namespace
} // namespace lumora::test
