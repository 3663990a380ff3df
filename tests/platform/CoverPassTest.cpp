// Pictures whose pixels are all clear or opaque, painted on a screen image
// under a cover pass (gathered and copied from the top down, each only where
// those above leave uncovered), give the pixels of painting them in order,
// whatever else is drawn on, read from or done to the canvas between them.
#include <QPainter>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/CoverPass.h"
#include "platform/graphics/Metafile.h"

namespace lumora {
namespace {

constexpr int kWidth = 90, kHeight = 70;

// aSize x aSize of two colours and a keyed ring of width aMargin around
// them, with a keyed hole aHole pixels across in the middle: every pixel
// clear or opaque, rows of one, two and no runs.
TBitmap Keyed(int aSize, int aMargin, int aHole, TColor aLeft, TColor aRight) {
  TBitmap picture(aSize, aSize);
  picture.Canvas().Brush().SetColor(clLime);
  picture.Canvas().FillRect(Rect(0, 0, aSize, aSize));
  picture.Canvas().Brush().SetColor(aLeft);
  picture.Canvas().FillRect(Rect(aMargin, aMargin, aSize / 2, aSize - aMargin));
  picture.Canvas().Brush().SetColor(aRight);
  picture.Canvas().FillRect(Rect(aSize / 2, aMargin, aSize - aMargin, aSize - aMargin));
  picture.Canvas().Brush().SetColor(clLime);
  const int hole = (aSize - aHole) / 2;
  picture.Canvas().FillRect(Rect(hole, hole, hole + aHole, hole + aHole));
  picture.SetTransparentColor(clLime);
  picture.SetTransparent(true);
  return picture;
}

// A picture drawn alone into a recording keeps it as its image.
std::unique_ptr<TMetafile> Kept(const TBitmap &aPicture) {
  auto meta = std::make_unique<TMetafile>();
  {
    TMetafileCanvas rec(*meta);
    rec.Draw(0, 0, aPicture);
  }
  return meta;
}

QImage Ground(QImage::Format aFormat) {
  QImage image(kWidth, kHeight, aFormat);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      image.setPixel(x, y, qRgb(x * 3 % 256, y * 5 % 256, (x * y) % 256));
  return image;
}

struct Pictures {
  Pictures() {
    for (auto [size, margin, hole, left, right] : {std::tuple{24, 2, 6, clRed, clBlue},
                                                   {17, 1, 0, clYellow, clNavy},
                                                   {30, 4, 12, clGreen, clMaroon},
                                                   {11, 0, 3, clWhite, clBlack}})
      kept.push_back(Kept(Keyed(size, margin, hole, left, right)));
    // A picture with a half-clear pixel, which is blended.
    TBitmap half(9, 7);
    QImage image(9, 7, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(200, 30, 90));
    image.setPixel(4, 3, qRgba(60, 0, 0, 128));
    half.SetImage(image);
    blended = Kept(half);
  }
  std::vector<std::unique_ptr<TMetafile>> kept;
  std::unique_ptr<TMetafile> blended;
};

// Where the i-th picture goes: spread over the whole image and past its
// edges, overlapping many times.
TPoint Place(int i) {
  return TPoint{(i * 37) % (kWidth + 20) - 15, (i * 23) % (kHeight + 16) - 12};
}

TEST(CoverPassTest, PicturesPaintedUnderACoverPassAreThePicturesPaintedInOrder) {
  const Pictures pictures;
  ASSERT_FALSE(pictures.kept.front()->KeptImage().isNull());
  struct Case {
    const char *name;
    // Done on the canvas after every fifth picture; null for nothing.
    std::function<void(TCanvas &, int)> between;
  };
  const Case cases[] = {
      {"pictures alone", nullptr},
      {"a see-through picture between",
       [&](TCanvas &c, int i) { pictures.blended->Play(c, Place(i * 3 + 1)); }},
      {"text between",
       [](TCanvas &c, int i) {
         c.Font().SetColor(clFuchsia);
         c.Brush().SetStyle(bsClear);
         c.TextOut(Place(i * 5).X, Place(i * 5).Y, QStringLiteral("12"));
       }},
      {"a shape drawn through the painter between",
       [](TCanvas &c, int i) {
         QPainter &p = c.Painter();
         p.fillRect(QRect(Place(i * 7).X, Place(i * 7).Y, 13, 9), QColor(0, 120, 255, 100));
       }},
      {"pixels read and written on the device between",
       [](TCanvas &c, int i) {
         auto *image = static_cast<QImage *>(c.Device());
         const TPoint from = Place(i), to = Place(i * 11 + 3);
         for (int d = 0; d < 8; ++d)
           if (image->rect().contains(from.X + d, from.Y + d) &&
               image->rect().contains(to.X + d, to.Y))
             image->setPixel(to.X + d, to.Y, image->pixel(from.X + d, from.Y + d));
       }},
      {"a clip set between",
       [](TCanvas &c, int i) {
         if (i % 2 == 0)
           c.SetClipRect(Rect(Place(i).X, Place(i).Y, Place(i).X + 40, Place(i).Y + 30));
         else
           c.ClearClip();
       }},
      {"a pass opened within",
       [](TCanvas &c, int i) {
         TCoverPass inner(c);
         Kept(Keyed(13, 1, 5, clPurple, clOlive))->Play(c, Place(i * 13));
       }},
  };
  for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      const auto paint = [&](bool aCovered) {
        QImage image = Ground(format);
        TCanvas canvas(&image);
        std::optional<TCoverPass> pass;
        if (aCovered) pass.emplace(canvas);
        for (int i = 0; i < 60; ++i) {
          pictures.kept[size_t(i) % pictures.kept.size()]->Play(canvas, Place(i));
          if (c.between && i % 5 == 4) c.between(canvas, i);
        }
        pass.reset();
        canvas.End();
        return image;
      };
      const QImage inOrder = paint(false), covered = paint(true);
      ASSERT_NE(inOrder, Ground(format));
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          ASSERT_EQ(covered.pixel(x, y), inOrder.pixel(x, y)) << x << ", " << y;
    }
  }
}

