/*
 * Animates a target object by moving it, turning it or letting it wait, driven by a timer. A
 * sprite picks its target from its pool on Open; ActExec then has the process record the start
 * with Prepare and set up a timer with StartMove or StartHalt. During a move, ticks run through
 * TimerProc and Frame, which show passing positions worked out from the recorded start. When the
 * count runs out, CountProc puts the target back and carries out the act once in full, so the
 * frames never decide the final place. Close only raises a stop flag, which the next tick obeys.
 */
#include "programs/ActSprite.h"

#include <algorithm>
#include <cmath>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/CoreContext.h"
#include "core/model/Interfaces.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"
#include "programs/ActBlock.h"
#include "programs/ActCollision.h"
#include "programs/ProgramContext.h"

namespace lumora {

namespace {

// A frame moves only by more than this many pixels on an axis.
constexpr double kMinStep = 1.0;
// ... and turns only by more than this part of a turn.
constexpr double kMinTurn = 0.001;
constexpr double kTwoPi = 2 * 3.14159265358979323846;
// A collision with a stopping sprite puts the mover back within this
// distance of its start.
constexpr double kBackDistance = 9;
// The sprite's label is not made smaller than this many pixels.
constexpr int kMinLabelHeight = 6;

// Null for a null action or one of another kind; callers treat that as having no work to do.
TActWork *WorkOf(TCommonObj *aAction) {
  return dynamic_cast<TActWork *>(aAction);
}

} // namespace

// ---- TActSprite ----

TObjInfo TActSprite::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 8000;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAtLine, otAction};
  info.ActType = {awAction};
  info.Caption = QStringLiteral("スプライト");
  info.Hint = QStringLiteral("移動/回転のアニメーション");
  info.FilePath = QStringLiteral("func_anima.jpg");
  return info;
}

TObjParam TActSprite::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 10;
  param.Priority = 30;
  param.Width = 1;
  param.LineColor = 0;
  param.FaceColor = clNone;
  param.Grabs = 0;
  return param;
}

TActSprite::TActSprite() : TMultiLinkAction(DefaultParam()) {
  // A negative Value means that no point of the target is chosen, so Center and RefIndex fall back
  // to its centre.
  ActParam.Value = -1;
}

TActSprite::~TActSprite() {
  if (TActBlockList *registry = LiveBlockRegistry(FMadeIn)) registry->RemoveInfo(this);
  // The executor owns the process, whose destructor stops the timer; it goes before the link and
  // the maker so that no tick reaches a half-destroyed sprite.
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TActSprite::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TSpriteLink>(this, nullptr);
  // In other modes no TActSpriteEx is made here, so Proc() can be null and its callers have to
  // test for it.
  if (aMode == smExec) FEx = std::make_unique<TActSpriteEx>(this);
}

void TActSprite::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  TMultiLinkAction::DrawObj(aCanvas, aPolygon);
  const TRealPoint c = BCenter();
  const QString label = QStringLiteral("Sprite");
  const int x = RoundReal(c.rx - 14);
  // The label ends inside the icon's frame: a canvas font too wide for it
  // is made smaller while the label is drawn.
  const int room = IconRect(c).Right - 1 - x;
  const int savedHeight = aCanvas.Font().Height();
  // Goes down one pixel at a time, from -12 to -11 and so on, until the label fits or the lower
  // limit is reached; the old height and brush style are put back below, as the canvas is shared.
  for (int height = std::abs(savedHeight);
       height > kMinLabelHeight && room > 0 && aCanvas.TextWidth(label) > room;)
    aCanvas.Font().SetHeight(-(--height));
  const TBrushStyle style = aCanvas.Brush().Style();
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.TextOut(x, RoundReal(c.ry - 7), label);
  aCanvas.Brush().SetStyle(style);
  aCanvas.Font().SetHeight(savedHeight);
}

