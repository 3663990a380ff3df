// The value tree without widgets: which records make fields, when a field
// counts as changed, how the fields of a box couple, and what Apply hands
// to the release callbacks.
#include "tests/author_windows/PropFixture.h"

namespace lumora::test {
namespace {

TEST(PropVariantTest, OnlyValuesOfOneKindCanDiffer) {
  struct Case {
    TPropVariant old, now;
    bool differs;
  };
  const Case cases[] = {
      {int32_t(5), int32_t(6), true},
      {int32_t(5), int32_t(5), false},
      {QStringLiteral("a"), QStringLiteral("b"), true},
      {true, false, true},
      {1.5, 1.25, true},
      {int32_t(5), QStringLiteral("6"), false}, // no comparison across kinds
      {int32_t(1), true, false},
      {int32_t(5), 5.0, false},
      {TPropVariant(), TPropVariant(), false},
      {TPropVariant(), int32_t(0), false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TPropVariant::Differs(c.old, c.now), c.differs)
        << c.old.AsText().toStdString() << " -> " << c.now.AsText().toStdString();
  EXPECT_EQ(TPropVariant(QStringLiteral("12x")).AsInt(), 0);
  EXPECT_EQ(TPropVariant(-2.5).AsInt(), -3);
  EXPECT_TRUE(TPropVariant(QStringLiteral("True")).AsBool());
}

TEST_F(TreeTest, AnEmptyRecordMakesNoFieldAndTheNextKeepsItsPlace) {
  const std::vector<TPropInfo> table = {Sub(SubPosition).Input[1], TPropInfo{},
                                        Sub(SubPosition).Input[2]};
  TEntry *entry = entries_.Add(std::make_unique<TEntry>(QStringLiteral("t"), 45, table));
  entry->SetValue(1, QStringLiteral("shown"));
  TValuePool *pool = root_.GenItem(*entry);

  ASSERT_EQ(pool->Count(), 2);
  ASSERT_EQ(builder_.built.size(), 2u);
  EXPECT_EQ(builder_.built[0].Pos, table[0].Pos);
  EXPECT_EQ(builder_.built[1].Pos, table[2].Pos);
  EXPECT_EQ(pool->Props(1)->Record(), 2);
  EXPECT_EQ(pool->Props(1)->Info().Pos, (TPoint{72, 21}));
  EXPECT_EQ(pool->FieldOfRecord(1), nullptr);
  EXPECT_EQ(pool->Props(2), nullptr);
  EXPECT_TRUE(pool->ReleaseValue(2).IsEmpty());

  std::vector<TPropVariant> got;
  entry->Release = [&](TValuePool *, TCommonObj *, const std::vector<TPropVariant> &v) { got = v; };
  Open();
  Fake(pool, 1)->SetValue(int32_t(9));
  ASSERT_TRUE(pool->Release());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1], TPropVariant(QStringLiteral("shown")));
  EXPECT_EQ(got[2], TPropVariant(int32_t(9)));
}

TEST_F(TreeTest, AFieldStartsDisabledWhenItsRecordSaysSo) {
  std::vector<TPropInfo> table = {Sub(SubPosition).Input[1], Sub(SubPosition).Input[2]};
  table[0].Typ = ItCustomDisable;
  TEntry *entry = entries_.Add(std::make_unique<TEntry>(QStringLiteral("t"), 45, table));
  entry->SetValue(0, int32_t(3));
  TValuePool *pool = root_.GenItem(*entry);
  Open();
  EXPECT_FALSE(Fake(pool, 0)->enabled);
  EXPECT_EQ(Fake(pool, 0)->value, TPropVariant(int32_t(3)));
  EXPECT_TRUE(Fake(pool, 1)->enabled);
}

TEST_F(TreeTest, AFieldCountsAsChangedOnlyInAnOpenBoxAndWhenItsValueDiffers) {
  TValuePool *pool = Add(SubPosition);
  entries_.Entry(0)->SetValue(1, int32_t(10));
  entries_.Entry(0)->SetValue(2, int32_t(20));
  entries_.Entry(0)->SetupValue();
  Fake(pool, 1)->SetValue(int32_t(11)); // still being built
  EXPECT_FALSE(pool->Modified());

  entries_.Entry(0)->SetupValue();
  root_.Enabled = true;
  Fake(pool, 1)->SetValue(int32_t(10));
  Fake(pool, 2)->SetValue(QStringLiteral("21")); // another kind: not comparable
  EXPECT_FALSE(pool->Modified());
  Fake(pool, 0)->SetValue(QStringLiteral("左上")); // shown empty: any change counts
  EXPECT_TRUE(pool->Props(0)->Modified());
  Fake(pool, 1)->SetValue(int32_t(12));
  EXPECT_TRUE(pool->Props(1)->Modified());
  EXPECT_FALSE(pool->Props(2)->Modified());

  entries_.Entry(0)->SetupValue(); // showing again clears the flags
  EXPECT_FALSE(root_.Modified());
}

TEST_F(TreeTest, ReceiversFollowTheSenderOfTheirOwnPanelOnly) {
  TValuePool *rotate = Add(SubRotate);
  TValuePool *scale = Add(SubScale);
  Open();
  Fake(rotate, 0)->SetValue(true);
  EXPECT_TRUE(Fake(rotate, 1)->enabled);
  Fake(rotate, 0)->SetValue(false);
  EXPECT_FALSE(Fake(rotate, 1)->enabled);
  EXPECT_TRUE(Fake(scale, 1)->enabled); // the other panel's receiver is left alone
  ASSERT_FALSE(Fake(rotate, 1)->notes.empty());
  EXPECT_EQ(Fake(rotate, 1)->notes.back().gid, -1);
}

TEST_F(TreeTest, TheLinesNoLineBoxDisablesItsFieldsAndUnticksTheFacesOne) {
  TValuePool *line = Add(SubLineNoLine);
  TValuePool *face = Add(SubFace);
  entries_.Entry(1)->SetValue(2, true); // the face is transparent
  Open();
  Fake(face, 0)->enabled = false;
  Fake(line, 2)->SetValue(true);

  EXPECT_FALSE(Fake(line, 0)->enabled); // inverse receivers of the line's sender
  EXPECT_FALSE(Fake(line, 1)->enabled);
  EXPECT_FALSE(Fake(face, 2)->value.AsBool()); // group 1 behaves as radio buttons
  EXPECT_TRUE(Fake(face, 0)->enabled);         // and the face's own receivers follow its box
  EXPECT_TRUE(Fake(face, 1)->enabled);
  EXPECT_TRUE(line->Props(2)->Modified());
  EXPECT_TRUE(face->Props(2)->Modified());

  // Unticking a group member sends nothing to the group.
  const size_t notes = Fake(face, 2)->notes.size();
  Fake(line, 2)->SetValue(false);
  EXPECT_EQ(Fake(face, 2)->notes.size(), notes);
  EXPECT_TRUE(Fake(line, 0)->enabled);
}

TEST_F(TreeTest, AGroupSetForOneDefinitionLeavesTheTableAndOtherDefinitionsAlone) {
  // The "no line" box of one line panel is taken out of the face's group,
  // as for a text object; another panel of the same table keeps it.
  TEntry *text = entries_.Add(TEntrant::Entry(Sub(SubLineNoLine)));
  text->SetGroup(2, 0);
  TValuePool *lonely = root_.GenItem(*text);
  TValuePool *face = Add(SubFace);
  TValuePool *plain = Add(SubLineNoLine);
  EXPECT_EQ(lonely->Props(2)->Gid(), 0);
  EXPECT_EQ(plain->Props(2)->Gid(), 1);
  EXPECT_EQ(Sub(SubLineNoLine).Input[2].Gid, 1);
  Open();

  Fake(face, 2)->SetValue(true);
  EXPECT_TRUE(Fake(lonely, 2)->notes.empty()); // out of the group: nothing reaches it
  EXPECT_FALSE(Fake(plain, 2)->notes.empty());
  Fake(plain, 2)->SetValue(true);
  EXPECT_FALSE(Fake(face, 2)->value.AsBool()); // in it: the face's box is unticked
}

TEST_F(TreeTest, GroupedBoxesActAsRadioButtonsAcrossPanels) {
  TValuePool *run = Add(SubGroupRun);
  Open();
  Fake(run, 1)->SetValue(true);
  Fake(run, 2)->SetValue(true);
  EXPECT_FALSE(Fake(run, 1)->value.AsBool());
  EXPECT_TRUE(Fake(run, 2)->value.AsBool());
  Fake(run, 3)->SetValue(true);
  EXPECT_FALSE(Fake(run, 2)->value.AsBool());
  EXPECT_TRUE(Fake(run, 3)->value.AsBool());
  EXPECT_TRUE(Fake(run, 0)->notes.empty()); // "ドラッグ可" has no group

  // Checking fields send their own tick, on or off, to their group: two of
  // them mirror each other.
  std::vector<TPropInfo> table = {Sub(SubGroupRun).Input[1], Sub(SubGroupRun).Input[2]};
  table[0].Com = table[1].Com = IaCheck;
  table[0].Gid = table[1].Gid = 7;
  TEntry *entry = entries_.Add(std::make_unique<TEntry>(QStringLiteral("c"), 32, table));
  TValuePool *mirror = root_.GenItem(*entry);
  Fake(mirror, 0)->SetValue(true);
  EXPECT_TRUE(Fake(mirror, 1)->value.AsBool());
  Fake(mirror, 1)->SetValue(false);
  EXPECT_FALSE(Fake(mirror, 0)->value.AsBool());
  EXPECT_TRUE(Fake(run, 3)->value.AsBool()); // another group
}

TEST_F(TreeTest, ApplyCallsEachChangedPanelOnceWithAllItsValuesInTableOrder) {
  TValuePool *move = Add(SubMoveTo);
  Add(SubScale);
  entries_.Entry(0)->SetValue(0, false);
  entries_.Entry(0)->SetValue(1, true);
  entries_.Entry(0)->SetValue(2, int32_t(5));
  entries_.Entry(0)->SetValue(3, int32_t(6));
  int moveCalls = 0, scaleCalls = 0;
  std::vector<TPropVariant> got;
  TValuePool *sender = nullptr;
  entries_.Entry(0)->Release = [&](TValuePool *aSender, TCommonObj *,
                                   const std::vector<TPropVariant> &v) {
    ++moveCalls;
    sender = aSender;
    got = v;
  };
  entries_.Entry(1)->Release = [&](TValuePool *, TCommonObj *, const std::vector<TPropVariant> &) {
    ++scaleCalls;
  };
  Open();
  Fake(move, 0)->SetValue(true);
  Fake(move, 3)->SetValue(int32_t(60));

  EXPECT_EQ(root_.Release(), 1);
  EXPECT_EQ(moveCalls, 1);
  EXPECT_EQ(scaleCalls, 0);
  EXPECT_EQ(sender, move);
  const std::vector<TPropVariant> expected = {true, true, int32_t(5), int32_t(60)};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(move->Values(3), TPropVariant(int32_t(60))); // the applied value is kept
}

} // namespace
} // namespace lumora::test
