#pragma once
// Two services of the sprite animation.
//
// The trace recorder records the path of a sprite's target while it moves
// and paints it on the page as polylines, in the sprite's pen, scaled with
// the zoom. The lines are painted through the drawing hook of a carrier
// object on the page (a "真円" laid over the sprite's work space, drawn in
// no colour of its own), so that they take part in the page's painting.
//
// The presentation snapper TActAdsorb replaces the plain presentation
// snapper on the presentation page. Besides the ordinary snap points it
// keeps one collision item for the target of every sprite on the page,
// answers which item a moving target overlaps, and snaps dragged program
// blocks by their connection ports.
//
// Collisions are judged on axis-aligned bounding rectangles. Collision
// items never take part in snapping searches: they lie at the origin with
// the object's capture range, and an object dragged near the page origin
// would otherwise snap onto a sprite's target.
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Types.h"
#include "shell/input/Adsorb.h"

namespace lumora {

class TCanvas;
class TCommonObj;
class TCoreContext;
class TCustomCompo;

// The move vector and speed of a target.
struct TActVector {
  TRealPoint FDirection;
  double FVelocity = 0;
};

// The collision item of one page object.
class TActItemEx : public TAdsorbItemEx {
public:
  TActItemEx(IAdsorb *aGrabs, TRealPoint aPos, bool aOwnPos);

  // The item of an object, null for an object that offers no IRepresent.
  static std::unique_ptr<TActItemEx> CreateItem(TCommonObj *aSelf);

  void Construct(TCommonObj *aSelf, const TActVector &aVector);
  // The bounds (and outline) of the object now.
  void UpdateRect();
  // False for items of the same object; else whether the object's current
  // bounds overlap aActItem's last bounds (the overlap kept in IterSect).
  bool IsCollision(const TActItemEx &aActItem);
  // A collision item is never a snap point.
  bool IsInAdsorbBound(TRealPoint aPos, double &aDist) override;

  TCommonObj *Self() const { return FSelf; }
  const QRectF &BoundsRect() const { return FBoundsRect; }
  const QRectF &IterSect() const { return FIterSect; }
  const std::vector<TRealPoint> &Path() const { return FPath; }
  TActVector ActVector;

private:
  std::vector<TRealPoint> FPath;
  TCommonObj *FSelf = nullptr;
  QRectF FBoundsRect;
  QRectF FIterSect;
};

// The presentation snapper of block programs.
class TActAdsorb : public TAdsorbEx {
public:
  // A sprite gives a collision item for its target, put in bound order;
  // any other object its ordinary snap points.
  void AddGrabs(TCommonObj *aObj) override;
  // Blocks (text objects) snap by their ports, other program objects to
  // the nearest item (released from both links without one).
  bool AdsorbProgram(bool aLock, TCommonObj *aObj, TRealPoint &aOffset) override;

  // The first collision item in map order that aActItem's object overlaps;
  // null when none.
  TActItemEx *CollisionObj(const TActItemEx &aActItem);
  // Snaps a block's back port (kind 9) and then its forward port (kind 10)
  // onto the nearest items; a port that snaps nowhere lets go of its link.
  void AdsorbByPorts(TCommonObj *aObj);

  // Fired with the snapped object after a successful snap.
  std::function<void(TCommonObj *)> FOnAdsorb;

private:
  // The nearest item to aPoint; aOffset its position minus aPoint.
  TAdsorbItem *NearestTo(TRealPoint aPoint, TRealPoint &aOffset);
};

// The snapper the sprites of a presentation running in aContext collide
// through: that of the presentation page when it is a TActAdsorb, else one
// kept in aContext (runs without the presentation window).
TActAdsorb *ActAdsorb(TCoreContext &aContext);

// One continuous trace drawn with one pen.
struct TActTraceLine {
  TActTraceLine() = default;
  TActTraceLine(int aWidth, TColor aColor, int aGrabNo, double aZoom);

  int FGrabNo = -1;
  TColor FPenColor = 0;
  int FPenWidth = 1;
  double FZoom = 1;
  std::vector<TRealPoint> FTracePoint;

  int Poins() const { return int(FTracePoint.size()); }
  // The followed point of aObj: its rotation centre for a negative grab
  // number, else that polygon point (the rotation centre for an index
  // beyond the object's points). A straight vertical or horizontal run
  // keeps only its ends.
  void AddTracePoint(TCommonObj *aObj);
  // One polyline in the line's pen, scaled from its zoom to aZoom.
  void DrawLine(TCanvas &aCanvas, double aZoom) const;
};

// The recorder of one sprite's trace: records while the sprite's action
// record holds exTrace, in the sprite's pen (its target's when the sprite's
// width is 0).
class TActTrace {
public:
  // Makes the carrier on the current root page when there is one.
  TActTrace(TCommonObj *aSprite, TCommonObj *aTargetObj);
  ~TActTrace();
  TActTrace(const TActTrace &) = delete;
  TActTrace &operator=(const TActTrace &) = delete;

  // Frees every line and repaints the carrier.
  void Clear();
  void AddTraceLine();
  void AddTracePoint();
  // Every line of more than one point, then the carrier's area invalidated.
  void DrawTrace(TCanvas &aCanvas, TCommonObj *aSelf);
  // After a frame: while tracing, the carrier is re-made.
  void UpDate();

  const std::vector<TActTraceLine> &Lines() const { return FTraceLine; }
  TActTraceLine *TraceLine() { return FTraceLine.empty() ? nullptr : &FTraceLine.back(); }
  // The carrier, null when it is gone or was never made.
  TCommonObj *TraceObj() const;

private:
  // The pen of the next point.
  void CurrentPen(int &aWidth, TColor &aColor) const;
  bool Tracing() const;
  // The zoom of the page shown in the sprite's context.
  double Zoom() const;

  TCommonObj *FSprite;
  TCommonObj *FTargetObj;
  TCustomCompo *FPage = nullptr;
  TCommonObj *FTraceObj = nullptr;
  std::vector<TActTraceLine> FTraceLine;
  // The carrier's hook holds this: it draws nothing once the recorder is
  // gone.
  std::shared_ptr<TActTrace *> FAlive;
};

} // namespace lumora
