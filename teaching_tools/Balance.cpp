/*
 * Shows and runs a pan balance that compares two weights. A weight arrives through Data, goes into
 * one pan and is compared by the rod's Measure, which picks the beam picture and returns the
 * pointer's lean. The balance keeps the weights, the lean and an eight-point polygon; the rod owns
 * the stand and beam pictures, and the makers pass rectangles and updates on to it. Painting runs
 * stand, dial, beam, so the beam lies on top. Code that reads the side middles needs the polygon
 * completed to eight points first.
 */
#include "teaching_tools/Balance.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "core/model/LeafObj.h"
#include "core/pictures/StillFactory.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "teaching_tools/DialGeometry.h"
#include "teaching_tools/ToolClasses.h"

namespace lumora {

namespace {

constexpr int kBalanceGrabCount = 8;
// Least distance, along the diagonal, between a dragged corner and the opposite one; CheckForm
// turns down a drag that falls below it.
constexpr double kMinSize = 50;
const std::array<TRealPoint, 4> kCorners{{{0, 0}, {360, 0}, {360, 180}, {0, 180}}};

// The eight grab points of the four corners.
std::vector<TRealPoint> GrabPoints(std::span<const TRealPoint> aCorners) {
  // Needs at least four corners; further points are ignored. The order of the pushes fixes the
  // numbering that the anchors, grabs and pointer rely on: for kCorners, point 4 is (0, 90), 5 is
  // (360, 90), 6 is (180, 0) and 7 is (180, 180).
  std::vector<TRealPoint> P(aCorners.begin(), aCorners.begin() + 4);
  P.push_back(MidRealPoint(P[3], P[0]));
  P.push_back(MidRealPoint(P[1], P[2]));
  P.push_back(MidRealPoint(P[0], P[1]));
  P.push_back(MidRealPoint(P[2], P[3]));
  return P;
}

// A still picture of aPath made through the class registry of aContext, as
// the still palette makes one; null without a context, when no class of
// that kind is registered or when the picture cannot be made.
std::unique_ptr<TCommonObj> MakePicture(TCoreContext *aContext, const QString &aPath) {
  if (!aContext) return nullptr;
  TCoreContext &context = *aContext;
  std::unique_ptr<TCommonObj> picture;
  TSysInfo *system = SysInfoOf(context);
  const QString kept = system ? system->SelectedFile() : QString();
  // A still picture is laid out from the file handed to the next object.
  const QString creating = std::exchange(context.CreatingFileName, aPath);
  // The selected file and the creating file name are shared state, changed only while the picture
  // is made. An Exception drops the partly made picture and carries on below, so both are put back
  // and the caller gets null.
  try {
    if (system) system->SetSelectedFile(aPath);
    picture = context.Classes().CreateObject(kinds::Still.toString());
    if (picture) {
      picture->Param.Text = aPath;
      picture->Data(QStringLiteral("ファイル名"), {QVariant(aPath)});
      picture->ReMake();
      StillMaker(context).IncUseCount(aPath);
    }
  } catch (const Exception &) {
    picture.reset();
  }
  if (system) system->SetSelectedFile(kept);
  context.CreatingFileName = creating;
  return picture;
}

} // namespace

// ---- TBalanceRod ----

TBalanceRod::TBalanceRod() : TDrawObj(TBalance::DefaultParam()) {
  FRCenter = {0, 0};
  // The default parameters are shared with TBalance and carry its stand stamp as Text; the rod has
  // its own picture files, so it clears that.
  Param.Text.clear();
  Param.ObjName = QStringLiteral("天秤Rod");
  EventParam.Adsorb = TObjOption::kDefaultAdsorb;
  FPolygon = GrabPoints(kCorners);
  // Made while the rod is still being made: the pictures are made in the
  // context it is being made in.
  TCoreContext *context = MakingContextOf(*this);
  FBalanceBase = MakePicture(context, QString::fromUtf16(kStand));
  FBalanceFlat = MakePicture(context, QString::fromUtf16(kLevel));
  FBalanceLeft = MakePicture(context, QString::fromUtf16(kLeft));
  FBalanceRight = MakePicture(context, QString::fromUtf16(kRight));
  // Starts level, which matches two empty pans. FBalance00 only points at one of the four owned
  // pictures, so it must be set again if that picture is ever replaced.
  FBalance00 = FBalanceFlat.get();
  FBeamFile = QString::fromUtf16(kLevel);
  FVisible = true;
}

TBalanceRod::~TBalanceRod() = default;

// The order matters to callers: TBalanceMake::Paint takes entry 0 as the stand.
std::array<TCommonObj *, 4> TBalanceRod::Pictures() const {
  return {FBalanceBase.get(), FBalanceFlat.get(), FBalanceLeft.get(), FBalanceRight.get()};
}

// Picture pointer, file name and returned lean are set together in each branch, so they agree. The
// size of the difference plays no part: 5 against 3 gives the left beam and -6, 3 against 300 the
// right beam and 6.
int TBalanceRod::Measure(int64_t aLeftWeight, int64_t aRightWeight) {
  if (aLeftWeight == aRightWeight) {
    FBalance00 = FBalanceFlat.get();
    FBeamFile = QString::fromUtf16(kLevel);
    return 0;
  }
  if (aLeftWeight > aRightWeight) {
    FBalance00 = FBalanceLeft.get();
    FBeamFile = QString::fromUtf16(kLeft);
    return -TBalance::kLean;
  }
  FBalance00 = FBalanceRight.get();
  FBeamFile = QString::fromUtf16(kRight);
  return TBalance::kLean;
}

void TBalanceRod::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TBalanceRodMake>(this);
  // The rod gets an executor only in presentation mode, but a maker in every mode.
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TBalanceRod::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  // A picture that could not be made is left out.
  if (FBalanceBase) FBalanceBase->DrawObj(aCanvas, aPolygon);
  // Drawn after the stand so that the beam lies over it.
  if (FBalance00) FBalance00->DrawObj(aCanvas, aPolygon);
}

