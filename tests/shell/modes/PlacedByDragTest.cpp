// The palette's objects placed by a drag instead of a click, and dragged by
// their grips, as the teacher does it through the page surface's mouse
// events: the ready-made objects (pin, scissors), the click-placed trace,
// the drawn-out ones (sticky note, label, movie, variable block) and one
// that refuses every drawn shape (the card list); grips of the objects
// that keep the rectangle's shape; objects drawn out from any corner of
// their box; and what the teacher is told when a step fails inside an
// object.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/support/AbstractError.h"
#include "core/system/SysInfo.h"
#include "media/movie/MoviePlay.h"
#include "shell/commands/EditCommands.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/shell/SurfaceDrag.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/ProgramAbUndo.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A figure whose shape check fails inside (an operation it lacks).
class TFaultyShapeKind : public TTestRect {
  LUMORA_OBJECT(TFaultyShapeKind, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト故障");
    info.Caption = QStringLiteral("故障図形");
    return info;
  }
  bool CheckForm(int, std::span<const TRealPoint>, TPoint &) override {
    AbstractCall("TFaultyShapeKind::CheckForm");
  }

protected:
  TFaultyShapeKind() : TTestRect(DefaultParam(QStringLiteral("テスト故障"))) {}
};

class PlacedByDragTest : public HandlerFixture<TAuthorHandler> {
protected:
  void RegisterKinds() override {
    ObjClassList().Add<TTestRect>();
    ObjClassList().Add<TFaultyShapeKind>();
  }
  std::unique_ptr<IMessageBox> NewMessageBox() override {
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    return box;
  }

  void Choose(const QString &aKind) {
    SysInfo().SetSelectObj(aKind);
    SysInfo().SetSelectedFile(QStringLiteral("x"));
    handler_->CreateEvent(nullptr, omCreate);
  }
  void SurfaceDrag(QPoint aFrom, QPoint aTo) { test::SurfaceDrag(handler_, aFrom, aTo); }
  std::set<TCommonObj *> PageObjects() const {
    return {Page().Pool()->begin(), Page().Pool()->end()};
  }
  // The one object of the page not among aBefore; null when none.
  TCommonObj *NewOne(const std::set<TCommonObj *> &aBefore) const {
    TCommonObj *found = nullptr;
    for (TCommonObj *obj : *Page().Pool())
      if (!aBefore.count(obj)) {
        if (found) return nullptr;
        found = obj;
      }
    return found;
  }
  // A new object of aKind on the page, selected by a click in its middle.
  TCommonObj *Selected(const QString &aKind, TRealPoint aAt) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(aKind);
    if (!made) return nullptr;
    TCommonObj *obj = Page().AddObj(std::move(made));
    obj->Move(SubRealPoint(aAt, obj->Polygon().front()), nullptr, true);
    obj->ReMake();
    const TRealPoint c = MidRealPoint(obj->Polygon()[0], obj->Polygon()[2]);
    QTest::mouseClick(handler_, Qt::LeftButton, {}, QPoint(RoundReal(c.rx), RoundReal(c.ry)));
    return handler_->ActiveObj() == obj ? obj : nullptr;
  }

  TRecordBox *box_ = nullptr;
};

TEST_F(PlacedByDragTest, ADragPlacesEachKindWithItsPointsAsTheDesignSays) {
  // Dragged from (300, 200) to (400, 300). Ready-made objects and the
  // trace land on the release point, drawn-out ones start at the press,
  // the card list (it takes no drawn shape) is placed as a click places it.
  struct Case {
    const char *kind;
    int point;        // the point checked
    TRealPoint at;    // where it lies; (-1, -1): centred on the release
    int firstSpanMin; // the least distance from point 0 to point 2
  };
  const Case cases[] = {
      {"ふせん", 0, {300, 200}, 100}, {"ラベル", 0, {300, 200}, 100},
      {"動画", 0, {300, 200}, 100},   {"ACT変数", 0, {300, 200}, 100},
      {"留針", 0, {400, 300}, 20},    {"オブジェ・カッター", 2, {400, 300}, 20},
      {"トレース", 0, {400, 300}, 0}, {"ACTカード", -1, {-1, -1}, 100},
  };
  for (const Case &c : cases) {
    const QString kind = QString::fromUtf8(c.kind);
    SCOPED_TRACE(c.kind);
    const std::set<TCommonObj *> before = PageObjects();
    const size_t records = ProgramAbUndo()->Records().size();
    Choose(kind);
    SurfaceDrag({300, 200}, {400, 300});
    EXPECT_EQ(box_->shown, QStringList());
    TCommonObj *made = NewOne(before);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Param.ObjName, kind);
    EXPECT_EQ(handler_->ObjMode(), omNon);
    EXPECT_EQ(handler_->ActiveObj(), made);
    EXPECT_TRUE(Current()->InheritsFrom(TAuthorObjEvent::StaticClass())); // a text's own
    EXPECT_EQ(ProgramAbUndo()->Records().size(), records + 1);
    const std::vector<TRealPoint> points = made->Polygon();
    ASSERT_GE(points.size(), 2u);
    if (c.point >= 0) {
      EXPECT_EQ(points[size_t(c.point)], c.at);
    } else {
      const TRect b = made->BoundsRect();
      EXPECT_NEAR((b.Left + b.Right) / 2.0, 400, 60);
      EXPECT_NEAR((b.Top + b.Bottom) / 2.0, 300, 60);
    }
    if (points.size() > 2) EXPECT_GE(RealDistance(points[0], points[2]), c.firstSpanMin);
    // Saved and read again with the same points.
    std::unique_ptr<TCommonObj> back = ReadObjectRecord(kind, ObjectRecord(*made));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Polygon(), points);
  }
}

