#pragma once
// The protractor "分度器": a half-disc protractor for measuring angles on the
// page. A semicircle over a diameter with a narrow strip under it, graduated
// from 0 to 180 degrees with a number every 10 degrees. One class serves
// author and presentation mode; it is placed with one click at its default
// size, moved, turned about its centre, resized by its three outer grabs
// (always staying a true semicircle) and mirrored, which reverses the
// direction in which the numbers run. It has no measured value.
//
// Polygon: seven points. 0 and 1 are the apex-side corners of the bounding
// box (above 3 and 2), 2 and 3 the ends of the diameter, 4 the centre (the
// middle of 2 and 3), 5 and 6 the corners of the base strip under 2 and 3.
// The strip is one fifteenth of the apex height deep.
//
// Grabs: four. 0 the apex (the middle of points 0 and 1), 1 point 2, 2
// point 3, 3 the centre. Grabs 0 to 2 are hit-tested by the protractor
// itself (gfOwn) and drawn by nobody; grab 3 is a circle.
//
// The numbering direction is tfLineSym of Param.Transform, which the
// drawable record stores; the protractor writes nothing after the drawable
// options.
#include <memory>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/fonts/SimpleText.h"
#include "core/model/Interfaces.h"

namespace lumora {

class TObjClassList;

class TProtractor : public TDrawObj, public IOwnGrab, public IQvScale {
  LUMORA_OBJECT(TProtractor, TDrawObj)
public:
  static constexpr const char *kIconSvg = "protractor.svg";
  // The kind name and the face of the degree numbers.
  static constexpr const char16_t *kKindName = u"分度器";
  static constexpr const char16_t *kNumberFont = u"ＭＳ ゴシック";
  // The numbers are blue, the red graduation lines $0000FF ($00BBGGRR).
  static constexpr TColor kNumberColor = 0xFF0000;
  static constexpr TColor kScaleColor = 0x0000FF;
  // No grab drag may bring the radius below this many pixels.
  static constexpr double kMinRadius = 30;
  // Up to this radius the 1-degree ticks and the numbers are left out.
  static constexpr double kDetailRadius = 100;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();

  ~TProtractor() override;

  // The caption renderer that draws the degree numbers (text aligned to
  // the top of its box).
  IQvText &Caption() const { return *FCaption; }
  // Replaces the caption renderer; null is ignored.
  void SetCaption(std::unique_ptr<IQvText> aCaption);
  // Whether the numbers run clockwise (180 at the end of graduation 0):
  // not tfLineSym, as of the construction or the last ReMake.
  bool Clockwise() const { return F右回; }
  // Moves the protractor so that its centre lies on aCentre and brings
  // bounds, centres and picture up to date.
  void PlaceAt(TRealPoint aCentre);

  // ---- Overrides, in the order of their slots ----

  // The maker TProtractorMake; in smExec also the executor TDrawExe.
  void CreateMode(TSysMode aMode) override;
  // The triangle apex, grab 1, grab 2, the line apex - centre and the base
  // line (the diameter shifted by r / 15 away from the apex).
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // The drawable options, then the numbering direction from the transform
  // that was read (nothing more is read).
  void LoadOption(TMetaStream &aStream) override;
  // "固有値" answers False (the protractor has no quantity); every other
  // command goes to the drawable object.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  // The numbering direction from the transform, then the drawable ReMake.
  void ReMake() override;
  // The drawable object's printing (ZoomDraw).
  void PrintObj(TCanvas &aCanvas, double aZoom, int ax, int ay) override;
  // The centre (point 4).
  TRealPoint AdsorbPoint() override;
  // Grabs 0, 1 and 2 turn about the centre (grab 3), the centre about the
  // apex (grab 0); -1 for other numbers. Also the anchor grab.
  int OppositeGrab(int pGrab) override;
  int AnchorGrab(int pGrab) override;
  // 3: the creation step works on the centre.
  int CreateAnchorGrab() override;
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;
  // The hit test: on the half disc (Coating) or near its arc, or near the
  // base line.
  bool PtInObj(TPoint pPoint) override;
  // Whether the drag of grab pNo by pOffset keeps the radius at least
  // kMinRadius.
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  // The grabs after dragging grab pNo by pOffset: a true semicircle about
  // the centre whose radius the dragged grab sets.
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  // The seven points from the four grabs (grab 3 is not used: the centre
  // is the middle of grabs 1 and 2).
  void GrabToPolygon(std::span<const TRealPoint> aGrab) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  // Param.Grabs := 4; 4.
  int MinGrabs() override;
  // Always True: creation ends at the first click, with the default size.
  bool IsCreateEnd_(int pSequence, std::span<TRealPoint> pRect, TPoint pNew) override;

  // ---- IOwnGrab ----

  // Grabs 0, 1 and 2: the point lies on the protractor and in the square
  // about the rounded grab point whose half side is 9 % of the box width
  // (right and bottom borders excluded). False for grab 3 and others.
  bool PtInGrab(int aNo, int X, int Y) override;
  // Nothing: the grips are the protractor's own edges.
  void DrawGrab(TCanvas &aCanvas, int aNo) override;
  // The empty rectangle.
  TRect GetGrabRect(int aNo) override;

  // ---- IQvScale ----

  void ScaleDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;

protected:
  TProtractor() : TProtractor(DefaultParam()) {}
  explicit TProtractor(const TObjParam &pParam);
  // The drawable set-up, then every grab gfOwn and visible, grab 3
  // gfCircle.
  void AfterConstruction() override;

private:
  // Draws the protractor of the seven points P at zoom z (1 for the page
  // picture).
  void DrawProtractor(TCanvas &pCanvas, std::span<const TRealPoint> P, double z);
  void UpdateDirection();

  std::unique_ptr<IQvText> FCaption;
  bool F右回 = true;
};

// The protractor's maker: the bounds as any drawable's, the link and
// rotation centres on the protractor's centre.
class TProtractorMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void SetCenter() override;
  // Grabs only moved move the polygon as it stands; any others make it
  // again from the grabs.
  void ReMake(const TGrabRect &aGrab) override;
};

void RegisterProtractor(TObjClassList &aList);

} // namespace lumora
