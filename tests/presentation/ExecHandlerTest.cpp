// The presentation mouse handler over a real base form: a press selects,
// a drag moves only what may be dragged, a grip resizes, a click runs an
// executable object, ClearActive drops the selection; the presentation
// services it installs while shown; the sprite layer's idle state and Stop.
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"
#include "platform/ui/MessageBox.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecHandler.h"
#include "presentation/SpriteList.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/controls/Action.h"
#include "shell/input/Grips.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/ExecKinds.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestLog.h"
#include "tests/kinds/TestStart.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/PageWindows.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A tool a pupil drags even when it acts (the object cutter).
LUMORA_DRAW_TEST_KIND(TExTool, "テスト道具", ({otSurface}), ({atShow}),
                      static constexpr bool kDraggedAsTool = true;)

// A stamp kind 40 pixels square and an action kind, for the palette's
// choices in presentation; a push pin.
class TTestStampKind : public TTestRect {
  LUMORA_OBJECT(TTestStampKind, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト印");
    info.ClassName = QStringLiteral("スタンプ");
    return info;
  }

protected:
  TTestStampKind() : TTestRect(DefaultParam(QStringLiteral("テスト印"))) {
    FPolygon = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    Param.Grabs = 4;
  }
};

class TTestActKind : public TTestRect {
  LUMORA_OBJECT(TTestActKind, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("テスト機能");
    info.ClassName = QStringLiteral("アクション");
    return info;
  }

protected:
  TTestActKind() : TTestRect(DefaultParam(QStringLiteral("テスト機能"))) {}
};

class ExecHandlerTest : public HandlerFixture<TExecHandler> {
protected:
  std::unique_ptr<IMessageBox> NewMessageBox() override { return std::make_unique<TSilentBox>(); }
  void RegisterKinds() override {
    ObjClassList().Add<TTestRect>();
    ObjClassList().Add<TRunButton>();
    ObjClassList().Add<TTestStampKind>();
    ObjClassList().Add<TTestActKind>();
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    gLog.clear();
    SysInfo().SetGrabHandle(handler_);
    lastId_ = 0; // the objects here are numbered from 1
    rect_ = Place(NewObject<TTestRect>(), 100, 100, {atShow, atDrag, atSize});
    fixed_ = Place(NewObject<TTestRect>(), 300, 100, {atShow, atSize});
  }
  void TearDown() override {
    SpriteList(TCoreContext::Get()).Stop();
    HandlerFixture::TearDown();
  }

  // Add, the act type aAct, then PlaceRect.
  template <class T> T *Place(std::unique_ptr<T> aObj, double x, double y, TActType aAct) {
    T *obj = Add(std::move(aObj));
    obj->Param.ActType = aAct;
    return PlaceRect(obj, x, y);
  }
  // The author made every grip of aObj visible in presentation.
  static void ShowGrips(TTestRect *aObj) {
    TGrabInfo *info = aObj->GetGrabInfo();
    for (int i = 0; i < aObj->Param.Grabs; ++i) {
      TGrabMode mode = info->GetGrabMode(i);
      mode.Include(gmShow);
      info->SetGrabMode(i, mode);
    }
  }

  TTestRect *rect_ = nullptr;
  TTestRect *fixed_ = nullptr;
};

TEST_F(ExecHandlerTest, ConstructLeavesTheNormalStateAndItsTable) {
  EXPECT_EQ(Current(), TExNormalEvent::StaticClass());
  EXPECT_EQ(handler_->NormalClass, TExNormalEvent::StaticClass());
  EXPECT_EQ(handler_->TakeObjClass, TExObjEvent::StaticClass());
  EXPECT_EQ(handler_->MultiObjClass, nullptr);
  EXPECT_EQ(handler_->CoatingClass, TExCoatingEvent::StaticClass());
  EXPECT_EQ(handler_->SpoitClass, TExSpoitEvent::StaticClass());
  EXPECT_EQ(handler_->Create1Class, TExCreateObjEvent::StaticClass());
  EXPECT_EQ(handler_->CreateClass, handler_->Create1Class);
  EXPECT_EQ(handler_->GripGrabs()->SysMode(), smExec);
  EXPECT_EQ(handler_->GrabState(), gsNormal);
}

