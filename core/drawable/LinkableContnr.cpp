/*
 * Lets a container on the page take one linked object as a child and shows the container as a
 * small frame. The anchor is the source of its position: the maker derives the bounds from it,
 * records the frame into a metafile and then invalidates, in that order. A link made by hand runs
 * from DoLink through the container's SetLinkedObj to its link object. Loading brings back only
 * the target's id, and UpdateLink later turns that id into a partner.
 */
#include "core/drawable/LinkableContnr.h"
#include "core/model/CoreContext.h"

#include <algorithm>
#include <cstdint>

#include "core/model/CustomMaker.h"
#include "core/model/LeafObj.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Metafile.h"

namespace lumora {

namespace {

// Whether taking aObj among aContainer's children would put the container
// inside itself: aObj is the container or a composite that holds it. Such a
// loop would make every later walk over the children (saving, painting,
// searching) run forever.
bool WouldNest(TCommonObj *aContainer, TCommonObj *aObj) {
  if (aObj == aContainer) return true;
  auto *compo = dynamic_cast<TCustomCompo *>(aObj);
  return compo && compo->IndexOf(aContainer) >= 0;
}
} // namespace

// ---- TLinkableContnr ----

TLinkableContnr::TLinkableContnr(const TObjParam &aParam) : TCustomCompo(aParam) {
  FPolygon = {TRealPoint{0, 0}};
  FBoundsRect = {0, 0, 0, 0};
  FVisible = true;
}

// The qualified call runs TCommonObj's own InitGrabInfo, whatever a class further down overrides.
void TLinkableContnr::AfterConstruction() {
  TCustomCompo::AfterConstruction();
  TCommonObj::InitGrabInfo();
}

void TLinkableContnr::SetAnchor(TRealPoint aPoint) {
  if (FPolygon.empty())
    FPolygon.push_back(aPoint);
  else
    FPolygon[0] = aPoint;
}

TCommonObj *TLinkableContnr::GetLinkedObj() {
  return FLink ? FLink->GetLinkedObj() : nullptr;
}

void TLinkableContnr::SetLinkedObj(TCommonObj *aObj) {
  if (FLink) FLink->SetLinkedObj(aObj);
}

void TLinkableContnr::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (!aRect.empty()) aCanvas.Rectangle(GetFrameRect(aRect[0]));
}

void TLinkableContnr::DrawObj(TCanvas &aCanvas) {
  DrawObj(aCanvas, FPolygon);
  TCustomCompo::DrawObj(aCanvas);
}

// With the anchor at (100, 50) and aOffset (10, -5), a relative move gives (110, 45) and an
// absolute one (10, -5). SetCenter comes before Invalidate because the area to repaint is taken
// from the owner's bounds.
void TLinkableContnr::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  const TRealPoint anchor = Anchor();
  SetAnchor(aRelative ? AddRealPoint(anchor, aOffset) : aOffset);
  if (FMaker) {
    FMaker->SetCenter();
    FMaker->Update();
    FMaker->Invalidate(false);
  }
  TCustomCompo::Move(aOffset, aVList, aRelative);
}

void TLinkableContnr::ReMake() {
  if (FMaker) FMaker->Update();
  TCustomCompo::ReMake();
}

void TLinkableContnr::Paint(TCanvas &aCanvas) {
  if (FMaker) FMaker->Paint(aCanvas);
  TCustomCompo::Paint(aCanvas);
}

// ---- TActContnr ----

TObjInfo TActContnr::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 5400;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QStringLiteral("Nullアクション");
  info.FormType = {otAction};
  info.ActType = {awAction};
  info.Caption = QStringLiteral("テスト");
  info.Hint = QStringLiteral("表示/非表示/移動などを行う");
  info.FilePath = QStringLiteral("func_action.jpg");
  return info;
}

TObjParam TActContnr::DefaultParam() {
  TObjParam param;
  param.Layer = 10;
  param.Priority = 30;
  param.Rocking = false;
  param.ActType = {awAction};
  param.Width = 1;
  param.Grabs = 0;
  param.LineColor = 0;
  param.FaceColor = clNone;
  param.Transparency = 0;
  param.Coating = false;
  return param;
}

TActContnr::TActContnr() : TActContnr(DefaultParam()) {}

TActContnr::TActContnr(const TObjParam &aParam) : TLinkableContnr(aParam) {}

TActContnr::~TActContnr() {
  // Both go while the object is still a TActContnr; left to the base destructors they would
  // outlive this class's part.
  FLink.reset();
  FMaker.reset();
}

void TActContnr::SetLinkedId(int64_t aId) {
  if (aId > 0) {
    FTargetId = aId;
    return;
  }
  // With a stored id of 7 and a partner whose id is 12, passing 0 stores 12.
  TCommonObj *linked = GetLinkedObj();
  FTargetId = linked ? linked->Id() : 0;
}

void TActContnr::CreateMode(TSysMode) {
  FMaker = std::make_unique<TActContnrMake>(this);
}

// The offsets are half of 37 and 23, so a centre of (100.5, 50.5) gives left 82, top 39, right 119
// and bottom 62. The clamp comes before the size is added, so right and bottom cannot overflow.
TRect TActContnr::GetFrameRect(const TRealPoint &aCenter) {
  // Kept inside the Integer range for a centre at its end.
  const int left = std::min(RoundReal(aCenter.rx - 18.5), INT32_MAX - kFrameWidth);
  const int top = std::min(RoundReal(aCenter.ry - 11.5), INT32_MAX - kFrameHeight);
  return {left, top, left + kFrameWidth, top + kFrameHeight};
}

void TActContnr::DrawObj(TCanvas &aCanvas) {
  DrawObj(aCanvas, FPolygon);
}

