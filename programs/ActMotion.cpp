/*
 * Builds the motion, setup and end blocks of a program, their links, their executors and the works
 * they own. A block makes its work in CreateActWork, and CreateMode swaps in a special executor
 * when the mode is smExec. The partner pool is the shared state: links edit it, the tail writer
 * and the chain walks read its first entry, and SetActSprite looks in it for a sprite. The setup
 * work applies its whole record to the sprite's target in one call and then lets the block move
 * on. The end work follows first partners to a sprite, runs it, stops it and finishes with a step
 * for card sprites.
 */
#include "programs/ActMotion.h"

#include <QtMath>
#include <unordered_set>

#include "core/drawable/ExecUndo.h"
#include "core/model/ClassRegistry.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Font.h"
#include "presentation/ExecHandler.h"
#include "programs/ActCards.h"
#include "programs/ActCollision.h"
#include "programs/ActSprite.h"
#include "programs/ProgramContext.h"
#include "shell/input/PageSurface.h"

namespace lumora {

namespace {

// Asks the object for its program class instead of testing for TActSprite, so any program object
// that reports acSprite counts. Null gives false, because the cast of a null pointer is null.
bool IsSprite(TCommonObj *aObj) {
  auto *prog = dynamic_cast<IFActProg *>(aObj);
  return prog && prog->GetActClass() == acSprite;
}

// aEnd selects the action set: the end block gets atSize and no atAction, while the other blocks
// get atAction and no atSize.
TObjInfo BlockInfo(int aIndexNo, const char16_t *aKind, const QString &aCaption,
                   const QString &aHint, const QString &aIcon, bool aEnd) {
  TObjInfo info;
  info.IndexNo = aIndexNo;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(aKind);
  info.FormType = {otAtLine, otSurface, otText, otActBlock};
  info.ActType =
      aEnd ? TActType{atShow, atDrag, atSize, atLineColor, atFaceColor, atAdsorb, awAction}
           : TActType{atShow, atAction, atDrag, atLineColor, atFaceColor, atAdsorb, awAction};
  info.Caption = aCaption;
  info.Hint = aHint;
  info.FilePath = aIcon;
  return info;
}

// The catalogue's action set replaces the one in the default record, so a new block and its
// catalogue entry agree.
TObjParam BlockParam(const TObjInfo &aInfo) {
  TObjParam param = TActBlock::DefaultParam(aInfo.Name);
  param.ActType = aInfo.ActType;
  return param;
}

void ImportFace(TActBlock &aBlock, const QString &aText) {
  TFont font;
  font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
  font.SetSize(14);
  aBlock.Import(aText, &font);
}

// Works carry IndexNo -1, unlike the blocks with their positive numbers, and have otAction as
// their sole form.
TObjInfo WorkInfo(const char16_t *aKind, const QString &aCaption, const QString &aHint,
                  const QString &aIcon) {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(aKind);
  info.FormType = {otAction};
  info.ActType = {awAction};
  info.Caption = aCaption;
  info.Hint = aHint;
  info.FilePath = aIcon;
  return info;
}

// A work of the kind made in aBlock's context, for aBlock to own.
std::unique_ptr<TCommonObj> MakeWork(const TCommonObj &aBlock, const char16_t *aKind) {
  // The type check here is what makes the callers' static_cast to TActWork valid; on null they
  // create the work class directly.
  std::unique_ptr<TCommonObj> work = MakeKind(aBlock, aKind);
  if (!dynamic_cast<TActWork *>(work.get())) return nullptr;
  return work;
}

// The link tail: Int32 count (0 or 1), then the first partner's id.
void WriteTail(TMetaStream &aStream, TCommonObj *aFirst) {
  // The fixed-width casts set the stored size: 4 bytes for an empty tail, 12 with a partner.
  // ActLoadOption reads the same widths.
  aStream.WriteBuffer(int32_t(aFirst ? 1 : 0));
  if (aFirst) aStream.WriteBuffer(int64_t(aFirst->Id()));
}

// aBlock must not be null. A block without a pool and one with an empty pool both give null, which
// ends the chain walks below.
TCommonObj *FirstPartner(TCommonObj *aBlock) {
  TAbObjectPool *pool = aBlock->Pool();
  return pool && pool->Count() > 0 ? pool->Items(0) : nullptr;
}

} // namespace

// ---- TActMotion ----

TActMotion::TActMotion(const TObjParam &aParam) : TActBlock(aParam) {
  Param.ActType.Include(atSelectable);
}

TActMotion::~TActMotion() {
  if (TAbObjPool *partners = GetLink() ? GetLink()->GetPartners() : nullptr) partners->Clear();
}

void TActMotion::CreateLink() {
  FLink = std::make_unique<TActMotionLink>(this);
}

void TActMotion::CreateMode(TSysMode aMode) {
  TActBlock::CreateMode(aMode);
}

void TActMotion::SetActSprite(TCommonObj *aSprite) {
  // A sprite linked to this block wins over the one the caller passes; aSprite is kept when the
  // pool has none. The block itself is skipped so that it cannot be bound as its own sprite.
  if (Pool())
    for (TCommonObj *obj : *Pool())
      if (obj != this && IsSprite(obj)) {
        aSprite = obj;
        break;
      }
  TActBlock::SetActSprite(aSprite);
}

void TActMotion::LoadOption(TMetaStream &aStream) {
  // The text-object options, then the tail when there is data left (the
  // block's tail reader takes no other count).
  TActBlock::LoadOption(aStream);
  // Set after the base has read the record, so the flag holds whatever the stored options were.
  Param.ActType.Include(atSelectable);
}

void TActMotion::ActSaveOption(TMetaStream &aStream) {
  // Partner 0 alone is stored. With the partners {next block, sprite} the tail is 1 and the next
  // block's id.
  WriteTail(aStream, FirstPartner(this));
}

// ---- The motion kinds ----

TObjInfo TActMoverBlock::GetObjInfo() {
  return BlockInfo(7700, kKindName, QStringLiteral("移動"), QStringLiteral("Spriteへ移動動作指定"),
                   QStringLiteral("ACTMOVE.bmp"), false);
}
TActMoverBlock::TActMoverBlock() : TActMotion(BlockParam(GetObjInfo())) {}
void TActMoverBlock::InitFace() {
  ImportFace(*this, QStringLiteral("  移動"));
}

TObjInfo TActRotatorBlock::GetObjInfo() {
  return BlockInfo(7600, kKindName, QStringLiteral("回転"), QStringLiteral("Spriteへ回転動作指定"),
                   QStringLiteral("ACTROTATE.bmp"), false);
}
TActRotatorBlock::TActRotatorBlock() : TActMotion(BlockParam(GetObjInfo())) {}
void TActRotatorBlock::InitFace() {
  ImportFace(*this, QStringLiteral("  回転"));
}

TObjInfo TActHaltBlock::GetObjInfo() {
  return BlockInfo(7500, kKindName, QStringLiteral("停止"), QStringLiteral("Spriteへ停止指定"),
                   QStringLiteral("ACTHALT.bmp"), false);
}
TActHaltBlock::TActHaltBlock() : TActMotion(BlockParam(GetObjInfo())) {}
void TActHaltBlock::InitFace() {
  ImportFace(*this, QStringLiteral("  停止"));
}

TObjInfo TActSetupBlock::GetObjInfo() {
  return BlockInfo(7800, kKindName, QStringLiteral("設定"),
                   QStringLiteral("Spriteのパラメーター設定"), QStringLiteral("func_action.jpg"),
                   false);
}
TActSetupBlock::TActSetupBlock() : TActMotion(BlockParam(GetObjInfo())) {}
void TActSetupBlock::InitFace() {
  ImportFace(*this, QStringLiteral("  設定"));
}

// The owner is set before ReMake, so the work already knows its block while it is remade. The
// block keeps ownership through FActWork; the returned pointer is borrowed and dies when another
// work is stored there.
TCommonObj *TActSetupBlock::CreateActWork() {
  std::unique_ptr<TCommonObj> work = MakeWork(*this, TActSetupWork::kKindName);
  if (!work) work = NewObject<TActSetupWork>();
  static_cast<TActWork *>(work.get())->FOwnerBlock = this;
  work->ReMake();
  FActWork = std::move(work);
  return FActWork.get();
}

void TActSetupBlock::CreateMode(TSysMode aMode) {
  TActMotion::CreateMode(aMode);
  // Must follow the base call, since it replaces whatever executor the base has put in FEx.
  if (aMode == smExec) FEx = std::make_unique<TActSetupBlockExe>(this);
}

// ---- TActTerminate ----

TObjInfo TActTerminate::GetObjInfo() {
  return BlockInfo(7300, kKindName, QStringLiteral("おわり"), QStringLiteral("プログラム 終了"),
                   QStringLiteral("ACTEND.bmp"), true);
}

TActTerminate::TActTerminate() : TActBlock(BlockParam(GetObjInfo())) {}

void TActTerminate::InitFace() {
  // Replaces the base face's text and keeps its font.
  TActBlock::InitFace();
  Import(QStringLiteral("  おわり"), nullptr);
}

void TActTerminate::CreateLink() {
  FLink = std::make_unique<TActTermLink>(this);
}

TCommonObj *TActTerminate::CreateActWork() {
  std::unique_ptr<TCommonObj> work = MakeWork(*this, TTerminateWork::kKindName);
  if (!work) work = NewObject<TTerminateWork>();
  static_cast<TActWork *>(work.get())->FOwnerBlock = this;
  work->ReMake();
  FActWork = std::move(work);
  return FActWork.get();
}

void TActTerminate::CreateMode(TSysMode aMode) {
  TActBlock::CreateMode(aMode);
  // In other modes the base's result stands: neither the end executor nor the selectable flag is
  // added.
  if (aMode != smExec) return;
  FEx = std::make_unique<TTerminateExe>(this);
  Param.ActType.Include(atSelectable);
}

void TActTerminate::ActLoadOption(TMetaStream &aStream) {
  CheckReadable(aStream, 1, 4);
  // Remembered so that a count other than 0 or 1 can be given back. If the four bytes read as 5,
  // the position returns to their start and the next reader sees them untouched.
  const int64_t at = aStream.Position();
  int32_t count = 0;
  aStream.ReadBuffer(count);
  if (count == 0) return;
  if (count == 1) {
    CheckReadable(aStream, 1, 8);
    int64_t id = 0;
    aStream.ReadBuffer(id);
    // Just the id is kept here; no object is looked up during the read.
    FTargetId = {id};
    return;
  }
  // Not a tail this block wrote: the work's record begins here.
  aStream.SetPosition(at);
}

void TActTerminate::ActSaveOption(TMetaStream &aStream) {
  WriteTail(aStream, GetLinkedObj());
}

// ---- Links ----

bool TActMotionLink::CanLink(TCommonObj *aObj) {
  if (!aObj) return false;
  if (TActBlockLink::CanLink(aObj)) return true;
  // Objects that relay an action are accepted even though the block link refuses them.
  if (aObj->ClassType().RelaysAction()) return true;
  auto *prog = dynamic_cast<IFActProg *>(aObj);
  // Accepts a program object that names itself as its sprite, which lets a sprite in but not a
  // block that is merely bound to one.
  return prog && prog->GetActSprite() == aObj;
}

// Works as a toggle. Starting empty, a next block becomes partner 0 without touching Param.Text,
// then a first sprite is added the same way, and a further object becomes FClickAct with its name
// in Param.Text. Linking any of them again removes it, clears the click target and the text, and
// returns false.
bool TActMotionLink::DoLink(TCommonObj *aObj) {
  if (!aObj) return false;
  TAbObjPool *partners = GetPartners();
  if (partners && partners->IndexOf(aObj) >= 0) {
    RemoveLink(aObj);
    FClickAct = nullptr;
    FOwner->Param.Text.clear();
    return false;
  }
  bool spriteLinked = false;
  // The scan ends at the first partner that is no program object, so a sprite behind such a
  // partner does not count as linked.
  if (partners)
    for (TCommonObj *obj : *partners) {
      if (!dynamic_cast<IFActProg *>(obj)) break;
      if (IsSprite(obj)) spriteLinked = true;
    }
  if (!partners || partners->Count() == 0 || (IsSprite(aObj) && !spriteLinked)) {
    // ListPartner handles the first partner, when the pool may still be null; later ones go
    // straight into the existing pool.
    if (partners && partners->Count() > 0)
      partners->Add(aObj);
    else
      ListPartner(aObj);
    return true;
  }
  FClickAct = aObj;
  partners->Add(aObj);
  FOwner->Param.Text = aObj->Name;
  // An action as click target makes the block itself able to act. The flag is only ever added
  // here.
  if (dynamic_cast<TActionObj *>(aObj) || aObj->ObjInfo().ActType.Contains(awAction))
    FOwner->Param.ActType.Include(atAction);
  return true;
}

void TActMotionLink::RemoveLink(TCommonObj *aObj) {
  TAbObjPool *partners = GetPartners();
  if (!aObj || !partners) return;
  partners->Remove(aObj);
  // FClickAct does not own its object, so it must not outlive the partner entry it refers to.
  if (aObj == FClickAct) FClickAct = nullptr;
}

// With A and B as blocks and S as a sprite, setting B turns {A, S} into {B, S}, and {S} also into
// {B, S}. Null takes A out of {S, A} and leaves S.
void TActMotionLink::SetLinkedObj(TCommonObj *Value) {
  TAbObjPool *partners = GetPartners();
  if (!Value) {
    if (!partners) return;
    for (int i = 0; i < partners->Count(); ++i)
      if (!IsSprite(partners->Items(i))) {
        partners->Delete(i);
        return;
      }
    return;
  }
  if (!partners || partners->Count() == 0) {
    ListPartner(Value);
    return;
  }
  const int at = partners->IndexOf(Value);
  if (at == 0) return;
  // Taking out the old entry first prevents a duplicate. As it stood behind position 0, the pool
  // still has an item 0 for the next test.
  if (at > 0) partners->Delete(at);
  // The partner it takes the place of stays only when it is a sprite.
  if (!IsSprite(partners->Items(0))) partners->Delete(0);
  partners->Insert(0, Value);
}

TCommonObj *TActMotionLink::GetLink(int i) {
  TAbObjPool *partners = GetPartners();
  return partners && i >= 0 && i < partners->Count() ? partners->Items(i) : nullptr;
}

int TActMotionLink::LinkCount() {
  TAbObjPool *partners = GetPartners();
  return partners ? partners->Count() : 0;
}

bool TActTermLink::CanLink(TCommonObj *aObj) {
  if (!aObj) return false;
  // One partner at most: while one is linked, any other object is refused, but the same one still
  // passes so that it can be linked again.
  TCommonObj *partner = GetLinkedObj();
  if (partner && partner != aObj) return false;
  // Compares the recorded kind name, not the program class that IsSprite uses.
  if (aObj->Param.ObjName == QStringView(TActSprite::kKindName)) return false;
  return aObj->ICan(atAction) || aObj->ObjInfo().ActType.Contains(atAction);
}

// ---- Executors ----

bool TActSetupBlockExe::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  // The setup work completes inside this call, so no later animation step is awaited and
  // ActTerminate follows directly. The caller still gets the result of the work.
  const bool result = TActBlockExe::Exec(aCircuit, aAction);
  ActTerminate();
  return result;
}

