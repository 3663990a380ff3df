/*
 * Plays linked objects as the frames of a flip book, hiding one and then showing, sliding or
 * running the next on a timer. TParara holds the settings and the frame list; TPararaEx picks the
 * position with NextIndex and hands the frame to an order object that carries it out. Exec starts
 * a run with the first frame at once, OnTick and OnLastTick bring the following ones, and Finish
 * ends it. A run holds one halt of the presentation undo, released by Finish or the destructor.
 * The current frame must be hidden before NextOrder, because the orders are reused and their
 * target is overwritten.
 */
#include "programs/FlipBook.h"

#include <algorithm>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/drawable/ExecUndo.h"
#include "core/model/BaseWindow.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/Link.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "presentation/ExecContext.h"
#include "programs/ActTimer.h"
#include "programs/ProgramContext.h"
#include "shell/timer/AmmTimer.h"

namespace lumora {

namespace {

const QString kValueCommand = QStringLiteral("固有値");
// The one-shot delay before a shown frame's linked action runs.
constexpr uint32_t kActionDelay = 90;
// The period of a slide.
constexpr uint32_t kSlideInterval = 16;

bool InCircuit(const TObjList &aCircuit, const TCommonObj *aObj) {
  return std::find(aCircuit.begin(), aCircuit.end(), aObj) != aCircuit.end();
}

// Clears the caller's pointer and detaches both handlers before stopping, so a stop that calls
// back finds neither. A null timer is accepted, which lets Stop and the destructors both call
// this.
void EndTimer(TAmmTimer *&aTimer) {
  if (!aTimer) return;
  TAmmTimer *timer = std::exchange(aTimer, nullptr);
  timer->SetOnTimer(nullptr);
  timer->SetOnCount(nullptr);
  timer->Stop(true);
}

TRect FrameRect(TCommonObj *aFrame) {
  return aFrame->BoundsRect();
}

void Remake(TCommonObj *aFrame) {
  if (TCustomMaker *maker = aFrame->Maker()) maker->SetCenter();
  aFrame->ReMake();
}

} // namespace

// A frame with a drawing executor is switched through OnOff; for others the visible flag and the
// atShow ability change together, so that the two agree.
void ShowFrame(TCommonObj *aFrame, bool aShow) {
  if (!aFrame) return;
  if (auto *exe = dynamic_cast<TDrawExe *>(aFrame->Ex())) {
    exe->OnOff(aShow ? TExeType{exShow} : TExeType{exHide});
  } else {
    aFrame->SetVisible(aShow);
    if (aShow)
      aFrame->Param.ActType.Include(atShow);
    else
      aFrame->Param.ActType.Exclude(atShow);
  }
  if (aShow) {
    // A frame hidden since the page opened may have no picture yet.
    aFrame->ReMake();
    aFrame->ReMakeFrontObj(nullptr, nullptr);
  }
  // The page's picture follows, in page pixels.
  TCoreContext *context = aFrame->Context();
  // The 0.1 lifts the half of an odd width off the rounding tie: width 1 gives Round(0.6) + 2 = 3
  // pixels around the bounds, width 4 gives Round(2.1) + 2 = 4.
  if (TBaseWindow *base = context ? context->MakeInfo().Base : nullptr)
    base->Invalidate(InflateRect(aFrame->BoundsRect(), Round(aFrame->Param.Width / 2.0 + 0.1) + 2),
                     false);
}

// Such a frame is run instead of shown. Kinds with awAnimate count too, so a flip book can itself
// be a frame of another one.
bool IsActionFrame(TCommonObj *aFrame) {
  return dynamic_cast<TActionObj *>(aFrame) || aFrame->ObjInfo().ActType.Contains(awAnimate);
}

// ---- TParara ----

TObjInfo TParara::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1460;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otLink, otAction};
  info.ActType = {awAnimate};
  info.Caption = QStringLiteral("パラパラ");
  info.Hint = QStringLiteral("パラパラアニメを作成する");
  info.FilePath = QStringLiteral("Parara.bmp");
  return info;
}

TObjParam TParara::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 10;
  param.Priority = 30;
  param.Width = 1;
  param.Grabs = 1;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  param.ActType = {awAnimate, etOrder};
  param.SetObjValue(kInterval);
  return param;
}

