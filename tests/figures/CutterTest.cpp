// The object cutter: the cut geometry of a blade across figures, what the
// scissors refuse to cut, the pieces a cut leaves in the figure's place and
// the undo step it records, the blade snapping onto vertices, the grips of
// both classes, the ring that shows whether a click would cut, the author
// page zoom, the catalogue and the records.
#include <QVariant>

#include "core/drawable/DummyDrawObj.h"
#include "core/drawable/ExecUndo.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/ObjPool.h"
#include "figures/Cutter.h"
#include "figures/Polygons.h"
#include "figures/Rectangles.h"
#include "shell/books/AuthorPageZoom.h"
#include "tests/figures/FigureFixture.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/PageWindows.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// An animation player: the objects it lists are driven by it.
class TCutTestAnimator : public TRepreContnr {
  LUMORA_OBJECT(TCutTestAnimator, TRepreContnr)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = -1;
    info.ClassName = QStringLiteral("テスト");
    info.Name = QStringLiteral("テストアニメ");
    info.ActType = {atShow, awAnimate};
    return info;
  }
  void CreateMode(TSysMode) override { FMaker = std::make_unique<TRepreMake>(this); }
  using TRepreContnr::DrawObj;
  void DrawObj(TCanvas &, std::span<const TRealPoint>) override {}

protected:
  TCutTestAnimator() : TRepreContnr(Param0()) { FVisible = true; }
  static TObjParam Param0() {
    TObjParam param;
    param.ObjName = QStringLiteral("テストアニメ");
    param.ActType = {atShow, awAnimate};
    return param;
  }
};

// The presentation undo as the cut reaches it: what it was asked to record.
class TRecordingUndo : public IExecUndo {
public:
  void Edit(int, TCommonObj *, int) override {}
  void Remove(TCommonObj *aObj, bool aContinue) override {
    steps.push_back(QStringLiteral("remove %1 %2").arg(aObj->Param.ObjName).arg(aContinue));
  }
  void NewObj(TCommonObj *aObj, bool aContinue) override {
    steps.push_back(QStringLiteral("new %1 %2").arg(aObj->Param.ObjName).arg(aContinue));
  }
  QStringList steps;
};

using TPoints = std::vector<TRealPoint>;

const TPoints kCutSquare{{-33, 0}, {33, 0}, {33, 66}, {-33, 66}};

TPoints Shifted(TPoints aPoints, TRealPoint aBy) {
  for (TRealPoint &p : aPoints)
    p = AddRealPoint(p, aBy);
  return aPoints;
}

class CutterTest : public FigureFixture {
protected:
  void MoreClasses(TObjClassList &aList) override { aList.Add<TBookTestPage>(); }
  void SetUp() override {
    FigureFixture::SetUp();
    page_ = NewObject<TBookTestPage>();
    TMakeInfo2::Get().RootObj = [this] { return page_.get(); };
  }
  void TearDown() override {
    SetExecUndo(TCoreContext::Get(), nullptr);
    TMakeInfo2::Get().RootObj = nullptr;
    page_.reset();
    FigureFixture::TearDown();
  }

  // A square "正方形" with the corners aCorners.
  static std::unique_ptr<TCommonObj> Square(const TPoints &aCorners = kCutSquare) {
    std::unique_ptr<TCommonObj> square = ObjClassList().CreateObject(QStringLiteral("正方形"));
    dynamic_cast<IRepresent &>(*square).SetPolygon(aCorners);
    square->ReMake();
    return square;
  }
  // A free polygon "多角形" through aPoints.
  static std::unique_ptr<TCommonObj> FreePolygon(const TPoints &aPoints) {
    std::unique_ptr<TCommonObj> polygon = ObjClassList().CreateObject(QStringLiteral("多角形"));
    polygon->Param.Grabs = int(aPoints.size());
    dynamic_cast<IRepresent &>(*polygon).SetPolygon(aPoints);
    polygon->InitGrabInfo();
    polygon->ReMake();
    return polygon;
  }
  TCommonObj *Put(std::unique_ptr<TCommonObj> aObj) { return page_->AddObj(std::move(aObj)); }

