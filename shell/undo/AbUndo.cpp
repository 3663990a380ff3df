/*
 * Records the state of page objects before an author changes them and, on undo, runs the records
 * of the newest action to put that state back. Add and its variants turn an operator into record
 * objects, and Push gives them lookups that find the object and page by id at undo time.
 * ExecuteUndo takes the records sharing the top number off the stack, runs deletions in page order
 * and holds link records back until the objects are there again. Edits of animation keys go
 * through TAnimUndo, which wraps its records in TUndoAnim. Callers must record before they change
 * anything, since the record constructors copy the current state; SetWorkPage must come first, as
 * it switches recording on.
 */
#include "shell/undo/AbUndo.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "core/book/ActBlockList.h"
#include "core/book/Iterators.h"
#include "core/drawable/ActionObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/EntryRebuild.h"
#include "core/model/Interfaces.h"
#include "core/model/Link.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/CurrentMode.h"

namespace lumora {

namespace {

constexpr int kProgramUndoCount = 99;

void Repaint(TCommonObj &aObj) {
  if (TCustomMaker *maker = aObj.Maker()) maker->Invalidate(false);
}

// Centre, re-make and repaint after the object was put back.
void Refresh(TCommonObj &aObj) {
  if (TCustomMaker *maker = aObj.Maker()) maker->SetCenter();
  aObj.ReMake();
  Repaint(aObj);
}

// Whether the two rectangles, edges included, share a point.
bool Meets(const TRect &a, const TRect &b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// The smallest rectangle holding both, edges included.
TRect Spanning(const TRect &a, const TRect &b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

// Whether the object keeps its links as a list.
bool KeepsLinkList(TCommonObj &aObj) {
  // The object itself or its link may be the list kind. Objects for which this holds need
  // TUndoGroupLink, which remembers a place in the list; the others get the plain TUndoLink.
  return dynamic_cast<TMultiLinkAction *>(&aObj) || dynamic_cast<TMultiLink *>(aObj.GetLink());
}

// The object and, for a composite, its members depth first: what a move
// moves.
void CollectMoved(TCommonObj &aObj, std::vector<TCommonObj *> &aOut, int aDepth = 0) {
  aOut.push_back(&aObj);
  auto *compo = dynamic_cast<TCustomCompo *>(&aObj);
  // The depth limit ends the walk through composites nested inside each other. Recording and
  // undoing use the same limit, so their lists line up entry by entry.
  if (!compo || !compo->Pool() || aDepth >= 50) return;
  for (TCommonObj *member : *compo->Pool())
    if (member && member != compo) CollectMoved(*member, aOut, aDepth + 1);
}

// Where a move is measured: the first polygon point; for a composite, whose
// own polygon does not follow its members, its first member's.
TRealPoint ReferencePoint(TCommonObj &aObj, int aDepth = 0) {
  // An animation stands at its anchor; its keys are no members of the page.
  if (aObj.ClassType().UndoneAtAnchor())
    return aObj.Polygon().empty() ? TRealPoint{0, 0} : aObj.Polygon().front();
  if (auto *compo = dynamic_cast<TCustomCompo *>(&aObj)) {
    if (compo->Pool() && aDepth < 50)
      for (TCommonObj *member : *compo->Pool())
        if (member && member != compo) return ReferencePoint(*member, aDepth + 1);
    // A composite without members measures as the origin both before and after a move, so this
    // point alone shows no offset for it; Offset looks at the saved polygons first for that
    // reason.
    return {0, 0};
  }
  return aObj.Polygon().empty() ? TRealPoint{0, 0} : aObj.Polygon().front();
}

// A link from an object of the page to a member of a composite that reads
// its members again (which frees the old ones).
struct TCutLink {
  TCommonObj *Owner;
  // The partner is kept by id because its pointer is dead once the composite has been read again.
  int64_t PartnerId;
  int Index;
};

std::vector<TCutLink> CutLinksInto(TCustomCompo &aCompo, TCustomCompo *aPage) {
  std::vector<TCutLink> cut;
  if (!aPage || !aPage->Pool()) return cut;
  for (TCommonObj *owner : *aPage->Pool()) {
    if (!owner || owner == &aCompo || owner == aPage) continue;
    TLink *link = owner->GetLink();
    if (!link) continue;
    // The walk runs backwards so that taking out a link does not shift the places still to be
    // visited. With members at places 1 and 3, place 3 is noted and cut first, then place 1.
    for (int i = link->LinkCount() - 1; i >= 0; --i) {
      TCommonObj *partner = link->GetLink(i);
      // A link to the composite itself stays, since reloading keeps that object and replaces only
      // its members.
      if (!partner || partner == &aCompo || aCompo.IndexOf(partner) < 0) continue;
      cut.push_back({owner, partner->Id(), i});
      link->RemoveLink(partner);
    }
  }
  return cut;
}

// Ties the cut links to the members read again, at their old places.
void RestoreLinks(const std::vector<TCutLink> &aCut, TCustomCompo &aCompo) {
  // Reverse order puts the lowest place of an owner back first. After cuts at 3 and then 1, the
  // links return at 1 and then 3, so each index counts the same entries before it as when it was
  // noted.
  for (auto it = aCut.rbegin(); it != aCut.rend(); ++it) {
    TCommonObj *partner = aCompo.GetObjs(it->PartnerId);
    TLink *link = it->Owner->GetLink();
    // A member whose id is not found after the reload leaves its link cut.
    if (partner && partner != &aCompo && link) link->SetLink(it->Index, partner);
  }
}

// Ties the members of a composite read from a copy to the partners their
// records name inside it, as the book reader does after reading a page.
void LinkMembers(TCommonObj &aObj) {
  auto *compo = dynamic_cast<TCustomCompo *>(&aObj);
  if (!compo || !compo->Pool()) return;
  // The walk uses a copy of the member list, so it does not depend on the pool staying unchanged
  // while UpdateLink runs.
  const std::vector<TCommonObj *> members(compo->Pool()->begin(), compo->Pool()->end());
  for (TCommonObj *member : members)
    if (member && member != compo) member->UpdateLink(compo);
}

} // namespace

// ---- TUndoObj ----

TUndoObj::TUndoObj(int aNo, int64_t aObjIdx) : FUndoNo(aNo), FObjIdx(aObjIdx) {}

// Undo numbers are not compared: a repeat normally arrives under a new number.
bool TUndoObj::IsDisuse(const TUndoObj &aNew) const {
  return FOperator == aNew.FOperator && FObjIdx == aNew.FObjIdx;
}

// The lookup is empty until the record is pushed or wired by LookInside; before that a record
// finds nothing instead of calling an empty function.
TCommonObj *TUndoObj::Target() const {
  return GetMetaObj ? GetMetaObj(FObjIdx) : nullptr;
}

TCustomCompo *TUndoObj::Page() const {
  return GetPage ? GetPage(FPageId) : nullptr;
}

// ---- TUndoCreate ----

TUndoCreate::TUndoCreate(int aNo, int64_t aId, int64_t aPageId) : TUndoObj(aNo, aId) {
  FOperator = auCreate;
  FPageId = aPageId;
}

TCommonObj *TUndoCreate::ExecuteUndo() {
  TCustomCompo *page = Page();
  TCommonObj *obj = Target();
  if (!page || !obj || obj == page) return nullptr;
  // The area is invalidated while the object still has its maker and its place; after Extract
  // there is nothing left to ask.
  Repaint(*obj);
  // Links to the object are taken away before it leaves the page, otherwise their owners would
  // keep pointers to a freed object.
  TLinkIterator linkers(page, obj);
  while (linkers.HasNext()) {
    TCommonObj *owner = linkers.GetObject();
    if (owner == obj) continue;
    // An owner with a link object loses this one partner and keeps its others; an owner without
    // one has its single linked object cleared.
    if (TLink *link = owner->GetLink())
      link->RemoveLink(obj);
    else
      owner->SetLinkedObj(nullptr);
  }
  // Freed here when the page owns it.
  std::unique_ptr<TCommonObj> gone = page->Extract(obj);
  // Null tells TAbUndo::ExecuteUndo that there is no object here to select or make again.
  return nullptr;
}

// ---- TUndoEdit ----

TUndoEdit::TUndoEdit(int aNo, TCommonObj &aObj, int aOperator) : TUndoObj(aNo, aObj.Id()) {
  FOperator = auEdit;
  // Set for classes that record their own undo when grabbed, unless the operator is auClock.
  // IsDisuse reads the flag of the newer record, so such a record is dropped whenever the top is
  // an edit of the same object.
  FIgnoreStream = aObj.ClassType().GrabRecordsOwnUndo() && aOperator != auClock;
  FActType = aObj.Param.ActType;
  // The copy is taken during construction, so the record must be made while the object still has
  // its old state.
  aObj.SaveToStream(FObjStream);
}

bool TUndoEdit::IsDisuse(const TUndoObj &aNew) const {
  if (!TUndoObj::IsDisuse(aNew)) return false;
  const auto *edit = dynamic_cast<const TUndoEdit *>(&aNew);
  if (!edit) return false;
  if (edit->FIgnoreStream) return true;
  // The sizes are compared first, so memcmp stays within both buffers. Equal bytes mean the object
  // has not changed since the top record, for example after an edit that was cancelled; a real
  // change from A to B gives a second copy, B, that differs from A.
  return edit->FObjStream.Size() == FObjStream.Size() &&
         std::memcmp(edit->FObjStream.Memory(), FObjStream.Memory(), size_t(FObjStream.Size())) ==
             0;
}

TCommonObj *TUndoEdit::ExecuteUndo() {
  TCommonObj *obj = Target();
  if (!obj) return nullptr;
  // Invalidates the area the object covers now; Refresh at the end does the same for the area it
  // covers after the reload.
  Repaint(*obj);
  auto *compo = dynamic_cast<TCustomCompo *>(obj);
  std::vector<TCutLink> cut;
  // Links from other page objects into the composite are cut before ReloadEntry frees its members,
  // and RestoreLinks ties them to the new members by id.
  if (compo) cut = CutLinksInto(*compo, Page());
  FObjStream.SetPosition(0);
  ReloadEntry(*obj, FObjStream);
  // Reading a record may grant abilities (blocks become selectable): the
  // object keeps those it had.
  obj->Param.ActType = FActType;
  // Links among the members are tied first, then those from outside, because RestoreLinks needs
  // the members already read.
  LinkMembers(*obj);
  if (compo) RestoreLinks(cut, *compo);
  Refresh(*obj);
  return obj;
}

// ---- TUndoDelete ----

TUndoDelete::TUndoDelete(int aNo, TCommonObj &aObj, int aOperator, int aIndex)
    : TUndoEdit(aNo, aObj, aOperator), FIndex(aIndex) {
  // Replaces the auEdit set by the base constructor, so that TopOperator and RemoveTop see a
  // deletion.
  FOperator = auDelete;
}

TCommonObj *TUndoDelete::ExecuteUndo() {
  TCustomCompo *page = Page();
  if (!page || !page->Pool()) return nullptr;
  // The deletion did not take place: the object is not made twice.
  if (TCommonObj *present = Target()) return present;
  // Made as the book reader makes a page's object, so that an object kept
  // as its bytes (the placeholder of an unknown or damaged entry) comes
  // back as that placeholder, holding the same bytes, in the page's context.
  TCoreContext *context = MakingContextOf(*page);
  // Without a context to make objects in, nothing can be rebuilt and the page stays as it is.
  if (!context) return nullptr;
  FObjStream.SetPosition(0);
  std::unique_ptr<TCommonObj> made = RebuildEntry(*context, FObjStream);
  if (!made) return nullptr;
  // As in TUndoEdit, the abilities saved with the copy replace whatever reading the record
  // granted.
  made->Param.ActType = FActType;
  LinkMembers(*made);
  const int count = page->Pool()->Count();
  // An unknown index, or one past the end, appends. On a page of 4 objects, an index of 6 or -1
  // becomes 4, while 2 stays 2.
  const int index = FIndex < 0 || FIndex > count ? count : FIndex;
  TCommonObj *obj = page->Insert(index, std::move(made));
  if (!obj) return nullptr;
  // A program object deleted from the page left the program registry when
  // it was freed; the one put back takes its place there (blocks register
  // themselves when read, sprites only when linked).
  if (const TCoreContext *context = MakingContextOf(*page))
    if (auto *registry = context->Find<TActBlockList>()) registry->AddAct(obj);
  if (TCustomMaker *maker = obj->Maker()) maker->SetCenter();
  obj->ReMake();
  obj->SetVisible(true);
  Repaint(*obj);
  return obj;
}

// ---- TUndoMove ----

TUndoMove::TUndoMove(int aOperator, int aNo, TCommonObj &aObj)
    : TUndoObj(aNo, aObj.Id()), FPoint0(ReferencePoint(aObj)) {
  // Keeps whether this was a nudge or a drag, which decides in IsDisuse whether later records can
  // be swallowed.
  FOperator = uint16_t(aOperator);
  std::vector<TCommonObj *> moved;
  // The object comes first and its members follow depth first. Offset and RestorePoints match this
  // list with a fresh one by position, so the order must stay the same in both.
  CollectMoved(aObj, moved);
  FPoints.reserve(moved.size());
  for (TCommonObj *obj : moved)
    FPoints.push_back({obj->Id(), obj->Polygon()});
}

TRealPoint TUndoMove::Offset(const std::vector<TCommonObj *> &aMoved) const {
  // The first object whose points moved tells how far: a container without
  // members moves its own points, a group only its members'.
  if (aMoved.size() == FPoints.size())
    for (size_t i = 0; i < aMoved.size(); ++i) {
      // Offset is old place minus present place. If the first point was (10, 20) and is now (13,
      // 20), the object goes back by (-3, 0).
      const std::vector<TRealPoint> &now = aMoved[i]->Polygon();
      const std::vector<TRealPoint> &was = FPoints[i].Polygon;
      if (!now.empty() && !was.empty() &&
          (now.front().rx != was.front().rx || now.front().ry != was.front().ry))
        return SubRealPoint(was.front(), now.front());
    }
  // Reached when members were added or removed since recording, or when no first point differs.
  // aMoved is never empty here, as CollectMoved lists the object itself first.
  return SubRealPoint(FPoint0, ReferencePoint(*aMoved.front()));
}

void TUndoMove::RestorePoints(const std::vector<TCommonObj *> &aMoved) const {
  // A changed count, or below it a changed id, means the saved points belong to other objects. The
  // check finishes before the first point is written, so either the whole list is handled or none
  // of it.
  if (aMoved.size() != FPoints.size()) return;
  for (size_t i = 0; i < aMoved.size(); ++i)
    if (aMoved[i]->Id() != FPoints[i].Id) return;
  // Moving back by an offset lands a point that is no whole number one
  // rounding step away: the points are put back as they were.
  for (size_t i = 0; i < aMoved.size(); ++i) {
    const std::vector<TRealPoint> &was = FPoints[i].Polygon;
    const std::vector<TRealPoint> &now = aMoved[i]->Polygon();
    // A polygon that has gained or lost points since is left as Move placed it, and one that
    // already matches is not set again.
    if (now.size() != was.size() || now == was) continue;
    if (IRepresent *represent = Supports<IRepresent>(aMoved[i])) represent->SetPolygon(was);
  }
}

bool TUndoMove::IsDisuse(const TUndoObj &aNew) const {
  // A drag is never the start of a run. After three nudges in a row the first record remains,
  // holding the position before all three, and a single undo goes back over them together.
  return FOperator == auNudge && TUndoObj::IsDisuse(aNew);
}

TCommonObj *TUndoMove::ExecuteUndo() {
  TCommonObj *obj = Target();
  if (!obj) return nullptr;
  Repaint(*obj);
  IRepresent *represent = Supports<IRepresent>(obj);
  if (obj->ClassType().UndoneAtAnchor() && represent && !obj->Polygon().empty()) {
    std::vector<TRealPoint> polygon = obj->Polygon();
    // Only the anchor returns to its place; the other points of the polygon stay as they are now.
    polygon.front() = FPoint0;
    represent->SetPolygon(polygon);
  } else {
    std::vector<TCommonObj *> moved;
    CollectMoved(*obj, moved);
    const TRealPoint offset = Offset(moved);
    // Move shifts the object as a whole, then RestorePoints removes the rounding left over. The
    // list is gathered again in between so that it shows the members as they are after the move.
    if (offset.rx != 0 || offset.ry != 0) obj->Move(offset);
    moved.clear();
    CollectMoved(*obj, moved);
    RestorePoints(moved);
  }
  Refresh(*obj);
  return obj;
}

// ---- TUndoPriority ----

TUndoPriority::TUndoPriority(int aNo, TCommonObj &aObj, int aIndex)
    : TUndoObj(aNo, aObj.Id()), FIndex(aIndex) {
  FOperator = auPriority;
}

TCommonObj *TUndoPriority::ExecuteUndo() {
  TCommonObj *obj = Target();
  if (!obj) return nullptr;
  TCustomCompo *page = Page();
  TAbObjectPool *pool = page ? page->Pool() : nullptr;
  // An index of -1 means the object was not directly on the page when recorded; it has no place to
  // return to and is answered unchanged.
  if (!pool || FIndex < 0) return obj;
  const int current = pool->IndexOf(obj);
  // The pool may have shrunk since recording: index 5 in a pool of 4 becomes 3, the last place.
  const int index = std::min(FIndex, pool->Count() - 1);
  if (current >= 0 && current != index) pool->Move(current, index);
  return obj;
}

// ---- TUndoLink ----

TUndoLink::TUndoLink(int aNo, TCommonObj &aOwner, TCommonObj &aPartner)
    : TUndoObj(aNo, aOwner.Id()), FDestIdx(aPartner.Id()) {
  FOperator = auLink;
}

TCommonObj *TUndoLink::ExecuteUndo() {
  TCommonObj *owner = Target();
  if (!owner) return nullptr;
  TLink *link = owner->GetLink();
  if (!link) return owner;
  // The present link decides the direction. A record made before linking finds a partner now and
  // unlinks it; a record made before a deletion finds none and links FDestIdx again.
  if (TCommonObj *linked = owner->GetLinkedObj())
    link->DoLink(linked);
  else if (TCommonObj *partner = GetMetaObj(FDestIdx))
    link->DoLink(partner);
  return owner;
}

// ---- TUndoGroupLink ----

TUndoGroupLink::TUndoGroupLink(int aNo, TCommonObj &aOwner, TCommonObj &aPartner)
    : TUndoLink(aNo, aOwner, aPartner) {
  if (TLink *link = aOwner.GetLink()) {
    // Starts as the place after the last link and is replaced when the partner is found. Among
    // three links, a partner in second place gives 1 and an absent one gives 3.
    FLinkNo = link->LinkCount();
    for (int i = 0; i < link->LinkCount(); ++i)
      if (link->GetLink(i) == &aPartner) {
        FLinkNo = i;
        break;
      }
  }
}

TCommonObj *TUndoGroupLink::ExecuteUndo() {
  TCommonObj *owner = Target();
  if (!owner) return nullptr;
  TLink *link = owner->GetLink();
  TCommonObj *partner = GetMetaObj(FDestIdx);
  if (!link || !partner) return owner;
  bool listed = false;
  // Whether the partner is listed now, not when recorded, picks the action: a link made since is
  // taken out, one lost since is put back at FLinkNo. The owner's other links stay.
  for (int i = 0; i < link->LinkCount() && !listed; ++i)
    listed = link->GetLink(i) == partner;
  if (listed)
    link->RemoveLink(partner);
  else
    link->SetLink(FLinkNo, partner);
  return owner;
}

// ---- The animation records ----

namespace {
IKeyAnimator *KeyAnimator(TCommonObj *aObj) {
  // A null object gives null, so callers can pass the result of a lookup without testing it first.
  return dynamic_cast<IKeyAnimator *>(aObj);
}
} // namespace

TUndoAnim::TUndoAnim(TAbUndo &aStack, int64_t aAnimId, std::unique_ptr<TUndoObj> aUndo)
    : FStack(aStack), FAnimId(aAnimId), FUndo(std::move(aUndo)) {}

TCommonObj *TUndoAnim::ExecuteUndo() {
  // The animation deleted: it is not on the page to be found.
  if (dynamic_cast<TUndoDelete_M *>(FUndo.get())) return FUndo->ExecuteUndo();
  // The animation is found by id at each undo, as it may have been deleted and made again since
  // the record was pushed.
  TCommonObj *animator = FStack.GetTarget(FAnimId);
  IKeyAnimator *keys = KeyAnimator(animator);
  if (!keys) return nullptr;
  // The inner record runs with its own animation set on the stack, and the one being edited comes
  // back afterwards. KeysChanged follows, once the keys are in their restored state.
  TCommonObj *previous = FStack.Anim();
  FStack.SetAnim(animator);
  FUndo->ExecuteUndo();
  FStack.SetAnim(previous);
  keys->KeysChanged();
  // The animation is answered and not the key, because the key lives inside it and the caller
  // selects and re-makes objects of the page.
  return animator;
}

namespace {
IKeyAnimator *AnimatorOnPage(TCustomCompo *aPage, int64_t aAnimId) {
  // Looks on the page for the animation itself; the record's own GetMetaObj searches among the
  // keys of that animation.
  return aPage ? KeyAnimator(aPage->GetObjs(aAnimId)) : nullptr;
}
} // namespace

TCommonObj *TUndoCreate_V::ExecuteUndo() {
  TCommonObj *obj = Target();
  IKeyAnimator *keys = AnimatorOnPage(Page(), FAnimId);
  if (!obj || !keys) return nullptr;
  Repaint(*obj);
  keys->DeleteKeyObj(obj);
  return nullptr;
}

TUndoDelete_V::TUndoDelete_V(int aNo, TCommonObj &aObj, int aIndex, int32_t aTime)
    : TUndoEdit(aNo, aObj, auDelete), FNo(aIndex), FTime(aTime) {
  FOperator = auDelete;
}

TCommonObj *TUndoDelete_V::ExecuteUndo() {
  IKeyAnimator *keys = AnimatorOnPage(Page(), FAnimId);
  if (!keys) return nullptr;
  // The deletion did not take place: the key is not made twice.
  if (TCommonObj *present = Target()) return present;
  // Page() cannot be null here, since AnimatorOnPage has just found an animation on it.
  TCoreContext *context = MakingContextOf(*Page());
  if (!context) return nullptr;
  FObjStream.SetPosition(0);
  std::unique_ptr<TCommonObj> made = RebuildEntry(*context, FObjStream);
  if (!made) return nullptr;
  if (TCustomMaker *maker = made->Maker()) maker->SetCenter();
  made->ReMake();
  // The key goes back at its old index together with its time, and the animation takes ownership
  // of it.
  return keys->RestoreKeyObj(FNo, std::move(made), FTime);
}

TCommonObj *TUndoDelete_M::ExecuteUndo() {
  TCommonObj *obj = TUndoDelete::ExecuteUndo();
  if (obj) {
    // TUndoDelete ties only the members of what it makes; the animation's own link to its target
    // is tied here, before ReMake draws on it.
    obj->UpdateLink(Page());
    obj->ReMake();
  }
  return obj;
}

// ---- TAnimUndo ----

bool TAnimUndo::AnimUndo(int aOperator, TCommonObj *aTarget) {
  IKeyAnimator *keys = KeyAnimator(FAnim);
  // The object being animated is refused here, so TAbUndo::Add records it as an ordinary page
  // object.
  if (!keys || !aTarget || aTarget == keys->AnimTarget()) return false;
  return Add(aOperator, aTarget);
}

// Push wires records derived from TUndoObj, and TUndoAnim is not one, so the record inside it must
// get its lookups here.
void TAnimUndo::LookInside(TUndoObj &aRecord, int64_t aAnimId) const {
  TAbUndo *stack = &FStack;
  // Captures the stack and the animation's id, not its pointer, so the lookup still works after
  // the animation was freed and made again.
  aRecord.GetMetaObj = [stack, aAnimId](int64_t aId) -> TCommonObj * {
    IKeyAnimator *keys = KeyAnimator(stack->GetTarget(aAnimId));
    return keys ? keys->KeyObj(aId) : nullptr;
  };
  aRecord.GetPage = [stack](int64_t aPageId) -> TCustomCompo * {
    TCustomCompo *page = stack->WorkPage();
    return page && page->Id() == aPageId ? page : nullptr;
  };
  aRecord.FPageId = stack->WorkPage() ? stack->WorkPage()->Id() : 0;
}

bool TAnimUndo::Add(int aOperator, TCommonObj *aTarget) {
  IKeyAnimator *keys = KeyAnimator(FAnim);
  if (!keys || !aTarget) return false;
  const int64_t animId = FAnim->Id();
  const int64_t pageId = FStack.WorkPage() ? FStack.WorkPage()->Id() : 0;
  if (aTarget == FAnim) {
    // Only its deletion: its moves and edits are the ordinary records'.
    if (aOperator != auDelete) return false;
    auto record = std::make_unique<TUndoDelete_M>(++FStack.FUndoNo, *aTarget, auDelete,
                                                  FStack.IndexOnPage(*aTarget));
    LookInside(*record, animId);
    TAbUndo *stack = &FStack;
    // Replaces the lookup set by LookInside: a deleted animation is to be found on the page, not
    // among its own keys.
    record->GetMetaObj = [stack](int64_t aId) { return stack->GetTarget(aId); };
    FStack.Push(std::make_unique<TUndoAnim>(FStack, animId, std::move(record)));
    return true;
  }
  const int index = keys->KeyIndexOf(aTarget->Id());
  // The object must be the very one the animation holds under that id; another object with the
  // same id is left to the ordinary records.
  if (index < 0 || keys->KeyObj(aTarget->Id()) != aTarget) return false;
  const bool noId = aTarget->Id() < 0;
  std::unique_ptr<TUndoObj> record;
  switch (aOperator) {
  case auCreate:
    // True without a record means the entry is dealt with, which keeps TAbUndo::Add from recording
    // the key as a page object.
    if (noId) return true;
    record = std::make_unique<TUndoCreate_V>(++FStack.FUndoNo, aTarget->Id(), pageId);
    static_cast<TUndoCreate_V &>(*record).FAnimId = animId;
    break;
  case auDelete: {
    int32_t time = 0;
    // Read now because the key's time goes with the key; an animation without a timer interface
    // gives 0.
    if (auto *timer = dynamic_cast<IQvTimer *>(FAnim)) time = timer->GetTime(index);
    record = std::make_unique<TUndoDelete_V>(++FStack.FUndoNo, *aTarget, index, time);
    static_cast<TUndoDelete_V &>(*record).FAnimId = animId;
    break;
  }
  case auNudge:
  case auDrag:
    record = std::make_unique<TUndoMove_V>(aOperator, ++FStack.FUndoNo, *aTarget);
    break;
  default:
    if (noId) return true;
    record = std::make_unique<TUndoEdit_V>(++FStack.FUndoNo, *aTarget, aOperator);
    break;
  }
  LookInside(*record, animId);
  if (aOperator != auCreate && aOperator != auDelete) {
    // The top may be a TUndoAnim, which passes the question to its inner record, so runs of key
    // nudges collapse like those of page objects.
    if (FStack.IsDisuse(*record)) {
      FStack.FLastDropped = true;
      return true;
    }
  }
  FStack.Push(std::make_unique<TUndoAnim>(FStack, animId, std::move(record)));
  return true;
}

// ---- TAbUndo ----

TAbUndo::TAbUndo(TCoreContext &aContext, int aUndoCount)
    : FContext(&aContext), FMax(aUndoCount), FAnimUndo(std::make_unique<TAnimUndo>(*this)) {}

TAbUndo::~TAbUndo() = default;

void TAbUndo::Push(std::unique_ptr<TUndo> aRecord) {
  // Wrapped animation records fail this cast and go on the stack as they are, their inner lookups
  // already set.
  if (auto *record = dynamic_cast<TUndoObj *>(aRecord.get())) {
    record->FPageId = FWorkPage ? FWorkPage->Id() : 0;
    // The lookups read FWorkPage when they are called, so a page read again under the same id is
    // the one searched. They hold a pointer to this stack, which owns the records and cannot be
    // copied.
    record->GetMetaObj = [this](int64_t aId) { return GetTarget(aId); };
    record->GetPage = [this](int64_t aPageId) -> TCustomCompo * {
      return FWorkPage && FWorkPage->Id() == aPageId ? FWorkPage : nullptr;
    };
  }
  FRecords.push_back(std::move(aRecord));
  FLastDropped = false;
}

void TAbUndo::PushUnlessRepeat(std::unique_ptr<TUndoObj> aRecord) {
  if (IsDisuse(*aRecord)) {
    // Remembered for RemoveTop, which must not take away an older record in place of the one
    // dropped here.
    FLastDropped = true;
    return;
  }
  Push(std::move(aRecord));
}

int TAbUndo::IndexOnPage(TCommonObj &aObj) const {
  return FWorkPage && FWorkPage->Pool() ? FWorkPage->Pool()->IndexOf(&aObj) : -1;
}

void TAbUndo::PushDelete(int aNo, TCommonObj &aObj) {
  TLink *link = aObj.GetLink();
  if (TCommonObj *linked = aObj.GetLinkedObj(); link && linked) {
    if (KeepsLinkList(aObj)) {
      // Recorded from the last place to the first, because undo runs the newest first. For links
      // A, B, C the records are C, B, A, and undo puts back A at 0, B at 1 and C at 2.
      for (int i = link->LinkCount() - 1; i >= 0; --i)
        if (TCommonObj *partner = link->GetLink(i))
          Push(std::make_unique<TUndoGroupLink>(aNo, aObj, *partner));
    } else {
      Push(std::make_unique<TUndoLink>(aNo, aObj, *linked));
    }
  }
  std::unique_ptr<TLinkIterator> linkers = LinkIterator(&aObj);
  while (linkers->HasNext()) {
    TCommonObj *owner = linkers->GetObject();
    // A link of the object to itself was already recorded with its own links above.
    if (owner == &aObj) continue;
    if (KeepsLinkList(*owner))
      Push(std::make_unique<TUndoGroupLink>(aNo, *owner, aObj));
    else
      Push(std::make_unique<TUndoLink>(aNo, *owner, aObj));
  }
  if (TCommonObj *holder = HolderOnPage(aObj))
    Push(std::make_unique<TUndoEdit>(aNo, *holder, auEdit));
  else
    Push(std::make_unique<TUndoDelete>(aNo, aObj, auDelete, IndexOnPage(aObj)));
}

TCommonObj *TAbUndo::HolderOnPage(TCommonObj &aObj) const {
  if (!FWorkPage || !FWorkPage->Pool() || IndexOnPage(aObj) >= 0) return nullptr;
  // The page's IndexOf also finds an object nested in a composite and gives the pool index of that
  // composite, while the pool's own IndexOf in IndexOnPage knows direct objects only.
  const int index = FWorkPage->IndexOf(&aObj);
  return index >= 0 ? FWorkPage->Pool()->Items(index) : nullptr;
}

void TAbUndo::Add(int aOperator, TCommonObj *aClient, bool aPriority) {
  if (!Recording() || !aClient) return;
  const TFormType form = aClient->ObjInfo().FormType;
  if (form.Contains(otMovie) || form.Contains(otNoSave)) return;
  // The animation recorder is asked first; a false answer means the object is not its concern and
  // gets an ordinary record.
  if (FAnimUndo->AnimUndo(aOperator, aClient)) return;
  const bool noId = aClient->Id() < 0;
  const int64_t pageId = FWorkPage ? FWorkPage->Id() : 0;
  switch (aOperator) {
  case auCreate:
    if (noId) return;
    Push(std::make_unique<TUndoCreate>(++FUndoNo, aClient->Id(), pageId));
    break;
  case auDelete:
    PushDelete(++FUndoNo, *aClient);
    break;
  case auNudge:
  case auDrag:
    // The number is used up even if the record is then dropped. Gaps do no harm, as undo only
    // compares numbers for equality.
    ++FUndoNo;
    PushUnlessRepeat(std::make_unique<TUndoMove>(aOperator, FUndoNo, *aClient));
    break;
  // A link needs its partner, so it is recorded by the Add that takes two objects.
  case auLink:
    break;
  case auPriority:
    if (noId) return;
    Push(std::make_unique<TUndoPriority>(++FUndoNo, *aClient, IndexOnPage(*aClient)));
    break;
  default:
    if (noId) return;
    ++FUndoNo;
    // The paint order goes on first, so undo restores the contents before the place. The edit is
    // then compared with that record, which takes nothing for a repeat, and so it is kept.
    if (aPriority)
      PushUnlessRepeat(std::make_unique<TUndoPriority>(FUndoNo, *aClient, IndexOnPage(*aClient)));
    PushUnlessRepeat(std::make_unique<TUndoEdit>(FUndoNo, *aClient, aOperator));
    break;
  }
}

void TAbUndo::Add(int aOperator, TCommonObj *aClient, TCommonObj *aTarget) {
  if (!Recording() || !aClient || !aTarget || aOperator != auLink) return;
  if (aClient->ObjInfo().FormType.Contains(otMovie)) return;
  ++FUndoNo;
  if (dynamic_cast<TMultiLinkAction *>(aClient))
    Push(std::make_unique<TUndoGroupLink>(FUndoNo, *aClient, *aTarget));
  else
    Push(std::make_unique<TUndoLink>(FUndoNo, *aClient, *aTarget));
}

void TAbUndo::AddMulti(int aOperator, const std::vector<TCommonObj *> &aObjs, bool aPriority) {
  if (!Recording()) return;
  std::vector<TCommonObj *> objs;
  for (TCommonObj *obj : aObjs)
    if (obj) objs.push_back(obj);
  if (objs.empty()) return;
  std::stable_sort(objs.begin(), objs.end(), [](TCommonObj *a, TCommonObj *b) {
    if (a->Param.Priority != b->Param.Priority) return a->Param.Priority < b->Param.Priority;
    // Objects with priorities 1, 1, 2 and ids 5, 9, 3 are recorded in the order 9, 5, 3.
    return a->Id() > b->Id();
  });
  // One number for the whole selection makes a single undo bring all of it back. The records are
  // pushed without a repeat test, so no object of the selection is left out.
  const int no = ++FUndoNo;
  const int64_t pageId = FWorkPage ? FWorkPage->Id() : 0;
  for (TCommonObj *obj : objs) {
    switch (aOperator) {
    case auCreate:
      Push(std::make_unique<TUndoCreate>(no, obj->Id(), pageId));
      break;
    case auDelete:
      PushDelete(no, *obj);
      break;
    case auNudge:
    case auDrag:
      Push(std::make_unique<TUndoMove>(aOperator, no, *obj));
      break;
    case auEdit:
      if (aPriority) Push(std::make_unique<TUndoPriority>(no, *obj, IndexOnPage(*obj)));
      Push(std::make_unique<TUndoEdit>(no, *obj, aOperator));
      break;
    case auPriority:
      Push(std::make_unique<TUndoPriority>(no, *obj, IndexOnPage(*obj)));
      break;
    default:
      break;
    }
  }
}

void TAbUndo::AddMultiCreate(TCustomCompo &aObjList) {
  if (!Recording() || !aObjList.Pool()) return;
  std::vector<TCommonObj *> members;
  for (TCommonObj *member : *aObjList.Pool())
    if (member && member != &aObjList) members.push_back(member);
  if (members.empty()) return;
  const int no = ++FUndoNo;
  const int64_t pageId = FWorkPage ? FWorkPage->Id() : 0;
  // Only ids are kept, so aObjList may go away afterwards; undo looks for the objects on the work
  // page, where they must have been placed under these ids.
  for (TCommonObj *member : members)
    Push(std::make_unique<TUndoCreate>(no, member->Id(), pageId));
}

void TAbUndo::AddAnim(int aOperator, TCommonObj *aTarget) {
  if (Recording()) FAnimUndo->AnimUndo(aOperator, aTarget);
}

TCommonObj *TAbUndo::ExecuteUndo() {
  if (FRecords.empty()) return nullptr;
  // Recording is off while the records run and comes back as it was, also
  // when a record fails.
  struct TRecording {
    bool &enabled;
    bool saved;
    ~TRecording() { enabled = saved; }
  } recording{FEnabled, FEnabled};
  FEnabled = false;

  const int no = FRecords.back()->UndoNo();
  // The records of the number, last recorded first.
  std::vector<std::unique_ptr<TUndo>> records;
  // The records leave the stack before they run, so one that fails is not tried again by the next
  // undo. With numbers 4, 5, 5 on the stack, both records of 5 are taken and 4 stays.
  while (!FRecords.empty() && FRecords.back()->UndoNo() == no) {
    records.push_back(std::move(FRecords.back()));
    FRecords.pop_back();
  }
  // Objects deleted together come back lowest page index first: each index
  // counts the objects before it as they stood, and those are all back by
  // then (whatever order the selection was recorded in).
  std::vector<size_t> deletions;
  for (size_t i = 0; i < records.size(); ++i)
    if (dynamic_cast<TUndoDelete *>(records[i].get())) deletions.push_back(i);
  std::vector<std::unique_ptr<TUndo>> byIndex;
  // The sorted deletions go back into the slots deletions held, so other records keep their turn.
  // Take B and C removed from A B C D: B at 1 and then C at 2 gives A B C D, while C first would
  // give A B D C.
  for (size_t i : deletions)
    byIndex.push_back(std::move(records[i]));
  const auto place = [](const std::unique_ptr<TUndo> &aRecord) {
    const int index = static_cast<const TUndoDelete &>(*aRecord).FIndex;
    // An object without a known index sorts last and is appended after those that have a place.
    return index < 0 ? std::numeric_limits<int>::max() : index;
  };
  std::stable_sort(byIndex.begin(), byIndex.end(),
                   [&](const auto &a, const auto &b) { return place(a) < place(b); });
  for (size_t n = 0; n < deletions.size(); ++n)
    records[deletions[n]] = std::move(byIndex[n]);

  // Links wait until the other records have run, because both ends must exist before they can be
  // tied.
  std::vector<std::unique_ptr<TUndoLink>> links;
  TCommonObj *result = nullptr;
  for (size_t at = 0; at < records.size(); ++at) {
    std::unique_ptr<TUndo> record = std::move(records[at]);
    // Where the record's object stood before and after it ran: the result
    // is made again only when that meets it (what it is made from, the
    // objects under it, changed nowhere else). A selection of many objects
    // undone would otherwise make the first of them again once for each.
    std::optional<TRect> touched;
    if (auto *link = dynamic_cast<TUndoLink *>(record.get())) {
      // When two linked objects are deleted together, their link is recorded once from each side.
      // Link records toggle, so running both would cancel out; the second of a pair is dropped.
      const bool twice = std::any_of(links.begin(), links.end(), [link](const auto &kept) {
        return kept->FObjIdx == link->FObjIdx && kept->FDestIdx == link->FDestIdx;
      });
      if (!twice) {
        // Ownership passes from the general pointer to the typed list, which frees the record at
        // the end.
        record.release();
        links.emplace_back(link);
      }
      // A link record clears the result, so the object answered comes from records that run after
      // it.
      result = nullptr;
    } else {
      auto *undoObj = dynamic_cast<TUndoObj *>(record.get());
      // Null for an object not on the page yet, such as one about to come back; its area is then
      // taken only after the record ran.
      TCommonObj *was = undoObj ? GetTarget(undoObj->FObjIdx) : nullptr;
      if (was) touched = was->BoundsRect();
      TCommonObj *obj = record->ExecuteUndo();
      if (obj && !result) result = obj;
      if (!undoObj) // a record of another kind: taken to touch everything
        touched = TRect{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
                        std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
      else if (obj)
        touched = touched ? Spanning(*touched, obj->BoundsRect()) : obj->BoundsRect();
    }
    // The last record needs no check, as the result is made again below in any case.
    if (at + 1 == records.size()) break;
    if (result && touched && Meets(*touched, result->BoundsRect())) result->ReMake();
  }
  // Owners are made again after their link is restored, and the result after them, so that it is
  // built from the final state.
  for (const std::unique_ptr<TUndoLink> &link : links)
    if (TCommonObj *obj = link->ExecuteUndo()) obj->ReMake();
  if (result) result->ReMake();
  if (const TCoreContext *context = FContext.Get()) ClearProgramButtons(*context);
  return result;
}

void TAbUndo::Clear() {
  FRecords.clear();
  // Numbering can start over because no record is left that a reused number could be mistaken for.
  FUndoNo = 0;
  FLastDropped = false;
}

TCommonObj *TAbUndo::GetTarget(int64_t aObjId) const {
  return FWorkPage ? FWorkPage->GetObjs(aObjId) : nullptr;
}

std::unique_ptr<TLinkIterator> TAbUndo::LinkIterator(TCommonObj *aClient) const {
  return std::make_unique<TLinkIterator>(FWorkPage, aClient);
}

void TAbUndo::RemoveTop(int aOperator, TCommonObj *aObj) {
  if (!FEnabled || !aObj || FRecords.empty()) return;
  // The flag is used up by one call. If an edit was dropped as a repeat and then abandoned, the
  // top record belongs to the earlier edit and stays.
  if (FLastDropped) {
    FLastDropped = false;
    return;
  }
  auto *top = dynamic_cast<TUndoObj *>(FRecords.back().get());
  if (top && top->FOperator == aOperator && GetTarget(top->FObjIdx) == aObj) FRecords.pop_back();
}

int TAbUndo::TopUndoNo() const {
  return FRecords.empty() ? -1 : FRecords.back()->UndoNo();
}

int TAbUndo::TopOperator() const {
  // An animation record is no TUndoObj and answers -1, the same as an empty stack.
  const auto *top =
      FRecords.empty() ? nullptr : dynamic_cast<const TUndoObj *>(FRecords.back().get());
  return top ? top->FOperator : -1;
}

bool TAbUndo::IsDisuse(const TUndoObj &aObj) const {
  return !FRecords.empty() && FRecords.back()->IsDisuse(aObj);
}

bool TAbUndo::Recording() const {
  // Presentation has an undo of its own; the author page may be gone.
  if (!FEnabled) return false;
  TCoreContext *context = FContext.Get();
  return context && CurrentSysMode(*context) != smExec;
}

void TAbUndo::SetWorkPage(TCustomCompo *aValue) {
  // Recording goes off first, so the early return below leaves it off.
  FEnabled = false;
  TCoreContext *context = FContext.Get();
  if (!aValue || !context || CurrentSysMode(*context) == smExec) {
    // FPageId and the records are kept here, so returning to the same page, for instance after
    // presentation, finds its undo steps still there.
    FWorkPage = nullptr;
    return;
  }
  FWorkPage = aValue;
  if (aValue->Id() != FPageId) {
    FPageId = aValue->Id();
    Clear();
  }
  FEnabled = true;
}

// ---- The program's stack ----

IAuthorUndo *AuthorUndo(const TCoreContext &aContext) {
  return aContext.Find<IAuthorUndo>();
}

IAuthorUndo &InstallAuthorUndo(TCoreContext &aContext, std::unique_ptr<IAuthorUndo> aUndo) {
  return aContext.Put<IAuthorUndo>(std::move(aUndo));
}

void RecordAuthorUndo(const TCoreContext &aContext, int aOperator, TCommonObj *aObj) {
  // A context without a stack records nothing, so callers need not check for one.
  if (IAuthorUndo *undo = AuthorUndo(aContext)) undo->Add(aOperator, aObj);
}

void StartAbUndo(TCoreContext &aContext) {
  InstallAuthorUndo(aContext, std::make_unique<TAbUndo>(aContext, kProgramUndoCount));
}

} // namespace lumora
