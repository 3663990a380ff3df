#include "core/model/CustomCompo.h"

#include <QScopeGuard>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <functional>
#include <new>

#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/EntryRebuild.h"
#include "core/model/KindNames.h"
#include "core/model/LeafObj.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/model/SaveRoom.h"
#include "core/stream/MetaStream.h"
#include "core/support/AbstractError.h"
#include "core/support/RectOps.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

// The child as a composite that has members to walk. Only a composite holds
// members, and an object without a pool has none: such a child is answered
// without a dynamic_cast, whose failing search compares type names across
// the program's libraries and dominated the walks of a page's objects.
TCustomCompo *CompoWithMembers(TCommonObj *aChild) {
  return aChild->Pool() ? dynamic_cast<TCustomCompo *>(aChild) : nullptr;
}

// Asks for the first lines of an object a walk comes to a few objects
// later: a book's objects lie apart in memory, and a walk that waits for
// each in turn spends most of its time waiting.
void PrefetchObject(const TCommonObj *aObj) {
  const char *p = reinterpret_cast<const char *>(aObj);
  for (int line = 0; line < 8; ++line)
    __builtin_prefetch(p + 64 * line);
  const char *param = reinterpret_cast<const char *>(&aObj->Param);
  for (int line = 0; line < 4; ++line)
    __builtin_prefetch(param + 64 * line);
}

// For the objects a walk of aList at aIndex comes to a few steps later, in
// three stages: the object's own lines eight steps ahead, the blocks its
// fields point to (read from the lines asked for before) four steps ahead,
// and its grab arrays two steps ahead. Each stage reads only what the one
// before brought in, so the walk never waits on a chain of misses.
void PrefetchAhead(const TObjList &aList, size_t aIndex) {
  const size_t n = aList.size();
  if (aIndex == 0)
    for (size_t k = 0; k < 8 && k < n; ++k)
      PrefetchObject(aList[k]);
  if (aIndex + 8 < n) PrefetchObject(aList[aIndex + 8]);
  if (aIndex + 4 < n) aList[aIndex + 4]->PrefetchParts();
  if (aIndex + 2 < n)
    if (const TGrabInfo *grabs = aList[aIndex + 2]->GrabInfo()) grabs->PrefetchArrays();
}

constexpr int kMaxGetObjsDepth = 50;

bool IsPlaceholder(const TCommonObj &aObj) {
  return aObj.ObjInfo().Name == kinds::Placeholder;
}

// Whether a child can show: it answers ICan(atShow) and, in presentation
// mode, is visible.
bool CanShow(TCommonObj &aChild, bool aExec) {
  if (!aChild.ICan(atShow)) return false;
  return !aExec || aChild.Visible();
}

// Whether the composite's context shows its pages in presentation mode.
bool InExec(const TCommonObj &aCompo) {
  TCoreContext *context = aCompo.Context();
  return context && context->MakeInfo().SysMode == smExec;
}
} // namespace

TCustomCompo::TCustomCompo() : TCustomCompo(TObjParam()) {}

TCustomCompo::TCustomCompo(const TObjParam &aParam) {
  Param = aParam;
  FRCenter = {0, 0};
}

TCustomCompo::~TCustomCompo() {
  if (TAbObjPool *list = ListPool()) list->Clear();
}

std::unique_ptr<TAbObjectPool> TCustomCompo::NewPool() const {
  return std::make_unique<TAbObjPool>();
}

void TCustomCompo::AfterConstruction() {
  TCommonObj::AfterConstruction();
  FPool = NewPool();
  Param.ObjName = ObjInfo().Name;
  // A composite answers the context it is made in (the program's, as
  // nothing made it in another), kept since its construction.
  CreateMode(MakingContext().SysMode);
}

TCommonObj *TCustomCompo::AddObj(std::unique_ptr<TCommonObj> aObj) {
  if (!aObj) return nullptr;
  if (TOwnedObjPool *owned = OwnedPool()) return owned->AddObj(std::move(aObj));
  if (TAbObjPool *list = ListPool()) list->AddObj(aObj.get());
  return FKept.Keep(std::move(aObj));
}

TCommonObj *TCustomCompo::Insert(int aIndex, std::unique_ptr<TCommonObj> aObj) {
  if (!aObj) return nullptr;
  if (TOwnedObjPool *owned = OwnedPool()) return owned->Insert(aIndex, std::move(aObj));
  if (TAbObjPool *list = ListPool()) list->Insert(aIndex, aObj.get());
  return FKept.Keep(std::move(aObj));
}

