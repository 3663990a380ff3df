/*
 * Builds the property pages of block-program objects and writes edited values back into them.
 * ActPages picks a page builder by the object's class, and its AddCustomPanels fills the pages
 * with panels made from a shared field table, the object's present values and, for editable
 * panels, a release handler. On apply the handler gets the object and the values in table order,
 * then changes the block's commands, work or parameters. The same position therefore means the
 * same field in the table, in the values shown and in the handler, and the three must change
 * together.
 */
#include "author_windows/ActPages.h"

#include <QtMath>
#include <vector>

#include "author_windows/PropTables.h"
#include "core/book/ActBlockList.h"
#include "core/model/CoreContext.h"
#include "programs/ActBlock.h"
#include "programs/ActCardBlock.h"
#include "programs/ActCards.h"
#include "programs/ActConditions.h"
#include "programs/ActLaunch.h"
#include "programs/ActMotion.h"
#include "programs/ActShapes.h"
#include "programs/ActSprite.h"

namespace lumora {

namespace {

// Makes one field of a panel table. The defaults describe an enabled field without group or
// limits. Since aDisabled comes last, a disabled field has to spell out group and limits as well,
// as the show boxes do with 95, 0, 0, kDisabled.
TPropInfo ActField(const char16_t *aCap, int32_t x, int32_t y, TKindNo aKind,
                   TComm_Type aCom = IaNon, int32_t aGid = 0, int32_t aLo = 0, int32_t aHi = 0,
                   bool aDisabled = false) {
  TPropInfo info;
  info.Cap = QString::fromUtf16(aCap);
  info.Pos = {x, y};
  // The text-only test comes first, so a plain label becomes ItNon whatever aDisabled says.
  info.Typ = PropTables().Kind(aKind).InputClass == ecTextOut ? ItNon
             : aDisabled                                      ? ItCustomDisable
                                                              : ItCustom;
  // A pointer into PropTables(), not a copy: the field is valid as long as that table's entries
  // stay where they are.
  info.Item = &PropTables().Kind(aKind);
  info.Com = aCom;
  info.Gid = aGid;
  // The upper limit goes into Val1 and the lower into Val2, the reverse of the argument order: the
  // seconds field of the halt panel, given 0 and 360, ends with Val1 = 360 and Val2 = 0.
  info.Val1 = aHi;
  info.Val2 = aLo;
  return info;
}

constexpr bool kDisabled = true;
// Stands for "no object" in the link combos. NameOr shows it and LinkRelease recognises it, so
// both must use this one constant.
const QString kNone = QStringLiteral(" --- ");

// One table per panel kind, shared by every block.
struct TActTables {
  // A field's position in its table is its index in the panel's values and in the handler's v:
  // here 0 is the title box, 1 the text and 2 the automatic box, as TitlePanel and TitleRelease
  // count them. Inserting a field in the middle of a table shifts the indexes after it in both
  // places.
  std::vector<TPropInfo> Title{
      ActField(u"", 5, 5, InBoolAbove, IaSender, 99),
      ActField(u"", 27, 5, InLineEdit, IaRciver),
      ActField(u"自動表示", 5, 25, InBoolRight, IaNon, 99, 0, 0, kDisabled),
  };
  std::vector<TPropInfo> Launch{ActField(u"起動する開始の選択", 9, 23, InLaunchCombo, IaSender)};
  std::vector<TPropInfo> Boot{ActField(u"最初の命令ブロック選択", 9, 23, InBootCombo, IaSender)};
  std::vector<TPropInfo> StartBoot{ActField(u"起動する開始ブロック選択", 9, 23, InLaunchCombo)};
  std::vector<TPropInfo> EndSprite{
      ActField(u"スプライト[オブジェクト]選択", 9, 23, InSpriteCombo, IaSender)};
  std::vector<TPropInfo> Next{ActField(u"次への接続", 9, 23, InBootCombo, IaSender)};
  std::vector<TPropInfo> Target{ActField(u"スプライト[オブジェクト]選択", 9, 23, InSpriteCombo)};
  std::vector<TPropInfo> Show{
      ActField(u"スプライト表示", 5, 5, InBoolRight, IaNon, 95, 0, 0, kDisabled),
      ActField(u"スプライト非表示", 5, 25, InBoolRight, IaNon, 95, 0, 0, kDisabled),
  };
  std::vector<TPropInfo> MoveA{
      ActField(u"適用", 5, 23, InBoolAbove, IaSender, 90),
      ActField(u"XYは座標", 59, 23, InBoolAbove),
      ActField(u"X", 5, 59, InNumAbove, IaRciver, 0, -2999, 2999),
      ActField(u"Y", 50, 59, InNumAbove, IaRciver, 0, -2999, 2999),
      ActField(u"時間", 7, 104, InBoolAbove, IaNon, 95, 0, 0, kDisabled),
      ActField(u"速度", 41, 104, InBoolAbove, IaNon, 95, 0, 0, kDisabled),
      ActField(u"", 77, 103, InFloatAbove, IaNon, 0, 0, 9999, kDisabled),
  };
  std::vector<TPropInfo> MoveR{
      ActField(u"前", 5, 23, InBoolAbove, IaSender, 90),
      ActField(u"後", 25, 23, InBoolAbove, IaSender, 90),
      ActField(u"左", 45, 23, InBoolAbove, IaSender, 90),
      ActField(u"右", 65, 23, InBoolAbove, IaSender, 90),
      ActField(u"距離", 85, 23, InFloatAbove, IaNon, 0, -2999, 2999),
      ActField(u"時間", 7, 65, InBoolAbove, IaSender, 70, 0, 0, kDisabled),
      ActField(u"速度", 41, 65, InBoolAbove, IaSender, 70),
      ActField(u"", 77, 63, InFloatAbove, IaNon, 0, 0, 9999),
  };
  std::vector<TPropInfo> Rotate{
      ActField(u"適用", 27, 5, InBoolLeft, IaSender),
      ActField(u"度", 59, 5, InFloatRight, IaRciver, 0, -359, 359),
      ActField(u"時間", 7, 45, InBoolAbove, IaSender, 70, 0, 0, kDisabled),
      ActField(u"速度", 41, 45, InBoolAbove, IaSender, 70, 0, 0, kDisabled),
      ActField(u"", 77, 45, InFloatAbove, IaNon, 0, 0, 9999, kDisabled),
  };
  std::vector<TPropInfo> Flip{
      ActField(u"左右", 5, 5, InBoolRight, IaNon, 0, 0, 0, kDisabled),
      ActField(u"上下", 5, 25, InBoolRight, IaNon, 0, 0, 0, kDisabled),
  };
  std::vector<TPropInfo> Halt{
      ActField(u"適用", 27, 12, InBoolLeft, IaSender),
      ActField(u"秒", 59, 12, InFloatRight, IaRciver, 0, 0, 360),
  };
  std::vector<TPropInfo> MoveNote{
      ActField(u"移動の時間指定は秒", 3, 5, InTextOutL),
      ActField(u"速度指定はPixcel/Sec", 3, 19, InTextOutL),
      ActField(u"移動Rの距離の単位はPixcel", 3, 34, InTextOutL),
  };
  std::vector<TPropInfo> RotateNote{
      ActField(u"回転の時間指定は秒", 3, 5, InTextOutL),
      ActField(u"速度指定は度/秒", 3, 19, InTextOutL),
      ActField(u"停止は動作後の一時停止時間、単位は秒", 3, 34, InTextOutL),
  };
  std::vector<TPropInfo> Place{
      ActField(u"適用", 32, 7, InBoolLeft, IaSender),
      ActField(u"XYは座標", 59, 7, InBoolRight),
      ActField(u"X", 17, 32, InNumLeft, IaRciver, 0, -2999, 2999),
      ActField(u"Y", 68, 32, InNumLeft, IaRciver, 0, -2999, 2999),
  };
  // The label at index 1 takes a place in the values too, so the angle is index 2 in
  // Construct_Action and in TiltRelease.
  std::vector<TPropInfo> Tilt{
      ActField(u"適用", 32, 12, InBoolLeft),
      ActField(u"角度", 80, 12, InTextOutL),
      ActField(u"度", 80, 12, InFloatRight, IaNon, 0, -359, 359),
  };
  std::vector<TPropInfo> Speeds{
      ActField(u"移動A", 41, 9, InBoolLeft),
      ActField(u"速度", 90, 9, InFloatLeft, IaNon, 0, 0, 9999),
      ActField(u"移動R", 41, 35, InBoolLeft),
      ActField(u"速度", 90, 35, InFloatLeft, IaNon, 0, 0, 9999),
  };
  std::vector<TPropInfo> Trace{
      ActField(u"軌跡クリア", 5, 7, InBoolRight),
      ActField(u"開始", 32, 32, InBoolLeft, IaNon, 90),
      ActField(u"停止", 80, 32, InBoolLeft, IaNon, 90),
      ActField(u"適用", 32, 52, InBoolLeft),
      ActField(u"", 55, 56, InColorBar),
      ActField(u"太さ", 125, 52, InNumLeft, IaNon, 0, 0, 99),
  };
  std::vector<TPropInfo> CardPick{
      ActField(u"適用", 5, 23, InBoolAbove, IaSender, 90),
      ActField(u"カード", 41, 23, InCharCombo),
      ActField(u"カード", 90, 23, InCharCombo),
  };
  std::vector<TPropInfo> CardSwap{
      ActField(u"適用", 5, 23, InBoolAbove, IaSender, 90),
      ActField(u"カード", 41, 23, InCharCombo),
      ActField(u"カード", 90, 23, InCharCombo),
  };
  std::vector<TPropInfo> CardMove{
      ActField(u"適用", 5, 23, InBoolAbove, IaSender, 90),
      ActField(u"カード", 41, 23, InCharCombo),
      ActField(u"座標", 5, 63, InBoolAbove, IaSender),
      ActField(u"X", 41, 63, InNumAbove, IaRciver, 0, -2999, 2999),
      ActField(u"Y", 90, 63, InNumAbove, IaRciver, 0, -2999, 2999),
      ActField(u"時間", 7, 108, InBoolAbove, IaSender, 95),
      ActField(u"速度", 41, 108, InBoolAbove, IaSender, 95),
      ActField(u" 値", 90, 108, InFloatAbove, IaNon, 0, 0, 9999),
  };
  std::vector<TPropInfo> CardJudg{
      ActField(u"左辺", 5, 36, InCharCombo, IaSender),
      ActField(u"不等号", 59, 36, InCondComboAbove, IaSender),
      ActField(u"右辺", 113, 36, InCharCombo, IaSender),
  };
  std::vector<TPropInfo> ShapeJudg{
      ActField(u"左辺", 27, 9, InShapeListCombo, IaSender),
      ActField(u"不等号", 59, 36, InCondComboLeft, IaSender),
      ActField(u"右辺", 27, 63, InShapeListCombo, IaSender),
  };
  std::vector<TPropInfo> ShapeLists{
      ActField(u"元", 14, 14, InShapeListCombo, IaSender),
      ActField(u"先", 14, 50, InShapeListCombo, IaSender),
  };
};

// Built at the first call and kept until the program ends, so references to the tables stay valid.
// Building them late also means PropTables() is not needed before the program asks for a panel.
const TActTables &ActTables() {
  static const TActTables tables;
  return tables;
}

// Null for a null object as well as for one that is not a block, so the handlers need a single
// test.
TCustomActBlock *BlockOf(TCommonObj *aObj) {
  return dynamic_cast<TCustomActBlock *>(aObj);
}

// Null has two causes here: the object is no block, or the block has no commands. The handlers
// return in both cases.
TActCommands *CommandsOf(TCommonObj *aObj) {
  TCustomActBlock *block = BlockOf(aObj);
  return block ? block->Commands() : nullptr;
}

// Missing commands count as a command that is not set, which lets the panels of a block without
// commands be built with unticked boxes.
bool Has(const TActCommands *c, TAct aAct) {
  return c && c->Command.Contains(aAct);
}

// "X := v" for a field that has a value.
void SetIf(TActCommands &c, TAct aAct, const TPropVariant &v) {
  // An empty value leaves the command as it stands; a value of false removes it. That is the
  // difference from Checked, which takes empty as unticked.
  if (!v.IsEmpty()) c.SetCommand(v.AsBool(), TComType{aAct});
}

// For choosing between cases, where a field without a value has to count as unticked.
bool Checked(const TPropVariant &v) {
  return !v.IsEmpty() && v.AsBool();
}

// The text is the first entry of the block's "固有値" value. A block that answers no value, or an
// empty list, gives an empty string. TitleRelease compares against this same reading to find out
// whether the text was edited.
QString BlockText(TCustomActBlock *aBlock) {
  QVariantList value;
  if (aBlock->Value(QStringLiteral("固有値"), value) && !value.isEmpty())
    return value.value(0).toString();
  return {};
}

// The name for a link combo, with kNone for no object. Applied unchanged, kNone makes LinkRelease
// unlink, which leaves an unlinked block unlinked.
QString NameOr(TCommonObj *aObj) {
  return aObj ? aObj->Name : kNone;
}

// ---- Apply handlers ----

void TitleRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TCustomActBlock *block = BlockOf(aObj);
  if (!block) return;
  if (TActCommands *c = block->Commands()) {
    // The text at index 1 is handled apart from the two boxes because it belongs to the block, not
    // to its commands, and is written even for a block that has none.
    SetIf(*c, coTitle, v[0]);
    SetIf(*c, coTitle_Auto, v[2]);
  }
  // Import and ReMake run just for a text that differs from the present one, so applying the panel
  // for its boxes alone does not rebuild the block.
  if (!v[1].IsEmpty() && v[1].AsText() != BlockText(block)) {
    block->Import(v[1].AsText(), nullptr);
    block->ReMake();
  }
}

// The block registry of the context aObj was made in; null when there is
// none.
TActBlockList *RegistryOf(const TCommonObj &aObj) {
  const TCoreContext *context = aObj.Context();
  return context ? context->Find<TActBlockList>() : nullptr;
}

// The link by name: the block's own name changes nothing, a name no
// registered object carries unlinks.
void LinkRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  // An empty value means the combo gave no answer and keeps the link. To unlink, the name must be
  // kNone or one the registry does not know.
  if (!aObj || v.empty() || v[0].IsEmpty()) return;
  const QString name = v[0].AsText();
  if (name == aObj->Name) return;
  TActBlockList *registry = RegistryOf(*aObj);
  // The registry is not asked for kNone, so the result is null and the link is removed below. A
  // context without a registry has the same effect.
  TCommonObj *named = registry && name != kNone ? registry->ActObj(name) : nullptr;
  // A second guard against a block linked to itself, for the case that the registry finds this
  // object under a name other than its present one.
  if (named == aObj) named = nullptr;
  // Name and pointer change together: the launch, booter and terminate pages show Param.Text,
  // while the connection page shows the name of the linked object. Setting one without the other
  // would make the pages disagree with the link.
  aObj->Param.Text = named ? name : QString();
  aObj->SetLinkedObj(named);
  aObj->ReMake();
}

