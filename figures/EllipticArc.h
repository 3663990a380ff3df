#pragma once
// The elliptic arc "楕円弧" of the "図形" section: a part of an ellipse
// between two end points, drawn, hit-tested, measured ("固有値": the length
// of the drawn part in whole millimetres) and bounded through its geometry
// object TEllipData.
//
// Polygon and grabs: always five points (TCustomEllipArc::kPoints).
//   P0, P2  the ends of one axis; their middle is the centre, half their
//           distance the first radius (FLong);
//   P1      the point of the other axis; its distance from the centre is the
//           second radius (FShort); the figure is the one of the two parts
//           between the ends that passes P1;
//   P3      end B;  P4  end A.
// The ellipse is sampled (TEllipData::Count samples per quarter), the ends
// are projected onto it along their rays from the centre, and the arc runs
// clockwise on the screen from A to B (with the ends exchanged once for a
// mirror and once for an upside-down turn). Nothing beyond the common record
// is stored: the arc is rebuilt from the polygon.
//
// Reuse (the dimension line is the same figure with a label): TEllipData is
// the whole geometry; EllipArcCheckForm / EllipArcFormatGrab are the shape
// rules of a grip drag; TCustomEllipArc is the figure without its kind
// (catalogue, kind name and template polygon come from the subclass), with
// its maker TEllipticMake and executor TEllipticArcExe.
#include <span>
#include <vector>

#include "core/drawable/DrawExe.h"
#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "figures/CustomCircle.h"

namespace lumora {

class TObjClassList;

// The sampled ellipse of five points and the arc cut out of it.
class TEllipData {
public:
  // At most this many samples per quarter: an axis read from a book may be
  // as long as the page coordinates allow.
  static constexpr int kMaxCount = 8192;
  // A radius shorter than this gives no ellipse (nothing is drawn).
  static constexpr double kMinRadius = 0.5;

  TEllipData() = default;
  // Construct and BuildEllipse (no arc yet: ResetArc makes it).
  TEllipData(std::span<const TRealPoint> aPoly, const TObjParam &aParam);

  // The axes, the ends (turned into the axis-aligned frame) and the
  // sample count of the first five points of aPoly; fewer points give an
  // empty geometry.
  void Construct(std::span<const TRealPoint> aPoly, const TObjParam &aParam);
  // Construct, sample the ellipse, project the ends onto it, exchange them
  // once for tfUpend and once for tfLineSym in aParam.Transform, cut the arc.
  void ResetArc(std::span<const TRealPoint> aPoly, const TObjParam &aParam);
  // The first segment of the sampled (axis-aligned) ellipse that aLine
  // meets: aPoint := the crossing and the number of segments tried up to it
  // is answered; 0 when none does (aPoint := (-2147483647, -2147483647)).
  int CrossPoint(const TRealLine &aLine, TRealPoint &aPoint) const;

  // Whether the axes make an ellipse (both radii at least kMinRadius).
  bool HasEllipse() const { return FHasEllipse; }
  // Whether there is an arc to draw (ResetArc on an ellipse).
  bool HasArc() const { return !FArc.empty() && FDrawCount > 0; }

  // The drawn part: from A to B along FArc, or, when P1 lies on the other
  // part, from B on round to A. Empty without an arc.
  std::vector<TRealPoint> DrawnPart() const;
  // The other part (empty for the two-point segment A-B).
  std::vector<TRealPoint> RestPart() const;
  // The drawn part, rounded to whole pixels.
  std::vector<TPoint> DrawnPoints() const;
  // The length of the drawn part in pixels (0 without an arc).
  double ArcSize() const;
  // The drawn part as a polyline of rounded points; the rest likewise.
  // Nothing without an arc. The caller sets the pen.
  void DrawLines(TCanvas &aCanvas) const;
  void DrawRest(TCanvas &aCanvas) const;
  // The integer bounds of the whole ellipse as FArc holds it (empty without
  // an arc).
  TRect ArcBounds() const;

  int Count() const { return FCount; }
  double Long() const { return FLong; }
  double Short() const { return FShort; }
  double Rad() const { return FRad; }
  TRealPoint Center() const { return FCenter; }
  TRealPoint PosA() const { return FPosA; }
  TRealPoint PosB() const { return FPosB; }
  TRealPoint PosC() const { return FPosC; }
  // The ellipse sampled, axis-aligned: 4 x Count + 1 points, the last
  // repeating the first.
  const std::vector<TRealPoint> &EllipArc() const { return FEllipArc; }
  // The whole ellipse from A (slot 0) on, B at slot DrawCount, turned into
  // place; [A, B] for ends within a pixel of each other on one segment.
  const std::vector<TRealPoint> &Arc() const { return FArc; }
  // Whether the part from B round to A is the one drawn.
  bool DrawsFromB() const { return FFromB; }

  // Ellipse sample index just after end A and end B.
  int FNumA = 0;
  int FNumB = 0;
  // Steps from A to B along FArc.
  int FDrawCount = 0;

private:
  void BuildEllipse();
  void ProjectEnds();
  // Projects aPos onto the sampled ellipse; answers the sample index after
  // it.
  int ProjectEnd(TRealPoint &aPos) const;
  void BuildArc();
  void ChooseDrawnPart();

