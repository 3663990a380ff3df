#pragma once
// Helpers of the stream tests: streams made from hand-written hex fixtures,
// and stored values built and read byte by byte.
#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <string>

#include "core/stream/MetaStream.h"

namespace lumora::test {

// Spaces and line breaks in the hex text are ignored.
inline QByteArray Hex(const char *hex) {
  return QByteArray::fromHex(hex);
}

inline void Load(TMemoryStream &stream, const QByteArray &bytes) {
  stream.SetBytes(bytes);
  stream.SetPosition(0);
}

// Hex text, so that a failure prints readable bytes.
inline std::string HexOf(const QByteArray &bytes) {
  return bytes.toHex(' ').toStdString();
}
inline std::string HexOf(const TMemoryStream &stream) {
  return HexOf(stream.Bytes());
}

// The whole content of a stream.
inline QByteArray Bytes(const TMetaStream &stream) {
  return QByteArray(stream.Memory(), int(stream.Size()));
}

// An Int32 in its stored form.
inline QByteArray Int32Bytes(int32_t value) {
  QByteArray bytes(4, Qt::Uninitialized);
  qToLittleEndian(value, bytes.data());
  return bytes;
}

// The Int32 stored at pos.
inline int32_t Int32At(const QByteArray &bytes, int64_t pos) {
  return qFromLittleEndian<int32_t>(bytes.constData() + pos);
}

} // namespace lumora::test
