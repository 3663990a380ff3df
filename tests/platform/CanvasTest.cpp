// Drawing with the platform's GDI semantics into bitmaps at 96 dpi: the
// pixels on, inside and just outside the edges that the rules decide.
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"

namespace lumora {
namespace {

// The bounds of every pixel that differs from the background (within the
// rows above bottom).
QRect InkBounds(const TBitmap &bitmap, TColor background, int bottom = 1 << 20) {
  QRect bounds;
  for (int y = 0; y < std::min(bottom, bitmap.Height()); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y) != background) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// A white bitmap of aWidth x aHeight.
TBitmap WhiteBitmap(int aWidth, int aHeight) {
  TBitmap b(aWidth, aHeight);
  b.Canvas().Brush().SetColor(clWhite);
  b.Canvas().FillRect(Rect(0, 0, aWidth, aHeight));
  b.Canvas().End();
  return b;
}

TEST(CanvasTest, RectangleExcludesRightAndBottom) {
  TBitmap bmp(20, 20);
  TCanvas &c = bmp.Canvas();
  c.Brush().SetColor(clRed);
  c.Rectangle(Rect(2, 3, 10, 9));
  EXPECT_EQ(bmp.Pixel(2, 3), clBlack);
  EXPECT_EQ(bmp.Pixel(9, 3), clBlack);
  EXPECT_EQ(bmp.Pixel(2, 8), clBlack);
  EXPECT_EQ(bmp.Pixel(9, 8), clBlack);
  EXPECT_EQ(bmp.Pixel(10, 5), clWhite);
  EXPECT_EQ(bmp.Pixel(5, 9), clWhite);
  EXPECT_EQ(bmp.Pixel(3, 4), clRed);
  EXPECT_EQ(bmp.Pixel(8, 7), clRed);

  // Without a pen the fill stops one pixel short on the right and below.
  c.Pen().SetStyle(psClear);
  c.Brush().SetColor(clBlue);
  c.Rectangle(12, 12, 16, 16);
  EXPECT_EQ(bmp.Pixel(12, 12), clBlue);
  EXPECT_EQ(bmp.Pixel(14, 14), clBlue);
  EXPECT_EQ(bmp.Pixel(15, 14), clWhite);
  EXPECT_EQ(bmp.Pixel(14, 15), clWhite);
}

TEST(CanvasTest, LineToLeavesOutTheEndPointInEveryDirection) {
  struct Case {
    TPoint from, to, beforeEnd;
  };
  const Case cases[] = {
      {{10, 10}, {18, 10}, {17, 10}}, {{10, 10}, {2, 10}, {3, 10}},
      {{10, 10}, {10, 18}, {10, 17}}, {{10, 10}, {10, 2}, {10, 3}},
      {{10, 10}, {16, 16}, {15, 15}}, {{10, 10}, {4, 4}, {5, 5}},
      {{10, 10}, {18, 6}, {17, 6}},   {{10, 10}, {6, 18}, {6, 17}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "to " << k.to.X << "," << k.to.Y);
    TBitmap bmp(20, 20);
    TCanvas &c = bmp.Canvas();
    c.MoveTo(k.from.X, k.from.Y);
    c.LineTo(k.to.X, k.to.Y);
    EXPECT_EQ(c.PenPos(), k.to);
    EXPECT_EQ(bmp.Pixel(k.from.X, k.from.Y), clBlack);
    EXPECT_EQ(bmp.Pixel(k.beforeEnd.X, k.beforeEnd.Y), clBlack);
    EXPECT_EQ(bmp.Pixel(k.to.X, k.to.Y), clWhite);
  }
}

TEST(CanvasTest, FillRectUsesTheBrushOnlyAndHonoursClear) {
  TBitmap bmp(10, 10);
  TCanvas &c = bmp.Canvas();
  c.Brush().SetColor(clGreen);
  c.FillRect(Rect(1, 1, 4, 4));
  EXPECT_EQ(bmp.Pixel(1, 1), clGreen);
  EXPECT_EQ(bmp.Pixel(3, 3), clGreen);
  EXPECT_EQ(bmp.Pixel(4, 3), clWhite);
  EXPECT_EQ(bmp.Pixel(3, 4), clWhite);
  c.Brush().SetStyle(bsClear);
  c.FillRect(Rect(5, 5, 9, 9));
  EXPECT_EQ(bmp.Pixel(6, 6), clWhite);
}

TEST(CanvasTest, EllipseStaysInsideItsBounds) {
  TBitmap bmp(30, 30);
  TCanvas &c = bmp.Canvas();
  c.Brush().SetColor(clRed);
  c.Ellipse(0, 0, 21, 21);
  EXPECT_EQ(bmp.Pixel(10, 10), clRed);
  EXPECT_EQ(bmp.Pixel(1, 1), clWhite);  // corner of the bounds
  EXPECT_EQ(bmp.Pixel(0, 10), clBlack); // leftmost of the frame
  EXPECT_EQ(bmp.Pixel(20, 10), clBlack);
  EXPECT_EQ(bmp.Pixel(10, 20), clBlack);
  EXPECT_EQ(bmp.Pixel(21, 10), clWhite);
  EXPECT_EQ(bmp.Pixel(10, 21), clWhite);
}

TEST(CanvasTest, PolygonFillsAlternately) {
  TBitmap bmp(30, 30);
  TCanvas &c = bmp.Canvas();
  c.Pen().SetStyle(psClear);
  c.Brush().SetColor(clBlue);
  // Two laps around the same square: the inner square is covered twice.
  const std::array<TPoint, 10> twice = {
      {{2, 2}, {27, 2}, {27, 27}, {2, 27}, {2, 2}, {8, 8}, {21, 8}, {21, 21}, {8, 21}, {8, 8}}};
  c.Polygon(twice);
  EXPECT_EQ(bmp.Pixel(4, 4), clBlue);
  EXPECT_EQ(bmp.Pixel(15, 15), clWhite);
  EXPECT_EQ(bmp.Pixel(28, 15), clWhite);
}

TEST(CanvasTest, PolygonClipLimitsDrawingUntilCleared) {
  TBitmap bmp(20, 20);
  TCanvas &c = bmp.Canvas();
  const std::array<TPoint, 3> triangle = {{{0, 0}, {20, 0}, {0, 20}}};
  c.SetClipPolygon(triangle, false);
  c.Brush().SetColor(clRed);
  c.FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(bmp.Pixel(3, 3), clRed);
  EXPECT_EQ(bmp.Pixel(16, 16), clWhite);
  EXPECT_EQ(c.ClipRect(), Rect(0, 0, 20, 20));

  c.SetClipRect(Rect(10, 10, 15, 15));
  EXPECT_EQ(c.ClipRect(), Rect(10, 10, 15, 15));
  c.Brush().SetColor(clBlue);
  c.FillRect(Rect(0, 0, 20, 20));
  EXPECT_EQ(bmp.Pixel(3, 3), clRed); // the new clip replaced the triangle
  EXPECT_EQ(bmp.Pixel(12, 12), clBlue);
  EXPECT_EQ(bmp.Pixel(16, 16), clWhite);

  c.ClearClip();
  c.Brush().SetColor(clGreen);
  c.FillRect(Rect(16, 16, 18, 18));
  EXPECT_EQ(bmp.Pixel(16, 16), clGreen);
}

// A limit keeps a drawing to a part of the canvas: inside it the pixels are
// those of the whole drawing (the drawing's own clips, set and cleared,
// work within it), outside it nothing changes; set before the painter opens
// or while it is open, and across an end of painting.
TEST(CanvasTest, ALimitKeepsAWholeDrawingToItsPart) {
  const auto drawing = [](TCanvas &c) {
    c.Brush().SetColor(clRed);
    c.FillRect(Rect(5, 5, 55, 45));
    const std::array<TPoint, 3> triangle = {{{0, 0}, {60, 0}, {0, 50}}};
    c.SetClipPolygon(triangle, false);
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(0, 0, 60, 50));
    c.ClearClip();
    c.Pen().SetColor(clGreen);
    c.MoveTo(0, 49);
    c.LineTo(59, 0);
  };
  const auto blank = [] { return WhiteBitmap(60, 50); };
  TBitmap whole = blank();
  drawing(whole.Canvas());
  whole.Canvas().End();
  const QRect limit(12, 8, 30, 25);
  struct Case {
    const char *what;
    bool openFirst;
    bool endBetween;
  };
  for (const Case k :
       {Case{"set on a closed painter", false, false}, Case{"set on an open painter", true, false},
        Case{"kept across an end of painting", false, true}}) {
    SCOPED_TRACE(k.what);
    TBitmap part = blank();
    TCanvas &c = part.Canvas();
    if (k.openFirst) c.Painter();
    c.SetLimit(limit);
    if (k.endBetween) {
      c.Painter();
      c.End();
    }
    drawing(c);
    EXPECT_FALSE(c.HasClip());
    EXPECT_EQ(c.Limit(), limit);
    c.SetLimit(QRect());
    c.Brush().SetColor(clYellow);
    c.FillRect(Rect(0, 0, 2, 2)); // drawn again everywhere once let go
    c.End();
    EXPECT_EQ(part.Pixel(0, 0), clYellow);
    for (int y = 0; y < 50; ++y)
      for (int x = 2; x < 60; ++x)
        ASSERT_EQ(part.Pixel(x, y), limit.contains(x, y) ? whole.Pixel(x, y) : clWhite)
            << x << "," << y;
  }
}

// A stretched picture is drawn with the pixels Qt's own stretched drawing
// gives, however large it is drawn and whatever clip stands.
TEST(CanvasTest, StretchedImagesGiveTheSamePixelsAsQtDrawsThem) {
  const auto noise = [](QImage::Format aFormat) {
    QImage image(320, 240, aFormat);
    uint32_t seed = 12345;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int alpha = aFormat == QImage::Format_RGB32 ? 255 : int(seed >> 24) | 0x0F;
        image.setPixel(x, y,
                       qRgba(int(seed >> 8) & 255, (x + y) & 255, int(seed >> 16) & 255, alpha));
      }
    return image;
  };
  struct Case {
    const char *what;
    QImage::Format format;
    TRect target;
    QRect clip; // empty: none
  };
  const Case cases[] = {
      {"reduced", QImage::Format_RGB32, Rect(3, 5, 150, 117), {}},
      {"reduced, see-through", QImage::Format_ARGB32, Rect(7, 2, 207, 168), {}},
      {"reduced under a clip", QImage::Format_RGB32, Rect(0, 0, 240, 200), QRect(20, 50, 150, 120)},
      {"mirrored", QImage::Format_RGB32, Rect(230, 10, 20, 190), {}},
      {"enlarged past a screenful", QImage::Format_RGB32, Rect(-40, -30, 1000, 900), {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const QImage image = noise(k.format);
    const auto blank = [] {
      TBitmap b(260, 220);
      b.Canvas().Brush().SetColor(clWhite);
      b.Canvas().FillRect(Rect(0, 0, 260, 220));
      return b;
    };
    TBitmap ours = blank();
    if (!k.clip.isEmpty())
      ours.Canvas().SetClipRect(
          Rect(k.clip.left(), k.clip.top(), k.clip.right() + 1, k.clip.bottom() + 1));
    ours.Canvas().DrawImage(k.target, image);
    ours.Canvas().End();
    TBitmap qts = blank();
    {
      QPainter &p = qts.Canvas().Painter();
      if (!k.clip.isEmpty()) p.setClipRect(k.clip);
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      p.translate(k.target.Left, k.target.Top);
      p.scale(double(k.target.Width()) / image.width(), double(k.target.Height()) / image.height());
      p.drawImage(QPoint(0, 0), image);
      qts.Canvas().End();
    }
    ASSERT_EQ(ours.Image(), qts.Image());
  }
}

TEST(CanvasTest, ClipsFarLargerThanTheBitmapCutAsTheirSmallTwins) {
  // A clip polygon or an excluded ellipse millions of pixels across (a
  // damaged size) is made only about where the bitmap lies, and cuts the
  // same pixels as a clip of the bitmap's size whose edges run the same
  // way.
  constexpr int kFar = 20000000;
  struct Case {
    const char *what;
    std::function<void(TCanvas &)> huge, small;
  } const cases[] = {
      {"a triangle with one edge across the bitmap",
       [](TCanvas &c) {
         const std::array<TPoint, 3> far = {{{-kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}}};
         c.SetClipPolygon(far, false);
       },
       [](TCanvas &c) {
         const std::array<TPoint, 3> near = {{{-20, -20}, {80, 80}, {-20, 80}}};
         c.SetClipPolygon(near, false);
       }},
      {"a rectangle over half the bitmap",
       [](TCanvas &c) {
         const std::array<TPoint, 4> far = {
             {{-kFar, -kFar}, {23, -kFar}, {23, kFar}, {-kFar, kFar}}};
         c.SetClipPolygon(far, true);
       },
       [](TCanvas &c) {
         const std::array<TPoint, 4> near = {{{-5, -5}, {23, -5}, {23, 70}, {-5, 70}}};
         c.SetClipPolygon(near, true);
       }},
      {"an ellipse covering the bitmap excluded",
       [](TCanvas &c) { c.ExcludeClipEllipse(Rect(-kFar, -kFar, kFar, kFar)); },
       [](TCanvas &c) { c.ExcludeClipEllipse(Rect(-40, -40, 120, 120)); }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    std::array<TBitmap, 2> shots{TBitmap(60, 50), TBitmap(60, 50)};
    for (int i = 0; i < 2; ++i) {
      TCanvas &c = shots[size_t(i)].Canvas();
      c.Brush().SetColor(clWhite);
      c.FillRect(Rect(0, 0, 60, 50));
      (i == 0 ? k.huge : k.small)(c);
      // Made about the bitmap only: a row or two of rectangles a row.
      ASSERT_TRUE(c.SavedClip().has_value());
      EXPECT_LT(c.SavedClip()->rectCount(), 1000);
      c.Brush().SetColor(clRed);
      c.FillRect(Rect(0, 0, 60, 50));
      c.End();
    }
    EXPECT_EQ(shots[0].Image(), shots[1].Image());
  }
  // An excluded ellipse whose edge runs through the bitmap: a disc of a
  // million pixels' radius whose left end lies at x = 30 on row 25.
  TBitmap edge(60, 50);
  TCanvas &c = edge.Canvas();
  c.Brush().SetColor(clWhite);
  c.FillRect(Rect(0, 0, 60, 50));
  c.ExcludeClipEllipse(Rect(30, 25 - 1000000, 30 + 2000000, 25 + 1000000));
  c.Brush().SetColor(clRed);
  c.FillRect(Rect(0, 0, 60, 50));
  c.End();
  EXPECT_EQ(edge.Pixel(28, 25), clRed);
  EXPECT_EQ(edge.Pixel(32, 25), clWhite);
  EXPECT_EQ(edge.Pixel(59, 0), clWhite);
}

TEST(CanvasTest, NotXorDrawnTwiceRestoresTheImage) {
  TBitmap bmp(40, 40);
  TCanvas &c = bmp.Canvas();
  c.Brush().SetColor(RGB(30, 160, 90));
  c.FillRect(Rect(0, 0, 20, 40));
  const QImage before = bmp.Image().copy();

  const std::array<TPoint, 4> path = {{{3, 3}, {30, 5}, {12, 33}, {35, 35}}};
  const auto draw = [&](int penWidth) {
    c.Pen().SetMode(pmNotXor);
    c.Pen().SetColor(RGB(128, 128, 128));
    c.Pen().SetWidth(penWidth);
    c.Brush().SetStyle(bsClear);
    c.Rectangle(5, 5, 30, 25);
    c.Ellipse(8, 10, 36, 38);
    c.Polyline(path);
    c.Polygon(path);
    c.MoveTo(0, 39);
    c.LineTo(39, 0);
  };
  for (int width : {1, 2}) {
    SCOPED_TRACE(width);
    draw(width);
    EXPECT_NE(bmp.Image(), before);
    draw(width);
    EXPECT_EQ(bmp.Image(), before);
  }

  // Joints of a thin polyline are covered once: inverted, not restored.
  TBitmap white(40, 40);
  white.Canvas().Pen().SetMode(pmNotXor);
  white.Canvas().Polyline(path);
  EXPECT_EQ(white.Pixel(30, 5), clBlack);
  EXPECT_EQ(white.Pixel(12, 33), clBlack);
}

// The not-XOR mode onto 32-bit pixels is drawn from a mask of the covered
// pixels rather than by Qt's raster operation: the pixels must be those
// Qt's operation gives. An image of unpremultiplied pixels still takes Qt's
// way, and on an opaque ground both formats come out alike.
TEST(CanvasTest, NotXorGivesThePixelsOfQtsRasterOperation) {
  QImage ground(90, 70, QImage::Format_ARGB32);
  for (int y = 0; y < ground.height(); ++y)
    for (int x = 0; x < ground.width(); ++x)
      ground.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x * y) % 256));
  const std::array<TPoint, 5> path = {{{3, 3}, {80, 9}, {40, 66}, {86, 62}, {10, 50}}};
  const auto draw = [&](QImage &aImage, bool aShifted, bool aClipped) {
    QPainter painter(&aImage);
    if (aShifted) painter.translate(-7, 4);
    TCanvas c(&painter);
    if (aClipped) c.SetClipRect(Rect(12, 0, 70, 48));
    c.Pen().SetMode(pmNotXor);
    for (const int width : {1, 2, 3}) {
      c.Pen().SetWidth(width);
      c.Pen().SetColor(TColor(0x808080 + width * 0x0f2a01));
      c.Brush().SetStyle(bsClear);
      c.Polyline(path);
      c.Polygon(path);
      c.MoveTo(2, 68 - width * 9);
      c.LineTo(88, 1 + width * 5);
      // Filled: the brush's pixels and then the pen's, overlapping.
      c.Brush().SetColor(TColor(0x3060c0 + width));
      c.Polygon(std::span(path).first(3 + width % 3));
    }
  };
  for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32})
    for (const bool shifted : {false, true})
      for (const bool clipped : {false, true}) {
        SCOPED_TRACE(testing::Message() << "format " << int(format) << (shifted ? ", shifted" : "")
                                        << (clipped ? ", clipped" : ""));
        QImage qts = ground.copy();
        draw(qts, shifted, clipped);
        QImage masked = ground.convertToFormat(format);
        draw(masked, shifted, clipped);
        ASSERT_NE(qts, ground);
        const QImage got = masked.convertToFormat(QImage::Format_ARGB32);
        int differ = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < got.height(); ++y)
          for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != qts.pixel(x, y) && differ++ == 0) first = QPoint(x, y);
        EXPECT_EQ(differ, 0) << "first at " << first.x() << "," << first.y();
      }
}

