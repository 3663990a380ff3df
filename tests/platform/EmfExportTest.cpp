// Enhanced metafiles written by the program: the picture drawn back where it
// was, the header's creator and description texts read back, and headers
// that do not hold those texts soundly refused.
#include <QImage>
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
  EXPECT_EQ(bmp.Pixel(5, 15), clWhite);
  EXPECT_EQ(bmp.Pixel(45, 15), clWhite);

  QString creator, description;
  ASSERT_TRUE(ReadEmfDescription(bytes, creator, description));
  EXPECT_EQ(creator, QStringLiteral("山田"));
  EXPECT_EQ(description, QStringLiteral("部品;pass;2024/01/02"));
}

TEST(EmfExportTest, EmptyTextsAndEmptySizes) {
  QString creator = QStringLiteral("x"), description = QStringLiteral("y");
  const QByteArray bytes = EmfFromRecording(RedSquare(), QSize(40, 30), {}, {});
  ReadEmfDescription(bytes, creator, description);
  EXPECT_TRUE(creator.isEmpty());
  EXPECT_TRUE(description.isEmpty());
  EXPECT_THROW(EmfFromRecording(RedSquare(), QSize(0, 30), {}, {}), Exception);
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