  // Presentation scissors on the page whose blade runs from aStart to aTip,
  // the handle above the start.
  TCutterObjEx *Scissors(TRealPoint aStart, TRealPoint aTip) {
    std::unique_ptr<TCutterObjEx> made = Make<TCutterObjEx>(smExec);
    TCutterObjEx *scissors = made.get();
    page_->AddObj(std::move(made));
    PlaceBlade(*scissors, aStart, aTip);
    return scissors;
  }
  static void PlaceBlade(TCutterObj &aScissors, TRealPoint aStart, TRealPoint aTip) {
    const TPoints points{AddRealPoint(aStart, {-11, -46}), AddRealPoint(aStart, {11, -46}),
                         AddRealPoint(aStart, {0, -23}), aStart, aTip};
    dynamic_cast<IRepresent &>(aScissors).SetPolygon(points);
    aScissors.ReMake();
  }
  // The grips drawn in number order, as the presentation grips draw them;
  // answers the bitmap.
  static TBitmap DrawGrips(TCutterObjEx &aScissors) {
    TBitmap bitmap = Blank(200, 200);
    for (int i = 0; i < TCutterObj::kPoints; ++i)
      aScissors.DrawGrab(bitmap.Canvas(), i);
    bitmap.Canvas().End();
    return bitmap;
  }
  static QPoint Rounded(TRealPoint aPoint) { return {RoundReal(aPoint.rx), RoundReal(aPoint.ry)}; }
  static TPoint At(TRealPoint aPoint) { return RealPointToPoint(aPoint); }

  std::unique_ptr<TBookTestPage> page_;
};

