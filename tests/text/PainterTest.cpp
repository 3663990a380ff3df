// The text painters on pixels: runs on a line's bottom, the end-of-line
// symbols, the selection highlight and the margins, recorded into the
// painter's metafile and replayed onto offscreen bitmaps at 96 dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/graphics/Color.h"
#include "tests/text/TextTestSupport.h"
#include "text/Painter.h"
#include "text/Selector.h"

namespace lumora {
namespace {

using test::BaseFont;
using test::MakeStore;

const QString kFace = QStringLiteral("Noto Sans CJK JP");
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kGrey = 0x808080;

std::unique_ptr<TIFStrings> Store(const QString &aItems, int aSize = 12) {
  return MakeStore<TCustomAttr>(aItems, BaseFont(kFace, aSize));
}

// Records the text (and the selection) and replays it onto a white bitmap.
void Paint(IDrawer &aDrawer, TBitmap &aBitmap, int aWidth, int aHeight) {
  aDrawer.Update(true);
  aBitmap = TBitmap();
  aBitmap.SetSize(aWidth, aHeight);
  aDrawer.DrawTo(aBitmap.Canvas(), 0);
}

// The bounding box of the pixels inside aArea that aTake accepts; empty
// when there are none.
template <class Take> TRect InkBox(const TBitmap &aBitmap, const TRect &aArea, Take aTake) {
  TRect box{aArea.Right, aArea.Bottom, aArea.Left, aArea.Top};
  for (int y = aArea.Top; y < aArea.Bottom; ++y)
    for (int x = aArea.Left; x < aArea.Right; ++x)
      if (aTake(aBitmap.Pixel(x, y))) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box.IsEmpty() ? TRect{} : box;
}

TRect Ink(const TBitmap &aBitmap, const TRect &aArea) {
  return InkBox(aBitmap, aArea, [](TColor c) { return c != kWhite; });
}

// The share of the pixels inside aArea that are of colour aColor.
double Share(const TBitmap &aBitmap, const TRect &aArea, TColor aColor) {
  int n = 0;
  for (int y = aArea.Top; y < aArea.Bottom; ++y)
    for (int x = aArea.Left; x < aArea.Right; ++x)
      n += aBitmap.Pixel(x, y) == aColor ? 1 : 0;
  return double(n) / (aArea.Width() * aArea.Height());
}

// aText drawn alone in a font of aSize points and colour aColor at (x, y).
TBitmap Reference(int aWidth, int aHeight, int aSize, TColor aColor, int x, int y,
                  const QString &aText) {
  TBitmap bitmap;
  bitmap.SetSize(aWidth, aHeight);
  TCanvas &canvas = bitmap.Canvas();
  canvas.Brush().SetStyle(bsClear);
  canvas.Font() = *BaseFont(kFace, aSize);
  canvas.Font().SetColor(aColor);
  canvas.TextOut(x, y, aText);
  return bitmap;
}

std::string Str(const TRect &r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
         "," + std::to_string(r.Bottom);
}

TEST(PainterTest, RunsOfDifferentSizesShareTheLineBottom) {
  auto store = Store(QStringLiteral("HH:U HH:C"));
  TStrAttr &big = *store->GetItemAttr(1);
  big.Font()->SetSize(36);
  big.SetCelHeight(36);
  TDrawer drawer({0, 0, 200, 80}, *store);
  store->Attr()->AutoLineHeight(drawer.Canvas());
  TBitmap painted;
  Paint(drawer, painted, 200, 80);

  // Both runs sit on the bottom of the 36-point line, 96 × 36 / 72 = 48
  // (capitals only: descenders are clipped at the line's bottom).
  const int bottom = 48;
  TBitmap scratch;
  scratch.SetSize(5, 5);
  scratch.Canvas().Font() = *BaseFont(kFace, 12);
  const int smallWidth = scratch.Canvas().TextWidth(QStringLiteral("HH"));
  struct Run {
    int size, left, right;
  };
  TRect inks[2];
  const Run runs[] = {{12, 0, smallWidth}, {36, smallWidth, 200}};
  for (int i = 0; i < 2; ++i) {
    const Run &run = runs[i];
    SCOPED_TRACE(run.size);
    scratch.Canvas().Font() = *BaseFont(kFace, run.size);
    const int top = bottom - scratch.Canvas().TextHeight(QStringLiteral("HH"));
    const TBitmap expected = Reference(200, 80, run.size, 0, run.left, top, QStringLiteral("HH"));
    const TRect area{run.left, 0, run.right, 80};
    inks[i] = Ink(painted, area);
    EXPECT_EQ(Str(inks[i]), Str(Ink(expected, area)));
  }
  // The small run stands lower than the line's top by the difference.
  EXPECT_GT(inks[0].Top, inks[1].Top + 10);
}

TEST(PainterTest, EndOfLineSymbolsAreGreyAndNotAfterABackslash) {
  auto store = Store(QStringLiteral("abc:C ab\\:C"));
  store->Attr()->SymbolIndicate = true;
  TDrawer drawer({0, 0, 200, 80}, *store);
  TBitmap painted;
  Paint(drawer, painted, 200, 80);
  TBitmap scratch;
  scratch.SetSize(5, 5);
  scratch.Canvas().Font() = *BaseFont(kFace, 12);
  const int line = 16; // 96 × 12 / 72
  auto isGrey = [](TColor c) { return c == kGrey; };

  // A return arrow right after "c": its stroke runs down, then left.
  const int abc = scratch.Canvas().TextWidth(QStringLiteral("abc"));
  const TRect arrow = InkBox(painted, {abc, 0, 200, line}, isGrey);
  EXPECT_GE(arrow.Left, abc);
  EXPECT_LE(arrow.Left, abc + 1);
  EXPECT_GE(arrow.Width(), 3);
  EXPECT_GE(arrow.Height(), 5);
  EXPECT_GT(Share(painted, {arrow.Right - 1, arrow.Top, arrow.Right, arrow.Bottom - 1}, kGrey),
            0.99); // the down stroke
  // Nothing grey after the backslash.
  const int ab = scratch.Canvas().TextWidth(QStringLiteral("ab\\"));
  EXPECT_EQ(Share(painted, {ab, line, 200, 2 * line}, kGrey), 0.0);
  // Without symbols there is no arrow.
  store->Attr()->SymbolIndicate = false;
  Paint(drawer, painted, 200, 80);
  EXPECT_EQ(Share(painted, {abc, 0, 200, line}, kGrey), 0.0);
}

TEST(PainterTest, EveryFullWidthBlankGetsADottedFrame) {
  auto store = Store(QStringLiteral("a\u3000\u3000b:U"));
  store->Attr()->SymbolIndicate = true;
  TDrawer drawer({0, 0, 200, 40}, *store);
  TBitmap painted;
  Paint(drawer, painted, 200, 40);
  TBitmap scratch;
  scratch.SetSize(5, 5);
  scratch.Canvas().Font() = *BaseFont(kFace, 12);
  const int a = scratch.Canvas().TextWidth(QStringLiteral("a"));
  const int wide = scratch.Canvas().TextWidth(QStringLiteral("\u3000"));
  // Adjacent blanks both get theirs.
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const TRect frame = InkBox(painted, {a + k * wide, 0, a + (k + 1) * wide, 16},
                               [](TColor c) { return c == kGrey; });
    EXPECT_EQ(frame.Left, a + k * wide + 1);
    EXPECT_GE(frame.Height(), 8);
  }
}

TEST(PainterTest, EndOfTextShowsEofThreePixelsBelowItsLineTopAtHalfSize) {
  struct Case {
    int size, eofSize;
  };
  for (const Case c : {Case{12, 9}, Case{36, 18}}) {
    SCOPED_TRACE(c.size);
    auto store = Store(QStringLiteral("x:C"), c.size);
    store->Attr()->SymbolIndicate = true;
    TDrawer drawer({0, 0, 300, 160}, *store);
    TBitmap painted;
    Paint(drawer, painted, 300, 160);
    const int top = int(std::floor(store->GetItemAttr(0)->RealHeight(1)));
    const TBitmap expected =
        Reference(300, 160, c.eofSize, kGrey, 0, top + 3, QStringLiteral("[EOF]"));
    const TRect area{0, top, 300, 160};
    const TRect ink = Ink(painted, area);
    EXPECT_FALSE(ink.IsEmpty());
    EXPECT_EQ(Str(ink), Str(Ink(expected, area)));
  }
}

TEST(PainterTest, SelectionHighlightsToTheEndOfItsLastLineStartOnly) {
  auto store = Store(QStringLiteral("abcd:C efgh:C |:C ijk:C"));
  TDrawer drawer({0, 0, 200, 100}, *store);
  test::TTestEditCaret caret;
  TSelector selector(caret, *store);
  drawer.SetSelector(&selector);
  selector.MouseDown(mbLeft, {}, 1, 2);
  caret.Caret = {3, 0};
  selector.MouseMove({ssLeft});
  ASSERT_TRUE(selector.Refresh(drawer, true));
  ASSERT_TRUE(selector.Selected());
  TBitmap painted;
  Paint(drawer, painted, 200, 100);

  TBitmap scratch;
  scratch.SetSize(5, 5);
  const int x2 = store->Attr()->LCToPos(scratch.Canvas(), {1, 2}, false).X;
  const int x4 = store->Attr()->LCToPos(scratch.Canvas(), {1, 4}, false).X;
  const TColor hl = ColorToRGB(clHighlight);
  struct Case {
    const char *what;
    TRect area;
    double low, high;
  };
  const int h = 16;
  const Case cases[] = {
      {"line 0", {0, 0, 200, h}, 0, 0},
      {"line 1 before the start", {0, h, x2, 2 * h}, 0, 0},
      {"rest of line 1", {x2, h, x4, 2 * h}, 0.5, 1},
      {"right of line 1's text", {x4, h, 200, 2 * h}, 0, 0},
      {"empty line 2 to the right edge", {0, 2 * h, 200, 3 * h}, 1, 1},
      {"line 3", {0, 3 * h, 200, 4 * h}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const double share = Share(painted, c.area, hl);
    EXPECT_GE(share, c.low);
    EXPECT_LE(share, c.high);
  }
  // Cancelling clears the picture.
  selector.CancelSelect();
  Paint(drawer, painted, 200, 100);
  EXPECT_EQ(Share(painted, {0, 0, 200, 100}, hl), 0.0);
}

TEST(PainterTest, SelectionHighlightsFromItsStartToItsEndInBothPainters) {
  // Line 0 is "abcdef" in two runs, line 1 "ghij". Each case: the anchor
  // and the moving end, and per line the highlighted columns (from, to).
  struct Span {
    int line, from, to;
  };
  struct Case {
    const char *what;
    TCaretPos anchor, end;
    std::vector<Span> lit;
  };
  const Case cases[] = {
      {"inside one run", {0, 1}, {0, 2}, {{0, 1, 2}}},
      {"across the two runs of a line", {0, 1}, {0, 5}, {{0, 1, 5}}},
      {"from a run's middle into the next line", {0, 4}, {1, 2}, {{0, 4, 6}, {1, 0, 2}}},
      {"the same, dragged backwards", {1, 2}, {0, 4}, {{0, 4, 6}, {1, 0, 2}}},
      {"the last characters of a line", {1, 3}, {1, 4}, {{1, 3, 4}}},
  };
  const TColor hl = ColorToRGB(clHighlight);
  for (const bool presentation : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << (presentation ? "presentation " : "author ") << c.what);
      auto store = Store(QStringLiteral("abc:U def:C ghij:C"));
      std::unique_ptr<TAbDrawer> drawer;
      if (presentation)
        drawer = std::make_unique<TDrawerEx>(TRect{0, 0, 200, 100}, *store);
      else
        drawer = std::make_unique<TDrawer>(TRect{0, 0, 200, 100}, *store);
      test::TTestEditCaret caret;
      TSelector selector(caret, *store);
      drawer->SetSelector(&selector);
      selector.MouseDown(mbLeft, {}, c.anchor.Line, c.anchor.Col);
      caret.Caret = c.end;
      selector.MouseMove({ssLeft});
      ASSERT_TRUE(selector.Refresh(*drawer, true));
      TBitmap painted;
      Paint(*drawer, painted, 200, 100);

      TBitmap scratch;
      scratch.SetSize(5, 5);
      const auto x = [&](int aLine, int aCol) {
        return store->Attr()->LCToPos(scratch.Canvas(), {aLine, aCol}, false).X;
      };
      const int h = 16;
      for (int line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        const TRect row{0, line * h + 2, 200, line * h + h - 2};
        const auto lit =
            std::find_if(c.lit.begin(), c.lit.end(), [&](const Span &s) { return s.line == line; });
        if (lit == c.lit.end()) {
          EXPECT_EQ(Share(painted, row, hl), 0.0);
          continue;
        }
        const TRect box = InkBox(painted, row, [&](TColor aColor) { return aColor == hl; });
        EXPECT_EQ(box.Left, x(line, lit->from));
        // The highlighted part is measured on its own: a pixel may go in
        // the rounding of the proportional face.
        EXPECT_NEAR(box.Right, x(line, lit->to), 1);
      }
    }
  }
}

