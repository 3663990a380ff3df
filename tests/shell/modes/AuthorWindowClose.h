#pragma once
// The end of a test that ran the real author window over a base form.
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QString>
#include <memory>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/BaseForm.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/ModeCreator.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// Closes the author creator aAuthor and its base form aBase without the
// quit question, runs the deletions they left, and puts back the current
// book, the folder aFolder, the message box and the program context.
inline void CloseAuthorWindow(std::unique_ptr<TAuthorCreator> &aAuthor, TBaseForm *&aBase,
                              const QString &aFolder) {
  if (aAuthor && aAuthor->Form()) aAuthor->Form()->CanQuit = false;
  if (SystemStarted()) SysInfo().AuthorCreator = nullptr;
  aAuthor.reset();
  delete aBase;
  aBase = nullptr;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetCurrentBook(nullptr);
  QDir::setCurrent(aFolder);
  SetMessageBox(nullptr);
  TCoreContext::Reset();
}

} // namespace lumora::test
