/*
 * Checks where the program looks for its settings and how the system state built on those paths
 * starts and ends. The path tests work on plain strings and a temporary folder, while the context
 * tests need the core started first and the system context started on top of it. The maths font
 * name outlives both contexts, so the fixture puts it back itself.
 */
#include "core/system/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/book/CoreStart.h"
#include "core/fonts/MetaFont.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/Utilities.h"
#include "platform/system/Exception.h"
#include "platform/text/IniFile.h"
#include "tests/support/StartedContext.h"

namespace lumora {
namespace {

// Only an extension in the last path part is replaced: the dot in the folder lumora.d stays, and
// the leading dot of .lumora does not begin an extension.
TEST(ProgramPathsTest, SettingsFileIsNamedAfterTheProgram) {
  const char *cases[][2] = {
      {"/opt/lumora/lumora", "/opt/lumora/lumora.ini"},
      {"/opt/lumora/lumora.bin", "/opt/lumora/lumora.ini"},
      {"/opt/lumora.d/lumora", "/opt/lumora.d/lumora.ini"},
      {"/opt/lumora/.lumora", "/opt/lumora/.lumora.ini"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ChangeToIniExt(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

TEST(ProgramPathsTest, SettingsBesideTheProgramOnlyWhenThereAndWritable) {
  QTemporaryDir dir;
  const QString program = dir.filePath(QStringLiteral("bin/lumora"));
  const QString config = dir.filePath(QStringLiteral("config"));
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));

  TProgramPaths paths = ResolveProgramPaths(program, config);
  EXPECT_EQ(paths.ProgramFolder, dir.filePath(QStringLiteral("bin/")));
  EXPECT_EQ(paths.SettingsFile, config + QStringLiteral("/lumora.ini"));

  QFile beside(dir.filePath(QStringLiteral("bin/lumora.ini")));
  ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
  beside.close();
  // The settings file is looked for at the time of the call, so the paths must be resolved again
  // once it exists.
  paths = ResolveProgramPaths(program, config);
  EXPECT_EQ(paths.SettingsFile, beside.fileName());
}

class SysContextTest : public ::testing::Test {
protected:
  void SetUp() override { StartCore(); }
  void TearDown() override {
    TCoreContext::Reset();
    SetMathFontName(saved_);
  }
  // Initialised when the fixture is constructed, which is before SetUp, so it holds the name from
  // before StartCore.
  QString saved_ = MathFontName();
};

TEST_F(SysContextTest, StartsWithTheDefaultDataFolderAndResets) {
  // StartCore alone does not start the system context, so asking for it here must throw.
  EXPECT_THROW(StartedSystem(), Exception);
  TProgramPaths paths{QStringLiteral("/p/lumora"), QStringLiteral("/p/"),
                      QStringLiteral("/p/lumora.ini")};
  TSysContext::Start(TCoreContext::Get(), paths);
  EXPECT_EQ(StartedSystem().Paths().SettingsFile, QStringLiteral("/p/lumora.ini"));
  EXPECT_EQ(StartedSystem().Paths().ProgramFolder, QStringLiteral("/p/"));
  EXPECT_EQ(SysInfo().LumoraDir(), QStringLiteral("/Lumora算数"));
  // LumoraDir begins with a slash and DataRoot ends with one, yet the joined path must contain
  // just one.
  EXPECT_EQ(SysInfo().StillFolder(), DataRoot() + QStringLiteral("Lumora算数/静止画/"));
  EXPECT_DOUBLE_EQ(double(SysInfo().Zoom()), 1.0);
  TCoreContext::Get().Free<TSysContext>();
  EXPECT_FALSE(SystemStarted());
}

TEST_F(SysContextTest, StartupReadsTheDigitAndSymbolFace) {
  TIniFile ini;
  ini.SetText(QStringLiteral("[フォント]\n数字・記号 = Noto Sans Math\n"));
  LoadStartupSettings(ini);
  EXPECT_EQ(MathFontName(), QStringLiteral("Noto Sans Math"));
  // An empty file must bring back the default face, not leave the one read before.
  LoadStartupSettings(TIniFile());
  EXPECT_EQ(MathFontName(), QStringLiteral("ms lumora2.0"));
}

} // namespace
} // namespace lumora
