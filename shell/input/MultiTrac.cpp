/*
 * Holds the grip sets of several objects at once and moves the objects together, drawing rubber
 * outlines until the drag is closed. Add builds a grip set for each member of a composite; FOwned
 * owns the sets, FShowList and FActList sort them by atShow, and FList is the selection of them
 * that drawing, hit tests and moves use. DragDraw shifts only copies of the grip points, kept in
 * FSaveRect, and CloseDrag hands those to the objects' makers. FSaveRect matches FList by index,
 * so Add and AltMode take it anew. The free functions measure and paint outlines, and TRubberBand
 * is a plain stretched rectangle.
 */
#include "shell/input/MultiTrac.h"

#include "core/model/BaseWindow.h"
#include <cstdlib>

#include <algorithm>

#include "core/model/CommonObj.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "platform/graphics/Canvas.h"
#include "shell/input/Grips.h"
#include "shell/input/MouseHandler.h"

namespace lumora {

namespace {

// The outline of an object that draws no drag image of its own.
void DrawPointsOutline(TCanvas &aCanvas, const TGrabRect &aPoints) {
  std::vector<TPoint> points;
  points.reserve(aPoints.size());
  for (const TRealPoint &p : aPoints)
    points.push_back(RealPointToPoint(p));
  // A single point makes no polygon, so it gets a small box: (10, 20) gives corners (7, 17) and
  // (14, 24). The callers turn away empty lists, so points[0] exists.
  if (points.size() >= 2)
    aCanvas.Polygon(points);
  else
    aCanvas.Rectangle(points[0].X - 3, points[0].Y - 3, points[0].X + 4, points[0].Y + 4);
}

// Draws the rubber outline; answers whether it was the object's own image.
// An object's image is drawn first on a canvas that keeps nothing
// (aMeasure), where the canvas tells whether it drew anything at all.
bool DrawRubber(TCanvas &aCanvas, TCommonObj *aObj, const TGrabRect &aPoints, bool aMeasure) {
  // Copies are kept because both the rubber pen and the object's own drawing may change the
  // canvas; they are put back at the end.
  const TPen pen = aCanvas.Pen();
  const TBrush brush = aCanvas.Brush();
  SetRubberBandPen(aCanvas);
  aCanvas.Brush().SetStyle(bsClear);
  bool own = false;
  if (aObj) {
    if (aMeasure) {
      // An unchanged area means that the object drew nothing. This holds because MeasureRubber
      // resets the area first; otherwise drawing inside an older area would go unnoticed.
      const QRect before = aCanvas.DrawnArea();
      aObj->DrawDragImage(aCanvas, aPoints);
      own = aCanvas.DrawnArea() != before;
    } else {
      // Without measuring, the caller has already decided: it passes the object only if it has an
      // image of its own, and null otherwise.
      own = true;
      aObj->DrawDragImage(aCanvas, aPoints);
    }
  }
  if (!own) DrawPointsOutline(aCanvas, aPoints);
  aCanvas.Pen() = pen;
  aCanvas.Brush() = brush;
  return own;
}

// What the outline draws, and whether it is the object's own image.
QRect MeasureRubber(TCommonObj *aObj, const TGrabRect &aPoints, bool &aOwn) {
  // Drawing off a one-pixel image still counts everything drawn. The image
  // and its canvas are kept: a drag measures at every mouse step.
  struct TAside {
    // The image is declared before the canvas that points to it, so it is built first and
    // destroyed last.
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    TCanvas Canvas{&Image};
  };
  thread_local TAside aside;
  aside.Canvas.ResetDrawnArea();
  aOwn = DrawRubber(aside.Canvas, aObj, aPoints, true);
  return aside.Canvas.DrawnArea();
}

} // namespace

TRect RubberArea(TCommonObj *aObj, const TGrabRect &aPoints, bool *aOwn) {
  // Set at once, so the early return for an empty list leaves a defined answer.
  if (aOwn) *aOwn = false;
  if (aPoints.empty()) return TRect();
  bool own = false;
  const QRect drawn = MeasureRubber(aObj, aPoints, own);
  if (aOwn) *aOwn = own;
  // QRect's right and bottom name the last pixel inside, so the 2 added below is one to step past
  // it and one to spare: columns 10 to 19 give 9 to 21.
  if (drawn.isEmpty()) return TRect();
  // A pixel to spare for the pen's round ends.
  return TRect{drawn.left() - 1, drawn.top() - 1, drawn.right() + 2, drawn.bottom() + 2};
}

void PaintRubberOutline(TCanvas &aCanvas, TCommonObj *aObj, const TGrabRect &aPoints) {
  if (aPoints.empty()) return;
  bool own = false;
  // The object is drawn aside once only to learn whether it has an image. A caller that already
  // knows can pass the answer to the other overload and save this pass.
  if (aObj) MeasureRubber(aObj, aPoints, own);
  PaintRubberOutline(aCanvas, aObj, aPoints, own);
}

void TRubberBand::Start(int X, int Y) {
  // Both corners start at the press and Stretch moves only the second, so Right can be less than
  // Left. Users of FRect have to normalize it or take absolute differences.
  FRect = TRect{X, Y, X, Y};
  FDelayCount = -2;
}

bool TRubberBand::Shown(bool aMoving) const {
  return aMoving && !IsPoint();
}

bool TRubberBand::Selects() const {
  // Both sides must span at least 2 pixels: from 10 to 11 is too little, from 10 to 12 is enough,
  // and a long flat band does not select.
  return std::abs(FRect.Right - FRect.Left) > 1 && std::abs(FRect.Bottom - FRect.Top) > 1;
}

void TRubberBand::Invalidate(TBaseWindow *aWindow, bool aMoving) const {
  if (aWindow && Shown(aMoving))
    aWindow->InvalidateOverlay(InflateRect(NormalizeRect(FRect), 1, 1));
}

void TRubberBand::Stretch(TBaseWindow *aWindow, bool aMoving, int X, int Y) {
  // The first call marks the old band for repainting and must come before the corner moves; the
  // second marks the new one.
  Invalidate(aWindow, aMoving);
  FRect.Right = X;
  FRect.Bottom = Y;
  Invalidate(aWindow, aMoving);
}

void TRubberBand::Paint(TCanvas &aCanvas, bool aMoving) const {
  if (!Shown(aMoving)) return;
  TPen &pen = aCanvas.Pen();
  // The pen and brush are set in full at each paint and not restored afterwards.
  pen.SetStyle(FStyle);
  pen.SetWidth(1);
  pen.SetColor(clBlack);
  pen.SetMode(pmCopy);
  aCanvas.Brush().SetStyle(bsClear);
  const TRect band = NormalizeRect(FRect);
  aCanvas.Rectangle(band.Left, band.Top, band.Right, band.Bottom);
}

void PaintRubberOutline(TCanvas &aCanvas, TCommonObj *aObj, const TGrabRect &aPoints, bool aOwn) {
  if (aPoints.empty()) return;
  DrawRubber(aCanvas, aOwn ? aObj : nullptr, aPoints, false);
}

// ---- TMultiTrac ----

TMultiTrac::TMultiTrac(TBaseWindow *aBaseControl) : FBaseControl(aBaseControl) {}

TMultiTrac::~TMultiTrac() = default;

TGripGrabs *TMultiTrac::Own(std::unique_ptr<TGripGrabs> aGrabs) {
  // The grip set itself stays in place when the vector grows, so the raw pointers in the other
  // lists hold until ClearList.
  FOwned.push_back(std::move(aGrabs));
  return FOwned.back().get();
}

void TMultiTrac::Clear() {
  // Only the tracked selection is emptied. The grip sets and the two sorted lists remain, so
  // AltMode can fill FList again.
  FList.clear();
  MultiRect = TRect();
  DelayCount = -1;
}

void TMultiTrac::ClearList() {
  // The tracked entries are among the grip sets freed here.
  FList.clear();
  FShowList.clear();
  FActList.clear();
  FOwned.clear();
}

int TMultiTrac::Add(TCustomCompo *aList) {
  Clear();
  ClearList();
  // AddObj gets no handler here, so the author tracker gives each entry the index -1 and keeps the
  // order of the pool.
  if (aList && aList->Pool())
    for (TCommonObj *member : *aList->Pool())
      if (member) AddObj(member, nullptr);
  FSelectMode = 0;
  FList = FShowList;
  FList.insert(FList.end(), FActList.begin(), FActList.end());
  return Count();
}

// A negative mode steps 0, 1, 2 and back to 0; a mode above 2 counts as 0. Mode 1 tracks the shown
// objects, 2 the others, 0 both with the shown ones first. MultiRect is not recomputed here.
void TMultiTrac::AltMode(int aMode) {
  if (aMode < 0)
    FSelectMode = (FSelectMode + 1) % 3;
  else
    FSelectMode = aMode > 2 ? 0 : aMode;
  switch (FSelectMode) {
  case 1:
    FList = FShowList;
    break;
  case 2:
    FList = FActList;
    break;
  default:
    FList = FShowList;
    FList.insert(FList.end(), FActList.begin(), FActList.end());
    break;
  }
}

void TMultiTrac::Copy(const TMultiTrac &aSource) {
  // Only the pointers are copied, not the ownership, so the source must keep its grip sets as long
  // as this copy uses them. The sorted lists and the mode are not taken over.
  FList = aSource.FList;
  FBaseControl = aSource.FBaseControl;
  MultiRect = aSource.MultiRect;
  DelayCount = aSource.DelayCount;
}

// The answer is the position in the sorted list that held the set, not in FList: with two shown
// objects in mode 0, the first of the others gives 0, not 2. It is -1 when the searched list lacks
// it.
int TMultiTrac::Remove(TGripGrabs *aGrabs) {
  auto take = [aGrabs](std::vector<TGripGrabs *> &aList) {
    const auto at = std::find(aList.begin(), aList.end(), aGrabs);
    if (at == aList.end()) return -1;
    const int index = int(at - aList.begin());
    aList.erase(at);
    return index;
  };
  int index = -1;
  if (FSelectMode == 0) {
    index = take(FShowList);
    if (index < 0) index = take(FActList);
  } else {
    index = take(FSelectMode == 1 ? FShowList : FActList);
  }
  // The tracked entries hold it no longer either; it is freed with the
  // tracker.
  std::erase(FList, aGrabs);
  return index;
}

int TMultiTrac::ObjIndex(TCommonObj *aObj) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i]->OwnObj() == aObj) return int(i);
  return -1;
}

