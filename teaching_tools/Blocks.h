#pragma once
// The stacked blocks "ブロック": a box of unit cubes, up to 10 high, 10
// across and 10 deep, drawn in an oblique view with a lit top, a plain
// front and a shaded right side. Each cube keeps its own colour (the paint
// tool colours the cube it hits); the counts are set in the property box or
// through "固有値" as the text "depth:across:height".
//
// Polygon: the four corners of the bounding box (0 top left, 1 top right,
// 2 bottom right, 3 bottom left; the side middles follow as 4 to 7 after a
// drag). 14 grabs: 0-7 the frame (no snapping), 8-13 cube corners that
// only snap (form gfOwn, never dragged). The counts are the value bytes 0
// (layers), 1 (across) and 2 (depth, signed) of the parameter record; the
// option block is the colour of every cube in use.
#include <array>
#include <memory>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/KindNames.h"

namespace lumora {

class TObjClassList;
class TkBlocks;

// One cube: its faces in the owner's box and its colour.
class TBlock {
public:
  // Layout constants of the cube shape: front width share W, depth share
  // D, height units per cube N, front height H, slope S, depth rise T.
  static constexpr double W = 1.96, D = 1.04, N = 17, H = 13, S = 0.95, T = 3.05;

  TBlock(TkBlocks *aOwner, int ax, int ay, int az);

  // The total width of a w-across, d-deep assembly in cube widths.
  static double 幅(double a横数, double a奥数);
  // The total height in cube heights.
  static double 高さ(double a横数, double a上数, double a奥数);
  static double 全幅(double a幅, double a横数, double a奥数);
  static double 全高(double a高, double a横数, double a上数, double a奥数);

  // The factors from the counts, then the faces in the box of aCorners.
  void Layout(std::span<const TRealPoint> aCorners, int w, int h, int d);
  // The cube drawn in its faces' place.
  void Draw(TCanvas &aCanvas) const;
  // The silhouette: back 0, back 1, back 2, front 2, front 3, front 0.
  std::array<TRealPoint, 6> Silhouette() const;
  bool Hit(TRealPoint aPoint) const;

  TColor Color() const { return FColor; }
  void SetColor(TColor aColor) { FColor = aColor; }
  const TReal4Point &Front() const { return F正面; }
  const TReal4Point &Back() const { return F背面; }

  TkBlocks *FOwner;
  TReal4Point F正面;
  TReal4Point F背面;
  TColor FColor = 0xFFFFFF;
  int x, y, z;
  double F下端調整 = 0, F高さ係数 = 0, F幅係数 = 0, F幅調整 = 0, F奥行係数 = 0, F右行係数 = 0;
};

class TkBlocks : public TDrawObj {
  LUMORA_OBJECT(TkBlocks, TDrawObj)
public:
  static constexpr const char16_t *kKindName = kinds::Blocks.utf16();
  static constexpr int kMost = 10;
  static constexpr int kGrabCount = 14;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  ~TkBlocks() override;

  int 上数() const { return F上数; }
  int 横数() const { return F横数; }
  int 奥数() const { return F奥数; }
  // The cube at layer, across, depth; null outside the counts.
  TBlock *Block(int aLayer, int aAcross, int aDepth) const;
  // Sets the counts (each kept within -10..10), keeping the cube size and
  // the bottom-left corner, and stores them in the value bytes; the maker
  // re-makes the object.
  void SetCounts(int a上数, int a横数, int a奥数);
  // Every cube in use takes aColor.
  void PaintAll(TColor aColor);
  // Creates the missing cubes inside the counts, lays every cube out in
  // the polygon's box, releases the cubes outside the counts.
  void BuildBlocks();
  // The face colour when the property panels were made.
  TColor FsvColor = 0xFFFFFF;

  // ---- Overrides ----
  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  // "固有値": the counts from the text "depth:across:height"; True.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  void ReMake() override;
  TCommonObj *Search(TRealPoint aPos, TSearch aKind) override;
  // "固有値": "depth:across:height"; True.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // The visible cube corner nearest to aPos; (MaxInt, MaxInt) for none.
  TRealPoint AdsorbPointAt(TRealPoint aPos) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // The cube hit takes the colour; False when no cube is hit.
  bool TakeColor(TPoint pPoint, TColor pColor, bool &pMore) override;
  int MinGrabs() override;

protected:
  TkBlocks();
  explicit TkBlocks(const TObjParam &pParam);
  void AfterConstruction() override;

private:
  // The counts from the value bytes (clamped to -10..10).
  void CountsFromBytes();
  void CountsToBytes();
  // Grabs 0-7 lose snapping, 8-13 become the object's own.
  void FormatGrabInfo();
  // The visible cubes in the order of the hit test.
  std::vector<TBlock *> VisibleBlocks() const;
  bool HasCubes() const { return F上数 > 0 && F横数 > 0 && F奥数 > 0; }

  int F上数 = 1;
  int F横数 = 1;
  int F奥数 = 1;
  int F形状 = 0;
  std::array<std::array<std::array<std::unique_ptr<TBlock>, kMost>, kMost>, kMost> FBlocks;
};

class TBlockMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  // The bounds, the centre and rotation centre at the centroid of the
  // corners, then the cubes built.
  void SetCenter() override;
  // A changed face colour recolours every cube.
  void ReleaseProperty() override;
};

void RegisterBlocks(TObjClassList &aList);

} // namespace lumora
