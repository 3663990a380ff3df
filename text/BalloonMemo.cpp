/*
 * Draws a speech balloon from six points, the four body corners, the tail's base and the tail's
 * tip, and handles its text and its dragging. Shape lays a rounded outline relative to the first
 * corner and splices the tail into it; DrawObj moves the result to its place, paints it and puts
 * the text into the body. For a dragged point, CheckForm decides whether an offset is allowed and
 * may replace it, while FormatGrab applies an offset and carries the neighbouring corners and the
 * tail along. Data and LoadOption fill the text held by the editor setup.
 */
#include "text/BalloonMemo.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/drawable/CornerGrabs.h"
#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/BaseWindow.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/Attr.h"
#include "text/StdAttr.h"
#include "text/TextBox.h"
#include "text/TextShared.h"
#include "text/TextStore.h"

namespace lumora {

namespace {

// Tail points this close draw no tail.
constexpr double kNoTail = 5;

// Points beyond kTextFar are damage: no outline is laid through them.
bool Near(std::span<const TRealPoint> aPoints) {
  // The comparisons are negated so that a coordinate that is not a number is refused too.
  for (const TRealPoint &p : aPoints)
    if (!(std::abs(p.rx) <= kTextFar) || !(std::abs(p.ry) <= kTextFar)) return false;
  return true;
}

TRealPoint Sub(TRealPoint a, TRealPoint b) {
  return {a.rx - b.rx, a.ry - b.ry};
}

// The rounded body of w x h with corners of radius r in t segments each,
// from the left side's upper end clockwise on the screen, closed.
std::vector<TRealPoint> BodyOutline(double w, double h, double r, int t) {
  // Quarter q of the circle about c, rotated so that quarter 3 runs from
  // the left point to the top point.
  const struct {
    int Quarter;
    TRealPoint Centre;
  } arcs[] = {{3, {r, r}}, {0, {w - r, r}}, {1, {w - r, h - r}}, {2, {r, h - r}}};
  // Each corner gives t + 1 points and the first one is repeated at the end: 25 points for 5
  // segments, 77 for 18. The straight sides have no points of their own; they arise between the
  // last point of one corner and the first of the next.
  std::vector<TRealPoint> points;
  points.reserve(size_t(4 * (t + 1) + 1));
  for (const auto &arc : arcs) {
    const TReal4Point bezier = EllipseQuarterBezierAt(arc.Quarter, arc.Centre, r, r, -kPi / 2);
    for (int k = 0; k <= t; ++k)
      points.push_back(BezierPoint(bezier, double(k) / t));
  }
  points.push_back(points.front());
  return points;
}

// Where one of the tail's test lines crosses the outline: the crossing
// nearest the line's second end (the first of equal ones), found on each
// segment turned horizontal about the base b.
struct TCrossing {
  // Index of the outline point that ends the crossed segment. Segments count from 1, so 0 means
  // that nothing was crossed.
  int K = 0;
  // The crossing in the outline's own coordinates, turned back after the test.
  TRealPoint X;
};
TCrossing CrossOutline(const std::vector<TRealPoint> &aOutLine, TRealPoint b,
                       const TRealLine &aTest) {
  TCrossing best;
  double bestDistance = 0;
  const TRealPoint end{aTest.rxb, aTest.ryb};
  for (size_t k = 1; k < aOutLine.size(); ++k) {
    // The test line stays upright and the segment is turned instead, so each segment is tested as
    // if the tail stood at a right angle to it. The same angle g turns the crossing back
    // afterwards.
    const double g = RealPointAngle(aOutLine[k - 1], aOutLine[k]) - kPi / 2;
    const TRealPoint a = RotateRealPoint(aOutLine[k - 1], b, -g);
    const TRealPoint c = RotateRealPoint(aOutLine[k], b, -g);
    const TRealLine turned = RealLine(a, c);
    if (!RealLinesIntersect(aTest, turned)) continue;
    const TRealPoint cross = RealLineCrossPoint(aTest, turned);
    if (cross.rx == kParallelSentinel.rx && cross.ry == kParallelSentinel.ry) continue;
    const TRealPoint back = RotateRealPoint(cross, b, g);
    const double distance = RealDistance(back, end);
    if (best.K == 0 || distance < bestDistance) {
      best = {int(k), back};
      bestDistance = distance;
    }
  }
  return best;
}

} // namespace

// ---- TBalloonMemo ----

TObjInfo TBalloonMemo::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 3100;
  info.ClassName = QStringLiteral("文字");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAtLine, otSurface, otText};
  info.ActType = {atShow, atDrag, atSize, atLineColor, atFaceColor, atAdsorb};
  info.Caption = QStringLiteral("吹き出し");
  info.Hint = QStringLiteral("吹き出し");
  info.FilePath = QStringLiteral("func_balloon.jpg");
  return info;
}

