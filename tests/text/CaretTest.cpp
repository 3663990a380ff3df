// The caret object's editing primitives and its position log, on stores
// written in the compact item form. Characters of the 10-point items are 10
// pixels wide (fixed measurer); the caret stands detached from any input
// control unless a test gives it the fake caret side.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/graphics/Bitmap.h"
#include "tests/text/TextTestSupport.h"
#include "text/Caret.h"
#include "text/Painter.h"
#include "text/Selector.h"

namespace lumora {
namespace {

using test::Items;
using test::MakeLayoutStore;

// The caret side of an input control: a caret point and a scratch canvas.
class TFakeCaretIO : public ICaretIO {
public:
  explicit TFakeCaretIO(ILCCaret &aCaret, IIFStrings &aText) : fSelector(aCaret, aText) {
    fBitmap.SetSize(400, 400);
  }
  TCanvas &Canvas() override { return fBitmap.Canvas(); }
  TPoint GetCaretPos() override { return {Caret.X, Caret.Y + Height / 2}; }
  TAbSelector &Selector() override { return fSelector; }
  void SetCaret(int32_t, TPoint aPos) override {
    Caret = aPos;
    ++Moves;
  }
  void CreateCaret(int32_t aHeight) override { Height = aHeight; }
  void SetCaretVisible(bool aValue) override { Visible = aValue; }

  TPoint Caret;
  int32_t Height = 10;
  bool Visible = true;
  int Moves = 0;

private:
  TBitmap fBitmap;
  TSelector fSelector;
};

struct CaretFixture {
  explicit CaretFixture(const QString &aItems, int32_t aWidth = 1000)
      : Store(MakeLayoutStore(aItems)), Drawer({0, 0, aWidth, 400}, *Store), Caret(*Store, Drawer) {
    Store->SetCaret(&Caret);
  }
  QString Text() { return Items(*Store); }

