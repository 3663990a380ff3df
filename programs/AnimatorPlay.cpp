#include "programs/AnimatorPlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/book/MetaBook.h"
#include "core/model/BaseWindow.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/pictures/CustomStamp.h"
#include "core/support/RectOps.h"
#include "media/userparts/UserObj.h"
#include "platform/graphics/Color.h"
#include "presentation/ExecBook.h"
#include "presentation/MetaShape.h"
#include "presentation/SpriteList.h"
#include "programs/ActTimer.h"
#include "programs/ProgramContext.h"
#include "shell/timer/AmmTimer.h"

namespace lumora {

namespace {

TRealPoint Scaled(TRealPoint aPoint, double aRate) {
  return {aPoint.rx * aRate, aPoint.ry * aRate};
}

const TActParam *ActParamOf(TCommonObj *aObj) {
  if (auto *action = dynamic_cast<TActionObj *>(aObj)) return &action->ActParam;
  if (auto *contnr = dynamic_cast<TActContnr *>(aObj)) return &contnr->ActParam;
  return nullptr;
}

// The page window of aObj's context repaints aRect (page pixels) grown by
// aObj's pen.
void InvalidateRect(TCommonObj *aObj, const TRect &aRect) {
  TCoreContext *context = aObj ? aObj->Context() : nullptr;
  TBaseWindow *base = context ? context->MakeInfo().Base : nullptr;
  if (!aObj || !base || aRect.IsEmpty()) return;
  base->Invalidate(InflateRect(aRect, Round(aObj->Param.Width / 2.0 + 0.1) + 2), false);
}

// Where aObj is drawn: its bounds and its points' (a turned picture may
// reach past the bounds of its grips).
TRect DrawnArea(TCommonObj *aObj) {
  if (!aObj) return {};
  if (aObj->Polygon().empty()) return aObj->BoundsRect();
  return UnionRect(aObj->BoundsRect(), RealPointsBounds(aObj->Polygon()));
}

// The page window repaints aObj's area.
void InvalidateArea(TCommonObj *aObj) {
  if (aObj) InvalidateRect(aObj, DrawnArea(aObj));
}

uint8_t Channel(TColor aColor, int aShift) {
  return uint8_t((uint32_t(aColor) >> aShift) & 0xFF);
}

} // namespace

TColor MixColor(TColor aTo, TColor aFrom, double x) {
  if (aTo == aFrom) return aTo;
  const TColor to = ColorToRGB(aTo);
  uint32_t mixed = 0;
  for (int shift : {0, 8, 16}) {
    const int from = Channel(aFrom, shift);
    const int c = from + Round((int(Channel(to, shift)) - from) * x);
    mixed |= uint32_t(std::clamp(c, 0, 255)) << shift;
  }
  return TColor(mixed);
}

// ---- The trace recorder that follows the mover ----

class TAnimExec::TTrace {
public:
  explicit TTrace(TCommonObj *aTrace)
      : FTrace(aTrace), FOn(aTrace && aTrace->Param.ActType.Contains(awTrace)) {
    if (FOn) FSaveTop = aTrace->BCenter();
  }
  void Reset() {
    if (!FOn) return;
    FSaveTrace = FTrace->BCenter();
    FTraceLine = {0, 0};
    FTrace->Move(FSaveTrace, TShiftState{ssMiddle, ssDouble});
    FTrace->Data(QString::fromUtf16(TAnimShape::kKindName), {});
    FTrace->Data(QStringLiteral("スタート"), {});
  }
  void BeginPos(TRealPoint aTo, TRealPoint aFrom) {
    if (!FOn) return;
    FSaveTrace = AddRealPoint(FSaveTrace, FTraceLine);
    FTraceLine = SubRealPoint(aTo, aFrom);
  }
  void Move(TRealPoint aCenter, double aAngle, double aRate) {
    if (!FOn) return;
    const TRealPoint q =
        RotateRealPoint(AddRealPoint(FSaveTrace, Scaled(FTraceLine, aRate)), aCenter, aAngle);
    FTrace->Move(q, TShiftState{ssMiddle, ssDouble});
  }
  void EndAnim() {
    if (FOn) FTrace->Data(QStringLiteral("ストップ"), {});
  }
  bool On() const { return FOn; }
  TCommonObj *Trace() const { return FTrace; }

private:
  TCommonObj *FTrace;
  TRealPoint FSaveTop;
  TRealPoint FSaveTrace;
  TRealPoint FTraceLine;
  bool FOn;
};

// ---- TAnimatex ----

TObjInfo TAnimatex::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAction, otExec};
  info.ActType = {awAnimate};
  return info;
}

