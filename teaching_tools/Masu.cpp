/*
 * Draws an open-topped measuring box with water in it, and lets the box, the water level and the
 * tick length be dragged. Points 0 to 3 are the corners clockwise from top left, 4 to 7 the
 * middles of the left, right, top and bottom sides; 8 marks the level and 9, on the top edge, how
 * far the ticks reach. The level is not stored as a number but worked out from the distance of
 * point 8 to the bottom. The division count lives in casesw and, as text, in Param.Text, which
 * loading and re-making read back.
 */
#include "teaching_tools/Masu.h"

#include "teaching_tools/ToolClasses.h"

#include <algorithm>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/model/ClassRegistry.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Cursors.h"
#include "teaching_tools/ToolDrawing.h"

namespace lumora {

namespace {

constexpr int kMasuGrabCount = 10;
// Corners and sides stay this far from the walls opposite.
constexpr double kMasuMinSide = 10;
// The level handle sits this far across the surface, from the left wall.
constexpr double kHandleAcross = 0.75;

// +1 when the top edge lies to the left of the bottom line 3 -> 2, else -1.
double UpSign(std::span<const TRealPoint> P) {
  // Distances to a line carry a sign, so a box that has been turned over would measure its level
  // as negative; multiplying by this sign makes "towards the top" positive either way.
  return DistanceToRealLine(Line(P, 3, 2), P[0]) < 0 ? -1 : 1;
}

double LevelOf(std::span<const TRealPoint> P) {
  // Point 8 may lie anywhere along the surface, since only its distance from the bottom counts.
  // The default box, with its bottom at y = 100 and point 8 at y = 80, has a level of 20.
  return DistanceToRealLine(Line(P, 3, 2), P[8]) * UpSign(P);
}

// The ends of the parallel of the bottom at aLevel, on the left and the
// right wall; a box with an axis-parallel top gets an axis-parallel line.
std::array<TRealPoint, 2> Surface(std::span<const TRealPoint> P, double aLevel) {
  const TRealLine l = ParallelRealLine(Line(P, 3, 2), aLevel * UpSign(P));
  const TRealPoint left = RealLineCrossPoint(l, Line(P, 3, 0));
  TRealPoint right = RealLineCrossPoint(l, Line(P, 1, 2));
  // Both ends take the same coordinate so that rounding to pixels cannot tilt the line by one. The
  // first case is a box lying on its side, the second an upright one.
  if (std::abs(P[0].rx - P[1].rx) < 1) right.rx = left.rx;
  if (std::abs(P[0].ry - P[1].ry) < 1) right.ry = left.ry;
  return {left, right};
}

TRealPoint HandleOn(const std::array<TRealPoint, 2> &aSurface) {
  const auto &[l, r] = aSurface;
  return {l.rx + kHandleAcross * (r.rx - l.rx), l.ry + kHandleAcross * (r.ry - l.ry)};
}

// The tick end on the top edge at aLength from corner 0.
TRealPoint TickPoint(std::span<const TRealPoint> P, double aLength) {
  // A top edge without length has no direction to measure along.
  if (RealDistance(P[0], P[1]) <= 0) return P[0];
  return PointAtDistance(Line(P, 0, 1), aLength);
}

// Whether N lies between the lines a-b and c-d (on either counts), the
// inside being the side of each on which the other lies.
bool Between(std::span<const TRealPoint> R, TRealPoint N, int a, int b, int c, int d) {
  const TRealLine first = Line(R, a, b);
  const TRealLine second = Line(R, c, d);
  // The sign is taken from a point of the other line, so the test works whichever way the two
  // lines run.
  const double s1 = DistanceToRealLine(first, R[size_t(c)]) < 0 ? -1 : 1;
  const double s2 = DistanceToRealLine(second, R[size_t(a)]) < 0 ? -1 : 1;
  return DistanceToRealLine(first, N) * s1 >= 0 && DistanceToRealLine(second, N) * s2 >= 0;
}

} // namespace

// ---- TkMasu ----

TObjInfo TkMasu::GetObjInfo() {
  return MeasuringToolInfo(1320, QString::fromUtf16(kKindName), QStringLiteral("リットル升を作成"),
                           QStringLiteral("MeasuringCup.jpg"));
}

TObjParam TkMasu::DefaultParam() {
  TObjParam param = MeasuringToolParam(QString::fromUtf16(kKindName), kMasuGrabCount, 0xF5F581, 10);
  param.ActType = {atShow};
  param.Width = 2;
  return param;
}

TkMasu::TkMasu() : TkMasu(DefaultParam()) {}

TkMasu::TkMasu(const TObjParam &pParam) : TDrawObj(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // The box is 99 wide and 199 high. Point 8 sits three quarters across the surface at level 20,
  // and point 9 gives ticks 25 long.
  FPolygon = {{-49, -99}, {50, -99}, {50, 100}, {-49, 100}, {-49, 0},
              {50, 0},    {0, -99},  {0, 100},  {25, 80},   {-24, -99}};
  casesw = Param.Text.isEmpty() ? kDefaultDivisions : CountOf(Param.Text, kDefaultDivisions);
  // The stored form of the count from the start, as a re-make leaves it.
  Param.Text = QString::number(casesw);
  FBoundsRect = RealPointsBounds(FPolygon);
  FBCenter = FRCenter = PolygonCentroid(std::span<const TRealPoint>(FPolygon).first(4));
  FVisible = true;
}

void TkMasu::AfterConstruction() {
  TDrawObj::AfterConstruction();
  if (FGrabInfo && FGrabInfo->Count() > 8) {
    // With gfOwn the hit test for grab 8 goes to PtInGrab, so the water line itself can be taken
    // and not just the handle.
    FGrabInfo->SetGrabForm(8, TGrabType::gfOwn);
    FGrabInfo->SetCursor(8, crVSplit);
    FGrabInfo->SetVisible(8, true);
  }
}

int TkMasu::CountOf(const QString &aText, int aDefault) {
  bool ok = false;
  const qlonglong n = aText.trimmed().toLongLong(&ok);
  // Text too large for 64 bits also fails to parse and gives the default; a number that parses is
  // brought into range instead.
  if (!ok) return aDefault;
  // A damaged record could ask for a billion ticks.
  return int(std::clamp<qlonglong>(n, kMinDivisions, kMaxDivisions));
}

bool TkMasu::SetDivisions(int aCount) {
  // Refuses a count out of range where CountOf would clamp it, and leaves both copies untouched.
  if (aCount < kMinDivisions || aCount > kMaxDivisions) return false;
  casesw = aCount;
  Param.Text = QString::number(aCount);
  return true;
}

double TkMasu::Level() const {
  return FPolygon.size() >= size_t(kMasuGrabCount) ? LevelOf(FPolygon) : 0;
}

double TkMasu::BoxHeight() const {
  // Length of the left wall, which is the true height as long as the walls stand square to the
  // bottom.
  return FPolygon.size() >= 4 ? RealDistance(FPolygon[0], FPolygon[3]) : 0;
}

std::array<TRealPoint, 2> TkMasu::LevelLine(std::span<const TRealPoint> P) {
  return Surface(P, LevelOf(P));
}

void TkMasu::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TMasuMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TkMasu::DrawDragImage(TCanvas &pCanvas, const TGrabRect &R) {
  if (R.size() < 4) return;
  pCanvas.Polyline(Outline(R));
  // The level is shown as the line joining the feet of point 8 on both walls, so it needs no
  // surface calculation during the drag.
  if (R.size() > 8)
    DrawLine(pCanvas, PerpendicularFoot(Line(R, 0, 3), R[8]),
             PerpendicularFoot(Line(R, 1, 2), R[8]));
}

void TkMasu::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> P) {
  if (P.size() < size_t(kMasuGrabCount)) return;
  const int width = Param.Width == 0 ? 1 : Param.Width;
  // The water.
  const std::array<TRealPoint, 2> surface = LevelLine(P);
  const TSysInfo &system = SystemOf(*this);
  // The three pens are asked for in proportion to the width: at 2 the water edge gets 0.4, the
  // ticks 2 and the walls 4.
  system.SetPen(pCanvas, width / 5.0, Param.LineColor);
  if (Param.Coating) {
    pCanvas.Brush().SetStyle(bsSolid);
    pCanvas.Brush().SetColor(Param.FaceColor);
  } else {
    pCanvas.Brush().SetStyle(bsClear);
  }
  // The corners run up the left side, across the surface and down the right side, so that the
  // outline does not cross itself.
  const std::array<TPoint, 5> water{RealPointToPoint(P[3]), RealPointToPoint(surface[0]),
                                    RealPointToPoint(surface[1]), RealPointToPoint(P[2]),
                                    RealPointToPoint(P[3])};
  pCanvas.Polygon(water);

  // The ticks, from the left wall to the parallel through point 9.
  system.SetPen(pCanvas, width, Param.LineColor);
  const TRealLine wall = Line(P, 0, 3);
  // The ticks end on a parallel to the left wall rather than at a fixed length, so they line up in
  // a turned box as well.
  const TRealLine tickEnd = ParallelRealLine(wall, DistanceToRealLine(wall, P[9]));
  const double height = std::abs(DistanceToRealLine(Line(P, 3, 2), P[0]));
  const int n = std::clamp(casesw, kMinDivisions, kMaxDivisions);
  // Starts at 1 because the bottom needs no tick; k = n falls on the top edge. A height of 199
  // with 10 divisions puts them 19.9 apart.
  for (int k = 1; k <= n; ++k) {
    const TRealLine l = ParallelRealLine(Line(P, 3, 2), UpSign(P) * height * k / n);
    const TRealPoint from = RealLineCrossPoint(l, wall);
    TRealPoint to = RealLineCrossPoint(l, tickEnd);
    if (std::abs(P[0].rx - P[1].rx) < 1) to.rx = from.rx;
    if (std::abs(P[0].ry - P[1].ry) < 1) to.ry = from.ry;
    DrawLine(pCanvas, from, to);
  }

  // The walls: right, bottom, left; the top stays open.
  if (Param.LineColor == clNone) return;
  system.SetPen(pCanvas, 2.0 * width, kWallColor);
  const std::array<TPoint, 4> walls{RealPointToPoint(P[1]), RealPointToPoint(P[2]),
                                    RealPointToPoint(P[3]), RealPointToPoint(P[0])};
  pCanvas.Polyline(walls);
}

