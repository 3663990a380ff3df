// A display list records and replays a drawing as a QPicture does: the same
// bounding rectangle, and the same pixels wherever it is played (in place,
// moved by the painter's transform, on an image of another resolution).
#include <QFont>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPixmap>
#include <QRegion>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "platform/graphics/Clipping.h"
#include "platform/graphics/DisplayList.h"
#include "tests/platform/DrawnGeometry.h"

namespace lumora {
namespace {

using TDrawing = std::function<void(QPainter &)>;

// Pixels with sharp and soft edges, opaque and fully transparent parts (a
// QPicture keeps an image as PNG, which holds these exactly).
QImage Sample() {
  QImage image(9, 7, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, (x + y) % 3 == 0 ? 0u : qRgb(30 * x, 255 - 35 * y, (x * y * 7) % 256));
  return image;
}

struct TCase {
  const char *name;
  TDrawing draw;
};

const TCase kDrawings[] = {
    {"wide and cosmetic lines",
     [](QPainter &p) {
       QPen wide(QColor(200, 20, 40), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
       p.setPen(wide);
       p.drawLine(5, 6, 40, 30);
       p.drawPolyline(QPolygon({QPoint(10, 40), QPoint(30, 52), QPoint(50, 41)}));
       QPen thin(QColor(10, 90, 200));
       thin.setWidth(0);
       thin.setCapStyle(Qt::SquareCap);
       thin.setDashPattern({3, 2});
       p.setPen(thin);
       p.drawLine(2, 60, 58, 60);
       p.drawRect(3, 3, 20, 12);
       p.drawPoint(55, 5);
     }},
    {"rectangles filled and framed: straight, scaled, mirrored, xor-ed and turned",
     [](QPainter &p) {
       p.setPen(QPen(Qt::black, 1));
       p.setBrush(QColor(250, 250, 240));
       p.drawRect(QRect(2, 2, 20, 14));
       p.setPen(Qt::NoPen);
       p.setBrush(QColor(30, 140, 200));
       p.drawRect(QRectF(24.5, 3.25, 10.5, 7.75));
       QLinearGradient across(0, 0, 1, 0);
       across.setCoordinateMode(QGradient::ObjectBoundingMode);
       across.setColorAt(0, Qt::yellow);
       across.setColorAt(1, Qt::darkRed);
       p.setBrush(across);
       p.drawRect(QRect(40, 4, 18, 10));
       p.save();
       p.translate(6, 24);
       p.scale(1.5, 1.25);
       p.setPen(QPen(QColor(200, 0, 0), 2));
       p.setBrush(QBrush(QColor(0, 90, 0), Qt::Dense4Pattern));
       p.drawRect(0, 0, 14, 9);
       p.scale(-1, 1);
       p.setPen(QPen(QColor(0, 0, 200), 1, Qt::DashLine));
       p.drawRect(-30, 2, 9, 6);
       p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
       p.setPen(QPen(Qt::white, 1));
       p.setBrush(Qt::white);
       p.drawRect(-27, 0, 6, 10);
       p.restore();
       p.save();
       p.translate(42, 34);
       p.rotate(20);
       p.setRenderHint(QPainter::Antialiasing);
       p.setPen(QPen(Qt::black, 1));
       p.setBrush(QColor(20, 160, 60));
       const QRectF pair[] = {QRectF(0, 0, 12, 8), QRectF(3, 11, 9.5, 6.5)};
       p.drawRects(pair, 2);
       p.restore();
     }},
    {"transformed and clipped",
     [](QPainter &p) {
       p.translate(30, 30);
       p.rotate(30);
       p.scale(1.5, 0.75);
       p.setClipRect(-15, -20, 25, 40);
       p.setBrush(QColor(40, 160, 60));
       p.setPen(QPen(Qt::black, 3));
       p.drawEllipse(QRectF(-18, -18, 36, 36));
       // A QPicture keeps no cosmetic flag: this pen replays scaled.
       QPen cosmetic(Qt::blue, 2);
       cosmetic.setCosmetic(true);
       p.setPen(cosmetic);
       p.drawLine(-12, 12, 12, -12);
       p.setPen(QPen(Qt::black, 3));
       p.setClipRegion(QRegion(-10, -10, 30, 30, QRegion::Ellipse), Qt::IntersectClip);
       p.setRenderHint(QPainter::Antialiasing);
       QPainterPath path;
       path.moveTo(-20, -20);
       path.cubicTo(20, -30, -10, 30, 25, 25);
       p.drawPath(path);
     }},
    {"text with a font",
     [](QPainter &p) {
       QFont pixels(QStringLiteral("Noto Sans CJK JP"));
       pixels.setPixelSize(14);
       pixels.setWeight(QFont::Bold);
       pixels.setCapitalization(QFont::AllUppercase);
       p.setFont(pixels);
       p.setPen(QColor(120, 0, 120));
       p.drawText(QPointF(3, 18), QStringLiteral("Abc 123 かな"));
       QFont points(QStringLiteral("Noto Sans CJK JP"));
       points.setPointSizeF(9.5);
       points.setUnderline(true);
       points.setLetterSpacing(QFont::AbsoluteSpacing, 2);
       p.setFont(points);
       p.setBackgroundMode(Qt::OpaqueMode);
       p.setBackground(QColor(250, 240, 120));
       p.drawText(QPointF(5, 40), QStringLiteral("xy\tz"));
     }},
    {"one text in several fonts, again and again",
     [](QPainter &p) {
       for (int round = 0; round < 2; ++round) {
         for (int size : {8, 16, 11}) {
           QFont font(QStringLiteral("Noto Sans CJK JP"));
           font.setPixelSize(size);
           font.setItalic(size == 11);
           p.setFont(font);
           p.drawText(QPointF(2 + 25 * round, 4 + 3 * size), QStringLiteral("「仮」Ab"));
         }
       }
     }},
    {"texts in turns, colours and clips",
     [](QPainter &p) {
       QFont font(QStringLiteral("Noto Sans CJK JP"));
       font.setPixelSize(10);
       p.setFont(font);
       const QColor colours[] = {QColor(200, 30, 30), QColor(20, 120, 40), QColor(30, 30, 200)};
       for (int i = 0; i < 3; ++i) {
         p.save();
         p.translate(6 + 14 * i, 14 + 16 * i);
         p.rotate(-25 * i);
         if (i == 1) p.setClipRect(0, -8, 14, 12, Qt::IntersectClip);
         p.setPen(colours[i]);
         p.drawText(QPointF(0, 0), QStringLiteral("色A1かな"));
         p.restore();
       }
       font.setStrikeOut(true);
       p.setFont(font);
       p.drawText(QPointF(4, 60), QStringLiteral("線ab"));
     }},
    {"text under a perspective",
     [](QPainter &p) {
       QTransform perspective;
       perspective.setMatrix(1, 0, 0.002, 0.1, 1, 0.001, 4, 6, 1);
       p.setTransform(perspective);
       QFont font(QStringLiteral("Noto Sans CJK JP"));
       font.setPixelSize(12);
       p.setFont(font);
       p.setPen(QColor(90, 40, 10));
       p.drawText(QPointF(2, 20), QStringLiteral("遠近 ab"));
     }},
    {"images and pixmaps",
     [](QPainter &p) {
       const QImage image = Sample();
       p.drawImage(QPoint(2, 3), image);
       p.drawImage(QRect(20, 5, 27, 14), image);
       p.setRenderHint(QPainter::SmoothPixmapTransform);
       p.drawImage(QRectF(10.5, 30, 18, 21), image, QRectF(1, 1, 6, 5));
       p.drawPixmap(QPoint(40, 40), QPixmap::fromImage(image));
     }},
    {"not-xor over what is below",
     [](QPainter &p) {
       p.fillRect(QRect(0, 0, 30, 30), QColor(90, 180, 30));
       p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
       p.setPen(QPen(Qt::black, 5));
       p.setBrush(Qt::NoBrush);
       p.drawRect(10, 10, 30, 25);
       p.setCompositionMode(QPainter::CompositionMode_SourceOver);
       p.setPen(Qt::NoPen);
       p.setBrush(QColor(0, 0, 255, 128));
       p.drawRect(20, 20, 20, 20);
     }},
    {"lines drawn together: cosmetic, dashed, wide and turned",
     [](QPainter &p) {
       std::vector<QLine> ticks;
       for (int k = 0; k < 30; ++k)
         ticks.emplace_back(2 + 2 * k, 4, 2 + 2 * k, k % 5 == 0 ? 16 : 10);
       p.setPen(QPen(QColor(10, 10, 10), 0));
       p.drawLines(ticks.data(), int(ticks.size()));
       QPen dashed(QColor(0, 120, 40), 0, Qt::DashLine);
       p.setPen(dashed);
       const QLineF crossing[] = {{2.5, 20, 60, 30.5}, {60, 20, 2, 31}};
       p.drawLines(crossing, 2);
       p.setPen(QPen(QColor(180, 0, 90), 3, Qt::SolidLine, Qt::FlatCap));
       p.save();
       p.translate(30, 46);
       p.rotate(25);
       p.drawLines(ticks.data(), 8);
       p.restore();
     }},
    {"nested save and restore",
     [](QPainter &p) {
       p.setBrush(QColor(250, 100, 0));
       p.save();
       p.setClipRect(0, 0, 25, 60);
       p.translate(5, 5);
       p.save();
       p.setOpacity(0.5);
       p.setClipRect(0, 0, 60, 20, Qt::IntersectClip);
       p.drawRect(0, 0, 50, 50);
       p.restore();
       p.drawEllipse(10, 25, 30, 30);
       p.restore();
       p.setBrushOrigin(3, 3);
       p.setBrush(QBrush(Qt::darkBlue, Qt::DiagCrossPattern));
       p.drawRect(30, 5, 25, 25);
       p.setClipping(false);
       p.drawLine(0, 59, 59, 0);
     }},
};

QImage GroundAt(int dpi) {
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(230, 230, 250));
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  return image;
}

// The drawing replayed onto a fresh image through play.
QImage Replayed(int dpi, QPointF shift, const std::function<void(QPainter &)> &play) {
  QImage image = GroundAt(dpi);
  QPainter p(&image);
  p.translate(shift);
  play(p);
  return image;
}

int Differences(const QImage &a, const QImage &b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      count += a.pixel(x, y) != b.pixel(x, y);
  return count;
}

TEST(DisplayListTest, RecordsAndReplaysAsAPicture) {
  struct TPlace {
    const char *name;
    int dpi;
    QPointF shift;
  };
  const TPlace places[] = {
      {"in place", 96, QPointF(0, 0)},
      {"moved", 96, QPointF(7, -4)},
      {"moved by a fraction", 96, QPointF(2.5, 3.25)},
      {"at 144 dpi", 144, QPointF(0, 0)},
  };
  for (const TCase &drawing : kDrawings) {
    QPicture picture;
    TDisplayList list;
    {
      QPainter p(&picture);
      drawing.draw(p);
    }
    {
      QPainter p(&list);
      drawing.draw(p);
    }
    EXPECT_EQ(list.boundingRect(), picture.boundingRect()) << drawing.name;
    for (const TPlace &place : places) {
      const QImage expected =
          Replayed(place.dpi, place.shift, [&](QPainter &p) { p.drawPicture(0, 0, picture); });
      const QImage actual = Replayed(place.dpi, place.shift, [&](QPainter &p) { list.Play(p); });
      ASSERT_NE(expected, GroundAt(place.dpi)) << drawing.name << ": the drawing shows";
      EXPECT_EQ(Differences(actual, expected), 0) << drawing.name << ", " << place.name;
    }
  }
}

// A page of objects, each drawn between a save and a restore that set its
// pen, brush, font, mode and place again (most to what is already in
// force), some clipped or see-through, inside an outer clip: as the canvas
// paints a page.
void SavedAndRestoredObjects(QPainter &p, int objects) {
  p.setClipRect(2, 2, 60, 60);
  const QFont font(QStringLiteral("Noto Sans CJK JP"), 7);
  for (int i = 0; i < objects; ++i) {
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(i / 50 % 2 == 0 ? Qt::black : Qt::darkRed, 1 + i / 100 % 2));
    p.setBrush(QColor(40 * (i / 40 % 3), 120, 200 - 30 * (i / 60 % 5)));
    p.setFont(font);
    p.translate(3 * (i % 19), 5 * (i % 11));
    p.save();
    if (i % 7 == 0) p.setClipRect(0, 0, 9, 6, Qt::IntersectClip);
    if (i % 5 == 0) p.setOpacity(0.5);
    if (i % 9 == 0) p.setRenderHint(QPainter::Antialiasing);
    p.drawRect(0, 0, 11, 8);
    p.restore();
    if (i % 13 == 0) p.drawText(QPointF(1, 7), QStringLiteral("ア1"));
    p.drawLine(0, 9, 9, 0);
    p.restore();
  }
}

TEST(DisplayListTest, ManySavesAndRestoresReplayAsPaintedAndKeepOnlyChanges) {
  constexpr int kObjects = 400;
  const TDrawing objects = [](QPainter &p) { SavedAndRestoredObjects(p, kObjects); };
  const TCase cases[] = {
      {"objects saving and restoring", objects},
      // Filled and outlined with the brush and pen set before the clip.
      {"a clip lifted, then the same pen and brush",
       [](QPainter &p) {
         p.setBrush(QColor(200, 30, 30));
         p.save();
         p.setClipRect(0, 0, 20, 20);
         p.drawRect(0, 0, 40, 40);
         p.restore();
         p.drawRect(0, 30, 40, 10);
         p.setClipRegion(QRegion(5, 5, 10, 50, QRegion::Ellipse));
         p.fillRect(QRect(0, 0, 60, 60), QColor(200, 30, 30));
         p.setClipping(false);
         p.fillRect(QRect(50, 0, 10, 60), QColor(200, 30, 30));
       }},
  };
  for (const TCase &drawing : cases) {
    TDisplayList list;
    {
      QPainter p(&list);
      drawing.draw(p);
    }
    const QImage direct = Replayed(96, QPointF(0, 0), drawing.draw);
    const QImage replayed = Replayed(96, QPointF(0, 0), [&](QPainter &p) { list.Play(p); });
    ASSERT_NE(direct, GroundAt(96)) << drawing.name;
    EXPECT_EQ(Differences(replayed, direct), 0) << drawing.name;
  }

  TDisplayList list;
  QPicture picture;
  {
    QPainter p(&list);
    objects(p);
  }
  {
    QPainter p(&picture);
    objects(p);
  }
  const QImage replayed = Replayed(96, QPointF(0, 0), [&](QPainter &p) { list.Play(p); });
  const QImage fromPicture =
      Replayed(96, QPointF(0, 0), [&](QPainter &p) { p.drawPicture(0, 0, picture); });
  EXPECT_EQ(Differences(replayed, fromPicture), 0);
  // Each object changes its place, now and then a clip, the opacity or the
  // hints, and gives them back; its pen, brush and font change once in tens
  // of objects. About four commands an object, not the painter's whole
  // state at every save and restore.
  EXPECT_LT(list.CommandCount(), 6 * kObjects);
}

TEST(DisplayListTest, LinesDrawnTogetherAreOneCommand) {
  const auto recorded = [](int aLines) {
    std::vector<QLineF> lines;
    for (int i = 0; i < aLines; ++i)
      lines.emplace_back(i % 50, i / 50, i % 50 + 3, i / 50 + 5);
    TDisplayList list;
    QPainter p(&list);
    p.setPen(QPen(Qt::black, 0));
    p.drawLines(lines.data(), aLines);
    p.end();
    return list;
  };
  const TDisplayList one = recorded(1);
  const TDisplayList many = recorded(5000);
  EXPECT_EQ(many.CommandCount(), one.CommandCount());
  EXPECT_EQ(many.boundingRect(), QRect(0, 0, 52, 104));
}

// Level and upright one-pixel lines set the pixels a picture's replay sets
// (both ends, whichever way drawn), alone or among slanted ones, opaque or
// see-through, clipped, partly off the image and played at whole and
// fractional offsets.
TEST(DisplayListTest, StraightThinLinesSetThePixelsOfAPicture) {
  const std::vector<QLineF> kLines = {
      {3, 5, 40, 5},    {40, 9, 3, 9},     {6, 2, 6, 50},    {9, 50, 9, 2},   {12, 12, 13, 12},
      {15, 12, 15, 13}, {-20, 20, 20, 20}, {30, -9, 30, 70}, {2, 60, 50, 30}, {50, 3.5, 60, 3.5}};
  struct TLook {
    const char *name;
    QColor colour;
    QRegion clip;
  };
  const TLook looks[] = {
      {"opaque", QColor(20, 40, 200), QRegion()},
      {"see-through", QColor(200, 0, 0, 120), QRegion()},
      {"clipped to a rectangle", QColor(0, 120, 0), QRegion(5, 4, 30, 40)},
      {"clipped to an ellipse", QColor(0, 120, 0), QRegion(2, 3, 40, 44, QRegion::Ellipse)}};
  for (const TLook &look : looks) {
    const auto draw = [&](QPainter &p) {
      if (!look.clip.isEmpty()) p.setClipRegion(look.clip);
      QPen pen(look.colour, 0);
      pen.setCapStyle(Qt::SquareCap);
      p.setPen(pen);
      // Drawn together, and twice over where see-through pixels show it.
      p.drawLines(kLines.data(), int(kLines.size()));
      p.drawLines(kLines.data(), 4);
    };
    QPicture picture;
    TDisplayList list;
    {
      QPainter p(&picture);
      draw(p);
    }
    {
      QPainter p(&list);
      draw(p);
    }
    for (const QPointF shift : {QPointF(0, 0), QPointF(-3, 11), QPointF(1.5, 2)}) {
      const QImage expected =
          Replayed(96, shift, [&](QPainter &p) { p.drawPicture(0, 0, picture); });
      const QImage actual = Replayed(96, shift, [&](QPainter &p) { list.Play(p); });
      EXPECT_EQ(Differences(actual, expected), 0)
          << look.name << " at " << shift.x() << ", " << shift.y();
    }
  }
}

TEST(DisplayListTest, ReplayedOntoAListLinesStayOneCommandAndPicturesAreCounted) {
  // A recording replayed into another (a picture drawn onto a recorded
  // page) keeps lines drawn together as one command there too, and each
  // list counts the pixels of the pictures it keeps.
  std::vector<QLineF> lines;
  for (int i = 0; i < 3000; ++i)
    lines.emplace_back(i % 50, i / 50, i % 50 + 3, i / 50 + 5);
  QImage picture(30, 20, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  TDisplayList inner;
  {
    QPainter p(&inner);
    p.setPen(QPen(Qt::black, 0));
    p.drawLines(lines.data(), int(lines.size()));
    p.drawImage(QPointF(5, 5), picture);
  }
  EXPECT_EQ(inner.PicturePixels(), 30 * 20);
  TDisplayList outer;
  {
    QPainter p(&outer);
    p.translate(7, 3);
    inner.Play(p);
    inner.Play(p);
  }
  EXPECT_LT(outer.CommandCount(), 20);
  EXPECT_EQ(outer.PicturePixels(), 2 * 30 * 20);
  // Replayed onto pixels through the outer list, as drawn directly.
  QImage direct(80, 80, QImage::Format_ARGB32_Premultiplied), replayed = direct;
  direct.fill(Qt::white);
  replayed.fill(Qt::white);
  {
    QPainter p(&direct);
    p.translate(7, 3);
    inner.Play(p);
  }
  {
    QPainter p(&replayed);
    outer.Play(p);
  }
  EXPECT_EQ(direct, replayed);
}

TEST(DisplayListTest, BoundsOfDrawingFarOutStayInRange) {
  TDisplayList list;
  {
    QPainter p(&list);
    p.fillRect(QRectF(-1e12, 5, 2e12, 10), Qt::red);
    p.drawLine(QPointF(qQNaN(), 0), QPointF(3, 3));
  }
  const QRect bounds = list.boundingRect();
  EXPECT_LT(bounds.left(), -1000000);
  EXPECT_GT(bounds.right(), 1000000);
  EXPECT_GT(bounds.width(), 0);
  EXPECT_EQ(bounds.top(), 5);
}

TEST(DisplayListTest, NullEmptyAndShared) {
  TDisplayList never;
  EXPECT_TRUE(never.isNull());
  EXPECT_EQ(never.boundingRect(), QPicture().boundingRect());

  // Begun and ended with nothing drawn: not null, no bounds, as a QPicture.
  TDisplayList empty;
  QPicture emptyPicture;
  QPainter(&empty).end();
  QPainter(&emptyPicture).end();
  EXPECT_EQ(empty.isNull(), emptyPicture.isNull());
  EXPECT_EQ(empty.boundingRect(), emptyPicture.boundingRect());

  // A copy keeps the drawing when the original records another one.
  TDisplayList list;
  {
    QPainter p(&list);
    p.fillRect(QRect(1, 2, 10, 20), Qt::red);
  }
  const TDisplayList copy(list);
  {
    QPainter p(&list);
    p.fillRect(QRect(0, 0, 3, 3), Qt::blue);
  }
  EXPECT_EQ(copy.boundingRect(), QRect(1, 2, 10, 20));
  EXPECT_EQ(list.boundingRect(), QRect(0, 0, 3, 3));
  QImage image = GroundAt(96);
  {
    QPainter p(&image);
    copy.Play(p);
  }
  EXPECT_EQ(image.pixelColor(5, 15), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(230, 230, 250));

  // Both kinds of recording device have no pixels of their own.
  EXPECT_TRUE(IsRecordingDevice(&list));
  EXPECT_TRUE(IsRecordingDevice(&emptyPicture));
  EXPECT_FALSE(IsRecordingDevice(&image));
  EXPECT_FALSE(IsRecordingDevice(nullptr));
}

// Text drawn through DrawTextAt on a list records what the painter's own
// drawText records: the same commands, replayed to the same pixels, for
// texts it lays out itself (the same text again included, which comes from
// the kept layout) and for those it leaves to the painter.
TEST(DisplayListTest, DrawTextRecordsAsThePaintersText) {
  const QString texts[] = {
      QStringLiteral("「付箋」　は"),
      QStringLiteral("サポートされて"),
      QStringLiteral("Hello, world"),
      QStringLiteral("ABCあいう123"),
      QStringLiteral("≡ ⟳ ◀"),
      QStringLiteral("第3問　½ + ¼ = ?"),
      QStringLiteral("a\tb\r\nc"),
      QStringLiteral("שלום abc"),
      QString(),
  };
  QFont plain(QStringLiteral("Noto Sans CJK JP"), 7);
  QFont bold(QStringLiteral("Noto Sans CJK JP"));
  bold.setPixelSize(12);
  bold.setBold(true);
  QFont spaced(QStringLiteral("Noto Sans CJK JP"), 9);
  spaced.setItalic(true);
  spaced.setLetterSpacing(QFont::PercentageSpacing, 120);
  QFont underlined(QStringLiteral("Noto Sans CJK JP"), 8);
  underlined.setUnderline(true);
  struct TFont {
    const char *name;
    QFont font;
    qreal turn;
  };
  const TFont fonts[] = {{"7 pt", plain, 0},
                         {"12 px bold", bold, 0},
                         {"spaced italic, turned", spaced, -20},
                         {"underlined", underlined, 0}};
  const auto record = [](TDisplayList &aList, const QFont &aFont, qreal aTurn, const QString &aText,
                         bool aThroughList) {
    QPainter p(&aList);
    for (int i = 0; i < 2; ++i) {
      p.save();
      p.translate(2 + i, 18 + 24 * i);
      p.rotate(aTurn);
      p.setFont(aFont);
      p.setPen(QColor(20, 40, 160));
      if (aThroughList)
        DrawTextAt(p, QPointF(0, 9), aText);
      else
        p.drawText(QPointF(0, 9), aText);
      p.restore();
    }
  };
  for (const TFont &font : fonts)
    for (const QString &text : texts) {
      TDisplayList expected, actual;
      record(expected, font.font, font.turn, text, false);
      record(actual, font.font, font.turn, text, true);
      const QString name = QString::fromLatin1(font.name) + QStringLiteral(": ") + text;
      EXPECT_EQ(actual.CommandCount(), expected.CommandCount()) << name.toStdString();
      EXPECT_EQ(actual.boundingRect(), expected.boundingRect()) << name.toStdString();
      for (const int dpi : {96, 144}) {
        const QImage want = Replayed(dpi, QPointF(0.5, 0), [&](QPainter &p) { expected.Play(p); });
        const QImage got = Replayed(dpi, QPointF(0.5, 0), [&](QPainter &p) { actual.Play(p); });
        if (!text.isEmpty()) ASSERT_NE(want, GroundAt(dpi)) << name.toStdString() << ": it shows";
        EXPECT_EQ(Differences(got, want), 0) << name.toStdString() << " at " << dpi << " dpi";
      }
    }
}

// Shapes far larger than the device (a picture scaled a thousand times):
// what is seen of them is drawn as the whole shape draws it, and the
// geometry handed to the device is cut to what it shows.
struct THugeShapeCase {
  const char *name;
  std::function<void(QPainter &, const QRectF &)> draw;
};

// A circle of the given rectangle (in units a thousandth of a device pixel
// after the recording's scale), as each kind of command.
const std::vector<THugeShapeCase> &HugeShapeCases() {
  static const std::vector<THugeShapeCase> cases = {
      {"ellipse", [](QPainter &p, const QRectF &r) { p.drawEllipse(r); }},
      {"path",
       [](QPainter &p, const QRectF &r) {
         QPainterPath path;
         path.addEllipse(r);
         p.drawPath(path);
       }},
      {"polygon",
       [](QPainter &p, const QRectF &r) {
         QPolygonF polygon;
         for (int i = 0; i < 8192; ++i) {
           const double angle = 2 * M_PI * i / 8192;
           polygon << r.center() + QPointF(r.width() / 2 * std::cos(angle),
                                           r.height() / 2 * std::sin(angle));
         }
         p.drawPolygon(polygon);
       }},
  };
  return cases;
}

constexpr double kHugeScale = 1000;
constexpr double kHugeRadius = 50000; // device pixels
constexpr double kHugePen = 8;        // device pixels

// A red circle with a blue rim of kHugePen, of kHugeRadius about centre
// (device pixels), recorded at a scale of kHugeScale.
TDisplayList HugeCircle(const THugeShapeCase &shape, QPointF centre) {
  TDisplayList list;
  QPainter p(&list);
  p.scale(kHugeScale, kHugeScale);
  p.setPen(QPen(Qt::blue, kHugePen / kHugeScale));
  p.setBrush(Qt::red);
  const double r = kHugeRadius / kHugeScale;
  shape.draw(p, QRectF(centre / kHugeScale - QPointF(r, r), QSizeF(2 * r, 2 * r)));
  return list;
}

TEST(DisplayListTest, HugeShapesDrawWhatIsSeenOfThemAndHandOnlyThat) {
  // The circle's edge crosses the image; the image lies within the circle;
  // the image lies beside the circle, within its bounds.
  const QPointF centres[] = {{100 - kHugeRadius, 45}, {60, 45}, {-35400, -35400}};
  for (const THugeShapeCase &shape : HugeShapeCases())
    for (const QPointF centre : centres) {
      SCOPED_TRACE(std::string(shape.name) + " about " + std::to_string(centre.x()));
      const TDisplayList list = HugeCircle(shape, centre);
      QImage image(120, 90, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::white);
      {
        QPainter p(&image);
        list.Play(p);
      }
      // Every pixel more than a pixel and a half from an edge is the
      // fill's, the rim's or the ground's.
      int wrong = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const double d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) - kHugeRadius;
          const QRgb pixel = image.pixel(x, y);
          if (d < -kHugePen / 2 - 1.5)
            wrong += pixel != qRgb(255, 0, 0);
          else if (std::abs(d) < kHugePen / 2 - 1.5)
            wrong += pixel != qRgb(0, 0, 255);
          else if (d > kHugePen / 2 + 1.5)
            wrong += pixel != qRgb(255, 255, 255);
        }
      EXPECT_EQ(wrong, 0);
      // Handed to a device, the geometry reaches no further than the pen's
      // reach past what it shows, in a few points.
      test::TDrawnGeometry counter(QSize(120, 90));
      {
        QPainter p(&counter);
        list.Play(p);
      }
      EXPECT_TRUE(counter.drawn.isNull() || QRectF(-50, -50, 220, 190).contains(counter.drawn))
          << counter.drawn.width();
      EXPECT_LE(counter.points, 1000);
    }
}

