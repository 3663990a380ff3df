// The mode-button mediator on a tool bar like the author window's: which
// buttons a press releases, the link-mode guard, ClearState, the page
// buttons and the mediator's lifetime.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

#include "app/ProgramClasses.h"
#include "core/book/ActBlockList.h"
#include "core/book/BookClasses.h"
#include "core/drawable/CoreClasses.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Drives a button mediator through presses, clears and direct state calls, and compares which
// buttons stay down and which actions stay checked. A table describes the buttons; SetUp starts a
// context and registers a button and an action for each row, and the tests then look both up by
// key. Press and PutDown set up a state, the mediator reacts, and Down reads the result back as
// one string. The last tests free the mediator, its context or a button in unusual orders, so
// ownership matters as much as state here.
struct ButtonDef {
  const char *key; // the button's name in the tests
  const char *action;
  // Chooses AddForce over AddNormal; a force button stays down through an ordinary press and
  // through ClearState(false).
  bool force;
  TObjMode mode;
  // Buttons of group 1 release each other, group 0 is released by a press from other groups too,
  // and -1 marks a button outside both.
  int group;
};

// A part of the author window's tool bar.
const ButtonDef kButtons[] = {
    {"menu", "BookMenu", false, omNon, -1},       {"clear", "ClearSelect", true, omNon, 0},
    {"snap", "AdsorbMode", true, omNon, 0},       {"mirror", "Mirror", false, omNon, 0},
    {"prev", "PrePage", false, omNon, 0},         {"next", "NextPage", false, omNon, 0},
    {"rotate", "GrabRotate", false, omRotate, 1}, {"dropper", "Spoit", false, omSpoit, 1},
    {"paint", "Coating", false, omCoating, 1},    {"link", "LinkMode", false, omLink, 1},
};

class ButtonMediatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // If this fails, SetUp stops here but TearDown still runs, with mediator_ null.
    ASSERT_TRUE(dir_.isValid());
    StartShell(
        CoreStartup({.RegisterClasses = RegisterProgramClasses, .ProgramFolder = dir_.path()}));

    mediator_ = TButtonMediator::Create(TCoreContext::Get());
    for (const ButtonDef &def : kButtons) {
      auto button = std::make_unique<TP1PicButton>();
      auto action = std::make_unique<TAction>(QString::fromLatin1(def.action));
      // Registration comes before the moves below, because get() returns null once the pointer is
      // moved from. The objects themselves stay put, so the addresses given to the mediator remain
      // valid.
      if (def.force)
        mediator_->AddForce(button.get(), action.get(), def.mode, def.group);
      else
        mediator_->AddNormal(button.get(), action.get(), def.mode, def.group);
      buttons_[def.key] = std::move(button);
      actions_[def.key] = std::move(action);
    }
  }
  void TearDown() override {
    // Cleanup runs while the buttons and actions still exist, and the context goes last. The
    // handle is null here when a test has already dropped it.
    if (mediator_) mediator_->Cleanup();
    mediator_.reset();
    buttons_.clear();
    actions_.clear();
    book_.reset();
    SetCurrentBook(nullptr);
    TCoreContext::Reset();
  }

  TP1PicButton &Button(const std::string &key) { return *buttons_.at(key); }
  TAction &Action(const std::string &key) { return *actions_.at(key); }
  // The button was put down and its action run, as a press does; then the
  // window tells the mediator.
  void Press(const std::string &key) {
    // Button and action are both set before Click, so the mediator sees the pressed button as
    // already down and only has to settle the others, or undo the press in link mode.
    Button(key).SetState(bsDown);
    Action(key).SetChecked(true);
    mediator_->Click(&Button(key));
  }
  // Sets the state without telling the mediator, so a test can start from combinations that
  // presses would not leave, such as every button down.
  void PutDown(const std::string &key) {
    Button(key).SetState(bsDown);
    Action(key).SetChecked(true);
  }
  // The keys of the buttons down, in table order, and a check that each
  // button's action is checked exactly while it is down.
  std::string Down() {
    std::string down;
    for (const ButtonDef &def : kButtons) {
      const bool isDown = Button(def.key).State() == bsDown;
      EXPECT_EQ(Action(def.key).Checked(), isDown) << def.key;
      if (isDown) down += std::string(down.empty() ? "" : " ") + def.key;
    }
    return down;
  }

  QTemporaryDir dir_;
  std::shared_ptr<TButtonMediator> mediator_;
  std::map<std::string, std::unique_ptr<TP1PicButton>> buttons_;
  std::map<std::string, std::unique_ptr<TAction>> actions_;
  std::unique_ptr<TAuthorBook> book_;
};

