#pragma once
// The two-way tape diagram "XYﾃｰﾌﾟ図": a rectangle cut into columns by an x
// unit and into rows by a y unit, each set with a handle inside the
// rectangle, so that it shows a grid of cells (the area model). Cells are
// coloured one by one with the paint tool; the quantity ("固有値") is the
// pair width / x unit and height / y unit written "x:y".
//
// Polygon: ten points. 0 to 3 the corners, 4 to 7 the side middles (left,
// right, top, bottom), 8 the x unit handle on the line 4-5 (the x unit is
// its distance from 4), 9 the y unit handle on the line 6-7.
//
// After the drawable options the record holds Int32 columns, Int32 rows and
// the colours of those cells column by column (black written as 0). The
// colour grid holds 100 x 100 cells: a record never carries more, and a
// record with more keeps only those.
#include <array>
#include <span>
#include <vector>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/KindNames.h"

namespace lumora {

class TObjClassList;

class TkNLines2 : public TDrawObj {
  LUMORA_OBJECT(TkNLines2, TDrawObj)
public:
  static constexpr const char *kIconSvg = "xytape.svg";
  static constexpr const char16_t *kKindName = kinds::XYTapeDiagram.utf16();
  // The grid's columns and rows.
  static constexpr int kGrid = 100;
  // No drag leaves a unit shorter than this many pixels.
  static constexpr int kMinUnit = 5;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The grid rebuilt from aPolygon: units, counts and the cells' corners.
  void Rebuild(std::span<const TRealPoint> aPolygon);
  int Columns() const { return DivCnty; }
  int Rows() const { return DivCntt; }
  // The colour of cell (i, j) as held: -1 none, black as 1.
  int32_t CellColor(int i, int j) const { return kawacd[size_t(i * kGrid + j)]; }
  // The corners of cell (i, j) of the last rebuild (both below the grid).
  const std::array<TPoint, 4> &Cell(int i, int j) const;

  // ---- Overrides ----

  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  // "固有値": "x:y" sets both units so that the width holds x and the
  // height y of them; anything but two numbers answers False.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  void ReMake() override;
  // "固有値": "x:y" with two decimals at most.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  int CreateAnchorGrab() override { return 9; }
  bool PtInObj(TPoint pPoint) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  int AnchorGrab(int pGrab) override;
  // Every cell holding the point takes the colour.
  bool TakeColor(TPoint pPoint, TColor pColor, bool &pMore) override;
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;
  int MinGrabs() override;

protected:
  TkNLines2();
  explicit TkNLines2(const TObjParam &pParam);

private:
  // Column and row boundary points of the last rebuild.
  TRealPoint Top(int k) const;
  TRealPoint Bottom(int k) const;
  TRealPoint Left(int k) const;
  TRealPoint Right(int k) const;
  // The boundary points 0 to aCount, kept for the cells and the lines.
  void KeepBoundaries(int aColumns, int aRows);

  int32_t habay = 0;
  int32_t habat = 0;
  int DivCnty = 1;
  int DivCntt = 1;
  // The polygon of the last rebuild and the row offset (signed distance of
  // point 9 from the top edge).
  std::array<TRealPoint, 4> FCorners{};
  double FRowStep = 0;
  std::vector<int32_t> kawacd = std::vector<int32_t>(size_t(kGrid * kGrid), -1);
  // Cell (i, j) at i + kGrid x j, for the cells inside the grid.
  std::vector<std::array<TPoint, 4>> kawaRect;
  // Top, bottom, left and right boundary points 0 to the drawn counts.
  std::vector<TRealPoint> FTops, FBottoms, FLefts, FRights;
};

class TNLines2Make : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
};

void RegisterNLines2(TObjClassList &aList);

} // namespace lumora
