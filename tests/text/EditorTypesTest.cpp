/*
 * Checks the string helpers that count in whole characters, and the caret position helpers. Two
 * fixed texts run through the string tests: one of double-byte characters and one with a surrogate
 * pair, where counting QString units would give other results. Positions start at 1 and a start
 * below 1 is taken as 1, while counts beyond the text stop at its end. Taking a part or splitting
 * leaves the source as it is, but a cut edits it in place.
 */
#include "text/EditorTypes.h"

#include <gtest/gtest.h>

#include "platform/text/CodePage932.h"

namespace lumora {
namespace {

// Three double-byte characters of code page 932, and a text with a
// character outside the basic plane (a surrogate pair) in the middle.
const QString kKana = QStringLiteral("あいう");
const QString kPair = QStringLiteral("a\U0001F600b");

TEST(EditorTypesTest, LeftRightAndMidCountCharacters) {
  struct Case {
    const char *name;
    QString result;
    QString expected;
  };
  // The helpers run while this table is filled, before the loop starts, so the loop only compares.
  // Mid from 0 for 1 gives the first character: the start is raised to 1 and the count is not
  // shortened for it.
  const Case cases[] = {
      {"left 2 of kana", MBLeftStr(kKana, 2), QStringLiteral("あい")},
      {"left 0", MBLeftStr(kKana, 0), QString()},
      {"left negative", MBLeftStr(kKana, -3), QString()},
      {"left past the end", MBLeftStr(kKana, 9), kKana},
      {"mid from 2 to the end", MBMidStr(kKana, 2, kMaxCount), QStringLiteral("いう")},
      {"mid 1 from 2", MBMidStr(kKana, 2, 1), QStringLiteral("い")},
      {"mid from below 1", MBMidStr(kKana, 0, 1), QStringLiteral("あ")},
      {"mid past the end", MBMidStr(kKana, 4, 2), QString()},
      {"mid count 0", MBMidStr(kKana, 1, 0), QString()},
      {"right 2", MBRightStr(kKana, 2), QStringLiteral("いう")},
      {"right past the length", MBRightStr(kKana, 7), kKana},
      {"right 0", MBRightStr(kKana, 0), QString()},
      // A surrogate pair is one character: never cut into its halves.
      {"left 2 over a pair", MBLeftStr(kPair, 2), QStringLiteral("a\U0001F600")},
      {"mid 1 from 2 over a pair", MBMidStr(kPair, 2, 1), QStringLiteral("\U0001F600")},
      {"right 2 over a pair", MBRightStr(kPair, 2), QStringLiteral("\U0001F600b")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, c.expected);
  }
  // Four UTF-16 units but three characters, since the pair counts once.
  EXPECT_EQ(MBLength(kPair), 3);
  // Two double-byte characters are four stored bytes.
  EXPECT_EQ(ToCp932(MBLeftStr(kKana, 2)).size(), 4);
}

TEST(EditorTypesTest, SplitGivesBothHalvesAndTakesEitherOutput) {
  QString left, right;
  MBSplitStr(kKana, 1, &left, &right);
  EXPECT_EQ(left, QStringLiteral("あ"));
  EXPECT_EQ(right, QStringLiteral("いう"));
  // Either output may be null when only one half is wanted. The outputs are reused from call to
  // call, so each one must be overwritten: here right still holds two kana, and at count 0 left
  // must become empty.
  MBSplitStr(kPair, 2, nullptr, &right);
  EXPECT_EQ(right, QStringLiteral("b"));
  MBSplitStr(kKana, 0, &left, nullptr);
  EXPECT_EQ(left, QString());
  MBSplitStr(kKana, kMaxCount, &left, &right);
  EXPECT_EQ(left, kKana);
  EXPECT_EQ(right, QString());
}

// The result is true only if all n characters were there. From 2 for 5 in "abc", cut still
// receives "bc", but the source keeps all three characters and the result is false. A count of 0
// is fulfilled trivially and gives true.
TEST(EditorTypesTest, CutMovesWholeCharactersOrLeavesTheSourceAlone) {
  struct Case {
    const char *name;
    QString s;
    int index, n;
    QString cut, rest;
    bool whole;
  };
  const Case cases[] = {
      {"abc from 2 for 5 runs past the end", QStringLiteral("abc"), 2, 5, QStringLiteral("bc"),
       QStringLiteral("abc"), false},
      {"abc from 2 for 1", QStringLiteral("abc"), 2, 1, QStringLiteral("b"), QStringLiteral("ac"),
       true},
      {"abc from 2 for 2 reaches the end", QStringLiteral("abc"), 2, 2, QStringLiteral("bc"),
       QStringLiteral("a"), true},
      {"kana from 1 for 2", kKana, 1, 2, QStringLiteral("あい"), QStringLiteral("う"), true},
      {"a pair moves whole", kPair, 2, 1, QStringLiteral("\U0001F600"), QStringLiteral("ab"), true},
      {"from past the end", QStringLiteral("abc"), 5, 1, QString(), QStringLiteral("abc"), false},
      {"count 0", QStringLiteral("abc"), 1, 0, QString(), QStringLiteral("abc"), true},
      {"index below 1 counts from the first", QStringLiteral("abc"), 0, 1, QStringLiteral("a"),
       QStringLiteral("bc"), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QString s = c.s;
    // The old content shows that cut is replaced even when nothing is taken, as with count 0 or a
    // start past the end.
    QString cut = QStringLiteral("old");
    EXPECT_EQ(MBCutStr(s, c.index, c.n, cut), c.whole);
    EXPECT_EQ(cut, c.cut);
    EXPECT_EQ(s, c.rest);
  }
}

TEST(EditorTypesTest, CaretPositions) {
  EXPECT_EQ(CaretPos(2, 5), (TCaretPos{2, 5}));
  EXPECT_TRUE(SameCaretPos(CaretPos(1, 1), CaretPos(1, 1)));
  // Line and column swapped: equal numbers in the wrong places must not count as the same
  // position.
  EXPECT_FALSE(SameCaretPos(CaretPos(1, 2), CaretPos(2, 1)));
}

} // namespace
} // namespace lumora
