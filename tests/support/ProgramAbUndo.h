#pragma once
// The program's author undo stack as its own class, for tests that look at
// its records; the program itself reaches it only through AuthorUndo(context).
#include "core/model/CoreContext.h"
#include "shell/undo/AbUndo.h"

namespace lumora::test {

inline TAbUndo *ProgramAbUndo() {
  return dynamic_cast<TAbUndo *>(AuthorUndo(TCoreContext::Get()));
}

} // namespace lumora::test
