#include "core/book/Iterators.h"

#include "core/support/RectOps.h"

#include <QVariantList>
#include <algorithm>

#include "core/book/LmCompo.h"
#include "core/book/MetaBook.h"
#include "core/drawable/DrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/LeafObj.h"
#include "core/model/Link.h"
#include "core/model/ObjPool.h"
#include "core/model/QvMediaPlay.h"
#include "core/pictures/CustomStamp.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/Utilities.h"
#include "platform/system/Stream.h"

namespace lumora {

namespace {

int PoolCount(const TCommonObj *aCompo) {
  const TAbObjectPool *pool = aCompo ? aCompo->Pool() : nullptr;
  return pool ? pool->Count() : 0;
}

TCommonObj *PoolItem(const TCommonObj *aCompo, int aIndex) {
  const TAbObjectPool *pool = aCompo ? aCompo->Pool() : nullptr;
  return pool ? pool->GetParts(aIndex) : nullptr;
}

TCommonObj *PoolObject(const TCommonObj *aCompo, int64_t aId) {
  const TAbObjectPool *pool = aCompo ? aCompo->Pool() : nullptr;
  return pool ? pool->GetObjs(aId) : nullptr;
}

// aObj as a file-container compound, or null. The book walks ask this of
// every object of the book, and a cast fails for nearly all of them, which
// costs a walk over the class's bases and their names each time (a page
// holds more kinds than a few remembered ones): the class descriptors
// answer by a short walk of pointers.
TLmCompo *AsLmCompo(TCommonObj *aObj) {
  static const TObjClass &compo = ObjClassOf<TLmCompo>();
  return aObj->InheritsFrom(compo) ? static_cast<TLmCompo *>(aObj) : nullptr;
}

} // namespace

// ---- TLmIterator ----

TLmIterator::TLmIterator(THasNextClass aHasNext) : FHasNext(std::move(aHasNext)) {}

TLmIterator::TLmIterator(THasNextClass aHasNext, TCustomCompo *aCompo)
    : FHasNext(std::move(aHasNext)) {
  Begin(aCompo);
}

TLmIterator::~TLmIterator() {
  // Frames are freed from the top, the nested ones before those that made
  // them.
  while (!fStack.empty())
    fStack.pop_back();
}

void TLmIterator::Begin(TCustomCompo *aCompo) {
  PushAndNew(this, aCompo);
}

TCommonObj *TLmIterator::GetObject() {
  return fStack.empty() ? nullptr : fStack.back()->GetObject();
}

bool TLmIterator::HasNext() {
  while (!fStack.empty()) {
    if (fStack.back()->HasNext()) return true;
    fStack.pop_back();
  }
  return false;
}

THasNext *TLmIterator::PushAndNew(THasNext *aParent, TCustomCompo *aCompo) {
  if (!FHasNext) return nullptr;
  std::unique_ptr<TLmHasNext> frame = FHasNext(aParent, aCompo);
  if (!frame) return nullptr;
  frame->fIterator = this;
  fStack.push_back(std::move(frame));
  return fStack.back().get();
}

bool TLmIterator::Condition(TCommonObj *) {
  return true;
}

QString TLmIterator::GetFileName() {
  TCommonObj *obj = GetObject();
  if (!obj) return {};
  if (auto *action = dynamic_cast<TActionObj *>(obj)) return action->ActParam.Text;
  return obj->Param.Text;
}

bool TLmIterator::Walking(const TCustomCompo *aCompo) const {
  for (const std::unique_ptr<TLmHasNext> &frame : fStack)
    if (frame->Compo() == aCompo) return true;
  return false;
}

void TLmIterator::DropFrame(THasNext *aFrame) {
  if (!fStack.empty() && fStack.back().get() == aFrame) fStack.pop_back();
}

// ---- TLmHasNext ----

TLmHasNext::TLmHasNext(THasNext *aParent, TCustomCompo *aCompo)
    : fParent(aParent), fCompo(aCompo) {}

TCommonObj *TLmHasNext::GetObject() {
  return fFound ? PoolObject(fCompo, fObjId) : nullptr;
}

THasNext *TLmHasNext::PushAndNew(THasNext *aParent, TCustomCompo *aCompo) {
  return fParent ? fParent->PushAndNew(aParent, aCompo) : nullptr;
}

bool TLmHasNext::Enters(TLmCompo *) {
  return true;
}

bool TLmHasNext::HasNext() {
  try {
    while (fObjNo < PoolCount(fCompo)) {
      TCommonObj *obj = PoolItem(fCompo, fObjNo);
      if (!obj) return false;
      ++fObjNo;
      // The compound's entry for itself is passed over, and a compound
      // already being walked is not entered again.
      if (obj == fCompo) continue;
      auto *compo = dynamic_cast<TLmCompo *>(obj);
      if (compo && Enters(compo) && !(fIterator && fIterator->Walking(compo))) {
        THasNext *nested = PushAndNew(this, compo);
        if (nested) {
          if (nested->HasNext()) return true;
          if (fIterator) fIterator->DropFrame(nested);
        }
      }
      fObjId = obj->Id();
      fFound = true;
      if (IsTarget(obj)) return true;
    }
  } catch (...) {
    // Whatever went wrong with this object ends the frame quietly.
  }
  fFound = false;
  return false;
}

// ---- TRectIterator ----

TRectIterator::TRectIterator(TCustomCompo *aPage, const TRect &aRect)
    : TLmIterator(HasNextClass<TRectHasNext>()), fRect(NormalizeRect(aRect)) {
  Begin(aPage);
}

TRectHasNext::TRectHasNext(THasNext *aParent, TCustomCompo *aCompo) : TLmHasNext(aParent, aCompo) {
  if (auto *it = dynamic_cast<TRectIterator *>(aParent))
    fRect = it->Rect();
  else if (auto *frame = dynamic_cast<TRectHasNext *>(aParent))
    fRect = frame->Rect();
  fRect = NormalizeRect(fRect);
}

bool TRectHasNext::IsTarget(TCommonObj *aObj) {
  for (const TRealPoint &p : aObj->Polygon())
    if (fRect.Contains(RealPointToPoint(p))) return true;
  return false;
}

bool TRectHasNext::Enters(TLmCompo *aCompo) {
  return !aCompo->ObjInfo().ActType.Contains(atDrag);
}

// ---- TCompoIterator ----

TCompoIterator::TCompoIterator(TCustomCompo *aPage, TCommonObj *aObj)
    : TLmIterator(HasNextClass<TCompoHasNext>()), fDestObj(aObj) {
  Begin(aPage);
}

TCompoHasNext::TCompoHasNext(THasNext *aParent, TCustomCompo *aCompo)
    : TLmHasNext(aParent, aCompo) {
  if (auto *it = dynamic_cast<TCompoIterator *>(aParent))
    fDestObj = it->DestObj();
  else if (auto *frame = dynamic_cast<TCompoHasNext *>(aParent))
    fDestObj = frame->DestObj();
}

bool TCompoHasNext::IsTarget(TCommonObj *aObj) {
  auto *compo = dynamic_cast<TLmCompo *>(aObj);
  return compo && fDestObj && compo->IndexOf(fDestObj) >= 0;
}

// ---- TTraceIterator ----

TTraceIterator::TTraceIterator(TCustomCompo *aCompo) : TLmIterator(HasNextClass<TTraceHasNext>()) {
  Begin(aCompo);
}

TTraceHasNext::TTraceHasNext(THasNext *aParent, TCustomCompo *aCompo)
    : TLmHasNext(aParent, aCompo) {}

bool TTraceHasNext::IsTarget(TCommonObj *aObj) {
  TCommonObj *linked = aObj->GetLinkedObj();
  if (!linked || !linked->Param.ActType.Contains(awTrace)) return false;
  fDestObj = aObj;
  return true;
}

// ---- TLinkIterator ----

TLinkIterator::TLinkIterator(TCustomCompo *aPage, TCommonObj *aDestObj)
    : TLinkIterator(aPage ? aPage->Pool() : nullptr, aDestObj) {}

TLinkIterator::TLinkIterator(TAbObjectPool *aPool, TCommonObj *aDestObj)
    : fDestObj(aDestObj), fObjPool(aPool) {}

bool TLinkIterator::HasNext() {
  fFindObj = nullptr;
  if (!fObjPool || !fDestObj) return false;
  try {
    while (fObjid < fObjPool->Count()) {
      TCommonObj *obj = fObjPool->GetParts(fObjid++);
      if (!obj) continue;
      TLink *link = obj->GetLink();
      const bool linked = link ? link->IsLinked(fDestObj) : obj->GetLinkedObj() == fDestObj;
      if (linked) {
        fFindObj = obj;
        return true;
      }
    }
  } catch (...) {
    fObjid = fObjPool->Count();
  }
  return false;
}

TObjParam TLinkIterator::GetParam() const {
  return fFindObj ? fFindObj->Param : TObjParam{};
}

// ---- TBookIterator ----

TBookIterator::TBookIterator(TMetaBook *aBook, TObjType aType, TActKind aAct, const QString &aObj)
    : TLmIterator(THasNextClass{}), fAct(aAct), fBook(aBook), fObject(aObj), fType(aType) {
  fPageid = 0;
  fPage = PageAt(fPageid);
}

TBookIterator::TBookIterator(TMetaBook *aBook, TObjType aType, TActKind aAct, const QString &aObj,
                             TStream *aStream)
    : TBookIterator(aBook, aType, aAct, aObj) {
  if (auto *file = dynamic_cast<TFileStream *>(aStream)) {
    fFileStream = file;
    fFileName = file->FileName();
  }
}

TCustomCompo *TBookIterator::PageAt(int aId) const {
  if (!fBook) return nullptr;
  return dynamic_cast<TCustomCompo *>(PoolItem(fBook, aId));
}

bool TBookIterator::Matches(const QString &aKind, const TObjInfo &aInfo) const {
  if (!fObject.isEmpty() && fObject == aKind) return true;
  if (fAct != atNon && aInfo.ActType.Contains(fAct)) return true;
  return fType != otNon && aInfo.FormType.Contains(fType);
}

namespace {

// The picture a stamp-faced object shows: a compound's (a button's) that
// of its face, its first stamp member; any other's its own name. aName is
// the walk's name of the object, kept when there is no face.
QString ShownStampPicture(TCommonObj &aObj, const QString &aName) {
  if (auto *compo = dynamic_cast<TRepreCompo *>(&aObj))
    for (int i = 0; i < PoolCount(compo); ++i)
      if (TCommonObj *member = PoolItem(compo, i); dynamic_cast<TCustomStamp *>(member))
        return member->Param.Text;
  return aName;
}

} // namespace

QString KeptStampPicture(TCommonObj *aObj, const QString &aName) {
  // A stamp object shows a picture the teacher chose, whatever its kind.
  if (!aObj || aObj->Param.ObjName == QStringView(TBookIterator::kStampKind) ||
      dynamic_cast<TCustomStamp *>(aObj))
    return aName;
  const QString shown = ShownStampPicture(*aObj, aName);
  return ProgramShipsStamp(aObj->Context(), shown) ? QString() : shown;
}

void CountStampUse(TStampMaker &aStore, const QString &aName, bool aLoad) {
  if (aName.isEmpty()) return;
  TStampMaker &store = aStore;
  // A picture the store lost, or never had since the book was read (a
  // list lost with a damaged book, a stamp pasted from another book), is
  // taken from its file, so that the book carries it.
  if (aLoad) store.EnsureStamp(aName);
  // The store keeps its pictures by file name without folder.
  store.IncUseCount(BareFileName(aName));
}

namespace {

// Walks aCompo's own iterator under the filter (aType, aObject) and raises
// the use counts of what it yields; with aLoad the stamps' pictures the
// store lacks are taken from their files (CountStampUse).
void CountUsesInside(TLmCompo *aCompo, TObjType aType, const QString &aObject, bool aLoad) {
  // A compound that cannot be walked is passed over by itself: ending the
  // page here would leave the pictures of the page's later objects
  // uncounted, and the writer drops uncounted pictures from the book.
  try {
    std::unique_ptr<TLmIterator> inside = aCompo->CreateIterator(aType, aObject);
    if (!inside) return;
    const bool stamps = aObject == QStringView(TBookIterator::kStampKind);
    const TCoreContext &context = ContextOf(*aCompo);
    while (inside->HasNext()) {
      const QString name = inside->GetFileName();
      if (stamps)
        CountStampUse(StampMaker(context), KeptStampPicture(inside->GetObject(), name), aLoad);
      else
        StillMaker(context).IncUseCount(name);
    }
  } catch (...) {
  }
}

// The file name TBookIterator::GetFileName gives for aObj under the stamp
// filter.
QString StampFileName(TCommonObj *aObj) {
  if (dynamic_cast<TRepreCompo *>(aObj)) return aObj->ObjInfo().FilePath;
  if (IQvMediaPlay *media = dynamic_cast<IQvMediaPlay *>(aObj)) return media->FileName();
  return aObj->Param.Text;
}

} // namespace

void CountPictureUses(TCustomCompo &aPage) {
  static const QString stampKind = QString::fromUtf16(TBookIterator::kStampKind);
  static const QString stillKind = QString::fromUtf16(TBookIterator::kStillKind);
  const TCoreContext &context = ContextOf(aPage);
  TStampMaker &stamps = StampMaker(context);
  TStillMaker &stills = StillMaker(context);
  TCustomCompo *page = &aPage;
  int next = 0;
  for (;;) {
    // The next object a filter takes, as TBookIterator::HasNext finds it:
    // an exception there ends the page.
    TCommonObj *obj = nullptr;
    bool stamp = false, still = false;
    try {
      while (!obj && next < PoolCount(page)) {
        TCommonObj *item = PoolItem(page, next++);
        if (!item || item == page) continue;
        if (TLmCompo *compo = AsLmCompo(item)) {
          CountUsesInside(compo, otStamp, stampKind, true);
          CountUsesInside(compo, otNon, stillKind, true);
          continue;
        }
        const QString &kind = item->Param.ObjName;
        stamp = kind == stampKind || item->ObjInfo().FormType.Contains(otStamp);
        still = kind == stillKind;
        if (stamp || still) obj = item;
      }
    } catch (...) {
      obj = nullptr;
    }
    if (!obj) break;
    if (stamp) CountStampUse(stamps, KeptStampPicture(obj, StampFileName(obj)), true);
    if (still && !obj->Param.Text.isEmpty()) stills.IncUseCount(obj->Param.Text);
  }
}

void TBookIterator::CountInside(TLmCompo *aCompo) {
  CountUsesInside(aCompo, fType, fObject, false);
}

bool TBookIterator::HasNext() {
  fFound = false;
  const int pages = PoolCount(fBook);
  while (fPageid < pages) {
    fPage = PageAt(fPageid);
    try {
      while (fPage && fObjNo < PoolCount(fPage)) {
        TCommonObj *obj = PoolItem(fPage, fObjNo++);
        if (!obj || obj == fPage) continue;
        if (TLmCompo *compo = AsLmCompo(obj)) {
          CountInside(compo);
          continue;
        }
        if (!Matches(obj->Param.ObjName, obj->ObjInfo())) continue;
        fObjId = obj->Id();
        fParam = obj->Param;
        fFound = true;
        return true;
      }
    } catch (...) {
      // The rest of this page is skipped.
    }
    ++fPageid;
    fObjNo = 0;
  }
  fFound = false;
  fPage = nullptr;
  return false;
}

TCommonObj *TBookIterator::GetObject() {
  return fFound ? PoolObject(fPage, fObjId) : nullptr;
}

bool TBookIterator::Condition(TCommonObj *aObj) {
  if (!aObj) return false;
  const QString kind = aObj->Param.ObjName;
  return Matches(kind, ContextOf(*fBook).Classes().GetInfo(kind));
}

QString TBookIterator::GetFileName() {
  TCommonObj *obj = GetObject();
  if (!obj) return {};
  if (fObject == QStringView(kStampKind) && dynamic_cast<TRepreCompo *>(obj))
    return obj->ObjInfo().FilePath;
  if (fAct == awMPEG || fAct == awSound) {
    QVariantList value;
    if (obj->Value(QString::fromUtf16(TDrawObj::kValueCommand), value) && !value.isEmpty())
      return value.first().toString();
  }
  if (fObject == QStringView(kStillKind)) return obj->Param.Text;
  if (IQvMediaPlay *media = dynamic_cast<IQvMediaPlay *>(obj)) return media->FileName();
  return obj->Param.Text;
}

} // namespace lumora