TEST_F(ExecHandlerTest, PressSelectsTheObjectAndShowsItsGrips) {
  Press(150, 120);
  EXPECT_EQ(Current(), TExObjEvent::StaticClass());
  EXPECT_EQ(handler_->ActiveObj(), rect_);
  EXPECT_EQ(handler_->GrabState(), gsOpen);
  ASSERT_TRUE(handler_->GripGrabs()->Visible());
  EXPECT_EQ(handler_->GripGrabs()->OwnObj(), rect_);
  EXPECT_EQ(handler_->GripGrabs()->Count(), 4);
  // The presentation grips are the large ones.
  EXPECT_EQ(handler_->GripGrabs()->GripRect(), kExecGripRect);
  Release(150, 120);
  EXPECT_EQ(handler_->GrabState(), gsOpen);
  // Another object takes the selection over.
  Click(350, 120);
  EXPECT_EQ(handler_->ActiveObj(), fixed_);
  EXPECT_EQ(handler_->GripGrabs()->OwnObj(), fixed_);
  // Empty page space drops it.
  Click(700, 500);
  EXPECT_EQ(Current(), TExNormalEvent::StaticClass());
  EXPECT_EQ(handler_->ActiveObj(), nullptr);
  EXPECT_FALSE(handler_->GripGrabs()->Visible());
  EXPECT_EQ(handler_->ObjMode(), omNon);
}

TEST_F(ExecHandlerTest, DragMovesOnlyObjectsThatMayBeDragged) {
  struct Case {
    const char *name;
    bool draggable;
  };
  for (const Case c : {Case{"atDrag", true}, Case{"no atDrag", false}}) {
    SCOPED_TRACE(c.name);
    TTestRect *obj = c.draggable ? rect_ : fixed_;
    const TRealPoint start = obj->Polygon().front();
    bool activeWhileMoving = false;
    Press(int(start.rx) + 50, int(start.ry) + 20);
    TShiftState held;
    held.Include(ssLeft);
    for (int step = 1; step <= 4; ++step) {
      handler_->MouseMove(held, int(start.rx) + 50 + 10 * step, int(start.ry) + 20 + 5 * step);
      activeWhileMoving = activeWhileMoving || SpriteList(TCoreContext::Get()).Active();
    }
    EXPECT_EQ(handler_->GrabState(), c.draggable ? gsMoving : gsOpen);
    Release(int(start.rx) + 90, int(start.ry) + 40);
    const TRealPoint end = obj->Polygon().front();
    if (c.draggable) {
      EXPECT_EQ(end, (TRealPoint{start.rx + 40, start.ry + 20}));
      // The object moved as a sprite; the layer stops with the drag.
      EXPECT_TRUE(activeWhileMoving);
      EXPECT_FALSE(SpriteList(TCoreContext::Get()).Active());
      EXPECT_EQ(SpriteList(TCoreContext::Get()).Count(), 0);
    } else {
      EXPECT_EQ(end, start);
      EXPECT_FALSE(activeWhileMoving);
    }
    // Selected again with its grips where it now is.
    EXPECT_EQ(handler_->GrabState(), gsOpen);
    EXPECT_EQ(handler_->ActiveObj(), obj);
    ASSERT_TRUE(handler_->GripGrabs()->Visible());
    EXPECT_EQ(handler_->GripGrabs()->GetGrab(0)->Pos(), end);
    Click(700, 500);
  }
}