TAnimatex::TAnimatex() {
  ActParam.ExeType.Include(exRotate);
}

TAnimatex::~TAnimatex() {
  FEx.reset();
}

void TAnimatex::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActContnrMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TAnimExec>(this);
}

TAnimExec *TAnimatex::Player() const {
  return dynamic_cast<TAnimExec *>(FEx.get());
}

void TAnimatex::Open(int aPNo) {
  TAnimator::Open(aPNo);
  Param.ActType.Include(atShow);
  Param.ActType.Include(atRotate);
  SetVisible(true);
  if (TAnimExec *player = Player()) player->OpenTarget();
}

void TAnimatex::Close() {
  if (TAnimExec *player = Player()) player->CloseAnim();
  TAnimator::Close();
}

void TAnimatex::LoadOption(TMetaStream &aStream) {
  TAnimator::LoadOption(aStream);
  // Without a link object the base leaves the target id: it follows here,
  // as in the author's record.
  if (!GetLink() && Readable(aStream, 8)) aStream.ReadBuffer(FTargetId);
}

void TAnimatex::SaveOption(TMetaStream &aStream) {
  TAnimator::SaveOption(aStream);
  if (!GetLink()) aStream.WriteBuffer(int64_t(Target() ? Target()->Id() : FTargetId));
}

int TAnimatex::IndexOf(TCommonObj *aObj) {
  if (!aObj) return -1;
  for (int i = 0; i < TCustomCompo::Count(); ++i)
    if (TVirtObj *key = GetVirtObj(i); key && key->OneSelf() == aObj) return i;
  if (TAnimExec *player = Player(); player && player->Current() == aObj) return player->StepNo();
  return -1;
}

void TAnimatex::Move(TRealPoint aOffset, TObjList *, bool) {
  FOffset = AddRealPoint(FOffset, aOffset);
}

void TAnimatex::RotateInside(double aAngle, TRealPoint aCenter) {
  // The keys turn where the page shows them, and keep the turn at zoom 1.
  const double zoom = ZoomOf(*this);
  for (int i = 0; i < TCustomCompo::Count(); ++i)
    if (TVirtObj *key = GetVirtObj(i)) key->ReLoad(zoom);
  TAnimator::RotateInside(aAngle, aCenter);
  for (int i = 0; i < TCustomCompo::Count(); ++i)
    if (TVirtObj *key = GetVirtObj(i)) key->SaveToMyStream(zoom);
}

int TAnimatex::Step() const {
  TAnimExec *player = Player();
  return player ? player->StepNo() : -1;
}

double TAnimatex::PlayAngleRate() const {
  const int64_t sum = SumTime(-1);
  return sum == 0 ? ActParam.Angle : ActParam.Angle / double(sum);
}

double TAnimatex::AngleAt(int aId) const {
  if (aId <= 0) return 0;
  const int64_t sum = SumTime(-1);
  if (sum == 0) return ActParam.Angle;
  return ActParam.Angle * double(SumTime(aId - 1)) / double(sum);
}

// ---- TAnimExec ----

TAnimExec::TAnimExec(TAnimatex *aAnimator) : TDrawingExe(aAnimator), FAnimEx(aAnimator) {}

TAnimExec::~TAnimExec() {
  StopTimer();
  // A mover still lent to the page stays the page's. An executor may be
  // freed after the context its animation was made in: the halt is
  // released only while that stands.
  if (std::exchange(FHalted, false))
    if (TCoreContext *context = FHaltedIn.Get())
      if (IExecUndo *undo = ExecUndo(*context)) undo->Halt(false);
}

