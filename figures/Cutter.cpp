/*
 * Implements scissors that cut figures on a page in two. The five polygon points are the left
 * ring, right ring, pivot, blade start and blade tip; the segment from start to tip is the cutting
 * line. When the grips of the working scissors are painted, DrawGrab collects the figures the
 * blade would divide, snapping the blade to grabs on the way, and lights the ring that would act.
 * A click runs TCutterExe::Exec, which tests each collected figure again, inserts two TCutedObj
 * pieces for it and removes the original. The blade then returns to its home position.
 */
#include "figures/Cutter.h"

#include <algorithm>
#include <cmath>

#include "core/book/Iterators.h"
#include "core/drawable/ExecServices.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/KindNames.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysInfo.h"
#include "figures/FigureClasses.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"
#include "shell/input/Drag.h"
#include "shell/input/Grips.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PageSurface.h"

namespace lumora {

namespace {

// Colours keep red in the low byte and blue in the high one, so 0x0000FF is red and 0xFF0000 blue.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kGrey = 0x808080;
constexpr TColor kSteel = 0xD5E3E0;
// The most outline points a figure is asked for.
constexpr int kMaxOutline = 1 << 20;

bool NearOne(long double aZoom) {
  return std::fabs(aZoom - 1.0L) <= 0.0005L;
}

TRect PointsBox(std::span<const TPoint> aPoints) {
  if (aPoints.empty()) return {};
  // Each point counts as one pixel, so right and bottom lie one past the outermost point: (3,4)
  // and (10,2) give {3, 2, 11, 5}.
  TRect r{aPoints[0].X, aPoints[0].Y, aPoints[0].X + 1, aPoints[0].Y + 1};
  for (const TPoint &p : aPoints)
    r = UnionRect(r, TRect{p.X, p.Y, p.X + 1, p.Y + 1});
  return r;
}

// The drag of the page handler shown in the context the scissors were made
// in; null without one.
TDrag *HandlerDrag(const TCommonObj &aCutter) {
  TMouseEventHandler *handler = PageHandlerOf(aCutter);
  return handler ? handler->Drag() : nullptr;
}

// The page shown in the context the scissors were made in.
TCustomCompo *ShownPage(const TCommonObj &aCutter) {
  // The cast gives null when the root is no page, and callers have to test for that.
  return dynamic_cast<TCustomCompo *>(ContextOf(aCutter).MakeInfo().Root());
}

// The outline of a figure: its grab points expanded by the figure into
// outline points (curves give their sampled outline).
std::vector<TRealPoint> OutlineOf(TCommonObj *aObj, IRepresent *aFigure) {
  const int n = aObj->Param.Grabs;
  if (n <= 0 || n > kMaxOutline) return {};
  std::vector<TRealPoint> points(static_cast<size_t>(n));
  aFigure->PolygonToGrab(points);
  int b = aFigure->OutlinePoints(points);
  if (b <= 0) return {};
  // A result above n is taken as the size needed: the buffer grows to it, at most to kMaxOutline,
  // with the grabs kept at its front, and the figure is asked again.
  if (b > n) {
    points.resize(size_t(std::min(b, kMaxOutline)));
    b = aFigure->OutlinePoints(points);
    if (b <= 0) return {};
  }
  points.resize(std::min(size_t(b), points.size()));
  return points;
}

// Whether aPoint is finite and not the sentinel of parallel lines.
bool UsableCutPoint(TRealPoint aPoint) {
  return std::isfinite(aPoint.rx) && std::isfinite(aPoint.ry) && aPoint != kParallelSentinel;
}

} // namespace

// ---- TCutedObj ----

TObjInfo TCutedObj::GetObjInfo() {
  return FigureInfo(-1, QString::fromUtf16(kKindName), QString(), QString(), QString(), 0);
}

TObjParam TCutedObj::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 3);
}

TCutedObj::TCutedObj(const TObjParam &aParam) : TkOctagonf(aParam) {
  // These override what aParam brought, so that name, grab count and the three-point polygon
  // agree.
  Param.ObjName = QString::fromUtf16(kKindName);
  Param.Grabs = 3;
  SetPolygon(std::vector<TRealPoint>{{0, -30}, {30, 30}, {-30, 30}});
}

