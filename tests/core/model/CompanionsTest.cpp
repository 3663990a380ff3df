// Makers, executors, the background keeper and re-making what lies in
// front.
#include <functional>
#include <span>

#include "core/model/ClearDraw.h"
#include "core/model/CoreContext.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/support/BlendBitmaps.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "tests/core/model/ModelTestClasses.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/support/PageWindows.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A figure that fails to answer what it can do.
class Throwing : public TTestFigure {
  LUMORA_OBJECT(Throwing, TTestFigure)
public:
  bool ICan(TActKind) override { throw Exception(QStringLiteral("no")); }

protected:
  Throwing() = default;
};

// A figure that makes no companions, so it has no maker.
class MakerlessFigure : public TTestFigure {
  LUMORA_OBJECT(MakerlessFigure, TTestFigure)
public:
  void CreateMode(TSysMode) override {}

protected:
  MakerlessFigure() = default;
};

// A figure drawn at a zoom as the program's see-through figures are:
// blended over what lies under it. Counts every time it is drawn.
class ZoomBlendedFigure : public TTestFigure {
  LUMORA_OBJECT(ZoomBlendedFigure, TTestFigure)
public:
  void ZoomDraw(TCanvas &aCanvas, double aZoom, int px, int py) override {
    if (Param.Transparency != 0) {
      ClearDraw_(&aCanvas, TPoint{px, py}, aZoom);
      return;
    }
    std::vector<TRealPoint> points = Polygon();
    for (TRealPoint &p : points)
      p = {p.rx * aZoom + px, p.ry * aZoom + py};
    ZMDrawObj(aCanvas, points, aZoom);
  }
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) override {
    ++Drawn;
    TTestFigure::ZMDrawObj(aCanvas, aPolygon, aZoom);
  }
  int Drawn = 0;

protected:
  ZoomBlendedFigure() = default;
};

// A figure drawn in an ink of its own, which its parameters do not hold.
class InkedFigure : public TTestFigure {
  LUMORA_OBJECT(InkedFigure, TTestFigure)
public:
  void ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double) override {
    aCanvas.Pen().SetStyle(psClear);
    aCanvas.Brush().SetStyle(bsSolid);
    aCanvas.Brush().SetColor(Ink);
    aCanvas.Polygon(ToPoints(aPolygon));
  }
  TColor Ink = clBlue;

protected:
  InkedFigure() = default;
};

class CompanionsTest : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    page_ = Page();
    TMakeInfo2::Get().Install(&window_, nullptr, nullptr, [this] { return page_.get(); });
  }
  void TearDown() override {
    page_.reset();
    ModelTest::TearDown();
  }

  TTestFigure *Add(const QString &aName, std::vector<TRealPoint> aPoints, int32_t aPriority,
                   TColor aFace) {
    std::unique_ptr<TTestFigure> f = Figure(aName, std::move(aPoints), 0, aPriority);
    f->Param.FaceColor = aFace;
    f->Maker()->Update();
    return static_cast<TTestFigure *>(page_->AddObj(std::move(f)));
  }

  TRecordingWindow window_;
  std::unique_ptr<TTestPage> page_;
};

TEST_F(CompanionsTest, MakerInvalidatesTheBoundsGrownByHalfTheLineWidth) {
  TTestFigure *f = Add(QStringLiteral("f"), Square(10, 10, 10), 0, clRed);
  f->Param.Width = 5;
  f->Maker()->Invalidate(true);
  ASSERT_EQ(window_.rects.size(), 1u);
  EXPECT_EQ(window_.rects[0], Rect(7, 7, 23, 23));
  EXPECT_TRUE(window_.erases[0]);
}