void TActContnr::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  aCanvas.Pen().SetColor(Param.LineColor);
  aCanvas.Pen().SetWidth(1);
  aCanvas.Rectangle(GetFrameRect(BCenter()));
}

void TActContnr::DrawFrame(TCanvas &aCanvas, bool aTop, bool aBottom) {
  const TRect r = GetFrameRect(BCenter());
  // Half of 37 is 18.5, which rounds to the even 18; less 5 that is 13. For a frame at left 82 the
  // circles therefore start at 95.
  const int x = r.Left + Round((r.Right - r.Left) / 2.0) - 5;
  auto port = [&](int y) {
    aCanvas.Ellipse(kLinkPortBox.Left + x, kLinkPortBox.Top + y, kLinkPortBox.Right + x,
                    kLinkPortBox.Bottom + y);
  };
  if (aTop) port(r.Top);
  if (aBottom) port(r.Bottom - 1);
  aCanvas.Rectangle(r);
}

TCommonObj *TActContnr::Search(TRealPoint aPos, TSearch aKind) {
  return PtinSelf(aPos, aKind) ? this : nullptr;
}

bool TActContnr::RemoveObj(TCommonObj *&) {
  return true;
}

void TActContnr::ReMakeFrontObj(TCommonObj *aObjList, TObjList *aOverTopList) {
  ContextOf(*this).MakeInfo().ReMakeFrontObj(this, aObjList, aOverTopList);
}

bool TActContnr::TakeBackImage(TPoint aPoint, TCanvas &aCanvas, TCommonObj *aObj, double aZoom) {
  if (ContextOf(*this).MakeInfo().SysMode == smExec) return false;
  const bool under = IsUnder(aObj);
  // The shift puts page point aPoint at the canvas origin: for (30, 20) the picture is drawn at
  // (-30, -20). At another zoom nothing is drawn, yet the answer still tells whether the container
  // lies under aObj.
  if (under && aZoom == 1)
    if (TGraphic *graphic = Graphic()) aCanvas.Draw(-aPoint.X, -aPoint.Y, *graphic);
  return under;
}

void TActContnr::UpdateLink(TCommonObj *aCompo) {
  const int64_t id = GetLinkedId();
  if (id <= 0) return;
  TCommonObj *found = FindLinkTarget(aCompo ? aCompo : this, id);
  // A stored id may name this container or a composite around it, so the nesting test is repeated
  // here. When the target is refused or not found, the link and the stored id stay as they were.
  if (found && !WouldNest(this, found)) SetLinkedObj(found);
}

void TActContnr::SaveOption(TMetaStream &aStream) {
  WriteActParam(aStream, ActParam);
  if (FLink) {
    // The id comes from the present partner, not from FTargetId. The cast fixes the stored width
    // at the 8 bytes LoadOption reads back.
    TCommonObj *linked = GetLinkedObj();
    aStream.WriteBuffer(int64_t(linked ? linked->Id() : 0));
  }
}

void TActContnr::LoadOption(TMetaStream &aStream) {
  // Reads in the order SaveOption writes. The link object must exist by now, or the id is left
  // unread.
  ReadActParam(aStream, ActParam);
  // A block that ends after the action record keeps the id as it was.
  if (FLink && Readable(aStream, 1)) aStream.ReadBuffer(FTargetId);
}

// ---- TActContnrMake ----

TRect TActContnrMake::PaintArea() const {
  return FSelf ? WithLinkPorts(FSelf->BoundsRect(), FSelf->Param.Width) : TRect{};
}

void TActContnrMake::Paint(TCanvas &aCanvas) {
  if (FInfo->SysMode == smExec) return;
  TMakeObj::Paint(aCanvas);
}

void TActContnrMake::ReMake(const TGrabRect &aGrab) {
  // An empty grab record keeps the anchor, but the frame is still recorded and invalidated again.
  auto *owner = dynamic_cast<TLinkableContnr *>(FSelf);
  if (owner && !aGrab.empty()) owner->SetAnchor(aGrab[0]);
  SetCenter();
  Update();
  Invalidate(false);
}

// Replaces the inherited bounds, which follow the polygon: here that is a single point and would
// not cover the frame.
void TActContnrMake::SetCenter() {
  if (auto *owner = dynamic_cast<TLinkableContnr *>(FSelf))
    owner->SetBoundsRect(owner->GetFrameRect(owner->Anchor()));
}

void TActContnrMake::Update() {
  // Drops any recording still open and starts a new one. FMetaCan is valid only until EndCanvas,
  // which hands the finished recording to the metafile.
  BeginCanvas();
  DrawSelf(*FMetaCan);
  EndCanvas();
}

// ---- TContnrLink ----

bool TContnrLink::CanLink(TCommonObj *aObj) {
  // The form type alone does not bar every composite: an action container carries otAction, so
  // WouldNest has to catch the owner itself and a container that holds it.
  return TSingleLink::CanLink(aObj) && !aObj->ObjInfo().FormType.Contains(otComplex) &&
         aObj->ICan(atShow) && !WouldNest(FSelf, aObj);
}

bool TContnrLink::DoLink(TCommonObj *aObj) {
  if (!aObj) return false;
  // Asked before anything changes, so the answer describes the state before RemoveLink takes the
  // partner away.
  const bool r = CanLink(aObj);
  if (IsLinked(aObj)) {
    RemoveLink(GetLinkedObj());
    return r;
  }
  if (!GetLinkedObj()) {
    // CanLink's answer is not used on this path, so the nesting test is made again before the
    // object becomes a child.
    if (WouldNest(FSelf, aObj)) return false;
    FSelf->SetLinkedObj(aObj);
    return true;
  }
  return r;
}

} // namespace lumora