TParara::TParara() : TMultiLinkAction(DefaultParam()) {
  // A negative Value means back and forth, so 1 plays one way. Value2 is the number of rounds and
  // counts only when ExeType contains exExec.
  ActParam.Value = 1;
  ActParam.SetValue2(1);
}

// The player goes first, while the book is whole, because it reaches its frames through the link.
TParara::~TParara() {
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TParara::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TPararaLink>(this, nullptr);
  if (aMode == smExec) FEx = std::make_unique<TPararaEx>(this);
}

TPararaEx *TParara::Player() const {
  return dynamic_cast<TPararaEx *>(FEx.get());
}

TRect TParara::IconRect(TRealPoint aPoint) {
  TRect r = TMultiLinkAction::IconRect(aPoint);
  return {r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1};
}

void TParara::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  TMultiLinkAction::DrawObj(aCanvas, aPolygon);
  const QString caption = QStringLiteral("ﾊﾟﾗﾊﾟﾗ");
  const TRealPoint c = BCenter();
  DrawFrameCaption(aCanvas, IconRect(c), RoundReal(c.ry - 5), caption);
}

TObjList TParara::Frames() {
  return PartnersBesides(FLink.get(), this);
}

void TParara::Open(int aPNo) {
  TMultiLinkAction::Open(aPNo);
  if (!Player()) return;
  const TObjList frames = Frames();
  // An unlinked book or a hidden first frame leaves the page as it was loaded.
  if (frames.empty() || !frames.front()->Visible()) return;
  frames.front()->Param.ActType.Include(atShow);
  // The frame shown on opening is the one a start hides.
  Player()->SetShowingObj(frames.front());
  // Frames of records older than kVersion keep their own atShow flags; a book without a stored
  // version counts as current.
  if (GetVersion() < kVersion) return;
  for (size_t i = 1; i < frames.size(); ++i)
    frames[i]->Param.ActType.Exclude(atShow);
}

void TParara::Close() {
  // A run still holding its timer is finished before the base class closes, so that the undo halt
  // and the slide's clips are released in time.
  if (TPararaEx *player = Player(); player && player->Timer()) player->Finish();
  TMultiLinkAction::Close();
}

bool TParara::Data(const QString &aCommand, const QVariantList &aArg) {
  TPararaEx *player = Player();
  if (!player) return false;
  if (aCommand != kValueCommand) return TMultiLinkAction::Data(aCommand, aArg);
  if (!Param.ActType.Contains(etOriginal)) return false;
  // The number is a frame index counted from 0. A missing argument becomes an empty QVariant, and
  // CustomOrder clamps what comes out of it.
  player->CustomOrder(VarRecToInt(aArg.size() > 1 ? aArg[1] : QVariant()));
  return true;
}

bool TParara::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != kValueCommand) return TMultiLinkAction::Value(aCommand, aArg);
  TPararaEx *player = Player();
  if (!player || !Param.ActType.Contains(etOriginal)) return false;
  aArg = {player->Order()};
  return true;
}

void TParara::LoadOption(TMetaStream &aStream) {
  // The action record precedes the base options, in the order SaveOption writes them; changing one
  // side alone would break stored books.
  ReadActParam(aStream);
  TMultiLinkAction::LoadOption(aStream);
}

void TParara::SaveOption(TMetaStream &aStream) {
  WriteActParam(aStream);
  TMultiLinkAction::SaveOption(aStream);
}

void TParara::UpdateLink(TCommonObj *aCompo) {
  // The position of a link is the position of its frame in the sequence, so the stored order has
  // to survive.
  UpdateLinkInStoredOrder(aCompo);
}

float TParara::GetVersion() const {
  return FVersion > 0 ? FVersion : kVersion;
}

// ---- TPararaLink ----

bool TPararaLink::CanLink(TCommonObj *aObj) {
  return aObj && aObj != FSelf && !aObj->ObjInfo().ActType.Contains(awCustom);
}

// ---- Orders ----

TPararaEx::TOrder::TOrder(TPararaEx &aOwner) : FOwner(aOwner) {}