TEST_F(CompanionsTest, AnObjectReachesTheContextItWasMadeInThroughItsMaker) {
  std::unique_ptr<TTestFigure> made = NewObject<TTestFigure>();
  EXPECT_EQ(made->Context(), &TCoreContext::Get());
  EXPECT_EQ(&ContextOf(*made), &TCoreContext::Get());
  // Without a maker there is no context to reach, and asking for one
  // raises rather than reaching whatever context runs.
  std::unique_ptr<MakerlessFigure> bare = NewObject<MakerlessFigure>();
  EXPECT_EQ(bare->Context(), nullptr);
  EXPECT_THROW(ContextOf(*bare), Exception);
}

TEST_F(CompanionsTest, MakerMovesItsOwnerInTheRootPool) {
  TTestFigure *a = Add(QStringLiteral("a"), Square(0, 0, 5), 1, clRed);
  TTestFigure *b = Add(QStringLiteral("b"), Square(0, 0, 5), 1, clRed);
  EXPECT_EQ(a->Owner(), page_->Pool());
  EXPECT_TRUE(a->Maker()->MoveFront());
  EXPECT_EQ(page_->Pool()->Items(1), a);
  a->Maker()->MoveBack(nullptr);
  EXPECT_EQ(page_->Pool()->Items(0), a);
  b->Maker()->MoveOrder(0);
  EXPECT_EQ(page_->Pool()->Items(1), b);
}

TEST_F(CompanionsTest, ReMakeFrontObjReachesOverlappingObjectsInFront) {
  TTestFigure *back = Add(QStringLiteral("back"), Square(0, 0, 20), 0, clRed);
  TTestFigure *behind = Add(QStringLiteral("behind"), Square(5, 5, 5), -1, clRed);
  TTestFigure *front = Add(QStringLiteral("front"), Square(10, 10, 20), 2, clRed);
  TTestFigure *away = Add(QStringLiteral("away"), Square(50, 50, 5), 3, clRed);
  TTestFigure *hidden = Add(QStringLiteral("hidden"), Square(0, 0, 20), 4, clRed);
  hidden->SetVisible(false);
  TObjList over;
  Info().ReMakeFrontObj(back, nullptr, &over);
  EXPECT_EQ(over, TObjList{front});
  EXPECT_EQ(front->ReMakes, 1);
  for (TTestFigure *f : {back, behind, away, hidden})
    EXPECT_EQ(f->ReMakes, 0) << f->Name.toStdString();
  EXPECT_EQ(window_.rects.size(), 1u);
}

TEST_F(CompanionsTest, ExecRootStartsACircuitWithANullObjectAtThePoint) {
  Info().SysMode = smExec;
  std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QStringLiteral("テスト図形"));
  auto *exe = static_cast<TTestExe *>(obj->Ex());
  ASSERT_TRUE(exe);
  for (bool freeCircuit : {false, true}) {
    exe->FreeCircuit = freeCircuit;
    exe->ExecRoot({12, 34});
    ASSERT_EQ(exe->Seen.size(), 1u);
    EXPECT_EQ(exe->FirstCentre, (TRealPoint{12, 34}));
    EXPECT_EQ(exe->SeenAction, nullptr);
  }
  TBitmap bitmap(4, 4);
  int hooked = 0;
  exe->SetExtDraw([&](TCanvas &, TCommonObj *self) { hooked += self == obj.get(); });
  exe->DrawSelf(bitmap.Canvas());
  EXPECT_EQ(hooked, 1);
}

TEST_F(CompanionsTest, FindCapableObjTakesTheLastCapableAndSurvivesErrors) {
  std::unique_ptr<TTestFigure> a = Figure(QStringLiteral("a"), Square(0, 0, 1));
  std::unique_ptr<TTestFigure> b = Figure(QStringLiteral("b"), Square(0, 0, 1));
  std::unique_ptr<Throwing> c = NewObject<Throwing>();
  b->Param.ActType = {};
  EXPECT_EQ(FindCapableObj({a.get(), b.get(), c.get()}, atShow), a.get());
  EXPECT_EQ(FindCapableObj({b.get(), c.get()}, atShow), nullptr);
}

