// The command module: its action table, radio groups, the menu twins of
// the actions, the filter every menu action passes, the mediator it talks
// to, the main menu and the sets of the page context menu.
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/FontDialog.h"
#include "shell/controls/PicButton.h"
#include "shell/input/MultiTrac.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/modes/CommandActions.h"
#include "shell/props/PropServer.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/shell/commands/CommandFixture.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class UserActionTest : public CommandFixture {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CommandFixture::SetUp());
    ua_ = std::make_unique<TUserAction>(TCoreContext::Get());
  }
  void TearDown() override {
    ua_.reset();
    SysInfo().BtnMediator = nullptr;
    CommandFixture::TearDown();
  }

  TAction *A(const char *aName) const { return ua_->Action(QString::fromUtf8(aName)); }
  // Counts the runs of the named actions' effects.
  void Count(std::initializer_list<const char *> aNames) {
    for (const char *name : aNames)
      ua_->SetHandler(QString::fromUtf8(name),
                      [this, key = QString::fromUtf8(name)](TAction *) { ++runs_[key]; });
  }
  int Runs(const char *aName) const { return runs_.value(QString::fromUtf8(aName)); }
  // The shown top-level items of the context menu, by caption.
  QStringList ShownPopupItems() const {
    QStringList shown;
    for (QAction *item : ua_->PopupMenu()->actions())
      if (!item->isSeparator() && item->isVisible()) shown << item->text();
    return shown;
  }

  std::unique_ptr<TUserAction> ua_;
  QHash<QString, int> runs_;
};

TEST_F(UserActionTest, TableGivesCategoryCaptionShortcutCheckAndGroup) {
  struct Case {
    const char *name;
    const char *category;
    const char *caption;
    QKeySequence keys;
    bool autoCheck;
    bool checked;
    int group;
    bool visible;
  };
  const QKeySequence none;
  const Case cases[] = {
      {"FileSave", "ファイル(&F)", "保存 &", QKeySequence(Qt::CTRL | Qt::Key_S), false, false, 0,
       true},
      {"Authoring", "ファイル(&F)", "編集", QKeySequence(Qt::ALT | Qt::Key_Return), true, true, 0,
       true},
      {"Execute", "ファイル(&F)", "実行", QKeySequence(Qt::CTRL | Qt::Key_Return), false, false, 0,
       true},
      {"PrintDlg2", "ファイル(&F)", "印刷", QKeySequence(Qt::CTRL | Qt::Key_P), false, false, 0,
       false},
      {"PrintDlg1", "ファイル(&F)", "印刷設定...  &",
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), false, false, 0, true},
      {"VersionInfo", "その他(&H)", "バージョン情報 &", none, true, false, 0, true},
      {"ObjDelete", "編集(&E)", "削除 &", QKeySequence(Qt::Key_Delete), false, false, 0, true},
      {"PrePage", "ページ(&P)", "前ページ", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), false,
       false, 0, true},
      {"PageSave", "", "ページ保存", none, false, false, 0, true},
      {"ObjLink", "操作モード(&M)", "リンクする", QKeySequence(Qt::CTRL | Qt::Key_L), true, false,
       5, true},
      {"Revesing", "操作モード(&M)", "左右反転", none, false, false, 5, true},
      {"ColorPick", "ウィンドウ &", "カラーピッカー", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C),
       true, false, 9, true},
      {"LineWidth3", "線の太さ", "中", none, true, false, 12, true},
      {"Stamp1", "スタンプ(&S)", "すべて", none, true, true, 3, true},
      {"Stamp16", "スタンプ(&S)", "最近使ったスタンプ", none, true, false, 3, true},
      {"Stamp17", "スタンプ(&S)", "ユーザー", none, false, false, 0, true},
      {"ShortCutAction", "", "ArrowKey", none, false, false, 0, false},
      {"SftUpArrow", "ショートカット", "SftUpArrow", QKeySequence(Qt::SHIFT | Qt::Key_Up), false,
       false, 0, true},
      {"TabKey", "ショートカット", "TabKey", QKeySequence(Qt::Key_Tab), false, false, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TAction *action = A(c.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Category(), QString::fromUtf8(c.category));
    EXPECT_EQ(action->Caption(), QString::fromUtf8(c.caption));
    EXPECT_EQ(action->ShortCut(), c.keys);
    EXPECT_EQ(action->AutoCheck(), c.autoCheck);
    EXPECT_EQ(action->Checked(), c.checked);
    EXPECT_EQ(action->GroupIndex(), c.group);
    EXPECT_EQ(action->Visible(), c.visible);
    // Registered under its name for the mode windows.
    EXPECT_EQ(CommandAction(TCoreContext::Get(), action->Name()), action);
  }
  EXPECT_FALSE(A("Action1")->Enabled());
  EXPECT_EQ(ua_->Action(QStringLiteral("NoSuchAction")), nullptr);
  // The actions go with the module.
  ua_.reset();
  EXPECT_EQ(CommandAction(TCoreContext::Get(), QStringLiteral("FileSave")), nullptr);
}