// Shows its frame; a linked action of the frame runs 90 ms later, as if
// the frame had been clicked.
class TPararaEx::TShowOrder : public TOrder {
public:
  explicit TShowOrder(TPararaEx &aOwner, TCommonObj *aFirst) : TOrder(aOwner) {
    // The first frame's centre is taken once, at the start of the run. With Overlap on, Execute
    // brings the target there: a first centre of (100, 80) and a target at (130, 90) give a move
    // of (-30, -10).
    FTarget = aFirst;
    if (aFirst) FPoint = aFirst->BCenter();
  }
  ~TShowOrder() override { EndTimer(FActTimer); }
  bool Execute() override {
    if (!FTarget || !FTarget->ICan(atShow)) return false;
    if (FOwner.Overlap()) {
      FTarget->Move(SubRealPoint(FPoint, FTarget->BCenter()));
      Remake(FTarget);
    }
    ShowFrame(FTarget, true);
    RunLinkedAction();
    return true;
  }
  void Stop() override { EndTimer(FActTimer); }

protected:
  void RunLinkedAction() {
    TCommonObj *linked = FTarget->GetLinkedObj();
    if (!linked || !dynamic_cast<TActionObj *>(linked)) return;
    EndTimer(FActTimer);
    // The callback keeps its own frame, because NextOrder may have pointed FTarget at another one
    // by the time the delay is over.
    TCommonObj *frame = FTarget;
    FActTimer = TAmmTimer::Create(1, kActionDelay, ActTimerClock(frame));
    FActTimer->SetOnCount([this, frame](TAmmTimer *, bool &aContinue) {
      aContinue = false;
      EndTimer(FActTimer);
      if (TExe *exe = frame->Ex()) exe->ExecRoot({0, 0});
    });
    FActTimer->Start();
  }

  TRealPoint FPoint;
  TAmmTimer *FActTimer = nullptr;
};

