// The rubber outline of a dragged figure over the page window: the figure's
// own drag image (a rectangle's four sides, an ellipse's outline), never a
// polygon through all its grab points, and the area repainted around it
// holds every pixel it draws, where it is shown and where it is taken away.
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

#include "core/drawable/DrawObj.h"
#include "core/model/CustomMaker.h"
#include "core/support/RectOps.h"
#include "shell/input/Drag.h"
#include "shell/input/MultiTrac.h"
#include "tests/figures/FigureFixture.h"
#include "tests/support/PageWindows.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

using Points = std::vector<TRealPoint>;

// The eight grabs of an upright rectangle: corners, then the middles of the
// left, right, top and bottom edges.
Points Rect8(double l, double t, double r, double b) {
  return {{l, t},           {r, t},           {r, b},           {l, b},
          {l, (t + b) / 2}, {r, (t + b) / 2}, {(l + r) / 2, t}, {(l + r) / 2, b}};
}

// The four axis ends of an ellipse about (cx, cy) with half axes a (ends 0
// and 2, upright before the turn) and b (ends 1 and 3), turned by aTurn.
Points Axes(double cx, double cy, double a, double b, double aTurn = 0) {
  Points g{{cx, cy - a}, {cx + b, cy}, {cx, cy + a}, {cx - b, cy}};
  RotateRealPoints(g, {cx, cy}, aTurn);
  return g;
}

TPoint Mid(TRealPoint a, TRealPoint b) {
  return RealPointToPoint(MidRealPoint(a, b));
}

class FigureRubberTest : public FigureFixture {
protected:
  void SetUp() override {
    FigureFixture::SetUp();
    TMakeInfo2::Get().Base = &window_;
  }
  void TearDown() override {
    TMakeInfo2::Get().Base = nullptr;
    FigureFixture::TearDown();
  }

  static std::unique_ptr<TCommonObj> Placed(const char *aKind, const Points &aGrabs) {
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QString::fromUtf8(aKind));
    auto *figure = dynamic_cast<TDrawObj *>(obj.get());
    if (!figure) return nullptr;
    figure->GrabToPolygon(aGrabs);
    figure->Maker()->SetCenter();
    figure->ReMake();
    return obj;
  }
  // Everything invalidated since the rectangles were last cleared.
  TRect Invalidated() const {
    TRect area;
    for (const TRect &r : window_.rects)
      area = UnionRect(area, r);
    return area;
  }
  // The pixels of aBitmap that are not white and lie outside aArea.
  static int DrawnOutside(const TBitmap &aBitmap, const TRect &aArea) {
    int outside = 0;
    for (int y = 0; y < aBitmap.Height(); ++y)
      for (int x = 0; x < aBitmap.Width(); ++x)
        if (aBitmap.Pixel(x, y) != clWhite && !aArea.Contains(TPoint{x, y})) ++outside;
    return outside;
  }
  // The bounds of the pixels of aBitmap that are not white.
  static TRect DrawnBounds(const TBitmap &aBitmap) {
    TRect bounds;
    for (int y = 0; y < aBitmap.Height(); ++y)
      for (int x = 0; x < aBitmap.Width(); ++x)
        if (aBitmap.Pixel(x, y) != clWhite) bounds = UnionRect(bounds, TRect{x, y, x + 1, y + 1});
    return bounds;
  }
  // Whether row y of aBitmap shows the rubber between x0 and x1.
  static bool RubberInRow(const TBitmap &aBitmap, int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x)
      if (aBitmap.Pixel(x, y) == kRubber) return true;
    return false;
  }

  // The outline of aObj shown by a drag (grab aNo by aOffset, or the body
  // when aNo is negative), painted on a white page; the area repainted to
  // show it holds all of it, and a further drag far off repaints all of it.
  TBitmap Shown(TCommonObj &aObj, int aNo, TRealPoint aOffset, TGrabRect &aPoints) {
    TObjDrag drag(TCoreContext::Get(), nullptr, {});
    drag.Open(&aObj);
    window_.rects.clear();
    if (aNo < 0)
      drag.DragDraw(drag.OffsetGrabs(ToQPoint(RealPointToPoint(aOffset))));
    else
      EXPECT_TRUE(drag.Sizzing(aNo, aOffset));
    aPoints = drag.GetGrabs();
    const TRect shown = Invalidated();
    TBitmap page = Blank(500, 500);
    drag.PaintRubber(page.Canvas());
    EXPECT_EQ(page.Canvas().Pen().Mode(), pmCopy); // the page's pen is kept
    EXPECT_EQ(DrawnOutside(page, shown), 0);
    window_.rects.clear();
    drag.DragDraw(drag.OffsetGrabs(QPoint(0, 400)));
    EXPECT_EQ(DrawnOutside(page, Invalidated()), 0);
    return page;
  }

  TRecordingWindow window_;
};