TEST_F(UserActionTest, TakesOverNamesAndGivesThemBackToNoOne) {
  ua_.reset();
  auto least = NewCommandAction(TCoreContext::Get(), QStringLiteral("PrePage"), [] {});
  ua_ = std::make_unique<TUserAction>(TCoreContext::Get());
  EXPECT_EQ(CommandAction(TCoreContext::Get(), QStringLiteral("PrePage")), A("PrePage"));
  // Registered again later by someone else, then taken back.
  RegisterCommandAction(TCoreContext::Get(), least.get());
  ua_->RegisterActions();
  EXPECT_EQ(CommandAction(TCoreContext::Get(), QStringLiteral("PrePage")), A("PrePage"));
  // The other owner's unregistering leaves the module's action in place.
  UnregisterCommandAction(TCoreContext::Get(), least.get());
  EXPECT_EQ(CommandAction(TCoreContext::Get(), QStringLiteral("PrePage")), A("PrePage"));
}

TEST_F(UserActionTest, RadioGroupsUncheckEachOtherWithinTheirList) {
  A("FigureObjs")->Execute();
  EXPECT_TRUE(A("FigureObjs")->Checked());
  A("MathTools")->Execute();
  EXPECT_TRUE(A("MathTools")->Checked());
  EXPECT_FALSE(A("FigureObjs")->Checked());
  // A checked action of a group stays checked when executed again; one
  // without a group toggles.
  A("MathTools")->Execute();
  EXPECT_TRUE(A("MathTools")->Checked());
  A("GrabRotate")->Execute();
  A("GrabRotate")->Execute();
  EXPECT_FALSE(A("GrabRotate")->Checked());
  // Group 3 of the menu actions and group 3 of the stamp list are apart.
  A("Stamp2")->Execute();
  EXPECT_TRUE(A("Stamp2")->Checked());
  EXPECT_FALSE(A("Stamp1")->Checked());
  EXPECT_TRUE(A("MathTools")->Checked());
  A("PageList")->SetChecked(true);
  EXPECT_FALSE(A("MathTools")->Checked());
  EXPECT_TRUE(A("Stamp2")->Checked());
  // Setting a group-5 action unchecks the others of group 5 only.
  A("ShowProperty")->SetChecked(true);
  A("ObjLink")->SetChecked(true);
  EXPECT_FALSE(A("ShowProperty")->Checked());
  EXPECT_TRUE(A("PageList")->Checked());
}

TEST_F(UserActionTest, MenuTwinFollowsTheActionAndExecutesIt) {
  Count({"ObjRock", "ObjLink"});
  QAction *twin = ua_->MenuAction(QStringLiteral("ObjRock"));
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->text(), QStringLiteral("編集時ロック"));
  EXPECT_EQ(twin->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
  TAction *rock = A("ObjRock");
  rock->SetCaption(QStringLiteral("ロック"));
  rock->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_K));
  rock->SetChecked(true);
  rock->SetEnabled(false);
  rock->SetVisible(false);
  EXPECT_EQ(twin->text(), QStringLiteral("ロック"));
  EXPECT_EQ(twin->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
  EXPECT_TRUE(twin->isChecked());
  EXPECT_FALSE(twin->isEnabled());
  EXPECT_FALSE(twin->isVisible());
  // A disabled action's twin runs nothing.
  twin->trigger();
  EXPECT_EQ(Runs("ObjRock"), 0);
  rock->SetEnabled(true);
  rock->SetVisible(true);
  twin->trigger();
  EXPECT_EQ(Runs("ObjRock"), 1);
  // A checked action of a radio group stays checked, and so does its twin,
  // though the twin toggles itself when triggered.
  QAction *link = ua_->MenuAction(QStringLiteral("ObjLink"));
  link->trigger();
  EXPECT_TRUE(A("ObjLink")->Checked());
  link->trigger();
  EXPECT_EQ(Runs("ObjLink"), 2);
  EXPECT_TRUE(A("ObjLink")->Checked());
  EXPECT_TRUE(link->isChecked());
}