std::unique_ptr<TCutedObj> TCutedObj::Construct(TCommonObj *aParent,
                                                std::span<const TRealPoint> aGrabs) {
  // aGrabs is a closed ring whose last point repeats the first, so four entries are the least that
  // make a triangle.
  if (!aParent || aGrabs.size() < 4) return nullptr;
  std::unique_ptr<TCutedObj> piece = NewObject<TCutedObj>();
  piece->ReName(0);
  piece->Param = aParent->Param;
  piece->Param.ObjName = QString::fromUtf16(kKindName);
  if (auto *drawable = dynamic_cast<TDrawObj *>(aParent)) {
    piece->EventParam = drawable->EventParam;
    piece->EventParam.Click = -1;
  }
  const int n = int(aGrabs.size()) - 1;
  piece->Param.Grabs = n;
  piece->GrabToPolygon(aGrabs.first(size_t(n)));
  // The existing grab record belongs to the default three grabs; it is built anew now that
  // Param.Grabs holds n.
  piece->FGrabInfo.reset();
  piece->InitGrabInfo();
  if (auto *figure = Supports<IRepresent>(aParent)) {
    TGrabInfo *grabs = figure->GetGrabInfo();
    // Carried from one grab to the next: when the piece has more grabs than the parent, the extra
    // ones take the visibility of the parent's last grab.
    bool shown = true;
    for (int i = 0; i < n; ++i) {
      if (grabs && i < grabs->Count()) shown = grabs->GetGrabMode(i).Contains(gmShow);
      piece->FGrabInfo->SetVisible(i, shown);
    }
  }
  piece->Param.ActType = aParent->Param.ActType;
  if (piece->Maker()) {
    piece->Maker()->SetCenter();
    piece->Maker()->Update();
  }
  return piece;
}

int TCutedObj::OppositeGrab(int pGrab) {
  const int n = int(FPolygon.size());
  if (pGrab < 0 || pGrab >= n) return -1;
  int far = -1;
  // Starting below zero lets a one-point polygon answer with the grab itself. On equal distances
  // the lower number wins, as the comparison is strict.
  double best = -1;
  for (int i = 0; i < n; ++i) {
    const double d = RealDistance(FPolygon[size_t(pGrab)], FPolygon[size_t(i)]);
    if (d > best) {
      best = d;
      far = i;
    }
  }
  return far;
}

// ---- TCutterObj ----

TObjInfo TCutterObj::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1510;
  info.ClassName = QStringLiteral("教具");
  info.Name = kinds::Cutter.toString();
  info.Caption = QStringLiteral("はさみ");
  info.FilePath = QStringLiteral("SCISSORS.BMP");
  info.FormType = {otAuthor, otComplex};
  info.ActType = {atShow, atDrag, atSize, awCustom};
  return info;
}

TObjParam TCutterObj::DefaultParam() {
  TObjParam param;
  param.ObjName = kinds::Cutter.toString();
  param.Layer = 14;
  param.Priority = 50;
  param.ActType = {atShow, atDrag, atSize, awCustom};
  param.Width = 2;
  param.Grabs = kPoints;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFFFFFF;
  param.Coating = true;
  return param;
}

TCutterObj::TCutterObj(const TObjParam &aParam) : TRepreContnr(aParam) {
  Param.Grabs = kPoints;
  // The pivot is the origin, with the rings above it and the blade running straight down from 23
  // to 46. Param.Grabs is forced to match, whatever aParam says.
  FPolygon = {{-11, -23}, {11, -23}, {0, 0}, {0, 23}, {0, 46}};
  FVisible = true;
}

void TCutterObj::AfterConstruction() {
  TRepreContnr::AfterConstruction();
  InitOwnGrips();
}

void TCutterObj::InitOwnGrips() {
  Param.Grabs = kPoints;
  // The record is rebuilt when its count is off, since the loop below sets the grabs by number.
  // This runs after construction and again after a load, which may bring another count.
  if (!FGrabInfo || FGrabInfo->Count() != kPoints) {
    FGrabInfo.reset();
    InitGrabInfo();
  }
  for (int i = 0; i < kPoints; ++i) {
    FGrabInfo->SetGrabForm(i, TGrabType::gfOwn);
    FGrabInfo->SetVisible(i, true);
  }
}

void TCutterObj::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TCutterMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TCutterExe>(this);
}

void TCutterObj::ReadPayload(TMetaStream &aStream) {
  TRepreContnr::ReadPayload(aStream);
  if (FPolygon.size() < size_t(kPoints))
    throw EReadError(QStringLiteral("Scissors of %1 points").arg(FPolygon.size()));
  FPolygon.resize(size_t(kPoints));
  InitOwnGrips();
}

TRealPoint TCutterObj::P(int i) const {
  // An index out of range gives the origin and no error, so a caller that must tell the two apart
  // has to check the size itself.
  return i >= 0 && size_t(i) < FPolygon.size() ? FPolygon[size_t(i)] : TRealPoint{};
}

TRect TCutterObj::GrabSquare(TRealPoint aPoint, double aSize) {
  const int left = RoundReal(aPoint.rx - aSize / 2);
  const int top = RoundReal(aPoint.ry - aSize / 2);
  // The size is rounded on its own and not taken from two rounded edges, so the square keeps its
  // width wherever the point lies. A size of 20 around (10.3, 10) gives {0, 0, 20, 20}.
  const int size = RoundReal(aSize);
  return {left, top, left + size, top + size};
}

std::array<TPoint, 3> TCutterObj::BladeHead(const TRealLine &aBlade) const {
  const TRealLine longer = ExtendRealLine(aBlade, 0, 18);
  const TLine rounded{RoundReal(longer.rxa), RoundReal(longer.rya), RoundReal(longer.rxb),
                      RoundReal(longer.ryb)};
  return ArrowHeadPoints(rounded, 32, 21);
}

