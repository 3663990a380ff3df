#pragma once
// An object's record as a book stores it, and a new object read back from
// one: the round trip most object tests make.
#include <QByteArray>
#include <QString>
#include <memory>

#include "core/model/ClassRegistry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/stream/MetaStream.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

inline QByteArray ObjectRecord(TCommonObj &aObj) {
  TMetaStream stream;
  aObj.SaveToStream(stream);
  return stream.Bytes();
}

// A new object of aKind for the current mode, read from aRecord; null when
// the kind is not registered. aConsumed tells whether the whole record was
// read.
inline std::unique_ptr<TCommonObj> ReadObjectRecord(const QString &aKind, const QByteArray &aRecord,
                                                    bool *aConsumed = nullptr) {
  std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(aKind);
  if (!obj) return nullptr;
  TMetaStream stream;
  stream.SetBytes(aRecord);
  stream.SetPosition(0);
  obj->LoadFromStream(stream);
  if (aConsumed) *aConsumed = stream.Position() == stream.Size();
  return obj;
}

} // namespace lumora::test