void TkMasu::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  // Param.Text is valid only after the base class has loaded. Text that is no number gives the
  // default here, whereas ReMake keeps the current count.
  casesw = CountOf(Param.Text, kDefaultDivisions);
}

bool TkMasu::Data(const QString &aCommand, const QVariantList &aArg) {
  // FEx is made by CreateMode for smExec, so in other modes the command is refused.
  if (!FEx) return false;
  if (aCommand != QStringView(kValueCommand) || aArg.size() < 2) return true;
  if (FPolygon.size() < size_t(kMasuGrabCount)) return true;
  const int32_t p = VarRecToInt(aArg[1]);
  // The argument is a percentage of the box height: 50 in a box 199 high puts the surface at 99.5.
  const std::array<TRealPoint, 2> surface = Surface(FPolygon, BoxHeight() * p / 100.0);
  // The middle of the surface gives the same level as the handle's usual place; PolygonToGrab
  // moves the grab to three quarters across.
  FPolygon[8] = MidRealPoint(surface[0], surface[1]);
  if (FMaker) FMaker->Refresh();
  return true;
}

void TkMasu::ReMake() {
  // Read before the base re-make and written back after it, so the text ends up as the count in
  // use. Empty or unreadable text leaves the count as it was.
  if (!Param.Text.isEmpty()) casesw = CountOf(Param.Text, casesw);
  TDrawObj::ReMake();
  Param.Text = QString::number(casesw);
}