TEST_F(ExecHandlerTest, ShiftReleaseKeepsTheObjectOnTheMouseUntilTheNextPress) {
  TShiftState shift;
  shift.Include(ssShift);
  // The press selects; a Shift-release without a move picks the object up.
  Press(150, 120);
  Release(150, 120, shift);
  EXPECT_EQ(handler_->GrabState(), gsMoving);
  EXPECT_TRUE(SpriteList(TCoreContext::Get()).Active());
  handler_->MouseMove(shift, 170, 150); // no button held
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{120, 130}));
  // The next press puts it down.
  Press(170, 150);
  EXPECT_EQ(handler_->GrabState(), gsNormal);
  Release(170, 150);
  EXPECT_FALSE(SpriteList(TCoreContext::Get()).Active());
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{120, 130}));
  // Without Shift the same release only selects.
  Click(700, 500);
  Press(150, 140);
  Release(150, 140);
  EXPECT_EQ(handler_->GrabState(), gsOpen);
}

TEST_F(ExecHandlerTest, GripDragResizesTheSelectedObject) {
  // Grips the author did not make visible are neither shown nor hit: a
  // press on the corner presses the object.
  Click(150, 120);
  Press(200, 150);
  EXPECT_EQ(Current(), TExObjEvent::StaticClass());
  Release(200, 150);
  Click(700, 500);
  ShowGrips(rect_);
  Click(150, 120);
  ASSERT_TRUE(handler_->GripGrabs()->Visible());
  // Grip 2 is the lower right corner (200, 150).
  Press(200, 150);
  EXPECT_EQ(Current(), TExGrabEvent::StaticClass());
  TShiftState held;
  held.Include(ssLeft);
  handler_->MouseMove(held, 215, 160);
  handler_->MouseMove(held, 230, 170);
  Release(230, 170);
  const std::vector<TRealPoint> expected{{100, 100}, {200, 100}, {230, 170}, {100, 150}};
  EXPECT_EQ(rect_->Polygon(), expected);
  // The object state comes back on the resized object, its grips on the
  // new corners.
  EXPECT_EQ(Current(), TExObjEvent::StaticClass());
  EXPECT_EQ(handler_->ActiveObj(), rect_);
  EXPECT_EQ(handler_->ObjMode(), omNon);
  ASSERT_TRUE(handler_->GripGrabs()->Visible());
  EXPECT_EQ(handler_->GripGrabs()->GetGrab(2)->Pos(), (TRealPoint{230, 170}));
}

// A Ctrl-press on a turnable figure goes straight to the grip state and
// turns it without opening its grips first; with Alt as well it is an
// ordinary press.
TEST_F(ExecHandlerTest, CtrlPressTurnsATurnableFigure) {
  struct Case {
    const char *name;
    bool alt;
  };
  for (const Case c : {Case{"Ctrl", false}, Case{"Ctrl+Alt", true}}) {
    SCOPED_TRACE(c.name);
    rect_->Place({{100, 100}, {200, 100}, {200, 150}, {100, 150}});
    rect_->Param.ActType = {atShow, atRotate};
    ShowGrips(rect_);
    TShiftState keys;
    keys.Include(ssCtrl);
    if (c.alt) keys.Include(ssAlt);
    Press(195, 145, keys); // near corner 2
    EXPECT_EQ(Current(), c.alt ? TExObjEvent::StaticClass() : TExGrabEvent::StaticClass());
    TShiftState held = keys;
    held.Include(ssLeft);
    handler_->MouseMove(held, 180, 175);
    handler_->MouseMove(held, 160, 195);
    Release(160, 195, keys);
    // Turned about the opposite corner, which stays.
    EXPECT_EQ(rect_->Polygon()[0], (TRealPoint{100, 100}));
    const bool turned = rect_->Polygon()[2] != TRealPoint{200, 150};
    EXPECT_EQ(turned, !c.alt);
    EXPECT_EQ(handler_->ObjMode(), omNon);
    Click(700, 500);
  }
}

TEST_F(ExecHandlerTest, GripOfAnObjectWithoutAtSizeDoesNotResize) {
  rect_->Param.ActType = {atShow, atDrag};
  ShowGrips(rect_);
  Click(150, 120);
  Press(200, 150);
  TShiftState held;
  held.Include(ssLeft);
  handler_->MouseMove(held, 230, 170);
  Release(230, 170);
  EXPECT_EQ(rect_->Polygon()[2], (TRealPoint{200, 150}));
}

