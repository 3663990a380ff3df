// Fractions in text: the notation (finding, splitting, heights, parts) and
// the renderer drawing runs with stacked fractions on pixels at 96 dpi.
// Positions are checked against widths and heights measured in the same
// font, never against a font's own glyph metrics.
#include <QImage>
#include <gtest/gtest.h>
#include <optional>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/FracDrawer.h"
#include "text/StrAttr.h"
#include "text/TextStore.h"

namespace lumora::test {
namespace {

TEST(FracNotation, HasFractionFindsTheFirstAcceptedOpening) {
  const struct {
    const char16_t *Text;
    int32_t Position;
  } cases[] = {
      {u"", 0},
      {u"1234", 0},
      {u"1@frac_2,3__", 2},
      {u"@frac(1,2)", 1},
      // The current form is searched for first: the older one before it
      // is plain text.
      {u"@frac(1,2)x@frac_3,4__", 12},
      // No "," but an end: still a fraction.
      {u"@frac_12__", 1},
      {u"@frac(12)", 1},
      // Openings without their rest.
      {u"@frac_", -1},
      {u"@frac_a@frac_b", -1},
      // The first rejected, the second accepted: its place in the whole text.
      {u"@frac_a@frac_1,2__", 8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Text).toStdString());
    EXPECT_EQ(TFracDraw::HasFraction(QString::fromUtf16(c.Text)), c.Position);
  }
}

TEST(FracNotation, FractionSplitsTextIntoRuns) {
  QStringList runs;
  EXPECT_TRUE(TFracDraw::Fraction(QStringLiteral("1@frac_2,3__4"), runs));
  EXPECT_EQ(runs, (QStringList{"1", "@frac_2,3__", "4"}));
  runs.clear();
  EXPECT_FALSE(TFracDraw::Fraction(QStringLiteral("12+3"), runs));
  EXPECT_EQ(runs, QStringList{"12+3"});
  runs.clear();
  EXPECT_FALSE(TFracDraw::Fraction(QString(), runs));
  EXPECT_TRUE(runs.isEmpty());
  runs.clear();
  EXPECT_TRUE(TFracDraw::Fraction(QStringLiteral("@frac_1,2__@frac(3,4)"), runs));
  EXPECT_EQ(runs, (QStringList{"@frac_1,2__", "@frac(3,4)"}));

  QString left, right;
  EXPECT_EQ(TFracDraw::Fraction(QStringLiteral("x@frac_1,2__y"), left, right),
            QStringLiteral("@frac_1,2__"));
  EXPECT_EQ(left, QStringLiteral("x"));
  EXPECT_EQ(right, QStringLiteral("y"));
}

TEST(FracNotation, HeightsAndParts) {
  EXPECT_EQ(TFracDraw::FracHeight(QStringLiteral("12"), 20), 20);
  EXPECT_EQ(TFracDraw::FracHeight(QStringLiteral("@frac_1,2__"), 20), 42);
  const struct {
    const char16_t *Notation, *Numerator, *Denominator;
  } cases[] = {
      {u"@frac_1,22__", u"1", u"22"},
      {u"@frac(１,２)", u"１", u"２"},
      {u"@frac_,5__", u"", u"5"},
      {u"@frac_12__", u"", u""}, // no "," tells the two apart
  };
  for (const auto &c : cases) {
    QString n, d;
    TFracDraw::Parts(QString::fromUtf16(c.Notation), n, d);
    EXPECT_EQ(n, QString::fromUtf16(c.Numerator));
    EXPECT_EQ(d, QString::fromUtf16(c.Denominator));
  }
}

// A run's attributes without a layout: a font and no spacing.
class TRun {
public:
  explicit TRun(int aSize, TColor aColor = 0x0000FF) : Attr(nullptr) {
    auto font = std::make_shared<TFont>();
    font->SetName(QStringLiteral("ＭＳ ゴシック"));
    font->SetSize(aSize);
    font->SetColor(aColor);
    Attr.SetFont(font);
    Attr.SetCelHeight(float(aSize));
    Attr.FCharExtra = 0;
  }
  TStrAttribute Attr;
};

class FracDrawing : public ::testing::Test {
protected:
  void SetUp() override {
    bitmap_.SetSize(400, 240);
    Clear();
  }
  void Clear() {
    TCanvas &c = bitmap_.Canvas();
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(clWhite);
    c.FillRect({0, 0, 400, 240});
  }
  QImage Image() {
    bitmap_.Canvas().End();
    return bitmap_.Image();
  }
  // Widths and heights in the run's font, measured on a canvas of its own.
  struct Metrics {
    int Width(const QString &aText) { return canvas.TextWidth(aText); }
    TBitmap bitmap;
    TCanvas &canvas = bitmap.Canvas();
  };
  static std::unique_ptr<Metrics> MeasureIn(const TFont &aFont) {
    auto m = std::make_unique<Metrics>();
    m->bitmap.SetSize(4, 4);
    m->canvas.Font() = aFont;
    return m;
  }
  // The box of the pixels whose colour is not white inside aArea.
  static std::optional<QRect> Ink(const QImage &aImage, QRect aArea,
                                  std::optional<QRgb> aColour = std::nullopt) {
    std::optional<QRect> box;
    for (int y = aArea.top(); y <= aArea.bottom(); ++y)
      for (int x = aArea.left(); x <= aArea.right(); ++x) {
        const QRgb p = aImage.pixel(x, y) & 0xFFFFFF;
        if (aColour ? p != *aColour : p == 0xFFFFFF) continue;
        box = box ? box->united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
      }
    return box;
  }

