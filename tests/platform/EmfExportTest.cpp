// Enhanced metafiles written by the program: the picture drawn back where it
// was and as it was, enlarged too, over what was under it; the header's
// creator and description texts read back, and headers that do not hold
// those texts soundly refused.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/EmfWriter.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"

namespace lumora {
namespace {

TMetafile Loaded(const QByteArray &aBytes) {
  TMetafile meta;
  TMemoryStream stream;
  stream.SetBytes(aBytes);
  stream.SetPosition(0);
  meta.LoadFromStream(stream);
  return meta;
}

// A 60 x 30 recording: a red square at (10, 5)-(30, 25) on nothing.
TMetafile RedSquare() {
  TMetafile meta;
  {
    TMetafileCanvas canvas(meta);
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(10, 5, 30, 25));
  }
  return meta;
}

TEST(EmfExportTest, RecordingIsDrawnBackAtItsSizeWithItsTexts) {
  const QByteArray bytes = EmfFromRecording(RedSquare(), QSize(60, 30), QStringLiteral("山田"),
                                            QStringLiteral("部品;pass;2024/01/02"));
  TMetafile back = Loaded(bytes);
  EXPECT_EQ(back.Width(), 60);
  EXPECT_EQ(back.Height(), 30);
  TBitmap bmp(60, 30);
  bmp.Canvas().Brush().SetColor(clLime);
  bmp.Canvas().FillRect(Rect(0, 0, 60, 30));
  back.Draw(bmp.Canvas(), Rect(0, 0, 60, 30));
  EXPECT_EQ(bmp.Pixel(20, 15), clRed);
  EXPECT_EQ(bmp.Pixel(11, 6), clRed);
  // Where the drawing draws nothing, what was under it stays.
  EXPECT_EQ(bmp.Pixel(5, 15), clLime);
  EXPECT_EQ(bmp.Pixel(45, 15), clLime);

  QString creator, description;
  ASSERT_TRUE(ReadEmfDescription(bytes, creator, description));
  EXPECT_EQ(creator, QStringLiteral("山田"));
  EXPECT_EQ(description, QStringLiteral("部品;pass;2024/01/02"));
}

// The types of a file's records in order, the header first; empty when the
// chain of sizes does not reach the end record exactly at the file's end.
std::vector<uint32_t> RecordTypes(const QByteArray &aBytes) {
  std::vector<uint32_t> types;
  qsizetype at = 0;
  while (at + 8 <= aBytes.size()) {
    const uint32_t type = qFromLittleEndian<uint32_t>(aBytes.constData() + at);
    const uint32_t size = qFromLittleEndian<uint32_t>(aBytes.constData() + at + 4);
    if (size < 8 || size % 4 != 0 || size > aBytes.size() - at) return {};
    types.push_back(type);
    at += size;
    if (type == 14) return at == aBytes.size() ? types : std::vector<uint32_t>{};
  }
  return {};
}

constexpr int kZoom = 4;
const QRgb kUnder = qRgb(0, 200, 255);

// A picture drawn at kZoom times its size over the colour kUnder: an EMF
// picture mapped onto the enlarged frame, a recording replayed enlarged.
QImage Enlarged(const TMetafile &aPicture, QSize aSize) {
  QImage image(aSize * kZoom, QImage::Format_ARGB32_Premultiplied);
  image.fill(kUnder);
  {
    TCanvas canvas(&image);
    if (aPicture.HasEmfData()) {
      aPicture.Draw(canvas, Bounds(0, 0, aSize.width() * kZoom, aSize.height() * kZoom));
    } else {
      canvas.Painter().scale(kZoom, kZoom);
      aPicture.Play(canvas, Point(0, 0));
    }
  }
  return image;
}

// Compares the exported picture with the recording, both enlarged: where
// the recording leaves a pixel's whole neighbourhood untouched, the export
// must too (its ground is clear), and where it paints a neighbourhood of one
// colour, the export must paint that colour (fills, pens, turns and clips
// come through). Edges are left to either: the picture is drawn with hard
// edges. Answers the share of painted pixels the export paints otherwise.
double Mismatch(const QImage &aDirect, const QImage &aExported, int &aGroundChanged) {
  aGroundChanged = 0;
  int painted = 0, wrong = 0;
  const auto even = [&aDirect](int x, int y) {
    const QRgb c = aDirect.pixel(x, y);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (aDirect.pixel(x + dx, y + dy) != c) return false;
    return true;
  };
  for (int y = 2; y + 2 < aDirect.height(); ++y)
    for (int x = 2; x + 2 < aDirect.width(); ++x) {
      if (!even(x, y)) continue;
      const QRgb want = aDirect.pixel(x, y);
      const QRgb got = aExported.pixel(x, y);
      if (want == kUnder) {
        if (got != kUnder) ++aGroundChanged;
        continue;
      }
      ++painted;
      const int off = std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                      std::abs(qBlue(want) - qBlue(got));
      if (off > 24) ++wrong;
    }
  return painted == 0 ? 1.0 : double(wrong) / painted;
}

TEST(EmfExportTest, AnEnlargedExportDrawsAsTheDrawingOverWhatIsUnderIt) {
  const QSize size(80, 60);
  const struct {
    const char *name;
    std::function<void(QPainter &)> draw;
    double mismatch; // the share of painted pixels that may differ
  } cases[] = {
      {"filled rectangle in a wide pen",
       [](QPainter &p) {
         p.setPen(QPen(QColor(200, 0, 0), 4));
         p.setBrush(QColor(255, 230, 0));
         p.drawRect(QRectF(10, 8, 50, 30));
       },
       0.01},
      {"turned square",
       [](QPainter &p) {
         p.translate(40, 30);
         p.rotate(30);
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(0, 90, 0));
         p.drawRect(QRectF(-15, -15, 30, 30));
       },
       0.01},
      {"ellipse and a thin line",
       [](QPainter &p) {
         p.setPen(QPen(Qt::black, 1));
         p.setBrush(QColor(120, 0, 160));
         p.drawEllipse(QRectF(5, 5, 40, 25));
         p.drawLine(QPointF(50, 5), QPointF(75, 55));
       },
       0.01},
      {"open curve and polyline",
       [](QPainter &p) {
         QPainterPath curve(QPointF(5, 50));
         curve.cubicTo(QPointF(20, 0), QPointF(50, 0), QPointF(70, 50));
         p.setPen(QPen(QColor(0, 0, 180), 3, Qt::SolidLine, Qt::FlatCap));
         p.setBrush(Qt::NoBrush);
         p.drawPath(curve);
         const QPointF zig[] = {{10, 55}, {30, 40}, {50, 55}};
         p.drawPolyline(zig, 3);
       },
       0.01},
      {"star filled alternately",
       [](QPainter &p) {
         QPolygonF star;
         for (int k = 0; k < 5; ++k) {
           const double a = -M_PI / 2 + k * 4 * M_PI / 5;
           star << QPointF(40 + 28 * std::cos(a), 30 + 28 * std::sin(a));
         }
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(160, 80, 0));
         p.drawPolygon(star, Qt::OddEvenFill);
       },
       0.01},
      {"fill cut by a clip",
       [](QPainter &p) {
         p.setClipRect(QRect(20, 10, 30, 30));
         p.setPen(QPen(QColor(90, 90, 90), 6));
         p.setBrush(QColor(255, 0, 120));
         p.drawEllipse(QRectF(5, 5, 60, 50));
       },
       0.01},
      {"image with a clear half",
       [](QPainter &p) {
         QImage image(20, 10, QImage::Format_ARGB32);
         image.fill(Qt::transparent);
         for (int y = 0; y < 10; ++y)
           for (int x = 0; x < 10; ++x)
             image.setPixel(x, y, qRgb(250, 120, 0));
         p.drawImage(QRectF(20, 20, 40, 20), image);
       },
       0.01},
      {"text",
       [](QPainter &p) {
         QFont font = p.font();
         font.setPixelSize(30);
         font.setBold(true);
         p.setFont(font);
         p.setPen(QColor(0, 0, 140));
         p.drawText(QPointF(6, 45), QStringLiteral("Ab部品"));
       },
       0.05},
  };
  for (const auto &c : cases) {
    TMetafile drawing;
    {
      TMetafileCanvas canvas(drawing);
      QPainter &p = canvas.Painter();
      p.save();
      c.draw(p);
      p.restore();
    }
    const QByteArray bytes = EmfFromRecording(drawing, size, {}, {});
    const TMetafile back = Loaded(bytes);
    const QImage direct = Enlarged(drawing, size);
    const QImage exported = Enlarged(back, size);
    int groundChanged = 0;
    EXPECT_LE(Mismatch(direct, exported, groundChanged), c.mismatch) << c.name;
    EXPECT_EQ(groundChanged, 0) << c.name;
  }
}

