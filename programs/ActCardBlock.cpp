/*
 * Carries out a program's raise, move and swap commands on a list of cards or shapes, and starts
 * the next step once the last movement is over. A block makes its hidden work, the work makes an
 * executor in smExec, and Exec reads the command record to pick the list and its items. Movements
 * run on timers, so the executor counts them in FRunCount and passes control on when the count is
 * back at zero. Undo is halted while registered movements run, and the weak FAlive pointer lets a
 * timer event find out that the executor is gone.
 */
#include "programs/ActCardBlock.h"

#include <algorithm>
#include <cmath>

#include "core/drawable/ExecUndo.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CustomMaker.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Font.h"
#include "programs/ActCards.h"
#include "programs/ActShapes.h"
#include "programs/ActTimer.h"
#include "programs/ProgramContext.h"

namespace lumora {

// ---- TActCardBlock ----

TObjInfo TActCardBlock::GetObjInfo() {
  TObjInfo info;
  // On the palette beside the card list it acts on.
  info.IndexNo = 8200;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  // otActBlock is what IsBlock in the presentation state tests, so without it this block would
  // follow the general selection rule.
  info.FormType = {otAtLine, otSurface, otText, otActBlock};
  info.ActType = {atShow, atAction, atDrag, atSize, atLineColor, atFaceColor, atAdsorb, awAction};
  info.Caption = QStringLiteral("カード操作");
  info.Hint = QStringLiteral("カードの表示/移動の指示");
  info.FilePath = QStringLiteral("ACTOPECARD.bmp");
  return info;
}

// The parameters are built in a lambda because the base constructor needs them before this object
// exists; only static functions may be called there.
TActCardBlock::TActCardBlock()
    : TActBlock([] {
        TObjParam param = TActBlock::DefaultParam(QString::fromUtf16(kKindName));
        param.ActType = GetObjInfo().ActType;
        return param;
      }()) {}

void TActCardBlock::InitFace() {
  TFont font;
  font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
  font.SetSize(14);
  Import(QStringLiteral(" カード操作"), &font);
}

// Falls back to a directly made work when the registry yields nothing or another type. FOwnerBlock
// must be set, since MoveEnded finds the block to continue from through it; a work without an
// owner would end the chain silently.
TCommonObj *TActCardBlock::CreateActWork() {
  std::unique_ptr<TCommonObj> work = MakeKind(*this, TActCardWork::kKindName);
  if (!dynamic_cast<TActCardWork *>(work.get())) work = NewObject<TActCardWork>();
  static_cast<TActWork *>(work.get())->FOwnerBlock = this;
  work->ReMake();
  FActWork = std::move(work);
  return FActWork.get();
}

// ---- TActCardWork ----

TObjInfo TActCardWork::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAction};
  info.ActType = {awAction};
  info.Caption = QStringLiteral("ACTカード処理");
  info.Hint = QStringLiteral("ACTカード処理");
  info.FilePath = QStringLiteral("ACTCARD.bmp");
  return info;
}

void TActCardWork::CreateMode(TSysMode aMode) {
  TActWork::CreateMode(aMode);
  // Set after the inherited call, so this executor is the one that remains in smExec.
  if (aMode == smExec) FEx = std::make_unique<TActCardWorkExec>(this);
}

// ---- TActCardWorkExec ----

TActCardWorkExec::~TActCardWorkExec() {
  // The terminate handler is cleared before Stop, so that stopping a timer here cannot continue
  // the program from an executor being destroyed.
  for (TActTimer *timer : FOwnTimers) {
    timer->SetOnTerminate({});
    timer->Stop(true);
  }
  // A card process's timer stays its own: its end event finds the
  // executor gone. An executor may be freed after the context its work was
  // made in: its locks are released only while that stands.
  TCoreContext *context = FLocks > 0 ? FLockedIn.Get() : nullptr;
  IExecUndo *undo = context ? ExecUndo(*context) : nullptr;
  for (; FLocks > 0; --FLocks)
    if (undo) undo->Halt(false);
}

// Registers a movement that must end before the program goes on. Each call needs one ForgetMove,
// which gives back the lock, and one MoveEnded, which lowers the count. The timer is not added to
// FOwnTimers here; StartMove does that for the timers the destructor has to stop.
void TActCardWorkExec::AddMove(TActTimer *aTimer) {
  ++FRunCount;
  FTimers.push_back(aTimer);
  Lock();
}

void TActCardWorkExec::ForgetMove(TActTimer *aTimer) {
  // A timer that is unknown or already forgotten changes nothing, so its lock is not released
  // twice.
  if (std::erase(FTimers, aTimer) == 0) return;
  std::erase(FOwnTimers, aTimer);
  Unlock();
}