// Sets the sprite a start block acts on. Unlike LinkRelease it ignores a name that does not fit,
// kNone included unless an object bears it, so this panel can replace the target but not remove
// it, and it leaves Param.Text alone.
void TargetRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  auto *start = dynamic_cast<TActStart *>(aObj);
  if (!start || v[0].IsEmpty()) return;
  const QString name = v[0].AsText();
  TActBlockList *registry = RegistryOf(*start);
  // The class is checked through the registry before the object is fetched, so the name of another
  // kind of block leaves the old target in place.
  if (name == start->Name || !registry || registry->ActClass(name) != acSprite) return;
  TCommonObj *sprite = registry->ActObj(name);
  // The registry class alone is not enough: the object must also carry the kind name of
  // TActSprite.
  if (!sprite || sprite->Param.ObjName != QStringView(TActSprite::kKindName)) return;
  start->SetLinkedObj(sprite);
}

void ShowRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  if (TActCommands *c = CommandsOf(aObj)) {
    SetIf(*c, coShow, v[0]);
    SetIf(*c, coHide, v[1]);
  }
}

// Writes the target position and the speed of "移動A". xySpeed is held in pixels per millisecond
// while the panel works in pixels per second, hence the factor 1000 in both directions.
void MoveARelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TActCommands *c = CommandsOf(aObj);
  if (!c) return;
  SetIf(*c, coMove_xy, v[0]);
  SetIf(*c, coMove_absxy, v[1]);
  // The coordinates go in before the distance is taken, because a duration is turned into a speed
  // over the new distance and not the old one.
  if (!v[2].IsEmpty()) c->MovePos.rx = v[2].AsReal();
  if (!v[3].IsEmpty()) c->MovePos.ry = v[3].AsReal();
  const double d = std::hypot(c->MovePos.rx, c->MovePos.ry);
  // Without a number the present speed stands in, so with just the speed box ticked the last line
  // finds equal values and changes nothing.
  const double value = v[6].IsEmpty() ? c->xySpeed * 1000 : v[6].AsReal();
  // Requiring a value above 0 keeps the division below from dividing by zero; a duration of 0
  // leaves the speed as it was.
  if (Checked(v[4]) && value > 0) {
    // The value read as seconds.
    if (d / value == c->xySpeed * 1000) return;
    // The duration itself is not kept, just the speed it leads to. For a move of (300, 400) the
    // distance is 500; 2 seconds give 250 pixels per second, stored as 0.25.
    c->xySpeed = d / value / 1000;
  }
  if (Checked(v[5]) && c->xySpeed * 1000 != value) c->xySpeed = value / 1000;
}

