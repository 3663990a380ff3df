/*
 * Reshapes four-cornered figures while one of their grabs is dragged, and draws the square and the
 * rounded rectangle. CheckForm decides whether a drag may happen and FormatGrab returns the moved
 * points; both rest on the same free functions, which work on copies and leave the caller's points
 * alone. Corners are numbered 0 to 3 around the figure, and eight-grab figures add the side
 * middles 4 to 7, worked out again from the corners after a move. The plain and the rounded
 * rectangle hand both steps to RectangleCheck and RectangleFormat. Constructors set the starting
 * polygon, whose numbering the side and edge tables depend on.
 */
#include "figures/Rectangles.h"

#include <algorithm>
#include <numbers>

#include "core/model/ClassRegistry.h"
#include "figures/FigureClasses.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// A polygon no record or constructor makes longer; a larger grab count
// read from a damaged record cannot make the rectangle's polygon huge.
constexpr int kMostGrabs = 1024;

// The check methods receive a span, while the shape functions take a TGrabRect; the copy bridges
// the two.
TGrabRect Copy(std::span<const TRealPoint> aPoints) {
  return TGrabRect(aPoints.begin(), aPoints.end());
}

// The order of a and b sets the direction of the line and with it the sign of DistanceToRealLine,
// so swapping them flips which side counts as positive.
TRealLine Line(const TGrabRect &P, int a, int b) {
  return RealLine(P[size_t(a)], P[size_t(b)]);
}

// The middles of an eight-grab figure from its new corners.
void SetMiddles(TGrabRect &r) {
  // The pairing fixes the numbering the edge tables rely on: 4 lies on side 0-3, 5 on 1-2, 6 on
  // 0-1 and 7 on 2-3. Call this after the corners are final, or the middles lag behind.
  r[4] = MidRealPoint(r[0], r[3]);
  r[5] = MidRealPoint(r[2], r[1]);
  r[6] = MidRealPoint(r[1], r[0]);
  r[7] = MidRealPoint(r[3], r[2]);
}

// Indexes P without a check, so callers test n and the size of P first.
TRealPoint Moved(const TGrabRect &P, int n, TPoint aOffset) {
  return AddRealPoint(P[size_t(n)], PointToRealPoint(aOffset));
}

// The polygon of a rectangle: Param.Grabs long, the given points first.
void FillPolygon(std::vector<TRealPoint> &aPolygon, int aGrabs,
                 std::span<const TRealPoint> aPoints) {
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // size. Slots past the given points stay (0, 0): four corners with eight grabs leave 4 to 7 at
  // the origin, and with two grabs just the first two corners are kept. aPoints must not be a view
  // of aPolygon, because assign overwrites the old points before they are copied.
  aPolygon.assign(size_t(std::clamp(aGrabs, 0, kMostGrabs)), TRealPoint{});
  std::copy_n(aPoints.begin(), std::min(aPoints.size(), aPolygon.size()), aPolygon.begin());
}

// ---- Square and trapezoid: four grabs ----

int FourOpposite(int pGrab) {
  // Pairs 0 with 2 and 1 with 3. A number outside 0..3 gives -1, which must not be used as an
  // index.
  return pGrab >= 0 && pGrab < 4 ? (pGrab + 2) % 4 : -1;
}

// The sides through the corner opposite corner n: (A, B), each as (from,
// to), and which neighbour of n lies on which.
struct SquareSides {
  int a1, a2, b1, b2;
};
// Row n is chosen by the corner being dragged, not by the one that stays. For n = 2 the fixed
// corner is 0, A is side 1-0 and B is side 0-3, so neighbour 1 lies on A and neighbour 3 on B.
constexpr SquareSides kSquareSides[4] = {{3, 2, 2, 1}, {3, 2, 0, 3}, {1, 0, 0, 3}, {1, 0, 1, 2}};

// The other end of side (s1, s2) from corner o.
int OtherEnd(int s1, int s2, int o) {
  // o has to be one of the two ends, since any other number simply yields s1.
  return s1 == o ? s2 : s1;
}

