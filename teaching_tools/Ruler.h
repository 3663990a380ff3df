#pragma once
// The ruler "定規": a straight ruler at real size. A long rectangle whose
// graduated edge carries a millimetre scale drawn at the screen's true
// millimetre (pixels per inch / 25.4, times the drawing zoom), so that
// teacher and pupils can measure lines and objects on the classroom screen.
// Long ticks every centimetre, medium ones every half centimetre, short ones
// otherwise; a red disc every 5 cm and a red emblem every 10 cm; no numbers.
// One class serves author and presentation mode.
//
// Polygon: eight points. 0 to 3 are the corners in order (default (0, 0),
// (400, 0), (400, 64), (0, 64)); 4 is the middle of 3 and 0 (the zero end),
// 5 of 1 and 2 (the far end), 6 of 0 and 1, 7 of 2 and 3. Edge 0-1 is the
// graduated edge: the scale runs from corner 0 towards corner 1, the ticks
// point into the body.
//
// Grabs: the same eight points. Grabs 4 and 5 (the ends) are the ruler's own
// (gfOwn, visible, drawn by nobody): either end is taken anywhere in the body
// near the middle of that end.
//
// Its quantity ("固有値") is its length in whole millimetres. The ruler
// writes nothing after the drawable options.
#include <span>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"

namespace lumora {

class TObjClassList;

class TRuler : public TDrawObj, public IOwnGrab, public IQvScale {
  LUMORA_OBJECT(TRuler, TDrawObj)
public:
  static constexpr const char *kIconSvg = "ruler.svg";
  static constexpr const char16_t *kKindName = u"定規";
  // The colour of the discs every 5 cm and of the 10 cm emblem ($00BBGGRR).
  static constexpr TColor kDotColor = 0x0000FF;
  // The default face colour.
  static constexpr TColor kFaceColor = 0x30D0E0;
  // The most ticks one drawing makes (a ruler of 100 m): a damaged record
  // cannot make drawing endless.
  static constexpr int kMaxTicks = 100000;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // Moves the ruler so that corner 0 (the zero of the scale) lies on aPoint
  // and brings bounds, centres and picture up to date.
  void PlaceAt(TRealPoint aPoint);
  // Drags grab aNo by aOffset as the grips do: nothing (False) when the
  // shape check refuses the step; otherwise the reshaped ruler is re-made.
  bool DragGrab(int aNo, TPoint aOffset);
  // The grab about which a turn by grab aGrab turns the ruler: the top
  // corner of the other end (0, 3, 4 -> 1; 1, 2, 5 -> 0), 6 <-> 7; -1 for
  // other numbers.
  int PivotGrab(int aGrab) const;
  // Draws the ruler of the points P (at drawing scale) at zoom z.
  void DrawScale(TCanvas &aCanvas, std::span<const TRealPoint> P, double z);

  // ---- Overrides, in the order of their slots ----

  // The maker TRulerMake; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // A closed polyline through the four corners of the grab rectangle.
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  // DrawScale at the system zoom.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // "固有値": Data sets the length to aArg[1] millimetres (times the system
  // zoom), keeping the zero end, the angle and the height; a length below
  // 1 mm, or one beyond any page, is refused (False, nothing changes).
  // Value answers the length in whole millimetres of its own scale (an
  // Int64), on which Data sets it: what one ruler reads, another set to it
  // shows, at every zoom. Other commands go to the drawable object.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // The drawable object's old option reader; then tfLineSym when corner 2
  // lies to the left of the line from corner 1 to corner 0, and tfUpend
  // always.
  void LoadOption_Old(TMetaStream &aStream) override;
  // The drawable object's printing (ZoomDraw, which draws through
  // ScaleDrawObj).
  void PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) override;
  // Corner 0, whatever point is asked about.
  TRealPoint AdsorbPoint() override;
  // 0 <-> 1, 2 <-> 3, 4 <-> 5, 6 <-> 7; -1 for other numbers.
  int AnchorGrab(int pGrab) override;
  // In the drawable leaf's test rectangle and in the bounding rectangle of
  // the rounded corners (right and bottom excluded); then inside the four
  // corners when coated, else within 5 pixels of their closed outline.
  bool PtInObj(TPoint pPoint) override;
  // Whether dragging grab pNo by pOffset keeps the length at least 25
  // pixels and the height at least 10 (for grabs 6 and 7: the height at
  // least 25 and the length at least 10). A keyboard nudge of a corner is
  // made diagonal and written back into pOffset.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The grab rectangle after dragging grab pNo: corners scale the ruler
  // about the opposite corner with its proportions kept, the ends change
  // its length, grabs 6 and 7 its height.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // The polygon, then grabs 6, 5, 7, 4 := the middles of the sides.
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // The drawable turn, about PivotGrab instead of the opposite grab.
  double RotateAngle(int aGrabNo, TRealPoint aOffSet, TGrabRect &aRect) override;
  TRealPoint RotateCenter(int aGrabNo, TRealPoint aOffSet) override;

  // ---- IOwnGrab ----

  // Grabs 4 and 5: the point lies on the ruler and in the square about the
  // rounded grab point whose half side is 0.41 times the ruler's height
  // (right and bottom borders excluded). False for every other grab.
  bool PtInGrab(int aNo, int X, int Y) override;
  // Nothing.
  void DrawGrab(TCanvas &aCanvas, int aNo) override;
  // The empty rectangle.
  TRect GetGrabRect(int aNo) override;

  // ---- IQvScale ----

  // DrawScale at aZoom times the system zoom.
  void ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;

protected:
  TRuler() : TRuler(DefaultParam()) {}
  // The drawable object with a copy of pParam under the ruler's kind name,
  // the default 400 x 64 ruler, visible.
  explicit TRuler(const TObjParam &pParam);
  // The drawable set-up (grab record, companions), then grabs 4 and 5
  // gfOwn and visible.
  void AfterConstruction() override;
};

// The ruler's maker: the bounds as any drawable's; the link and rotation
// centres on the middle of the ruler (between points 4 and 5).
class TRulerMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
};

void RegisterRuler(TObjClassList &aList);

} // namespace lumora