// Writes direction, distance and pace of "移動R". The four directions are set one by one from their
// own boxes; nothing here makes them exclude each other.
void MoveRRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TActCommands *c = CommandsOf(aObj);
  if (!c) return;
  // "左" is coMove_Rgt and "右" coMove_Lft.
  SetIf(*c, coMove_For, v[0]);
  SetIf(*c, coMove_Bak, v[1]);
  SetIf(*c, coMove_Rgt, v[2]);
  SetIf(*c, coMove_Lft, v[3]);
  if (!v[4].IsEmpty()) c->MoveVal = v[4].AsReal();
  SetIf(*c, coMove_frTime, v[5]);
  SetIf(*c, coMove_frSpeed, v[6]);
  if (!v[7].IsEmpty()) {
    // One number field serves both boxes. It goes into frSpeed in either case, 300 becoming 0.3,
    // and with the time box ticked into frTime too. MoveRPanel picks the one to show by
    // coMove_frTime and multiplies by 1000 again.
    c->frSpeed = v[7].AsReal() / 1000;
    if (Checked(v[5])) c->frTime = v[7].AsReal() / 1000;
  }
}

void RotateRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TActCommands *c = CommandsOf(aObj);
  if (!c) return;
  SetIf(*c, coRotate, v[0]);
  // The panel speaks in degrees, the command holds radians: 90 becomes 90 * 2 * pi / 360, about
  // 1.571. Construct_Rotate turns it back for display, so the two formulas must stay inverse to
  // each other.
  if (!v[1].IsEmpty()) c->aglVal = v[1].AsReal() * 2 * M_PI / 360;
}

void FlipRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  if (TActCommands *c = CommandsOf(aObj)) {
    SetIf(*c, coFlip_Horizon, v[0]);
    SetIf(*c, coFlip_Vertical, v[1]);
  }
}

void HaltRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TActCommands *c = CommandsOf(aObj);
  if (!c) return;
  SetIf(*c, coHalt, v[0]);
  // Kept in seconds as typed, without the factor 1000 that the speeds need.
  if (!v[1].IsEmpty()) c->HaltTime = v[1].AsReal();
}

// Stores where a setup block places its target. Here coMove_xy and coMove_absxy exclude each
// other, while MoveARelease sets the two independently.
void PlaceRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TActCommands *c = CommandsOf(aObj);
  if (!c || v[0].IsEmpty()) return;
  // Unticking "適用" removes both kinds of placing but keeps MovePos, so the old coordinates appear
  // again when the page is next built.
  if (!v[0].AsBool()) {
    c->SetCommand(false, TComType{coMove_xy, coMove_absxy});
    return;
  }
  const bool absolute = Checked(v[1]);
  // One of the pair is switched off as the other is switched on, so a change from relative to
  // absolute leaves no trace of the former.
  c->SetCommand(!absolute, TComType{coMove_xy});
  c->SetCommand(absolute, TComType{coMove_absxy});
  if (!v[2].IsEmpty()) c->MovePos.rx = v[2].AsReal();
  if (!v[3].IsEmpty()) c->MovePos.ry = v[3].AsReal();
}

void TiltRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TActCommands *c = CommandsOf(aObj);
  if (!c) return;
  // An angle of 0 is how "no tilt" is stored, there being no command for it: unticking the box or
  // leaving the number empty gives 0, and Construct_Action ticks the box for an angle other than
  // 0. The value stays in degrees, unlike aglVal.
  c->Angle = 0;
  if (Checked(v[0]) && !v[2].IsEmpty()) c->Angle = v[2].AsReal();
}

void SpeedsRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TActCommands *c = CommandsOf(aObj);
  if (!c) return;
  SetIf(*c, coMove_xySpeed, v[0]);
  // Per second on the panel, per millisecond in the commands: 150 is stored as 0.15. The number is
  // taken even when its box is unticked, so a speed can be kept without being in force.
  if (!v[1].IsEmpty()) c->xySpeed = v[1].AsReal() / 1000;
  SetIf(*c, coMove_frSpeed, v[2]);
  if (!v[3].IsEmpty()) c->frSpeed = v[3].AsReal() / 1000;
}

// The combos may return a longer text of which the first UTF-16 unit is the letter: "A12" gives
// "A".
QString FirstChar(const TPropVariant &v) {
  return v.IsEmpty() ? QString() : v.AsText().left(1);
}

// Zero marks an empty option slot, and OptionChar reads it back as an empty text.
char16_t CharOf(const TPropVariant &v) {
  const QString c = FirstChar(v);
  return c.isEmpty() ? u'\0' : c.at(0).unicode();
}

QString OptionChar(const TActCommands *c, int i) {
  // The test for zero matters for display: without it an empty slot would become a string holding
  // one null character instead of an empty string.
  if (!c || !c->Option.Chars(i)) return {};
  return QString(QChar(c->Option.Chars(i)));
}

// "選 択" and "入 替": with "適用" only aAct and the two letters remain.
void CardPickRelease(TAct aAct, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TActCommands *c = CommandsOf(aObj);
  if (!c || v.size() < 3) return;
  const bool on = Checked(v[0]);
  // The whole command set is emptied just when this panel is ticked. An unticked panel takes away
  // no more than its own aAct, so it does not wipe what the other panels of the card page have
  // set.
  if (on) c->Command = {};
  if (!v[0].IsEmpty()) c->SetCommand(on, TComType{aAct});
  // "選 択" and "入 替" share the slots 0 and 1. An unticked panel must stop here, or its letters
  // would overwrite those of the ticked one.
  if (!on) return;
  c->Option.SetChars(0, CharOf(v[1]));
  c->Option.SetChars(1, CharOf(v[2]));
}

void CardMoveRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TActCommands *c = CommandsOf(aObj);
  if (!c || v.size() < 5) return;
  // Ticking the move drops a selection or swap set before, coMove_absxy included, so coMove_xy is
  // what remains.
  if (Checked(v[0])) c->Command = {};
  SetIf(*c, coMove_xy, v[0]);
  // Slot 3 belongs to the moved card, apart from slots 0 and 1 of the selection and swap panels.
  // An empty combo blanks the slot.
  c->Option.SetChars(3, CharOf(v[1]));
  // Both coordinates or neither: a single missing number keeps the old position. Index 2 is the
  // box "座標", hence 3 and 4 for X and Y.
  if (!v[3].IsEmpty() && !v[4].IsEmpty()) c->MovePos = {double(v[3].AsInt()), double(v[4].AsInt())};
}

// Left side, comparison sign and right side go into the slots 0, 1 and 2 in table order, one
// character each. An empty combo blanks its slot, in contrast to ShapeJudgRelease, which keeps the
// old entry.
void CardJudgRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TActCommands *c = CommandsOf(aObj);
  if (!c || v.size() < 3) return;
  for (int i = 0; i < 3; ++i)
    c->Option.SetChars(i, CharOf(v[size_t(i)]));
}

// The source and destination lists of a shape block's work, kept by id (0
// for a name no registered object carries).
void ShapeListsRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TCustomActBlock *block = BlockOf(aObj);
  // The cast finds out whether the block's work has the two list fields; another kind of work, or
  // none, ends the handler.
  auto *work = block ? dynamic_cast<TActShapeWork *>(block->Work()) : nullptr;
  if (!work || v.size() < 2) return;
  TActBlockList *registry = RegistryOf(*block);
  const auto idOf = [registry](const TPropVariant &aName) -> int64_t {
    TCommonObj *obj = registry ? registry->ActObj(aName.AsText()) : nullptr;
    return obj ? obj->Id() : 0;
  };
  // An empty value keeps the stored id, whereas a name without an object stores 0, which the page
  // later shows as an empty name.
  if (!v[0].IsEmpty()) work->FFromItem = idOf(v[0]);
  if (!v[1].IsEmpty()) work->FToItem = idOf(v[1]);
}

// The condition of a shape judgement is kept as text in the block's work: both names and the sign
// are stored as given, without asking the registry whether such objects exist.
void ShapeJudgRelease(TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
  TCustomActBlock *block = BlockOf(aObj);
  auto *work = block ? dynamic_cast<TACTJudgWork *>(block->Work()) : nullptr;
  if (!work || v.size() < 3) return;
  if (!v[0].IsEmpty()) work->FLeftItem = v[0].AsText();
  if (!v[1].IsEmpty()) work->FOp = v[1].AsText();
  if (!v[2].IsEmpty()) work->FRightItem = v[2].AsText();
}

} // namespace

// The builder of a block's pages.
class TActProperty : public TOwnProp {
public:
  // The builder holds a reference, so the block must outlive it. The release handlers do not use
  // the builder; they work on the object they are handed at apply time.
  explicit TActProperty(TCustomActBlock &aSelf) : FSelf(aSelf) {}

  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    // The constructors below index the pages up to 3 without a further test, so fewer than four
    // pages means no panels at all.
    if (aPages.size() < 4) return;
    FPropIF = &aPropIF;
    // Read before a page is built, since the panels take their values from it through Has. It may
    // be null; the panels then show unticked boxes and zeros.
    FActCommand = FSelf.Commands();
    // The first cast that succeeds decides. A class derived from another in this chain has to be
    // tested before its base, or it would get the base's pages. Blocks that match none of the
    // casts fall through to the sprite pages.
    if (dynamic_cast<TActCardBlock *>(&FSelf))
      Construct_ActCard(aPages);
    else if (dynamic_cast<TActShapeBlock *>(&FSelf))
      Construct_ACTShape(aPages);
    else if (dynamic_cast<TActCardJudg *>(&FSelf))
      Construct_ActCardJudg(aPages);
    else if (dynamic_cast<TACTShapeJudg *>(&FSelf))
      Construct_ACTShapeJudg(aPages);
    else if (dynamic_cast<TActStart *>(&FSelf))
      Construct_Starter(aPages);
    else if (dynamic_cast<TActBooter *>(&FSelf))
      Construct_Booter(aPages);
    else if (dynamic_cast<TActLaunch *>(&FSelf))
      Construct_Launch(aPages);
    else if (dynamic_cast<TActTerminate *>(&FSelf))
      Construct_Terminate(aPages);
    else if (dynamic_cast<TActMoverBlock *>(&FSelf))
      Construct_Move(aPages);
    else if (dynamic_cast<TActRotatorBlock *>(&FSelf))
      Construct_Rotate(aPages);
    else if (dynamic_cast<TActHaltBlock *>(&FSelf))
      Construct_Halt(aPages);
    else if (dynamic_cast<TActSetupBlock *>(&FSelf))
      Construct_Action(aPages);
    else
      Construct_Sprite(aPages);
  }