class CanvasTextTest : public testing::Test {
protected:
  void SetUp() override {
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK JP")))
      GTEST_SKIP() << "fonts-noto-cjk is not installed";
  }
  static HFONT Font(int height, int escapement) {
    TLogFont lf;
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfFaceName = QStringLiteral("ＭＳ ゴシック");
    return CreateFontIndirect(lf);
  }
};

// The documents size boxes for the fixed-pitch gothic face: a half-width
// character half the font height wide, a full-width one the whole height,
// bold or not. Its stand-in must draw them so, or numbers and lines spill
// out of the boxes made for them.
TEST_F(CanvasTextTest, FixedGothicDrawsHalfAndFullWidthCells) {
  for (int height : {7, 11, 12, 15, 21, 32}) {
    for (bool bold : {false, true}) {
      SCOPED_TRACE(testing::Message() << height << (bold ? " bold" : ""));
      TLogFont lf;
      lf.lfHeight = -height;
      lf.lfWeight = bold ? 700 : 400;
      lf.lfFaceName = QStringLiteral("ＭＳ ゴシック");
      TBitmap bmp(8, 8);
      TCanvas &c = bmp.Canvas();
      c.SelectFont(CreateFontIndirect(lf));
      // Advances come in 64ths of a pixel.
      EXPECT_NEAR(c.ExactTextWidth(QStringLiteral("150")), 3 * height / 2.0, 3 / 16.0);
      EXPECT_NEAR(c.ExactTextWidth(QStringLiteral("Memo ABC")), 8 * height / 2.0, 8 / 16.0);
      EXPECT_NEAR(c.ExactTextWidth(QStringLiteral("さんすう")), 4.0 * height, 4 / 16.0);
      EXPECT_EQ(c.TextHeight(QStringLiteral("1")), height);
    }
  }
}