TObjParam TBalloonMemo::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow, atLineColor, atFaceColor};
  param.Width = 1;
  param.Grabs = kGrabs;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFFFFFF;
  param.Transparency = 0;
  param.Coating = true;
  param.SetObjValue(0);
  return param;
}

std::vector<TRealPoint> TBalloonMemo::DefaultPolygon() {
  // A body of 160 x 59 with the tail's base in the middle of its lower side and the tip 13 below.
  // The order is fixed throughout: 0 to 3 the corners clockwise from the upper left, 4 the base, 5
  // the tip.
  return {{0, 0}, {160, 0}, {160, 59}, {0, 59}, {80, 59}, {80, 72}};
}

// The upper limits come after the lower one and so win. They keep two radii within 0.82 of the
// height and 0.64 of the width, so that corners do not overlap. A font height of 32 or -32 on a
// body of 160 x 59 gives 16, which lies between 8.26 and 24.19 and below 51.2.
double TBalloonMemo::CornerRadius(int aFontHeight, double aWidth, double aHeight) {
  double r = std::abs(double(aFontHeight)) / 2;
  r = std::max(r, 0.14 * aHeight);
  r = std::min(r, 0.41 * aHeight);
  r = std::min(r, 0.32 * aWidth);
  return r;
}

// Larger corners get more segments to stay smooth. A limit belongs to the step above it: radius 16
// gives 18 segments, radius 20 gives 23.
int TBalloonMemo::CornerSegments(double aRadius) {
  if (aRadius < 10) return 5;
  if (aRadius < 20) return 18;
  if (aRadius < 30) return 23;
  return 41;
}

TBalloonShape TBalloonMemo::Shape(std::span<const TRealPoint> aPolygon, int aFontHeight) {
  TBalloonShape shape;
  // The shape stays empty for too few or far-off points, which callers notice by its empty lines.
  if (aPolygon.size() < size_t(kGrabs) || !Near(aPolygon.first(kGrabs))) return shape;
  const TRealPoint p0 = aPolygon[0];
  const double w = RealDistance(aPolygon[0], aPolygon[1]);
  const double h = RealDistance(aPolygon[1], aPolygon[2]);
  shape.Radius = CornerRadius(aFontHeight, w, h);
  shape.Segments = CornerSegments(shape.Radius);
  shape.OutLine = BodyOutline(w, h, shape.Radius, shape.Segments);
  // The plain body is the answer for each return before the tail is spliced in.
  shape.DrawLine = shape.OutLine;
  if (RealDistance(aPolygon[4], aPolygon[5]) <= kNoTail) return shape;

  const double r = shape.Radius;
  const TRealPoint b = Sub(aPolygon[4], p0);
  const TRealPoint c = Sub(aPolygon[5], p0);
  // The tail straightened to point up from its base.
  const double theta = RealLineAngle(RealLine(b, c));
  // The tip is turned about the base, so the tail keeps its length. With base (80, 59) and tip
  // (80, 72) it comes to (80, 46).
  const TRealPoint up = RotateRealPoint(c, b, -theta);
  // The two test lines stand half a radius to either side of the base, which makes the tail's root
  // about one radius wide. For radius 16 and the points above they are at x 72 and 88 and run from
  // y 46 to 67.
  const TCrossing left =
      CrossOutline(shape.OutLine, b, RealLine({b.rx - r / 2, up.ry}, {b.rx - r / 2, b.ry + r / 2}));
  const TCrossing right =
      CrossOutline(shape.OutLine, b, RealLine({b.rx + r / 2, up.ry}, {b.rx + r / 2, b.ry + r / 2}));
  // A tail whose sides meet no outline (a base off the body in a damaged
  // record) is not drawn: there is nowhere to splice it in.
  if (left.K == 0 || right.K == 0) return shape;
  shape.K1 = left.K;
  shape.X1 = left.X;
  shape.K2 = right.K;
  shape.X2 = right.X;

  const std::vector<TRealPoint> &out = shape.OutLine;
  std::vector<TRealPoint> &line = shape.DrawLine;
  line.clear();
  const int k1 = shape.K1, k2 = shape.K2;
  // The outline is left at X1 and joined again at X2. Both often lie on one side and share an
  // index: with 18 segments the lower side ends at point 57, so points 0 to 56 are followed by X1,
  // the tip, X2 and points 57 to 76.
  if (k1 <= k2) {
    line.insert(line.end(), out.begin(), out.begin() + k1);
    line.insert(line.end(), {shape.X1, c, shape.X2});
    line.insert(line.end(), out.begin() + k2, out.end());
  } else {
    // The tail straddles the outline's start: the shape runs from behind
    // X2 round to X1, and closes through X2 and the outline point after it.
    line.insert(line.end(), out.begin() + k2 + 1, out.begin() + k1);
    // With 5 segments, K1 24 and K2 2, the line is points 3 to 23, X1, the tip, X2, then points 2
    // and 3. Point k2 + 1 exists because k2 is below k1.
    line.insert(line.end(), {shape.X1, c, shape.X2, out[size_t(k2)], out[size_t(k2) + 1]});
  }
  return shape;
}

