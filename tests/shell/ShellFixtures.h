#pragma once
// The grounds the shell and presentation tests share: figures placed as
// 100 x 50 rectangles, a program context with an empty author book, the
// same with the base form and a mouse handler over it, and the recorded
// services (message box, registry, close prompt) of the command tests.
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "app/ProgramClasses.h"
#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Registry.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/CloseOKDlg.h"
#include "shell/books/OpenFile.h"
#include "shell/input/MouseEvents.h"
#include "shell/input/MouseHandler.h"
#include "shell/modes/AuthorCommands.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// aObj's points: a 100 x 50 rectangle with its top left corner at (x, y).
template <class T> T *PlaceRect(T *aObj, double x, double y) {
  aObj->Place({{x, y}, {x + 100, y}, {x + 100, y + 50}, {x, y + 50}});
  return aObj;
}

// A new figure with an id of its own (ReName), added to aPage and placed
// as PlaceRect.
inline TTestRect *PlaceFigure(TCustomCompo *aPage, double x, double y) {
  std::unique_ptr<TTestRect> made = NewObject<TTestRect>();
  made->ReName(0);
  return PlaceRect(static_cast<TTestRect *>(aPage->AddObj(std::move(made))), x, y);
}

// The program context started in the test folder, the test figure kind
// registered, new ids that never wait for the clock, and an empty author
// book (common page and page 1).
class BookFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The shell's classes only: the tests stand in for the memos of the
    // text subsystem with their own kind of that name.
    StartShell(CoreStartup({.RegisterClasses = RegisterShellClasses,
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    ObjClassList().Add<TTestRect>();
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    book_ = NewObject<TAuthorBook>();
    NewEmptyBook(*book_);
  }
  void TearDown() override {
    DropBook();
    TCoreContext::Reset();
  }
  // Frees the book; no book is current.
  void DropBook() {
    book_.reset();
    SetCurrentBook(nullptr);
  }

  QTemporaryDir dir_;
  std::unique_ptr<TAuthorBook> book_;
};

// The program context started in the test folder with NewMessageBox() as
// the message box and the kinds of RegisterKinds(); an empty author book;
// the base form in a window of the designed size, and a THandler over it
// working on the current work page. Objects are placed with ids of their
// own, counted on from lastId_.
template <class THandler> class HandlerFixture : public ::testing::Test {
protected:
  void SetUp() override {
    SetMessageBox(NewMessageBox());
    ASSERT_TRUE(dir_.isValid());
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    RegisterKinds();
    book_ = NewObject<TAuthorBook>();
    NewEmptyBook(*book_);
    window_ = std::make_unique<QWidget>();
    window_->resize(TBaseForm::kDesignWidth, TBaseForm::kDesignHeight);
    form_ = new TBaseForm(TCoreContext::Get(), window_.get());
    form_->setGeometry(window_->rect());
    handler_ = new THandler(TCoreContext::Get(), form_, form_,
                            [] { return CurrentWorkPage(TCoreContext::Get()); });
    handler_->Construct(nullptr);
  }
  void TearDown() override {
    window_.reset();
    book_.reset();
    SetCurrentBook(nullptr);
    TCoreContext::Reset();
    SetMessageBox(nullptr);
  }
  virtual std::unique_ptr<IMessageBox> NewMessageBox() {
    return std::make_unique<TStderrMessageBox>();
  }
  virtual void RegisterKinds() { ObjClassList().Add<TTestRect>(); }

  TCustomCompo &Page() const { return *book_->WorkPage; }
  // aObj on the work page with the next id (objects are found again by
  // their ids: each its own).
  template <class T> T *Add(std::unique_ptr<T> aObj) {
    aObj->SetId(++lastId_);
    return static_cast<T *>(Page().AddObj(std::move(aObj)));
  }
  // Add, then PlaceRect.
  template <class T> T *Place(std::unique_ptr<T> aObj, double x, double y) {
    return PlaceRect(Add(std::move(aObj)), x, y);
  }

  static TShiftState With(TShiftState aShift, TShiftStateElem aBit) {
    aShift.Include(aBit);
    return aShift;
  }
  // The button goes down with its own bit in the shift state.
  void Press(int x, int y, TShiftState aShift = {}, TMouseButton aButton = mbLeft) {
    handler_->MouseDown(aButton, With(aShift, aButton == mbRight ? ssRight : ssLeft), x, y);
  }
  void Release(int x, int y, TShiftState aShift = {}, TMouseButton aButton = mbLeft) {
    handler_->MouseUp(aButton, aShift, x, y);
  }
  void Click(int x, int y, TShiftState aShift = {}) {
    Press(x, y, aShift);
    Release(x, y, aShift);
  }
  // A press, aMoves moves with the left button held (evenly to the end
  // point) and a release there.
  void Drag(int x0, int y0, int x1, int y1, int aMoves, TShiftState aShift = {}) {
    Press(x0, y0, aShift);
    for (int step = 1; step <= aMoves; ++step)
      handler_->MouseMove(With(aShift, ssLeft), x0 + (x1 - x0) * step / aMoves,
                          y0 + (y1 - y0) * step / aMoves);
    Release(x1, y1, aShift);
  }
  TEventClass Current() const { return handler_->MouseEvent()->ClassType(); }

  QTemporaryDir dir_;
  std::unique_ptr<TAuthorBook> book_;
  std::unique_ptr<QWidget> window_;
  TBaseForm *form_ = nullptr;
  THandler *handler_ = nullptr;
  int64_t lastId_ = 1000;
};

// The services the document and command-module tests put in place of the
// user's: a TRecordBox, a registry in memory, and a close prompt that
// counts its questions and answers answer_.
class RecordingFixture : public ::testing::Test {
protected:
  // Installs the message box and the registry; the program context starts
  // after.
  void InstallServices() {
    auto box = std::make_unique<TRecordBox>();
    messages_ = box.get();
    SetMessageBox(std::move(box));
    auto registry = std::make_unique<TMemoryRegistry>();
    registry_ = registry.get();
    SetRegistry(std::move(registry));
  }
  // Installs the close prompt in the started context (its reset takes it
  // away).
  void InstallClosePrompt() {
    ClosePrompt(TCoreContext::Get()) = [this] {
      ++prompts_;
      return answer_;
    };
  }
  // No book is current, the replaced services come back and the program
  // context is reset.
  void RemoveServices() {
    SetCurrentBook(nullptr);
    SetMessageBox(nullptr);
    SetRegistry(nullptr);
    TCoreContext::Reset();
  }

  QTemporaryDir dir_;
  int prompts_ = 0;
  TCloseResult answer_ = TCloseResult::crNo;
  TRecordBox *messages_ = nullptr;
  TMemoryRegistry *registry_ = nullptr;
};

} // namespace lumora::test
