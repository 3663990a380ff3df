#pragma once
// The graph paper "グラフ用紙": an upright rectangle ruled in real
// millimetres, with families of lines every 1 mm, 5 mm, 1 cm, 5 cm and
// 10 cm and an outer frame, each switched on or off (the bits of
// Param.ObjValue). Dragged points inside snap to the crossings of the
// finest family shown. It cannot be turned.
//
// Polygon: the 4 corners (the side middles follow after a drag); 8 grabs.
// No option block of its own.
#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"

namespace lumora {

class TObjClassList;

class TChartPaper : public TDrawObj, public IQvScale {
  LUMORA_OBJECT(TChartPaper, TDrawObj)
public:
  static constexpr const char16_t *kKindName = u"グラフ用紙";
  // The bits of the line set.
  static constexpr int32_t kFrame = 1, k10cm = 2, k5cm = 4, k1cm = 8, k5mm = 16, k1mm = 32;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // Screen pixels per millimetre.
  double Fmmpics = 0;

  int32_t LineSet() const { return Param.ObjValue(); }
  void SetLineSet(int32_t aSet) { Param.SetObjValue(aSet & 63); }
  // Whether the family of bit aBit is set and its lines lie at least a
  // pixel apart at the display zoom.
  bool FamilyShown(int32_t aBit) const;
  // The line set the panel gives: the frame, then 10 cm, 5 cm, 1 cm, 5 mm
  // and 1 mm as checked.
  static int32_t LineSetOf(bool aFrame, bool a10cm, bool a5cm, bool a1cm, bool a5mm, bool a1mm);

  // ---- Overrides ----
  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  void PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) override;
  // As PrintObj: a page printed or drawn zoomed keeps the paper's widths.
  void ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) override;
  TRealPoint AdsorbPointAt(TRealPoint aPos) override;
  // The four corners.
  int OutlinePoints(std::span<TRealPoint> aPoints) override;
  bool PtInObj(TPoint pPoint) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // Turning through a grab has no effect.
  double RotateAngle(int aGrabNo, TRealPoint aOffSet, TGrabRect &aRect) override;

  // ---- IQvScale ----
  void ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;

protected:
  TChartPaper();
  explicit TChartPaper(const TObjParam &pParam);
  void DrawLines(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom);
};

class TChartppMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  // The bounds take in the frame pen; the centre is their middle.
  void SetCenter() override;
};

void RegisterChartPaper(TObjClassList &aList);

} // namespace lumora