std::unique_ptr<TCommonObj> TCustomCompo::Extract(TCommonObj *aObj) {
  if (TOwnedObjPool *owned = OwnedPool()) return owned->Extract(aObj);
  TAbObjPool *list = ListPool();
  if (!list || !list->Extract(aObj)) return nullptr;
  return FKept.Release(aObj);
}

void TCustomCompo::ClearChildren() {
  if (TOwnedObjPool *owned = OwnedPool()) owned->Clear();
  if (TAbObjPool *list = ListPool()) list->Clear();
  FKept.Clear();
}

TObjList TCustomCompo::Children() const {
  TObjList children;
  if (!FPool) return children;
  children.reserve(size_t(FPool->Count()));
  for (TCommonObj *child : *FPool)
    if (child && child != this) children.push_back(child);
  return children;
}

void TCustomCompo::SetVisible(bool aVisible) {
  if (aVisible == FVisible) return;
  FVisible = aVisible;
  for (TCommonObj *child : Children())
    child->SetVisible(aVisible);
}

void TCustomCompo::SetLinkedId(int64_t aId) {
  for (TCommonObj *child : Children())
    child->SetLinkedId(aId);
}

void TCustomCompo::Open(int aPNo) {
  for (TCommonObj *child : Children())
    child->Open(aPNo);
}

void TCustomCompo::Close() {
  for (TCommonObj *child : Children())
    child->Close();
}

void TCustomCompo::LoadFromStream(TStream &aStream) {
  try {
    TCommonObj::LoadFromStream(aStream);
  } catch (const std::exception &e) {
    // The children follow the own record outside its size: read past them,
    // so that the reader above finds the end of this entry.
    LoadChildren(aStream);
    throw EUnreadRecord(QString::fromUtf8(e.what()));
  }
  LoadChildren(aStream);
}

// ---- TSaveRoom ----

namespace {

thread_local TSaveRoom *tCurrentSaveRoom = nullptr;

} // namespace

TSaveRoom::TSaveRoom(int64_t aRoom) : FOuter(tCurrentSaveRoom) {
  // The room is only reserved: memory is had as it is written.
  constexpr int64_t kMostRoom = int64_t(256) << 20;
  if (aRoom > 0 && aRoom <= kMostRoom) {
    try {
      FStream.SetSize(aRoom);
    } catch (const std::bad_alloc &) {
      // Without the room the stream grows as it is written.
    }
    FStream.SetSize(0);
  }
  tCurrentSaveRoom = this;
}

TSaveRoom::~TSaveRoom() {
  tCurrentSaveRoom = FOuter;
}

TMetaStream *TSaveRoom::Take() {
  TSaveRoom *room = tCurrentSaveRoom;
  if (!room || room->FTaken) return nullptr;
  room->FTaken = true;
  room->FStream.SetSize(0);
  return &room->FStream;
}

void TSaveRoom::Give(const TMetaStream *aStream) {
  for (TSaveRoom *room = tCurrentSaveRoom; room; room = room->FOuter)
    if (&room->FStream == aStream) room->FTaken = false;
}

void TCustomCompo::SaveToStream(TStream &aStream) {
  // Written to a stream that is no document stream (the file a save writes
  // as it goes), the compound is first made whole in a document stream
  // (the save's room when it lends one): its records go in there each in
  // place, not each through a stream made for it, and the file gets them
  // in one write.
  if (!dynamic_cast<TMetaStream *>(&aStream)) {
    TMetaStream own;
    TMetaStream *lent = TSaveRoom::Take();
    const auto give = qScopeGuard([lent] { TSaveRoom::Give(lent); });
    TMetaStream &whole = lent ? *lent : own;
    TCustomCompo::SaveToStream(whole);
    aStream.WriteShared(whole.Bytes());
    return;
  }
  TCommonObj::SaveToStream(aStream);
  const int64_t countPos = aStream.Position();
  const int32_t n = Count();
  const int32_t nLe = qToLittleEndian(n);
  aStream.WriteBuffer(&nLe, 4);
  if (n <= 0) return;
  int32_t written = 0;
  const TObjList children = Children();
  for (size_t i = 0; i < children.size(); ++i) {
    PrefetchAhead(children, i);
    TCommonObj *child = children[i];
    if (child->Param.ActType.Contains(awNoSave)) continue;
    child->SaveToStream(aStream);
    ++written;
  }
  if (written != n) {
    const int64_t end = aStream.Position();
    aStream.SetPosition(countPos);
    const int32_t le = qToLittleEndian(written);
    aStream.WriteBuffer(&le, 4);
    aStream.SetPosition(end);
  }
}