// What gathered copies are owed is made before the pixels are read through
// the bitmap, and when the canvas goes before the pass.
TEST(CoverPassTest, GatheredCopiesAreMadeBeforeTheBitmapIsReadAndWhenTheCanvasGoes) {
  const Pictures pictures;
  const auto inOrder = [&](int aCount) {
    TBitmap bitmap(kWidth, kHeight);
    bitmap.SetImage(Ground(QImage::Format_ARGB32_Premultiplied));
    for (int i = 0; i < aCount; ++i)
      pictures.kept[size_t(i) % pictures.kept.size()]->Play(bitmap.Canvas(), Place(i));
    return bitmap.Image();
  };
  {
    TBitmap bitmap(kWidth, kHeight);
    bitmap.SetImage(Ground(QImage::Format_ARGB32_Premultiplied));
    TCoverPass pass(bitmap.Canvas());
    for (int i = 0; i < 20; ++i)
      pictures.kept[size_t(i) % pictures.kept.size()]->Play(bitmap.Canvas(), Place(i));
    EXPECT_EQ(bitmap.Image(), inOrder(20));
    for (int i = 20; i < 30; ++i)
      pictures.kept[size_t(i) % pictures.kept.size()]->Play(bitmap.Canvas(), Place(i));
    const TBitmap &read = bitmap;
    const QImage expected = inOrder(30);
    for (int y = 0; y < kHeight; ++y)
      ASSERT_EQ(std::memcmp(read.ScanLine(y), expected.constScanLine(y), kWidth * 4), 0) << y;
  }
  {
    QImage image = Ground(QImage::Format_ARGB32_Premultiplied);
    std::optional<TCoverPass> pass;
    {
      TCanvas canvas(&image);
      pass.emplace(canvas);
      for (int i = 0; i < 30; ++i)
        pictures.kept[size_t(i) % pictures.kept.size()]->Play(canvas, Place(i));
    }
    EXPECT_EQ(image, inOrder(30));
  }
}

// Seen through the gaps of combs above it, a picture's rows break into
// more uncovered pieces than are gathered before they are copied; the
// pieces copied early and late give the pixels of painting in order.
TEST(CoverPassTest, APictureSeenThroughManyGapsIsThePicturePaintedInOrder) {
  constexpr int kSide = 120, kImage = 140;
  const auto comb = [](int aTooth, TColor aColor) {
    TBitmap picture(kSide, kSide);
    picture.Canvas().Brush().SetColor(clLime);
    picture.Canvas().FillRect(Rect(0, 0, kSide, kSide));
    picture.Canvas().Brush().SetColor(aColor);
    for (int x = 0; x < kSide; x += 2 * aTooth)
      picture.Canvas().FillRect(Rect(x, 0, x + aTooth, kSide));
    picture.SetTransparentColor(clLime);
    picture.SetTransparent(true);
    return Kept(picture);
  };
  const auto under = Kept(Keyed(kSide, 0, 0, clRed, clBlue));
  const auto wide = comb(9, clNavy), narrow = comb(8, clYellow);
  const auto paint = [&](bool aCovered) {
    QImage image(kImage, kImage, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(20, 90, 40));
    TCanvas canvas(&image);
    std::optional<TCoverPass> pass;
    if (aCovered) pass.emplace(canvas);
    under->Play(canvas, TPoint{3, 2});
    wide->Play(canvas, TPoint{7, 11});
    narrow->Play(canvas, TPoint{12, 5});
    pass.reset();
    canvas.End();
    return image;
  };
  const QImage inOrder = paint(false), covered = paint(true);
  for (int y = 0; y < kImage; ++y)
    for (int x = 0; x < kImage; ++x)
      ASSERT_EQ(covered.pixel(x, y), inOrder.pixel(x, y)) << x << ", " << y;
}

} // namespace
} // namespace lumora
