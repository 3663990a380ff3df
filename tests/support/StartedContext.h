#pragma once
// Short forms for the tests, the benchmarks and the fuzz targets, which run
// in one started program context: each asks that context for what the
// program itself reaches through the context it is given.
#include <QString>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/TempFiles.h"
#include "platform/system/Exception.h"

namespace lumora {

// The name of the file the object being made reads (a still, a movie).
inline QString &CreatingFileName() {
  return TCoreContext::Get().CreatingFileName;
}

// The class registry of the started context.
inline TObjClassList &ObjClassList() {
  return TCoreContext::Get().Classes();
}

// Whether the started context keeps a system state.
inline bool SystemStarted() {
  return TCoreContext::Optional<TSysContext>() != nullptr;
}

// The system state kept by the started context; raises Exception before
// one has started.
inline TSysContext &StartedSystem() {
  TSysContext *system = TCoreContext::Optional<TSysContext>();
  if (!system) throw Exception(QStringLiteral("The system state has not been started"));
  return *system;
}

// Its state.
inline TSysInfo &SysInfo() {
  return StartedSystem().Info();
}

// The temporary media list of the started context; raises Exception
// before one is made.
inline TTempFileList &TempFileList() {
  TTempFileList *list = TCoreContext::Optional<TTempFileList>();
  if (!list) throw Exception(QStringLiteral("The temporary media folder has not been set up"));
  return *list;
}

// The current book of the started context; null when none has started.
inline TMetaBook *CurrentBook() {
  return TCoreContext::Started() ? CurrentBook(TCoreContext::Get()) : nullptr;
}

inline void SetCurrentBook(TMetaBook *aBook) {
  SetCurrentBook(TCoreContext::Get(), aBook);
}

// The current book's page width; 800 without a current book.
inline int32_t CurrentWinWidth() {
  return TCoreContext::Started() ? CurrentWinWidth(TCoreContext::Get()) : 800;
}

// The zoom of the page shown; 1 when no context has started.
inline double SystemZoom() {
  return TCoreContext::Started() ? SystemZoom(TCoreContext::Get()) : 1.0;
}

} // namespace lumora
