#pragma once
// What a teacher is told when a command stops on an error.
#include <QString>
#include <exception>

namespace lumora {

class TCoreContext;

// The one message for a command that failed with aError: the error's own
// text when it was written for the teacher (Japanese), else a message
// naming the command by aCaption (its menu caption, hot-key signs
// allowed; empty for a command without one). Internal texts of the
// readers and writers ("Stream read error") never reach the screen.
QString ActionFailureText(const QString &aCaption, const std::exception &aError);

// The one message for an operation on a page object that failed with
// aError: the error's own text when it was written for the teacher, else
// a message naming the object by aObjName (its kind's caption; empty for
// no object). Internal texts never reach the screen.
QString ObjectFailureText(const QString &aObjName, const std::exception &aError);

// Shows ActionFailureText in the message box of aContext, under its title.
void SayActionFailed(const TCoreContext &aContext, const QString &aCaption,
                     const std::exception &aError);

} // namespace lumora
