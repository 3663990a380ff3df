// The store's editing primitives on index positions, the pouring imports,
// formatting of ranges, and the operations that work at the caret.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/system/Exception.h"

#include "tests/text/TextTestSupport.h"

namespace lumora {
namespace {

using test::BaseFont;
using test::Items;
using test::MakeStore;

// The tests build a store from a short notation, edit it and compare the items printed back in the
// same notation. Each item is its text, a colon and a letter for its kind: U for eaUnKnown, C for
// eaCrlf, X for eaCustom and E for the end item, with a bar for an empty text. The end item is
// printed but is neither written in the input nor counted by Count. Insert and Append take
// positions by item, while caret and range positions go by line, which may hold several items.
// Operations at the caret need SetCaret first.
TEST(TextStoreEditTest, FreshStoreHoldsOnlyTheEndItemSharingTheBaseFont) {
  auto font = BaseFont();
  TIFStrings store(AttrClass<test::TTestAttr>(), font, 25.0f);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(Items(store), u"|:E");
  EXPECT_EQ(store.GetItemAttr(0)->Font(), font);
  EXPECT_EQ(store.GetItemAttr(0)->FCharExtra, 25.0f);
  font->SetName(QStringLiteral("Later"));
  EXPECT_EQ(store.GetItemAttr(0)->Font()->Name(), u"Later");
  // Out-of-range indices read the nearest item.
  EXPECT_EQ(store.GetItemAttr(7), store.GetItemAttr(0));
  EXPECT_EQ(store.GetItemText(-1), QString());
}

// The returned position is the one right behind the inserted text. In "ab", column 9 is taken as
// 2, so adding "XY" gives column 4. At or past the end item a new eaCrlf item is made in front of
// it, but an empty text makes no item and returns the position it was given.
TEST(TextStoreEditTest, InsertNeverTypesIntoTheEndItem) {
  struct Case {
    const char *name;
    const char *items;
    TCaretPos at;
    QString text;
    const char *expected;
    TCaretPos result;
  };
  const Case cases[] = {
      {"inside an item", "ab:C", {0, 1}, QStringLiteral("X"), "aXb:C |:E", {0, 2}},
      {"a column past the item appends",
       "ab:C",
       {0, 9},
       QStringLiteral("XY"),
       "abXY:C |:E",
       {0, 4}},
      {"at the end item", "ab:C", {1, 0}, QStringLiteral("X"), "ab:C X:C |:E", {1, 1}},
      {"past the end item", "ab:C", {5, 3}, QStringLiteral("X"), "ab:C X:C |:E", {1, 1}},
      {"into a fresh store", "", {0, 0}, QStringLiteral("あい"), "あい:C |:E", {0, 2}},
      {"an empty text changes nothing", "ab:C", {1, 0}, QString(), "ab:C |:E", {1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto store = MakeStore(QString::fromUtf8(c.items));
    EXPECT_EQ(store->GetLines().Insert(c.at, c.text), c.result);
    EXPECT_EQ(Items(*store), QString::fromUtf8(c.expected));
  }
}

TEST(TextStoreEditTest, ItemsGoBeforeTheEndItemAndItNeverGoes) {
  auto store = MakeStore(QStringLiteral("a:C b:C"));
  TAbStrings &lines = store->GetLines();
  // InsertItem puts the new item behind the index it is given and returns the new index: 0 gives
  // 1. An index too large is brought back so that the item still lands in front of the end item,
  // here at 3.
  EXPECT_EQ(lines.InsertItem(0, QStringLiteral("x"), store->Attr()->New(eaUnKnown)), 1);
  EXPECT_EQ(lines.InsertItem(9, QStringLiteral("y"), store->Attr()->New(eaCrlf)), 3);
  EXPECT_EQ(Items(*store), u"a:C x:U b:C y:C |:E");
  // The number is the index at which "y" went in. Counting line ends, as RenumberAfter does, would
  // give 2 here.
  EXPECT_EQ(lines.Objects(3)->LineId, 3);
  // InsertWrap puts the item in front of the index, unlike InsertItem, and returns the index
  // behind it. So "w" lands at 0 and 1 comes back; "z" lands at 5 and 6 comes back, which is then
  // the end item.
  EXPECT_EQ(store->InsertWrap(0, QStringLiteral("w"), store->Attr()->New(eaCrlf)), 1);
  EXPECT_EQ(store->InsertWrap(99, QStringLiteral("z"), store->Attr()->New(eaCrlf)), 6);
  EXPECT_EQ(Items(*store), u"w:C a:C x:U b:C y:C z:C |:E");

  // Count is the index of the end item. Deleting it or joining onto it does nothing, so the store
  // keeps its last item.
  store->DeleteItem(store->Count());
  lines.Concat(store->Count(), 0);
  EXPECT_EQ(Items(*store), u"w:C a:C x:U b:C y:C z:C |:E");
  // The joined item takes the kind of the second one: "a:C" and "x:U" become "ax:U", and the line
  // end after "a" is gone.
  lines.Concat(1, 2);
  store->DeleteItem(0);
  EXPECT_EQ(Items(*store), u"ax:U b:C y:C z:C |:E");
  // Append makes an eaCrlf item behind the given one, whatever the column, and returns the end of
  // the new text.
  EXPECT_EQ(lines.Append({0, 0}, QStringLiteral("new")), (TCaretPos{1, 3}));
  EXPECT_EQ(Items(*store), u"ax:U new:C b:C y:C z:C |:E");
  // The last item is the end item itself, at index 5, not the last one with text.
  EXPECT_TRUE(store->IsLastItem(5));
  EXPECT_FALSE(store->IsLastItem(4));
}

TEST(TextStoreEditTest, ImportTextPoursIntoTheItems) {
  struct Case {
    const char *items;
    QString text;
    int32_t aid;
    const char *expected;
  };
  // Each item takes as many characters as it held before, and the last one takes all that is left:
  // "12345" over lengths 2, 2 and 2 gives "12", "34", "5". An empty item also takes the whole
  // rest, so in the fourth case it gets "345" and "cd" is emptied. Items that get nothing stay as
  // empty items, with their line ends.
  const Case cases[] = {
      {"abc:C", QStringLiteral("123456"), 0, "123456:C |:E"},
      {"ab:C cd:C", QStringLiteral("x"), 0, "x:C |:C |:E"},
      {"ab:U cd:C ef:C", QStringLiteral("12345"), 0, "12:U 34:C 5:C |:E"},
      {"ab:C |:C cd:C", QStringLiteral("12345"), 0, "12:C 345:C |:C |:E"},
      {"ab:C cd:C", QStringLiteral("wxyz"), 1, "ab:C wxyz:C |:E"},
      {"", QStringLiteral("hello"), 0, "hello:C |:E"},
      // Nothing to pour into: a new item, never text in the end item.
      {"ab:C", QStringLiteral("new"), 1, "ab:C new:C |:E"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.items);
    auto store = MakeStore(QString::fromUtf8(c.items));
    store->ImportText(c.text, c.aid);
    EXPECT_EQ(Items(*store), QString::fromUtf8(c.expected));
  }
}

TEST(TextStoreEditTest, ImportLinePoursUpToTheParagraphEnd) {
  struct Case {
    const char *items;
    QString text;
    int32_t aid;
    const char *expected;
    int32_t result;
  };
  // Like ImportText, but the item that ends the paragraph takes the rest: "123456" gives "12" and
  // "3456", and "ef" is not touched. The result is the index behind that paragraph, from which the
  // next line can be poured.
  const Case cases[] = {
      {"ab:U cd:C ef:C", QStringLiteral("123456"), 0, "12:U 3456:C ef:C |:E", 2},
      {"ab:U cd:C", QStringLiteral("1"), 0, "1:U |:C |:E", 2},
      {"ab:C cd:U ef:C", QStringLiteral("xyz"), 1, "ab:C xy:U z:C |:E", 3},
      {"ab:C", QStringLiteral("new"), 1, "ab:C new:C |:E", 2},
      {"", QStringLiteral("x"), 0, "x:C |:E", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.items);
    auto store = MakeStore(QString::fromUtf8(c.items));
    EXPECT_EQ(store->ImportLine(c.text, c.aid), c.result);
    EXPECT_EQ(Items(*store), QString::fromUtf8(c.expected));
  }
}

TEST(TextStoreEditTest, ImportAppendsOrReplacesLines) {
  const QStringList xy{QStringLiteral("x"), QStringLiteral("y")};
  struct Case {
    const char *items;
    int32_t line;
    const char *expected;
  };
  // An index replaces just that one item, not its whole line: "b" goes and "c", which ended the
  // same line, stays. Both -1 and the index of the end item append.
  const Case cases[] = {
      {"a:C b:U c:C", 1, "a:C x:C y:C c:C |:E"},
      {"a:C b:C", -1, "a:C b:C x:C y:C |:E"},
      {"a:C b:C", 2, "a:C b:C x:C y:C |:E"}, // the end item itself stays
      {"", 0, "x:C y:C |:E"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    auto store = MakeStore(QString::fromUtf8(c.items));
    store->Import(xy, c.line);
    EXPECT_EQ(Items(*store), QString::fromUtf8(c.expected));
  }

  // With a font, the first item and every new one take it.
  auto base = BaseFont();
  // The base font is held here as well, because the fresh store shares it and the last check looks
  // at what the import did to it.
  auto store = MakeStore(QString(), base);
  TFont big = *BaseFont(QStringLiteral("Mincho"), 36);
  store->Import(xy, &big);
  EXPECT_EQ(Items(*store), u"x:C y:C |:E");
  // Index 2 is the end item, which has to take the font too.
  for (int32_t i = 0; i <= 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store->GetItemAttr(i)->Font()->Name(), u"Mincho");
    EXPECT_FLOAT_EQ(store->GetItemAttr(i)->CelHeight, 0.5f);
  }
  EXPECT_EQ(base->Name(), u"Mincho") << "the fresh store's first item is the base font";
}

// Clearing a store that is already empty gives the same result, and the 20-point font outlasts
// both calls.
TEST(TextStoreEditTest, ClearTextKeepsOneItemLikeTheEndItem) {
  auto store = MakeStore(QStringLiteral("a:U b:C"), BaseFont(QStringLiteral("Face"), 20));
  EXPECT_EQ(store->ClearText(), 0);
  EXPECT_EQ(Items(*store), u"|:E");
  EXPECT_EQ(store->GetItemAttr(0)->Font()->Size(), 20);
  EXPECT_EQ(store->ClearText(), 0);
  EXPECT_EQ(Items(*store), u"|:E");
}

TEST(TextStoreEditTest, AssignTextCopiesItemsWithAttributesOfTheirOwn) {
  auto source = MakeStore(QStringLiteral("a:U b:C"));
  auto copy = MakeStore(QStringLiteral("old:C"));
  copy->AssignText(*source);
  EXPECT_EQ(Items(*copy), u"a:U b:C |:E");
  EXPECT_NE(copy->GetItemAttr(0), source->GetItemAttr(0));
  EXPECT_EQ(copy->GetItemAttr(0)->Conductor(), copy->Attr());
  // With the source gone, the copy can still count the columns of "a" only if its attributes
  // belong to its own store.
  source.reset();
  EXPECT_EQ(copy->GetItemAttr(0)->Cols(), 1);
}

TEST(TextStoreEditTest, RenumberCountsLineEnds) {
  auto store = MakeStore(QStringLiteral("a:U b:C c:U d:C"));
  // Starting at -1 numbers from the first item on. The number goes up behind each eaCrlf item, so
  // "a" and "b" are 0, "c" and "d" are 1 and the end item is 2.
  store->RenumberAfter(-1);
  QList<int32_t> ids;
  for (int32_t i = 0; i <= store->Count(); ++i)
    ids << store->GetItemAttr(i)->LineId;
  EXPECT_EQ(ids, (QList<int32_t>{0, 0, 1, 1, 2}));
  // Two line ends stand in front of the end item, and with 10 as the second argument its number
  // goes from 2 to 20.
  store->RenumberFrom(1, 10);
  EXPECT_EQ(store->GetItemAttr(4)->LineId, 20);
}

// Which items carry the 30-point format, as a string of 0 and 1.
QString Formatted(IIFStrings &aStore) {
  QString marks;
  // The loop runs up to Count inclusive, so the string has one mark more than there are counted
  // items; the last mark is the end item's.
  for (int32_t i = 0; i <= aStore.Count(); ++i)
    marks += aStore.GetItemAttr(i)->Font()->Size() == 30 ? u'1' : u'0';
  return marks;
}

TEST(TextStoreEditTest, SetRangeAttrFormatsExactlyTheRange) {
  struct Case {
    const char *name;
    const char *items;
    TRange range;
    TEOLAttr kind;
    const char *expected;
    const char *formatted;
  };
  // Splitting must not add line ends. "abcd:C" cut at 1 and 3 gives "a:U", "bc:U", "d:C": only the
  // last piece keeps the eaCrlf kind, although the format passed in has it too. A range that
  // starts at the end of an item splits nothing there. "ab:U F:X" is one line, so columns 2 to 3
  // are exactly the custom item.
  const Case cases[] = {
      {"inside one item",
       "abcd:C efgh:C",
       {{0, 1}, {0, 3}},
       eaCrlf,
       "a:U bc:U d:C efgh:C |:E",
       "01000"},
      {"from an item's start",
       "abcd:C efgh:C",
       {{0, 0}, {0, 2}},
       eaCrlf,
       "ab:U cd:C efgh:C |:E",
       "1000"},
      {"across two items",
       "abcd:C efgh:C",
       {{0, 2}, {1, 2}},
       eaCrlf,
       "ab:U cd:C ef:U gh:C |:E",
       "01100"},
      {"from the end of an item",
       "abcd:C efgh:C",
       {{0, 4}, {1, 2}},
       eaCrlf,
       "abcd:C ef:U gh:C |:E",
       "0100"},
      {"an empty range at an item end",
       "abcd:C efgh:C",
       {{0, 4}, {0, 4}},
       eaCrlf,
       "abcd:C efgh:C |:E",
       "000"},
      {"one custom item is kept whole",
       "ab:U F:X",
       {{0, 2}, {0, 3}},
       eaCustom,
       "ab:U F:X |:E",
       "010"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto store = MakeStore(QString::fromUtf8(c.items));
    std::unique_ptr<TStrAttr> format = store->Attr()->New(c.kind);
    format->SetFont(BaseFont(QStringLiteral("Big"), 30));
    format->LineId = 77;
    store->SetRangeAttr(c.range, *format);
    EXPECT_EQ(Items(*store), QString::fromUtf8(c.expected));
    EXPECT_EQ(Formatted(*store), QString::fromUtf8(c.formatted));
  }
}

TEST(TextStoreEditTest, CaretOperationsWorkAtThePositionLog) {
  test::TTestCaret caret;
  auto store = MakeStore(QStringLiteral("ab:U cd:C"));
  store->InsertAtCaret(QStringLiteral("X")); // no caret yet: nothing
  EXPECT_EQ(Items(*store), u"ab:U cd:C |:E");
  store->SetCaret(&caret);

  caret.Caret = {0, 3};
  {
    TLogScope scope(caret.Log(), &caret);
    store->InsertAtCaret(QStringLiteral("X"));
    // Inside the scope only the log's position has moved on; the caret itself is checked after the
    // scope has closed.
    EXPECT_EQ(caret.Log().LogLC(), (TCaretPos{0, 4}));
  }
  EXPECT_EQ(Items(*store), u"ab:U cXd:C |:E");
  EXPECT_EQ(caret.Caret, (TCaretPos{0, 4})) << "the outermost EndLog moves the caret";

  // On the end-of-text line the text goes into a new item before the end item.
  caret.Caret = {1, 0};
  {
    TLogScope scope(caret.Log(), &caret);
    store->InsertAtCaret(QStringLiteral("YZ"));
  }
  EXPECT_EQ(Items(*store), u"ab:U cXd:C YZ:C |:E");
  EXPECT_EQ(caret.Caret, (TCaretPos{1, 2}));

  caret.Caret = {1, 0};
  store->AddItemAtCaret(QStringLiteral("after"), nullptr);
  EXPECT_EQ(Items(*store), u"ab:U cXd:C YZ:C after:C |:E");
  EXPECT_EQ(caret.Log().LogLC(), (TCaretPos{2, 5}));
  // The new item goes in front of "YZ", which is on the line set in caret.Caret, and not in front
  // of "after", where the log had got to.
  store->InsertItemAtCaret(QStringLiteral("before"), nullptr);
  EXPECT_EQ(Items(*store), u"ab:U cXd:C before:C YZ:C after:C |:E");
}

TEST(TextStoreEditTest, InsertingAtACustomItemOfALabelGoesBesideIt) {
  test::TTestCaret caret;
  // With the label attribute class, typed text does not join the custom item but gets an eaCrlf
  // item of its own behind it, so "F" stays as it was.
  auto store = MakeStore<test::TTestLabelAttr>(QStringLiteral("ab:U F:X"));
  store->SetCaret(&caret);
  caret.Caret = {0, 3}; // behind the custom item
  {
    TLogScope scope(caret.Log(), &caret);
    store->InsertAtCaret(QStringLiteral("1"));
  }
  EXPECT_EQ(Items(*store), u"ab:U F:X 1:C |:E");
}

TEST(TextStoreEditTest, UnwrapParagraphStartsAtTheParagraphsFirstItem) {
  test::TTestCaret caret;
  auto store = MakeStore(QStringLiteral("a:C b:A c:U d:C"));
  store->SetCaret(&caret);
  // The call names item 2, and the store goes back to item 1: "a" ends the paragraph before with
  // eaCrlf, while the A item "b" does not end one.
  EXPECT_EQ(store->UnwrapParagraph(2), u"b");
  auto *attr = static_cast<test::TTestAttr *>(store->Attr());
  EXPECT_EQ(attr->UnwrapCalls, (QList<int32_t>{1}));
  EXPECT_EQ(caret.Log().LogLC(), (TCaretPos{1, 0}));
}

TEST(TextStoreEditTest, WidthsFollowTheItemFormat) {
  test::TTestCaret caret;
  auto store = MakeStore(QStringLiteral("ab:C"), BaseFont(QStringLiteral("Sans"), 12));
  store->SetCaret(&caret);
  EXPECT_EQ(store->TextWidth(QString()), 0);
  const int32_t narrow = store->TextWidth(QStringLiteral("ii"));
  const int32_t wide = store->TextWidth(QStringLiteral("WWWW"));
  EXPECT_GT(narrow, 0);
  EXPECT_GT(wide, narrow);
  // This changes the font the item already holds, and the next measurement has to see the new size
  // without any further call.
  store->GetItemAttr(0)->Font()->SetSize(24);
  EXPECT_GT(store->TextWidth(QStringLiteral("WWWW")), wide);

  // A line of several runs measures in the format of the run that ends it.
  auto runs = MakeStore(QStringLiteral("ab:U cd:C"), BaseFont(QStringLiteral("Sans"), 12));
  runs->SetCaret(&caret);
  // A copy of the font, given to the second run only. Changing the size in a shared font would
  // enlarge both runs, and the test could not tell which of them sets the measure.
  auto big = std::make_shared<TFont>(*runs->GetItemAttr(0)->Font());
  big->SetSize(24);
  runs->GetItemAttr(1)->SetFont(big);
  // The single item of the other store is at 24 points by now, so equal widths mean that the
  // 24-point run was used and not the 12-point one in front of it.
  EXPECT_EQ(runs->TextWidth(QStringLiteral("WWWW")), store->TextWidth(QStringLiteral("WWWW")));

  TPoint p;
  store->SetBottomLine(10);
  store->PointOf({1, 0}, p);
  EXPECT_EQ(p, (TPoint{0, store->GetItemAttr(0)->LineHeight()}));
}

TEST(TextStoreEditTest, ChangedRectSpansTheLoggedArea) {
  test::TTestCaret caret;
  auto store = MakeStore(QStringLiteral("abcd:C"));
  store->SetCaret(&caret);
  // The scope takes its start from the caret, so column 1 has to be set before it opens. Moving
  // the log to column 3 then spans "bc".
  caret.Caret = {0, 1};
  {
    TLogScope scope(caret.Log(), &caret);
    caret.Log().SetLogLC({0, 3});
    TRect r;
    store->ChangedRect(r);
    // The area is wider than the text by one blank on both sides: it runs from the width of "a"
    // less a blank to the width of "abc" plus a blank.
    const int32_t blank = store->TextWidth(QStringLiteral(" "));
    EXPECT_EQ(r.Left, store->TextWidth(QStringLiteral("a")) - blank);
    EXPECT_EQ(r.Right, store->TextWidth(QStringLiteral("abc")) + blank);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Bottom, store->GetItemAttr(0)->LineHeight());
  }
}

TEST(TextStoreEditTest, SaveToFileWritesTheLinesWithoutTheEndItem) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Each item becomes a line of its own in the file, even the eaUnKnown one that ends no line in
  // the store. The kana is written in Shift_JIS, as the bytes 82 A0.
  auto store = MakeStore(QStringLiteral("ab:U \u3042:C"));
  const QString path = dir.filePath(QStringLiteral("text.txt"));
  store->GetLines().SaveToFile(path);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("ab\r\n\x82\xA0\r\n"));

  // The folder does not exist, so opening fails, and the error message has to end with the path
  // that was asked for.
  const QString bad = dir.filePath(QStringLiteral("missing/text.txt"));
  try {
    store->GetLines().SaveToFile(bad);
    ADD_FAILURE() << "no error";
  } catch (const EFOpenError &e) {
    EXPECT_TRUE(e.Message().endsWith(bad));
  }
}

} // namespace
} // namespace lumora
