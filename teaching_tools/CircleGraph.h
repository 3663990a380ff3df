#pragma once
// The pie chart "円グラフ": a circle divided by radii into sectors. Every
// sector boundary is a grab on the rim; a spare boundary waits at 7/8 of the
// radius towards point 0 (the top of a new chart), and dragging it out round
// the rim adds a sector, after which a new spare is added. Sectors take the
// paint tool's colour, an optional scale of ticks runs round the rim, and
// the sectors' shares in per cent are read as "固有値".
//
// Polygon: points 0 to 3 are the ends of the two diameters (a new chart: 0
// top, 1 right, 2 bottom, 3 left); points 4 and up are the boundary grabs,
// Param.Grabs = 4 + the number of sectors. Each boundary has one item in
// the sector list, sorted by its angle clockwise from point 0 (an angle of
// 0 counts as 2 pi, so the spare sorts last).
//
// Param.Text: "1" ticks shown, "2" hidden. After the drawable options the
// record holds Int32 n = Grabs - 4 and n x {Double angle, Int32 colour,
// Int32 grab number}.
#include <memory>
#include <vector>

#include "core/drawable/DrawExe.h"
#include "core/model/Interfaces.h"
#include "figures/CustomCircle.h"
#include "teaching_tools/ChartShares.h"

namespace lumora {

class TObjClassList;

class TCircleGraph : public TCustomCircle, public IQvScale {
  LUMORA_OBJECT(TCircleGraph, TCustomCircle)
public:
  static constexpr const char *kIconSvg = "piechart.svg";
  static constexpr const char16_t *kKindName = u"円グラフ";
  // The first boundary grab, and the fewest grabs a chart has.
  static constexpr int kFirstBoundary = 4;
  static constexpr int kMinGrabs = 5;
  // No drag may bring the diameter below this many pixels.
  static constexpr double kMinDiameter = 50;

  // One sector boundary and the sector that starts there.
  // FValue: radians clockwise from point 0, in (0, 2 pi].
  using TGraph = TChartItem;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  float GetVersion() const override { return 3.21f; }
  ~TCircleGraph() override;

  const std::vector<TGraph> &Graphs() const { return FGraphs; }
  // The spare point of aPolygon: 7/8 of the way from the middle of points
  // 0 and 2 to point 0.
  static TRealPoint SparePoint(std::span<const TRealPoint> aPolygon);
  // Whether grab aNo of aPolygon lies, rounded, on the rounded spare point.
  static bool IsSpare(std::span<const TRealPoint> aPolygon, int aNo);
  // Whether aPolygon's chart is mirrored (point 1 to the left of the 2-0
  // diameter seen upright).
  static bool Cource(std::span<const TRealPoint> aPolygon);
  // Every item's angle from the polygon, then the list sorted by it.
  void ReSort();
  // Adds a spare boundary when none lies on the spare point; then re-sorts.
  void EnsureSpare();
  // What the page "目盛" sets: the ticks shown ("1") or hidden ("2").
  void SetTicksShown(bool aShown);
  bool TicksShown() const { return Param.Text == QStringLiteral("1"); }

  // ---- Overrides ----

  // The maker TEnGraphMake; in smExec also the executor TCircleGraphExe.
  void CreateMode(TSysMode aMode) override;
  // The rubber band and a line from every boundary to the centre.
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  void HideDragImage(TCanvas &pCanvas, const TGrabRect &pSave) override;
  using TCustomCircle::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  // None for a conductor or an original input or output.
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  // "固有値" cannot be set: False. Others: the drawable object's.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // Version 1.53: the oldest drawable options, then the old layout.
  void LoadOption_Old(TMetaStream &aStream) override;
  // "固有値": the shares clockwise from point 0, e.g. "25:75".
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // The last grab.
  int CreateAnchorGrab() override { return Param.Grabs - 1; }
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  bool TakeColor(TPoint pPoint, TColor pColor, bool &pMore) override;
  bool DelPoint(int pNo) override;
  int MinGrabs() override;
  void ReverseObj() override;
  void TurnUpside() override;

  // ---- IQvScale ----
  void PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) override;
  void ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;

protected:
  TCircleGraph();
  explicit TCircleGraph(const TObjParam &pParam);

private:
  // The old item layout (version 2.11 or less).
  void LoadOldLayout(TMetaStream &aStream);
  // Whether the list fits the grabs: one item per boundary grab.
  bool ListFits() const;
  // One item per boundary grab of the polygon, uncoloured, sorted.
  void RebuildList();
  bool IsPtInGraph(size_t i, double aHome, TRealPoint aPos) const;
  void DrawSector(TCanvas &aCanvas, std::span<const TRealPoint> P, size_t i, bool aMirrored);

  std::vector<TGraph> FGraphs;
};

// The chart's maker: after the standard re-make a spare boundary is kept
// and the list sorted; in presentation an update sorts first.
class TEnGraphMake : public TCircleMake {
public:
  using TCircleMake::TCircleMake;
  void ReMake(const TGrabRect &aGrab) override;
  void Update() override;
};

// The chart's presentation executor: the end of a drag sorts the list.
class TCircleGraphExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  void EndDrag() override;
};

void RegisterCircleGraph(TObjClassList &aList);

} // namespace lumora