private:
  using TPages = std::span<QObject *const>;

  void Caption(QObject *aPage, const char16_t *aText) {
    FPropIF->SetPageCaption(aPage, QString::fromUtf16(aText));
  }
  void Panel(QObject *aPage, const char16_t *aTitle, int aHeight, const TPanelValues &aValues,
             const TEventProc &aRelease) {
    FPropIF->AddPanel(aPage, QString::fromUtf16(aTitle), aHeight, aValues, aRelease);
  }
  // The qualified name is needed: inside the class a plain Has would find this method and not the
  // free function.
  bool Has(TAct aAct) const { return lumora::Has(FActCommand, aAct); }

  // Some blocks write the heading with a space between its two characters, hence the title
  // argument; fields and handler are the same.
  void TitlePanel(QObject *aPage, const char16_t *aTitle = u"標題") {
    TPanelValues t(ActTables().Title);
    t[0] = Has(coTitle);
    t[1] = BlockText(&FSelf);
    t[2] = Has(coTitle_Auto);
    Panel(aPage, aTitle, 50, t, TitleRelease);
  }
  // The tables passed in have a single combo field and differ in its caption and kind. They can
  // share LinkRelease because it reads no more than the name at index 0.
  void LinkPanel(QObject *aPage, const char16_t *aTitle, const std::vector<TPropInfo> &aTable,
                 const QString &aShown) {
    Panel(aPage, aTitle, 59, TPanelValues(aTable, {aShown}), LinkRelease);
  }
  void NextPanel(QObject *aPage) {
    Caption(aPage, u"接続");
    LinkPanel(aPage, u"名　前", ActTables().Next, NameOr(FSelf.GetLinkedObj()));
  }
  void ShowPanel(QObject *aPage) {
    TPanelValues t(ActTables().Show);
    t[0] = Has(coShow);
    t[1] = Has(coHide);
    Panel(aPage, u"表示", 50, t, ShowRelease);
  }
  void MoveAPanel(QObject *aPage) {
    TPanelValues t(ActTables().MoveA);
    const TActCommands *c = FActCommand;
    // Either command counts as a move in force, since a block may carry coMove_absxy alone.
    t[0] = Has(coMove_xy) || Has(coMove_absxy);
    t[1] = Has(coMove_absxy);
    // Shown as whole numbers: a position of 10.6 appears as 11.
    t[2] = int32_t(c ? std::lround(c->MovePos.rx) : 0);
    t[3] = int32_t(c ? std::lround(c->MovePos.ry) : 0);
    // The pace is shown as a speed and not as a duration, because MoveARelease stores no duration
    // to show.
    t[4] = false;
    t[5] = true;
    t[6] = c ? c->xySpeed * 1000 : 0.0;
    Panel(aPage, u"移動A", 135, t, MoveARelease);
  }
  void MoveRPanel(QObject *aPage) {
    TPanelValues t(ActTables().MoveR);
    const TActCommands *c = FActCommand;
    t[0] = Has(coMove_For);
    t[1] = Has(coMove_Bak);
    t[2] = Has(coMove_Rgt);
    t[3] = Has(coMove_Lft);
    t[4] = c ? c->MoveVal : 0.0;
    t[5] = Has(coMove_frTime);
    t[6] = true;
    // The number follows the time command: frTime when it is set, otherwise frSpeed, scaled by
    // 1000 to undo the division in MoveRRelease.
    t[7] = c ? (Has(coMove_frTime) ? c->frTime : c->frSpeed) * 1000 : 0.0;
    Panel(aPage, u"移動R", 92, t, MoveRRelease);
  }
  void HaltPanel(QObject *aPage) {
    TPanelValues t(ActTables().Halt);
    t[0] = Has(coHalt);
    t[1] = FActCommand ? FActCommand->HaltTime : 0.0;
    Panel(aPage, u"停止", 41, t, HaltRelease);
  }
  void NotePanel(QObject *aPage, const std::vector<TPropInfo> &aTable, int aHeight) {
    // Notes consist of labels, so there is no handler to run on apply.
    Panel(aPage, u"備考", aHeight, TPanelValues(aTable), nullptr);
  }

  void Construct_Launch(TPages aPages) {
    TitlePanel(aPages[1]);
    Caption(aPages[2], u"起動");
    LinkPanel(aPages[2], u"起　動", ActTables().Launch, FSelf.Param.Text);
  }
  void Construct_Booter(TPages aPages) {
    TitlePanel(aPages[1]);
    Caption(aPages[2], u"起動");
    LinkPanel(aPages[2], u"名　前", ActTables().Boot, FSelf.Param.Text);
  }
  void Construct_Starter(TPages aPages) {
    // The static cast is sound because this method is called just after the dynamic cast to
    // TActStart has succeeded.
    auto &start = static_cast<TActStart &>(FSelf);
    TitlePanel(aPages[1]);
    Caption(aPages[2], u"対象");
    // Two links on one page, read through Booter and Sprite. Both handlers hand their object to
    // SetLinkedObj, and the start block keeps them apart.
    LinkPanel(aPages[2], u"起　動", ActTables().StartBoot, NameOr(start.Booter()));
    TPanelValues t(ActTables().Target);
    t[0] = NameOr(start.Sprite());
    Panel(aPages[2], u"目　的", 59, t, TargetRelease);
  }
  void Construct_Terminate(TPages aPages) {
    TitlePanel(aPages[1]);
    Caption(aPages[2], u"対象");
    LinkPanel(aPages[2], u"名　前", ActTables().EndSprite, FSelf.Param.Text);
  }
  void Construct_Move(TPages aPages) {
    Caption(aPages[1], u"実行");
    TitlePanel(aPages[1]);
    Caption(aPages[2], u"移動");
    MoveAPanel(aPages[2]);
    MoveRPanel(aPages[2]);
    NotePanel(aPages[2], ActTables().MoveNote, 50);
    NextPanel(aPages[3]);
  }
  void Construct_Rotate(TPages aPages) {
    Caption(aPages[1], u"実行");
    TitlePanel(aPages[1]);
    Caption(aPages[2], u"回転");
    TPanelValues t(ActTables().Rotate);
    t[0] = Has(coRotate);
    // Radians back to degrees: about 1.571 shows as 90.
    t[1] = FActCommand ? FActCommand->aglVal * 360 / (2 * M_PI) : 0.0;
    Panel(aPages[2], u"回転", 70, t, RotateRelease);
    TPanelValues f(ActTables().Flip);
    f[0] = Has(coFlip_Horizon);
    f[1] = Has(coFlip_Vertical);
    Panel(aPages[2], u"反転", 50, f, FlipRelease);
    NotePanel(aPages[2], ActTables().RotateNote, 50);
    NextPanel(aPages[3]);
  }
  void Construct_Halt(TPages aPages) {
    Caption(aPages[1], u"実行");
    TitlePanel(aPages[1]);
    Caption(aPages[2], u"停止");
    HaltPanel(aPages[2]);
    ShowPanel(aPages[2]);
    NextPanel(aPages[3]);
  }
  void Construct_Action(TPages aPages) {
    const TActCommands *c = FActCommand;
    // Copied while the pages are built, to have the line colour and width from before any edit for
    // the trace panel's handler.
    FSaveParam = FSelf.Param;
    Caption(aPages[2], u"設定");
    TPanelValues p(ActTables().Place);
    p[0] = Has(coMove_absxy) || Has(coMove_xy);
    p[1] = Has(coMove_absxy);
    p[2] = int32_t(c ? std::lround(c->MovePos.rx) : 0);
    p[3] = int32_t(c ? std::lround(c->MovePos.ry) : 0);
    Panel(aPages[2], u"配 置", 60, p, PlaceRelease);
    TPanelValues a(ActTables().Tilt);
    // Index 1 is the label, so it gets no value and the angle goes to index 2.
    a[0] = c && c->Angle != 0;
    a[2] = c ? c->Angle : 0.0;
    Panel(aPages[2], u"傾 き", 42, a, TiltRelease);
    TPanelValues s(ActTables().Speeds);
    s[0] = Has(coMove_xySpeed);
    s[1] = c ? c->xySpeed * 1000 : 0.0;
    s[2] = Has(coMove_frSpeed);
    s[3] = c ? c->frSpeed * 1000 : 0.0;
    Panel(aPages[2], u"設 定", 60, s, SpeedsRelease);

    Caption(aPages[3], u"軌跡");
    TPanelValues t(ActTables().Trace);
    TActWork *work = FSelf.Work();
    t[0] = Has(coTraceClear);
    t[1] = Has(coTrace);
    // "適用" starts unticked whatever pen the work has, and the handler takes the colour and width
    // below just when it is ticked.
    t[2] = Has(coStopTrace);
    t[3] = false;
    t[4] = int32_t(work ? work->Param.LineColor : 0);
    t[5] = int32_t(work ? work->Param.Width : 0);
    // The pen of this panel is the work's: the block's own line colour and
    // width are put back as they were when the pages were built.
    const TObjParam saved = FSaveParam;
    // The saved parameters are captured by value, so the handler needs neither this builder nor
    // its FSaveParam when it runs.
    Panel(aPages[3], u"軌 跡", 80, t,
          [saved](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
            TCustomActBlock *block = BlockOf(aObj);
            TActCommands *c = block ? block->Commands() : nullptr;
            if (!c) return;
            block->Param.LineColor = saved.LineColor;
            block->Param.Width = saved.Width;
            SetIf(*c, coTraceClear, v[0]);
            SetIf(*c, coTrace, v[1]);
            SetIf(*c, coStopTrace, v[2]);
            TActWork *work = block->Work();
            // The trace commands are already written by now, so a block without a work still takes
            // those; just the pen is skipped.
            if (!work) return;
            if (Checked(v[3])) {
              if (!v[4].IsEmpty()) work->Param.LineColor = TColor(v[4].AsInt());
              // The clamp comes before the narrowing to 8 bits: 300 becomes 99, where a bare cast
              // would give 44, and a negative number becomes 0.
              if (!v[5].IsEmpty()) work->Param.Width = uint8_t(std::clamp(v[5].AsInt(), 0, 99));
            } else {
              // Unticked resets colour and width of the work to 0 instead of keeping the former
              // pen.
              work->Param.LineColor = 0;
              work->Param.Width = 0;
            }
          });
  }
  // A release handler has no place for the command it serves, so the lambda captures aAct and
  // hands it on; in this way both card panels use CardPickRelease.
  void CardPickPanel(QObject *aPage, const char16_t *aTitle, const std::vector<TPropInfo> &aTable,
                     TAct aAct) {
    const TPanelValues t(aTable,
                         {Has(aAct), OptionChar(FActCommand, 0), OptionChar(FActCommand, 1)});
    Panel(aPage, aTitle, 54, t,
          [aAct](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
            CardPickRelease(aAct, aObj, v);
          });
  }
  void Construct_ActCard(TPages aPages) {
    TitlePanel(aPages[1]);
    Caption(aPages[2], u"カード");
    CardPickPanel(aPages[2], u"選 択", ActTables().CardPick, coRaise);
    CardPickPanel(aPages[2], u"入 替", ActTables().CardSwap, coSwap);
    TPanelValues m(ActTables().CardMove);
    const TActCommands *c = FActCommand;
    m[0] = Has(coMove_xy) || Has(coMove_absxy);
    m[1] = OptionChar(c, 3);
    m[3] = int32_t(c ? std::lround(c->MovePos.rx) : 0);
    m[4] = int32_t(c ? std::lround(c->MovePos.ry) : 0);
    Panel(aPages[2], u"移 動", 135, m, CardMoveRelease);
    NextPanel(aPages[3]);
  }
  void Construct_ACTShape(TPages aPages) {
    TitlePanel(aPages[1]);
    Caption(aPages[2], u"図形");
    TPanelValues t(ActTables().ShapeLists);
    auto *work = dynamic_cast<TActShapeWork *>(FSelf.Work());
    TActBlockList *registry = RegistryOf(FSelf);
    // Nothing shows for an id of 0 or one no registered object has.
    const auto nameOf = [registry](int64_t aId) -> QString {
      TCommonObj *obj = registry && aId != 0 ? registry->GetActInfoById(aId).ActObj() : nullptr;
      return obj ? obj->Name : QString();
    };
    t[0] = nameOf(work ? work->FFromItem : 0);
    t[1] = nameOf(work ? work->FToItem : 0);
    Panel(aPages[2], u"リスト", 90, t, ShapeListsRelease);
    NextPanel(aPages[3]);
  }
  void Construct_ActCardJudg(TPages aPages) {
    TitlePanel(aPages[1], u"標 題");
    Caption(aPages[2], u"条件式");
    TPanelValues t(ActTables().CardJudg);
    for (int i = 0; i < 3; ++i)
      t[size_t(i)] = OptionChar(FActCommand, i);
    Panel(aPages[2], u"カード", 90, t, CardJudgRelease);
  }
  void Construct_ACTShapeJudg(TPages aPages) {
    TitlePanel(aPages[1], u"標 題");
    Caption(aPages[2], u"条件式");
    TPanelValues t(ActTables().ShapeJudg);
    auto *work = dynamic_cast<TACTJudgWork *>(FSelf.Work());
    t[0] = work ? work->FLeftItem : QString();
    t[1] = work ? work->FOp : QString();
    t[2] = work ? work->FRightItem : QString();
    Panel(aPages[2], u"玉", 90, t, ShapeJudgRelease);
  }
  // The pages for blocks without a branch of their own. The title goes on page 2 here, while page
  // 1, used by most other blocks for it, is left as it is.
  void Construct_Sprite(TPages aPages) {
    Caption(aPages[2], u"表示");
    TitlePanel(aPages[2]);
    ShowPanel(aPages[2]);
    Caption(aPages[3], u"移動");
    MoveAPanel(aPages[3]);
    MoveRPanel(aPages[3]);
    HaltPanel(aPages[3]);
    NotePanel(aPages[3], ActTables().MoveNote, 65);
  }

  TCustomActBlock &FSelf;
  TQVPropIF *FPropIF = nullptr;
  TActCommands *FActCommand = nullptr;
  TObjParam FSaveParam;
};

