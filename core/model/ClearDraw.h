#pragma once
// The background keeper: captures what lies under an object and blends the
// object over it by its transparency (Param.Transparency percent: 0 shows
// the object opaque, 100 only the background). Lives for one redraw.
#include <QImage>
#include <memory>
#include <vector>

#include "core/geometry/Geometry.h"
#include "core/params/ObjParam.h"
#include "platform/graphics/Types.h"

namespace lumora {

class TBitmap;
class TCanvas;
class TCommonObj;
class TCoreContext;
class TCustomMaker;

// The last see-through picture a maker made, with what it was made from:
// the area and the zoom, the background captured under the object and the
// object's points, bounds and parameters. A
// re-make that finds all of them unchanged takes the picture again instead
// of drawing and blending once more (a drag re-makes its object more than
// once for every step). Kept only while the maker is told so: during a
// drag nothing else of the object changes.
struct TBlendMemo {
  TPoint TopLeft;
  int Width = 0;
  int Height = 0;
  double Zoom = 0;
  bool Cut = false;
  QImage Back;
  std::vector<TRealPoint> Polygon;
  TRect Bounds;
  TObjParam Param;
  std::shared_ptr<const TBitmap> Picture;

  bool SameSource(const TBlendMemo &aOther) const;
};

// Inside this scope a see-through object re-made by its maker (Update)
// starts from the picture it was given at its last re-make inside such a
// scope, drawing itself again only where what lies under it has changed
// since: the rest is the same pixels. A re-make outside any scope, or any
// change of the object's place, size, zoom or parameters, makes the whole
// picture again. Kept for the sprite layer, whose moving objects change
// little of what lies under the objects in front of them.
class TPatchedBlends {
public:
  TPatchedBlends();
  ~TPatchedBlends();
  TPatchedBlends(const TPatchedBlends &) = delete;
  TPatchedBlends &operator=(const TPatchedBlends &) = delete;

  // Lets go of what aContext keeps for aObj (it leaves), or for every
  // object.
  static void Forget(const TCoreContext &aContext, const TCommonObj *aObj);
  static void ForgetAll(const TCoreContext &aContext);
};

class TClearDraw {
public:
  // Zoom 1: the captured area is the owner's bounds.
  explicit TClearDraw(TCommonObj *aOwner);
  // Zoom aZoom: the owner's bounds scaled by it, left and top truncated,
  // right and bottom rounded up.
  TClearDraw(TCommonObj *aOwner, double aZoom);
  // As above, the area cut to aShown (page pixels at the zoom): only that
  // part is captured and blended. An empty aShown cuts nothing.
  TClearDraw(TCommonObj *aOwner, double aZoom, const TRect &aShown);
  ~TClearDraw();
  TClearDraw(const TClearDraw &) = delete;
  TClearDraw &operator=(const TClearDraw &) = delete;

  // Whether a usable image is held: at least 2 x 2 pixels.
  bool State() const;
  // Captures with factor 1 (or aZoom) and draws the image at aOffset plus
  // the area's top-left.
  void Draw(TCanvas &aCanvas, TPoint aOffset);
  void Draw(TCanvas &aCanvas, TPoint aOffset, double aZoom);
  // Captures with factor FZoom and hands the image to the maker. A maker
  // that keeps its last blend (TCustomMaker::SetKeepsBlend) gets it back
  // when nothing it was made from has changed.
  void Update(TCustomMaker &aMaker);

  const TBitmap *BackBmp() const { return FBackBmp.get(); }
  TPoint TopLeft() const { return FTopLeft; }
  // Whether the area was cut to what can be shown.
  bool Cut() const { return FCut; }

private:
  void Init(const TRect &aArea);
  // The root object draws what lies under the owner into the bitmap; the
  // owner is drawn onto a copy; the copy is blended in by transparency.
  void Capture(double aFactor);
  // As Capture, for the image put on aCanvas at aOffset: when aCanvas is
  // the bitmap of a capture under way at this zoom (the owner lies under
  // that capture's owner), what lies under the owner is already drawn there
  // and is taken from it.
  void CaptureFor(TCanvas &aCanvas, TPoint aOffset, double aFactor);
  // The background under the owner, drawn by the root object.
  void CaptureBack();
  // CaptureBack, noting what the picture is made from.
  TBlendMemo CaptureBackNoted();
  // Update inside a TPatchedBlends scope.
  void PatchedUpdate(TCustomMaker &aMaker);
  // Takes the background from the bitmap of the capture under way that
  // draws on aCanvas, read at aOffset; false when there is none at FZoom.
  bool TakeBackFrom(TCanvas &aCanvas, TPoint aOffset);
  // The owner drawn over a copy of the background, blended in by
  // transparency.
  void BlendOwner(double aFactor);
  // Draws the owner onto aCanvas, whose origin is the area's top-left.
  void DrawOwner(TCanvas &aCanvas, double aFactor);
  void PutImage(TCanvas &aCanvas, TPoint aOffset);

  TCommonObj *FOwner;
  double FZoom;
  std::unique_ptr<TBitmap> FBackBmp;
  TPoint FTopLeft;
  bool FCut = false;
  // While CaptureBack runs: the capture under way before this one.
  const TClearDraw *FOuter = nullptr;
};

} // namespace lumora
