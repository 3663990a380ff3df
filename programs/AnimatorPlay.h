#pragma once
// The key-frame animation "アニメ編集" in presentation: the same record as
// the author's animator, played. A moving copy of the target travels from
// the target's state to the first key, then from key to key, on a 32 ms
// tick timer, drawn through the sprite layer. Points move linearly between
// the states, face and line colours per channel, the mover may turn about
// a moving centre, stamps flip their mirror and upside-down state half-way,
// and a trace recorder linked to the target follows the movement. At the
// end the last key's object stands on the page in the target's place.
//
// Frames of a plain target are computed from the timer's elapsed count, so
// a dropped tick costs no accuracy; a composite mover advances one share
// per processed tick.
//
// Ownership: the keys keep their wrapped objects; the mover and the end
// object are lent to the page while they stand on it (marked not to be
// saved with it) and taken back when they leave.
#include <memory>
#include <vector>

#include "core/drawable/DrawExe.h"
#include "core/model/CoreContext.h"
#include "programs/Animator.h"

namespace lumora {

class TAmmTimer;
class TAnimExec;
class TObjClassList;

class TAnimatex : public TAnimator {
  LUMORA_OBJECT(TAnimatex, TAnimator)
public:
  // Not on the palette (IndexNo -1), kind "アニメ編集", FormType
  // [otAction, otExec], abilities [awAnimate].
  static TObjInfo GetObjInfo();

  // The executor stops first, then the animator goes.
  ~TAnimatex() override;

  // The maker and, in presentation, the executor; no link object.
  void CreateMode(TSysMode aMode) override;
  // Shows itself ([atShow, atRotate]) and lets the executor take the
  // target.
  void Open(int aPNo) override;
  // A page closed during a run jumps to the end state.
  void Close() override;
  // The action record, then the Int64 target id: the author's layout.
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  using TAnimator::Paint;
  void Paint(TCanvas &) override {}
  void ReMake() override {}
  // The animation object cannot be hit.
  TCommonObj *Search(TRealPoint, TSearch) override { return nullptr; }
  // The key index of aObj's key, else the step when aObj is the mover,
  // else -1.
  int IndexOf(TCommonObj *aObj) override;
  using TAnimator::Move;
  // Only the offset accumulates.
  void Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) override;
  // As the author animator, then each key takes a new snapshot.
  void RotateInside(double aAngle, TRealPoint aCenter) override;
  const TObjEventClass *OwnEvent(TMouseEventHandler *, const TObjEventClass *) override {
    return nullptr;
  }

  // The index of the key being approached; -1 without an executor.
  int Step() const;
  // Angle * (sum of the times of keys 0..aId-1) / (sum of all); Angle
  // itself when the sum is 0 (and Angle is not).
  double AngleAt(int aId) const;
  // Angle per ms; Angle itself when the key times add up to 0.
  double PlayAngleRate() const;
  TAnimExec *Player() const;
  // The offset the object was dragged by since the drag began.
  TRealPoint Offset() const { return FOffset; }
  void ResetOffset() { FOffset = {0, 0}; }

protected:
  TAnimatex();
  bool AuthorKeys() const override { return false; }

private:
  TRealPoint FOffset;
};

class TAnimExec : public TDrawingExe {
public:
  // The tick interval in ms.
  static constexpr uint32_t kInterval = 32;

  explicit TAnimExec(TAnimatex *aAnimator);
  // Stops the timer; the page keeps what stands on it.
  ~TAnimExec() override;

  // No action: start. An action's ExeType while a timer exists: exAlt
  // toggles the pause, exShow resumes, exHide pauses; without a timer
  // anything but exHide starts. The circuit ends here (freed). True.
  bool Exec(TCircuit &aCircuit, TCommonObj *aAction) override;
  // A handler set here replaces the default end (the target's linked
  // object running).
  void SetOnEndEx(TExeEvent aValue) override { FOnEndEx = std::move(aValue); }
  bool ActRotate(const TActParam &) override { return false; }
  bool ActScale(double) override { return false; }
  bool ActMirror() override { return false; }
  bool ActTurnUpside() override { return false; }
  // A drag of the animation object (with the part that holds it) begins:
  // the offset counts from here.
  void StartDrag() override;
  // The drag ended: every key whose object has a drawing executor is read
  // again from its snapshot at the page zoom, moved by the offset and
  // snapshotted again, so that the keys follow the drag.
  void EndDrag() override;

