#pragma once
// The sprite "スプライト": the page object through which block programs
// move other objects. It links to one showable target and any number of
// action objects; in presentation its animation process plays a work's
// command record on a tick timer, frame by frame: the target moves, turns
// or pauses, stays inside the sprite's work space, leaves a trace when
// asked and reacts to the targets of other sprites it runs into. When the
// motion ends the target is set to the exact end state and the timer's end
// event hands over to the block that started it.
//
// Stored options, after the action record and target ids of the
// multi-link action: Int32 left, top, right, bottom of the work space and
// the Double rebound ratio.
#include <memory>
#include <vector>

#include "core/book/ActBlockList.h"
#include "core/drawable/ActionObj.h"
#include "core/model/CoreContext.h"
#include "programs/ActTimer.h"

namespace lumora {

class TActCommands;
class TActItemEx;
class TActProc;
class TActTrace;
class TObjClassList;

class TActSprite : public TMultiLinkAction, public IFActProg {
  LUMORA_OBJECT(TActSprite, TMultiLinkAction)
public:
  static constexpr const char16_t *kKindName = u"スプライト";

  static TObjInfo GetObjInfo();
  // Layer 10, priority 30, a 1-pixel black pen, no face, no grabs.
  static TObjParam DefaultParam();

  ~TActSprite() override;

  // ---- TCommonObj ----
  // The action maker and the sprite link; in presentation the executor.
  void CreateMode(TSysMode aMode) override;
  using TMultiLinkAction::DrawObj;
  // The action icon with the text "Sprite".
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // In presentation the process takes its target.
  void Open(int aPNo) override;
  // The process stops at its next tick, without handing over.
  void Close() override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  bool ICan(TActKind aTask) override;
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  // Registers the sprite, then resolves its targets.
  void UpdateLink(TCommonObj *aCompo) override;
  // Param.Text := the linked object's name when there is one.
  void SetLinkedId(int64_t aId) override;

  // ---- IFActProg ----
  TActClass GetActClass() override { return acSprite; }
  TCommonObj *GetActBlock() override { return this; }
  TCommonObj *GetActWork() override { return nullptr; }
  TCommonObj *GetActSprite() override { return this; }
  void SetActSprite(TCommonObj *) override {}
  bool ActRunning() override { return Running(); }

  // ---- Properties ----
  // The process's running flag; False without a process.
  bool Running() const;
  void SetRunning(bool aValue);
  // The reference point: the target's rotation centre for a negative
  // ActParam.Value, else its polygon point Value (point 0 when Value is
  // beyond its points).
  TRealPoint Center() const;
  // The top-left of the target's bounds.
  TRealPoint Position() const;
  TRect WorkSpace() const { return FWorkSpace; }
  void SetWorkSpace(const TRect &aRect) { FWorkSpace = aRect; }
  double ReboundRatio() const { return FReboundRatio; }
  void SetReboundRatio(double aValue) { FReboundRatio = aValue; }
  // The showable target, or null.
  TCommonObj *Target() const;
  // The animation process; null outside presentation.
  TActProc *Proc() const;

protected:
  TActSprite();

  TCommonObj *FLinkObjFrom = nullptr;
  TRect FWorkSpace{0, 0, 960, 720};
  double FReboundRatio = 0;
};

// The sprite's link: one showable target and any number of action objects;
// never a program object or another sprite.
class TSpriteLink : public TMultiLink {
public:
  using TMultiLink::TMultiLink;
  bool CanLink(TCommonObj *aObj) override;
  // Unlinks a partner (True); else adds an action object, or a showable
  // object while the sprite has none; answers whether it was added.
  bool DoLink(TCommonObj *aObj) override;
};

// The animation process of one sprite.
class TActProc {
public:
  // Ticks of a pause, in ms.
  static constexpr uint32_t kHaltInterval = 50;

  explicit TActProc(TCommonObj *aSelf);
  // Kills the timer without its end event.
  virtual ~TActProc();
  TActProc(const TActProc &) = delete;
  TActProc &operator=(const TActProc &) = delete;