// Slides the shown frame out of the first frame's area along the slide
// vector during one interval while the next frame slides in behind it.
class TPararaEx::TMoveOrder : public TShowOrder {
public:
  TMoveOrder(TPararaEx &aOwner, TCommonObj *aFirst) : TShowOrder(aOwner, aFirst) {
    const TRect r = FrameRect(aFirst);
    FRgn = {r.Left, r.Top, r.Right + 1, r.Bottom + 1};
    FSavePos = {double(r.Left), double(r.Top)};
    const double w = r.Right - r.Left;
    const double h = r.Bottom - r.Top;
    // s is the number of slide ticks in one interval. Interval 18 gives 1800 / 16 = 112.5; a frame
    // 225 pixels wide with a slide vector of (10, 0) then moves 225 / 112.5 = 2 pixels per tick.
    // The larger component of the vector covers the full side and the other its proportion.
    // NextOrder creates this order only when a component is positive, so m is not 0.
    const double s = double(aOwner.Book()->Interval()) * 100 / kSlideInterval;
    const TRealPoint v = aOwner.FMove;
    const double m = std::max(v.rx, v.ry);
    FOffset = {v.rx * (w / s) / m, (h / s) * v.ry / m};
    IniOffset = {w - s * FOffset.rx, h - s * FOffset.ry};
    FMoveTimer = TAmmTimer::Create(-1, kSlideInterval, ActTimerClock(aOwner.Book()));
    FMoveTimer->SetOnTimer([this](TAmmTimer *) { Slide(); });
    FMoveTimer->Start();
  }
  ~TMoveOrder() override {
    EndTimer(FMoveTimer);
    Unclip();
  }
  bool Execute() override {
    if (!FTarget || !FTarget->ICan(atShow)) return false;
    Clip(FTarget);
    PlaceAt(FTarget, FSavePos);
    ShowFrame(FTarget, true);
    // NextOrder has already stepped past FTarget, so this is the frame after it. It is clipped now
    // because Slide shows it on the next tick.
    FTarget2 = FOwner.PeekNext();
    Clip(FTarget2);
    RunLinkedAction();
    return true;
  }
  void Pause() override {
    if (FMoveTimer) FMoveTimer->Halt();
  }
  void Stop() override {
    TShowOrder::Stop();
    EndTimer(FMoveTimer);
    Unclip();
  }
  TAmmTimer *MoveTimer() const { return FMoveTimer; }
  TRealPoint Step() const { return FOffset; }
  TRect Region() const { return FRgn; }

private:
  // A sliding frame shows only inside the first frame's place.
  void Clip(TCommonObj *aFrame) {
    TCoreContext *core = FOwner.Book()->Context();
    TExecContext *context = core ? ExecContextIfAny(*core) : nullptr;
    if (!context || !aFrame) return;
    // The entry lives in the presentation context and outlasts this order, so the frame is noted
    // for Unclip; a clip left behind would go on cutting the frame off after the run.
    context->PaintClips[aFrame] = FRgn;
    FClipped.push_back(aFrame);
    FClippedIn = TKeptContext(core);
  }
  // It also runs as the order is freed, which may be after the context the
  // book was made in: the clips go only while that stands.
  void Unclip() {
    TCoreContext *core = FClippedIn.Get();
    if (TExecContext *context = core ? ExecContextIfAny(*core) : nullptr)
      for (const TCommonObj *frame : FClipped)
        context->PaintClips.erase(frame);
    FClipped.clear();
  }
  static void PlaceAt(TCommonObj *aFrame, TRealPoint aTopLeft) {
    const TRect r = FrameRect(aFrame);
    aFrame->Move(SubRealPoint(aTopLeft, {double(r.Left), double(r.Top)}));
    Remake(aFrame);
  }
  void Slide() {
    if (!FMoveTimer || FMoveTimer->IsHalt() || !FTarget || !FTarget->ICan(atShow)) return;
    // On the way back the frames slide in the opposite direction. NextIndex turns FReverse as it
    // delivers the last frame, so that frame already slides back.
    const double sign = FOwner.FReverse && FOwner.F往復 ? -1 : 1;
    const TRealPoint step{FOffset.rx * sign, FOffset.ry * sign};
    FTarget->Move(step);
    Remake(FTarget);
    if (FTarget2 && FTarget2 != FTarget) {
      // One interval's travel behind the shown frame.
      const TRect r = FrameRect(FTarget);
      const double s = double(FOwner.Book()->Interval()) * 100 / kSlideInterval;
      // The next frame trails by one interval's travel: with 2 pixels per tick and 112.5 ticks it
      // stands 225 pixels, one frame width, to the left of the shown one.
      PlaceAt(FTarget2, {r.Left - step.rx * s, r.Top - step.ry * s});
      ShowFrame(FTarget2, true);
    }
    FTarget->ReMakeFrontObj(nullptr, nullptr);
  }

  TAmmTimer *FMoveTimer = nullptr;
  std::vector<const TCommonObj *> FClipped;
  // The context whose presentation part holds the clips.
  TKeptContext FClippedIn;
  TCommonObj *FTarget2 = nullptr;
  TRealPoint FSavePos;
  TRealPoint FOffset;
  TRealPoint IniOffset;
  TRect FRgn;
};

// Runs its frame as if it had been clicked.
class TPararaEx::TActOrder : public TOrder {
public:
  using TOrder::TOrder;
  bool Execute() override {
    TExe *exe = FTarget ? FTarget->Ex() : nullptr;
    if (!exe) return true;
    exe->ExecRoot({0, 0});
    // False tells the caller to hold the timer, since an end handler is set and the action will
    // report when it is done. Without an executor or a handler the sequence goes on at the timer's
    // pace.
    return !exe->OnEndEx();
  }
  void Pause() override {}
};

// ---- TPararaEx ----

TPararaEx::TPararaEx(TParara *aSelf) : TExe(aSelf) {
  // The interval counts in units of 100 ms, so this fallback means 1800 ms per frame.
  if (aSelf->Param.ObjValue() <= 0) aSelf->Param.SetObjValue(18);
}

TPararaEx::~TPararaEx() {
  *FAlive = false;
  // The timer ends before the orders it drives are freed. End handlers left on the frames'
  // executors hold a share of FAlive and find it false after this.
  EndTimer(FTimer);
  FShowOrder.reset();
  FActOrder.reset();
  // A player may outlive the context its book was made in: the halt is
  // released only while that stands.
  if (FHalted)
    if (TCoreContext *context = FHaltedIn.Get())
      if (IExecUndo *undo = ExecUndo(*context)) undo->StopParara(euFlipBook);
}

