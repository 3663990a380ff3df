/*
 * Gives a user-built part its input and output connectors and its rotation centre, together with
 * the links those connectors use. Whether the owning part is being edited decides most of the
 * behaviour: an input links while the part is edited, an output once it is not. Objects made
 * without a record take theirs from one shared record in the context, fetched in AfterConstruction
 * rather than in the constructor. CreateMode then supplies the maker and the link, and linking an
 * output updates the action flag of the part that owns it.
 */
#include "media/userparts/UserIO.h"

#include <algorithm>

#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "media/userparts/UserObj.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// The record a connector or centre starts from, as the program starts.
TObjParam FreshDefault() {
  TObjParam param;
  param.Layer = 10;
  param.Priority = 30;
  param.Rocking = false;
  param.ActType = {};
  param.Width = 1;
  param.Grabs = 0;
  param.LineColor = 0x000000;
  param.FaceColor = clNone;
  param.Transparency = 0;
  param.Coating = false;
  return param;
}

// The record every connector and centre starts from, kept in the
// program's context so that each run (and each test) starts afresh.
struct TUserIODefault {
  TObjParam Param = FreshDefault();
};

// Goes by the kind name in the record, not by the C++ type; null counts as no output.
bool IsOutput(const TCommonObj *aObj) {
  return aObj && aObj->Param.ObjName == QStringView(kinds::UserOutput.utf16());
}

} // namespace

// Hands out a reference, so a change made through it reaches the connectors and centres later made
// from the shared record.
TObjParam &UserIODefaultParam(TCoreContext &aContext) {
  return aContext.Need<TUserIODefault>().Param;
}

// Walks the part's pool, passing over the part itself, and stops at the first output that has a
// linked object. A part without a pool has none.
bool HasLinkedOutput(TCommonObj *aPart) {
  if (!aPart || !aPart->Pool()) return false;
  for (TCommonObj *child : *aPart->Pool())
    if (child != aPart && IsOutput(child) && child->GetLinkedObj()) return true;
  return false;
}

// ---- TUserIO ----

TUserIO::TUserIO() : TUserIO(TObjParam()) {
  // Marks an object made without a record; AfterConstruction sees the flag and replaces the empty
  // Param.
  FSharedStart = true;
}

TUserIO::TUserIO(const TObjParam &aParam) : TSingleLinkAction(aParam) {
  FPolygon = {TRealPoint{0, 0}};
  FVisible = true;
}

void TUserIO::AfterConstruction() {
  if (FSharedStart) {
    TObjParam &shared = UserIODefaultParam(MakingContext().Context());
    // The options go into the shared record itself, not a copy, so a centre made afterwards starts
    // from them too, apart from the fields TakeParam sets.
    shared.SetObjValue(kUserIOOptions);
    shared.SetValue2(kUserIOShape);
    Param = shared;
  }
  TSingleLinkAction::AfterConstruction();
}

TUserIO::~TUserIO() {
  // Released here, while a dynamic cast of this object to TUserIO, as in ConnectorOf, still
  // succeeds; within the base destructors it would give null.
  FEx.reset();
  FLink.reset();
  FMaker.reset();
}

void TUserIO::CreateMode(TSysMode) {
  FMaker = std::make_unique<TActMake>(this);
}

// An owner that is missing or is no TUserObjDe counts as not being edited.
bool TUserIO::IsBeingEdited() const {
  auto *part = dynamic_cast<TUserObjDe *>(FOwner);
  return part && part->Editing();
}

void TUserIO::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  TSingleLinkAction::DrawObj(aCanvas, aPolygon);
  // A name of 13 or more UTF-16 units gives way to the kind's caption.
  const QString text = Name.size() <= 12 ? Name : ObjInfo().Caption;
  const TRect r = BoundsRect();
  // Centres the text but never starts left of the bounds: with Left 0 and Right 40, a width of 30
  // starts at 5, while a width of 60 would give -10 and is held at 0.
  const int x = std::max(r.Left, r.Left + (r.Right - aCanvas.TextWidth(text) - r.Left) / 2);
  const int y = RoundReal(BCenter().ry) - 7;
  const TBrushStyle style = aCanvas.Brush().Style();
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.TextOut(x, y, text);
  aCanvas.Brush().SetStyle(style);
}

void TUserIO::ReName(int64_t aId) {
  // The base may assign a new name; the one held before is put back unless it was empty.
  const QString name = Name;
  TSingleLinkAction::ReName(aId);
  if (!name.isEmpty()) Name = name;
}

// ---- TUserInput ----

