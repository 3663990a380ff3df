#include "programs/ActCollision.h"

#include <algorithm>
#include <cmath>

#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/LeafObj.h"
#include "core/params/ActParam.h"
#include "core/system/SysContext.h"

namespace lumora {

// ---- TActItemEx ----

TActItemEx::TActItemEx(TCommonObj *aSelf) : FSelf(aSelf) {
  if (TActCollisions *registry = ActCollisions()) registry->Add(this);
}

TActItemEx::~TActItemEx() {
  if (TActCollisions *registry = TCoreContext::Optional<TActCollisions>()) registry->Remove(this);
}

std::unique_ptr<TActItemEx> TActItemEx::CreateItem(TCommonObj *aSelf) {
  if (!aSelf || aSelf->Polygon().empty()) return nullptr;
  auto item = std::make_unique<TActItemEx>(aSelf);
  item->Construct(aSelf, {});
  return item;
}

void TActItemEx::Construct(TCommonObj *aSelf, const TActVector &aVector) {
  FSelf = aSelf;
  ActVector = aVector;
  UpdateRect();
}

void TActItemEx::UpdateRect() {
  if (!FSelf || FSelf->Polygon().empty()) {
    FBoundsRect = {};
    return;
  }
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const TRealPoint &p : FSelf->Polygon()) {
    l = std::min(l, p.rx);
    t = std::min(t, p.ry);
    r = std::max(r, p.rx);
    b = std::max(b, p.ry);
  }
  FBoundsRect = QRectF(QPointF(l, t), QPointF(r, b));
}

bool TActItemEx::IsCollision(const TActItemEx &aActItem) {
  if (aActItem.FSelf == FSelf) return false;
  UpdateRect();
  FIterSect = FBoundsRect.intersected(aActItem.FBoundsRect);
  return !FIterSect.isEmpty();
}

// ---- TActCollisions ----

void TActCollisions::Add(TActItemEx *aItem) {
  if (aItem && std::find(FItems.begin(), FItems.end(), aItem) == FItems.end())
    FItems.push_back(aItem);
}

void TActCollisions::Remove(TActItemEx *aItem) {
  FItems.erase(std::remove(FItems.begin(), FItems.end(), aItem), FItems.end());
}

TActItemEx *TActCollisions::CollisionObj(const TActItemEx &aActItem) const {
  for (TActItemEx *item : FItems)
    if (item != &aActItem && item->IsCollision(aActItem)) return item;
  return nullptr;
}

TActCollisions *ActCollisions() {
  if (!TCoreContext::Started()) return nullptr;
  TCoreContext &context = TCoreContext::Get();
  if (TActCollisions *registry = context.Find<TActCollisions>()) return registry;
  return &context.Put(std::make_unique<TActCollisions>());
}

// ---- Traces ----

namespace {

TRealPoint FollowedPoint(TCommonObj *aObj, int aGrabNo) {
  const std::vector<TRealPoint> &points = aObj->Polygon();
  if (aGrabNo < 0 || points.empty()) return aObj->RCenter();
  return points[size_t(std::min<int>(aGrabNo, int(points.size()) - 1))];
}

bool Same(double a, double b) {
  return std::fabs(a - b) <= 0.00001;
}

} // namespace

void TActTraceLine::AddTracePoint(TCommonObj *aObj) {
  if (!aObj) return;
  const TRealPoint p = FollowedPoint(aObj, FGrabNo);
  const size_t n = FTracePoint.size();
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

TActTrace::TActTrace(TCommonObj *aSprite, TCommonObj *aTargetObj)
    : FSprite(aSprite), FTargetObj(aTargetObj) {}

void TActTrace::AddTracePoint() {
  auto *sprite = dynamic_cast<TActionObj *>(FSprite);
  if (!sprite || !FTargetObj || !sprite->ActParam.ExeType.Contains(exTrace)) return;
  int width = sprite->Param.Width;
  TColor color = sprite->Param.LineColor;
  if (width == 0) {
    width = FTargetObj->Param.Width;
    color = FTargetObj->Param.LineColor;
  }
  const double zoom = SystemZoom();
  const bool samePen = !FTraceLine.empty() && FTraceLine.back().FPenWidth == width &&
                       FTraceLine.back().FPenColor == color &&
                       std::fabs(FTraceLine.back().FZoom - zoom) <= 0.00001;
  if (FTraceLine.empty() || (!samePen && !FTraceLine.back().FTracePoint.empty())) {
    TActTraceLine line;
    line.FGrabNo = sprite->ActParam.Value;
    line.FPenColor = color;
    line.FPenWidth = width;
    line.FZoom = zoom;
    FTraceLine.push_back(std::move(line));
  } else if (!samePen) {
    FTraceLine.back().FPenColor = color;
    FTraceLine.back().FPenWidth = width;
    FTraceLine.back().FZoom = zoom;
  }
  FTraceLine.back().AddTracePoint(FTargetObj);
}

} // namespace lumora
