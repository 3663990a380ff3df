// The process names read from a /proc-like folder, the main-thread helper
// and the default message box.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "platform/system/Exception.h"
#include "platform/system/PlatformContext.h"
#include "platform/system/ProcessList.h"
#include "platform/system/Synchronize.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/ProcessLists.h"

namespace lumora {
namespace {

// ASSERT_TRUE returns from this helper alone, so after a failed open the calling test still runs
// on. The bytes are flushed when f closes on leaving the scope.
void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(ProcessListTest, NamesComeFromTheExeLinkOrElseComm) {
  QTemporaryDir proc;
  ASSERT_TRUE(proc.isValid());
  QDir root(proc.path());
  // 78 stays empty, with neither a link nor a comm file, so it must add no name at all; sys is
  // likewise left empty.
  for (const char *d : {"12", "34", "56", "78", "self", "sys"})
    ASSERT_TRUE(root.mkdir(QString::fromLatin1(d)));
  // QFile::link does not need its target to exist, so the name has to come from the link's text,
  // not from the file it points to.
  ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/lumora"), root.filePath("12/exe")));
  // A replaced program file is marked in the link.
  ASSERT_TRUE(
      QFile::link(QStringLiteral("/opt/LumoraShow.exe (deleted)"), root.filePath("34/exe")));
  // No readable link: the command name.
  WriteFile(root.filePath("56/comm"), "kworker/0:1\n");
  // Folders that are not process ids are not processes.
  ASSERT_TRUE(QFile::link(QStringLiteral("/usr/bin/other"), root.filePath("self/exe")));
  QStringList names = TProcProcessList(proc.path()).ExeNames();
  // The order of the names is not part of what is tested. Sorting is case-sensitive, which puts
  // "LumoraShow.exe" before "kworker/0:1" and "lumora".
  names.sort();
  EXPECT_EQ(names, QStringList({"LumoraShow.exe", "kworker/0:1", "lumora"}));
}

TEST(ProcessListTest, TheRealListHoldsThisProgram) {
  // Depends on the test binary being named platform_tests.
  const QStringList names = TProcProcessList().ExeNames();
  EXPECT_TRUE(names.contains(QStringLiteral("platform_tests")));
}

TEST(ProcessListTest, AnInstalledListReplacesTheReader) {
  TPlatformContext &platform = TPlatformContext::Get();
  SetProcessList(std::make_unique<test::TFakeProcessList>(QStringList{QStringLiteral("x")}));
  EXPECT_EQ(ProcessList(platform).ExeNames(), QStringList({"x"}));
  // Passing null brings the /proc reader back, so the fake does not leak into later tests.
  SetProcessList(nullptr);
  EXPECT_NE(dynamic_cast<const TProcProcessList *>(&ProcessList(platform)), nullptr);
}

// Processes events until done() holds; false when that takes too long.
bool WaitUntil(const std::function<bool()> &done) {
  QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Each turn handles events for at most 10 ms, so a steady stream of them cannot keep done()
    // and the deadline from being checked.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

TEST(SynchronizeTest, AWorkerRunsItsStepInTheMainThreadAndGetsItsError) {
  QThread *main = QThread::currentThread();
  // Atomic because the main thread polls it while the worker runs; ranIn and error are plain,
  // being read only after join().
  std::atomic<bool> finished{false};
  QThread *ranIn = nullptr;
  QString error;
  std::thread worker([&] {
    Synchronize([&] { ranIn = QThread::currentThread(); });
    try {
      Synchronize([] { throw Exception(QStringLiteral("step failed")); });
    } catch (const Exception &e) {
      error = e.Message();
    }
    finished = true;
  });
  // The worker's steps need this thread to process events, so the wait comes before join();
  // joining first would block both threads.
  const bool done = WaitUntil([&] { return finished.load(); });
  // Joined before the assertion, since returning with a joinable std::thread would terminate the
  // program.
  worker.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(ranIn, main);
  EXPECT_EQ(error, QStringLiteral("step failed"));

  // In the main thread the step runs at once.
  bool ran = false;
  // No events are processed before the check, so a step merely queued would leave ran false.
  Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(MessageBoxTest, TheDefaultBoxKeepsTheTextAndAnswersTheFirstButton) {
  auto box = std::make_unique<TStderrMessageBox>();
  // Ownership moves away in the next call, so b only observes the box and is last used before the
  // box is replaced.
  TStderrMessageBox *b = box.get();
  SetMessageBox(std::move(box));
  EXPECT_EQ(MessageBox(TPlatformContext::Get())
                .Show(QStringLiteral("保存しますか？"), QStringLiteral("Lumora"),
                      TMsgButtons::mbYesNoCancel),
            TMsgResult::mrYes);
  // A second button set with a different first button shows that the answer follows the buttons.
  EXPECT_EQ(MessageBox(TPlatformContext::Get())
                .Show(QStringLiteral("ok"), QString(), TMsgButtons::mbOKCancel),
            TMsgResult::mrOk);
  // Texts are kept in the order shown, without the titles.
  EXPECT_EQ(b->Shown(), QStringList({QStringLiteral("保存しますか？"), QStringLiteral("ok")}));
  SetMessageBox(nullptr);
  EXPECT_NE(dynamic_cast<TStderrMessageBox *>(&MessageBox(TPlatformContext::Get())), nullptr);
}

} // namespace
} // namespace lumora
