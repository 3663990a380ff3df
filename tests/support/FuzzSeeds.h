#pragma once
// Files a test writes that the fuzz targets start from, and a file's bytes
// read back.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdlib>

namespace lumora::test {

// Copies the file aPath as aName into the folder LUMORA_SAVE_FUZZ_SEEDS
// names, when it is set.
inline void OfferFuzzSeed(const QString &aPath, const QString &aName) {
  const char *folder = std::getenv("LUMORA_SAVE_FUZZ_SEEDS");
  if (!folder) return;
  const QString seed = QString::fromLocal8Bit(folder) + u'/' + aName;
  QFile::remove(seed);
  QFile::copy(aPath, seed);
}

// The whole file aPath; empty when it does not open.
inline QByteArray ReadFileBytes(const QString &aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace lumora::test