TEST(PainterTest, MarginsInMillimetresBecomePixelsScaledOnceByTheZoom) {
  struct Case {
    bool presentation;
    double zoom;
    int drawn; // the margins where the text is laid out
  };
  for (const Case c :
       {Case{false, 1, 38}, Case{false, 2, 76}, Case{true, 1, 38}, Case{true, 2, 76}}) {
    SCOPED_TRACE(testing::Message() << c.presentation << " " << c.zoom);
    auto store = Store(QStringLiteral("H:C"));
    store->Attr()->Zoom = c.zoom;
    std::unique_ptr<TAbDrawer> drawer;
    if (c.presentation)
      drawer = std::make_unique<TDrawerEx>(TRect{0, 0, 300, 200}, *store);
    else
      drawer = std::make_unique<TDrawer>(TRect{0, 0, 300, 200}, *store);
    test::TTestSpec spec;
    spec.SetMargin({10, 10, 10, 10});
    // A zoom handed in here is not applied on top of the layout's.
    drawer->GetMargin(&spec, c.zoom);
    EXPECT_EQ(Str(drawer->Margin()), Str({38, 38, 38, 38}));
    EXPECT_EQ(Str(drawer->ClipRect()), Str({38, 38, 300 - 38, 200 - 38}));
    const int m = c.drawn;
    EXPECT_EQ(drawer->DrawWidth(), 300 - 2 * m);

    // The text is recorded inside the margins and replayed at the origin.
    drawer->Update(false);
    TBitmap picture;
    picture.SetSize(300, 200);
    static_cast<const TMetafile *>(drawer->Graphic())->Play(picture.Canvas(), {0, 0});
    const TRect recorded = Ink(picture, {0, 0, 300, 200});
    EXPECT_GE(recorded.Left, m);
    EXPECT_LE(recorded.Left, m + 3 * c.zoom);
    EXPECT_GE(recorded.Top, m);
    TBitmap shown;
    Paint(*drawer, shown, 300, 200);
    const TRect ink = Ink(shown, {0, 0, 300, 200});
    EXPECT_EQ(ink.Left, recorded.Left - m);
    EXPECT_EQ(ink.Top, recorded.Top - m);
  }
}

