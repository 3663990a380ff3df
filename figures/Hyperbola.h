#pragma once
// The hyperbola "双曲線" of the "図形" section: one branch of a rectangular
// hyperbola between two end points.
//
// Polygon and grabs: always five points.
//   0 the centre, where the two asymptotes cross (the pivot of sizing and
//     turning)
//   1 the vertex, on the symmetry axis
//   2 end A and 3 end B of the branch
//   4 the axis point: the direction P0 -> P4 fixes the turn of the figure
//     (45 degrees up and to the right when it is not turned). It has no grip
//     of its own to drag.
// In the local frame (P0 the origin, y up, the figure turned back and
// mirrored back) the asymptotes are the axes, the branch is x * y = k with k
// the product of the vertex's coordinates, and it runs from A (small x,
// large y) through the vertex to B (large x, small y).
//
// TBolaData samples the branch into a polyline in page pixels: that is what
// is drawn, hit-tested, bounded and measured ("固有値", its length in
// millimetres). It is never stored: the record is the common one with the
// five points and the drawable options, and the curve is rebuilt whenever
// the figure is read, copied, re-made or dragged.
#include <span>
#include <vector>

#include "core/drawable/DrawExe.h"
#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"

namespace lumora {

class TObjClassList;

// The local frame of five hyperbola points: page points mirrored back (by
// the figure's transform flags), turned back about P0 by Angle and taken
// relative to P0 with y growing upwards.
struct TBolaFrame {
  TRealPoint Org;        // P0
  long double Angle = 0; // the turn of the figure, radians
  TRealPoint Mirror;     // the mirror axes (x and y) of the flags set
  TTransform Flags;

  // The frame of aPoly (five points) under the transform flags aFlags.
  static TBolaFrame Of(std::span<const TRealPoint> aPoly, TTransform aFlags);
  TRealPoint ToLocal(TRealPoint aPage) const;
  TRealPoint ToPage(TRealPoint aLocal) const;
};

class TBolaData {
public:
  // No curve kept beyond this many samples (a figure read from a book may be
  // as large as the page coordinates allow).
  static constexpr int kMaxCount = 65536;

  TBolaData() = default;
  TBolaData(std::span<const TRealPoint> aPoly, const TObjParam &aParam) { ResetArc(aPoly, aParam); }

  // Rebuilds the sampled curve from the five points aPoly under aParam's
  // transform flags. Fewer than five points give no curve.
  void ResetArc(std::span<const TRealPoint> aPoly, const TObjParam &aParam);

  // aPoint made local to aOrg: (x - org.x, org.y - y).
  static TRealPoint AxisTransform(TRealPoint aPoint, TRealPoint aOrg);
  // Every point made local to the first one (taken before the loop).
  static void AxisTransform(std::span<TRealPoint> aPoints);
  // aPoint moved onto the curve x * y = k (k = aVertex.x * aVertex.y) by
  // its smaller coordinate; a division by 0 gives 0.
  static TRealPoint ProjectOnCurve(TRealPoint aPoint, TRealPoint aVertex);

  // The length of the sampled curve in pixels.
  double ArcSize() const;
  // The first and the last point of the curve; (0, 0) without one.
  TRealPoint Top() const;
  TRealPoint Last() const;
  // The integer bounds of the curve's rounded points; empty without one.
  TRect ArcBounds() const;
  // Whether the curve can be drawn and measured: it has a length, and
  // every point of it is a number.
  bool Sound() const;

  const std::vector<TRealPoint> &Bola() const { return FBola; }
  int Count() const { return FCount; }
  long double Angle() const { return FAngle; }

private:
  void Sample();

  std::vector<TRealPoint> FBola;
  int FCount = 0;
  long double FAngle = 0;
  TRealPoint FOrg, FFocus, FCenter, FPosA, FPosB, FPosC;
  TTransform FTransform;
};

class THyperbola : public TDrawObj {
  LUMORA_OBJECT(THyperbola, TDrawObj)
public:
  static constexpr const char16_t *kKindName = u"双曲線";
  static constexpr int kPoints = 5;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  // The figure a new hyperbola starts as: a = 27 under a height of 150,
  // (0, 150), (27, 123), (4.86, 0), (250, 147.084), (100, 50).
  static std::vector<TRealPoint> DefaultPolygon();

  // The geometry of the polygon as last rebuilt.
  const TBolaData &BolaCalc() const { return FBolaCalc; }
  // Rebuilds it from the polygon.
  void ResetBola();
  // Ends A and B become the first and the last point of the curve (the
  // curve is rebuilt); nothing for a figure without a curve.
  void PutEndsOnCurve();

