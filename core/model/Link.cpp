/*
 * Keeps the partners of a page object in that object's list-only pool and draws the lines to them.
 * The single and multiple links differ in how they read and change that pool, and both accept a
 * composite in place of a partner it holds when asked what is linked or told to unlink.
 * DrawLinkLine makes a walker, which draws one arrow per step, and then recurses into the
 * partner's link; the LinkDrawing flag, set while a walker lives, stops this on a cycle.
 * RemoveLinksTo walks a whole object tree and takes an object out of the links found there.
 */
#include "core/model/Link.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_set>

#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// The canvas the rubber line of the link gesture from aObj is drawn on: the
// page window's of the context aObj was made in; null without one.
TCanvas *LinkCanvas(const TCommonObj &aObj) {
  const TCoreContext *context = aObj.Context();
  return context ? context->ScreenCanvas() : nullptr;
}

// The rectangle spanned by two points; a side of no width (or height)
// counts as one pixel.
TRect SpannedRect(TPoint a, TPoint b) {
  // The points may come in either order. A vertical line from (10, 20) to (10, 5) gives (10, 5,
  // 11, 20), so its area is not empty.
  TRect r{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
  if (r.Left == r.Right) ++r.Right;
  if (r.Top == r.Bottom) ++r.Bottom;
  return r;
}

// Whether aObj is a composite holding aPartner somewhere in its tree.
bool HoldsPartner(TCommonObj *aObj, TCommonObj *aPartner) {
  // The cast answers null for a null aObj as well as for an object that is no composite, so both
  // give false.
  auto *compo = dynamic_cast<TCustomCompo *>(aObj);
  return compo && compo->IndexOf(aPartner) >= 0;
}

} // namespace

// ---- TConcretaLink ----

TConcretaLink::TConcretaLink(TCommonObj *aSelf, TLinkDrawClass aLinkDrawClass)
    : FLinkDrawClass(aLinkDrawClass ? aLinkDrawClass : &MakeLinkDrawer<TDrawLinkIt>), FSelf(aSelf) {
}

void TConcretaLink::DrawDragLine(TCanvas &aCanvas, const TRealPoint &aFrom) {
  // Before the first drag the loose end is (-1, -1), so the erasing pass of DragLinkLine draws
  // nothing then. Passing negative coordinates later leaves no new line for the same reason.
  if (FLinkPos.X < 0 || FLinkPos.Y < 0) return;
  aCanvas.MoveTo(Round(aFrom.rx), Round(aFrom.ry));
  aCanvas.LineTo(FLinkPos.X, FLinkPos.Y);
}

TAbObjPool *TConcretaLink::GetPartners() {
  return FSelf->ListPool();
}

void TConcretaLink::DragLinkLine(int aX, int aY) {
  TCanvas *canvas = LinkCanvas(*FSelf);
  // Without a canvas there is no line to erase or draw, but the loose end still follows the
  // pointer.
  if (!canvas) {
    FLinkPos = {aX, aY};
    return;
  }
  TPen &pen = canvas->Pen();
  pen.SetStyle(psSolid);
  pen.SetMode(pmNotXor);
  pen.SetWidth(1);
  pen.SetColor(FColor);
  const TRealPoint from = FSelf->BCenter();
  DrawDragLine(*canvas, from); // not-XOR: drawing the old segment again erases it
  FLinkPos = {aX, aY};
  DrawDragLine(*canvas, from);
}

