#pragma once
// The dial scales "はかり1Kg" to "はかり10Kg": a round dial picture from the
// stamp store with a red needle over it. The weight shown is the needle's
// turn from the dial's zero (straight up on an upright dial) as a fraction
// of a full turn, times the capacity of the class (its catalogue entry's
// origin value, in grams). It is read as "固有値" and set by Data; pupils
// drag the needle by its tip. THakari is the common base (the balance
// derives from it too) and is not registered itself.
//
// Polygon: five points. 0 top, 1 right, 2 bottom, 3 left end of the dial's
// two axes (the dial is the circle on the diameter 0-2), 4 the needle tip.
// Grabs: one on each point; grab 4 is hit-tested by the scale along the
// whole needle. The needle flag (1 shown) is Param.ObjValue; nothing is
// written after the drawable options.
#include <cstdint>
#include <memory>

#include "core/drawable/DrawObj.h"
#include "core/drawable/MakeObj.h"
#include "core/model/Interfaces.h"
#include "core/pictures/StampFactory.h"
#include "teaching_tools/DialGeometry.h"

namespace lumora {

class TMetafile;
class TObjClassList;

// Draws the needle of one polygon: the pointer, the body and the
// counterweight bars and the dark red hub.
class TWeightHand {
public:
  // Centre, radius and needle bearing from aRect (the polygon).
  explicit TWeightHand(std::span<const TRealPoint> aRect);
  virtual ~TWeightHand() = default;
  // Moves the centre by aOffset.
  void SetOffSet(TRealPoint aOffset);
  // The needle: half width 0.9 hw, length 0.9 R, red, hw = Round(0.0333 R)
  // (at least 1).
  virtual void DrawLongHand(TCanvas &aCanvas);
  // One needle of half width w, length L, at the bearing b (degrees).
  virtual void DrawNeedle(TCanvas &aCanvas, TColor aColor, double w, double L, double b);

protected:
  double fWeighte = 0;
  TRealPoint fCenTer;
  double fRadius = 0;
};

class THakari : public TDialTool {
  LUMORA_ABSTRACT_OBJECT(THakari, TDialTool)
public:
  static constexpr const char *kIconSvg = "scale.svg";
  ~THakari() override;

  // The capacity in grams: the class's catalogue origin value.
  virtual int64_t Capacity() const;
  // The weight the needle shows.
  int32_t ReadWeight() const;
  // Puts the needle at aWeight (any weight: beyond the capacity or below 0
  // it wraps round the dial).
  void PlaceNeedle(int64_t aWeight);
  bool NeedleShown() const { return fDrawHands & 1; }
  // What the property page "針表示" sets: the needle shown or hidden (grab
  // 4 a plain square grab, or none).
  void SetNeedleShown(bool aShown);

  // ---- TDialTool ----
  TStillbmp &FaceBmp() const override { return *FWeightBmp; }
  // The needle, when shown.
  void RecordHands(std::span<const TRealPoint> aPolygon) override;

  // ---- Overrides ----
  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  // The drawable options; the needle flag from Param.ObjValue (a hidden
  // needle's grab loses gmShow).
  void LoadOption(TMetaStream &aStream) override;
  // "固有値": the needle to the weight in aArg[1] (not a number: 0); True.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  // "固有値": the weight read; True.
  bool Value(const QString &aCommand, QVariantList &aArg) override;
  void ReMake() override;
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;
  // Inside the dial circle only.
  bool PtInObj(TPoint pPoint) override;
  int AnchorGrab(int pGrab) override;
  int CreateAnchorGrab() override { return 4; }
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  int MinGrabs() override;

  // ---- IOwnGrab ----
  bool PtInGrab(int aNo, int X, int Y) override;

protected:
  explicit THakari(const TObjParam &pParam);
  void AfterConstruction() override;
  // Whether the stamp store has the picture aFile: "Not Create Image" when
  // it has none. The face is looked up by its name as it is drawn, in the
  // store the context shows then.
  void CreateImage(const QString &aFile);

  std::unique_ptr<TStillbmp> FWeightBmp;
  uint8_t fDrawHands = 1;
};

// The four scales, differing only in their catalogue entry and picture.
#define LUMORA_DIAL_SCALE(Class)                                                                   \
  class Class : public THakari {                                                                   \
    LUMORA_OBJECT(Class, THakari)                                                                  \
  public:                                                                                          \
    static TObjInfo GetObjInfo();                                                                  \
    static TObjParam DefaultParam();                                                               \
    int64_t Capacity() const override;                                                             \
                                                                                                   \
  protected:                                                                                       \
    Class();                                                                                       \
    explicit Class(const TObjParam &pParam);                                                       \
  };
LUMORA_DIAL_SCALE(TkHakari1)
LUMORA_DIAL_SCALE(TkHakari2)
LUMORA_DIAL_SCALE(TkHakari4)
LUMORA_DIAL_SCALE(TkHakari10)
#undef LUMORA_DIAL_SCALE

void RegisterDialScales(TObjClassList &aList);

} // namespace lumora
