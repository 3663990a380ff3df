/*
 * Draws and edits a two-point push pin and, in presentation, binds page objects to it. The author
 * object handles only its own two points; the presentation object adds Gather and Unpin, which
 * build and dissolve the membership and set Param.ObjValue, the state that drawing, searching and
 * toggling branch on. Page opening, a snap onto the tip, a finished drag of an unpinned pin and a
 * run of the executor lead into them. While FDraging is set, the pin's bounds and visibility also
 * cover its members, which is how they travel with it.
 */
#include "teaching_tools/PinObj.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/drawable/ExecUndo.h"
#include "core/geometry/Geometry.h"
#include "core/model/BaseWindow.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/GrabInfo.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Stream.h"
#include "shell/controls/ColorConv.h"
#include "shell/input/MouseHandler.h"

namespace lumora {

namespace {

// A grip closer than this to the tip pins its object.
constexpr double kGripRange = 5;
// The pinned head's dot.
constexpr TColor kDot = 0xD0C0FF;

// A capability counts whether it is set on the object itself or declared by its class; a null
// object has none.
bool Has(TCommonObj *aObj, TActKind aKind) {
  return aObj && (aObj->Param.ActType.Contains(aKind) || aObj->ObjInfo().ActType.Contains(aKind));
}

// A std::exception thrown while resolving the link counts as no link, so one broken link cannot
// stop a gather halfway.
TCommonObj *LinkedOf(TCommonObj *aObj) {
  try {
    return aObj ? aObj->GetLinkedObj() : nullptr;
  } catch (const std::exception &) {
    return nullptr;
  }
}

// The animation objects of aRoot: what they drive or hold is never pinned.
TObjList Animators(TCommonObj *aRoot) {
  // Only the root's direct pool is scanned; without a root or a pool the list stays empty and
  // nothing is ruled out as animated.
  TObjList animators;
  if (!aRoot || !aRoot->Pool()) return animators;
  for (TCommonObj *obj : *aRoot->Pool())
    if (obj && obj->ObjInfo().ActType.Contains(awAnimate)) animators.push_back(obj);
  return animators;
}

// An animator is not tested against itself, so only what another animator links to or holds is
// excluded.
bool Animated(const TObjList &aAnimators, TCommonObj *aObj) {
  return std::any_of(aAnimators.begin(), aAnimators.end(), [aObj](TCommonObj *animator) {
    return animator != aObj && (LinkedOf(animator) == aObj || IsInAnimator(aObj, animator));
  });
}

// Whether one of aObj's grab points lies closer than aRange to aTip.
bool NearGrab(TCommonObj *aObj, TRealPoint aTip, double aRange) {
  IRepresent *rep = Supports<IRepresent>(aObj);
  // The grab count sizes the buffer below, so a count outside 1 to 1000 is refused before anything
  // is allocated.
  if (!rep || aObj->Param.Grabs <= 0 || aObj->Param.Grabs > 1000) return false;
  TGrabRect grabs(size_t(aObj->Param.Grabs));
  rep->PolygonToGrab(grabs);
  // The comparison is strict: with a range of 5, a grip 3 across and 4 down from the tip is
  // exactly 5 away and does not count.
  return std::any_of(grabs.begin(), grabs.end(),
                     [&](TRealPoint p) { return RealDistance(p, aTip) < aRange; });
}

TRect Inflated(const TRect &r, int d) {
  return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d};
}

// An empty rectangle is not ignored here: {0,0,0,0} joined with {10,10,20,20} gives {0,0,20,20}.
TRect Union(const TRect &a, const TRect &b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

} // namespace

// ---- TPinObj ----

TObjInfo TPinObj::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1500;
  info.ClassName = QStringLiteral("教具");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otSurface, otAuthor, otComplex};
  info.ActType = {atShow, atDrag, atSize, atAdsorb, awCustom};
  info.Caption = QStringLiteral("留ピン");
  info.Hint = QStringLiteral("画鋲");
  info.FilePath = QStringLiteral("PIN.BMP");
  return info;
}

