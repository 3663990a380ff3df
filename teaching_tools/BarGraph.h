#pragma once
// The band chart "帯グラフ": a rectangular band divided by cross lines into
// segments. Every segment boundary is a grab inside the band at 2/3 of its
// height; a spare boundary waits on the left edge at one sixth of the way up
// from point 3, and dragging it along the band adds a segment, after which a
// new spare is added. Segments take the paint tool's colour, an optional
// scale of ticks runs along the bottom edge, and the segments' shares in
// per cent are read as "固有値".
//
// Polygon: points 0 to 3 are the corners (a new chart: top left, top right,
// bottom right, bottom left), 4 to 7 the side middles (left, right, top,
// bottom); points 8 and up are the boundary grabs, Param.Grabs = 8 + the
// number of segments. Each boundary has one item in the segment list,
// sorted by its position along the band (its distance from the left edge
// over the band's length; the spare sorts first).
//
// Param.Text: "1" ticks shown, "2" hidden. After the drawable options the
// record holds Int32 n = Grabs - 8 and n x {Double position, Int32 colour,
// Int32 grab number}.
#include <array>
#include <vector>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"
#include "teaching_tools/ChartShares.h"

namespace lumora {

class TObjClassList;

class TBarGraph : public TPolyObj, public IQvScale {
  LUMORA_OBJECT(TBarGraph, TPolyObj)
public:
  static constexpr const char *kIconSvg = "bandchart.svg";
  static constexpr const char16_t *kKindName = u"帯グラフ";
  static constexpr int kFirstBoundary = 8;
  static constexpr int kMinGrabs = 9;
  // A frame drag may not make the band lower or shorter than these.
  static constexpr double kMinHeight = 30;
  static constexpr double kMinLength = 50;

  // One boundary and the segment that starts there.
  // FValue: the position along the band, 0 to 1.
  using TGraph = TChartItem;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  float GetVersion() const override { return 3.21f; }
  ~TBarGraph() override;

  const std::vector<TGraph> &Graphs() const { return FGraphs; }
  // P3 + (P0 - P3) / 6.
  static TRealPoint SparePoint(std::span<const TRealPoint> aPolygon);
  static bool IsSpare(std::span<const TRealPoint> aPolygon, int aNo);
  // The four corners of item i's segment, from its boundary to the next
  // boundary along the band (the last to the end edge).
  std::array<TRealPoint, 4> MyRect(size_t i, std::span<const TRealPoint> aPolygon) const;
  void ReSort();
  void EnsureSpare();
  void SetTicksShown(bool aShown);
  bool TicksShown() const { return Param.Text == QStringLiteral("1"); }

  // ---- Overrides ----

  // The maker TBarGraphMake; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TPolyObj::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  void LoadOption(TMetaStream &aStream) override;
  void SaveOption(TMetaStream &aStream) override;
  TCommonObj *LinkObjFrom(TCommonObj *aObj, int aX, int aY) override;
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  void LoadOption_Old(TMetaStream &aStream) override;
  // "固有値": the shares from the left edge to the end, e.g. "25:75".
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  int CreateAnchorGrab() override { return Param.Grabs - 1; }
  bool PtInObj(TPoint pPoint) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // Param.Grabs points, the first taken from aGrab.
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  bool TakeColor(TPoint pPoint, TColor pColor, bool &pMore) override;
  bool DelPoint(int pNo) override;
  // Param.Grabs := 9; at step 0 only the right button ends, later either.
  bool IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                   TPoint pNew) override;
  int MinGrabs() override;

  // ---- IQvScale ----
  void PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) override;
  void ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;

protected:
  TBarGraph();
  explicit TBarGraph(const TObjParam &pParam);

private:
  void LoadOldLayout(TMetaStream &aStream);
  bool ListFits() const;
  void RebuildList();

  std::vector<TGraph> FGraphs;
};

// The chart's maker: bounds from the polygon, both centres at the middle of
// points 4 and 5; after the standard re-make a spare boundary is kept and
// the list sorted.
class TBarGraphMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
  void ReMake(const TGrabRect &aGrab) override;
};

void RegisterBarGraph(TObjClassList &aList);

} // namespace lumora
