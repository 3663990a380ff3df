// Bitmap pixel formats, the transparent colour, row access, and drawing a
// transparent bitmap onto an image and through a recording.
#include <QImage>
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"

namespace lumora {
namespace {

// Checks a bitmap by writing pixels one way and reading them back another: through Pixel, the
// backing QImage, a raw row or a picture it was drawn onto. The drawing tests share one path:
// KeyedSample makes a small bitmap with a fixed transparent colour, Background makes the ground,
// and ExpectKeyedSample compares the stretched result pixel by pixel. Colours there use only
// channels of 0 or 255, which the 16-bit format holds exactly, so one expected picture serves the
// formats drawn.
constexpr TColor kKeyColor = 0xFF00FF;

TBitmap Filled(int w, int h, TColor color) {
  TBitmap bitmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bitmap.SetPixel(x, y, color);
  return bitmap;
}

TEST(BitmapTest, EachFormatHoldsColoursAsItsDepthAllows) {
  struct Case {
    TPixelFormat format;
    QImage::Format image;
    TColor in;
    TColor held;
  };
  // For 16 bits, red 0x12 keeps its top five bits, 2, and expands to 2 * 8 + 0 = 0x10; blue 0x56
  // keeps 10 and expands to 80 + 2 = 0x52. Green has six bits, and 0x34 comes back unchanged. For
  // 1 bit, red is one full channel from black but two from white; the key colour is the reverse.
  const Case cases[] = {
      {pfDevice, QImage::Format_ARGB32_Premultiplied, RGB(0x12, 0x34, 0x56), RGB(0x12, 0x34, 0x56)},
      {pf32bit, QImage::Format_ARGB32_Premultiplied, RGB(0x12, 0x34, 0x56), RGB(0x12, 0x34, 0x56)},
      {pf24bit, QImage::Format_RGB888, RGB(0x12, 0x34, 0x56), RGB(0x12, 0x34, 0x56)},
      // 5-6-5: the low bits go and the high bits are repeated into them.
      {pf16bit, QImage::Format_RGB16, RGB(0x12, 0x34, 0x56), RGB(0x10, 0x34, 0x52)},
      {pf16bit, QImage::Format_RGB16, kKeyColor, kKeyColor},
      {pf16bit, QImage::Format_RGB16, clWhite, clWhite},
      // Black and white: the nearer of the two.
      {pf1bit, QImage::Format_RGB32, RGB(200, 200, 200), clWhite},
      {pf1bit, QImage::Format_RGB32, clRed, clBlack},
      {pf1bit, QImage::Format_RGB32, kKeyColor, clWhite},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "format " << k.format << " colour " << std::hex << k.in);
    // Converting existing pixels and setting new ones agree.
    TBitmap converted = Filled(3, 2, k.in);
    converted.SetPixelFormat(k.format);
    TBitmap set(3, 2);
    set.SetPixelFormat(k.format);
    set.SetPixel(1, 1, k.in);
    EXPECT_EQ(converted.PixelFormat(), k.format);
    EXPECT_EQ(converted.Image().format(), k.image);
    EXPECT_EQ(converted.Pixel(1, 1), k.held);
    EXPECT_EQ(set.Pixel(1, 1), k.held);
    // The pixel never set shows that a new bitmap starts white and that changing its format keeps
    // it so.
    EXPECT_EQ(set.Pixel(0, 0), clWhite);
  }
}

TEST(BitmapTest, DrawingOnAOneBitBitmapStaysBlackAndWhite) {
  TBitmap bitmap(6, 6);
  bitmap.SetPixelFormat(pf1bit);
  // Only blue is far from white here (155 short, against 5 for red and green), so the fill must
  // come out white.
  bitmap.Canvas().Brush().SetColor(RGB(250, 250, 100));
  bitmap.Canvas().FillRect(Rect(0, 0, 3, 6));
  bitmap.Canvas().Brush().SetColor(clBlue);
  bitmap.Canvas().FillRect(Rect(3, 0, 6, 6));
  EXPECT_EQ(bitmap.Pixel(1, 1), clWhite);
  EXPECT_EQ(bitmap.Pixel(4, 1), clBlack);
  // The size changes in the same format, new pixels white.
  bitmap.SetSize(8, 6);
  EXPECT_EQ(bitmap.Image().format(), QImage::Format_RGB32);
  EXPECT_EQ(bitmap.Pixel(7, 1), clWhite);
}

TEST(BitmapTest, TransparentColourIsFixedOrTheBottomLeftPixel) {
  TBitmap bitmap;
  EXPECT_EQ(bitmap.TransparentMode(), tmAuto);
  // An empty bitmap has no bottom-left pixel to take the colour from.
  EXPECT_EQ(bitmap.TransparentColor(), clNone);
  bitmap = Filled(4, 3, clRed);
  bitmap.SetPixel(0, 2, clLime);
  EXPECT_EQ(bitmap.TransparentColor(), clLime);
  // Setting a colour also switches the mode to tmFixed; going back to tmAuto reads the pixel again
  // and ignores the blue.
  bitmap.SetTransparentColor(clBlue);
  EXPECT_EQ(bitmap.TransparentMode(), tmFixed);
  EXPECT_EQ(bitmap.TransparentColor(), clBlue);
  bitmap.SetTransparentMode(tmAuto);
  EXPECT_EQ(bitmap.TransparentColor(), clLime);
}

TEST(BitmapTest, CopiesKeepFormatAndTransparency) {
  TBitmap bitmap = Filled(4, 3, clRed);
  bitmap.SetPixelFormat(pf16bit);
  bitmap.SetTransparent(true);
  // Differs from the red bottom-left pixel, so a copy that lost the fixed mode would answer red.
  bitmap.SetTransparentColor(kKeyColor);
  const TBitmap copy = bitmap;
  TBitmap assigned;
  assigned.Assign(bitmap);
  const std::unique_ptr<TGraphic> clone = bitmap.Clone();
  // The cast gives null if Clone made another kind of graphic, which the assertion in the loop
  // catches before the pointer is used.
  const TBitmap *copies[] = {&copy, &assigned, dynamic_cast<const TBitmap *>(clone.get())};
  for (const TBitmap *b : copies) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->PixelFormat(), pf16bit);
    EXPECT_TRUE(b->Transparent());
    EXPECT_EQ(b->TransparentMode(), tmFixed);
    EXPECT_EQ(b->TransparentColor(), kKeyColor);
    EXPECT_EQ(b->Image().format(), QImage::Format_RGB16);
  }
}