TEST_F(FigureRubberTest, ARectangleShowsItsFourSidesNotAZigZagThroughItsEdgeMiddles) {
  std::unique_ptr<TCommonObj> rect = Placed("長方形", Rect8(100, 100, 300, 200));
  ASSERT_TRUE(rect);
  ASSERT_EQ(rect->Param.Grabs, 8);
  for (const int grab : {2, -1}) { // corner 2 dragged out, then the body
    SCOPED_TRACE(grab);
    TGrabRect p;
    const TBitmap page = Shown(*rect, grab, {20, 10}, p);
    ASSERT_EQ(p.size(), 8u);
    for (int side = 0; side < 4; ++side) {
      const TPoint m = Mid(p[size_t(side)], p[size_t((side + 1) % 4)]);
      EXPECT_EQ(page.Pixel(m.X, m.Y), kRubber) << "side " << side;
    }
    // A polygon through all eight grabs runs from the left middle to the
    // right one, up to the top middle, down to the bottom one and back to
    // corner 0.
    for (const TPoint inside : {Mid(p[4], p[5]), Mid(p[5], p[6]), Mid(p[7], p[0])})
      EXPECT_EQ(page.Pixel(inside.X, inside.Y), clWhite) << inside.X << "," << inside.Y;
  }
}

TEST_F(FigureRubberTest, AnEllipseShowsItsOutlineWhichReachesBeyondItsAxisEnds) {
  // Upright, a = 80, b = 30 about (200, 200): halfway round a quarter the
  // outline passes (221, 143), where the diamond through the axis ends
  // passes x = 209.
  std::unique_ptr<TCommonObj> upright = Placed("楕円", Axes(200, 200, 80, 30));
  ASSERT_TRUE(upright);
  TGrabRect p;
  TBitmap page = Shown(*upright, -1, {0, 0}, p);
  EXPECT_TRUE(RubberInRow(page, 143, 218, 224));
  EXPECT_FALSE(RubberInRow(page, 143, 204, 214));
  EXPECT_EQ(page.Pixel(200, 120), kRubber); // an axis end
  EXPECT_EQ(page.Pixel(200, 200), clWhite);

  // Turned by 45 degrees its outline reaches 60.4 to either side of the
  // centre, beyond the axis ends' 56.6 (and the repainted area holds it).
  std::unique_ptr<TCommonObj> turned = Placed("楕円", Axes(250, 250, 80, 30, std::numbers::pi / 4));
  ASSERT_TRUE(turned);
  page = Shown(*turned, -1, {0, 0}, p);
  const TRect ends = RealPointsBounds(p);
  const TRect drawn = DrawnBounds(page);
  EXPECT_LT(drawn.Left, ends.Left - 2);
  EXPECT_GT(drawn.Right, ends.Right + 2);
}

TEST_F(FigureRubberTest, AMultiSelectionDragShowsEachFiguresOwnImage) {
  std::unique_ptr<TCommonObj> rect = Placed("長方形", Rect8(50, 50, 150, 100));
  std::unique_ptr<TCommonObj> ellipse =
      Placed("楕円", Axes(300, 150, 80, 30, std::numbers::pi / 4));
  ASSERT_TRUE(rect && ellipse);
  TAuthorMultiTrac trac(&window_);
  trac.AddObj(rect.get(), nullptr);
  trac.AddObj(ellipse.get(), nullptr);
  trac.AltMode(0);
  window_.rects.clear();
  trac.DragDraw(0, 200);
  const TRect shown = Invalidated();
  TBitmap page = Blank(500, 500);
  trac.Paint(page.Canvas());
  const TGrabRect &r = trac.SaveRect()[0];
  EXPECT_EQ(page.Pixel(Mid(r[0], r[1]).X, Mid(r[0], r[1]).Y), kRubber);
  EXPECT_EQ(page.Pixel(Mid(r[4], r[5]).X, Mid(r[4], r[5]).Y), clWhite);
  // Below the grips, which stay behind, every drawn pixel is the
  // outlines', inside the area repainted; the ellipse's reaches beyond its
  // axis ends.
  const TRect ends = RealPointsBounds(trac.SaveRect()[1]);
  TRect drawn;
  int outside = 0;
  for (int y = 240; y < 500; ++y)
    for (int x = 0; x < 500; ++x) {
      if (page.Pixel(x, y) == clWhite) continue;
      if (!shown.Contains(TPoint{x, y})) ++outside;
      if (x > 200) drawn = UnionRect(drawn, TRect{x, y, x + 1, y + 1});
    }
  EXPECT_EQ(outside, 0);
  EXPECT_LT(drawn.Left, ends.Left - 2);
  EXPECT_GT(drawn.Right, ends.Right + 2);
  window_.rects.clear();
  trac.CloseDrag();
  const TRect erased = Invalidated();
  EXPECT_TRUE(erased.Contains(TPoint{shown.Left, shown.Top}));
  EXPECT_TRUE(erased.Contains(TPoint{shown.Right - 1, shown.Bottom - 1}));
}

} // namespace
} // namespace lumora::test
