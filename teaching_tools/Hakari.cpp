/*
 * Draws a round weighing dial with a red needle, turns the needle's direction into grams and back,
 * and lets dial and needle be dragged. The fifth polygon point, taken against the dial's own turn,
 * holds the reading: commands and drags move it, and reading and drawing work out the angle from
 * it afresh. The face is a stored picture, while TWeightHand paints the needle, into a separate
 * hand picture for normal drawing or straight onto the canvas when zoomed. Whether the needle
 * shows is kept both in fDrawHands and in Param, and loading and re-making copy it from Param.
 */
#include "teaching_tools/Hakari.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/MakeInfo.h"
#include "core/system/ObjectContext.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Exception.h"
#include "teaching_tools/DialGeometry.h"
#include "teaching_tools/ToolClasses.h"

namespace lumora {

namespace {

constexpr int kHakariGrabCount = 5;
// How far from the needle a point may lie and still count as on it in PtInGrab.
constexpr double kNeedleReach = 14;

// The point at the bearing a (radians) and distance r from c.
TRealPoint AtBearing(TRealPoint c, double a, double r) {
  // The y axis runs downward, so the cosine is subtracted: bearing 0 lands straight above c, and
  // pi/2 lands r to its right.
  return {c.rx + r * std::sin(a), c.ry - r * std::cos(a)};
}

// One bar of the needle from A to B, d to either side, as a closed
// polygon; a bar within a pixel of vertical or horizontal is squared up.
void Bar(TCanvas &aCanvas, TRealPoint A, TRealPoint B, double d, TRealPoint aCentre, TRealPoint T) {
  // Both edges are offset by the same d, but the second line runs from B to A and so falls on the
  // other side. The corners therefore go round the bar in order: K0 by A, K1 and K2 by B, K3 by A.
  const TRealLine l1 = ParallelRealLine(RealLine(A, B), d);
  const TRealLine l2 = ParallelRealLine(RealLine(B, A), d);
  TPoint K0 = RealPointToPoint(l1.rPointA()), K1 = RealPointToPoint(l1.rPointB());
  TPoint K2 = RealPointToPoint(l2.rPointA()), K3 = RealPointToPoint(l2.rPointB());
  // The test looks at the whole needle from centre to tip, not at A and B, so the bars of one
  // needle are squared up together. Rounding the corners to pixels one by one could otherwise
  // leave a nearly upright bar slanted.
  if (std::fabs(aCentre.rx - T.rx) < 1) {
    K1.X = K0.X;
    K2.X = K3.X = std::max(K2.X, K3.X);
    K2.Y = K1.Y;
    K3.Y = K0.Y;
  } else if (std::fabs(aCentre.ry - T.ry) < 1) {
    K2.X = K1.X;
    K3.X = K0.X;
    K1.Y = K0.Y;
    K2.Y = K3.Y = std::max(K2.Y, K3.Y);
  }
  const std::array<TPoint, 5> bar{K0, K1, K2, K3, K0};
  aCanvas.Polygon(bar);
}

// Whole number from a command argument, 0 when it holds none. Text must be an integer once
// trimmed, so "12.5" gives 0, while the floating value 12.5 is rounded to 13.
int64_t NumberOf(const QVariant &v) {
  switch (v.metaType().id()) {
  case QMetaType::QString:
  case QMetaType::QByteArray:
  case QMetaType::QChar: {
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
  }
  case QMetaType::Double:
  case QMetaType::Float: {
    const double d = v.toDouble();
    // The range is checked before rounding because llround has no defined result for a value it
    // cannot hold; NaN and the infinities give 0 too.
    return std::isfinite(d) && std::fabs(d) < 9e15 ? std::llround(d) : 0;
  }
  default: {
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? n : 0;
  }
  }
}

} // namespace

// ---- TWeightHand ----

TWeightHand::TWeightHand(std::span<const TRealPoint> aRect) {
  // With fewer than five points there is no tip to aim at, so the members keep their defaults.
  if (aRect.size() < 5) return;
  fCenTer = DialCentre(aRect);
  fRadius = RealDistance(aRect[0], aRect[2]) / 2;
  fWeighte = RealPointAngle(fCenTer, aRect[4]) * 180 / kPi;
}

void TWeightHand::SetOffSet(TRealPoint aOffset) {
  fCenTer = AddRealPoint(fCenTer, aOffset);
}

void TWeightHand::DrawLongHand(TCanvas &aCanvas) {
  // Turns away NaN and infinity as well as huge dials before the radius reaches Round.
  if (!std::isfinite(fRadius) || fRadius > 1e6) return;
  // A radius of 180 gives hw = Round(5.994) = 6, so a half width of 5.4 and a length of 162. Small
  // dials stop at hw = 1, whose 0.9 sends DrawNeedle down its single-line path.
  const int hw = std::max(1, Round(0.0333 * fRadius));
  DrawNeedle(aCanvas, 0x0000FF, 0.9 * hw, 0.9 * fRadius, fWeighte);
}

void TWeightHand::DrawNeedle(TCanvas &aCanvas, TColor aColor, double w, double L, double b) {
  // DialPoint counts its degrees from the direction opposite to the bearing: 180 there is the
  // dial's zero, as the starting needle in the THakari constructor shows. Hence the half turn
  // added here; E, another half turn on, lies behind the centre.
  const double a = b + 180;
  const TRealPoint c = fCenTer;
  const TRealPoint T = DialPoint(c, a, L);
  const TRealPoint Q3 = DialPoint(c, a, 3 * L / 4);
  const TRealPoint Q20 = DialPoint(c, a, L / 20);
  const TRealPoint E = DialPoint(c, a + 180, L / 9);
  aCanvas.Pen().SetColor(aColor);
  aCanvas.Pen().SetStyle(psSolid);
  // Too thin for three polygons, so one stroke from tail to tip is drawn. At w = 0.9 the pen is
  // Round(1.6) = 2 wide.
  if (w < 1) {
    aCanvas.Pen().SetWidth(std::max(1, Round(w + 0.7)));
    const TPoint e = RealPointToPoint(E), t = RealPointToPoint(T);
    aCanvas.MoveTo(e.X, e.Y);
    aCanvas.LineTo(t.X, t.Y);
    return;
  }
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(aColor);
  aCanvas.Pen().SetWidth(1);
  // The bars overlap: the pointer over the full length, the body over three quarters of it, the
  // counterweight from just ahead of the centre to L / 9 behind it. The hub comes last so that it
  // covers their joins.
  Bar(aCanvas, c, T, 0.1 * w, c, T);
  Bar(aCanvas, c, Q3, 0.6 * w, c, T);
  Bar(aCanvas, Q20, E, 1.4 * w, c, T);
  const TPoint m = RealPointToPoint(c);
  const int r = std::max(2, Round(RealDistance(T, c) / 30));
  aCanvas.Brush().SetColor(0x000080);
  aCanvas.Ellipse(m.X - r, m.Y - r, m.X + r, m.Y + r);
  aCanvas.Brush().SetColor(aColor);
}

// ---- THakari ----

THakari::THakari(const TObjParam &pParam) : TDialTool(pParam, kHakariGrabCount) {
  FWeightBmp = std::make_unique<TStillbmp>(this);
  fDrawHands = 1;
  Param.Grabs = kHakariGrabCount;
  // A dial of radius 180 round the origin with the needle at zero: point 4 lands at (0, -162), 0.9
  // of the radius up.
  std::vector<TRealPoint> P{{0, -180}, {180, 0}, {0, 180}, {-180, 0}, {}};
  P[4] = DialPoint(MidRealPoint(P[0], P[2]), 180, 0.9 * 180);
  FPolygon = std::move(P);
  FVisible = true;
  Param.SetObjValue(fDrawHands);
}

THakari::~THakari() = default;

void THakari::AfterConstruction() {
  TDrawObj::AfterConstruction();
  if (FGrabInfo && FGrabInfo->Count() > 4) {
    // gfOwn leaves the hit test of grab 4 to PtInGrab, so the needle can be taken along its
    // length.
    FGrabInfo->SetGrabForm(4, TGrabType::gfOwn);
    FGrabInfo->SetVisible(4, true);
  }
}

void THakari::CreateImage(const QString &aFile) {
  DialPicture(MakingContextOf(*this), aFile);
}

int64_t THakari::Capacity() const {
  // With a capacity of 1, ReadWeight tells only whether the needle is nearer to 0 or to a full
  // turn; the concrete scales override this.
  return 1;
}

void THakari::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TDialMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void THakari::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < size_t(kHakariGrabCount)) return;
  const TPoint m = RealPointToPoint(DialCentre(pRect));
  if (NeedleShown()) {
    const TPoint tip = RealPointToPoint(pRect[4]);
    pCanvas.MoveTo(tip.X, tip.Y);
    pCanvas.LineTo(m.X, m.Y);
  }
  // A clear brush keeps the ellipse from painting over the needle line just drawn.
  pCanvas.Brush().SetStyle(bsClear);
  const int a = Round(RealDistance(pRect[2], pRect[0]) / 2);
  pCanvas.Ellipse(m.X - a, m.Y - a, m.X + a, m.Y + a);
}