// Which click runs an object: an action object runs on the click that
// selects nothing; a selectable one runs when a click lands on it while it
// is selected; an object that is no action never runs.
TEST_F(ExecHandlerTest, ClickWithoutDragRunsAnExecutableObject) {
  struct Case {
    const char *name;
    TActType act;
    int clicksToRun; // 0: never
  };
  const Case cases[] = {
      {"action", {atShow, atAction}, 1},
      {"selectable action", {atShow, atAction, atSelectable}, 1},
      {"plain figure", {atShow, atDrag}, 0},
  };
  double y = 250;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto *target = Place(NewObject<TRunButton>(), 100, y, c.act);
    target->CreateMode(smExec);
    target->Name = QString::fromLatin1(c.name);
    gLog.clear();
    const int x = 150, at = int(y) + 20;
    Click(x, at);
    Click(x, at);
    const QString ran = QStringLiteral("exec ") + target->Name;
    if (c.clicksToRun == 0)
      EXPECT_FALSE(gLog.contains(ran)) << gLog.join(',').toStdString();
    else
      EXPECT_GE(gLog.count(ran), 1) << gLog.join(',').toStdString();
    // A plain action object is never dragged.
    const TRealPoint before = target->Polygon().front();
    Drag(x, at, x + 40, at + 30, 4);
    if (!c.act.Contains(atDrag)) EXPECT_EQ(target->Polygon().front(), before);
    Click(700, 500);
    y += 80;
  }
}

// The delete key: an object nothing links to leaves the page; one that
// another object links to is only hidden; one with a link of its own stays.
TEST_F(ExecHandlerTest, DeleteRemovesOnlyWhatNothingLinksTo) {
  auto *linker = Place(NewObject<TTestRect>(), 100, 300, {atShow, atDrag});
  linker->SetLinkedObj(fixed_);
  const int before = Page().Count();
  Click(350, 120);
  ASSERT_EQ(handler_->ActiveObj(), fixed_);
  handler_->MouseEvent()->RemoveObj();
  ASSERT_EQ(Page().Count(), before);
  EXPECT_FALSE(fixed_->Visible());
  EXPECT_FALSE(fixed_->Param.ActType.Contains(atShow));
  EXPECT_EQ(handler_->ActiveObj(), nullptr);
  EXPECT_FALSE(handler_->GripGrabs()->Visible());
  Click(150, 320);
  ASSERT_EQ(handler_->ActiveObj(), linker);
  handler_->MouseEvent()->RemoveObj();
  EXPECT_EQ(Page().Count(), before);
  EXPECT_TRUE(linker->Visible());
  Click(150, 120);
  ASSERT_EQ(handler_->ActiveObj(), rect_);
  handler_->MouseEvent()->RemoveObj();
  EXPECT_EQ(Page().Count(), before - 1);
  EXPECT_EQ(handler_->ActiveObj(), nullptr);
  EXPECT_FALSE(handler_->GripGrabs()->Visible());
  // The place is empty now.
  Click(150, 120);
  EXPECT_EQ(Current(), TExNormalEvent::StaticClass());
}

TEST_F(ExecHandlerTest, ClearActiveDropsTheSelectionAndTheGrips) {
  Click(150, 120);
  ASSERT_EQ(handler_->ActiveObj(), rect_);
  handler_->ClearActive();
  EXPECT_EQ(handler_->ActiveObj(), nullptr);
  EXPECT_EQ(handler_->Obj(), nullptr);
  EXPECT_EQ(handler_->MouseEvent()->TergetObj(), nullptr);
  EXPECT_FALSE(handler_->GripGrabs()->Visible());
  EXPECT_EQ(handler_->GripGrabs()->OwnObj(), nullptr);
  // The dropped selection is the system's last active object.
  EXPECT_EQ(SysInfo().LastActive(), rect_);
  // Nothing left for the grips: a press on the old grip place is a press
  // on the object again, not a grip press.
  Press(200, 150);
  EXPECT_EQ(Current(), TExObjEvent::StaticClass());
  Release(200, 150);
}