TObjParam TPinObj::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 14;
  // Gather compares this with each candidate's priority: objects above it are never pinned, and
  // equal ones are decided by their place in the root.
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow, atDrag, atSize, atAdsorb, awCustom};
  param.Width = 2;
  param.Grabs = 2;
  param.LineColor = 0x000000;
  param.FaceColor = 0x0000FF;
  param.Transparency = 0;
  param.Coating = true;
  param.SetObjValue(0);
  return param;
}

TPinObj::TPinObj(const TObjParam &aParam) : TRepreContnr(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // At least two points exist whatever Grabs says, since the next line writes the head at index 1.
  FPolygon.assign(size_t(std::max(Param.Grabs, 2)), TRealPoint{0, 0});
  // The y axis grows downwards, so the head starts up and to the right of the tip.
  FPolygon[1] = {18, -18};
  FVisible = true;
}

void TPinObj::AfterConstruction() {
  TRepreContnr::AfterConstruction();
  // An object freed leaves the pin's list (TCommonObj's destructor).
  FListedIn = TKeptContext(&ContextOf(*this));
  ContextOf(*this).Listers.push_back(this);
  InitGrabInfo();
  if (FGrabInfo && FGrabInfo->Count() >= 2) {
    for (int i = 0; i < 2; ++i) {
      FGrabInfo->SetGrabForm(i, TGrabType::gfOwn);
      FGrabInfo->SetVisible(i, true);
    }
    // Only the head gives up snapping; the tip's grab mode is left as InitGrabInfo set it.
    TGrabMode head = FGrabInfo->GetGrabMode(1);
    head.Exclude(gmAdsorb);
    FGrabInfo->SetGrabMode(1, head);
  }
}

TPinObj::~TPinObj() {
  // This must happen here, while the base part that holds the pool is still alive.
  LeaveMembers();
  // A pin may outlive the context it was made in: it leaves that one's
  // list only while it stands.
  if (TCoreContext *context = FListedIn.Get()) std::erase(context->Listers, this);
}

// Returns a fresh list, so callers may remove pool entries while looping over it; without a pool
// it is empty.
TObjList TPinObj::Members() const {
  TObjList members;
  if (!FPool) return members;
  for (TCommonObj *obj : *FPool)
    if (obj && obj != this) members.push_back(obj);
  return members;
}

// Both sides are undone: first the pin's entry in each member's pool, then the pin's own list,
// which is needed until then to find the members.
void TPinObj::LeaveMembers() {
  for (TCommonObj *member : Members())
    if (TAbObjPool *pool = member->ListPool()) pool->Remove(this);
  if (TAbObjPool *own = ListPool()) own->Clear();
}

TRect TPinObj::HeadRect(TRealPoint aPoint) const {
  const double length = FPolygon.size() >= 2 ? RealDistance(FPolygon[0], FPolygon[1]) : 0;
  // For a new pin the length is about 25.5, giving 8.1, rounded to 8, plus 5 = 13. A length of 28
  // gives 9, raised to 10, so 15. Making d even before adding 5 keeps the side odd.
  int d = RoundReal(0.32 * length);
  if (d % 2 != 0) ++d;
  d += 5;
  const TPoint at = RealPointToPoint({aPoint.rx - d / 2.0, aPoint.ry - d / 2.0});
  return {at.X, at.Y, at.X + d, at.Y + d};
}

void TPinObj::CreateMode(TSysMode) {
  FMaker = std::make_unique<TPinObjMake>(this);
  // The author pin has no executor; the presentation class installs its own after calling this.
  FEx.reset();
}

