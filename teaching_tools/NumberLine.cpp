/*
 * Draws a number line inside a four-cornered frame and handles its dragging, scale setting and
 * stored form. Points 0 to 3 are the corners, 5 and 9 the right and left ends, 6 and 7 the top and
 * bottom middles, 4 the zero point and 8 the unit point. TNumberFrame holds the shared behaviour
 * and leaves the scale-dependent part of a drag to FormatFrame, which TNumbers1 supplies;
 * CheckForm judges a drag and FormatGrab carries it out. The scale setting exists twice, in casesw
 * and in Param.Text, and the two must change together.
 */
#include "teaching_tools/NumberLine.h"

#include <array>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/model/ClassRegistry.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "teaching_tools/ToolDrawing.h"

namespace lumora {

namespace {

// No drag may bring an edge, an end or the unit point nearer than this.
constexpr double kNumberLineMinGap = 10;

// A line beyond any page (a damaged record may put ticks anywhere, or at
// the crossing of parallel lines) is left out.
void DrawLineOnPage(TCanvas &aCanvas, TRealPoint a, TRealPoint b) {
  if (!OnPage(a) || !OnPage(b)) return;
  DrawLine(aCanvas, a, b);
}

// The line through aThrough between its feet on the top and bottom edges.
void Crossbar(TCanvas &aCanvas, std::span<const TRealPoint> P, TRealPoint aThrough) {
  DrawLineOnPage(aCanvas, PerpendicularFoot(Line(P, 0, 1), aThrough),
                 PerpendicularFoot(Line(P, 3, 2), aThrough));
}

// Here d is in pixels provided aDir has length one; with the (0, 0) that Direction gives for
// coinciding points, the result is aFrom.
TRealPoint PointAlong(TRealPoint aFrom, TRealPoint aDir, double d) {
  return {aFrom.rx + aDir.rx * d, aFrom.ry + aDir.ry * d};
}

// The unit vector from a to b; (0, 0) when they meet.
TRealPoint Direction(TRealPoint a, TRealPoint b) {
  const double d = RealDistance(a, b);
  // Written as a negation so that a NaN distance ends here too, instead of being divided by.
  if (!(d > 0)) return {0, 0};
  return {(b.rx - a.rx) / d, (b.ry - a.ry) / d};
}

} // namespace

// ---- Frame helpers ----

TObjInfo NumberToolInfo(int32_t aIndex, const QString &aKind, const QString &aHint, TActType aAct) {
  TObjInfo info;
  info.IndexNo = aIndex;
  info.ClassName = QStringLiteral("教具");
  info.Name = aKind;
  info.Caption = aKind;
  info.Hint = aHint;
  info.FilePath = QStringLiteral("SUCHOKU.bmp");
  info.FormType = {otAtLine};
  info.ActType = aAct;
  info.Origin64 = 0;
  return info;
}

TObjParam NumberToolParam(const QString &aKind, int32_t aGrabs) {
  TObjParam param;
  param.ObjName = aKind;
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow, atSize};
  param.Width = 1;
  param.Grabs = aGrabs;
  param.LineColor = 0x000000;
  param.FaceColor = clNone;
  param.Transparency = 0;
  param.Coating = false;
  return param;
}

// Each corner is measured against the two edges it does not touch, a top or bottom middle against
// the opposite edge. Grabs 4, 5, 8 and 9 are refused here, so the caller has to judge them
// beforehand.
bool FrameCheck(int aNo, std::span<const TRealPoint> R, TRealPoint N) {
  // Measured from aLine on the side where the dragged point lies now.
  const auto gap = [&](int a, int b) {
    const TRealLine l = Line(R, a, b);
    const double own = DistanceToRealLine(l, R[size_t(aNo)]);
    const double d = DistanceToRealLine(l, N);
    // Turns the sign so that the present side counts as positive, in a mirrored frame as well. If
    // the grab lies at -30, a target at -12 has a gap of 12 and passes, while one at +5 gives -5
    // and fails.
    return own < 0 ? -d : d;
  };
  switch (aNo) {
  case 0:
    return gap(2, 3) >= kNumberLineMinGap && gap(1, 2) >= kNumberLineMinGap;
  case 1:
    return gap(2, 3) >= kNumberLineMinGap && gap(0, 3) >= kNumberLineMinGap;
  case 2:
    return gap(0, 1) >= kNumberLineMinGap && gap(0, 3) >= kNumberLineMinGap;
  case 3:
    return gap(0, 1) >= kNumberLineMinGap && gap(1, 2) >= kNumberLineMinGap;
  case 6:
    return gap(3, 2) >= kNumberLineMinGap;
  case 7:
    return gap(0, 1) >= kNumberLineMinGap;
  default:
    return false;
  }
}

