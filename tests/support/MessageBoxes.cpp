/*
 * Both boxes return at once, without waiting for a user.
 */
#include "tests/support/MessageBoxes.h"

namespace lumora::test {

TMsgResult TSilentBox::Show(const QString &, const QString &, TMsgButtons aButtons) {
  return DefaultButton(aButtons);
}

TMsgResult TRecordBox::Show(const QString &aText, const QString &aCaption, TMsgButtons aButtons) {
  shown << aText;
  captions << aCaption;
  // A scripted answer is returned as it is, not checked against aButtons.
  if (answers.empty()) return DefaultButton(aButtons);
  const TMsgResult answer = answers.front();
  answers.pop_front();
  return answer;
}

} // namespace lumora::test