TEST(EmfExportTest, EdgesStaySharpWhenEnlarged) {
  // A red band from x = 20 to 40 over nothing: enlarged, each row goes
  // from the ground to red at once, at the edge the drawing has.
  TMetafile drawing;
  {
    TMetafileCanvas canvas(drawing);
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(20, 0, 40, 30));
  }
  const QSize size(60, 30);
  const QImage exported = Enlarged(Loaded(EmfFromRecording(drawing, size, {}, {})), size);
  const QImage direct = Enlarged(drawing, size);
  for (const int y : {2, 60, 117}) {
    int between = 0;
    for (int x = 0; x < exported.width(); ++x) {
      const QRgb c = exported.pixel(x, y);
      if (c != kUnder && c != qRgb(255, 0, 0)) ++between;
    }
    EXPECT_EQ(between, 0) << y;
    for (const int x : {20 * kZoom - 1, 20 * kZoom, 40 * kZoom - 1, 40 * kZoom})
      EXPECT_EQ(exported.pixel(x, y), direct.pixel(x, y)) << x << "," << y;
  }
}

TEST(EmfExportTest, OnlyDrawnImagesBecomeBitmapsAndTheyKeepTheirClearPixels) {
  const auto bitmaps = [](const QByteArray &aBytes) {
    const std::vector<uint32_t> types = RecordTypes(aBytes);
    EXPECT_FALSE(types.empty());
    return std::count(types.begin(), types.end(), 81u);
  };
  EXPECT_EQ(bitmaps(EmfFromRecording(RedSquare(), QSize(60, 30), {}, {})), 0);

  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  image.setPixel(1, 1, qRgb(0, 0, 255));
  TMetafile drawing;
  {
    TMetafileCanvas canvas(drawing);
    canvas.Painter().drawImage(QRectF(10, 10, 40, 40), image);
  }
  const QByteArray bytes = EmfFromRecording(drawing, QSize(60, 60), {}, {});
  EXPECT_EQ(bitmaps(bytes), 1);
  TBitmap bmp(60, 60);
  bmp.Canvas().Brush().SetColor(clLime);
  bmp.Canvas().FillRect(Rect(0, 0, 60, 60));
  Loaded(bytes).Draw(bmp.Canvas(), Rect(0, 0, 60, 60));
  EXPECT_EQ(bmp.Pixel(25, 25), clBlue);
  EXPECT_EQ(bmp.Pixel(15, 15), clLime); // a clear pixel of the image
  EXPECT_EQ(bmp.Pixel(45, 45), clLime);
}

