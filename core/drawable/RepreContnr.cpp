/*
 * Gives page objects that hold other objects their shared drawing, moving and grab handling, along
 * with the makers that refresh their picture. FPolygon is the outline these steps meet in: Move
 * shifts it before the children, GrabToPolygon replaces it and PolygonToGrab reads it back, while
 * FormatGrab works on a copy of the grab points. TExContnr takes its bounds from its children
 * instead, and its maker paints the owner directly where TRepreMake records a picture.
 */
#include "core/drawable/RepreContnr.h"
#include "core/model/CoreContext.h"

#include <algorithm>
#include <array>

#include "core/model/CustomMaker.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Exception.h"

namespace lumora {

// ---- TRepreContnr ----

void TRepreContnr::DrawObj(TCanvas &aCanvas) {
  DrawObj(aCanvas, FPolygon);
}

void TRepreContnr::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double) {
  DrawObj(aCanvas, aPolygon);
}

void TRepreContnr::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 4) return;
  // Polyline does not close a shape by itself, so a fifth point repeats the first.
  std::array<TPoint, 5> points;
  for (size_t i = 0; i < 4; ++i)
    points[i] = RealPointToPoint(aRect[i]);
  points[4] = points[0];
  aCanvas.Polyline(points);
}

void TRepreContnr::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  if (!FPolygon.empty()) {
    // The shift is worked out before the loop because the loop changes FPolygon[0]. An absolute
    // move to (30, 15) with the first point at (10, 10) shifts every point by (20, 5).
    const TRealPoint d = aRelative ? aOffset : SubRealPoint(aOffset, FPolygon[0]);
    for (TRealPoint &p : FPolygon)
      p = AddRealPoint(p, d);
  }
  TRepreCompo::Move(aOffset, aVList, aRelative);
}

void TRepreContnr::ReMake() {
  // The children come first, so that a maker which records a picture draws them already re-made.
  TRepreCompo::ReMake();
  if (FMaker) FMaker->Update();
}

bool TRepreContnr::RemoveObj(TCommonObj *&) {
  return true;
}

// The pairs are symmetric: for 0 to 7, asking again with the answer gives the first grab back.
int TRepreContnr::AnchorGrab(int pGrab) {
  switch (pGrab) {
  case 0:
    return 2;
  case 2:
    return 0;
  case 1:
    return 3;
  case 3:
    return 1;
  case 4:
    return 5;
  case 5:
    return 4;
  case 6:
    return 7;
  case 7:
    return 6;
  default:
    return -1;
  }
}

TGrabRect TRepreContnr::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect r = pDragRect;
  // A number outside the rectangle leaves the copy unchanged; the other grabs never follow the
  // moved one.
  if (pNo >= 0 && size_t(pNo) < r.size())
    r[size_t(pNo)] = AddRealPoint(r[size_t(pNo)], PointToRealPoint(pOffset));
  return r;
}

void TRepreContnr::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  FPolygon.assign(aGrab.begin(), aGrab.end());
}

void TRepreContnr::PolygonToGrab(std::span<TRealPoint> aGrab) {
  // Copies up to the shorter length; grab entries beyond the polygon keep their old values.
  const size_t n = std::min(aGrab.size(), FPolygon.size());
  std::copy_n(FPolygon.begin(), n, aGrab.begin());
}

bool TRepreContnr::TakeColor(TPoint, TColor pColor, bool &pMore) {
  Param.FaceColor = pColor;
  pMore = true;
  return true;
}

bool TRepreContnr::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                               TPoint pNew) {
  if (pSequence >= 1) {
    const int b = ActiveGrab(pSequence);
    // With this class's ActiveGrab the grab is 2, so fewer than three points mean that creation
    // goes on.
    if (b < 0 || size_t(b) >= pRect.size()) return false;
    TPoint offset = SubPoint(RealPointToPoint(pRect[size_t(b)]), pNew);
    // CheckForm may change the offset it is given, but here that is a local copy and the change is
    // dropped.
    return CheckForm(b, pRect, offset);
  }
  return pButton == mbRight;
}

