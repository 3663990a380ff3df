#include "core/book/ReadNotes.h"

#include <utility>

#include "core/model/CoreContext.h"

namespace lumora {

namespace {

// The notes live in the program context, so that a reset forgets them.
struct TReadNotes {
  QStringList Names;
};

} // namespace

void NoteDefaultedSettings(TCoreContext &aContext, const QString &aObject) {
  aContext.Need<TReadNotes>().Names << aObject;
}

QStringList TakeDefaultedSettings(const TCoreContext &aContext) {
  TReadNotes *notes = aContext.Find<TReadNotes>();
  if (!notes) return {};
  QStringList names = std::exchange(notes->Names, {});
  names.removeDuplicates();
  return names;
}

namespace msg {

QString SettingsDefaulted(const QString &aPath, const QStringList &aObjects) {
  return QStringLiteral("次のオブジェクトは設定を読み込めなかったため、初期値にしました。\n") +
         aPath + u'\n' + aObjects.join(QStringLiteral("、"));
}

} // namespace msg

} // namespace lumora