TEST(PainterTest, ClipRectScalesUnlessTheZoomIsOne) {
  auto store = Store(QString());
  TDrawer drawer({0, 0, 300, 200}, *store);
  test::TTestSpec spec;
  spec.SetMargin({10, 10, 10, 10});
  drawer.GetMargin(&spec, 1);
  const TRealRect same = drawer.rClipRect(1.0004);
  EXPECT_EQ(same.rLeft, 38);
  EXPECT_EQ(same.rRight, 262);
  const TRealRect twice = drawer.rClipRect(2);
  EXPECT_EQ(twice.rLeft, 76);
  EXPECT_EQ(twice.rTop, 76);
  EXPECT_EQ(twice.rRight, 524);
  EXPECT_EQ(twice.rBottom, 324);
}

TEST(PainterTest, NewBoxTakesTheMarginsAgainAndRewraps) {
  auto store = Store(QStringLiteral("abcdefghij:C"));
  TDrawer drawer({0, 0, 300, 200}, *store);
  test::TTestSpec spec;
  spec.Painter = &drawer;
  spec.SetMargin({10, 10, 10, 10});
  drawer.Update(TRect{0, 0, 100, 200});
  EXPECT_EQ(spec.MarginSets, 2);
  EXPECT_EQ(drawer.DrawWidth(), 100 - 76);
  EXPECT_GT(store->Count(), 1) << "the long line wraps to the narrow box";
  // With wrapping off nothing is wrapped.
  auto other = Store(QStringLiteral("abcdefghij:C"));
  TDrawer still({0, 0, 300, 200}, *other);
  spec.Painter = &still;
  spec.SetWordWrap({twNon});
  spec.SetMargin({10, 10, 10, 10});
  still.Update(TRect{0, 0, 100, 200});
  EXPECT_EQ(other->Count(), 1);
}