void TActCardWorkExec::Lock() {
  IExecUndo *undo = ExecUndoOf(Owner());
  if (!undo) return;
  undo->Halt(true);
  // Counted only when an undo object was there to halt, so that FLocks equals the number of
  // Halt(false) calls still owed. The context is kept for the destructor, which may run after it
  // is gone.
  ++FLocks;
  FLockedIn = TKeptContext(Owner()->Context());
}

void TActCardWorkExec::Unlock() {
  if (FLocks == 0) return;
  --FLocks;
  if (IExecUndo *undo = ExecUndoOf(Owner())) undo->Halt(false);
}

// The bound sprite wins when it is a list of the right type; otherwise the first such list in the
// block registry is used. The type of the work decides between shapes and cards, as both share
// this executor. The result may be null, and Exec then does nothing but continue the program.
TCommonObj *TActCardWorkExec::ListOf() const {
  TCommonObj *bound = ActSprite();
  const bool shapes = dynamic_cast<TActShapeWork *>(Owner()) != nullptr;
  if (shapes) {
    if (dynamic_cast<TShapeSpriteList *>(bound)) return bound;
    TActBlockList &registry = BlockRegistryOf(*FSelf);
    for (int i = 0; i < registry.Count(); ++i)
      if (auto *list = dynamic_cast<TShapeSpriteList *>(registry.Items(i).ActObj())) return list;
    return nullptr;
  }
  if (dynamic_cast<TCardListBlock *>(bound)) return bound;
  return FirstCardList(BlockRegistryOf(*FSelf));
}

namespace {

// Whether aSprite is a list's sprite that plays item moves (one made for
// presentation).
bool PlaysMoves(TListSprite *aSprite) {
  return aSprite && dynamic_cast<TListSpriteEx *>(aSprite->Ex());
}

} // namespace

bool TActCardWorkExec::Exec(TCircuit &aCircuit, TCommonObj *) {
  auto *work = dynamic_cast<TActWork *>(Owner());
  if (!work) return false;
  if (aCircuit) aCircuit->push_back(work);
  FRunCount = 0;
  TActCommands &commands = work->ActCommand();
  TCommonObj *list = ListOf();
  const int a = CardIndexOf(commands.Option.Chars(0));
  const int b = CardIndexOf(commands.Option.Chars(1));
  bool done = false;
  auto *cards = dynamic_cast<TCardListBlock *>(list);
  // Only number cards are raised by a command.
  if (cards && commands.Command.Contains(coRaise)) done = ExecCardAct(*cards, a, b);
  auto *items = dynamic_cast<TItemList *>(list);
  // ExecSwapCard stands left of the || so that it runs even when the raise has already succeeded.
  if (items && commands.Command.Contains(coSwap)) done = ExecSwapCard(*items, a, b) || done;
  // Nothing moves: the program goes on at once.
  if (FRunCount == 0) MoveEnded();
  return done;
}

bool TActCardWorkExec::ExecCardAct(TCardListBlock &aList, int a, int b) {
  const TActCommands &commands = static_cast<TActWork *>(Owner())->ActCommand();
  // With an absolute move the first card named glides so that its top left
  // reaches the command's position.
  TNumberCard *moved = nullptr;
  // Card a is preferred and card b is the substitute when a is not in the list. With neither,
  // nothing glides and no undo step is recorded.
  if (commands.Command.Contains(coMove_absxy))
    moved = aList.getCard(a) ? aList.getCard(a) : aList.getCard(b);
  // The list as it was is one undo step: undo lowers the cards and puts
  // the moved one back.
  if (moved)
    if (IExecUndo *undo = ExecUndoOf(&aList)) undo->Action(&aList, false);
  bool raised = false;
  for (int i : {a, b})
    if (TNumberCard *card = aList.getCard(i)) {
      card->DoRaise();
      raised = true;
    }
  if (TCardSprite *sprite = aList.CardSprite(0))
    if (auto *ex = dynamic_cast<TListSpriteEx *>(sprite->Ex())) ex->NoExec(Owner());
  if (!moved) return raised;
  StartMove(moved, commands.MovePos);
  return true;
}

