/*
 * Fills a fresh context with the core's stores in one fixed sequence. Since teardown runs
 * backwards, a store must be put in after the ones it uses, so that it is freed before them;
 * moving a line here also changes the order of freeing.
 */
#include "core/book/CoreStart.h"

#include "core/book/ActBlockList.h"
#include "core/book/LmCompo.h"
#include "core/book/MetaBook.h"
#include "core/drawable/ExecServices.h"
#include "core/geometry/StyleLine.h"
#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/SysContext.h"
#include "core/system/TempFiles.h"
#include "core/system/Utilities.h"

namespace lumora {

TCoreContext &StartCore(const TCoreStartup &aStartup) {
  TCoreContext &context = TCoreContext::Start();
  if (aStartup.RegisterClasses) aStartup.RegisterClasses(context.Classes());

  context.Reserve<TSysContext>();
  if (aStartup.StartSystem) aStartup.StartSystem(context);
  context.Reserve<TTempFileList>();
  if (aStartup.TempFolder) TTempFileList::Construct(context, GetDataFolder(context));

  context.Put(std::make_unique<TStampMaker>(&context));
  context.Put(std::make_unique<TStillStores>(context));
  context.Put(std::make_unique<TExecServices>());
  context.Put(std::make_unique<TStyleLine>());
  TActBlockList &registry = context.Put(std::make_unique<TActBlockList>());
  // The slot only points to the registry, which the context owns; put in earlier, the registry
  // outlives the slot at teardown.
  context.Put(std::make_unique<TCurrentBook>()).ActBlocks = &registry;
  context.Put(std::make_unique<TSaveQuestions>());
  return context;
}

} // namespace lumora
