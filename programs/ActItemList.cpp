/*
 * Lays out a row of items and plays the swap of two of them, one timed glide per sprite. The list
 * keeps items and sprites in one pool and finds them by kind and pool order, so that order decides
 * which item a letter means. Prepare turns the command's two letters into a target and a
 * destination; StartMove then starts a timer whose ticks shift the item and whose end sets it on
 * its goal. The two sprites share the list's FTargets: the second start exchanges homes and pool
 * places, so the homes must have been read before.
 */
#include "programs/ActItemList.h"

#include <algorithm>
#include <cmath>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "programs/ActBlock.h"
#include "programs/ActCardBlock.h"
#include "programs/ActCommands.h"
#include "programs/ProgramContext.h"

namespace lumora {

// ---- TListItem ----

TListItem::TListItem(const TObjParam &aParam, const char16_t *aKind, double aWidth, double aHeight)
    : TCustomRect(aParam) {
  Param.ObjName = QString::fromUtf16(aKind);
  // Corner 0 is the top left and corner 2 the bottom right; LayOut takes the item's width from
  // these two, so the order of the points must stay.
  FPolygon = {{0, 0}, {aWidth, 0}, {aWidth, aHeight}, {0, aHeight}};
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

TListItem::~TListItem() {
  // The lookup may give null, and then there is nothing to take out; otherwise the entry goes
  // together with the item.
  if (TActBlockList *registry = LiveBlockRegistry(FMadeIn)) registry->RemoveInfo(this);
}

void TListItem::Open(int aPNo) {
  TCustomRect::Open(aPNo);
  if (ContextOf(*this).MakeInfo().SysMode == smExec && !FPolygon.empty()) FOrgPos = FPolygon[0];
}

bool TListItem::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  return RectangleCheck(pNo, pRect, pOffset);
}

TGrabRect TListItem::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return RectangleFormat(pNo, pOffset, pDragRect);
}

bool TListItem::LoadPlace(TMetaStream &aStream) {
  if (aStream.Remaining() <= 0) return false;
  // Reads in the order SavePlace writes: the order number, then a point list of which just the
  // first point counts. An empty list leaves the home as it was.
  aStream.ReadBuffer(FOrder);
  std::vector<TRealPoint> home;
  aStream.ReadBuffer(home);
  if (!home.empty()) FOrgPos = home.front();
  return true;
}

void TListItem::SavePlace(TMetaStream &aStream) {
  aStream.WriteBuffer(FOrder);
  aStream.WriteBuffer(std::vector<TRealPoint>{FOrgPos});
}

// ---- TListSprite ----

TListSprite::TListSprite(const char16_t *aKind) {
  Param.ObjName = QString::fromUtf16(aKind);
}

void TListSprite::CreateMode(TSysMode aMode) {
  TActSprite::CreateMode(aMode);
  // Set after the base call, so that the executor of the list's own kind is the one that stays.
  if (aMode == smExec) FEx = NewSpriteEx();
}

TObjInfo TListSprite::SpriteInfo(const char16_t *aKind, const char16_t *aCaption,
                                 const char16_t *aHint) {
  TObjInfo info = TActSprite::GetObjInfo();
  info.IndexNo = -1;
  info.Name = QString::fromUtf16(aKind);
  info.Caption = QString::fromUtf16(aCaption);
  info.Hint = QString::fromUtf16(aHint);
  info.FilePath.clear();
  return info;
}

TItemList *TListSprite::ItemList() {
  return dynamic_cast<TItemList *>(GetLinkedObj());
}

bool TListSprite::CanDrag(TCommonObj *aObj) {
  TItemList *list = ItemList();
  // The link alone is not enough: the sprite must also be in the list's pool, or the base rule
  // decides.
  if (aObj && aObj == list && list->Pool() && list->Pool()->IndexOf(this) >= 0) return true;
  return TActSprite::CanDrag(aObj);
}