bool TTerminateExe::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  // The flag is cleared before the linked object runs, so that object already finds the program
  // stopped.
  if (auto *block = dynamic_cast<TCustomActBlock *>(FSelf)) block->SetRunning(false);
  TCommonObj *linked = FSelf->GetLinkedObj();
  if (linked && !linked->ClassType().RelaysAction()) TDrawExe::Exec(aCircuit, aAction);
  // The press that ran the block goes on as a drag of it, at once.
  TSysInfo *system = FSelf->Param.ActType.Contains(atDrag) ? SysInfoOf(*FSelf) : nullptr;
  // The drag starts only if the block may be dragged, the page handler is in a TExObjEvent state
  // and this block is the active object. A run that did not come from a press on it therefore
  // leaves the mouse state alone.
  if (system) {
    TMouseEventHandler *handler = PageHandlerOf(system);
    auto *state = handler ? dynamic_cast<TExObjEvent *>(handler->MouseEvent()) : nullptr;
    if (state && handler->ActiveObj() == FSelf) {
      if (TGripGrabs *grips = handler->GripGrabs()) grips->HideGrab();
      state->BeginDrag(FSelf, true);
      handler->SetGrabState(gsMoving);
    }
  }
  return false;
}

// ---- Works ----

TObjInfo TActSetupWork::GetObjInfo() {
  return WorkInfo(kKindName, QStringLiteral("SpriteParamワーク"), QStringLiteral("パラメータ設定"),
                  QStringLiteral("func_action.bmp"));
}