TEST_F(PlacedByDragTest, ADragNearAnEdgeLeavesTheObjectOnThePageAClickCentresIt) {
  // Each way of placing, dragged from near an edge or to it: what would
  // have crossed the page's edge is shifted just inside, its shape kept;
  // the creation is one undo entry and undone leaves the page as before.
  const int w = CurrentWinWidth(), h = CurrentWinHeight(TCoreContext::Get());
  enum Edge { Left, Top, Right, Bottom };
  struct Case {
    const char *kind;
    QPoint from, to;
    Edge edge; // the edge it lies against
  };
  const Case cases[] = {
      {"真円", {6, h / 2}, {106, h / 2 + 80}, Left}, // drawn out about the press
      {"真円", {w - 6, h / 2}, {w - 106, h / 2 + 80}, Right},
      {"分度器", {6, h / 2}, {106, h / 2 + 80}, Left},
      {"菱形", {w / 2, 6}, {w / 2 + 100, 86}, Top},
      {"菱形", {w / 2, h - 6}, {w / 2 + 100, h - 86}, Bottom},
      {"方眼紙", {w / 2, h - 6}, {w / 2 + 100, h - 86}, Bottom}, // keeps its size
      {"トレース", {w / 2, h / 2}, {w / 2, h - 3}, Bottom},      // placed at the release
      {"留針", {w / 2, h / 2}, {w - 3, h / 2}, Right},           // ready-made
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " to " + std::to_string(int(c.edge)));
    const QString kind = QString::fromUtf8(c.kind);
    const std::set<TCommonObj *> before = PageObjects();
    const size_t records = ProgramAbUndo()->Records().size();
    Choose(kind);
    SurfaceDrag(c.from, c.to);
    EXPECT_EQ(box_->shown, QStringList());
    TCommonObj *made = NewOne(before);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(handler_->ActiveObj(), made);
    const TRect b = made->BoundsRect();
    EXPECT_GE(b.Left, 0);
    EXPECT_GE(b.Top, 0);
    EXPECT_LE(b.Right, w);
    EXPECT_LE(b.Bottom, h);
    const int against[] = {b.Left, b.Top, w - b.Right, h - b.Bottom};
    EXPECT_EQ(against[c.edge], 0) << "moved no further than onto the page";
    if (kind == QStringLiteral("真円")) EXPECT_NEAR(b.Right - b.Left, b.Bottom - b.Top, 1);
    // The object's own points agree with where it shows, and saved and
    // read again it lies there.
    std::unique_ptr<TCommonObj> back = ReadObjectRecord(kind, ObjectRecord(*made));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Polygon(), made->Polygon());
    ASSERT_EQ(ProgramAbUndo()->Records().size(), records + 1);
    EditUndo1Execute(*handler_);
    EXPECT_EQ(PageObjects(), before);
  }

  // A click places the figure centred on the point, near an edge too.
  const std::set<TCommonObj *> before = PageObjects();
  Choose(QStringLiteral("真円"));
  QTest::mouseClick(handler_, Qt::LeftButton, {}, QPoint(6, h / 2));
  TCommonObj *clicked = NewOne(before);
  ASSERT_NE(clicked, nullptr);
  const TRect b = clicked->BoundsRect();
  EXPECT_LT(b.Left, 0);
  EXPECT_NEAR((b.Left + b.Right) / 2.0, 6, 1);
  EXPECT_NEAR((b.Top + b.Bottom) / 2.0, h / 2, 1);
}