void TPinObj::DrawNeedle(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 2) return;
  const TPoint tip = RealPointToPoint(aPolygon[0]), head = RealPointToPoint(aPolygon[1]);
  aCanvas.MoveTo(tip.X, tip.Y);
  aCanvas.LineTo(head.X, head.Y);
  // Drawn after the line, so the head lies over the needle's end.
  aCanvas.Ellipse(HeadRect(aPolygon[1]));
}

void TPinObj::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  SetPenBrush(aCanvas, Param);
  DrawNeedle(aCanvas, aPolygon);
}

void TPinObj::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 2) return;
  const TPoint a = RealPointToPoint(aRect[0]), b = RealPointToPoint(aRect[1]);
  aCanvas.MoveTo(a.X, a.Y);
  aCanvas.LineTo(b.X, b.Y);
}

void TPinObj::Paint(TCanvas &aCanvas) {
  if (FMaker) FMaker->Paint(aCanvas);
}

void TPinObj::ReMake() {
  if (FMaker) {
    FMaker->SetCenter();
    FMaker->Update();
  }
}

void TPinObj::Move(TRealPoint aOffset, TObjList *, bool aRelative) {
  if (FPolygon.empty()) return;
  // An absolute move is turned into the shift that brings the tip to aOffset; applying it to both
  // points keeps the needle's length and direction.
  const TRealPoint d = aRelative ? aOffset : SubRealPoint(aOffset, FPolygon[0]);
  for (TRealPoint &p : FPolygon)
    p = AddRealPoint(p, d);
}

TCommonObj *TPinObj::Search(TRealPoint aPos, TSearch aKind) {
  if (SkipSearch(aKind)) return nullptr;
  if (FPolygon.size() < 2) return nullptr;
  // Members are asked from last to first and before the pin, so the latest one listed wins a
  // shared spot.
  for (TObjList members = Members(); !members.empty(); members.pop_back())
    if (TCommonObj *found = members.back()->Search(aPos, aKind)) return found;
  const TRealLine needle{FPolygon[0].rx, FPolygon[0].ry, FPolygon[1].rx, FPolygon[1].ry};
  if (PtNearRealLine(needle, aPos, 5)) return this;
  const TPoint p = RealPointToPoint(aPos);
  const TRect head = HeadRect(FPolygon[1]);
  // Right and bottom edges are outside, as in PtInGrab, so a 13 wide head covers exactly 13 pixel
  // columns.
  if (p.X >= head.Left && p.X < head.Right && p.Y >= head.Top && p.Y < head.Bottom) return this;
  return nullptr;
}

void TPinObj::SaveToStream(TStream &aStream) {
  // The members are objects of the page, written there: the pin's record
  // holds none of them.
  TCommonObj::SaveToStream(aStream);
  // The child count of the composite record: zero, in four bytes.
  const int32_t none = 0;
  aStream.WriteBuffer(&none, 4);
}

void TPinObj::DrawHead(TCanvas &aCanvas, TRealPoint aPoint) {
  SetPenBrush(aCanvas, Param);
  // The rim is derived from the face colour: the default 0x0000FF becomes 0x8080FF before its
  // luminance is set to 0.9.
  aCanvas.Pen().SetColor(ColorWithLuminance(TColor(Param.FaceColor + 0x808000), 0.9));
  aCanvas.Ellipse(HeadRect(aPoint));
  if (FMaker) FMaker->Invalidate(false);
}

void TPinObj::DrawHeadGrab(TCanvas &aCanvas) {
  if (FPolygon.size() >= 2) DrawHead(aCanvas, FPolygon[1]);
}

bool TPinObj::PtInGrab(int aGrab, int X, int Y) {
  if ((aGrab != 0 && aGrab != 1) || FPolygon.size() < 2) return false;
  // Both grips use a square as large as the head, so the tip can be grabbed over the same area.
  const TRect r = HeadRect(FPolygon[size_t(aGrab)]);
  return X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom;
}