// The lines of both sides through the fixed corner, with how far the new corner reaches along
// each. The reaches are unsigned, so they do not tell on which side of the fixed corner it lies.
struct SquareFeet {
  TRealLine A, B;
  double ea = 0, eb = 0; // the distances of the two feet from the corner o
};

// Drops M square onto both sides and measures from the fixed corner o to each foot. That gives the
// width and height M would span along the square's own axes, even when the square is turned.
// Expects n in 0..3 and at least four points.
SquareFeet SquareMeasure(int n, const TGrabRect &P, TRealPoint M) {
  const SquareSides &s = kSquareSides[n];
  const int o = FourOpposite(n);
  SquareFeet f{Line(P, s.a1, s.a2), Line(P, s.b1, s.b2)};
  f.ea = RealDistance(P[size_t(o)], PerpendicularFoot(f.A, M));
  f.eb = RealDistance(P[size_t(o)], PerpendicularFoot(f.B, M));
  return f;
}

// The check and the move both pass the offset through here, so they agree on where the corner
// lands. The middle of diagonal 0-2 is handed over as the centre.
TPoint SquareKey(int n, const TGrabRect &P, TPoint aOffset) {
  return DiagonalKeyDelta(n, P[size_t(n)], aOffset, MidRealPoint(P[0], P[2]));
}

// The corner opposite n and both side directions stay. With the starting square and corner 2
// brought to M = (43, 37), the reaches from corner 0 are 76 and 70, so s = 76 and corners 1, 2 and
// 3 become (43, -33), (43, 43) and (-33, 43). A wrong n or too few points returns P unchanged.
TGrabRect SquareFormat(int n, TPoint aOffset, const TGrabRect &P) {
  TGrabRect r = P;
  if (n < 0 || n > 3 || P.size() < 4) return r;
  const TRealPoint M = Moved(P, n, SquareKey(n, P, aOffset));
  const SquareFeet f = SquareMeasure(n, P, M);
  const double s = std::max(f.ea, f.eb);
  // Each side through o moves by s towards the side of it that M is on.
  const TRealLine A2 = ParallelRealLine(f.A, DistanceToRealLine(f.A, M) < 0 ? -s : s);
  const TRealLine B2 = ParallelRealLine(f.B, DistanceToRealLine(f.B, M) < 0 ? -s : s);
  const SquareSides &sides = kSquareSides[n];
  const int o = FourOpposite(n);
  // The dragged corner is where the two shifted sides meet. Each neighbour is where one unshifted
  // side through o meets the other shifted side, so the angles of the old square carry over.
  r[size_t(n)] = RealLineCrossPoint(A2, B2);
  r[size_t(OtherEnd(sides.a1, sides.a2, o))] = RealLineCrossPoint(f.A, B2);
  r[size_t(OtherEnd(sides.b1, sides.b2, o))] = RealLineCrossPoint(f.B, A2);
  return r;
}

// The trapezoid's corner n moved to M: the partner on the same parallel
// side moves square to the reference (the other parallel side) onto the
// line through M parallel to it.
TGrabRect TrapezoidMove(int n, const TGrabRect &P, TRealPoint M) {
  TGrabRect r = P;
  const bool top = n < 2;
  const int partner = top ? 1 - n : 5 - n; // 0 <-> 1, 2 <-> 3
  const TRealLine ref = top ? Line(P, 3, 2) : Line(P, 1, 0);
  const double len = RealLineLength(ref);
  r[size_t(n)] = M;
  // With a reference of no length there is no direction to keep parallel and the normal would
  // divide by zero, so the partner stays where it is.
  if (len <= 0) return r;
  // The unit normal to the left of the reference: signed distances along it
  // are those of DistanceToRealLine.
  const TRealPoint normal{(ref.ryb - ref.rya) / len, -(ref.rxb - ref.rxa) / len};
  const TRealPoint q = P[size_t(partner)];
  // d is how much farther M lies from the reference than the partner does. In the starting
  // trapezoid, corner 0 taken to (-20, -43) is 76 from base 3-2 and corner 1 is 66, so d = 10; the
  // normal is (0, -1) and corner 1 goes to (15, -43), level with corner 0.
  const double d = DistanceToRealLine(ref, M) - DistanceToRealLine(ref, q);
  r[size_t(partner)] = {q.rx + normal.rx * d, q.ry + normal.ry * d};
  return r;
}

