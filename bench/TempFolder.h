#pragma once
// The temporary folder of a benchmark whose fixture lives for the whole
// process (and is never freed): removed when the program exits.
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <string>
#include <vector>

namespace lumora::bench {

inline void RemoveAtExit(const QString &aFolder) {
  static std::vector<std::string> folders;
  static const bool registered = [] {
    // Registered after the list exists, so it runs before the list goes.
    std::atexit([] {
      for (const std::string &folder : folders)
        QDir(QFile::decodeName(folder.c_str())).removeRecursively();
    });
    return true;
  }();
  (void)registered;
  folders.push_back(QFile::encodeName(aFolder).toStdString());
}

} // namespace lumora::bench