TCommonObj *TMultiTrac::GetObjs(int n) const {
  TGripGrabs *grabs = Items(n);
  return grabs ? grabs->OwnObj() : nullptr;
}

std::vector<TCommonObj *> TMultiTrac::Objects() const {
  // Grip sets without an object are left out, so positions in the result need not match those of
  // Items.
  std::vector<TCommonObj *> objs;
  for (int i = 0; i < Count(); ++i)
    if (TCommonObj *obj = GetObjs(i)) objs.push_back(obj);
  return objs;
}

TGripGrabs *TMultiTrac::Items(int n) const {
  return n >= 0 && size_t(n) < FList.size() ? FList[size_t(n)] : nullptr;
}

TGripGrabs *TMultiTrac::GetGrabs(TCommonObj *aObj) const {
  const int i = ObjIndex(aObj);
  return i < 0 ? nullptr : FList[size_t(i)];
}

void TMultiTrac::Draw() {
  for (TGripGrabs *grabs : FList)
    grabs->Show();
}

void TMultiTrac::Paint(TCanvas &aCanvas) const {
  for (TGripGrabs *grabs : FList)
    if (grabs->Visible()) grabs->Paint(aCanvas);
}

bool TMultiTrac::PtInObj(int X, int Y) const {
  const TRealPoint at{double(X), double(Y)};
  for (TGripGrabs *grabs : FList)
    if (TCommonObj *obj = grabs->OwnObj(); obj && obj->Search(at, k_allObj)) return true;
  return false;
}

