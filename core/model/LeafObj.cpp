/*
 * Gives leaf objects their shared behaviour: moving, scaling, hit testing and copying work on the
 * points of FPolygon, while partners are reached through a link that may be absent. The drawable
 * leaf adds painting through FMaker and a grab record that can live inside the object itself. Its
 * set-up has two stages, the parameters in the constructor and then the grab record and mode in
 * AfterConstruction. Operations that depend on the concrete shape end in AbstractCall, so a
 * subclass must override those that its objects can reach.
 */
#include "core/model/LeafObj.h"

#include <climits>
#include <cmath>
#include <new>

#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/DrawingsPutOff.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/AbstractError.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

namespace lumora {

// ---- TLeafObj ----

void TLeafObj::Move(TRealPoint aOffset) {
  Move(aOffset, nullptr, true);
}

void TLeafObj::Move(TRealPoint aOffset, TShiftState) {
  Move(aOffset, nullptr, true);
}

void TLeafObj::Move(TRealPoint aOffset, TObjList *, bool aRelative) {
  if (FPolygon.empty()) return;
  // In the absolute case the whole shape shifts by the distance from its first point to aOffset:
  // with the first point at (10, 20) and aOffset (15, 15), every point moves by (5, -5). This
  // reads FPolygon[0], hence the early return for an empty polygon.
  const TRealPoint d = aRelative ? aOffset : SubRealPoint(aOffset, FPolygon[0]);
  for (TRealPoint &p : FPolygon)
    p = AddRealPoint(p, d);
}

void TLeafObj::Scaling(double aRate, TRealPoint aOrg) {
  // NaN compares false with every number, so it needs its own test beside the lower limit. There
  // is no upper limit, and a negative rate mirrors through aOrg: rate -1 about (10, 10) takes (13,
  // 11) to (7, 9).
  if (std::isnan(aRate) || aRate < -100) aRate = -100;
  for (TRealPoint &p : FPolygon)
    p = {aOrg.rx + aRate * (p.rx - aOrg.rx), aOrg.ry + aRate * (p.ry - aOrg.ry)};
}

TCommonObj *TLeafObj::Search(TRealPoint aPos, TSearch aKind) {
  return PtinSelf(aPos, aKind) ? this : nullptr;
}

bool TLeafObj::TakeBackImage(TPoint aPoint, TCanvas &aCanvas, TCommonObj *aObj, double aZoom) {
  // The result tells whether the object lies under aObj, not whether anything was drawn: at zoom 1
  // an object without a graphic still answers true.
  if (!IsUnder(aObj)) return false;
  if (aZoom != 1)
    ZoomDraw(aCanvas, aZoom, -aPoint.X, -aPoint.Y);
  else if (TGraphic *graphic = Graphic())
    aCanvas.Draw(-aPoint.X, -aPoint.Y, *graphic);
  return true;
}

// aCompo must not be null, which UpdateLink ensures by passing the object itself instead. The
// composite test comes first, so that a composite is searched by its own GetObjs and not just
// through its pool.
TCommonObj *FindLinkTarget(TCommonObj *aCompo, int64_t aId) {
  if (auto *compo = dynamic_cast<TCustomCompo *>(aCompo)) return compo->GetObjs(aId);
  return aCompo->Pool() ? aCompo->Pool()->GetObjs(aId) : nullptr;
}

void TLeafObj::UpdateLink(TCommonObj *aCompo) {
  const int64_t id = GetLinkedId();
  // UpdateLinkId writes 0 for no partner, so an id of 0 or below means there is nothing to look
  // up. An id that is not found leaves the present link as it is.
  if (id <= 0) return;
  TCommonObj *found = FindLinkTarget(aCompo ? aCompo : this, id);
  if (found) SetLinkedObj(found);
}

void TLeafObj::UpdateLinkId() {
  TCommonObj *linked = GetLinkedObj();
  SetLinkedId(linked ? linked->Id() : 0);
}

void TLeafObj::Update() {
  AbstractCall("TLeafObj::Update");
}

// ---- TActionObj ----

void TActionObj::DrawObj(TCanvas &aCanvas) {
  DrawObj(aCanvas, FPolygon);
}

TCommonObj *TActionObj::Search(TRealPoint aPos, TSearch aKind) {
  // Refused before the polygon is tested, so in smExec a click goes past the object wherever it
  // lies.
  if (MakingContext().SysMode == smExec) return nullptr;
  return TLeafObj::Search(aPos, aKind);
}

// ---- TRepreLeaf ----

TRepreLeaf::TRepreLeaf(const TObjParam &aParam) {
  FRCenter = {0, 0};
  Param = aParam;
}

TRepreLeaf::~TRepreLeaf() {
  // A record in the object's own storage ends before that storage does.
  if (static_cast<void *>(FGrabInfo.get()) == FOwnGrabs) FGrabInfo.reset();
}

TGrabInfoPtr TRepreLeaf::NewGrabInfo() {
  // While the present record occupies FOwnGrabs, a further one comes from the base class, since
  // building it here would overwrite a live object. The deleter made with false ends the record in
  // place without freeing memory.
  if (static_cast<void *>(FGrabInfo.get()) == FOwnGrabs) return TCommonObj::NewGrabInfo();
  return TGrabInfoPtr(new (FOwnGrabs) TGrabInfo_(this), TGrabInfoDeleter(false));
}

void TRepreLeaf::AfterConstruction() {
  TLeafObj::AfterConstruction();
  // These steps wait until the constructors have finished, because virtual calls made from a base
  // constructor would not reach the overrides of the concrete class.
  InitGrabInfo();
  CreateMode(MakingContext().SysMode);
}

void TRepreLeaf::LoadOption(TMetaStream &) {}
// A class that overrides only LoadOption reads both forms with it; one whose old form differs
// overrides this as well.
void TRepreLeaf::LoadOption_Old(TMetaStream &aStream) {
  LoadOption(aStream);
}

void TRepreLeaf::DrawObj(TCanvas &aCanvas) {
  DrawObj(aCanvas, FPolygon);
  DrawCenterCross(aCanvas);
}

void TRepreLeaf::Paint(TCanvas &aCanvas) {
  if (!FMaker) return;
  // Drawings that were put off are settled first, in the context the maker belongs to, so that the
  // maker does not paint while its drawing is still owed.
  if (DrawingOwed(*FMaker)) SettleOwedDrawings(FMaker->MakeInfo()->Context());
  FMaker->Paint(aCanvas);
}

void TRepreLeaf::DrawCenterCross(TCanvas &) {
  AbstractCall("TRepreLeaf::DrawCenterCross");
}
TRealPoint TRepreLeaf::AdsorbPoint() {
  return {double(INT_MAX), double(INT_MAX)};
}

void TRepreLeaf::AdsorbFrom(TRealPoint aPoint, IRepresent *aObj) {
  TCommonObj::AdsorbFrom(aPoint, aObj);
}

void TRepreLeaf::UnAdsorbFrom(int aKind, TRealPoint aPoint, IRepresent *aObj) {
  TCommonObj::UnAdsorbFrom(aKind, aPoint, aObj);
}

int TRepreLeaf::OppositeGrab(int) {
  AbstractCall("TRepreLeaf::OppositeGrab");
}
int TRepreLeaf::OutlinePoints(std::span<TRealPoint>) {
  AbstractCall("TRepreLeaf::OutlinePoints");
}
TCursor TRepreLeaf::Cursor(int, int) {
  return 0;
}
int TRepreLeaf::CreateAnchorGrab() {
  AbstractCall("TRepreLeaf::CreateAnchorGrab");
}
double TRepreLeaf::GetObjAngle() {
  AbstractCall("TRepreLeaf::GetObjAngle");
}
void TRepreLeaf::SetObjAngle(double) {
  AbstractCall("TRepreLeaf::SetObjAngle");
}

void TRepreLeaf::SetPolygon(std::span<const TRealPoint> aObjRect) {
  FPolygon.assign(aObjRect.begin(), aObjRect.end());
}

void TRepreLeaf::ZMDrawObj(TCanvas &, std::span<const TRealPoint>, double) {
  AbstractCall("TRepreLeaf::ZMDrawObj");
}

void TRepreLeaf::ZoomPolygon(long double) {
  AbstractCall("TRepreLeaf::ZoomPolygon");
}

bool TRepreLeaf::PtInObj(TPoint pPoint) {
  // The margin makes thin shapes easier to hit: bounds of (10, 10, 20, 20) are tested as (5, 5,
  // 25, 25).
  const TRect r = RealPointsBounds(FPolygon);
  const TRect grown{r.Left - 5, r.Top - 5, r.Right + 5, r.Bottom + 5};
  return grown.Contains(pPoint);
}

bool TRepreLeaf::CheckForm(int, std::span<const TRealPoint>, TPoint &) {
  AbstractCall("TRepreLeaf::CheckForm");
}

TGrabRect TRepreLeaf::FormatGrab(int, TPoint, const TGrabRect &, int) {
  AbstractCall("TRepreLeaf::FormatGrab");
}

void TRepreLeaf::GrabToPolygon(std::span<const TRealPoint>) {
  AbstractCall("TRepreLeaf::GrabToPolygon");
}

void TRepreLeaf::PolygonToGrab(std::span<TRealPoint>) {
  AbstractCall("TRepreLeaf::PolygonToGrab");
}

int TRepreLeaf::GetPolygon(std::span<TRealPoint> pObjRect) {
  // Nothing is written when the room is too small, so no caller gets part of a polygon. An empty
  // polygon answers 0 too.
  if (pObjRect.size() < FPolygon.size()) return 0;
  std::copy(FPolygon.begin(), FPolygon.end(), pObjRect.begin());
  return int(FPolygon.size());
}

int TRepreLeaf::AnchorGrab(int) {
  AbstractCall("TRepreLeaf::AnchorGrab");
}
int TRepreLeaf::ActiveGrab(int) {
  AbstractCall("TRepreLeaf::ActiveGrab");
}
bool TRepreLeaf::TakeColor(TPoint, TColor, bool &) {
  AbstractCall("TRepreLeaf::TakeColor");
}

bool TRepreLeaf::IsCreateEnd(TMouseButton, int, std::span<TRealPoint>, TPoint) {
  AbstractCall("TRepreLeaf::IsCreateEnd");
}

int TRepreLeaf::MinGrabs() {
  AbstractCall("TRepreLeaf::MinGrabs");
}

void TRepreLeaf::Rotate(double aAngle, std::span<TRealPoint> aPoints) {
  // An empty span selects the object's own polygon; otherwise only the caller's points turn and
  // the object stays as it is. Both turn about FRCenter.
  if (aPoints.empty())
    RotateRealPoints(FPolygon, FRCenter, aAngle);
  else
    RotateRealPoints(aPoints, FRCenter, aAngle);
}

double TRepreLeaf::RotateAngle(int, TRealPoint, TGrabRect &) {
  AbstractCall("TRepreLeaf::RotateAngle");
}

TRealPoint TRepreLeaf::RotateCenter(int, TRealPoint) {
  AbstractCall("TRepreLeaf::RotateCenter");
}

void TRepreLeaf::ClearDraw_(TCanvas *aCanvas, TPoint aOffset, double aZoom) {
  TCommonObj::ClearDraw_(aCanvas, aOffset, aZoom);
}

void TRepreLeaf::ReverseObj() {
  AbstractCall("TRepreLeaf::ReverseObj");
}
void TRepreLeaf::TurnUpside() {
  AbstractCall("TRepreLeaf::TurnUpside");
}

} // namespace lumora
