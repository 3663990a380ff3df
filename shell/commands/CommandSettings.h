#pragma once
// The settings the command module reads at creation: the subject, the
// document extensions, the dialog titles, the product title and the data
// folder, from the embedded defaults text and the settings ini; and the
// file-dialog filters made of them.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/text/IniFile.h"

namespace lumora {

struct TCommandSettings {
  int32_t Grade = 0;      // [プログラム] 学年: which subject and extension apply
  QString Subject;        // FSubject
  QStringList Extensions; // the extension list: the [拡張子] values in order
  QString MyExt;          // FMyExt, the extension new books are saved with
  QString iPadExt;        // the tablet extension
  QString OpenTitle;      // FOpenTitle, the open dialog's filter title
  QString MyTitle;        // FMyTitle, the save dialogs' filter title
  QString ProductTitle;   // F製品名, the application title
  QString Holder;         // the data folder name

  // "title|*.ext1;*.ext2;": every document of the extension list.
  QString OpenFilter() const;
  // "title(*.ext)|*.ext" with MyExt.
  QString SaveFilter() const;
  // "titleiPad(*.ext)|*.ext" with iPadExt.
  QString TabletSaveFilter() const;
};

// The embedded defaults text as an in-memory ini; empty when the program
// was built without it.
TIniFile DefaultText();

// Reads aDefaults (the embedded text) and then aSettings (the settings ini,
// section [データー]). A 学年 that names no key of [教科] gives the default
// subject, and none of the extension list the [拡張子] 共通2 value.
TCommandSettings LoadSettings(const TIniFile &aDefaults, const TIniFile &aSettings);

// A filter in the "description|patterns|description|patterns" form (patterns
// separated by ';') as a Qt file-dialog filter: "description (p1 p2)"
// entries joined by ";;". A description that already ends in its patterns
// in parentheses is kept as it is; an entry without patterns is left out.
QString QtFileFilter(const QString &aFilter);

} // namespace lumora