TEST(BitmapTest, ScanLineGivesTheRowInTheImageFormat) {
  TBitmap bitmap = Filled(3, 2, clWhite);
  bitmap.SetPixelFormat(pf24bit);
  uchar *row = bitmap.ScanLine(1);
  ASSERT_NE(row, nullptr);
  // Three bytes a pixel, so pixel 1 starts at byte 3.
  row[3] = 0x11; // pixel 1: R, G, B
  row[4] = 0x22;
  row[5] = 0x33;
  EXPECT_EQ(bitmap.Pixel(1, 1), RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(bitmap.Pixel(1, 0), clWhite);
  EXPECT_EQ(bitmap.ScanLine(2), nullptr);
  EXPECT_EQ(std::as_const(bitmap).ScanLine(-1), nullptr);
}

// A 4 x 2 bitmap: red, key, key, blue over green, green, key, green, with
// the key at the bottom left in one case.
TBitmap KeyedSample() {
  TBitmap bitmap(4, 2);
  const TColor top[] = {clRed, kKeyColor, kKeyColor, clBlue};
  const TColor bottom[] = {clLime, clLime, kKeyColor, clLime};
  for (int x = 0; x < 4; ++x) {
    bitmap.SetPixel(x, 0, top[x]);
    bitmap.SetPixel(x, 1, bottom[x]);
  }
  bitmap.SetTransparent(true);
  // The bottom-left pixel is lime, so the key has to be fixed; tmAuto would leave out the green
  // instead.
  bitmap.SetTransparentColor(kKeyColor);
  return bitmap;
}

QImage Background() {
  QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(50, 60, 70));
  return image;
}

