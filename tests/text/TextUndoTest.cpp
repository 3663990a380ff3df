// The text undo stack on its own: which records a run of operations keeps,
// what counts as a modification, and putting a snapshot back.
#include <gtest/gtest.h>

#include <set>

#include "tests/text/TextTestSupport.h"
#include "text/Caret.h"
#include "text/Painter.h"
#include "text/TextUndo.h"

namespace lumora {
namespace {

using test::Items;
using test::MakeLayoutStore;

struct UndoFixture {
  explicit UndoFixture(const QString &aItems)
      : Store(MakeLayoutStore(aItems)), Drawer({0, 0, 1000, 400}, *Store), Caret(*Store, Drawer),
        Undo(nullptr, *Store, Caret, 2147483647) {
    Store->SetCaret(&Caret);
  }

  std::unique_ptr<TIFStrings> Store;
  TDrawer Drawer;
  TAbCaret Caret;
  textundo::TAbUndo Undo;
};

TEST(TextUndoTest, ARunOfLikeOperationsKeepsItsFirstRecord) {
  struct Step {
    uint16_t op;
    TCaretPos at;
  };
  struct Case {
    const char *name;
    std::vector<Step> steps;
    int32_t kept;
  };
  const Case cases[] = {
      {"typing", {{12, {0, 0}}, {12, {0, 1}}, {12, {0, 2}}}, 1},
      {"typing, a click, typing", {{12, {0, 0}}, {1, {0, 2}}, {12, {0, 5}}}, 3},
      // Three clicks at one spot: the position before, then the spot once.
      {"clicks at one spot", {{1, {0, 0}}, {1, {0, 3}}, {1, {0, 3}}}, 2},
      {"font changes", {{17, {0, 0}}, {17, {0, 0}}}, 2},
      {"arrow moves", {{2, {0, 0}}, {2, {0, 1}}, {2, {1, 1}}}, 1},
      {"deletes and backspaces", {{15, {0, 0}}, {15, {0, 0}}, {14, {0, 0}}, {14, {0, 0}}}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UndoFixture f("abc:C");
    for (const Step &s : c.steps)
      f.Undo.Add(s.op, s.at);
    EXPECT_EQ(f.Undo.Stack().Count(), c.kept);
  }
}

TEST(TextUndoTest, PositionRecordsAreTheClickTheMoveAndCodesFiveToEight) {
  // Codes 0 to 20: only these move the caret and change no text.
  const std::set<uint16_t> positions{1, 2, 5, 6, 7, 8};
  for (uint16_t code = 0; code <= 20; ++code)
    EXPECT_EQ(textundo::IsPositionRecord(code), positions.contains(code)) << code;
}

TEST(TextUndoTest, OnlyTextChangesCountAsModifications) {
  UndoFixture f("abc:C");
  EXPECT_FALSE(f.Undo.Modified());
  f.Undo.Add(kUndoClick);
  f.Undo.Add(kUndoMove, {0, 1});
  EXPECT_FALSE(f.Undo.Modified());
  EXPECT_TRUE(f.Undo.CanUndo());
  f.Undo.Add(kUndoType, {0, 1});
  EXPECT_TRUE(f.Undo.Modified());
  f.Undo.Clear();
  EXPECT_FALSE(f.Undo.Modified());
  EXPECT_FALSE(f.Undo.CanUndo());
  // Nothing is recorded, and nothing undone, while recording is off.
  f.Undo.SetEnabled(false);
  f.Undo.Add(kUndoType, {0, 0});
  f.Undo.Add(kUndoClick);
  EXPECT_EQ(f.Undo.Stack().Count(), 0);
  f.Undo.SetEnabled(true);
  f.Undo.Add(kUndoType, {0, 0});
  f.Undo.SetEnabled(false);
  EXPECT_FALSE(f.Undo.CanUndo());
}

TEST(TextUndoTest, UndoPutsTheTextAndTheCaretBack) {
  UndoFixture f("ab:C cd:C");
  f.Caret.SetLCPos({0, 1});
  f.Undo.Add(kUndoType, {0, 1});
  f.Caret.InsertString("xyz");
  f.Undo.Add(kUndoType, {0, 4}); // the same run
  f.Caret.InsertString("!");
  f.Undo.Add(kUndoClick, {0, 5}); // no snapshot: only the caret goes back
  f.Caret.SetLCPos({1, 2});
  EXPECT_EQ(Items(*f.Store), "axyz!b:C cd:C |:E");

  f.Undo.ExecuteUndo();
  EXPECT_EQ(Items(*f.Store), "axyz!b:C cd:C |:E");
  EXPECT_EQ(f.Caret.LCPos(), (TCaretPos{0, 5}));
  f.Undo.ExecuteUndo();
  EXPECT_EQ(Items(*f.Store), "ab:C cd:C |:E");
  EXPECT_EQ(f.Caret.LCPos(), (TCaretPos{0, 1}));
  EXPECT_TRUE(f.Undo.Enabled());
  EXPECT_FALSE(f.Caret.Log().Loging());
  // An empty stack: nothing happens, and the stack and log stay usable.
  f.Undo.ExecuteUndo();
  EXPECT_EQ(Items(*f.Store), "ab:C cd:C |:E");
  EXPECT_FALSE(f.Caret.Log().Loging());
  f.Undo.Add(kUndoType, {0, 0});
  EXPECT_TRUE(f.Undo.CanUndo());
}

} // namespace
} // namespace lumora