TActSetupWork::TActSetupWork() {
  Param.ObjName = QString::fromUtf16(kKindName);
}

void TActSetupWork::CreateMode(TSysMode aMode) {
  TActWork::CreateMode(aMode);
  if (aMode == smExec) FEx = std::make_unique<TSetupWorkExec>(this);
}

TObjInfo TTerminateWork::GetObjInfo() {
  return WorkInfo(kKindName, QStringLiteral("ACTワーク"), QStringLiteral("終端処理"),
                  QStringLiteral("ACTEND.bmp"));
}

TTerminateWork::TTerminateWork() {
  Param.ObjName = QString::fromUtf16(kKindName);
}

void TTerminateWork::CreateMode(TSysMode aMode) {
  TActWork::CreateMode(aMode);
  if (aMode == smExec) FEx = std::make_unique<TTerminateWorkExec>(this);
}

bool TSetupWorkExec::ActExec(TCommonObj *aSprite) {
  auto *work = dynamic_cast<TActWork *>(FSelf);
  auto *sprite = dynamic_cast<TActSprite *>(aSprite);
  auto *spriteEx = sprite ? dynamic_cast<TActSpriteEx *>(sprite->Ex()) : nullptr;
  TActProc *proc = sprite ? sprite->Proc() : nullptr;
  TCommonObj *target = proc ? proc->TargetObj() : nullptr;
  auto *targetEx = target ? dynamic_cast<TDrawExe *>(target->Ex()) : nullptr;
  // Everything needed is checked before the first change, so a false return leaves work, sprite
  // and target as they were.
  if (!work || !spriteEx || !targetEx) return false;
  const TActCommands &c = work->ActCommand();
  const double zoom = ZoomOf(*work);

  // What an earlier run asked for must not be done again.
  work->ActParam.ExeType = {};
  if (c.Command.Contains(coMove_xy) || c.Command.Contains(coMove_absxy)) {
    const TRealPoint centre = sprite->Center();
    // The target is put on the sprite's centre first, because the offset below is measured from
    // there.
    target->SetRCenter(centre);
    TRealPoint offset = c.MovePos;
    // An absolute position becomes an offset in unzoomed units. At zoom 2 with the centre at (200,
    // 100), the centre counts as (100, 50), so a MovePos of (150, 80) gives (50, 30). The zoom
    // test also keeps the division from meeting zero.
    if (c.Command.Contains(coMove_absxy) && zoom > 0)
      offset = SubRealPoint(c.MovePos, TRealPoint{centre.rx / zoom, centre.ry / zoom});
    work->ActParam.MovePos = offset;
    work->ActParam = c.ComTypeToActParam(work->ActParam);
    // Set after the conversion, which works on the whole parameter record, so that this pass moves
    // and does not turn.
    work->ActParam.ExeType.Include(exMove);
    work->ActParam.ExeType.Exclude(exRotate);
    targetEx->DoAct(work);
  }
  // The turn goes about the reference point where the move left it, so
  // that the target ends at the absolute angle without leaving its place.
  proc->TargetSetCenter();
  work->ActParam.ExeType = {exRotate};
  // The record holds an absolute angle in degrees and the action takes a difference in radians:
  // from 30 to 90 it is 60 / 180 * pi, about 1.05. This runs without a move command too.
  work->ActParam.Angle = (c.Angle - spriteEx->CrrAngle()) / 180 * M_PI;
  targetEx->DoAct(work);

  // The next block keeps the speeds in its own record.
  if (TActBlockList *registry = FoundBlockRegistryOf(*work))
    if (const TActInfo *info = registry->GetActBlock(work); info && info->ActObj())
      if (auto *next = dynamic_cast<IFActProg *>(info->ActObj()->GetLinkedObj()))
        if (auto *nextWork = dynamic_cast<TActWork *>(next->GetActWork())) {
          if (c.Command.Contains(coMove_xySpeed)) nextWork->ActCommand().xySpeed = c.xySpeed;
          if (c.Command.Contains(coMove_frSpeed)) nextWork->ActCommand().frSpeed = c.frSpeed;
        }

  // Clearing comes before the switches, so a record with both clear and on starts from an empty
  // trace.
  if (c.Command.Contains(coTraceClear))
    if (TActTrace *trace = proc->MakeTrace()) trace->Clear();
  // Off wins over on.
  if (c.Command.Contains(coTrace)) sprite->ActParam.ExeType.Include(exTrace);
  if (c.Command.Contains(coStopTrace)) sprite->ActParam.ExeType.Exclude(exTrace);
  // A width of 0 leaves the sprite's pen alone, colour included.
  if (work->Param.Width != 0) {
    sprite->Param.LineColor = work->Param.LineColor;
    sprite->Param.Width = work->Param.Width;
  }
  return true;
}