int TCustomCompo::IndexOf(TCommonObj *aObj) {
  if (!FPool) return -1;
  const int i = FPool->IndexOf(aObj);
  if (i >= 0) return i;
  for (int k = 0; k < FPool->Count(); ++k) {
    TCommonObj *child = FPool->Items(k);
    if (child == this) continue;
    if (TCustomCompo *compo = CompoWithMembers(child); compo && compo->IndexOf(aObj) >= 0) return k;
  }
  return -1;
}

void TCustomCompo::DrawObj(TCanvas &aCanvas) {
  for (TCommonObj *child : Children())
    child->DrawObj(aCanvas);
}

void TCustomCompo::Move(TRealPoint aOffset) {
  Move(aOffset, nullptr, true);
}

void TCustomCompo::Move(TRealPoint aOffset, TShiftState) {
  Move(aOffset, nullptr, true);
}

void TCustomCompo::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  for (TCommonObj *child : Children())
    child->Move(aOffset, aVList, aRelative);
}

void TCustomCompo::ReMake() {
  for (TCommonObj *child : Children()) {
    try {
      if (child->Maker()) child->Maker()->SetCenter();
      child->ReMake();
    } catch (const std::exception &) {
      // One child that fails to re-make does not stop the others.
    }
  }
}

void TCustomCompo::Paint(TCanvas &aCanvas) {
  for (TCommonObj *child : Children())
    if (child->Visible()) child->Paint(aCanvas);
}

void TCustomCompo::Scaling(double aRate, TRealPoint aOrg) {
  for (TCommonObj *child : Children())
    child->Scaling(aRate, aOrg);
}

TCommonObj *TCustomCompo::Search(TRealPoint aPos, TSearch aKind) {
  const TObjList children = Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (TCommonObj *found = (*it)->Search(aPos, aKind)) return found;
  return nullptr;
}

bool TCustomCompo::TakeBackImage(TPoint aPoint, TCanvas &aCanvas, TCommonObj *aObj, double aZoom) {
  bool drew = false;
  const bool exec = InExec(*this);
  for (TCommonObj *child : Children()) {
    if (child == aObj) break;
    if (!CanShow(*child, exec)) continue;
    if (child->TakeBackImage(aPoint, aCanvas, aObj, aZoom)) drew = true;
    TCustomCompo *compo = CompoWithMembers(child);
    if (compo && !compo->Param.ActType.Contains(awTray) && compo->IndexOf(aObj) >= 0) break;
  }
  return drew;
}

void TCustomCompo::UpdateLink(TCommonObj *) {
  for (TCommonObj *child : Children())
    child->UpdateLink(this);
}

void TCustomCompo::UpdateLinkId() {
  const TObjList children = Children();
  for (size_t i = 0; i < children.size(); ++i) {
    PrefetchAhead(children, i);
    children[i]->UpdateLinkId();
  }
}

void TCustomCompo::PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) {
  const bool exec = InExec(*this);
  for (TCommonObj *child : Children())
    if (CanShow(*child, exec)) child->PrintObj(aCanvas, aZoom, ax, ay);
}

void TCustomCompo::ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) {
  const bool exec = InExec(*this);
  for (TCommonObj *child : Children())
    if (CanShow(*child, exec)) child->ZoomDraw(pCanvas, pZoom, px, py);
}

namespace {

// Walks aCompo's flattened paint order, handing aVisit each object with its
// number from aBase on (a nested composite and its first member share one;
// a tray counts as one object); true once aVisit answers true.
template <class F> bool WalkPaintOrder(TCustomCompo &aCompo, int aBase, F &aVisit) {
  if (!aCompo.Pool()) return false;
  int r = -1;
  for (TCommonObj *child : *aCompo.Pool()) {
    if (!child || child == &aCompo) continue;
    ++r;
    if (aVisit(child, aBase + r)) return true;
    TCustomCompo *compo = CompoWithMembers(child);
    if (compo && !compo->Param.ActType.Contains(awTray)) {
      if (WalkPaintOrder(*compo, aBase + r, aVisit)) return true;
      r += compo->Count();
    }
  }
  return false;
}

} // namespace