void THakari::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  if (pPolygon.size() < size_t(kHakariGrabCount)) return;
  ImageInfo.Rect = DialSquare(pPolygon);
  // Without a picture just the face is left out; the needle is still recorded below.
  if (TStamp_ *face = DialPicture(Context(), Param.Text, false))
    face->Draw(pCanvas, *FWeightBmp, ImageInfo);
  RecordHands(pPolygon);
}

void THakari::RecordHands(std::span<const TRealPoint> aPolygon) {
  TMetafile *hands = HandPicture();
  if (!hands) return;
  TMetafileCanvas canvas(*hands);
  TWeightHand hand(aPolygon);
  if (NeedleShown()) hand.DrawLongHand(canvas);
}

void THakari::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  if (aPolygon.size() < size_t(kHakariGrabCount)) return;
  // The face takes the four axis points alone; the needle then goes straight onto the canvas,
  // without the hand picture that DrawObj uses.
  if (TStamp_ *face = DialPicture(Context(), Param.Text, false))
    face->ZoomDraw(aCanvas, ImageInfo, aPolygon.first(4), aZoom);
  if (NeedleShown()) TWeightHand(aPolygon).DrawLongHand(aCanvas);
}

void THakari::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  // The base class has to load Param first. Only the low byte counts, so a stored 256 reads as 0
  // and hides the needle.
  fDrawHands = uint8_t(Param.ObjValue() & 0xFF);
  if (fDrawHands == 0 && FGrabInfo && FGrabInfo->Count() > 4) {
    TGrabMode mode = FGrabInfo->GetGrabMode(4);
    mode.Exclude(gmShow);
    FGrabInfo->SetGrabMode(4, mode);
  }
}