TEST_F(ExecHandlerTest, NullAndNormalEvents) {
  Click(150, 120);
  handler_->CreateNullEvent();
  EXPECT_EQ(Current(), TNullEvent::StaticClass());
  handler_->CreateNormalEvent();
  EXPECT_EQ(Current(), TExNormalEvent::StaticClass());
  // The normal state comes with no selection.
  EXPECT_EQ(handler_->ActiveObj(), nullptr);
  // A mode command without its action checked gives the normal state too.
  TAction coating(QStringLiteral("Coating"));
  handler_->CreateEvent(&coating, omCoating);
  EXPECT_EQ(Current(), TExNormalEvent::StaticClass());
  EXPECT_EQ(handler_->ObjMode(), omCoating);
  EXPECT_EQ(handler_->Action, &coating);
}

TEST_F(ExecHandlerTest, ADropShowsThePageAgainAlongTheWholeWayTheObjectWasCarried) {
  // An object whose re-making repaints itself may have left its picture
  // anywhere it passed.
  TRecordingWindow window;
  TMakeInfo2::Get().Base = &window;
  struct Reset {
    ~Reset() { TMakeInfo2::Get().Base = nullptr; }
  } reset;
  const TRect start = rect_->BoundsRect();
  Drag(150, 120, 350, 120, 4);
  ASSERT_EQ(rect_->BoundsRect().Left, start.Left + 200);
  TRect shown;
  for (const TRect &r : window.rects)
    shown = shown.IsEmpty() ? r : UnionRect(shown, r);
  // Halfway, where no frame of the drag needs to have been shown.
  const TRect halfway{start.Left + 100, start.Top, start.Right + 100, start.Bottom};
  EXPECT_LE(shown.Left, halfway.Left);
  EXPECT_GE(shown.Right, halfway.Right);
  bool covered = false;
  for (const TRect &r : window.rects)
    covered = covered || (r.Left <= halfway.Left && r.Right >= halfway.Right &&
                          r.Top <= halfway.Top && r.Bottom >= halfway.Bottom);
  EXPECT_TRUE(covered) << "no repaint covers the way the object was carried";
}

TEST_F(ExecHandlerTest, ObjectLeftOutsideAPageThatKeepsItsObjectsGoesBack) {
  book_->WorkPage->SetPageMove(true);
  const TRect window = book_->WorkPage->WinRect();
  ASSERT_GT(window.Right, 300);
  Drag(150, 120, 150 - 200, 120, 4);
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{100, 100}));
  EXPECT_EQ(rect_->BoundsRect().Left, 100);
  // Inside the page the drag stays.
  Drag(150, 120, 170, 120, 4);
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{120, 100}));
}

TEST_F(ExecHandlerTest, ShownItServesPresentationHiddenItDoesNot) {
  handler_->show();
  EXPECT_EQ(ExecServices(TCoreContext::Get()).Grips, handler_);
  EXPECT_EQ(ExecServices(TCoreContext::Get()).SpriteLayer, &SpriteList(TCoreContext::Get()));
  Click(150, 120);
  EXPECT_TRUE(ExecServices(TCoreContext::Get()).Grips->Showing());
  EXPECT_EQ(ExecServices(TCoreContext::Get()).Grips->GripObj(), rect_);
  ExecServices(TCoreContext::Get()).Grips->HideGrips();
  EXPECT_FALSE(handler_->GripGrabs()->Visible());
  handler_->hide();
  EXPECT_EQ(ExecServices(TCoreContext::Get()).Grips, nullptr);
  EXPECT_EQ(ExecServices(TCoreContext::Get()).SpriteLayer, nullptr);
  handler_->show();
  EXPECT_EQ(ExecServices(TCoreContext::Get()).Grips, handler_);
  delete handler_;
  handler_ = nullptr;
  EXPECT_EQ(ExecServices(TCoreContext::Get()).Grips, nullptr);
  EXPECT_EQ(ExecServices(TCoreContext::Get()).SpriteLayer, nullptr);
}