// ---- TListItemProc ----

namespace {

// An item move's tick, in ms.
constexpr uint32_t kItemInterval = 32;
// The time a sprite run without motion takes, in ms.
constexpr double kNoMoveTime = 100;

} // namespace

TListItemProc::~TListItemProc() {
  // FExec is a bare pointer, and the weak FExecAlive tells whether it may still be used; the
  // process can outlive the executor.
  if (FTimer && FExecAlive.lock()) FExec->ForgetMove(FTimer);
}

TActCardWorkExec *TListItemProc::CardExec() const {
  auto *work = dynamic_cast<TActWork *>(FAction);
  return work ? dynamic_cast<TActCardWorkExec *>(work->WorkExec()) : nullptr;
}

// The old target is dropped first, so an early return leaves none and StartMove then gives false.
// For the letters "B" and "D" the first sprite gets (1, 3) and moves item 1 to the home of item 3,
// while the second gets (3, 1). An unusable letter gives -1, for which Item returns null; the
// sprite's values are set even then.
void TListItemProc::Bookkeep(bool aSetMove) {
  FTargetObj = nullptr;
  FOrgPos.clear();
  auto *sprite = static_cast<TListSprite *>(FSelf);
  TItemList *list = sprite->ItemList();
  TActCommands *commands = Commands();
  if (!list || !list->ListSprite(0) || !list->ListSprite(1) || !commands) return;
  const int a = CardIndexOf(commands->Option.Chars(0));
  const int b = CardIndexOf(commands->Option.Chars(1));
  const bool first = list->ListSprite(0) == sprite;
  if (!first && list->ListSprite(1) != sprite) return;
  const int mine = first ? a : b;
  const int partner = first ? b : a;
  sprite->Param.SetObjValue(mine);
  sprite->Param.SetValue2(partner);
  TListItem *item = list->Item(mine);
  TListItem *other = list->Item(partner);
  if (!item || !other || item == other) return;
  if (aSetMove) commands->MovePos = other->FOrgPos;
  FTargetObj = item;
  FOrgPos = item->Polygon();
  const double zoom = ZoomOf(*sprite);
  const TRect space = sprite->WorkSpace();
  FSpace = {space.Left * zoom, space.Top * zoom, space.Right * zoom, space.Bottom * zoom};
}

void TListItemProc::Prepare(TCommonObj *aAction) {
  if (aAction) FAction = aAction;
  Bookkeep(true);
}

void TListItemProc::DropTimer() {
  if (FTimer && FExecAlive.lock()) FExec->ForgetMove(FTimer);
  KillTimer();
}

// An earlier timer is dropped first, so a process has one counted move at a time. The terminate
// event holds the executor and its weak token instead of this process, so it reports the end
// without needing the process and does nothing once the executor is gone.
void TListItemProc::StartCounted(TActCardWorkExec &aExec, int32_t aStop, bool aMove) {
  DropTimer();
  FExec = &aExec;
  FExecAlive = aExec.Alive();
  FTimer = TActTimer::Create(FAction, aExec.ActSprite(), aStop, kItemInterval);
  TActCardWorkExec *exec = &aExec;
  std::weak_ptr<int> alive = FExecAlive;
  TActTimer::TTerminateEvent terminate = [exec, alive] {
    if (alive.lock()) exec->ActCardTerminate();
  };
  if (aMove)
    FTimer->SetEvent([this](TAmmTimer *aSender) { TimerProc(aSender); },
                     [this](TAmmTimer *aSender, bool &aContinue) { CountProc(aSender, aContinue); },
                     terminate);
  else
    FTimer->SetEvent(
        {},
        [this](TAmmTimer *, bool &aContinue) {
          // A false aContinue marks the end of the count; the timer is let go here as CountProc
          // does for a real move.
          if (!aContinue) DropTimer();
        },
        terminate);
  // Added before the start, so that the executor knows the move by the time a tick or the end can
  // come.
  aExec.AddMove(FTimer);
  FTimer->Start();
}