TEST_F(CutterTest, TheBladeCutsAFigureCrossedTwiceThroughItsInside) {
  const TPoints triangle{{0, 0}, {60, 60}, {-60, 60}};
  const TPoints u{{0, 0}, {20, 0}, {20, 40}, {40, 40}, {40, 0}, {60, 0}, {60, 60}, {0, 60}};
  const TPoints needle{{0, 0}, {200, -1.2}, {200, 1.2}};
  struct Case {
    const char *what;
    TPoints outline; // four corners: a square, else a free polygon
    TRealPoint from, to;
    TPoints a, b; // the pieces; none when the figure is not cut
  } const cases[] = {
      {"square across",
       kCutSquare,
       {0, -10},
       {0, 80},
       {{0, 0}, {33, 0}, {33, 66}, {0, 66}},
       {{0, 0}, {0, 66}, {-33, 66}, {-33, 0}}},
      {"square corner to corner",
       kCutSquare,
       {-43, -10},
       {43, 76},
       {{-33, 0}, {33, 0}, {33, 66}},
       {{-33, 0}, {33, 66}, {-33, 66}}},
      {"triangle through a vertex and the opposite side",
       triangle,
       {0, -10},
       {0, 80},
       {{0, 0}, {60, 60}, {0, 60}},
       {{0, 0}, {0, 60}, {-60, 60}}},
      {"triangle along an edge", triangle, {-70, 70}, {10, -10}, {}, {}},
      {"concave polygon crossed four times", u, {-10, 20}, {70, 20}, {}, {}},
      {"blade ending inside", kCutSquare, {0, -10}, {0, 30}, {}, {}},
      {"blade missing", kCutSquare, {50, -10}, {50, 80}, {}, {}},
      {"needle 1.2 pixels wide", needle, {100, -10}, {100, 10}, {}, {}},
      {"needle 1.8 pixels wide",
       needle,
       {150, -10},
       {150, 10},
       {{150, -0.9}, {200, -1.2}, {200, 1.2}, {150, 0.9}},
       {{150, -0.9}, {150, 0.9}, {0, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TCommonObj> figure = c.outline.size() == 4 && c.outline == kCutSquare
                                             ? Square(c.outline)
                                             : FreePolygon(c.outline);
    TCutterObjEx::TCutter cut;
    cut.Set切断線(c.from, c.to);
    const bool cuts = cut.交差判定(figure.get());
    ASSERT_EQ(cuts, !c.a.empty());
    if (!cuts) continue;
    for (const auto &[path, want] : {std::pair{cut.PathA(), c.a}, std::pair{cut.PathB(), c.b}}) {
      ASSERT_EQ(path.size(), want.size() + 1);
      EXPECT_EQ(path.back(), path.front()); // closed
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(path[i].rx, want[i].rx, 1e-9) << i;
        EXPECT_NEAR(path[i].ry, want[i].ry, 1e-9) << i;
      }
    }
  }
}

TEST_F(CutterTest, ACutLeavesTwoPiecesInTheFiguresPlaceAndOneUndoStepWhenItSnaps) {
  for (const bool snaps : {true, false}) {
    SCOPED_TRACE(snaps ? "snapping figure" : "figure without snapping");
    page_->ClearChildren();
    TRecordingUndo undo;
    SetExecUndo(TCoreContext::Get(), &undo);
    Put(FreePolygon({{200, 200}, {260, 200}, {230, 250}}));
    std::unique_ptr<TCommonObj> made = Square();
    made->Param.LineColor = 0x123456;
    made->Param.FaceColor = 0x00A0FF;
    made->Param.Width = 3;
    made->Param.Layer = 12;
    made->Param.ActType = {atShow, atDrag};
    if (snaps) made->Param.ActType.Include(atAdsorb);
    dynamic_cast<TDrawObj &>(*made).EventParam.Adsorb = 17;
    const TObjParam square = made->Param;
    TCommonObj *target = Put(std::move(made));
    const int place = page_->Pool()->IndexOf(target);
    TCutterObjEx *scissors = Scissors({0, -10}, {0, 80});

    DrawGrips(*scissors); // collects what the blade would cut
    ASSERT_TRUE(scissors->FEnable);
    scissors->Ex()->ExecRoot(At(scissors->P(1)));

    ASSERT_EQ(page_->Pool()->IndexOf(target), -1);
    TCommonObj *b = page_->Pool()->Items(place);
    TCommonObj *a = page_->Pool()->Items(place + 1);
    ASSERT_EQ(a->Param.ObjName, QStringLiteral("被切断OBJ"));
    ASSERT_EQ(b->Param.ObjName, QStringLiteral("被切断OBJ"));
    EXPECT_EQ(a->Polygon(), (TPoints{{0, 0}, {33, 0}, {33, 66}, {0, 66}}));
    EXPECT_EQ(b->Polygon(), (TPoints{{0, 0}, {0, 66}, {-33, 66}, {-33, 0}}));
    for (TCommonObj *piece : {a, b}) {
      EXPECT_EQ(piece->Param.LineColor, square.LineColor);
      EXPECT_EQ(piece->Param.FaceColor, square.FaceColor);
      EXPECT_EQ(piece->Param.Width, square.Width);
      EXPECT_EQ(piece->Param.Layer, square.Layer);
      EXPECT_EQ(piece->Param.ActType, square.ActType);
      EXPECT_EQ(piece->Param.Grabs, 4);
      EXPECT_TRUE(piece->Visible());
      EXPECT_EQ(dynamic_cast<TDrawObj &>(*piece).EventParam.Click, -1);
      EXPECT_EQ(dynamic_cast<TDrawObj &>(*piece).EventParam.Adsorb, 17);
    }
    // The blade went home and is no longer armed.
    EXPECT_EQ(SubRealPoint(scissors->P(4), scissors->P(3)), (TRealPoint{0, 23}));
    EXPECT_FALSE(scissors->FEnable);
    const QStringList recorded{"remove 正方形 0", "new 被切断OBJ 1", "new 被切断OBJ 1"};
    EXPECT_EQ(undo.steps, snaps ? recorded : QStringList());
    SetExecUndo(TCoreContext::Get(), nullptr);
  }
}

TEST_F(CutterTest, TheScissorsLeaveLinkedAndAnimatedFiguresAlone) {
  struct Case {
    const char *what;
    bool cut;
  } const cases[] = {{"plain", true},      {"hidden", false},   {"linked", false},
                     {"linked to", false}, {"animated", false}, {"blade inside", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    page_->ClearChildren();
    // Away from the origin, so that the rings fall on the bitmap.
    TCommonObj *square = Put(Square(Shifted(kCutSquare, {100, 100})));
    TCommonObj *other = Put(FreePolygon({{300, 300}, {360, 300}, {330, 350}}));
    const std::string what = c.what;
    if (what == "hidden") square->SetVisible(false);
    if (what == "linked") square->SetLinkedObj(other);
    if (what == "linked to") other->SetLinkedObj(square);
    if (what == "animated") {
      std::unique_ptr<TCutTestAnimator> animator = NewObject<TCutTestAnimator>();
      animator->AddObj(square);
      page_->AddObj(std::move(animator));
    }
    TCutterObjEx *scissors = Scissors({100, 90}, {100, what == "blade inside" ? 130.0 : 180.0});
    const TBitmap grips = DrawGrips(*scissors);
    EXPECT_EQ(scissors->FEnable, c.cut);
    // The ring a click would act on is filled: the right one blue when it
    // cuts, else the left one red.
    const TPoint ring = At(scissors->P(c.cut ? 1 : 0));
    const TPoint idle = At(scissors->P(c.cut ? 0 : 1));
    EXPECT_EQ(grips.Pixel(ring.X, ring.Y), c.cut ? TColor(0xFF0000) : TColor(0x0000FF));
    EXPECT_EQ(grips.Pixel(idle.X, idle.Y), clWhite);
    scissors->Ex()->ExecRoot(At(scissors->P(1)));
    EXPECT_EQ(page_->Pool()->IndexOf(square) >= 0, !c.cut);
  }
}

TEST_F(CutterTest, ABladeEndNearAVertexSnapsOntoItBeforeTheCut) {
  TCommonObj *square = Put(Square());
  // Both ends within their grip square of opposite corners.
  TCutterObjEx *scissors = Scissors({-40, 6}, {42, 57});
  const TRealPoint handle = scissors->P(0);
  const TRect reach = scissors->BoundsRect();
  TRecordingWindow window;
  TMakeInfo2::Get().Base = &window;
  DrawGrips(*scissors);
  TMakeInfo2::Get().Base = nullptr;
  // The place the scissors left is drawn again.
  EXPECT_TRUE(std::any_of(window.rects.begin(), window.rects.end(), [&](const TRect &r) {
    return r.Left <= reach.Left && r.Top <= reach.Top && r.Right >= reach.Right &&
           r.Bottom >= reach.Bottom;
  }));
  EXPECT_EQ(scissors->P(3), (TRealPoint{-33, 0}));
  EXPECT_EQ(scissors->P(4), (TRealPoint{33, 66}));
  EXPECT_EQ(scissors->P(0), AddRealPoint(handle, {7, -6})); // the handle followed the start
  ASSERT_TRUE(scissors->FEnable);
  scissors->Ex()->ExecRoot(At(scissors->P(1)));
  EXPECT_EQ(page_->Pool()->IndexOf(square), -1);
  EXPECT_EQ(page_->Count(), 3); // two triangles and the scissors
}

TEST_F(CutterTest, GripsOfTheTeachersAndThePupilsScissors) {
  std::unique_ptr<TCutterObj> author = Make<TCutterObj>();
  EXPECT_EQ(author->Polygon(), (TPoints{{-11, -23}, {11, -23}, {0, 0}, {0, 23}, {0, 46}}));
  TPoint none{};
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(author->GetGrabForm(g), TGrabType::gfOwn) << g;
    const TPoint at = At(author->P(g));
    // Only the blade's ends are taken and reshaped by the teacher.
    EXPECT_EQ(author->PtInGrab(g, at.X + 10, at.Y - 11), g >= 3) << g;
    EXPECT_EQ(author->CheckForm(g, author->Polygon(), none), g >= 3) << g;
  }
  EXPECT_FALSE(author->PtInGrab(4, 12, 46)); // just outside the square
  const int anchors[][2] = {{0, 1}, {1, 0}, {2, 4}, {3, 4}, {4, 3}, {5, 2}};
  for (const auto &a : anchors)
    EXPECT_EQ(author->AnchorGrab(a[0]), a[1]) << a[0];
  // Grip 3 carries the handle along; the tip stays.
  const TGrabRect dragged = *Drag(*author, author->Polygon(), 3, {10, 5});
  EXPECT_EQ(dragged, (TGrabRect{{-1, -18}, {21, -18}, {10, 5}, {10, 28}, {0, 46}}));
  EXPECT_FALSE(Drag(*author, author->Polygon(), 2, {10, 5}));

  // The pupil's press: a ring arms a click, the pivot and the blade a drag;
  // the blade grip pressed decides what a drag moves.
  TCutterObjEx *ex = Scissors({0, 100}, {0, 123});
  struct Case {
    int grip;
    bool answer;
    bool action;
    TPoints moved; // after a drag by (5, 0)
  } const cases[] = {
      {0, false, true, {}},
      {1, false, true, {}},
      {2, false, false, {{-6, 54}, {16, 54}, {5, 77}, {5, 100}, {5, 123}}},
      {3, true, false, {{-6, 54}, {16, 54}, {5, 77}, {5, 100}, {0, 123}}},
      {4, true, false, {{-11, 54}, {11, 54}, {0, 77}, {0, 100}, {5, 123}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.grip);
    PlaceBlade(*ex, {0, 100}, {0, 123});
    const TPoint at = At(ex->P(c.grip));
    // The grips are asked from the last to the first, as the presentation
    // grip test asks them.
    bool hit = false;
    for (int g = 4; g >= 0 && !hit; --g)
      hit = ex->PtInGrab(g, at.X, at.Y);
    EXPECT_EQ(hit, c.answer);
    EXPECT_EQ(ex->Param.ActType.Contains(atAction), c.action);
    EXPECT_EQ(ex->Param.ActType.Contains(atDrag), !c.action);
    if (c.moved.empty()) continue;
    ex->Move({5, 0}, nullptr, true);
    EXPECT_EQ(ex->Polygon(), c.moved);
  }
}

TEST_F(CutterTest, AClickInTheLeftRingSendsTheBladeHomeAndCutsNothing) {
  TCommonObj *square = Put(Square());
  TCutterObjEx *scissors = Scissors({0, -10}, {0, 80});
  DrawGrips(*scissors);
  ASSERT_TRUE(scissors->FEnable);
  scissors->Ex()->ExecRoot(At(scissors->P(0)));
  EXPECT_EQ(page_->Pool()->IndexOf(square), 0);
  EXPECT_EQ(scissors->P(4), AddRealPoint(scissors->P(3), {0, 23}));
  EXPECT_FALSE(scissors->FEnable);
  EXPECT_TRUE(scissors->Param.ActType.Contains(atDrag));
  EXPECT_FALSE(scissors->Param.ActType.Contains(atAction));
}

TEST_F(CutterTest, TheAuthorPageZoomMovesTheScissorsWithTheirPivotAndBringsThemBack) {
  std::unique_ptr<TCutterObj> made = Make<TCutterObj>();
  TCutterObj *scissors = made.get();
  page_->AddObj(std::move(made));
  PlaceBlade(*scissors, {100, 100}, {130, 140});
  const TPoints before = scissors->Polygon();
  SysInfo().SetZoom(2);
  TOpenAuthorPage opener(TCoreContext::Get());
  opener.Open(page_.get());
  // The pivot (100, 77) doubles and the handle and blade start keep their
  // place around it; the tip doubles.
  EXPECT_EQ(scissors->Polygon(),
            (TPoints{{189, 131}, {211, 131}, {200, 154}, {200, 177}, {260, 280}}));
  opener.Close();
  EXPECT_EQ(scissors->Polygon(), before);
  SysInfo().SetZoom(1);
}

TEST_F(CutterTest, CatalogueAndTheClassOfEachMode) {
  const TObjInfo author = ObjClassOf<TCutterObj>().GetObjInfo();
  EXPECT_EQ(author.IndexNo, 1510);
  EXPECT_EQ(author.ClassName, QStringLiteral("教具"));
  EXPECT_EQ(author.Name, QStringLiteral("オブジェ・カッター"));
  EXPECT_EQ(author.Caption, QStringLiteral("はさみ"));
  EXPECT_EQ(author.FilePath, QStringLiteral("SCISSORS.BMP"));
  EXPECT_EQ(author.ActType, (TActType{atShow, atDrag, atSize, awCustom}));
  const TObjInfo piece = ObjClassOf<TCutedObj>().GetObjInfo();
  EXPECT_EQ(piece.IndexNo, -1);
  EXPECT_EQ(piece.ClassName, QStringLiteral("図形"));
  EXPECT_EQ(piece.ActType, (TActType{atShow, atDrag, atSize, atRotate, atAdsorb}));
  for (const TSysMode mode : {smAuthor, smExec}) {
    SysInfo().SetSysMode(mode);
    std::unique_ptr<TCommonObj> made =
        ObjClassList().CreateObject(QStringLiteral("オブジェ・カッター"));
    EXPECT_EQ(dynamic_cast<TCutterObjEx *>(made.get()) != nullptr, mode == smExec);
    EXPECT_EQ(made->Param.Layer, 14);
    EXPECT_EQ(made->Param.Width, 2);
    SysInfo().SetSysMode(smAuthor);
  }
}

TEST_F(CutterTest, RecordsReadBackAndADamagedPairCostsNothingElse) {
  std::unique_ptr<TCutterObj> scissors = Make<TCutterObj>();
  PlaceBlade(*scissors, {50, 50}, {90, 50});
  const QByteArray record = Record(*scissors);
  SysInfo().SetSysMode(smExec);
  std::unique_ptr<TCommonObj> read = ReadRecord(QStringLiteral("オブジェ・カッター"), record);
  SysInfo().SetSysMode(smAuthor);
  auto *ex = dynamic_cast<TCutterObjEx *>(read.get());
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(ex->Polygon(), scissors->Polygon());
  EXPECT_EQ(ex->FHome, (TRealPoint{40, 0})); // the home blade is the one read
  EXPECT_EQ(Record(*ex), record);

  // A piece is an ordinary figure record.
  std::unique_ptr<TCommonObj> square = Square();
  const TPoints outline{{0, 0}, {33, 0}, {33, 66}, {0, 66}, {0, 0}};
  std::unique_ptr<TCutedObj> piece = TCutedObj::Construct(square.get(), outline);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->OppositeGrab(1), 3);
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("被切断OBJ"), Record(*piece));
  ASSERT_NE(dynamic_cast<TCutedObj *>(back.get()), nullptr);
  EXPECT_EQ(back->Polygon(), piece->Polygon());

  // Scissors of two points become the placeholder keeping their bytes; the
  // square after them reads back.
  dynamic_cast<IRepresent &>(*scissors).SetPolygon(TPoints{{0, 0}, {0, 40}});
  TBookTestPage &page = *page_;
  page.AddObj(std::move(scissors));
  page.AddObj(Square());
  std::unique_ptr<TBookTestPage> again = SavedAndRead(page);
  ASSERT_EQ(again->Count(), 2);
  EXPECT_EQ(again->Items(0)->Polygon(), kCutSquare);
  auto *kept = dynamic_cast<TDummyDrawObj *>(again->Items(1));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->Unreadable());
  EXPECT_EQ(Record(*kept), Record(*page.Items(1)));
}

} // namespace
} // namespace lumora::test