void TActSprite::Open(int aPNo) {
  TMultiLinkAction::Open(aPNo);
  // Taking a target also clears the stop flag that an earlier Close may have left set.
  if (TActProc *proc = Proc()) proc->TakeTarget();
}

void TActSprite::Close() {
  // The timer is not stopped here: its next tick sees the flag, restores the work and ends the
  // motion.
  if (TActProc *proc = Proc()) proc->FStopSW = true;
  TMultiLinkAction::Close();
}

void TActSprite::LoadOption(TMetaStream &aStream) {
  ReadActParam(aStream);
  if (aStream.Remaining() >= 12) TMultiLinkAction::LoadOption(aStream);
  // If nothing is left after the base options, the work space and the rebound ratio keep their
  // present values.
  if (aStream.Remaining() >= 4) {
    int32_t l = 0, t = 0, r = 0, b = 0;
    aStream.ReadBuffer(l);
    aStream.ReadBuffer(t);
    aStream.ReadBuffer(r);
    aStream.ReadBuffer(b);
    FWorkSpace = {l, t, r, b};
    aStream.ReadBuffer(FReboundRatio);
  }
}

void TActSprite::SaveOption(TMetaStream &aStream) {
  WriteActParam(aStream);
  TMultiLinkAction::SaveOption(aStream);
  aStream.WriteBuffer(FWorkSpace.Left);
  aStream.WriteBuffer(FWorkSpace.Top);
  aStream.WriteBuffer(FWorkSpace.Right);
  aStream.WriteBuffer(FWorkSpace.Bottom);
  aStream.WriteBuffer(FReboundRatio);
}

bool TActSprite::ICan(TActKind aTask) {
  if (aTask == atShow || aTask == atAction) return true;
  // Any other ability depends on the object that links to this sprite, whichever aTask is asked
  // for: it must not be a TActBlock and must itself be capable of atAction.
  return FLinkObjFrom && !dynamic_cast<TActBlock *>(FLinkObjFrom) && FLinkObjFrom->ICan(atAction);
}

TCommonObj *TActSprite::LinkObjFrom(TCommonObj *aObj, int, int) {
  FLinkObjFrom = aObj;
  return this;
}

void TActSprite::UpdateLink(TCommonObj *aCompo) {
  if (TActBlockList *registry = FoundBlockRegistryOf(*this)) {
    // The sprite registers itself first, so the registry's own update already includes it.
    registry->AddAct(this);
    registry->UpdateLink();
  }
  TMultiLinkAction::UpdateLink(aCompo);
}

void TActSprite::SetLinkedId(int64_t aId) {
  TMultiLinkAction::SetLinkedId(aId);
  // If the id leads to no object, the earlier text stays.
  if (TCommonObj *linked = GetLinkedObj()) Param.Text = linked->Name;
}

TActProc *TActSprite::Proc() const {
  auto *ex = dynamic_cast<TActSpriteEx *>(Ex());
  return ex ? ex->Proc() : nullptr;
}

bool TActSprite::Running() const {
  TActProc *proc = Proc();
  return proc && proc->FRunning;
}

void TActSprite::SetRunning(bool aValue) {
  if (TActProc *proc = Proc()) proc->FRunning = aValue;
}

// Without a target in the process, the last drawable of the pool is taken, the same choice
// TakeTarget makes.
TCommonObj *TActSprite::Target() const {
  if (TActProc *proc = Proc(); proc && proc->TargetObj()) return proc->TargetObj();
  TCommonObj *target = nullptr;
  if (Pool())
    for (TCommonObj *obj : *Pool())
      if (dynamic_cast<TDrawObj *>(obj)) target = obj;
  return target;
}

