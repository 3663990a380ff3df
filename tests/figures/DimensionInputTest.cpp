// The digit-and-symbol palette: its panels, the label it types into, and
// what becomes of a label freed while the palette is bound to it.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/model/CoreContext.h"
#include "figures/DimensionInput.h"
#include "shell/controls/ShellContext.h"
#include "tests/figures/FigureFixture.h"

namespace lumora::test {
namespace {

// Each test starts from the figure fixture and drives the palette through real mouse clicks on its
// panels, then reads the label's text to see what was typed.
class DimensionInputTest : public FigureFixture {
protected:
  // Finds the panel by its exact caption and clicks the first match, so tests do not depend on
  // panel numbers. An unknown caption is a non-fatal failure: the test goes on without the click.
  static void Click(TuDimensionInputForm &aPalette, QStringView aCaption) {
    for (int k = 0; k < TuDimensionInputForm::kPanelCount; ++k)
      if (aPalette.Panel(k)->text() == aCaption) {
        QTest::mouseClick(aPalette.Panel(k), Qt::LeftButton);
        return;
      }
    ADD_FAILURE() << "no panel " << aCaption.toString().toStdString();
  }
};

TEST_F(DimensionInputTest, SixtySixPanelsTenToARowAndTheCloseButton) {
  TuDimensionInputForm palette;
  EXPECT_EQ(palette.windowTitle(), QStringLiteral("数字・記号入力"));
  EXPECT_EQ(palette.size(), QSize(400, 280));
  // The order matters: character k is the caption of panel k, one UTF-16 unit each, so the string
  // also pins the count of 66.
  const QString expected =
      QStringLiteral("0123456789＋－×÷＝(){}[].°:%qwertyuiopasdfghjkzxvbn○●◎□■△▲♂♀!?～<>≦≧≠≒");
  QString captions;
  for (int k = 0; k < TuDimensionInputForm::kPanelCount; ++k) {
    captions += palette.Panel(k)->text();
    // Row by row from the top left: panel 37 is column 7 of row 3, at (280, 120).
    EXPECT_EQ(palette.Panel(k)->geometry(), QRect(40 * (k % 10), 40 * (k / 10), 40, 40)) << k;
  }
  EXPECT_EQ(captions, expected);
  // The last panel, written out as numbers so that it does not rest on the formula above: 65 gives
  // column 5, row 6.
  EXPECT_EQ(palette.Panel(65)->geometry(), QRect(200, 240, 40, 40));
  EXPECT_EQ(palette.Panel(0)->font().pixelSize(), 27);
  EXPECT_EQ(palette.Button1->text(), QStringLiteral("閉じる"));
  EXPECT_EQ(palette.Button1->geometry(), QRect(317, 247, 75, 25));

  palette.show();
  ASSERT_TRUE(palette.isVisible());
  QTest::mouseClick(palette.Button1, Qt::LeftButton);
  EXPECT_FALSE(palette.isVisible());
}

TEST_F(DimensionInputTest, PanelsAppendTheirCaptionsToTheBoundLabel) {
  QLineEdit label;
  label.setText(QString());
  TuDimensionInputForm palette;
  palette.SetInputEdit(&label);
  palette.show();
  for (const char16_t *caption : {u"2", u"＋", u"3"})
    Click(palette, caption);
  EXPECT_EQ(label.text(), QStringLiteral("2＋3"));
  // Typed at the end, wherever the caret is.
  label.setCursorPosition(0);
  Click(palette, u"≒");
  EXPECT_EQ(label.text(), QStringLiteral("2＋3≒"));
}

// The start-up palette is made when first asked for, bound to no label; a
// label freed while bound leaves the palette unbound: both ignore clicks.
TEST_F(DimensionInputTest, APaletteWithoutALabelIgnoresClicks) {
  InstallDimensionInput(TCoreContext::Get());
  TFormFactory &factory = ShellContextOf(TCoreContext::Get()).DimensionInputFactory;
  ASSERT_TRUE(factory);
  // Counts the palettes that exist, shown or not, because topLevelWidgets also lists hidden
  // windows.
  const auto palettes = [] {
    int count = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
      count += dynamic_cast<TuDimensionInputForm *>(top) != nullptr;
    return count;
  };
  // Counts are compared with this starting value, so a palette left alive elsewhere does not upset
  // them.
  const int before = palettes();
  // The factory's result owns the start-up palette but does not create it yet; it must stay alive
  // while the palette is used.
  std::unique_ptr<QObject> made = factory();
  EXPECT_EQ(palettes(), before);
  TuDimensionInputForm *palette = DimensionInputForm(TCoreContext::Get());
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palettes(), before + 1);
  EXPECT_EQ(DimensionInputForm(TCoreContext::Get()), palette);
  EXPECT_EQ(palette->InputEdit(), nullptr);
  palette->show();
  // There is no text to compare here; the click only has to pass without touching a label.
  Click(*palette, u"5");

  auto label = std::make_unique<QLineEdit>();
  palette->SetInputEdit(label.get());
  Click(*palette, u"7");
  EXPECT_EQ(label->text(), QStringLiteral("7"));
  label.reset();
  EXPECT_EQ(palette->InputEdit(), nullptr);
  Click(*palette, u"8");
  // Destroying the factory's object takes the palette with it, so the raw pointer above must not
  // be used after this.
  made.reset();
  EXPECT_EQ(DimensionInputForm(TCoreContext::Get()), nullptr);
}

// A double-click on a label opens the start-up palette for it; without a
// start-up palette the label gets a palette of its own, which goes with it.
TEST_F(DimensionInputTest, OpeningBindsTheStartupPaletteOrOneOfTheLabelsOwn) {
  // Declared outside the block so that both labels outlive the start-up palette bound to them.
  QLineEdit first, second;
  {
    std::unique_ptr<QObject> startup = NewDimensionInputForm(TCoreContext::Get());
    TuDimensionInputForm *palette = OpenDimensionInput(&TCoreContext::Get(), &first);
    EXPECT_EQ(palette, DimensionInputForm(TCoreContext::Get()));
    EXPECT_TRUE(palette->isVisible());
    Click(*palette, u"1");
    // Opening for another label rebinds the same palette, so the "2" must reach only the second
    // label.
    EXPECT_EQ(OpenDimensionInput(&TCoreContext::Get(), &second), palette);
    Click(*palette, u"2");
    EXPECT_EQ(first.text(), QStringLiteral("1"));
    EXPECT_EQ(second.text(), QStringLiteral("2"));
  }
  ASSERT_EQ(DimensionInputForm(TCoreContext::Get()), nullptr);
  auto label = std::make_unique<QLineEdit>();
  // A QPointer, since the palette is destroyed together with the label and a raw pointer could not
  // show that.
  QPointer<TuDimensionInputForm> own = OpenDimensionInput(&TCoreContext::Get(), label.get());
  ASSERT_TRUE(own);
  // A second opening for the same label reuses its palette instead of making another.
  EXPECT_EQ(OpenDimensionInput(&TCoreContext::Get(), label.get()), own.data());
  EXPECT_TRUE(own->isVisible());
  Click(*own, u"△");
  EXPECT_EQ(label->text(), QStringLiteral("△"));
  label.reset();
  EXPECT_TRUE(own.isNull());
  EXPECT_EQ(OpenDimensionInput(&TCoreContext::Get(), nullptr), nullptr);
}

} // namespace
} // namespace lumora::test