int TCustomCompo::PriorityOf(TCommonObj *aObj) {
  int found = -1;
  // Asked for many objects in turn: the walk makes no list of its own.
  auto visit = [&](TCommonObj *aChild, int aNumber) {
    if (aChild != aObj) return false;
    found = aNumber;
    return true;
  };
  WalkPaintOrder(*this, 0, visit);
  return found;
}

void TCustomCompo::NumberPaintOrder(TPaintOrder &aOrder) {
  std::vector<std::pair<const TCommonObj *, int>> &numbers = aOrder.FNumbers;
  std::vector<TPaintOrder::TWalked> &walked = aOrder.FWalked;
  numbers.clear();
  walked.clear();
  aOrder.FId = Id();
  walked.push_back({this, Pool(), Pool() ? Pool()->Stamp() : 0, false});
  auto visit = [&](TCommonObj *aChild, int aNumber) {
    numbers.emplace_back(aChild, aNumber);
    if (TCustomCompo *compo = CompoWithMembers(aChild))
      walked.push_back(
          {compo, compo->Pool(), compo->Pool()->Stamp(), compo->Param.ActType.Contains(awTray)});
    return false;
  };
  WalkPaintOrder(*this, 0, visit);
  // Stable: of an object met twice the first number comes first.
  std::stable_sort(numbers.begin(), numbers.end(), [](const auto &a, const auto &b) {
    return std::less<const TCommonObj *>()(a.first, b.first);
  });
}

bool TCustomCompo::KeepPaintOrder(TPaintOrder &aOrder) {
  const auto holds = [&] {
    const std::vector<TPaintOrder::TWalked> &walked = aOrder.FWalked;
    if (walked.empty() || walked.front().Compo != this || aOrder.FId != Id()) return false;
    const auto same = [](const TPaintOrder::TWalked &w) {
      return w.Compo->Pool() == w.Pool && (!w.Pool || w.Pool->Stamp() == w.Stamp);
    };
    // The members: in walk order, a composite is asked only once the pool
    // that lists it is known unchanged. A tray is not walked into.
    return same(walked.front()) &&
           std::all_of(walked.begin() + 1, walked.end(), [&](const TPaintOrder::TWalked &w) {
             const bool tray = w.Compo->Param.ActType.Contains(awTray);
             return tray == w.Tray && (tray || same(w));
           });
  };
  if (holds()) return false;
  NumberPaintOrder(aOrder);
  return true;
}

int TPaintOrder::Of(const TCommonObj *aObj) const {
  const auto at = std::lower_bound(FNumbers.begin(), FNumbers.end(), aObj,
                                   [](const auto &aNumber, const TCommonObj *aKey) {
                                     return std::less<const TCommonObj *>()(aNumber.first, aKey);
                                   });
  return at != FNumbers.end() && at->first == aObj ? at->second : -1;
}

void TCustomCompo::ReName(int64_t aId) {
  TCommonObj::ReName(aId);
  for (TCommonObj *child : Children())
    child->ReName(0);
}

bool TCustomCompo::PeekObjRecord(TCoreContext &aContext, TStream &aStream, TMetaStream &aRecord) {
  const int64_t start = aStream.Position();
  if (!Readable(aStream, 4)) {
    // A few bytes too short for a size are what is left of a cut entry.
    if (aStream.Remaining() > 0) ++aContext.ReadFaults;
    aStream.Seek(0, TSeekOrigin::soEnd); // nothing more to read
    return false;
  }
  int32_t size = 0;
  aStream.ReadBuffer(&size, 4);
  size = qFromLittleEndian(size);
  if (size <= 0 || !Readable(aStream, size)) {
    // A size of 0 is an empty entry; any other wrong size leaves no way to
    // find what follows.
    if (size != 0) ++aContext.ReadFaults;
    return false;
  }
  // The record is read in place where the stream shows its bytes; it is
  // read before the stream moves on.
  aStream.SetPosition(start);
  if (const char *bytes = aStream.Peek(int64_t(size) + 4)) {
    aRecord.SetView(bytes, int64_t(size) + 4);
    return true;
  }
  aStream.SetPosition(start + 4);
  aRecord.Clear();
  aRecord.WriteBuffer(size);
  aRecord.CopyFrom(aStream, size);
  aRecord.SetPosition(0);
  aStream.SetPosition(start);
  return true;
}