TEST(EmfExportTest, EmptyTextsAndEmptySizes) {
  QString creator = QStringLiteral("x"), description = QStringLiteral("y");
  const QByteArray bytes = EmfFromRecording(RedSquare(), QSize(40, 30), {}, {});
  ReadEmfDescription(bytes, creator, description);
  EXPECT_TRUE(creator.isEmpty());
  EXPECT_TRUE(description.isEmpty());
  EXPECT_THROW(EmfFromRecording(RedSquare(), QSize(0, 30), {}, {}), Exception);
  // A drawing with nothing in it is a sound file of its size.
  const QByteArray empty = EmfFromRecording(TMetafile(), QSize(1, 1), {}, {});
  EXPECT_FALSE(RecordTypes(empty).empty());
  EXPECT_EQ(Loaded(empty).Width(), 1);
}

TEST(EmfExportTest, DescriptionOutsideTheHeaderIsRefused) {
  const QByteArray good =
      EmfFromRecording(RedSquare(), QSize(40, 30), QStringLiteral("a"), QStringLiteral("b;c;d"));
  const auto withU32 = [&good](int aAt, uint32_t aValue) {
    QByteArray bytes = good;
    for (int i = 0; i < 4; ++i)
      bytes[aAt + i] = char((aValue >> (8 * i)) & 0xff);
    return bytes;
  };
  const struct {
    const char *name;
    QByteArray bytes;
  } cases[] = {
      {"too short", good.left(60)},
      {"not a header", withU32(0, 2)},
      {"count past the header", withU32(60, 0x7fffffff)},
      {"offset past the file", withU32(64, 0xfffffff0)},
      {"offset inside the fixed fields", withU32(64, 8)},
  };
  for (const auto &c : cases) {
    QString creator = QStringLiteral("x"), description = QStringLiteral("y");
    EXPECT_FALSE(ReadEmfDescription(c.bytes, creator, description)) << c.name;
    EXPECT_TRUE(creator.isEmpty() && description.isEmpty()) << c.name;
  }
}

} // namespace
} // namespace lumora