// The grip number does not matter: the one head is drawn, and DrawHeadGrab decides at which point.
void TPinObj::DrawGrab(TCanvas &aCanvas, int) {
  DrawHeadGrab(aCanvas);
}

// Placed around the origin, so this gives the grip's size and not its position.
TRect TPinObj::GetGrabRect(int) {
  return HeadRect({0, 0});
}

// ---- TPinObjMake ----

void TPinObjMake::SetCenter() {
  TRepreMake::SetCenter();
  auto *pin = dynamic_cast<TPinObj *>(FSelf);
  if (!pin || pin->Polygon().size() < 2) return;
  const TRect r = Union(pin->HeadRect(pin->Polygon()[0]), pin->HeadRect(pin->Polygon()[1]));
  // The qualified call bypasses any override of SetBoundsRect. Both squares are covered in either
  // state, so toggling the pin needs no larger area.
  pin->TCommonObj::SetBoundsRect(Inflated(r, pin->Param.Width));
}

void TPinObjMake::Refresh() {
  // Invalidated before and after, so that both the old and the new bounds are repainted when the
  // points have moved.
  Invalidate(false);
  SetCenter();
  Update();
  Invalidate(false);
}

void TPinObjMake::RePaint() {
  Invalidate(false);
}

// ---- TPinObjEx ----

TObjInfo TPinObjEx::GetObjInfo() {
  // The kind name stays that of the author class, and FormType tells the two apart. atSize is
  // dropped, so presenting does not offer resizing.
  TObjInfo info = TPinObj::GetObjInfo();
  info.FormType = {otExec, otCenter, otComplex};
  info.ActType = {atShow, atDrag, atAdsorb, awCustom};
  info.Hint.clear();
  info.FilePath.clear();
  return info;
}

void TPinObjEx::CreateMode(TSysMode aMode) {
  // The base call comes first because it resets FEx, which would discard the executor made below.
  TPinObj::CreateMode(aMode);
  FEx = std::make_unique<TPinDrawExe>(this);
  FDraging = false;
}

void TPinObjEx::Open(int) {
  // The record holds no members, so they are searched for anew; ReMake is needed only when the
  // saved state turns out different.
  if (Gather(nullptr)) ReMake();
}

void TPinObjEx::ReMake() {
  // Unlike the base version this leaves the bounds alone, so Alternate calls SetCenter itself
  // beforehand.
  if (FMaker) FMaker->Update();
}

void TPinObjEx::Alternate() {
  if (FMaker) FMaker->Invalidate(false);
  if (Param.ObjValue() == 0)
    Gather(nullptr);
  else if (Param.ObjValue() == 1)
    Unpin(nullptr);
  if (FMaker) FMaker->SetCenter();
  ReMake();
  if (auto *maker = dynamic_cast<TPinObjMake *>(FMaker.get())) maker->RePaint();
}