TRect TCutterObj::DrawBladeHead(TCanvas &aCanvas, const TRealLine &aBlade) {
  const std::array<TPoint, 3> head = BladeHead(aBlade);
  aCanvas.Polygon(head);
  return PointsBox(head);
}

namespace {

void DrawPivotAt(TCanvas &aCanvas, TRealPoint aPivot, double aSize, TColor aCentre) {
  // The pivot is an upright oval. With size 22 at (0,0) the square is {-11, -12, 11, 10}, the
  // outer oval {-9, -13, 9, 11} and the centre {-4, -6, 4, 4}.
  const TRect square = TCutterObj::GrabSquare({aPivot.rx, aPivot.ry - 1}, aSize);
  const TRect outer{square.Left + 2, square.Top - 1, square.Right - 2, square.Bottom + 1};
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetColor(0x000000);
  aCanvas.Pen().SetWidth(2);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(kSteel);
  aCanvas.Ellipse(outer);
  aCanvas.Brush().SetColor(aCentre);
  aCanvas.Ellipse(outer.Left + 5, outer.Top + 7, outer.Right - 5, outer.Bottom - 7);
}

} // namespace

void TCutterObj::DrawPivot(TCanvas &aCanvas, TColor aCentre) {
  DrawPivotAt(aCanvas, P(2), GripSize(), aCentre);
}

void TCutterObj::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < size_t(kPoints)) return;
  auto at = [&](int i) { return RealPointToPoint(aRect[size_t(i)]); };
  const std::array<TPoint, 2> left{at(0), at(2)};
  const std::array<TPoint, 2> right{at(1), at(2)};
  const std::array<TPoint, 3> blade{at(2), at(3), at(4)};
  aCanvas.Polyline(left);
  aCanvas.Polyline(right);
  aCanvas.Polyline(blade);
}

void TCutterObj::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < size_t(kPoints)) return;
  const double size = GripSize();
  auto at = [&](int i) { return aPolygon[size_t(i)]; };
  SetPenBrush(aCanvas, Param);
  const TPoint start = RealPointToPoint(at(3));
  const TPoint tip = RealPointToPoint(at(4));
  // The blade line goes down first, with the object's own pen, so that the filled circle at point
  // 3 covers its beginning.
  aCanvas.MoveTo(start.X, start.Y);
  aCanvas.LineTo(tip.X, tip.Y);
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetColor(kRed);
  aCanvas.Ellipse(GrabSquare(at(0), size));
  aCanvas.Pen().SetColor(kBlue);
  aCanvas.Ellipse(GrabSquare(at(1), size));
  // The black pen this leaves behind also draws the circle at the blade start.
  DrawPivotAt(aCanvas, at(2), size, kGrey);
  aCanvas.Pen().SetWidth(2);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(kSteel);
  aCanvas.Ellipse(GrabSquare(at(3), size));
  aCanvas.Pen().SetColor(0x000000);
  aCanvas.Pen().SetWidth(1);
  DrawBladeHead(aCanvas, RealLine(at(3), at(4)));
}

void TCutterObj::Move(TRealPoint aOffset, TObjList *, bool aRelative) {
  if (FPolygon.empty()) return;
  // An absolute move becomes the offset that brings point 0, the left ring, to aOffset; the other
  // points follow by the same amount.
  const TRealPoint d = aRelative ? aOffset : SubRealPoint(aOffset, FPolygon[0]);
  for (TRealPoint &p : FPolygon)
    p = AddRealPoint(p, d);
  if (FMaker) {
    FMaker->SetCenter();
    FMaker->Update();
  }
}

void TCutterObj::Paint(TCanvas &aCanvas) {
  if (FMaker) FMaker->Paint(aCanvas);
}

TCommonObj *TCutterObj::Search(TRealPoint aPos, TSearch aKind) {
  if (SkipSearch(aKind) || FPolygon.size() < size_t(kPoints)) return nullptr;
  const TPoint at = RealPointToPoint(aPos);
  for (int i = 0; i < kPoints; ++i)
    if (GrabSquare(P(i), GripSize()).Contains(at)) return this;
  // Besides the grips, the stretch from pivot to blade start can be hit. The blade between points
  // 3 and 4 does not count outside its two grips.
  return PtNearRealLine(RealLine(P(2), P(3)), aPos, 5) ? this : nullptr;
}

int TCutterObj::AnchorGrab(int pGrab) {
  switch (pGrab) {
  case 0:
    return 1;
  case 1:
    return 0;
  case 2:
  case 3:
    return 4;
  case 4:
    return 3;
  default:
    return 2;
  }
}

bool TCutterObj::CheckForm(int pNo, std::span<const TRealPoint>, TPoint &) {
  // The rings and the pivot cannot be reshaped by themselves, which would distort the handle; they
  // follow grab 3 in FormatGrab.
  return pNo == 3 || pNo == 4;
}

