#pragma once
// Guide lines ("ガイドライン"): author-only aids that span the whole page
// surface, repeated at every multiple of their coordinate so that they form
// a grid, labelled with that coordinate in pixels. Objects dragged near a
// guide line snap onto it. Never stored (removed from the page before it is
// saved or closed), never linked, never drawn into zoomed pictures or
// printouts, and not made in presentation mode.
//   "基準線" (TReferCross)        a vertical and a horizontal line through
//                                 the crossing point: the kind the
//                                 guide-line buttons make
//   "垂直基準線" (TReferVertical)  vertical lines only
//   "水平基準線" (TReferHorizon)   horizontal lines only
// One point, grab 0 (a round handle): the crossing point; the vertical
// variant keeps (x, 0), the horizontal one (0, y).
#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/KindNames.h"
#include "platform/ui/Cursors.h"

namespace lumora {

class TObjClassList;

class TReferLine : public TDrawObj {
  LUMORA_ABSTRACT_OBJECT(TReferLine, TDrawObj)
public:
  // A click this near a line hits it.
  static constexpr double kHitDistance = 5;

  // Nothing links to a guide line.
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  TCommonObj *GetLinkedObj() override { return nullptr; }
  // The rubber band in the line's own width and colour, drawn inverted.
  void DragDraw(TCanvas &aCanvas, TGrabRect &aSave, const TGrabRect &aRect) override;
  // Guide lines are left out of zoomed pictures and printouts.
  void ZoomDraw(TCanvas &, double, int, int) override {}
  // The maker TReferMake; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  using TDrawObj::DrawObj;
  // Prepares the canvas only: clear brush; "ＭＳ Ｐゴシック" bold 10 and a pen
  // of Param.Width, both in Param.LineColor.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // Itself within kHitDistance of the first line of either direction
  // (SnapDistance) or on a label; the repeated grid lines are not hit.
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  int OppositeGrab(int) override { return -1; }
  int CreateAnchorGrab() override { return 0; }
  // Every move is accepted.
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override { return true; }
  // The single point moved by pOffset.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  int AnchorGrab(int) override { return -1; }
  // Param.Grabs.
  int MinGrabs() override { return Param.Grabs; }
  // Placed at once: no creation drag.
  bool IsCreateEnd_(int, std::span<TRealPoint>, TPoint) override { return true; }

  // The point of the guide nearest to aPoint, and how far aPoint lies
  // from the guide.
  virtual TRealPoint SnapTarget(TRealPoint aPoint) = 0;
  virtual double SnapDistance(TRealPoint aPoint) = 0;

  // Where the labels of the horizontal and of the vertical lines were
  // drawn last (empty before).
  TRect TextRectH() const { return FTextRectH; }
  TRect TextRectV() const { return FTextRectV; }

  // The size of the page surface the lines span in the context the line was
  // made in (the default page size without one).
  TPoint SurfaceSize() const;

protected:
  explicit TReferLine(const TObjParam &aParam);
  // The round handle of the one grab.
  void AfterConstruction() override;

  // Horizontal lines at y = s, 2s, ... (s = point.y rounded, none when
  // point.y <= 0 or s is 0) across the surface; only the first unless
  // aAll. With aAll the label: s (a blank before one or two digits) at the
  // left, just above the first line.
  void DrawHLines(TCanvas &aCanvas, TRealPoint aPoint, bool aAll);
  // The same upright at x = s, 2s, ...; the label right of the first
  // line at the top.
  void DrawVLines(TCanvas &aCanvas, TRealPoint aPoint, bool aAll);

  TRect FTextRectH;
  TRect FTextRectV;
};

// The maker: the guide spans the whole surface, so that is what it
// repaints and what it covers.
class TReferMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  // The whole surface, then the two labels; then the guide is recorded
  // again.
  void Invalidate(bool aEraseBack) override;
  void SetBounds() override;
};

class TReferCross : public TReferLine {
  LUMORA_OBJECT(TReferCross, TReferLine)
public:
  static constexpr const char16_t *kKindName = kinds::GuideLine.utf16();
  static constexpr bool kHasPropBox = false;
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // crHSplit when the vertical line is nearer to the point, else crVSplit.
  TCursor Cursor(int aX, int aY) override;
  // The grab point as it is.
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  // One vertical and one horizontal line through the dragged point.
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TReferLine::DrawObj;
  // The grid both ways with both labels.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The point of the nearer line: (aPos.x, P.y) when the horizontal line
  // is at least as near, else (P.x, aPos.y).
  TRealPoint AdsorbPointAt(TRealPoint aPos) override;
  // The crossing point.
  TRealPoint SnapTarget(TRealPoint aPoint) override;
  // The distance to the nearer line; the cursor follows that line.
  double SnapDistance(TRealPoint aPoint) override;

protected:
  TReferCross() : TReferCross(DefaultParam()) {}
  explicit TReferCross(const TObjParam &aParam);

private:
  TCursor FCursor = crVSplit;
};

class TReferVertical : public TReferLine {
  LUMORA_OBJECT(TReferVertical, TReferLine)
public:
  static constexpr const char16_t *kKindName = u"垂直基準線";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  TCursor Cursor(int, int) override { return crHSplit; }
  // Only the x of the grab point: (x, 0).
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  void DragDraw(TCanvas &aCanvas, TGrabRect &aSave, const TGrabRect &aRect) override;
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TReferLine::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The point of the line at aPos's height.
  TRealPoint AdsorbPointAt(TRealPoint aPos) override { return SnapTarget(aPos); }
  TRealPoint SnapTarget(TRealPoint aPoint) override;
  double SnapDistance(TRealPoint aPoint) override;

protected:
  TReferVertical() : TReferVertical(DefaultParam()) {}
  explicit TReferVertical(const TObjParam &aParam);
};

class TReferHorizon : public TReferLine {
  LUMORA_OBJECT(TReferHorizon, TReferLine)
public:
  static constexpr const char16_t *kKindName = u"水平基準線";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  TCursor Cursor(int, int) override { return crVSplit; }
  // Only the y of the grab point: (0, y).
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  void DragDraw(TCanvas &aCanvas, TGrabRect &aSave, const TGrabRect &aRect) override;
  void DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) override;
  using TReferLine::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The point of the line at aPos's x.
  TRealPoint AdsorbPointAt(TRealPoint aPos) override { return SnapTarget(aPos); }
  TRealPoint SnapTarget(TRealPoint aPoint) override;
  double SnapDistance(TRealPoint aPoint) override;

protected:
  TReferHorizon() : TReferHorizon(DefaultParam()) {}
  explicit TReferHorizon(const TObjParam &aParam);
};

// Registers the cross, the vertical and the horizontal guide line.
void RegisterReferLines(TObjClassList &aList);

} // namespace lumora
