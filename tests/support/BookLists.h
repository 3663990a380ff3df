#pragma once
// The picture names a saved book file carries: those of the entries of its
// stamp list and of its image list, read from the file's bytes (the main
// index lies behind the header string; slot 3 is the stamp list, slot 5 the
// image list). An entry whose offset or name lies outside the bytes ends
// the reading.
#include <QByteArray>
#include <QStringList>
#include <QtEndian>
#include <cstdint>

#include "platform/text/CodePage932.h"

namespace lumora::test {

// The Int32 at aAt, 0 outside the bytes.
inline int32_t BookInt32At(const QByteArray &aBytes, int64_t aAt) {
  if (aAt < 0 || aAt + 4 > aBytes.size()) return 0;
  return qFromLittleEndian<int32_t>(aBytes.constData() + aAt);
}

// The stored string at aAt; empty outside the bytes.
inline QString BookStringAt(const QByteArray &aBytes, int64_t aAt) {
  const int32_t size = BookInt32At(aBytes, aAt);
  if (size <= 0 || aAt + 4 + size > aBytes.size()) return {};
  return FromCp932(aBytes.mid(aAt + 4, size));
}

// The names of the entries of the list at main-index slot aSlot, whose
// entry count lies aCountAt bytes behind the list's head string and whose
// entries begin with their name aNameAt bytes in.
inline QStringList BookListNames(const QByteArray &aBytes, int aSlot, int64_t aCountAt,
                                 int64_t aNameAt) {
  const int64_t list = BookInt32At(aBytes, 4 + BookInt32At(aBytes, 0) + 4 * aSlot);
  if (list <= 0) return {};
  const int64_t count = list + 4 + BookInt32At(aBytes, list) + aCountAt;
  QStringList names;
  for (int32_t i = 0; i < BookInt32At(aBytes, count); ++i) {
    const int64_t entry = BookInt32At(aBytes, count + 4 + 4 * i);
    if (entry <= 0 || entry >= aBytes.size()) break;
    names << BookStringAt(aBytes, entry + aNameAt);
  }
  return names;
}

// The bare names of the stamp list's pictures.
inline QStringList BookStampNames(const QByteArray &aBytes) {
  return BookListNames(aBytes, 3, 0, 0);
}

// The paths of the image list's pictures (behind the list's length field,
// each behind its entry's "Info").
inline QStringList BookStillNames(const QByteArray &aBytes) {
  return BookListNames(aBytes, 5, 8, 8);
}

} // namespace lumora::test