TGrabRect TCutterObj::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) {
  TGrabRect r = TRepreContnr::FormatGrab(pNo, pOffset, pDragRect, pWidth);
  // Dragging the blade start carries rings and pivot along by the same offset, so the handle keeps
  // its shape.
  if (pNo == 3 && r.size() >= size_t(kPoints))
    for (size_t i = 0; i < 3; ++i)
      r[i] = AddRealPoint(r[i], PointToRealPoint(pOffset));
  return r;
}

bool TCutterObj::PtInGrab(int aNo, int X, int Y) {
  if (aNo != 3 && aNo != 4) return false;
  return GrabSquare(P(aNo), GripSize()).Contains({X, Y});
}

void TCutterObj::DrawGrab(TCanvas &aCanvas, int aNo) {
  if (aNo >= 0 && aNo <= 2) DrawPivot(aCanvas, kYellow);
}

TRect TCutterObj::GetGrabRect(int) {
  return GrabSquare({0, 0}, GripSize());
}

void TCutterObj::ZoomCutter(long double aZoom) {
  if (FPolygon.size() < size_t(kPoints)) return;
  // Pivot and tip are scaled as positions, while rings and blade start shift with the pivot, so
  // the handle keeps its size. At zoom 2 with the pivot at (100,100), a ring at (89,77) goes to
  // (189,177) and a tip at (100,146) to (200,292).
  const TRealPoint pivot{double(FPolygon[2].rx * aZoom), double(FPolygon[2].ry * aZoom)};
  const TRealPoint d = SubRealPoint(pivot, FPolygon[2]);
  for (size_t i : {0, 1, 3})
    FPolygon[i] = AddRealPoint(FPolygon[i], d);
  FPolygon[2] = pivot;
  FPolygon[4] = {double(FPolygon[4].rx * aZoom), double(FPolygon[4].ry * aZoom)};
  if (FMaker) FMaker->Refresh();
}

// ---- TCutterObjEx ----

TObjInfo TCutterObjEx::GetObjInfo() {
  // Built on the base answer, so both forms of the scissors share index and kind name; FormType
  // tells them apart.
  TObjInfo info = TCutterObj::GetObjInfo();
  info.FormType = {otExec, otComplex};
  info.FilePath.clear();
  return info;
}

TCutterObjEx::TCutterObjEx(const TObjParam &aParam) : TCutterObj(aParam) {
  // The vector from blade start to tip, (0,23) for the default shape. LoadOption and ZoomPolygon
  // take it anew, but dragging one end does not, so HomePosition can restore the earlier length
  // and direction.
  FHome = SubRealPoint(P(4), P(3));
}

void TCutterObjEx::LoadOption(TMetaStream &aStream) {
  TCutterObj::LoadOption(aStream);
  FHome = SubRealPoint(P(4), P(3));
}

void TCutterObjEx::Move(TRealPoint aOffset, TObjList *, bool aRelative) {
  if (FPolygon.size() < size_t(kPoints)) return;
  const TRealPoint d = aRelative ? aOffset : SubRealPoint(aOffset, FPolygon[0]);
  // FActiveGrab comes from the last PtInGrab call and decides what moves: 4 the tip alone, 3 the
  // handle with the blade start, otherwise the whole scissors.
  if (FActiveGrab == 4) {
    FPolygon[4] = AddRealPoint(FPolygon[4], d);
  } else {
    for (size_t i = 0; i < 4; ++i)
      FPolygon[i] = AddRealPoint(FPolygon[i], d);
    if (FActiveGrab != 3) FPolygon[4] = AddRealPoint(FPolygon[4], d);
  }
  if (FMaker) {
    FMaker->SetCenter();
    FMaker->Update();
  }
}

void TCutterObjEx::ReMake() {
  if (!FMaker) return;
  FMaker->SetCenter();
  FMaker->Update();
}

TCommonObj *TCutterObjEx::Search(TRealPoint aPos, TSearch) {
  // The search kind is ignored, and unlike in the base class the stretch below the pivot does not
  // count: the point has to lie in a grip square.
  const TPoint at = RealPointToPoint(aPos);
  for (int i = 0; i < kPoints && size_t(i) < FPolygon.size(); ++i)
    if (GrabSquare(P(i), GripSize()).Contains(at)) return this;
  return nullptr;
}

void TCutterObjEx::ZoomPolygon(long double aRate) {
  for (TRealPoint &p : FPolygon)
    p = {double(p.rx * aRate), double(p.ry * aRate)};
  FHome = SubRealPoint(P(4), P(3));
}

double TCutterObjEx::GripSize() const {
  return kGrip * ZoomOf(*this);
}