TEST_F(CompanionsTest, BlendedRedrawByTransparency) {
  // A red square under a blue one; the blue one is drawn blended over what
  // lies under it.
  Add(QStringLiteral("red"), Square(0, 0, 40), 0, clRed);
  struct Case {
    uint8_t transparency;
    TColor expected;
  };
  const Case cases[] = {{0, clBlue}, {100, clRed}, {50, RGB(127, 0, 127)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.transparency));
    std::unique_ptr<TTestFigure> blue = Figure(QStringLiteral("blue"), Square(10, 10, 10), 0, 1);
    blue->Param.FaceColor = clBlue;
    blue->Param.Transparency = c.transparency;
    TBitmap target(60, 60);
    blue->ClearDraw_(&target.Canvas(), {5, 5}, 1.0);
    EXPECT_EQ(target.Pixel(20, 20), c.expected); // inside the blue square
    EXPECT_EQ(target.Pixel(15, 15), c.expected); // its top-left pixel
    EXPECT_EQ(target.Pixel(25, 15), clRed);      // the keeper's extra column: red beneath
    EXPECT_EQ(target.Pixel(40, 40), clWhite);    // outside the keeper's area
    // Without a canvas the picture goes to the maker, at the object's size.
    blue->ClearDraw_();
    ASSERT_TRUE(blue->Graphic());
    EXPECT_EQ(blue->Graphic()->Width(), 11);
    EXPECT_EQ(static_cast<TBitmap *>(blue->Graphic())->Pixel(5, 5), c.expected);
  }
}

TEST_F(CompanionsTest, StackedSeeThroughObjectsDrawnAtAZoomDrawEachUnderOnceAnObject) {
  // Ten half see-through squares on one another, drawn at zoom 2 as a
  // thumbnail or a print draws the page: each blends over what the page
  // shows under it, and what lies under an object is drawn once for it
  // (not once more for every object it lies under in turn, which for ten
  // is a thousand draws of the lowest).
  const TColor faces[] = {clRed, clBlue, clLime, clYellow, clFuchsia};
  constexpr int kStacked = 10;
  std::vector<ZoomBlendedFigure *> stack;
  for (int i = 0; i < kStacked; ++i) {
    std::unique_ptr<ZoomBlendedFigure> f = NewObject<ZoomBlendedFigure>();
    f->Name = QStringLiteral("f%1").arg(i);
    f->Param.Priority = i;
    f->Param.Grabs = 4;
    f->SetPoly(Square(10 + i, 10 + i, 30));
    f->InitGrabInfo();
    f->Param.FaceColor = faces[i % 5];
    f->Param.Transparency = 50;
    stack.push_back(static_cast<ZoomBlendedFigure *>(page_->AddObj(std::move(f))));
  }
  TBitmap target(120, 120);
  page_->ZoomDraw(target.Canvas(), 2.0, 0, 0);
  // The i-th from the bottom is drawn for itself and for each above it.
  for (int i = 0; i < kStacked; ++i)
    EXPECT_EQ(stack[size_t(i)]->Drawn, kStacked - i) << i;
  // Where all of them lie, every one blended over the ones under it in
  // turn, from the white under the lowest.
  int r = 255, g = 255, b = 255;
  const int k = 50 * 256 / 100;
  for (int i = 0; i < kStacked; ++i) {
    const TColor face = faces[i % 5];
    r = (GetRValue(face) * (256 - k) + r * k) >> 8;
    g = (GetGValue(face) * (256 - k) + g * k) >> 8;
    b = (GetBValue(face) * (256 - k) + b * k) >> 8;
  }
  EXPECT_EQ(target.Pixel(2 * 30, 2 * 30), RGB(r, g, b));
  // Only the lowest lies under none: its own colour over white.
  EXPECT_EQ(target.Pixel(2 * 10 + 1, 2 * 10 + 1), RGB(255, 127, 127));
}

