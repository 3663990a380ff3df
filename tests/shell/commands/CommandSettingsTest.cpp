// The command module's settings from the embedded defaults text and the
// settings ini, and the file-dialog filters made of them.
#include <gtest/gtest.h>

#include "shell/commands/CommandSettings.h"

namespace lumora {
namespace {

TIniFile Ini(const QString &aText) {
  TIniFile ini;
  ini.SetText(aText);
  return ini;
}

TEST(CommandSettingsTest, TheEmbeddedTextAloneGivesTheProgramsOwnSettings) {
  const TCommandSettings s = LoadSettings(DefaultText(), TIniFile());
  EXPECT_EQ(s.Grade, 0);
  EXPECT_EQ(s.Subject, QStringLiteral("小学校算数"));
  EXPECT_EQ(s.Extensions, QStringList({QStringLiteral(".lmm"), QStringLiteral(".lmm2")}));
  EXPECT_EQ(s.MyExt, QStringLiteral(".lmm2"));
  EXPECT_EQ(s.iPadExt, QStringLiteral(".lmm3"));
  EXPECT_EQ(s.OpenTitle, QStringLiteral("LumoraEX 小学校算数"));
  EXPECT_EQ(s.MyTitle, QStringLiteral("小学校算数"));
  EXPECT_EQ(s.ProductTitle, QStringLiteral("LumoraEX 小学校算数"));
  EXPECT_EQ(s.Holder, QStringLiteral("Lumora算数"));
  EXPECT_EQ(s.OpenFilter(), QStringLiteral("LumoraEX 小学校算数|*.lmm;*.lmm2;"));
  EXPECT_EQ(s.SaveFilter(), QStringLiteral("小学校算数(*.lmm2)|*.lmm2"));
  EXPECT_EQ(s.TabletSaveFilter(), QStringLiteral("小学校算数iPad(*.lmm3)|*.lmm3"));
  // Settings of other sections do not touch these.
  const TCommandSettings other = LoadSettings(
      DefaultText(), Ini(QStringLiteral("[スタイル]\nウィンド色=1\n[データー]\nその他=x\n")));
  EXPECT_EQ(other.SaveFilter(), QStringLiteral("小学校算数(*.lmm2)|*.lmm2"));
  EXPECT_EQ(other.MyExt, QStringLiteral(".lmm2"));
}

TEST(CommandSettingsTest, TheSettingsIniOverridesTheSaveTitleAndExtension) {
  const TCommandSettings s = LoadSettings(
      DefaultText(), Ini(QStringLiteral("[データー]\nタイトル=算数ノート\nファイル拡張子=.lmx\n")));
  EXPECT_EQ(s.MyTitle, QStringLiteral("算数ノート"));
  EXPECT_EQ(s.MyExt, QStringLiteral(".lmx"));
  EXPECT_EQ(s.SaveFilter(), QStringLiteral("算数ノート(*.lmx)|*.lmx"));
  EXPECT_EQ(s.TabletSaveFilter(), QStringLiteral("算数ノートiPad(*.lmm3)|*.lmm3"));
  // The open dialog and the product keep the embedded texts.
  EXPECT_EQ(s.OpenFilter(), QStringLiteral("LumoraEX 小学校算数|*.lmm;*.lmm2;"));
  EXPECT_EQ(s.ProductTitle, QStringLiteral("LumoraEX 小学校算数"));
}

TEST(CommandSettingsTest, TheGradePicksTheSubjectAndTheExtensionAtItsPosition) {
  const QString body = QStringLiteral("[教科]\n*1年=算数\n*2年=理科\n共通=国語\n"
                                      "[拡張子]\n共通=.aa\n共通2=.bb\n三=.cc\n"
                                      "[ダイヤログ]\nSaveタイトル1=保存\n");
  struct TCase {
    int grade;
    const char16_t *subject;
    const char16_t *myExt;
  };
  // Grade 0 takes the first subject and the 共通2 extension; a grade beyond
  // either list, or below 0, falls back on the defaults.
  const TCase cases[] = {{0, u"算数", u".bb"},
                         {1, u"理科", u".bb"},
                         {2, u"国語", u".cc"},
                         {3, u"小学校算数", u".bb"},
                         {-1, u"小学校算数", u".bb"}};
  for (const TCase &c : cases) {
    const TIniFile defaults =
        Ini(QStringLiteral("[プログラム]\n学年=%1\nタイトル=Lumo\n").arg(c.grade) + body);
    const TCommandSettings s = LoadSettings(defaults, TIniFile());
    const QString subject = QString::fromUtf16(c.subject);
    EXPECT_EQ(s.Grade, c.grade);
    EXPECT_EQ(s.Subject, subject) << c.grade;
    EXPECT_EQ(s.MyExt, QString::fromUtf16(c.myExt)) << c.grade;
    EXPECT_EQ(s.ProductTitle, QStringLiteral("Lumo ") + subject) << c.grade;
    // A save title in the embedded text replaces the subject there.
    EXPECT_EQ(s.MyTitle, QStringLiteral("保存"));
    EXPECT_EQ(s.OpenFilter(), QStringLiteral("Lumora|*.aa;*.bb;*.cc;"));
    // The settings ini still has the last word.
    EXPECT_EQ(LoadSettings(defaults, Ini(QStringLiteral("[データー]\nファイル拡張子=.zz\n"))).MyExt,
              QStringLiteral(".zz"));
  }
}

TEST(CommandSettingsTest, AnEmptyDefaultsTextGivesTheBuiltInDefaults) {
  const TCommandSettings s = LoadSettings(TIniFile(), TIniFile());
  EXPECT_EQ(s.Subject, QStringLiteral("小学校算数"));
  EXPECT_TRUE(s.Extensions.isEmpty());
  EXPECT_EQ(s.OpenTitle, QStringLiteral("Lumora"));
  EXPECT_EQ(s.MyTitle, QStringLiteral("小学校算数"));
  EXPECT_EQ(s.ProductTitle, QStringLiteral("LumoraEX 小学校算数"));
  EXPECT_EQ(s.Holder, QStringLiteral("Lumora算数"));
  EXPECT_EQ(s.OpenFilter(), QStringLiteral("Lumora|"));
}

TEST(CommandSettingsTest, FiltersBecomeQtFileDialogFilters) {
  const struct {
    const char16_t *filter;
    const char16_t *qt;
  } cases[] = {
      {u"LumoraEX 小学校算数|*.lmm;*.lmm2;", u"LumoraEX 小学校算数 (*.lmm *.lmm2)"},
      // Patterns already named in the description are not repeated.
      {u"小学校算数(*.lmm2)|*.lmm2", u"小学校算数(*.lmm2)"},
      {u"小学校算数iPad(*.lmm3)|*.lmm3", u"小学校算数iPad(*.lmm3)"},
      {u"本(*.lmm)|*.lmm2", u"本(*.lmm) (*.lmm2)"},
      {u"本|*.a; *.b|すべて|*.*", u"本 (*.a *.b);;すべて (*.*)"},
      {u"|*.a", u"(*.a)"},
      // Without patterns there is nothing to filter by.
      {u"Lumora|", u""},
      {u"本|*.a|余り", u"本 (*.a)"},
      {u"", u""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(QtFileFilter(QString::fromUtf16(c.filter)), QString::fromUtf16(c.qt))
        << QString::fromUtf16(c.filter).toStdString();
}

} // namespace
} // namespace lumora