std::array<TPoint, 3> TCutterObjEx::BladeHead(const TRealLine &aBlade) const {
  const double z = ZoomOf(*this);
  // Close to zoom 1 the unscaled head is used. Otherwise the lengths 18 and 32 scale, to 27 and 48
  // at zoom 1.5, while the last argument stays 21.
  if (NearOne(z)) return TCutterObj::BladeHead(aBlade);
  const TRealLine longer = ExtendRealLine(aBlade, 0, double(18 * z));
  const TLine rounded{RoundReal(longer.rxa), RoundReal(longer.rya), RoundReal(longer.rxb),
                      RoundReal(longer.ryb)};
  return ArrowHeadPoints(rounded, int32_t(std::nearbyint(double(32 * z))), 21);
}

bool TCutterObjEx::PtInGrab(int aNo, int X, int Y) {
  // This query changes state: it records the grab for Move and, on a hit, switches Param.ActType
  // between drag and action. The pivot returns false like the rings, but leaves dragging on with
  // FActiveGrab at -1, so the whole scissors move.
  FActiveGrab = aNo == 3 || aNo == 4 ? aNo : -1;
  if (aNo < 0 || aNo >= kPoints || !GrabSquare(P(aNo), GripSize()).Contains({X, Y})) return false;
  if (aNo <= 1) {
    // A ring is a handle to click, not to drag.
    Param.ActType.Exclude(atDrag);
    Param.ActType.Include(atAction);
    return false;
  }
  Param.ActType.Include(atDrag);
  Param.ActType.Exclude(atAction);
  return aNo >= 3;
}

void TCutterObjEx::DrawGrab(TCanvas &aCanvas, int aNo) {
  // The cases build on one another and expect the grabs in rising order: 0 clears FEnable, 2 sets
  // it from the figures found, and 4 picks the ring by it.
  switch (aNo) {
  case 0:
    FEnable = false;
    break;
  case 2:
    // Painting the pivot can move the blade, because IsTarget snaps it to a figure before testing
    // for a crossing.
    FEnable = CollectTargets();
    DrawPivot(aCanvas, kYellow);
    break;
  case 4: {
    // The ring whose click would act: the right one cuts, the left one
    // only sends the blade home.
    aCanvas.Pen().SetStyle(psClear);
    aCanvas.Brush().SetStyle(bsSolid);
    aCanvas.Brush().SetColor(FEnable ? kBlue : kRed);
    aCanvas.Ellipse(GrabSquare(P(FEnable ? 1 : 0), GripSize()));
    break;
  }
  default:
    break;
  }
}

void TCutterObjEx::AdsorbGrab(TCommonObj *aTarget) {
  auto *figure = Supports<IRepresent>(aTarget);
  if (!figure || FPolygon.size() < size_t(kPoints)) return;
  const int n = aTarget->Param.Grabs;
  if (n <= 0 || n > kMaxOutline) return;
  std::vector<TRealPoint> grabs(static_cast<size_t>(n));
  figure->PolygonToGrab(grabs);
  const double size = GripSize();
  const std::vector<TRealPoint> before = FPolygon;
  const TRect start = GrabSquare(P(3), size);
  // The first grab inside the square wins, even if a later one is nearer. Points 0 to 3 move
  // together, so the handle keeps its shape and the tip stays where it is.
  for (const TRealPoint &g : grabs) {
    if (!UsableCutPoint(g) || !start.Contains(RealPointToPoint(g))) continue;
    const TRealPoint d = SubRealPoint(g, P(3));
    if (d != TRealPoint{0, 0})
      for (size_t i = 0; i < 4; ++i)
        FPolygon[i] = AddRealPoint(FPolygon[i], d);
    break;
  }
  // The tip snaps on its own, whether or not the start found a grab.
  const TRect tip = GrabSquare(P(4), size);
  for (const TRealPoint &g : grabs) {
    if (!UsableCutPoint(g) || !tip.Contains(RealPointToPoint(g))) continue;
    FPolygon[4] = g;
    break;
  }
  // A blade that snapped is drawn again where it was and where it is.
  const bool snapped = FPolygon != before;
  if (snapped && FMaker) FMaker->Invalidate(false);
  ReMake();
  if (snapped && FMaker) FMaker->Invalidate(false);
}

bool TCutterObjEx::交差判定(TCommonObj *aTarget) {
  // The cut line keeps the paths of the last figure that passed, and a failed test leaves them in
  // place. Pieces may therefore be built only right after a successful test of the same figure.
  FCutLine.Set切断線(P(3), P(4));
  return FCutLine.交差判定(aTarget);
}

bool TCutterObjEx::IsAnimObj(TCommonObj *aTarget) {
  return IsInAnimator(aTarget, nullptr);
}

bool TCutterObjEx::CollectTargets() {
  auto *exe = dynamic_cast<TCutterExe *>(Ex());
  if (!exe) return false;
  // Emptied at each call, so that figures found for an earlier blade position do not stay in the
  // list.
  exe->ClearList();
  TCustomCompo *page = ShownPage(*this);
  if (!page) return false;
  TCutIterator walk(page, this);
  while (walk.HasNext())
    if (TCommonObj *obj = walk.GetObject()) exe->AddObj(obj);
  return exe->Count() > 0;
}