TRect TConcretaLink::DrawLinkLine(TCanvas &aCanvas, const TRect &aClipRect) {
  TLink *own = FSelf->GetLink();
  // The link is already being drawn further up the chain, so going on would recurse without end.
  if (own && own->LinkDrawing) return {};
  TRect result{INT_MAX, INT_MAX, 0, 0};
  // Making the walker sets the owner's LinkDrawing and destroying it clears the flag, so it has to
  // live until the recursion below is over.
  const std::unique_ptr<TLinkedObjIterator> walker = FLinkDrawClass(FSelf, aCanvas, aClipRect);
  while (walker->HasNext()) {
    // The arrow is drawn even when the partner is skipped. With A linked to B and B back to A,
    // both arrows appear, and the walk stops at A because its flag is still set.
    if (walker->DrawLink()) continue; // the partner is drawing further up the chain
    TCommonObj *partner = walker->Link();
    TLink *link = partner->GetLink();
    if (link && partner->GetLinkedObj()) {
      const TRect drawn = link->DrawLinkLine(aCanvas, walker->ClipRect());
      result = UnionRect(result, UnionRect(drawn, walker->ClipRect()));
    }
  }
  // The walker's rectangle starts as aClipRect and grows with each arrow, so the answer takes in
  // the caller's rectangle too.
  return UnionRect(result, walker->ClipRect());
}

void TConcretaLink::ClearPartners() {
  if (TAbObjPool *pool = GetPartners()) pool->Clear();
}

void TConcretaLink::ListPartner(TCommonObj *aObj) {
  if (!FSelf->OwnedPool()) FSelf->AddObj(aObj);
}

// ---- TSingleLink ----

TCommonObj *TSingleLink::GetLink(int id) {
  return id == 0 ? GetLinkedObj() : nullptr;
}

void TSingleLink::SetLink(int, TCommonObj *Value) {
  SetLinkedObj(Value);
}

TCommonObj *TSingleLink::GetLinkedObj() {
  TAbObjPool *pool = GetPartners();
  return pool && pool->Count() > 0 ? pool->Items(0) : nullptr;
}

void TSingleLink::SetLinkedObj(TCommonObj *Value) {
  // Null empties the whole partner list, not just entry 0.
  if (!Value) {
    ClearPartners();
    return;
  }
  if (!GetLinkedObj()) {
    ListPartner(Value);
    return;
  }
  GetPartners()->SetParts(0, Value);
}

bool TSingleLink::IsLinked(TCommonObj *aObj) {
  TCommonObj *partner = GetLinkedObj();
  if (!partner || !aObj) return false;
  return aObj == partner || HoldsPartner(aObj, partner);
}

bool TSingleLink::CanLink(TCommonObj *aObj) {
  if (!aObj) return false;
  TCommonObj *partner = GetLinkedObj();
  // Stricter than IsLinked: a composite that merely holds the partner is refused here.
  return !partner || aObj == partner;
}

void TSingleLink::AddLink(TCommonObj *aObj) {
  SetLinkedObj(aObj);
}

void TSingleLink::RemoveLink(TCommonObj *aObj) {
  if (IsLinked(aObj)) ClearPartners();
}

int TSingleLink::LinkCount() {
  return GetLinkedObj() ? 1 : 0;
}

// ---- TMultiLink ----

TCommonObj *TMultiLink::GetLink(int i) {
  // The range test also covers a missing pool, for which LinkCount is 0, so GetPartners is not
  // dereferenced when null.
  return i >= 0 && i < LinkCount() ? GetPartners()->Items(i) : nullptr;
}

void TMultiLink::SetLink(int i, TCommonObj *Value) {
  if (i < 0 || !Value) return;
  // With three partners, index 1 inserts before the second one, while index 5 goes through
  // AddLink, which ignores an object already listed.
  if (i < LinkCount())
    GetPartners()->Insert(i, Value);
  else
    AddLink(Value);
}

TCommonObj *TMultiLink::GetLinkedObj() {
  const int n = LinkCount();
  return n > 0 ? GetPartners()->Items(n - 1) : nullptr;
}

void TMultiLink::SetLinkedObj(TCommonObj *Value) {
  // AddLink ignores null, so unlike in a single link, passing null here does not unlink anything.
  AddLink(Value);
}

bool TMultiLink::IsLinked(TCommonObj *aObj) {
  if (!aObj || LinkCount() == 0) return false;
  for (TCommonObj *partner : *GetPartners())
    if (partner == aObj || HoldsPartner(aObj, partner)) return true;
  return false;
}