void TCustomCompo::LoadSkipping(TCommonObj &aObj, TStream &aStream, int64_t aStart, int32_t aSize) {
  try {
    aObj.LoadFromStream(aStream);
  } catch (const std::exception &) {
    // A placeholder's record never stops the load.
  }
  aStream.SetPosition(aStart + 4 + aSize);
}

namespace {

// The placeholder holding the bytes [aStart, the stream's position) of an
// entry that could not be read; null when no placeholder class is there.
std::unique_ptr<TCommonObj> KeepUnreadEntry(TCoreContext &aContext, TStream &aStream,
                                            int64_t aStart, int32_t aSize) {
  const int64_t end = aStream.Position();
  QByteArray entry(qsizetype(end - aStart), Qt::Uninitialized);
  aStream.SetPosition(aStart);
  aStream.ReadBuffer(entry.data(), entry.size());
  aStream.SetPosition(end);
  std::unique_ptr<TCommonObj> placeholder = aContext.MakeInfo().CreatePlaceholder(TObjParam());
  auto *keeper = dynamic_cast<IUnreadEntry *>(placeholder.get());
  if (!keeper) return nullptr;
  keeper->KeepUnreadEntry(entry, qsizetype(aSize) + 4);
  return placeholder;
}

} // namespace

std::unique_ptr<TCommonObj> TCustomCompo::ReadChild(TCoreContext &aContext, TStream &aStream,
                                                    TMetaStream &aRecord, bool aPlace) {
  const int64_t start = aStream.Position();
  if (!PeekObjRecord(aContext, aStream, aRecord)) return nullptr;
  int32_t size = 0;
  aRecord.ReadBuffer(size);
  aRecord.SetPosition(0);
  std::unique_ptr<TCommonObj> obj;
  try {
    obj = aContext.MakeInfo().LoadFromStream(aRecord);
  } catch (const std::exception &) {
    // A record whose kind cannot be read names no class: like a kind no
    // class bears, it is taken for a leaf, kept whole as a damaged entry,
    // and the objects behind it are read on. That is a guess, taken only
    // on a page read from its own bytes: were it a compound, its children
    // read as its siblings leave bytes of the page unread, which the book
    // reader finds. Elsewhere where the entry ends is not known.
    if (!aContext.PageBounded) throw;
    aStream.SetPosition(start + 4 + size);
    obj = KeepUnreadEntry(aContext, aStream, start, size);
    if (!obj) throw;
    if (aPlace && obj->Maker()) obj->Maker()->SetCenter();
    return obj;
  }
  if (!obj) {
    aStream.SetPosition(start + 4 + size);
    return nullptr;
  }
  if (IsPlaceholder(*obj)) {
    LoadSkipping(*obj, aStream, start, size);
  } else {
    try {
      obj->LoadFromStream(aStream);
    } catch (const std::exception &e) {
      // A leaf reads exactly its record; a composite says so when it read
      // past its children. Otherwise where the entry ends is unknown.
      const bool atEnd = dynamic_cast<TCustomCompo *>(obj.get())
                             ? dynamic_cast<const EUnreadRecord *>(&e) != nullptr
                             : aStream.Position() == start + 4 + size;
      std::unique_ptr<TCommonObj> kept =
          atEnd ? KeepUnreadEntry(aContext, aStream, start, size) : nullptr;
      if (!kept) throw;
      obj = std::move(kept);
    }
  }
  if (aPlace && obj->Maker()) obj->Maker()->SetCenter();
  return obj;
}

namespace {
// The size an entry stores in front of its record; 0 when the stream holds
// fewer than its four bytes.
int32_t ReadStoredSize(TStream &aStream) {
  int32_t size = 0;
  if (aStream.Remaining() < 4) return 0;
  aStream.ReadBuffer(&size, 4);
  return qFromLittleEndian(size);
}
} // namespace

