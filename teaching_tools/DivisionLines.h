#pragma once
// The equal-division lines "等分線": a rectangle open at the top, drawn as
// its two sides and its bottom, with n - 1 lines across its full height
// dividing its width into n equal parts. It is the rectangle figure in all
// but its drawing; n is Param.ObjValue (set in the property page "目盛"
// from 1 to 50, or by "固有値" from 1 up) and nothing is written after the
// drawable options.
#include <span>

#include "figures/Rectangles.h"

namespace lumora {

class TObjClassList;

class TNumbers2 : public TRectangle {
  LUMORA_OBJECT(TNumbers2, TRectangle)
public:
  static constexpr const char16_t *kKindName = u"等分線";
  // The counts the property page accepts.
  static constexpr int32_t kMinParts = 1;
  static constexpr int32_t kMaxParts = 50;
  // The most lines one drawing makes, wider than any page.
  static constexpr int64_t kMaxLines = 20000;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  int32_t Parts() const { return Param.ObjValue(); }
  // What the property page sets: False (nothing changes) outside 1 to 50.
  bool SetParts(int32_t aParts);

  using TRectangle::DrawObj;
  // Nothing with a line colour of clNone. The sides and the bottom, then
  // the division lines parallel to the sides, at most one per pixel of
  // width: a count beyond the width fills it.
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // "固有値": Data sets n to aArg[1] when it is 1 or more (no upper limit);
  // Value answers n (an Integer).
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // A count of 0 or less becomes the number in Param.Text, else 10; then
  // the drawable ReMake.
  void ReMake() override;

protected:
  TNumbers2() : TNumbers2(DefaultParam()) {}
  explicit TNumbers2(const TObjParam &pParam);
};

void RegisterDivisionLines(TObjClassList &aList);

} // namespace lumora