void TAnimExec::OpenTarget() {
  FLinkedObj = FAnimEx->Target();
  if (!FLinkedObj) return;
  if (!FTracer) FTracer = std::make_unique<TTrace>(FLinkedObj->GetLinkedObj());
}

std::unique_ptr<TCommonObj> TAnimExec::MakeMover(TCommonObj *aSource) {
  std::unique_ptr<TCommonObj> mover = aSource ? aSource->CopySelf(0) : nullptr;
  if (!mover) return nullptr;
  mover->CreateName(true);
  mover->SetVisible(false);
  mover->Param.ActType.Exclude(atShow);
  if (TCustomMaker *maker = mover->Maker()) maker->SetCenter();
  if (std::fabs(ZoomOf(*FSelf) - 1) > double(TAnimator::kNoZoom) && Supports<IText>(mover.get()))
    if (TCustomMaker *maker = mover->Maker()) {
      maker->Open();
      maker->Refresh();
    }
  return mover;
}

bool TAnimExec::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  // The run ends here: nothing linked behind the animation runs with it.
  aCircuit.reset();
  const TActParam *param = ActParamOf(aAction);
  if (!param) {
    StartAnim();
    return true;
  }
  const TExeType type = param->ExeType;
  if (FTimer) {
    if (type.Contains(exAlt))
      TogglePause();
    else if (type.Contains(exShow) && FTimer->IsHalt())
      TogglePause();
    else if (type.Contains(exHide) && !FTimer->IsHalt())
      TogglePause();
  } else if (!type.Contains(exHide)) {
    StartAnim();
  }
  return true;
}

void TAnimExec::StartDrag() {
  FAnimEx->ResetOffset();
}

void TAnimExec::EndDrag() {
  const TRealPoint offset = FAnimEx->Offset();
  if (offset.rx == 0 && offset.ry == 0) return;
  for (int i = 0; i < FAnimEx->TCustomCompo::Count(); ++i) {
    TVirtObj *key = FAnimEx->GetVirtObj(i);
    if (!key || !key->OneSelf() || !dynamic_cast<TDrawingExe *>(key->OneSelf()->Ex())) continue;
    TCommonObj *obj = key->ReLoad(ZoomOf(*FSelf));
    obj->Move(offset, nullptr, true);
    if (TCustomMaker *maker = obj->Maker()) maker->SetCenter();
    key->SaveToMyStream(ZoomOf(*FSelf));
  }
  FAnimEx->ResetOffset();
}

void TAnimExec::TogglePause() {
  if (FTimer) FTimer->Halt();
}

TCustomCompo *TAnimExec::FindRoot() const {
  // The page holds the animation itself, or a user part on it does: the
  // part is then where the animation shows its objects.
  const auto holder = [this](TCustomCompo *aPage) -> TCustomCompo * {
    if (!aPage || !aPage->Pool()) return nullptr;
    const int at = aPage->IndexOf(FAnimEx);
    if (at < 0) return nullptr;
    TCommonObj *found = aPage->Pool()->Items(at);
    if (found != FAnimEx && found->Param.ActType.Contains(awUser))
      if (TCustomCompo *part = AsCompo(found)) return part;
    return aPage;
  };
  auto *root = AsCompo(ContextOf(*FSelf).MakeInfo().Root());
  if (TCustomCompo *found = holder(root)) return found;
  if (auto *page = dynamic_cast<TMetaPage *>(root)) return holder(page->Page0());
  return nullptr;
}

TCommonObj *TAnimExec::ShowInRoot(std::unique_ptr<TCommonObj> aObj) {
  if (!aObj || !FRoot) return nullptr;
  aObj->SetVisible(true);
  // It stands in for the target: never stored with the page.
  aObj->Param.ActType.Include(awNoSave);
  const int at = FRoot->Pool()->IndexOf(FLinkedObj);
  if (at >= 0 && aObj->Param.Priority == FLinkedObj->Param.Priority)
    return FRoot->Insert(at, std::move(aObj));
  return FRoot->AddObj(std::move(aObj));
}

std::unique_ptr<TCommonObj> TAnimExec::TakeMover() {
  TCommonObj *mover = std::exchange(FCurrent, nullptr);
  if (!mover) return nullptr;
  mover->SetVisible(false);
  if (FMoverOwned.get() == mover) return std::move(FMoverOwned);
  if (!FRoot || !FRoot->Pool() || FRoot->Pool()->IndexOf(mover) < 0) return nullptr;
  return FRoot->Extract(mover);
}