// The handler over the real base form, driven by Qt's events.
TEST_F(ExecHandlerTest, EndToEndInTheBaseForm) {
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  QTest::mousePress(handler_, Qt::LeftButton, {}, QPoint(150, 120));
  for (int i = 1; i <= 4; ++i) {
    const QPointF at(150 + 15 * i, 120 + 10 * i);
    QMouseEvent move(QEvent::MouseMove, at, handler_->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(handler_, &move);
  }
  QTest::mouseRelease(handler_, Qt::LeftButton, {}, QPoint(210, 160));
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{160, 140}));
  EXPECT_EQ(handler_->ActiveObj(), rect_);
  QTest::mouseClick(handler_, Qt::LeftButton, {}, QPoint(700, 500));
  EXPECT_EQ(handler_->ActiveObj(), nullptr);
  // The page shows the figure at its new place, and no more at its old.
  ASSERT_TRUE(form_->FormPaint());
  TCanvas *canvas = form_->Canvas();
  canvas->End();
  const auto *image = dynamic_cast<QImage *>(canvas->Device());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(FromQColor(image->pixelColor(200, 160)), kFace);
  EXPECT_NE(FromQColor(image->pixelColor(120, 110)), kFace);
}

// ---- The sprite layer ----

TEST_F(ExecHandlerTest, SpriteLayerIsIdleUntilADragAndStopEmptiesIt) {
  TSpriteList &layer = SpriteList(TCoreContext::Get());
  EXPECT_FALSE(layer.Active());
  EXPECT_EQ(layer.Count(), 0);
  // An idle layer ignores back repaints and frames.
  layer.RePaintBack(rect_);
  layer.MoveSprite(rect_);
  layer.Start(rect_);
  EXPECT_FALSE(layer.Active());
  EXPECT_EQ(layer.BackImage(), nullptr);

  layer.StartDrag(rect_);
  ASSERT_TRUE(layer.Active());
  EXPECT_EQ(layer.Count(), 1);
  EXPECT_EQ(layer.Draging(), rect_);
  EXPECT_TRUE(rect_->Visible());
  ASSERT_NE(layer.BackImage(), nullptr);
  // The back holds the page without the sprite; the compose picture shows
  // the sprite over it.
  EXPECT_NE(layer.BackImage()->Pixel(150, 120), kFace);
  EXPECT_EQ(layer.BackImage()->Pixel(350, 120), kFace);
  EXPECT_EQ(layer.TempImage()->Pixel(150, 120), kFace);
  // A shown object joins the back.
  fixed_->SetVisible(false);
  layer.RePaintBack(fixed_);
  EXPECT_NE(layer.BackImage()->Pixel(350, 120), kFace);

  layer.Stop();
  EXPECT_FALSE(layer.Active());
  EXPECT_EQ(layer.Count(), 0);
  EXPECT_TRUE(layer.FrontList().empty());
  EXPECT_EQ(layer.BackImage(), nullptr);
  EXPECT_EQ(layer.TempImage(), nullptr);
  EXPECT_EQ(layer.Draging(), nullptr);
  layer.Stop(); // twice is harmless
}

TEST_F(ExecHandlerTest, SpriteFrameMovesTheObjectAndRestoresTheBack) {
  TSpriteList &layer = SpriteList(TCoreContext::Get());
  layer.StartDrag(rect_);
  rect_->Move(TRealPoint{0, 200}, nullptr, true);
  // The first frame is still pending: no new one is composed.
  layer.MoveSprite(rect_);
  EXPECT_EQ(layer.TempImage()->Pixel(150, 120), kFace);
  std::vector<TRect> shown;
  layer.OnPaint = [&](TCanvas &, const TRect &aRect) { shown.push_back(aRect); };
  layer.Tick();
  ASSERT_EQ(shown.size(), 1u);
  layer.MoveSprite(rect_);
  EXPECT_NE(layer.TempImage()->Pixel(150, 120), kFace);
  EXPECT_EQ(layer.TempImage()->Pixel(150, 320), kFace);
  // The next tick shows the old and the new place together.
  layer.Tick();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_LE(shown[1].Top, 100);
  EXPECT_GE(shown[1].Bottom, 350);
  layer.RemoveSprite(rect_);
  EXPECT_FALSE(layer.Active());
}