// Widths are kept by font and text: a text measured in one font and then
// in another gets the other font's width, whichever was measured first, and
// a letter spacing counts for every character.
TEST_F(CanvasTextTest, WidthsFollowTheFontOfEachMeasure) {
  const QString texts[] = {QStringLiteral("さんすう"), QStringLiteral("Memo ABC"),
                           QStringLiteral("「仮」　は")};
  TBitmap bmp(8, 8);
  TCanvas &c = bmp.Canvas();
  for (const QString &text : texts) {
    SCOPED_TRACE(text.toStdString());
    int widths[2][2] = {};
    for (int round = 0; round < 2; ++round) {
      for (int big = 0; big < 2; ++big) {
        c.SelectFont(Font(big ? -40 : -20, 0));
        widths[round][big] = c.TextWidth(text);
        // TextOut moves the pen by the same advance.
        c.MoveTo(0, 0);
        c.TextOut(0, 0, text);
        EXPECT_EQ(c.PenPos(), Point(widths[round][big], 0));
      }
    }
    EXPECT_EQ(widths[0][0], widths[1][0]);
    EXPECT_EQ(widths[0][1], widths[1][1]);
    EXPECT_NEAR(widths[0][1], 2 * widths[0][0], text.size());
    c.SelectFont(Font(-20, 0));
    c.SetTextCharacterExtra(3);
    EXPECT_EQ(c.TextWidth(text), widths[0][0] + 3 * text.size());
    c.SetTextCharacterExtra(0);
    EXPECT_EQ(c.TextWidth(text), widths[0][0]);
  }
}