TEST_F(CompanionsTest, AKeptBlendIsTakenAgainOnlyWhileWhatItIsMadeFromStays) {
  // A see-through blue square over a red one, its maker keeping its blend:
  // a re-make with nothing changed takes the kept picture; each change of
  // what lies under it or of the square itself gives the picture a fresh
  // blend would.
  TTestFigure *red = Add(QStringLiteral("red"), Square(0, 0, 60), 0, clRed);
  TTestFigure *blue = Add(QStringLiteral("blue"), Square(10, 10, 20), 1, clBlue);
  blue->Param.Transparency = 40;
  TCustomMaker &maker = *blue->Maker();
  const auto picture = [&] { return static_cast<TBitmap *>(blue->Graphic())->Image(); };
  // The same blend made apart, onto a canvas (which keeps nothing).
  const auto fresh = [&] {
    const QImage kept = picture();
    const TPoint at = maker.LastBlend()->TopLeft;
    TBitmap made(kept.width(), kept.height());
    blue->ClearDraw_(&made.Canvas(), {-at.X, -at.Y}, 1.0);
    return made.Image();
  };
  maker.SetKeepsBlend(true);
  blue->ClearDraw_();
  ASSERT_TRUE(maker.LastBlend());
  const TBitmap *kept = maker.LastBlend()->Picture.get();
  blue->ClearDraw_();
  EXPECT_EQ(maker.LastBlend()->Picture.get(), kept) << "nothing changed: blended again";
  EXPECT_EQ(picture(), kept->Image());

  struct Change {
    const char *what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"the ground under it",
       [&] {
         red->Param.FaceColor = clLime;
         red->Maker()->Update();
       }},
      {"its place",
       [&] {
         blue->Move({5, 3}, nullptr, true);
       }},
      {"its transparency", [&] { blue->Param.Transparency = 70; }},
      {"its colour", [&] { blue->Param.FaceColor = clYellow; }},
  };
  for (const Change &c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    const TBitmap *before = maker.LastBlend()->Picture.get();
    blue->ClearDraw_();
    ASSERT_TRUE(maker.LastBlend());
    EXPECT_NE(maker.LastBlend()->Picture.get(), before);
    EXPECT_EQ(picture(), fresh());
  }
  maker.SetKeepsBlend(false);
  EXPECT_EQ(maker.LastBlend(), nullptr);
}

TEST_F(CompanionsTest, APatchedBlendHasTheWholeBlendsPixels) {
  // A see-through square over a red ground with a small green square
  // under a corner of it, re-made as the sprite layer re-makes what lies
  // in front of a mover (inside a patch scope): after each change its
  // picture is the one a whole blend makes.
  Add(QStringLiteral("red"), Square(0, 0, 80), 0, clRed);
  TTestFigure *green = Add(QStringLiteral("green"), Square(12, 12, 8), 0, clLime);
  std::unique_ptr<InkedFigure> made = NewObject<InkedFigure>();
  made->Name = QStringLiteral("ink");
  made->Param.Priority = 1;
  made->Param.Grabs = 4;
  made->SetPoly(Square(10, 10, 40));
  made->InitGrabInfo();
  made->Param.Transparency = 40;
  auto *ink = static_cast<InkedFigure *>(page_->AddObj(std::move(made)));
  const auto picture = [&] { return static_cast<TBitmap *>(ink->Graphic())->Image(); };
  const auto fresh = [&] {
    const QImage kept = picture();
    const TPoint at = ink->BoundsRect().TopLeft();
    TBitmap drawn(kept.width(), kept.height());
    ink->ClearDraw_(&drawn.Canvas(), {-at.X, -at.Y}, 1.0);
    return drawn.Image();
  };
  const auto patch = [&] {
    TPatchedBlends patched;
    ink->ClearDraw_();
  };
  struct Change {
    const char *what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"first", [] {}},
      {"the mover under a corner",
       [&] {
         green->Move({5, 3}, nullptr, true);
       }},
      {"nothing", [] {}},
      {"the mover back out of it",
       [&] {
         green->Move({-20, -20}, nullptr, true);
       }},
      {"its place",
       [&] {
         ink->Move({3, 2}, nullptr, true);
       }},
      // Made again outside a scope, with its own ink changed: what was
      // kept is not the picture any more.
      {"its ink, then the mover",
       [&] {
         ink->Ink = clYellow;
         ink->ClearDraw_();
         green->Move({22, 22}, nullptr, true);
       }},
  };
  for (const Change &c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    patch();
    EXPECT_EQ(picture(), fresh());
  }
  TPatchedBlends::ForgetAll(TCoreContext::Get());
}