TRealPoint TActSprite::Center() const {
  TCommonObj *target = Target();
  if (!target) return {};
  const std::vector<TRealPoint> &points = target->Polygon();
  // The centre is refreshed before it is read, since the points may have changed since. A Value
  // past the end means point 0, as in RefIndex: Value 5 on a target of four points gives the
  // first.
  if (ActParam.Value < 0 || points.empty()) {
    if (target->Maker()) target->Maker()->SetCenter();
    return target->RCenter();
  }
  return size_t(ActParam.Value) < points.size() ? points[size_t(ActParam.Value)] : points[0];
}

// The smallest x and the smallest y are found separately, so the result is the corner of the
// surrounding box and need not be a point of the target: (10, 40) and (30, 20) give (10, 20).
TRealPoint TActSprite::Position() const {
  TCommonObj *target = Target();
  if (!target || target->Polygon().empty()) return {};
  double l = 1e300, t = 1e300;
  for (const TRealPoint &p : target->Polygon()) {
    l = std::min(l, p.rx);
    t = std::min(t, p.ry);
  }
  return {l, t};
}

// ---- TSpriteLink ----

bool TSpriteLink::CanLink(TCommonObj *aObj) {
  if (!aObj || dynamic_cast<IFActProg *>(aObj)) return false;
  return aObj->ICan(atAction) || aObj->ICan(atShow);
}

// Linking an object that is already linked removes it, so the same gesture switches the link on
// and off.
bool TSpriteLink::DoLink(TCommonObj *aObj) {
  if (!CanLink(aObj)) return false;
  if (IsLinked(aObj)) {
    RemoveLink(aObj);
    return true;
  }
  bool showable = false;
  if (TAbObjPool *pool = GetPartners())
    for (TCommonObj *obj : *pool)
      if (obj && obj->ICan(atShow)) showable = true;
  // An object capable of atAction may always join; one that can only be shown is refused once some
  // partner is showable.
  if (aObj->ICan(atAction) || !showable) {
    AddLink(aObj);
    return true;
  }
  return false;
}

// ---- TActProc ----

TActProc::TActProc(TCommonObj *aSelf) : FSelf(aSelf) {}

TActProc::~TActProc() {
  // KillTimer leaves the terminate event set, so it is cleared here to keep the block from being
  // told of an end while the process is being destroyed.
  if (FTimer) FTimer->SetOnTerminate(nullptr);
  KillTimer();
}

// There is no break, so the last drawable in the pool wins; a pool without one leaves the former
// target and its state alone.
void TActProc::TakeTarget() {
  TAbObjectPool *pool = FSelf->Pool();
  if (!pool) return;
  for (TCommonObj *obj : *pool) {
    if (!dynamic_cast<TDrawObj *>(obj)) continue;
    FTargetObj = obj;
    FActItemEx = TActItemEx::CreateItem(obj);
    FMovePos = {};
    FBeforAngle = 0;
    FStopSW = false;
  }
}

TActCommands *TActProc::Commands() const {
  TActWork *work = WorkOf(FAction);
  return work ? &work->ActCommand() : nullptr;
}

// -1 stands for the target's centre; any other result is used as an index into its points.
int TActProc::RefIndex() const {
  auto *sprite = dynamic_cast<TActionObj *>(FSelf);
  if (!sprite || !FTargetObj || sprite->ActParam.Value < 0) return -1;
  // A point beyond the target's points is taken as point 0.
  const int value = sprite->ActParam.Value;
  return size_t(value) < FTargetObj->Polygon().size() ? value : 0;
}

// Has to run before StartMove or StartHalt: each frame and the final act start from the FOrgPos
// taken here. The work space is scaled to the zoom, so an edge at 400 lies at 600 with zoom 1.5. A
// null aAction keeps the earlier one.
void TActProc::Prepare(TCommonObj *aAction) {
  if (!FTargetObj) return;
  FBeforAngle = 0;
  if (aAction) FAction = aAction;
  FOrgPos = FTargetObj->Polygon();
  const double zoom = ZoomOf(*FSelf);
  const TRect space = static_cast<TActSprite *>(FSelf)->WorkSpace();
  FSpace = {space.Left * zoom, space.Top * zoom, space.Right * zoom, space.Bottom * zoom};
  MakeTrace();
}

