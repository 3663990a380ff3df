// The program-wide control kinds and standard sub-panels, and the panel
// definitions made from them.
#include <stdexcept>

#include "tests/author_windows/PropFixture.h"

namespace lumora::test {
namespace {

// Each row is looked up by its own kind number, so the order of the rows does not matter, but each
// kind should be listed once. A change to a kind reaches every field that points at it, so an edit
// here usually means that several panels look or behave differently.
TEST_F(TablesTest, TheThirtyTwoControlKindsAreTheProgramsOwn) {
  struct Row {
    TKindNo no;
    TEditClass editor;
    TCapPosition cap;
    TAlignment align;
    int width, height, min, max;
  };
  // A short name keeps the table narrow; the kinds with this width have no fixed one of their own.
  constexpr int F = kFill;
  const Row rows[] = {
      {InTextOutL, ecTextOut, cpNon, TAlignment::taLeftJustify, F, 18, 0, 0},
      {InTextOut, ecTextOut, cpNon, TAlignment::taCenter, F, 18, 0, 0},
      {InTextDisp, ecTextDisp, cpNon, TAlignment::taCenter, F, 18, 0, 0},
      {InTextEditSmall, ecTextEdit, cpAbove, TAlignment::taCenter, 18, 18, 0, 0},
      {InTextEdit, ecTextEdit, cpNon, TAlignment::taCenter, F, 18, 0, 0},
      {InLineEdit, ecLineEdit, cpLeft, TAlignment::taRightJustify, F, 18, 0, 0},
      {InMemoEdit, ecMemoEdit, cpNon, TAlignment::taCenter, F, 54, 0, 0},
      {InFileName, ecFileName, cpNon, TAlignment::taCenter, F, 18, 0, 0},
      {InNumAbove, ecNumInput, cpAbove, TAlignment::taCenter, 32, 18, 0, 99},
      {InNumLeft, ecNumInput, cpLeft, TAlignment::taRightJustify, 32, 18, -2999, 2999},
      {InNumRight, ecNumInput, cpRight, TAlignment::taLeftJustify, 32, 18, -9999, 9999},
      {InNumRightPos, ecNumInput, cpRight, TAlignment::taLeftJustify, 32, 18, 0, 2999},
      {InFloatAbove, ecFloatInput, cpAbove, TAlignment::taCenter, 32, 18, -9999, 9999},
      {InFloatRight, ecFloatInput, cpRight, TAlignment::taRightJustify, 32, 18, -9999, 9999},
      {InFloatLeft, ecFloatInput, cpLeft, TAlignment::taRightJustify, 32, 18, -9999, 9999},
      {InUpDown, ecUpDownNum, cpAbove, TAlignment::taCenter, 32, 18, 0, 99},
      {InCharCombo, ecCharCombo, cpAbove, TAlignment::taCenter, 32, 18, 0, 0},
      {InCondComboAbove, ecConditionalCombo, cpAbove, TAlignment::taCenter, 32, 18, 0, 0},
      {InCondComboLeft, ecConditionalCombo, cpLeft, TAlignment::taRightJustify, 32, 18, 0, 0},
      {InBootCombo, ecBootCombo, cpAbove, TAlignment::taCenter, 158, 27, 0, 0},
      {InLaunchCombo, ecLaunchCombo, cpAbove, TAlignment::taCenter, 158, 27, 0, 0},
      {InSpriteCombo, ecSpriteCombo, cpAbove, TAlignment::taCenter, 158, 27, 0, 0},
      {InShapeListCombo, ecShapeListCombo, cpLeft, TAlignment::taRightJustify, 150, 27, 0, 0},
      {InFontSize, ecFontSize, cpAbove, TAlignment::taCenter, 45, 18, 0, 0},
      {InBoolAbove, ecBoolBox, cpAbove, TAlignment::taCenter, 18, 18, 0, 0},
      {InBoolRight, ecBoolBox, cpRight, TAlignment::taLeftJustify, 18, 18, 0, 0},
      {InBoolLeft, ecBoolBox, cpLeft, TAlignment::taLeftJustify, 18, 18, 0, 0},
      {InColorBar, ecColorBoxB, cpRight, TAlignment::taLeftJustify, 36, 9, 0, 0},
      {InColorBox, ecColorBoxA, cpRight, TAlignment::taLeftJustify, 32, 32, 0, 0},
      {InGrabGrid, ecGrabEdit, cpAbove, TAlignment::taCenter, F, 9, 0, 10},
      {InAnimaTimes, ecAnimaTime, cpAbove, TAlignment::taCenter, F, 9, 0, 10},
      {InXYPosition, ecXYPosition, cpNon, TAlignment::taCenter, F, 18, 0, 0},
  };
  // The count is asserted before the loop, so a kind added to the program stops the test until it
  // has a row here. It counts rows only and would not notice one kind listed twice in place of
  // another.
  ASSERT_EQ(std::size(rows), size_t(kKindCount));
  for (const Row &row : rows) {
    // The kind's number is printed with a failure, since the checks in the loop are the same for
    // all rows.
    SCOPED_TRACE(int(row.no));
    const TInputInfo &kind = *Kind(row.no);
    EXPECT_EQ(kind.InputClass, row.editor);
    EXPECT_EQ(kind.CapPosition, row.cap);
    EXPECT_EQ(kind.CapAlignment, row.align);
    // Bouns is read as a size here: Right is compared with the width and Bottom with the height.
    EXPECT_EQ(kind.Bouns.Right, row.width);
    EXPECT_EQ(kind.Bouns.Bottom, row.height);
    // Default2 is the lower bound and Default1 the upper one, which is easy to swap. InNumLeft,
    // for example, has -2999 in Default2 and 2999 in Default1.
    EXPECT_EQ(kind.Default2, row.min);
    EXPECT_EQ(kind.Default1, row.max);
    EXPECT_EQ(kind.FontColor, 0);
  }
}

// Titles are compared to the character, including the blanks that pad them, so changing the
// spacing of a title fails the test as well.
TEST_F(TablesTest, TheFortyFiveSubPanelsHaveTheirTitlesHeightsAndFieldCounts) {
  struct Row {
    TSubPanelNo no;
    const char16_t *title;
    // A height of -1 is listed for the two grid panels, SubGrabs and SubAnimeTimes, whose height
    // is not fixed by the table; the time grid's panel, for one, ends up as high as its grid.
    int height;
    size_t fields;
  };
  const Row rows[] = {
      {SubKind, u"  形", 23, 1},        {SubName, u"名 称", 32, 1},
      {SubPageName, u"頁 名", 32, 1},   {SubPriority, u"順 位", 32, 1},
      {SubLock, u"ロック", 23, 1},      {SubPageNo, u"ページ", 32, 1},
      {SubPageMove, u"移 動", 32, 1},   {SubLine, u"  線", 45, 2},
      {SubCanvas, u"画 面", 45, 2},     {SubLineNoLine, u"  線", 45, 3},
      {SubLineAlpha, u"  線", 45, 3},   {SubFace, u"  面", 45, 3},
      {SubPageFace, u"  面", 45, 2},    {SubFaceAlpha, u"  面", 32, 1},
      {SubPosition, u"位 置", 45, 3},   {SubCenter, u"中 心", 23, 1},
      {SubTableSize, u"項目数", 32, 2}, {SubRun5, u"実行時", 95, 5},
      {SubRun2, u"実行時", 50, 2},      {SubRun6, u"実行時", 122, 6},
      {SubRun1, u"実行時", 32, 1},      {SubGroupRun, u"実 行", 86, 4},
      {SubAdsorb, u"吸着", 32, 2},      {SubConnect, u"接 続", 50, 3},
      {SubTarget, u"対 象", 32, 1},     {SubLink, u"リンク", 32, 1},
      {SubShow, u"表 示", 63, 3},       {SubMirror, u"反 転", 45, 2},
      {SubMemo, u"メモ", 63, 3},        {SubFilter, u"フィルタ", 127, 7},
      {SubTerminal, u"終 端", 45, 2},   {SubDrawOnTop, u"表示", 27, 1},
      {SubText, u"文 字", 63, 3},       {SubFile, u"ファイル", 32, 1},
      {SubRotate, u"回 転", 32, 2},     {SubMove, u"移 動", 45, 3},
      {SubCoord, u"座 標", 45, 3},      {SubMoveTo, u"移 動", 90, 4},
      {SubScale, u"拡 縮", 32, 2},      {SubPageJump, u"移 動", 70, 3},
      {SubTimer, u"タイマー", 32, 2},   {SubRange, u"範囲", 70, 3},
      {SubGrabs, u"グラブ", -1, 1},     {SubAnimeTimes, u"アニメ", -1, 1},
      {SubRotateAt, u"回 転", 99, 6},
  };
  ASSERT_EQ(std::size(rows), size_t(kSubPanelCount));
  for (const Row &row : rows) {
    SCOPED_TRACE(int(row.no));
    const TSubPanel &sub = Sub(row.no);
    EXPECT_EQ(sub.Title, QString::fromUtf16(row.title));
    EXPECT_EQ(sub.Height, row.height);
    EXPECT_EQ(sub.Input.size(), row.fields);
    // Every record must point at a kind of the shared table. A record with no kind, or with a
    // private copy of one, has no valid index there.
    for (const TPropInfo &info : sub.Input)
      EXPECT_GE(PropTables().KindIndex(info.Item), 0);
  }
}

// The rows are a selection: SubRotateAt, SubLineNoLine and SubFace are listed in full, the other
// sub-panels with a single field. The group number and the role decide how fields act on each
// other, and they differ between panels. In SubRotateAt the sender and its receiver share group 0,
// while in SubFace the sender has 1 and the fields it governs have 3.
TEST_F(TablesTest, CoupledSubPanelsCarryTheirFieldsExactly) {
  struct Field {
    TSubPanelNo sub;
    int index;
    const char16_t *cap;
    TPoint pos;
    TKindNo kind;
    TItemType typ;
    int gid;
    TComm_Type com;
    // These are the field's own bounds. Two zeros mean that it sets none.
    int lo, hi;
  };
  const Field fields[] = {
      {SubRotateAt, 0, u"適用", {27, 7}, InBoolLeft, ItCustom, 0, IaSender, 0, 0},
      {SubRotateAt, 1, u"度", {50, 7}, InNumRight, ItCustom, 0, IaRciver, 0, 0},
      {SubRotateAt, 2, u"中心座標", {0, 32}, InTextOut, ItCustom, 0, IaNon, 0, 0},
      {SubRotateAt, 3, u"X", {18, 50}, InNumLeft, ItCustom, 0, IaXPos, 0, 0},
      {SubRotateAt, 4, u"Y", {72, 50}, InNumLeft, ItCustom, 0, IaYPos, 0, 0},
      {SubRotateAt, 5, u"マウスで指定", {0, 75}, InXYPosition, ItPosition, 0, IaMouse, 0, 0},
      {SubLineNoLine, 0, u"", {1, 18}, InColorBar, ItLineColor, 2, IaInRciver, 0, 0},
      {SubLineNoLine, 1, u"太さ", {45, 21}, InNumAbove, ItLineWidth, 2, IaInRciver, 0, 0},
      {SubLineNoLine, 2, u"透明", {90, 21}, InBoolAbove, ItNoLine, 1, IaSender, 0, 0},
      {SubFace, 0, u"", {3, 7}, InColorBox, ItFaceColor, 3, IaInRciver, 0, 0},
      {SubFace, 1, u"透明度", {45, 21}, InNumAbove, ItTransparency, 3, IaInRciver, 0, 0},
      {SubFace, 2, u"透明", {90, 21}, InBoolAbove, ItNoFace, 1, IaSender, 0, 0},
      {SubPageFace, 1, u"透明", {45, 14}, InBoolRight, ItPageFace, 1, IaNon, 0, 0},
      {SubGroupRun, 0, u"ドラッグ可", {3, 5}, InBoolRight, ItGroup, 0, IaNon, 0, 0},
      {SubGroupRun, 3, u"ランダム実行", {3, 63}, InBoolRight, ItGroup, 5, IaNon, 0, 0},
      {SubPriority, 0, u"", {0, 7}, InUpDown, ItPriority, 0, IaNon, 0, 2147483647},
      {SubMoveTo, 3, u"Y", {50, 59}, InNumAbove, ItCustom, 0, IaRciver, -2999, 2999},
      {SubScale, 1, u"％", {50, 7}, InNumRight, ItCustom, 0, IaRciver, 1, 9999},
      {SubRange, 2, u"", {0, 69}, InTextDisp, ItCustom, 0, IaRciver, 0, 0},
      {SubTerminal, 1, u"（クリックも遮断）", {72, 23}, InTextOut, ItNon, 0, IaNon, 0, 0},
      {SubGrabs, 0, u"", {0, 0}, InGrabGrid, ItArray, 0, IaNon, 0, 0},
  };
  for (const Field &f : fields) {
    SCOPED_TRACE(QString::fromUtf16(f.cap).toStdString() + " of " + std::to_string(int(f.sub)));
    // The checked access throws if a sub-panel has lost a field, so a short table fails the test
    // instead of reading past its end.
    const TPropInfo &info = Sub(f.sub).Input.at(size_t(f.index));
    EXPECT_EQ(info.Cap, QString::fromUtf16(f.cap));
    EXPECT_EQ(info.Pos, f.pos);
    // The pointers are compared, not the contents, so a field must refer to the entry in the
    // shared table itself.
    EXPECT_EQ(info.Item, Kind(f.kind));
    EXPECT_EQ(info.Typ, f.typ);
    EXPECT_EQ(info.Gid, f.gid);
    EXPECT_EQ(info.Com, f.com);
    // The order is the same as in the kinds: Val2 is the lower bound and Val1 the upper one.
    EXPECT_EQ(info.Val2, f.lo);
    EXPECT_EQ(info.Val1, f.hi);
  }
}

// The two bounds are taken as a pair and never mixed with the kind's. With both at 0 the line
// width gets 0 to 99 from InNumAbove. It follows that a field cannot ask for the range 0 to 0
// through its own bounds.
TEST_F(TablesTest, ANumberFieldTakesTheKindsRangeUnlessItsOwnIsSet) {
  EXPECT_EQ(NumRange(Sub(SubLine).Input[1]).Min, 0); // InNumAbove
  EXPECT_EQ(NumRange(Sub(SubLine).Input[1]).Max, 99);
  EXPECT_EQ(NumRange(Sub(SubPriority).Input[0]).Max, 2147483647);
  // No kind has -999 as its lower bound, so this one can only come from the field.
  EXPECT_EQ(NumRange(Sub(SubPageJump).Input[0]).Min, -999);
  TPropInfo onlyUpper = Sub(SubLine).Input[1];
  onlyUpper.Val1 = 5; // either bound set: exactly Val2..Val1
  EXPECT_EQ(NumRange(onlyUpper).Min, 0);
  EXPECT_EQ(NumRange(onlyUpper).Max, 5);
  TPropInfo onlyLower = Sub(SubLine).Input[1];
  // The unset upper bound stays 0 and does not fall back to the kind's 99, so the range is -5 to
  // 0. A field that needs one bound of its own must therefore set both.
  onlyLower.Val2 = -5;
  EXPECT_EQ(NumRange(onlyLower).Min, -5);
  EXPECT_EQ(NumRange(onlyLower).Max, 0);
}

// Fewer values than records are allowed, and the rest stay empty; more are refused with an
// exception, both in the constructor and through the index.
TEST_F(TablesTest, PanelValuesHoldOneValuePerRecordAndRefuseOthers) {
  const TPanelValues shown(Sub(SubLine).Input, {int32_t(0xFF), int32_t(3)});
  // The same address shows that the values refer to the sub-panel's records and do not copy them,
  // so the records must outlive every TPanelValues made from them.
  EXPECT_EQ(shown.PropDefs().data(), Sub(SubLine).Input.data());
  EXPECT_EQ(shown.Values(), (std::vector<TPropVariant>{int32_t(0xFF), int32_t(3)}));
  const TPanelValues partly(Sub(SubLineAlpha).Input, {int32_t(1)});
  EXPECT_EQ(partly.Values().size(), 3u);
  EXPECT_TRUE(partly[2].IsEmpty());
  // SubName has one record, so the second value has no place to go.
  EXPECT_THROW(TPanelValues(Sub(SubName).Input, {int32_t(1), int32_t(2)}), std::out_of_range);
  TPanelValues values(Sub(SubName).Input);
  EXPECT_THROW(values[1] = int32_t(1), std::out_of_range);

  TPanelValues pick(Sub(SubRotateAt).Input, {true, int32_t(30)});
  // The origin is kept beside the values and belongs to no record. It has to travel with them
  // through SetValues into the entry, and through Assigne into a copy.
  pick.Origin = {3, 1200};
  auto entry = TEntrant::Entry(Sub(SubRotateAt));
  entry->SetValues(pick);
  EXPECT_EQ(entry->GetValue(1), TPropVariant(int32_t(30)));
  EXPECT_TRUE(entry->GetValue(2).IsEmpty());
  EXPECT_EQ(entry->Origin(), (TPoint{3, 1200}));
  // The copy starts with no title, height or records, so whatever it shows afterwards came from
  // Assigne.
  TEntry copy(QString(), 0, {});
  copy.Assigne(*entry);
  EXPECT_EQ(copy.Origin(), (TPoint{3, 1200}));
}

// An entry keeps pointers into the table it was given, as the address check shows. The table must
// therefore outlive the entry and must not grow meanwhile, since a vector that reallocates would
// leave those pointers dangling.
TEST_F(TablesTest, DefinitionsPointAtTheirRecordsAndStartDisabledFieldsDisabled) {
  std::vector<TPropInfo> table = {Sub(SubPosition).Input[1], Sub(SubPosition).Input[2]};
  table[1].Typ = ItCustomDisable;
  TEntry entry(QStringLiteral("t"), 45, table);
  EXPECT_EQ(entry.Count(), 2);
  EXPECT_EQ(entry.GetPropDefs(1), &table[1]);
  // Index 2 is one past the last record and gives null, not an exception as the index of
  // TPanelValues does.
  EXPECT_EQ(entry.GetPropDefs(2), nullptr);
  EXPECT_TRUE(entry.GetEnabled(0));
  // The start state follows from the record's type: ItCustomDisable starts disabled, while record
  // 0 is left as it was and starts enabled.
  EXPECT_FALSE(entry.GetEnabled(1));
  EXPECT_TRUE(entry.GetValue(0).IsEmpty());

  // An entry made from a plain text is the kind panel, with that text as its first value.
  std::unique_ptr<TEntry> kind = TEntrant::Entry(QStringLiteral("テスト矩形"));
  EXPECT_EQ(kind->Title(), Sub(SubKind).Title);
  EXPECT_EQ(kind->GetValue(0), TPropVariant(QStringLiteral("テスト矩形")));
}

// Two entries are the same when page, height and records agree. Title and values are left out, so
// b still equals a after its value is set to 5. Each negative case below changes one of the three
// and leaves the other two alike.
TEST_F(TablesTest, LikePanelsAreTheSameWhateverTheirTitlesAndValues) {
  // The pages are plain objects on the stack, declared before the entries so that they outlive
  // them; an entry only refers to its page.
  QObject page, otherPage;
  auto a = TEntrant::Entry(Sub(SubLine));
  auto b = TEntrant::Entry(Sub(SubLine));
  a->SetPage(&page);
  b->SetPage(&page);
  b->SetValue(0, int32_t(5));
  TEntry retitled(QStringLiteral("other"), Sub(SubLine).Height, Sub(SubLine).Input);
  retitled.SetPage(&page);
  EXPECT_TRUE(a->IsSame(*b));
  EXPECT_TRUE(a->IsSame(retitled));

  TEntry taller(Sub(SubLine).Title, 46, Sub(SubLine).Input);
  taller.SetPage(&page);
  EXPECT_FALSE(a->IsSame(taller));
  // From here on b differs from a by its page alone.
  b->SetPage(&otherPage);
  EXPECT_FALSE(a->IsSame(*b));
  auto alpha = TEntrant::Entry(Sub(SubLineAlpha)); // same title and height, other records
  alpha->SetPage(&page);
  EXPECT_FALSE(a->IsSame(*alpha));

  TEntry copy(QString(), 0, {});
  // Assigne takes over the page, height and records that IsSame looks at, and the values too,
  // which IsSame would not notice; hence the separate check of the 5.
  copy.Assigne(*b);
  EXPECT_TRUE(copy.IsSame(*b));
  EXPECT_EQ(copy.GetValue(0), TPropVariant(int32_t(5)));
}

} // namespace
} // namespace lumora::test
