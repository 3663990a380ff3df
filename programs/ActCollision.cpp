/*
 * Detects which sprite targets overlap, snaps program blocks to one another and paints the paths
 * that targets take. AddGrabs turns each sprite into a collision item for its target, and
 * CollisionObj later tests a moving target's item against those in the map. Snapping goes through
 * the same map, but collision items refuse every snap query. A trace recorder collects points into
 * lines, starting a new line when the pen or zoom changes, and a carrier object on the page paints
 * them through its drawing hook. Items and recorders hold plain pointers to page objects, so those
 * objects must outlive their use here.
 */
#include "programs/ActCollision.h"

#include <algorithm>
#include <cmath>

#include "core/book/ActBlockList.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/LeafObj.h"
#include "core/model/MakeInfo.h"
#include "core/params/ActParam.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "figures/Ellipses.h"
#include "platform/graphics/Canvas.h"
#include "programs/ActSprite.h"
#include "programs/ProgramContext.h"

namespace lumora {

namespace {

// An absolute tolerance, used for page coordinates and for zoom factors alike.
constexpr double kSame = 0.00001;
// Beyond this the carrier's hook is not drawn in front of ordinary objects.
constexpr int kCarrierPriority = 49;

bool Same(double a, double b) {
  return std::fabs(a - b) <= kSame;
}

// Starting from the first point rather than from zero keeps the bounds right for outlines that lie
// wholly away from the origin. A flat outline gets zero width or height and therefore never
// collides.
QRectF RealBounds(const std::vector<TRealPoint> &aPoints) {
  if (aPoints.empty()) return {};
  double l = aPoints[0].rx, t = aPoints[0].ry, r = l, b = t;
  for (const TRealPoint &p : aPoints) {
    l = std::min(l, p.rx);
    t = std::min(t, p.ry);
    r = std::max(r, p.rx);
    b = std::max(b, p.ry);
  }
  return QRectF(QPointF(l, t), QPointF(r, b));
}

} // namespace

// ---- TActItemEx ----

TActItemEx::TActItemEx(IAdsorb *aGrabs, TRealPoint aPos, bool aOwnPos)
    : TAdsorbItemEx(aGrabs, aPos, aOwnPos) {}

std::unique_ptr<TActItemEx> TActItemEx::CreateItem(TCommonObj *aSelf) {
  IRepresent *rep = Supports<IRepresent>(aSelf);
  if (!rep) return nullptr;
  // The position (0, 0) is only a placeholder, since collisions are judged on the bounds that
  // Construct reads from the object.
  auto item = std::make_unique<TActItemEx>(rep, TRealPoint{0, 0}, false);
  item->Construct(aSelf, {});
  return item;
}

// The object is kept as a plain pointer and is not owned; it must stay alive as long as UpdateRect
// or IsCollision may run.
void TActItemEx::Construct(TCommonObj *aSelf, const TActVector &aVector) {
  FSelf = aSelf;
  ActVector = aVector;
  UpdateRect();
}

void TActItemEx::UpdateRect() {
  if (!FSelf) {
    FBoundsRect = {};
    FPath.clear();
    return;
  }
  FBoundsRect = RealBounds(FSelf->Polygon());
  FPath.clear();
  if (Supports<IRepresent>(FSelf) && !FSelf->Polygon().empty()) {
    FPath = FSelf->Polygon();
    // Repeating the first point closes the outline, so a rectangle of four points gives a path of
    // five.
    FPath.push_back(FPath.front());
  }
}

// Only this item's bounds are refreshed; the caller must have called UpdateRect on aActItem after
// its last move. Bounds from 0 to 10 and from 8 to 20 overlap from 8 to 10, but bounds that merely
// touch at 10 do not collide.
bool TActItemEx::IsCollision(const TActItemEx &aActItem) {
  if (aActItem.FSelf == FSelf) return false;
  UpdateRect();
  FIterSect = FBoundsRect.intersected(aActItem.FBoundsRect);
  return !FIterSect.isEmpty();
}

bool TActItemEx::IsInAdsorbBound(TRealPoint, double &aDist) {
  aDist = 2147483647.0;
  return false;
}

// ---- TActAdsorb ----

void TActAdsorb::AddGrabs(TCommonObj *aObj) {
  if (auto *sprite = dynamic_cast<TActSprite *>(aObj)) {
    if (!FEnabled) return;
    // The target of the running process goes before the sprite's own, so that the item follows the
    // object actually being moved.
    TCommonObj *target = sprite->Proc() && sprite->Proc()->TargetObj() ? sprite->Proc()->TargetObj()
                                                                       : sprite->Target();
    if (std::unique_ptr<TActItemEx> item = TActItemEx::CreateItem(target))
      InsertItem(std::move(item));
    return;
  }
  TAdsorbEx::AddGrabs(aObj);
}

// The search stops at the first hit, which need not be the nearest or largest overlap. Items
// behind the hit are not asked and keep their older bounds.
TActItemEx *TActAdsorb::CollisionObj(const TActItemEx &aActItem) {
  for (const std::unique_ptr<TAdsorbItem> &item : FGrabMap)
    if (auto *act = dynamic_cast<TActItemEx *>(item.get()); act && act->IsCollision(aActItem))
      return act;
  return nullptr;
}

// On equal distances the earlier item wins. With an item at (100, 50) and a point at (97, 52) the
// offset is (3, -2). Without a find the offset is zero and FAdsorPos keeps the value of an earlier
// search.
TAdsorbItem *TActAdsorb::NearestTo(TRealPoint aPoint, TRealPoint &aOffset) {
  aOffset = {0, 0};
  double best = 2147483647.0;
  TAdsorbItem *found = nullptr;
  for (const std::unique_ptr<TAdsorbItem> &item : FGrabMap) {
    double dist = 0;
    if (item->IsInAdsorbBound(aPoint, dist) && dist < best) {
      best = dist;
      found = item.get();
    }
  }
  if (found) {
    FAdsorPos = found->Pos();
    aOffset = SubRealPoint(FAdsorPos, aPoint);
  }
  return found;
}

void TActAdsorb::AdsorbByPorts(TCommonObj *aObj) {
  IRepresent *rep = Supports<IRepresent>(aObj);
  TGrabInfo *info = rep ? rep->GetGrabInfo() : nullptr;
  if (!info) return;
  for (const int kind : {9, 10}) {
    const TGrabStyle port = kind == 9 ? gmTopCnt : gmBottomCnt;
    TGrabRect points(size_t(info->Count()), TRealPoint{});
    // The grab points are read anew for each port, because a snap of the back port has already
    // moved the block when the forward port is tried.
    rep->PolygonToGrab(points);
    bool snapped = false;
    for (size_t i = 0; i < points.size(); ++i) {
      const TGrabMode mode = info->GetGrabMode(int(i));
      // Only the first grab point that carries both modes counts for a port; the loop ends after
      // it whether or not it snapped.
      if (!mode.Contains(gmAdsorb) || !mode.Contains(port)) continue;
      TRealPoint offset;
      TAdsorbItem *item = NearestTo(points[i], offset);
      TCommonObj *onto = item ? item->Obj() : nullptr;
      TCommonObj *ontoLinked = onto ? onto->GetLinkedObj() : nullptr;
      // A block that hands its run to an ordinary object keeps that link.
      if (onto && onto != aObj && (!ontoLinked || dynamic_cast<IFActProg *>(ontoLinked))) {
        ApplyOffset(aObj, offset);
        onto->AdsorbFrom(FAdsorPos, rep);
        if (FOnAdsorb) FOnAdsorb(aObj);
        snapped = true;
      }
      break;
    }
    if (!snapped) aObj->UnAdsorbFrom(kind, FAdsorPos, nullptr);
  }
  // This call comes after both ports even when neither snapped, so a listener can be called one to
  // three times for one block.
  if (FOnAdsorb) FOnAdsorb(aObj);
}

bool TActAdsorb::AdsorbProgram(bool aLock, TCommonObj *aObj, TRealPoint &aOffset) {
  aOffset = {0, 0};
  if (!aObj) return false;
  if (Supports<IText>(aObj)) {
    // A block is moved and linked inside AdsorbByPorts. The method still returns false with a zero
    // offset, so the result does not tell the caller whether a port snapped.
    if (FEnabled && !aLock) AdsorbByPorts(aObj);
    return false;
  }
  if (!IsAdsorbable(aObj)) return false;
  const bool snapped = AdsorbOne(aLock, aObj, aOffset);
  // With aLock set the caller still gets the offset from AdsorbOne, but from here on no link is
  // released and no callback fired.
  if (aLock) return false;
  if (snapped) {
    if (FOnAdsorb) FOnAdsorb(aObj);
  } else {
    aObj->UnAdsorbFrom(8, FAdsorPos, nullptr);
  }
  return snapped;
}

namespace {
// The snapper of runs without a presentation page.
struct TActAdsorbStore {
  TActAdsorb Snapper;
};
} // namespace

// The result is never null and is not the caller's to delete: it belongs to the presentation
// page's side or to aContext. Sprites of one context must share it, or their targets would not
// meet in the same map.
TActAdsorb *ActAdsorb(TCoreContext &aContext) {
  if (TSysContext *system = TSysContext::Of(aContext))
    if (auto *snapper = dynamic_cast<TActAdsorb *>(system->Info().Adsorb())) return snapper;
  return &aContext.Need<TActAdsorbStore>().Snapper;
}

// ---- Traces ----

TActTraceLine::TActTraceLine(int aWidth, TColor aColor, int aGrabNo, double aZoom)
    : FGrabNo(aGrabNo), FPenColor(aColor), FPenWidth(aWidth), FZoom(aZoom) {}

void TActTraceLine::AddTracePoint(TCommonObj *aObj) {
  if (!aObj) return;
  const std::vector<TRealPoint> &points = aObj->Polygon();
  const TRealPoint p =
      FGrabNo < 0 || size_t(FGrabNo) >= points.size() ? aObj->RCenter() : points[size_t(FGrabNo)];
  const size_t n = FTracePoint.size();
  // A new point in line with the last three replaces the last one. After (0,0), (1,0) and (2,0),
  // the point (3,0) leaves (0,0), (1,0) and (3,0), so a long straight run does not grow the list.
  // Slanted paths keep every point.
  if (n > 2) {
    const TRealPoint &a = FTracePoint[n - 1], &b = FTracePoint[n - 2], &c = FTracePoint[n - 3];
    const bool column = Same(p.rx, a.rx) && Same(p.rx, b.rx) && Same(p.rx, c.rx);
    const bool row = Same(p.ry, a.ry) && Same(p.ry, b.ry) && Same(p.ry, c.ry);
    if (column || row) {
      FTracePoint.back() = p;
      return;
    }
  }
  FTracePoint.push_back(p);
}

void TActTraceLine::DrawLine(TCanvas &aCanvas, double aZoom) const {
  // Points are stored at the zoom of their recording: a point (10, 20) recorded at zoom 1 is drawn
  // at (20, 40) when the zoom is 2. A stored zoom of 0 would divide by zero and is drawn unscaled.
  const double scale = FZoom != 0 ? aZoom / FZoom : 1;
  std::vector<TPoint> points;
  points.reserve(FTracePoint.size());
  for (const TRealPoint &p : FTracePoint)
    points.push_back({int(std::nearbyint(p.rx * scale)), int(std::nearbyint(p.ry * scale))});
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetColor(FPenColor);
  aCanvas.Pen().SetWidth(FPenWidth);
  aCanvas.Polyline(points);
}

// Each early return leaves FTraceObj null. The recorder then still collects points, but nothing
// paints them.
TActTrace::TActTrace(TCommonObj *aSprite, TCommonObj *aTargetObj)
    : FSprite(aSprite), FTargetObj(aTargetObj), FAlive(std::make_shared<TActTrace *>(this)) {
  TCoreContext *context = aSprite ? aSprite->Context() : nullptr;
  if (!context) return;
  FPage = dynamic_cast<TCustomCompo *>(context->MakeInfo().Root());
  if (!FPage) return;
  std::unique_ptr<TCommonObj> made = MakeKind(*aSprite, TkCircles::kKindName);
  IRepresent *rep = Supports<IRepresent>(made.get());
  if (!rep) return;
  // The carrier lies over the sprite's work space (where the target moves),
  // draws nothing of its own and is never picked.
  TRect space{0, 0, 960, 720};
  if (auto *sprite = dynamic_cast<TActSprite *>(aSprite)) space = sprite->WorkSpace();
  const double zoom = SystemZoom(*context);
  // The circle is drawn round the work space so that its corners lie inside too. For 960 x 720 at
  // zoom 1 the centre is (480, 360) and the radius hypot(960, 720) / 2 = 600.
  const double cx = (space.Left + space.Right) / 2.0 * zoom,
               cy = (space.Top + space.Bottom) / 2.0 * zoom;
  const double r = std::hypot(space.Width(), space.Height()) / 2.0 * zoom;
  made->Param.Priority = kCarrierPriority;
  made->Param.LineColor = clNone;
  made->Param.FaceColor = clNone;
  made->Param.Coating = false;
  made->Param.ActType = {atShow};
  // The four points are the circle's top, right, bottom and left; further grab points, if the kind
  // has more, are set to the centre.
  std::vector<TRealPoint> grabs = {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}};
  grabs.resize(size_t(std::max<int>(made->Param.Grabs, 4)), TRealPoint{cx, cy});
  rep->GrabToPolygon(grabs);
  if (made->Maker()) made->Maker()->SetCenter();
  // The page takes over the carrier here, so FTraceObj is only a borrowed pointer and later access
  // goes through TraceObj.
  FTraceObj = FPage->AddObj(std::move(made));
  if (!FTraceObj) return;
  std::weak_ptr<TActTrace *> alive = FAlive;
  if (TCustomMaker *maker = FTraceObj->Maker()) {
    // The hook captures the weak pointer instead of this, because the carrier stays on the page
    // when the recorder is destroyed.
    maker->SetExtDraw([alive](TCanvas &aCanvas, TCommonObj *aSelf) {
      if (std::shared_ptr<TActTrace *> trace = alive.lock()) (*trace)->DrawTrace(aCanvas, aSelf);
    });
  }
  FTraceObj->SetVisible(true);
  FTraceObj->ReMake();
}