// Made once there is a target and then reused by later motions; null without a target.
TActTrace *TActProc::MakeTrace() {
  if (!FActTrace && FTargetObj) FActTrace = std::make_unique<TActTrace>(FSelf, FTargetObj);
  return FActTrace.get();
}

// A move in a parallel block gets no terminate event, so the block does not wait for it; a halt
// passes false and gets the event even there.
TActTimer::TTerminateEvent TActProc::BlockEnd(bool aMove) const {
  TActWork *work = WorkOf(FAction);
  if (!work || (aMove && work->FParable)) return nullptr;
  auto *block = dynamic_cast<TCustomActBlock *>(work->GetActBlock());
  auto *exe = block ? dynamic_cast<TActBlockExe *>(block->Ex()) : nullptr;
  return exe ? exe->TerminateEvent() : nullptr;
}

void TActProc::CreateTimer() {
  TCommonObj *workSprite = nullptr;
  if (TActWork *work = WorkOf(FAction))
    if (TActWorkExec *exec = work->WorkExec()) workSprite = exec->ActSprite();
  FTimer = TActTimer::Create(FSelf, workSprite, 0, 0);
  // The handlers hold a plain pointer to this process, so they must be cleared with KillTimer
  // before it goes away.
  FTimer->SetEvent([this](TAmmTimer *aSender) { TimerProc(aSender); },
                   [this](TAmmTimer *aSender, bool &aContinue) { CountProc(aSender, aContinue); },
                   BlockEnd(true));
}

bool TActProc::StartMove() {
  TActCommands *commands = Commands();
  if (!commands || !FTargetObj) return false;
  // Both times are worked out before anything is changed, so a refused motion leaves a timer that
  // is already running untouched.
  const double angle = static_cast<TDrawObj *>(FTargetObj)->GetObjAngle();
  double moveTime = 0, turnTime = 0;
  const TRealPoint vector = commands->ActMove(angle, moveTime);
  const double turn = commands->ActRotate(turnTime);
  // A speed of 0 gives a motion without end: it is refused.
  if (!std::isfinite(moveTime) || !std::isfinite(turnTime)) return false;
  FHalt = false;
  FMoving = false;
  KillTimer();
  CreateTimer();
  const double zoom = ZoomOf(*FSelf);
  FMovePos = {vector.rx * zoom, vector.ry * zoom};
  FMoveAngle = turn;
  // Move and turn share one timer, so the longer time sets the pace for both. With an interval of
  // 40, a time of 1000 gives 25 ticks and a rate of 0.04; a time of zero still gets 3 ticks.
  const double time = std::fabs(moveTime) > std::fabs(turnTime) ? moveTime : turnTime;
  double ticks = std::fabs(time) / FTimer->Interval();
  if (!(ticks > 0)) ticks = 3;
  FTimer->SetStopCount(int32_t(std::lround(ticks)));
  FAnimRate = 1 / ticks;
  if (FActItemEx) {
    // The collision search gets the item's direction and speed from here, so they are filled in
    // before the first tick.
    FActItemEx->ActVector.FDirection = FMovePos;
    FActItemEx->ActVector.FVelocity =
        commands->Command.Contains(coMove_frSpeed) ? commands->frSpeed : commands->xySpeed;
  }
  if (FActTrace) FActTrace->AddTracePoint();
  FTimer->Start();
  return true;
}