namespace {

// The card list a card sprite works for: the list it is linked to, else
// the list reached from aWork's linked object.
TCardListBlock *CardListOf(TCardSprite &aSprite, TActWork &aWork) {
  if (auto *list = dynamic_cast<TCardListBlock *>(aSprite.GetLinkedObj())) return list;
  // First partners can form a ring; an object met twice ends the walk.
  std::unordered_set<TCommonObj *> seen;
  for (TCommonObj *obj = aWork.GetLinkedObj(); obj && seen.insert(obj).second;
       obj = FirstPartner(obj))
    if (auto *list = dynamic_cast<TCardListBlock *>(obj)) return list;
  return nullptr;
}

// After the end work ran on a card sprite: with the first action work of
// the circuit holding coRaise, the cards its option letters name ("A" to
// "J", one letter for each sprite of the card list) are raised; with
// coMove_absxy as well, that work then plays on the list's first sprite.
void CardEndStep(const TObjList &aCircuit, TCardSprite &aSprite, TActWork &aEndWork) {
  TActWork *work = nullptr;
  TActWorkExec *exec = nullptr;
  // The circuit is in running order, so the earliest work that has an executor is taken.
  for (TCommonObj *obj : aCircuit)
    if (auto *found = dynamic_cast<TActWork *>(obj))
      if ((exec = found->WorkExec())) {
        work = found;
        break;
      }
  TCardListBlock *list = CardListOf(aSprite, aEndWork);
  if (!work || !exec || !list || !list->Pool()) return;
  std::vector<TActSprite *> sprites;
  for (TCommonObj *child : *list->Pool())
    if (auto *sprite = dynamic_cast<TActSprite *>(child)) sprites.push_back(sprite);
  TActCommands &c = work->ActCommand();
  if (!c.Command.Contains(coRaise) || sprites.empty()) return;
  // The sprite count limits how many letters are read, one per index. With three sprites and the
  // option "CAJ", cards 2, 0 and 9 are raised; a character outside A to J is skipped.
  for (size_t i = 0; i < sprites.size(); ++i) {
    exec->SetActSprite(sprites.front());
    const char16_t letter = c.Option.Chars(int(i));
    if (letter >= u'A' && letter <= u'J')
      if (TNumberCard *card = list->getCard(letter - u'A')) card->DoRaise();
  }
  if (c.Command.Contains(coMove_absxy)) exec->SpriteActExec(sprites.front());
}

} // namespace

