#include "shell/commands/RecentFiles.h"

namespace lumora {

namespace {

QString HistoryName(int aIndex) {
  return QStringLiteral("History") + QString::number(aIndex);
}

} // namespace

QString RecentFilesKey() {
  return QStringLiteral("SOFTWARE\\Korvane\\LumoraEx\\RecentFiles");
}

bool AddRecentFile(IRegistry &aRegistry, const QString &aFileName) {
  if (aFileName.isEmpty()) return true;
  const QString key = RecentFilesKey();
  QStringList files{aFileName};
  for (const QString &file : ReadRecentFiles(aRegistry))
    if (file != aFileName) files << file;
  while (files.size() > kMaxRecentFiles)
    files.removeLast();
  for (int i = 0; i < kMaxRecentFiles; ++i) {
    if (i < files.size()) aRegistry.WriteString(key, HistoryName(i), files[i]);
    // Values beyond the list (a hand-edited one with gaps) are emptied, so
    // that old entries do not come back behind the shorter list written.
    else if (!aRegistry.ReadString(key, HistoryName(i)).isEmpty())
      aRegistry.WriteString(key, HistoryName(i), QString());
  }
  return aRegistry.Flush();
}

QStringList ReadRecentFiles(const IRegistry &aRegistry) {
  QStringList files;
  const QString key = RecentFilesKey();
  if (!aRegistry.KeyExists(key)) return files;
  for (int i = 0; i < kMaxRecentFiles; ++i) {
    const QString file = aRegistry.ReadString(key, HistoryName(i));
    if (!file.isEmpty()) files << file;
  }
  return files;
}

} // namespace lumora