void TActProc::StartHalt() {
  // Tells CountProc that nothing is to be carried out when this timer runs out.
  FHalt = true;
  FMoving = false;
  TActCommands *commands = Commands();
  if (!commands) return;
  KillTimer();
  FMovePos = {};
  FMoveAngle = 0;
  FAnimRate = 0;
  TCommonObj *workSprite = nullptr;
  if (TActWork *work = WorkOf(FAction))
    if (TActWorkExec *exec = work->WorkExec()) workSprite = exec->ActSprite();
  FTimer = TActTimer::Create(FSelf, workSprite, 0, kHaltInterval);
  double ticks = std::fabs(commands->HaltTime * 1000) / kHaltInterval;
  if (!(ticks > 0)) ticks = 1;
  // At least one tick, so that even a halt of zero ends through the timer; the cap of 2e9 keeps
  // the count within an Int32.
  FTimer->SetStopCount(int32_t(std::lround(std::min(ticks, 2e9))));
  FTimer->SetEvent([this](TAmmTimer *aSender) { HaltTimerProc(aSender); },
                   [this](TAmmTimer *aSender, bool &aContinue) { CountProc(aSender, aContinue); },
                   BlockEnd(false));
  FTimer->Start();
}

void TActProc::KillTimer() {
  if (!FTimer) return;
  TActTimer *timer = FTimer;
  // FTimer is cleared and the handlers are removed before Stop, so a call that comes back during
  // the stop finds no timer to use. The terminate event stays, and a caller that wants a silent
  // end must clear it first.
  FTimer = nullptr;
  timer->SetOnTimer(nullptr);
  timer->SetOnCount(nullptr);
  timer->Stop(true);
}

void TActProc::KeepInWorkSpace(std::vector<TRealPoint> &aPoints) {
  // Starting from the edges of the space makes each difference zero unless a point lies outside.
  // With a right edge at 400 and points from 390 to 420, dr is 20 and the points move to 370 to
  // 400. If both sides stick out, the larger overhang decides the shift, and less than one pixel
  // in total is ignored.
  double minX = FSpace.rLeft, minY = FSpace.rTop, maxX = FSpace.rRight, maxY = FSpace.rBottom;
  for (const TRealPoint &p : aPoints) {
    minX = std::min(minX, p.rx);
    minY = std::min(minY, p.ry);
    maxX = std::max(maxX, p.rx);
    maxY = std::max(maxY, p.ry);
  }
  const double dl = minX - FSpace.rLeft, dt = minY - FSpace.rTop;
  const double dr = maxX - FSpace.rRight, db = maxY - FSpace.rBottom;
  if (-dl - dt + dr + db < 1) return;
  const TRealPoint shift{dr >= std::fabs(dl) ? dr : dl, db >= std::fabs(dt) ? db : dt};
  for (TRealPoint &p : aPoints)
    p = SubRealPoint(p, shift);
}

// The centre is worked out from the new points and has to be set before the object is remade. A
// target without IRepresent, or none at all, is left alone.
void TActProc::TargetTakes(const std::vector<TRealPoint> &aPoints) {
  IRepresent *rep = dynamic_cast<IRepresent *>(FTargetObj);
  if (!rep) return;
  rep->SetPolygon(aPoints);
  if (FTargetObj->Maker()) FTargetObj->Maker()->SetCenter();
  FTargetObj->ReMake();
}

// Called after each change of the points, because TurnStep rotates about RCenter and would
// otherwise use the old place.
void TActProc::TargetSetCenter() {
  if (!FTargetObj) return;
  const int index = RefIndex();
  if (auto *maker = dynamic_cast<TMakeObj *>(FTargetObj->Maker())) {
    maker->SetCenterVal(index);
    maker->SetCenter();
  }
  if (index >= 0) FTargetObj->SetRCenter(FTargetObj->Polygon()[size_t(index)]);
}

