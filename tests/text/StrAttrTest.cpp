// The standard item attributes: heights, spacing, comparison and copying,
// and the per-canvas copy of the last selected format.
#include <gtest/gtest.h>

#include <limits>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/text/TextTestSupport.h"
#include "text/SaveAttr.h"

namespace lumora {
namespace {

using test::BaseFont;
using test::MakeStore;

// Spacing and line height are percentages of the font size. The caller owns the item, and its
// fields can be changed without touching the items in the store.
std::unique_ptr<TStrAttr> AttrOf(TAttr &aLayout, int aSize, float aHeightRate = 100,
                                 float aExtra = 0) {
  std::unique_ptr<TStrAttr> attr = aLayout.New(eaCrlf);
  attr->SetFont(BaseFont(QStringLiteral("Gothic"), aSize));
  attr->HeightRate = aHeightRate;
  attr->FCharExtra = aExtra;
  return attr;
}

TEST(StrAttrTest, HeightsAndSpacingFollowTheFontSize) {
  auto store = MakeStore();
  TAttr &layout = *store->Attr();
  struct Case {
    int size;
    float heightRate;
    int32_t lineHeight;
  };
  // Halves go to the even neighbour.
  const Case cases[] = {{12, 150, 18}, {9, 150, 14}, {11, 150, 16}, {24, 100, 24}, {10, 50, 5}};
  // Size 9 at 150 % is 13.5 and gives 14, while size 11 is 16.5 and gives 16. Rounding halves up
  // would fail the second of these, cutting them off the first.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(AttrOf(layout, c.size, c.heightRate)->LineHeight(), c.lineHeight);
  }
  EXPECT_EQ(layout.New(eaCrlf)->LineHeight(), 0) << "no font";

  auto attr = AttrOf(layout, 12, 100, 25);
  // 25 % of size 12 is 3, and the second argument multiplies it: 3 x 2 = 6.
  EXPECT_DOUBLE_EQ(attr->CharExtra(nullptr, 2), 6);
  attr->FCharExtra = 30; // 3.6 pixels are cut to 3
  EXPECT_DOUBLE_EQ(attr->CharExtra(nullptr, 1), 3);
  // A damaged stored spacing draws as none, or as the nearest a line can show.
  attr->FCharExtra = std::numeric_limits<float>::quiet_NaN();
  // NaN fails every ordered comparison, so limiting the range is not enough to catch it.
  EXPECT_DOUBLE_EQ(attr->CharExtra(nullptr, 1), 0);
  attr->FCharExtra = -2.4e37f;
  // At size 12 the limits come out as one font size back (-12) and ten font sizes forward (120).
  EXPECT_DOUBLE_EQ(attr->CharExtra(nullptr, 1), -12);
  attr->FCharExtra = 1e30f;
  EXPECT_DOUBLE_EQ(attr->CharExtra(nullptr, 1), 120);
  attr->FCharExtra = 30;
  // The height is kept as a fraction of 72: 24 / 72 = 1/3. RealHeight then gives 1/3 x 96 x 2 =
  // 64, with a tolerance because a third is not exact in a float.
  attr->SetCelHeight(24);
  EXPECT_FLOAT_EQ(attr->CelHeight, 1.0f / 3);
  EXPECT_NEAR(attr->RealHeight(2), 64, 1e-4);
  attr->HeightRate = 150;
  // The sign is dropped and the height rate counts: 48 x 1.5 / 72 = 1.
  attr->SetCelHeight(-48);
  EXPECT_FLOAT_EQ(attr->CelHeight, 1.0f);

