/*
 * Implements the program blocks that are snapped one under another and drive a sprite. A block
 * owns a hidden work object that holds the commands; in exec mode the work's executor holds the
 * sprite and hands the commands to it. Blocks form a chain kept on both sides, the linked object
 * pointing down and FActBackLink pointing up, so linking and unlinking must change the two
 * together. A run goes from the block's executor to the work's executor to the sprite; when the
 * run ends, ActTerminate puts changed commands back and starts the next block of the chain.
 */
#include "programs/ActBlock.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

#include "core/drawable/MakeObj.h"
#include "core/model/CoreContext.h"
#include "core/model/Interfaces.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "programs/ActBlockEvent.h"
#include "programs/ActSprite.h"
#include "programs/ProgramContext.h"

namespace lumora {

namespace {

// The record version a block writes at least.
constexpr float kMinBlockVersion = 2.31f;
constexpr float kCommonVersion = 3.2f;
constexpr int kCornerSegments = 6;

TCustomActBlock *AsBlock(TCommonObj *aObj) {
  return dynamic_cast<TCustomActBlock *>(aObj);
}

// The maker of blocks: as the balloon's, but the bounds reach 5 pixels
// lower (room for the lower connector) and the work stays at the block's
// centre.
class TActBlockMake : public TBalloonMake {
public:
  using TBalloonMake::TBalloonMake;
  // The balloon's own SetCenter has to run first, because the bounds read here are the ones it
  // leaves. The work is re-centred last, so it follows the block whenever the block is re-made.
  // AfterConstruction relies on this by calling SetCenter only after the work exists.
  void SetCenter() override {
    TBalloonMake::SetCenter();
    auto *block = static_cast<TCustomActBlock *>(FSelf);
    if (block->Polygon().size() >= 4) {
      TRect bounds = block->BoundsRect();
      bounds.Bottom += 5;
      block->TCommonObj::SetBoundsRect(bounds);
    }
    if (TActWork *work = block->Work()) {
      work->SetAnchor(block->BCenter());
      if (work->Maker()) work->Maker()->SetCenter();
    }
  }
};

// A rounded rectangle as a polygon.
std::vector<TPoint> RoundRectPoints(const TRect &r, int radius) {
  std::vector<TPoint> points;
  const int rad = std::min({radius, r.Width() / 2, r.Height() / 2});
  const struct {
    double cx, cy, from;
  } corners[] = {{double(r.Right - rad), double(r.Top + rad), -M_PI / 2},
                 {double(r.Right - rad), double(r.Bottom - rad), 0},
                 {double(r.Left + rad), double(r.Bottom - rad), M_PI / 2},
                 {double(r.Left + rad), double(r.Top + rad), M_PI}};
  for (const auto &c : corners)
    for (int i = 0; i <= kCornerSegments; ++i) {
      const double a = c.from + (M_PI / 2) * i / kCornerSegments;
      points.push_back({RoundReal(c.cx + rad * std::cos(a)), RoundReal(c.cy + rad * std::sin(a))});
    }
  return points;
}

} // namespace

// ---- TCustomActBlock ----

TCustomActBlock::TCustomActBlock() : TCustomActBlock(TActBlock::DefaultParam({})) {}

TCustomActBlock::TCustomActBlock(const TObjParam &aParam) : TBalloonMemo(aParam) {}

// The virtual calls here, InitFace and CreateActWork among them, reach a derived class only
// because its constructors have finished by now; from the base constructor they would not.
void TCustomActBlock::AfterConstruction() {
  TBalloonMemo::AfterConstruction();
  Param.ObjName = ObjInfo().Name;
  // DefaultParam lists atAction, but a new block has nothing to start. TActBlockLink::DoLink puts
  // the flag back once an action object is linked.
  Param.ActType.Exclude(atAction);
  CreateLink();
  // Points 0 to 3 are the corners clockwise from the top left, 4 is the upper connector and 5 the
  // lower one, both 21 to the right of the left side. Linking, dragging and drawing address the
  // points by these positions, so the order must not change.
  FPolygon = {{0, 0}, {120, 0}, {120, 30}, {0, 30}, {21, 0}, {21, 30}};
  // The count has to be set before InitGrabInfo, since grab modes are given to points 4 and 5 just
  // below.
  Param.Grabs = 6;
  InitGrabInfo();
  for (int i = 0; i < 4; ++i)
    FGrabInfo->SetGrabMode(i, {gmMid});
  FGrabInfo->SetGrabMode(4, {gmNon, gmAdsorb, gmTopCnt});
  FGrabInfo->SetGrabMode(5, {gmNon, gmAdsorb, gmBottomCnt});
  InitFace();
  CreateActWork();
  FZMZoom = 1.0;
  if (FMaker) FMaker->SetCenter();
}

TCustomActBlock::~TCustomActBlock() {
  // The registry never hands out a block that is gone.
  if (TActBlockList *registry = LiveBlockRegistry(FMadeIn)) {
    registry->RemoveInfo(this);
    if (FActWork) registry->RemoveInfo(FActWork.get());
  }
  if (FActWork) SetLinkedObj(nullptr);
  FActWork.reset();
  FEx.reset();
  FMaker.reset();
}

void TCustomActBlock::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActBlockMake>(this);
  FEx.reset();
  if (aMode == smExec) FEx = std::make_unique<TActBlockExe>(this);
}