namespace {

const char16_t *const kCardLetters[] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J"};
const char16_t *const kShapeLetters[] = {u"ア", u"イ", u"ウ", u"エ", u"オ",
                                         u"カ", u"キ", u"ク", u"ケ", u"コ"};

// Ten fields of one kind, five in each of two rows, each row's fields side
// by side with a small gap: 22 apart for the small text fields, further for
// the wider number fields.
std::vector<TPropInfo> TenFields(const char16_t *const (&aCaps)[10], TKindNo aKind) {
  constexpr int kGap = 4;
  // The step follows the width of the field kind. With the step of 22 the x positions are 5, 27,
  // 49, 71 and 93; field 7 lies in the second row at 5 + 22 * 2 = 49, y = 63.
  const int step = PropTables().Kind(aKind).Bouns.Right + kGap;
  std::vector<TPropInfo> t;
  for (int i = 0; i < 10; ++i)
    t.push_back(ActField(aCaps[i], 5 + step * (i % 5), i < 5 ? 23 : 63, aKind, IaNon, 0, 0, 99));
  return t;
}

// The tables of the list and shape pages, under the same rule as TActTables: position in the table
// is index in the values and in the handler.
struct TListTables {
  std::vector<TPropInfo> CardCount{ActField(u"1～10 枚", 50, 9, InNumLeft, IaNon, 0, 1, 10)};
  std::vector<TPropInfo> Random{
      ActField(u"適用", 32, 9, InBoolLeft),
      ActField(u"Min:", 32, 32, InNumLeft, IaNon, 0, 0, 99),
      ActField(u"Max:", 100, 32, InNumLeft, IaNon, 0, 0, 99),
  };
  std::vector<TPropInfo> CardValues = TenFields(kCardLetters, InNumAbove);
  // The order is the form number itself: 0 round, 1 square, 2 square with rounded corners.
  std::vector<TPropInfo> Form{
      ActField(u"丸", 9, 9, InBoolRight, IaNon, 5),
      ActField(u"四角", 59, 9, InBoolRight, IaNon, 5),
      ActField(u"角丸四角", 9, 32, InBoolRight, IaNon, 5),
  };
  std::vector<TPropInfo> Size{
      ActField(u"幅", 18, 9, InNumLeft, IaNon, 0, 1, 2999),
      ActField(u"高さ", 81, 9, InNumLeft, IaNon, 0, 1, 2999),
  };
  std::vector<TPropInfo> ShapeCount{ActField(u"1～10 個", 50, 9, InNumLeft, IaNon, 0, 1, 10)};
  std::vector<TPropInfo> Fronts = TenFields(kShapeLetters, InTextEditSmall);
  std::vector<TPropInfo> Backs = TenFields(kShapeLetters, InNumAbove);
  std::vector<TPropInfo> Front{
      ActField(u"", 9, 18, InColorBox),
      ActField(u"文 字", 59, 24, InTextEditSmall),
      ActField(u"非表示", 108, 24, InBoolAbove),
  };
  std::vector<TPropInfo> Back{
      ActField(u"", 9, 18, InColorBox),
      ActField(u"数 値", 59, 24, InNumAbove, IaNon, 0, 0, 99),
      ActField(u"非表示", 108, 24, InBoolAbove),
  };
};

const TListTables &ListTables() {
  static const TListTables tables;
  return tables;
}

int NumberOf(const QString &aText) {
  // Text that is no whole number gives 0, so a card marked "abc" or left blank appears as 0, while
  // " 12 " gives 12.
  bool ok = false;
  const int n = aText.trimmed().toInt(&ok);
  return ok ? n : 0;
}

// The card list's page "カード".
class TCardListPages : public TOwnProp {
public:
  explicit TCardListPages(TCardListBlock &aList) : FList(aList) {}
  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    // The list's own panels go on the fourth page, so it must exist.
    if (aPages.size() < 4) return;
    QObject *page = aPages[3];
    aPropIF.SetPageCaption(page, QStringLiteral("カード"));
    const TListTables &t = ListTables();
    aPropIF.AddPanel(page, QStringLiteral("枚 数"), 41,
                     TPanelValues(t.CardCount, {int32_t(FList.CardCount())}),
                     [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
                       auto *list = dynamic_cast<TCardListBlock *>(aObj);
                       if (!list || v.empty() || v[0].IsEmpty()) return;
                       // The range of 1 to 10 comes from the field table; the handler passes the
                       // number on as it is.
                       list->SetCardCount(v[0].AsInt());
                       list->UpDate();
                     });
    aPropIF.AddPanel(page, QStringLiteral("乱 数"), 59,
                     TPanelValues(t.Random, {false, int32_t(0), int32_t(0)}), nullptr);
    TPanelValues values(t.CardValues);
    for (int i = 0; i < 10; ++i) {
      // Ten fields are shown however many cards there are. Those beyond the count get an empty
      // value, and so does a card the list does not return.
      TNumberCard *card = i < FList.CardCount() ? FList.getCard(i) : nullptr;
      values[size_t(i)] = card ? TPropVariant(int32_t(NumberOf(card->FValue))) : TPropVariant();
    }
    aPropIF.AddPanel(page, QStringLiteral("数 値"), 99, values,
                     [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
                       auto *list = dynamic_cast<TCardListBlock *>(aObj);
                       if (!list) return;
                       // The count is read again at apply time, as it may have changed since the
                       // page was built; the second test keeps the index inside the values. An
                       // empty field keeps its card's value.
                       for (int i = 0; i < list->CardCount() && size_t(i) < v.size(); ++i)
                         if (TNumberCard *card = list->getCard(i); card && !v[size_t(i)].IsEmpty())
                           card->FValue = QString::number(v[size_t(i)].AsInt());
                       list->ReMake();
                     });
  }

private:
  TCardListBlock &FList;
};