std::unique_ptr<TCommonObj> RebuildEntry(TCoreContext &aContext, TStream &aStream) {
  const int64_t start = aStream.Position();
  TMetaStream record;
  try {
    return TCustomCompo::ReadChild(aContext, aStream, record);
  } catch (const std::exception &) {
    // Where the entry ends is known here: it is kept whole below.
  }
  aStream.SetPosition(start);
  const int32_t size = ReadStoredSize(aStream);
  aStream.Seek(0, TSeekOrigin::soEnd);
  if (aStream.Position() <= start) return nullptr;
  // A size past the stream's end keeps every byte as the record.
  const int64_t recordBytes = size > 0 ? std::min<int64_t>(size, aStream.Position() - start - 4)
                                       : aStream.Position() - start - 4;
  return KeepUnreadEntry(aContext, aStream, start, int32_t(std::max<int64_t>(recordBytes, 0)));
}

void ReloadEntry(TCommonObj &aObj, TStream &aStream) {
  if (!IsPlaceholder(aObj)) {
    aObj.LoadFromStream(aStream);
    return;
  }
  const int64_t start = aStream.Position();
  int32_t size = ReadStoredSize(aStream);
  aStream.SetPosition(start);
  size = int32_t(std::clamp<int64_t>(size, 0, std::max<int64_t>(aStream.Remaining() - 4, 0)));
  TCustomCompo::LoadSkipping(aObj, aStream, start, size);
}

void TCustomCompo::LoadChildren(TStream &aStream) {
  ClearChildren();
  // Only the objects made here enter the emptied pool, each in order: the
  // pool stays ordered, so their places are found by binary search.
  const TOrderedLoad ordered(FPool.get());
  if (!Readable(aStream, 4)) {
    // A composite always stores its count: a stream that ends before it,
    // or inside it, was cut.
    ++ContextOf(*this).ReadFaults;
    aStream.Seek(0, TSeekOrigin::soEnd);
    return;
  }
  int32_t n = 0;
  aStream.ReadBuffer(&n, 4);
  n = qFromLittleEndian(n);
  // Room for the children, as far as the bytes left can hold them (an
  // entry takes at least its size field); a larger count is not trusted
  // for an allocation, and the pool then grows as it is filled.
  constexpr int64_t kMostReserved = 4096;
  if (FPool) FPool->Reserve(int(std::min({int64_t(n), aStream.Remaining() / 4, kMostReserved})));
  TMetaStream record;
  const bool place = PlaceChildrenOnRead();
  TCoreContext &context = ContextOf(*this);
  for (int32_t i = 0; i < n; ++i) {
    if (!Readable(aStream, 1)) {
      ++context.ReadFaults; // the count promised more
      break;
    }
    const int64_t at = aStream.Position();
    const int faults = context.ReadFaults;
    std::unique_ptr<TCommonObj> obj = ReadChild(context, aStream, record, place);
    if (obj && context.ReadFaults != faults && context.PageBounded && aStream.Remaining() == 0 &&
        dynamic_cast<TCustomCompo *>(obj.get())) {
      // A compound whose count ran past the bytes of its page took the
      // objects behind it for its own: it is kept whole as a damaged
      // entry, and they with it, rather than costing the page.
      aStream.SetPosition(at);
      const int32_t size = ReadStoredSize(aStream);
      const int64_t end = aStream.Seek(0, TSeekOrigin::soEnd);
      if (std::unique_ptr<TCommonObj> kept = KeepUnreadEntry(context, aStream, at, size)) {
        context.ReadFaults = faults;
        // The objects the count still promised, as many as the bytes taken
        // can hold (an entry takes at least its size field): a count that is
        // itself damaged promises more than any page holds.
        context.ObjectsSwallowed += int(std::min<int64_t>(int64_t(n) - i - 1, (end - at) / 4));
        AddObj(std::move(kept));
        break;
      }
    }
    if (obj) AddObj(std::move(obj));
  }
}

int TCustomCompo::Count() const {
  return FPool ? FPool->Count() : 0;
}

TRect TCustomCompo::InsideRect() {
  TRect r;
  for (TCommonObj *child : Children())
    r = UnionRect(r, child->BoundsRect());
  return r.IsEmpty() ? BoundsRect() : r;
}

int64_t TCustomCompo::ObjIdx(const QString &aName) {
  for (TCommonObj *child : Children())
    if (child->Name == aName) return child->Id();
  return 0;
}

bool TCustomCompo::RemoveObj(TCommonObj *&) {
  AbstractCall("TCustomCompo::RemoveObj");
}
void TCustomCompo::RotateInside(double, TRealPoint) {}