// The link must be a TActBlockLink: LinkBlock depends on its toggling DoLink, and UnlinkNext on
// its RemoveLink keeping the action flags.
void TCustomActBlock::CreateLink() {
  FLink = std::make_unique<TActBlockLink>(this);
}

// Whatever MakeKind answers, a TActWork ends up in FActWork, because any other type or null is
// replaced by a plain one. Work() casts without a check and depends on this.
TCommonObj *TCustomActBlock::CreateActWork() {
  std::unique_ptr<TCommonObj> work = MakeKind(*this, TActWork::kKindName);
  if (!dynamic_cast<TActWork *>(work.get())) work = NewObject<TActWork>();
  static_cast<TActWork *>(work.get())->FOwnerBlock = this;
  work->ReMake();
  FActWork = std::move(work);
  return FActWork.get();
}

TActWork *TCustomActBlock::Work() const {
  return static_cast<TActWork *>(FActWork.get());
}

TActCommands *TCustomActBlock::Commands() const {
  return Work() ? &Work()->ActCommand() : nullptr;
}

// The next block is the first block in this block's own pool; members of other types are passed
// over. Null marks the end of the chain, where ActTerminate stops.
TCustomActBlock *TCustomActBlock::GetNextBlock() {
  if (!Pool()) return nullptr;
  for (TCommonObj *obj : *Pool())
    if (TCustomActBlock *block = AsBlock(obj)) return block;
  return nullptr;
}

TCommonObj *TCustomActBlock::GetActWork() {
  return FActWork.get();
}

// The sprite is kept by the work's executor, not by the block. Outside exec mode there is no such
// executor, so this answers null, SetActSprite does nothing and Running is false. Making the mode
// anew also forgets the sprite.
TCommonObj *TCustomActBlock::GetActSprite() {
  TActWorkExec *exec = Work() ? Work()->WorkExec() : nullptr;
  return exec ? exec->ActSprite() : nullptr;
}

void TCustomActBlock::SetActSprite(TCommonObj *aSprite) {
  if (TActWorkExec *exec = Work() ? Work()->WorkExec() : nullptr) exec->SetActSprite(aSprite);
}

bool TCustomActBlock::Running() {
  auto *sprite = dynamic_cast<TActSprite *>(GetActSprite());
  return sprite && sprite->Running();
}

void TCustomActBlock::SetRunning(bool aValue) {
  if (auto *sprite = dynamic_cast<TActSprite *>(GetActSprite())) sprite->SetRunning(aValue);
}

// The dot is centred on the top edge and grows with FZMZoom. Its colour comes from FActBackLink,
// which is why a change of link has to re-make both blocks, while the lower dot takes its colour
// from the linked object.
void TCustomActBlock::DrawInPort(TCanvas &aCanvas, const TRect &aRect) {
  const int w = RoundReal(kPortSize * FZMZoom), h = RoundReal(kPortSize * FZMZoom);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(AsBlock(FActBackLink) ? kLinkedPortColor : kPortColor);
  const int x = aRect.Left + kPortLeft, y = aRect.Top - h / 2;
  aCanvas.Ellipse(x, y, x + w, y + h);
}

void TCustomActBlock::DrawOutPort(TCanvas &aCanvas, const TRect &aRect) {
  const int w = RoundReal(kPortSize * FZMZoom), h = RoundReal(kPortSize * FZMZoom);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(AsBlock(GetLinkedObj()) ? kLinkedPortColor : kPortColor);
  const int x = aRect.Left + kPortLeft, y = aRect.Bottom - 1 - h / 2;
  aCanvas.Ellipse(x, y, x + w, y + h);
}