bool TListItemProc::StartMove() {
  FHalt = false;
  FMoving = false;
  TActCommands *commands = Commands();
  TActCardWorkExec *exec = CardExec();
  TItemList *list = static_cast<TListSprite *>(FSelf)->ItemList();
  if (!commands || !exec || !list || !FTargetObj || FOrgPos.empty()) return false;
  static_cast<TActWork *>(FAction)->ActParam.Angle = 0;
  // Copied, so that a glide under way does not follow a later change of the command's MovePos.
  FMovePos = commands->MovePos;
  // The time is taken from the destination's distance from the page's
  // origin, as the item moves always have been timed.
  const double speed = commands->xySpeed;
  // For a destination of (300, 400) and a speed of 0.5 the distance 500 takes 1000 ms, or 31.25
  // ticks: the rate is 0.032 a tick and the timer stops at 31. A speed of zero, a destination on
  // the origin or an infinite result falls back to 3 ticks, which also keeps the rate finite.
  double ticks = speed > 0 ? std::hypot(FMovePos.rx, FMovePos.ry) / speed / kItemInterval : 0;
  if (!(ticks > 0) || !std::isfinite(ticks)) ticks = 3;
  FAnimRate = 1 / ticks;
  // The first sprite to start just leaves its target here. The second finds two entries, swaps
  // them if the command says so and empties the list for the next swap. Both have copied their
  // destinations by then, so exchanging the homes does not redirect either glide.
  list->FTargets.push_back(FTargetObj);
  if (list->FTargets.size() > 1) {
    if (commands->Command.Contains(coSwap)) {
      auto *first = dynamic_cast<TListItem *>(list->FTargets[0]);
      auto *second = dynamic_cast<TListItem *>(list->FTargets[1]);
      if (first && second && first != second) list->SwapItems(*first, *second);
    }
    list->FTargets.clear();
  }
  StartCounted(*exec, std::max(int32_t(std::lround(ticks)), 1), true);
  return true;
}

void TListItemProc::PlaceAt(double aProgress, bool aKeepInSpace) {
  // One shift, measured from the first point, serves the whole outline, so the shape stays.
  // Starting from the first outline instead of the present place keeps errors from adding up: on
  // the way from x 10 to x 90 a progress of 0.25 adds 20 to each x.
  const TRealPoint d = SubRealPoint(FMovePos, FOrgPos[0]);
  std::vector<TRealPoint> points = FOrgPos;
  for (TRealPoint &point : points)
    point = AddRealPoint(point, {d.rx * aProgress, d.ry * aProgress});
  if (aKeepInSpace) KeepInWorkSpace(points);
  // The place the item leaves is painted again too, so that no edge of it
  // stays on the items it passes over.
  if (FTargetObj->Maker()) FTargetObj->Maker()->Invalidate(false);
  TargetTakes(points);
  if (FTargetObj->Maker()) FTargetObj->Maker()->Invalidate(false);
}

void TListItemProc::TimerProc(TAmmTimer *) {
  if (FStopSW) {
    FStopSW = false;
    return;
  }
  // FMoving turns away a tick that comes in while PlaceAt is still at work on another.
  if (FMoving || FHalt || !FTargetObj || !FTimer || FOrgPos.empty()) return;
  FMoving = true;
  // The stop count is rounded but the rate is not: 2.6 ticks run to 3, and 3 / 2.6 would carry the
  // item past its goal without the cap.
  PlaceAt(std::min(FTimer->Count() * FAnimRate, 1.0), true);
  FMoving = false;
}

void TListItemProc::CountProc(TAmmTimer *, bool &aContinue) {
  if (aContinue) return;
  // Rounding can leave the last tick short (31 * 0.032 = 0.992), so the end is placed with full
  // progress, and without the work space limit, which could hold the item off its destination.
  if (FTargetObj && !FOrgPos.empty()) PlaceAt(1, false);
  DropTimer();
}