TActTrace::~TActTrace() = default;

TCommonObj *TActTrace::TraceObj() const {
  // The page may have let the carrier go (a delete in presentation).
  if (!FPage || !FTraceObj || FPage->IndexOf(FTraceObj) < 0) return nullptr;
  return FTraceObj;
}

double TActTrace::Zoom() const {
  return FSprite ? ZoomOf(*FSprite) : 1.0;
}

bool TActTrace::Tracing() const {
  auto *sprite = dynamic_cast<TActionObj *>(FSprite);
  return sprite && sprite->ActParam.ExeType.Contains(exTrace);
}

// FSprite must not be null; both callers check it first. Width and colour are replaced together,
// so a sprite of width 0 never lends its colour to the target's width.
void TActTrace::CurrentPen(int &aWidth, TColor &aColor) const {
  aWidth = FSprite->Param.Width;
  aColor = FSprite->Param.LineColor;
  if (aWidth == 0 && FTargetObj) {
    aWidth = FTargetObj->Param.Width;
    aColor = FTargetObj->Param.LineColor;
  }
}

void TActTrace::AddTraceLine() {
  auto *sprite = dynamic_cast<TActionObj *>(FSprite);
  if (!sprite) return;
  int width = 0;
  TColor color = 0;
  CurrentPen(width, color);
  // A last line that is still empty, or that already has this pen and zoom, is kept, so repeated
  // calls do not pile up lines.
  if (!FTraceLine.empty()) {
    const TActTraceLine &last = FTraceLine.back();
    if (last.FTracePoint.empty()) return;
    if (last.FPenWidth == width && last.FPenColor == color && Same(last.FZoom, Zoom())) return;
  }
  // The action record's Value serves as the grab number: 2 follows the third polygon point, a
  // negative value the rotation centre.
  FTraceLine.emplace_back(width, color, sprite->ActParam.Value, Zoom());
}