void TCustomActBlock::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 4) return;
  const TRect r = RealPointsBounds(aPolygon.first(4));
  // A clip set by the caller stays in force and is not cleared at the end; only a clip set here is
  // removed again.
  const bool clipped = aCanvas.HasClip();
  if (!clipped) aCanvas.SetClipRect({r.Left, r.Top - 2, r.Right, r.Bottom + 32});
  // For a 120 by 30 block, 30 / 4.5 rounds to 7, which is raised to 14; a shorter side of 90 gives
  // 20, and from about 225 on the radius stays at 50.
  int radius = RoundReal(std::min(r.Width(), r.Height()) / 4.5);
  if (radius < 15) radius = 14;
  if (radius >= 50) radius = 50;
  DrawOutPort(aCanvas, r);
  // Has to come after DrawOutPort, which leaves the brush in the dot's colour; the body would
  // otherwise be filled with it. The lower dot lies under the body and the upper one on top of it.
  PrepareCanvas(aCanvas);
  const std::vector<TPoint> body = RoundRectPoints(r, radius);
  aCanvas.Polygon(body);
  DrawInPort(aCanvas, r);
  // The caption, centred in height by the text object, begins right of the
  // connector dots so that they never cover its first character.
  const double clear = kPortLeft + RoundReal(kPortSize * FZMZoom);
  std::vector<TRealPoint> caption(aPolygon.begin(), aPolygon.end());
  caption[0].rx += clear;
  caption[3].rx += clear;
  TCustomEditor::DrawObj(aCanvas, caption);
  if (!clipped) aCanvas.ClearClip();
}

void TCustomActBlock::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon,
                                double aZoom) {
  // The dots are sized by FZMZoom, so the zoom of this one drawing is set for the inherited call
  // and the object's own zoom is put back afterwards.
  FZMZoom = aZoom;
  TBalloonMemo::ZMDrawObj(aCanvas, aPolygon, aZoom);
  FZMZoom = ZoomOf(*this);
}

void TCustomActBlock::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 4) return;
  std::vector<TPoint> outline;
  for (size_t i = 0; i < 4; ++i)
    outline.push_back({RoundReal(aRect[i].rx), RoundReal(aRect[i].ry)});
  outline.push_back(outline.front());
  aCanvas.Polyline(outline);
}

void TCustomActBlock::Close() {
  TBalloonMemo::Close();
  if (Running())
    if (auto *sprite = dynamic_cast<TActSprite *>(GetActSprite()))
      if (auto *ex = dynamic_cast<TActSpriteEx *>(sprite->Ex())) ex->ActTimerStop();
}

void TCustomActBlock::LoadOption(TMetaStream &aStream) {
  TBalloonMemo::LoadOption(aStream);
  ActLoadOption(aStream);
}

void TCustomActBlock::SaveOption(TMetaStream &aStream) {
  TBalloonMemo::SaveOption(aStream);
  ActSaveOption(aStream);
}

// Reads in the order SaveToMStream writes: the block's record, then the work's. A stream that ends
// after the block leaves the work with its initial commands. The owner is set again after reading
// because GetActBlock falls back on it when the registry has no entry.
void TCustomActBlock::LoadFromMStream(TMetaStream &aStream) {
  TBalloonMemo::LoadFromMStream(aStream);
  if (TActBlockList *registry = FoundBlockRegistryOf(*this)) registry->AddAct(this);
  if (FActWork && aStream.Remaining() > 0) {
    FActWork->LoadFromMStream(aStream);
    Work()->FOwnerBlock = this;
  }
  if (FMaker) FMaker->SetCenter();
}

void TCustomActBlock::SaveToMStream(TMetaStream &aStream) {
  const int64_t start = aStream.Position();
  TBalloonMemo::SaveToMStream(aStream);
  if (FActWork) FActWork->SaveToMStream(aStream);
  const int64_t end = aStream.Position();
  // The length at the start of the record is written again so that it also covers the work's
  // record. It does not count its own 4 bytes: a record from position 100 to 180 stores 76. The
  // position then returns to the end for whatever is written next.
  aStream.SetPosition(start);
  aStream.WriteBuffer(int32_t(end - start - 4));
  aStream.SetPosition(end);
}

// Only the downward link is restored by the inherited call, so each block enters itself as the
// upper neighbour of the block it links to.
void TCustomActBlock::UpdateLink(TCommonObj *aCompo) {
  TBalloonMemo::UpdateLink(aCompo);
  if (TCustomActBlock *next = AsBlock(GetLinkedObj())) next->FActBackLink = this;
}

void TCustomActBlock::SetLinkedId(int64_t aId) {
  TBalloonMemo::SetLinkedId(aId);
  if (TCommonObj *linked = GetLinkedObj()) Param.Text = linked->Name;
}

bool TCustomActBlock::ICan(TActKind aTask) {
  return TBalloonMemo::ICan(aTask);
}

bool TCustomActBlock::CanDrag(TCommonObj *) {
  return Param.ActType.Contains(atDrag);
}