void TMultiTrac::Refresh() {
  MultiRect =
      FList.empty() || !FList.front()->OwnObj() ? TRect() : FList.front()->OwnObj()->BoundsRect();
  for (TGripGrabs *grabs : FList) {
    // Each set is refreshed before its ClipRect is read, so the union follows the objects' present
    // places.
    grabs->Refresh();
    MultiRect = UnionRect(MultiRect, grabs->ClipRect());
  }
}

void TMultiTrac::Invalidate() const {
  if (FBaseControl && !MultiRect.IsEmpty())
    FBaseControl->InvalidateOverlay(InflateRect(MultiRect, 1, 1));
}

// ---- TAuthorMultiTrac ----

void TAuthorMultiTrac::AddObj(TCommonObj *aObj, TMouseEventHandler *aHandler) {
  if (!aObj) return;
  TGrabRect points;
  if (IRepresent *represent = Supports<IRepresent>(aObj)) {
    // The count comes from Param.Grabs, with a negative one taken as 0, and the object fills in
    // that many points.
    points.resize(size_t(std::max(aObj->Param.Grabs, 0)));
    represent->PolygonToGrab(points);
  } else {
    const TGrabRect &polygon = aObj->Polygon();
    // At least one point is asked for and no more than the polygon has: 8 grips on 4 points give
    // 4, and 0 grips give 1.
    const size_t n = std::min(size_t(std::max(aObj->Param.Grabs, 1)), polygon.size());
    points.assign(polygon.begin(), polygon.begin() + ptrdiff_t(n));
  }
  // The centre stands in when there are no points, so CreateGrab gets at least one.
  if (points.empty()) points.push_back(aObj->BCenter());
  auto made = std::make_unique<TAuthorGrabs>(FBaseControl, smAuthor);
  made->CreateGrab(aObj, points, true);
  auto *root = dynamic_cast<TCustomCompo *>(aHandler ? aHandler->Root() : nullptr);
  made->FIdx = root ? root->IndexOf(aObj) : -1;
  MultiRect = UnionRect(MultiRect, made->ClipRect());
  auto *grabs = static_cast<TAuthorGrabs *>(Own(std::move(made)));

  if (!aObj->ObjInfo().ActType.Contains(atShow)) {
    FActList.push_back(grabs);
    return;
  }
  // The shown objects stay in paint order, back to front.
  auto idx = [](TGripGrabs *g) { return static_cast<TAuthorGrabs *>(g)->FIdx; };
  // With no place in the page known, or nothing to compare with, the entry simply goes last.
  if (FShowList.empty() || grabs->FIdx < 0) {
    FShowList.push_back(grabs);
    return;
  }
  // Entries made by Add carry -1, so they get their real index the first time an object arrives
  // with a handler.
  if (idx(FShowList.back()) < 0 && root) {
    for (TGripGrabs *g : FShowList)
      static_cast<TAuthorGrabs *>(g)->FIdx = root->IndexOf(g->OwnObj());
  }
  if (idx(FShowList.back()) < grabs->FIdx) {
    FShowList.push_back(grabs);
    return;
  }
  // The new set goes before the first one whose index is not lower: 5 among 1, 4, 7 lands before
  // 7.
  const auto at = std::find_if(FShowList.begin(), FShowList.end(),
                               [&](TGripGrabs *g) { return idx(g) >= grabs->FIdx; });
  FShowList.insert(at, grabs);
}

