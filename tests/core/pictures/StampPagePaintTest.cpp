// A page of turned stamps painted from their makers, which keep each
// stamp's rendered picture without its transparent corners, is pixel for
// pixel the page of their drawings recorded as they were before (the whole
// image in the recording).
#include <QImage>
#include <gtest/gtest.h>
#include <optional>

#include "core/drawable/MakeObj.h"
#include "core/pictures/CustomStamp.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/CoverPass.h"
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

// Painted under a cover pass, as a page paints its objects (each stamp
// copying only what the stamps above it leave uncovered), overlapping turned
// stamps give the page they give painted in order: alone, with see-through
// stamps among them (blended with their ground when made, so copied like the
// others), with text or a half-clear picture (blended at every paint)
// between them, on images with and without alpha and through a clip.
TEST(StampPagePaintTest, StampsPaintedFromTheTopDownAreTheStampsPaintedInOrder) {
  constexpr int kWidth = 300, kHeight = 220;
  enum TBetween { kNothing, kText, kHalfClear };
  struct Case {
    const char *name;
    bool seeThrough;
    TBetween between;
    QImage::Format format;
    TRect clip;
  };
  const Case cases[] = {
      {"stamps alone", false, kNothing, QImage::Format_ARGB32_Premultiplied, {}},
      {"see-through stamps among them", true, kNothing, QImage::Format_ARGB32_Premultiplied, {}},
      {"text between", false, kText, QImage::Format_ARGB32_Premultiplied, {}},
      {"a half-clear picture between", true, kHalfClear, QImage::Format_ARGB32_Premultiplied, {}},
      {"without alpha, text between", true, kText, QImage::Format_RGB32, {}},
      {"through a clip", true, kHalfClear, QImage::Format_ARGB32_Premultiplied,
       Rect(37, 21, 211, 160)},
  };
  TMetafile halfClear;
  {
    QImage image(20, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(0, 40, 90, 128));
    TBitmap picture(20, 14);
    picture.SetImage(image);
    TMetafileCanvas rec(halfClear);
    rec.Draw(0, 0, picture);
  }
  ASSERT_FALSE(halfClear.KeptImage().isNull());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TStampPage page(80, kWidth, kHeight, 48);
    int seeThrough = 0;
    for (size_t i = 0; i < page.Stamps().size(); ++i) {
      auto &stamp = page.Stamps()[i];
      if (c.seeThrough && i % 9 == 4) {
        stamp->Param.Transparency = 50;
        ++seeThrough;
      }
      stamp->ReMake();
    }
    const auto paint = [&](bool aCovered) {
      QImage image(kWidth, kHeight, c.format);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          image.setPixel(x, y, qRgb(x % 256, (y * 3) % 256, (x + y) % 256));
      TCanvas canvas(&image);
      if (c.clip.Right > c.clip.Left) canvas.SetClipRect(c.clip);
      std::optional<TCoverPass> pass;
      if (aCovered) pass.emplace(canvas);
      int i = 0;
      for (auto &stamp : page.Stamps()) {
        stamp->Paint(canvas);
        if (++i % 6 != 0) continue;
        const TPoint at = stamp->BoundsRect().TopLeft();
        if (c.between == kText) {
          canvas.Brush().SetStyle(bsClear);
          canvas.Font().SetColor(clFuchsia);
          canvas.TextOut(at.X, at.Y, QStringLiteral("3+4"));
        } else if (c.between == kHalfClear) {
          halfClear.Play(canvas, at);
        }
      }
      pass.reset();
      canvas.End();
      return image;
    };
    const QImage inOrder = paint(false), covered = paint(true);
    if (c.seeThrough) ASSERT_GT(seeThrough, 5);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(covered.pixel(x, y), inOrder.pixel(x, y)) << x << ", " << y;
  }
}

} // namespace
} // namespace lumora::test