bool TCustomActBlock::CheckForm(int, std::span<const TRealPoint> pRect, TPoint &) {
  if (pRect.size() < 4) return false;
  const double width = std::hypot(pRect[1].rx - pRect[0].rx, pRect[1].ry - pRect[0].ry);
  const double height = std::hypot(pRect[3].rx - pRect[0].rx, pRect[3].ry - pRect[0].ry);
  return width >= kMinWidth && height >= kMinHeight && pRect[2].rx - pRect[0].rx > 0 &&
         pRect[2].ry - pRect[0].ry > 0;
}

// Moves the dragged corner and keeps the block an upright rectangle. With the initial shape,
// dragging corner 2 by (10, 5) puts it at (130, 35), moves corner 1 to x 130 and corner 3 to y 35,
// and the lower connector follows to y 35. A grab with fewer than six points, or a number outside
// 0 to 3, comes back unchanged.
TGrabRect TCustomActBlock::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect r = pDragRect;
  if (r.size() < 6 || pNo < 0 || pNo > 3) return r;
  TRealPoint &p = r[size_t(pNo)];
  p = {p.rx + pOffset.X, p.ry + pOffset.Y};
  // The dragged corner's neighbours follow along the sides.
  switch (pNo) {
  case 0:
    r[1].ry = p.ry;
    r[3].rx = p.rx;
    break;
  case 1:
    r[0].ry = p.ry;
    r[2].rx = p.rx;
    break;
  case 2:
    r[1].rx = p.rx;
    r[3].ry = p.ry;
    break;
  case 3:
    r[0].rx = p.rx;
    r[2].ry = p.ry;
    break;
  }
  r[4].ry = r[0].ry;
  r[5].ry = r[3].ry;
  return r;
}

void TCustomActBlock::PolygonToGrab(std::span<TRealPoint> aGrab) {
  for (size_t i = 0; i < aGrab.size() && i < FPolygon.size(); ++i)
    aGrab[i] = FPolygon[i];
}

void TCustomActBlock::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (aGrab.size() < 6) return;
  FPolygon.assign(aGrab.begin(), aGrab.begin() + 6);
}

// Answers the grab mode of aRep's point at aPoint, or an empty mode when there is no grab
// information or no point is hit, so callers can test for a flag without checking first.
TGrabMode TCustomActBlock::ModeAt(IRepresent *aRep, TRealPoint aPoint) {
  TGrabInfo *info = aRep ? aRep->GetGrabInfo() : nullptr;
  const int id = info ? info->GetGrabId(aPoint) : -1;
  return id >= 0 ? info->GetGrabMode(id) : TGrabMode{};
}

void TCustomActBlock::LinkBlock(TCustomActBlock *aNext) {
  if (!aNext || aNext == this) return;
  // A chain has one block above and one below each block: the partners
  // this block and aNext had are let go, so no dot stays green and no
  // block runs on into a block it no longer touches.
  if (TCustomActBlock *oldNext = AsBlock(GetLinkedObj()); oldNext && oldNext != aNext) {
    if (oldNext->FActBackLink == this) oldNext->FActBackLink = nullptr;
    UnlinkNext();
  }
  if (TCustomActBlock *oldBack = AsBlock(aNext->FActBackLink);
      oldBack && oldBack != this && oldBack->GetLinkedObj() == aNext)
    oldBack->UnlinkNext();
  // DoLink on an object that is already linked removes the link, so it is called only for a new
  // partner. Linking the same pair twice therefore leaves the pair linked.
  if (TLink *link = GetLink(); link && GetLinkedObj() != aNext) link->DoLink(aNext);
  SetLinkedObj(aNext);
  Param.Text = aNext->Name;
  aNext->FActBackLink = this;
  ReMake();
  aNext->ReMake();
}

// Clears only the downward side: link, linked object and the partner's name in Param.Text. The
// partner's FActBackLink is left to the caller, which must clear or replace it. The partner is
// remembered first so that its upper dot can be redrawn after the link is gone.
void TCustomActBlock::UnlinkNext() {
  TCommonObj *next = GetLinkedObj();
  if (TLink *link = GetLink(); link && next) link->RemoveLink(next);
  SetLinkedObj(nullptr);
  Param.Text.clear();
  ReMake();
  if (next) next->ReMake();
}