bool TListItemProc::NoExec(TCommonObj *aAction) {
  if (aAction) FAction = aAction;
  FHalt = false;
  FMoving = false;
  TActCardWorkExec *exec = CardExec();
  if (!exec || !Commands()) return false;
  Bookkeep(false);
  FMovePos = Commands()->MovePos;
  // 100 / 32 = 3.125 is rounded to 3 ticks, about 96 ms.
  const double ticks = kNoMoveTime / kItemInterval;
  StartCounted(*exec, std::max(int32_t(std::lround(ticks)), 1), false);
  return true;
}

// ---- TListSpriteEx ----

TListSpriteEx::TListSpriteEx(TCommonObj *aSelf, std::unique_ptr<TListItemProc> aProc)
    : TActSpriteEx(aSelf, std::move(aProc)) {}

TListItemProc *TListSpriteEx::ItemProc() const {
  // The cast holds because the constructor takes nothing but a TListItemProc.
  return static_cast<TListItemProc *>(Proc());
}

bool TListSpriteEx::ActExec(TCommonObj *aAction) {
  try {
    // Must come before StartMove, which relies on the target, outline and destination set here. A
    // standard exception from either counts as a move that did not start.
    ItemProc()->Prepare(aAction);
    return ItemProc()->StartMove();
  } catch (const std::exception &) {
    return false;
  }
}

bool TListSpriteEx::NoExec(TCommonObj *aAction) {
  try {
    return ItemProc()->NoExec(aAction);
  } catch (const std::exception &) {
    return false;
  }
}

// ---- TItemList ----

TItemList::TItemList(const TObjParam &aParam, const char16_t *aKind, const TListKinds &aKinds,
                     std::vector<TRealPoint> aOutline)
    : TExContnr(aParam), FKinds(aKinds) {
  Param.ObjName = QString::fromUtf16(aKind);
  FPolygon = std::move(aOutline);
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

TItemList::~TItemList() {
  if (TActBlockList *registry = LiveBlockRegistry(FMadeIn)) registry->RemoveInfo(this);
}

// LayOut calls Number, which is pure virtual in this class, so the items are made here and not in
// the constructor, where the concrete kind does not exist yet.
void TItemList::AfterConstruction() {
  TExContnr::AfterConstruction();
  InitGrabInfo();
  LayOut();
}

// Counts down just on children that aIs accepts: in a pool of sprite, item, item, index 1 with the
// item test gives the third child. The static casts of Item and ListSprite rely on the test
// matching the type.
TCommonObj *TItemList::Nth(int aIndex, bool (*aIs)(const TCommonObj *)) const {
  if (aIndex < 0 || !Pool()) return nullptr;
  for (TCommonObj *child : *Pool())
    if (aIs(child) && aIndex-- == 0) return child;
  return nullptr;
}

TListItem *TItemList::Item(int aid) const {
  return static_cast<TListItem *>(Nth(aid, FKinds.IsItem));
}

TListSprite *TItemList::ListSprite(int aIndex) const {
  return static_cast<TListSprite *>(Nth(aIndex, FKinds.IsSprite));
}

int TItemList::ItemCount() const {
  // A stored 0 counts as 1 and a stored 25 as 10.
  return std::clamp(Param.ObjValue(), 1, kMaxItems);
}

void TItemList::SetItemCount(int aCount) {
  Param.SetObjValue(std::clamp(aCount, 1, kMaxItems));
}

// A fresh item is made for each place, even one already filled, because its outline gives the
// size; it is freed at the end of the round unless the pool takes it. When the kind cannot be
// made, the work stops and the list's own outline stays as it was.
void TItemList::LayOut() {
  if (FPolygon.size() < 4) return;
  const int count = ItemCount();
  int x = RoundReal(FPolygon[0].rx);
  const double top = FPolygon[0].ry;
  int w = 0;
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<TCommonObj> made =
        ContextOf(*this).Classes().CreateObject(QString::fromUtf16(FKinds.Item));
    auto *item = dynamic_cast<TListItem *>(made.get());
    if (!item || !FKinds.IsItem(item) || item->Polygon().size() < 3) return;
    w = RoundReal(item->Polygon()[2].rx - item->Polygon()[0].rx);
    const TRealPoint at = item->Polygon()[0];
    item->Move({x - at.rx, top - at.ry}, nullptr, true);
    Number(*item, i);
    item->FOrder = i;
    // The gap is a seventh of the width in whole numbers. Items 70 wide from x 0 stand at 0, 80
    // and 160; x ends at 240, and taking the last gap off below gives the list's right edge, 230.
    x = RoundReal(double(w / 7) + item->Polygon()[2].rx);
    if (TListItem *old = Item(i)) {
      // An item already there takes the new item's outline; it keeps its
      // texts, colours and form.
      old->SetPolygon(item->Polygon());
      old->ReMake();
    } else {
      item->Name = item->CreateName(true);
      TCommonObj *added = OwnedPool()->Add(std::move(made));
      BlockRegistryOf(*this).AddAct(added);
    }
  }
  const double right = x - w / 7;
  FPolygon[1].rx = right;
  FPolygon[2].rx = right;
}

