#include "shell/startup/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lumora {

QString QtTranslationLanguage() {
  const QLocale system = QLocale::system();
  if (system.language() == QLocale::C || system.language() == QLocale::English)
    return QStringLiteral("ja");
  return system.name();
}

bool InstallQtTranslations(QCoreApplication &aApp) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto *translator = new QTranslator(&aApp);
  // A locale without a translation of its own falls back to Japanese.
  if (!translator->load(QStringLiteral("qtbase_") + QtTranslationLanguage(), folder) &&
      !translator->load(QStringLiteral("qtbase_ja"), folder)) {
    delete translator;
    return false;
  }
  return aApp.installTranslator(translator);
}

} // namespace lumora
