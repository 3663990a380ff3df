#pragma once
// The room a save makes compounds in. A compound written to a stream that
// is no document stream (the file a save writes as it goes) is first made
// whole in a document stream; while a save lends it this one, every
// compound of the save is made in the same room, which is had once and
// kept until the save ends, rather than in fresh memory grown anew for
// each page (a page holding a movie holds its bytes).
#include <cstdint>

#include "core/stream/MetaStream.h"

namespace lumora {

class TSaveRoom {
public:
  // aRoom: the bytes the largest compound may take (only a hint).
  explicit TSaveRoom(int64_t aRoom);
  ~TSaveRoom();
  TSaveRoom(const TSaveRoom &) = delete;
  TSaveRoom &operator=(const TSaveRoom &) = delete;

  // The stream lent by the save running in this thread, emptied, and
  // marked taken until given back; null when there is none or it is taken.
  static TMetaStream *Take();
  // Gives back a stream Take answered (nothing for null).
  static void Give(const TMetaStream *aStream);

private:
  TMetaStream FStream;
  bool FTaken = false;
  TSaveRoom *FOuter;
};

} // namespace lumora
