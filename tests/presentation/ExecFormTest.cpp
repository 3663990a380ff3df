// The presentation window: the graphic panel fitted to the book's aspect,
// the window size a book needs, the tool buttons in their mediator, the
// saved-page buttons, the resize lock while animations run, the arrow-key
// nudge, the page text, the picture export, dropped files and closing.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/ProgramClasses.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/system/Exception.h"
#include "platform/ui/MessageBox.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecForm.h"
#include "presentation/PenSelector.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/OpenFile.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/P1Graphic.h"
#include "shell/controls/PicButton.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/modes/CommandActions.h"
#include "shell/modes/ModeCreator.h"
#include "shell/modes/ModeWindows.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/EventWait.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// The tests drive a real presentation window over a fresh program context and a 1024 by 768 book.
// SetUp starts the context in a temporary folder and makes the book and base form. A test then
// registers commands and installs its saved and presentation books where it needs them, and makes
// the window last, because the window binds to what it finds while being built. Actions go in
// through Qt events or direct handler calls, and results are read from widgets, SysInfo and the
// context. Since that state hangs on one current context, TearDown takes things apart in a fixed
// order.
LUMORA_DRAW_TEST_KIND(TTraceKind, "テスト軌跡", ({otSurface}), ({atShow, awTrace}))

// Every command the window binds, registered as the command module would.
const char16_t *const kCommands[] = {
    u"BookMenu",   u"ColorPick",  u"ClearSelect", u"GrabRotate", u"Revesing",
    u"TurnUpside", u"Spoit",      u"Coating",     u"ObjDelete",  u"MathTools",
    u"Stamp1",     u"FigureObjs", u"PageList",    u"PrePage",    u"NextPage",
    u"Authoring",  u"PageSave",   u"ResetPage",   u"PrintDlg1",
};

// Ownership is mixed: the book and base form are held by unique_ptr, the window and the command
// actions by hand. A test that installs local books in the context must delete the window itself,
// as its locals die before TearDown runs.
class ExecFormTest : public ::testing::Test {
protected:
  // The folder is checked before StartProgram because it becomes the program folder. A failed
  // check skips the rest of SetUp and the test body, but TearDown still runs, so it has to cope
  // with members that were never filled.
  void SetUp() override {
    auto box = std::make_unique<TStderrMessageBox>();
    // The raw pointer is taken before the move, which leaves the unique_ptr empty. It stays usable
    // until TearDown replaces the message box.
    box_ = box.get();
    SetMessageBox(std::move(box));
    ASSERT_TRUE(dir_.isValid());
    StartProgram();
    book_ = NewObject<TAuthorBook>();
    NewEmptyBook(*book_);
    // The expected sizes in the layout tests derive from these two values, an aspect of 4 to 3.
    book_->WinWidth = 1024;
    book_->WinHeight = 768;
    base_ = std::make_unique<TBaseForm>(TCoreContext::Get());
  }
  // The window goes first, since it works with the base form and the actions. The actions follow
  // while their context still exists to unregister them, and the context ends after the book.
  // Deleting through form_ is harmless when the window has already freed itself, as the pointer is
  // then null.
  void TearDown() override {
    delete form_.data();
    base_.reset();
    for (TAction *action : commands_) {
      // Unregistering before the delete keeps the context from holding a dead action.
      UnregisterCommandAction(TCoreContext::Get(), action);
      delete action;
    }
    book_.reset();
    SetCurrentBook(nullptr);
    TCoreContext::Reset();
    SetMessageBox(nullptr);
    // The environment belongs to the whole process, so a value set by one of the export tests
    // would otherwise reach the tests after it.
    qunsetenv("LUMORA_DATA");
  }

  // The program's context in the test folder, with the test kinds.
  TCoreContext &StartProgram() {
    // This is also called a second time within one test, after a Reset, to get a new context in
    // the same folder.
    TCoreContext &context = StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                                                    .SystemState = true,
                                                    .ProgramFolder = dir_.path()}));
    // The list holds pointers to three instances of one member template, which share a signature
    // and so can be looped over and applied to the context's class list.
    for (auto add : {&TObjClassList::Add<TTestRect>, &TObjClassList::Add<TTestPin>,
                     &TObjClassList::Add<TTraceKind>})
      (context.Classes().*add)();
    // The name maker's sleeper is replaced by one that returns at once, so creating names costs no
    // waiting time.
    context.MakeInfo().NameParent().SetSleeper([](int) {});
    return context;
  }
  // Call this before MakeForm when a test needs live command buttons: a button whose command is
  // missing at construction is left disabled. aLeftOut names the commands to hold back for that
  // case.
  void RegisterCommands(QStringList aLeftOut = {}) {
    for (const char16_t *name : kCommands) {
      const QString text = QString::fromUtf16(name);
      if (aLeftOut.contains(text)) continue;
      auto *action = new TAction(text);
      RegisterCommandAction(TCoreContext::Get(), action);
      // TearDown unregisters and deletes what is listed here.
      commands_.push_back(action);
    }
  }
  TExecForm &MakeForm() {
    // The base form is lent to the window and remains owned by base_. The new window is not shown
    // yet, and services that it sets up on showing are absent until then.
    form_ = new TExecForm(TCoreContext::Get(), base_.get());
    return *form_;
  }
  // The window sized so that its base panel has aSize.
  void ShowWithBasePanel(QSize aSize) {
    // Shown first and resized after, with the events processed at the end so that the layout has
    // settled before geometry is read.
    form_->show();
    // The tool column takes 70 pixels of the width; the top row takes 31 of the height and the
    // status bar its own. A panel of 946 by 690 thus needs a window 1016 wide and 721 plus the
    // status bar high. The window's minimum of 400 by 536 limits how small a panel can be asked
    // for.
    form_->resize(70 + aSize.width(), 31 + aSize.height() + form_->StatusBar->height());
    QCoreApplication::processEvents();
  }
  // Adds pages up to the pool index aLast.
  void AddPages(int aLast) {
    // Counting starts at the present size of the book, so existing pages stay, and an aLast below
    // that size adds nothing. Index 0 is the common page, so AddPages(5) leaves five numbered
    // pages.
    for (int number = book_->Count(); number <= aLast; ++number) {
      std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
      page->Name = page->CreateName(true);
      // The page's object value is kept equal to its index in the pool.
      page->Param.SetObjValue(number);
      book_->AddObj(std::move(page));
    }
  }

  // Not owned: the box belongs to SetMessageBox and is gone once TearDown has passed nullptr.
  TStderrMessageBox *box_ = nullptr;
  QTemporaryDir dir_;
  std::unique_ptr<TAuthorBook> book_;
  std::unique_ptr<TBaseForm> base_;
  // A QPointer, because the window may delete itself after closing; it then reads null instead of
  // dangling.
  QPointer<TExecForm> form_;
  // Owned here through plain pointers and freed in TearDown.
  std::vector<TAction *> commands_;
};