// The shape list's page "図形".
class TShapeListPages : public TOwnProp {
public:
  explicit TShapeListPages(TShapeSpriteList &aList) : FList(aList) {}
  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 4) return;
    QObject *page = aPages[3];
    aPropIF.SetPageCaption(page, QStringLiteral("図形"));
    const TListTables &t = ListTables();
    // The first shape speaks for the whole list on the form and size panels. An empty list shows
    // form 0 and size 0.
    TActShape *first = FList.getShape(0);
    const int form = first ? first->Form() : 0;
    aPropIF.AddPanel(page, QStringLiteral("形"), 59,
                     TPanelValues(t.Form, {form == 0, form == 1, form == 2}),
                     [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
                       auto *list = dynamic_cast<TShapeSpriteList *>(aObj);
                       if (!list || v.size() < 3) return;
                       // The highest ticked box wins, and form 0 is the answer when none is
                       // ticked.
                       const int form = Checked(v[2]) ? 2 : Checked(v[1]) ? 1 : 0;
                       // Ends at the first index for which getShape returns null, so no count is
                       // needed.
                       for (int i = 0; TActShape *shape = list->getShape(i); ++i)
                         shape->SetForm(form);
                       list->ReMake();
                     });
    const std::vector<TRealPoint> none;
    const std::vector<TRealPoint> &p = first ? first->Polygon() : none;
    // Width and height are taken between the opposite corners 0 and 2: (10, 20) and (110, 70) show
    // 100 and 50. An outline of fewer than three points shows 0.
    const TPanelValues size(t.Size, {int32_t(p.size() > 2 ? std::lround(p[2].rx - p[0].rx) : 0),
                                     int32_t(p.size() > 2 ? std::lround(p[2].ry - p[0].ry) : 0)});
    aPropIF.AddPanel(
        page, QStringLiteral("大きさ"), 40, size,
        [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
          auto *list = dynamic_cast<TShapeSpriteList *>(aObj);
          if (!list || v.size() < 2 || v[0].IsEmpty() || v[1].IsEmpty()) return;
          // At least 1 in each direction, so a shape does not collapse to a line.
          const double w = std::max(v[0].AsInt(), 1);
          const double h = std::max(v[1].AsInt(), 1);
          std::vector<TRealPoint> outline = list->Polygon();
          // Corners 1 to 3 are written further down, so the copied outline needs four points
          // before a shape is touched.
          if (outline.size() < 4) return;
          double x = outline[0].rx;
          const double top = outline[0].ry;
          for (int i = 0; TActShape *shape = list->getShape(i); ++i) {
            const std::vector<TRealPoint> r{{x, top}, {x + w, top}, {x + w, top + h}, {x, top + h}};
            shape->SetPolygon(r);
            shape->ReMake();
            // Shapes stand side by side with a gap of a tenth of their width. With w = 100 and a
            // left edge at 10 three shapes start at 10, 120 and 230, and x ends at 340.
            x += 1.1 * w;
          }
          // x now lies one gap behind the last shape: in that example the list reaches to 340
          // though the last shape ends at 330. Corner 0 stays, so the list grows or shrinks to the
          // right and downwards.
          outline[1] = {x, top};
          outline[2] = {x, top + h};
          outline[3] = {outline[0].rx, top + h};
          list->GrabToPolygon(outline);
        });
    aPropIF.AddPanel(page, QStringLiteral("個 数"), 40,
                     TPanelValues(t.ShapeCount, {int32_t(FList.ShapeCount())}),
                     [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
                       auto *list = dynamic_cast<TShapeSpriteList *>(aObj);
                       if (!list || v.empty() || v[0].IsEmpty()) return;
                       list->SetShapeCount(v[0].AsInt());
                       list->UpDate();
                     });
    TPanelValues fronts(t.Fronts);
    TPanelValues backs(t.Backs);
    for (int i = 0; i < 10; ++i) {
      TActShape *shape = i < FList.ShapeCount() ? FList.getShape(i) : nullptr;
      // The front keeps its text as it is, the back is read as a number, matching the kinds of the
      // two field rows.
      fronts[size_t(i)] = shape ? TPropVariant(shape->FFrontTx) : TPropVariant();
      backs[size_t(i)] = shape ? TPropVariant(int32_t(NumberOf(shape->FBackTx))) : TPropVariant();
    }
    aPropIF.AddPanel(page, QStringLiteral("表 示"), 99, fronts,
                     [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
                       auto *list = dynamic_cast<TShapeSpriteList *>(aObj);
                       if (!list) return;
                       // An empty field clears the front text here, while the number panel below
                       // leaves the back of that shape unchanged.
                       for (int i = 0; i < list->ShapeCount() && size_t(i) < v.size(); ++i)
                         if (TActShape *shape = list->getShape(i))
                           shape->FFrontTx =
                               v[size_t(i)].IsEmpty() ? QString() : v[size_t(i)].AsText();
                       list->ReMake();
                     });
    aPropIF.AddPanel(page, QStringLiteral("数 値"), 99, backs,
                     [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
                       auto *list = dynamic_cast<TShapeSpriteList *>(aObj);
                       if (!list) return;
                       // Bounded by the present count and by the values received, as the count may
                       // have changed since the page was built.
                       for (int i = 0; i < list->ShapeCount() && size_t(i) < v.size(); ++i)
                         if (TActShape *shape = list->getShape(i); shape && !v[size_t(i)].IsEmpty())
                           shape->FBackTx = QString::number(v[size_t(i)].AsInt());
                       list->ReMake();
                     });
  }

