// The work an EMF picture's records may cause is bounded: a small file whose
// curves reach millions of pixels out draws at once, drawing only what fits
// the bound, while ordinary pictures draw the same pixels as ever.
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "support/EmfWriter.h"
#include "support/GraphicStreams.h"
#include "tests/platform/DrawnGeometry.h"

namespace lumora {
namespace {

// Filled shapes, an ellipse (drawn as curves), a wide line and text.
QByteArray OrdinaryEmf() {
  return EmfWriter(40, 30)
      .FillRect(QRect(0, 0, 20, 30), clRed)
      .FillEllipse(QRect(8, 4, 28, 22), clGreen)
      .Line(QPoint(2, 28), QPoint(38, 3), clBlue, 3)
      .Text(QPoint(1, 8), QStringLiteral("A2あ"), clBlack)
      .Bytes();
}

// The picture drawn into the rectangles of one bitmap: shrunk, stretched and
// mirrored.
QImage DrawnAtSizes(const QByteArray &bytes) {
  TSafetyMetafile meta;
  test::LoadGraphic(meta, bytes);
  TBitmap bmp(200, 90);
  bmp.Canvas().Brush().SetColor(clWhite);
  bmp.Canvas().FillRect(Rect(0, 0, 200, 90));
  bmp.Canvas().StretchDraw(Rect(0, 0, 24, 24), meta);
  bmp.Canvas().StretchDraw(Rect(30, 0, 110, 60), meta);
  bmp.Canvas().StretchDraw(Rect(200, 90, 120, 30), meta);
  return bmp.Image().convertToFormat(QImage::Format_RGB32);
}

QByteArray FileBytes(const QString &name) {
  QFile file(QStringLiteral(LUMORA_FIXTURES "/pictures/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file as made for a reference device with aFactor times the pixels
// across and down in the same millimetres: the same picture, its frame
// aFactor times as many device units.
QByteArray OnFinerDevice(QByteArray bytes, int aFactor) {
  for (const int at : {72, 76}) {
    const auto pixels = qFromLittleEndian<qint32>(bytes.constData() + at);
    qToLittleEndian<qint32>(pixels * aFactor, bytes.data() + at);
  }
  return bytes;
}

TEST(MetafileBoundTest, OrdinaryPictureDrawsAsBefore) {
  // The reference was drawn before paths were bounded.
  const QImage before(QStringLiteral(LUMORA_FIXTURES "/pictures/ordinary_emf_drawn.png"));
  ASSERT_FALSE(before.isNull());
  const QByteArray bytes = OrdinaryEmf();
  EXPECT_EQ(DrawnAtSizes(bytes), before.convertToFormat(QImage::Format_RGB32));
  TSafetyMetafile meta;
  test::LoadGraphic(meta, bytes);
  EXPECT_EQ(meta.Bounding().paths, 0);
}

// Two files of about 530 bytes: a world transform scaling by hundreds of
// thousands, then 26 curves through points a few units apart, so that they
// reach millions of pixels out; drawn as the records say, flattening them
// took seconds. One is stroked with a one-unit pen (wider than the whole
// picture), the other filled: a band between two diagonal lines across the
// picture that leaves its bottom-left corner empty. A pen that wide covers
// the whole area around the frame, which is then filled rather than
// outlined: outlining it took a frame's time at page size. On a reference
// device of a thousand times the pixels the frame is tens of thousands of
// units wide, and the bounded pen as wide as that too: it still covers.
TEST(MetafileBoundTest, FarReachingCurvesDrawWithinTheBound) {
  struct Case {
    const char *file;
    int finer;
    std::vector<QPoint> drawn;
    std::vector<QPoint> empty;
    int covering;
  };
  const Case cases[] = {
      {"far_curves.emf", 1, {{0, 0}, {12, 12}, {23, 23}, {0, 23}, {23, 0}}, {}, 1},
      {"far_curves.emf", 1000, {{0, 0}, {12, 12}, {23, 23}, {0, 23}, {23, 0}}, {}, 1},
      {"far_fill.emf", 1, {{12, 12}, {22, 1}, {23, 23}, {0, 0}}, {{1, 22}}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " x" << c.finer);
    const QByteArray bytes = OnFinerDevice(FileBytes(QString::fromLatin1(c.file)), c.finer);
    ASSERT_FALSE(bytes.isEmpty());
    TSafetyMetafile meta;
    test::LoadGraphic(meta, bytes);
    TBitmap bmp(24, 24);
    bmp.Canvas().Brush().SetColor(clWhite);
    bmp.Canvas().FillRect(Rect(0, 0, 24, 24));
    bmp.Canvas().StretchDraw(Rect(0, 0, 24, 24), meta);
    const TMetafile::EmfBounding bounding = meta.Bounding();
    EXPECT_EQ(bounding.paths, 1);
    EXPECT_EQ(bounding.covering, c.covering);
    EXPECT_GT(bounding.points, 0);
    EXPECT_LE(bounding.points, TMetafile::kMaxBoundedPoints);
    // What fits the bound is drawn.
    for (const QPoint at : c.drawn)
      EXPECT_NE(bmp.Pixel(at.x(), at.y()), clWhite) << at.x() << ", " << at.y();
    for (const QPoint at : c.empty)
      EXPECT_EQ(bmp.Pixel(at.x(), at.y()), clWhite) << at.x() << ", " << at.y();
  }
}

// Whatever a file's header and records ask for, what a vector target (a
// printer, a recording) is handed to draw stays near the rectangle drawn
// into: no path far outside it, no pen many times wider than it, no more
// dashes than a screen could show. In the stretched files the reference
// device has millions of times more pixels to the millimetre down than
// across, so that a pen one unit wide was hundreds of thousands of pixels
// high on the picture: one file's stroked curves were outlined with it, the
// other's dashed ellipse laid a quarter of a million dashes.
TEST(MetafileBoundTest, DrawingHandedOnStaysNearTheTarget) {
  constexpr int kSide = 24;
  const QRectF near(-8 * kSide, -8 * kSide, 17 * kSide, 17 * kSide);
  for (const char *file :
       {"far_curves.emf", "far_fill.emf", "stretched_dashes.emf", "stretched_curves.emf"}) {
    SCOPED_TRACE(file);
    const QByteArray bytes = FileBytes(QString::fromLatin1(file));
    ASSERT_FALSE(bytes.isEmpty());
    TSafetyMetafile meta;
    test::LoadGraphic(meta, bytes);
    test::TDrawnGeometry device(QSize(kSide, kSide));
    {
      TCanvas canvas(&device);
      canvas.StretchDraw(Rect(0, 0, kSide, kSide), meta);
    }
    EXPECT_FALSE(device.drawn.isNull());
    EXPECT_TRUE(near.contains(device.drawn))
        << device.drawn.x() << ", " << device.drawn.y() << " " << device.drawn.width() << " x "
        << device.drawn.height();
    EXPECT_LE(device.widestPen, 8 * kSide);
    EXPECT_LE(device.mostDashes, 10000);
  }
}

} // namespace
} // namespace lumora