TBalloonMemo::TBalloonMemo(const TObjParam &aParam) : TCustomEditor(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // The order matters: the bounds come from the points, and the editor setup is built over the
  // bounds. Only the four corners count, so the tail lies outside the text's box.
  FPolygon = DefaultPolygon();
  FBoundsRect = RealPointsBounds(std::span(FPolygon).first(4));
  FAbSpec = std::make_unique<TAbSpec>(AttrClass<TCustomAttr>(), DrawClassForMode(), FBoundsRect);
  FAbSpec->SetLayout(tlCenter);
  FAbSpec->SetMargin({0, 0, 0, 0});
  FVisible = true;
}

TBalloonMemo::~TBalloonMemo() {
  // Editing ends here, while the balloon is still complete, before the base class is destroyed.
  ReleaseEditing();
}

void TBalloonMemo::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TBalloonMake>(this);
  // The execution helper is dropped on each change of mode and made anew only for smExec; the
  // maker is made in every mode.
  FEx.reset();
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TBalloonMemo::ReMake() {
  // The zoom is set first so that the layout object already has it when the base class remakes the
  // object.
  if (FAbSpec && FAbSpec->TextIF()->Attr()) FAbSpec->LayoutObj().Zoom = ZoomOf(*this);
  TCustomEditor::ReMake();
}

// Without a setup or font a 24 point font stands in, so the corners still get a radius. The sign
// of the height does not matter, as CornerRadius takes its absolute value.
int TBalloonMemo::FontHeight() const {
  if (FAbSpec && FAbSpec->Font()) return FAbSpec->Font()->Height();
  TFont font;
  font.SetSize(24);
  return font.Height();
}

