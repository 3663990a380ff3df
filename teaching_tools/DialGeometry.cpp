/*
 * Computes the geometry of a round face held on polygon points 0 to 3, and keeps and paints the
 * picture of a tool with such a face. The free functions work on the points alone; TDialTool turns
 * them into ImageInfo (square, diameter, angle, mirroring), and TDialMake paints by it. After the
 * polygon or a property changes, UpdateImageInfo has to run before the maker's Update, because
 * Update asks the face picture to judge the current ImageInfo. Face and hands are kept as two
 * recordings, so the hands can be recorded again while the face stays as it is.
 */
#include "teaching_tools/DialGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/drawable/CornerGrabs.h"
#include "core/drawable/DrawObj.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Exception.h"

namespace lumora {

TRealPoint DialPoint(TRealPoint aCentre, double aDeg, double aR) {
  // The circle-point rule reads negative angles and whole turns as lying in
  // the first quadrant.
  double deg = std::fmod(aDeg, 360.0);
  // fmod keeps the sign of its argument, so -450 gives -90 here and then 270.
  if (deg < 0) deg += 360;
  // An infinite or NaN angle leaves fmod as NaN; it is taken as 0 so that the point stays finite.
  if (!std::isfinite(deg)) deg = 0;
  return CirclePointDeg(aCentre, aR, deg);
}

// Needs at least three points. Nearly parallel axes cross very far away or nowhere, so a crossing
// more than 1e6 from the middle of 0 and 2 is dropped for that middle.
TRealPoint DialCentre(std::span<const TRealPoint> P) {
  const TRealPoint mid = MidRealPoint(P[0], P[2]);
  if (P.size() < 4) return mid;
  const TRealPoint c = RealLineCrossPoint(RealLine(P[1], P[3]), RealLine(P[0], P[2]));
  if (!std::isfinite(c.rx) || !std::isfinite(c.ry) || RealDistance(c, mid) > 1e6) return mid;
  return c;
}

// With point 0 at (0, 0) and point 2 at (0, 100) the half side is 49.5 about (0, 50). The result
// is the upright rectangle round the turned corners, so on a slanted face it is larger than the
// square itself.
TRect DialSquare(std::span<const TRealPoint> P) {
  const TRealPoint C = MidRealPoint(P[2], P[0]);
  const double h = RealDistance(P[0], P[2]) / 2 - 0.5;
  std::array<TRealPoint, 4> corners{
      {{C.rx - h, C.ry - h}, {C.rx + h, C.ry - h}, {C.rx + h, C.ry + h}, {C.rx - h, C.ry + h}}};
  RotateRealPoints(corners, C, RealPointAngle(P[0], P[2]));
  return RealPointsBounds(corners);
}

bool SetDialBounds(TDrawObj &aTool) {
  if (aTool.Polygon().size() < 4) return false;
  aTool.SetBoundsRect(DialSquare(aTool.Polygon()));
  return true;
}

bool CentreDial(TDrawObj &aTool) {
  if (aTool.Polygon().size() < 4) return false;
  // Only the face's four points count; with the hand tips included, moving a hand would shift the
  // centre.
  const TRealPoint c = QuadCentroid(std::span(aTool.Polygon()).first(4));
  aTool.SetBCenter(c);
  aTool.SetRCenter(c);
  return true;
}

bool PtInDial(std::span<const TRealPoint> P, TPoint p) {
  const TRealPoint C = MidRealPoint(P[2], P[0]);
  const double r = RealDistance(C, P[0]);
  // This also keeps the sample count below bounded when the points are damaged.
  if (!std::isfinite(r) || r > 1e6) return false;
  const double q = RealPointAngle(P[3], P[1]);
  // Larger faces get more samples per quarter: radius 100 gives 200 / 14 = 14, radius 20 gives 2
  // and is raised to 5.
  const int n = std::max(5, Round(2 * r) / 14);
  const TPoint c = RealPointToPoint(C);
  // Starting at the centre makes the first triangle an empty one. The last sample is carried from
  // one quarter into the next, so no gap opens between them.
  TPoint previous = c;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const TReal4Point bezier = EllipseQuarterBezierAt(quarter, C, r, r, q);
    for (int k = 0; k <= n; ++k) {
      const TPoint sample = RealPointToPoint(BezierPoint(bezier, double(k) / n));
      const std::array<TPoint, 3> triangle{c, previous, sample};
      if (PtInPolygon(triangle, p)) return true;
      previous = sample;
    }
  }
  return false;
}

