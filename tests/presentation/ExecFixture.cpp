#include "tests/presentation/ExecFixture.h"
#include "app/ProgramClasses.h"

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/ExecContext.h"
#include "shell/startup/ProgramStart.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// ---- Test kinds ----

TObjInfo TExTestAction::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QStringLiteral("テスト頁動作");
  info.FormType = {otAction};
  info.ActType = {awAction, awPage};
  return info;
}

TExTestAction::TExTestAction() {
  Param.ObjName = QStringLiteral("テスト頁動作");
  Param.ActType = {atShow, awPage};
}

TCommonObj *TExTestAction::Search(TRealPoint aPos, TSearch) {
  // Left and top edges count, right and bottom do not: with Area {100, 100, 150, 150}, x = 100
  // hits and x = 150 misses. The initial all-zero Area is never hit.
  const bool in =
      aPos.rx >= Area.Left && aPos.rx < Area.Right && aPos.ry >= Area.Top && aPos.ry < Area.Bottom;
  return in ? this : nullptr;
}

TObjInfo TExTestTray::GetObjInfo() {
  TObjInfo info = TActContnr::GetObjInfo();
  info.IndexNo = -1;
  info.Name = QStringLiteral("テストトレイ");
  info.ActType = {awAction, awTray};
  return info;
}

TExTestTray::TExTestTray() {
  Param.ObjName = QStringLiteral("テストトレイ");
  Param.ActType = {atShow, awTray};
}

// ---- Fixture ----

void ExecBookFixture::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                          .SystemState = true,
                          .ProgramFolder = dir_.path()}));
  TObjClassList &classes = ObjClassList();
  classes.Add<TTestRect>();
  classes.Add<TExDragRect>();
  classes.Add<TClickTarget>();
  classes.Add<TExTestAction>();
  classes.Add<TExTestTray>();
  TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
  SysInfo().SetSysMode(smExec);
  window_.panel = &panel_;
  ExecContextOf(TCoreContext::Get()).ExecWindow = &window_;
}

void ExecBookFixture::TearDown() {
  // The undo holds a plain pointer to the book, so it goes first; a test making several books
  // resets them in this order too.
  undo_.reset();
  book_.reset();
  if (TExecContext *exec = ExecContextIfAny(TCoreContext::Get())) exec->ExecWindow = nullptr;
  SetCurrentBook(nullptr);
  // TearDown also runs when the folder assertion ends SetUp early, before the shell has started.
  if (SystemStarted()) {
    SysInfo().SetZoom(1);
    SysInfo().SetGrabHandle(nullptr);
  }
  TCoreContext::Reset();
}

void ExecBookFixture::MakeBook(int aPages, int aWidth, int aHeight) {
  book_ = NewObject<TExecBook>();
  book_->WinWidth = aWidth;
  book_->WinHeight = aHeight;
  SetCurrentBook(book_.get());
  SetExecBook(TCoreContext::Get(), book_.get());
  book_->OnPage = [this](TMetaBook *) { ++onPage_; };
  for (int i = 0; i < aPages; ++i) {
    TObjParam param = TExecPage::DefaultParam();
    param.SetObjValue(i);
    std::unique_ptr<TExecPage> page = NewObject<TExecPage>(param);
    page->Name = page->CreateName(true);
    // Pages show their common page under them.
    page->Param.Coating = false;
    book_->AddObj(std::move(page));
  }
  // Page 0 is the common page, so it gets none itself.
  for (int i = 1; i < aPages; ++i)
    book_->Pages(i)->SetPage0(book_->Pages(0));
  undo_ = std::make_unique<TExUndo>(book_.get(), 50);
  SetExecUndo(TCoreContext::Get(), undo_.get());
  book_->Pages(0)->Open(0);
  // Page 1 must exist, so aPages is at least 2. It is shown before the undo opens and before the
  // counter is cleared, so tests start with no record and onPage_ at 0.
  book_->SetPage(1);
  undo_->Open();
  onPage_ = 0;
}

std::vector<int64_t> ExecBookFixture::Ids(TCustomCompo *aPage) {
  std::vector<int64_t> ids;
  // The pool also yields the page itself, which is left out.
  for (TCommonObj *obj : *aPage->Pool())
    if (obj != aPage) ids.push_back(obj->Id());
  return ids;
}

} // namespace lumora::test
