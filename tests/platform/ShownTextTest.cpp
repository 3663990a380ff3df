// What a teacher reads of a failure: the English texts that damaged or
// missing data raise are told in Japanese, with the file they name kept.
#include <gtest/gtest.h>

#include "platform/ui/MessageBox.h"

namespace lumora::test {
namespace {

TEST(ShownTextTest, DamagedDataIsToldInJapanese) {
  const struct {
    const char16_t *raised;
    const char16_t *shown;
  } cases[] = {
      {u"Can't Open File(花(2).png)", u"「花(2).png」を開けませんでした。"},
      {u"Cannot open file \"/home/a/本.lmb\". No such file or directory",
       u"「/home/a/本.lmb」を開けませんでした。"},
      {u"Cannot create file \"/tmp/x\". Permission denied", u"「/tmp/x」を作れませんでした。"},
      {u"No Graphic File(a.bmp)", u"「a.bmp」は絵として読めませんでした。"},
      {u"Can't Create Image(emf)", u"「emf」の絵を作れませんでした。"},
      {u"Can't Create Image", u"絵を作れませんでした。"},
      {u"Resource STAMP7 not found", u"「STAMP7」が見つかりませんでした。"},
      // After the program's own sentence, on the same line or the next.
      {u"<本.lmb>は読み込めません。Illegal Table Size",
       u"<本.lmb>は読み込めません。データが正しくありません。"},
      {u"「花」を描けませんでした。\nCan't Create Image(花.png)",
       u"「花」を描けませんでした。\n「花.png」の絵を作れませんでした。"},
      {u"A polygon of 1 points", u"データが正しくありません。"},
      {u"Stream read error", u"データが正しくありません。"},
      // Japanese texts, and names that merely look alike, stay as they are.
      {u"ファイルへ書けません", u"ファイルへ書けません"},
      {u"「Illegal」を開けませんでした。", u"「Illegal」を開けませんでした。"},
      // A name that holds such a text is told as it stands.
      {u"Can't Open File(Illegal Move.lmm)", u"「Illegal Move.lmm」を開けませんでした。"},
      {u"No Graphic File(Stream read error.bmp)",
       u"「Stream read error.bmp」は絵として読めませんでした。"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ShownText(QString::fromUtf16(c.raised)), QString::fromUtf16(c.shown))
        << QString::fromUtf16(c.raised).toStdString();
}

} // namespace
} // namespace lumora::test