TEST_F(ExecFormTest, GraphicPanelTakesTheBookAspectInsideTheBasePanel) {
  struct TCase {
    QSize Base;
    QRect Graphic;
  };
  // The tighter direction sets the scale. For 946 by 690 the full width would need a height of
  // 709.5, too much, so the height decides: 690 / 768 * 1024 = 920, and the spare 26 pixels are
  // split 13 and 13. For 1024 by 900 the width decides, the height is 768, and the spare 132
  // leaves 66 above.
  const TCase cases[] = {
      {{946, 690}, {13, 0, 920, 690}},   // narrower: centred across
      {{1024, 900}, {0, 66, 1024, 768}}, // lower: centred down
      {{1024, 768}, {0, 0, 1024, 768}},  // the book's own size
  };
  // One window serves all the cases, so the later ones also test a refit after a resize.
  MakeForm();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Base.width());
    ShowWithBasePanel(c.Base);
    // This checks the arithmetic of ShowWithBasePanel first; if it fails, the rectangles below
    // mean nothing.
    EXPECT_EQ(form_->BasePanel->size(), c.Base);
    EXPECT_EQ(form_->GraphicPanel()->geometry(), c.Graphic);
    // The base form lies in the panel and fills it.
    EXPECT_EQ(base_->parentWidget(), form_->GraphicPanel());
    // The geometry is relative to the graphic panel, so it starts at (0, 0) even where the panel
    // itself is offset by 13 or 66.
    EXPECT_EQ(base_->geometry(), QRect(QPoint(0, 0), c.Graphic.size()));
    EXPECT_EQ(form_->GraphicPanel()->ClientRect(),
              Rect(0, 0, c.Graphic.width(), c.Graphic.height()));
  }
  EXPECT_EQ(ExecContextOf(TCoreContext::Get()).ExecWindow, form_.data());
  EXPECT_EQ(ExecForm(TCoreContext::Get()), form_.data());
  EXPECT_EQ(form_->minimumSize(), QSize(400, 536));
}

TEST_F(ExecFormTest, WindowSizeForABook) {
  MakeForm();
  // The status bar's height depends on the style and font, so it is measured and not written as a
  // number.
  const int status = form_->StatusBar->height();
  EXPECT_EQ(form_->getClient(book_.get()), Rect(0, 0, 70 + 1024, 31 + 768 + status));
  // Too high for the work area: the height decides, with the frame.
  const TRect client = form_->getClient(book_.get());
  // The last argument is the window frame, 10 across and 30 down. The client height of 799 plus
  // the status bar does not fit into 800 with that frame, so the page is scaled to the room left.
  const TRect high = form_->getFormRect(book_.get(), client, Rect(0, 0, 1280, 800), QSize(10, 30));
  // With a status bar of 20, say, the room is 719, the page becomes 719 / 768 * 1024 = 959 wide
  // after rounding, and the window 10 + 959 + 70 = 1039.
  const int room = 800 - 30 - 31 - status;
  EXPECT_EQ(high, Rect(0, 0, 10 + Round((long double)room / 768 * 1024) + 70, 800));
  // Too wide: the width grows with the overflow, but never beyond the
  // work area.
  const TRect wide = form_->getFormRect(book_.get(), client, Rect(0, 0, 1000, 1000), QSize(10, 30));
  EXPECT_EQ(wide, Rect(0, 0, 1000, 1000));
  // The client rectangle is made up here and does not come from getClient. The result is 512 for
  // the page plus 70 for the tool column, 582 wide, at the full height of 1000.
  const TRect slightly =
      form_->getFormRect(book_.get(), Rect(0, 0, 500, 400), Rect(0, 0, 1000, 1000), QSize());
  EXPECT_EQ(slightly, Rect(0, 0, Round(1024 * 0.5L) + 70, 1000));
}