TEST_F(CompanionsTest, BlendingOpaqueBitmapsGivesTheRuleSPixels) {
  // src + ((dest - src) * k >> 8), k = percent * 256 div 100, per channel,
  // over the rows of the rectangle from its left edge on.
  const auto pattern = [](int aSeed) {
    TBitmap bitmap(37, 9);
    QImage image(37, 9, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 37; ++x)
        image.setPixel(
            x, y,
            qRgb((x * 7 + aSeed) % 256, (y * 31 + x * aSeed) % 256, (x * y + 3 * aSeed) % 256));
    bitmap.SetImage(image);
    return bitmap;
  };
  for (const int percent : {0, 1, 32, 50, 99, 100}) {
    SCOPED_TRACE(percent);
    TBitmap dest = pattern(11);
    const TBitmap src = pattern(200);
    const QImage d0 = dest.Image();
    BlendBitmaps(Rect(3, 2, 20, 6), dest, src, percent);
    const int k = percent * 256 / 100;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 37; ++x) {
        const QRgb d = d0.pixel(x, y), s = src.Image().pixel(x, y);
        const auto mix = [k](int a, int b) { return b + (((a - b) * k) >> 8); };
        const QRgb expected =
            y >= 2 && y <= 6 && x >= 3
                ? qRgb(mix(qRed(d), qRed(s)), mix(qGreen(d), qGreen(s)), mix(qBlue(d), qBlue(s)))
                : d;
        ASSERT_EQ(dest.Image().pixel(x, y), expected) << x << ", " << y;
      }
  }
}

TEST_F(CompanionsTest, KeeperOfASinglePointHoldsNoImage) {
  std::unique_ptr<TTestFigure> dot = Figure(QStringLiteral("dot"), {{5, 5}});
  EXPECT_EQ(dot->BoundsRect(), Rect(5, 5, 5, 5));
  TClearDraw keeper(dot.get());
  EXPECT_FALSE(keeper.State());
  std::unique_ptr<TTestFigure> pixel = Figure(QStringLiteral("px"), {{5, 5}, {6, 6}});
  TClearDraw two(pixel.get());
  EXPECT_TRUE(two.State());
  TClearDraw zoomed(pixel.get(), 2.5); // (12, 12, 15, 15) plus one
  EXPECT_EQ(zoomed.TopLeft(), Point(12, 12));
  EXPECT_EQ(zoomed.BackBmp()->Width(), 4);
  // Regression: an object scaled far beyond any page asked for a bitmap of
  // the whole Integer range (and overflowed computing its width).
  std::unique_ptr<TTestFigure> huge = Figure(QStringLiteral("huge"), {{-2e9, -2e9}, {2e9, 2e9}});
  TClearDraw far(huge.get());
  EXPECT_FALSE(far.State());
  TClearDraw farZoomed(huge.get(), 1e6);
  EXPECT_FALSE(farZoomed.State());
}

