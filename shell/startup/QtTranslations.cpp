/*
 * Chooses a language from the system locale and installs Qt's matching translation, with Japanese
 * as the fallback.
 */
#include "shell/startup/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lumora {

QString QtTranslationLanguage(const QLocale &aSystem) {
  if (aSystem.language() == QLocale::C || aSystem.language() == QLocale::English)
    return QStringLiteral("ja");
  // Gives "de_DE" on a German system; load() also tries shorter names, so qtbase_de is found.
  return aSystem.name();
}

bool InstallQtTranslations(QCoreApplication &aApp) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto *translator = new QTranslator(&aApp);
  // A locale without a translation of its own falls back to Japanese.
  if (!translator->load(QStringLiteral("qtbase_") + QtTranslationLanguage(QLocale::system()),
                        folder) &&
      !translator->load(QStringLiteral("qtbase_ja"), folder)) {
    // As a child of aApp it would otherwise linger until the application ends.
    delete translator;
    return false;
  }
  return aApp.installTranslator(translator);
}

} // namespace lumora
