// The property box offscreen: which panels an object gets on which tab,
// the window and its tabs, applying and undoing as author undo steps, the
// multiple selection's shared panels, the standard panels' reads and
// writes, the re-order after a priority change and the sprite's pages.
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <numbers>
#include <set>

#include "author_windows/StdPanels.h"
#include "figures/Polygons.h"
#include "programs/ActSprite.h"
#include "programs/Animator.h"
#include "shell/input/MultiTrac.h"
#include "tests/author_windows/PropBoxFixture.h"

namespace lumora::test {
namespace {

// ---- the panel choice ----

class PanelChoiceTest : public BoxTest {
protected:
  // "Kind@tab" of every panel the pool makes for aObj, in order.
  QString Choice(TCommonObj *aObj) {
    // Plain QObjects serve as the tab sheets, so the choice runs without a window. They are
    // declared before the pool and so are destroyed after it, which matters because each panel's
    // Page() is a pointer to one of them.
    std::array<QObject, kPropPageCount> pages;
    TPanelSite site;
    for (int i = 0; i < kPropPageCount; ++i)
      site.Pages[size_t(i)] = &pages[size_t(i)];
    // The width the pool asks for is only noted; a choice that asks for none leaves width_ as it
    // was.
    site.SetWidth = [this](int aWidth) { width_ = aWidth; };
    TPanelPool pool(site, aObj);
    // The pool stays without its panels until PropertyPages() runs the choice, so the reading loop
    // must come after it. PageIndex() then turns each panel's page pointer back into its tab
    // number, as in "TGrabsPanel@3".
    pool.PropertyPages();
    QStringList kinds;
    for (int i = 0; i < pool.Count(); ++i)
      kinds << QStringLiteral("%1@%2")
                   .arg(pool.Panel(i)->Kind())
                   .arg(site.PageIndex(pool.Panel(i)->Page()));
    return kinds.join(u' ');
  }
  // An action object with its own kind name and abilities.
  TCommonObj *Act(const char *aKind, TActType aAct) {
    // Put() adds the object to the work page, which then owns it; the pointer is only borrowed. An
    // empty aKind keeps the kind name the class gave itself, so the row is picked by aAct alone.
    auto *act = Put<TBoxAct>();
    if (*aKind) act->Param.ObjName = QString::fromUtf8(aKind);
    act->Param.ActType = aAct;
    return act;
  }
  // The same of a kind whose class chooses its panels.
  template <TKindPanels Panels, bool LinkPanel = true> TCommonObj *PanelsAct(TActType aAct) {
    // The panels and the link panel are constants of the class and need a template argument each,
    // while the abilities are an ordinary field set after the object is made.
    auto *act = Put<TBoxPanelsAct<Panels, LinkPanel>>();
    act->Param.ActType = aAct;
    return act;
  }
  // The last width a pool asked for through SetWidth; 0 when none has asked since it was reset.
  int width_ = 0;
};

// Compares the whole ordered list of panels for each row, so a panel too many, one missing, a
// wrong tab or a changed order all fail. The objects are made one by one inside the loop and stay
// on the page afterwards.
TEST_F(PanelChoiceTest, EachRowOfTheChoiceGivesItsPanelsOnTheirTabs) {
  // The two openings that the expected lists share: what follows them in a row is what that row of
  // the choice adds.
  const QString shown = "TNamePanels@0 TTopLeftPanel@0 TFacePanels@0";
  const QString act = "TActNamePanels@0 TTopLeftPanel@0";
  struct Case {
    const char *row;
    std::function<TCommonObj *()> make;
    QString panels;
  };
  const Case cases[] = {
      {"system page on a later page", [this] { return &Page(); }, "TSysPagePanels@0"},
      {"system object shown", [this] { return Put<TBoxSystemShown>(); }, shown + " TGrabsPanel@1"},
      {"system object not shown", [this] { return Put<TBoxSystemAct>(); },
       act + " TStdLink@1 TActPanels1@1"},
      {"program block", [this] { return Put<TBoxBlock>(); }, shown + " TStdPanels2@1"},
      {"trace", [this] { return Put<TBoxTrace>(); }, shown + " TTracksPanel@1"},
      {"page button shown", [this] { return Put<TBoxPageButton>(); },
       shown + " TActPanels2@1 TGrabsPanel@3"},
      {"shown", [this] { return Put<TTestRect>(); }, shown + " TStdPanels2@1 TGrabsPanel@3"},
      {"shown, names only", [this] { return Put<TBoxTool>(); }, shown},
      {"group", [this] { return PanelsAct<TKindPanels::Group>({}); }, act + " TGroupPanels@1"},
      {"names only", [this] { return PanelsAct<TKindPanels::NamesOnly>({awAction}); }, act},
      {"conductor", [this] { return PanelsAct<TKindPanels::Filter>({}); },
       act + " TStdLink@1 TFilterPanels@1"},
      {"action", [this] { return Act("", {awAction}); }, act + " TStdLink@1 TActPanels1@1"},
      {"action without a link panel",
       [this] { return PanelsAct<TKindPanels::Standard, false>({awAction}); },
       act + " TActPanels1@1"},
      {"sound action without link",
       [this] {
         // Compare the row "action": awAction alone brings TStdLink, and awSound beside it takes
         // that panel away again.
         return Act("", {awAction, awSound});
       },
       act + " TActPanels1@1"},
      {"page jump", [this] { return Act("", {awPage}); }, act + " TPagePanels@1"},
      {"random page", [this] { return Act("", {awRandomPage}); }, act + " TPageRandomPanels@1"},
      {"animation", [this] { return Act("", {awAnimate}); },
       act + " TStdLink@1 TAnimationPanels@2"},
      {"tray", [this] { return Act("", {awTray}); }, act + " TStdLink@1"},
      {"multi-link action", [this] { return Put<TBoxMultiAct>(); }, act},
      {"otherwise", [this] { return Act("", {}); }, act + " TStdLink@1"},
      {"own panels after the rest", [this] { return Put<TBoxOwn>(); },
       shown + " TStdPanels2@1 TGrabsPanel@3 TCustomPanel@4"},
  };
  // The trace names the row, since the compared strings alone would not tell which object was
  // being looked at.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(Choice(c.make()), c.panels);
  }
  // Program blocks widen the box.
  width_ = 0;
  // Only the side effect counts here, so the list is dropped. width_ was set to 0 just before
  // because the rows above include a block too, and its width would otherwise let this check pass
  // unearned.
  Choice(Put<TBoxBlock>());
  EXPECT_EQ(width_, TPropertyBox::kBlockWidth);
}

// Looks at the entries within the page's first panel, where the choice test sees only the panel's
// kind. Page 0 and a later page share the first two titles and differ in the rest.
TEST_F(PanelChoiceTest, ThePageShowsItsCanvasOnPage0AndItsNumberFaceAndLimitLater) {
  // The pool is built anew at each call and takes book_->WorkPage at that moment, so the second
  // call describes page 0 after SetPage(0).
  auto titles = [this] {
    std::array<QObject, kPropPageCount> pages;
    TPanelSite site;
    for (int i = 0; i < kPropPageCount; ++i)
      site.Pages[size_t(i)] = &pages[size_t(i)];
    TPanelPool pool(site, book_->WorkPage);
    pool.PropertyPages();
    QStringList result;
    for (int i = 0; i < pool.Panel(0)->Count(); ++i)
      result << pool.Panel(0)->Entry(i)->Title();
    return result.join(u',');
  };
  EXPECT_EQ(titles(), QStringLiteral("  形,頁 名,ページ,  面,移 動"));
  book_->SetPage(0);
  EXPECT_EQ(titles(), QStringLiteral("  形,頁 名,画 面"));
}

// ---- the window ----

TEST_F(BoxTest, TheWindowShowsTheTargetsTabsAndButtons) {
  // Put() makes a visible figure, whose panels fall on tabs 0, 1 and 3 by the panel choice. The
  // name is given before the box opens so that the title can show it.
  TTestRect *rect = Put<TTestRect>();
  rect->Name = QStringLiteral("四角");
  ASSERT_NE(Open(rect), nullptr);
  TPropertyBox *box = Box();
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(box->windowTitle(), QStringLiteral("プロパティ : 四角"));
  EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  QStringList tabs;
  // The captions of hidden tabs are read as well: tabs 2 and 4 keep their text although they are
  // not shown.
  for (int i = 0; i < kPropPageCount; ++i)
    tabs << box->PageControl1->tabText(i);
  EXPECT_EQ(tabs.join(u','), QStringLiteral("概要,実行,座標,座標,表示"));
  EXPECT_EQ(box->CloseButton->text(), QStringLiteral("閉じる"));
  EXPECT_EQ(box->UndoBotton->text(), QStringLiteral("元に戻す"));
  EXPECT_EQ(box->OkBotton->text(), QStringLiteral("適用"));
  // Tabs 0, 1 and 3 hold panels; 2 and 4 are hidden.
  const bool visible[] = {true, true, false, true, false};
  for (int i = 0; i < kPropPageCount; ++i)
    EXPECT_EQ(box->PageControl1->isTabVisible(i), visible[i]) << i;
  // The designed width, or wider where a panel needs more (the grab grid
  // of tab 3 shows its columns whole).
  EXPECT_GE(box->width(), TPropertyBox::kWidth);
  // The client height: the panels of the active tab, the tab row, the
  // buttons, the status bar and 10.
  auto expected = [&] {
    // Only direct children of the active sheet count, as the controls inside a panel are already
    // part of its height. The fixed part is 17 + 25 + 19 + 10 = 71.
    int sum = 0;
    for (QObject *child : box->PropPages[size_t(box->PageControl1->currentIndex())]->children())
      if (auto *w = qobject_cast<QWidget *>(child)) sum += w->height();
    return sum + 17 + 25 + 19 + 10;
  };
  EXPECT_EQ(box->PageControl1->currentIndex(), 0);
  // Name (23 + 32 + 23 + 32), position 45, face 45, centre 23.
  EXPECT_EQ(box->height(), 23 + 32 + 23 + 32 + 45 + 45 + 23 + 71);
  // The height must follow the tab at once, as no events are processed before it is read.
  // expected() asks for the current index when called, so it measures the new tab.
  box->PageControl1->setCurrentIndex(1);
  EXPECT_EQ(box->height(), expected());
  EXPECT_EQ(box->PageControl1->tabText(1), QStringLiteral("実行"));
}

// The remembered tab lives in the program context and not in the box, so it outlasts the box;
// SetUp puts it back to 0 so that tests do not influence one another.
TEST_F(BoxTest, TheRememberedTabReopensWhenItIsShownElseTab0) {
  TTestRect *rect = Put<TTestRect>();
  auto *act = Put<TBoxAct>();
  ASSERT_NE(Open(rect), nullptr);
  Box()->PageControl1->setCurrentIndex(3);
  Box()->close();
  // The closing callback has dropped server_ by now, so Box() is null until the next Open().
  EXPECT_EQ(closed_, 1);
  EXPECT_EQ(TPropertyBox::LastPropPage(TCoreContext::Get()), 3);
  Open(rect);
  EXPECT_EQ(Box()->PageControl1->currentIndex(), 3);
  Box()->close();
  // An action object has nothing on tab 3.
  Open(act);
  EXPECT_EQ(Box()->PageControl1->currentIndex(), 0);
}

// A block changes two things about the window: its width, and the caption of tab 1, which for an
// ordinary figure reads "実行".
TEST_F(BoxTest, ProgramBlocksGetAWiderBox) {
  ASSERT_NE(Open(Put<TBoxBlock>()), nullptr);
  EXPECT_EQ(Box()->width(), TPropertyBox::kBlockWidth);
  EXPECT_EQ(Box()->PageControl1->tabText(1), QStringLiteral("表示"));
}

// The guide's class says kHasPropBox = false, and that alone refuses the box. No object and no
// selection gives null as well, so callers must test the result of OpenBox.
TEST_F(BoxTest, GuideLinesGetNoBox) {
  EXPECT_EQ(Open(Put<TBoxGuide>()), nullptr);
  EXPECT_EQ(Open(nullptr), nullptr);
}

// ---- applying and undoing ----

TEST_F(BoxTest, ThreeAppliesAndCloseLeaveOneUndoStepToTheStateBeforeTheFirst) {
  // A TBoxFigure has a line among its forms, unlike the plain test rectangle; these tests need it
  // for the fields of SubLineNoLine. Its width starts at 1 and its transparency at 0.
  auto *rect = Put<TBoxFigure>();
  TTestRect *other = Put<TTestRect>(300, 300);
  // An older, unrelated edit stays below.
  ProgramAbUndo()->Add(auEdit, other, false);
  const size_t older = ProgramAbUndo()->Records().size();
  Open(rect);
  // Record 1 of SubLineNoLine is the width and record 1 of SubFace the transparency. The three
  // applies give 3/20, 5/20 and 5/40, so both fields pass through a value in between that the undo
  // must skip.
  Set(SubLineNoLine, 1, int32_t(3));
  Set(SubFace, 1, int32_t(20));
  Apply();
  Set(SubLineNoLine, 1, int32_t(5));
  Apply();
  Set(SubFace, 1, int32_t(40));
  Apply();
  EXPECT_EQ(rect->Param.Width, 5);
  EXPECT_EQ(rect->Param.Transparency, 40);
  Box()->CloseButton->click();
  EXPECT_EQ(closed_, 1);
  // The callback given to OpenBox reset server_, so neither the server nor the box may be used
  // from here on.
  EXPECT_EQ(Server(), nullptr);
  // One step of the box: its paint-order and edit records.
  const std::vector<int> ops = Operators();
  ASSERT_EQ(ops.size(), older + 2);
  EXPECT_EQ(std::count(ops.begin() + long(older), ops.end(), 20), 1);
  // A single undo takes the width from 5 to 1, not back to 3, and removes both records of the box
  // while the older edit stays.
  ProgramAbUndo()->ExecuteUndo();
  EXPECT_EQ(rect->Param.Width, 1);
  EXPECT_EQ(rect->Param.Transparency, 0);
  EXPECT_EQ(ProgramAbUndo()->Records().size(), older);
}

// Unlike the test before it, the undo is pressed while the box is still open, so the fields must
// be read again as well: the width field has to show 1 after 4 and 7 were applied.
TEST_F(BoxTest, UndoOfTheBoxUndoesItsAppliesAndShowsTheOpeningValues) {
  auto *rect = Put<TBoxFigure>();
  TTestRect *other = Put<TTestRect>(300, 300);
  ProgramAbUndo()->Add(auEdit, other, false);
  const size_t older = ProgramAbUndo()->Records().size();
  Open(rect);
  Set(SubLineNoLine, 1, int32_t(4));
  Apply();
  Set(SubLineNoLine, 1, int32_t(7));
  Apply();
  ASSERT_EQ(rect->Param.Width, 7);
  Box()->UndoBotton->click();
  EXPECT_EQ(rect->Param.Width, 1);
  EXPECT_EQ(Shown(SubLineNoLine, 1), TPropVariant(int32_t(1)));
  EXPECT_EQ(ProgramAbUndo()->Records().size(), older);
  // A second press touches nothing.
  Box()->UndoBotton->click();
  EXPECT_EQ(ProgramAbUndo()->Records().size(), older);
}

TEST_F(BoxTest, UndoOfTheBoxNeverUndoesEditsItDidNotRecord) {
  auto *rect = Put<TBoxFigure>();
  TTestRect *other = Put<TTestRect>(300, 300);
  ProgramAbUndo()->Add(auEdit, other, false);
  // Changed after its record was made, so undoing that record would put the old width back. The 9
  // still standing at the end shows it was not undone.
  other->Param.Width = 9;
  const size_t older = ProgramAbUndo()->Records().size();
  Open(rect);
  // With recording off the apply pushes nothing ...
  ProgramAbUndo()->SetWorkPage(nullptr);
  Set(SubLineNoLine, 1, int32_t(4));
  Apply();
  // Recording is on again before the undo is pressed, so the press is held back by the box having
  // recorded nothing and not by a stack that is switched off.
  ProgramAbUndo()->SetWorkPage(&Page());
  ASSERT_EQ(ProgramAbUndo()->Records().size(), older);
  // ... and its undo leaves the other object's edit alone.
  Box()->UndoBotton->click();
  EXPECT_EQ(other->Param.Width, 9);
  EXPECT_EQ(ProgramAbUndo()->Records().size(), older);
}

// The same pending edit is closed in two ways. The window's own close drops it and the width stays
// 1; the close button applies it first and the width becomes 6. Both run the closing callback
// once.
TEST_F(BoxTest, CloseAppliesButTheWindowsOwnCloseDoesNot) {
  auto *rect = Put<TBoxFigure>();
  Open(rect);
  Set(SubLineNoLine, 1, int32_t(6));
  Box()->close();
  EXPECT_EQ(closed_, 1);
  EXPECT_EQ(rect->Param.Width, 1);
  Open(rect);
  Set(SubLineNoLine, 1, int32_t(6));
  Box()->CloseButton->click();
  EXPECT_EQ(closed_, 2);
  EXPECT_EQ(rect->Param.Width, 6);
}

TEST_F(BoxTest, APositionChangeMovesTheObjectUnlessItsPointCountChanged) {
  // The figure is 100 by 50 with its corner at (100, 100). Going to (150, 80) shifts it by (50,
  // -20), so vertex 2 moves from (200, 150) to (250, 130).
  auto *rect = Put<TBoxFigure>(100, 100);
  Open(rect);
  Set(SubPosition, 1, int32_t(150));
  Set(SubPosition, 2, int32_t(80));
  Apply();
  EXPECT_EQ(rect->BoundsRect().Left, 150);
  EXPECT_EQ(rect->BoundsRect().Top, 80);
  EXPECT_EQ(rect->Polygon()[2], (TRealPoint{250, 130}));
  Box()->close();

  // An own panel that changes the number of points drops the move.
  auto *own = Put<TBoxOwn>(100, 100);
  Open(own);
  Set(SubPosition, 1, int32_t(300));
  SetTitled(QStringLiteral("独自"), 0, int32_t(8));
  TEntry *entry = PoolTitled(QStringLiteral("独自"))->Entry();
  // A copy of the callback, taken before it is replaced. The wrapper calls this copy; calling
  // entry->Release from inside would call the wrapper itself without end.
  const TEventProc release = entry->Release;
  entry->Release = [release](TValuePool *p, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    // The original runs first, so the panel's own number is still written; then the changed Grabs
    // makes the apply see a different point count.
    release(p, aObj, v);
    aObj->Param.Grabs = 3;
  };
  Apply();
  // Both fields were filled in, but only the 8 arrives: the left edge stays at 100 although 300
  // was entered.
  EXPECT_EQ(own->Param.Value2(), 8);
  EXPECT_EQ(own->BoundsRect().Left, 100);
}

TEST_F(BoxTest, APriorityChangePutsTheObjectBeforeTheFirstOfGreaterPriority) {
  // Priorities 1, 2, (the object), 4, 6.
  std::vector<TTestRect *> rects;
  for (int i = 0; i < 5; ++i)
    rects.push_back(Put<TTestRect>());
  // The test compares absolute positions in the pool, which holds only if nothing lies before the
  // first rectangle.
  ASSERT_EQ(Page().Pool()->IndexOf(rects[0]), 0);
  struct Case {
    int priority;
    int index;
  };
  // Against the other priorities 1, 2, 4 and 6: 5 goes before the 6, to index 3; 0 goes before the
  // 1, to index 0; 9 finds nothing greater and ends last, at 4; 3 keeps its place at 2.
  for (const Case &c : {Case{5, 3}, Case{0, 0}, Case{9, 4}, Case{3, 2}}) {
    SCOPED_TRACE(c.priority);
    const int priorities[] = {1, 2, 3, 4, 6};
    for (int i = 0; i < 5; ++i) {
      // Each case starts from the same order, whatever the one before it moved. Going upwards
      // works because the slots below i are already filled with the right rectangles.
      Page().Pool()->Move(Page().Pool()->IndexOf(rects[size_t(i)]), i);
      rects[size_t(i)]->Param.Priority = priorities[i];
    }
    TTestRect *target = rects[2];
    Open(target);
    Set(SubPriority, 0, int32_t(c.priority));
    Apply();
    EXPECT_EQ(target->Param.Priority, c.priority);
    EXPECT_EQ(Page().Pool()->IndexOf(target), c.index);
    Box()->close();
  }
}

// ---- multiple selection ----

class MultiBoxTest : public BoxTest {
protected:
  // A selection of aObjects as the handler would pass it.
  class TSelection : public TMultiTrac {
  public:
    // The objects are borrowed from the page. The selection's drawing and dragging methods do
    // nothing here; the box gets its objects through Count() and GetObjs().
    std::vector<TCommonObj *> objs;
    void AddObj(TCommonObj *, TMouseEventHandler *) override {}
    void DragDraw(int, int) override {}
    void CloseDrag() override {}
    void Move(TRealPoint) override {}
    int Count() const override { return int(objs.size()); }
    TCommonObj *GetObjs(int n) const override { return objs[size_t(n)]; }
  };
  TPropBoxServer *OpenAll(std::vector<TCommonObj *> aObjs) {
    // The selection is a member because the box is given its address and must not outlive it;
    // TearDown drops server_ while the member still exists.
    selection_.objs = std::move(aObjs);
    server_ = TPropBoxServer::OpenBox(TCoreContext::Get(), nullptr, &selection_, [this] {
      ++closed_;
      server_.reset();
    });
    return Server();
  }
  QString Kinds() const {
    QStringList kinds;
    // A panel may stay in the list with no entries left, so empty ones are skipped and the result
    // names only the panels that show something.
    for (int i = 0; i < Server()->PropList()->Count(); ++i)
      if (Server()->PropList()->Panel(i)->Count() > 0)
        kinds << Server()->PropList()->Panel(i)->Kind();
    return kinds.join(u' ');
  }
  TSelection selection_;
};

TEST_F(MultiBoxTest, OnlyThePanelsEveryObjectHasWithTheValuesTheyShare) {
  auto *a = Put<TBoxFigure>(100, 100);
  auto *b = Put<TBoxFigure>(100, 300);
  TTestRect *c = Put<TTestRect>(300, 300);
  auto *block = Put<TBoxBlock>(300, 100);
  b->Param.Transparency = 30;
  // The two figures share the left edge 100 and differ in top, 100 and 300, and in transparency, 0
  // and 30. One shared value and two differing ones are thus read from the same box.
  ASSERT_NE(OpenAll({a, b}), nullptr);
  EXPECT_EQ(Box()->windowTitle(), QStringLiteral("プロパティ : 複数選択"));
  // The grab grid is left out.
  EXPECT_EQ(Kinds(), QStringLiteral("TNamePanels TTopLeftPanel TFacePanels TStdPanels2"));
  EXPECT_FALSE(Box()->PageControl1->isTabVisible(3));
  // Same left, different top and transparency: empty fields.
  EXPECT_EQ(Edit(PoolOf(SubPosition), 1)->Value(), TPropVariant(int32_t(100)));
  EXPECT_TRUE(PoolOf(SubPosition)->Entry()->GetValue(2).IsEmpty());
  EXPECT_TRUE(PoolOf(SubFace)->Entry()->GetValue(1).IsEmpty());
  // A field changed applies to each; the empty one leaves each its own.
  const size_t before = ProgramAbUndo()->Records().size();
  Set(SubLineNoLine, 0, int32_t(0x0000FF));
  Set(SubPosition, 1, int32_t(120));
  Apply();
  EXPECT_EQ(a->Param.LineColor, 0x0000FF);
  EXPECT_EQ(b->Param.LineColor, 0x0000FF);
  EXPECT_EQ(a->Param.Transparency, 0);
  EXPECT_EQ(b->Param.Transparency, 30);
  EXPECT_EQ(a->BoundsRect().Left, 120);
  EXPECT_EQ(a->BoundsRect().Top, 100);
  EXPECT_EQ(b->BoundsRect().Left, 120);
  EXPECT_EQ(b->BoundsRect().Top, 300);
  // Each apply is one undo number, kept after the box closed.
  Apply();
  Box()->close();
  std::set<int> numbers;
  for (size_t i = before; i < ProgramAbUndo()->Records().size(); ++i)
    numbers.insert(ProgramAbUndo()->Records()[i]->UndoNo());
  EXPECT_EQ(numbers.size(), 2u);
  // A block in the selection shares only the name, position and face.
  OpenAll({c, block});
  EXPECT_EQ(Kinds(), QStringLiteral("TNamePanels TTopLeftPanel TFacePanels"));
}

TEST_F(MultiBoxTest, GuideLinesAreLeftOutAndAloneOpenNothing) {
  TTestRect *a = Put<TTestRect>();
  auto *guide = Put<TBoxGuide>(0, 300);
  // A selection made up only of guide lines has no objects left after they are taken out, and
  // gives null like a single guide line does.
  EXPECT_EQ(OpenAll({guide}), nullptr);
  ASSERT_NE(OpenAll({a, guide}), nullptr);
  EXPECT_EQ(Server()->Objects(), std::vector<TCommonObj *>{a});
  // The name panel's fields and the action panels of actions are gone.
  auto *act1 = Put<TBoxAct>();
  auto *act2 = Put<TBoxAct>();
  // Alone, an awAction object gets the name, position, link and action panels; of these only the
  // position and the action panel are left for two of them.
  act1->Param.ActType.Include(awAction);
  act2->Param.ActType.Include(awAction);
  OpenAll({act1, act2});
  EXPECT_EQ(Kinds(), QStringLiteral("TTopLeftPanel TActPanels1"));
}

TEST_F(MultiBoxTest, UndoOfTheBoxUndoesEachApplyOfTheSelection) {
  auto *a = Put<TBoxFigure>();
  auto *b = Put<TBoxFigure>(100, 300);
  OpenAll({a, b});
  Set(SubLineNoLine, 1, int32_t(3));
  Apply();
  Set(SubLineNoLine, 1, int32_t(6));
  Apply();
  ASSERT_EQ(b->Param.Width, 6);
  // One press takes back both applies for both objects. The stack ends empty because putting the
  // figures on the page recorded nothing.
  Box()->UndoBotton->click();
  EXPECT_EQ(a->Param.Width, 1);
  EXPECT_EQ(b->Param.Width, 1);
  EXPECT_TRUE(ProgramAbUndo()->Records().empty());
}

// ---- the standard panels ----

TEST_F(BoxTest, NoLineAndNoFillExcludeEachOtherExceptOnATextObject) {
  // Each box couples its two boxes as its own object asks, whatever box
  // was shown before it.
  struct Case {
    const char *name;
    std::function<TCommonObj *()> put;
    bool excludes;
  };
  // The order matters: the text object comes once before and once after the figure, so a coupling
  // left over from the figure's box would show in the third case.
  const Case cases[] = {
      {"text", [this] { return Put<TBoxText>(); }, false},
      {"figure", [this] { return Put<TBoxLined>(); }, true},
      {"text after a figure", [this] { return Put<TBoxText>(); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The former box is gone before the next one is built, so each case has only its own fields.
    server_.reset();
    ASSERT_NE(Open(c.put()), nullptr);
    // No fill is ticked first and no line second. On a figure the second tick clears the first, so
    // no fill reads false; on a text object both stay. Nothing is applied, as the fields alone
    // settle this.
    Set(SubFace, 2, true);
    Set(SubLineNoLine, 2, true);
    EXPECT_EQ(Shown(SubFace, 2).AsBool(), !c.excludes);
    EXPECT_TRUE(Shown(SubLineNoLine, 2).AsBool());
  }
}

TEST_F(BoxTest, TheFilterPanelKeepsOnlyItsBits) {
  auto *conductor = Put<TBoxPanelsAct<TKindPanels::Filter>>();
  // Both values start with bits the panel does not offer, so the test can tell whether an apply
  // clears them: ObjValue starts with every bit set, and Value2 goes from 0xF0 to 3.
  conductor->Param.SetObjValue(int32_t(0xFFFFFFFF));
  conductor->Param.SetValue2(int32_t(0xF0));
  Open(conductor);
  EXPECT_EQ(Shown(SubFilter, 0), TPropVariant(true));
  // 形 and グラブ on, 実行属性 touched; everything ticked but 線.
  for (int i = 0; i < 7; ++i)
    Set(SubFilter, i, true);
  Set(SubTerminal, 0, true);
  Apply();
  EXPECT_EQ(conductor->Param.ObjValue(), 0x2008A);
  EXPECT_EQ(conductor->Param.Value2(), 3);
  EXPECT_FALSE(conductor->Param.ActType.Contains(TActKind(0)));
  EXPECT_TRUE(conductor->Param.ActType.Contains(awUnCollide));
  // Clearing boxes 0 and 6 takes away 0x82 together: 0x2008A becomes 0x20008, and the bits of the
  // boxes still ticked stay.
  Set(SubFilter, 0, false);
  Set(SubFilter, 6, false);
  Apply();
  EXPECT_EQ(conductor->Param.ObjValue(), 0x20008);
}

TEST_F(BoxTest, ActionPanelsWriteDegreesAndPercentIntoTheRecord) {
  auto *act = Put<TBoxAct>();
  // awAction must be set before the box opens, as it brings in the action panels; without them
  // PoolOf() finds no pool and Set() fails.
  act->Param.ActType = {awAction};
  Open(act);
  Set(SubRotate, 0, true);
  Set(SubRotate, 1, int32_t(90));
  Set(SubScale, 0, true);
  Set(SubScale, 1, int32_t(150));
  Set(SubShow, 1, true);
  Set(SubMoveTo, 0, true);
  Set(SubMoveTo, 2, int32_t(40));
  Apply();
  // The fields take whole degrees and percent, the record holds radians and a factor: 90 becomes
  // pi / 2 and 150 becomes 1.5. Each ticked box adds its own flag to ExeType beside the number.
  EXPECT_DOUBLE_EQ(act->ActParam.Angle, std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(act->ActParam.Scaling, 1.5);
  EXPECT_TRUE(act->ActParam.ExeType.Contains(exRotate));
  EXPECT_TRUE(act->ActParam.ExeType.Contains(exScaling));
  EXPECT_TRUE(act->ActParam.ExeType.Contains(exHide));
  EXPECT_TRUE(act->ActParam.ExeType.Contains(exMove));
  EXPECT_EQ(act->ActParam.MovePos.rx, 40);
}

TEST_F(BoxTest, TheTracePanelWrites11Or9) {
  // The tick box has two stored values, 11 when ticked and 9 when not. Going there and back shows
  // that both directions write the whole number.
  auto *trace = Put<TBoxTrace>();
  trace->Param.SetValue2(11);
  Open(trace);
  EXPECT_EQ(Shown(SubDrawOnTop, 0), TPropVariant(true));
  Set(SubDrawOnTop, 0, false);
  Apply();
  EXPECT_EQ(trace->Param.Value2(), 9);
  Set(SubDrawOnTop, 0, true);
  Apply();
  EXPECT_EQ(trace->Param.Value2(), 11);
}

TEST_F(BoxTest, ThePagePanelShowsItsLimitRenamesAndMovesTheLimit) {
  for (TColor color : {TColor(0), clNone, TColor(5)}) {
    SCOPED_TRACE(color);
    // A page keeps its move limit in LineColor: exactly 0 means ticked, while clNone and an
    // ordinary colour such as 5 both mean not ticked.
    Page().Param.LineColor = color;
    Open(&Page());
    EXPECT_EQ(Shown(SubPageMove, 0), TPropVariant(color == 0));
    EXPECT_EQ(book_->WorkPage->PageMove(), color == 0);
    Box()->close();
  }
  Open(&Page());
  Set(SubPageName, 0, QStringLiteral("導入"));
  // The loop left the colour at 5, so the box opens unticked and the tick has to bring LineColor
  // back to 0.
  Set(SubPageMove, 0, true);
  Apply();
  EXPECT_EQ(Page().Name, QStringLiteral("導入"));
  EXPECT_EQ(Page().Param.LineColor, 0);
  EXPECT_TRUE(book_->WorkPage->PageMove());
}

TEST_F(BoxTest, PageJumpsCheckTheirPageAndLeaveTheActionWhenItIsMissing) {
  // Pages 0 ... 3.
  for (int i = 0; i < 2; ++i) {
    // The number is taken from the count before the page is added, so the two new pages become 2
    // and 3.
    std::unique_ptr<TAuthorPage> page = TAuthorPage::Numbered(book_->Pool()->Count());
    page->Name = page->CreateName(true);
    book_->AddObj(std::move(page));
  }
  ASSERT_EQ(book_->Pool()->Count(), 4);
  book_->Pages(2)->Name = QStringLiteral("二");
  auto *jump = Put<TBoxAct>();
  jump->Param.ActType = {awPage};
  jump->ActParam.Value = 1;
  // A name out of date on purpose: opening the box must replace it from the page number, before
  // anything is applied.
  jump->ActParam.Text = QStringLiteral("古い名");
  Open(jump);
  // A fixed jump takes its page's present name at once.
  EXPECT_EQ(jump->ActParam.Text, book_->GetPageName(1));
  // With pages 0 to 3, page 5 does not exist. The apply reports it, leaves number and name in the
  // action alone and puts 1 back into the field.
  Set(SubPageJump, 0, int32_t(5));
  Apply();
  EXPECT_EQ(messages_->shown, QStringList{QStringLiteral("無いページが指定されました。")});
  EXPECT_EQ(jump->ActParam.Value, 1);
  EXPECT_EQ(jump->ActParam.Text, book_->GetPageName(1));
  EXPECT_EQ(Shown(SubPageJump, 0), TPropVariant(int32_t(1)));
  Set(SubPageJump, 0, int32_t(2));
  Apply();
  EXPECT_EQ(jump->ActParam.Value, 2);
  EXPECT_EQ(jump->ActParam.Text, QStringLiteral("二"));
  Box()->close();

  auto *random = Put<TBoxAct>();
  random->Param.ActType = {awRandomPage};
  random->ActParam.Value = 1;
  random->ActParam.Text = QStringLiteral("終わり");
  Open(random);
  // The text "終わり" stands for an open end and is shown as the last page, 3 with four pages.
  EXPECT_EQ(Shown(SubRange, 1), TPropVariant(int32_t(3)));
  // A range from 3 to 3 is refused with the second message of this test and nothing is written.
  // From 2 to 3 is taken, and the end is then stored as the number "3" in place of the word.
  Set(SubRange, 0, int32_t(3));
  Apply();
  EXPECT_EQ(messages_->shown.size(), 2);
  EXPECT_EQ(random->ActParam.Value, 1);
  EXPECT_EQ(random->ActParam.Text, QStringLiteral("終わり"));
  Set(SubRange, 0, int32_t(2));
  Apply();
  EXPECT_EQ(random->ActParam.Value, 2);
  EXPECT_EQ(random->ActParam.Text, QStringLiteral("3"));
}

// ---- the sprite ----

TEST_F(BoxTest, TheSpritesPagesShowAndWriteTraceCollisionAndWorkSpace) {
  auto *sprite = Put<TActSprite>();
  sprite->ActParam.Value = 2;
  sprite->SetReboundRatio(0.5);
  Open(sprite);
  TPropertyBox *box = Box();
  EXPECT_EQ(box->PageControl1->tabText(1), QStringLiteral("可動域"));
  EXPECT_EQ(box->PageControl1->tabText(2), QStringLiteral("トレース"));
  EXPECT_EQ(box->PageControl1->tabText(3), QStringLiteral("衝突"));
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(box->PageControl1->isTabVisible(i)) << i;
  QStringList texts;
  for (QLabel *label : box->PropPages[3]->findChildren<QLabel *>())
    texts << label->text();
  for (const char *text : {"反発弾性率R", "R < 0 : 通過", "R = 0 : 停止", "R > 0 : 戻って停止"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
  // The point shows as stored; applying it unchanged keeps it.
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("ポイント")), 2)->Value(), TPropVariant(int32_t(2)));
  SetTitled(QStringLiteral("線"), 0, true);
  SetTitled(QStringLiteral("線"), 2, int32_t(3));
  SetTitled(QStringLiteral("動作"), 0, -1.5);
  // Record 4 is the right edge of the work space; the other three edges were not touched, so 720
  // is the bottom the sprite had already.
  SetTitled(QStringLiteral("可動域"), 4, int32_t(640));
  Apply();
  EXPECT_EQ(sprite->ActParam.Value, 2);
  EXPECT_TRUE(sprite->ActParam.ExeType.Contains(exTrace));
  EXPECT_EQ(sprite->Param.Width, 3);
  EXPECT_DOUBLE_EQ(sprite->ReboundRatio(), -1.5);
  EXPECT_EQ(sprite->WorkSpace(), (TRect{0, 0, 640, 720}));
  // "中心" stores -1; "グラブ" the number as entered.
  SetTitled(QStringLiteral("ポイント"), 0, true);
  Apply();
  EXPECT_EQ(sprite->ActParam.Value, -1);
  SetTitled(QStringLiteral("ポイント"), 1, true);
  SetTitled(QStringLiteral("ポイント"), 2, int32_t(4));
  Apply();
  EXPECT_EQ(sprite->ActParam.Value, 4);
}

// ---- the key-frame animation ----

TEST_F(BoxTest, TheAnimationsKeyTimesAndRotationPanelShowAndWrite) {
  auto *target = Put<TTestRect>(100, 100);
  auto *anim = Put<TAnimator>();
  anim->SetAnchor({400, 300});
  anim->Maker()->SetCenter();
  // The animator is linked to its target before the key points are added, and the box opens only
  // after all of this, so that its grid shows the finished path.
  ASSERT_TRUE(anim->GetLink()->DoLink(target));
  anim->AddVirtObj({300, 300});
  anim->AddVirtObj({400, 400});
  anim->SetTime(1, 1500);
  anim->ActParam.MovePos = {5, 6};
  Open(anim);
  auto *times = dynamic_cast<TAnimaTime *>(Edit(PoolOf(SubAnimeTimes), 0));
  ASSERT_NE(times, nullptr);
  EXPECT_EQ(times->Times()->Values(1), 1000);
  // SetTime() counts the key points from 0 and the grid's values from 1: the time set for index 1
  // is found at 2, and at 1 stands the 1000 that the first point has without being set.
  EXPECT_EQ(times->Times()->Values(2), 1500);
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("回 転")), 1)->Value(), TPropVariant(int32_t(0)));
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("回 転")), 3)->Value().AsReal(), 5.0);
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("回 転")), 4)->Value().AsReal(), 6.0);
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("回 転")), 0)->Value(), TPropVariant(false));
  SetTitled(QStringLiteral("回 転"), 0, true);
  SetTitled(QStringLiteral("回 転"), 1, int32_t(90));
  SetTitled(QStringLiteral("回 転"), 3, int32_t(-20));
  SetTitled(QStringLiteral("回 転"), 4, int32_t(30));
  Apply();
  EXPECT_EQ(messages_->shown, QStringList());
  EXPECT_TRUE(anim->ActParam.ExeType.Contains(exRotate));
  // The constant has only eight decimals, so the comparison needs a tolerance where the tests with
  // the exact pi do not.
  EXPECT_NEAR(anim->ActParam.Angle, 3.14159265 / 2, 1e-6);
  EXPECT_EQ(anim->ActParam.MovePos, (TRealPoint{-20, 30}));
}