TEST_F(CompanionsTest, BlendedRedrawCutToWhatIsShownKeepsItsPixels) {
  // A blue square half beyond the shown area, blended over a red one: the
  // cut image gives the pixels of the whole one where it is seen.
  Add(QStringLiteral("red"), Square(0, 0, 80), 0, clRed);
  std::unique_ptr<TTestFigure> blue = Figure(QStringLiteral("blue"), Square(20, 15, 50), 0, 1);
  blue->Param.FaceColor = clBlue;
  blue->Param.Transparency = 40;
  TBitmap whole(90, 90);
  blue->ClearDraw_(&whole.Canvas(), {3, 2}, 1.0);
  TBitmap cut(90, 90);
  cut.Canvas().SetClipRect(Rect(0, 0, 45, 40));
  blue->ClearDraw_(&cut.Canvas(), {3, 2}, 1.0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 45; ++x)
      ASSERT_EQ(cut.Pixel(x, y), whole.Pixel(x, y)) << x << ", " << y;
  EXPECT_EQ(cut.Pixel(60, 50), clWhite); // outside the clip nothing is drawn

  TClearDraw keeper(blue.get(), 1.0, Rect(0, 0, 40, 30));
  EXPECT_TRUE(keeper.Cut());
  EXPECT_EQ(keeper.TopLeft(), Point(20, 15));
  EXPECT_EQ(keeper.BackBmp()->Width(), 21);
  EXPECT_EQ(keeper.BackBmp()->Height(), 16);
}

TEST_F(CompanionsTest, HugeBlendedObjectCostsNoMoreThanTheShownArea) {
  // Bounds of 9,001 x 9,001 pixels, just under the picture limit: only the
  // shown 60 x 50 pixels are captured and blended.
  struct Case {
    double x, y;
    TRect shown;
    TPoint topLeft;
    int width, height;
  };
  const Case cases[] = {{-4000, -4000, Rect(0, 0, 60, 50), Point(0, 0), 61, 51},
                        {10, 20, Rect(0, 0, 60, 50), Point(10, 20), 51, 31},
                        {100, 100, Rect(0, 0, 60, 50), Point(0, 0), 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    std::unique_ptr<TTestFigure> huge =
        Figure(QStringLiteral("huge"), Square(c.x, c.y, 9000), 0, 1);
    huge->Param.Transparency = 50;
    TClearDraw keeper(huge.get(), 1.0, c.shown);
    if (c.width == 0) {
      EXPECT_FALSE(keeper.State());
      continue;
    }
    EXPECT_EQ(keeper.TopLeft(), c.topLeft);
    EXPECT_EQ(keeper.BackBmp()->Width(), c.width);
    EXPECT_EQ(keeper.BackBmp()->Height(), c.height);
  }
  // Drawn onto a small canvas it blends only what the canvas holds.
  Add(QStringLiteral("red"), Square(0, 0, 80), 0, clRed);
  std::unique_ptr<TTestFigure> huge =
      Figure(QStringLiteral("huge"), Square(-4000, -4000, 9000), 0, 1);
  huge->Param.FaceColor = clBlue;
  huge->Param.Transparency = 100;
  TBitmap target(60, 50);
  huge->ClearDraw_(&target.Canvas(), {0, 0}, 1.0);
  EXPECT_EQ(target.Pixel(30, 30), clRed);
}

TEST_F(CompanionsTest, BlendWithoutAShownAreaIsCutToADefaultPage) {
  // The fixture's page bounds nothing (its shown area is empty), as while no
  // page is shown: a see-through frame far beyond any page is captured and
  // blended only where a page of the default size (800 x 600) lies, at the
  // zoom; one within it is made whole.
  struct Case {
    double x, y, size;
    TPoint topLeft;
    int width, height;
  };
  const Case cases[] = {{-4000, -4000, 9000, Point(0, 0), 801, 601},
                        {100, 50, 9000, Point(100, 50), 701, 551},
                        {10, 20, 30, Point(10, 20), 31, 31}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x);
    std::unique_ptr<TTestFigure> fig = Figure(QStringLiteral("f"), Square(c.x, c.y, c.size), 0, 1);
    fig->Param.Transparency = 50;
    fig->ClearDraw_();
    const auto *made = dynamic_cast<TBitmap *>(fig->Graphic());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Width(), c.width);
    EXPECT_EQ(made->Height(), c.height);
  }
  // A recording sets no clip of its own: the page bounds what is drawn on
  // it too, at the zoom it is drawn at.
  std::unique_ptr<TTestFigure> huge =
      Figure(QStringLiteral("huge"), Square(-4000, -4000, 9000), 0, 1);
  huge->Param.Transparency = 50;
  for (const double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    TMetafile recording;
    {
      TMetafileCanvas canvas(recording);
      huge->ClearDraw_(&canvas, {0, 0}, zoom);
    }
    ASSERT_FALSE(recording.KeptImage().isNull());
    EXPECT_EQ(recording.KeptImage().width(), int(800 * zoom) + 1);
    EXPECT_EQ(recording.KeptImage().height(), int(600 * zoom) + 1);
  }
}

