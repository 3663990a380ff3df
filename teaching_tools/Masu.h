#pragma once
// The litre box "リットル升": an upright box open at the top, drawn with
// thick black walls, with a water surface that is raised and lowered and 1
// to 50 equal graduation ticks on its left wall. In presentation the water
// surface is dragged, and "固有値" reads or sets the fill level in per cent.
//
// Polygon: ten points, one per grab. 0 to 3 the corners (top left, top
// right, bottom right, bottom left), 4 to 7 the side middles (left, right,
// top, bottom), 8 the level handle on the water surface three quarters
// across, 9 the end of the ticks on the top edge. The surface is the
// parallel of the bottom (3 to 2) through point 8; the level is its
// distance from the bottom, measured towards the top edge, so a turned or
// mirrored box fills from its own bottom.
//
// The number of divisions travels in the parameter text; nothing is stored
// after the drawable options.
#include <array>
#include <span>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"

namespace lumora {

class TObjClassList;

class TkMasu : public TDrawObj, public IOwnGrab {
  LUMORA_OBJECT(TkMasu, TDrawObj)
public:
  static constexpr const char *kIconSvg = "litrebox.svg";
  static constexpr const char16_t *kKindName = u"リットル升";
  static constexpr int kMinDivisions = 1;
  static constexpr int kMaxDivisions = 50;
  static constexpr int kDefaultDivisions = 10;
  // The walls' colour.
  static constexpr TColor kWallColor = 0x000000;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  int Divisions() const { return casesw; }
  // What the page "目盛" sets: False (nothing changes) outside 1 to 50.
  bool SetDivisions(int aCount);
  // The level: the distance of the surface from the bottom, positive
  // towards the top edge.
  double Level() const;
  // The box height: the length of the left wall.
  double BoxHeight() const;
  // The two ends of the water surface of aPolygon.
  static std::array<TRealPoint, 2> LevelLine(std::span<const TRealPoint> aPolygon);

  // ---- Overrides ----

  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  void LoadOption(TMetaStream &aStream) override;
  // In presentation: True for every command; "固有値" sets the level in per
  // cent of the height. In author mode: False, nothing changes.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  void ReMake() override;
  // "固有値" in presentation: the level in per cent (an Integer); False in
  // author mode.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  int CreateAnchorGrab() override { return 9; }
  bool PtInObj(TPoint pPoint) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  int AnchorGrab(int pGrab) override;
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;
  int MinGrabs() override;

  // ---- IOwnGrab ----
  // Grab 8: anywhere within the line width + 5 of the whole water surface.
  bool PtInGrab(int aNo, int X, int Y) override;
  void DrawGrab(TCanvas &, int) override {}
  TRect GetGrabRect(int) override { return {0, 0, 0, 0}; }

protected:
  TkMasu();
  explicit TkMasu(const TObjParam &pParam);
  void AfterConstruction() override;

private:
  // The count of a parameter text: aDefault when it is no number, else
  // brought into 1 to 50.
  static int CountOf(const QString &aText, int aDefault);

  int casesw = kDefaultDivisions;
};

class TMasuMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
};

void RegisterMasu(TObjClassList &aList);

} // namespace lumora