TEST_F(ExecHandlerTest, NewObjRequestPlacesOnlyFiguresStampsAndTeachingTools) {
  const auto choose = [](const QString &aKind, const QString &aFile) {
    SysInfo().SetSelectObj(aKind);
    SysInfo().SetSelectedFile(aFile);
  };
  // A figure: draggable, sizeable, turnable, with a line three wide.
  choose(QStringLiteral("テスト矩形"), QStringLiteral("a.png"));
  TCommonObj *figure = handler_->NewObjRequest();
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->Param.Width, 3);
  for (TActKind kind : {atDrag, atSize, atRotate})
    EXPECT_TRUE(figure->Param.ActType.Contains(kind));
  EXPECT_TRUE(SysInfo().SelectObj().isEmpty());
  EXPECT_TRUE(SysInfo().SelectedFile().isEmpty());
  // A small stamp grows by half, and all its grips show.
  choose(QStringLiteral("テスト印"), QStringLiteral("b.png"));
  TCommonObj *stamp = handler_->NewObjRequest();
  ASSERT_NE(stamp, nullptr);
  EXPECT_NEAR(RealDistance(stamp->Polygon()[0], stamp->Polygon()[2]), 1.5 * std::sqrt(3200.0),
              1e-9);
  for (int i = 0; i < stamp->Param.Grabs; ++i)
    EXPECT_TRUE(stamp->GrabInfo()->GetGrabMode(i).Contains(gmShow)) << i;
  // Any other section is refused, and the choice is still erased.
  choose(QStringLiteral("テスト機能"), QStringLiteral("c.png"));
  try {
    handler_->NewObjRequest();
    ADD_FAILURE() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("テスト機能は置けません。"));
  }
  EXPECT_TRUE(SysInfo().SelectObj().isEmpty());
  // Without a picked file nothing is made.
  choose(QStringLiteral("テスト矩形"), QString());
  EXPECT_EQ(handler_->NewObjRequest(), nullptr);
}

// A grip turns an object held by one push pin about the pin; two pins
// hold it still.
TEST_F(ExecHandlerTest, OnePinTurnsTheObjectAboutItTwoPinsHoldIt) {
  for (int pins : {1, 2}) {
    SCOPED_TRACE(pins);
    rect_->Place({{100, 100}, {200, 100}, {200, 150}, {100, 150}});
    rect_->Param.ActType = {atShow, atRotate};
    ShowGrips(rect_);
    std::vector<TTestPin *> held;
    for (int k = 0; k < pins; ++k) {
      TTestPin *pin = Place(NewObject<TTestPin>(), 110 + 20 * k, 110, {atShow});
      pin->Place({{110.0 + 20 * k, 110}});
      rect_->AddObj(pin);
      held.push_back(pin);
    }
    const TRealPoint centre = held.front()->Polygon()[0];
    const double reach = RealDistance(centre, rect_->Polygon()[2]);
    TShiftState ctrl;
    ctrl.Include(ssCtrl);
    TShiftState drag = ctrl;
    drag.Include(ssLeft);
    Press(199, 149, ctrl);
    handler_->MouseMove(drag, 190, 170);
    handler_->MouseMove(drag, 175, 185);
    Release(175, 185, ctrl);
    const bool turned = rect_->Polygon()[2] != TRealPoint{200, 150};
    EXPECT_EQ(turned, pins == 1);
    if (pins == 1) {
      EXPECT_EQ(rect_->RCenter(), centre);
      EXPECT_NEAR(RealDistance(centre, rect_->Polygon()[2]), reach, 1e-6);
    }
    Click(700, 500);
    for (TTestPin *pin : held) {
      TCommonObj *gone = pin;
      rect_->Pool()->AsListing()->Remove(pin);
      Page().RemoveObj(gone);
    }
  }
}