// Blending into the drawn bitmap makes what blending into a copy of the
// back makes, opaque or not, and leaves the back as it was.
TEST(BlendBitmapsTest, IntoTheDrawnBitmapAsIntoTheBack) {
  const auto pattern = [](int aSeed, bool aHalfClear) {
    QImage image(37, 9, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 37; ++x)
        image.setPixel(x, y,
                       qRgb((x * 7 + aSeed) % 256, (y * 31 + x * aSeed) % 256, (x * y) % 256));
    if (aHalfClear) image.setPixel(4, 4, qRgba(50, 20, 0, 128));
    TBitmap bitmap(37, 9);
    bitmap.SetImage(image);
    return bitmap;
  };
  for (const bool halfClear : {false, true})
    for (const int percent : {0, 1, 50, 99, 100}) {
      SCOPED_TRACE(testing::Message() << percent << (halfClear ? ", half clear" : ""));
      const TBitmap back = pattern(11, halfClear);
      const QImage backBefore = back.Image().copy();
      TBitmap expected(back);
      BlendBitmaps(Rect(0, 0, 36, 8), expected, pattern(200, false), percent);
      TBitmap drawn = pattern(200, false);
      BlendBitmapsInto(drawn, back, percent);
      EXPECT_EQ(drawn.Image(), expected.Image());
      EXPECT_EQ(back.Image(), backBefore);
    }
}

TEST(BlendBitmapsTest, EdgesAndStrips) {
  TBitmap dest(3, 2), src(3, 2);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) {
      dest.SetPixel(x, y, RGB(200, 100, 0));
      src.SetPixel(x, y, RGB(0, 100, 200));
    }
  TBitmap keep(dest);
  BlendBitmaps(Rect(0, 0, 2, 1), keep, src, 100);
  EXPECT_EQ(keep.Pixel(2, 1), RGB(200, 100, 0));
  TBitmap give(dest);
  BlendBitmaps(Rect(0, 0, 2, 1), give, src, 0);
  EXPECT_EQ(give.Pixel(2, 1), RGB(0, 100, 200));
  TBitmap row(dest);
  BlendBitmaps(Rect(1, 1, 2, 1), row, src, 0); // only row 1 from column 1
  EXPECT_EQ(row.Pixel(0, 1), RGB(200, 100, 0));
  EXPECT_EQ(row.Pixel(1, 0), RGB(200, 100, 0));
  EXPECT_EQ(row.Pixel(1, 1), RGB(0, 100, 200));

  // 1000 x 1000 pixels go in two strips; every row arrives.
  TBitmap big(1000, 1001);
  big.Canvas().Brush().SetColor(clGreen);
  big.Canvas().FillRect(Rect(0, 0, 1000, 1001));
  TBitmap target(1000, 1010);
  DrawBitmapInStrips(target.Canvas(), big, {0, 5});
  for (int y : {5, 505, 1005})
    EXPECT_EQ(target.Pixel(999, y), clGreen) << y;
  EXPECT_EQ(target.Pixel(0, 4), clWhite);
  EXPECT_EQ(target.Pixel(0, 1006), clWhite);
}

} // namespace
} // namespace lumora::test
