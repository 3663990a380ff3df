#pragma once
// The free-hand curves of the "図形" palette section:
//   "閉曲線" (TClosedCurve)  a closed smooth curve round its control points
//   "開曲線" (TCurve)        an open smooth curve through its control points
// The teacher places control points with left clicks and ends the curve
// with a right click once it has three; the control points are the polygon
// and the record holds nothing else. The curves are sampled splines
// (figures/Spline.h), built afresh for each use with the sample step that
// use wants.
//
// "固有値" is the area of the closed curve in cm² and the length of the
// drawn open curve in whole millimetres.
#include <vector>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"

namespace lumora {

class TObjClassList;

class TClosedCurve : public TPolyObj {
  LUMORA_OBJECT(TClosedCurve, TPolyObj)
public:
  static constexpr const char16_t *kKindName = u"閉曲線";
  // Sample steps, in pixels of the control polygon's perimeter.
  static constexpr int kDrawStep = 9;
  static constexpr int kHitStep = 14;
  static constexpr int kCheckStep = 41;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The control point being placed while the curve is drawn; -1 otherwise.
  int ActiveGrabNo = -1;

  // The curve samples of a ring of control points at aStep; empty when the
  // points make no curve (all in one place, or fewer than two).
  static std::vector<TRealPoint> MakeSplPoints(std::span<const TRealPoint> aPoints, int aStep);
  // The integer bounds of the rounded drawing samples of aPolygon, grown by
  // the line width at the system zoom; empty when it makes no curve.
  TRect TakeBoundRect(std::span<const TRealPoint> aPolygon);

  // The maker TClosedCurveMake; in smExec also TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // The curve through the grab points (while drawn, those placed so far
  // and the one being placed), sampled at the shape-check step.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TPolyObj::DrawObj;
  // The sampled curve, filled when coated, else its outline; nothing for
  // points that make no curve.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // "固有値": scaled about BCenter to the area in cm² given, measured and
  // scaled once more; 0 or less, or a curve of no area, is refused.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // A record of fewer than three points is no closed curve (EReadError, so
  // the page keeps its bytes in a placeholder); the grab count follows the
  // polygon read.
  void ReadPayload(TMetaStream &aStream) override;
  // The maker's Update and SetCenter, when there is a polygon.
  void ReMake() override;
  // (g + n div 2) mod n.
  int OppositeGrab(int pGrab) override;
  // The samples at the drawing step, then control point 0; when aPoints is
  // too small, only the count is answered.
  int OutlinePoints(std::span<TRealPoint> aPoints) override;
  // -1: the first control point is where the mouse went down.
  int CreateAnchorGrab() override { return -1; }
  // Within 45 of the control points' bounds; then coated: inside the
  // sampled curve; not coated: within 9 (Manhattan) of a sample, 14 for a
  // curve of 50 steps or more.
  bool PtInObj(TPoint pPoint) override;
  // Accepted while drawn; after, only when the curve with the point moved
  // does not cross itself.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // g + 1, the last control point wrapping to 0.
  int AnchorGrab(int pGrab) override;
  // step + 1, kept in ActiveGrabNo.
  int ActiveGrab(int pSequence) override;
  // Refused past the last control point or under four; else removed.
  bool DelPoint(int pNo) override;
  // Param.Grabs := step + 1; True on the right button from three points.
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;
  // Param.Grabs := 2; 2.
  int MinGrabs() override;

protected:
  TClosedCurve() : TClosedCurve(DefaultParam()) {}
  explicit TClosedCurve(const TObjParam &aParam);
};

// The closed curve's maker: its bounds are those of the sampled curve,
// which bulges beyond the control points.
class TClosedCurveMake : public TPolyObjMake {
public:
  using TPolyObjMake::TPolyObjMake;
  void SetBounds() override;
  // The bounds, then the recording.
  void Update() override;
};

class TCurve : public TPolyObj {
  LUMORA_OBJECT(TCurve, TPolyObj)
public:
  static constexpr const char16_t *kKindName = u"開曲線";
  // Sample steps, in pixels of the control polyline's length.
  static constexpr int kDrawStep = 9;
  static constexpr int kHitStep = 5;
  static constexpr int kRubberStep = 23;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The maker TCurveMake; in smExec also TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // The curve through the grab points at the rubber-band step; two points
  // the segment; nothing for fewer, or for points that make no curve.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TPolyObj::DrawObj;
  // The sampled curve; nothing for points that make no curve.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // "固有値": scaled about BCenter so that the drawn curve (two points: the
  // segment) is as long as the millimetres given; 0 or less, or a curve of
  // no length, is refused.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値": the length of the drawn curve in whole millimetres (no zoom);
  // False for two control points or points that make no curve.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // A record of fewer than two points is no curve (EReadError); the grab
  // count follows the polygon read.
  void ReadPayload(TMetaStream &aStream) override;
  // 0 -> n-1, n-1 -> 0, else g - 1.
  int OppositeGrab(int pGrab) override;
  // The samples at the drawing step; when aPoints is too small, only the
  // count is answered.
  int OutlinePoints(std::span<TRealPoint> aPoints) override;
  int CreateAnchorGrab() override { return -1; }
  // Within 45 of the control points' bounds, then within 5 (Manhattan) of
  // a sample, 9 for a curve of more than 50 steps.
  bool PtInObj(TPoint pPoint) override;
  // Refused when the diagonal of the grab points' bounds after the move is
  // 10 or less.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // As OppositeGrab.
  int AnchorGrab(int pGrab) override { return OppositeGrab(pGrab); }
  // step + 1.
  int ActiveGrab(int pSequence) override { return pSequence + 1; }
  // Refused past the last control point or under four; else removed.
  bool DelPoint(int pNo) override;
  // Param.Grabs := step + 1; True on the right button from three points.
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;
  // Param.Grabs := 2; 2.
  int MinGrabs() override;

  // The length in pixels of the drawn curve (two points: the segment); 0
  // when the points make no curve.
  double CurveLength() const;

protected:
  TCurve() : TCurve(DefaultParam()) {}
  explicit TCurve(const TObjParam &aParam);
};

// The open curve's maker: its bounds hold the sampled curve as well as the
// control points, and what it invalidates reaches a fifth of their diagonal
// further. Turns go about the control points' centroid, as the polygons'.
class TCurveMake : public TPolyObjMake {
public:
  using TPolyObjMake::TPolyObjMake;
  // The bounds grown by a fifth of their diagonal: the curve's swing.
  TRect PaintArea() const override;
  void SetBounds() override;
};

// Registers "閉曲線" and "開曲線".
void RegisterSplineFamily(TObjClassList &aList);

} // namespace lumora