TEST_F(ExecFormTest, ToolButtonsAreRegisteredByGroup) {
  // Stamp1 is held back so that one button finds no command.
  RegisterCommands({QStringLiteral("Stamp1")});
  MakeForm();
  TButtonMediator &mediator = *form_->BtnMediator();
  EXPECT_EQ(mediator.OpCount(), 21);
  struct TCase {
    TP1PicButton *Button;
    const char16_t *Command;
    int Group;
  };
  // The third value is the group the mediator keeps the button under, read back through Tag: 0 for
  // buttons that do not hold a mode, 1 for the mode tools that exclude one another, 5 for those
  // that open a list or palette.
  const TCase cases[] = {
      {form_->MenuButton, u"BookMenu", 0},     {form_->Colorbtn, u"ColorPick", 0},
      {form_->ClearButton, u"ClearSelect", 0}, {form_->ObjRotateBtn, u"GrabRotate", 1},
      {form_->MirrorButton, u"Revesing", 0},   {form_->TurnUpButton, u"TurnUpside", 0},
      {form_->SpoitBtn, u"Spoit", 1},          {form_->BrushButton, u"Coating", 1},
      {form_->DeleteButton, u"ObjDelete", 0},  {form_->MathToolBtn, u"MathTools", 5},
      {form_->FigureButton, u"FigureObjs", 5}, {form_->PageListBtn, u"PageList", 5},
      {form_->BackPageBtn, u"PrePage", 0},     {form_->NextPageBtn, u"NextPage", 0},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Button->objectName().toStdString());
    EXPECT_EQ(c.Button->Tag(), c.Group);
    // The pointers are compared, so the button must carry the registered action itself and not one
    // of the same name.
    EXPECT_EQ(c.Button->Action(),
              CommandAction(TCoreContext::Get(), QString::fromUtf16(c.Command)));
  }
  // The own actions.
  EXPECT_EQ(form_->LineButton->Tag(), 1);
  EXPECT_EQ(form_->LineButton->Action(), form_->StraightLine);
  EXPECT_EQ(form_->MultiLineBtn->Action(), form_->MultiLine);
  EXPECT_EQ(form_->PenButton->Action(), form_->FreeLine);
  EXPECT_EQ(form_->PrintButton->Tag(), 5);
  EXPECT_EQ(form_->PrintButton->Action(), form_->PrintPage);
  EXPECT_EQ(form_->SaveByPictBtn->Action(), form_->SavePageToJpeg);
  EXPECT_EQ(form_->ExUndoBtn->Tag(), 9);
  EXPECT_EQ(form_->ModeButton->Action(),
            CommandAction(TCoreContext::Get(), QStringLiteral("Authoring")));
  EXPECT_EQ(form_->ModeButton->State(), bsDown);
  EXPECT_EQ(form_->SavePageBtn->Action(),
            CommandAction(TCoreContext::Get(), QStringLiteral("PageSave")));
  // A command that does not exist leaves its button disabled.
  EXPECT_FALSE(form_->StampBtn->Enabled());
  EXPECT_TRUE(form_->MathToolBtn->Enabled());

  // The exclusive groups: a mode button of group 1 releases the other; a
  // group-0 button is released by any press; a normal button never
  // releases the force button (ClearButton).
  form_->ObjRotateBtn->SetState(bsDown);
  mediator.Click(form_->ObjRotateBtn);
  EXPECT_TRUE(mediator.IsMode(omRotate));
  // Two group-0 buttons are put down before the press on SpoitBtn. That press must release
  // MirrorButton and leave ClearButton down, while the mode changes from omRotate to omSpoit.
  form_->MirrorButton->SetState(bsDown);
  form_->ClearButton->SetState(bsDown);
  form_->SpoitBtn->SetState(bsDown);
  mediator.Click(form_->SpoitBtn);
  EXPECT_FALSE(mediator.IsMode(omRotate));
  EXPECT_TRUE(mediator.IsMode(omSpoit));
  EXPECT_EQ(form_->MirrorButton->State(), bsUp);
  EXPECT_EQ(form_->ClearButton->State(), bsDown);
  // While the window shows, its mediator is the system state's.
  form_->show();
  EXPECT_EQ(SysInfo().BtnMediator, form_->BtnMediator());
}

TEST_F(ExecFormTest, SavedPageButtonsShowTheSavedPages) {
  auto saved = NewObject<TSaveBook>();
  // Set before the window is made, because building the window writes the number of saved-page
  // buttons, 31, into this book's object value.
  SetSaveBook(TCoreContext::Get(), saved.get());
  MakeForm();
  EXPECT_EQ(saved->Param.ObjValue(), 31);
  ASSERT_EQ(form_->SavePageButtons().size(), 31u);
  // Button 0 is the return button, so a button's index, its Tag and the index of its page in the
  // saved book are one and the same number.
  EXPECT_EQ(form_->SavePageButtons()[0], form_->RetPgBtn);
  for (int k = 0; k < 31; ++k)
    EXPECT_EQ(form_->SavePageButtons()[std::size_t(k)]->Tag(), k);
  // Lists the names in button order, the save-to-file button last. isHidden tells whether the
  // button itself was hidden, whatever the state of its parents.
  const auto visible = [&] {
    QStringList names;
    for (TP1PicButton *button : form_->SavePageButtons())
      if (!button->isHidden()) names << button->objectName();
    if (!form_->SvToFlBtn->isHidden()) names << form_->SvToFlBtn->objectName();
    return names;
  };
  // None saved: none shows.
  form_->show();
  EXPECT_TRUE(visible().isEmpty());
  // Three saved (entry 0 is the common page).
  for (int k = 0; k < 4; ++k)
    saved->AddObj(NewObject<TExecPage>());
  // Adding pages to the book does not update the row by itself here; the refresh does. Four
  // entries give the return button, SV1 to SV3 and the save-to-file button.
  form_->RefreshSavePageButtons();
  EXPECT_EQ(visible(), (QStringList{"RetPgBtn", "SV1", "SV2", "SV3", "SvToFlBtn"}));
  EXPECT_EQ(form_->RetPgBtn->State(), bsDown);
  // The page-save button says why it may not save while animations run.
  form_->SavePageBtn->OnMouseMove(form_->SavePageBtn, Qt::NoButton, {}, 1, 1);
  EXPECT_EQ(form_->SavePageBtn->toolTip(), QStringLiteral("このページを保存する"));
  // The context lets go of the book before it is freed. The refresh then has no saved book to look
  // at and must hide the whole row, the return button included.
  SetSaveBook(TCoreContext::Get(), nullptr);
  saved.reset();
  form_->RefreshSavePageButtons();
  EXPECT_TRUE(visible().isEmpty());
}