TEST_F(PlacedByDragTest, ADragInAnyDirectionEndsTheCreationWithTheBoxDrawn) {
  // Each kind drawn out over the box (300, 200)-(400, 280) from each of its
  // corners: the creation ends at the release with one object, one undo
  // entry and the page back as it was when undone. One whose shape keeps
  // its corner 2 right of and below corner 0 (a label) is the same object
  // from the box's top-left corner whatever the corner the drag started
  // from.
  const QPoint corners[] = {{300, 200}, {400, 200}, {400, 280}, {300, 280}};
  TRealPoint labelCorner;
  for (const char *kind : {"ラベル", "文字編集", "吹き出し", "文字表", "位取表_千", "数直線",
                           "台形", "正五角形", "正六角形", "正多角形"}) {
    for (int from = 0; from < 4; ++from) {
      SCOPED_TRACE(std::string(kind) + " from corner " + std::to_string(from));
      const std::set<TCommonObj *> before = PageObjects();
      const size_t records = ProgramAbUndo()->Records().size();
      Choose(QString::fromUtf8(kind));
      SurfaceDrag(corners[from], corners[(from + 2) % 4]);
      EXPECT_EQ(box_->shown, QStringList());
      EXPECT_EQ(handler_->ObjMode(), omNon) << "still creating";
      TCommonObj *made = NewOne(before);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(handler_->ActiveObj(), made);
      const TRect b = made->BoundsRect();
      EXPECT_LT(b.Left, b.Right);
      EXPECT_LT(b.Top, b.Bottom);
      if (std::string(kind) == "ラベル") {
        EXPECT_EQ(made->Polygon()[0], (TRealPoint{300, 200}));
        if (from == 0) labelCorner = made->Polygon()[2]; // its proportions kept
        EXPECT_EQ(made->Polygon()[2], labelCorner);
      }
      ASSERT_EQ(ProgramAbUndo()->Records().size(), records + 1);
      EditUndo1Execute(*handler_);
      EXPECT_EQ(PageObjects(), before);
    }
  }
}

TEST_F(PlacedByDragTest, AMovieDrawnOutAnyWayHoldsItsControlsInItsBoxOnThePage) {
  // Drawn from near the right edge to the left and down, from near the
  // bottom edge up and right, up and left in the middle, and smaller than
  // its bar: the movie is placed the right way round, on the page, with
  // the bar of buttons and the track bar inside its box. Its shape rule
  // once let corner 2 pass over corner 0, or shrink it to a few pixels:
  // the bar was drawn beside the box.
  const int w = CurrentWinWidth(), h = CurrentWinHeight(TCoreContext::Get());
  const struct {
    const char *name;
    QPoint from, to;
    TRealPoint corner; // corner 0, for a drag to the left or upward
  } cases[] = {
      {"from the right edge", {w - 6, h / 2}, {w - 106, h / 2 + 80}, {w - 106.0, h / 2.0}},
      {"from the bottom edge", {w / 2, h - 6}, {w / 2 + 100, h - 86}, {-1, -1}},
      {"up and left",
       {w / 2 + 50, h / 2 + 40},
       {w / 2 - 50, h / 2 - 40},
       {w / 2 - 50.0, h / 2 - 40.0}},
      {"smaller than the bar", {300, 200}, {354, 254}, {300, 200}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::set<TCommonObj *> before = PageObjects();
    Choose(QStringLiteral("動画"));
    SurfaceDrag(c.from, c.to);
    EXPECT_EQ(box_->shown, QStringList());
    EXPECT_EQ(handler_->ObjMode(), omNon) << "still creating";
    auto *movie = dynamic_cast<TMoviePlay *>(NewOne(before));
    ASSERT_NE(movie, nullptr);
    const std::vector<TRealPoint> p = movie->Polygon();
    ASSERT_GE(p.size(), 4u);
    if (c.corner.rx >= 0) EXPECT_EQ(p[0], c.corner);
    EXPECT_GE(p[2].rx - p[0].rx, 80);
    EXPECT_GE(p[2].ry - p[0].ry, 30);
    const TRect b = movie->BoundsRect();
    EXPECT_GE(b.Left, 0);
    EXPECT_GE(b.Top, 0);
    EXPECT_LE(b.Right, w);
    EXPECT_LE(b.Bottom, h);
    const QRect box(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom));
    EXPECT_TRUE(box.contains(movie->ButtonToolBar()->geometry()));
    EXPECT_TRUE(box.contains(movie->TrackBarPanel()->geometry()));
    EditUndo1Execute(*handler_);
    EXPECT_EQ(PageObjects(), before);
  }
}