bool FrameReversed(std::span<const TRealPoint> R) {
  // The side of the left edge on which the unit point lies tells whether the frame is mirrored; a
  // unit point exactly on that edge counts as reversed.
  return DistanceToRealLine(Line(R, 0, 3), R[8]) <= 0;
}

// Slides corners 0 and 3 along the top and bottom edges to the height of N, then renews the
// middles that depend on them. Points 4 and 8 are not touched, so the scale stays where it is.
void FrameLeftEnd(TGrabRect &r, TRealPoint N) {
  r[0] = PerpendicularFoot(Line(r, 0, 1), N);
  r[3] = PerpendicularFoot(Line(r, 3, 2), N);
  r[9] = MidRealPoint(r[0], r[3]);
  r[6] = MidRealPoint(r[0], r[1]);
  r[7] = MidRealPoint(r[2], r[3]);
}

// Points 4 and 8 are no middles and remain the caller's task.
void FrameMiddles(std::span<TRealPoint> aGrab) {
  if (aGrab.size() < 10) return;
  aGrab[5] = MidRealPoint(aGrab[1], aGrab[2]);
  aGrab[6] = MidRealPoint(aGrab[0], aGrab[1]);
  aGrab[7] = MidRealPoint(aGrab[2], aGrab[3]);
  aGrab[9] = MidRealPoint(aGrab[3], aGrab[0]);
}

void FrameDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 4) return;
  const std::array<TPoint, 5> outline{RealPointToPoint(aRect[0]), RealPointToPoint(aRect[1]),
                                      RealPointToPoint(aRect[2]), RealPointToPoint(aRect[3]),
                                      RealPointToPoint(aRect[0])};
  aCanvas.Polyline(outline);
  if (aRect.size() <= 8) return;
  Crossbar(aCanvas, aRect, aRect[8]);
  // With the zero point on the left end, its bar would fall on the left side already drawn, so it
  // is shown once the two differ by a pixel.
  if (aRect.size() >= 10 && RealPointToPoint(aRect[4]) != RealPointToPoint(aRect[9]))
    Crossbar(aCanvas, aRect, aRect[4]);
}

bool FrameHit(TDrawObj &aObj, std::span<const TRealPoint> P, TPoint aPoint) {
  // The qualified call bypasses the override on purpose: TNumberFrame::PtInObj calls this
  // function, and a virtual call would recurse without end.
  if (!aObj.TDrawObj::PtInObj(aPoint) || P.size() < 4) return false;
  const std::array<TPoint, 4> corners{RealPointToPoint(P[0]), RealPointToPoint(P[1]),
                                      RealPointToPoint(P[2]), RealPointToPoint(P[3])};
  const TRect bounds = PointsBounds(corners);
  // The right and bottom limits are exclusive, so a point exactly on them is no hit.
  if (aPoint.X < bounds.Left || aPoint.X >= bounds.Right || aPoint.Y < bounds.Top ||
      aPoint.Y >= bounds.Bottom)
    return false;
  return PtInPolygon(corners, aPoint);
}

// ---- TNumberFrame ----

void TNumberFrame::SetSetting(int aSetting) {
  casesw = aSetting;
  // ReMake reads the setting back from the text; if casesw changed alone, the next re-make would
  // restore the old scale.
  Param.Text = QString::number(casesw);
  if (FMaker) FMaker->Update();
}

bool TNumberFrame::DragGrab(int aNo, TPoint aOffset) {
  return DragToolGrab(*this, 10, aNo, aOffset);
}

void TNumberFrame::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TNumbers1Make>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TNumberFrame::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  FrameDragImage(pCanvas, pRect);
}

void TNumberFrame::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  // Empty or non-numeric text gives setting 1, the scale without half or tenth ticks.
  casesw = StrToIntDef(Param.Text, 1);
}

void TNumberFrame::ReMake() {
  // An empty text leaves casesw as it is, and a text that is no number gives 1. The number is
  // written back after the base call, so the text is filled in afterwards.
  if (!Param.Text.isEmpty()) casesw = StrToIntDef(Param.Text, 1);
  TDrawObj::ReMake();
  Param.Text = QString::number(casesw);
}

int TNumberFrame::OppositeGrab(int pGrab) {
  // Corners answer with the diagonal corner, the ends and the middles with each other. AnchorGrab
  // differs for the corners, where it gives the neighbour along the top or bottom edge.
  static constexpr int kPivot[10] = {2, 3, 0, 1, -1, 9, 7, 6, -1, 5};
  return pGrab >= 0 && pGrab < 10 ? kPivot[pGrab] : -1;
}

