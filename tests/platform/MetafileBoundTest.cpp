// The work an EMF picture's records may cause is bounded: a small file whose
// curves reach millions of pixels out draws at once, drawing only what fits
// the bound, while ordinary pictures draw the same pixels as ever.
#include <QFile>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "support/EmfWriter.h"
#include "support/GraphicStreams.h"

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
// outlined: outlining it took a frame's time at page size.
TEST(MetafileBoundTest, FarReachingCurvesDrawWithinTheBound) {
  struct Case {
    const char *file;
    std::vector<QPoint> drawn;
    std::vector<QPoint> empty;
    int covering;
  };
  const Case cases[] = {
      {"far_curves.emf", {{0, 0}, {12, 12}, {23, 23}, {0, 23}, {23, 0}}, {}, 1},
      {"far_fill.emf", {{12, 12}, {22, 1}, {23, 23}, {0, 0}}, {{1, 22}}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const QByteArray bytes = FileBytes(QString::fromLatin1(c.file));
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

} // namespace
} // namespace lumora
