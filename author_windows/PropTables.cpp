/*
 * Fills two constant tables in one constructor: the control kinds, then the sub-panels whose
 * fields point at those kinds. Callers reach both through PropTables(), which builds them on the
 * first call and hands out one shared object. A field holds the address of its kind and not a
 * copy, so the kinds array must stay in place as long as a field is in use. NumRange follows that
 * address to find a number's limits, and KindIndex turns it back into a table position.
 */
#include "author_windows/PropTables.h"

namespace lumora {

namespace {

// The limits arrive as minimum then maximum but are stored the other way round: aMax goes to
// Default1 and aMin to Default2. InNumLeft's -2999, 2999 becomes Default2 = -2999 and Default1 =
// 2999. Kinds that pass no limits keep 0 in both.
TInputInfo MakeKind(TEditClass aClass, TCapPosition aCap, TAlignment aAlign, int32_t aWidth,
                    int32_t aHeight, int32_t aMin = 0, int32_t aMax = 0) {
  TInputInfo kind;
  kind.Default1 = aMax;
  kind.Default2 = aMin;
  kind.CapPosition = aCap;
  kind.CapAlignment = aAlign;
  kind.InputClass = aClass;
  // With Left and Top at 0, Right and Bottom are the width and height themselves. A kFill width
  // puts -1 in Right, the negative value TValuePool::PanelResize tests for.
  kind.Bouns = {0, 0, aWidth, aHeight};
  return kind;
}

} // namespace

TPropTables::TPropTables() {
  constexpr int32_t F = kFill;
  // Slots are addressed by enumerator, so the order of these lines does not matter. A TKindNo
  // added without a line here would keep the TInputInfo defaults, with ecTextOut as its editor.
  TInputInfo *k = FKinds.data();
  k[InTextOutL] = MakeKind(ecTextOut, cpNon, TAlignment::taLeftJustify, F, 18);
  k[InTextOut] = MakeKind(ecTextOut, cpNon, TAlignment::taCenter, F, 18);
  k[InTextDisp] = MakeKind(ecTextDisp, cpNon, TAlignment::taCenter, F, 18);
  k[InTextEditSmall] = MakeKind(ecTextEdit, cpAbove, TAlignment::taCenter, 18, 18);
  k[InTextEdit] = MakeKind(ecTextEdit, cpNon, TAlignment::taCenter, F, 18);
  k[InLineEdit] = MakeKind(ecLineEdit, cpLeft, TAlignment::taRightJustify, F, 18);
  k[InMemoEdit] = MakeKind(ecMemoEdit, cpNon, TAlignment::taCenter, F, 54);
  k[InFileName] = MakeKind(ecFileName, cpNon, TAlignment::taCenter, F, 18);
  // The range of a number kind is only a fallback for fields that give no limits of their own; see
  // NumRange.
  k[InNumAbove] = MakeKind(ecNumInput, cpAbove, TAlignment::taCenter, 32, 18, 0, 99);
  k[InNumLeft] = MakeKind(ecNumInput, cpLeft, TAlignment::taRightJustify, 32, 18, -2999, 2999);
  k[InNumRight] = MakeKind(ecNumInput, cpRight, TAlignment::taLeftJustify, 32, 18, -9999, 9999);
  // Same layout as InNumRight, but the range admits no negative number. The distance field of
  // SubAdsorb takes its 0..2999 from here.
  k[InNumRightPos] = MakeKind(ecNumInput, cpRight, TAlignment::taLeftJustify, 32, 18, 0, 2999);
  k[InFloatAbove] = MakeKind(ecFloatInput, cpAbove, TAlignment::taCenter, 32, 18, -9999, 9999);
  k[InFloatRight] =
      MakeKind(ecFloatInput, cpRight, TAlignment::taRightJustify, 32, 18, -9999, 9999);
  k[InFloatLeft] = MakeKind(ecFloatInput, cpLeft, TAlignment::taRightJustify, 32, 18, -9999, 9999);
  k[InUpDown] = MakeKind(ecUpDownNum, cpAbove, TAlignment::taCenter, 32, 18, 0, 99);
  k[InCharCombo] = MakeKind(ecCharCombo, cpAbove, TAlignment::taCenter, 32, 18);
  k[InCondComboAbove] = MakeKind(ecConditionalCombo, cpAbove, TAlignment::taCenter, 32, 18);
  k[InCondComboLeft] = MakeKind(ecConditionalCombo, cpLeft, TAlignment::taRightJustify, 32, 18);
  k[InBootCombo] = MakeKind(ecBootCombo, cpAbove, TAlignment::taCenter, 158, 27);
  k[InLaunchCombo] = MakeKind(ecLaunchCombo, cpAbove, TAlignment::taCenter, 158, 27);
  k[InSpriteCombo] = MakeKind(ecSpriteCombo, cpAbove, TAlignment::taCenter, 158, 27);
  k[InShapeListCombo] = MakeKind(ecShapeListCombo, cpLeft, TAlignment::taRightJustify, 150, 27);
  k[InFontSize] = MakeKind(ecFontSize, cpAbove, TAlignment::taCenter, 45, 18);
  k[InBoolAbove] = MakeKind(ecBoolBox, cpAbove, TAlignment::taCenter, 18, 18);
  k[InBoolRight] = MakeKind(ecBoolBox, cpRight, TAlignment::taLeftJustify, 18, 18);
  k[InBoolLeft] = MakeKind(ecBoolBox, cpLeft, TAlignment::taLeftJustify, 18, 18);
  k[InColorBar] = MakeKind(ecColorBoxB, cpRight, TAlignment::taLeftJustify, 36, 9);
  k[InColorBox] = MakeKind(ecColorBoxA, cpRight, TAlignment::taLeftJustify, 32, 32);
  // Grid kinds: Bottom is the number of visible rows, Default1 the font size.
  k[InGrabGrid] = MakeKind(ecGrabEdit, cpAbove, TAlignment::taCenter, F, 9, 0, 10);
  k[InAnimaTimes] = MakeKind(ecAnimaTime, cpAbove, TAlignment::taCenter, F, 9, 0, 10);
  k[InXYPosition] = MakeKind(ecXYPosition, cpNon, TAlignment::taCenter, F, 18);

  // One field: caption, place, kind, what it edits, group, coupling and the
  // range lo..hi (Val2..Val1).
  auto f = [this](const char16_t *aCap, int32_t x, int32_t y, TKindNo aKind, TItemType aTyp,
                  int32_t aGid = 0, TComm_Type aCom = IaNon, int32_t aLo = 0, int32_t aHi = 0) {
    // The low limit goes to Val2 and the high one to Val1, so f(..., 1, 99) gives Val2 = 1 and
    // Val1 = 99. Leaving both out stores 0 and 0, which NumRange reads as "use the kind's range".
    TPropInfo info;
    info.Cap = QString::fromUtf16(aCap);
    info.Pos = {x, y};
    info.Typ = aTyp;
    // Points into this object's own FKinds. A copied table would still point into the array of its
    // source, so the class must stay non-copyable.
    info.Item = &FKinds[aKind];
    info.Gid = aGid;
    info.Com = aCom;
    info.Val1 = aHi;
    info.Val2 = aLo;
    return info;
  };
  auto sub = [this](TSubPanelNo aNo, const char16_t *aTitle, int32_t aHeight,
                    std::vector<TPropInfo> aInput) {
    // Replaces the whole slot, so a second call with the same number would discard the first
    // panel. The position of a field in aInput becomes its record number, which TEntry uses to
    // index values, enabled states and groups; reordering fields therefore renumbers them.
    FSubs[aNo] = {QString::fromUtf16(aTitle), aHeight, std::move(aInput)};
  };
  const char16_t *none = u"";
  constexpr int32_t kMaxInt = 2147483647;

  // The caption is empty because the text comes in as the value of record 0, set by
  // TEntrant::Entry(const QString &).
  sub(SubKind, u"  形", 23, {f(none, 3, 5, InTextOut, ItNon)});
  sub(SubName, u"名 称", 32, {f(none, 0, 7, InTextEdit, ItName)});
  sub(SubPageName, u"頁 名", 32, {f(none, 0, 7, InTextEdit, ItText)});
  // The explicit limit is needed: without it the field would fall back to InUpDown's 0..99.
  sub(SubPriority, u"順 位", 32, {f(none, 0, 7, InUpDown, ItPriority, 0, IaNon, 0, kMaxInt)});
  sub(SubLock, u"ロック", 23, {f(u"編集時ロック", 0, 3, InBoolRight, ItRocking)});
  // No limits are given, so the page number runs over InNumAbove's 0..99.
  sub(SubPageNo, u"ページ", 32, {f(none, 0, 7, InNumAbove, ItCustom)});
  sub(SubPageMove, u"移 動", 32, {f(u"移動制限", 0, 7, InBoolRight, ItMoveArea)});
  sub(SubLine, u"  線", 45,
      {f(none, 1, 18, InColorBar, ItLineColor), f(u"太さ", 45, 21, InNumAbove, ItLineWidth)});
  sub(SubCanvas, u"画 面", 45,
      {f(u"キャンバス", 0, 14, InTextOut, ItCustom), f(none, 59, 14, InTextDisp, ItCustom)});
  // The last field is the sender and the other two follow its inverse: when its state is true,
  // TPropRoot::Mediate disables the colour and the width, and when it is false it enables them.
  sub(SubLineNoLine, u"  線", 45,
      {f(none, 1, 18, InColorBar, ItLineColor, 2, IaInRciver),
       f(u"太さ", 45, 21, InNumAbove, ItLineWidth, 2, IaInRciver),
       f(u"透明", 90, 21, InBoolAbove, ItNoLine, 1, IaSender)});
  sub(SubLineAlpha, u"  線", 45,
      {f(none, 1, 18, InColorBar, ItLineColor), f(u"太さ", 41, 21, InNumAbove, ItLineWidth),
       f(u"透明度", 81, 21, InNumAbove, ItTransparency)});
  sub(SubFace, u"  面", 45,
      {f(none, 3, 7, InColorBox, ItFaceColor, 3, IaInRciver),
       f(u"透明度", 45, 21, InNumAbove, ItTransparency, 3, IaInRciver),
       f(u"透明", 90, 21, InBoolAbove, ItNoFace, 1, IaSender)});
  sub(SubPageFace, u"  面", 45,
      {f(none, 3, 7, InColorBox, ItFaceColor, 4), f(u"透明", 45, 14, InBoolRight, ItPageFace, 1)});
  // Narrows InNumLeft's -2999..2999 to 0..99. One non-zero limit is enough for both to count, so
  // the 0 is taken as a real minimum.
  sub(SubFaceAlpha, u"  面", 32, {f(u"透明度", 39, 7, InNumLeft, ItTransparency, 0, IaNon, 0, 99)});
  sub(SubPosition, u"位 置", 45,
      {f(u"左上座標", 5, 1, InTextOut, ItCustom), f(u"X", 14, 21, InNumLeft, ItCustom),
       f(u"Y", 72, 21, InNumLeft, ItCustom)});
  sub(SubCenter, u"中 心", 23, {f(u"表示", 0, 3, InBoolRight, ItCustom)});
  // The lower limit of 1 keeps a table from being given zero rows or columns.
  sub(SubTableSize, u"項目数", 32,
      {f(u"行", 18, 7, InNumLeft, ItCustom, 0, IaNon, 1, 99),
       f(u"列", 72, 7, InNumLeft, ItCustom, 0, IaNon, 1, 50)});
  sub(SubRun5, u"実行時", 95,
      {f(u"表示", 0, 5, InBoolRight, ItCustom), f(u"マウス操作", 0, 21, InTextOut, ItNon),
       f(u"ドラッグ可", 18, 36, InBoolRight, ItCustom), f(u"回転可", 18, 54, InBoolRight, ItCustom),
       f(u"変形・拡縮可", 18, 72, InBoolRight, ItCustom)});
  sub(SubRun2, u"実行時", 50,
      {f(u"表示", 3, 5, InBoolRight, ItExeType), f(u"ドラッグ可", 3, 27, InBoolRight, ItCustom)});
  // The caption-less record 1 shifts the numbering against SubRun5: the drag, rotate and resize
  // ticks are records 3, 4 and 5 here but 2, 3 and 4 there. Code that reads values by record
  // number must not mix the two panels.
  sub(SubRun6, u"実行時", 122,
      {f(u"表示", 0, 5, InBoolRight, ItCustom), f(none, 0, 21, InTextOut, ItNon),
       f(u"マウス操作", 0, 21, InTextOut, ItNon), f(u"ドラッグ可", 18, 36, InBoolRight, ItCustom),
       f(u"回転可", 18, 54, InBoolRight, ItCustom),
       f(u"変形・拡縮可", 18, 72, InBoolRight, ItCustom)});
  sub(SubRun1, u"実行時", 32, {f(u"表示", 3, 5, InBoolRight, ItExeType)});
  // The three run modes share group 5, so a change in one that is switched on notifies the other
  // two with false. The drag tick has no group and stays independent.
  sub(SubGroupRun, u"実 行", 86,
      {f(u"ドラッグ可", 3, 5, InBoolRight, ItGroup), f(u"同時実行", 3, 27, InBoolRight, ItGroup, 5),
       f(u"順次実行", 3, 45, InBoolRight, ItGroup, 5),
       f(u"ランダム実行", 3, 63, InBoolRight, ItGroup, 5)});
  sub(SubAdsorb, u"吸着", 32,
      {f(u"適用", 27, 7, InBoolLeft, ItCustom, 0, IaSender),
       f(u"距離", 50, 7, InNumRightPos, ItCustom, 0, IaRciver)});
  // Record 0 is only a heading; the tick is record 1 and the text it enables is record 2.
  sub(SubConnect, u"接 続", 50,
      {f(u"クリック時アクション", 90, 5, InTextOut, ItNon),
       f(u"有効", 27, 23, InBoolLeft, ItCustom, 0, IaSender),
       f(none, 45, 23, InTextDisp, ItCustom, 0, IaRciver)});
  sub(SubTarget, u"対 象", 32, {f(none, 0, 7, InTextDisp, ItConnect)});
  sub(SubLink, u"リンク", 32, {f(none, 0, 7, InTextDisp, ItConnect)});
  sub(SubShow, u"表 示", 63,
      {f(u"表示", 0, 5, InBoolRight, ItExeType, 1), f(u"非表示", 0, 23, InBoolRight, ItExeType, 1),
       f(u"ON/OFF交互", 0, 41, InBoolRight, ItExeType, 1)});
  sub(SubMirror, u"反 転", 45,
      {f(u"左右", 0, 5, InBoolRight, ItExeType), f(u"上下", 0, 23, InBoolRight, ItExeType)});
  sub(SubMemo, u"メモ", 63,
      {f(none, 2, 7, InColorBar, ItCustom), f(u"サイズ", 0, 36, InFontSize, ItCustom),
       f(none, 50, 5, InMemoEdit, ItCustom)});
  sub(SubFilter, u"フィルタ", 127,
      {f(u"線", 9, 5, InBoolRight, ItCustom), f(u"面", 9, 21, InBoolRight, ItCustom),
       f(u"形", 9, 37, InBoolRight, ItCustom), f(u"グラブ", 9, 54, InBoolRight, ItCustom),
       f(u"実行属性", 9, 70, InBoolRight, ItCustom), f(u"固有値", 9, 86, InBoolRight, ItCustom),
       f(u"Action", 9, 104, InBoolRight, ItCustom)});
  sub(SubTerminal, u"終 端", 45,
      {f(u"全て遮断", 9, 5, InBoolRight, ItCustom),
       f(u"（クリックも遮断）", 72, 23, InTextOut, ItNon)});
  sub(SubDrawOnTop, u"表示", 27, {f(u"上に描く", 9, 5, InBoolRight, ItCustom)});
  // Of these three types WriteItem handles only ItText; IfColor and IfSize fall through to its
  // default case and change nothing there.
  sub(SubText, u"文 字", 63,
      {f(none, 2, 7, InColorBar, IfColor), f(u"サイズ", 0, 36, InFontSize, IfSize),
       f(none, 50, 5, InMemoEdit, ItText)});
  sub(SubFile, u"ファイル", 32, {f(none, 0, 7, InFileName, ItFile)});
  sub(SubRotate, u"回 転", 32,
      {f(u"適用", 27, 7, InBoolLeft, ItCustom, 0, IaSender),
       f(u"度", 50, 7, InNumRight, ItCustom, 0, IaRciver)});
  // X and Y use InNumAbove for its caption placement, but its 0..99 range has no negative offsets,
  // so both fields bring their own limits.
  sub(SubMove, u"移 動", 45,
      {f(u"適用", 5, 21, InBoolAbove, ItCustom, 0, IaSender),
       f(u"X", 32, 21, InNumAbove, ItCustom, 0, IaRciver, -2999, 2999),
       f(u"Y", 72, 21, InNumAbove, ItCustom, 0, IaRciver, -2999, 2999)});
  sub(SubCoord, u"座 標", 45,
      {f(u"適用", 5, 21, InBoolAbove, ItCustom, 0, IaSender),
       f(u"X", 32, 21, InNumAbove, ItCustom, 0, IaRciver, -2999, 2999),
       f(u"Y", 72, 21, InNumAbove, ItCustom, 0, IaRciver, -2999, 2999)});
  // Only X and Y follow the first tick. The second tick has no coupling, so it keeps its state
  // whichever way the first one goes.
  sub(SubMoveTo, u"移 動", 90,
      {f(u"適用", 5, 23, InBoolAbove, ItCustom, 0, IaSender),
       f(u"XYは座標", 59, 23, InBoolAbove, ItCustom),
       f(u"X", 5, 59, InNumAbove, ItCustom, 0, IaRciver, -2999, 2999),
       f(u"Y", 50, 59, InNumAbove, ItCustom, 0, IaRciver, -2999, 2999)});
  // The minimum of 1 percent excludes a scale of zero, and its being non-zero also makes NumRange
  // use these limits instead of InNumRight's.
  sub(SubScale, u"拡 縮", 32,
      {f(u"適用", 27, 7, InBoolLeft, ItCustom, 0, IaSender),
       f(u"％", 50, 7, InNumRight, ItCustom, 0, IaRciver, 1, 9999)});
  sub(SubPageJump, u"移 動", 70,
      {f(u"頁", 0, 21, InNumAbove, ItCustom, 0, IaNon, -999, 999),
       f(u"相対", 45, 21, InBoolAbove, ItCustom, 0, IaSender),
       f(none, 0, 45, InTextDisp, ItCustom, 0, IaRciver)});
  sub(SubTimer, u"タイマー", 32,
      {f(u"適用", 27, 7, InBoolLeft, ItCustom, 0, IaSender),
       f(u"秒", 50, 7, InNumRight, ItCustom, 0, IaRciver, 1, 999)});
  sub(SubRange, u"範囲", 70,
      {f(u"開始頁", 40, 21, InNumLeft, ItCustom, 0, IaNon, -999, 999),
       f(u"終了頁", 40, 45, InNumLeft, ItCustom, 0, IaNon, -999, 999),
       f(none, 0, 69, InTextDisp, ItCustom, 0, IaRciver)});
  // A grid panel holds a single ItArray field. TValuePool::Release depends on that: only when the
  // pool has one field of this type does it hand on the grid's rows in place of the record values.
  sub(SubGrabs, u"グラブ", -1, {f(none, 0, 0, InGrabGrid, ItArray)});
  sub(SubAnimeTimes, u"アニメ", -1, {f(none, 0, 0, InAnimaTimes, ItArray)});
  // The tick governs the angle alone. Mediate acts on IaRciver and IaInRciver, so the two
  // coordinates and the mouse pick keep their enabled state when the tick changes.
  sub(SubRotateAt, u"回 転", 99,
      {f(u"適用", 27, 7, InBoolLeft, ItCustom, 0, IaSender),
       f(u"度", 50, 7, InNumRight, ItCustom, 0, IaRciver),
       f(u"中心座標", 0, 32, InTextOut, ItCustom), f(u"X", 18, 50, InNumLeft, ItCustom, 0, IaXPos),
       f(u"Y", 72, 50, InNumLeft, ItCustom, 0, IaYPos),
       f(u"マウスで指定", 0, 75, InXYPosition, ItPosition, 0, IaMouse)});
}

// Identity is by address and not by content: a copy of a kind gives -1 even if all its members
// match. The pointer difference counts records, so the address of FKinds[InTextDisp] gives 2.
int TPropTables::KindIndex(const TInputInfo *aKind) const {
  if (aKind < FKinds.data() || aKind >= FKinds.data() + FKinds.size()) return -1;
  return int(aKind - FKinds.data());
}

// The static local is built once, even if several threads make the first call together, and lives
// until the program ends. Entries may therefore keep bare pointers to its records.
const TPropTables &PropTables() {
  static const TPropTables tables;
  return tables;
}

// Either limit being non-zero selects both of the field's own: the 0 and 99 of SubFaceAlpha give
// 0..99, while X in SubPosition has 0 and 0 and gets -2999..2999 from InNumLeft. A field thus
// cannot ask for the range 0..0 through its own limits.
TNumRange NumRange(const TPropInfo &aInfo) {
  if (aInfo.Val1 != 0 || aInfo.Val2 != 0) return {aInfo.Val2, aInfo.Val1};
  // A field without a kind has nothing to fall back on and gets 0..0.
  if (!aInfo.Item) return {};
  return {aInfo.Item->Default2, aInfo.Item->Default1};
}

} // namespace lumora