bool TkMasu::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Value(aCommand, aArg);
  if (!FEx) return false;
  const double height = BoxHeight();
  // A level of 20 in a box 199 high gives 10.05, answered as 10. A box without height answers 0
  // instead of dividing by it.
  aArg = {QVariant(int32_t(height > 0 ? Round(Level() / height * 100) : 0))};
  return true;
}

bool TkMasu::PtInObj(TPoint pPoint) {
  if (!TDrawObj::PtInObj(pPoint) || FPolygon.size() < 4) return false;
  return QuadHit(FPolygon, pPoint, Param.Coating);
}

bool TkMasu::CheckForm(int pNo, std::span<const TRealPoint> R, TPoint &pOffset) {
  if (R.size() < size_t(kMasuGrabCount) || pNo < 0 || pNo >= kMasuGrabCount) return false;
  const TRealPoint N = AddRealPoint(R[size_t(pNo)], PointToRealPoint(pOffset));
  // The distance is taken without its sign, so a corner or side dragged right through the opposite
  // wall passes again once it is 10 clear; UpSign copes with the box turned over that way.
  const auto far = [&](int a, int b) {
    return std::abs(DistanceToRealLine(Line(R, a, b), N)) >= kMasuMinSide;
  };
  switch (pNo) {
  // A corner is held off the two walls it does not touch, a side off the one opposite.
  case 0:
    return far(1, 2) && far(3, 2);
  case 1:
    return far(0, 3) && far(3, 2);
  case 2:
    return far(0, 3) && far(0, 1);
  case 3:
    return far(1, 2) && far(0, 1);
  case 4:
    return far(1, 2);
  case 5:
    return far(0, 3);
  case 6:
    return far(3, 2);
  case 7:
    return far(0, 1);
  // The level may lie on the bottom or the top edge itself, so an empty and a full box are both
  // allowed.
  case 8:
    return Between(R, N, 3, 2, 0, 1);
  default:
    return Between(R, N, 0, 3, 1, 2);
  }
}