TEST_F(UserActionTest, InLinkModeOnlyClearSelectRunsAndObjLinkEndsIt) {
  Count({"ClearSelect", "ObjLink", "FileSave", "Stamp3"});
  Click(150, 120);
  handler_->SetObjMode(omLink);
  for (const char *name : {"FileSave", "Stamp3", "ClearSelect"})
    A(name)->Execute();
  EXPECT_EQ(Runs("ClearSelect"), 1);
  EXPECT_EQ(Runs("FileSave"), 0);
  EXPECT_EQ(Runs("Stamp3"), 0);
  EXPECT_EQ(handler_->ObjMode(), omLink);
  A("ObjLink")->Execute();
  EXPECT_EQ(Runs("ObjLink"), 0);
  EXPECT_EQ(handler_->ObjMode(), omNon);
  EXPECT_EQ(handler_->MouseEvent()->ClassType(), TNormalEvent::StaticClass());
  // Out of link mode everything runs again.
  A("FileSave")->Execute();
  EXPECT_EQ(Runs("FileSave"), 1);
  // The internal actions pass no filter.
  handler_->SetObjMode(omLink);
  ua_->SetHandler(QStringLiteral("TabKey"), [this](TAction *) { ++runs_["TabKey"]; });
  A("TabKey")->Execute();
  EXPECT_EQ(Runs("TabKey"), 1);
}

TEST_F(UserActionTest, WhileThePropertyBoxShowsCommandsAreSwallowed) {
  Count({"FileSave", "ColorPick", "ClearSelect"});
  auto mediator = TButtonMediator::Create(TCoreContext::Get());
  TP1PicButton button(window_.get());
  TAction mode(QStringLiteral("Mode"));
  mediator->AddNormal(&button, &mode, omSpoit, 1);
  SysInfo().BtnMediator = mediator.get();
  button.SetState(bsDown);
  mode.SetChecked(true);

  Click(150, 120);
  handler_->CreateEvent(nullptr, omProperty);
  ASSERT_NE(handler_->PropServ(), nullptr);
  ASSERT_TRUE(handler_->PropServ()->Showing());
  A("FileSave")->Execute();
  EXPECT_EQ(Runs("FileSave"), 0);
  EXPECT_EQ(button.State(), bsUp);
  EXPECT_FALSE(mode.Checked());
  EXPECT_EQ(handler_->PropertyEvent(), nullptr);
  EXPECT_EQ(handler_->MouseEvent()->ClassType(), TNormalEvent::StaticClass());
  // The colour picker and clearing the selection pass.
  Click(150, 120);
  handler_->CreateEvent(nullptr, omProperty);
  ASSERT_TRUE(handler_->PropServ() && handler_->PropServ()->Showing());
  A("ColorPick")->Execute();
  A("ClearSelect")->Execute();
  EXPECT_EQ(Runs("ColorPick"), 1);
  EXPECT_EQ(Runs("ClearSelect"), 1);
  handler_->CreateNormalEvent();
  A("FileSave")->Execute();
  EXPECT_EQ(Runs("FileSave"), 1);
  mediator->Cleanup();
}

TEST_F(UserActionTest, PictureButtonsLetTheMediatorRecordAndAnswerIsDown) {
  auto mediator = TButtonMediator::Create(TCoreContext::Get());
  TP1PicButton spoit(window_.get());
  TP1PicButton coat(window_.get());
  mediator->AddNormal(&spoit, A("Spoit"), omSpoit, 1);
  mediator->AddNormal(&coat, A("Coating"), omCoating, 1);
  ua_->SetBtnMediator(mediator.get());
  bool down = false;
  ua_->SetHandler(QStringLiteral("Spoit"),
                  [this, &down](TAction *aAction) { down = ua_->ActionIsDown(aAction); });
  // From the button: its state answers, and the other actions of the
  // mediator are unchecked.
  A("Coating")->SetChecked(true);
  spoit.SetState(bsDown);
  A("Spoit")->Execute(&spoit);
  EXPECT_TRUE(down);
  EXPECT_FALSE(A("Coating")->Checked());
  spoit.SetState(bsUp);
  A("Spoit")->Execute(&spoit);
  EXPECT_FALSE(down);
  // From the menu: the action's checked state, given to the mediator.
  A("Spoit")->SetChecked(false);
  A("Spoit")->Execute(ua_->MenuAction(QStringLiteral("Spoit")));
  EXPECT_TRUE(down);
  EXPECT_EQ(spoit.State(), bsDown);
  EXPECT_FALSE(ua_->ActionIsDown(ua_.get()));
  mediator->Cleanup();
}