bool TMultiLink::DoLink(TCommonObj *aObj) {
  // The answer tells whether the gesture was allowed, not whether aObj is linked afterwards: a
  // successful unlink answers true as well.
  const bool r = CanLink(aObj);
  if (r) {
    if (IsLinked(aObj))
      RemoveLink(aObj);
    else
      AddLink(aObj);
  }
  return r;
}

void TMultiLink::AddLink(TCommonObj *aObj) {
  if (!aObj) return;
  TAbObjPool *pool = GetPartners();
  // The pool may not exist before the first partner is listed, so a null pool counts as holding no
  // duplicate.
  if (!pool || pool->IndexOf(aObj) < 0) ListPartner(aObj);
}

void TMultiLink::RemoveLink(TCommonObj *pObj) {
  if (!pObj || LinkCount() == 0) return;
  TAbObjPool *pool = GetPartners();
  // A direct entry takes precedence over a partner inside a composite. The target is settled
  // before Extract, so the pool does not change while it is being walked.
  TCommonObj *target = pool->IndexOf(pObj) >= 0 ? pObj : nullptr;
  if (!target)
    for (TCommonObj *partner : *pool)
      if (HoldsPartner(pObj, partner)) {
        target = partner;
        break;
      }
  if (target) pool->Extract(target);
}

int TMultiLink::LinkCount() {
  TAbObjPool *pool = GetPartners();
  return pool ? pool->Count() : 0;
}

// ---- TDrawLinkIt ----

TDrawLinkIt::TDrawLinkIt(TCommonObj *aObj, TCanvas &aCanvas, const TRect &aClipRect)
    : TLinkedObjIterator(aObj, aClipRect), FCanvas(aCanvas) {
  if (TLink *link = FObj->GetLink()) link->LinkDrawing = true;
}

TDrawLinkIt::~TDrawLinkIt() {
  if (TLink *link = FObj->GetLink()) link->LinkDrawing = false;
}

bool TDrawLinkIt::HasNext() {
  TLink *own = FObj->GetLink();
  FinedObj = own ? own->GetLink(FId) : nullptr;
  if (!FinedObj) {
    // The link has no partner at this index. Only a class that holds dropped objects goes on from
    // here.
    if (!FObj->ClassType().HoldsDropped()) return false;
    // A tray goes on over its remaining members, passing conductors by.
    TAbObjectPool *pool = FObj->Pool();
    const int n = pool ? pool->Count() : 0;
    // FId serves as the pool index too, so members already reached through the link are not
    // repeated. For the pool A, conductor, B and a link that answers only A, FId is 1 here; the
    // conductor is passed, B is found and FId becomes 3.
    for (int k = FId; k < n; ++k) {
      TCommonObj *member = pool->Items(k);
      if (member->ClassType().TrayFilter()) continue;
      FinedObj = member;
      FId = k + 1;
      return true;
    }
    return false;
  }
  // For a multiple link GetLinkedObj answers the last partner, so only that one is compared with
  // the owner below.
  TLink *partnerLink = FinedObj->GetLink();
  // A partner that links back to the owner as a trace or a tray ends the
  // walk here.
  const bool linksBack = partnerLink && partnerLink->GetLinkedObj() == FObj;
  if (linksBack &&
      (FinedObj->Param.ActType.Contains(awTrace) || FinedObj->ObjInfo().ActType.Contains(awTray)))
    return false;
  // Advanced before the arrow is drawn, so FId is then both the next index and the current
  // partner's number counted from 1.
  ++FId;
  // A partner without a link of its own ends the walk, and no arrow is drawn to it.
  return partnerLink != nullptr;
}

bool TDrawLinkIt::DrawLink() {
  TLink *partnerLink = FinedObj ? FinedObj->GetLink() : nullptr;
  // Members found by the tray's walk may have no link; they get no arrow, and DrawLinkLine does
  // not descend into them.
  if (!partnerLink) return false;
  DrawLinkArrow();
  return partnerLink->LinkDrawing;
}

