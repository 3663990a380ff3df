/*
 * Implements objects shown as a fixed-size icon around one anchor point, their single and multiple
 * links, and the maker that draws them. The anchor is polygon point 0: the maker derives centre
 * and bounds from it, records the icon into a metafile canvas and invalidates the area, in that
 * order, because drawing reads the centre. In smExec mode the maker records, paints and
 * invalidates nothing. Links travel through streams as object ids, and those of a multiple link
 * become objects again only when one of the update calls resolves them.
 */
#include "core/drawable/ActionObj.h"
#include "core/model/CoreContext.h"

#include <algorithm>
#include <cstdlib>

#include "core/model/CustomCompo.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"

namespace lumora {

// ---- TCustomActionObj ----

TCustomActionObj::TCustomActionObj(const TObjParam &aParam) {
  Param = aParam;
  FPolygon = {TRealPoint{0, 0}};
  FBoundsRect = {};
  FVisible = true;
}

void TCustomActionObj::AfterConstruction() {
  // CreateMode is virtual, so it is called here: from the constructor it would not reach a derived
  // class's override. The name from ObjInfo replaces any that came in with the constructor's
  // parameter.
  TActionObj::AfterConstruction();
  Param.ObjName = ObjInfo().Name;
  InitGrabInfo();
  CreateMode(MakingContext().SysMode);
}

// Changes point 0 alone; centre and bounds stay stale until the maker's SetCenter runs.
void TCustomActionObj::SetAnchor(TRealPoint aPoint) {
  if (FPolygon.empty())
    FPolygon.push_back(aPoint);
  else
    FPolygon[0] = aPoint;
}

// The anchor is the icon's middle: (100.5, 50.5) gives the top-left corner (82, 39).
TRect TCustomActionObj::IconRect(TRealPoint aPoint) {
  // A point near the end of the Integer range (a corrupt record) keeps its
  // icon inside the range instead of overflowing.
  TPoint topLeft = RealPointToPoint({aPoint.rx - 18.5, aPoint.ry - 11.5});
  topLeft.X = std::min(topLeft.X, INT32_MAX - kIconWidth);
  topLeft.Y = std::min(topLeft.Y, INT32_MAX - kIconHeight);
  return {topLeft.X, topLeft.Y, topLeft.X + kIconWidth, topLeft.Y + kIconHeight};
}

void TCustomActionObj::DrawPorts(TCanvas &aCanvas, const TRect &aRect, bool aBottom, bool aTop) {
  // The ports' horizontal origin: a rectangle from 80 to 120 gives 80 + 20 - 5 = 95, to which
  // kLinkPortBox is added.
  const int x = aRect.Left + Round((aRect.Right - aRect.Left) / 2.0) - 5;
  const bool single = InheritsFrom(ObjClassOf<TSingleLinkAction>());
  const TColor brushColor = aCanvas.Brush().Color();
  // A single link keeps the canvas's brush; any other class borrows kMultiPortColor and puts the
  // old colour back at the end.
  if (!single) aCanvas.Brush().SetColor(kMultiPortColor);
  auto port = [&](int y) {
    aCanvas.Ellipse(kLinkPortBox.Left + x, kLinkPortBox.Top + y, kLinkPortBox.Right + x,
                    kLinkPortBox.Bottom + y);
  };
  if (aTop) port(aRect.Top);
  if (aBottom) port(aRect.Bottom - 1);
  if (!single) aCanvas.Brush().SetColor(brushColor);
}

void DrawFrameCaption(TCanvas &aCanvas, const TRect &aFrame, int aTop, const QString &aCaption) {
  TFont &font = aCanvas.Font();
  const int height = font.Height();
  // Leaves two pixels free on either side of the centred caption.
  const int room = aFrame.Right - aFrame.Left - 4;
  int width = aCanvas.TextWidth(aCaption);
  // Shrinks one unit at a time, keeping the sign of the height: from -12 it tries -11 down to -6.
  // A caption still too wide at 6 is drawn at that size and overhangs the frame equally on both
  // sides.
  for (int h = std::abs(height) - 1; width > room && h >= 6; --h) {
    font.SetHeight(height < 0 ? -h : h);
    width = aCanvas.TextWidth(aCaption);
  }
  const TBrushStyle style = aCanvas.Brush().Style();
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.TextOut(aFrame.Left + (aFrame.Right - aFrame.Left - width) / 2, aTop, aCaption);
  aCanvas.Brush().SetStyle(style);
  // The font belongs to the canvas, so later drawing must find its height unchanged.
  font.SetHeight(height);
}

void TCustomActionObj::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  aCanvas.Pen().SetColor(Param.LineColor);
  const TRect r = IconRect(BCenter());
  // Ports come first, so that the icon's rectangle is drawn over them where they overlap.
  DrawPorts(aCanvas, r, true, true);
  aCanvas.Rectangle(r);
}