bool TTerminateWorkExec::Exec(TCircuit &aCircuit, TCommonObj *) {
  auto *work = dynamic_cast<TActWork *>(FSelf);
  if (!work) return false;
  // A run started without a circuit gets its own here, since the checks and CardEndStep below need
  // the list.
  if (!aCircuit) aCircuit = std::make_unique<TObjList>();
  // Stops endless runs: a work already in the circuit does not run twice, and no work joins once
  // 1000 entries are reached.
  if (aCircuit->size() >= 1000 ||
      std::find(aCircuit->begin(), aCircuit->end(), FSelf) != aCircuit->end())
    return false;
  aCircuit->push_back(FSelf);
  // The sprite: follow first partners from the work's linked object.
  std::unordered_set<TCommonObj *> seen;
  TCommonObj *obj = work->GetLinkedObj();
  // Ends at a sprite, at the end of the chain or at an object seen before. In the last two cases
  // the cast below yields null and the run fails.
  while (obj && !dynamic_cast<TActSprite *>(obj) && seen.insert(obj).second)
    obj = FirstPartner(obj);
  auto *sprite = dynamic_cast<TActSprite *>(obj);
  if (!sprite || !sprite->Ex()) return false;
  // What the run does to the target is one presentation undo step.
  if (IExecUndo *undo = ExecUndoOf(sprite); undo && sprite->Target())
    undo->Action(sprite->Target(), false);
  bool result = false;
  // A std::exception from the sprite counts as a failed run, so the running flag is still cleared
  // and the card step still takes place.
  try {
    result = sprite->Ex()->Exec(aCircuit, work);
  } catch (const std::exception &) {
    result = false;
  }
  sprite->SetRunning(false);
  if (auto *card = dynamic_cast<TCardSprite *>(sprite)) CardEndStep(*aCircuit, *card, *work);
  return result;
}

} // namespace lumora