TParara *TPararaEx::Book() const {
  return static_cast<TParara *>(FSelf);
}

bool TPararaEx::Overlap() const {
  return Book()->ActParam.ExeType.Contains(exMove);
}

TCommonObj *TPararaEx::Current() const {
  return FExec ? FExec->FTarget : nullptr;
}

TRealPoint TPararaEx::SlideStep() const {
  auto *slide = dynamic_cast<TMoveOrder *>(FShowOrder.get());
  return slide ? slide->Step() : TRealPoint{0, 0};
}

TAmmTimer *TPararaEx::SlideTimer() const {
  auto *slide = dynamic_cast<TMoveOrder *>(FShowOrder.get());
  return slide ? slide->MoveTimer() : nullptr;
}

bool TPararaEx::IsCircuitEnd(TCircuit &aCircuit, TCommonObj *) {
  // A circuit that already contains the book has come round to it again; dropping it here keeps
  // linked actions from restarting each other without end.
  if (Book()->Frames().empty() || (aCircuit && InCircuit(*aCircuit, FSelf))) {
    aCircuit.reset();
    return true;
  }
  return false;
}

// Returns the frame for position a and moves FOrder, the direction and the rounds on. With three
// frames, one way gives 0, 1, 2 and then starts again at 0. Back and forth gives 0, 1, 2, 1, 0: at
// each turn FOrder becomes 1, not 0, so the turning frame is not shown twice, and a round is
// counted off only at the end of the way back.
int TPararaEx::NextIndex(int a) {
  const int b = FMaxOrder;
  a = std::clamp(a, 0, b);
  FOrder = a + 1;
  if (F往復) {
    const int index = FReverse ? b - a : a;
    if (a == b) {
      if (FReverse) --F回数;
      FReverse = !FReverse;
      FOrder = 1;
    }
    return index;
  }
  if (a == b) {
    --F回数;
    FOrder = 0;
  }
  return a;
}

bool TPararaEx::HasMore() const {
  // The end of a one-way round leaves FOrder at 0 and a turn leaves it at 1, hence the two limits.
  // At those points only a repeating book with rounds left goes on.
  if (FOrder >= (F往復 ? 2 : 1)) return true;
  return Book()->ActParam.ExeType.Contains(exExec) && F回数 > 0;
}

TCommonObj *TPararaEx::PeekNext() const {
  // The sequence moves on from a copy of the position.
  TPararaEx &self = const_cast<TPararaEx &>(*this);
  const int32_t order = FOrder, rounds = F回数;
  const bool reverse = FReverse;
  const int index = self.NextIndex(FOrder);
  // All three values NextIndex changes are put back; missing one would make a mere look ahead skip
  // a frame.
  self.FOrder = order;
  self.F回数 = rounds;
  self.FReverse = reverse;
  const TObjList frames = Book()->Frames();
  return index >= 0 && index < int(frames.size()) ? frames[size_t(index)] : nullptr;
}

TPararaEx::TOrder *TPararaEx::NextOrder(int a) {
  const TObjList frames = Book()->Frames();
  if (frames.empty()) return nullptr;
  // FMaxOrder dates from the start of the run, so a list that has since become shorter is met by
  // taking its last frame.
  const int index = std::min(NextIndex(a), int(frames.size()) - 1);
  TCommonObj *frame = frames[size_t(index)];
  TOrder *order = nullptr;
  if (!IsActionFrame(frame)) {
    // One show order serves the whole run, which keeps the first frame's place as the common
    // reference for overlapping and sliding.
    if (!FShowOrder) {
      if (FMove.rx > 0 || FMove.ry > 0)
        FShowOrder = std::make_unique<TMoveOrder>(*this, frames.front());
      else
        FShowOrder = std::make_unique<TShowOrder>(*this, frames.front());
    }
    order = FShowOrder.get();
  } else {
    if (!FActOrder) FActOrder = std::make_unique<TActOrder>(*this);
    order = FActOrder.get();
    if (TExe *exe = frame->Ex()) {
      if (!F間隔優先) {
        // The executor may report its end after this player is gone, so the handler checks a
        // shared flag before it touches the player.
        std::shared_ptr<bool> alive = FAlive;
        exe->SetOnEndEx([this, alive](TExe &) {
          if (*alive) OnActionEnd();
        });
      }
      // The timer rests while the action plays; OnActionEnd starts it again.
      if (exe->OnEndEx() && FTimer) FTimer->SetEnabled(false);
    }
  }
  order->FTarget = frame;
  return order;
}