// ---- TExContnr ----

TExContnr::TExContnr(const TObjParam &aParam) : TRepreContnr(aParam) {}

TExContnr::~TExContnr() {
  // The maker was made with this object as its owner and reaches it through FSelf, so it goes
  // while the owner is still whole.
  FMaker.reset();
}

bool TExContnr::TakeGrabsWithChildren(std::span<const TRealPoint> aGrab) {
  if (aGrab.empty() || FPolygon.empty()) return false;
  // Must be taken before the outline is overwritten. A drag that leaves the first point in place
  // gives a zero shift, so the children stay put.
  const TRealPoint d = SubRealPoint(aGrab[0], FPolygon[0]);
  FPolygon.assign(aGrab.begin(), aGrab.end());
  for (TCommonObj *child : Children())
    child->Move(d, nullptr, true);
  return true;
}

std::unique_ptr<TAbObjectPool> TExContnr::NewPool() const {
  return std::make_unique<TOwnedObjPool>();
}

void TExContnr::CreateMode(TSysMode) {
  FMaker = std::make_unique<TExContnrMake>(this);
}

TRect TExContnr::GetBoundsRect() const {
  TRect r;
  for (TCommonObj *child : Children())
    r = UnionRect(r, child->BoundsRect());
  return r;
}

bool TExContnr::RemoveObj(TCommonObj *&) {
  throw Exception(QStringLiteral("不正削除"));
}

// ---- Makers ----

void TRepreMake::Update() {
  // DrawSelf writes to the metafile canvas, so it has to stand between opening and closing the
  // recording.
  BeginCanvas();
  DrawSelf(*FMetaCan);
  EndCanvas();
}

void TExContnrMake::Paint(TCanvas &aCanvas) {
  if (FSelf) FSelf->Paint(aCanvas);
}

void TExContnrMake::SetCenter() {
  auto *owner = dynamic_cast<TCustomCompo *>(FSelf);
  if (!owner) return;
  TRect r;
  // The owner is skipped if its own pool lists it; otherwise its old bounds would join the union
  // and could never shrink.
  if (TAbObjectPool *pool = owner->Pool())
    for (TCommonObj *child : *pool)
      if (child && child != owner) r = UnionRect(r, child->BoundsRect());
  owner->SetBoundsRect(r);
}

void TExContnrMake::Update() {
  EndCanvas();
}

// ---- Shared operations ----

void SetPenBrush(TCanvas &aCanvas, const TObjParam &aParam) {
  TPen &pen = aCanvas.Pen();
  // Without a line, the pen's colour and width stay as the last user left them.
  if (aParam.LineColor == clNone) {
    pen.SetStyle(psClear);
  } else {
    pen.SetStyle(psSolid);
    pen.SetColor(aParam.LineColor);
    pen.SetWidth(aParam.Width);
  }
  TBrush &brush = aCanvas.Brush();
  if (aParam.Coating) {
    brush.SetStyle(bsSolid);
    brush.SetColor(aParam.FaceColor);
  } else {
    brush.SetStyle(bsClear);
  }
}

bool IsInAnimator(TCommonObj *aObj, TCommonObj *aAnimator) {
  // A given animator decides alone; the page is searched only without one, and a null aObj then
  // has no context and answers false.
  if (aAnimator) return aAnimator->IndexOf(aObj) >= 0;
  TCoreContext *context = aObj ? aObj->Context() : nullptr;
  TCommonObj *root = context ? context->MakeInfo().Root() : nullptr;
  if (!root || !root->Pool()) return false;
  for (TCommonObj *obj : *root->Pool())
    if (obj && obj->ObjInfo().ActType.Contains(awAnimate) && obj->IndexOf(aObj) >= 0) return true;
  return false;
}

} // namespace lumora
