#pragma once
// The objects of a book being read whose stored settings could not be
// taken and were replaced by their defaults: the object itself is whole,
// so the book opens whole, and the teacher is told once which objects
// changed. Objects note themselves while they read; whoever opens a book
// takes the notes before reading (to start empty) and after (to tell them).
#include <QString>
#include <QStringList>

namespace lumora {

class TCoreContext;

// Notes aObject (its name) in aContext among the objects read with default
// settings.
void NoteDefaultedSettings(TCoreContext &aContext, const QString &aObject);
// The names noted in aContext since the last call, each once, in the order
// noted; the notes are emptied.
QStringList TakeDefaultedSettings(const TCoreContext &aContext);

namespace msg {
// The objects of the book at aPath whose settings took their defaults:
// "次のオブジェクトは設定を読み込めなかったため、初期値にしました。", the path,
// then the names.
QString SettingsDefaulted(const QString &aPath, const QStringList &aObjects);
} // namespace msg

} // namespace lumora