void TAnimExec::DropMover() {
  if (!FCurrent) return;
  // The mover is freed: the sprite layer must not keep it listed.
  SpriteList(ContextOf(*FSelf)).Forget(FCurrent);
  TCommonObj *mover = FCurrent;
  std::unique_ptr<TCommonObj> taken = TakeMover();
  // Where it was drawn last, the page shows what lies there again.
  InvalidateArea(mover);
}

TCommonObj *TAnimExec::EndObj() const {
  if (!FEndId || !FRoot || !FRoot->Pool()) return nullptr;
  for (TCommonObj *obj : *FRoot->Pool())
    if (obj && obj->Id() == FEndId && obj->Param.ActType.Contains(awNoSave)) return obj;
  return nullptr;
}

void TAnimExec::RemoveEnd() {
  TCommonObj *obj = EndObj();
  FEndId = 0;
  if (!obj) return;
  obj->SetVisible(false);
  ContextOf(*FSelf).MakeInfo().ReMakeFrontObj(obj, nullptr, nullptr);
  InvalidateArea(obj);
  // Shown, it joined the sprite layer's pictures while others moved.
  SpriteList(ContextOf(*FSelf)).Forget(obj);
  FRoot->Extract(obj).reset();
}

void TAnimExec::RootChanged() {
  // A user part shows its objects through its own picture, within the
  // outline of what it draws.
  if (!FRoot || !FRoot->Param.ActType.Contains(awUser)) return;
  if (auto *part = dynamic_cast<TCustomUserObj *>(FRoot)) part->FrontRect(true);
  if (TCustomMaker *maker = FRoot->Maker()) {
    maker->SetCenter();
    maker->Update();
    maker->Invalidate(false);
  }
}

void TAnimExec::CreateTimer() {
  FTimer = TAmmTimer::Create(0, kInterval, ActTimerClock(FSelf));
  FTimer->SetOnTimer([this](TAmmTimer *) { OnTick(); });
  FTimer->SetOnCount([this](TAmmTimer *, bool &aContinue) { StepEnd(aContinue); });
}

void TAnimExec::StopTimer() {
  if (!FTimer) return;
  TAmmTimer *timer = std::exchange(FTimer, nullptr);
  timer->SetOnTimer(nullptr);
  timer->SetOnCount(nullptr);
  timer->Stop(true);
}

void TAnimExec::ReleaseHalt() {
  if (!FHalted) return;
  FHalted = false;
  if (IExecUndo *undo = ExecUndoOf(FSelf)) undo->Halt(false);
}

void TAnimExec::StartAnim() {
  // The target is taken when the page opens; links resolved later still
  // count.
  if (!FLinkedObj) OpenTarget();
  if (!FLinkedObj || FAnimEx->TCustomCompo::Count() == 0) return;
  // A running animation goes on; a second request neither records nor
  // halts again.
  if (FTimer && FTimer->Enabled() && !FTimer->IsHalt()) return;
  TMakeInfo2 &making = ContextOf(*FSelf).MakeInfo();
  IExecUndo *undo = ExecUndoOf(FSelf);
  if (undo) undo->PageSave(euAnimation, false);
  if (std::fabs(ZoomOf(*FSelf) - 1) > 1e-5)
    if (auto *page = dynamic_cast<TExecPage *>(making.Root())) page->ZoomShow(1);
  // One halt per run: a restart of a paused run keeps the one it holds.
  if (!FHalted && undo) {
    undo->Halt(true);
    FHalted = true;
    FHaltedIn = TKeptContext(FSelf->Context());
  }
  if (FTimer) {
    StopTimer();
    DropMover();
  }
  FRoot = FindRoot();
  if (!FRoot) {
    ReleaseHalt();
    return;
  }
  CreateTimer();
  FLinkedObj->SetVisible(false);
  FLinkedObj->Param.ActType.Exclude(atShow);
  // The page's picture loses the target.
  making.ReMakeFrontObj(FLinkedObj, nullptr, nullptr);
  InvalidateArea(FLinkedObj);
  RemoveEnd();
  RootChanged();
  FMoverOwned = MakeMover(FLinkedObj);
  FCurrent = FMoverOwned.get();
  FAngleUnit = FAnimEx->PlayAngleRate() * kInterval;
  FOrgAngle = 0;
  FAngleSum = 0;
  if (FTracer) FTracer->Reset();
  FStepNo = 0;
  StartStep(0);
}