bool TCutterObjEx::GoHomePosition(TPoint aPos) {
  if (!GrabSquare(P(0), GripSize()).Contains(aPos)) return false;
  HomePosition(FHome);
  return true;
}

void TCutterObjEx::HomePosition(TRealPoint aHome) {
  // Where the blade reaches now is drawn again without it: the grips below
  // re-make the scissors at home before the maker's own refresh.
  if (FMaker) FMaker->Invalidate(false);
  Param.ActType.Include(atDrag);
  Param.ActType.Exclude(atAction);
  // The tip is placed from where the blade start is now, so the scissors stay where they were put
  // down and just the tip moves.
  if (FPolygon.size() >= size_t(kPoints)) FPolygon[4] = AddRealPoint(FPolygon[3], aHome);
  // Cleared before the grips are refreshed, because painting them may set it again through
  // CollectTargets; clearing it later would discard that answer.
  FEnable = false;
  // The grips show the blade's new tip, and their rings whether a click
  // would cut now.
  TMouseEventHandler *handler = PageHandlerOf(*this);
  TDrag *drag = handler ? handler->Drag() : nullptr;
  TGripGrabs *grips = handler ? handler->GripGrabs() : nullptr;
  if (drag && drag->Obj() == this) {
    drag->RefreshGrabs();
  } else if (grips && grips->OwnObj() == this && grips->Visible()) {
    grips->Invalidate(true);
    grips->Refresh();
    grips->Invalidate(true);
  }
  if (FMaker) FMaker->Refresh();
}

// ---- TCutterObjEx::TCutter ----

void TCutterObjEx::TCutter::Set切断線(TRealPoint aPos1, TRealPoint aPos2) {
  F切断線 = RealLine(aPos1, aPos2);
}

bool TCutterObjEx::TCutter::交差判定(TCommonObj *aTarget) {
  auto *figure = Supports<IRepresent>(aTarget);
  if (!figure) return false;
  const std::vector<TRealPoint> outline = OutlineOf(aTarget, figure);
  const int n = int(outline.size());
  if (n == 0) return false;
  for (const TRealPoint &p : outline)
    if (!UsableCutPoint(p)) return false;
  std::vector<TRealPoint> ring = outline;
  // Repeating the first point lets edge i run from ring[i] to ring[i + 1] for the last edge too.
  ring.push_back(outline.front());
  // Crossings closer than this are one (a curve's outline is dense).
  double s = std::nearbyint(n / 5.0);
  if (s < 2) s = 1;

  // A crossing: a vertex on the blade (its ring index) or the blade across
  // an edge (inserted before ring index Index).
  struct TCross {
    TRealPoint At;
    bool Vertex = false;
    int Index = -1;
  };
  TCross a, b;
  int count = 0;
  // Keeps the first two crossings that lie at least s apart. A further one away from both just
  // raises the count, which makes the test for exactly two refuse the figure.
  auto take = [&](TRealPoint aAt, bool aVertex, int aIndex) {
    if (count == 0) {
      a = {aAt, aVertex, aIndex};
      count = 1;
    } else if (RealDistance(aAt, a.At) >= s) {
      if (count == 1) {
        b = {aAt, aVertex, aIndex};
        count = 2;
      } else if (RealDistance(aAt, b.At) >= s) {
        ++count;
      }
    }
  };
  for (int i = 0; i < n; ++i) {
    const TRealPoint from = ring[size_t(i)];
    const TRealPoint to = ring[size_t(i) + 1];
    double ratio = 0;
    int vertex = -1;
    // Vertices are tested before edges, because both edges meeting at a vertex would otherwise
    // report a crossing there, and a point would be inserted where the ring already has one.
    if (PtOnRealLineRatio(F切断線, from, ratio))
      vertex = i;
    else if (PtOnRealLineRatio(F切断線, to, ratio))
      vertex = i + 1;
    if (vertex >= 0) {
      // The same vertex seen from its other edge is no new crossing.
      if (count > 0 && a.Vertex && a.Index == vertex) continue;
      if (count > 1 && b.Vertex && b.Index == vertex) continue;
      // Vertex 0 comes back as index n at the end of the last edge; its distance of 0 to the
      // crossing already taken makes take drop it.
      take(ring[size_t(vertex)], true, vertex);
    } else if (RealLinesIntersect(RealLine(from, to), F切断線)) {
      const TRealPoint cross = RealLineCrossPoint(RealLine(from, to), F切断線);
      if (!UsableCutPoint(cross)) continue;
      take(cross, false, i + 1);
    }
  }
  // A blade that ends inside the figure gives one crossing, and one across a notch can give four;
  // neither leaves exactly two pieces.
  if (count != 2) return false;
  // The middle of the chord must lie inside, or the crossings span a hollow of the outline and not
  // its body.
  if (!PtInRealPolygon(outline, MidRealPoint(a.At, b.At))) return false;
  if (a.Vertex && b.Vertex) {
    // Modulo n maps the repeated first point back to 0. Neighbouring vertices, n - 1 and 0 among
    // them, mean that the blade runs along an edge and divides nothing.
    const int ia = a.Index % n;
    const int ib = b.Index % n;
    const int lo = std::min(ia, ib), hi = std::max(ia, ib);
    if (hi - lo <= 1 || (lo == 0 && hi == n - 1)) return false;
  }
  if (!(RealDistance(a.At, b.At) > 1.4)) return false;

  // The crossings on edges go into the ring, B first so that A's place
  // stays right.
  int idB = b.Index;
  if (!b.Vertex) ring.insert(ring.begin() + b.Index, b.At);
  int idA = a.Index;
  if (!a.Vertex) {
    ring.insert(ring.begin() + a.Index, a.At);
    if (a.Index <= idB) ++idB;
  }
  // The repeated first point goes again, since SetPath_B wraps round the end of the ring itself.
  ring.pop_back();
  // Turns away a vertex at index n, whose place has just been removed, and keeps A before B, as
  // both path builders need.
  if (idA >= int(ring.size()) || idB >= int(ring.size()) || idA >= idB) return false;
  FLine = RealLine(a.At, b.At);
  FIdA = idA;
  FIdB = idB;
  SetPath_A(ring);
  SetPath_B(ring);
  return true;
}