TGrabRect TkMasu::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &old, int) {
  if (old.size() < size_t(kMasuGrabCount) || pNo < 0 || pNo >= kMasuGrabCount) return old;
  // Measured on the old box before anything moves, as the new level and tick length are scaled
  // from these.
  const double oldLevel = LevelOf(old);
  const double oldHeight = RealDistance(old[3], old[0]);
  const double oldWidth = RealDistance(old[0], old[1]);
  const double oldTick = RealDistance(old[0], old[9]);
  const TRealPoint N = AddRealPoint(old[size_t(pNo)], PointToRealPoint(pOffset));
  TGrabRect r = old;
  if (pNo <= 7) {
    r = pNo <= 3 ? ProportionalGrabDrag(pNo, old, pOffset)
                 : TransformGrabRectInt(pNo, old, pOffset);
    const double height = RealDistance(r[3], r[0]);
    const double width = RealDistance(r[0], r[1]);
    double level = oldLevel;
    // Grabs 4 and 5 change only the width, so the water keeps its level. The others scale it with
    // the height: level 20 of 199 becomes 40 when the box grows to 398.
    if (pNo <= 3 || pNo >= 6) level = oldHeight > 0 ? oldLevel * height / oldHeight : height;
    r[8] = HandleOn(Surface(r, level));
    // Tick length scales with the width, 25 of 99 becoming 50 of 198. Grabs 6 and 7 leave the
    // width alone, so point 9 is just dropped onto the new top edge.
    if (pNo <= 5)
      r[9] = TickPoint(r, oldWidth > 0 ? oldTick * width / oldWidth : width);
    else
      r[9] = PerpendicularFoot(Line(r, 0, 1), old[9]);
    return r;
  }
  if (pNo == 8) {
    const TRealPoint foot = PerpendicularFoot(Line(old, 6, 7), N);
    const double level = DistanceToRealLine(Line(old, 3, 2), foot) * UpSign(old);
    r[8] = HandleOn(Surface(old, level));
  } else {
    r[9] = PerpendicularFoot(Line(old, 0, 1), N);
  }
  return r;
}

void TkMasu::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  if (aGrab.size() < size_t(kMasuGrabCount) || FPolygon.size() < size_t(kMasuGrabCount)) return;
  // The side middles and the level handle are worked out anew from the polygon, replacing what the
  // base class put there.
  SetSideMiddleGrabs(aGrab, FPolygon);
  aGrab[8] = HandleOn(LevelLine(FPolygon));
}

int TkMasu::AnchorGrab(int pGrab) {
  // A corner is paired with the other corner on its wall, a side with the opposite side. Grabs 8
  // and 9 have no anchor and give -1.
  static constexpr int kAnchor[8] = {3, 2, 1, 0, 5, 4, 7, 6};
  return pGrab >= 0 && pGrab < 8 ? kAnchor[pGrab] : -1;
}

bool TkMasu::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint>, TPoint) {
  if (pButton == mbRight) return true;
  // The first left click only starts the box, so a left button ends it from the second step on.
  return pSequence > 0 && pButton == mbLeft;
}

int TkMasu::MinGrabs() {
  Param.Grabs = kMasuGrabCount;
  return kMasuGrabCount;
}

bool TkMasu::PtInGrab(int aNo, int X, int Y) {
  if (aNo != 8 || FPolygon.size() < size_t(kMasuGrabCount) || GetGrabForm(8) != TGrabType::gfOwn)
    return false;
  const std::array<TRealPoint, 2> surface = LevelLine(FPolygon);
  // The reach grows with the line width: 7 at the default width of 2.
  return PtNearRealLine(RealLine(surface[0], surface[1]), IntRealPoint(X, Y), Param.Width + 5);
}

// ---- TMasuMake ----

void TMasuMake::SetCenter() {
  const std::vector<TRealPoint> &P = FSelf->Polygon();
  if (P.size() < 4) return TDrawMake::SetCenter();
  const TRect r = RealPointsBounds(P);
  // The walls are drawn with a pen of twice this width, half of which falls outside the outline,
  // so the bounds grow by one width on each side.
  const int w = FSelf->Param.Width;
  FSelf->SetBoundsRect(TRect{r.Left - w, r.Top - w, r.Right + w, r.Bottom + w});
  if (auto *box = dynamic_cast<TkMasu *>(FSelf)) {
    // Only the corners count, so moving the level or the ticks does not shift the centre.
    const TRealPoint centre = PolygonCentroid(std::span<const TRealPoint>(P).first(4));
    box->SetBCenter(centre);
    box->SetRCenter(centre);
  }
}

void RegisterMasu(TObjClassList &aList) {
  aList.Add<TkMasu>();
}

} // namespace lumora