// A palette list shown from a menu lights the tool button of that list, as
// its press would: a stamp category the button of "すべて", the block
// programs' list none; the buttons of other groups stay as they were.
TEST_F(UserActionTest, TheLitListButtonFollowsTheListShownFromAMenu) {
  auto mediator = TButtonMediator::Create(TCoreContext::Get());
  TP1PicButton tools(window_.get()), stamps(window_.get()), figures(window_.get()),
      spoit(window_.get());
  mediator->AddNormal(&tools, A("MathTools"), omNon, 5);
  mediator->AddNormal(&stamps, A("Stamp1"), omNon, 5);
  mediator->AddNormal(&figures, A("FigureObjs"), omNon, 5);
  mediator->AddNormal(&spoit, A("Spoit"), omSpoit, 1);
  // The author window installs its mediator in the system state only.
  SysInfo().BtnMediator = mediator.get();
  for (const char *name : {"MathTools", "Stamp1", "Stamp5", "FigureObjs", "ProgrammingObj"})
    ua_->SetHandler(QString::fromLatin1(name), [](TAction *) {});
  spoit.SetState(bsDown);
  const struct {
    const char *action;
    TP1PicButton *lit;
  } steps[] = {{"FigureObjs", &figures},
               {"Stamp5", &stamps},
               {"MathTools", &tools},
               {"ProgrammingObj", nullptr},
               {"Stamp1", &stamps}};
  for (const auto &step : steps) {
    SCOPED_TRACE(step.action);
    const QString name = QString::fromLatin1(step.action);
    A(step.action)->Execute(ua_->MenuAction(name));
    for (TP1PicButton *button : {&tools, &stamps, &figures})
      EXPECT_EQ(button->State(), button == step.lit ? bsDown : bsUp);
    EXPECT_EQ(spoit.State(), bsDown);
  }
  // Pressed, a button keeps what its press settled.
  figures.SetState(bsDown);
  A("FigureObjs")->Execute(&figures);
  EXPECT_EQ(figures.State(), bsDown);
  mediator->Cleanup();
}

TEST_F(UserActionTest, SetBtnMediatorKeepsOneToReturnTo) {
  auto first = TButtonMediator::Create(TCoreContext::Get());
  auto second = TButtonMediator::Create(TCoreContext::Get());
  EXPECT_EQ(ua_->BtnMediator(), ua_->DummyMediator());
  ua_->SetBtnMediator(first.get());
  ua_->SetBtnMediator(second.get());
  EXPECT_EQ(ua_->BtnMediator(), second.get());
  ua_->SetBtnMediator(nullptr);
  EXPECT_EQ(ua_->BtnMediator(), first.get());
  ua_->SetBtnMediator(nullptr);
  EXPECT_EQ(ua_->BtnMediator(), ua_->DummyMediator());
  // A mediator freed while current counts as the own one.
  ua_->SetBtnMediator(first.get());
  first.reset();
  EXPECT_EQ(ua_->BtnMediator(), ua_->DummyMediator());
}

