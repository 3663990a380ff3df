#pragma once
// Qt's own translations for its standard dialogs and buttons (the file
// dialogs, the font and print dialogs, the input box), so that they speak
// the program's language.
#include <QLocale>
#include <QString>

class QCoreApplication;

namespace lumora {

// The language whose "qtbase" translation is loaded: the system locale's,
// unless that is English or the C locale, whose dialogs would stand in
// English inside a Japanese program; then Japanese.
QString QtTranslationLanguage(const QLocale &aSystem);
// Loads the "qtbase" translation for QtTranslationLanguage() from Qt's
// translations folder and installs it in aApp (it lives as long as aApp).
// False when no translation could be loaded: Qt then keeps its English.
bool InstallQtTranslations(QCoreApplication &aApp);

} // namespace lumora