void TBalanceRod::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  for (TCommonObj *picture : Pictures())
    if (auto *represent = Supports<IRepresent>(picture)) represent->PolygonToGrab(aGrab);
}

// The beams not shown get the rectangle too, so Measure can switch beams by changing a pointer,
// with no new layout.
void TBalanceRodMake::ReMake(const TGrabRect &aGrab) {
  TDrawMake::ReMake(aGrab);
  if (auto *rod = dynamic_cast<TBalanceRod *>(FSelf))
    for (TCommonObj *picture : rod->Pictures())
      if (picture && picture->Maker()) picture->Maker()->ReMake(aGrab);
}

void TBalanceRodMake::Update() {
  if (auto *rod = dynamic_cast<TBalanceRod *>(FSelf))
    for (TCommonObj *picture : rod->Pictures())
      if (picture && picture->Maker()) picture->Maker()->Update();
}

// ---- TBalance ----

TObjInfo TBalance::GetObjInfo() {
  TObjInfo info =
      MeasuringToolInfo(-1, QString::fromUtf16(kKindName), QStringLiteral("天秤はかりを作成"),
                        QStringLiteral("ACTBALANCE.jpg"));
  info.ClassName = QStringLiteral("プログラム");
  info.FormType = {otSurface, otStamp};
  info.Origin64 = 1;
  return info;
}

TObjParam TBalance::DefaultParam() {
  TObjParam param = DialToolParam(QString::fromUtf16(kKindName), kBalanceGrabCount);
  param.Text = QString::fromUtf16(kStandStamp);
  return param;
}

TBalance::TBalance() : TBalance(DefaultParam()) {
  CreateImage(QString::fromUtf16(kStandStamp));
  // Only this constructor makes the rod. A balance built from a TObjParam alone has none, so
  // methods test FBalanceRod before using it.
  FBalanceRod = NewObject<TBalanceRod>();
}

TBalance::TBalance(const TObjParam &aParam) : THakari(aParam) {
  FRCenter = {0, 0};
  // The text, name and grab count of aParam are overwritten here, whatever the caller passed.
  Param.Text = QString::fromUtf16(kStandStamp);
  Param.ObjName = QString::fromUtf16(kKindName);
  Param.Grabs = kBalanceGrabCount;
  EventParam.Adsorb = TObjOption::kDefaultAdsorb;
  fDrawHands = 1;
  // Must agree with fDrawHands above, because ReMake reads fDrawHands back from this value.
  Param.SetObjValue(1);
  // All eight grab points from the start: the pointer, the loading and
  // the reading all take point 4.
  FPolygon = GrabPoints(kCorners);
}