bool TPinObjEx::Gather(TCustomCompo *aCompo) {
  TCoreContext *context = Context();
  if (IExecUndo *undo = context ? ExecUndo(*context) : nullptr) undo->Action(this, true);
  // Taken before Unpin resets the value. The result compares states, not lists: going from one set
  // of members to another returns false.
  const int32_t before = Param.ObjValue();
  TObjList keep;
  TCommonObj *root = context ? context->MakeInfo().Root() : nullptr;
  const bool whole = aCompo == nullptr;
  if (whole) {
    aCompo = dynamic_cast<TCustomCompo *>(root);
    // Members the tip no longer touches are remembered in keep, so that they can be taken back
    // below without passing the hit test.
    Unpin(&keep);
  }
  if (aCompo && aCompo->Pool() && FPolygon.size() >= 2) {
    // Walked as a copy, so the loop does not depend on the pool staying unchanged during AddObj
    // and nested calls.
    const TObjList objects(aCompo->Pool()->begin(), aCompo->Pool()->end());
    const int own = root ? root->PriorityOf(this) : -1;
    const TObjList animators = Animators(root);
    const TRealPoint tip = FPolygon[0];
    for (TCommonObj *obj : objects) {
      if (!obj || obj == this || obj == aCompo) continue;
      // Hidden objects, other pins, trays and objects linked to a tray are never pinned.
      if (!obj->Visible() || dynamic_cast<TPinObj *>(obj) || Has(obj, awTray) ||
          Has(LinkedOf(obj), awTray))
        continue;
      // With the default priority of 50, an object at 60 is skipped and one at 40 goes on; one at
      // 50 passes only if the root does not rank it above the pin.
      if (obj->Param.Priority > Param.Priority) continue;
      if (obj->Param.Priority == Param.Priority && root && root->PriorityOf(obj) > own) continue;
      if (!Supports<IRepresent>(obj)) continue;
      // A composite is not pinned as a whole: its children are tested one by one. As aCompo is not
      // null in that call, members gathered so far are not released.
      if (auto *compo = dynamic_cast<TCustomCompo *>(obj)) {
        Gather(compo);
        continue;
      }
      if (Animated(animators, obj)) continue;
      const bool kept = std::find(keep.begin(), keep.end(), obj) != keep.end();
      // A grip near the tip is enough, so a thin or open shape can be pinned at its end point even
      // where its own search misses.
      if (kept || obj->Search(tip, k_Visible) || NearGrab(obj, tip, kGripRange)) {
        AddObj(obj);
        obj->AddObj(this);
      }
    }
  }
  // A kept member that is no longer eligible lets the pin go as well: no
  // member lists a pin that does not list it.
  for (TCommonObj *obj : keep)
    if (IndexOf(obj) < 0)
      if (TAbObjPool *pool = obj->ListPool()) pool->Remove(this);
  // The state always follows from the list, so a gather that finds nothing leaves the pin
  // unpinned.
  Param.SetObjValue(Members().empty() ? 0 : 1);
  return Param.ObjValue() != before;
}

void TPinObjEx::Unpin(TObjList *aKeep) {
  const TRealPoint tip = FPolygon.empty() ? TRealPoint{} : FPolygon[0];
  for (TCommonObj *member : Members()) {
    // A kept member still lists the pin, although the pin's own pool is cleared below. A caller
    // that passes aKeep must add these back or remove the pin from them, as Gather does.
    if (aKeep && !member->Search(tip, k_allObj)) {
      aKeep->push_back(member);
      continue;
    }
    if (TAbObjPool *pool = member->ListPool()) pool->Remove(this);
    if (TCustomMaker *maker = member->Maker()) {
      maker->Update();
      maker->Invalidate(false);
    }
  }
  if (TAbObjPool *own = ListPool()) own->Clear();
  Param.SetObjValue(0);
}

void TPinObjEx::AdsorbFrom(TRealPoint aPos, IRepresent *aObj) {
  if (FPolygon.empty() || !aObj) return;
  // The snap must have landed on the tip: up to 0.99 off on each axis is accepted, which absorbs
  // rounding.
  if (std::abs(aPos.rx - FPolygon[0].rx) > 0.99 || std::abs(aPos.ry - FPolygon[0].ry) > 0.99)
    return;
  TCommonObj *snapped = aObj->MySelf();
  if (!snapped || dynamic_cast<TPinObj *>(snapped)) return;
  if (snapped == this || IndexOf(snapped) >= 0) return;
  if (Param.ObjValue() == 1) return;
  if (Param.ObjValue() == 0) Param.SetObjValue(1);
  // Gather sets the final state, so the pin stays pinned only if something eligible was found.
  Gather(nullptr);
  ReMake();
  if (FMaker) FMaker->Invalidate(false);
}