void TCutterObjEx::TCutter::SetPath_A(const std::vector<TRealPoint> &aPosList) {
  // Runs from A forward to B, hence the + 1, and closes with A: in the square above A, 1, 2, B, A.
  FPath_A.assign(aPosList.begin() + FIdA, aPosList.begin() + FIdB + 1);
  FPath_A.push_back(aPosList[size_t(FIdA)]);
}

void TCutterObjEx::TCutter::SetPath_B(const std::vector<TRealPoint> &aPosList) {
  // Goes from A straight to B, on to the end of the ring and from its beginning up to A: in the
  // same square A, B, 3, 0, A. Both paths contain the chord, so the pieces meet along it.
  FPath_B.clear();
  FPath_B.push_back(aPosList[size_t(FIdA)]);
  FPath_B.push_back(aPosList[size_t(FIdB)]);
  FPath_B.insert(FPath_B.end(), aPosList.begin() + FIdB + 1, aPosList.end());
  FPath_B.insert(FPath_B.end(), aPosList.begin(), aPosList.begin() + FIdA);
  FPath_B.push_back(aPosList[size_t(FIdA)]);
}

std::unique_ptr<TCutedObj> TCutterObjEx::TCutter::Construct_A(TCommonObj *aTarget) const {
  return TCutedObj::Construct(aTarget, FPath_A);
}

std::unique_ptr<TCutedObj> TCutterObjEx::TCutter::Construct_B(TCommonObj *aTarget) const {
  return TCutedObj::Construct(aTarget, FPath_B);
}

// ---- TCutterMake ----

void TCutterMake::SetCenter() {
  auto *owner = dynamic_cast<TCutterObj *>(FSelf);
  if (!owner || owner->Polygon().size() < size_t(TCutterObj::kPoints)) return;
  // Grip size and blade head come from the same methods that DrawObj uses, so the bounds match
  // what is painted.
  const double size = owner->GripSize();
  TRect r = TCutterObj::GrabSquare(owner->P(0), size);
  for (int i = 1; i <= 3; ++i)
    r = UnionRect(r, TCutterObj::GrabSquare(owner->P(i), size));
  r = UnionRect(r, PointsBox(owner->BladeHead(RealLine(owner->P(3), owner->P(4)))));
  owner->SetBoundsRect(InflateRect(r, int(owner->Param.Width)));
}

void TCutterMake::Refresh() {
  // The old bounds are marked before SetCenter replaces them; otherwise the scissors would remain
  // visible at their former place.
  Invalidate(false);
  SetCenter();
  Update();
  Invalidate(false);
}

// ---- TCutterExe ----

void TCutterExe::AddObj(TCommonObj *aObj) {
  // Ids are kept and not pointers, so an object that has left the page before the cut is skipped
  // by PeekObj and not touched.
  if (aObj) FList.push_back(aObj->Id());
}

TCommonObj *TCutterExe::PeekObj() {
  TCustomCompo *page = FSelf ? ShownPage(*FSelf) : nullptr;
  while (!FList.empty()) {
    const int64_t id = FList.front();
    // The entry is taken out, even when no object has its id any more, so the loop in Exec ends
    // once the list is used up.
    FList.erase(FList.begin());
    if (!page || !page->Pool()) continue;
    for (TCommonObj *obj : *page->Pool())
      if (obj && obj != page && obj->Id() == id) return obj;
  }
  return nullptr;
}