TBalance::~TBalance() = default;

void TBalance::AfterConstruction() {
  // Plain rectangle grabs: the left side grab is no needle tip here.
  TDrawObj::AfterConstruction();
}

void TBalance::CompletePolygon() {
  // Four to seven points are rebuilt from the first four, so a fifth point is dropped and worked
  // out again. Fewer than four cannot form the rectangle and stay as they are, which is why
  // callers still check the size.
  if (FPolygon.size() >= 4 && FPolygon.size() < size_t(kBalanceGrabCount))
    FPolygon = GrabPoints(FPolygon);
}

void TBalance::Measure() {
  // The returned lean is not kept here; FWeightAngle changes only in Data.
  if (FBalanceRod) FBalanceRod->Measure(FLeftWeight, FRightWeight);
}

void TBalance::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TBalanceMake>(this);
  if (aMode == smExec) {
    FEx = std::make_unique<TBalanceExe>(this);
    // Presentation begins with both pans empty, so weights from an earlier run do not enter the
    // next comparison.
    FLeftWeight = FRightWeight = 0;
  }
}

void TBalance::UpdateImageInfo() {
  CompletePolygon();
  if (FPolygon.size() < 4) return;
  SetBoundsRect(RealPointsBounds(FPolygon));
  ImageInfo.Rect = BoundsRect();
  // Width and height are side lengths, not the size of the bounds, so they hold for a turned
  // rectangle as well: kCorners gives 360 by 180 at any angle.
  ImageInfo.Width = RoundReal(RealDistance(FPolygon[0], FPolygon[1]));
  ImageInfo.Height = RoundReal(RealDistance(FPolygon[0], FPolygon[3]));
  ImageInfo.Angle = RealPointAngle(FPolygon[3], FPolygon[0]);
  ImageInfo.Transparency = Param.Transparency;
}

void TBalance::RecordHands(std::span<const TRealPoint> aPolygon) {
  TMetafile *hands = HandPicture();
  // Five points are needed because the pointer takes its direction from point 4, the left middle.
  if (!hands || aPolygon.size() < 5) return;
  TMetafileCanvas canvas(*hands);
  TBalanceHand hand(aPolygon, FWeightAngle);
  if (NeedleShown()) hand.DrawLongHand(canvas);
}

void TBalance::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < 4) return;
  // The first corner is repeated at the end to close the outline.
  const std::array<TPoint, 5> outline{RealPointToPoint(pRect[0]), RealPointToPoint(pRect[1]),
                                      RealPointToPoint(pRect[2]), RealPointToPoint(pRect[3]),
                                      RealPointToPoint(pRect[0])};
  pCanvas.Polyline(outline);
}

void TBalance::DrawObj(TCanvas &, std::span<const TRealPoint> pPolygon) {
  // The canvas passed in is not used: the pointer goes into the hand picture, while the stand and
  // beam are painted by TBalanceMake.
  RecordHands(pPolygon);
}

void TBalance::LoadFromStream(TStream &aStream) {
  THakari::LoadFromStream(aStream);
  // Has to come before the size test below; a stored polygon of four to seven points would
  // otherwise fail it and the maker would not be given the loaded rectangle.
  CompletePolygon();
  if (auto *maker = dynamic_cast<TBalanceMake *>(FMaker.get()); maker && FPolygon.size() >= 8) {
    maker->SetCenter();
    maker->ReMake(TGrabRect(FPolygon.begin(), FPolygon.begin() + kBalanceGrabCount));
  }
}