void TDrawLinkIt::DrawLinkArrow() {
  if (!FinedObj || FinedObj == FObj) return;
  // Action and link kinds are tested before events, so an object with both flags gets blue.
  const TFormType form = FObj->ObjInfo().FormType;
  TColor color = TColor(0x0000FF); // red
  if (form.Contains(otAction) || form.Contains(otLink))
    color = TColor(0xFF0000); // blue
  else if (form.Contains(otEvent))
    color = 0; // black
  TPen &pen = FCanvas.Pen();
  pen.SetStyle(psSolid);
  // DragLinkLine leaves its pen in not-XOR mode, so on a shared canvas the mode must be set back
  // for solid arrows.
  pen.SetMode(pmCopy);
  pen.SetWidth(1);
  pen.SetColor(color);
  FCanvas.Brush().SetStyle(bsSolid);
  FCanvas.Brush().SetColor(color);

  const TPoint a = RealPointToPoint(FObj->LinkPos());
  const TPoint b = RealPointToPoint(FinedObj->LinkPos());
  FCanvas.MoveTo(a.X, a.Y);
  FCanvas.LineTo(b.X, b.Y);
  const std::array<TPoint, 3> head = ArrowHeadPoints(MakeLine(a, b), 14, 15);
  FCanvas.Polygon(head);
  FClipRect = UnionRect(FClipRect, SpannedRect(a, b));

  if (!form.Contains(otLink)) return;
  // FId has already passed the partner: the first partner is "1".
  const int h = std::abs(FCanvas.Font().Height());
  // The number sits at the arrow's tip, on the side the line comes from when that is left or
  // above. With h 12 and b (100, 50), a at (0, 0) gives (99, 49), and a at (200, 80) gives (94,
  // 38).
  const TPoint p{b.X + (a.X < b.X ? -1 : -(h / 2)), b.Y + (a.Y < b.Y ? -1 : -h)};
  FCanvas.Brush().SetColor(clWhite);
  FCanvas.TextOut(p.X, p.Y, QString::number(FId));
  FClipRect = UnionRect(FClipRect, SpannedRect(p, {p.X + h, p.Y + h}));
}

// ---- Removal ----

namespace {

void RemoveLinksIn(TCommonObj *aNode, TCommonObj *aObj, std::unordered_set<TCommonObj *> &aSeen) {
  // The subtree of aObj is not entered, and a node already seen ends the descent, which keeps a
  // tree that contains itself from recursing forever.
  if (!aNode || aNode == aObj || !aSeen.insert(aNode).second) return;
  // The children are taken first: a container's link may let go of them.
  TObjList children;
  if (auto *compo = dynamic_cast<TCustomCompo *>(aNode); compo && compo->Pool())
    children.assign(compo->Pool()->begin(), compo->Pool()->end());
  if (TLink *link = aNode->GetLink()) {
    // A multi link lets go of one partner per call; a composite aObj may
    // hold several of them.
    while (link->IsLinked(aObj)) {
      const int before = link->LinkCount();
      link->RemoveLink(aObj);
      // Stops when a call took nothing out; otherwise a link that still reports aObj as linked
      // would loop forever.
      if (link->LinkCount() >= before) break;
    }
  }
  for (TCommonObj *child : children)
    RemoveLinksIn(child, aObj, aSeen);
}

} // namespace

TObjList PartnersBesides(TLink *aLink, const TCommonObj *aSelf) {
  TObjList partners;
  if (!aLink) return partners;
  // The count is read once, so the links must not change during the walk. The result is a separate
  // list, which a caller can go through while unlinking.
  const int n = aLink->LinkCount();
  for (int i = 0; i < n; ++i)
    if (TCommonObj *partner = aLink->GetLink(i); partner && partner != aSelf)
      partners.push_back(partner);
  return partners;
}

void RemoveLinksTo(TCommonObj *aRoot, TCommonObj *aObj) {
  if (!aRoot || !aObj) return;
  // One set serves the whole walk, so an object reached by several paths is handled once.
  std::unordered_set<TCommonObj *> seen;
  RemoveLinksIn(aRoot, aObj, seen);
}

} // namespace lumora
