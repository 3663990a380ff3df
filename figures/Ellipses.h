#pragma once
// The ellipse "楕円" and the true circle "真円" of the "図形" section: drawn
// out, reshaped by their four axis ends and measured through "固有値" by
// their true area (pi x A x B), not by the area of the sampled outline.
//
// Dragging an ellipse's axis end moves it along its axis with the other end
// fixed, and the other axis keeps its length, moving to the new centre.
// Dragging any end of a true circle gives the circle whose diameter runs from
// the fixed end to the foot of the dragged point. A drag that would leave an
// axis shorter than 5 pixels is refused.
#include "figures/CustomCircle.h"

namespace lumora {

class TObjClassList;

class TkCircle : public TCustomCircle {
  LUMORA_OBJECT(TkCircle, TCustomCircle)
public:
  static constexpr const char16_t *kKindName = u"楕円";

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // pi x A x B, square pixels.
  double TrueArea();

  // ---- Overrides ----

  using TCustomCircle::DrawObj;
  // One polygon through the outline of aPolygon, brush and pen as
  // PrepareCanvas sets them.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // "固有値": TrueAreaData / TrueAreaValue of TrueArea; other commands go to
  // the drawable object.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // 3.
  int CreateAnchorGrab() override;
  // The ellipse rule (AxisDragFits keeping the other axis).
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The ellipse: AxisDrag keeping the other axis.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // Param.Grabs := 4; 4.
  int MinGrabs() override;

protected:
  TkCircle() : TkCircle(DefaultParam()) {}
  // The kind name and the default polygon (0,-48), (60,0), (0,48), (-60,0).
  explicit TkCircle(const TObjParam &pParam);
};

class TkCircles : public TCustomCircle {
  LUMORA_OBJECT(TkCircles, TCustomCircle)
public:
  static constexpr const char16_t *kKindName = u"真円";

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  // pi x A x A, square pixels.
  double TrueArea();

  // ---- Overrides ----

  using TCustomCircle::DrawObj;
  // As the ellipse's.
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // 3.
  int CreateAnchorGrab() override;
  // The circle rule (AxisDragFits with the dragged axis as both axes);
  // FormatGrab is the base's circle rule.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // Param.Grabs := 4; 4.
  int MinGrabs() override;

protected:
  TkCircles() : TkCircles(DefaultParam()) {}
  // The kind name and the default polygon (0,-32), (32,0), (0,32), (-32,0).
  explicit TkCircles(const TObjParam &pParam);
};

// Registers "楕円" and "真円".
void RegisterEllipseFamily(TObjClassList &aList);

} // namespace lumora
