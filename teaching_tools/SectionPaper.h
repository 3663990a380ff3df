#pragma once
// The grid paper "方眼紙": a rectangle ruled into square cells of a real size
// (1 cm on the screen for a new paper); and the geoboard "ジオボード", the
// same rectangle with a pin at every inner grid point instead of lines.
// Dragged points inside either snap to the grid points; "固有値" reads and
// sets the paper's area in cells.
//
// Polygon: 8 points, the corners (top left, top right, bottom right,
// bottom left) and the middles of the left, right, top and bottom sides.
// The cell size is Param.ObjValue in thousandths of a pixel, never below
// kMinCell; there is no option block of its own.
#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"

namespace lumora {

class TObjClassList;

// Prints a scaled paper: the line width scaled by aZoom (at least 1) for
// the call, the pen cleared; a coated paper with a transparency through
// the background keeper, else the polygon mapped to (aZoom x + ax,
// aZoom y + ay) and drawn at aZoom times the system zoom.
void PrintScaledPaper(TDrawObj &aObj, TCanvas &aCanvas, double aZoom, int ax, int ay);

class TSectionPaper : public TDrawObj, public IQvScale {
  LUMORA_OBJECT(TSectionPaper, TDrawObj)
public:
  static constexpr const char16_t *kKindName = u"方眼紙";
  // The smallest cell in thousandths of a pixel: a stored 0 or a huge
  // number of cells can neither divide by zero nor draw millions of lines.
  static constexpr int32_t kMinCell = 2000;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  // 1 cm on the screen in thousandths of a pixel.
  static int32_t CentimetreCell();

  bool FCoating = true;
  double FBoxSize = 0;
  int xcnt = 0;
  int ycnt = 0;

  double CellSize() const { return FBoxSize; }
  // The cell counts across and down the paper shows (each rounded).
  int CellsAcross() const;
  int CellsDown() const;
  // The cell counts xcnt x ycnt on the paper: the larger cell that covers
  // the old paper, the paper rebuilt upright at its corner 0 and turned as
  // it was.
  void Reckeisan();
  // Param.ObjValue kept at kMinCell or more (a negative one: 1 cm); then
  // FBoxSize from it.
  void TakeCellSize();

  // ---- Overrides ----
  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  void LoadOption(TMetaStream &aStream) override;
  // "固有値": divides the paper into aArg[1] cells of area; True.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  void PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) override;
  // As PrintObj: a page printed or drawn zoomed keeps the paper's widths.
  void ZoomDraw(TCanvas &pCanvas, double pZoom, int px, int py) override;
  // The old reader, then the cell size from the parameter text (the
  // default cell when it is not a number).
  void LoadOption_Old(TMetaStream &aStream) override;
  // "固有値": the area in cells, two decimals; True.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // Inside: the nearest grid point; outside: the nearest polygon point.
  TRealPoint AdsorbPointAt(TRealPoint aPos) override;
  bool PtInObj(TPoint pPoint) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // Proportional corner moves scale the cell size; side moves keep it.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;

  // ---- IQvScale ----
  void ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;

protected:
  TSectionPaper();
  explicit TSectionPaper(const TObjParam &pParam);
  // The grid (or the pins) at the zoom aZoom.
  virtual void DrawGrid(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom);
};

class TGeoBoard : public TSectionPaper {
  LUMORA_OBJECT(TGeoBoard, TSectionPaper)
public:
  static constexpr const char16_t *kKindName = u"ジオボード";
  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

protected:
  TGeoBoard();
  explicit TGeoBoard(const TObjParam &pParam);
  void DrawGrid(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;
};

class TSectionMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  // The bounds; the centre and rotation centre at the middle of points 4
  // and 5; the cell size from the value.
  void SetCenter() override;
};

void RegisterSectionPapers(TObjClassList &aList);

} // namespace lumora
