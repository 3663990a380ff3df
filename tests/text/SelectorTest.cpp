// The selection of a text edited in place: how mouse presses and moves set
// its ends, copying it to the clipboard, and deleting it with the control
// keys, against a caret object that records the editing primitives.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "tests/text/TextTestSupport.h"
#include "text/Selector.h"

namespace lumora {
namespace {

using test::MakeStore;
using test::TTestEditCaret;

// Each test runs the selector over four lines of text: "ab12", "cd", "efgh" and "ij". Tests put
// the caret object where the moving end should go and then send mouse events.
class SelectorTest : public ::testing::Test {
protected:
  SelectorTest()
      : fStore(MakeStore(QStringLiteral("ab:U 12:X cd:C efgh:C ij:C"))),
        fSelector(fCaret, *fStore) {}

  // Members are built in this order, so the store and the caret exist before the selector that is
  // constructed from both.
  std::unique_ptr<TIFStrings> fStore;
  TTestEditCaret fCaret;
  TSelector fSelector;
};

// The steps share one selector, and each starts from the selection the previous one left, so their
// order matters.
TEST_F(SelectorTest, MouseSetsTheAnchorAndTheMovingEnd) {
  struct Step {
    const char *what;
    enum { Down, Move } kind;
    TMouseButton button;
    TShiftState shift;
    // The caret supplies the moving end, while "at" is the position passed to a press. The
    // shift-press extends to the caret's 0,3 and not to its own 2,2; a plain press sets both ends
    // from "at".
    TCaretPos caret, at;
    TCaretPos begin, end;
    bool selected;
  };
  const Step steps[] = {
      {"press", Step::Down, mbLeft, {}, {0, 0}, {1, 2}, {1, 2}, {1, 2}, false},
      {"drag", Step::Move, mbLeft, {ssLeft}, {2, 1}, {}, {1, 2}, {2, 1}, true},
      {"move without the button", Step::Move, mbLeft, {}, {0, 1}, {}, {1, 2}, {2, 1}, true},
      {"drag back to the anchor", Step::Move, mbLeft, {ssLeft}, {1, 2}, {}, {1, 2}, {1, 2}, false},
      {"shift-press extends", Step::Down, mbLeft, {ssShift}, {0, 3}, {2, 2}, {1, 2}, {0, 3}, true},
      {"right press changes nothing",
       Step::Down,
       mbRight,
       {},
       {0, 0},
       {2, 0},
       {1, 2},
       {0, 3},
       true},
      {"plain press starts again", Step::Down, mbLeft, {}, {0, 0}, {2, 0}, {2, 0}, {2, 0}, false},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    fCaret.Caret = s.caret;
    if (s.kind == Step::Down)
      fSelector.MouseDown(s.button, s.shift, s.at.Line, s.at.Col);
    else
      fSelector.MouseMove(s.shift);
    EXPECT_EQ(fSelector.BeginLC(), s.begin);
    EXPECT_EQ(fSelector.EndLC(), s.end);
    EXPECT_EQ(fSelector.Selected(), s.selected);
  }
  // The range is ordered whatever way it was made.
  fCaret.Caret = {0, 1};
  // The last press left the anchor at 2,0, so moving to 0,1 makes a backward selection, which the
  // range returns top first.
  fSelector.MouseMove({ssLeft});
  EXPECT_EQ(fSelector.SelectRenge(), (TRange{{0, 1}, {2, 0}}));
}

// The end is the item count used as a line number. Five items fill four lines, so it lies at or
// beyond the end of the text.
TEST_F(SelectorTest, SelectAllNeedsAnItemBesidesTheEnd) {
  fSelector.SelectAll();
  EXPECT_TRUE(fSelector.Selected());
  EXPECT_EQ(fSelector.SelectRenge(), (TRange{{0, 0}, {fStore->Count(), 0}}));

  auto empty = MakeStore(QString());
  TSelector selector(fCaret, *empty);
  selector.SelectAll();
  EXPECT_FALSE(selector.Selected());
  EXPECT_FALSE(selector.CanUpdate);
}

TEST_F(SelectorTest, CopiesOneLineItselfAndLongerRangesThroughTheCaret) {
  QClipboard &clipboard = *QGuiApplication::clipboard();
  struct Case {
    TCaretPos from, to;
    QString copied;
    // Empty when the range stays on one line, because the selector then gathers the text without
    // asking the caret for it.
    QStringList calls;
  };
  fCaret.RangeText = QStringLiteral("cd\r\nef");
  const Case cases[] = {
      // Line 0 is "ab" and the atomic "12" (which ends the line in this
      // layout): a part of it copies whole.
      {{0, 1}, {0, 3}, QStringLiteral("b12"), {}},
      {{0, 4}, {0, 0}, QStringLiteral("ab12"), {}},
      {{2, 1}, {2, 3}, QStringLiteral("fg"), {}},
      {{2, 2}, {1, 1}, QStringLiteral("cd\r\nef"), {QStringLiteral("range 1,1-2,2")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.copied.toStdString());
    fCaret.Calls.clear();
    fCaret.Caret = c.to;
    fSelector.MouseDown(mbLeft, {}, c.from.Line, c.from.Col);
    fSelector.MouseMove({ssLeft});
    // Moved off the top of each range, so that the caret check below passes only if copying puts
    // it there.
    fCaret.Caret = {2, 2};
    fSelector.CopyToClipboard();
    EXPECT_EQ(clipboard.text(), c.copied);
    EXPECT_EQ(fCaret.Calls, c.calls);
    // The transaction closed with the caret at the top of the range.
    EXPECT_FALSE(fCaret.Log().Loging());
    EXPECT_EQ(fCaret.Caret,
              c.from.Line < c.to.Line || (c.from.Line == c.to.Line && c.from.Col < c.to.Col)
                  ? c.from
                  : c.to);
  }
}

// Keys 8 and 46 only delete, 13 also splits at the start of the deleted range, and 65 and 9 leave
// both text and selection alone.
TEST_F(SelectorTest, ControlKeysDeleteTheSelection) {
  struct Case {
    uint16_t key;
    // The item count the caret is to have after the deletion. Zero brings the extra split at 0,0.
    int32_t countAfter;
    QStringList calls;
    QStringList undo;
    TCaretPos caret;
  };
  const QStringList undo{QStringLiteral("15 at 1,1")};
  const QString del = QStringLiteral("delete 1,1-2,1");
  const Case cases[] = {
      {8, 3, {del}, undo, {1, 1}},
      {46, 3, {del}, undo, {1, 1}},
      {13, 3, {del, QStringLiteral("split 1,1-1,1")}, undo, {2, 0}},
      // Deleting everything makes the empty first line again.
      {46, 0, {del, QStringLiteral("split 0,0-0,0")}, undo, {1, 1}},
      {65, 3, {}, {}, {2, 1}},
      {9, 3, {}, {}, {2, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    // A new record for each case keeps undo entries from adding up.
    test::TTestUndo record;
    fSelector.FUndo = &record;
    fCaret.Calls.clear();
    fCaret.CountAfterDelete = c.countAfter;
    fCaret.Caret = {1, 1};
    // Dragged backwards from 2,1 to 1,1, yet the deletion is expected in text order, 1,1-2,1.
    fSelector.MouseDown(mbLeft, {}, 2, 1);
    fSelector.MouseMove({ssLeft});
    ASSERT_TRUE(fSelector.Selected());
    // Starting at the bottom of the range shows whether a key moved the caret: ignored keys leave
    // it at 2,1.
    fCaret.Caret = {2, 1};
    fSelector.PutCtlChars(c.key);
    EXPECT_EQ(fCaret.Calls, c.calls);
    EXPECT_EQ(record.Records, c.undo);
    EXPECT_EQ(fCaret.Caret, c.caret);
    EXPECT_FALSE(fCaret.Log().Loging());
    // The selection survives only when the key caused no editing call.
    EXPECT_EQ(fSelector.Selected(), c.calls.isEmpty());
  }
}

// "ab" covers columns 0 to 2 and "12" columns 2 to 4, so a press at 3 grows both ways to 2 and 4.
TEST_F(SelectorTest, SelectCellTakesTheWholeItemOfTheAnchor) {
  fSelector.MouseDown(mbLeft, {}, 0, 3); // inside the atomic "12"
  fSelector.SelectCell();
  EXPECT_EQ(fSelector.SelectRenge(), (TRange{{0, 2}, {0, 4}}));
  EXPECT_TRUE(fSelector.Selected());
  EXPECT_TRUE(fSelector.CanUpdate);
}

} // namespace
} // namespace lumora