void TItemList::UpDate() {
  const int count = ItemCount();
  Param.SetObjValue(count);
  // Item(count) is the first one too many. The last goes first, so the indexes before it hold:
  // with a count of 3 and five items, item 4 goes, then item 3.
  while (Item(count)) {
    int last = count;
    while (Item(last + 1))
      ++last;
    TCommonObj *gone = Item(last);
    RemoveObj(gone);
  }
  LayOut();
  ReMake();
}

void TItemList::ReMake() {
  const int count = ItemCount();
  for (int i = 0; i < count; ++i) {
    TListItem *item = Item(i);
    if (!item) break;
    item->FOrder = i;
  }
  TExContnr::ReMake();
}

void TItemList::SwapItems(TListItem &aFirst, TListItem &aSecond) {
  std::swap(aFirst.FOrgPos, aSecond.FOrgPos);
  // The places in the list change at once, so that the letters follow the
  // new order.
  if (TOwnedObjPool *pool = OwnedPool()) {
    const int i = pool->IndexOf(&aFirst);
    const int j = pool->IndexOf(&aSecond);
    if (i >= 0 && j >= 0) {
      // The first move shifts what lies between by one. For places 2 and 5 the first item goes to
      // 5 and the second slides to 4, from where it moves to 2; the items between are then back in
      // their places.
      pool->Move(i, j);
      pool->Move(j + (i < j ? -1 : 1), i);
    }
  }
  ReMake();
}

void TItemList::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (!TakeGrabsWithChildren(aGrab)) return;
  ReMake();
}

// Links, registry entry, FSprite and FTargets are cleared while the child still exists, and the
// pool lets it go last. The caller's pointer comes back null; an object outside the pool gives
// false and is left alone.
bool TItemList::RemoveObj(TCommonObj *&aObj) {
  if (!aObj || !OwnedPool() || OwnedPool()->IndexOf(aObj) < 0) return false;
  for (TCommonObj *child : Children())
    if (child != aObj && child->Link()) child->Link()->RemoveLink(aObj);
  BlockRegistryOf(*this).RemoveInfo(aObj);
  if (aObj == FSprite) FSprite = nullptr;
  std::erase(FTargets, aObj);
  OwnedPool()->Remove(aObj);
  aObj = nullptr;
  return true;
}

bool IsDamagedEntry(TCommonObj *aChild) {
  auto *placeholder = dynamic_cast<TDummyDrawObj *>(aChild);
  // Being a placeholder is not enough: one that is not marked unreadable is let go by
  // LoadChildren.
  return placeholder && placeholder->Unreadable();
}