TEST_F(ButtonMediatorTest, RegistersGroupsAndPageOperations) {
  EXPECT_EQ(mediator_->OpCount(), int(std::size(kButtons)));
  // The tag carries the group number, and registration also ties the button to its action.
  EXPECT_EQ(Button("menu").Tag(), -1);
  EXPECT_EQ(Button("paint").Tag(), 1);
  EXPECT_EQ(Button("paint").Action(), &Action("paint"));
}

TEST_F(ButtonMediatorTest, PressReleasesByGroupAndForce) {
  struct Case {
    const char *name;
    std::vector<std::string> down;
    std::string pressed;
    std::string after;
  };
  // Each row gives the buttons down beforehand, the one pressed and those down afterwards. With
  // dropper down, pressing mirror gives "mirror dropper": the result follows the table, not the
  // order of presses.
  const Case cases[] = {
      {"same group releases", {"dropper"}, "paint", "paint"},
      {"group 0 press keeps group 1", {"dropper"}, "mirror", "mirror dropper"},
      {"group 0 released by any press", {"mirror"}, "rotate", "rotate"},
      {"group 0 released by group -1", {"mirror"}, "menu", "menu"},
      {"clear releases group 0 and snap", {"snap", "mirror", "dropper"}, "clear", "clear dropper"},
      {"ordinary press never releases snap", {"snap"}, "mirror", "snap mirror"},
      {"link guard undoes a rotate press", {"link"}, "rotate", "link"},
      {"link guard turns snapping off", {"snap", "link"}, "snap", "link"},
      {"clear passes in link mode", {"mirror", "link"}, "clear", "clear link"},
      {"link button itself in link mode", {"link", "mirror"}, "link", "link"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one mediator, so the clear must be forced. A plain one would leave snap down
    // after the "ordinary press never releases snap" row, and the next row would yield "snap link"
    // instead of "link".
    mediator_->ClearState(true);
    for (const std::string &key : c.down)
      PutDown(key);
    Press(c.pressed);
    EXPECT_EQ(Down(), c.after);
  }
}

TEST_F(ButtonMediatorTest, ClearStateLeavesForceButtonsUnlessForced) {
  for (const ButtonDef &def : kButtons)
    PutDown(def.key);
  // Disabled here so that the check below proves ClearState enables an ordinary action again as
  // well as releasing it.
  Action("paint").SetEnabled(false);
  Button("paint").SetEnabled(true); // the button follows only a change
  PutDown("paint");
  mediator_->ClearState(false);
  EXPECT_EQ(Down(), "clear snap");
  EXPECT_TRUE(Action("paint").Enabled());
  mediator_->ClearState(true);
  EXPECT_EQ(Down(), "");
}

TEST_F(ButtonMediatorTest, PageButtonsFollowTheCurrentPage) {
  book_ = NewObject<TAuthorBook>();
  NewEmptyBook(*book_); // the common page and page 1
  std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
  page->Name = page->CreateName(true);
  // The book now has pages 1 and 2 beside the common page. From page 1 only next is open, as the
  // common page does not count as a previous one; from page 2 only prev is.
  page->Param.SetObjValue(2);
  book_->AddObj(std::move(page));
  struct Case {
    int page;
    bool pre, next;
  };
  for (const Case &c : {Case{1, false, true}, Case{2, true, false}}) {
    SCOPED_TRACE(c.page);
    book_->SetPage(c.page);
    // Both start down, so ClearState has to release them as well as set whether they are enabled.
    // On page 1, prev ends as bsDisabled and next as bsUp.
    PutDown("prev");
    PutDown("next");
    mediator_->ClearState(false);
    EXPECT_EQ(Action("prev").Enabled(), c.pre);
    EXPECT_EQ(Action("next").Enabled(), c.next);
    EXPECT_EQ(Button("prev").State(), c.pre ? bsUp : bsDisabled);
    EXPECT_EQ(Button("next").State(), c.next ? bsUp : bsDisabled);
    EXPECT_FALSE(Action("prev").Checked());
  }
  // Without a current book neither way is open.
  SetCurrentBook(nullptr);
  mediator_->ClearState(false);
  EXPECT_FALSE(Action("prev").Enabled());
  EXPECT_FALSE(Action("next").Enabled());
}

TEST_F(ButtonMediatorTest, ModeFollowsTheButtonAndStateCalls) {
  EXPECT_FALSE(mediator_->IsMode(omLink));
  Press("link");
  EXPECT_TRUE(mediator_->IsMode(omLink));
  EXPECT_FALSE(mediator_->IsMode(omRotate));
  EXPECT_EQ(mediator_->GetButtonState(&Action("link")), bsDown);
  mediator_->SetButtonState(&Action("link"), bsUp);
  EXPECT_FALSE(mediator_->IsMode(omLink));

  // SetState goes by the action and changes both sides: the action becomes checked and its
  // button's mode becomes active.
  mediator_->SetState(&Action("dropper"), true);
  EXPECT_TRUE(mediator_->IsMode(omSpoit));
  EXPECT_TRUE(Action("dropper").Checked());
  PutDown("paint");
  // Unchecks dropper, which shares group 1 with paint, but does not end its mode: omSpoit still
  // holds further down, because the mode is read from the button and not from the action's check.
  mediator_->SetActionState(&Action("paint"));
  EXPECT_FALSE(Action("dropper").Checked());
  EXPECT_TRUE(Action("paint").Checked());

  // Unregistered actions and buttons are ignored.
  TAction stranger(QStringLiteral("Stranger"));
  TP1PicButton loose;
  EXPECT_EQ(mediator_->GetButtonState(&stranger), bsDisabled);
  mediator_->SetState(&stranger, true);
  mediator_->SetButtonState(&stranger, bsDown);
  loose.SetState(bsDown);
  mediator_->Click(&loose);
  mediator_->Remove(&loose);
  EXPECT_EQ(mediator_->OpCount(), int(std::size(kButtons)));
  EXPECT_TRUE(mediator_->IsMode(omSpoit));

  // After removal the action is answered like an unregistered one, with bsDisabled.
  mediator_->Remove(&Button("dropper"));
  EXPECT_FALSE(mediator_->IsMode(omSpoit));
  EXPECT_EQ(mediator_->GetButtonState(&Action("dropper")), bsDisabled);
}

TEST_F(ButtonMediatorTest, CleanupFreesOperationsAndMediator) {
  SysInfo().BtnMediator = mediator_.get();
  // A weak pointer observes the mediator's lifetime without prolonging it.
  const std::weak_ptr<TButtonMediator> watch = mediator_;
  // The window's handle goes first: the operations keep the mediator.
  TButtonMediator *raw = mediator_.get();
  mediator_.reset();
  ASSERT_FALSE(watch.expired());
  // The operations and the mediator hold each other, so dropping the handle alone would leak them.
  // Cleanup breaks the cycle and here frees the mediator, so raw must not be used afterwards.
  raw->Cleanup();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(SysInfo().BtnMediator, nullptr);

  // The usual order: Cleanup, then the window drops its handle.
  mediator_ = TButtonMediator::Create(TCoreContext::Get());
  mediator_->AddNormal(&Button("rotate"), &Action("rotate"), omRotate, 1);
  mediator_->Cleanup();
  EXPECT_EQ(mediator_->OpCount(), 0);
  // The operations have given up their references, leaving the fixture's handle as sole owner.
  EXPECT_EQ(mediator_.use_count(), 1);
}

// A mediator lives as long as its window's handle, which may go after the
// context it was made in: asked then, its page buttons find no page, and
// freed, it leaves the next context's mediator alone.
TEST_F(ButtonMediatorTest, AMediatorOutlivingItsContextReachesNeitherThatNorTheNext) {
  book_ = NewObject<TAuthorBook>();
  NewEmptyBook(*book_);
  std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
  page->Name = page->CreateName(true);
  page->Param.SetObjValue(2);
  book_->AddObj(std::move(page));
  book_->SetPage(1);
  mediator_->ClearState(false);
  // Makes sure next was open in the first context, so finding it closed later really shows that
  // the old page is no longer reached.
  ASSERT_TRUE(Action("next").Enabled());
  SysInfo().BtnMediator = mediator_.get();
  // The book goes before its context, while the mediator is deliberately kept past it.
  book_.reset();
  TCoreContext::Reset();
  StartShell(
      CoreStartup({.RegisterClasses = RegisterProgramClasses, .ProgramFolder = dir_.path()}));
  const std::shared_ptr<TButtonMediator> next = TButtonMediator::Create(TCoreContext::Get());
  SysInfo().BtnMediator = next.get();

  mediator_->ClearState(false);
  EXPECT_FALSE(Action("prev").Enabled());
  EXPECT_FALSE(Action("next").Enabled());
  mediator_->Cleanup();
  mediator_.reset();
  // Freeing a mediator clears this pointer only if it points to that mediator; here it belongs to
  // the new one and must survive.
  EXPECT_EQ(SysInfo().BtnMediator, next.get());
  // The new mediator is a local that dies before TearDown, so the context must not keep its
  // address.
  SysInfo().BtnMediator = nullptr;
}

TEST_F(ButtonMediatorTest, ButtonFreedBeforeTheMediatorCountsAsNone) {
  // Put down first, so that the mode ending below comes from the button being freed and not from
  // it being up. Its action lives on, still checked.
  PutDown("dropper");
  buttons_.erase("dropper");
  EXPECT_FALSE(mediator_->IsMode(omSpoit));
  // Press and forced clear both go over the registered operations, including the one whose button
  // is gone, and must pass over it.
  Press("paint");
  mediator_->ClearState(true);
  EXPECT_EQ(mediator_->GetButtonState(&Action("dropper")), bsDisabled);
}

} // namespace
} // namespace lumora::test