void TPinObjEx::DrawPinned(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.empty()) return;
  TRect s = HeadRect(aPolygon[0]);
  aCanvas.Pen().SetWidth(1);
  if (Param.Coating) aCanvas.Ellipse(s);
  // A head 13 wide shrinks by 6 on each side, leaving a dot 1 wide; one 37 wide shrinks by 17,
  // leaving 3.
  const int shrink = RoundReal(0.45 * (s.Right - s.Left));
  s = {s.Left + shrink, s.Top + shrink, s.Right - shrink, s.Bottom - shrink};
  aCanvas.Pen().SetStyle(psClear);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(kDot);
  aCanvas.Ellipse(s);
}

void TPinObjEx::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  SetPenBrush(aCanvas, Param);
  if (Param.ObjValue() == 0)
    DrawNeedle(aCanvas, aPolygon);
  else if (Param.ObjValue() == 1)
    DrawPinned(aCanvas, aPolygon);
}

void TPinObjEx::DrawHead(TCanvas &aCanvas, TRealPoint aPoint) {
  // Without coating no head is drawn as a grip, matching DrawPinned, which then shows just the
  // dot.
  if (Param.Coating) TPinObj::DrawHead(aCanvas, aPoint);
}

void TPinObjEx::DrawHeadGrab(TCanvas &aCanvas) {
  if (FPolygon.size() < 2) return;
  // The grip follows the visible head, which sits on the tip once pinned.
  DrawHead(aCanvas, Param.ObjValue() != 0 ? FPolygon[0] : FPolygon[1]);
}

TCommonObj *TPinObjEx::Search(TRealPoint aPos, TSearch aKind) {
  if (aKind == k_ExecObj) return nullptr;
  if (Param.ObjValue() == 0) return TPinObj::Search(aPos, aKind);
  if (FPolygon.empty()) return nullptr;
  const TPoint p = RealPointToPoint(aPos);
  // Once pinned there is no needle to hit, and members are not searched through the pin.
  const TRect head = HeadRect(FPolygon[0]);
  const bool in = p.X >= head.Left && p.X < head.Right && p.Y >= head.Top && p.Y < head.Bottom;
  return in ? this : nullptr;
}

TRealPoint TPinObjEx::GetRCenter() const {
  return FPolygon.empty() ? TRealPoint{} : FPolygon[0];
}

TRect TPinObjEx::GetBoundsRect() const {
  TRect r = TPinObj::GetBoundsRect();
  if (FDraging)
    for (TCommonObj *member : Members())
      r = Union(r, member->BoundsRect());
  return r;
}

void TPinObjEx::SetVisible(bool aValue) {
  // This return also skips the members, so during a drag they change only when the pin itself
  // does.
  if (aValue == Visible()) return;
  if (FDraging) {
    TPinObj::SetVisible(aValue);
    for (TCommonObj *member : Members())
      member->SetVisible(aValue);
    return;
  }
  // Outside a drag, members keep their own visibility: hiding the pin must not hide what it holds.
  FVisible = aValue;
}

void TPinObjEx::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  TPinObj::Move(aOffset, aVList, aRelative);
  for (TCommonObj *member : Members()) {
    member->Move(aOffset, aVList, aRelative);
    // Each member's maker is updated here because the pin's ReMake reaches only its own maker.
    if (TCustomMaker *maker = member->Maker()) maker->Update();
  }
}

void TPinObjEx::ZoomPolygon(long double aRate) {
  // Scales about the origin and touches only the pin's points, not its members.
  for (TRealPoint &p : FPolygon)
    p = {double(p.rx * aRate), double(p.ry * aRate)};
}

bool TPinObjEx::CanDrag(TCommonObj *aObj) {
  const TObjList members = Members();
  if (members.empty()) return true;
  // With an object given, the answer is no if it is one of the members, matched by pointer or by
  // Id.
  if (aObj) {
    return std::none_of(members.begin(), members.end(),
                        [aObj](TCommonObj *m) { return m == aObj || m->Id() == aObj->Id(); });
  }
  // With no object given, a second pin on any member blocks the drag: a sheet held by two pins
  // cannot be pulled away by one of them.
  for (TCommonObj *member : members) {
    if (!member->Pool()) continue;
    for (TCommonObj *other : *member->Pool())
      if (other != this && dynamic_cast<TPinObj *>(other)) return false;
  }
  return true;
}

