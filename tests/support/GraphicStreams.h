#pragma once
// A graphic's bytes as it saves them to a stream, and a graphic loaded from
// such bytes: the round trip the picture tests make.
#include <QByteArray>

#include "platform/graphics/Graphic.h"
#include "platform/system/Stream.h"

namespace lumora::test {

inline QByteArray GraphicBytes(const TGraphic &aGraphic) {
  TMemoryStream stream;
  aGraphic.SaveToStream(stream);
  return stream.Bytes();
}

inline void LoadGraphic(TGraphic &aGraphic, const QByteArray &aBytes) {
  TMemoryStream stream;
  stream.SetBytes(aBytes);
  stream.SetPosition(0);
  aGraphic.LoadFromStream(stream);
}

} // namespace lumora::test