  std::vector<TRealPoint> FEllipArc;
  std::vector<TRealPoint> FArc;
  int FCount = 0;
  double FLong = 0;
  double FShort = 0;
  double FRad = 0;
  TRealPoint FCenter;
  TRealPoint FPosA;
  TRealPoint FPosB;
  TRealPoint FPosC;
  TTransform FTransform;
  bool FHasEllipse = false;
  bool FFromB = false;
};

// The shape rule of dragging grab pNo of the five drag points P by pOffset:
// an axis end may not come within 9 (along the axis) of the other, P1 not
// within 9 of the axis 0-2; an end not within 1 of the other end nor within
// 0.07 radians of it seen from the centre. A move towards the centre also
// needs the figure as it is to pass those tests. False for fewer than five
// points or another grab.
bool EllipArcCheckForm(int pNo, std::span<const TRealPoint> P, TPoint pOffset);
// The drag points after that drag: an axis end moves along its axis (P1
// follows the middle, the ends scale along the axis from the fixed end); P1
// moves along its own line through the centre (the ends scale across the
// axis); an end moves to where its ray from the centre meets the ellipse
// (it stays where no crossing is found). P unchanged for fewer than five
// points or another grab.
TGrabRect EllipArcFormatGrab(int pNo, TPoint pOffset, std::span<const TRealPoint> P);
// The polygon aPoints completed to five points: the missing ones (end B,
// end A) are those of aTemplate placed on the axes of aPoints the way they
// lie on the template's axes. Fewer than three points, or a template of
// fewer than five, are answered unchanged.
std::vector<TRealPoint> CompleteEllipArc(std::span<const TRealPoint> aPoints,
                                         std::span<const TRealPoint> aTemplate);

class TCustomEllipArc : public TCustomCircle {
  LUMORA_ABSTRACT_OBJECT(TCustomEllipArc, TCustomCircle)
public:
  static constexpr int kPoints = 5;
  // The colour of the rest of the ellipse, drawn in author mode.
  static constexpr TColor kRestColor = 0xE0E0E0;

  // The geometry of the polygon as last rebuilt.
  const TEllipData &EllipData() const { return FEllipData; }
  // Rebuilds it from the polygon.
  void ResetEllipData();
  // The template of the kind: its polygon in a new figure.
  virtual std::span<const TRealPoint> Template() const = 0;

  // ---- Overrides ----

  // The maker TEllipticMake; in smExec also the executor TEllipticArcExe.
  void CreateMode(TSysMode aMode) override;
  using TCustomCircle::DrawObj;
  // In author mode first the rest of the ellipse 1 pixel wide in
  // kRestColor; then the drawn part in the prepared pen.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // The drawn part of aPolygon (already zoomed), without the rest.
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;
  // The drawn part of aRect's arc (kept for HideDragImage).
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  void HideDragImage(TCanvas &pCanvas, const TGrabRect &pSave) override;
  // "固有値" set: the figure scaled about BCenter so that the drawn part is
  // aArg[1] millimetres long. False (and no change) for a value of 0 or
  // less, a figure without an arc, or a scale that would leave the page
  // coordinates or shrink a radius below a pixel.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値": the drawn part's length in whole millimetres (Round); False
  // without an arc.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // Skipped by the kind filter: none; else itself within the bounds grown
  // by 9 when PtInObj holds.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // 0->2, 4->2, 1->3, 2->0, 3->0; -1 otherwise.
  int OppositeGrab(int pGrab) override;
  // 3.
  int CreateAnchorGrab() override;
  // Within the bounds grown by 9 and within 9 (x plus y) of a point of the
  // drawn part.
  bool PtInObj(TPoint pPoint) override;
  // The drawn part; its number of points, copied only when aPoints holds
  // them all.
  int OutlinePoints(std::span<TRealPoint> aPoints) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // Param.Grabs := 4; 4 (a right click may end the drawing out from the
  // fourth point). The next GrabToPolygon makes it five again.
  int MinGrabs() override;
  // The polygon becomes the first five grab points, completed from the
  // template when fewer are given (CompleteEllipArc); Param.Grabs and the
  // grab record become five.
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  // Mirror left-right (tfLineSym) or turn upside down (tfUpend) about the
  // middle of ArcBounds; the caller re-makes the figure.
  void ReverseObj() override;
  void TurnUpside() override;
  // Fewer than four points, or an axis of less than kMinRadius (all points
  // in one place), is no arc: EReadError, so that the page keeps its bytes
  // in a placeholder. Four points are completed from the template, more
  // than five cut to five; the grab count becomes five; the arc is rebuilt.
  void ReadPayload(TMetaStream &aStream) override;

protected:
  // The kind name and the template polygon; shown.
  TCustomEllipArc(const TObjParam &pParam, const QString &aKind,
                  std::span<const TRealPoint> aTemplate);

  // Makes the grab count five.
  void KeepFivePoints();

  TEllipData FEllipData;
  // The rubber band of the last drag.
  std::vector<TPoint> FDragArc;
};

class TEllipticArc : public TCustomEllipArc {
  LUMORA_OBJECT(TEllipticArc, TCustomEllipArc)
public:
  static constexpr const char16_t *kKindName = u"楕円弧";

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  // (-60, 0), (0, -48), (60, 0), (5, 48), (-5, 48): the long way round
  // from A at the bottom left over the top to B at the bottom right.
  static std::span<const TRealPoint> DefaultShape();

  std::span<const TRealPoint> Template() const override { return DefaultShape(); }

protected:
  TEllipticArc() : TEllipticArc(DefaultParam()) {}
  explicit TEllipticArc(const TObjParam &pParam);
};

// The maker: the geometry rebuilt before the bounds and the picture.
class TEllipticMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;

  // The geometry rebuilt, SetCenter, the picture recorded.
  void Update() override;
  // The geometry rebuilt; bounds := ArcBounds grown by Round(Width / 2);
  // BCenter and RCenter := the centroid of the arc's ellipse. Without an
  // arc, the drawable maker's.
  void SetCenter() override;
};

// The presentation executor: the maker's Update after a drag.
class TEllipticArcExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  void EndDrag() override;
};

// Registers "楕円弧".
void RegisterEllipticArcFamily(TObjClassList &aList);

} // namespace lumora