// ---- Free quadrilateral ----

// Edge grab g: its edge (e, c) and the other corners (b, a), e sliding
// along line(e, a), c along line(c, b).
struct EdgeCorners {
  int e, c, b, a;
};
// Row g - 4 belongs to grab g. Grab 4 reads e = 3, c = 0, b = 1, a = 2: side 3-0 moves, corner 3
// along side 3-2 and corner 0 along side 0-1.
constexpr EdgeCorners kFreeEdges[4] = {{3, 0, 1, 2}, {1, 2, 3, 0}, {0, 1, 2, 3}, {2, 3, 0, 1}};

// A corner moves alone, since no side has to stay parallel to another. For an edge, just the part
// of the drag square to it counts: grab 4 of the starting figure moved by (-10, 7) shifts its side
// to x = -60 and puts corners 0 and 3 at (-60, -35) and (-60, 35).
TGrabRect FreeFormat(int n, TPoint aOffset, const TGrabRect &P) {
  TGrabRect r = P;
  if (n < 0 || n > 7 || P.size() < 8) return r;
  const TRealPoint M = Moved(P, n, aOffset);
  if (n < 4) {
    r[size_t(n)] = M;
  } else {
    const EdgeCorners &k = kFreeEdges[n - 4];
    const TRealLine edge = Line(P, k.e, k.c);
    const TRealLine shifted = ParallelRealLine(edge, DistanceToRealLine(edge, M));
    // Both crossings take the neighbouring sides from the old points P, so the corner written
    // first does not disturb the second.
    r[size_t(k.e)] = RealLineCrossPoint(shifted, Line(P, k.e, k.a));
    r[size_t(k.c)] = RealLineCrossPoint(shifted, Line(P, k.c, k.b));
  }
  SetMiddles(r);
  return r;
}

// ---- Parallelogram ----

constexpr int kParaPartner[4] = {3, 0, 1, 2};
// The letters are used differently here than in kFreeEdges: the dragged side is e-a and the
// opposite one c-b, with e sliding along e-c and a along a-b. Grab 4 thus moves side 3-0 while
// side 2-1 stays.
constexpr EdgeCorners kParaEdges[4] = {{3, 2, 1, 0}, {1, 0, 3, 2}, {0, 3, 2, 1}, {2, 1, 0, 3}};

// A dragged corner takes the whole side it shares with its partner along, so that side keeps its
// length and direction. Corner 0 of the starting figure moved by (10, 5) goes to (10, -35) and
// corner 3 to (-70, 45); sides 0-1 and 3-2 then both run by (70, -5) and are still parallel.
TGrabRect ParaFormat(int n, TPoint aOffset, const TGrabRect &P) {
  TGrabRect r = P;
  if (n < 0 || n > 7 || P.size() < 8) return r;
  const TRealPoint M = Moved(P, n, aOffset);
  if (n < 4) {
    r[size_t(n)] = M;
    r[size_t(kParaPartner[n])] =
        AddRealPoint(P[size_t(kParaPartner[n])], PointToRealPoint(aOffset));
  } else {
    const EdgeCorners &k = kParaEdges[n - 4];
    const TRealLine opposite = Line(P, k.c, k.b);
    // The new side takes its direction from the fixed side c-b, so it comes out parallel whatever
    // the old dragged side was.
    const TRealLine through = ParallelRealLine(opposite, DistanceToRealLine(opposite, M));
    r[size_t(k.e)] = RealLineCrossPoint(through, Line(P, k.e, k.c));
    r[size_t(k.a)] = RealLineCrossPoint(through, Line(P, k.a, k.b));
  }
  SetMiddles(r);
  return r;
}