// The outline of a circle thousands of kilometres of pixels across, cut to
// what is seen, covers what the circle does there, in a few points: far
// from the seen part its lines skip many steps of the fine grid near it.
TEST(DisplayListTest, HugeEllipseOutlineIsFineOnlyNearWhatIsSeen) {
  const QRectF seen(0, 0, 120, 90);
  struct Case {
    const char *name;
    double radius;
    double centreX;
  };
  const Case cases[] = {
      {"edge across", 5e7, 100 - 5e7},
      {"edge just right of it", 5e7, 125 - 5e7},
      {"edge just left of it", 5e7, -5 - 5e7},
      {"edge across, a finest grid too coarse", 1e12, 100 - 1e12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QPointF centre(c.centreX, 45);
    const QPointF corner(c.radius, c.radius);
    const QPolygonF outline = EllipseOutline(QRectF(centre - corner, centre + corner), seen);
    EXPECT_LE(outline.size(), 1000);
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::red);
      p.drawPolygon(ClipPolygon(outline, seen));
    }
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const double d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) - c.radius;
        if (d < -1.5)
          wrong += image.pixel(x, y) != qRgb(255, 0, 0);
        else if (d > 1.5)
          wrong += image.pixel(x, y) != qRgb(255, 255, 255);
      }
    EXPECT_EQ(wrong, 0);
  }
}

} // namespace
} // namespace lumora