void TActProc::MoveStep(TActCommands &aCommands, double aProgress) {
  if (!aCommands.HasMove() || FOrgPos.empty()) return;
  TRealPoint d = FMovePos;
  // For these commands FMovePos is a destination and not a distance: from (100, 50) to (300, 50)
  // the full way is (200, 0), and a quarter of it (50, 0).
  if (aCommands.Command.Contains(coMove_absxy) || aCommands.Command.Contains(coSwap))
    d = SubRealPoint(FMovePos, FOrgPos[0]);
  d = {d.rx * aProgress, d.ry * aProgress};
  if (std::fabs(d.rx) <= kMinStep && std::fabs(d.ry) <= kMinStep) return;
  // Always starts from the recorded points, so rounding and work space shifts of earlier frames do
  // not add up.
  std::vector<TRealPoint> points = FOrgPos;
  for (TRealPoint &p : points)
    p = AddRealPoint(p, d);
  KeepInWorkSpace(points);
  TargetTakes(points);
  TargetSetCenter();
}

void TActProc::TurnStep(TActCommands &aCommands, double aProgress) {
  if (!aCommands.Command.Contains(coRotate)) return;
  const double a = FMoveAngle * aProgress;
  const double delta = a - FBeforAngle;
  // FBeforAngle moves on only when a turn is made, so small turns are saved up: at 0.2 degrees a
  // frame the first is skipped and the second turns by 0.4, above the limit of 0.36.
  if (std::fabs(delta / kTwoPi) <= kMinTurn) return;
  FBeforAngle = a;
  std::vector<TRealPoint> points = FTargetObj->Polygon();
  RotateRealPoints(points, FTargetObj->RCenter(), delta);
  TargetTakes(points);
  TargetSetCenter();
}

void TActProc::CheckCollision() {
  auto *sprite = static_cast<TActSprite *>(FSelf);
  // A negative ratio switches collisions off for this sprite, and count 0 is skipped because the
  // target has not left its start yet.
  if (sprite->ReboundRatio() < 0 || !FTimer || FTimer->Count() == 0 || !FActItemEx) return;
  TCoreContext *context = FSelf->Context();
  TActAdsorb *snapper = context ? ActAdsorb(*context) : nullptr;
  TActItemEx *found = snapper ? snapper->CollisionObj(*FActItemEx) : nullptr;
  if (!found) {
    FCollisionObj = nullptr;
    return;
  }
  // The first object hit is kept until a frame finds none, so Collision gets the same partner
  // while the contact lasts.
  if (!FCollisionObj) FCollisionObj = found;
  if (auto *ex = dynamic_cast<TActSpriteEx *>(FSelf->Ex()))
    ex->Collision(true, FCollisionObj->Self());
}

void TActProc::Frame() {
  TActCommands *commands = Commands();
  if (!commands || !FTimer) return;
  const double p = FTimer->Count() * FAnimRate;
  // The tick count is rounded but the rate is not, so the last frame may go slightly past 1: with
  // 25.6 ticks the 26th gives 1.016, which is let through, while a 27th at 1.055 is not.
  if (!(p <= 1 || p - (1 + FAnimRate) <= 0.0001)) return;
  MoveStep(*commands, p);
  TurnStep(*commands, p);
  // Brings the item's rectangle up to the new place before the collision search uses it.
  if (FActItemEx) FActItemEx->UpdateRect();
  CheckCollision();
  // A collision may have ended the motion.
  if (!FTargetObj) return;
  FTargetObj->ReMake();
  if (FActTrace) {
    FActTrace->AddTracePoint();
    FActTrace->UpDate();
  }
}

void TActProc::TimerProc(TAmmTimer *) {
  if (FStopSW) {
    // Cleared before the timer is stopped, so that a motion cut short does not count as a finished
    // step for the block.
    if (FTimer) FTimer->SetOnTerminate(nullptr);
    RestoreWork();
    KillTimer();
    FStopSW = false;
    return;
  }
  // Keeps a tick that arrives while a frame is still being worked on from starting a second one.
  if (FMoving || !FTargetObj) return;
  FMoving = true;
  // Runs on each way out, an exception included; otherwise FMoving would stay set and block all
  // later frames. The call before the frame repaints the old place, this one the new.
  struct TFrameEnd {
    TActProc *proc;
    ~TFrameEnd() {
      if (proc->FTargetObj && proc->FTargetObj->Maker())
        proc->FTargetObj->Maker()->Invalidate(false);
      proc->FMoving = false;
    }
  } frameEnd{this};
  if (FTargetObj->Maker()) FTargetObj->Maker()->Invalidate(false);
  FTargetObj->ReMakeFrontObj(nullptr, nullptr);
  try {
    Frame();
  } catch (const std::exception &) {
    // A frame that fails leaves the target where the last one put it.
  }
}