void TAuthorMultiTrac::TakeGripPoints() {
  FSaveRect.clear();
  for (TGripGrabs *grabs : FList)
    FSaveRect.push_back(grabs->GrabBounds());
}

int TAuthorMultiTrac::Add(TCustomCompo *aList) {
  const int n = TMultiTrac::Add(aList);
  TakeGripPoints();
  FOutlined = false;
  return n;
}

void TAuthorMultiTrac::AltMode(int aMode) {
  // The old outlines are marked for repainting before the list changes, since FOutlineArea belongs
  // to the old selection.
  if (FOutlined && FBaseControl) FBaseControl->InvalidateOverlay(FOutlineArea);
  TMultiTrac::AltMode(aMode);
  TakeGripPoints();
  FOutlined = false;
}

void TAuthorMultiTrac::Copy(const TMultiTrac &aSource) {
  TMultiTrac::Copy(aSource);
  if (const auto *author = dynamic_cast<const TAuthorMultiTrac *>(&aSource))
    FSaveRect = author->FSaveRect;
}

void TAuthorMultiTrac::Move(TRealPoint aOffset) {
  FSaveRect.resize(FList.size());
  for (size_t i = 0; i < FList.size(); ++i) {
    // Each move starts from the grips' own points, which stay put during the drag, so aOffset
    // counts from the start: 5 and then 8 ends at 8, not 13.
    FSaveRect[i] = FList[i]->GrabBounds();
    for (TRealPoint &p : FSaveRect[i])
      p = {p.rx + aOffset.rx, p.ry + aOffset.ry};
  }
}

