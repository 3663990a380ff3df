/*
 * Compares the executable names of running processes with this program's own, read from the
 * /proc/self/exe link, and counts the matches.
 */
#include "core/support/Instances.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/system/ProcessList.h"

namespace lumora {

QString OwnProgramName() {
  // The kernel's link names the running executable even before (or without)
  // an application object.
  QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  // Linux adds this suffix to the link target once the running file has been unlinked, so it is
  // cut before names are compared.
  static const QString kDeleted = QStringLiteral(" (deleted)");
  if (target.endsWith(kDeleted)) target.chop(kDeleted.size());
  if (!target.isEmpty()) return QFileInfo(target).fileName();
  return QCoreApplication::instance()
             ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
             : QString();
}

// An empty ownName matches nothing, so only the sibling then counts; a name equal to both adds
// one, not two.
bool OtherCopyRunning(const QStringList &exeNames, const QString &ownName) {
  int copies = 0;
  for (const QString &name : exeNames)
    if ((!ownName.isEmpty() && name == ownName) || name == kSiblingProgramName) ++copies;
  return copies > 1;
}

bool OtherCopyRunning(const IProcessList &processes) {
  return OtherCopyRunning(processes.ExeNames(), OwnProgramName());
}

} // namespace lumora