TObjInfo TUserInput::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("オリジナル");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAction, otAuthor, otConductor};
  info.ActType = {};
  info.Caption = QStringLiteral("入 力");
  info.Hint = QStringLiteral("伝送路と同じ");
  return info;
}

void TUserInput::CreateMode(TSysMode aMode) {
  TUserIO::CreateMode(aMode);
  FLink = std::make_unique<TInputLink>(this, &MakeLinkDrawer<TInputLinkDraw>);
}

// The exact opposite of the output's answer: an edited part's input steps aside when aObj is
// given, and in the other cases the input offers itself.
TCommonObj *TUserInput::LinkObjFrom(TCommonObj *aObj, int, int) {
  if (IsBeingEdited() && aObj) return nullptr;
  return this;
}

// ---- TUserOutput ----

TObjInfo TUserOutput::GetObjInfo() {
  // Built on the input's info, so a change to the class name, form types or hint there carries
  // over to the output.
  TObjInfo info = TUserInput::GetObjInfo();
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("出 力");
  return info;
}

void TUserOutput::CreateMode(TSysMode aMode) {
  TUserIO::CreateMode(aMode);
  FLink = std::make_unique<TOutputLink>(this, &MakeLinkDrawer<TOutputLinkDraw>);
}

TCommonObj *TUserOutput::LinkObjFrom(TCommonObj *aObj, int, int) {
  return IsBeingEdited() && aObj ? this : nullptr;
}

void TUserOutput::UpdateLink(TCommonObj *aCompo) {
  if (GetLinkedId() > 0 && aCompo) TSingleLinkAction::UpdateLink(aCompo);
}

// ---- Links ----

namespace {
TUserIO *ConnectorOf(TCommonObj *aSelf) {
  return dynamic_cast<TUserIO *>(aSelf);
}
} // namespace

// Does not ask the base: during editing, anything but null and the connector itself is accepted.
bool TInputLink::CanLink(TCommonObj *aObj) {
  TUserIO *self = ConnectorOf(FSelf);
  return self && self->IsBeingEdited() && aObj && aObj != FSelf;
}

TRect TInputLink::DrawLinkLine(TCanvas &aCanvas, const TRect &aClipRect) {
  TUserIO *self = ConnectorOf(FSelf);
  if (!self || self->IsBeingEdited()) return TConductLink::DrawLinkLine(aCanvas, aClipRect);
  // On the page the part draws the lines of its outputs in place of the
  // input's inner ones.
  if (TCustomUserObj *part = self->Owner())
    if (TLink *link = part->GetLink()) return link->DrawLinkLine(aCanvas, aClipRect);
  // Without an owning part or a link on it, nothing is drawn and the clip rectangle goes back
  // unchanged.
  return aClipRect;
}

bool TOutputLink::CanLink(TCommonObj *aObj) {
  TUserIO *self = ConnectorOf(FSelf);
  if (!self || self->IsBeingEdited()) return false;
  if (!TConductLink::CanLink(aObj) || IsOutput(aObj)) return false;
  // Asks the target's kind, not its own record, which may hold other action types.
  const TActType acts = aObj->ObjInfo().ActType;
  return !acts.Contains(awTrace) && !acts.Contains(awTray);
}

bool TOutputLink::DoLink(TCommonObj *aObj) {
  const bool result = TConductLink::DoLink(aObj);
  TUserIO *self = ConnectorOf(FSelf);
  if (TCustomUserObj *part = self ? self->Owner() : nullptr) {
    // Looks at the whole part instead of this link's result, because another output may still be
    // linked and then atAction has to stay.
    if (HasLinkedOutput(part))
      part->Param.ActType.Include(atAction);
    else
      part->Param.ActType.Exclude(atAction);
  }
  return result;
}

// Ends the walk at once while the part is edited.
bool TOutputLinkDraw::HasNext() {
  auto *self = ConnectorOf(FObj);
  if (self && self->IsBeingEdited()) return false;
  return TDrawLinkIt::HasNext();
}

// ---- TUserCenter ----

TObjInfo TUserCenter::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("オリジナル");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAuthor};
  info.ActType = {atShow, atDrag};
  // The centre's caption is the output's.
  info.Caption = QStringLiteral("出 力");
  info.Hint = QStringLiteral("回転中心");
  return info;
}

// Right and bottom are exclusive, hence the 11: a centre at (50, 50) covers pixels 40 to 60 both
// ways, the box of the outer circle in DrawObj.
TRect TUserCenter::HitRect(TRealPoint aPoint) {
  const TPoint p = RealPointToPoint(aPoint);
  return TRect{p.X - 10, p.Y - 10, p.X + 11, p.Y + 11};
}