TEST_F(CanvasTextTest, TextCellStartsAtThePointAndTurnsCounterClockwise) {
  const QString text = QStringLiteral("漢字ABC");
  struct Case {
    int escapement;
    // Where the ink must lie relative to the point (60, 60).
    bool right, left, above, below;
  };
  const Case cases[] = {
      {0, true, false, false, true},
      {900, true, false, true, false},  // going up, cell to the right
      {-900, false, true, false, true}, // going down, cell to the left
      {1800, false, true, true, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.escapement);
    TBitmap bmp(120, 120);
    TCanvas &c = bmp.Canvas();
    c.Brush().SetStyle(bsClear);
    c.SelectFont(Font(-20, k.escapement));
    const int width = c.TextWidth(text);
    c.TextOut(60, 60, text);
    const QRect ink = InkBounds(bmp, clWhite);
    ASSERT_FALSE(ink.isEmpty());
    if (k.right) {
      EXPECT_GE(ink.left(), 59);
    }
    if (k.left) {
      EXPECT_LE(ink.right(), 61);
    }
    if (k.above) {
      EXPECT_LE(ink.bottom(), 61);
    }
    if (k.below) {
      EXPECT_GE(ink.top(), 59);
    }
    // The long side of the ink follows the advance.
    const bool upright = k.escapement % 1800 == 0;
    const int along = upright ? ink.width() : ink.height();
    EXPECT_GT(along, width * 3 / 4);
    EXPECT_LE(along, width + 2);
    EXPECT_LE(upright ? ink.height() : ink.width(), 21);
  }
}

