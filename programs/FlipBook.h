#pragma once
// The flip-book "パラパラ": an action object linked to several page objects,
// the frames. In presentation it shows them one after another on a tick
// timer: each tick hides the frame shown last and shows the next one. It
// can repeat a number of rounds, run back and forth, stack every frame at
// the first frame's place, slide the frames in when a move action starts
// it, run frames that are actions or animations and wait for them, pause
// and resume on an alternate action, and show one frame by number.
//
// Settings: the interval in tenths of a second is TObjParam.ObjValue;
// "間隔優先" is etOrder and "固有値" answers need etOriginal in
// Param.ActType; overlap is exMove, repeat exExec in ActParam.ExeType; the
// repeat mode (1 repeat, -1 back and forth) is ActParam.Value and the
// rounds ActParam.Value2.
//
// Record options: the action block (Int32 56, the 56-byte action record
// with the text reference 0, the text), then Int32 n and the n Int64 frame
// ids in link order.
#include <memory>

#include "core/drawable/ActionObj.h"
#include "core/model/CoreContext.h"
#include "core/model/Link.h"
#include "presentation/GroupLink.h"

namespace lumora {

class TAmmTimer;
class TObjClassList;
class TPararaEx;

class TParara : public TMultiLinkAction {
  LUMORA_OBJECT(TParara, TMultiLinkAction)
public:
  static constexpr const char16_t *kKindName = u"パラパラ";
  static constexpr TKindPanels kPanels = TKindPanels::NamesOnly;
  // Tenths of a second per frame of a new flip-book.
  static constexpr int32_t kInterval = 10;
  // The version written by a new flip-book.
  static constexpr float kVersion = 2.2f;

  // Palette 1460 in "アクション", caption "パラパラ", FormType [otLink,
  // otAction], abilities [awAnimate].
  static TObjInfo GetObjInfo();
  // Layer 10, priority 30, [awAnimate, etOrder], width 1, black line, no
  // face, interval 10, repeat mode 1 with 1 round.
  static TObjParam DefaultParam();

  ~TParara() override;

  // The action maker and the frame link; in presentation the executor.
  void CreateMode(TSysMode aMode) override;
  using TMultiLinkAction::DrawObj;
  // The action icon (widened by a pixel each side) and "ﾊﾟﾗﾊﾟﾗ".
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  TRect IconRect(TRealPoint aPoint) override;
  // In presentation only the first frame stays shown (books of version
  // 2.2 and later).
  void Open(int aPNo) override;
  // A running flip-book finishes.
  void Close() override;
  bool ICan(TActKind aTask) override { return aTask == etOrder; }
  // "固有値" n (with etOriginal, in presentation): shows frame n at once.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値": the position in the sequence.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  // The frames come back in the order they were stored.
  void UpdateLink(TCommonObj *aCompo) override;
  float GetVersion() const override;

  // The frames in link order.
  TObjList Frames();
  int32_t Interval() const { return Param.ObjValue(); }
  TPararaEx *Player() const;

protected:
  TParara();
};

// The frames, in the order they were linked; never an object of an
// awCustom class nor the flip-book itself.
// The frames' link: the group's link gesture (a frame linked again is
// unlinked, frames kept in link order), for any object but the flip-book
// itself and user-part members.
class TPararaLink : public TGroupLink {
public:
  using TGroupLink::TGroupLink;
  bool CanLink(TCommonObj *aObj) override;
};

class TPararaEx : public TExe {
public:
  // What shows (or runs) one frame.
  class TOrder {
  public:
    explicit TOrder(TPararaEx &aOwner);
    virtual ~TOrder() = default;
    // Shows or runs FTarget; false when the run must wait (an action
    // frame with an end handler) or the frame cannot be shown.
    virtual bool Execute() = 0;
    virtual void Pause() {}
    virtual void Stop() {}
    TCommonObj *FTarget = nullptr;

  protected:
    TPararaEx &FOwner;
  };
  class TShowOrder;
  class TMoveOrder;
  class TActOrder;

  explicit TPararaEx(TParara *aSelf);
  ~TPararaEx() override;

  // Starts, pauses, resumes or restarts the flip-book.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // The chain ends here when there are no frames or the flip-book is in
  // the circuit already (the circuit is freed).
  bool IsCircuitEnd(TCircuit &aCircuit, TCommonObj *aAction) override;
  void SetOnEndEx(TExeEvent aValue) override { FOnEndEx = std::move(aValue); }
  // Shows frame aOrder (clamped to the frames) at once.
  void CustomOrder(int aOrder);
  // The run ends: the undo is released, the timer goes, the shown frame
  // stays.
  void Finish();

  TAmmTimer *Timer() const { return FTimer; }
  int32_t Order() const { return FOrder; }
  TCommonObj *ShowingObj() const { return FShowingObj; }
  void SetShowingObj(TCommonObj *aFrame) { FShowingObj = aFrame; }
  // The frame shown (or run) last; null when idle.
  TCommonObj *Current() const;
  TRealPoint Move() const { return FMove; }
  bool HoldsHalt() const { return FHalted; }
  // The slide step per 16 ms and the part of the frame one interval's
  // slide does not cover (while a slide order exists).
  TRealPoint SlideStep() const;
  // The 16 ms timer of a slide; null without one.
  TAmmTimer *SlideTimer() const;

private:
  void OnTick();
  void OnLastTick(bool &aContinue);
  void OnActionEnd();
  int NextIndex(int a);
  bool HasMore() const;
  // The frame the next order will show, the position left as it is.
  TCommonObj *PeekNext() const;
  TOrder *NextOrder(int a);
  void HideCurrent();
  bool Overlap() const;
  TParara *Book() const;

  TOrder *FExec = nullptr;
  std::unique_ptr<TOrder> FShowOrder;
  std::unique_ptr<TOrder> FActOrder;
  TCommonObj *FShowingObj = nullptr;
  int32_t FOrder = 0;
  int32_t FMaxOrder = 0;
  bool FReverse = false;
  bool F往復 = false;
  int32_t F回数 = 1;
  TAmmTimer *FTimer = nullptr;
  bool F間隔優先 = false;
  TRealPoint FMove;
  // One halt of the presentation undo per run, released once, and the
  // context whose undo stack holds it.
  bool FHalted = false;
  TKeptContext FHaltedIn;
  // End handlers set on action frames call back only while this lives.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Shows or hides a frame through its executor (an object without one
// changes its flag and atShow alike).
void ShowFrame(TCommonObj *aFrame, bool aShow);
// Whether a frame is run rather than shown: an action object or an
// object of a class with awAnimate.
bool IsActionFrame(TCommonObj *aFrame);

void RegisterFlipBookClasses(TObjClassList &aList);

} // namespace lumora