const TObjEventClass *TPinObjEx::OwnEvent(TMouseEventHandler *, const TObjEventClass *aEvent) {
  // The pin's event is offered only where the requested class is one it derives from; otherwise
  // null leaves the choice to the caller.
  if (aEvent && TExPinEvent::StaticClass()->InheritsFrom(aEvent)) return TExPinEvent::StaticClass();
  return nullptr;
}

// ---- TPinDrawExe ----

void TPinDrawExe::StartDrag() {
  FMembersArea = {};
  if (auto *pin = dynamic_cast<TPinObjEx *>(FSelf)) {
    // Recorded before the drag moves anything, since EndDrag needs the old place. The empty case
    // is handled apart so that the area does not stretch to the origin.
    for (TCommonObj *member : pin->Members())
      FMembersArea = FMembersArea.IsEmpty() ? member->BoundsRect()
                                            : UnionRect(FMembersArea, member->BoundsRect());
    // Set before the base call, so visibility changes and bounds queries made from there on
    // include the members.
    pin->SetDraging(true);
  }
  TDrawExe::StartDrag();
}

void TPinDrawExe::EndDrag() {
  // The flag is still set during this call, so showing the pin again also shows its members.
  TDrawExe::EndDrag();
  auto *pin = dynamic_cast<TPinObjEx *>(FSelf);
  if (!pin) return;
  pin->SetDraging(false);
  // A pin that was already pinned carried its members along and keeps them; only an unpinned one
  // looks for objects at its new place.
  if (pin->Param.ObjValue() == 0) pin->Gather(nullptr);
  pin->ReMake();
  // Only the pin was carried on the screen: its members are painted again
  // where they went, and the page where they were.
  TCoreContext *context = pin->Context();
  if (TBaseWindow *base = context ? context->MakeInfo().Base : nullptr;
      base && !FMembersArea.IsEmpty())
    base->Invalidate(InflateRect(FMembersArea, 2), false);
  FMembersArea = {};
  for (TCommonObj *member : pin->Members())
    if (TCustomMaker *maker = member->Maker()) maker->Invalidate(false);
}

bool TPinDrawExe::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  // Toggled first, so whatever the base run triggers already sees the new state.
  if (auto *pin = dynamic_cast<TPinObjEx *>(FSelf)) pin->Alternate();
  return TDrawExe::Exec(aCircuit, aAction);
}

// ---- TExPinEvent ----

void TExPinEvent::MouseUp(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (aButton != mbLeft) return;
  // Any other grab state means the press became something else, such as a drag, and the base class
  // finishes it without toggling.
  if (GrabState() != gsOpen && GrabState() != gsStandby) {
    TExObjEvent::MouseUp(aButton, aShift, X, Y);
    return;
  }
  if (FObj && FObj->Ex()) FObj->Ex()->ExecRoot(TPoint{X, Y});
  // The run may have moved the head between its own point and the tip, so the grips are refreshed
  // afterwards.
  SetGrabState(gsOpen);
  if (FHandler) {
    FHandler->update();
    if (TGripGrabs *grips = FHandler->GripGrabs()) grips->Refresh();
  }
}

TEventClass TExPinEvent::ChangeClass() {
  // A pin linked to another object gets the ordinary event, so clicking it does not go through the
  // toggle in MouseUp.
  if (FObj && LinkedOf(FObj)) return TExNormalEvent::StaticClass();
  return StaticClass();
}

// ---- Registration ----

void RegisterPinObj(TObjClassList &aList) {
  aList.Add<TPinObj>();
  aList.Add<TPinObjEx>();
}

} // namespace lumora