  TBitmap bitmap;
  bitmap.SetSize(5, 5);
  attr->FCharExtra = 25;
  // One call sets both the font and the spacing on the canvas, here 25 % of 12 = 3.
  attr->SetFontTo(bitmap.Canvas());
  EXPECT_EQ(bitmap.Canvas().Font().Size(), 12);
  EXPECT_EQ(bitmap.Canvas().GetTextCharacterExtra(), 3);
}

TEST(StrAttrTest, EqualComparesTheFormatOfOrdinaryItems) {
  auto store = MakeStore();
  TAttr &layout = *store->Attr();
  auto base = AttrOf(layout, 12);
  struct Case {
    const char *name;
    std::function<void(TStrAttr &)> change;
    bool equal;
  };
  const Case cases[] = {
      {"same format, other kind and line id",
       [](TStrAttr &a) {
         a.EOLAttr = eaUnKnown;
         a.LineId = 9;
       },
       true},
      {"other size", [](TStrAttr &a) { a.Font()->SetSize(13); }, false},
      {"other face", [](TStrAttr &a) { a.Font()->SetName(QStringLiteral("Mincho")); }, false},
      {"other colour", [](TStrAttr &a) { a.Font()->SetColor(0xFF); }, false},
      {"other style", [](TStrAttr &a) { a.Font()->SetStyle(fsItalic); }, false},
      {"other line height", [](TStrAttr &a) { a.HeightRate = 120; }, false},
      {"other spacing", [](TStrAttr &a) { a.FCharExtra = 10; }, false},
      {"an end item", [](TStrAttr &a) { a.EOLAttr = eaEof; }, false},
      {"a custom item", [](TStrAttr &a) { a.EOLAttr = eaCustom; }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new item for each case, so that one change does not carry over into the next.
    auto other = AttrOf(layout, 12);
    c.change(*other);
    // Asked from both sides, since the end and custom items must be refused as the receiver as
    // well as the argument.
    EXPECT_EQ(base->Equal(other.get()), c.equal);
    EXPECT_EQ(other->Equal(base.get()), c.equal);
  }
  EXPECT_FALSE(base->Equal(nullptr));
}

TEST(StrAttrTest, AssignCopiesEverythingAndAssign2OnlyTheFormat) {
  auto store = MakeStore();
  TAttr &layout = *store->Attr();
  auto source = AttrOf(layout, 20, 150, 10);
  source->LineId = 4;
  source->EOLAttr = eaCustom;
  source->CelHeight = 0.75f;

  auto full = layout.New(eaUnKnown);
  full->Assign(*source);
  EXPECT_EQ(full->LineId, 4);
  EXPECT_EQ(full->EOLAttr, eaCustom);
  EXPECT_EQ(full->HeightRate, 150.0f);
  EXPECT_EQ(full->CelHeight, 0.75f);
  EXPECT_EQ(full->FCharExtra, 10.0f);
  ASSERT_TRUE(full->Font());
  // The pointers must differ while the fonts compare equal; with a shared font, a change to one
  // item would show in the other.
  EXPECT_NE(full->Font(), source->Font()) << "a font of its own";
  EXPECT_EQ(*full->Font(), *source->Font());

  auto format = layout.New(eaUnKnown);
  format->LineId = 1;
  format->Assign2(*source);
  EXPECT_EQ(format->LineId, 1);
  EXPECT_EQ(format->EOLAttr, eaUnKnown);
  // The source's rate of 150 is not taken over while it has a font. Without a font its rate is
  // copied, as the 80 below shows.
  EXPECT_EQ(format->HeightRate, 100.0f) << "a source font carries the height";
  EXPECT_EQ(format->Font()->Size(), 20);
  EXPECT_EQ(format->CelHeight, 0.75f);
  auto noFont = layout.New(eaCrlf);
  noFont->HeightRate = 80;
  format->Assign2(*noFont);
  EXPECT_EQ(format->HeightRate, 80.0f);
}

TEST(StrAttrTest, NewCopiesAnItemAndItsKindUnlessAsked) {
  auto store = MakeStore(QStringLiteral("a:U"), BaseFont(QStringLiteral("Face"), 36));
  TAttr &layout = *store->Attr();
  // eaAuto keeps the kind of the item copied; another kind, as in the next call, replaces it.
  auto kept = layout.New(0, eaAuto);
  EXPECT_EQ(kept->EOLAttr, eaUnKnown);
  auto set = layout.New(0, eaAutoRet);
  EXPECT_EQ(set->EOLAttr, eaAutoRet);
  EXPECT_EQ(set->LineId, 0);
  // Taken from the store's font: 36 / 72.
  EXPECT_FLOAT_EQ(set->CelHeight, 0.5f);
  EXPECT_EQ(layout.New(5, eaCrlf)->Font()->Name(), u"Face") << "clamped to the end item";
  auto fresh = layout.New(eaWrapped);
  EXPECT_EQ(fresh->EOLAttr, eaWrapped);
  EXPECT_FALSE(fresh->Font());
  EXPECT_FLOAT_EQ(fresh->CelHeight, 24.0f / 72);

  // Columns are counted in characters of the item's own text.
  store->SetItemText(0, QStringLiteral("あ\U0001F600b"));
  // The emoji is a surrogate pair, so the text has four UTF-16 units but three columns. Column 3,
  // just past the last character, is the item's end.
  EXPECT_EQ(store->GetItemAttr(0)->Cols(), 3);
  EXPECT_TRUE(store->GetItemAttr(0)->IsEOItem(3));
  EXPECT_FALSE(store->GetItemAttr(0)->IsEOItem(2));
  // Once the layout is gone the attributes answer no text.
  store->ClearAttr();
  // The item can still be fetched, but the reference layout must not be used after ClearAttr.
  EXPECT_EQ(store->GetItemAttr(0)->Cols(), 0);
  EXPECT_EQ(store->Attr(), nullptr);
}

TEST(StrAttrTest, SaveAttrKeepsOneCopyPerCanvas) {
  auto store = MakeStore();
  TAttr &layout = *store->Attr();
  TSaveAttr saved(layout);
  TBitmap one, two;
  one.SetSize(5, 5);
  two.SetSize(5, 5);
  auto a12 = AttrOf(layout, 12);
  auto a20 = AttrOf(layout, 20);
  EXPECT_EQ(saved.Get(&one.Canvas()), nullptr);
  TStrAttr *copy = saved.Add(&one.Canvas(), *a12);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a12.get());
  EXPECT_TRUE(copy->Equal(a12.get()));
  EXPECT_EQ(saved.Get(&one.Canvas()), copy);
  // A second Add for the same canvas overwrites the copy in place, so a pointer obtained earlier
  // stays valid and now shows size 20.
  EXPECT_EQ(saved.Add(&one.Canvas(), *a20), copy);
  EXPECT_EQ(copy->Font()->Size(), 20);
  EXPECT_EQ(saved.Get(&two.Canvas()), nullptr);
  EXPECT_NE(saved.Add(&two.Canvas(), *a12), copy);
}

} // namespace
} // namespace lumora
