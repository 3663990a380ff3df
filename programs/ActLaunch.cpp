/*
 * Makes and runs the blocks that start a program. When a launch block opens in presentation, its
 * executor follows the chain of linked blocks to the sprite the program works on and hands that
 * sprite to the blocks on the way; a run from outside does this again. Exec then looks up the
 * object named in the block's text, adds the block to the circuit and passes control on. A start
 * block can also hold a block and a sprite as partners, which are saved as ids and become links
 * again after a read.
 */
#include "programs/ActLaunch.h"

#include <unordered_set>

#include "core/drawable/ExecUndo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "programs/ActMotion.h"
#include "programs/ActSprite.h"
#include "programs/ProgramContext.h"

namespace lumora {

namespace {

IFActProg *ActProg(TCommonObj *aObj) {
  return dynamic_cast<IFActProg *>(aObj);
}

// Goes by the stored kind name and not by the type: an object of a class derived from TActSprite
// does not count when its ObjName differs.
bool IsSpriteKind(TCommonObj *aObj) {
  return aObj && aObj->Param.ObjName == QStringView(TActSprite::kKindName);
}

// The next object of a chain: the first block of aObj's partners other
// than aObj itself.
TCommonObj *NextInChain(TCommonObj *aObj) {
  if (!aObj || !aObj->Pool()) return nullptr;
  for (TCommonObj *obj : *aObj->Pool())
    if (obj && obj != aObj && dynamic_cast<TActBlock *>(obj)) return obj;
  return nullptr;
}

// Null is allowed and gives false, since the dynamic cast of null is null; FindSprite relies on
// this for its last test.
bool RunsOnSprites(TCommonObj *aObj) {
  IFActProg *prog = ActProg(aObj);
  return prog && (prog->GetActClass() == acSprite || prog->GetActClass() == acCardList);
}

TObjInfo LaunchInfo(int aIndexNo, const char16_t *aKind, const QString &aCaption,
                    const QString &aHint, const QString &aIcon, bool aDrag) {
  TObjInfo info;
  info.IndexNo = aIndexNo;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(aKind);
  info.FormType = {otAtLine, otSurface, otText, otActBlock};
  info.ActType = {atShow, atAction, atSize, atLineColor, atFaceColor, atAdsorb};
  if (aDrag) info.ActType.Include(atDrag);
  info.Caption = aCaption;
  info.Hint = aHint;
  info.FilePath = aIcon;
  return info;
}

// The action set is copied from the catalogue record, so a kind whose record lacks atDrag starts
// without it too.
TObjParam LaunchParam(const TObjInfo &aInfo) {
  TObjParam param = TActBlock::DefaultParam(aInfo.Name);
  param.ActType = aInfo.ActType;
  return param;
}

} // namespace

// ---- TActLaunch ----

TObjInfo TActLaunch::GetObjInfo() {
  return LaunchInfo(-1, kKindName, QStringLiteral("開　始"), QStringLiteral("プログラム スタート"),
                    QStringLiteral("開始.bmp"), false);
}

TActLaunch::TActLaunch() : TActLaunch(LaunchParam(GetObjInfo())) {}

TActLaunch::TActLaunch(const TObjParam &aParam) : TActBlock(aParam) {}

QString TActLaunch::FaceText() {
  return QStringLiteral("  　") + ObjInfo().Caption;
}

void TActLaunch::InitFace() {
  // After the base face, so that its font stays.
  TActBlock::InitFace();
  Import(FaceText(), nullptr);
}

void TActLaunch::CreateLink() {
  FLink = std::make_unique<TActLaunchLink>(this);
}

void TActLaunch::CreateMode(TSysMode aMode) {
  TActBlock::CreateMode(aMode);
  if (aMode != smExec) return;
  FEx = std::make_unique<TLaunchExe>(this);
  Param.ActType.Include(atSelectable);
}

void TActLaunch::Open(int aPNo) {
  TActBlock::Open(aPNo);
  if (auto *exe = dynamic_cast<TLaunchExe *>(Ex())) exe->BindSprite();
}

// ---- TActBooter ----

TObjInfo TActBooter::GetObjInfo() {
  return LaunchInfo(7200, kKindName, QStringLiteral("開　始"),
                    QStringLiteral("ここからプログラム開始"), QStringLiteral("ACTPLAY.bmp"), true);
}

TActBooter::TActBooter() : TActLaunch(LaunchParam(GetObjInfo())) {}

// ---- TActStart ----

TObjInfo TActStart::GetObjInfo() {
  return LaunchInfo(7100, kKindName, QStringLiteral("起　動"),
                    QStringLiteral("ACT開始を起動するランチャー"), QStringLiteral("ACTBOOT.bmp"),
                    true);
}

TActStart::TActStart() : TActLaunch(LaunchParam(GetObjInfo())) {
  // Selectable from the start, as every read of its record makes it.
  Param.ActType.Include(atSelectable);
}

TActStart::~TActStart() {
  // Done in the body, while the base part of the object still holds the link.
  if (TAbObjPool *partners = GetLink() ? GetLink()->GetPartners() : nullptr) partners->Clear();
}

void TActStart::CreateLink() {
  FLink = std::make_unique<TActStartLink>(this);
}

void TActStart::CreateMode(TSysMode aMode) {
  TActLaunch::CreateMode(aMode);
  // The base call has already set a TLaunchExe; this one replaces it, so the order matters.
  if (aMode == smExec) FEx = std::make_unique<TActStartExe>(this);
}

TCommonObj *TActStart::Booter() {
  auto *link = dynamic_cast<TActStartLink *>(GetLink());
  return link ? link->Slot(0) : nullptr;
}

TCommonObj *TActStart::Sprite() {
  auto *link = dynamic_cast<TActStartLink *>(GetLink());
  return link ? link->Slot(1) : nullptr;
}

void TActStart::UpdateLink(TCommonObj *aCompo) {
  if (TActBlockList *registry = FoundBlockRegistryOf(*this)) registry->UpdateLink(this);
  ActUpdateLink(aCompo);
}

void TActStart::ActUpdateLink(TCommonObj *aCompo) {
  // Only a read leaves ids behind: the slots are then made from them.
  if (FTargetId.empty()) return;
  // The ids are taken out before use, so a later call finds none and keeps the links made since.
  // An id of 0 is an empty slot; an id that finds no object, or one that is neither block nor
  // sprite, is passed over.
  const std::vector<int64_t> ids = std::move(FTargetId);
  FTargetId.clear();
  auto *link = dynamic_cast<TActStartLink *>(GetLink());
  if (!link) return;
  if (TAbObjPool *partners = link->GetPartners()) partners->Clear();
  const auto find = [aCompo, this](int64_t aId) -> TCommonObj * {
    if (!aCompo || !aCompo->Pool()) return nullptr;
    for (TCommonObj *obj : *aCompo->Pool())
      if (obj && obj != this && obj->Id() == aId) return obj;
    return nullptr;
  };
  for (const int64_t id : ids) {
    if (id == 0) continue;
    TCommonObj *obj = find(id);
    if (dynamic_cast<TActBlock *>(obj) || IsSpriteKind(obj)) link->SetLinkedObj(obj);
  }
}

void TActStart::LoadOption(TMetaStream &aStream) {
  TActLaunch::LoadOption(aStream);
  Param.ActType.Include(atSelectable);
}

// A count of 0 or less leaves no ids, and ActUpdateLink then does not touch the slots. The room
// for the ids is checked before the vector grows, so that a damaged count does not first claim the
// memory.
void TActStart::ActLoadOption(TMetaStream &aStream) {
  CheckReadable(aStream, 1, 4);
  int32_t count = 0;
  aStream.ReadBuffer(count);
  FTargetId.clear();
  if (count <= 0) return;
  CheckReadable(aStream, count, 8);
  FTargetId.resize(size_t(count));
  for (int64_t &id : FTargetId)
    aStream.ReadBuffer(id);
}

void TActStart::ActSaveOption(TMetaStream &aStream) {
  // Two ids are written whatever the slots hold, the block's first. With just a sprite of id 57
  // the values are 2, 0, 57, and the 0 is skipped when the links are made again.
  aStream.WriteBuffer(int32_t(2));
  for (int i = 0; i < 2; ++i) {
    TCommonObj *obj = i == 0 ? Booter() : Sprite();
    aStream.WriteBuffer(int64_t(obj ? obj->Id() : 0));
  }
}

// ---- Links ----

bool TActLaunchLink::CanLink(TCommonObj *aObj) {
  return dynamic_cast<TActBlock *>(aObj) != nullptr;
}

// A slot is found by kind, not by position: when a sprite is the sole partner, slot 0 is null and
// slot 1 gives the sprite.
TCommonObj *TActStartLink::Slot(int i) {
  TAbObjPool *partners = GetPartners();
  if (!partners) return nullptr;
  for (TCommonObj *obj : *partners) {
    if (i == 0 && dynamic_cast<TActBlock *>(obj)) return obj;
    if (i == 1 && IsSpriteKind(obj)) return obj;
  }
  return nullptr;
}

bool TActStartLink::CanLink(TCommonObj *aObj) {
  // Narrower than Slot and ActUpdateLink, which take any TActBlock: a block must be of the booter
  // kind here.
  return aObj && (aObj->Param.ObjName == QStringView(TActBooter::kKindName) || IsSpriteKind(aObj));
}

TCommonObj *TActStartLink::GetLink(int i) {
  // Without a block the sprite moves up, so it is given for both index 0 and index 1.
  if (i == 0) return Slot(0) ? Slot(0) : Slot(1);
  if (i == 1) return Slot(1);
  return nullptr;
}

// A slot holds one object, and a new one replaces the old. Null is not a sprite, so it empties the
// block's slot and leaves the sprite linked.
void TActStartLink::SetLinkedObj(TCommonObj *Value) {
  const bool sprite = IsSpriteKind(Value);
  // The slot taken is emptied first.
  if (TCommonObj *old = Slot(sprite ? 1 : 0); old && old != Value)
    if (TAbObjPool *partners = GetPartners()) partners->Remove(old);
  if (!Value) return;
  TAbObjPool *partners = GetPartners();
  if (partners && partners->IndexOf(Value) >= 0) return;
  if (!partners || partners->Count() == 0) {
    ListPartner(Value);
    return;
  }
  // The sprite goes to the end and the block to the front, so the pool order is block, then
  // sprite, whichever was linked first.
  if (sprite)
    partners->Add(Value);
  else
    partners->Insert(0, Value);
}

bool TActStartLink::DoLink(TCommonObj *aObj) {
  if (!aObj) return false;
  if (dynamic_cast<TActBlock *>(aObj)) return TActLaunchLink::DoLink(aObj);
  if (!IsSpriteKind(aObj)) return false;
  // Linking the sprite that is already there takes it out again, and the false says that no link
  // was made.
  if (Slot(1) == aObj) {
    RemoveLink(aObj);
    return false;
  }
  SetLinkedObj(aObj);
  return true;
}

void TActStartLink::RemoveLink(TCommonObj *aObj) {
  TAbObjPool *partners = GetPartners();
  if (!aObj || !partners) return;
  partners->Remove(aObj);
  // FClickAct would otherwise go on pointing at an object that is no longer a partner.
  if (aObj == FClickAct) FClickAct = nullptr;
}

// ---- TLaunchExe ----

void TLaunchExe::ExecRoot(TPoint aPos) {
  auto *block = dynamic_cast<TCustomActBlock *>(FSelf);
  // A click on a block whose program is still running is ignored; Exec sets that state.
  if (block && block->Running()) return;
  TDrawExe::ExecRoot(aPos);
}

// Walks from block to block until an object runs on sprites itself or a terminator follows, whose
// linked object is then taken. With a launch block, a second block and a terminator linked to
// sprite S, the result is S. A chain that breaks off, loops back or ends in something else gives
// null.
TCommonObj *TLaunchExe::FindSprite(TCommonObj *aStart) {
  TCommonObj *obj = aStart;
  TCommonObj *found = nullptr;
  // A chain may lead back into itself: each object is visited once.
  std::unordered_set<TCommonObj *> seen;
  while (obj && seen.insert(obj).second) {
    if (!ActProg(obj)) return nullptr;
    if (RunsOnSprites(obj)) {
      found = obj;
      break;
    }
    TCommonObj *next = NextInChain(obj);
    if (!next) return nullptr;
    if (next->Param.ObjName == QStringView(TActTerminate::kKindName)) {
      found = next->GetLinkedObj();
      break;
    }
    obj = next;
  }
  return RunsOnSprites(found) ? found : nullptr;
}

// A null sprite is handed on as well, which replaces what an earlier binding left. The walk ends
// at the first object that is not a program or has been visited before.
void TLaunchExe::BindChain(TCommonObj *aStart, TCommonObj *aSprite) {
  std::unordered_set<TCommonObj *> seen;
  for (TCommonObj *obj = aStart; obj && seen.insert(obj).second; obj = NextInChain(obj)) {
    IFActProg *prog = ActProg(obj);
    if (!prog) break;
    prog->SetActSprite(aSprite);
  }
}

void TLaunchExe::BindSprite() {
  // The registry refreshes the links first, because the walk below depends on them.
  if (TActBlockList *registry = FoundBlockRegistryOf(*FSelf)) registry->UpdateLink();
  TCommonObj *sprite = FindSprite(FSelf);
  if (auto *actSprite = dynamic_cast<TActSprite *>(sprite)) actSprite->SetRunning(false);
  BindChain(FSelf, sprite);
}

void TActStartExe::BindSprite() {
  auto *start = dynamic_cast<TActStart *>(FSelf);
  TCommonObj *sprite = start ? start->Sprite() : nullptr;
  // A sprite linked to the start block itself goes before one found along the chain; the search is
  // just the fallback.
  if (!sprite) {
    TLaunchExe::BindSprite();
    return;
  }
  if (TActBlockList *registry = FoundBlockRegistryOf(*FSelf)) registry->UpdateLink();
  if (auto *actSprite = dynamic_cast<TActSprite *>(sprite)) actSprite->SetRunning(false);
  BindChain(FSelf, sprite);
}

bool TLaunchExe::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  // A run that comes from a click or an ordinary object binds first.
  const bool fromOutside = !aCircuit || aCircuit->empty() || !ActProg(aCircuit->back());
  if (fromOutside) BindSprite();
  if (aAction) DoAct(aAction);
  if (aCircuit && !aCircuit->empty() && IsCircuitEnd(aCircuit, aAction)) return false;
  // An empty name names nothing (it would find any object without a name).
  TActBlockList *registry = FoundBlockRegistryOf(*FSelf);
  TCommonObj *target = registry && !FSelf->Param.Text.isEmpty()
                           ? registry->GetActInfo(FSelf->Param.Text).ActObj()
                           : nullptr;
  if (!target || target == FSelf || !target->Ex()) return false;
  if (!aCircuit) aCircuit = std::make_unique<TObjList>();
  // From here on the circuit ends in a program, so a launch block run next does not see itself as
  // started from outside: it neither binds again nor records an undo step.
  aCircuit->push_back(FSelf);
  if (IFActProg *prog = ActProg(target); aAction && prog) {
    TCommonObj *sprite = prog->GetActSprite();
    TCommonObj *linked = sprite ? sprite->GetLinkedObj() : nullptr;
    // When the object linked to the target's sprite can act, it runs in the target's place. The
    // answer is then false whatever that run returns, and this block is not marked as running.
    if (linked && linked->ICan(atAction) && linked->Ex()) {
      linked->Ex()->Exec(aCircuit, aAction);
      return false;
    }
  }
  auto *block = dynamic_cast<TCustomActBlock *>(FSelf);
  // The target's state before a program started from outside is one undo
  // step.
  if (auto *sprite = block ? dynamic_cast<TActSprite *>(block->GetActSprite()) : nullptr;
      fromOutside && sprite && sprite->Target())
    if (IExecUndo *undo = ExecUndoOf(sprite)) undo->Action(sprite->Target(), false);
  // Set before the target runs, so that ExecRoot already turns away clicks that come during the
  // run.
  if (block) block->SetRunning(true);
  return target->Ex()->Exec(aCircuit, aAction);
}

} // namespace lumora