void TBalloonMemo::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < size_t(kGrabs)) return;
  TBalloonShape shape = Shape(aPolygon, FontHeight());
  FOutLine = std::move(shape.OutLine);
  FDrawLine = std::move(shape.DrawLine);
  FDtCount = int(FOutLine.size());
  // An empty line means that Shape refused the points; neither the body nor the text is drawn
  // then.
  if (FDrawLine.empty()) return;
  std::vector<TPoint> points;
  points.reserve(FDrawLine.size());
  // The shape is relative to corner 0. The corner is added before rounding, so that each point is
  // rounded once.
  for (const TRealPoint &p : FDrawLine)
    points.push_back(RealPointToPoint({p.rx + aPolygon[0].rx, p.ry + aPolygon[0].ry}));
  PrepareCanvas(aCanvas);
  if (Param.Coating) {
    // The face without its edge: the outline follows as a line.
    const TPenStyle style = aCanvas.Pen().Style();
    aCanvas.Pen().SetStyle(psClear);
    aCanvas.Polygon(points);
    aCanvas.Pen().SetStyle(style);
  }
  // Polyline does not close a figure by itself; the edge closes because the line from Shape ends
  // on the point it began with.
  aCanvas.Polyline(points);
  // The text gets the bounds of the four corners alone and keeps out of the tail.
  const std::array<TPoint, 4> body{RealPointToPoint(aPolygon[0]), RealPointToPoint(aPolygon[1]),
                                   RealPointToPoint(aPolygon[2]), RealPointToPoint(aPolygon[3])};
  DrawTextInside(aCanvas, aPolygon, PointsBounds(body));
}

void TBalloonMemo::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  TCustomEditor::DrawDragImage(aCanvas, aRect);
  if (aRect.size() < size_t(kGrabs)) return;
  // The tail is shown as a single stroke from base to tip.
  aCanvas.MoveTo(RoundReal(aRect[4].rx), RoundReal(aRect[4].ry));
  aCanvas.LineTo(RoundReal(aRect[5].rx), RoundReal(aRect[5].ry));
}

void TBalloonMemo::LoadOption(TMetaStream &aStream) {
  // The base class reads first; only for a version below 2.0 does the older text record follow in
  // the stream.
  TCustomEditor::LoadOption(aStream);
  if (FVersion >= 2.0f || !FAbSpec) return;
  // The balloon's older text record.
  TFont font;
  font.SetName(QStringLiteral("ＭＳ ゴシック"));
  aStream.ReadBuffer(font);
  // Two bytes, an Int32 and a byte the balloon no longer uses.
  uint8_t unused[7];
  // The bytes have to be consumed for the text to be read from its right place. The qualified call
  // picks the raw read of the base stream.
  aStream.TStream::ReadBuffer(unused, sizeof unused);
  QString text;
  aStream.ReadBuffer(text);
  FAbSpec->SetMargin({1.0, 0, 0, 0});
  FAbSpec->SetKinsoku(false);
  Import(text, &font);
}

bool TBalloonMemo::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != kTextOwnValue) return TCustomEditor::Data(aCommand, aArg);
  // Without a setup the command still counts as handled.
  if (!FAbSpec) return true;
  TIFStrings &text = FAbSpec->Text();
  // The first argument may be an object whose text is taken over item by item. That needs a text
  // box or balloon other than this one and a third argument that is not kTextCalcValue; otherwise
  // the second argument supplies the text.
  TCommonObj *from = aArg.isEmpty() ? nullptr : aArg.at(0).value<TCommonObj *>();
  TCustomEditor *source = dynamic_cast<TEditorObj *>(from);
  if (!source) source = dynamic_cast<TBalloonMemo *>(from);
  if (source && source != this && source->AbSpec() && aArg.size() >= 3 &&
      VariantToStr(aArg.at(2)) != kTextCalcValue) {
    // Every item but the end item, each continuing where the last one
    // ended.
    TAbStrings &items = source->AbSpec()->Text().GetLines();
    int32_t at = 0;
    for (int32_t i = 0; i < items.Last(); ++i)
      at = text.ImportLine(items.Strings(i), at);
    return true;
  }
  // The old text goes first, so a call without a second argument leaves no old text behind.
  text.ClearText();
  text.Import(ValueLines(aArg.size() > 1 ? VariantToStr(aArg.at(1)) : QString()), 0);
  return true;
}

int TBalloonMemo::OppositeGrab(int pGrab) {
  return CornerAcross(pGrab);
}

// Only the body can be hit: a point on the tail is outside the four corners.
bool TBalloonMemo::PtInObj(TPoint pPoint) {
  if (!TCustomEditor::PtInObj(pPoint) || FPolygon.size() < 4) return false;
  const std::array<TPoint, 4> body{RealPointToPoint(FPolygon[0]), RealPointToPoint(FPolygon[1]),
                                   RealPointToPoint(FPolygon[2]), RealPointToPoint(FPolygon[3])};
  return PtInPolygon(body, pPoint);
}