// Which objects a press may select, by their abilities and their link.
TEST_F(ExecHandlerTest, CanSelectByAbilitiesAndLink) {
  TTestRect *target = Place(NewObject<TTestRect>(), 500, 300, {atShow});
  TTestRect *plain = rect_;
  TTestRect *cutter = Place(NewObject<TExTool>(), 300, 300, {atShow});
  struct Case {
    const char *name;
    TActType act;
    bool linked;
    TTestRect *obj;
    bool selects;
  };
  const Case cases[] = {
      {"user part", {atShow, atAction, awUser}, true, plain, true},
      {"draggable, unlinked", {atShow, atAction, atDrag}, false, plain, true},
      {"draggable, linked to a figure", {atShow, atAction, atDrag}, true, plain, false},
      {"no action", {atShow}, true, plain, true},
      {"plain action", {atShow, atAction}, false, plain, false},
      {"cutter action", {atShow, atAction}, false, cutter, false},
      {"sizeable cutter, linked", {atShow, atAction, atSize}, true, cutter, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.obj->Param.ActType = c.act;
    c.obj->SetLinkedObj(c.linked ? target : nullptr);
    std::unique_ptr<TCustomEvent> state = TExObjEvent::StaticClass()->Create(handler_, c.obj);
    auto *press = dynamic_cast<TExObjEvent *>(state.get());
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->CanSelect(), c.selects);
    c.obj->SetLinkedObj(nullptr);
  }
}

// A push pin pressed over a grip of the selection is pressed as itself.
TEST_F(ExecHandlerTest, APinOverAGripIsNeverAGripPress) {
  rect_->Param.ActType = {atShow, atDrag, atSize};
  ShowGrips(rect_);
  Click(150, 120);
  ASSERT_TRUE(handler_->GripGrabs()->Visible());
  ASSERT_NE(handler_->GripGrabs()->PtInGrab(200, 150), nullptr);
  TTestPin *pin = Place(NewObject<TTestPin>(), 190, 140, {atShow, atDrag});
  pin->Place({{190, 140}, {210, 140}, {210, 160}, {190, 160}});
  Press(200, 150);
  EXPECT_EQ(Current(), TExObjEvent::StaticClass());
  EXPECT_EQ(handler_->MouseEvent()->TergetObj(), pin);
  Release(200, 150);
}

// With the presentation undo running: a drag from the selection is one
// step, a drag of under a pixel none, and a select while an animation
// holds the undo halted leaves the window unsizeable.
TEST_F(ExecHandlerTest, DragsAreUndoStepsAndAHaltKeepsTheWindowUnsizeable) {
  TExUndo undo(book_.get(), 50);
  undo.Open();
  SetExecUndo(TCoreContext::Get(), &undo);
  TSizeableExecCreator creator;
  SysInfo().ExecutCreator = &creator;
  struct Reset {
    ~Reset() {
      SetExecUndo(TCoreContext::Get(), nullptr);
      SysInfo().ExecutCreator = nullptr;
    }
  } reset;
  const TRealPoint start = rect_->Polygon().front();
  Click(150, 120);
  Drag(150, 120, 190, 150, 4);
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{start.rx + 40, start.ry + 30}));
  ASSERT_TRUE(undo.ExecuteUndo());
  EXPECT_EQ(rect_->Polygon().front(), start);
  EXPECT_FALSE(undo.CanUndo());
  // A press and release without a move leaves nothing to undo.
  Click(700, 500);
  Click(150, 120);
  Press(150, 120);
  Release(150, 120);
  EXPECT_FALSE(undo.CanUndo());

  Click(700, 500);
  undo.Halt(true);
  SysInfo().SetFormSizeable(false);
  Click(150, 120);
  EXPECT_EQ(handler_->GrabState(), gsOpen);
  EXPECT_FALSE(SysInfo().FormSizeable());
  undo.Halt(false);
  EXPECT_TRUE(SysInfo().FormSizeable());
}

} // namespace
} // namespace lumora::test