TEST_F(CanvasTextTest, OpaqueBrushFillsTheCellAndClearDoesNot) {
  TBitmap bmp(100, 60);
  TCanvas &c = bmp.Canvas();
  c.Font().SetColor(clBlue); // before selecting: a font change takes over
  c.SelectFont(Font(-20, 0));
  c.Brush().SetColor(clYellow);
  c.TextOut(10, 10, QStringLiteral("A"));
  EXPECT_EQ(c.TextHeight(QStringLiteral("A")), 20);
  EXPECT_EQ(bmp.Pixel(10, 10), clYellow);
  EXPECT_EQ(bmp.Pixel(10, 29), clYellow);
  EXPECT_EQ(bmp.Pixel(10, 30), clWhite);
  EXPECT_EQ(c.PenPos(), Point(10 + c.TextWidth(QStringLiteral("A")), 10));

  c.Brush().SetStyle(bsClear);
  c.TextOut(50, 10, QStringLiteral("A"));
  EXPECT_EQ(bmp.Pixel(50, 10), clWhite);
  bool blue = false;
  for (int y = 10; y < 30; ++y)
    for (int x = 50; x < 70; ++x)
      blue = blue || bmp.Pixel(x, y) == clBlue;
  EXPECT_TRUE(blue);
}

// Under a limit, lines, outlines, shapes and texts are drawn as the whole
// drawing draws them wherever they reach into it, also those lying just
// outside it whose wide pen, smoothing or glyphs reach in; those far
// outside leave the pen, the drawn area and the canvas as drawing them
// would.
TEST_F(CanvasTextTest, UnderALimitEverythingReachingIntoItIsDrawnAsAWhole) {
  const QRect limit(40, 30, 40, 30);
  const auto drawing = [](TCanvas &c) {
    c.SelectFont(Font(-20, 0));
    c.Font().SetColor(clBlue);
    for (int width : {1, 9}) {
      c.Pen().SetWidth(width);
      c.Pen().SetColor(width == 1 ? clGreen : clRed);
      // Lines just above the limit and far left of it.
      c.MoveTo(10, 26);
      c.LineTo(110, 26);
      c.MoveTo(2, 2);
      c.LineTo(2, 80);
      const std::array<TPoint, 3> beside = {{{84, 20}, {84, 70}, {100, 40}}};
      c.Polyline(beside);
      c.Polygon(beside);
      const std::array<TPoint, 4> far = {{{0, 85}, {30, 85}, {0, 88}, {30, 88}}};
      c.Polyline(far);
      c.Polygon(far);
    }
    c.Brush().SetColor(clYellow);
    const std::array<TPoint, 4> inside = {{{50, 40}, {70, 40}, {70, 50}, {50, 50}}};
    c.Polygon(inside);
    // Cells just below, beside and far from the limit, and over it.
    c.Brush().SetStyle(bsClear);
    c.TextOut(40, 61, QStringLiteral("gÅj"));
    c.TextOut(0, 35, QStringLiteral("W"));
    c.TextOut(100, 82, QStringLiteral("字"));
    c.TextOut(45, 35, QStringLiteral("字A"));
  };
  const auto blank = [] { return WhiteBitmap(120, 100); };
  TBitmap whole = blank();
  drawing(whole.Canvas());
  TBitmap part = blank();
  part.Canvas().SetLimit(limit);
  drawing(part.Canvas());
  EXPECT_EQ(part.Canvas().PenPos(), whole.Canvas().PenPos());
  EXPECT_EQ(part.Canvas().DrawnArea(), whole.Canvas().DrawnArea());
  part.Canvas().SetLimit(QRect());
  whole.Canvas().End();
  part.Canvas().End();
  int inked = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 120; ++x) {
      const TColor expected = limit.contains(x, y) ? whole.Pixel(x, y) : clWhite;
      ASSERT_EQ(part.Pixel(x, y), expected) << x << "," << y;
      inked += limit.contains(x, y) && expected != clWhite;
    }
  EXPECT_GT(inked, 0);
}