// Answers whether point pNo may move by pOffset. For the tail's base the offset is also rewritten,
// so the caller has to go on with the changed value.
bool TBalloonMemo::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pRect.size() < size_t(kGrabs)) return false;
  const TRealPoint p0 = pRect[0];
  if (pNo >= 0 && pNo <= 3) {
    // The eight-point rectangle of the body.
    TGrabRect rect(pRect.begin(), pRect.begin() + 4);
    // The side middles follow the corners in the order left, right, top, bottom.
    rect.push_back(MidRealPoint(pRect[3], pRect[0]));
    rect.push_back(MidRealPoint(pRect[1], pRect[2]));
    rect.push_back(MidRealPoint(pRect[0], pRect[1]));
    rect.push_back(MidRealPoint(pRect[2], pRect[3]));
    const TGrabRect moved = TransformGrabRectInt(pNo, rect, pOffset);
    if (moved.size() < 4) return false;
    // A comparison that cannot be decided (not a number) refuses.
    return RealDistance(moved[0], moved[1]) >= kMinBody &&
           RealDistance(moved[0], moved[3]) >= kMinBody && moved[2].rx > moved[0].rx &&
           moved[2].ry > moved[0].ry;
  }
  if (pNo == 4) {
    // The base snaps onto the nearest foot on the body's outline, found in
    // the body's own frame.
    const double a = RealPointAngle(pRect[0], pRect[1]) - kPi / 2;
    const TRealPoint moved{pRect[4].rx + pOffset.X - p0.rx, pRect[4].ry + pOffset.Y - p0.ry};
    // The moved base is taken relative to corner 0 and turned by the body's angle, because the
    // outline starts at the origin and is not turned.
    const TRealPoint at = RotateRealPoint(moved, {0, 0}, -a);
    const std::vector<TRealPoint> outline = Shape(pRect, FontHeight()).OutLine;
    bool found = false;
    TRealPoint foot;
    double shortest = 0;
    for (size_t k = 1; k < outline.size(); ++k) {
      const TRealLine segment = RealLine(outline[k - 1], outline[k]);
      const double dx = segment.rxb - segment.rxa, dy = segment.ryb - segment.rya;
      const double length2 = dx * dx + dy * dy;
      // A segment without length would divide by zero below.
      if (!(length2 > 0)) continue;
      // The perpendicular reaches the segment itself.
      const double t = ((at.rx - segment.rxa) * dx + (at.ry - segment.rya) * dy) / length2;
      // t is the foot's place along the segment. For a segment from (0, 0) to (100, 0) and a point
      // (30, 8), t is 0.3 and the foot (30, 0) is 8 away; a point at x 120 gives 1.2 and is passed
      // over.
      if (t < 0 || t > 1) continue;
      const TRealPoint f = PerpendicularFoot(segment, at);
      const double d = RealDistance(f, at);
      if (!found || d <= shortest) {
        found = true;
        shortest = d;
        foot = f;
      }
    }
    // This also refuses points for which Shape gave no outline.
    if (!found) return false;
    const TRealPoint target = RotateRealPoint(foot, {0, 0}, a);
    const TRealPoint base = Sub(pRect[4], p0);
    // The foot is turned back, and the offset becomes the way from the present base to it, in
    // whole pixels.
    const int x = RoundReal(target.rx - base.rx), y = RoundReal(target.ry - base.ry);
    pOffset = {x, y};
    return true;
  }
  if (pNo == 5) {
    const std::array<TRealPoint, 4> body{pRect[0], pRect[1], pRect[2], pRect[3]};
    // The tip may go anywhere but into the body.
    return !PtInRealPolygon(body, {pRect[5].rx + pOffset.X, pRect[5].ry + pOffset.Y});
  }
  return false;
}