TUserCenter::TUserCenter() : TUserCenter(TObjParam()) {
  FSharedStart = true;
}

TUserCenter::TUserCenter(const TObjParam &aParam) : TDrawObj(aParam) {
  FPolygon = {TRealPoint{0, 0}};
  FRCenter = {0, 0};
  TakeParam(aParam);
  FVisible = true;
}

// Replaces the whole record, then forces the three values a centre needs whatever the source held.
void TUserCenter::TakeParam(const TObjParam &aParam) {
  Param = aParam;
  Param.Grabs = 1;
  Param.Layer = 10;
  Param.Priority = 100;
}

TUserCenter::~TUserCenter() {
  FLink.reset();
}

void TUserCenter::AfterConstruction() {
  if (FSharedStart) TakeParam(UserIODefaultParam(MakingContext().Context()));
  TDrawObj::AfterConstruction();
  // Has to follow TakeParam, which overwrites ObjName along with the rest of the record.
  Param.ObjName = QString::fromUtf16(kKindName);
  if (TGrabInfo *grabs = GetGrabInfo(); grabs && grabs->Count() > 0) {
    grabs->SetGrabForm(0, TGrabType::gfOwn);
    grabs->SetVisible(0, false);
  }
}

void TUserCenter::CreateMode(TSysMode aMode) {
  TDrawObj::CreateMode(aMode);
  // Set after the base has run, so these are the maker and link that stay.
  FMaker = std::make_unique<TCenterMake>(this);
  FLink = std::make_unique<TNullLink>();
}

void TUserCenter::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  TDrawObj::DrawDragImage(aCanvas, aRect);
  if (!aRect.empty()) aCanvas.Rectangle(HitRect(aRect[0]));
}

void TUserCenter::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.empty()) return;
  const TPoint p = RealPointToPoint(aPolygon[0]);
  TPen &pen = aCanvas.Pen();
  pen.SetStyle(psSolid);
  pen.SetWidth(1);
  pen.SetColor(kColor);
  const TBrushStyle style = aCanvas.Brush().Style();
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.Ellipse(p.X - 2, p.Y - 2, p.X + 3, p.Y + 3);
  aCanvas.Ellipse(p.X - 10, p.Y - 10, p.X + 11, p.Y + 11);
  aCanvas.Brush().SetStyle(style);
}

void TUserCenter::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  TDrawObj::Move(aOffset, aVList, aRelative);
  if (FMaker) {
    // SetCenter copies the moved point into the centres and bounds, so it comes before Update.
    // There is no maker until CreateMode has run.
    FMaker->SetCenter();
    FMaker->Update();
  }
}

TCommonObj *TUserCenter::Search(TRealPoint aPos, TSearch) {
  if (FPolygon.empty()) return nullptr;
  const TRect r = HitRect(FPolygon[0]);
  const TPoint p = RealPointToPoint(aPos);
  // Half-open like the rectangle: for a centre at x 50, 60 hits and 61 misses. The search kind
  // plays no part.
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom ? this : nullptr;
}

// Shifts just the dragged grab; a number out of range returns the rectangle as it came.
TGrabRect TUserCenter::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect result = pDragRect;
  if (pNo >= 0 && size_t(pNo) < result.size())
    result[size_t(pNo)] = AddRealPoint(result[size_t(pNo)], PointToRealPoint(pOffset));
  return result;
}

// Worked out from the point itself, so it does not depend on SetCenter having refreshed
// FBoundsRect.
TRect TUserCenter::GetBoundsRect() const {
  return FPolygon.empty() ? FBoundsRect : HitRect(FPolygon[0]);
}

// ---- TCenterMake ----

void TCenterMake::ReMake(const TGrabRect &aGrab) {
  // Comes before the base receives the new grabs, while the object still stands at its old place.
  Invalidate(false);
  TDrawMake::ReMake(aGrab);
}

// The single polygon point serves as both middle and rotation centre, and the bounds are the hit
// box around it; an empty polygon leaves the old values.
void TCenterMake::SetCenter() {
  auto *centre = dynamic_cast<TDrawObj *>(FSelf);
  if (!centre || centre->Polygon().empty()) return;
  const TRealPoint p = centre->Polygon()[0];
  centre->SetBCenter(p);
  centre->SetRCenter(p);
  centre->SetBoundsRect(TUserCenter::HitRect(p));
}

} // namespace lumora