// ---- Rhombus ----

// Edge grab g: the corner s sliding along its side to c, the corner r
// sliding along the diagonal to c, the fixed corner c and the corner b on
// the far side c-b.
struct RhombusEdge {
  int s, r, c, b;
};
// Row g - 4 belongs to grab g, and the dragged side is s-r. Grab 4 moves side 0-3: corner 0 slides
// along side 0-1, corner 3 along diagonal 3-1, corner 1 stays and corner 2 follows.
constexpr RhombusEdge kRhombusEdges[4] = {{0, 3, 1, 2}, {2, 1, 3, 0}, {1, 0, 2, 3}, {3, 2, 0, 1}};

// The foot of corner n's new place on its diagonal.
TRealPoint RhombusFoot(int n, const TGrabRect &P, TPoint aOffset) {
  // Drops the part of the drag that is square to the diagonal. Corner 1 of the starting rhombus
  // moved by (10, 8) lands on (70, 0).
  return PerpendicularFoot(Line(P, n, (n + 2) % 4), Moved(P, n, aOffset));
}

// The dragged corner and its opposite move together while the other two stay, which keeps the
// centre in place. With corner 1 of the starting rhombus at (70, 0), corner 3 goes to (-70, 0).
TGrabRect RhombusCorner(int n, TPoint aOffset, const TGrabRect &P) {
  TGrabRect r = P;
  const int a = (n + 2) % 4;
  const TRealPoint F = RhombusFoot(n, P, aOffset);
  const TPoint pixel = RealPointToPoint(F);
  // Landing on the opposite corner's pixel turns the figure over onto itself, so the two corners
  // trade places. Landing on the corner's own pixel leaves all four corners as they were.
  if (SamePoint(pixel, RealPointToPoint(P[size_t(a)]))) {
    std::swap(r[size_t(n)], r[size_t(a)]);
  } else if (!SamePoint(pixel, RealPointToPoint(P[size_t(n)]))) {
    // Corner a mirrors the new corner n across the other diagonal.
    const TRealLine other = Line(P, (n + 3) % 4, (n + 1) % 4);
    r[size_t(n)] = F;
    r[size_t(a)] =
        RealLineCrossPoint(Line(P, n, a), ParallelRealLine(other, -DistanceToRealLine(other, F)));
  }
  SetMiddles(r);
  return r;
}

// Resizes the rhombus about corner c; g must be 4..7, as the table is read at g - 4. Grab 4 of the
// starting figure moved by (-60, 0) puts M at (-90, -15): corner 0 goes to (-30, -45), corner 3 to
// (-120, 0) and corner 2 to (-30, 45), while corner 1 stays at (60, 0).
TGrabRect RhombusEdgeMove(int g, TPoint aOffset, const TGrabRect &P) {
  TGrabRect r = P;
  const RhombusEdge &k = kRhombusEdges[g - 4];
  const TRealPoint M = Moved(P, g, aOffset);
  const TRealLine opposite = Line(P, k.b, k.c);
  const TRealLine through = ParallelRealLine(opposite, DistanceToRealLine(opposite, M));
  const TRealLine diagonal = Line(P, k.r, k.c);
  r[size_t(k.s)] = RealLineCrossPoint(through, Line(P, k.s, k.c));
  r[size_t(k.r)] = RealLineCrossPoint(through, diagonal);
  // Diagonal r-c is an axis of the rhombus, so b is the mirror image of s: on side c-b, equally
  // far across the diagonal. The new s must already be stored when this runs.
  const TRealLine mirror =
      ParallelRealLine(diagonal, -DistanceToRealLine(diagonal, r[size_t(k.s)]));
  r[size_t(k.b)] = RealLineCrossPoint(Line(P, k.c, k.b), mirror);
  SetMiddles(r);
  return r;
}