TEST_F(ExecFormTest, SavedPageButtonShowsItsPageAndReturnButtonGoesBack) {
  // Needed for the checks on SavePageBtn: without its PageSave command the button would be
  // disabled all along.
  RegisterCommands();
  auto exec = NewObject<TExecBook>();
  SetExecBook(TCoreContext::Get(), exec.get());
  auto saved = NewObject<TSaveBook>();
  SetSaveBook(TCoreContext::Get(), saved.get());
  for (int k = 0; k < 4; ++k) {
    std::unique_ptr<TExecPage> page = NewObject<TExecPage>();
    page->Param.SetObjValue(k);
    saved->AddObj(std::move(page));
  }
  MakeForm();
  ShowWithBasePanel({1024, 768});
  const auto &buttons = form_->SavePageButtons();
  // Showing saved page 2 makes the saved book the current one. Saving is locked meanwhile, both to
  // the book and to a file.
  form_->SVMouseUp(buttons[2]);
  EXPECT_EQ(CurrentBook(), saved.get());
  EXPECT_EQ(saved->Page(), 2);
  EXPECT_EQ(buttons[2]->State(), bsDown);
  EXPECT_EQ(buttons[0]->State(), bsUp);
  EXPECT_FALSE(form_->SavePageBtn->Enabled());
  EXPECT_FALSE(form_->SvToFlBtn->Enabled());

  // Returning makes the presentation book current again and empties the saved book's WorkPage,
  // which would otherwise still name the page that was shown.
  form_->SVMouseUp(form_->RetPgBtn);
  EXPECT_EQ(CurrentBook(), exec.get());
  EXPECT_EQ(saved->WorkPage, nullptr);
  EXPECT_EQ(buttons[2]->State(), bsUp);
  EXPECT_EQ(form_->RetPgBtn->State(), bsDown);
  EXPECT_TRUE(form_->SavePageBtn->Enabled());
  EXPECT_TRUE(form_->SvToFlBtn->Enabled());
  // exec and saved are locals and die at the end of this body, so the window is deleted now and
  // the context is pointed away from both books before TearDown.
  delete form_.data();
  SetCurrentBook(book_.get());
  SetSaveBook(TCoreContext::Get(), nullptr);
  SetExecBook(TCoreContext::Get(), nullptr);
}

TEST_F(ExecFormTest, SavedPagesAreWrittenToAFileBesideTheBook) {
  RegisterCommands();
  // The export takes its folder and the start of its name from this path, so the result lands in
  // the temporary folder.
  SysInfo().FileName = dir_.filePath(QStringLiteral("book.lmm"));
  auto exec = NewObject<TExecBook>();
  SetExecBook(TCoreContext::Get(), exec.get());
  auto saved = NewObject<TSaveBook>();
  SetSaveBook(TCoreContext::Get(), saved.get());
  for (int k = 0; k < 3; ++k) {
    std::unique_ptr<TExecPage> page = NewObject<TExecPage>();
    page->Name = page->CreateName(true);
    page->Param.SetObjValue(k);
    saved->AddObj(std::move(page));
  }
  MakeForm();
  ShowWithBasePanel({1024, 768});
  // A saved page is shown first, so the export also has to leave it, as the checks on CurrentBook
  // and WorkPage confirm.
  form_->SVMouseUp(form_->SavePageButtons()[1]);
  ASSERT_EQ(CurrentBook(), saved.get());
  form_->SvToFlBtnMouseUp();
  // The part after 保存 is an id that differs from run to run, so the name is matched by its form:
  // book[保存 plus letters or digits, then ].lmm.
  const QStringList written =
      QDir(dir_.path())
          .entryList(QDir::Files)
          .filter(QRegularExpression(QStringLiteral("^book\\[保存[0-9A-Za-z]+\\]\\.lmm$")));
  EXPECT_EQ(written.size(), 1) << written.join(u' ').toStdString();
  EXPECT_EQ(CurrentBook(), exec.get());
  EXPECT_EQ(saved->WorkPage, nullptr);
  // The same order as in the test above: window first, then the context's hold on the local books.
  delete form_.data();
  SetCurrentBook(book_.get());
  SetSaveBook(TCoreContext::Get(), nullptr);
  SetExecBook(TCoreContext::Get(), nullptr);
}