bool TActCardWorkExec::ExecSwapCard(TItemList &aList, int a, int b) {
  TListItem *first = aList.Item(a);
  TListItem *second = aList.Item(b);
  // Swapping an item with itself or with a missing one is refused before the undo step is
  // recorded, so undo gets no empty step.
  if (!first || !second || first == second) return false;
  // The list as it was is one undo step: undo puts the items back in
  // their places and order.
  if (IExecUndo *undo = ExecUndoOf(&aList)) undo->Action(&aList, false);
  if (PlaysMoves(aList.ListSprite(0)) && PlaysMoves(aList.ListSprite(1))) {
    aList.FTargets.clear();
    const bool started = CardSpriteAct(aList.ListSprite(0));
    // The second sprite is started whatever the first returned; with the operands reversed, a
    // successful first start would skip it.
    return CardSpriteAct(aList.ListSprite(1)) || started;
  }
  // A list stored before it kept its sprites has its moves played here.
  StartMove(first, second->FOrgPos);
  StartMove(second, first->FOrgPos);
  aList.SwapItems(*first, *second);
  return true;
}

// Lets a list sprite play its own part of the swap with this work's command record. The record is
// copied first and put back afterwards, also when ActExec throws a standard exception, so that the
// second sprite and later runs start from the same commands.
bool TActCardWorkExec::CardSpriteAct(TCommonObj *aSprite) {
  auto *ex = aSprite ? dynamic_cast<TListSpriteEx *>(aSprite->Ex()) : nullptr;
  if (!ex) return false;
  SingleCommand(coShow, aSprite);
  TActCommands &commands = static_cast<TActWork *>(Owner())->ActCommand();
  TActCommands saved(Owner());
  saved.Assigne(commands);
  bool started = false;
  try {
    started = ex->ActExec(Owner());
  } catch (const std::exception &) {
    started = false;
  }
  commands.Assigne(saved);
  return started;
}

void TActCardWorkExec::StartMove(TCommonObj *aCard, TRealPoint aDest) {
  auto *work = dynamic_cast<TActWork *>(Owner());
  const double speed = work ? work->ActCommand().xySpeed : TActCommands::kSpeed;
  const uint32_t interval = 32;
  double ticks = speed > 0 ? std::hypot(aDest.rx, aDest.ry) / speed / interval : 0;
  // Written as a negated comparison so that NaN is caught as well as zero; a speed of zero or less
  // also ends up at 3 ticks.
  if (!(ticks > 0) || !std::isfinite(ticks)) ticks = 3;
  const int32_t stop = std::max(Round(ticks), 1);
  const std::vector<TRealPoint> from = aCard->Polygon();
  // Leaves before a timer is registered, so FRunCount stays as it was and Exec can still continue
  // the program at once.
  if (from.empty()) return;
  const TRealPoint shift = SubRealPoint(aDest, from[0]);
  // Each step is computed from the starting corner, not from the previous step, so rounding does
  // not add up. Going from (10, 10) to (110, 60), shift is (100, 50) and p = 0.5 gives (60, 35);
  // Move takes an offset, so the card's present corner is subtracted.
  auto place = [aCard, from, shift](double p) {
    const TRealPoint at = AddRealPoint(from[0], {shift.rx * p, shift.ry * p});
    // The place the card leaves is painted again too, so that no edge of
    // it stays on the cards it passes over.
    if (TCustomMaker *maker = aCard->Maker()) maker->Invalidate(false);
    aCard->Move(SubRealPoint(at, aCard->Polygon()[0]), nullptr, true);
    aCard->ReMake();
    if (TCustomMaker *maker = aCard->Maker()) maker->Invalidate(false);
  };
  TActTimer *timer = TActTimer::Create(work, ActSprite(), stop, interval);
  // Uses the unrounded tick count, so the last step may miss 1. With ticks = 4.4, stop is 4 and p
  // reaches about 0.91, which the end event completes; with 2.6, stop is 3 and min cuts 1.15 down
  // to 1.
  const double rate = 1.0 / ticks;
  std::weak_ptr<int> alive = FAlive;
  timer->SetEvent(
      [place, rate](TAmmTimer *Sender) { place(std::min(Sender->Count() * rate, 1.0)); },
      [this, place, alive](TAmmTimer *Sender, bool &) {
        // The card ends exactly on its new home.
        place(1.0);
        if (alive.lock()) ForgetMove(static_cast<TActTimer *>(Sender));
        Sender->Stop(true);
      },
      [this, alive] {
        if (alive.lock()) MoveEnded();
      });
  FOwnTimers.push_back(timer);
  // Registered before Start, so that the count and the undo lock are in place before an event can
  // arrive.
  AddMove(timer);
  timer->Start();
}