// The block with the lower connector always becomes the upper one of the pair, whichever of the
// two was dragged. This block's own connector positions are tried before aPoint, and the first
// match decides, so at most one link is made per call.
void TCustomActBlock::AdsorbFrom(TRealPoint aPoint, IRepresent *aObj) {
  TCustomActBlock *partner = AsBlock(aObj ? aObj->MySelf() : nullptr);
  if (partner && partner != this) {
    // The connectors that met: one block's lower on the other's upper.
    const TRealPoint myBottom = FPolygon[5], myTop = FPolygon[4];
    if (ModeAt(this, myBottom).Contains(gmBottomCnt) && ModeAt(aObj, myBottom).Contains(gmTopCnt))
      LinkBlock(partner);
    else if (ModeAt(aObj, myTop).Contains(gmBottomCnt) && ModeAt(this, myTop).Contains(gmTopCnt))
      partner->LinkBlock(this);
    else if (ModeAt(this, aPoint).Contains(gmBottomCnt) && ModeAt(aObj, aPoint).Contains(gmTopCnt))
      LinkBlock(partner);
    else if (ModeAt(aObj, aPoint).Contains(gmBottomCnt) && ModeAt(this, aPoint).Contains(gmTopCnt))
      partner->LinkBlock(this);
  }
  TBalloonMemo::AdsorbFrom(aPoint, aObj);
}

void TCustomActBlock::UnAdsorbFrom(int aKind, TRealPoint aPoint, IRepresent *aObj) {
  // Kind 10 parts the block from the one below, 9 from the one above and 8 from both. A partner is
  // released only when its own reference points back here, and its FActBackLink is cleared before
  // UnlinkNext, which re-makes both blocks and so redraws their dots.
  if ((aKind == 10 || aKind == 8) && AsBlock(GetLinkedObj())) {
    TCustomActBlock *partner = aObj ? AsBlock(aObj->MySelf()) : AsBlock(GetLinkedObj());
    if (!partner || partner->FActBackLink != this) return;
    partner->FActBackLink = nullptr;
    UnlinkNext();
  }
  if ((aKind == 9 || aKind == 8) && FActBackLink) {
    TCustomActBlock *back = AsBlock(FActBackLink);
    if (!back || back->GetLinkedObj() != this) return;
    back->UnlinkNext();
    FActBackLink = nullptr;
    ReMake();
  }
  TBalloonMemo::UnAdsorbFrom(aKind, aPoint, aObj);
}

// ---- TActBlock ----

TObjInfo TActBlock::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAtLine, otSurface, otText, otActBlock};
  info.ActType = {atShow, atAction, atLineColor, atFaceColor, atAdsorb, awAction};
  info.Caption = QStringLiteral("移動");
  info.Hint = QStringLiteral("Spriteへ移動の動作指定");
  info.FilePath = QStringLiteral("func_action.jpg");
  return info;
}

TObjParam TActBlock::DefaultParam(const QString &aKind) {
  TObjParam param;
  param.ObjName = aKind.isEmpty() ? QString::fromUtf16(kKindName) : aKind;
  param.Layer = 10;
  param.Priority = 30;
  param.Width = 1;
  param.LineColor = 0;
  param.FaceColor = 0xFFFFFF;
  param.Coating = true;
  param.Grabs = 6;
  param.ActType = {atShow, atAction, atLineColor, atFaceColor, atAdsorb, awAction};
  return param;
}

TActBlock::TActBlock() : TActBlock(DefaultParam({})) {}

TActBlock::TActBlock(const TObjParam &aParam) : TCustomActBlock(aParam) {}

void TActBlock::InitFace() {
  TFont font;
  font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
  font.SetSize(14);
  Import(QStringLiteral("  移動"), &font);
}

float TActBlock::GetVersion() const {
  return std::max({kCommonVersion, FVersion, kMinBlockVersion});
}

// A block of the plain kind never drags, whatever its flags, and neither does one whose first pool
// member relays actions. Other kinds follow atDrag.
bool TActBlock::CanDrag(TCommonObj *) {
  if (Param.ObjName == QString::fromUtf16(kKindName)) return false;
  if (Pool() && Pool()->Count() > 0 && Pool()->Items(0) &&
      Pool()->Items(0)->ClassType().RelaysAction())
    return false;
  return Param.ActType.Contains(atDrag);
}

// In exec mode the block offers only TExActBlockEvent, and only when that is aEvent or derives
// from it; in other modes the inherited choice applies.
const TObjEventClass *TActBlock::OwnEvent(TMouseEventHandler *aHandle,
                                          const TObjEventClass *aEvent) {
  if (ContextOf(*this).MakeInfo().SysMode != smExec)
    return TCustomActBlock::OwnEvent(aHandle, aEvent);
  if (!aEvent) return nullptr;
  TEventClass own = TExActBlockEvent::StaticClass();
  return own->InheritsFrom(aEvent) ? own : nullptr;
}

void TActBlock::UpdateLink(TCommonObj *aCompo) {
  TCommonObj *back = FActBackLink;
  TCustomActBlock::UpdateLink(aCompo);
  // An upper neighbour that no longer links to anything is forgotten, so the upper dot does not
  // show a link that is gone.
  if (TCustomActBlock *backBlock = AsBlock(back); backBlock && !backBlock->GetLinkedObj())
    FActBackLink = nullptr;
  ActUpdateLink(aCompo);
}