double DialFraction(double aBearing, double aZero) {
  // A bearing of 0.5 pi against a zero of 1.5 pi gives -pi, is lifted to pi and answers 0.5.
  double a = std::fmod(aBearing - aZero, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  double f = a / (2 * kPi);
  // A bearing a hair short of a whole turn is the zero itself.
  if (f >= 1 - 1e-12 || !std::isfinite(f)) f = 0;
  return f;
}

bool PtNearHand(std::span<const TRealPoint> P, TRealPoint aTip, TPoint p, double aReach) {
  const TRealPoint M = DialCentre(P);
  const TRealPoint at = PointToRealPoint(p);
  if (RealDistance(M, at) > RealDistance(M, aTip)) return false;
  // Within aReach of the segment (a point right on it included).
  const double len = RealDistance(M, aTip);
  // A hand of no length has no direction to project on, and the division below would fail, so only
  // the distance to the centre counts.
  if (len < 1e-9) return RealDistance(M, at) <= aReach;
  const double t =
      ((at.rx - M.rx) * (aTip.rx - M.rx) + (at.ry - M.ry) * (aTip.ry - M.ry)) / (len * len);
  const TRealPoint foot{M.rx + t * (aTip.rx - M.rx), M.ry + t * (aTip.ry - M.ry)};
  // The foot may lie a little behind the centre: with a length of 50 and a reach of 5, t may go
  // down to -0.1.
  return t >= -aReach / len && t <= 1 + aReach / len && RealDistance(foot, at) <= aReach;
}

bool DialFaceStepFits(int aNo, std::span<const TRealPoint> aRect, TPoint aOffset, double aMin) {
  if (aNo < 0 || aNo > 3 || aRect.size() < 4) return false;
  const TRealPoint N = AddRealPoint(aRect[size_t(aNo)], PointToRealPoint(aOffset));
  const bool first = aNo == 0 || aNo == 2;
  const TRealLine axis = first ? RealLine(aRect[0], aRect[2]) : RealLine(aRect[3], aRect[1]);
  // Only the part of the move along the grab's own axis counts. With 0 at (0, 0), 2 at (0, 100)
  // and grab 0 moved by (30, 60), the foot is (0, 60) and 40 remains, too little for a minimum of
  // 50.
  const TRealPoint F = PerpendicularFoot(axis, N);
  return RealDistance(F, aRect[size_t((aNo + 2) % 4)]) >= aMin;
}

// Expects at least four points and checks no minimum; DialFaceStepFits answers that beforehand.
// Moving grab 0 from (0, 0) to (30, 20) with 2 at (0, 100) puts it at (0, 20); the diameter
// becomes 80, and points 1 and 3 land 40 to either side of (0, 60).
void DialFaceStep(int aNo, TRealPoint N, std::span<TRealPoint> g) {
  const size_t opposite = size_t((aNo + 2) % 4);
  const bool first = aNo == 0 || aNo == 2;
  const TRealLine axis = first ? RealLine(g[0], g[2]) : RealLine(g[1], g[3]);
  const TRealPoint F = PerpendicularFoot(axis, N);
  const double b = RealDistance(g[opposite], F);
  // The cross's other axis, through the middle of the new diameter; its
  // ends keep their sides: for 0 to 2 (downwards) the first end is 3.
  TRealLine l;
  switch (aNo) {
  case 0:
    l = RealLine(F, g[2]);
    break;
  case 2:
    l = RealLine(g[0], F);
    break;
  // Both cases of this axis run from 1 to 3, whichever end moves, so the first end of the cross
  // line is 0 each time.
  case 1:
    l = RealLine(F, g[3]);
    break;
  default:
    l = RealLine(g[1], F);
    break;
  }
  const TRealLine across = PerpendicularAt(l, b / 2, 0.5);
  g[size_t(aNo)] = F;
  if (first) {
    g[3] = across.rPointA();
    g[1] = across.rPointB();
  } else {
    g[0] = across.rPointA();
    g[2] = across.rPointB();
  }
}

TObjParam DialToolParam(const QString &aKind, int aGrabs) {
  TObjParam param;
  param.ObjName = aKind;
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow, atSize};
  param.Width = 1;
  param.Grabs = aGrabs;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFFFFFF;
  param.Transparency = 0;
  param.Coating = true;
  return param;
}

TStamp_ *DialPicture(const TCoreContext *aContext, const QString &aName, bool aRaise) {
  TStamp_ *picture = nullptr;
  try {
    if (aContext) picture = StampMaker(*aContext)._Create(aName);
  } catch (const Exception &) {
    picture = nullptr;
  }
  // The store answers its placeholder for a missing file: the tool has no
  // face then.
  if (picture && picture->FileName().compare(BareFileName(aName), Qt::CaseInsensitive) != 0)
    picture = nullptr;
  // An error caught from the store and a rejected placeholder both arrive here as null, so the
  // caller meets one kind of failure.
  if (!picture && aRaise) throw ENoStampImage(BareFileName(aName));
  return picture;
}

// ---- TDialTool ----