// The range and size test here covers both branches, which index the points and the edge table
// without testing again.
TGrabRect RhombusFormat(int n, TPoint aOffset, const TGrabRect &P) {
  if (n < 0 || n > 7 || P.size() < 8) return P;
  return n < 4 ? RhombusCorner(n, aOffset, P) : RhombusEdgeMove(n, aOffset, P);
}

// The kind name is UTF-16 like the kKindName constants. The other texts are narrow literals
// decoded as UTF-8, so the compiler must store them in that encoding for the captions to come out
// right.
TObjInfo RectInfo(int32_t aIndex, const char16_t *aKind, const char *aCaption, const char *aHint,
                  const char *aIcon) {
  return FigureInfo(aIndex, QString::fromUtf16(aKind), QString::fromUtf8(aCaption),
                    QString::fromUtf8(aHint), QString::fromUtf8(aIcon), 4);
}

} // namespace

// A short side of 66 gives 66 / 4.5, rounded to 15. Short sides of 30 and 300 give 7 and 67, which
// are held to 9 and 45.
int RoundRectCorner(int aWidth, int aHeight) {
  return std::clamp(Round(std::min(aWidth, aHeight) / 4.5), 9, 45);
}

// ---- TRectangle ----

TObjInfo TRectangle::GetObjInfo() {
  return RectInfo(280, kKindName, "長方形", "長方形をかく", "fig_rectangle.jpg");
}

TObjParam TRectangle::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 8);
}

TRectangle::TRectangle(const TObjParam &pParam) : TCustomRect(pParam) {
  // Set again whatever pParam carries, so the object has this kind's name even when built from
  // other parameters.
  Param.ObjName = QString::fromUtf16(kKindName);
  const TRealPoint corners[4] = {{0, 0}, {132, 0}, {132, 66}, {0, 66}};
  SetPolygon(corners);
  // The polygon has to be filled before its bounds are taken. Middles still at (0, 0) coincide
  // with corner 0 and so do not widen the box.
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

void TRectangle::SetPolygon(std::span<const TRealPoint> aObjRect) {
  FillPolygon(FPolygon, Param.Grabs, aObjRect);
}

bool TRectangle::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  return RectangleCheck(pNo, pRect, pOffset);
}

TGrabRect TRectangle::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return RectangleFormat(pNo, pOffset, pDragRect);
}

// ---- TRoundRect ----

TObjInfo TRoundRect::GetObjInfo() {
  return RectInfo(700, kKindName, "角丸長方形", "角丸長方形をかく", "fig_rectangle.jpg");
}

TObjParam TRoundRect::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 8);
}

// Starts with the same 132 x 66 outline as TRectangle. The rounding is not stored but worked out
// from the size at each drawing.
TRoundRect::TRoundRect(const TObjParam &pParam) : TCustomRect(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  const TRealPoint corners[4] = {{0, 0}, {132, 0}, {132, 66}, {0, 66}};
  SetPolygon(corners);
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

void TRoundRect::SetPolygon(std::span<const TRealPoint> aObjRect) {
  FillPolygon(FPolygon, Param.Grabs, aObjRect);
}

bool TRoundRect::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  return RectangleCheck(pNo, pRect, pOffset);
}

TGrabRect TRoundRect::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return RectangleFormat(pNo, pOffset, pDragRect);
}

void TRoundRect::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 4) return;
  // Rounded to pixels before the size is taken, so the corner size is derived from the very box
  // that is drawn.
  const TPoint p0 = RealPointToPoint(aPolygon[0]);
  const TPoint p2 = RealPointToPoint(aPolygon[2]);
  // Upright between corners 0 and 2, whatever the turn of the figure; the
  // right and bottom edges are exclusive, as for a drawn rectangle.
  const int left = std::min(p0.X, p2.X), right = std::max(p0.X, p2.X);
  const int top = std::min(p0.Y, p2.Y), bottom = std::max(p0.Y, p2.Y);
  // A box of one pixel or less in either direction is left undrawn, before the canvas settings are
  // touched.
  if (right - left <= 1 || bottom - top <= 1) return;
  const int corner = RoundRectCorner(right - left, bottom - top);
  PrepareCanvas(aCanvas);
  aCanvas.RoundRect(left, top, right, bottom, corner, corner);
}