TEST_F(UserActionTest, MainMenuHasTheMenusAndItemsInOrder) {
  QWidget owner;
  auto *bar = new QMenuBar(&owner);
  ua_->BuildMainMenu(bar);
  QStringList titles;
  for (QAction *menu : bar->actions())
    titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"ファイル(&Z)", "編集 &", "操作モード &", "ページ &",
                                 "オブジェクト &", "スタンプ &", "ウィンドウ &", "その他 &"}));
  QStringList items;
  QMenu *recent = nullptr;
  for (QAction *item : bar->actions().first()->menu()->actions()) {
    items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    if (item->menu()) recent = item->menu();
  }
  EXPECT_EQ(items, (QStringList{"新しくつくる &", "ファイルメニュー(&X)", "開く... &",
                                "ファイルの場所を開く(&Y)", "最近使用したファイル(&Z)",
                                "挿入...  &", "-", "保存 &", "名前をつけて保存...  &",
                                "タブレット用に保存...  &", "-", "印刷設定...  &", "終わる &"}));
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(recent, ua_->RecentFilesMenu());
  EXPECT_EQ(recent->actions().size(), 10);
  EXPECT_EQ(recent->actions().last()->objectName(), QStringLiteral("OpenRecentFile10"));
  // The stamps: 1 to 15, 17, 16, hot keys J to Z.
  const QList<QAction *> stamps = bar->actions().at(5)->menu()->actions();
  ASSERT_EQ(stamps.size(), 17);
  EXPECT_EQ(stamps.first()->text(), QStringLiteral("すべて(&J)"));
  EXPECT_EQ(stamps.at(15)->text(), QStringLiteral("ユーザー(&Y)"));
  EXPECT_EQ(stamps.last()->text(), QStringLiteral("最近使ったスタンプ(&Z)"));
  // A captioned item still executes and follows its action, caption aside.
  Count({"BookMenu"});
  QAction *bookMenu = bar->actions().first()->menu()->actions().at(1);
  A("BookMenu")->SetEnabled(false);
  EXPECT_FALSE(bookMenu->isEnabled());
  A("BookMenu")->SetEnabled(true);
  bookMenu->trigger();
  EXPECT_EQ(Runs("BookMenu"), 1);
  EXPECT_EQ(bookMenu->text(), QStringLiteral("ファイルメニュー(&X)"));
  // The keys of the menu actions reach the window.
  EXPECT_TRUE(owner.actions().contains(ua_->MenuAction(QStringLiteral("BookMenu"))));
  // Disabling the main menu in author mode.
  ua_->MainMenuDisable();
  EXPECT_FALSE(bar->isEnabled());
  EXPECT_FALSE(A("ObjCut")->Enabled());
  EXPECT_FALSE(A("ObjCopy")->Enabled());
  ua_->MainMenuEnable();
  EXPECT_TRUE(bar->isEnabled());
  // Built again: the old menus go.
  ua_->BuildMainMenu(bar);
  EXPECT_EQ(bar->actions().size(), 8);
  EXPECT_EQ(bar->findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size(), 8);
}