void TPararaEx::HideCurrent() {
  TCommonObj *current = Current();
  if (current && current->ICan(atShow)) ShowFrame(current, false);
}

// True means that a run was started or the pause action was handled. False means that the circuit
// ended here, that a run is already going, or that one chosen frame was shown without a run.
bool TPararaEx::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  if (IsCircuitEnd(aCircuit, aAction)) return false;
  TParara *book = Book();
  const TObjList frames = book->Frames();
  auto *action = dynamic_cast<TActionObj *>(aAction);
  // An action with exMove alone supplies the slide vector. It is taken only between runs, because
  // the show order is built from it once.
  if (!FTimer && !FExec && action && action->ActParam.ExeType == TExeType{exMove} &&
      frames.front()->ICan(atShow))
    FMove = action->ActParam.MovePos;
  if (FTimer && action && action->ActParam.ExeType == TExeType{exAlt} && FExec) {
    // The book's timer and the order's own are both halted, or a slide would go on moving during
    // the pause.
    FTimer->Halt();
    FExec->Pause();
    return true;
  }
  if (FTimer) {
    // Starting a halted run finishes it and begins anew, while an enabled timer means the run goes
    // on undisturbed. A timer that is neither, waiting for an action's end, lets the start through
    // and is used again.
    if (FTimer->IsHalt())
      Finish();
    else if (FTimer->Enabled())
      return false;
  }
  if (Overlap()) {
    // Overlapping frames share one place, so those that can be shown are all cleared away first.
    for (TCommonObj *frame : frames)
      if (frame->ICan(atShow)) ShowFrame(frame, false);
  } else if (FShowingObj && InCircuit(frames, FShowingObj) && FShowingObj->Visible() &&
             FShowingObj->ICan(atShow)) {
    // Only a frame still linked: one taken off the page may be gone.
    ShowFrame(FShowingObj, false);
  }
  if (aCircuit) {
    auto *chooser = dynamic_cast<TActionObj *>(FindCapableObj(*aCircuit, awAction));
    const int32_t v = chooser ? chooser->ActParam.Value : 0;
    if (chooser && chooser->ActParam.ExeType.Contains(exExec) && v >= 1 &&
        v <= int32_t(frames.size())) {
      // The chooser counts from 1 and the frames from 0: a Value of 2 shows the second frame.
      CustomOrder(v - 1);
      return false;
    }
  }
  IExecUndo *undo = ExecUndoOf(FSelf);
  // A restart without Finish still holds its halt, and a second one would not be matched by a
  // release. The context is kept for the destructor.
  if (undo && !FHalted) {
    undo->StartParara(euFlipBook);
    FHalted = true;
    FHaltedIn = TKeptContext(FSelf->Context());
  }
  FMaxOrder = int32_t(frames.size()) - 1;
  F往復 = book->ActParam.Value < 0;
  const bool repeat = book->ActParam.ExeType.Contains(exExec);
  // A stored count of 0 or less would never end the run: one round.
  F回数 = repeat ? std::max(book->ActParam.Value2(), 1) : 1;
  F間隔優先 = book->Param.ActType.Contains(etOrder);
  FReverse = false;
  if (!FTimer) {
    // The first frame is shown by Exec itself, so the count covers the ones after it. Three frames
    // and two rounds give 3 * 2 - 1 = 5 one way and 2 * 2 * 2 = 8 back and forth.
    const int32_t count = F往復 ? FMaxOrder * F回数 * 2 : (FMaxOrder + 1) * F回数 - 1;
    const int32_t interval = std::max<int32_t>(book->Interval(), 1) * 100;
    FTimer = TAmmTimer::Create(count, uint32_t(interval), ActTimerClock(book));
    FTimer->SetOnTimer([this](TAmmTimer *) { OnTick(); });
  }
  FOrder = 0;
  FExec = NextOrder(0);
  // An action frame with an end handler returns false here, and the timer then waits for
  // OnActionEnd to start it.
  if (FExec && FExec->Execute()) {
    FTimer->SetOnCount([this](TAmmTimer *, bool &aContinue) { OnLastTick(aContinue); });
    FTimer->Start();
  }
  return true;
}

