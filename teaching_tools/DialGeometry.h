#pragma once
// What the round dial tools (the clock, the dial scales) share: a face on
// the diameter between polygon points 0 and 2 with the axis 1-3 across it,
// its square, its hit test, the face-grab steps that keep it a circle, the
// hand points and the face picture from the stamp store.
#include <QString>
#include <memory>
#include <span>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/geometry/Geometry.h"
#include "core/model/Interfaces.h"
#include "core/params/ObjParam.h"
#include "core/pictures/StampFactory.h"

namespace lumora {

class TMetafile;
class TStamp_;

// The point at aDeg degrees (clockwise from straight down, taken into
// 0..360 first) and distance aR from aCentre.
TRealPoint DialPoint(TRealPoint aCentre, double aDeg, double aR);
// The crossing of the lines 1-3 and 0-2; the middle of 0 and 2 when they
// do not cross.
TRealPoint DialCentre(std::span<const TRealPoint> P);
// The bounding rectangle of the face square: the square about the middle
// of points 0 and 2 with half side |P0 P2| / 2 - 0.5, turned with the face.
TRect DialSquare(std::span<const TRealPoint> P);
// Whether p lies on the face circle (triangles on samples of its four
// quarters about the centre).
bool PtInDial(std::span<const TRealPoint> P, TPoint p);
// The fraction of a turn of the bearing aBearing from the face's zero
// aZero, in [0, 1).
double DialFraction(double aBearing, double aZero);
// Whether the hand from the centre to aTip is within aReach of p, p being
// no farther from the centre than the tip.
bool PtNearHand(std::span<const TRealPoint> P, TRealPoint aTip, TPoint p, double aReach);
// Whether face grab aNo (0 to 3) moved by aOffset leaves the diameter at
// least aMin.
bool DialFaceStepFits(int aNo, std::span<const TRealPoint> aRect, TPoint aOffset, double aMin);
// Face grab aNo moved to N: it slides along its own axis, the opposite end
// stays and the other axis is rebuilt through the new middle, perpendicular
// and as long, so the face stays a circle.
void DialFaceStep(int aNo, TRealPoint N, std::span<TRealPoint> g);
// A dial tool's makers: the bounds become its face square, and its
// rotation and body centres the centroid of its first four points. Both
// answer false, changing nothing, for a tool of fewer than four points.
bool SetDialBounds(TDrawObj &aTool);
bool CentreDial(TDrawObj &aTool);
// The parameters of a new dial tool: layer 10, priority 50, shown and
// sized, a black line 1 wide, coated white, aGrabs grips.
TObjParam DialToolParam(const QString &aKind, int aGrabs);
// The picture aName of the stamp store of aContext (a tool's: while it is
// still being constructed, the context it is made in); none raises
// Exception "Not Create Image" when aRaise, else answers null. The
// placeholder the store gives for a missing file counts as none, as does
// every picture without a context.
TStamp_ *DialPicture(const TCoreContext *aContext, const QString &aName, bool aRaise = true);

// A dial tool: the face picture on the face square, hands recorded into
// its maker's hand picture, and grabs drawn by none.
class TDialTool : public TDrawObj, public IOwnGrab {
  LUMORA_ABSTRACT_OBJECT(TDialTool, TDrawObj)
public:
  // No face drag may bring the diameter below this many pixels.
  static constexpr double kMinDiameter = 50;

  // Where and how the face picture is drawn.
  TStampInfo ImageInfo;
  // The face picture as drawn on the page.
  virtual TStillbmp &FaceBmp() const = 0;
  // Brings the picture information up to date from the polygon.
  virtual void UpdateImageInfo();
  // Records the shown hands of aPolygon into the maker's hand picture.
  virtual void RecordHands(std::span<const TRealPoint> aPolygon) = 0;

  // ---- Overrides ----
  // Face grabs turn about the opposite end; hand grabs: none.
  int OppositeGrab(int pGrab) override;
  // The face picture is mirrored with the object.
  void ReverseObj() override;
  void TurnUpside() override;

  // ---- IOwnGrab ----
  void DrawGrab(TCanvas &, int) override {}
  TRect GetGrabRect(int) override { return {0, 0, 0, 0}; }

protected:
  // A dial of aPoints polygon points (the face's four, then the hands').
  TDialTool(const TObjParam &pParam, int aPoints) : TDrawObj(pParam), FDialPoints(aPoints) {}
  // The face square of aPolygon, the body centre put on the face's middle.
  TRect FaceRect(std::span<const TRealPoint> aPolygon);
  // The hand picture of the tool's dial maker; null without one.
  TMetafile *HandPicture() const;

private:
  void MirrorFace();

  int FDialPoints;
};

// The maker of a dial tool: the face picture at its place, then, when the
// face is opaque, the hands over it.
class TDialMake : public TDrawMake {
public:
  explicit TDialMake(TCommonObj *aSelf);
  ~TDialMake() override;
  void Close() override;
  void Paint(TCanvas &aCanvas) override;
  bool PaintsOpaque(const TRect &) const override { return false; }
  void SetCenter() override;
  void SetBounds() override;
  void Update() override;
  void UpdateDraw(const TGraphic *aGraphic) override;
  void ReleaseProperty() override;
  TMetafile &Hands() { return *FHands; }

private:
  std::unique_ptr<TMetafile> FHands;
};

} // namespace lumora
