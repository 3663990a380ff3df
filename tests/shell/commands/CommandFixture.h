#pragma once
// A program context with the author book (common page and page 1), the
// base form and the author handler over it, and two figures on page 1: the
// ground the editing and page commands run on.
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/input/AuthorHandler.h"
#include "shell/startup/BaseForm.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "shell/undo/AbUndo.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"

namespace lumora::test {

class CommandFixture : public ::testing::Test {
protected:
  void SetUp() override {
    SetMessageBox(std::make_unique<TStderrMessageBox>());
    ASSERT_TRUE(dir_.isValid());
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    RegisterKinds();
    ClipboardClear();
    book_ = NewObject<TAuthorBook>();
    NewEmptyBook(*book_);
    window_ = std::make_unique<QWidget>();
    window_->resize(TBaseForm::kDesignWidth, TBaseForm::kDesignHeight);
    form_ = new TBaseForm(window_.get());
    form_->setGeometry(window_->rect());
    handler_ = new TAuthorHandler(form_, form_, [] { return CurrentWorkPage(); });
    handler_->Construct(nullptr);
    rect_ = Place(NewObject<TTestRect>(), 100, 100);
    other_ = Place(NewObject<TTestRect>(), 300, 100);
  }
  void TearDown() override {
    window_.reset();
    book_.reset();
    SetCurrentBook(nullptr);
    TCoreContext::Reset();
    SetMessageBox(nullptr);
  }
  virtual void RegisterKinds() { ObjClassList().Add<TTestRect>(); }

  TCustomCompo &Page() const { return *book_->WorkPage; }
  template <class T> T *Place(std::unique_ptr<T> aObj, double x, double y) {
    aObj->SetId(++lastId_);
    T *obj = static_cast<T *>(Page().AddObj(std::move(aObj)));
    obj->Place({{x, y}, {x + 100, y}, {x + 100, y + 50}, {x, y + 50}});
    return obj;
  }
  void Click(int x, int y, TShiftState aShift = {}) {
    TShiftState down = aShift;
    down.Include(ssLeft);
    handler_->MouseDown(mbLeft, down, x, y);
    handler_->MouseUp(mbLeft, aShift, x, y);
  }
  TMultiTrac *Trac() const {
    auto *multi = dynamic_cast<TMultiObjEvent *>(handler_->MouseEvent());
    return multi ? multi->MultiTrac() : nullptr;
  }
  // The operators of the undo records, oldest first.
  std::vector<int> Operators() const {
    std::vector<int> ops;
    for (const auto &record : AbUndo()->Records())
      if (const auto *obj = dynamic_cast<const TUndoObj *>(record.get()))
        ops.push_back(obj->FOperator);
    return ops;
  }

  QTemporaryDir dir_;
  std::unique_ptr<TAuthorBook> book_;
  std::unique_ptr<QWidget> window_;
  TBaseForm *form_ = nullptr;
  TAuthorHandler *handler_ = nullptr;
  TTestRect *rect_ = nullptr;
  TTestRect *other_ = nullptr;
  int64_t lastId_ = 1000;
};

} // namespace lumora::test
