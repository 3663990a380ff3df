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
#include "shell/books/BaseForm.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "shell/undo/AbUndo.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/shell/ShellFixtures.h"

namespace lumora::test {

class CommandFixture : public HandlerFixture<TAuthorHandler> {
protected:
  // The clipboard starts empty; the figures stand at (100, 100) and
  // (300, 100).
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    ClipboardClear();
    rect_ = Place(NewObject<TTestRect>(), 100, 100);
    other_ = Place(NewObject<TTestRect>(), 300, 100);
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

  TTestRect *rect_ = nullptr;
  TTestRect *other_ = nullptr;
};

} // namespace lumora::test