TRealPoint TAnimExec::RotateCenterOf(TCommonObj *aObj) const {
  return AddRealPoint(aObj->BCenter(), Scaled(FAnimEx->ActParam.MovePos, ZoomOf(*FSelf)));
}

void TAnimExec::StartStep(int aId) {
  TVirtObj *key = FAnimEx->GetVirtObj(aId);
  if (!key || !FTimer) return;
  FTicks = uint32_t(std::max<int32_t>(key->Time / int32_t(kInterval), 1));
  FTimer->SetEnabled(false);
  FTimer->SetStopCount(int32_t(FTicks));
  // The mover so far (the target's copy for step 0) leaves once its
  // successor has taken over its sprite.
  std::unique_ptr<TCommonObj> leaving;
  TCommonObj *previous = FCurrent;
  if (aId > 0) {
    TCommonObj *before = FAnimEx->GetVirtObj(aId - 1)->ReLoad(ZoomOf(*FSelf));
    std::unique_ptr<TCommonObj> next = MakeMover(before);
    if (!next) return;
    leaving = TakeMover();
    InvalidateArea(leaving.get());
    FMoverOwned = std::move(next);
    FCurrent = FMoverOwned.get();
  }
  if (!FCurrent) return;
  if (FTracer) FCurrent->SetLinkedObj(FTracer->Trace());
  FTarget = key->ReLoad(ZoomOf(*FSelf));
  if (!FTarget) return;

  const std::vector<TRealPoint> &to = FTarget->Polygon();
  FOrgPos = FCurrent->Polygon();
  FMoveLine.assign(FOrgPos.size(), TRealPoint{0, 0});
  if (!to.empty())
    for (size_t j = 0; j < FOrgPos.size(); ++j)
      FMoveLine[j] = SubRealPoint(to[std::min(j, to.size() - 1)], FOrgPos[j]);
  if (FTracer) FTracer->BeginPos(FTarget->BCenter(), FCurrent->BCenter());
  FAnimRate = 1.0 / double(FTicks);
  FSaveCenter = RotateCenterOf(FCurrent);
  FTargetCenter = RotateCenterOf(FTarget);
  FOrgAngle = FAnimEx->AngleAt(aId);
  FOrgFaceRGB = ColorToRGB(FCurrent->Param.FaceColor);
  FOrgLineRGB = ColorToRGB(FCurrent->Param.LineColor);

  FCurrent->Param.ActType = {};
  ShowInRoot(std::move(FMoverOwned));
  FCurrent->ReMake();
  // The first mover takes the target's place: what lies in front of it is
  // made again at once, as it is inside a user part. On the page a later
  // key's mover stands where the one before it left off: the sprite layer
  // makes the see-through objects in front of it again when it settles
  // (MoveOnPage below), each only where what lies under it changed, and
  // the opaque ones keep their pictures.
  if (aId == 0 || FRoot->Param.ActType.Contains(awUser)) FCurrent->ReMakeFrontObj(nullptr, nullptr);
  SetFrame(0);

  TSpriteList &sprites = SpriteList(ContextOf(*FSelf));
  sprites.ExchangeSprite(FCurrent, previous && leaving ? previous : FCurrent);
  sprites.Forget(leaving.get());
  leaving.reset();
  // The page shows the mover (see PolyFrame); the layer runs on.
  sprites.Start(nullptr);
  sprites.MoveOnPage(FCurrent);
  // Inside a user part being dragged, the whole compose picture shows the
  // new mover.
  if (aId >= 1 && sprites.Draging() && FRoot->Param.ActType.Contains(awUser))
    sprites.PaintAnimateCanvas();
  FTimer->Start();
}

