// System colours, the colours named in settings files, and the font families
// that stand in for the documents' faces.
#include <QFontDatabase>
#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace lumora {
namespace {

// System colours are looked up in a fixed table, so the results do not depend on the desktop's
// theme. Plain RGB values and clNone pass through unchanged.
TEST(ColorTest, SystemColoursResolveToFixedValues) {
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
  EXPECT_EQ(ColorToRGB(clHighlight), RGB(0, 120, 215));
  EXPECT_EQ(ColorToRGB(clSystemColor | 200), clBlack); // unknown index
  EXPECT_EQ(ColorToRGB(RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clNone), clNone);

  EXPECT_EQ(ToQColor(RGB(10, 20, 30)), QColor(10, 20, 30));
  EXPECT_EQ(ToQColor(clBtnShadow), QColor(160, 160, 160));
  // clNone turns into full transparency, but alpha does not survive the way back: the 7 in the
  // next line is dropped.
  EXPECT_EQ(ToQColor(clNone).alpha(), 0);
  EXPECT_EQ(FromQColor(QColor(10, 20, 30, 7)), RGB(10, 20, 30));
}

// Numbers hold red in the lowest byte, so $FF0000 is blue. They are read as 32-bit words, signed
// or not: -16777211 and $FF000005 are the same bits, and 4294967295 becomes -1. A text that fails
// gives nullopt, which stays distinct from black, whose value is 0.
TEST(ColorTest, SettingsTextsNameColoursByNameOrNumber) {
  const struct {
    const char *text;
    std::optional<TColor> color;
  } cases[] = {
      {"clBlack", clBlack},
      {"clwhite", clWhite},
      {"CLRED", clRed},
      {" clNavy ", clNavy},
      {"clBtnFace", clBtnFace},
      {"clNone", clNone},
      {"$FF0000", clBlue},
      {"$00ff00", clLime},
      {"0xFF", 255},
      {"0XFF", 255},
      {"255", 255},
      {"-16777211", clWindow},
      {"$FF000005", clWindow},
      {"4294967295", TColor(-1)},
      {"4294967296", std::nullopt}, // more than a 32-bit word
      {"bogus", std::nullopt},
      {"#FF0000", std::nullopt},
      {"$", std::nullopt},
      {"", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(StringToColor(QString::fromUtf8(c.text)), c.color) << '"' << c.text << '"';
}

// Case and a leading @, which marks a face for vertical writing, make no difference. Unknown and
// empty names fall back to the sans family.
TEST(FontFamilyTest, DocumentFacesMapToNotoCjk) {
  const QString sans = QStringLiteral("Noto Sans CJK JP");
  const QString serif = QStringLiteral("Noto Serif CJK JP");
  const QString mono = QStringLiteral("Noto Sans Mono CJK JP");
  const struct {
    const char *face;
    QString family;
  } cases[] = {
      {"ＭＳ ゴシック", mono},
      {"ＭＳ Ｐゴシック", sans},
      {"MS UI Gothic", sans},
      {"MS Gothic", mono},
      {"ms gothic", mono},
      {"@ＭＳ ゴシック", mono},
      {"ＭＳ 明朝", serif},
      {"ＭＳ Ｐ明朝", serif},
      {"MS Sans Serif", sans},
      {"ms lumora2.0", sans},
      {"No Such Face 123", sans},
      {"@ＭＳ 明朝", serif},
      {"", sans},
  };
  for (const auto &k : cases)
    EXPECT_EQ(FontFamilyFor(QString::fromUtf8(k.face)), k.family) << k.face;

  // An installed family other than the stand-ins stays.
  for (const QString &family : QFontDatabase::families()) {
    if (family.startsWith(QStringLiteral("Noto Sans CJK")) ||
        family.startsWith(QStringLiteral("Noto Sans Mono CJK")) ||
        family.startsWith(QStringLiteral("Noto Serif CJK")))
      continue;
    EXPECT_EQ(FontFamilyFor(family), family);
    // One such family is enough; where none is installed, the loop checks nothing.
    break;
  }
}

TEST(FontFamilyTest, LogicalFontsBecomeQtFonts) {
  TFont font;
  font.SetName(QStringLiteral("ＭＳ 明朝"));
  // A negative height means the character height in pixels, so -18 gives a pixel size of 18.
  font.SetHeight(-18);
  font.SetStyle(fsBold | fsItalic | fsUnderline);
  const QFont q = MakeQFont(LogFontOf(font));
  EXPECT_EQ(q.family(), QStringLiteral("Noto Serif CJK JP"));
  EXPECT_EQ(q.pixelSize(), 18);
  EXPECT_EQ(q.weight(), QFont::Bold);
  EXPECT_TRUE(q.italic());
  EXPECT_TRUE(q.underline());
  EXPECT_FALSE(q.strikeOut());
}

} // namespace
} // namespace lumora

// Regression: a font record from a corrupt file with a huge point size made
// the height computation overflow.
TEST(FontTest, MulDivAnswersMinusOneWhenTheResultDoesNotFit) {
  // Results are rounded to the nearest integer with halves going away from zero: 10 * 96 / 72 =
  // 13.33 gives 13, 7 / 2 = 3.5 gives 4 and -3.5 gives -4. A zero divisor also answers -1. As -1
  // can be a true quotient too, the value alone does not prove a failure.
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {10, 96, 72, 13},
      {-20, 96, 144, -13},
      {7, 1, 2, 4},
      {-7, 1, 2, -4},
      {1, 1, 0, -1},
      {INT32_MAX, 96, 72, -1},
      {INT32_MIN, 96, 72, -1},
      {INT32_MAX, 1, 1, INT32_MAX},
  };
  for (const Case &k : cases)
    EXPECT_EQ(lumora::MulDiv(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
  lumora::TFont font;
  // The expected height of 1 is MulDiv's -1 with its sign turned.
  font.SetSize(INT32_MIN);
  EXPECT_EQ(font.Height(), 1);
}
