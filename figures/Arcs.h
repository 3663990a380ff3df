#pragma once
// The circular arc "円弧" (an open figure) and the sector "扇形" (a closed
// one) of the "図形" section.
//
// Polygon and grabs: exactly four points. 0 is the centre, 1 and 3 the two
// ends of the arc, 2 the middle of the arc on the bisector of the central
// angle; |P0 - P2| is the radius. Bearings are seen from the centre (0
// straight up, growing clockwise); the arc runs clockwise from its start to
// its end through P2.
//
// Both are drawn out with four clicks (centre, first end, middle, other end),
// reshaped by dragging an end (it stays on the circle) or the middle (it sets
// the radius; across the chord it gives the complementary arc), and measured
// through "固有値" by their central angle in whole degrees. Nothing beyond
// the polygon and the drawable options is stored.
#include <span>
#include <vector>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"

namespace lumora {

class TObjClassList;

// What the arc and the sector share: the creation steps, the shape rule of a
// drag, the bounds, the hit test and "固有値".
class TCustomArc : public TDrawObj {
  LUMORA_ABSTRACT_OBJECT(TCustomArc, TDrawObj)
public:
  // The grab that follows the mouse while the figure is drawn out; -1
  // otherwise.
  int ActiveGrabNo = -1;

  // The part of the circle a figure covers: radius |P0 - P2| about P0,
  // clockwise from bearing Start over Sweep (radians, Start in [0, 2 pi),
  // Sweep in [0, 2 pi]). The start is P1 or P3 by RunsFromP1; the ends lie
  // on the circle at their own bearings, wherever the points themselves
  // lie. Ends at one bearing make the whole circle unless P2 lies there
  // too. The bounds, the drawing and the hit tests all read this one arc.
  struct TArcSpan {
    TRealPoint Centre;
    double Radius = 0;
    double Start = 0;
    double Sweep = 0;
    bool FromP1 = true;
  };
  // Nothing (radius and sweep 0) for fewer than four points.
  static TArcSpan Span(std::span<const TRealPoint> P);
  // The smallest axis-parallel rectangle holding the centre and the arc of
  // Span, its corners rounded. Empty for fewer than four points.
  static TRect ArcBounds(std::span<const TRealPoint> P);
  // Whether the figure of P runs clockwise from P1 to P3 through P2 (else
  // from P3 to P1).
  static bool RunsFromP1(std::span<const TRealPoint> P);

  // ---- Overrides ----

  // The maker TArcMake; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // The closed polyline through the four rounded grab points; while grab 1
  // is drawn out grabs 2 and 3 sit on it (the band is the radius, drawn
  // once), while grab 2 is, grab 3 on it.
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  // The last rubber band drawn again (the caller's not-xor pen erases it).
  void HideDragImage(TCanvas &pCanvas, const TGrabRect &pSave) override;
  // "固有値" set: aArg[1] in whole degrees (negative ones counted from 360):
  // P2 and P3 become P1 turned clockwise about the centre by half and by the
  // whole angle; True. False for a damaged figure (fewer than four points,
  // or P1 on the centre) or no argument. Other commands go to the drawable object.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値": the central angle in whole degrees (an integer); True. False
  // for a damaged figure (fewer than four points, or P2 on the centre).
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // The maker's Update, only once the object has its polygon.
  void ReMake() override;
  // 0 for grabs 1, 2 and 3 (each pivots about the centre); -1 otherwise.
  // Also the anchor grab.
  int OppositeGrab(int pGrab) override;
  int AnchorGrab(int pGrab) override;
  // 3.
  int CreateAnchorGrab() override;
  // The centre may go anywhere; an end may not come within 5 of the other
  // end (measured on the circle), the middle not within 9 of the centre.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The arc rule (see the file's head); while the figure is drawn out,
  // grabs 0-2 only move (grab 2 also puts grab 1 back on its circle).
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // At creation step s the mouse drags grab s + 1.
  int ActiveGrab(int pSequence) override;
  // Param.Grabs := s + 1; the fourth click ends, whatever the button. The
  // last end is then placed by the ordinary rule (as the first move after
  // the third click would have placed it): the ends on the circle of the
  // middle, the middle on their bisector, and ActiveGrabNo := -1.
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;
  // Param.Grabs := 4; 4.
  int MinGrabs() override;
  // The polygon becomes the first four grab points (the creation state
  // hands over one more, the place of the next click).
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  // A polygon of fewer than four points is no arc (EReadError, so the page
  // keeps its bytes in a placeholder); points beyond the fourth are
  // dropped, and the grab record and Param.Grabs become four.
  void ReadPayload(TMetaStream &aStream) override;

protected:
  // The kind name, the default quarter circle of radius 80 from twelve to
  // three o'clock about (0, 0), shown.
  TCustomArc(const TObjParam &pParam, const QString &aKind);