  std::unique_ptr<TIFStrings> Store;
  TDrawer Drawer;
  TAbCaret Caret;
};

TEST(CaretTest, DeleteCharsJoinsLinesAndRemovesWholeItems) {
  struct Case {
    const char *items;
    TCaretPos at;
    int32_t count;
    const char *after;
    const char *cut;
  };
  const Case cases[] = {
      // The line break at the end of "ab" goes: one line "abcd".
      {"ab:C cd:C", {0, 2}, 1, "ab:U cd:C |:E", "\r\n"},
      // An empty line after "ab" goes; "ab" keeps its line end.
      {"ab:C |:C cd:C", {0, 2}, 1, "ab:C cd:C |:E", "\r\n"},
      // The vanishing run "2" hands its line end back to "1".
      {"1:U 2:C 3:C", {0, 1}, 1, "1:C 3:C |:E", "2"},
      // A fraction goes whole at column 0, and nothing else with it.
      {"a:U @frac_1,2__:X b:C", {0, 1}, 5, "a:U b:C |:E", "@frac_1,2__"},
      // Several characters over a line end; the cut text is the first step's.
      {"ab:C cd:C", {0, 1}, 3, "a:U d:C |:E", "b"},
      {"abc:C", {0, 0}, 2, "c:C |:E", "ab"},
      // Nothing follows the end item.
      {"ab:C", {1, 0}, 1, "ab:C |:E", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " at " << c.at.Line << "," << c.at.Col);
    CaretFixture f(QString::fromUtf8(c.items));
    f.Caret.SetLCPos(c.at);
    QString cut;
    f.Caret.DeleteChars(c.count, cut);
    EXPECT_EQ(f.Text(), QString::fromUtf8(c.after));
    EXPECT_EQ(cut, QString::fromUtf8(c.cut));
    EXPECT_EQ(f.Caret.LCPos(), c.at); // the position does not move
  }
}

TEST(CaretTest, RangesLinesAndTextsAreEditedAtTheLog) {
  struct Case {
    const char *name;
    const char *items;
    TCaretPos at;
    std::function<void(TAbCaret &)> edit;
    const char *after;
  };
  QString cut;
  const Case cases[] = {
      {"range in one item",
       "abcd:C",
       {0, 0},
       [&](TAbCaret &c) {
         EXPECT_EQ(c.DeleteRange({0, 1}, {0, 3}, cut), 1);
       },
       "ad:C |:E"},
      {"range over a line end",
       "ab:C cd:C",
       {0, 0},
       [&](TAbCaret &c) {
         c.DeleteRange({0, 1}, {1, 1}, cut);
         EXPECT_EQ(cut, "b\r\nc");
       },
       "ad:C |:E"},
      {"split",
       "ab:C",
       {0, 1},
       [](TAbCaret &c) {
         TLogScope scope(c.Log(), &c);
         c.SplitLine();
       },
       "a:C b:C |:E"},
      {"split the end item alone",
       "",
       {0, 0},
       [](TAbCaret &c) {
         TLogScope scope(c.Log(), &c);
         c.SplitLine();
       },
       "|:C |:E"},
      {"set text", "old:C", {0, 2}, [](TAbCaret &c) { c.SetText("a\r\nb\r\n"); }, "a:C b:C |:E"},
      {"set text of bare line ends",
       "",
       {0, 0},
       [](TAbCaret &c) { c.SetText("a\nb\rc"); },
       "a:C b:C c:C |:E"},
      {"lines between",
       "abcd:C",
       {0, 2},
       [](TAbCaret &c) { c.InsertLines("1\r\n2\r\n3"); },
       "ab1:C 2:C 3cd:C |:E"},
      // A text that trims to one line goes in once.
      {"one trimmed line",
       "abcd:C",
       {0, 2},
       [](TAbCaret &c) { c.InsertLines("\r\nx  \r\n "); },
       "abx:C cd:C |:E"},
      {"bare line feeds",
       "abcd:C",
       {0, 2},
       [](TAbCaret &c) { c.InsertLines("1\n2"); },
       "ab1:C 2cd:C |:E"},
      {"join", "ab:C cd:C ef:C", {0, 0}, [](TAbCaret &c) { c.JoinLine(1); }, "ab:U cd:C ef:C |:E"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CaretFixture f(QString::fromUtf8(c.items));
    f.Caret.SetLCPos(c.at);
    c.edit(f.Caret);
    EXPECT_EQ(f.Text(), QString::fromUtf8(c.after));
    EXPECT_FALSE(f.Caret.Log().Loging());
  }
  CaretFixture f("old:C");
  f.Caret.SetLCPos({0, 2});
  f.Caret.SetText("a\r\nb");
  EXPECT_EQ(f.Caret.LCPos(), (TCaretPos{0, 0}));
  f.Caret.SetLCPos({0, 2});
  f.Caret.InsertLines("1\r\n2\r\n3");
  EXPECT_EQ(f.Caret.LCPos(), (TCaretPos{2, 1})); // behind the pasted text
}

TEST(CaretTest, RangeTextGivesHardLineEndsOnly) {
  struct Case {
    const char *items;
    TCaretPos from, to;
    const char *text;
  };
  const Case cases[] = {
      {"ab:C cd:C ef:C", {0, 1}, {2, 1}, "b\r\ncd\r\ne"},
      // A range ending at a line's start holds nothing of that line.
      {"ab:C cd:C ef:C", {0, 1}, {2, 0}, "b\r\ncd\r\n"},
      // A wrapped line end joins.
      {"ab:A cd:C ef:C", {0, 1}, {2, 1}, "bcd\r\ne"},
      // A line of several runs keeps its break.
      {"a:U b:C cd:C", {0, 0}, {1, 2}, "ab\r\ncd"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.items);
    CaretFixture f(QString::fromUtf8(c.items));
    QString text;
    TLogScope scope(f.Caret.Log(), &f.Caret);
    f.Caret.GetRangeText(c.from, c.to, text);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
}

TEST(CaretTest, QueriesOfTheCurrentLine) {
  CaretFixture f("a:U b:C cd:C");
  f.Caret.SetLCPos({0, 1});
  EXPECT_EQ(f.Caret.GetLineText(), "ab");
  EXPECT_FALSE(f.Caret.AtLineStart());
  f.Caret.SetLCPos({1, 0});
  EXPECT_TRUE(f.Caret.AtLineStart());
  EXPECT_FALSE(f.Caret.AtTextEnd());
  f.Caret.SetLCPos({1, 2});
  EXPECT_TRUE(f.Caret.AtTextEnd());
  EXPECT_FALSE(f.Caret.OnEndItem());
  f.Caret.SetLCPos({2, 0});
  EXPECT_TRUE(f.Caret.OnEndItem());
  // Line texts and line-end items follow the display line, not the item index.
  f.Caret.SetLCPos({1, 0});
  f.Caret.SetLineText("xy");
  EXPECT_EQ(f.Text(), "a:U b:C xy:C |:E");
}

TEST(CaretTest, TypedTextThatWrapsLeavesTheLogBehindIt) {
  // 50 pixels hold five characters a line.
  CaretFixture f("abcdef:C", 50);
  f.Caret.SetLCPos({0, 4});
  f.Caret.InsertStringWrap("XYZ");
  EXPECT_EQ(f.Text(), "abcdX:A YZef:C |:E");
  EXPECT_EQ(f.Caret.LCPos(), (TCaretPos{1, 2}));
}

// A caret whose moves are counted.
class TCountingCaret : public test::TNullCaret {
public:
  void SetLCPos(TCaretPos aPos) override {
    Caret = aPos;
    ++Moves;
  }
  void SetCaretVisible(bool aValue) override { Visible = aValue; }
  int Moves = 0;
  bool Visible = true;
};

TEST(CaretTest, TheLogMovesTheCaretOnceWhenTheOutermostTransactionCloses) {
  TCountingCaret caret;
  caret.Caret = {3, 4};
  TAbLog &log = caret.Log();
  log.BeginLog(&caret);
  EXPECT_FALSE(caret.Visible);
  log.BeginLog(&caret);
  log.SetLogLC({1, 2});
  log.EndLog();
  EXPECT_EQ(caret.Moves, 0);
  log.SetLogLC({5, 0});
  log.EndLog();
  EXPECT_EQ(caret.Moves, 1);
  EXPECT_EQ(caret.Caret, (TCaretPos{5, 0}));
  EXPECT_TRUE(caret.Visible);
  // The touched area, component by component.
  EXPECT_EQ(log.TopLeft(), (TCaretPos{1, 0}));
  EXPECT_EQ(log.BottomRight(), (TCaretPos{5, 4}));
  EXPECT_TRUE(log.MultiLine());
  // An unmatched EndLog commits; a move to a negative line is refused.
  log.SetLogLC({0, 1});
  log.EndLog();
  EXPECT_EQ(caret.Caret, (TCaretPos{0, 1}));
  EXPECT_FALSE(log.Move(-1, 0));
  EXPECT_EQ(log.LogLC(), (TCaretPos{0, 1}));
  EXPECT_TRUE(log.Move(2, 0));
  EXPECT_EQ(log.LogLC(), (TCaretPos{2, 1}));
}

// A painter whose rewrap fails.
class TFailingDrawer : public TDrawer {
public:
  using TDrawer::TDrawer;
  void WrapLine(TAbLog &) override { throw std::runtime_error("wrap"); }
  void UpdateWrap() override { throw std::runtime_error("wrap"); }
};

TEST(CaretTest, TransactionsCloseWhenAnExceptionPasses) {
  auto store = MakeLayoutStore("ab:C");
  TFailingDrawer drawer({0, 0, 100, 100}, *store);
  TAbCaret caret(*store, drawer);
  store->SetCaret(&caret);
  TFakeCaretIO io(caret, *store);
  caret.SetCaretIO(&io);
  EXPECT_THROW(caret.InsertStringWrap("x"), std::runtime_error);
  EXPECT_FALSE(caret.Log().Loging());
  EXPECT_TRUE(io.Visible);
  EXPECT_THROW(caret.InsertLines("1\r\n2"), std::runtime_error);
  EXPECT_FALSE(caret.Log().Loging());
  EXPECT_THROW(caret.SetText("z"), std::runtime_error);
  EXPECT_FALSE(caret.Log().Loging());
}

TEST(CaretTest, MovesThatWouldLeaveTheTextAreRefused) {
  CaretFixture f("ab:C cd:C");
  TFakeCaretIO io(f.Caret, *f.Store);
  f.Caret.SetCaretIO(&io);
  f.Drawer.Redraw(); // lays the lines out and sets the bottom line
  f.Caret.SetLCPos({0, 1});
  EXPECT_TRUE(f.Caret.Move(0, 1));
  EXPECT_EQ(f.Caret.LCPos(), (TCaretPos{0, 2}));
  EXPECT_FALSE(f.Caret.Move(0, 1)); // at the end of the line
  EXPECT_EQ(f.Caret.LCPos(), (TCaretPos{0, 2}));
  EXPECT_TRUE(f.Caret.Move(1, 0));
  EXPECT_EQ(f.Caret.LCPos(), (TCaretPos{1, 2}));
  EXPECT_FALSE(f.Caret.Move(0, -3));
  EXPECT_FALSE(f.Caret.Move(0, 0));
  f.Store->SetBottomLine(1);
  EXPECT_FALSE(f.Caret.Move(1, 0)); // below the last visible line
  EXPECT_EQ(f.Caret.PosToLC({16, 5}), (TCaretPos{0, 2}));
  EXPECT_EQ(f.Caret.PosToLC({5, -40}).Line, 0);
}

TEST(CaretTest, TheChangedRectangleCoversTheTouchedLines) {
  CaretFixture f("abc:C def:C ghi:C");
  TFakeCaretIO io(f.Caret, *f.Store);
  f.Caret.SetCaretIO(&io);
  f.Caret.SetLCPos({1, 1});
  {
    TLogScope scope(f.Caret.Log(), &f.Caret);
    f.Caret.InsertString("xy");
  }
  const TRect one = f.Caret.ChangedRect();
  EXPECT_EQ(one.Left, 10);
  EXPECT_EQ(one.Right, 30);
  EXPECT_GT(one.Bottom, one.Top);
  EXPECT_FALSE(f.Caret.Log().MultiLine());
  {
    TLogScope scope(f.Caret.Log(), &f.Caret);
    f.Caret.Log().SetLogLC({0, 0});
    f.Caret.Log().SetLogLC({2, 3});
  }
  const TRect both = f.Caret.ChangedRect();
  EXPECT_LT(both.Top, one.Top);
  EXPECT_GT(both.Bottom, one.Bottom);
}

} // namespace
} // namespace lumora