// A wide pen's strokes out at the integers' edge (a damaged object's) keep
// the drawn area inside them: growing it by the pen overflowed before.
TEST(CanvasTest, StrokesAtTheEdgeOfTheIntegersKeepTheDrawnAreaInRange) {
  TBitmap bitmap = WhiteBitmap(40, 30);
  TCanvas &c = bitmap.Canvas();
  c.Pen().SetWidth(250);
  c.MoveTo(INT_MIN, INT_MIN);
  c.LineTo(10, 10);
  c.LineTo(INT_MAX, INT_MAX);
  const std::array<TPoint, 3> corner = {{{INT_MIN, 5}, {5, INT_MAX}, {5, 5}}};
  c.Polyline(corner);
  const QRect drawn = c.DrawnArea();
  EXPECT_TRUE(drawn.contains(QPoint(10, 10)));
  EXPECT_LT(drawn.left(), -(1 << 20));
  EXPECT_GT(drawn.bottom(), 1 << 20);
}

TEST_F(CanvasTextTest, CharacterExtraWidensEveryCharacter) {
  TBitmap bmp(10, 10);
  TCanvas &c = bmp.Canvas();
  const int plain = c.TextWidth(QStringLiteral("ABCD"));
  c.SetTextCharacterExtra(3);
  EXPECT_EQ(c.GetTextCharacterExtra(), 3);
  EXPECT_EQ(c.TextWidth(QStringLiteral("ABCD")), plain + 12);
}