void TDialTool::UpdateImageInfo() {
  // An incomplete polygon leaves the earlier picture information untouched.
  if (FPolygon.size() < size_t(FDialPoints)) return;
  ImageInfo.Rect = FaceRect(FPolygon);
  SetBoundsRect(ImageInfo.Rect);
  // The size is the plain diameter, whatever the turn, while Rect is the bounding box of the
  // turned square.
  ImageInfo.Width = ImageInfo.Height = RoundReal(RealDistance(FPolygon[2], FPolygon[0]));
  ImageInfo.Angle = RealPointAngle(FPolygon[2], FPolygon[0]);
  ImageInfo.Reverse = Param.Transform().Contains(tfLineSym);
  ImageInfo.Transparency = Param.Transparency;
  // Mirroring reverses the sense of the turn: an angle of pi / 2 becomes 3 pi / 2, and a negative
  // one just loses its sign.
  if (ImageInfo.Reverse)
    ImageInfo.Angle = ImageInfo.Angle > 0 ? 2 * kPi - ImageInfo.Angle : -ImageInfo.Angle;
}

int TDialTool::OppositeGrab(int pGrab) {
  return CornerAcross(pGrab);
}

void TDialTool::ReverseObj() {
  TDrawObj::ReverseObj();
  MirrorFace();
}

void TDialTool::TurnUpside() {
  TDrawObj::TurnUpside();
  MirrorFace();
}

// UpdateImageInfo reads Reverse back from Param, so both must change together; otherwise the next
// update would undo the mirroring.
void TDialTool::MirrorFace() {
  ImageInfo.Reverse = !ImageInfo.Reverse;
  Param.SetTransform(ImageInfo.Reverse ? TTransform{tfLineSym} : TTransform{tfNon});
}

TRect TDialTool::FaceRect(std::span<const TRealPoint> aPolygon) {
  FBCenter = MidRealPoint(aPolygon[2], aPolygon[0]);
  return DialSquare(aPolygon);
}

TMetafile *TDialTool::HandPicture() const {
  auto *maker = dynamic_cast<TDialMake *>(FMaker.get());
  return maker ? &maker->Hands() : nullptr;
}

// ---- TDialMake ----

TDialMake::TDialMake(TCommonObj *aSelf)
    : TDrawMake(aSelf), FHands(std::make_unique<TSafetyMetafile>()) {
  if (!FGraphic) FGraphic = std::make_unique<TSafetyMetafile>();
}

TDialMake::~TDialMake() = default;

void TDialMake::Close() {
  TDrawMake::Close();
  if (auto *dial = dynamic_cast<TDialTool *>(FSelf)) dial->ImageInfo.Empty = true;
}

void TDialMake::Paint(TCanvas &aCanvas) {
  auto *dial = dynamic_cast<TDialTool *>(FSelf);
  const TMetafile *face = Metafile();
  if (!dial || !face) return;
  const TPoint at = dial->ImageInfo.Rect.TopLeft();
  if (face->HasRecording())
    face->Play(aCanvas, at);
  else
    aCanvas.Draw(at.X, at.Y, *face);
  // RecordHands gets the polygon as it stands, so the hands are played without the shift to the
  // square's corner that the face needs.
  if (dial->ImageInfo.Transparency == 0 && FHands->HasRecording()) FHands->Play(aCanvas, {0, 0});
}

void TDialMake::SetBounds() {
  auto *dial = dynamic_cast<TDialTool *>(FSelf);
  if (!dial || !SetDialBounds(*dial)) TDrawMake::SetBounds();
}

void TDialMake::SetCenter() {
  SetBounds();
  auto *dial = dynamic_cast<TDialTool *>(FSelf);
  // UpdateImageInfo comes last and, through FaceRect, sets FBCenter to the middle of points 0 and
  // 2.
  if (dial && CentreDial(*dial)) dial->UpdateImageInfo();
}

void TDialMake::Update() {
  auto *dial = dynamic_cast<TDialTool *>(FSelf);
  // When the face picture reports a mere move, its graphic is kept and only the hands are recorded
  // anew.
  if (dial && dial->FaceBmp().IsMove(dial->ImageInfo)) {
    dial->RecordHands(dial->Polygon());
    return;
  }
  TDrawMake::Update();
  if (dial) dial->ImageInfo.Empty = false;
}

void TDialMake::UpdateDraw(const TGraphic *aGraphic) {
  if (!aGraphic) {
    Update();
    return;
  }
  TakeGraphicAt(*aGraphic, TPoint{0, 0});
}

void TDialMake::ReleaseProperty() {
  // Must precede Update, which would otherwise judge the face by the old square and transparency.
  if (auto *dial = dynamic_cast<TDialTool *>(FSelf)) dial->UpdateImageInfo();
  Update();
  Invalidate(false);
}

} // namespace lumora