TCommonObj *TCustomCompo::GetObjs(int64_t aId) {
  TCoreContext &context = ContextOf(*this);
  const int depth = context.GetObjsDepth++;
  // Every call leaves the counter at 0, also when it raises.
  struct Reset {
    TCoreContext &c;
    ~Reset() { c.GetObjsDepth = 0; }
  } reset{context};
  if (depth == 0) context.GetObjsName1 = Name;
  if (context.GetObjsDepth == 2) context.GetObjsName2 = Name;
  if (context.GetObjsDepth > kMaxGetObjsDepth)
    throw Exception(context.GetObjsName2 + QStringLiteral("はリンク異常の可能性があります。"));

  if (FId == aId) return this;
  if (!FPool) return nullptr;
  for (TCommonObj *child : *FPool) {
    if (!child) continue;
    if (child->Id() == aId) return child;
    if (!child->Pool() || dynamic_cast<TLeafObj *>(child)) continue;
    if (auto *compo = dynamic_cast<TCustomCompo *>(child))
      if (TCommonObj *found = compo->GetObjs(aId)) return found;
  }
  return nullptr;
}

// ---- TRepreCompo ----

TRealPoint TRepreCompo::AdsorbPoint() {
  return {double(INT_MAX), double(INT_MAX)};
}

void TRepreCompo::AdsorbFrom(TRealPoint aPoint, IRepresent *aObj) {
  TCommonObj::AdsorbFrom(aPoint, aObj);
}

void TRepreCompo::UnAdsorbFrom(int aKind, TRealPoint aPoint, IRepresent *aObj) {
  TCommonObj::UnAdsorbFrom(aKind, aPoint, aObj);
}

double TRepreCompo::GetObjAngle() {
  AbstractCall("TRepreCompo::GetObjAngle");
}
void TRepreCompo::SetObjAngle(double) {
  AbstractCall("TRepreCompo::SetObjAngle");
}

void TRepreCompo::SetPolygon(std::span<const TRealPoint> aObjRect) {
  FPolygon.assign(aObjRect.begin(), aObjRect.end());
}

void TRepreCompo::ZMDrawObj(TCanvas &, std::span<const TRealPoint>, double) {
  AbstractCall("TRepreCompo::ZMDrawObj");
}

int TRepreCompo::OppositeGrab(int) {
  AbstractCall("TRepreCompo::OppositeGrab");
}
int TRepreCompo::AnchorGrab(int) {
  AbstractCall("TRepreCompo::AnchorGrab");
}
int TRepreCompo::ActiveGrab(int) {
  AbstractCall("TRepreCompo::ActiveGrab");
}

bool TRepreCompo::CheckForm(int, std::span<const TRealPoint>, TPoint &) {
  AbstractCall("TRepreCompo::CheckForm");
}

TGrabRect TRepreCompo::FormatGrab(int, TPoint, const TGrabRect &, int) {
  AbstractCall("TRepreCompo::FormatGrab");
}

void TRepreCompo::GrabToPolygon(std::span<const TRealPoint>) {
  AbstractCall("TRepreCompo::GrabToPolygon");
}

void TRepreCompo::PolygonToGrab(std::span<TRealPoint>) {
  AbstractCall("TRepreCompo::PolygonToGrab");
}

void TRepreCompo::Rotate(double aAngle, std::span<TRealPoint> aPoints) {
  if (aPoints.empty())
    RotateRealPoints(FPolygon, FRCenter, aAngle);
  else
    RotateRealPoints(aPoints, FRCenter, aAngle);
}

bool TRepreCompo::TakeColor(TPoint pPoint, TColor pColor, bool &pMore) {
  const TObjList children = Children();
  if (children.empty()) return false;
  for (TCommonObj *child : children)
    if (IRepresent *represent = Supports<IRepresent>(child))
      represent->TakeColor(pPoint, pColor, pMore);
  return true;
}

bool TRepreCompo::IsCreateEnd(TMouseButton, int, std::span<TRealPoint>, TPoint) {
  AbstractCall("TRepreCompo::IsCreateEnd");
}

void TRepreCompo::ClearDraw_(TCanvas *aCanvas, TPoint aOffset, double aZoom) {
  TCommonObj::ClearDraw_(aCanvas, aOffset, aZoom);
}

} // namespace lumora