bool TNumberFrame::PtInObj(TPoint pPoint) {
  return FrameHit(*this, FPolygon, pPoint);
}

TGrabRect TNumberFrame::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  const TGrabRect &old = pDragRect;
  if (old.size() < 10 || pNo < 0 || pNo > 9) return old;
  const TRealPoint N = AddRealPoint(old[size_t(pNo)], PointToRealPoint(pOffset));
  TGrabRect r = TransformGrabRectInt(pNo, old, pOffset);
  // The zero point goes back to its old place whatever the transform made of it; FormatFrame may
  // then move it when the whole frame is scaled.
  r[4] = old[4];
  // The right end moves alone; the left end moves the left side.
  if (pNo == 9)
    FrameLeftEnd(r, N);
  else if (pNo != 5)
    FormatFrame(pNo, N, old, r);
  return r;
}

int TNumberFrame::AnchorGrab(int pGrab) {
  static constexpr int kAnchor[10] = {1, 0, 3, 2, -1, 9, 7, 6, -1, 5};
  return pGrab >= 0 && pGrab < 10 ? kAnchor[pGrab] : -1;
}

// Answers corner 2 whichever grab is asked about.
int TNumberFrame::ActiveGrab(int) {
  return 2;
}

int TNumberFrame::MinGrabs() {
  Param.Grabs = 10;
  return 10;
}

// ---- TNumbers1 ----

TObjInfo TNumbers1::GetObjInfo() {
  return NumberToolInfo(1200, QString::fromUtf16(kKindName), QStringLiteral("数直線を作成"),
                        {atShow, atDrag, atSize, atRotate, atAdsorb});
}

TObjParam TNumbers1::DefaultParam() {
  return NumberToolParam(QString::fromUtf16(kKindName), 10);
}

TNumbers1::TNumbers1(const TObjParam &pParam) : TNumberFrame(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FPolygon = {{-94, 0}, {95, 0}, {95, 30}, {-94, 30}, {-94, 15},
              {95, 15}, {0, 0},  {0, 30},  {-84, 15}, {-94, 15}};
  casesw = StrToIntDef(Param.Text, 1);
  // The stored form of the scale from the start, as a re-make leaves it.
  Param.Text = QString::number(casesw);
  // One centimetre of the screen.
  haba = Round(GetPixelsPerMM() * 25.4 * 10000 / 25.4);
  const double length = RoundReal(RealDistance(FPolygon[0], FPolygon[1]));
  FPolygon[1] = {FPolygon[0].rx + length, FPolygon[0].ry};
  FPolygon[2] = {FPolygon[3].rx + length, FPolygon[3].ry};
  // Waits for haba, and puts the unit point one unit right of the left end, which is also the zero
  // point at the start.
  FPolygon[8].rx = FPolygon[0].rx + haba / 1000.0;
  FBoundsRect = RealPointsBounds(FPolygon);
  FBCenter = FRCenter = MidRealPoint(FPolygon[0], FPolygon[2]);
  FVisible = true;
}

double TNumbers1::Unit() const {
  // An incomplete polygon gives 0, which Value refuses as a scale.
  return FPolygon.size() >= 10 ? RealDistance(FPolygon[4], FPolygon[8]) : 0;
}