void TCustomActionObj::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (!aRect.empty()) aCanvas.Rectangle(IconRect(aRect[0]));
}

void TCustomActionObj::DragDraw(TCanvas &aCanvas, TGrabRect &aSave, const TGrabRect &aRect) {
  TPen &pen = aCanvas.Pen();
  pen.SetStyle(psSolid);
  // With this mode, drawing the same figure a second time restores the pixels below it.
  pen.SetMode(pmNotXor);
  pen.SetWidth(2);
  pen.SetColor(TColor(0x808080));
  // A save at (0, 0) is the state before the first image: nothing to erase.
  if (!aSave.empty() && !(aSave[0].rx == 0 && aSave[0].ry == 0)) HideDragImage(aCanvas, aSave);
  if (aRect.empty()) return;
  DrawDragImage(aCanvas, aRect);
  // One point is enough to find the image again, since DrawDragImage reads only the first.
  aSave = {aRect[0]};
}

void TCustomActionObj::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  TActionObj::Move(aOffset, aVList, aRelative);
  Update();
}

void TCustomActionObj::Update() {
  // Must precede ReMake: DrawObj places the icon by the centre, and the repaint uses the bounds.
  if (FMaker) FMaker->SetCenter();
  ReMake();
  if (FMaker) FMaker->Invalidate(false);
}

void TCustomActionObj::ReMake() {
  if (FMaker) FMaker->Update();
}

void TCustomActionObj::Paint(TCanvas &aCanvas) {
  if (FMaker) FMaker->Paint(aCanvas);
}

void TCustomActionObj::ReMakeFrontObj(TCommonObj *aObjList, TObjList *aOverTopList) {
  ContextOf(*this).MakeInfo().ReMakeFrontObj(this, aObjList, aOverTopList);
}

// ---- TSingleLinkAction ----

void TSingleLinkAction::SetLinkedId(int64_t aId) {
  // A positive id is only stored; zero or less takes the id of the object linked now, or 0 without
  // one.
  if (aId > 0) {
    FTargetId = aId;
    return;
  }
  TCommonObj *linked = GetLinkedObj();
  FTargetId = linked ? linked->Id() : 0;
}

void TSingleLinkAction::SaveOption(TMetaStream &aStream) {
  // The block's text reference is always written as 0 and the text itself
  // follows the block, so ActParam is written as it is.
  lumora::WriteActParam(aStream, ActParam);
  // The id is in the record only when FLink exists. LoadOption tests the same, so the object must
  // have its link in the same state on loading, or the rest of the stream is read out of step.
  if (FLink) {
    TCommonObj *linked = GetLinkedObj();
    aStream.WriteBuffer(int64_t(linked ? linked->Id() : 0));
  }
}

void TSingleLinkAction::LoadOption(TMetaStream &aStream) {
  lumora::ReadActParam(aStream, ActParam);
  if (FLink) aStream.ReadBuffer(FTargetId);
}

void TSingleLinkAction::LoadOption_Old(TMetaStream &aStream) {
  lumora::ReadOldActParam(aStream, ActParam);
  QString name;
  aStream.ReadBuffer(name);
  // The old record names its partner instead of giving an id.
  LinkedName = name;
}

// ---- TMultiLinkAction ----

void TMultiLinkAction::SaveOption(TMetaStream &aStream) {
  // The smaller count guards the pool access below; without a link or pool the record is a lone 0.
  // ActParam is not part of it: WriteActParam and ReadActParam carry that separately.
  const int32_t n = std::min(FLink ? FLink->LinkCount() : 0, FPool ? FPool->Count() : 0);
  aStream.WriteBuffer(n);
  for (int32_t i = 0; i < n; ++i)
    aStream.WriteBuffer(int64_t(FPool->Items(i)->Id()));
}

void TMultiLinkAction::LoadOption(TMetaStream &aStream) {
  int32_t n = 0;
  aStream.ReadBuffer(n);
  // The count comes from the file: it must fit in what is left before the
  // array is sized.
  CheckReadable(aStream, n, 8);
  std::vector<int64_t> ids(size_t(n), 0);
  for (int64_t &id : ids)
    aStream.ReadBuffer(id);
  FTargetId = std::move(ids);
}

// Resolves the loaded ids, searching from this object when aCompo is null. Ids that are not found
// are dropped, and clearing the list makes a second call do nothing.
void TMultiLinkAction::UpdateLink(TCommonObj *aCompo) {
  if (!aCompo) aCompo = this;
  for (const int64_t id : FTargetId) {
    if (id <= 0) continue;
    if (TCommonObj *found = FindLinkTarget(aCompo, id)) AddObj(found);
  }
  FTargetId.clear();
}