TEST(PainterTest, BottomLineIsOnePastTheLastLineThatFits) {
  // Lines of 16 pixels in a box 40 high: lines 0 and 1 fit, line 2 does not.
  auto store = Store(QStringLiteral("a:C b:C c:C d:C"));
  TDrawer drawer({0, 0, 100, 40}, *store);
  drawer.Update(false);
  EXPECT_EQ(store->GetBottomLine(), 2);
  EXPECT_EQ(drawer.TextHeight(drawer.Canvas()), 4 * 16);
}

TEST(PainterTest, ABoxOrMarginsBeyondAnyPageAreMeasuredWithoutOverflow) {
  // A damaged memo's box spans more than an Int32 holds, or its margins
  // do; every size the painter works out from them stays a number that
  // fits, and what it records and replays is what fits.
  constexpr int32_t kLeast = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
  struct Case {
    TRect box;
    double marginMM;
  };
  for (const Case c : {Case{{kLeast, kLeast, kMost, kMost}, 10}, Case{{0, 0, kMost, 200}, 10},
                       Case{{kMost, 0, kLeast, 200}, 10}, Case{{0, 0, 300, 200}, 1e12},
                       Case{{kLeast, 0, kMost, 200}, -1e12}}) {
    SCOPED_TRACE(Str(c.box) + " " + std::to_string(c.marginMM));
    for (const bool presentation : {false, true}) {
      auto store = Store(QStringLiteral("ab:C cd:C"));
      std::unique_ptr<TAbDrawer> drawer;
      if (presentation)
        drawer = std::make_unique<TDrawerEx>(c.box, *store);
      else
        drawer = std::make_unique<TDrawer>(c.box, *store);
      test::TTestSpec spec;
      spec.SetMargin({c.marginMM, c.marginMM, c.marginMM, c.marginMM});
      drawer->GetMargin(&spec, 1);
      drawer->SetRect(c.box);
      const TRealRect area = drawer->rClipRect(2);
      EXPECT_TRUE(std::isfinite(area.rRight - area.rLeft));
      (void)drawer->ClipRect();
      (void)drawer->DrawWidth();
      TBitmap shown;
      Paint(*drawer, shown, 40, 30);
      drawer->DrawTo(shown.Canvas(), kMost);
    }
  }
}

} // namespace
} // namespace lumora