void TAnimExec::OnTick() {
  if (FMoving || !FTimer) return;
  if (AsCompo(FLinkedObj))
    CompoFrame();
  else
    PolyFrame(FTimer->Count());
}

void TAnimExec::SetFrame(uint32_t n) {
  if (!FCurrent) return;
  if (AsCompo(FLinkedObj)) {
    if (FAnimEx->ActParam.ExeType.Contains(exRotate))
      if (IRepresent *represent = Supports<IRepresent>(FCurrent)) represent->Rotate(FAngleSum, {});
    return;
  }
  PolyFrame(n);
}

void TAnimExec::PolyFrame(uint32_t n) {
  if (!FCurrent || !FTarget) return;
  IRepresent *represent = Supports<IRepresent>(FCurrent);
  if (!represent) return;
  const double p = n * FAnimRate;
  if (p > 1 && p - (1 + FAnimRate) > 1e-4) return;
  FMoving = true;
  const TRect before = DrawnArea(FCurrent);
  if (p > 0.5)
    if (auto *stamp = dynamic_cast<TCustomStamp *>(FCurrent)) {
      const TTransform mine = stamp->Param.Transform();
      const TTransform theirs = FTarget->Param.Transform();
      if (mine.Contains(tfLineSym) != theirs.Contains(tfLineSym)) stamp->ReverseObj();
      if (mine.Contains(tfUpend) != theirs.Contains(tfUpend)) stamp->TurnUpside();
    }
  const size_t points = std::min(
      {size_t(std::max(FCurrent->Points(), 0)), FOrgPos.size(), FCurrent->Polygon().size()});
  std::vector<TRealPoint> all = FCurrent->Polygon();
  for (size_t i = 0; i < points; ++i)
    all[i] = AddRealPoint(FOrgPos[i], Scaled(FMoveLine[i], p));
  const TRealPoint c =
      AddRealPoint(FSaveCenter, Scaled(SubRealPoint(FTargetCenter, FSaveCenter), p));
  double a = 0;
  if (FAnimEx->ActParam.ExeType.Contains(exRotate)) {
    a = n * FAngleUnit + FOrgAngle;
    RotateRealPoints(std::span(all).first(points), c, a);
  }
  represent->SetPolygon(all);
  FCurrent->Param.FaceColor = MixColor(FTarget->Param.FaceColor, FOrgFaceRGB, p);
  FCurrent->Param.LineColor = MixColor(FTarget->Param.LineColor, FOrgLineRGB, p);
  if (TCustomMaker *maker = FCurrent->Maker()) maker->SetCenter();
  if (FTracer) FTracer->Move(c, a, p);
  // The page's picture follows the mover: where it was and where it is.
  // The page surface shows it so, over its kept picture of the page, and
  // covers whatever the sprite layer would show there: the layer is not
  // drawn, it only keeps what lies in front of the mover up to date.
  // Centred above and made here, it is not made once more by its sprite.
  FCurrent->ReMake();
  InvalidateRect(FCurrent, before);
  InvalidateArea(FCurrent);
  SpriteList(ContextOf(*FSelf)).MoveOnPage(FCurrent, true);
  FMoving = false;
}

void TAnimExec::CompoFrame() {
  if (!FCurrent || !FTimer) return;
  if (!(FAnimRate + 1 > FAnimRate * FTimer->Count())) return;
  FMoving = true;
  const TRect before = DrawnArea(FCurrent);
  if (FAnimEx->ActParam.ExeType.Contains(exRotate))
    if (IRepresent *represent = Supports<IRepresent>(FCurrent)) {
      FCurrent->SetRCenter(RotateCenterOf(FCurrent));
      represent->Rotate(FAngleUnit, {});
      FAngleSum += FAngleUnit;
    }
  if (!FMoveLine.empty()) FCurrent->Move(Scaled(FMoveLine[0], FAnimRate), nullptr, true);
  // Centred and made here, as its sprite would centre and make it, and made
  // again only when the making moved its centre (an outline that follows
  // the members the making placed): a composite's picture (a table and
  // every cell) is the dearest part of its frame, and one that stands where
  // it was centred is made once.
  TCustomMaker *maker = FCurrent->Maker();
  if (maker) maker->SetCenter();
  FCurrent->ReMake();
  if (maker) {
    const TRect bounds = FCurrent->BoundsRect();
    const TRealPoint centre = FCurrent->BCenter(), turn = FCurrent->RCenter();
    const std::vector<TRealPoint> points = FCurrent->Polygon();
    maker->SetCenter();
    if (FCurrent->BoundsRect() != bounds || FCurrent->BCenter() != centre ||
        FCurrent->RCenter() != turn || FCurrent->Polygon() != points)
      FCurrent->ReMake();
  }
  InvalidateRect(FCurrent, before);
  InvalidateArea(FCurrent);
  // As in PolyFrame, the page shows the mover, as made here.
  SpriteList(ContextOf(*FSelf)).MoveOnPage(FCurrent, true);
  FMoving = false;
}