TEST_F(CanvasTextTest, SelectFontAnswersThePreviousAndFontChangesTakeOver) {
  TBitmap bmp(10, 10);
  TCanvas &c = bmp.Canvas();
  EXPECT_EQ(c.TextHeight(QStringLiteral("A")), 12); // the default font, -12
  const HFONT big = Font(-40, 0);
  EXPECT_EQ(c.SelectFont(big), nullptr);
  EXPECT_EQ(c.TextHeight(QStringLiteral("A")), 40);
  EXPECT_EQ(c.SelectFont(nullptr), big);
  EXPECT_EQ(c.TextHeight(QStringLiteral("A")), 12);

  // A positive height is the cell height.
  c.SelectFont(Font(30, 0));
  EXPECT_EQ(c.TextHeight(QStringLiteral("A")), 30);
  // Changing the font object selects a font made from it.
  c.Font().SetHeight(-16);
  EXPECT_EQ(c.TextHeight(QStringLiteral("A")), 16);
  EXPECT_EQ(c.SelectFont(big), nullptr);
}

TEST(CanvasMetafileTest, RecordingReplaysAtAnOffsetAndStretched) {
  TMetafile meta;
  EXPECT_TRUE(meta.Empty());
  {
    TMetafileCanvas rec(meta);
    rec.Brush().SetColor(clRed);
    rec.Rectangle(0, 0, 10, 10);
  }
  EXPECT_FALSE(meta.Empty());
  EXPECT_EQ(meta.Width(), 10);
  EXPECT_EQ(meta.Height(), 10);

  TBitmap bmp(40, 40);
  meta.Play(bmp.Canvas(), Point(5, 7));
  EXPECT_EQ(bmp.Pixel(5, 7), clBlack);
  EXPECT_EQ(bmp.Pixel(14, 16), clBlack);
  EXPECT_EQ(bmp.Pixel(15, 16), clWhite);
  EXPECT_EQ(bmp.Pixel(10, 10), clRed);

  TBitmap big(40, 40);
  big.Canvas().StretchDraw(Rect(0, 0, 20, 20), meta);
  EXPECT_EQ(big.Pixel(12, 12), clRed);
  EXPECT_EQ(big.Pixel(25, 25), clWhite);
}