// Nothing moves during a halt, so a tick only has to look for the stop flag.
void TActProc::HaltTimerProc(TAmmTimer *) {
  if (!FStopSW) return;
  if (FTimer) FTimer->SetOnTerminate(nullptr);
  RestoreWork();
  KillTimer();
  FStopSW = false;
}

void TActProc::RestoreWork() {
  if (TActWork *work = WorkOf(FAction))
    if (TActWorkExec *exec = work->WorkExec()) exec->RestoreCommands();
}

void TActProc::CountProc(TAmmTimer *, bool &aContinue) {
  if (aContinue) return;
  const bool parallelMove = !FHalt && WorkOf(FAction) && WorkOf(FAction)->FParable;
  KillTimer();
  if (FHalt) {
    FHalt = false;
    return;
  }
  TActWork *work = WorkOf(FAction);
  TActCommands *commands = Commands();
  if (!FTargetObj || !work || !commands) return;
  FTargetObj->ReMakeFrontObj(nullptr, nullptr);
  if (FTargetObj->Maker()) FTargetObj->Maker()->Invalidate(false);
  // The frames were only a preview: the target returns to its start and DoAct makes the whole
  // change at once, which leaves out skipped steps and rounding.
  TargetTakes(FOrgPos);
  TargetSetCenter();
  const double zoom = ZoomOf(*FSelf);
  work->ActParam = commands->ComTypeToActParam(work->ActParam);
  // Undoes the scaling done in StartMove, since the work holds unscaled positions: 300 became 450
  // at zoom 1.5 and is 300 again here.
  work->ActParam.MovePos = {FMovePos.rx / zoom, FMovePos.ry / zoom};
  work->ActParam.Angle = FMoveAngle;
  if (auto *exe = dynamic_cast<TDrawExe *>(FTargetObj->Ex())) exe->DoAct(work);
  // DoAct is not given the work space, so its limits are applied to the result once more.
  std::vector<TRealPoint> points = FTargetObj->Polygon();
  KeepInWorkSpace(points);
  TargetTakes(points);
  TargetSetCenter();
  if (FTargetObj->Maker()) FTargetObj->Maker()->Invalidate(false);
  // A parallel block starts no next block, so its commands go back here.
  if (parallelMove) RestoreWork();
}

// ---- TActSpriteEx ----

TActSpriteEx::TActSpriteEx(TCommonObj *aSelf)
    : TActEx(aSelf), FActProc(std::make_unique<TActProc>(aSelf)) {}

TActSpriteEx::TActSpriteEx(TCommonObj *aSelf, std::unique_ptr<TActProc> aProc)
    : TActEx(aSelf), FActProc(std::move(aProc)) {}

TActSpriteEx::~TActSpriteEx() = default;

double TActSpriteEx::CrrAngle() const {
  auto *target = dynamic_cast<TDrawObj *>(FActProc->TargetObj());
  return target ? target->GetObjAngle() : 0;
}