  // The page opened: the target, its hidden copy and the trace recorder.
  void OpenTarget();
  // The page closes: a run jumps to its end state and lets the undo go.
  void CloseAnim();
  // One frame of a plain target for tick count n.
  void PolyFrame(uint32_t n);

  TAmmTimer *Timer() const { return FTimer; }
  int StepNo() const { return FStepNo; }
  // The object moving now (null when none).
  TCommonObj *Current() const { return FCurrent; }
  // The wrapped object of the key approached (after a run: the end object).
  TCommonObj *Target() const { return FTarget; }
  // The copy of the last key standing on the page after a run; null when
  // none (or the page has dropped it).
  TCommonObj *EndObj() const;
  // Whether the run holds the presentation undo's halt.
  bool HoldsHalt() const { return FHalted; }
  double AnimRate() const { return FAnimRate; }

private:
  class TTrace;

  void StartAnim();
  void TogglePause();
  void CreateTimer();
  void StopTimer();
  void StartStep(int aId);
  void StepEnd(bool &aContinue);
  void OnTick();
  void SetFrame(uint32_t n);
  void CompoFrame();
  void FinishAnim();
  void ShowEnd();
  void ReleaseHalt();
  // A hidden copy of aSource: the next mover.
  std::unique_ptr<TCommonObj> MakeMover(TCommonObj *aSource);
  TRealPoint RotateCenterOf(TCommonObj *aObj) const;
  // The page (or common page) that holds the animation object; the user
  // part on it when the animation is one of the part's objects.
  TCustomCompo *FindRoot() const;
  // Lends aObj to the root, just behind the target when of its priority.
  TCommonObj *ShowInRoot(std::unique_ptr<TCommonObj> aObj);
  // Takes the mover back from the root, hidden.
  std::unique_ptr<TCommonObj> TakeMover();
  // The end object of the last run leaves the page (the page may have
  // dropped it already: it is found by id).
  void RemoveEnd();
  // The mover leaves the page and its sprite goes.
  void DropMover();
  // A user part as the root draws what now stands in it (the mover, shown
  // through the sprite layer, is not on the part yet or any more).
  void RootChanged();

  std::unique_ptr<TTrace> FTracer;
  TCustomCompo *FRoot = nullptr;
  TAnimatex *FAnimEx;
  TCommonObj *FLinkedObj = nullptr;
  // The mover, owned here while it is off the page; on the page during a
  // step, marked not to be saved and protected by the undo halt.
  std::unique_ptr<TCommonObj> FMoverOwned;
  TCommonObj *FCurrent = nullptr;
  TCommonObj *FTarget = nullptr;
  // The copy of the last key standing on the page after a run (the
  // page's: an undo snapshot may drop it).
  int64_t FEndId = 0;
  double FOrgAngle = 0;
  double FAngleUnit = 0;
  double FAngleSum = 0;
  TColor FOrgFaceRGB = 0;
  TColor FOrgLineRGB = 0;
  double FAnimRate = 1;
  uint32_t FTicks = 1;
  TRealPoint FSaveCenter;
  TRealPoint FTargetCenter;
  bool FMoving = false;
  std::vector<TRealPoint> FOrgPos;
  std::vector<TRealPoint> FMoveLine;
  TAmmTimer *FTimer = nullptr;
  int FStepNo = 0;
  // One halt of the presentation undo per run, released once, and the
  // context whose undo stack holds it.
  bool FHalted = false;
  TKeptContext FHaltedIn;
};

// "from" + Round((to - from) * x) per channel; to == from unchanged (clNone
// included).
TColor MixColor(TColor aTo, TColor aFrom, double x);

void RegisterAnimatorPlayClasses(TObjClassList &aList);

} // namespace lumora