// An optional tail may precede the work's record: a 4-byte count, followed by an 8-byte id when
// the count is 1. The id is only noted here, as its object may not be loaded yet; ActUpdateLink
// looks it up. Any other non-zero count means the bytes belong to the work, and the position goes
// back so that they are read again there.
void TActBlock::ActLoadOption(TMetaStream &aStream) {
  if (aStream.Remaining() < 4) return;
  const int64_t at = aStream.Position();
  int32_t count = 0;
  aStream.ReadBuffer(count);
  if (count == 0) return;
  if (count == 1 && aStream.Remaining() >= 8) {
    int64_t id = 0;
    aStream.ReadBuffer(id);
    FTargetId = {id};
    return;
  }
  // Not a link tail: the work's record begins here.
  aStream.SetPosition(at);
}

// The noted id is used once: it is cleared before the search, so a later UpdateLink adds nothing a
// second time. An id of 0 or less, or one not found in the pool, is dropped silently.
void TActBlock::ActUpdateLink(TCommonObj *aCompo) {
  if (FTargetId.empty()) return;
  const int64_t id = FTargetId.front();
  FTargetId.clear();
  if (!aCompo || !aCompo->Pool() || id <= 0) return;
  for (TCommonObj *obj : *aCompo->Pool())
    if (obj && obj != this && obj->Id() == id) {
      AddObj(obj);
      return;
    }
}

void TActBlock::AdsorbFrom(TRealPoint aPoint, IRepresent *aObj) {
  TCustomActBlock::AdsorbFrom(aPoint, aObj);
}

void TActBlock::UnAdsorbFrom(int aKind, TRealPoint aPoint, IRepresent *aObj) {
  TCustomActBlock::UnAdsorbFrom(aKind, aPoint, aObj);
}

// ---- TActBlockLink ----

bool TActBlockLink::CanLink(TCommonObj *aObj) {
  if (!aObj) return false;
  if (IsLinked(FOwner) || IsLinked(aObj)) return true;
  return aObj->ICan(atAction) || aObj->ICan(awAction) ||
         aObj->ObjInfo().ActType.Contains(atAction) || aObj->ObjInfo().ActType.Contains(awAction);
}

// Works as a toggle: choosing the linked object again removes the link and answers False, while a
// new object replaces the old one and answers True. Param.Text follows the linked object's name in
// both cases.
bool TActBlockLink::DoLink(TCommonObj *aObj) {
  if (!aObj) return false;
  if (aObj == GetLinkedObj()) {
    RemoveLink(aObj);
    FClickAct = nullptr;
    FOwner->Param.Text.clear();
    return false;
  }
  FClickAct = aObj;
  SetLinkedObj(aObj);
  FOwner->Param.Text = aObj->Name;
  if (dynamic_cast<TActionObj *>(aObj) || aObj->ObjInfo().ActType.Contains(awAction))
    FOwner->Param.ActType.Include(atAction);
  return true;
}

void TActBlockLink::RemoveLink(TCommonObj *aObj) {
  // The inherited removal may change the action flags, so they are saved and put back; losing a
  // link leaves what the block is able to do as it was.
  const TActType kept = FOwner->Param.ActType;
  TDrawLink::RemoveLink(aObj);
  FOwner->Param.ActType = kept;
}

// ---- TActBlockExe ----

TActBlockExe::TActBlockExe(TCommonObj *aSelf)
    : TDrawExe(aSelf), FAlive(std::make_shared<TActBlockExe *>(this)) {}

TActBlockExe::~TActBlockExe() = default;

// The callback may outlive this executor, for instance when CreateMode replaces it. It holds only
// a weak reference to FAlive, so once the executor is gone the call does nothing instead of
// reaching a destroyed object.
std::function<void()> TActBlockExe::TerminateEvent() {
  std::weak_ptr<TActBlockExe *> alive = FAlive;
  return [alive] {
    if (std::shared_ptr<TActBlockExe *> exe = alive.lock()) (*exe)->ActTerminate();
  };
}

void TActBlockExe::ExecRoot(TPoint aPos) {
  auto *block = AsBlock(FSelf);
  if (block && block->Running()) return;
  TDrawExe::ExecRoot(aPos);
}

// A linked object that relays actions is tried first, and if it ran the work is not started.
// Otherwise the length of the circuit decides what follows the run: none or one entry means this
// block alone, two or more means the chain goes on in ActTerminate.
bool TActBlockExe::Exec(TCircuit &aCircuit, TCommonObj *aAction) {
  TCommonObj *linked = FSelf->GetLinkedObj();
  if (linked && linked->ClassType().RelaysAction() && TDrawExe::Exec(aCircuit, aAction))
    return true;
  FExecMode = !aCircuit || aCircuit->size() <= 1 ? actSingle : actNormal;
  auto *block = AsBlock(FSelf);
  TActWork *work = block ? block->Work() : nullptr;
  if (!work || !work->WorkExec()) return false;
  work->FParable = work->ActCommand().Command.Contains(coParable);
  return work->WorkExec()->Exec(aCircuit, aAction);
}