void TPararaEx::OnTick() {
  if (!FTimer || FTimer->IsHalt()) return;
  // Current() is the target of the order in use, which NextOrder is about to replace.
  HideCurrent();
  FExec = NextOrder(FOrder);
  if (!FExec) return;
  if (!FExec->Execute() && FTimer) FTimer->SetEnabled(false);
  // With F間隔優先 the end is left to the timer's count; otherwise the position decides, as waiting
  // for actions makes the count unreliable.
  if (!F間隔優先 && !HasMore()) Finish();
}

void TPararaEx::OnLastTick(bool &aContinue) {
  HideCurrent();
  FExec = NextOrder(FOrder);
  if (FExec) FExec->Execute();
  if (F間隔優先 || !HasMore()) {
    // Set before Finish, which gives up the timer this callback came from.
    aContinue = false;
    Finish();
    return;
  }
  aContinue = true;
}

void TPararaEx::OnActionEnd() {
  // A report that arrives after Finish finds no timer and is ignored.
  if (!FTimer) return;
  // One more interval passes after the action; OnLastTick then brings the next frame or ends the
  // run.
  FTimer->SetStopCount(1);
  FTimer->SetOnCount([this](TAmmTimer *, bool &aContinue) { OnLastTick(aContinue); });
  FTimer->Start();
}

// Shows or runs a single frame outside the sequence, with an order of its own, so FOrder and the
// rounds stay as they are. A plain show order is used even when a slide vector is set. The frame
// is remembered so that the next start can hide it.
void TPararaEx::CustomOrder(int aOrder) {
  const TObjList frames = Book()->Frames();
  if (frames.empty()) return;
  // A negative number shows the first frame, one past the end the last.
  TCommonObj *frame = frames[size_t(std::clamp(aOrder, 0, int(frames.size()) - 1))];
  std::unique_ptr<TOrder> order;
  if (IsActionFrame(frame))
    order = std::make_unique<TActOrder>(*this);
  else
    order = std::make_unique<TShowOrder>(*this, frames.front());
  order->FTarget = frame;
  order->Execute();
  FShowingObj = frame;
}

void TPararaEx::Finish() {
  if (FHalted) {
    // Cleared before the release, so that neither a nested call nor the destructor releases the
    // halt twice.
    FHalted = false;
    if (IExecUndo *undo = ExecUndoOf(FSelf)) undo->StopParara(euFlipBook);
  }
  EndTimer(FTimer);
  if (FShowOrder) {
    // Stop ends the delayed action and the slide and removes the clips; the target is read before
    // the order is freed. A frame left visible becomes the one the next start hides.
    FShowOrder->Stop();
    TCommonObj *frame = FShowOrder->FTarget;
    FShowingObj = frame && frame->ICan(atShow) && frame->Visible() ? frame : nullptr;
    FShowOrder.reset();
  }
  FActOrder.reset();
  FExec = nullptr;
  // Releasing the undo locks and unlocks the window, whose repaint can
  // drop the last frame's: it is asked for again.
  TCoreContext *context = FSelf->Context();
  if (FShowingObj)
    if (TBaseWindow *base = context ? context->MakeInfo().Base : nullptr)
      base->Invalidate(InflateRect(FShowingObj->BoundsRect(), 2), false);
  // The end is reported last, when timer and orders are gone, so a handler that starts the book
  // again meets a finished run.
  if (FOnEndEx) FOnEndEx(*this);
}

void RegisterFlipBookClasses(TObjClassList &aList) {
  aList.Add<TParara>();
}

} // namespace lumora