void TItemList::LoadChildren(TStream &aStream) {
  TExContnr::LoadChildren(aStream);
  // Anything else read from a damaged book is let go.
  std::vector<TCommonObj *> strangers;
  // Strangers are gathered first and removed afterwards, since removing would disturb the loop
  // over the children. Sprites of another kind stay, but FSprite takes just the list's own, the
  // last one found.
  for (TCommonObj *child : Children())
    if (!FKinds.IsItem(child) && !dynamic_cast<TActSprite *>(child) && !IsDamagedEntry(child))
      strangers.push_back(child);
  for (TCommonObj *child : strangers)
    OwnedPool()->Remove(child);
  FSprite = nullptr;
  for (TCommonObj *child : Children())
    if (FKinds.IsSprite(child)) FSprite = static_cast<TListSprite *>(child);
}

bool TItemList::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringLiteral("ファイル名")) return TExContnr::Data(aCommand, aArg);
  if (ContextOf(*this).MakeInfo().SysMode != smExec && !aArg.value(0).toString().isEmpty())
    AddListSprites(*this, FKinds.Sprite);
  return false;
}

void TItemList::Open(int aPNo) {
  TExContnr::Open(aPNo);
  if (ContextOf(*this).MakeInfo().SysMode != smExec) return;
  const int32_t value = Param.ObjValue();
  const int32_t value2 = Param.Value2();
  if (TListSprite *first = ListSprite(0)) {
    first->Param.SetObjValue(value);
    first->Param.SetValue2(value2);
  }
  if (TListSprite *second = ListSprite(1)) {
    second->Param.SetObjValue(value2);
    second->Param.SetValue2(value);
  }
  // StartMove swaps only when the command contains coSwap, so the work is given it here beside the
  // move.
  if (TActProc *proc = FSprite ? FSprite->Proc() : nullptr)
    if (auto *work = dynamic_cast<TActWork *>(proc->Action()))
      work->ActCommand().Command = {coMove_absxy, coSwap};
}

void TItemList::LoadFromStream(TStream &aStream) {
  TExContnr::LoadFromStream(aStream);
  BlockRegistryOf(*this).AddAct(this);
}

void TItemList::UpdateLink(TCommonObj *aCompo) {
  TExContnr::UpdateLink(aCompo);
  TActBlockList &registry = BlockRegistryOf(*this);
  registry.AddAct(this);
  for (TCommonObj *child : Children())
    if (FKinds.IsItem(child)) registry.AddAct(child);
}

void AddListSprites(TCustomCompo &aList, const char16_t *aKind) {
  // One sprite of whatever kind is enough to add none, so a repeated call does not double them.
  if (TAbObjectPool *pool = aList.Pool())
    for (TCommonObj *child : *pool)
      if (dynamic_cast<TActSprite *>(child)) return;
  if (aList.Polygon().empty()) return;
  const int32_t value = aList.Param.ObjValue();
  const int32_t value2 = aList.Param.Value2();
  for (const bool first : {true, false}) {
    std::unique_ptr<TCommonObj> made = MakeKind(aList, aKind);
    if (!dynamic_cast<TActSprite *>(made.get())) return;
    made->Move(AddRealPoint(aList.Polygon()[0], {18, 18}));
    // Linked past the sprite link, which takes no program objects.
    made->SetLinkedObj(&aList);
    made->Name = made->CreateName(false);
    // A list holding (2, 5) gives the first sprite (2, 5) and the second (5, 2), the two
    // directions of one swap.
    made->Param.SetObjValue(first ? value : value2);
    made->Param.SetValue2(first ? value2 : value);
    aList.AddObj(std::move(made));
  }
}

int CardIndexOf(char16_t aLetter) {
  // Capitals only: "C" gives 2, "c" gives -1.
  if (aLetter >= u'A' && aLetter <= u'J') return aLetter - u'A';
  return -1;
}

} // namespace lumora