// The commands are restored even after a single run, before the chain is considered, so that the
// next start of this block sees them as they were entered.
void TActBlockExe::ActTerminate() {
  auto *block = AsBlock(FSelf);
  if (!block) return;
  if (TActWork *work = block->Work())
    if (TActWorkExec *exec = work->WorkExec()) exec->RestoreCommands();
  if (FExecMode == actSingle) return;
  TCustomActBlock *next = block->GetNextBlock();
  if (!next || !next->Ex()) return;
  // The placeholder brings the new circuit to two entries, so the next block's Exec chooses
  // actNormal and the chain continues past it; with the block alone it would stop there. The
  // circuit holds plain pointers, so the placeholder has to live until Exec returns.
  std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{0, 0});
  TCircuit circuit = std::make_unique<TObjList>();
  circuit->push_back(start.get());
  circuit->push_back(block);
  next->Ex()->Exec(circuit, nullptr);
}

// ---- TActWork ----

TObjInfo TActWork::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAction};
  info.ActType = {awAction};
  info.Caption = QStringLiteral("ACTワーク");
  info.Hint = QStringLiteral("Spriteへ移動の指示を出す");
  info.FilePath = QStringLiteral("func_action.jpg");
  return info;
}

namespace {
TObjParam WorkParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(TActWork::kKindName);
  param.Layer = 10;
  param.Priority = 30;
  param.Width = 1;
  param.FaceColor = clNone;
  return param;
}
} // namespace

TActWork::TActWork()
    : TFor_Action(WorkParam()), FActCommand(std::make_unique<TActCommands>(this)) {}

TActWork::~TActWork() {
  if (TActBlockList *registry = LiveBlockRegistry(FMadeIn)) registry->RemoveInfo(this);
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TActWork::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TActMake>(this);
  FLink = std::make_unique<TActWorkLink>(this, nullptr);
  FEx.reset();
  if (aMode == smExec) FEx = std::make_unique<TActWorkExec>(this);
}

TActWorkExec *TActWork::WorkExec() const {
  return dynamic_cast<TActWorkExec *>(Ex());
}

void TActWork::LoadOption(TMetaStream &aStream) {
  TFor_Action::LoadOption(aStream);
  // A record without commands is accepted and leaves the initial ones in place; SaveOption writes
  // them every time.
  if (aStream.Remaining() > 0) FActCommand->LoadFromStream(aStream);
}

void TActWork::SaveOption(TMetaStream &aStream) {
  TFor_Action::SaveOption(aStream);
  FActCommand->SaveToStream(aStream);
}

TCommonObj *TActWork::GetActBlock() {
  if (TActBlockList *registry = FoundBlockRegistryOf(*this))
    if (const TActInfo *info = registry->GetActBlock(this)) return info->ActObj();
  return FOwnerBlock;
}

TCommonObj *TActWork::GetActSprite() {
  TActWorkExec *exec = WorkExec();
  return exec ? exec->ActSprite() : nullptr;
}

void TActWork::SetActSprite(TCommonObj *aSprite) {
  if (TActWorkExec *exec = WorkExec()) exec->SetActSprite(aSprite);
}

bool TActWorkLink::CanLink(TCommonObj *aObj) {
  return TFor_ActLink::CanLink(aObj) || dynamic_cast<TActWork *>(aObj) != nullptr;
}

// ---- TActWorkExec ----

TActWorkExec::~TActWorkExec() = default;

bool TActWorkExec::Exec(TCircuit &aCircuit, TCommonObj *) {
  if (!dynamic_cast<TActWork *>(FSelf)) return false;
  if (!aCircuit) aCircuit = std::make_unique<TObjList>();
  // The work joins the circuit even when no sprite is set and the run fails.
  aCircuit->push_back(FSelf);
  if (!FSprite) return false;
  try {
    return ActExec(FSprite);
  } catch (const std::exception &) {
    return false;
  }
}