int32_t THakari::ReadWeight() const {
  if (FPolygon.size() < size_t(kHakariGrabCount)) return 0;
  const TRealPoint c = MidRealPoint(FPolygon[0], FPolygon[2]);
  // The direction is measured against the dial's own turn, so a tilted scale reads the same. A
  // quarter turn past zero on the 2 kg scale gives 0.25 * 2000 = 500; the needle's length plays no
  // part.
  const double f = DialFraction(RealPointAngle(c, FPolygon[4]), ImageInfo.Angle);
  return Round(f * double(Capacity()));
}

void THakari::PlaceNeedle(int64_t aWeight) {
  if (FPolygon.size() < size_t(kHakariGrabCount)) return;
  const TRealPoint c = MidRealPoint(FPolygon[0], FPolygon[2]);
  const double R = RealDistance(c, FPolygon[0]);
  // At least 1, so that the division below holds even if an override returns 0.
  const double cap = double(std::max<int64_t>(Capacity(), 1));
  // Whole turns are left out first, so that a huge weight keeps its place.
  const double turns = std::fmod(double(aWeight), cap) / cap;
  // fmod keeps the sign, so -250 on the 1 kg scale gives -0.25 turns, the same place as 750. On an
  // upright dial 250 gives 0.25 * 360 + 180 = 270 degrees for DialPoint.
  FPolygon[4] = DialPoint(c, turns * 360 + 180 + ImageInfo.Angle * 180 / kPi, 0.9 * R);
}

bool THakari::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Data(aCommand, aArg);
  PlaceNeedle(aArg.size() > 1 ? NumberOf(aArg[1]) : 0);
  return true;
}

bool THakari::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Value(aCommand, aArg);
  // A list that already has elements keeps its length: just the first one is overwritten.
  if (aArg.isEmpty())
    aArg.append(ReadWeight());
  else
    aArg[0] = ReadWeight();
  return true;
}

void THakari::ReMake() {
  if (FPolygon.size() < size_t(kHakariGrabCount)) return;
  SetBoundsRect(DialSquare(FPolygon));
  UpdateImageInfo();
  // A flag changed in Param alone reaches the needle here. The maker is updated last, once bounds
  // and flag are settled.
  fDrawHands = uint8_t(Param.ObjValue() & 0xFF);
  if (FMaker) FMaker->Update();
}

bool THakari::PtInObj(TPoint pPoint) {
  if (!TDrawObj::PtInObj(pPoint) || FPolygon.size() < 4) return false;
  if (!DialSquare(FPolygon).Contains(pPoint)) return false;
  return PtInDial(FPolygon, pPoint);
}

int THakari::AnchorGrab(int pGrab) {
  return OppositeGrab(pGrab);
}

bool THakari::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 4 || pRect.size() < size_t(kHakariGrabCount)) return false;
  // A needle drag only picks a direction and FormatGrab sets the length, so nothing is refused.
  // Grabs 0 to 3 resize the dial and are held to the smallest diameter.
  if (pNo == 4) return true;
  return DialFaceStepFits(pNo, pRect, pOffset, kMinDiameter);
}