TGrabRect TBalloonMemo::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect r = pDragRect;
  if (r.size() < size_t(kGrabs) || pNo < 0 || pNo >= kGrabs) return r;
  const double width = RealDistance(r[0], r[1]);
  const double height = RealDistance(r[1], r[2]);
  // The tail's distances from the left and the top side, positive inside.
  const TRealLine leftSide = RealLine(r[0], r[3]);
  const TRealLine topSide = RealLine(r[0], r[1]);
  // Measured before a corner moves, since these distances are the only record of where the tail
  // sat in the old body.
  const std::array<TRealPoint, 2> tail{
      TRealPoint{DistanceToRealLine(leftSide, r[4]), -DistanceToRealLine(topSide, r[4])},
      TRealPoint{DistanceToRealLine(leftSide, r[5]), -DistanceToRealLine(topSide, r[5])}};

  const TRealPoint old = r[size_t(pNo)];
  r[size_t(pNo)] = {old.rx + pOffset.X, old.ry + pOffset.Y};
  // The base and the tip move alone; the rest is for corners.
  if (pNo >= 4) return r;

  static constexpr int kNeighbours[4][2] = {{1, 3}, {0, 2}, {3, 1}, {0, 2}};
  const TRealPoint moved = r[size_t(pNo)];
  for (const int n : kNeighbours[pNo]) {
    // The side from the old corner is shifted in parallel until it passes through the new one, and
    // its far end becomes the neighbour's place, which keeps the right angles. Moving corner 2 of
    // a 160 x 59 body at the origin by (10, 5) puts corner 3 at (0, 64) and corner 1 at (170, 0).
    const TRealLine side = RealLine(old, r[size_t(n)]);
    const TRealLine shifted = ParallelRealLine(side, DistanceToRealLine(side, moved));
    r[size_t(n)] = {shifted.rxb, shifted.ryb};
  }
  // A body without width or height (a damaged record) gives no scale: its
  // tail stays where it is.
  if (!(width >= 1) || !(height >= 1)) return r;
  const double newWidth = RoundReal(RealDistance(r[0], r[1]));
  const double newHeight = RoundReal(RealDistance(r[1], r[2]));
  const double direction = std::atan2(r[1].ry - r[0].ry, r[1].rx - r[0].rx);
  const TPoint origin = RealPointToPoint(r[0]);
  // The tail keeps its share of each side. When 160 x 59 grows to 170 x 64, base (80, 59) becomes
  // (85, 64) and tip (80, 72) becomes (85, 78). The result is then turned to the body's direction
  // and set from corner 0.
  for (size_t i = 0; i < tail.size(); ++i) {
    const TRealPoint scaled{double(RoundReal(tail[i].rx / width * newWidth)),
                            double(RoundReal(tail[i].ry / height * newHeight))};
    const TPoint turned = RealPointToPoint(RotateRealPoint(scaled, {0, 0}, direction));
    r[4 + i] = IntRealPoint(origin.X + turned.X, origin.Y + turned.Y);
  }
  return r;
}

bool TBalloonMemo::IsCreateEnd(TMouseButton pButton, int pSequence, std::span<TRealPoint> pRect,
                               TPoint pNew) {
  // IsCreateEnd_ stands first so that it also runs on a right click, which ends the creation in
  // any case.
  const bool end = IsCreateEnd_(pSequence, pRect, pNew) || pButton == mbRight;
  if (pRect.size() >= size_t(kGrabs)) {
    // The tail is placed again on each call and so follows the body while it is drawn: base in the
    // middle of the lower side, tip kNewTail below it.
    pRect[4] = MidRealPoint(pRect[2], pRect[3]);
    pRect[5] = {pRect[4].rx, pRect[4].ry + kNewTail};
  }
  return end;
}

// ---- TBalloonMake ----

TRect TBalloonMake::PaintArea() const {
  if (!FSelf || FSelf->Polygon().empty()) return TEditorMake::PaintArea();
  // The bounds as well: a kind may draw below its points (a block's lower
  // connector).
  const TRect area = UnionRect(FSelf->BoundsRect(), RealPointsBounds(FSelf->Polygon()));
  // Half the line width lies outside the points, and one pixel more covers the rounding: width 5
  // adds 3.
  return InflateRect(area, FSelf->Param.Width / 2 + 1);
}

void TBalloonMake::Update() {
  TEditorMake::Update();
  Invalidate(false);
}

} // namespace lumora
