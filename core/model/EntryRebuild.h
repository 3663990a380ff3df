#pragma once
// Saved copies of single objects (the undo records' copies) made into
// objects again the way the book reader makes a page's objects, so that an
// object the reader kept as its bytes (the placeholder of an unknown kind or
// of a damaged entry) comes back as that placeholder, holding those bytes.
#include <memory>

namespace lumora {

class TCommonObj;
class TCoreContext;
class TStream;

// Makes, in aContext, the object of one saved entry that fills the stream
// from its position to its end (an object's copy, with a composite's
// children), as TCustomCompo::ReadChild makes a page's child: a kind no
// class bears, and a known kind whose entry cannot be read, become the
// placeholder. Since the entry's end is known, an entry that ReadChild
// cannot place either is kept whole by the placeholder. Null only when the
// stream holds no entry or no placeholder class is registered.
std::unique_ptr<TCommonObj> RebuildEntry(TCoreContext &aContext, TStream &aStream);

// Reads a saved entry back into aObj as RebuildEntry would have read it: a
// placeholder takes its record ignoring any error and the stream is left
// behind the record; another object reads it in full.
void ReloadEntry(TCommonObj &aObj, TStream &aStream);

} // namespace lumora