  // The n + 1 samples of the hit test over the arc of Span, rounded; never
  // more than 6 pixels apart along it, so a click on the line finds one.
  static std::vector<TPoint> HitSamples(std::span<const TRealPoint> P);
  // Where a hit may lie at all: aFrame grown as the maker grows the bounds
  // (the line's half width and a pixel, right and bottom one more).
  TRect HitFrame(const TRect &aFrame) const;

  std::vector<TPoint> FDragImage;
};

class TkCircleko : public TCustomArc {
  LUMORA_OBJECT(TkCircleko, TCustomArc)
public:
  static constexpr const char16_t *kKindName = u"円弧";
  static constexpr bool kCentrePanel = true;
  // A sampled arc longer than this many steps draws no better.
  static constexpr int kMaxSteps = 32768;

  // Param.Coating as the figure was constructed; the hit test uses it.
  bool FCoating = false;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The points of the drawn arc (Span) of aPolygon: Round(2R x angle x
  // 1.22 / pi) steps (70 % of them above a radius of 90), at least 1, whole
  // pixels, the last point repeated twice more. Empty for fewer than four
  // points.
  static std::vector<TPoint> ArcPoints(std::span<const TRealPoint> aPolygon);

  using TCustomArc::DrawObj;
  // A coated arc fills its segment; the line is the open polyline.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // With atCenter: a cross 5 pixels to each side of the centre in the line
  // pen.
  void DrawCenterCross(TCanvas &aCanvas) override;
  // Within the square of half-side R about the centre (HitFrame): within 9
  // (x plus y) of a sample; coated, also inside the fan of the samples or
  // the filled segment.
  bool PtInObj(TPoint pPoint) override;

protected:
  TkCircleko() : TkCircleko(DefaultParam()) {}
  explicit TkCircleko(const TObjParam &pParam);
};

class TkCircleoug : public TCustomArc {
  LUMORA_OBJECT(TkCircleoug, TCustomArc)
public:
  static constexpr const char16_t *kKindName = u"扇形";

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // Rebuilds FArcData, the curved side (Span) from its start to its end
  // sampled on the circle's Bezier quarters (P2 included); empty for a
  // sector so small that a quarter has no step, or fewer than four points.
  void MakeArcData(std::span<const TRealPoint> aPolygon);
  const std::vector<TRealPoint> &ArcData() const { return FArcData; }

  using TCustomArc::DrawObj;
  // The curved side and the centre, filled when coated and outlined
  // (closed) unless the line colour is clNone.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // The curved side and the centre: their number is answered, and they
  // are copied only when aPoints holds them all.
  int OutlinePoints(std::span<TRealPoint> aPoints) override;
  // Within the bounds (HitFrame): within 9 (x plus y) of a sample or within
  // 5 of either radius; coated, also inside the fan of the samples.
  bool PtInObj(TPoint pPoint) override;

protected:
  TkCircleoug() : TkCircleoug(DefaultParam()) {}
  explicit TkCircleoug(const TObjParam &pParam);

  std::vector<TRealPoint> FArcData;
};

// The maker of both: bounds from ArcBounds grown by Param.Width div 2 + 1
// (right and bottom one more), RCenter the centre, BCenter P2 for the arc and
// the centroid of the four points for the sector.
class TArcMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
};

// Registers "円弧" and "扇形".
void RegisterArcFamily(TObjClassList &aList);

} // namespace lumora