void TMultiLinkAction::UpdateLinkInStoredOrder(TCommonObj *aCompo) {
  if (!aCompo) aCompo = this;
  for (const int64_t id : FTargetId) {
    if (id <= 0) continue;
    TCommonObj *found = FindLinkTarget(aCompo, id);
    if (!found || found == this) continue;
    // Fetched anew in each round, because AddObj may have changed it. Only the first partner goes
    // through AddObj; later ones are appended directly, which keeps the stored order. Ids 7, 0, 9,
    // 7 thus give 7, 9.
    TAbObjPool *partners = ListPool();
    if (!partners || partners->Count() == 0)
      AddObj(found);
    else if (partners->IndexOf(found) < 0)
      partners->Add(found);
  }
  FTargetId.clear();
}

void TMultiLinkAction::WriteActParam(TMetaStream &aStream) {
  lumora::WriteActParam(aStream, ActParam);
}

void TMultiLinkAction::ReadActParam(TMetaStream &aStream) {
  lumora::ReadActParam(aStream, ActParam);
}

// ---- TActMake ----

namespace {
// The mode of the system state of aInfo's context, or aInfo's own without
// one.
TSysMode ModeOf(const TMakeInfo &aInfo) {
  const TSysInfo *system = SysInfoOf(aInfo.Context());
  return system ? system->SysMode() : aInfo.SysMode;
}
} // namespace

// The mode kept here also governs Update, so recording is skipped exactly when this constructor
// did not open the maker.
TActMake::TActMake(TCommonObj *aSelf) : TMakeObj(aSelf), FSysMode(ModeOf(*MakeInfo())) {
  if (FSysMode != smExec) TMakeObj::Open();
}

void TActMake::Open() {
  if (FInfo->SysMode != smExec) TMakeObj::Open();
}

void TActMake::Paint(TCanvas &aCanvas) {
  if (FInfo->SysMode != smExec) TMakeObj::Paint(aCanvas);
}

void TActMake::Update() {
  if (FSysMode == smExec) return;
  BeginCanvas();
  DrawSelf(*FMetaCan);
  EndCanvas();
}

TRect TActMake::PaintArea() const {
  // Wider than the bounds, since the ports stick out of the icon and would otherwise not be
  // repainted.
  return FSelf ? WithLinkPorts(FSelf->BoundsRect(), FSelf->Param.Width) : TRect{};
}

void TActMake::Invalidate(bool aEraseBack) {
  if (FInfo->SysMode == smExec || !FInfo->Base || !FSelf) return;
  FInfo->Base->Invalidate(PaintArea(), aEraseBack);
}

void TActMake::SetCenter() {
  auto *owner = dynamic_cast<TCustomActionObj *>(FSelf);
  if (!owner || owner->Polygon().empty()) return;
  const TRealPoint p = owner->Polygon()[0];
  owner->SetBCenter(p);
  owner->SetBoundsRect(owner->IconRect(p));
}

// An empty grab keeps the anchor and just rebuilds the icon where it stands.
void TActMake::ReMake(const TGrabRect &aGrab) {
  auto *owner = dynamic_cast<TCustomActionObj *>(FSelf);
  if (owner && !aGrab.empty()) owner->SetAnchor(aGrab[0]);
  SetCenter();
  Update();
  Invalidate(false);
}

// ---- TActLink ----

bool TActLink::CanLink(TCommonObj *aObj) {
  return aObj && !dynamic_cast<TActionObj *>(aObj) && !aObj->ObjInfo().ActType.Contains(awCustom);
}

// Works as a toggle: the linked object is unlinked, and with no link aObj becomes the partner.
// While another object is linked nothing changes, and the answer only tells whether aObj could be
// linked.
bool TActLink::DoLink(TCommonObj *aObj) {
  if (!aObj) return false;
  if (IsLinked(aObj)) {
    RemoveLink(aObj);
    return CanLink(aObj);
  }
  if (!GetLinkedObj()) {
    SetLinkedObj(aObj);
    return true;
  }
  return CanLink(aObj);
}

// ---- TActEx ----

bool TActEx::IsCircuitEnd(TCircuit &aCircuit, TCommonObj *) {
  // The walk goes on only while the owner has a partner, the circuit is below kMaxCircuit and the
  // owner is not yet in it. On the path A, B, A the second A ends it. Ending also resets the
  // caller's circuit, which is passed by reference.
  if (FSelf && FSelf->GetLinkedObj() && aCircuit && aCircuit->size() < kMaxCircuit &&
      std::find(aCircuit->begin(), aCircuit->end(), FSelf) == aCircuit->end())
    return false;
  aCircuit.reset();
  return true;
}

} // namespace lumora
