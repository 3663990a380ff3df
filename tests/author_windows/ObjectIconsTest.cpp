// The icons of the palette's object classes: the program's picture when
// the class names one it has, else our drawing of the kind, else a tile
// with the caption; never an empty picture.
#include <QSet>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include "author_windows/ObjectIcons.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"

namespace lumora::test {
namespace {

QImage ImageOf(const TPicture &aPicture) {
  const auto *bitmap = dynamic_cast<const TBitmap *>(aPicture.Graphic());
  return bitmap ? bitmap->Image().convertToFormat(QImage::Format_RGB32) : QImage();
}

int Colours(const QImage &aImage) {
  QSet<QRgb> colours;
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x)
      colours.insert(aImage.pixel(x, y));
  return int(colours.size());
}

// Dark pixels (the caption's ink) in the rows aTop .. aBottom - 1.
int Ink(const QImage &aImage, int aTop, int aBottom) {
  int ink = 0;
  for (int y = aTop; y < aBottom; ++y)
    for (int x = 0; x < aImage.width(); ++x)
      if (qGray(aImage.pixel(x, y)) < 80) ++ink;
  return ink;
}

TEST(ObjectIcons, EachKindGetsItsOwnPictureItsDrawingOrItsCaption) {
  struct Case {
    const char *kind;
    const char *file;
    const char *caption;
    enum { Resource, Drawing, Caption } source;
    const char *tileText; // the caption tile expected, for Caption
  } const cases[] = {
      // A picture the program has wins (the palette bitmap, 64 x 64).
      {"定規", "ZPAL256.bmp", "定規", Case::Resource, nullptr},
      {"定規", "tool_ruler.bmp", "定規", Case::Drawing, nullptr},
      {"分度器", "tool_graduat.jpg", "分度器", Case::Drawing, nullptr},
      {"文字編集", "func_memo.jpg", "文字ﾎﾞｯｸｽ", Case::Drawing, nullptr},
      {"メモ", "", "メモ", Case::Drawing, nullptr},
      {"トレース", "Trace.bmp", "軌 跡", Case::Drawing, nullptr},
      // The two set squares share their caption; their drawings tell them
      // apart (below).
      {"三角定規60", "tool_setsqu.jpg", "三角定規", Case::Drawing, nullptr},
      {"三角定規45", "tool_setsqu2.jpg", "三角定規", Case::Drawing, nullptr},
      {"伝達", "CONDUCTOR.BMP", "伝 達", Case::Caption, "伝 達"},
      {"テスト", "picture.xyz", "", Case::Caption, "テスト"},
      {"", "", "", Case::Caption, "?"},
  };
  for (const Case &c : cases) {
    TPicture picture;
    LoadObjectIcon(picture, QString::fromUtf8(c.kind), QString::fromUtf8(c.file),
                   QString::fromUtf8(c.caption));
    ASSERT_NE(picture.Graphic(), nullptr) << c.kind;
    EXPECT_FALSE(picture.Graphic()->Empty()) << c.kind;
    const QImage image = ImageOf(picture);
    switch (c.source) {
    case Case::Resource:
      EXPECT_EQ(image.size(), QSize(64, 64)) << c.file;
      break;
    case Case::Drawing:
      EXPECT_EQ(image.size(), QSize(kObjectIconSize, kObjectIconSize)) << c.kind;
      EXPECT_GE(Colours(image), 4) << c.kind;
      EXPECT_NE(image,
                CaptionTile(QString::fromUtf8(c.caption)).convertToFormat(QImage::Format_RGB32))
          << c.kind;
      break;
    case Case::Caption:
      EXPECT_EQ(image,
                CaptionTile(QString::fromUtf8(c.tileText)).convertToFormat(QImage::Format_RGB32))
          << c.kind;
      break;
    }
  }
}

TEST(ObjectIcons, TheTwoSetSquaresShowDifferentPictures) {
  TPicture sixty, fortyFive;
  LoadObjectIcon(sixty, QStringLiteral("三角定規60"), QStringLiteral("tool_setsqu.jpg"),
                 QStringLiteral("三角定規"));
  LoadObjectIcon(fortyFive, QStringLiteral("三角定規45"), QStringLiteral("tool_setsqu2.jpg"),
                 QStringLiteral("三角定規"));
  EXPECT_NE(ImageOf(sixty), ImageOf(fortyFive));
}

TEST(ObjectIcons, EveryDrawingOfAKindIsAValidPicture) {
  for (const char *kind : {"定規", "分度器", "文字編集", "Sys文字編集", "メモ", "トレース",
                           "三角定規60", "三角定規45"}) {
    const QString file = ObjectIconFile(QString::fromUtf8(kind));
    ASSERT_FALSE(file.isEmpty()) << kind;
    EXPECT_TRUE(QSvgRenderer(file).isValid()) << file.toStdString();
  }
  EXPECT_TRUE(ObjectIconFile(QStringLiteral("はさみ")).isEmpty());
}

TEST(ObjectIcons, CaptionTilesShowTheWholeCaptionInOneOrTwoLines) {
  struct Case {
    const char *caption;
    bool twoLines;
  } const cases[] = {
      {"円", false},
      {"位取表(兆)", true},
      {"文字ﾎﾞｯｸｽ", true},
      {"Nullアクション", true},
      {"とても長い名前の教具です", true},
  };
  for (const Case &c : cases) {
    const QImage tile =
        CaptionTile(QString::fromUtf8(c.caption)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(tile.size(), QSize(kObjectIconSize, kObjectIconSize));
    // Ink in the upper and the lower half for two lines; a single line
    // stands in the middle.
    const int top = Ink(tile, 3, 17), middle = Ink(tile, 17, 24), bottom = Ink(tile, 24, 38);
    EXPECT_GT(top + middle + bottom, 10) << c.caption;
    if (c.twoLines) {
      EXPECT_GT(top, 5) << c.caption;
      EXPECT_GT(bottom, 5) << c.caption;
    } else {
      EXPECT_GT(middle, 5) << c.caption;
    }
    // Nothing is drawn over the tile's rim: the text stays inside.
    EXPECT_EQ(Ink(tile, 0, 2), 0) << c.caption;
    EXPECT_EQ(Ink(tile, kObjectIconSize - 2, kObjectIconSize), 0) << c.caption;
  }
  // Neighbouring classes differ by their tiles' colours.
  EXPECT_NE(CaptionTile(QStringLiteral("はさみ")).pixel(20, 4),
            CaptionTile(QStringLiteral("トレー")).pixel(20, 4));
}

} // namespace
} // namespace lumora::test
