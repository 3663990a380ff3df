// A recording that is one image drawn at its own size keeps the image rather
// than a QPicture (without its transparent margins), and draws everywhere as
// the recorded QPicture would: on screen images, stretched, mirrored, into
// other recordings; an image followed by other drawing is recorded in its
// place.
#include <QPainterPath>
#include <QPicture>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"

namespace lumora {
namespace {

// 10 x 10: the left half red, the right half blue, the top-left pixel
// the key colour when aKeyed (then left out as transparent).
TBitmap Picture(bool aKeyed) {
  TBitmap picture(10, 10);
  picture.Canvas().Brush().SetColor(clRed);
  picture.Canvas().FillRect(Rect(0, 0, 5, 10));
  picture.Canvas().Brush().SetColor(clBlue);
  picture.Canvas().FillRect(Rect(5, 0, 10, 10));
  if (aKeyed) {
    picture.Canvas().Brush().SetColor(clLime);
    picture.Canvas().FillRect(Rect(0, 0, 3, 3));
    picture.SetTransparentColor(clLime);
    picture.SetTransparent(true);
  }
  return picture;
}

// The picture of Picture(false) inside a frame of aMargin pixels of the
// key colour, which are left out as transparent.
TBitmap Framed(int aMargin) {
  const TBitmap inner = Picture(false);
  TBitmap picture(10 + 2 * aMargin, 10 + 2 * aMargin);
  picture.Canvas().Brush().SetColor(clLime);
  picture.Canvas().FillRect(Rect(0, 0, picture.Width(), picture.Height()));
  picture.Canvas().Draw(aMargin, aMargin, inner);
  picture.SetTransparentColor(clLime);
  picture.SetTransparent(true);
  return picture;
}

// The picture drawn at (4, 2) into a recording; aRecorded opens the
// painter first, so that the image is recorded into the QPicture.
void Record(TMetafile &aMeta, const TBitmap &aPicture, bool aRecorded) {
  TMetafileCanvas rec(aMeta);
  if (aRecorded) rec.Painter();
  rec.Draw(4, 2, aPicture);
}

TEST(MetafileKeptImageTest, AKeptImageDrawsAsItsRecordedPictureWould) {
  struct Target {
    const char *name;
    std::function<void(TCanvas &, TMetafile &)> draw;
  };
  const Target targets[] = {
      {"in place",
       [](TCanvas &c, TMetafile &m) {
         m.Play(c, TPoint{0, 0});
       }},
      {"at an offset",
       [](TCanvas &c, TMetafile &m) {
         m.Play(c, TPoint{7, 3});
       }},
      {"stretched",
       [](TCanvas &c, TMetafile &m) {
         m.SetWidth(28);
         c.Draw(0, 1, m);
       }},
      {"mirrored",
       [](TCanvas &c, TMetafile &m) {
         m.SetWidth(-14);
         c.Draw(14, 1, m);
       }},
      {"through another recording",
       [](TCanvas &c, TMetafile &m) {
         TMetafile into;
         {
           TMetafileCanvas rec(into);
           rec.Draw(2, 1, m);
         }
         c.Draw(0, 0, into);
       }},
      {"onto a vector target",
       [](TCanvas &c, TMetafile &m) {
         QPicture vector;
         {
           TCanvas onto(&vector);
           m.Play(onto, TPoint{1, 1});
         }
         c.Painter().drawPicture(0, 0, vector);
       }},
  };
  // A picture in a transparent frame keeps only what lies inside it.
  for (const int margin : {1, 3}) {
    SCOPED_TRACE(margin);
    const TBitmap picture = Framed(margin);
    TMetafile kept, recorded;
    Record(kept, picture, false);
    Record(recorded, picture, true);
    EXPECT_EQ(kept.KeptImage().size(), QSize(10, 10));
    EXPECT_EQ(kept.Width(), recorded.Width());
    EXPECT_EQ(kept.Height(), recorded.Height());
    for (const Target &t : targets) {
      SCOPED_TRACE(t.name);
      TMetafile a = kept, b = recorded;
      TBitmap onKept(40, 20), onRecorded(40, 20);
      t.draw(onKept.Canvas(), a);
      t.draw(onRecorded.Canvas(), b);
      EXPECT_EQ(onKept.Image(), onRecorded.Image());
    }
  }
  for (const bool keyed : {false, true}) {
    const TBitmap picture = Picture(keyed);
    TMetafile kept, recorded;
    Record(kept, picture, false);
    Record(recorded, picture, true);
    ASSERT_FALSE(kept.KeptImage().isNull()) << keyed;
    ASSERT_TRUE(recorded.KeptImage().isNull()) << keyed;
    EXPECT_EQ(kept.Width(), recorded.Width());
    EXPECT_EQ(kept.Height(), recorded.Height());
    for (const Target &t : targets) {
      SCOPED_TRACE(testing::Message() << t.name << (keyed ? ", keyed" : ""));
      TMetafile a = kept, b = recorded;
      TBitmap onKept(40, 20), onRecorded(40, 20);
      t.draw(onKept.Canvas(), a);
      t.draw(onRecorded.Canvas(), b);
      EXPECT_EQ(onKept.Image(), onRecorded.Image());
    }
    // The picture shows in place, the key colour left out.
    TBitmap shown(20, 20);
    kept.Play(shown.Canvas(), TPoint{0, 0});
    EXPECT_EQ(shown.Pixel(5, 8), clRed);
    EXPECT_EQ(shown.Pixel(12, 8), clBlue);
    EXPECT_EQ(shown.Pixel(5, 3), keyed ? clWhite : clRed);
    EXPECT_EQ(shown.Pixel(3, 8), clWhite);
    // A vector target asks for the QPicture, made from the image.
    EXPECT_FALSE(kept.Recording().isNull());
  }
}

// An image whose pixels are all either clear or opaque (a keyed picture
// with holes: rows of one, two and no runs) is copied onto screen images run
// by run; wherever it lands and through whatever the painter holds it looks
// as the recorded picture drawn there, over a ground of many colours. So
// does an image with a half-clear pixel, which is blended.
TEST(MetafileKeptImageTest, AClearOrOpaqueImageDrawsAsItsRecordedPictureOnScreens) {
  struct Target {
    const char *name;
    QImage::Format format;
    std::function<void(TCanvas &, TMetafile &)> draw;
  };
  const Target targets[] = {
      {"inside", QImage::Format_ARGB32_Premultiplied,
       [](TCanvas &c, TMetafile &m) {
         m.Play(c, TPoint{5, 4});
       }},
      {"over the top-left edges", QImage::Format_ARGB32_Premultiplied,
       [](TCanvas &c, TMetafile &m) {
         m.Play(c, TPoint{-9, -5});
       }},
      {"over the bottom-right edges", QImage::Format_ARGB32_Premultiplied,
       [](TCanvas &c, TMetafile &m) {
         m.Play(c, TPoint{27, 12});
       }},
      {"wholly outside", QImage::Format_ARGB32_Premultiplied,
       [](TCanvas &c, TMetafile &m) {
         m.Play(c, TPoint{60, 3});
       }},
      {"on a 32-bit image without alpha", QImage::Format_RGB32,
       [](TCanvas &c, TMetafile &m) {
         m.Play(c, TPoint{5, 4});
       }},
      {"through the canvas's clip", QImage::Format_ARGB32_Premultiplied,
       [](TCanvas &c, TMetafile &m) {
         c.SetClipRect(Rect(8, 6, 16, 13));
         m.Play(c, TPoint{5, 4});
         c.ClearClip();
       }},
      {"through a clip of two rectangles", QImage::Format_ARGB32_Premultiplied,
       [](TCanvas &c, TMetafile &m) {
         c.SetClipPolygon(std::vector<TPoint>{{6, 5}, {20, 5}, {20, 9}, {12, 9}, {12, 16}, {6, 16}},
                          false);
         m.Play(c, TPoint{5, 4});
         c.ClearClip();
       }},
      {"through a painter's own clip path", QImage::Format_ARGB32_Premultiplied,
       [](TCanvas &c, TMetafile &m) {
         QPainter &p = c.Painter();
         p.save();
         QPainterPath path;
         path.addEllipse(QRectF(6.5, 5.5, 11, 9));
         p.setClipPath(path);
         m.Play(c, TPoint{5, 4});
         p.restore();
       }},
      {"moved by the painter", QImage::Format_ARGB32_Premultiplied,
       [](TCanvas &c, TMetafile &m) {
         QPainter &p = c.Painter();
         p.save();
         p.translate(3, -2);
         m.Play(c, TPoint{5, 4});
         p.restore();
       }},
      {"on an image shared with a copy", QImage::Format_ARGB32_Premultiplied,
       [](TCanvas &c, TMetafile &m) {
         const QImage held = *static_cast<QImage *>(c.Painter().device());
         m.Play(c, TPoint{5, 4});
       }},
  };
  // A ground of many colours, so that a pixel copied or left in the wrong
  // place shows.
  const auto ground = [](QImage::Format aFormat) {
    QImage image(30, 18, aFormat);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, qRgb(x * 8, y * 14, (x * y) % 256));
    return image;
  };
  // A ring of red and blue around a keyed hole, in a keyed frame.
  TBitmap ring = Framed(2);
  ring.Canvas().Brush().SetColor(clLime);
  ring.Canvas().FillRect(Rect(5, 5, 9, 10));
  // The same with one half-clear pixel.
  TBitmap half(6, 5);
  {
    QImage image(6, 5, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(200, 30, 90));
    image.setPixel(2, 2, qRgba(60, 0, 0, 128));
    half.SetImage(image);
  }
  for (const TBitmap *picture : {&ring, &half}) {
    TMetafile kept, recorded;
    Record(kept, *picture, false);
    Record(recorded, *picture, true);
    ASSERT_FALSE(kept.KeptImage().isNull());
    for (const Target &t : targets) {
      SCOPED_TRACE(testing::Message() << t.name << (picture == &half ? ", half clear" : ""));
      QImage onKept = ground(t.format), onRecorded = ground(t.format);
      {
        TCanvas canvas(&onKept);
        t.draw(canvas, kept);
      }
      {
        TCanvas canvas(&onRecorded);
        t.draw(canvas, recorded);
      }
      EXPECT_EQ(onKept, onRecorded);
    }
  }
}

// Whatever is drawn after the image is recorded over it, and an image drawn
// after something else is recorded in its turn: neither is kept.
TEST(MetafileKeptImageTest, AnImageWithOtherDrawingIsRecordedInItsPlace) {
  const TBitmap picture = Picture(false);
  TMetafile over, under;
  {
    TMetafileCanvas rec(over);
    rec.Draw(0, 0, picture);
    rec.Brush().SetColor(clYellow);
    rec.FillRect(Rect(3, 3, 7, 7));
  }
  {
    TMetafileCanvas rec(under);
    rec.Brush().SetColor(clYellow);
    rec.FillRect(Rect(3, 3, 7, 7));
    rec.Draw(0, 0, picture);
  }
  EXPECT_TRUE(over.KeptImage().isNull());
  EXPECT_TRUE(under.KeptImage().isNull());
  TBitmap a(12, 12), b(12, 12);
  a.Canvas().Draw(0, 0, over);
  b.Canvas().Draw(0, 0, under);
  EXPECT_EQ(a.Pixel(4, 4), clYellow);
  EXPECT_EQ(a.Pixel(1, 1), clRed);
  EXPECT_EQ(a.Pixel(8, 1), clBlue);
  EXPECT_EQ(b.Pixel(4, 4), clRed);
  EXPECT_EQ(b.Pixel(6, 6), clBlue);
  EXPECT_EQ(b.Pixel(11, 11), clWhite);
}

} // namespace
} // namespace lumora