TRect TAuthorMultiTrac::OutlineArea() const {
  TRect area;
  for (size_t i = 0; i < FSaveRect.size(); ++i)
    area =
        UnionRect(area, RubberArea(i < FList.size() ? FList[i]->OwnObj() : nullptr, FSaveRect[i]));
  return area;
}

void TAuthorMultiTrac::DragDraw(int aX, int aY) {
  // The outlines lie over the cached page: only where they were and where
  // they go is painted again.
  const TRect before = FOutlined ? FOutlineArea : TRect();
  Move({double(aX), double(aY)});
  FOutlined = true;
  // Measured after Move, because it reads the shifted points, and kept so that the next step can
  // clear these outlines.
  FOutlineArea = OutlineArea();
  if (!FBaseControl) return;
  if (!before.IsEmpty()) FBaseControl->InvalidateOverlay(before);
  FBaseControl->InvalidateOverlay(FOutlineArea);
}

void TAuthorMultiTrac::Paint(TCanvas &aCanvas) const {
  TMultiTrac::Paint(aCanvas);
  if (!FOutlined) return;
  for (size_t i = 0; i < FSaveRect.size(); ++i)
    PaintRubberOutline(aCanvas, i < FList.size() ? FList[i]->OwnObj() : nullptr, FSaveRect[i]);
}

void TAuthorMultiTrac::CloseDrag() {
  if (FOutlined && FBaseControl) FBaseControl->InvalidateOverlay(FOutlineArea);
  FOutlined = false;
  MultiRect = FList.empty() ? TRect() : FList.front()->ClipRect();
  for (size_t i = 0; i < FList.size() && i < FSaveRect.size(); ++i) {
    TCommonObj *obj = FList[i]->OwnObj();
    if (!obj) continue;
    const bool visible = obj->Visible();
    // The object is hidden while its maker rebuilds it from the moved points, then gets its former
    // visibility back, so a hidden object stays hidden. Without a maker it keeps its shape and
    // place.
    obj->SetVisible(false);
    if (obj->Maker()) obj->Maker()->ReMake(FSaveRect[i]);
    obj->SetVisible(visible);
    // The grips follow only after the object has changed, and MultiRect then takes in their new
    // places.
    FList[i]->Refresh();
    MultiRect = UnionRect(MultiRect, FList[i]->ClipRect());
  }
}

} // namespace lumora