TEST_F(PlacedByDragTest, ATraceShapeDrawnOutTakesTheDraggedPathAndIsPressedOnIt) {
  // Each kind dragged from (300, 200) to (400, 280): its path runs from the
  // press through the moves to the release, a press on its middle finds it,
  // it is moved by a drag like any object, and its record reads back
  // alike. These shapes once took no points from a drag and lay nowhere.
  for (const char *kind : {"フリー軌跡", "ペン軌跡", "トレー軌跡", "アニメ軌跡"}) {
    SCOPED_TRACE(kind);
    const std::set<TCommonObj *> before = PageObjects();
    Choose(QString::fromUtf8(kind));
    SurfaceDrag({300, 200}, {400, 280});
    EXPECT_EQ(box_->shown, QStringList());
    EXPECT_EQ(handler_->ObjMode(), omNon) << "still creating";
    TCommonObj *made = NewOne(before);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(handler_->ActiveObj(), made);
    const std::vector<TRealPoint> path{{300, 200}, {325, 220}, {350, 240}, {375, 260}, {400, 280}};
    const std::vector<TRealPoint> &p = made->Polygon();
    ASSERT_GT(p.size(), path.size() + 1);
    EXPECT_EQ(std::vector<TRealPoint>(p.begin() + 1, p.begin() + 1 + path.size()), path);
    EXPECT_EQ(Page().Search({350, 240}, k_noRock), made);
    std::unique_ptr<TCommonObj> back = ReadObjectRecord(made->Param.ObjName, ObjectRecord(*made));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ObjectRecord(*back), ObjectRecord(*made));
    QTest::mouseClick(handler_, Qt::LeftButton, {}, QPoint(900, 700)); // nothing selected
    SurfaceDrag({350, 240}, {390, 270});
    EXPECT_EQ(made->Polygon()[1], (TRealPoint{340, 230}));
    EXPECT_EQ(made->BoundsRect().Left, 340);
    EditUndo1Execute(*handler_);
    EditUndo1Execute(*handler_);
    EXPECT_EQ(PageObjects(), before);
  }
}

TEST_F(PlacedByDragTest, GripsOfTheRectangleShapedObjectsResizeThemKeepingTheShape) {
  // Corner 2 dragged 30 pixels right and 20 down: the corner goes along
  // the diagonal (the proportions stay), corner 0 stays, the corners stay
  // a rectangle.
  for (const char *kind : {"動画", "ふせん", "ナンバーカード", "ACT変数", "ACT図形"}) {
    SCOPED_TRACE(kind);
    TCommonObj *obj = Selected(QString::fromUtf8(kind), {200, 150});
    ASSERT_NE(obj, nullptr);
    const std::vector<TRealPoint> old = obj->Polygon();
    const double ratio = (old[2].rx - old[0].rx) / (old[2].ry - old[0].ry);
    const TPoint corner = RealPointToPoint(old[2]);
    SurfaceDrag({corner.X, corner.Y}, {corner.X + 30, corner.Y + 20});
    EXPECT_EQ(box_->shown, QStringList());
    const std::vector<TRealPoint> now = obj->Polygon();
    ASSERT_EQ(now.size(), old.size());
    EXPECT_EQ(now[0], old[0]);
    EXPECT_GT(now[2].rx, old[2].rx);
    EXPECT_GT(now[2].ry, old[2].ry);
    EXPECT_NEAR((now[2].rx - now[0].rx) / (now[2].ry - now[0].ry), ratio, 0.02);
    EXPECT_NEAR(now[1].ry, now[0].ry, 0.5);
    EXPECT_NEAR(now[3].rx, now[0].rx, 0.5);
    EXPECT_EQ(handler_->ActiveObj(), obj);
    QTest::mouseClick(handler_, Qt::LeftButton, {}, QPoint(900, 700)); // nothing selected
  }
}

TEST_F(PlacedByDragTest, AFailureInsideAnObjectIsOneJapaneseMessageNamingItAndTheStepEnds) {
  const QStringList once{QStringLiteral("「故障図形」を操作できませんでした。")};
  // Drawn out: the object not yet placed leaves the page again.
  const int count = Page().Count();
  Choose(QStringLiteral("テスト故障"));
  SurfaceDrag({300, 200}, {400, 300});
  EXPECT_EQ(box_->shown, once);
  EXPECT_EQ(Page().Count(), count);
  EXPECT_EQ(handler_->ObjMode(), omNon);
  EXPECT_EQ(handler_->ActiveObj(), nullptr);
  // A grip drag: the object stays as it was; the rest of the drag says
  // nothing more.
  box_->shown.clear();
  std::unique_ptr<TFaultyShapeKind> made = NewObject<TFaultyShapeKind>();
  TFaultyShapeKind *faulty = Place(std::move(made), 500, 400);
  QTest::mouseClick(handler_, Qt::LeftButton, {}, QPoint(550, 425));
  ASSERT_EQ(handler_->ActiveObj(), faulty);
  const std::vector<TRealPoint> old = faulty->Polygon();
  SurfaceDrag({600, 450}, {640, 480});
  EXPECT_EQ(box_->shown, once);
  EXPECT_EQ(faulty->Polygon(), old);
  // The next press is handled.
  QTest::mouseClick(handler_, Qt::LeftButton, {}, QPoint(550, 425));
  EXPECT_EQ(handler_->ActiveObj(), faulty);
  EXPECT_EQ(box_->shown, once);
}

} // namespace
} // namespace lumora::test