void TCutterExe::Separate(TCommonObj *aTarget) {
  auto *cutter = dynamic_cast<TCutterObjEx *>(FSelf);
  TCustomCompo *page = cutter ? ShownPage(*cutter) : nullptr;
  if (!cutter || !page || !page->Pool()) return;
  const int i = page->Pool()->IndexOf(aTarget);
  if (i < 0) return;
  // Hidden here but removed later by Exec, since the parameters and grab record of the target are
  // still read while the pieces are built.
  aTarget->SetVisible(false);
  std::unique_ptr<TCutedObj> madeA = cutter->CutLine().Construct_A(aTarget);
  std::unique_ptr<TCutedObj> madeB = cutter->CutLine().Construct_B(aTarget);
  // Both pieces go in at the same index, so the order becomes target, B, A. The page takes
  // ownership, and a and b merely refer to the inserted pieces.
  TCommonObj *a = madeA ? page->Insert(i + 1, std::move(madeA)) : nullptr;
  TCommonObj *b = madeB ? page->Insert(i + 1, std::move(madeB)) : nullptr;
  if (!aTarget->Param.ActType.Contains(atAdsorb)) return;
  if (const TSysInfo *system = SysInfoOf(*cutter))
    if (IAdsorbMap *snapper = system->Adsorb()) {
      if (a) snapper->AddObj(a);
      if (b) snapper->AddObj(b);
    }
  if (IExecUndo *undo = ExecUndo(ContextOf(*cutter))) {
    undo->Remove(aTarget, false);
    if (a) undo->NewObj(a, true);
    if (b) undo->NewObj(b, true);
  }
}

bool TCutterExe::Exec(TCircuit &aCircuit, TCommonObj *) {
  auto *cutter = dynamic_cast<TCutterObjEx *>(FSelf);
  if (!cutter) return false;
  // Without an object at the front of the circuit the click counts as (0,0).
  TPoint click{};
  if (aCircuit && !aCircuit->empty() && aCircuit->front())
    click = RealPointToPoint(aCircuit->front()->RCenter());
  // The left ring is tested before FEnable, so it sends the blade home even when there is nothing
  // to cut.
  if (cutter->GoHomePosition(click)) return false;
  if (!cutter->FEnable) return false;
  bool cut = false;
  bool seeThrough = false;
  while (TCommonObj *target = PeekObj()) {
    // Tested again although collecting has passed it: the cut line holds the paths of one figure
    // at a time, and the blade may have snapped to another figure since.
    if (!cutter->交差判定(target)) continue;
    // Read before the target is removed, and overwritten at each cut, so the last figure cut
    // decides.
    seeThrough = target->Param.Coating && target->Param.Transparency > 0;
    Separate(target);
    if (TDrag *drag = HandlerDrag(*cutter)) {
      drag->RemoveObj(target);
    } else if (TCustomCompo *page = ShownPage(*cutter)) {
      page->Extract(target);
    }
    cut = true;
  }
  cutter->HomePosition(cutter->FHome);
  // A see-through figure cut last was blended over the scissors: they are
  // drawn again on top.
  if (cut && seeThrough)
    if (TDrag *drag = HandlerDrag(*cutter)) {
      drag->Open(cutter);
      drag->Close(true);
    }
  return cut;
}

// ---- TCutIterator ----

TCutIterator::TCutIterator(TCustomCompo *aPage, TCutterObjEx *aCutter)
    : TLmIterator(HasNextClass<TCutHasNext>()), FCutter(aCutter) {
  // The walk starts in the body, after FCutter is set, because TCutHasNext fetches the cutter from
  // the iterator when it is constructed.
  Begin(aPage);
}

TCutHasNext::TCutHasNext(THasNext *aParent, TCustomCompo *aCompo) : TLmHasNext(aParent, aCompo) {
  // The outermost frame finds the cutter in the iterator, a nested one in the frame above it.
  if (auto *walk = dynamic_cast<TCutIterator *>(aParent))
    FCutter = walk->Cutter();
  else if (auto *frame = dynamic_cast<TCutHasNext *>(aParent))
    FCutter = frame->FCutter;
}

bool TCutHasNext::IsTarget(TCommonObj *aObj) {
  if (!FCutter || !aObj || aObj == FCutter) return false;
  const TObjInfo &info = aObj->ObjInfo();
  if (!info.ActType.Contains(atDrag) || !aObj->Visible()) return false;
  if (dynamic_cast<TCustomCompo *>(aObj) || info.ClassName != QStringLiteral("図形")) return false;
  if (aObj->LinkedObj()) return false;
  // Snapping comes before the crossing test so that the blade is judged where it will lie. It can
  // move even if the figure is then refused, and figures tested later meet the moved blade.
  FCutter->AdsorbGrab(aObj);
  if (!FCutter->交差判定(aObj)) return false;
  // LinkedObj above asks the figure for its own link; this walk looks for objects on the page that
  // are linked to the figure.
  TLinkIterator links(fCompo, aObj);
  if (links.HasNext()) return false;
  return !FCutter->IsAnimObj(aObj);
}

// ---- Registration ----

void RegisterCutter(TObjClassList &aList) {
  aList.Add<TCutedObj>();
  aList.Add<TCutterObj>();
  aList.Add<TCutterObjEx>();
}

} // namespace lumora