TEST_F(MultiBoxTest, SpritesShareTheirOwnPanelsAndEachAppliesItsOwn) {
  auto *s1 = Put<TActSprite>();
  auto *s2 = Put<TActSprite>();
  s1->SetReboundRatio(1);
  s2->SetReboundRatio(2);
  s1->SetWorkSpace({0, 0, 500, 400});
  s2->SetWorkSpace({0, 0, 600, 400});
  OpenAll({s1, s2});
  EXPECT_EQ(Kinds(), QStringLiteral("TTopLeftPanel TCustomMultiPanel TCustomMultiPanel "
                                    "TCustomMultiPanel TCustomMultiPanel"));
  // The rebound ratios 1 and 2 differ, so the shared field opens empty; left that way, the apply
  // keeps each sprite's own ratio.
  EXPECT_TRUE(PoolTitled(QStringLiteral("動作"))->Entry()->GetValue(0).IsEmpty());
  // Record 5 is the bottom edge. Both sprites get 300 there, while the right edges, 500 and 600,
  // differ and stay as they were.
  SetTitled(QStringLiteral("可動域"), 5, int32_t(300));
  Apply();
  EXPECT_EQ(s1->WorkSpace(), (TRect{0, 0, 500, 300}));
  EXPECT_EQ(s2->WorkSpace(), (TRect{0, 0, 600, 300}));
  EXPECT_DOUBLE_EQ(s1->ReboundRatio(), 1);
  EXPECT_DOUBLE_EQ(s2->ReboundRatio(), 2);
}