void TAnimExec::StepEnd(bool &aContinue) {
  if (!FTimer) return;
  FTimer->SetEnabled(false);
  const int last = FAnimEx->TCustomCompo::Count() - 1;
  if (FStepNo < last) {
    ++FStepNo;
    aContinue = true;
    StartStep(FStepNo);
    return;
  }
  SetFrame(FTicks);
  aContinue = false;
  FinishAnim();
  ReleaseHalt();
}

void TAnimExec::ShowEnd() {
  if (!FTarget) return;
  std::unique_ptr<TCommonObj> copy = FTarget->CopySelf(0);
  if (!copy) return;
  copy->CreateName(true);
  TCommonObj *end = ShowInRoot(std::move(copy));
  if (!end) return;
  FEndId = end->Id();
  if (FAnimEx->ActParam.ExeType.Contains(exRotate))
    if (IRepresent *represent = Supports<IRepresent>(end)) {
      end->SetRCenter(RotateCenterOf(end));
      represent->Rotate(FAnimEx->ActParam.Angle, {});
    }
  if (TCustomMaker *maker = end->Maker()) maker->SetCenter();
  end->ReMake();
  end->ReMakeFrontObj(nullptr, nullptr);
  end->SetVisible(end->Param.ActType.Contains(atShow));
  RootChanged();
  InvalidateArea(end);
  TSpriteList &sprites = SpriteList(ContextOf(*FSelf));
  if (!sprites.Active()) return;
  sprites.UpdateBackCanvas(end);
  // A user part or tray being dragged meanwhile carries the end object on
  // its own picture.
  if (TCommonObj *dragged = sprites.Draging();
      dragged &&
      (dragged->Param.ActType.Contains(awUser) || dragged->Param.ActType.Contains(awTray)))
    if (TCustomCompo *compo = AsCompo(dragged)) sprites.UpdateBackCanvas(compo);
  if (sprites.Active()) sprites.PaintAnimateCanvas();
}

void TAnimExec::FinishAnim() {
  StopTimer();
  DropMover();
  ShowEnd();
  if (FTracer) FTracer->EndAnim();
  if (FOnEndEx) {
    FOnEndEx(*this);
    return;
  }
  TCommonObj *next = FLinkedObj ? FLinkedObj->GetLinkedObj() : nullptr;
  if (next && !next->ClassType().HoldsDropped() && !next->ClassType().RecordsTrack())
    if (TExe *exe = FLinkedObj->Ex()) exe->ExecRoot({0, 0});
}

void TAnimExec::CloseAnim() {
  TExecBook *book = ExecBook(ContextOf(*FSelf));
  auto *page = book ? dynamic_cast<TExecPage *>(book->WorkPage) : nullptr;
  if ((!page || !page->Opened()) && FTimer) {
    StopTimer();
    ReleaseHalt();
    if (FCurrent) {
      DropMover();
      // The last key stands where the run would have ended.
      FStepNo = FAnimEx->TCustomCompo::Count() - 1;
      if (TVirtObj *last = FAnimEx->GetVirtObj(FStepNo)) FTarget = last->ReLoad(ZoomOf(*FSelf));
      ShowEnd();
    }
    return;
  }
  DropMover();
}

void RegisterAnimatorPlayClasses(TObjClassList &aList) {
  aList.Add<TAnimatex>();
}

} // namespace lumora