bool TBalance::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return THakari::Data(aCommand, aArg);
  // Without a sender object there is no pan to choose, so the command counts as handled and the
  // weights stay.
  if (aArg.isEmpty() || aArg[0].metaType() != QMetaType::fromType<TCommonObj *>()) return true;
  TCommonObj *sender = aArg[0].value<TCommonObj *>();
  if (!sender) return true;
  // Stays false when the weight argument is absent, so a sender alone is refused like a bad
  // number. " 12 " is taken as 12, while "1.5" is refused.
  bool ok = false;
  const qlonglong w = aArg.size() > 1 ? aArg[1].toString().trimmed().toLongLong(&ok) : 0;
  // A weight that is no integer changes nothing.
  if (!ok) return false;
  // The match is case-sensitive: "PanLeft" fills the left pan, "panleft" the right. The new weight
  // replaces the old one and is not added to it.
  if (sender->Name.contains(QStringLiteral("Left"), Qt::CaseSensitive))
    FLeftWeight = w;
  else
    FRightWeight = w;
  // Weighed after each single weight: from empty pans, left 5 gives -6, and right 8 after it gives
  // 6.
  FWeightAngle = FBalanceRod ? FBalanceRod->Measure(FLeftWeight, FRightWeight) : 0;
  return true;
}

void TBalance::ReMake() {
  CompletePolygon();
  if (FPolygon.size() < size_t(kBalanceGrabCount)) return;
  SetBoundsRect(RealPointsBounds(FPolygon));
  UpdateImageInfo();
  // Only the low byte of the stored value counts, so 257 reads as 1.
  fDrawHands = uint8_t(Param.ObjValue() & 0xFF);
  if (FMaker) FMaker->Update();
  if (FBalanceRod) FBalanceRod->ReMake();
}

void TBalance::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  if (aPolygon.size() < 5) return;
  if (TStamp_ *stand = DialPicture(Context(), Param.Text, false))
    stand->ZoomDraw(aCanvas, ImageInfo, aPolygon, aZoom);
  // The lean is given as 0 here, so the zoomed drawing does not depend on the weights; RecordHands
  // passes the current lean.
  if (NeedleShown()) TBalanceHand(aPolygon, 0).DrawLongHand(aCanvas);
}

int TBalance::AnchorGrab(int pGrab) {
  // A corner is anchored at the corner before it (0 at 3, 2 at 1), a side middle at the middle of
  // the opposite side (4 with 5, 6 with 7). Any other number gives -1.
  static constexpr int kAnchor[8] = {3, 0, 1, 2, 5, 4, 7, 6};
  return pGrab >= 0 && pGrab < 8 ? kAnchor[pGrab] : -1;
}

int TBalance::MinGrabs() {
  // Eight grabs: the dial scale's five would drop the side grabs.
  Param.Grabs = kBalanceGrabCount;
  return kBalanceGrabCount;
}

bool TBalance::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  // Numbers 5 to 7 are turned down here, while point 4 is accepted below without a size check.
  if (pNo < 0 || pNo > 4 || pRect.size() < 4) return false;
  if (pNo == 4) return true;
  const TRealPoint N = AddRealPoint(pRect[size_t(pNo)], PointToRealPoint(pOffset));
  const bool first = pNo == 0 || pNo == 2;
  const TRealLine diagonal = first ? RealLine(pRect[0], pRect[2]) : RealLine(pRect[3], pRect[1]);
  // The moved corner is projected onto its diagonal, so only movement along that diagonal counts.
  // With kCorners, moving corner 2 by (-300, -150) lands on (60, 30), about 67 from corner 0, and
  // passes; (-320, -160) lands on (40, 20), about 45 away, and fails.
  const TRealPoint F = PerpendicularFoot(diagonal, N);
  // Measured from the opposite corner, on the same diagonal: from the
  // anchor corner (a neighbour) a corner could be dragged onto the
  // opposite one and the balance would shrink to nothing.
  return RealDistance(F, pRect[size_t((pNo + 2) % 4)]) >= kMinSize;
}

TGrabRect TBalance::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  // A rectangle without all eight points comes back unchanged.
  if (pDragRect.size() < size_t(kBalanceGrabCount)) return pDragRect;
  return ProportionalGrabDrag(pNo, pDragRect, pOffset);
}

