#pragma once
// The program context of the benchmarks that work on a page of the shell:
// the offscreen widget application, a silent message box and the context
// started in a folder of its own with the program's classes and the
// benchmark's own; all of it goes again with the object.
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/ProgramClasses.h"
#include "bench/WidgetApp.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

namespace lumora::bench {

class TShellContext {
public:
  explicit TShellContext(std::function<void(TObjClassList &)> aMoreClasses) {
    OffscreenApp();
    SetMessageBox(std::make_unique<test::TSilentBox>());
    StartShell(test::CoreStartup({.RegisterClasses =
                                      [more = std::move(aMoreClasses)](TObjClassList &aList) {
                                        RegisterProgramClasses(aList);
                                        if (more) more(aList);
                                      },
                                  .SystemState = true,
                                  .ProgramFolder = dir_.path()}));
  }
  ~TShellContext() {
    TCoreContext::Reset();
    SetMessageBox(nullptr);
  }
  TShellContext(const TShellContext &) = delete;
  TShellContext &operator=(const TShellContext &) = delete;

private:
  QTemporaryDir dir_;
};

// A new empty author book of aWidth x aHeight whose work page is where new
// objects go; closed, and no longer current, when it goes.
class TBenchPage {
public:
  TBenchPage(int aWidth, int aHeight) : book(NewObject<TAuthorBook>()) {
    NewEmptyBook(*book);
    book->WinWidth = aWidth;
    book->WinHeight = aHeight;
    page = book->WorkPage;
    TMakeInfo2::Get().RootObj = [p = page] { return p; };
  }
  ~TBenchPage() {
    TMakeInfo2::Get().RootObj = nullptr;
    book->CloseBook();
    SetCurrentBook(nullptr);
  }
  TBenchPage(const TBenchPage &) = delete;
  TBenchPage &operator=(const TBenchPage &) = delete;

  std::unique_ptr<TAuthorBook> book;
  TCustomCompo *page = nullptr;
};

} // namespace lumora::bench