// Runs one command ahead of the others by narrowing the command set to it while ActParam is built
// and used; afterwards the full set is put back. A sprite linked to an action program passes the
// work to that program's executor, any other sprite runs its own. Nothing happens when the command
// is not in the set.
void TActWorkExec::SingleCommand(TAct aCommand, TCommonObj *aSprite) {
  auto *work = static_cast<TActWork *>(FSelf);
  TActCommands &commands = work->ActCommand();
  if (!commands.Command.Contains(aCommand)) return;
  const TComType saved = commands.Command;
  commands.Command = {aCommand};
  work->ActParam.ExeType = {};
  work->ActParam = commands.ComTypeToActParam(work->ActParam);
  TCommonObj *linked = aSprite->GetLinkedObj();
  if (linked && dynamic_cast<IFActProg *>(linked)) {
    if (auto *exe = dynamic_cast<TDrawExe *>(linked->Ex())) exe->DoAct(work);
  } else if (aSprite->Ex()) {
    aSprite->Ex()->ExecRoot(TPoint{0, 0});
  }
  commands.Command = saved;
}

bool TActWorkExec::ActExec(TCommonObj *aSprite) {
  if (!aSprite || !aSprite->Ex()) return false;
  auto *prog = dynamic_cast<IFActProg *>(aSprite);
  if (!prog) return false;
  // A program object that is not itself a sprite stands for the sprite it is assigned to, so the
  // run continues with that one.
  if (prog->GetActClass() != acSprite) {
    aSprite = prog->GetActSprite();
    if (!aSprite || !aSprite->Ex()) return false;
  }
  auto *sprite = dynamic_cast<TActSprite *>(aSprite);
  auto *spriteEx = dynamic_cast<TActSpriteEx *>(aSprite->Ex());
  if (!sprite || !spriteEx) return false;
  auto *work = static_cast<TActWork *>(FSelf);
  TActCommands &commands = work->ActCommand();
  // A run of a converted record that never ended gives its copy back first.
  RestoreCommands();
  SingleCommand(coShow, aSprite);
  if (commands.Command.Contains(coMove_absxy) || commands.Command.Contains(coSwap) ||
      commands.Command.Contains(coRaise)) {
    // The sprite is given a relative move, so an absolute target is converted in place: target
    // (200, 150) with the sprite at (50, 30) becomes (150, 120). The untouched copy is needed
    // because a second run from another position must start from the absolute target again.
    // RestoreCommands brings it back when the run ends, or at once when it does not start.
    FSaveCommand = std::make_unique<TActCommands>(FSelf);
    FSaveCommand->Assigne(commands);
    if (commands.Command.Contains(coMove_absxy)) {
      commands.MovePos = SubRealPoint(commands.MovePos, sprite->Position());
      commands.Command.Exclude(coMove_absxy);
      commands.Command.Include(coMove_xy);
    }
  }
  const bool started = spriteEx->ActExec(FSelf);
  if (!started) RestoreCommands();
  return started;
}

bool TActWorkExec::SpriteActExec(TCommonObj *aSprite) {
  // The sprite is remembered, so a later Exec through the block uses the same one.
  FSprite = aSprite;
  try {
    return ActExec(aSprite);
  } catch (const std::exception &) {
    return false;
  }
}

void TActWorkExec::RestoreCommands() {
  // Without a copy nothing is restored, and the copy is dropped after use, so repeated calls are
  // harmless.
  if (!FSaveCommand) return;
  static_cast<TActWork *>(FSelf)->ActCommand().Assigne(*FSaveCommand);
  FSaveCommand.reset();
}

// ---- TActionBlockFactory ----

TObjInfo TActionBlockFactory::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("アクション実行");
  info.Hint = QStringLiteral("ACTブロック生成");
  info.FilePath = QStringLiteral("fig_rectangle.jpg");
  return info;
}

TActionBlockFactory::TActionBlockFactory()
    : TBalloonMemo(TActBlock::DefaultParam(QString::fromUtf16(kKindName))) {}

// Unlike a block, this object has four grab points and no connectors, so it cannot join a chain by
// them. It owns a separate action block, to which the work and sprite calls below are passed;
// until that block exists they answer null or do nothing.
void TActionBlockFactory::AfterConstruction() {
  TBalloonMemo::AfterConstruction();
  Param.ObjName = QString::fromUtf16(kKindName);
  FPolygon = {{0, 0}, {120, 0}, {120, 30}, {0, 30}};
  Param.Grabs = 4;
  InitGrabInfo();
  Import(QStringLiteral("アクション実行"), nullptr);
  FActBlock = NewObject<TActionBlock>();
  if (FMaker) FMaker->SetCenter();
}

TCommonObj *TActionBlockFactory::GetActWork() {
  return FActBlock ? FActBlock->GetActWork() : nullptr;
}

TCommonObj *TActionBlockFactory::GetActSprite() {
  return FActBlock ? FActBlock->GetActSprite() : nullptr;
}

void TActionBlockFactory::SetActSprite(TCommonObj *aSprite) {
  if (FActBlock) FActBlock->SetActSprite(aSprite);
}

} // namespace lumora
