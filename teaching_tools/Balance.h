#pragma once
// The balance "天秤はかり": a pan balance for comparing two weights in
// presentation. A stand picture, a beam picture (level, down on the left or
// down on the right) and a red pointer over the middle that leans 6 degrees
// to the heavier side. Other objects send the weights with the Data command
// "固有値"; a sender whose name contains "Left" fills the left pan, any
// other the right. A rotate action does not turn the balance but makes it
// weigh again.
//
// Polygon: the grab rectangle, corners 0 top-left, 1 top-right, 2
// bottom-right, 3 bottom-left, and the side middles 4 left, 5 right, 6 top,
// 7 bottom. The pointer takes its direction from point 4. The beam and its
// four still pictures live in a companion (TBalanceRod) that always fills
// the same rectangle. Nothing is stored after the drawable options; the
// weights are not stored.
#include <array>
#include <memory>

#include "core/drawable/DrawExe.h"
#include "teaching_tools/Hakari.h"

namespace lumora {

class TObjClassList;

// The beam companion: the stand and the three beam pictures, still-picture
// objects made through the class registry.
class TBalanceRod : public TDrawObj {
  LUMORA_OBJECT(TBalanceRod, TDrawObj)
public:
  static constexpr const char16_t *kStand = u"BalanceScale\\BalanceScale台座.png";
  static constexpr const char16_t *kLevel = u"BalanceScale\\BalanceScale水平.png";
  static constexpr const char16_t *kLeft = u"BalanceScale\\BalanceScale左.png";
  static constexpr const char16_t *kRight = u"BalanceScale\\BalanceScale右.png";

  ~TBalanceRod() override;
  // The beam picture for the weights; the pointer's lean: 0 level, -6 down
  // on the left, 6 down on the right. Only the comparison counts.
  int Measure(int64_t aLeftWeight, int64_t aRightWeight);
  // The beam picture shown now (null when it could not be made).
  TCommonObj *Beam() const { return FBalance00; }
  // The picture file of the beam shown now.
  QString BeamFile() const { return FBeamFile; }
  // The stand and the three beams, in this order; any may be null.
  std::array<TCommonObj *, 4> Pictures() const;

  void CreateMode(TSysMode aMode) override;
  using TDrawObj::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;

protected:
  TBalanceRod();

private:
  std::unique_ptr<TCommonObj> FBalanceBase, FBalanceFlat, FBalanceLeft, FBalanceRight;
  TCommonObj *FBalance00 = nullptr;
  QString FBeamFile;
};

class TBalance : public THakari {
  LUMORA_OBJECT(TBalance, THakari)
public:
  static constexpr const char *kIconSvg = "balance.svg";
  static constexpr const char16_t *kKindName = u"天秤はかり";
  static constexpr const char16_t *kStandStamp = u"BalanceScale台座.png";
  static constexpr int kLean = 6;

  static TObjInfo GetObjInfo();
  static TObjParam DefaultParam();
  ~TBalance() override;

  TBalanceRod &Rod() const { return *FBalanceRod; }
  int WeightAngle() const { return FWeightAngle; }
  int64_t LeftWeight() const { return FLeftWeight; }
  int64_t RightWeight() const { return FRightWeight; }
  // The beam picture from the current weights; the lean stays.
  void Measure();

  int64_t Capacity() const override { return 1; }
  void UpdateImageInfo() override;
  void RecordHands(std::span<const TRealPoint> aPolygon) override;
  void CreateMode(TSysMode aMode) override;
  void DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) override;
  using THakari::DrawObj;
  void DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) override;
  void LoadFromStream(TStream &aStream) override;
  // "固有値" from an object: the weight (an integer; anything else answers
  // False and changes nothing) into the pan the sender's name chooses, and
  // the balance weighs again. From no object: True, nothing changes.
  bool Data(const QString &aCommand, const QVariantList &aArg) override;
  void ReMake() override;
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override;
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;
  void PolygonToGrab(std::span<TRealPoint> aGrab) override;
  int AnchorGrab(int pGrab) override;
  int MinGrabs() override;

protected:
  TBalance();
  explicit TBalance(const TObjParam &aParam);
  void AfterConstruction() override;

private:
  // The polygon completed to the eight grab points.
  void CompletePolygon();

  std::unique_ptr<TBalanceRod> FBalanceRod;
  int64_t FLeftWeight = 0;
  int64_t FRightWeight = 0;
  int FWeightAngle = 0;
  friend class TBalanceExe;
  friend class TBalanceMake;
};

// The pointer: three quarters of the rectangle's height, leaning by the
// balance's lean.
class TBalanceHand : public TWeightHand {
public:
  TBalanceHand(std::span<const TRealPoint> aRect, int aWeightAngle);
  void DrawNeedle(TCanvas &aCanvas, TColor aColor, double w, double L, double b) override;

private:
  int FWeightAngle;
};

class TBalanceMake : public TDialMake {
public:
  using TDialMake::TDialMake;
  void Paint(TCanvas &aCanvas) override;
  void ReMake(const TGrabRect &aGrab) override;
  void SetBounds() override;
  void SetCenter() override;
  void Update() override;
};

class TBalanceRodMake : public TDrawMake {
public:
  using TDrawMake::TDrawMake;
  void ReMake(const TGrabRect &aGrab) override;
  void Update() override;
};

// A rotate action makes the balance weigh again instead of turning it.
class TBalanceExe : public TDrawExe {
public:
  using TDrawExe::TDrawExe;
  void DoAct(TCommonObj *aClient) override;
  bool ActRotate(const TActParam &aParam) override;
};

void RegisterBalance(TObjClassList &aList);

} // namespace lumora