// ---- the regular n-gon ----

TEST_F(BoxTest, TheNGonPageSetsItsCornerCountFromThreeToFifty) {
  auto *ngon = Put<TkOctagonfs>();
  ngon->SetPolygon(RegularPolygon({150, 120}, 60, 7, 200));
  ngon->Maker()->Refresh();
  const std::vector<TRealPoint> before = ngon->Polygon();
  Open(ngon);
  TPropertyBox *box = Box();
  EXPECT_EQ(box->PageControl1->tabText(2), QStringLiteral("正n角形"));
  EXPECT_TRUE(box->PageControl1->isTabVisible(2));
  EXPECT_EQ(Edit(PoolTitled(QStringLiteral("正n角形")), 0)->Value(), TPropVariant(int32_t(7)));

  // Outside 3..50: the message, and the n-gon as it was.
  for (int32_t refused : {2, 51}) {
    SetTitled(QStringLiteral("正n角形"), 0, refused);
    Apply();
    ASSERT_EQ(messages_->shown.size(), 1) << refused;
    // Taking the message out empties the list, so the next refused number is again checked against
    // exactly one message, and the accepted 12 against none.
    EXPECT_EQ(messages_->shown.takeFirst(), QStringLiteral("3～50 を入力して下さい。"));
    EXPECT_EQ(ngon->Polygon(), before);
    EXPECT_EQ(ngon->F角数, 7);
    EXPECT_EQ(ngon->Param.Grabs, 7);
    EXPECT_EQ(ngon->Param.Text, QStringLiteral("7"));
  }

  // 12: a regular 12-gon about the same centre, of the same circumradius,
  // vertex 0 in the same direction.
  SetTitled(QStringLiteral("正n角形"), 0, int32_t(12));
  Apply();
  EXPECT_TRUE(messages_->shown.isEmpty());
  EXPECT_EQ(ngon->F角数, 12);
  EXPECT_EQ(ngon->Param.Grabs, 12);
  EXPECT_EQ(ngon->Param.Text, QStringLiteral("12"));
  EXPECT_EQ(ngon->GrabInfo()->Count(), 12);
  // Built with the same centre, radius and last argument as the 7-gon, so only the corner count
  // differs. The points are compared with a tolerance because they come from floating-point
  // arithmetic.
  const std::vector<TRealPoint> want = RegularPolygon({150, 120}, 60, 12, 200);
  ASSERT_EQ(ngon->Polygon().size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_NEAR(ngon->Polygon()[i].rx, want[i].rx, 1e-6) << i;
    EXPECT_NEAR(ngon->Polygon()[i].ry, want[i].ry, 1e-6) << i;
  }
}

} // namespace
} // namespace lumora::test