  // Takes the last drawable object of the sprite's pool as the target.
  void TakeTarget();
  // Readies a run of aAction's commands: start points, work space at the
  // zoom, the trace recorder.
  virtual void Prepare(TCommonObj *aAction);
  // A move and turn; False when its time is not a finite number.
  virtual bool StartMove();
  virtual void StartHalt();
  virtual void CreateTimer();
  virtual void KeepInWorkSpace(std::vector<TRealPoint> &aPoints);
  virtual void TimerProc(TAmmTimer *Sender);
  virtual void CountProc(TAmmTimer *Sender, bool &aContinue);
  virtual void HaltTimerProc(TAmmTimer *Sender);
  // Stops and forgets the timer; its end event stays as it is.
  void KillTimer();
  // The target's centre follows the reference point.
  void TargetSetCenter();
  // The target takes aPoints and is re-made.
  void TargetTakes(const std::vector<TRealPoint> &aPoints);
  // The commands of the work being played; null without one.
  TActCommands *Commands() const;

  TCommonObj *Self() const { return FSelf; }
  TCommonObj *Action() const { return FAction; }
  TCommonObj *TargetObj() const { return FTargetObj; }
  TActTimer *Timer() const { return FTimer; }
  TActTrace *ActTrace() const { return FActTrace.get(); }
  // The trace recorder, made on the first ask; null without a target.
  TActTrace *MakeTrace();
  TActItemEx *ActItem() const { return FActItemEx.get(); }
  const std::vector<TRealPoint> &OrgPos() const { return FOrgPos; }
  double AnimRate() const { return FAnimRate; }
  bool Halting() const { return FHalt; }
  TRealPoint MoveVector() const { return FMovePos; }

  double FMoveAngle = 0;
  double FBeforAngle = 0;
  TRealRect FSpace;
  TRealPoint FMovePos;
  bool FRunning = false;
  bool FMoving = false;
  bool FHalt = false;
  bool FStopSW = false;
  TActItemEx *FCollisionObj = nullptr;

protected:
  TCommonObj *FSelf;
  TCommonObj *FAction = nullptr;
  TCommonObj *FTargetObj = nullptr;
  std::vector<TRealPoint> FOrgPos;
  TActTimer *FTimer = nullptr;
  double FAnimRate = 0;

private:
  // The reference point's index into the target's points; -1 for the
  // rotation centre.
  int RefIndex() const;
  // The end event of the work's block, unless aParallel.
  TActTimer::TTerminateEvent BlockEnd(bool aMove) const;
  void Frame();
  void MoveStep(TActCommands &aCommands, double aProgress);
  void TurnStep(TActCommands &aCommands, double aProgress);
  void CheckCollision();
  void RestoreWork();

  std::unique_ptr<TActTrace> FActTrace;
  std::unique_ptr<TActItemEx> FActItemEx;

  friend class TActSpriteEx;
};

// The presentation executor of a sprite.
class TActSpriteEx : public TActEx {
public:
  explicit TActSpriteEx(TCommonObj *aSelf);
  ~TActSpriteEx() override;

  // False when the sprite is in the circuit already. An action object
  // given moves the target's first grab to its ActParam.MovePos; otherwise
  // the sprite joins the circuit. True.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // Plays aAction's commands: a pause for coHalt, else a move and turn.
  // False when a move or turn cannot run or anything fails.
  bool ActExec(TCommonObj *aAction) override;
  // The action objects of the sprite run; with aObj the sprite whose
  // target is aObj decides by its rebound ratio whether this motion stops.
  virtual bool Collision(bool aHalt, TCommonObj *aObj);
  // Stops the motion without starting the next block.
  void ActTimerStop();
  // The target's angle in degrees.
  double CrrAngle() const;

  TActProc *Proc() const { return FActProc.get(); }

protected:
  // An executor playing its motions through aProc (a process of a
  // sprite kind of its own).
  TActSpriteEx(TCommonObj *aSelf, std::unique_ptr<TActProc> aProc);

private:
  std::unique_ptr<TActProc> FActProc;
};

} // namespace lumora