// The stretched sample at (2, 2), 3 pixels a source pixel, as it must look.
void ExpectKeyedSample(const QImage &image) {
  const QRgb back = qRgb(50, 60, 70);
  const QRgb top[] = {qRgb(255, 0, 0), back, back, qRgb(0, 0, 255)};
  const QRgb bottom[] = {qRgb(0, 255, 0), qRgb(0, 255, 0), back, qRgb(0, 255, 0)};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const int sx = (x - 2) / 3;
      const int sy = (y - 2) / 3;
      // Must be tested before the arrays are indexed: x = 19 gives sx = 5, past their end, and x =
      // 0 gives 0 because the division truncates towards zero. Inside, x = 13 gives 3, the last
      // column.
      const bool inside = x >= 2 && x < 14 && y >= 2 && y < 8;
      const QRgb want = !inside ? back : sy == 0 ? top[sx] : bottom[sx];
      ASSERT_EQ(image.pixel(x, y), want) << x << "," << y;
    }
}

TEST(BitmapTest, TransparentDrawLeavesOutTheKeyOnImagesAndRecordings) {
  for (TPixelFormat format : {pfDevice, pf16bit, pf24bit}) {
    SCOPED_TRACE(testing::Message() << "format " << format);
    TBitmap sample = KeyedSample();
    sample.SetPixelFormat(format);
    const TRect target = Bounds(2, 2, 12, 6);

    QImage direct = Background();
    {
      TCanvas canvas(&direct);
      canvas.StretchDraw(target, sample);
    }
    ExpectKeyedSample(direct);

    TMetafile recorded;
    {
      // The recording canvas is gone before the metafile is played, just as the drawing canvases
      // are before their images are compared.
      TMetafileCanvas canvas(recorded);
      canvas.StretchDraw(target, sample);
    }
    QImage replayed = Background();
    {
      TCanvas canvas(&replayed);
      recorded.Play(canvas, Point(0, 0));
    }
    ExpectKeyedSample(replayed);
  }
}

TEST(BitmapTest, TransparentDrawFollowsChangesAndTheAutomaticColour) {
  TBitmap sample = KeyedSample();
  const auto drawn = [&sample] {
    QImage image = Background();
    TCanvas canvas(&image);
    canvas.StretchDraw(Bounds(2, 2, 12, 6), sample);
    // The canvas is still alive when the return value is made, so painting is ended by hand first.
    canvas.End();
    return image;
  };
  // Drawing once before the changes matters: anything kept from this draw would show up as stale
  // pixels below.
  ExpectKeyedSample(drawn());
  // Pixels changed after a draw are drawn changed, set directly or drawn
  // on the canvas.
  sample.SetPixel(0, 0, kKeyColor);
  sample.Canvas().Brush().SetColor(kKeyColor);
  sample.Canvas().FillRect(Rect(3, 0, 4, 1));
  QImage changed = drawn();
  // Target (3, 3) lies in source pixel (0, 0), (12, 3) in (3, 0) and (3, 6) in (0, 1).
  EXPECT_EQ(changed.pixel(3, 3), qRgb(50, 60, 70));
  EXPECT_EQ(changed.pixel(12, 3), qRgb(50, 60, 70));
  EXPECT_EQ(changed.pixel(3, 6), qRgb(0, 255, 0));

  // tmAuto takes the bottom-left pixel: green goes, the key stays.
  sample.SetTransparentMode(tmAuto);
  // Only the mode has changed since the last draw, so that alone must alter the result.
  changed = drawn();
  EXPECT_EQ(changed.pixel(3, 6), qRgb(50, 60, 70));
  EXPECT_EQ(changed.pixel(3, 3), qRgb(255, 0, 255));
}

} // namespace
} // namespace lumora
