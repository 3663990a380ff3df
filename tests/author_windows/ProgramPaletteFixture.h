#pragma once
// The real program windows (author window, palette, book menu) started
// over the palette fixture's data folder, offscreen; the application's and
// organisation's names, which the program sets, are given back after.
#include <QCoreApplication>
#include <memory>

#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/Startup.h"
#include "tests/author_windows/PaletteFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

class ProgramPaletteFixture : public PaletteFixture {
protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    appName_ = QCoreApplication::applicationName();
    orgName_ = QCoreApplication::organizationName();
  }
  void TearDown() override {
    if (TAuthorCreator *author = Author(); author && author->Form())
      author->Form()->CanQuit = false;
    program_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetCurrentBook(book_.get());
    PaletteFixture::TearDown();
    QCoreApplication::setApplicationName(appName_);
    QCoreApplication::setOrganizationName(orgName_);
  }
  static TAuthorCreator *Author() {
    return SystemStarted() ? dynamic_cast<TAuthorCreator *>(SysInfo().AuthorCreator) : nullptr;
  }

  QString appName_, orgName_;
  std::unique_ptr<TProgramWindows> program_;
};

} // namespace lumora::test
