// The registry stand-ins: the same behaviour from the ini file and the
// in-memory one, what the ini file keeps between instances, and the
// program-wide registry.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "platform/system/Exception.h"
#include "platform/system/PlatformContext.h"
#include "platform/system/Registry.h"

namespace lumora {
namespace {

// Four levels deep, so one write under it also has to bring three parent keys into being. The
// backslashes are doubled only in the source; the string itself holds single ones.
const QString kKey = QStringLiteral("SOFTWARE\\Korvane\\LumoraEx\\RecentFiles");

// Each store under test, made in a fresh temporary folder.
struct TStoreCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char *name;
  std::function<std::unique_ptr<IRegistry>(const QString &aFolder)> make;
};

// Every TEST_P below runs once for each store, against a registry made anew for that run, so no
// test sees what another wrote.
class RegistryStoreTest : public ::testing::TestWithParam<TStoreCase> {
protected:
  void SetUp() override {
    // A failed ASSERT here makes gtest skip the test body, so the tests may use registry_ without
    // checking it.
    ASSERT_TRUE(folder_.isValid());
    registry_ = GetParam().make(folder_.path());
  }
  // Declared before registry_ and therefore destroyed after it: the ini registry saves unflushed
  // values in its destructor and still needs the folder then.
  QTemporaryDir folder_;
  std::unique_ptr<IRegistry> registry_;
};

// Asks again after the read and after the flush, because either could create the key as a side
// effect. The flush has nothing to save and still reports success.
TEST_P(RegistryStoreTest, AMissingKeyReadsEmptyAndStaysMissing) {
  EXPECT_FALSE(registry_->KeyExists(kKey));
  EXPECT_EQ(registry_->ReadString(kKey, QStringLiteral("History0")), QString());
  EXPECT_FALSE(registry_->KeyExists(kKey));
  EXPECT_FALSE(registry_->KeyExists(QStringLiteral("SOFTWARE")));
  EXPECT_TRUE(registry_->Flush());
  EXPECT_FALSE(registry_->KeyExists(kKey));
}

TEST_P(RegistryStoreTest, WritingCreatesTheKeyAndItsParents) {
  registry_->WriteString(kKey, QStringLiteral("History0"), QStringLiteral("/a/b.lmm2"));
  EXPECT_TRUE(registry_->KeyExists(kKey));
  EXPECT_TRUE(registry_->KeyExists(QStringLiteral("SOFTWARE\\Korvane")));
  // Separators at the ends or doubled do not count.
  EXPECT_TRUE(
      registry_->KeyExists(QStringLiteral("\\SOFTWARE\\\\Korvane\\LumoraEx\\RecentFiles\\")));
  EXPECT_EQ(registry_->ReadString(QStringLiteral("\\") + kKey, QStringLiteral("History0")),
            QStringLiteral("/a/b.lmm2"));
  // A key that only starts like it, or lies below it, is another key.
  EXPECT_FALSE(registry_->KeyExists(kKey + QStringLiteral("2")));
  // A prefix of an existing key's text but not a whole level of it, so existence has to be decided
  // level by level.
  EXPECT_FALSE(registry_->KeyExists(QStringLiteral("SOFTWARE\\Korv")));
  // History0 is a value in kKey; a value's name must not answer as a subkey.
  EXPECT_FALSE(registry_->KeyExists(kKey + QStringLiteral("\\History0")));
  EXPECT_EQ(registry_->ReadString(kKey + QStringLiteral("2"), QStringLiteral("History0")),
            QString());
  // Names are compared exactly.
  EXPECT_EQ(registry_->ReadString(kKey, QStringLiteral("history0")), QString());
  EXPECT_EQ(registry_->ReadString(kKey, QStringLiteral("History1")), QString());
}

TEST_P(RegistryStoreTest, ValuesComeBackAsWritten) {
  // These hold characters that ini text can give a meaning of its own: commas, a leading @, blanks
  // at the ends, backslashes, quotes, semicolons and equals signs.
  const QStringList values{QStringLiteral("/home/先生/教材/かけ算, 九九.lmm2"),
                           QStringLiteral("@Variant(x)"),
                           QStringLiteral("  blanks  "),
                           QStringLiteral("C:\\教材\\a.lmm"),
                           QStringLiteral("\"quoted\";x=1"),
                           QString()};
  for (int i = 0; i < values.size(); ++i)
    registry_->WriteString(kKey, QStringLiteral("V%1").arg(i), values[i]);
  // Overwriting keeps the last value.
  registry_->WriteString(kKey, QStringLiteral("V0"), QStringLiteral("first"));
  // Puts V0 back to what the loop below compares it with.
  registry_->WriteString(kKey, QStringLiteral("V0"), values[0]);
  // Japanese key and value names.
  registry_->WriteString(QStringLiteral("SOFTWARE\\設定"), QStringLiteral("名前"),
                         QStringLiteral("値"));
  // Flushed before reading, so saving must not alter what the same instance answers.
  EXPECT_TRUE(registry_->Flush());
  for (int i = 0; i < values.size(); ++i)
    EXPECT_EQ(registry_->ReadString(kKey, QStringLiteral("V%1").arg(i)), values[i]) << i;
  EXPECT_EQ(registry_->ReadString(QStringLiteral("SOFTWARE\\設定"), QStringLiteral("名前")),
            QStringLiteral("値"));
}

TEST_P(RegistryStoreTest, NamesTheStoreCannotKeepRaise) {
  const QString v = QStringLiteral("v");
  EXPECT_THROW(registry_->WriteString(QString(), QStringLiteral("a"), v), Exception);
  // Two separators and nothing else: since separators at the ends do not count, no key name is
  // left, as with the empty key above.
  EXPECT_THROW(registry_->WriteString(QStringLiteral("\\\\"), QStringLiteral("a"), v), Exception);
  EXPECT_THROW(registry_->WriteString(QStringLiteral("A/B"), QStringLiteral("a"), v), Exception);
  EXPECT_THROW(registry_->WriteString(kKey, QString(), v), Exception);
  EXPECT_THROW(registry_->WriteString(kKey, QStringLiteral("a\\b"), v), Exception);
  EXPECT_THROW(registry_->WriteString(kKey, QStringLiteral("a/b"), v), Exception);
  // A refused write leaves nothing behind, neither the key itself nor a parent such as the A of
  // "A/B".
  EXPECT_FALSE(registry_->KeyExists(kKey));
  EXPECT_FALSE(registry_->KeyExists(QStringLiteral("A")));
}

// Gives each test one run per case, named for example
// Stores/RegistryStoreTest.ValuesComeBackAsWritten/IniFile. A further store gets the whole set of
// tests by adding a case here.
INSTANTIATE_TEST_SUITE_P(
    Stores, RegistryStoreTest,
    ::testing::Values(TStoreCase{"Memory",
                                 [](const QString &) -> std::unique_ptr<IRegistry> {
                                   return std::make_unique<TMemoryRegistry>();
                                 }},
                      TStoreCase{"IniFile",
                                 [](const QString &aFolder) -> std::unique_ptr<IRegistry> {
                                   return std::make_unique<TIniRegistry>(
                                       aFolder + QStringLiteral("/registry.ini"));
                                 }}),
    [](const ::testing::TestParamInfo<TStoreCase> &info) { return std::string(info.param.name); });

// The inner blocks end each instance before the next one opens the file, so a value can pass
// between them only through the disk.
TEST(IniRegistryTest, ValuesLastIntoTheNextInstanceAndReadingWritesNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The folder is made when the first value is saved.
  const QString file = dir.path() + QStringLiteral("/config/lumora/registry.ini");
  {
    TIniRegistry registry(file);
    EXPECT_EQ(registry.FileName(), file);
    EXPECT_EQ(registry.ReadString(kKey, QStringLiteral("History0")), QString());
    // With no value written, a flush succeeds without creating the file or its folder.
    EXPECT_TRUE(registry.Flush());
  }
  EXPECT_FALSE(QFile::exists(file));
  {
    TIniRegistry registry(file);
    registry.WriteString(kKey, QStringLiteral("History0"), QStringLiteral("/教材/a.lmm2"));
    EXPECT_TRUE(registry.Flush());
    EXPECT_TRUE(QFile::exists(file));
    registry.WriteString(kKey, QStringLiteral("History1"), QStringLiteral("/教材/b.lmm"));
    // Not flushed: the destructor saves it.
  }
  // Has to find both values: History0 from the explicit flush, History1 from the destructor of the
  // instance before.
  TIniRegistry again(file);
  EXPECT_TRUE(again.KeyExists(kKey));
  EXPECT_EQ(again.ReadString(kKey, QStringLiteral("History0")), QStringLiteral("/教材/a.lmm2"));
  EXPECT_EQ(again.ReadString(kKey, QStringLiteral("History1")), QStringLiteral("/教材/b.lmm"));
}

TEST(IniRegistryTest, AFileThatCannotBeWrittenFailsTheFlush) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A plain file where the folder should be (root may write anywhere else).
  QFile blocker(dir.path() + QStringLiteral("/config"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  // Opening for writing was enough to create the file; it stays empty.
  blocker.close();
  TIniRegistry registry(dir.path() + QStringLiteral("/config/registry.ini"));
  registry.WriteString(kKey, QStringLiteral("History0"), QStringLiteral("/a.lmm2"));
  // The failure comes back as the result, not as an exception.
  EXPECT_FALSE(registry.Flush());
}

TEST(ProgramRegistryTest, DefaultsToTheIniFileInTheConfigFolderUntilOneIsInstalled) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  // qgetenv gives an empty array both for an unset variable and for an empty one, so this flag
  // decides whether to restore or unset it.
  const bool hadSaved = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
  const QString expected = DefaultRegistryFile();
  // Drops whatever registry is in use, so that the next call makes the default one while the
  // variable points at the temporary folder.
  SetRegistry(nullptr);
  const auto *ini = dynamic_cast<const TIniRegistry *>(&Registry(TPlatformContext::Get()));
  // Copied now, because the SetRegistry below replaces the object ini points to. An empty name
  // stands for a default of another type and fails the comparison later.
  const QString actual = ini ? ini->FileName() : QString();

  auto memory = std::make_unique<TMemoryRegistry>();
  // Taken before the move, which leaves memory null. It serves only to compare addresses.
  const IRegistry *installed = memory.get();
  SetRegistry(std::move(memory));
  const bool replaced = &Registry(TPlatformContext::Get()) == installed;
  SetRegistry(nullptr); // the next use makes a fresh ini registry
  // The checks wait until the environment is restored, and no ASSERT stands in between that could
  // return early and leave later tests with the changed variable.
  if (hadSaved)
    qputenv("XDG_CONFIG_HOME", saved);
  else
    qunsetenv("XDG_CONFIG_HOME");

  EXPECT_TRUE(expected.startsWith(home.path() + QLatin1Char('/'))) << expected.toStdString();
  EXPECT_TRUE(expected.endsWith(QStringLiteral("/registry.ini")));
  EXPECT_EQ(actual, expected);
  EXPECT_TRUE(replaced);
  // Nothing was written into the configuration folder.
  EXPECT_TRUE(QDir(home.path()).isEmpty());
}

} // namespace
} // namespace lumora