// Called once for each ended movement, and directly by Exec when nothing moves. For a swap with
// two timers the first call lowers the count from 2 to 1 and returns; the second reaches 0 and
// continues the program.
void TActCardWorkExec::MoveEnded() {
  if (FRunCount > 0) --FRunCount;
  if (FRunCount > 0) return;
  auto *work = dynamic_cast<TActWork *>(Owner());
  TCustomActBlock *block = work ? work->FOwnerBlock : nullptr;
  auto *exe = block ? dynamic_cast<TActBlockExe *>(block->Ex()) : nullptr;
  if (!exe) return;
  // What the block links to goes on, also when it is no block (a
  // condition), with the two-entry circuit the next block gets.
  TCommonObj *next = block->GetLinkedObj();
  // ActTerminate handles the end of the chain, a following block and a block run alone. Only a
  // linked object of another kind that has an executor is started below.
  if (!next || dynamic_cast<TCustomActBlock *>(next) || exe->FExecMode == actSingle ||
      !next->Ex()) {
    exe->ActTerminate();
    return;
  }
  // This path bypasses ActTerminate, so the saved commands have to be put back here before the
  // next object runs.
  if (TActWorkExec *exec = work->WorkExec()) exec->RestoreCommands();
  // The circuit receives a bare pointer to this placeholder, so start must stay alive until Exec
  // returns.
  std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{0, 0});
  TCircuit circuit = std::make_unique<TObjList>();
  circuit->push_back(start.get());
  circuit->push_back(block);
  next->Ex()->Exec(circuit, nullptr);
}

// ---- TActShapeBlock ----

TObjInfo TActShapeBlock::GetObjInfo() {
  TObjInfo info = TActCardBlock::GetObjInfo();
  info.IndexNo = -1; // not on the palette
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("図形操作");
  info.Hint = QStringLiteral("図形の表示/移動の指示");
  return info;
}

TActShapeBlock::TActShapeBlock()
    : TActBlock([] {
        TObjParam param = TActBlock::DefaultParam(QString::fromUtf16(kKindName));
        param.Layer = 10;
        param.Priority = 50;
        // Narrower than the abilities taken over in GetObjInfo: without atDrag, CanSelect refuses
        // a newly made block in presentation while it is unlinked or linked to another block.
        param.ActType = {atShow, atAction, atLineColor, atFaceColor, atAdsorb, awAction};
        param.Width = 3;
        param.LineColor = 0xB48C5A;
        param.FaceColor = 0xE8E0B5;
        return param;
      }()) {}

void TActShapeBlock::InitFace() {
  TFont font;
  font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
  font.SetSize(14);
  Import(QStringLiteral(" 図形操作"), &font);
}

TCommonObj *TActShapeBlock::CreateActWork() {
  std::unique_ptr<TCommonObj> work = MakeKind(*this, TActShapeWork::kKindName);
  if (!dynamic_cast<TActShapeWork *>(work.get())) work = NewObject<TActShapeWork>();
  static_cast<TActWork *>(work.get())->FOwnerBlock = this;
  work->ReMake();
  FActWork = std::move(work);
  return FActWork.get();
}

// ---- TActShapeWork ----

TObjInfo TActShapeWork::GetObjInfo() {
  TObjInfo info = TActCardWork::GetObjInfo();
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("ACT図形処理");
  info.Hint = QStringLiteral("ACT図形処理");
  info.FilePath = QStringLiteral("func_action.jpg");
  return info;
}

void TActShapeWork::CreateMode(TSysMode aMode) {
  TActWork::CreateMode(aMode);
  // Shape works use the card executor too; ListOf recognises them by their type and looks for a
  // shape list.
  if (aMode == smExec) FEx = std::make_unique<TActCardWorkExec>(this);
}

void TActShapeWork::LoadOption(TMetaStream &aStream) {
  TActWork::LoadOption(aStream);
  // The two fields are read together or not at all; a shorter record leaves them at their present
  // values. The order must match SaveOption, which writes both after the inherited options.
  if (aStream.Remaining() >= 16) {
    aStream.ReadBuffer(FFromItem);
    aStream.ReadBuffer(FToItem);
  }
}

void TActShapeWork::SaveOption(TMetaStream &aStream) {
  TActWork::SaveOption(aStream);
  aStream.WriteBuffer(FFromItem);
  aStream.WriteBuffer(FToItem);
}

// Makes the works known by kind name as well as the blocks, because CreateActWork asks for its
// work by that name.
void RegisterCardBlockClasses(TObjClassList &aList) {
  aList.Add<TActCardWork>();
  aList.Add<TActCardBlock>();
  aList.Add<TActShapeWork>();
  aList.Add<TActShapeBlock>();
}

} // namespace lumora
