#pragma once
// What the sprite animation needs of the collision registry and the trace
// recorder: one collision item per sprite target (its bounding rectangle
// when last updated and its move vector), a registry of the items of the
// running presentation, and a recorder of the points a target passes.
//
// Collisions are judged on axis-aligned bounding rectangles.
#include <QRectF>
#include <vector>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Types.h"

namespace lumora {

class TCommonObj;

// The move vector and speed of a target.
struct TActVector {
  TRealPoint FDirection;
  double FVelocity = 0;
};

class TActItemEx {
public:
  // Registers itself in the program's collision registry, when there is
  // one, until it is freed.
  explicit TActItemEx(TCommonObj *aSelf);
  ~TActItemEx();
  TActItemEx(const TActItemEx &) = delete;
  TActItemEx &operator=(const TActItemEx &) = delete;

  // The item of an object, null for an object that has no points.
  static std::unique_ptr<TActItemEx> CreateItem(TCommonObj *aSelf);

  void Construct(TCommonObj *aSelf, const TActVector &aVector);
  // The bounds of the object now.
  void UpdateRect();
  // False for items of the same object; else whether the object's current
  // bounds overlap aActItem's last bounds (the overlap kept in IterSect).
  bool IsCollision(const TActItemEx &aActItem);

  TCommonObj *Self() const { return FSelf; }
  const QRectF &BoundsRect() const { return FBoundsRect; }
  const QRectF &IterSect() const { return FIterSect; }
  TActVector ActVector;

private:
  TCommonObj *FSelf = nullptr;
  QRectF FBoundsRect;
  QRectF FIterSect;
};

// The collision items of the running presentation, in the order made.
class TActCollisions {
public:
  void Add(TActItemEx *aItem);
  void Remove(TActItemEx *aItem);
  // The first item that aActItem's object overlaps; null when none.
  TActItemEx *CollisionObj(const TActItemEx &aActItem) const;
  int Count() const { return int(FItems.size()); }

private:
  std::vector<TActItemEx *> FItems;
};
// The program's registry (a store of the program's context made on first
// use); null when no context runs.
TActCollisions *ActCollisions();

// One continuous trace in one pen.
struct TActTraceLine {
  int FGrabNo = -1;
  TColor FPenColor = 0;
  int FPenWidth = 1;
  double FZoom = 1;
  std::vector<TRealPoint> FTracePoint;

  // The followed point of aObj: its rotation centre for a negative grab
  // number, else that polygon point (limited to the object's points). A
  // straight vertical or horizontal run keeps only its ends.
  void AddTracePoint(TCommonObj *aObj);
};

// The recorder of one sprite's trace: records while the sprite's action
// record holds exTrace, in the sprite's pen (its target's when the sprite's
// width is 0).
class TActTrace {
public:
  TActTrace(TCommonObj *aSprite, TCommonObj *aTargetObj);

  void AddTracePoint();
  void Clear() { FTraceLine.clear(); }
  const std::vector<TActTraceLine> &Lines() const { return FTraceLine; }

private:
  TCommonObj *FSprite;
  TCommonObj *FTargetObj;
  std::vector<TActTraceLine> FTraceLine;
};

} // namespace lumora