TEST_F(UserActionTest, KeysReachTheWindowAlsoForHiddenActions) {
  // "印刷" is hidden from the menus; Ctrl+P still prints. Built twice, the
  // window still has one holder of each key (two would cancel each other).
  QWidget owner;
  auto *bar = new QMenuBar(&owner);
  ua_->BuildMainMenu(bar);
  ua_->BuildMainMenu(bar);
  owner.show();
  QApplication::setActiveWindow(&owner);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
  Count({"PrintDlg2", "NewFile"});
  ASSERT_FALSE(A("PrintDlg2")->Visible());
  QTest::keyClick(&owner, Qt::Key_P, Qt::ControlModifier);
  QTest::keyClick(&owner, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(Runs("PrintDlg2"), 1);
  EXPECT_EQ(Runs("NewFile"), 1);
  // Shown again, the action's own item takes its key; disabled, it runs
  // nothing.
  A("PrintDlg2")->SetVisible(true);
  QTest::keyClick(&owner, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(Runs("PrintDlg2"), 2);
  A("PrintDlg2")->SetVisible(false);
  A("PrintDlg2")->SetEnabled(false);
  QTest::keyClick(&owner, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(Runs("PrintDlg2"), 2);
}

TEST_F(UserActionTest, ContextMenuSetsHideItemsByCaption) {
  const QStringList set1Hidden{"編集時ロック &", "切り取り &", "コピー &",
                               "削除 &",         "グループ化", "グループ解除"};
  const QStringList all{"プロパティ &", "編集時ロック &",   "元に戻す &", "リンクする &",
                        "切り取り &",   "コピー &",         "貼りつけ &", "文字表に貼りつけ",
                        "削除 &",       "全部選択 &",       "実行 &",     "ページ &",
                        "ファイル &",   "カラーピッカー &", "グループ化", "グループ解除"};
  const auto except = [&all](const QStringList &aHidden) {
    QStringList shown = all;
    for (const QString &caption : aHidden)
      shown.removeAll(caption);
    return shown;
  };
  // No object under the menu.
  ua_->PopupMenu1Popup(QPoint(600, 500));
  EXPECT_EQ(ua_->PopupObj(), nullptr);
  EXPECT_EQ(ShownPopupItems(), except(set1Hidden));
  EXPECT_FALSE(A("ObjCut")->Enabled());
  EXPECT_FALSE(A("ObjRock")->Enabled());
  EXPECT_FALSE(A("ObjPaste")->Enabled()); // nothing copied
  // One object found under the menu; locked, then not.
  const QStringList set2Hidden{"全部選択 &", "ページ &",   "ファイル &",
                               "実行 &",     "グループ化", "グループ解除"};
  rect_->Param.Rocking = true;
  ua_->PopupMenu1Popup(QPoint(150, 120));
  EXPECT_EQ(ua_->PopupObj(), rect_);
  EXPECT_EQ(ShownPopupItems(), except(set2Hidden));
  EXPECT_FALSE(A("ObjCut")->Enabled());
  EXPECT_FALSE(A("ObjDelete")->Enabled());
  EXPECT_TRUE(A("ObjRock")->Enabled());
  EXPECT_TRUE(A("ObjRock")->Checked());
  rect_->Param.Rocking = false;
  other_->Name = QStringLiteral("グループ化1");
  Click(350, 120); // the selected object counts
  ua_->PopupMenu1Popup(QPoint(600, 500));
  EXPECT_EQ(ua_->PopupObj(), other_);
  EXPECT_TRUE(ShownPopupItems().contains(QStringLiteral("グループ解除")));
  EXPECT_TRUE(A("ObjCut")->Enabled());
  EXPECT_FALSE(A("ObjRock")->Checked());
  // A multi-selection of two objects, one of them locked.
  rect_->Param.Rocking = true;
  Drag(50, 50, 450, 300, 3);
  ua_->PopupMenu1Popup(QPoint(600, 500));
  ASSERT_NE(ua_->PopupTrac(), nullptr);
  EXPECT_EQ(ua_->PopupTrac()->Count(), 2);
  EXPECT_EQ(ShownPopupItems(),
            except({"全部選択 &", "ページ &", "ファイル &", "実行 &", "グループ解除"}));
  EXPECT_TRUE(A("ObjectGrouping")->Enabled());
  EXPECT_FALSE(A("ObjRock")->Checked());
  other_->Param.Rocking = true;
  ua_->PopupMenu1Popup(QPoint(600, 500));
  EXPECT_TRUE(A("ObjRock")->Checked());
  // Switching the automatic popup off forgets the object.
  ua_->SetAutoPopup(false);
  EXPECT_EQ(ua_->PopupTrac(), nullptr);
  // Nothing while text is typed.
  handler_->SetGrabState(gsKeyin);
  ua_->PopupMenu1Popup(QPoint(150, 120));
  EXPECT_EQ(ua_->PopupObj(), nullptr);
}

TEST_F(UserActionTest, ShowPopupItemsIgnoresHotKeySignsAndKeepsHiddenActionsHidden) {
  ua_->ShowPopupItems({QStringLiteral("実行(&X)"), QStringLiteral("ファイル")});
  const QStringList shown = ShownPopupItems();
  EXPECT_FALSE(shown.contains(QStringLiteral("実行 &")));
  EXPECT_FALSE(shown.contains(QStringLiteral("ファイル &")));
  EXPECT_TRUE(shown.contains(QStringLiteral("ページ &")));
  // The keys' item belongs to a hidden action.
  EXPECT_FALSE(shown.contains(QStringLiteral("ArrowKey")));
  // The main menu's own items are untouched by the context menu.
  EXPECT_TRUE(ua_->MenuAction(QStringLiteral("Execute"))->isVisible());
  // The keys hang under that item.
  QMenu *keys = nullptr;
  for (QAction *item : ua_->PopupMenu()->actions())
    if (item->objectName() == QStringLiteral("ShortCutAction")) keys = item->menu();
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->actions().size(), 9);
  EXPECT_EQ(keys->actions().last()->shortcut(), QKeySequence(Qt::Key_Tab));
}

// A command that stops on an error tells the teacher in one Japanese
// message: the error's own text when it was written for the teacher, else
// the command's name; the readers' internal texts never show.
TEST_F(UserActionTest, AFailedCommandSaysSoInJapaneseNamingIt) {
  auto box = std::make_unique<TRecordBox>();
  TRecordBox *shown = box.get();
  SetMessageBox(std::move(box));
  struct Case {
    const char *action;
    std::function<void()> fail;
    QString said;
  } const cases[] = {
      {"ObjectGrouping", [] { throw EReadError(QStringLiteral("Stream read error")); },
       QStringLiteral("「グループ化」を行えませんでした。")},
      {"ObjPaste", [] { throw Exception(QStringLiteral("動画は一つしか置けません。")); },
       QStringLiteral("動画は一つしか置けません。")},
      {"PageNo", [] { throw std::runtime_error("bad_alloc"); },
       QStringLiteral("「ページ指定」を行えませんでした。")},
      {"ShortCutAction", [] { throw std::runtime_error("x"); },
       QStringLiteral("「ArrowKey」を行えませんでした。")},
  };
  for (const Case &c : cases) {
    shown->shown.clear();
    ua_->SetHandler(QString::fromUtf8(c.action), [&c](TAction *) { c.fail(); });
    ASSERT_NE(A(c.action), nullptr) << c.action;
    A(c.action)->SetEnabled(true);
    EXPECT_TRUE(ua_->Execute(A(c.action))) << c.action;
    EXPECT_EQ(shown->shown, QStringList{c.said}) << c.action;
  }
  SetMessageBox(std::make_unique<TSilentBox>());
}

TEST_F(UserActionTest, TheRichTextMenuActsOnTheBoxItWasPreparedFor) {
  QTextEdit first(window_.get());
  QTextEdit second(window_.get());
  first.setPlainText(QStringLiteral("あいう"));
  QMenu *menu = ua_->RichEditPopupMenu();
  ASSERT_EQ(menu, ua_->RichEditPopupMenu());
  const auto item = [menu](const char *aName) {
    return menu->findChild<QAction *>(QString::fromLatin1(aName));
  };
  QStringList texts;
  for (QAction *action : menu->actions())
    if (!action->isSeparator()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{"元に戻す(&U)", "やり直し(&R)", "切り取り(&T)", "コピー(&C)",
                                "貼り付け(&P)", "削除(&D)", "すべて選択(&A)", "フォント"}));
  // Nothing selected: nothing to cut, copy or delete.
  ua_->PrepareRichEdit(&first);
  EXPECT_FALSE(item("RichCut")->isEnabled());
  EXPECT_FALSE(item("RichCopy")->isEnabled());
  EXPECT_TRUE(item("RichSelectAll")->isEnabled());
  item("RichSelectAll")->trigger();
  EXPECT_EQ(first.textCursor().selectedText(), QStringLiteral("あいう"));
  ua_->PrepareRichEdit(&first);
  EXPECT_TRUE(item("RichCut")->isEnabled());
  item("RichDelete")->trigger();
  EXPECT_TRUE(first.toPlainText().isEmpty());
  // A read-only box is copied from, never changed.
  second.setPlainText(QStringLiteral("abc"));
  second.selectAll();
  second.setReadOnly(true);
  ua_->PrepareRichEdit(&second);
  EXPECT_TRUE(item("RichCopy")->isEnabled());
  EXPECT_FALSE(item("RichCut")->isEnabled());
  EXPECT_FALSE(item("RichDelete")->isEnabled());
  EXPECT_FALSE(item("RichFont")->isEnabled());
  // The menu prepared for the first box acts on it alone.
  ua_->PrepareRichEdit(&first);
  item("RichUndo")->trigger();
  EXPECT_EQ(first.toPlainText(), QStringLiteral("あいう"));
  EXPECT_EQ(second.toPlainText(), QStringLiteral("abc"));
}

TEST_F(UserActionTest, FontGivesTheSelectionTheChosenFaceSizeStyleAndColour) {
  QTextEdit edit(window_.get());
  QFont start = edit.font();
  start.setPointSize(20);
  edit.setFont(start);
  edit.setPlainText(QStringLiteral("abcdef"));
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(1);
  cursor.setPosition(4, QTextCursor::KeepAnchor); // "bcd"
  edit.setTextCursor(cursor);
  QMenu *menu = ua_->RichEditPopupMenu();
  QAction *font = menu->findChild<QAction *>(QStringLiteral("RichFont"));
  ASSERT_NE(font, nullptr);
  ua_->PrepareRichEdit(&edit);
  EXPECT_TRUE(font->isEnabled());

  QFont shownFont;
  QColor shownColor;
  ua_->FontDialog1().OnExecute = [&](TFontDialog &aDialog) {
    shownFont = aDialog.Font();
    shownColor = aDialog.Color();
    QFont chosen(QStringLiteral("Nimbus Roman"));
    chosen.setPointSize(36);
    chosen.setBold(true);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    aDialog.SetFont(chosen);
    aDialog.SetColor(QColor(0xFF, 0, 0));
    return true;
  };
  font->trigger();
  // The dialog started with what the selection showed.
  EXPECT_EQ(shownFont.pointSize(), 20);
  EXPECT_FALSE(shownFont.bold());
  EXPECT_EQ(shownColor, edit.palette().color(QPalette::Text));

  const auto formatAt = [&edit](int aChar) {
    QTextCursor at(edit.document());
    at.setPosition(aChar + 1);
    return at.charFormat();
  };
  for (int i = 1; i < 4; ++i) {
    const QTextCharFormat f = formatAt(i);
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Nimbus Roman")}) << i;
    EXPECT_EQ(f.fontPointSize(), 36) << i;
    EXPECT_EQ(f.fontWeight(), QFont::Bold) << i;
    EXPECT_TRUE(f.fontItalic() && f.fontUnderline() && f.fontStrikeOut()) << i;
    EXPECT_EQ(f.foreground().color(), QColor(0xFF, 0, 0)) << i;
  }
  for (int i : {0, 4, 5}) {
    EXPECT_FALSE(formatAt(i).hasProperty(QTextFormat::FontFamilies)) << i;
    EXPECT_FALSE(formatAt(i).hasProperty(QTextFormat::ForegroundBrush)) << i;
  }

  // Opened again on the changed text, the dialog shows its font; cancelled,
  // nothing changes.
  const QString before = edit.toHtml();
  ua_->PrepareRichEdit(&edit);
  ua_->FontDialog1().OnExecute = [&](TFontDialog &aDialog) {
    shownFont = aDialog.Font();
    shownColor = aDialog.Color();
    aDialog.SetFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    return false;
  };
  font->trigger();
  EXPECT_EQ(shownFont.families().value(0), QStringLiteral("Nimbus Roman"));
  EXPECT_EQ(shownFont.pointSize(), 36);
  EXPECT_TRUE(shownFont.bold() && shownFont.italic());
  EXPECT_EQ(shownColor, QColor(0xFF, 0, 0));
  EXPECT_EQ(edit.toHtml(), before);
}

TEST(FontDialogTest, FieldsGiveBackTheFontAndColourTheyWereGiven) {
  TFontDialog dialog;
  struct {
    bool bold, italic, underline, strikeOut;
    int points;
    QColor color;
    QString colorName;
  } const cases[] = {
      {false, false, false, false, 9, QColor(0, 0, 0), QStringLiteral("黒")},
      {true, false, true, false, 20, QColor(0x80, 0, 0), QStringLiteral("茶")},
      {false, true, false, true, 36, QColor(0, 0, 0xFF), QStringLiteral("青")},
      // A colour of its own is kept as a choice of its own.
      {true, true, true, true, 72, QColor(0x12, 0x34, 0x56), QStringLiteral("その他")},
  };
  for (const auto &c : cases) {
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(c.points);
    font.setBold(c.bold);
    font.setItalic(c.italic);
    font.setUnderline(c.underline);
    font.setStrikeOut(c.strikeOut);
    dialog.SetFont(font);
    dialog.SetColor(c.color);
    const QFont back = dialog.Font();
    EXPECT_EQ(back.families().value(0), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(back.pointSize(), c.points);
    EXPECT_EQ(back.bold(), c.bold);
    EXPECT_EQ(back.italic(), c.italic);
    EXPECT_EQ(back.underline(), c.underline);
    EXPECT_EQ(back.strikeOut(), c.strikeOut);
    EXPECT_EQ(dialog.Color(), c.color);
    EXPECT_EQ(dialog.ColorBox->currentText(), c.colorName);
  }
  // Only one colour of its own is listed at a time.
  EXPECT_EQ(dialog.ColorBox->count(), 17);
  dialog.SetColor(QColor(0xFF, 0, 0));
  EXPECT_EQ(dialog.ColorBox->count(), 16);
}

TEST(FontDialogTest, ReturnInTheNameOrSizeChoosesOkAndEscapeCancels) {
  struct {
    const char *field;
    Qt::Key key;
    QDialog::DialogCode result;
  } const cases[] = {
      {"FontName", Qt::Key_Return, QDialog::Accepted},
      {"FontSize", Qt::Key_Return, QDialog::Accepted},
      {"FontStyle", Qt::Key_Return, QDialog::Accepted},
      {"FontName", Qt::Key_Escape, QDialog::Rejected},
  };
  for (const auto &c : cases) {
    TFontDialog dialog;
    dialog.show();
    QWidget *field = dialog.findChild<QWidget *>(QString::fromLatin1(c.field));
    ASSERT_NE(field, nullptr) << c.field;
    field->setFocus();
    QTest::keyClick(field, c.key);
    EXPECT_FALSE(dialog.isVisible()) << c.field;
    EXPECT_EQ(dialog.result(), c.result) << c.field;
  }
}

} // namespace
} // namespace lumora::test
