// The numeric edit and the spin edit driven by typed keys.
#include <gtest/gtest.h>

#include "shell/controls/NumEdit.h"
#include "shell/controls/XSpinEdit.h"
#include "tests/shell/controls/ControlTestUtil.h"

namespace lumora {
namespace {

// Each control's beeps are counted.
class EditTest : public ::testing::Test {
protected:
  // The handler holds the fixture's this pointer. Controls are locals of the test body, so they
  // are gone before the counter is.
  template <class T> void Counted(T &aEdit) {
    aEdit.OnBeep = [this] { ++beeps; };
  }
  int beeps = 0;
};

TEST_F(EditTest, NumEditKeyFilterByAccuracy) {
  struct Case {
    int accuracy;
    QString typed, expected;
    int beeps;
  } cases[] = {
      {0, "12.5", "125", 1},   // no separator for whole numbers
      {2, "12.5", "12.5", 0},  //
      {2, "1.2.3", "1.23", 1}, // the second separator is cut off
      {0, "1a2", "12", 1},     // letters are dropped
      {0, "-12", "-12", 0},    //
  };
  for (const Case &c : cases) {
    TNumEdit edit;
    Counted(edit);
    edit.SetAccuracy(c.accuracy);
    // The counter belongs to the fixture and outlives each row's control, so it must start from
    // zero for every row.
    beeps = 0;
    test::TypeText(&edit, c.typed);
    EXPECT_EQ(edit.text(), c.expected) << c.typed.toStdString();
    EXPECT_EQ(beeps, c.beeps) << c.typed.toStdString();
  }
}

TEST_F(EditTest, NumEditCutsSignAfterFirstCharacter) {
  TNumEdit edit;
  Counted(edit);
  // A minus is accepted only as the first character. Here it comes third, so it is cut with one
  // beep and "12" stays as both the shown and the saved text.
  test::TypeText(&edit, QStringLiteral("12-"));
  EXPECT_EQ(edit.text(), QStringLiteral("12"));
  EXPECT_EQ(edit.SavedText(), QStringLiteral("12"));
  EXPECT_EQ(beeps, 1);
  // Pasted text is scanned alike: everything from the bad character on goes.
  edit.setText(QStringLiteral("34+5"));
  EXPECT_EQ(edit.text(), QStringLiteral("34"));
}

TEST_F(EditTest, NumEditRangeFailurePutsSavedTextBack) {
  TNumEdit edit;
  Counted(edit);
  edit.SetMinValue(0);
  edit.SetMaxValue(40);
  QString reported;
  edit.OnValidationFailed = [&](TNumEdit *, QString &saved) { reported = saved; };
  test::TypeText(&edit, QStringLiteral("4"));
  EXPECT_EQ(edit.SavedText(), QStringLiteral("4"));
  // The 9 would make "49", above the maximum of 40, so the text falls back to the saved "4" and
  // the handler is given that same text.
  test::TypeText(&edit, QStringLiteral("9"));
  EXPECT_EQ(edit.text(), QStringLiteral("4"));
  EXPECT_EQ(reported, QStringLiteral("4"));
  EXPECT_EQ(beeps, 1);
  // A lone minus passes even with a minimum of 0, but empty text does not.
  EXPECT_TRUE(edit.IsValid(QStringLiteral("-")));
  EXPECT_FALSE(edit.IsValid(QString()));
}

TEST_F(EditTest, SpinEditWithoutBoundsTakesAnyInteger) {
  TXSpinEdit spin;
  Counted(spin);
  EXPECT_EQ(spin.text(), QStringLiteral("0"));
  for (int value : {123456, -98765, 0}) {
    spin.SetValue(value);
    EXPECT_EQ(spin.Value(), value);
  }
  // The lowest int has no positive counterpart, so reading the digits first and negating
  // afterwards would overflow.
  spin.setText(QStringLiteral("-2147483648"));
  EXPECT_EQ(spin.Value(), INT32_MIN);
}

TEST_F(EditTest, SpinEditStepsWithinBoundsAndKeepsLastGoodValue) {
  TXSpinEdit spin;
  Counted(spin);
  spin.SetMinValue(0);
  spin.SetMaxValue(10);
  spin.SetIncrement(4);
  spin.SetValue(8);
  // 8 + 4 would be 12, so the step stops at the maximum of 10. The next step down starts from that
  // 10 and gives 6, not from the unclamped 12, which would give 8.
  test::PressKey(&spin, Qt::Key_Up);
  EXPECT_EQ(spin.Value(), 10);
  test::PressKey(&spin, Qt::Key_Down);
  EXPECT_EQ(spin.Value(), 6);
  test::TypeText(&spin, QStringLiteral("x"));
  EXPECT_EQ(beeps, 1);
  // With everything selected the minus replaces the "6" instead of joining it, which leaves a sign
  // with no digits.
  spin.selectAll();
  test::TypeText(&spin, QStringLiteral("-"));
  EXPECT_EQ(spin.text(), QStringLiteral("-"));
  EXPECT_EQ(spin.Value(), 6); // a sign alone reads as the last good value
  // In a read-only control a step only beeps, the second beep after the one for "x". The text is
  // still the lone minus, so the value keeps reading as 6.
  spin.setReadOnly(true);
  spin.UpClick();
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(spin.Value(), 6);
}

TEST_F(EditTest, SpinEditEmptiedByBackspaceShowsZero) {
  TXSpinEdit spin;
  Counted(spin);
  spin.SetValue(7);
  // The cursor must stand behind the 7, as a backspace removes the character before it.
  spin.setCursorPosition(1);
  test::TypeText(&spin, QStringLiteral("\b"));
  EXPECT_EQ(spin.text(), QStringLiteral("0"));
}

TEST_F(EditTest, SpinEditWithEditorDisabledRefusesDigits) {
  TXSpinEdit spin;
  Counted(spin);
  spin.SetEditorEnabled(false);
  test::TypeText(&spin, QStringLiteral("5"));
  EXPECT_EQ(spin.text(), QStringLiteral("0"));
  EXPECT_EQ(beeps, 1);
  // Only typing is refused: the arrow key still steps the value from 0 to 1.
  test::PressKey(&spin, Qt::Key_Up);
  EXPECT_EQ(spin.Value(), 1);
}

} // namespace
} // namespace lumora
