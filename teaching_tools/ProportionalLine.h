#pragma once
// The proportional number line "比例数直線": two parallel number lines, one
// near the top and one near the bottom of the object, joined at the left
// end, with ticks at equal spacing on both (which the property page can
// hide) and an end tick on both at a common point. The first tick sets the
// spacing and the tick length; the end tick moves freely. The object stays
// axis-parallel.
//
// Polygon and grabs: ten points on the number line's frame: 0 to 3 the
// corners, 9, 5, 6, 7 the side middles, 4 the first tick (its x the
// spacing from the left edge, its depth below the top half the tick
// length), 8 the end tick (its y the height of the upper line). The flag
// (1 ticks shown, 3 hidden) travels as its digits in Param.Text; nothing
// is written after the drawable options.
#include <span>

#include "teaching_tools/NumberLine.h"

namespace lumora {

class TObjClassList;

class TNumbersH : public TNumberFrame {
  LUMORA_OBJECT(TNumbersH, TNumberFrame)
public:
  static constexpr const char16_t *kKindName = u"比例数直線";
  // The most ticks a drawing makes on each line.
  static constexpr int kMaxTicks = 20000;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // Whether the equal-division ticks are shown.
  bool TicksShown() const { return casesw == 1; }
  // What the property page "等分線" sets: the ticks shown (1) or hidden (3),
  // written into Param.Text, and the object drawn anew.
  void SetTicksShown(bool aShown) { SetSetting(aShown ? 1 : 3); }

  // ---- Overrides, in the order of their slots ----

  // haba is the tick spacing in whole pixels.
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // "固有値": Data moves the end tick along the upper line so that the
  // object's length is aArg[1] tenths of the distance from the first tick
  // to it (False below 1 or for a distance under 1 pixel). Value answers
  // that length in tenths (an Int64); False when the ticks lie within a
  // pixel of each other.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // 8.
  int CreateAnchorGrab() override;
  // Edges stay 10 apart, the right end 10 beyond the end tick, the left end
  // not past the first tick; the end tick moves freely, the first tick as
  // long as the spacing stays at least a pixel.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The polygon, then the side middles.
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;

protected:
  TNumbersH() : TNumbersH(DefaultParam()) {}
  explicit TNumbersH(const TObjParam &pParam);
  // Corners and sides resize the frame with the ticks kept at their
  // offsets; the ticks move, keeping one height.
  void FormatFrame(int aNo, TRealPoint N, const TGrabRect &old, TGrabRect &r) override;
};

void RegisterProportionalLine(TObjClassList &aList);

} // namespace lumora