TEST_F(ExecFormTest, SizeableLockWhileAnimating) {
  RegisterCommands();
  MakeForm();
  ShowWithBasePanel({946, 690});
  const QSize size = form_->size();
  const QRect bounds = form_->geometry();
  // Installed after the window is shown, so it counts hides from here on. Changing flags through
  // QWidget::setWindowFlags hides a window, and this would catch such a flicker.
  THideCounter hides;
  form_->installEventFilter(&hides);
  TAction *print = CommandAction(TCoreContext::Get(), QStringLiteral("PrintDlg1"));
  // The lock an undo takes and gives back: the maximise box comes and goes
  // on the window as it stands, the other buttons of the title bar stay.
  for (bool value : {true, false, true, false}) {
    form_->SetSizeable(value);
    EXPECT_EQ(form_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), value);
    EXPECT_TRUE(form_->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(form_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // The widget and its native window each keep flags; changing one alone would leave the title
    // bar out of step.
    if (QWindow *handle = form_->windowHandle()) EXPECT_EQ(handle->flags(), form_->windowFlags());
  }
  // The loop ended on false, so the window is locked for the checks that follow.
  EXPECT_EQ(hides.Hidden, 0);
  EXPECT_EQ(form_->geometry(), bounds);
  EXPECT_TRUE(form_->LockResize());
  EXPECT_TRUE(form_->isVisible());
  // The lock disables the command's action itself, not merely the button on this window.
  EXPECT_FALSE(print->Enabled());
  EXPECT_EQ(form_->PrintButton->toolTip(), QStringLiteral("アニメ中は印刷できません"));
  // The resize is asked for and must be undone or refused; the same request succeeds after the
  // unlock below.
  form_->resize(size + QSize(100, 50));
  EXPECT_EQ(form_->size(), size);
  // GetSizeable still answers true during the lock, so LockResize is the one to ask whether the
  // lock is held.
  EXPECT_TRUE(form_->GetSizeable());

  form_->SetSizeable(true);
  EXPECT_FALSE(form_->LockResize());
  EXPECT_TRUE(form_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(print->Enabled());
  EXPECT_EQ(form_->PrintButton->toolTip(), QStringLiteral("印刷"));
  form_->resize(size + QSize(100, 50));
  EXPECT_EQ(form_->size(), size + QSize(100, 50));
}

TEST_F(ExecFormTest, ShiftArrowNudgesTheActiveObjectTenPixels) {
  // The nudge belongs to presentation, so the mode is set before the window is used.
  SysInfo().SetSysMode(smExec);
  auto *figure = static_cast<TTestRect *>(book_->WorkPage->AddObj(NewObject<TTestRect>()));
  figure->Place({{100, 100}, {200, 100}, {200, 150}, {100, 150}});
  auto *pin = static_cast<TTestRect *>(book_->WorkPage->AddObj(NewObject<TTestPin>()));
  pin->Place({{400, 400}, {410, 400}, {410, 410}, {400, 410}});
  // The handler works on whatever page is current when it asks, through the function passed here,
  // and not on a page fixed at construction.
  auto *handler = new TAuthorHandler(TCoreContext::Get(), base_.get(), base_.get(),
                                     [] { return CurrentWorkPage(TCoreContext::Get()); });
  handler->Construct(nullptr);
  // The window reaches the active object through this handle, so it is set before any key is sent.
  SysInfo().SetGrabHandle(handler);
  MakeForm();
  ShowWithBasePanel({1024, 768});
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.data(), 2000));
  handler->SetActiveObj(figure);

  // With Shift a step is ten pixels, without it one: x goes from 100 to 110, then Up takes y from
  // 100 to 99.
  QTest::keyClick(form_.data(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(figure->Polygon()[0].rx, 110);
  EXPECT_EQ(figure->Polygon()[0].ry, 100);
  QTest::keyClick(form_.data(), Qt::Key_Up);
  EXPECT_EQ(figure->Polygon()[0].ry, 99);

  // Held by a pin, it stays.
  figure->SetLinkedObj(pin);
  QTest::keyClick(form_.data(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(figure->Polygon()[0].rx, 110);
  // A tracing linked object moves along.
  auto *trace = static_cast<TTestRect *>(book_->WorkPage->AddObj(NewObject<TTraceKind>()));
  trace->Place({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  figure->SetLinkedObj(trace);
  // MoveKeyExecute takes the step as x and y in pixels. The figure goes from 99 to 109, and the
  // linked object is sent one move of its own, marked with ssRight.
  form_->MoveKeyExecute(0, 10);
  EXPECT_EQ(figure->Polygon()[0].ry, 109);
  ASSERT_EQ(trace->ShiftMoves.size(), 1u);
  EXPECT_TRUE(trace->ShiftMoves[0].Contains(ssRight));
  // No active object: nothing.
  handler->ClearActive();
  form_->MoveKeyExecute(10, 0);
  EXPECT_EQ(figure->Polygon()[0].rx, 110);
  // The window goes before the handler, which it uses to find the active object.
  delete form_.data();
  delete handler;
}

TEST_F(ExecFormTest, PenButtonsOpenThePenSelectorAndOtherToolsCloseIt) {
  RegisterCommands();
  int clears = 0;
  // Counts the runs of the command, which shows below that a press on another tool clears once
  // while a selector is open and not at all when none is.
  CommandAction(TCoreContext::Get(), QStringLiteral("ClearSelect"))->OnExecute = [&](TAction *) {
    ++clears;
  };
  MakeForm();
  ShowWithBasePanel({946, 690});
  QTest::mouseClick(form_->MultiLineBtn, Qt::LeftButton);
  ASSERT_NE(PenSelector(TCoreContext::Get()), nullptr);
  EXPECT_EQ(PenSelector(TCoreContext::Get())->FPenSpec.ObjNmae, QStringLiteral("折れ線"));
  // Another tool closes the selector, clears the selection and is not
  // taken as a press.
  QTest::mouseClick(form_->SpoitBtn, Qt::LeftButton);
  // The selector is freed by a deferred delete. No event loop is running to carry that out, so it
  // is forced here before the context is asked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(PenSelector(TCoreContext::Get()), nullptr);
  EXPECT_EQ(clears, 1);
  // Without a selector the press goes to the mediator.
  form_->SpoitBtn->SetState(bsUp);
  QTest::mouseClick(form_->SpoitBtn, Qt::LeftButton);
  EXPECT_TRUE(form_->BtnMediator()->IsMode(omSpoit));
  EXPECT_EQ(clears, 1);
  // A pen button released again closes its selector.
  form_->PenButton->SetState(bsUp);
  QTest::mouseClick(form_->PenButton, Qt::LeftButton);
  ASSERT_NE(PenSelector(TCoreContext::Get()), nullptr);
  EXPECT_EQ(PenSelector(TCoreContext::Get())->FPenSpec.ObjNmae, QStringLiteral("曲線"));
  // With the button already down, the next click is a release, which closes the selector.
  form_->PenButton->SetState(bsDown);
  QTest::mouseClick(form_->PenButton, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(PenSelector(TCoreContext::Get()), nullptr);
}

TEST_F(ExecFormTest, PalettesGoHomeBesideTheOperationPanel) {
  MakeForm();
  // Before the window is shown there is no home place, and a null widget yields an empty
  // rectangle.
  EXPECT_EQ(form_->GetHomeRect(nullptr), TRect());
  ShowWithBasePanel({946, 690});
  QWidget palette;
  // The palette is never shown; the 200 pixels of its width are what the placing needs.
  palette.resize(200, 300);
  ASSERT_TRUE(SysInfo().GetHomeRect);
  const QPoint corner = form_->mapToGlobal(QPoint(0, 0));
  const int bottom = form_->mapToGlobal(QPoint(0, form_->height())).y();
  // Left and right are equal on purpose: the rectangle gives an edge to start from and the height
  // of the window, not a width.
  EXPECT_EQ(SysInfo().GetHomeRect(&palette), Rect(corner.x(), corner.y(), corner.x(), bottom));
  // The operation panel moved to the right: the palette's right edge goes
  // to the panel's.
  form_->GoBtnMouseUp(0);
  EXPECT_TRUE(form_->GoRightBtn->isHidden());
  EXPECT_FALSE(form_->GoLeftBtn->isHidden());
  // QRect::right() is one less than left plus width, hence the added 1.
  EXPECT_EQ(form_->OpePanel->geometry().right() + 1, form_->centralWidget()->width());
  // The window is 70 + 946 = 1016 wide, so a 200 wide palette starts 816 pixels from its left
  // edge.
  const int x = corner.x() + form_->width() - 200;
  EXPECT_EQ(SysInfo().GetHomeRect(&palette), Rect(x, corner.y(), x, bottom));
  // The page keeps its size on the other side.
  EXPECT_EQ(form_->BasePanel->geometry(), QRect(0, 31, 946, 690));
  form_->GoBtnMouseUp(1);
  EXPECT_EQ(form_->BasePanel->geometry(), QRect(70, 31, 946, 690));
  EXPECT_FALSE(form_->GoRightBtn->isHidden());
}

// The pen selector stays open while the teacher works the tool column: at
// the window's top-left corner it hid the column's top rows and the
// saved-page row.
TEST_F(ExecFormTest, ThePenSelectorGoesHomeBesideTheToolColumnAndHidesNoButton) {
  RegisterCommands();
  MakeForm();
  ShowWithBasePanel({946, 690});
  // Every button of the tool column and of the row above the page.
  const auto hidden = [this](const QRect &aWindow) {
    QStringList under;
    for (QWidget *row : {static_cast<QWidget *>(form_->OpePanel), form_->TopPanel})
      for (TP1PicButton *button : row->findChildren<TP1PicButton *>())
        if (QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).intersects(aWindow))
          under << button->objectName();
    return under;
  };
  for (int side : {1, 0}) {
    SCOPED_TRACE(side == 1 ? "the column on the left" : "the column on the right");
    // The side is changed before the selector opens, so its place is worked out for the new
    // layout.
    form_->GoBtnMouseUp(side);
    const QRect page(form_->BasePanel->mapToGlobal(QPoint(0, 0)), form_->BasePanel->size());
    QTest::mouseClick(form_->MultiLineBtn, Qt::LeftButton);
    TPenSelctor *pen = PenSelector(TCoreContext::Get());
    ASSERT_NE(pen, nullptr);
    // The frame is included, as a title bar could cover a button just as the contents could.
    const QRect shown = pen->frameGeometry();
    EXPECT_EQ(shown.top(), page.top());
    // With the column on the left the selector starts at the page's left edge; with the column on
    // the right it ends at the page's right edge. In both cases it lies over the page, beside the
    // column.
    EXPECT_EQ(side == 1 ? shown.left() : shown.right() + 1,
              side == 1 ? page.left() : page.right() + 1);
    EXPECT_EQ(hidden(shown), QStringList());
    // Closes the selector by releasing its button. The next round must open a new one, as a
    // selector left from this side would keep the old place.
    form_->MultiLineBtn->SetState(bsDown);
    QTest::mouseClick(form_->MultiLineBtn, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(PenSelector(TCoreContext::Get()), nullptr);
  }
}

TEST_F(ExecFormTest, ResetButtonResetsThePageAndShowsTheOriginal) {
  RegisterCommands();
  QStringList ran;
  for (const char *name : {"ResetPage", "ClearSelect"})
    CommandAction(TCoreContext::Get(), QString::fromLatin1(name))->OnExecute =
        [&ran](TAction *aAction) { ran << aAction->Name(); };
  MakeForm();
  // Put up first, so that the down state at the end can only come from the reset.
  form_->RetPgBtn->SetState(bsUp);
  form_->ResetBtnMouseUp();
  // The page is reset before the selection is cleared, and ClearSelect runs twice in one reset;
  // the list fixes both order and number.
  EXPECT_EQ(ran, (QStringList{"ResetPage", "ClearSelect", "ClearSelect"}));
  EXPECT_EQ(form_->RetPgBtn->State(), bsDown);
}

TEST_F(ExecFormTest, AMovedWindowIsRememberedAndRestoredThere) {
  MakeForm();
  ShowWithBasePanel({946, 690});
  form_->move(33, 44);
  QCoreApplication::processEvents();
  // The place is read back from the window, as the window system need not put it exactly where
  // move asked.
  const QRect moved = form_->geometry();
  EXPECT_EQ(MonitorSetter(TCoreContext::Get()).execRect(), moved);
  // Maximised, then restored: back to the remembered place.
  form_->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_EQ(MonitorSetter(TCoreContext::Get()).execRect(), moved);
  // (The monitor setter may have been given another place meanwhile.)
  const QRect remembered(50, 60, moved.width(), moved.height());
  MonitorSetter(TCoreContext::Get()).setExeFormRect(remembered);
  form_->showNormal();
  QCoreApplication::processEvents();
  EXPECT_EQ(form_->geometry(), remembered);
  MonitorSetter(TCoreContext::Get()).setExeFormRect(QRect());
}

TEST_F(ExecFormTest, StatusShowsThePage) {
  AddPages(5);
  MakeForm();
  book_->SetPage(3);
  // PagePaint brings the status text up to date. The total leaves out the common page: six entries
  // read as 3/5 on page 3, and page 0 shows a word instead of a number.
  form_->PagePaint();
  EXPECT_EQ(form_->StatusPanel0->text(), QStringLiteral("3/5"));
  book_->SetPage(0);
  form_->PagePaint();
  EXPECT_EQ(form_->StatusPanel0->text(), QStringLiteral("共通頁"));
}

// The first value of the first quantisation table of a JPEG file: 2 for
// the luminance table at quality 95 (16 scaled by 10%).
int FirstQuantValue(const QByteArray &aJpeg) {
  // FF DB marks a quantisation table. Two length bytes and one byte for precision and table number
  // follow, so the first value is five bytes after the marker. The result is -1 when the marker is
  // missing or the data ends too soon. At quality 95 the base value 16 becomes 1.6, rounded to 2.
  const int at = aJpeg.indexOf(QByteArray("\xFF\xDB", 2));
  return at < 0 || at + 5 >= aJpeg.size() ? -1 : uint8_t(aJpeg[at + 5]);
}

TEST_F(ExecFormTest, PictureExportWritesAJpegIntoTheStillFolder) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  // Set before GetDataFolder is asked, whose folder is then created: the export offers a name when
  // this folder exists and none when it does not.
  qputenv("LUMORA_DATA", data.path().toUtf8());
  ASSERT_TRUE(QDir().mkpath(GetDataFolder(TCoreContext::Get())));
  // This path need not exist; the export uses the book's base name from it for the picture's name.
  SysInfo().FileName = QStringLiteral("/somewhere/さんすう.lmm");
  AddPages(2);
  book_->SetPage(2);
  MakeForm();
  ShowWithBasePanel({1024, 768});
  QString askedFolder, askedName, answer;
  // Stands in for the file dialog: it records what was offered and returns answer, where an empty
  // string means cancelled.
  form_->SavePictureDialog = [&](const QString &aFolder, const QString &aName) {
    askedFolder = aFolder;
    askedName = aName;
    return answer;
  };
  // Cancelled: nothing written.
  EXPECT_FALSE(form_->SavePageToJpegExecute());
  // The still folder is made before the question is asked, so it exists even after a cancel, but
  // empty.
  const QString still = GetDataFolder(TCoreContext::Get()) + QStringLiteral("/静止画");
  EXPECT_EQ(askedFolder, still);
  EXPECT_TRUE(QDir(still).exists());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^さんすう_P2\\[[0-9A-Za-z]+\\]\\.jpg$"))
                  .match(askedName)
                  .hasMatch())
      << askedName.toStdString();
  EXPECT_TRUE(QDir(still).entryList(QDir::Files).isEmpty());

  // The offered name is accepted as it stands, which gives a file in the still folder.
  answer = QDir(still).filePath(askedName);
  EXPECT_TRUE(form_->SavePageToJpegExecute());
  QFile file(answer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray jpeg = file.readAll();
  EXPECT_TRUE(jpeg.startsWith(QByteArray("\xFF\xD8", 2)));
  EXPECT_EQ(FirstQuantValue(jpeg), 2);
  // The picture has the size of the page on screen, here the book's own 1024 by 768.
  EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(1024, 768));
  // Each export has a new id; the folder chosen last is offered next.
  const QString name = askedName;
  QDir(dir_.path()).mkpath(QStringLiteral("other"));
  answer = dir_.filePath(QStringLiteral("other/x.jpg"));
  EXPECT_TRUE(form_->SavePageToJpegExecute());
  EXPECT_NE(askedName, name);
  // A cancelled call is enough to read the next offer, which must be the folder of the file
  // written just before.
  answer.clear();
  form_->SavePageToJpegExecute();
  EXPECT_EQ(askedFolder, dir_.filePath(QStringLiteral("other")));
}

TEST_F(ExecFormTest, PictureExportWithoutTheSharedFolderOffersNoName) {
  qputenv("LUMORA_DATA", dir_.filePath(QStringLiteral("missing")).toUtf8());
  MakeForm();
  // A start value other than empty proves that the dialog was really called with an empty name.
  QString askedName = QStringLiteral("unset");
  form_->SavePictureDialog = [&](const QString &, const QString &aName) {
    askedName = aName;
    return QString();
  };
  EXPECT_FALSE(form_->SavePageToJpegExecute());
  EXPECT_TRUE(askedName.isEmpty());
}

TEST_F(ExecFormTest, DroppedFilesThatFailAreSaid) {
  MakeForm();
  QString message;
  QStringList received;
  // The receiver throws whatever message holds at the time, so each drop can fail in its own way.
  // DropFiles must catch it and show a message.
  form_->AcceptDropFiles = [&](const QStringList &aFiles) {
    received = aFiles;
    throw Exception(message);
  };
  message = QStringLiteral("old.lmm はV2.0以前のファイルです");
  form_->DropFiles({QStringLiteral("/tmp/old.lmm")});
  EXPECT_EQ(received, QStringList{QStringLiteral("/tmp/old.lmm")});
  message = QStringLiteral("ファイルがありません：/tmp/x.lmm");
  form_->DropFiles({QStringLiteral("/tmp/x.lmm")});
  // The message about a file from before V2.0 is replaced by advice to load it in authoring mode;
  // the other one is shown unchanged.
  EXPECT_EQ(box_->Shown(),
            (QStringList{QStringLiteral("V2.0以前のファイルは編集モードで読込んで下さい。"),
                         QStringLiteral("ファイルがありません：/tmp/x.lmm")}));
}

TEST_F(ExecFormTest, ClosingBackToAuthoringNeverAsksAndGivesTheBaseFormBack) {
  int asked = 0;
  MakeForm();
  // The comma expression counts the question and then answers false, which refuses the close.
  form_->CloseQuestion = [&] { return ++asked, false; };
  ShowWithBasePanel({946, 690});
  // Closing the program: the question refuses.
  EXPECT_FALSE(form_->close());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(base_->parentWidget(), form_->GraphicPanel());

  // Marks the close as a return to authoring: it goes through without the question, so the count
  // stays at 1.
  form_->CanQuit = false;
  EXPECT_TRUE(form_->close());
  EXPECT_EQ(asked, 1);
  // The base form must be out of the window before the window is freed. As a child it would be
  // deleted with it, and base_ would delete it again.
  EXPECT_EQ(base_->parentWidget(), nullptr);
  EXPECT_TRUE(base_->isHidden());
  // The window frees itself.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form_.isNull());
  EXPECT_EQ(ExecForm(TCoreContext::Get()), nullptr);
  EXPECT_EQ(ExecContextOf(TCoreContext::Get()).ExecWindow, nullptr);
}

// A window closed by a mode switch is freed from the event loop, which may
// run after its context has ended: it then leaves the context running by
// then alone, even one that names it (as a mix-up of the two would find
// it).
TEST_F(ExecFormTest, AWindowFreedAfterItsContextLeavesContextsAlone) {
  MakeForm();
  ShowWithBasePanel({946, 690});
  // The pointers are taken while the window and its context are alive, as they cannot be looked up
  // through the context afterwards. The interface pointer may differ in address from the form, so
  // it is kept separately.
  TExecForm *const form = form_.data();
  IExecWindow *const window = form;
  TButtonMediator *const mediator = form->BtnMediator();
  // The first context is ended with the window still alive, the book going before it as in
  // TearDown.
  book_.reset();
  SetCurrentBook(nullptr);
  TCoreContext::Reset();
  TCoreContext &next = StartProgram();
  TExecContext &exec = ExecContextOf(next);
  // The new context is made to name the old window in all four places. A destructor that merely
  // compared pointers would clear them, so finding them unchanged shows that it goes by its own
  // context.
  exec.ExecForm = form;
  exec.ExecWindow = window;
  MonitorSetter(next).HomeRectOwner = form;
  SysInfo().BtnMediator = mediator;
  delete form;
  // The addresses are compared and nothing is read through them, as the window is gone.
  EXPECT_EQ(exec.ExecForm, form);
  EXPECT_EQ(exec.ExecWindow, window);
  EXPECT_EQ(MonitorSetter(next).HomeRectOwner, form);
  EXPECT_EQ(SysInfo().BtnMediator, mediator);
  // Cleared by hand, because these now point to freed objects and TearDown still works with this
  // context.
  exec.ExecForm = nullptr;
  exec.ExecWindow = nullptr;
  MonitorSetter(next).HomeRectOwner = nullptr;
  SysInfo().BtnMediator = nullptr;
}

} // namespace
} // namespace lumora::test