// ---- TkRectangles ----

TObjInfo TkRectangles::GetObjInfo() {
  return RectInfo(270, kKindName, "正方形", "正方形をかく", "fig_square.jpg");
}

TObjParam TkRectangles::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 4);
}

TkRectangles::TkRectangles(const TObjParam &pParam) : TCustomRect(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // A square of side 66 centred on the origin, its corners in the order kSquareSides expects.
  const TRealPoint corners[4] = {{-33, -33}, {33, -33}, {33, 33}, {-33, 33}};
  SetPolygon(corners);
  FVisible = true;
}

int TkRectangles::OppositeGrab(int pGrab) {
  return FourOpposite(pGrab);
}

// This is the corner SquareFormat leaves in place.
int TkRectangles::AnchorGrab(int pGrab) {
  return FourOpposite(pGrab);
}

int TkRectangles::CreateAnchorGrab() {
  return 3;
}

// Goes straight to TDrawObj, past TCustomRect, since this figure has no side middles to supply.
void TkRectangles::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
}

// More than a query: it also resets Param.Grabs, so an object holding another count is brought to
// four.
int TkRectangles::MinGrabs() {
  Param.Grabs = 4;
  return 4;
}

// Draws through all four corners, so a turned square appears turned, unlike the rounded rectangle.
void TkRectangles::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 4) return;
  const std::array<TPoint, 4> corners{RealPointToPoint(aPolygon[0]), RealPointToPoint(aPolygon[1]),
                                      RealPointToPoint(aPolygon[2]), RealPointToPoint(aPolygon[3])};
  PrepareCanvas(aCanvas);
  aCanvas.Polygon(corners);
}

bool TkRectangles::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 3 || pRect.size() < 4) return false;
  const TGrabRect P = Copy(pRect);
  const TRealPoint M = Moved(P, pNo, SquareKey(pNo, P, pOffset));
  const SquareFeet f = SquareMeasure(pNo, P, M);
  // The product matters just when both reaches are exactly 5: 5 and 5 give 25 and are refused,
  // while 5 and 6 pass. Written as a negation, the test also refuses a reach that is not a number.
  // As the reaches are unsigned, the corner may be dragged across to the far side of the fixed
  // one.
  if (!(f.ea >= 5 && f.eb >= 5 && f.ea * f.eb > 25)) return false;
  return GrabsOnPage(SquareFormat(pNo, pOffset, P));
}

TGrabRect TkRectangles::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return SquareFormat(pNo, pOffset, pDragRect);
}

// ---- TkRectanglef ----

TObjInfo TkRectanglef::GetObjInfo() {
  return RectInfo(265, kKindName, "四角形", "四角形をかく", "FIG_FREERECT.bmp");
}

TObjParam TkRectanglef::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 8);
}

TkRectanglef::TkRectanglef(const TObjParam &pParam) : TCustomRect(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // The middles are given as well, in the order SetMiddles uses, so the figure is complete before
  // its first drag.
  const TRealPoint points[8] = {{-50, -35}, {50, -35}, {50, 35}, {-50, 35},
                                {-50, 0},   {50, 0},   {0, -35}, {0, 35}};
  SetPolygon(points);
  FVisible = true;
}

