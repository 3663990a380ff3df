/*
 * Turns the ini texts of the defaults and the user's settings into one settings record, and builds
 * file dialog filters from it. LoadSettings takes nearly everything from the defaults, with the
 * grade number choosing both subject and extension. The filter methods join titles and extensions
 * into "description|patterns" text, which QtFileFilter rewrites into Qt's ";;" form.
 */
#include "shell/commands/CommandSettings.h"

#include <QFile>

namespace lumora {

namespace {

const QString kDefaultSubject = QStringLiteral("小学校算数");

// aExt must bring its own dot, as it is put straight after the asterisk: "A" and ".x" give
// "A(*.x)|*.x".
QString FilterOf(const QString &aTitle, const QString &aExt) {
  return aTitle + QStringLiteral("(*") + aExt + QStringLiteral(")|*") + aExt;
}

} // namespace

QString TCommandSettings::OpenFilter() const {
  QString filter = OpenTitle + QLatin1Char('|');
  // Each pattern ends in a semicolon, the last one too: ".a" and ".b" give "*.a;*.b;".
  // QtFileFilter drops the empty piece this leaves.
  for (const QString &ext : Extensions)
    filter += QLatin1Char('*') + ext + QLatin1Char(';');
  return filter;
}

QString TCommandSettings::SaveFilter() const {
  return FilterOf(MyTitle, MyExt);
}

QString TCommandSettings::TabletSaveFilter() const {
  return FilterOf(MyTitle + QStringLiteral("iPad"), iPadExt);
}

TIniFile DefaultText() {
  TIniFile ini;
  QFile text(QStringLiteral(":/texts/DEFAULT"));
  // If the resource cannot be opened the ini stays empty, and LoadSettings then runs on its
  // fallback values.
  if (text.open(QIODevice::ReadOnly)) ini.SetText(QString::fromUtf8(text.readAll()));
  return ini;
}

TCommandSettings LoadSettings(const TIniFile &aDefaults, const TIniFile &aSettings) {
  TCommandSettings s;
  s.Grade = aDefaults.ReadInteger(QStringLiteral("プログラム"), QStringLiteral("学年"), 0);

  // The subject is the value of the key at position 学年.
  const QString subjects = QStringLiteral("教科");
  const QStringList subjectKeys = aDefaults.ReadSection(subjects);
  s.Subject = s.Grade >= 0 && s.Grade < subjectKeys.size()
                  ? aDefaults.ReadString(subjects, subjectKeys[s.Grade], kDefaultSubject)
                  : kDefaultSubject;

  const QString exts = QStringLiteral("拡張子");
  // An empty value is still appended, so that positions in the list keep matching the section's
  // keys for the lookup by grade below.
  for (const QString &key : aDefaults.ReadSection(exts))
    s.Extensions << aDefaults.ReadString(exts, key, QString());
  const QString commonExt = aDefaults.ReadString(exts, QStringLiteral("共通2"), QString());
  s.iPadExt =
      aDefaults.ReadString(QStringLiteral("専用拡張子"), QStringLiteral("iPad用"), QString());

  s.Holder = aDefaults.ReadString(QStringLiteral("ホルダー"), QStringLiteral("トップ"),
                                  QStringLiteral("Lumora算数"));
  // Needs the subject set above, as does the save title's fallback.
  s.ProductTitle = aDefaults.ReadString(QStringLiteral("プログラム"), QStringLiteral("タイトル"),
                                        QStringLiteral("LumoraEX")) +
                   QLatin1Char(' ') + s.Subject;

  const QString dialogs = QStringLiteral("ダイヤログ");
  s.OpenTitle =
      aDefaults.ReadString(dialogs, QStringLiteral("OPENタイトル1"), QStringLiteral("Lumora"));
  const QString saveTitle =
      aDefaults.ReadString(dialogs, QStringLiteral("Saveタイトル1"), s.Subject);

  // The settings ini may rename the save title and change the document
  // extension; without it the grade's extension applies.
  const QString data = QStringLiteral("データー");
  s.MyTitle = aSettings.ReadString(data, QStringLiteral("タイトル"), saveTitle);
  // Grade 0 takes the common extension here, although it picks the first key for the subject;
  // grade 3 takes the fourth entry, if there is one.
  const QString gradeExt =
      s.Grade > 0 && s.Grade < s.Extensions.size() ? s.Extensions[s.Grade] : commonExt;
  s.MyExt = aSettings.ReadString(data, QStringLiteral("ファイル拡張子"), gradeExt);
  return s;
}

QString QtFileFilter(const QString &aFilter) {
  if (aFilter.isEmpty()) return QString();
  const QStringList parts = aFilter.split(QLatin1Char('|'));
  QStringList filters;
  // An unpaired last description, or one without patterns, is left out.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    QStringList patterns;
    for (const QString &p : parts[i + 1].split(QLatin1Char(';')))
      if (!p.trimmed().isEmpty()) patterns << p.trimmed();
    if (patterns.isEmpty()) continue;
    const QString listed = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    // Patterns already shown are not repeated: "A(*.x)|*.x" gives "A(*.x)", while "T|*.a;*.b;"
    // gives "T (*.a *.b)".
    if (description.endsWith(listed))
      filters << description;
    else if (description.isEmpty())
      filters << listed;
    else
      filters << description + QLatin1Char(' ') + listed;
  }
  return filters.join(QStringLiteral(";;"));
}

} // namespace lumora