void TNumbers1::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> P) {
  if (P.size() < 10) return;
  SystemOf(*this).SetPen(pCanvas, Param);
  Crossbar(pCanvas, P, P[4]);
  Crossbar(pCanvas, P, P[8]);

  const double u = RealDistance(P[4], P[8]);
  haba = Round(u * 1000);
  const double W = RealDistance(P[0], P[1]);
  const double H = RealDistance(P[0], P[3]);
  const bool reversed = FrameReversed(P);
  // The lines change direction in a mirrored frame, so that a positive distance still leads from
  // either end into the frame and from the base line towards the top.
  const TRealLine left = reversed ? Line(P, 3, 0) : Line(P, 0, 3);
  const TRealLine right = reversed ? Line(P, 1, 2) : Line(P, 2, 1);
  const TRealLine axis = reversed ? Line(P, 2, 3) : Line(P, 3, 2);
  const TRealLine top = Line(P, 0, 1);
  const TRealLine bottom = Line(P, 2, 3);
  // Ticks rise from the bottom edge to one of three heights: the top for units, half the frame for
  // halves, three tenths for tenths. In a frame 30 high these are 30, 15 and 9 pixels.
  const TRealLine half = ParallelRealLine(axis, 0.5 * H);
  const TRealLine tenth = ParallelRealLine(axis, 0.3 * H);
  const bool upright = std::abs(P[0].rx - P[1].rx) < 1;
  const bool level = std::abs(P[0].ry - P[1].ry) < 1;
  const auto tick = [&](const TRealLine &aFrom, double d, const TRealLine &aUpper) {
    const TRealLine l = ParallelRealLine(aFrom, d);
    const TRealPoint lower = RealLineCrossPoint(l, bottom);
    TRealPoint upper = RealLineCrossPoint(l, aUpper);
    // On a line that is vertical or horizontal to within a pixel, both tick ends get the same
    // coordinate, which keeps the tick from slanting by a pixel.
    if (upright) upper.ry = lower.ry;
    if (level) upper.rx = lower.rx;
    DrawLineOnPage(pCanvas, upper, lower);
  };

  // A unit under a pixel (a damaged record) would only smear the line
  // with ticks.
  if (u >= 1 && std::isfinite(u) && std::isfinite(W)) {
    const double d98 = RealDistance(P[9], P[8]);
    const double d45 = RealDistance(P[4], P[5]);
    const bool negative = RealPointToPoint(P[4]) != RealPointToPoint(P[9]);
    // Starts one unit past the unit point, since zero and unit have their crossbars. With zero at
    // the left end, unit 40 and width 189, ticks fall at 80, 120 and 160.
    for (int k = 1; k <= kMaxTicks && d98 + k * u < W; ++k)
      tick(left, d98 + k * u, top);
    // The part below zero is measured from the right end. With width 189, unit 40 and zero 89 from
    // the left, d45 is 100, and ticks at 140 and 180 lie 49 and 9 from the left.
    if (negative)
      for (int k = 1; k <= kMaxTicks && d45 + k * u < W; ++k)
        tick(right, d45 + k * u, top);
    if (casesw == 2 || casesw == 3) {
      const double h = u / 2;
      // Starting at -1 reaches the half between zero and unit. Even steps are whole units and are
      // left out: for unit 40 the ticks come at 20, 60, 100 and so on.
      for (int i = -1; i <= kMaxTicks && d98 + i * h < W; ++i)
        if (i % 2 != 0) tick(left, d98 + i * h, half);
      if (negative)
        for (int i = 1; i <= kMaxTicks && d45 + i * h < W; ++i)
          if (i % 2 != 0) tick(right, d45 + i * h, half);
    }
    if (casesw == 3) {
      const double t = u / 10;
      // Skips the places of unit and half ticks. The remainder of a negative number is negative in
      // C++, so -5 needs its own test.
      const auto tenthTick = [](int i) { return i % 10 != 0 && i % 10 != 5 && i % 10 != -5; };
      // The nine steps below zero fill the stretch between the zero and unit points.
      for (int i = -9; i <= kMaxTicks && d98 + i * t < W; ++i)
        if (tenthTick(i)) tick(left, d98 + i * t, tenth);
      if (negative)
        for (int i = 1; i <= kMaxTicks && d45 + i * t < W; ++i)
          if (tenthTick(i)) tick(right, d45 + i * t, tenth);
    }
  }
  if (Param.LineColor != clNone) DrawLineOnPage(pCanvas, P[3], P[2]);
}

bool TNumbers1::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Data(aCommand, aArg);
  if (aArg.size() < 2 || FPolygon.size() < 10) return false;
  // The value is the length of the line in tenths of a unit. On a line of 200 pixels, 50 means
  // five units, so p becomes 40 pixels.
  const int32_t b = VarRecToInt(aArg[1]);
  if (b < 1) return false;
  const TRealPoint P9 = FPolygon[9];
  const double p = RealDistance(P9, FPolygon[5]) / b * 10;
  const TRealLine ext =
      ExtendRealLine(RealLine(P9, FPolygon[8]), 0, p - RealDistance(P9, FPolygon[8]));
  const TRealPoint unit = ext.rPointB();
  // The unit must lie at least a pixel beyond the zero point, toward the
  // right end: a unit of nothing, or one reversed, gives no scale.
  const TRealPoint dir = Direction(P9, FPolygon[5]);
  // Projects the way from zero to the new unit point onto the line's direction, so a point on the
  // wrong side comes out negative. The polygon is changed after this test has passed.
  const double beyond = (unit.rx - FPolygon[4].rx) * dir.rx + (unit.ry - FPolygon[4].ry) * dir.ry;
  if (!(beyond >= 1) || !std::isfinite(beyond)) return false;
  FPolygon[8] = unit;
  if (FMaker) FMaker->Refresh();
  return true;
}