bool TkRectanglef::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 7 || pRect.size() < 8) return false;
  const TGrabRect P = Copy(pRect);
  const TRealPoint M = Moved(P, pNo, pOffset);
  if (pNo < 4) {
    // For corner 0 these are 1, 2 and 3, and the lines tested below are sides 1-2 and 3-2, which
    // the drag leaves fixed.
    const int next = (pNo + 1) % 4, opposite = (pNo + 2) % 4, previous = (pNo + 3) % 4;
    for (int other : {next, opposite, previous})
      if (RealDistance(M, P[size_t(other)]) < 10) return false;
    if (std::abs(DistanceToRealLine(Line(P, next, opposite), M)) < 10 ||
        std::abs(DistanceToRealLine(Line(P, previous, opposite), M)) < 10)
      return false;
  } else {
    // The side facing each edge grab, by pNo - 4: grab 4 on side 0-3 faces side 1-2, and grab 6 on
    // side 0-1 faces side 2-3.
    static constexpr int kOppositeEdge[4][2] = {{1, 2}, {3, 0}, {2, 3}, {0, 1}};
    const int *edge = kOppositeEdge[pNo - 4];
    if (std::abs(DistanceToRealLine(Line(P, edge[0], edge[1]), M)) < 10) return false;
  }
  // An edge whose neighbour runs parallel to it has no crossing to slide to.
  return GrabsOnPage(FreeFormat(pNo, pOffset, P));
}

TGrabRect TkRectanglef::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return FreeFormat(pNo, pOffset, pDragRect);
}

// ---- TkRectangleh ----

TObjInfo TkRectangleh::GetObjInfo() {
  return RectInfo(295, kKindName, "平行四辺", "平行四辺形をかく", "tool_para.jpg");
}

TObjParam TkRectangleh::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 8);
}

TkRectangleh::TkRectangleh(const TObjParam &pParam) : TCustomRect(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // Corners 3 and 2 lie 80 to the left of 0 and 1, which gives the slant; the middles follow in
  // SetMiddles order.
  const TRealPoint points[8] = {{0, -40}, {80, -40}, {0, 40},   {-80, 40},
                                {-40, 0}, {40, 0},   {40, -40}, {-40, 40}};
  SetPolygon(points);
  FVisible = true;
}

bool TkRectangleh::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 7 || pRect.size() < 8) return false;
  // The moved copy is tested rather than the pointer position, because a drag shifts two corners
  // at once.
  const TGrabRect r = ParaFormat(pNo, pOffset, Copy(pRect));
  if (!GrabsOnPage(r)) return false;
  if (RealLinesIntersect(Line(r, 1, 2), Line(r, 0, 3)) ||
      RealLinesIntersect(Line(r, 3, 2), Line(r, 0, 1)))
    return false;
  return std::abs(DistanceToRealLine(Line(r, 0, 3), r[2])) > 5 &&
         std::abs(DistanceToRealLine(Line(r, 3, 2), r[1])) > 5;
}

TGrabRect TkRectangleh::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return ParaFormat(pNo, pOffset, pDragRect);
}

// ---- TkRectangled ----

TObjInfo TkRectangled::GetObjInfo() {
  return RectInfo(290, kKindName, "台形", "台形をかく", "fig_trape.jpg");
}

TObjParam TkRectangled::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 4);
}

TkRectangled::TkRectangled(const TObjParam &pParam) : TCustomRect(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // Corners 0 and 1 form the top, 30 wide, and 2 and 3 the base, 90 wide, as TrapezoidMove
  // assumes.
  const TRealPoint corners[4] = {{-15, -33}, {15, -33}, {45, 33}, {-45, 33}};
  SetPolygon(corners);
  FVisible = true;
}

int TkRectangled::OppositeGrab(int pGrab) {
  return FourOpposite(pGrab);
}

int TkRectangled::AnchorGrab(int pGrab) {
  return FourOpposite(pGrab);
}

int TkRectangled::CreateAnchorGrab() {
  return 3;
}

void TkRectangled::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
}

// Resets Param.Grabs as a side effect, as the square does.
int TkRectangled::MinGrabs() {
  Param.Grabs = 4;
  return 4;
}