TEST(CanvasMetafileTest, RecordedClipsStayInsideTheDestinationClip) {
  // A recording that changes its own clip replays without lifting the clip
  // of the canvas it is drawn on.
  TMetafile meta;
  {
    TMetafileCanvas rec(meta);
    rec.Brush().SetColor(clRed);
    rec.SetClipRect(Rect(0, 0, 30, 30));
    rec.FillRect(Rect(0, 0, 40, 40));
    rec.ClearClip();
    rec.FillRect(Rect(0, 32, 40, 40));
  }
  TBitmap bmp(40, 40);
  TCanvas &c = bmp.Canvas();
  c.SetClipRect(Rect(10, 10, 20, 40));
  meta.Play(c, Point(0, 0));
  EXPECT_EQ(bmp.Pixel(15, 15), clRed);
  EXPECT_EQ(bmp.Pixel(15, 35), clRed);
  EXPECT_EQ(bmp.Pixel(5, 5), clWhite);
  EXPECT_EQ(bmp.Pixel(25, 35), clWhite);
  EXPECT_EQ(bmp.Pixel(15, 31), clWhite); // the recording's own clip held too

  // Without a destination clip the recording's clips act alone.
  TBitmap free(40, 40);
  meta.Play(free.Canvas(), Point(0, 0));
  EXPECT_EQ(free.Pixel(5, 5), clRed);
  EXPECT_EQ(free.Pixel(35, 5), clWhite);
  EXPECT_EQ(free.Pixel(35, 35), clRed);
}

TEST(CanvasMetafileTest, RecordedTextAndNotXorActWhenReplayed) {
  TMetafile meta;
  {
    TMetafileCanvas rec(meta);
    rec.Brush().SetStyle(bsClear);
    rec.TextOut(10, 10, QStringLiteral("漢A"));
    rec.Pen().SetMode(pmNotXor);
    rec.MoveTo(0, 35);
    rec.LineTo(40, 35);
  }
  TBitmap direct(60, 40);
  direct.Canvas().Brush().SetStyle(bsClear);
  direct.Canvas().TextOut(10, 10, QStringLiteral("漢A"));
  TBitmap replayed(60, 40);
  replayed.Canvas().Brush().SetColor(clBlack);
  replayed.Canvas().FillRect(Rect(0, 34, 20, 36));
  meta.Play(replayed.Canvas(), Point(0, 0));
  EXPECT_EQ(InkBounds(replayed, clWhite, 30), InkBounds(direct, clWhite));
  EXPECT_EQ(replayed.Pixel(5, 35), clWhite); // black inverted
  EXPECT_EQ(replayed.Pixel(25, 35), clBlack);
}

// Texts on their background in several fonts and colours, with hollow and
// filled frames after them, replay as they draw directly: the brush a
// text's background leaves in the recording reaches no frame. (Glyph edges
// are left out: a replay blends them through a rendered image.)
TEST(CanvasMetafileTest, RecordedTextsOnTheirBackgroundReplayAsDrawn) {
  const auto draw = [](TCanvas &c) {
    const TColor colors[] = {clRed, clBlue, clGreen};
    for (int i = 0; i < 3; ++i) {
      c.Font().SetName(i == 1 ? QStringLiteral("ＭＳ 明朝") : QStringLiteral("ＭＳ ゴシック"));
      c.Font().SetHeight(-(11 + 3 * i));
      c.Font().SetColor(colors[i]);
      c.Brush().SetStyle(bsSolid);
      c.Brush().SetColor(i == 2 ? clYellow : clFuchsia);
      c.TextOut(4 + 10 * i, 4 + 22 * i, QStringLiteral("背景A%1").arg(i));
      c.Brush().SetStyle(i == 1 ? bsSolid : bsClear);
      c.Brush().SetColor(clAqua);
      c.Rectangle(70, 4 + 22 * i, 96, 22 + 22 * i);
    }
  };
  TMetafile meta;
  {
    TMetafileCanvas rec(meta);
    draw(rec);
  }
  TBitmap direct(100, 72);
  draw(direct.Canvas());
  TBitmap replayed(100, 72);
  meta.Play(replayed.Canvas(), Point(0, 0));
  const auto cells = [](const TBitmap &aBitmap, TColor aColor) {
    QRect bounds;
    for (int y = 0; y < aBitmap.Height(); ++y)
      for (int x = 0; x < aBitmap.Width(); ++x)
        if (aBitmap.Pixel(x, y) == aColor) bounds |= QRect(x, y, 1, 1);
    return bounds;
  };
  for (const TColor background : {clFuchsia, clYellow}) {
    EXPECT_FALSE(cells(direct, background).isEmpty());
    EXPECT_EQ(cells(replayed, background), cells(direct, background));
  }
  EXPECT_EQ(replayed.Pixel(80, 12), clWhite); // hollow frames
  EXPECT_EQ(replayed.Pixel(80, 56), clWhite);
  EXPECT_EQ(replayed.Pixel(80, 34), clAqua);
}

} // namespace
} // namespace lumora