  TBitmap bitmap_;
};

TEST_F(FracDrawing, AFractionStacksItsNumeratorBarAndDenominator) {
  TRun run(24);
  const auto m = MeasureIn(*run.Attr.Font());
  const int h = m->canvas.TextHeight(QStringLiteral(" "));
  const int wN = m->Width(QStringLiteral("1")), wD = m->Width(QStringLiteral("22"));
  const int w = std::max(wN, wD) + (std::abs(run.Attr.Font()->Height()) >> 1);
  {
    TFracDraw frac(bitmap_.Canvas(), tlNone, nullptr, 1.0);
    const TRealPoint advanced =
        frac.Draw({10, 10, 390, 230}, QStringLiteral("@frac_1,22__"), run.Attr);
    // The box starts 1.5 inside the rectangle; the run advances by the
    // fraction's width.
    EXPECT_DOUBLE_EQ(advanced.rx, w);
  }
  const QImage image = Image();
  const double left = 11.5;
  const int top = 12; // 11.5 rounded half away from zero
  const int barY = top + h - h / 30;
  const int pen = Round(std::abs(run.Attr.Font()->Height()) * 0.09);
  ASSERT_EQ(pen, 3); // 32 pixels high
  // The bar in the font's colour, pen-wide: beside the digits, the only
  // ink of its column is the bar.
  const QRgb red = 0xFF0000;
  const int x1 = RoundReal(left);
  const std::optional<QRect> column = Ink(image, QRect(x1 + 1, 0, 1, 240));
  ASSERT_TRUE(column);
  EXPECT_EQ(column->height(), pen);
  EXPECT_EQ(column, Ink(image, QRect(x1 + 1, 0, 1, 240), red));
  EXPECT_LE(column->top(), barY);
  EXPECT_GE(column->bottom(), barY);
  // It runs from the box's left edge to the fraction's width less the pen.
  const std::optional<QRect> bar = Ink(image, QRect(0, barY, 400, 1), red);
  ASSERT_TRUE(bar);
  EXPECT_GE(bar->left(), x1 - 2);
  EXPECT_LE(bar->left(), x1);
  EXPECT_LE(bar->right(), x1 + w - pen);
  EXPECT_GE(bar->right(), x1 + w - pen - 2);
  // The numerator above the bar, inside its width centred over the
  // fraction; the denominator below it, likewise.
  const std::optional<QRect> numerator = Ink(image, QRect(0, 0, 400, column->top()));
  const std::optional<QRect> denominator =
      Ink(image, QRect(0, column->bottom() + 1, 400, 239 - column->bottom()));
  ASSERT_TRUE(numerator);
  ASSERT_TRUE(denominator);
  EXPECT_GE(numerator->left(), int(left + (w - wN) / 2.0) - 1);
  EXPECT_LE(numerator->right(), int(left + (w + wN) / 2.0) + 1);
  EXPECT_GE(denominator->left(), int(left + (w - wD) / 2.0) - 1);
  EXPECT_LE(denominator->right(), int(left + (w + wD) / 2.0) + 1);
  // The denominator's cell starts h + h div 16 + 1 below the numerator's.
  EXPECT_GE(denominator->top(), top + h + h / 16 + 1);
  EXPECT_LT(numerator->bottom(), column->top());
}

TEST_F(FracDrawing, ANotationWithoutItsPartsDrawsOnlyTheBar) {
  TRun run(24);
  {
    TFracDraw frac(bitmap_.Canvas(), tlNone, nullptr, 1.0);
    frac.Draw({10, 10, 390, 230}, QStringLiteral("@frac_12__"), run.Attr);
  }
  const QImage image = Image();
  const std::optional<QRect> all = Ink(image, image.rect());
  const std::optional<QRect> bar = Ink(image, image.rect(), 0xFF0000);
  ASSERT_TRUE(bar);
  EXPECT_EQ(*all, *bar);
  // Half the font height wide (16 pixels) less the pen's width, in one
  // band as high as the pen.
  EXPECT_EQ(bar->height(), 3);
  EXPECT_GE(bar->left(), 12 - 2);
  EXPECT_LE(bar->left(), 12);
  EXPECT_LE(bar->right(), 12 + 16 - 3);
  EXPECT_GE(bar->right(), 12 + 16 - 3 - 2);
}

TEST_F(FracDrawing, CentredRunsLieBetweenTheInsetEdges) {
  TRun run(24);
  const auto m = MeasureIn(*run.Attr.Font());
  const int w = m->Width(QStringLiteral("ab"));
  TRealPoint advanced;
  {
    TFracDraw frac(bitmap_.Canvas(), tlNone, nullptr, 1.0);
    frac.Spec().SetAlign(taCenter);
    advanced = frac.Draw({10, 10, 210, 230}, QStringLiteral("ab"), run.Attr);
  }
  // Between 11.5 and 209: the result counts the centring offset too.
  const double left = (11.5 + 209 - w) / 2;
  EXPECT_DOUBLE_EQ(advanced.rx, left + w - 11.5);
  const std::optional<QRect> ink = Ink(Image(), QRect(0, 0, 400, 240));
  ASSERT_TRUE(ink);
  EXPECT_GE(ink->left(), RoundReal(left) - 1);
  EXPECT_LE(ink->right(), RoundReal(left) + w);
}

TEST_F(FracDrawing, UnderTheTopLayoutPlainRunsBesideFractionsComeDownByHalfTheirHeight) {
  TRun run(24);
  const auto m = MeasureIn(*run.Attr.Font());
  const int fh = m->canvas.TextHeight(QStringLiteral("ab"));
  TAbStrings withFraction, plain;
  withFraction.AddObject(QStringLiteral("@frac_1,2__"), std::make_unique<TStrAttribute>(nullptr));
  plain.AddObject(QStringLiteral("12"), std::make_unique<TStrAttribute>(nullptr));
  const auto inkTop = [&](const TAbStrings &aStrings) {
    Clear();
    {
      TFracDraw frac(bitmap_.Canvas(), tlTop, &aStrings, 1.0);
      frac.Draw({10, 10, 390, 230}, QStringLiteral("ab"), run.Attr);
    }
    const std::optional<QRect> ink = Ink(Image(), QRect(0, 0, 400, 240));
    return ink ? ink->top() : -1;
  };
  const int alone = inkTop(plain);
  const int beside = inkTop(withFraction);
  ASSERT_GE(alone, 0);
  EXPECT_NEAR(beside - alone, fh / 2.0, 1.0);
}

TEST_F(FracDrawing, WidthsCountFractionsByTheirWiderPart) {
  TRun run(24);
  const auto m = MeasureIn(*run.Attr.Font());
  const int expected = m->Width(QStringLiteral("1")) +
                       std::max(m->Width(QStringLiteral("2")), m->Width(QStringLiteral("33"))) +
                       16 + m->Width(QStringLiteral("4"));
  EXPECT_EQ(
      TFracDraw::DrawWidth(bitmap_.Canvas(), QStringLiteral("1@frac_2,33__4"), *run.Attr.Font(), 0),
      expected);
  // The canvas keeps its own font.
  EXPECT_FALSE(bitmap_.Canvas().Font() == *run.Attr.Font());
}

} // namespace
} // namespace lumora::test