private:
  TShapeSpriteList &FList;
};

// A shape's page "面".
class TShapeFacePages : public TOwnProp {
public:
  explicit TShapeFacePages(TActShape &aShape) : FShape(aShape) {}
  void AddCustomPanels(TQVPropIF &aPropIF, std::span<QObject *const> aPages) override {
    if (aPages.size() < 4) return;
    QObject *page = aPages[3];
    aPropIF.SetPageCaption(page, QStringLiteral("面"));
    const TListTables &t = ListTables();
    // A negative Value1 marks the hidden front; Value2 does the same for the back.
    const TPanelValues front(t.Front, {int32_t(FShape.Param.FaceColor), FShape.FFrontTx,
                                       FShape.EventParam.Value1() < 0});
    aPropIF.AddPanel(page, QStringLiteral("表面"), 77, front,
                     [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
                       auto *shape = dynamic_cast<TActShape *>(aObj);
                       if (!shape || v.size() < 3) return;
                       if (!v[0].IsEmpty()) shape->Param.FaceColor = TColor(v[0].AsInt());
                       if (!v[1].IsEmpty()) shape->FFrontTx = v[1].AsText();
                       // Written on every apply, also for an empty box, which counts as visible.
                       // The values used are -1 and 0, so another number held there before is
                       // replaced.
                       shape->EventParam.SetValue1(Checked(v[2]) ? -1 : 0);
                       shape->ReMake();
                     });
    const TPanelValues back(t.Back, {int32_t(FShape.FBackColor), int32_t(NumberOf(FShape.FBackTx)),
                                     FShape.EventParam.Value2() < 0});
    aPropIF.AddPanel(page, QStringLiteral("裏面"), 77, back,
                     [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
                       auto *shape = dynamic_cast<TActShape *>(aObj);
                       if (!shape || v.size() < 3) return;
                       if (!v[0].IsEmpty()) shape->FBackColor = TColor(v[0].AsInt());
                       // The back is stored as text but edited as a number: 7 becomes "7". An
                       // empty field keeps the old text.
                       if (!v[1].IsEmpty()) shape->FBackTx = QString::number(v[1].AsInt());
                       shape->EventParam.SetValue2(Checked(v[2]) ? -1 : 0);
                       shape->ReMake();
                     });
  }

private:
  TActShape &FShape;
};

} // namespace

// The first builder that fits is returned and the caller owns it. The lists and shapes are asked
// for before TActBlock, so an object that would fit both gets its special pages; the last result
// is passed on as it comes.
std::unique_ptr<TOwnProp> ActPages(TCommonObj *aObj) {
  if (auto pages = OwnPagesOf<TCardListBlock, TCardListPages>(aObj)) return pages;
  if (auto pages = OwnPagesOf<TShapeSpriteList, TShapeListPages>(aObj)) return pages;
  if (auto pages = OwnPagesOf<TActShape, TShapeFacePages>(aObj)) return pages;
  return OwnPagesOf<TActBlock, TActProperty>(aObj);
}

} // namespace lumora