  // ---- Overrides ----

  // The maker TBolaMake; in smExec also the executor THyperbolaExe.
  void CreateMode(TSysMode aMode) override;
  using TDrawObj::DrawObj;
  // The curve of aPolygon as an open polyline; nothing for a curve without
  // length.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // The drawable options, then the curve rebuilt.
  void LoadOption(TMetaStream &aStream) override;
  // Five points: fewer than four, or a curve that cannot be rebuilt (all
  // points in one place, the vertex on an asymptote), is no hyperbola
  // (EReadError, so the page keeps its bytes in a placeholder); four take
  // the axis point of a figure not turned; more are dropped. Param.Grabs
  // and the grab record become five.
  void ReadPayload(TMetaStream &aStream) override;
  // "固有値" set: the figure scaled about BCenter so that the curve becomes
  // aArg[1] millimetres long; 0 or less, or a curve without length, is
  // refused. Other commands go to the drawable object.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値": the curve's length in whole millimetres; False for a curve
  // without length.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // The curve of the dragged points, as the rubber band.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  void HideDragImage(TCanvas &aCanvas, const TGrabRect &aSave) override;
  // The maker's Update, once the object has its polygon.
  void ReMake() override;
  // Itself when the rounded point lies within 9 of the bounds and on the
  // curve (PtInObj), unless the search kind passes it by.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // The record's copy (its curve rebuilt as it is read); the source's curve
  // is rebuilt too.
  std::unique_ptr<TCommonObj> CopySelf(int64_t aId) override;
  // 0 for every grab: the centre is the pivot.
  int OppositeGrab(int pGrab) override;
  // 3.
  int CreateAnchorGrab() override;
  // Within 9 of a segment of the curve (and of the bounds grown by 9).
  bool PtInObj(TPoint pPoint) override;
  // The centre may go anywhere. The vertex must stay inside the quarter of
  // the ends. An end is put onto the curve and must stay on its own arm of
  // the branch (not past the vertex), with B right of and below A and at
  // least 5 from it. The axis point is not dragged.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The centre moves all five points; the vertex goes onto the 45-degree
  // line of the local frame, never nearer the centre than 0.1; an end goes
  // onto the curve. Both ends are then put onto the curve of the new
  // points.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // 0->1, 1->0, 2->3, 3->2; -1 otherwise.
  int AnchorGrab(int pGrab) override;
  // 0: the whole figure follows the mouse while it is drawn out.
  int ActiveGrab(int pSequence) override;
  // Param.Grabs := 4; 4 (a right click may end the drawing early). The
  // next re-make gives the figure its five grabs again.
  int MinGrabs() override;
  // Complete after the first step. At step 0 the points are moved so that
  // end A lies under pNew; False.
  bool IsCreateEnd_(int pSequence, std::span<TRealPoint> pRect, TPoint pNew) override;
  // The polygon becomes five points: the first five grab points, those
  // missing taken from the figure as it stands (or the default one) moved
  // with point 0, so that the axis keeps its direction. Param.Grabs and
  // the grab record become five.
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  // Mirror left-right and turn upside down about the middle of the curve's
  // bounds; the transform flags make the rebuilt curve the mirror image.
  void ReverseObj() override;
  void TurnUpside() override;

protected:
  THyperbola() : THyperbola(DefaultParam()) {}
  explicit THyperbola(const TObjParam &aParam);
  void AfterConstruction() override;

private:
  // Mirrors every point's aCoord about the middle of the curve's bounds
  // and toggles aFlag.
  void Mirror(double TRealPoint::*aCoord, TTransformKind aFlag);
  // aPoints completed to five as GrabToPolygon does.
  std::vector<TRealPoint> FivePoints(std::span<const TRealPoint> aPoints) const;

  TBolaData FBolaCalc;
  std::vector<TPoint> FDragBola;
};

// The hyperbola's maker: bounds from the curve grown by the line's half
// width, drawing and turning centre the centroid of the curve; after a
// reshape the ends are put back onto the curve.
class TBolaMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  // The curve rebuilt, the centre set, the picture recorded.
  void Update() override;
  void SetCenter() override;
  void ReMake(const TGrabRect &aGrab) override;
};

// The hyperbola's executor: after a drag the ends go back onto the curve.
class THyperbolaExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  void EndDrag() override;
};

// Registers "双曲線".
void RegisterHyperbolaFamily(TObjClassList &aList);

} // namespace lumora