bool TkRectangled::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 3 || pRect.size() < 4) return false;
  const TGrabRect P = Copy(pRect);
  const TRealPoint M = Moved(P, pNo, pOffset);
  const TGrabRect r = TrapezoidMove(pNo, P, M);
  if (!GrabsOnPage(r)) return false;
  // The reference side is read from the old points, which is sound because the drag does not move
  // it. The distance is unsigned, so the dragged side may cross to the other side of the reference
  // but not stop within 5 of it.
  const TRealLine ref = pNo < 2 ? Line(P, 3, 2) : Line(P, 1, 0);
  if (RealLineLength(ref) <= 0 || std::abs(DistanceToRealLine(ref, M)) < 5) return false;
  // One of these neighbours is the partner at its new place, the other the fixed end of the leg,
  // so both are read from r.
  if (RealDistance(M, r[size_t((pNo + 1) % 4)]) < 5 ||
      RealDistance(M, r[size_t((pNo + 3) % 4)]) < 5)
    return false;
  // Taking corner 0 of the starting figure to (30, -33), past corner 1 at (15, -33), makes the
  // legs cross and is refused.
  return !RealLinesIntersect(Line(r, 1, 2), Line(r, 0, 3));
}

TGrabRect TkRectangled::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  // TrapezoidMove and Moved index without testing, so the guard has to come first.
  if (pNo < 0 || pNo > 3 || pDragRect.size() < 4) return pDragRect;
  return TrapezoidMove(pNo, pDragRect, Moved(pDragRect, pNo, pOffset));
}

// ---- TkRecthisi ----

TObjInfo TkRecthisi::GetObjInfo() {
  return RectInfo(264, kKindName, "菱形", "菱形をかく", "Hishigata.bmp");
}

TObjParam TkRecthisi::DefaultParam() {
  return FigureParam(QString::fromUtf16(kKindName), 8);
}

TkRecthisi::TkRecthisi(const TObjParam &pParam) : TCustomRect(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // Diagonals of 120 and 60 meet at the origin, and the middles follow in SetMiddles order.
  const TRealPoint points[8] = {{0, -30},   {60, 0},  {0, 30},   {-60, 0},
                                {-30, -15}, {30, 15}, {30, -15}, {-30, 15}};
  SetPolygon(points);
  FVisible = true;
}

bool TkRecthisi::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 7 || pRect.size() < 8) return false;
  const TGrabRect P = Copy(pRect);
  TGrabRect r = P;
  if (pNo < 4) {
    const int a = (pNo + 2) % 4;
    const TRealPoint F = RhombusFoot(pNo, P, pOffset);
    const TPoint pixel = RealPointToPoint(F);
    // A drag square to the diagonal, such as corner 1 by (0, 8), leaves the foot on the corner's
    // own pixel and is refused.
    if (SamePoint(pixel, RealPointToPoint(P[size_t(a)])) ||
        SamePoint(pixel, RealPointToPoint(P[size_t(pNo)])))
      return false;
    // The centre comes from the two corners that stay. As the opposite corner mirrors the move, 10
    // from the centre means a diagonal of at least 20.
    const TRealPoint centre = MidRealPoint(P[size_t((pNo + 1) % 4)], P[size_t((pNo + 3) % 4)]);
    if (RealDistance(F, centre) < 10) return false;
  } else {
    const RhombusEdge &k = kRhombusEdges[pNo - 4];
    // Tested before the move is computed, so an edge brought too near the side it slides towards
    // is refused early.
    if (std::abs(DistanceToRealLine(Line(P, k.b, k.c), Moved(P, pNo, pOffset))) < 5) return false;
    r = RhombusEdgeMove(pNo, pOffset, P);
    if (!GrabsOnPage(r)) return false;
  }
  return RealDistance(r[0], r[2]) > 20 && RealDistance(r[1], r[3]) > 20;
}

TGrabRect TkRecthisi::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return RhombusFormat(pNo, pOffset, pDragRect);
}

// Add is given the class itself, so a further figure needs its own line here.
void RegisterRectangleFamily(TObjClassList &aList) {
  aList.Add<TRectangle>();
  aList.Add<TRoundRect>();
  aList.Add<TkRectangles>();
  aList.Add<TkRectanglef>();
  aList.Add<TkRectangleh>();
  aList.Add<TkRectangled>();
  aList.Add<TkRecthisi>();
}

} // namespace lumora
