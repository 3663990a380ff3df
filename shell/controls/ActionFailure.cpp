/*
 * Turns an exception into one sentence for the message box. Both text functions prefer the
 * program's own Exception message if ForTeacher accepts it, and else build a sentence from a
 * caption or an object name.
 */
#include "shell/controls/ActionFailure.h"

#include <QRegularExpression>

#include "core/model/CoreContext.h"
#include "platform/system/Exception.h"
#include "shell/controls/ProgramTitle.h"

namespace lumora {

namespace {

// A text meant for the teacher is written in Japanese; the internal texts
// of the stream and the object model are plain ASCII.
bool ForTeacher(const QString &aText) {
  // One character above 0x7F is enough; an empty text counts as internal.
  for (const QChar c : aText)
    if (c.unicode() > 0x7F) return true;
  return false;
}

// Strips the menu decoration: "保存(&S)..." becomes "保存". The bracketed hot key goes first, because
// removing the bare "&" earlier would leave "(S)" behind.
QString BareCaption(const QString &aCaption) {
  static const QRegularExpression hotkey(QStringLiteral("\\(&.\\)"));
  QString text = aCaption;
  text.remove(hotkey);
  text.remove(QLatin1Char('&'));
  text.remove(QStringLiteral("..."));
  return text.trimmed();
}

} // namespace

QString ActionFailureText(const QString &aCaption, const std::exception &aError) {
  if (const auto *own = dynamic_cast<const Exception *>(&aError); own && ForTeacher(own->Message()))
    return own->Message();
  const QString caption = BareCaption(aCaption);
  // A caption of "-" names no command, so it gets the general sentence too.
  if (caption.isEmpty() || caption == QStringLiteral("-"))
    return QStringLiteral("この操作を行えませんでした。");
  return QStringLiteral("「%1」を行えませんでした。").arg(caption);
}

QString ObjectFailureText(const QString &aObjName, const std::exception &aError) {
  if (const auto *own = dynamic_cast<const Exception *>(&aError); own && ForTeacher(own->Message()))
    return own->Message();
  const QString name = aObjName.trimmed();
  if (name.isEmpty()) return QStringLiteral("この操作を行えませんでした。");
  return QStringLiteral("「%1」を操作できませんでした。").arg(name);
}

void SayActionFailed(const TCoreContext &aContext, const QString &aCaption,
                     const std::exception &aError) {
  SayToUser(aContext, ActionFailureText(aCaption, aError));
}

} // namespace lumora