void TActTrace::AddTracePoint() {
  if (!FSprite || !FTargetObj || !Tracing()) return;
  int width = 0;
  TColor color = 0;
  CurrentPen(width, color);
  // A line has one pen and one zoom for all its points. When the zoom goes from 1 to 1.5 during a
  // move, the earlier points stay in their own line and DrawLine scales them by 1.5.
  if (FTraceLine.empty() || FTraceLine.back().FPenWidth != width ||
      FTraceLine.back().FPenColor != color || std::fabs(FTraceLine.back().FZoom - Zoom()) > kSame) {
    AddTraceLine();
    // A line without points yet takes the current pen and zoom.
    TActTraceLine &last = FTraceLine.back();
    if (last.FTracePoint.empty()) {
      last.FPenWidth = width;
      last.FPenColor = color;
      last.FZoom = Zoom();
    }
  }
  // A line exists at this point: Tracing has shown that the sprite is a TActionObj, and for such a
  // sprite AddTraceLine never leaves the list empty.
  FTraceLine.back().AddTracePoint(FTargetObj);
}

void TActTrace::DrawTrace(TCanvas &aCanvas, TCommonObj *aSelf) {
  const double zoom = Zoom();
  for (const TActTraceLine &line : FTraceLine)
    if (line.Poins() > 1) line.DrawLine(aCanvas, zoom);
  if (aSelf && aSelf->Maker()) aSelf->Maker()->Invalidate(false);
}

// Meant to follow each frame's AddTracePoint, since adding a point does not repaint anything by
// itself.
void TActTrace::UpDate() {
  if (!Tracing()) return;
  // The carrier's shape does not change: its picture is drawn again.
  if (TCommonObj *carrier = TraceObj())
    if (TCustomMaker *maker = carrier->Maker()) maker->Update();
}

void TActTrace::Clear() {
  // The lines go before the carrier is refreshed, so that its hook finds nothing left to paint.
  // Unlike UpDate, this also works when the sprite no longer traces.
  FTraceLine.clear();
  if (TCommonObj *carrier = TraceObj()) {
    if (TCustomMaker *maker = carrier->Maker()) {
      maker->Refresh();
      maker->Update();
      maker->Invalidate(true);
    }
  }
}

} // namespace lumora
