// Wrapping paragraphs to the painter's width, with and without the
// line-start prohibition (kinsoku). Measured with the fixed measurer: every
// character of the 10-point items is 10 pixels wide.
#include <gtest/gtest.h>

#include "tests/text/TextTestSupport.h"

namespace lumora {
namespace {

using test::Items;
using test::MakeLayoutStore;
using test::TTestDrawer;

// Wraps the whole text to aWidth pixels.
template <class A = TStdAttr>
QString Wrapped(const QString &aItems, int32_t aWidth, bool aKinsoku,
                const std::function<void(TIFStrings &)> &aPrepare = {}) {
  auto store = MakeLayoutStore<A>(aItems);
  if (aPrepare) aPrepare(*store);
  auto &layout = static_cast<TStdAttr &>(*store->Attr());
  layout.SetKinsoku(nullptr, aKinsoku);
  TTestDrawer drawer(aWidth);
  layout.WrapAll(&drawer);
  return Items(*store);
}

TEST(WrapTest, ParagraphsBreakWhereALineIsFull) {
  struct Case {
    const char *items;
    int32_t width;
    bool kinsoku;
    const char *wrapped;
  };
  const Case cases[] = {
      {"abcdef:C", 30, false, "abc:A def:C |:E"}, // a line filled exactly
      {"abcdefg:C", 30, false, "abc:A def:A g:C |:E"},
      {"abcdefg:C", 100, false, "abcdefg:C |:E"},
      {"abc:C", 5, false, "a:A b:A c:C |:E"}, // at least one character per line
      {"ab:C cdef:C", 30, false, "ab:C cde:A f:C |:E"},
      {"a😀bc:C", 20, false, "a😀:A bc:C |:E"}, // a surrogate pair is one character
      {"abcdef:C", 0, false, "abcdef:C |:E"}, // no width: unwrapped
      {"abcdef:C", -3, false, "abcdef:C |:E"},
      // Kinsoku: one prohibited character after the cut stays on the line.
      {"ab。cd:C", 20, true, "ab。:A cd:C |:E"},
      {"ab。cd:C", 20, false, "ab:A 。c:A d:C |:E"},
      {"ab。」c:C", 20, true, "ab。:A 」c:C |:E"}, // only one is pulled up
      {"ab。:C", 20, true, "ab。:C |:E"},          // no empty line after it
      {"ab,:U cd:C", 20, true, "ab,:A cd:C |:E"},  // the next run starts a new line
      {"ab「c:C", 20, true, "ab:A 「c:C |:E"},     // an opening mark is not pulled up
      // Rewrapping joins what an earlier wrapping split.
      {"ab:A cd:A ef:C", 100, false, "abcdef:C |:E"},
      {"ab:A cd:A ef:C", 30, false, "abc:A def:C |:E"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " in " << c.width);
    EXPECT_EQ(Wrapped(QString::fromUtf8(c.items), c.width, c.kinsoku),
              QString::fromUtf8(c.wrapped));
  }
}

TEST(WrapTest, AStoredWrappedLineEndBeforeARunOfAnotherFormatEnds) {
  // The paragraph starts before the wrapped line end; wrapping the text must
  // still go forward (it went back to that start for ever).
  const QString wrapped = Wrapped("x:C ab:W cd:U ef:C", 100, false, [](TIFStrings &aStore) {
    auto font = std::make_shared<TFont>(*aStore.GetItemAttr(1)->Font());
    font->SetSize(12);
    aStore.GetItemAttr(1)->SetFont(font);
  });
  EXPECT_TRUE(wrapped.endsWith(u"|:E")) << wrapped.toStdString();
}

TEST(WrapTest, EveryProhibitedCharacterIsPulledUp) {
  const QString prohibited = QStringLiteral("、。，．？！）〕］｝〉》」』】､｡,.?!)]}｣ﾞﾟ");
  ASSERT_EQ(prohibited.size(), 27);
  for (QChar ch : prohibited) {
    SCOPED_TRACE(QString(ch).toStdString());
    EXPECT_EQ(Wrapped(QStringLiteral("ab") + ch + QStringLiteral("c:C"), 20, true),
              QStringLiteral("ab") + ch + QStringLiteral(":A c:C |:E"));
  }
}

TEST(WrapTest, RunsOfOtherFormatsShareLines) {
  auto bold = [](TIFStrings &s) { s.GetItemAttr(1)->Font()->SetStyle(fsBold); };
  EXPECT_EQ(Wrapped(QStringLiteral("ab:U cdef:C"), 30, false, bold), u"ab:U c:A def:C |:E");
  // A run that starts near the right edge keeps its first character there.
  EXPECT_EQ(Wrapped(QStringLiteral("abc:U de:C"), 35, false, bold), u"abc:U d:A e:C |:E");
  // Runs of other formats are not joined before wrapping, so the break the
  // first run once got must go when the line has room.
  EXPECT_EQ(Wrapped(QStringLiteral("ab:A cd:C"), 100, false, bold), u"ab:U cd:C |:E");
}

TEST(WrapTest, ZoomAndTrailingSpacingByLayout) {
  auto spaced = [](TIFStrings &s) {
    for (int32_t i = 0; i <= s.Count(); ++i)
      s.GetItemAttr(i)->FCharExtra = 50; // 5 pixels after every character
  };
  // "abc" is 45 pixels wide, 40 without the spacing after "c".
  EXPECT_EQ(Wrapped<TStdAttr>(QStringLiteral("abcdef:C"), 40, false, spaced),
            u"ab:A cd:A ef:C |:E");
  EXPECT_EQ(Wrapped<TCustomAttr>(QStringLiteral("abcdef:C"), 40, false, spaced),
            u"abc:A def:C |:E");

  // The memo layout zooms the painter's width with the text; the text box's
  // presentation painter has a zoomed width already.
  for (bool custom : {false, true}) {
    SCOPED_TRACE(custom);
    auto store = custom ? MakeLayoutStore<TCustomAttr>(QStringLiteral("abcdef:C"))
                        : MakeLayoutStore<TStdAttr>(QStringLiteral("abcdef:C"));
    store->Attr()->Zoom = 2;
    TTestDrawer drawer(custom ? 60 : 30);
    store->Attr()->WrapAll(&drawer);
    EXPECT_EQ(Items(*store), u"abc:A def:C |:E");
  }
}

TEST(WrapTest, WrapLineRewrapsOneParagraphAndSetsTheLineHeights) {
  auto store = MakeLayoutStore(QStringLiteral("abcdef:C ghijkl:C"));
  store->GetItemAttr(1)->Font()->SetSize(36); // not Equal: stays its own run
  store->GetItemAttr(0)->EOLAttr = eaUnKnown;
  auto &layout = static_cast<TStdAttr &>(*store->Attr());
  TTestDrawer drawer(250);
  layout.WrapLine(&drawer, 0);
  // 60 + 5 × 36 pixels fit, the sixth 36-point character does not.
  EXPECT_EQ(Items(*store), u"abcdef:U ghijk:A l:C |:E");
  EXPECT_FLOAT_EQ(store->GetItemAttr(0)->CelHeight, 0.5f);
  EXPECT_FLOAT_EQ(store->GetItemAttr(1)->CelHeight, 0.5f);

  drawer.Width = 100;
  auto two = MakeLayoutStore(QStringLiteral("abcdef:C ghijkl:C"));
  static_cast<TStdAttr &>(*two->Attr()).WrapLine(&drawer, 1);
  drawer.Width = 30;
  static_cast<TStdAttr &>(*two->Attr()).WrapLine(&drawer, 1);
  EXPECT_EQ(Items(*two), u"abcdef:C ghi:A jkl:C |:E");
  // The end-of-text item rewraps the last paragraph.
  drawer.Width = 40;
  static_cast<TStdAttr &>(*two->Attr()).WrapLine(&drawer, two->Count());
  EXPECT_EQ(Items(*two), u"abcdef:C ghij:A kl:C |:E");
}

TEST(WrapTest, SwitchingKinsokuRewrapsAndRepaintsOnce) {
  auto store = MakeLayoutStore(QStringLiteral("ab。cd:C"));
  auto &layout = static_cast<TStdAttr &>(*store->Attr());
  TTestDrawer drawer(20);
  layout.WrapAll(&drawer);
  EXPECT_EQ(Items(*store), u"ab:A 。c:A d:C |:E");
  layout.SetKinsoku(&drawer, true);
  EXPECT_EQ(Items(*store), u"ab。:A cd:C |:E");
  EXPECT_EQ(drawer.Updates, 1);
  layout.SetKinsoku(&drawer, true);
  EXPECT_EQ(drawer.Updates, 1) << "no change, no repaint";
}

} // namespace
} // namespace lumora
