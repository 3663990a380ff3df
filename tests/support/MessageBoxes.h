#pragma once
// Message boxes that stand in for the user: one that answers without a
// word, for the benchmarks and fuzz targets that ask many times, and one
// that a test scripts and reads back.
#include <QString>
#include <QStringList>
#include <deque>

#include "platform/ui/MessageBox.h"

namespace lumora::test {

// Answers every question with its default button and keeps nothing.
class TSilentBox : public IMessageBox {
public:
  TMsgResult Show(const QString &aText, const QString &aCaption, TMsgButtons aButtons) override;
};

// Answers the questions with answers, oldest first, then with their default
// button, and records the texts it was asked to show.
class TRecordBox : public IMessageBox {
public:
  TMsgResult Show(const QString &aText, const QString &aCaption, TMsgButtons aButtons) override;

  // The texts shown so far, oldest first, and their captions.
  QStringList shown;
  QStringList captions;
  // The answers still to give.
  std::deque<TMsgResult> answers;
};

} // namespace lumora::test
