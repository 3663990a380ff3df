#pragma once
// What the round dial tools (the clock, the dial scales) share: a face on
// the diameter between polygon points 0 and 2 with the axis 1-3 across it,
// its square, its hit test, the face-grab steps that keep it a circle, the
// hand points and the face picture from the stamp store.
#include <QString>
#include <span>

#include "core/geometry/Geometry.h"
#include "core/params/ObjParam.h"

namespace lumora {

class TDrawObj;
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
// The stamp store's picture aName; none raises Exception "Not Create Image"
// when aRaise, else answers null. The placeholder the store gives for a
// missing file counts as none.
TStamp_ *DialPicture(const QString &aName, bool aRaise = true);

} // namespace lumora