void TBalance::PolygonToGrab(std::span<TRealPoint> aGrab) {
  CompletePolygon();
  TDrawObj::PolygonToGrab(aGrab);
  // Runs after the base class so that the side middles always come from the current corners,
  // replacing whatever was put in 4 to 7. The rod gets the finished points last.
  if (aGrab.size() >= 8 && FPolygon.size() >= 4) {
    aGrab[6] = MidRealPoint(FPolygon[0], FPolygon[1]);
    aGrab[5] = MidRealPoint(FPolygon[1], FPolygon[2]);
    aGrab[7] = MidRealPoint(FPolygon[2], FPolygon[3]);
    aGrab[4] = MidRealPoint(FPolygon[3], FPolygon[0]);
  }
  if (FBalanceRod) FBalanceRod->PolygonToGrab(aGrab);
}

// ---- TBalanceHand ----

TBalanceHand::TBalanceHand(std::span<const TRealPoint> aRect, int aWeightAngle)
    : TWeightHand(aRect), FWeightAngle(aWeightAngle) {
  // The length is taken from the left side, so a height of 180 gives a radius of 135. With fewer
  // than four points the base class's radius stays.
  if (aRect.size() >= 4) fRadius = 0.75 * RealDistance(aRect[0], aRect[3]);
}

void TBalanceHand::DrawNeedle(TCanvas &aCanvas, TColor aColor, double w, double L, double b) {
  // The quarter turn is added to the direction b before the lean: with b at 0 and a lean of -6 the
  // needle is drawn at 84. A length of 135 becomes 85.05.
  TWeightHand::DrawNeedle(aCanvas, aColor, 0.59 * w, 0.63 * L, b + 90 + FWeightAngle);
}

// ---- TBalanceMake ----

void TBalanceMake::Paint(TCanvas &aCanvas) {
  auto *balance = dynamic_cast<TBalance *>(FSelf);
  if (!balance || !balance->FBalanceRod) return;
  const std::array<TCommonObj *, 4> pictures = balance->FBalanceRod->Pictures();
  // The stand must be painted before the dial and the beam, or it would cover them. A picture
  // without a maker is skipped.
  if (pictures[0] && pictures[0]->Maker()) pictures[0]->Maker()->Paint(aCanvas);
  TDialMake::Paint(aCanvas);
  TCommonObj *beam = balance->FBalanceRod->Beam();
  if (beam && beam->Maker()) beam->Maker()->Paint(aCanvas);
}

void TBalanceMake::ReMake(const TGrabRect &aGrab) {
  TDialMake::ReMake(aGrab);
  if (auto *balance = dynamic_cast<TBalance *>(FSelf); balance && balance->FBalanceRod)
    if (TCustomMaker *rod = balance->FBalanceRod->Maker()) rod->ReMake(aGrab);
}

void TBalanceMake::SetBounds() {
  // Calls TMakeObj directly, so the bounds handling of TDialMake is not used for the balance.
  TMakeObj::SetBounds();
}

void TBalanceMake::SetCenter() {
  SetBounds();
  auto *balance = dynamic_cast<TBalance *>(FSelf);
  // The bounds are set before centring, and the image data is worked out again only when
  // CentreDial answers true.
  if (balance && CentreDial(*balance)) balance->UpdateImageInfo();
}

void TBalanceMake::Update() {
  TDialMake::Update();
  if (auto *balance = dynamic_cast<TBalance *>(FSelf); balance && balance->FBalanceRod)
    if (TCustomMaker *rod = balance->FBalanceRod->Maker()) rod->Update();
}

// ---- TBalanceExe ----

void TBalanceExe::DoAct(TCommonObj *aClient) {
  // A client that is not an action object is ignored; actions without exRotate go on to the base
  // class.
  auto *action = dynamic_cast<TActionObj *>(aClient);
  if (!action) return;
  const TActParam p = action->ActParam;
  if (p.ExeType.Contains(exRotate)) {
    ActRotate(p);
    return;
  }
  TDrawExe::DoAct(aClient);
}

bool TBalanceExe::ActRotate(const TActParam &aParam) {
  // A rotate combined with hide counts as done without weighing.
  if (aParam.ExeType.Contains(exHide)) return true;
  auto *balance = dynamic_cast<TBalance *>(FSelf);
  if (!balance) return false;
  balance->Measure();
  if (balance->Maker()) balance->Maker()->Refresh();
  return true;
}

void RegisterBalance(TObjClassList &aList) {
  // Only TBalance goes into the list; the rod is made by the balance's own constructor.
  aList.Add<TBalance>();
}

} // namespace lumora
