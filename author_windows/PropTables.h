#pragma once
// The data the property box is built from. A property panel is one titled
// strip of fields; each field is one TPropInfo record (caption, place, what
// it edits, the control kind that shows it, how it couples with its
// neighbours, its range and current value). A control kind is one
// TInputInfo record (editor, caption placement, default size and range).
//
// The 32 control kinds and the 45 standard sub-panels are constant
// program-wide tables: they describe fields and never change while the
// program runs. What a field shows for one object lives with the box that
// shows it.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "author_windows/PropVariant.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Types.h"

namespace lumora {

// Where a field's caption label stands; cpNon places it like cpLeft.
enum TCapPosition : uint8_t { cpNon, cpAbove, cpBelow, cpLeft, cpRight };

// Alignment of a caption label.
enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// What a field edits; decides the write Apply makes into the target object.
enum TItemType : uint8_t {
  ItNon,
  ItName,
  ItPriority,
  ItRocking,
  ItGroup,
  ItLineWidth,
  ItLineColor,
  ItNoLine,
  ItFaceColor,
  ItNoFace,
  ItTransparency,
  ItPageFace,
  ItText,
  IfName,
  IfSize,
  IfColor,
  IfStyle,
  ItFile,
  ItConnect,
  ItExeType,
  ItArray,
  ItPosition,
  ItCustom,
  ItCustomDisable,
  ItMoveArea,
};

// How a field couples with its neighbours.
enum TComm_Type : uint8_t {
  IaNon,
  IaSender,   // its state goes to the receivers of its panel
  IaRciver,   // follows the sender of its panel
  IaInRciver, // follows the inverse of the sender of its panel
  IaMouse,    // the mouse-pick button of its panel
  IaXPos,     // takes X while the panel's mouse pick tracks
  IaYPos,     // takes Y while the panel's mouse pick tracks
  IaCheck,    // sends its own tick to the fields of its group
};

// The editor that shows a control kind.
enum TEditClass : uint8_t {
  ecTextOut,
  ecTextDisp,
  ecTextEdit,
  ecLineEdit,
  ecMemoEdit,
  ecFileName,
  ecNumInput,
  ecFloatInput,
  ecUpDownNum,
  ecCharCombo,
  ecConditionalCombo,
  ecBootCombo,
  ecLaunchCombo,
  ecSpriteCombo,
  ecShapeListCombo,
  ecFontSize,
  ecBoolBox,
  ecColorBoxA,
  ecColorBoxB,
  ecGrabEdit,
  ecAnimaTime,
  ecXYPosition,
};

// A size of this value in Bouns fills the parent (width: its client width
// - Left - 55; height: its client height - Top - 5).
inline constexpr int32_t kFill = -1;

// One control kind.
struct TInputInfo {
  TColor FontColor = 0; // not read by the editors
  int32_t Default1 = 0; // number kinds: maximum; grid kinds: font size
  int32_t Default2 = 0; // number kinds: minimum
  TCapPosition CapPosition = cpNon;
  TAlignment CapAlignment = TAlignment::taCenter;
  TEditClass InputClass = ecTextOut;
  // Right = width, Bottom = height (grid kinds: visible rows); kFill fills.
  // Left/Top stay 0: a field stands at its own Pos.
  TRect Bouns;
};

// The description of one field of a panel. The value it shows for an
// object is not part of it (see TPanelValues and TEntry).
struct TPropInfo {
  QString Cap;                      // caption; empty for none
  TPoint Pos;                       // place in the panel; the control stands at x + 50
  TItemType Typ = ItNon;            // what it edits
  const TInputInfo *Item = nullptr; // the control kind
  int32_t Gid = 0;                  // group id, 0 for none; the control's tag
  TComm_Type Com = IaNon;           // coupling
  int32_t Val1 = 0;                 // upper bound of a number field (with Val2, when either is set)
  int32_t Val2 = 0;                 // lower bound of a number field
};

// A standard sub-panel: a title, a height (-1 for a grid panel) and one to
// seven fields.
struct TSubPanel {
  QString Title;
  int32_t Height = 0;
  std::vector<TPropInfo> Input;
};

// The 32 control kinds, in table order.
enum TKindNo : uint8_t {
  InTextOutL,
  InTextOut,
  InTextDisp,
  InTextEditSmall,
  InTextEdit,
  InLineEdit,
  InMemoEdit,
  InFileName,
  InNumAbove,
  InNumLeft,
  InNumRight,
  InNumRightPos,
  InFloatAbove,
  InFloatRight,
  InFloatLeft,
  InUpDown,
  InCharCombo,
  InCondComboAbove,
  InCondComboLeft,
  InBootCombo,
  InLaunchCombo,
  InSpriteCombo,
  InShapeListCombo,
  InFontSize,
  InBoolAbove,
  InBoolRight,
  InBoolLeft,
  InColorBar,
  InColorBox,
  InGrabGrid,
  InAnimaTimes,
  InXYPosition,
  kKindCount
};

// The 45 standard sub-panels, in table order.
enum TSubPanelNo : uint8_t {
  SubKind,
  SubName,
  SubPageName,
  SubPriority,
  SubLock,
  SubPageNo,
  SubPageMove,
  SubLine,
  SubCanvas,
  SubLineNoLine,
  SubLineAlpha,
  SubFace,
  SubPageFace,
  SubFaceAlpha,
  SubPosition,
  SubCenter,
  SubTableSize,
  SubRun5,
  SubRun2,
  SubRun6,
  SubRun1,
  SubGroupRun,
  SubAdsorb,
  SubConnect,
  SubTarget,
  SubLink,
  SubShow,
  SubMirror,
  SubMemo,
  SubFilter,
  SubTerminal,
  SubDrawOnTop,
  SubText,
  SubFile,
  SubRotate,
  SubMove,
  SubCoord,
  SubMoveTo,
  SubScale,
  SubPageJump,
  SubTimer,
  SubRange,
  SubGrabs,
  SubAnimeTimes,
  SubRotateAt,
  kSubPanelCount
};

// The program-wide tables.
class TPropTables {
public:
  TPropTables();
  TPropTables(const TPropTables &) = delete;
  TPropTables &operator=(const TPropTables &) = delete;

  const TInputInfo &Kind(TKindNo aNo) const { return FKinds[aNo]; }
  const TSubPanel &Sub(TSubPanelNo aNo) const { return FSubs[aNo]; }
  // The index of a kind record of these tables; -1 for any other record.
  int KindIndex(const TInputInfo *aKind) const;

private:
  std::array<TInputInfo, kKindCount> FKinds;
  std::array<TSubPanel, kSubPanelCount> FSubs;
};

// The tables, made on first use.
const TPropTables &PropTables();

// A number field's range: the field's Val2..Val1 when either is non-zero,
// else the kind's Default2..Default1.
struct TNumRange {
  int32_t Min = 0;
  int32_t Max = 0;
};
TNumRange NumRange(const TPropInfo &aInfo);

} // namespace lumora
