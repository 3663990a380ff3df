#pragma once
// The tape diagram "テープ図": a horizontal strip cut into equal cells by a
// unit length, so that the strip shows how many units it holds. Cells are
// coloured one by one with the paint tool; the right end and the unit are
// dragged through two grips the strip draws itself (thick coloured lines),
// in presentation too. Its quantity ("固有値") is the ratio of the strip's
// length to the unit.
//
// Polygon: nine points. 0 to 3 the corners (top left, top right, bottom
// right, bottom left), 4 to 7 the side middles (left, right, top, bottom),
// 8 the unit handle on the centre line: the unit is its distance from 4.
//
// Options: Value1 of the event options is always 7, Value2 the last
// Round(length / unit x 100). After the drawable options the record holds
// Int32 n - 1 (n the number of cells), n x 32 zero bytes and n Int32
// colours.
#include <span>
#include <vector>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"
#include "core/model/KindNames.h"

namespace lumora {

class TObjClassList;

class TNumberLines : public TDrawObj, public IOwnGrab {
  LUMORA_OBJECT(TNumberLines, TDrawObj)
public:
  static constexpr const char *kIconSvg = "tape.svg";
  static constexpr const char16_t *kKindName = kinds::TapeDiagram.utf16();
  // The pens of the two own grips: the right end and the unit handle.
  static constexpr TColor kEndGripColor = 0x800000;
  static constexpr TColor kUnitGripColor = 0x808000;
  // No drag makes the unit shorter than this.
  static constexpr double kMinUnit = 3;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // The cells of a strip whose top edge is aLength long with the unit aUnit
  // (none below a unit of 1), and Round(ratio x 100) into aRatio100.
  static int CellCount(double aLength, double aUnit, int32_t *aRatio100 = nullptr);
  // The unit: the distance from the left side's middle to the unit handle.
  double Unit() const;
  // The cells of the strip now (Value2 brought up to date).
  int Cells();
  const std::vector<int32_t> &Colors() const { return FColorTb; }

  // ---- Overrides ----

  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  bool PtinSelf(TRealPoint aPos, TSearch aKind) override;
  // Grabs 5 and 8 are written as plain grabs.
  void SaveToStream(TStream &aStream) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  // "固有値": the strip becomes aArg[1] units long, the unit kept.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  float GetVersion() const override;
  // "固有値": the length / unit with two decimals (a Double); the Integer 1
  // for a unit below 1.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  int CreateAnchorGrab() override { return 8; }
  bool PtInObj(TPoint pPoint) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  int AnchorGrab(int pGrab) override;
  // The cell under the point takes the colour.
  bool TakeColor(TPoint pPoint, TColor pColor, bool &pMore) override;
  // Step 0: the right button only; later steps: either button.
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;
  int MinGrabs() override;

  // ---- IOwnGrab ----
  bool PtInGrab(int aNo, int X, int Y) override;
  void DrawGrab(TCanvas &aCanvas, int aNo) override;
  TRect GetGrabRect(int) override { return {0, 0, 0, 0}; }

protected:
  TNumberLines();
  explicit TNumberLines(const TObjParam &pParam);
  void AfterConstruction() override;

private:
  // The table grown (never shrunk) to Trunc(x + 0.9) entries of -1.
  void GrowColors(double x);
  void SetOwnGrabs();
  // The line through point 8 parallel to the left edge, across the strip.
  static TRealLine UnitLine(std::span<const TRealPoint> P);

  std::vector<int32_t> FColorTb;
};

class TNumberLinesMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetBounds() override;
  void SetCenter() override;
};

void RegisterNumberLines(TObjClassList &aList);

} // namespace lumora