bool TNumbers1::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Value(aCommand, aArg);
  if (FPolygon.size() < 10) return false;
  const double u = Unit();
  if (!(u >= 1)) return false;
  const double length = RealDistance(FPolygon[9], FPolygon[5]);
  // The counterpart of Data: with zero at the left end, length 189 and unit 40 give 47.25,
  // answered as 47.
  aArg = {QVariant(qint64(Round(length / u * 10)))};
  return true;
}

int TNumbers1::CreateAnchorGrab() {
  return 9;
}

bool TNumbers1::CheckForm(int pNo, std::span<const TRealPoint> R, TPoint &pOffset) {
  if (R.size() < 10 || pNo < 0 || pNo > 9) return false;
  const TRealPoint N = AddRealPoint(R[size_t(pNo)], PointToRealPoint(pOffset));
  const bool reversed = FrameReversed(R);
  const TRealLine left = reversed ? Line(R, 3, 0) : Line(R, 0, 3);
  const TRealLine right = reversed ? Line(R, 1, 2) : Line(R, 2, 1);
  switch (pNo) {
  case 4:
    // The zero point cannot be dragged by itself; it moves when the frame is scaled.
    return false;
  case 5:
    // The right end must stay at least 10 pixels beyond the unit point, and has no outer limit
    // here.
    return DistanceToRealLine(left, N) >= DistanceToRealLine(left, R[8]) + kNumberLineMinGap;
  case 8: {
    const double fromLeft = DistanceToRealLine(left, N);
    const double fromRight = DistanceToRealLine(right, N);
    // The unit point has to keep 10 pixels from the right end and from zero. With width 189 and
    // zero 89 from the left, it may lie from 99 to 179.
    return fromLeft > 0 && fromRight >= kNumberLineMinGap &&
           fromLeft - RealDistance(R[4], R[9]) >= kNumberLineMinGap;
  }
  case 9:
    // The left end may reach the zero point but not pass it.
    return DistanceToRealLine(right, N) >= DistanceToRealLine(right, R[4]);
  default:
    return FrameCheck(pNo, R, N);
  }
}

void TNumbers1::FormatFrame(int aNo, TRealPoint N, const TGrabRect &old, TGrabRect &r) {
  switch (aNo) {
  case 8:
    // Dropped onto the line between the two ends, so a sideways movement of the mouse does not
    // take the unit off the axis.
    r[8] = PerpendicularFoot(RealLine(r[9], r[5]), N);
    break;
  case 4:
    break;
  default: {
    // Set first, because both scale points are placed from the left end. When the length doubles
    // from 189 to 378, a unit point 40 away moves to 80, so the readings keep their places within
    // the frame.
    r[9] = MidRealPoint(r[0], r[3]);
    const double oldLength = RealDistance(old[0], old[1]);
    if (oldLength != 0) {
      const double scale = RealDistance(r[0], r[1]) / oldLength;
      const TRealPoint dir = Direction(r[0], r[1]);
      r[8] = PointAlong(r[9], dir, RealDistance(old[9], old[8]) * scale);
      r[4] = PointAlong(r[9], dir, RealDistance(old[9], old[4]) * scale);
    }
    break;
  }
  }
}

void TNumbers1::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  if (aGrab.size() < 10 || FPolygon.size() < 10) return;
  // Needs the corners the base call has filled in, and supplies the left end from which the next
  // lines set out the unit and zero points.
  FrameMiddles(aGrab);
  const TRealPoint dir = Direction(FPolygon[0], FPolygon[1]);
  aGrab[8] = PointAlong(aGrab[9], dir, RealDistance(FPolygon[9], FPolygon[8]));
  aGrab[4] = PointAlong(aGrab[9], dir, RealDistance(FPolygon[9], FPolygon[4]));
}

// ---- TNumbers1Make ----

void TNumbers1Make::SetCenter() {
  SetBounds();
  // Cast to the general class, since TNumberFrame::CreateMode hands this maker to whichever frame
  // it runs for. The centre is the middle of the diagonal from corner 0 to corner 2, hence three
  // points at least.
  auto *obj = dynamic_cast<TDrawObj *>(FSelf);
  if (!obj || obj->Polygon().size() < 3) return;
  const TRealPoint centre = MidRealPoint(obj->Polygon()[0], obj->Polygon()[2]);
  obj->SetBCenter(centre);
  obj->SetRCenter(centre);
}

void RegisterNumberLine(TObjClassList &aList) {
  aList.Add<TNumbers1>();
}

} // namespace lumora