bool TActSpriteEx::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  if (aCircuit && std::find(aCircuit->begin(), aCircuit->end(), FSelf) != aCircuit->end())
    return false;
  auto *action = dynamic_cast<TActionObj *>(aAction);
  TCommonObj *target = FActProc->TargetObj();
  if (action && target) {
    IRepresent *rep = dynamic_cast<IRepresent *>(target);
    if (rep && !target->Polygon().empty()) {
      const double zoom = ZoomOf(*FSelf);
      const TRealPoint to{action->ActParam.MovePos.rx * zoom, action->ActParam.MovePos.ry * zoom};
      // Shifts all points so that the first one lands on the scaled MovePos: with zoom 2, MovePos
      // (50, 20) and first point (80, 40) the shift is (20, 0). This is a jump, with no timer.
      const TRealPoint d = SubRealPoint(to, target->Polygon().front());
      std::vector<TRealPoint> points = target->Polygon();
      for (TRealPoint &p : points)
        p = AddRealPoint(p, d);
      if (target->Maker()) target->Maker()->Invalidate(false);
      FActProc->TargetTakes(points);
      if (target->Maker()) target->Maker()->Invalidate(false);
    }
    return true;
  }
  if (!aCircuit) aCircuit = std::make_unique<TObjList>();
  aCircuit->push_back(FSelf);
  return true;
}

bool TActSpriteEx::ActExec(TCommonObj *aAction) {
  try {
    FActProc->Prepare(aAction);
    TActCommands *commands = FActProc->Commands();
    // An action without commands counts as done; a halt is tested first and wins over any move in
    // the same commands.
    if (!commands) return true;
    if (commands->Command.Contains(coHalt)) {
      FActProc->StartHalt();
      return true;
    }
    return FActProc->StartMove();
  } catch (const std::exception &) {
    return false;
  }
}

void TActSpriteEx::ActTimerStop() {
  FActProc->RestoreWork();
  // The block's end event is removed before KillTimer, so stopping here does not set off the next
  // step.
  if (FActProc->Timer()) FActProc->Timer()->SetOnTerminate(nullptr);
  FActProc->KillTimer();
  FActProc->FRunning = false;
}

bool TActSpriteEx::Collision(bool aHalt, TCommonObj *aObj) {
  TCommonObj *target = FActProc->TargetObj();
  // Gathered into a list of its own first, since running an action may change the pool being
  // walked.
  std::vector<TCommonObj *> actions;
  if (FSelf->Pool())
    for (TCommonObj *obj : *FSelf->Pool())
      if (obj && obj != target && dynamic_cast<TActionObj *>(obj) && obj->Ex())
        actions.push_back(obj);
  for (TCommonObj *obj : actions)
    obj->Ex()->ExecRoot(TPoint{0, 0});
  if (!actions.empty()) aHalt = false;
  if (!aObj) return aHalt;
  TActBlockList *registry = FoundBlockRegistryOf(*FSelf);
  const TActInfo *info = registry ? registry->GetActSprite(aObj) : nullptr;
  auto *other = info ? dynamic_cast<TActSprite *>(info->ActObj()) : nullptr;
  if (!other) return aHalt;
  // The other sprite's ratio decides: negative lets the motion go on, above zero stops it and puts
  // the target back, and zero puts it back only near its start. After a way of (3, 4) the distance
  // is 5 and it returns; after (30, 40) it is 50 and it stays.
  const double r = other->ReboundRatio();
  if (r >= 0 && FActProc->Timer() && target) {
    const std::vector<TRealPoint> start = FActProc->OrgPos();
    ActTimerStop();
    bool back = r > 0;
    if (!back && !start.empty() && !target->Polygon().empty()) {
      const TRealPoint now = target->Polygon().front();
      back = std::hypot(now.rx - start[0].rx, now.ry - start[0].ry) <= kBackDistance;
    }
    if (back && !start.empty()) {
      FActProc->TargetTakes(start);
      FActProc->TargetSetCenter();
    }
  }
  if (auto *otherEx = dynamic_cast<TActSpriteEx *>(other->Ex()); otherEx && otherEx != this)
    aHalt = otherEx->Collision(aHalt, nullptr);
  FActProc->FHalt = false;
  return aHalt;
}

} // namespace lumora