TGrabRect THakari::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect g = pDragRect;
  if (g.size() < size_t(kHakariGrabCount) || pNo < 0 || pNo > 4) return g;
  const TRealPoint N = AddRealPoint(g[size_t(pNo)], PointToRealPoint(pOffset));
  const TRealPoint C0 = MidRealPoint(g[0], g[2]);
  const double R0 = RealDistance(C0, g[0]);
  // The length is 11/12 of the radius here and 0.9 elsewhere in this class (165 against 162 at
  // radius 180); the weight depends on direction alone and is not affected.
  if (pNo == 4) {
    // The needle follows the pointer's direction, without snapping.
    g[4] = AtBearing(C0, RealPointAngle(C0, N), 11.0 / 12 * R0);
    return g;
  }
  // Both bearings are read before DialFaceStep rewrites g. If the top turns from 0 to 30 degrees,
  // a needle at 90 goes to 120 and still shows a quarter turn.
  const double needle = RealPointAngle(C0, g[4]);
  const double top0 = RealPointAngle(C0, g[0]);
  DialFaceStep(pNo, N, g);
  const TRealPoint C1 = MidRealPoint(g[0], g[2]);
  const double R1 = RealDistance(C1, g[0]);
  // The needle turns with the dial, so the weight stays.
  g[4] = AtBearing(C1, needle + RealPointAngle(C1, g[0]) - top0, 0.9 * R1);
  return g;
}

int THakari::MinGrabs() {
  Param.Grabs = kHakariGrabCount;
  return kHakariGrabCount;
}

void THakari::SetNeedleShown(bool aShown) {
  fDrawHands = aShown ? 1 : 0;
  if (FGrabInfo && FGrabInfo->Count() > 4)
    FGrabInfo->SetGrabForm(4, aShown ? TGrabType::gfRect : TGrabType::gfNon);
  // Written back because LoadOption and ReMake take the flag from Param and would otherwise
  // restore the old state.
  Param.SetObjValue(fDrawHands);
}

bool THakari::PtInGrab(int aNo, int X, int Y) {
  if (aNo != 4 || FPolygon.size() < size_t(kHakariGrabCount)) return false;
  return PtNearHand(FPolygon, FPolygon[4], {X, Y}, kNeedleReach);
}

// ---- The four scales ----

#define LUMORA_DIAL_SCALE_BODY(Class, Index, Kilos, Icon)                                          \
  TObjInfo Class::GetObjInfo() {                                                                   \
    const QString kind = QStringLiteral("はかり" #Kilos "Kg");                                     \
    TObjInfo info = MeasuringToolInfo(Index, kind, QStringLiteral("はかり" #Kilos "kgを作成"),     \
                                      QStringLiteral(Icon));                                       \
    info.FormType = {otSurface, otStamp};                                                          \
    info.Origin64 = Kilos * 1000;                                                                  \
    return info;                                                                                   \
  }                                                                                                \
  TObjParam Class::DefaultParam() {                                                                \
    TObjParam param = DialToolParam(QStringLiteral("はかり" #Kilos "Kg"), kHakariGrabCount);       \
    param.Text = QStringLiteral(#Kilos "kg.EMF");                                                  \
    return param;                                                                                  \
  }                                                                                                \
  int64_t Class::Capacity() const {                                                                \
    return Kilos * 1000;                                                                           \
  }                                                                                                \
  Class::Class() : Class(DefaultParam()) {                                                         \
    CreateImage(QStringLiteral(#Kilos "kg.EMF"));                                                  \
  }                                                                                                \
  Class::Class(const TObjParam &pParam) : THakari(pParam) {                                        \
    Param.ObjName = QStringLiteral("はかり" #Kilos "Kg");                                          \
  }

// Arguments are the class, its catalogue number, the kilos and the icon. The kilos must be a plain
// literal, since the macro uses it both as a number and as text: 2 gives a capacity of 2000 and
// the picture name "2kg.EMF". The picture is checked for in the default constructor only, not in
// the one taking a TObjParam.
LUMORA_DIAL_SCALE_BODY(TkHakari1, 1400, 1, "HAKARI1kg.jpg")
LUMORA_DIAL_SCALE_BODY(TkHakari2, 1410, 2, "HAKARI2kg.jpg")
LUMORA_DIAL_SCALE_BODY(TkHakari4, 1420, 4, "HAKARI4kg.jpg")
LUMORA_DIAL_SCALE_BODY(TkHakari10, 1430, 10, "HAKARI10kg.bmp")
#undef LUMORA_DIAL_SCALE_BODY

void RegisterDialScales(TObjClassList &aList) {
  aList.Add<TkHakari1>();
  aList.Add<TkHakari2>();
  aList.Add<TkHakari4>();
  aList.Add<TkHakari10>();
}

} // namespace lumora
