#pragma once
// A program block placed on a page as a read page holds it: named, moved
// so that its top-left lies at (x, y), shown and made.
#include <QString>
#include <gtest/gtest.h>
#include <memory>

#include "core/model/ClassRegistry.h"
#include "core/model/CustomCompo.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// The block of aKind on aPage; null (and a failure) when aKind makes no T.
template <class T> T *PlaceBlock(TCustomCompo &aPage, const QString &aKind, double x, double y) {
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(aKind);
  auto *block = dynamic_cast<T *>(made.get());
  if (!block) {
    ADD_FAILURE() << "no block made of kind " << aKind.toStdString();
    return nullptr;
  }
  block->ReName(0);
  block->CreateName(true);
  aPage.AddObj(std::move(made));
  block->Move(TRealPoint{x, y});
  block->SetVisible(true);
  block->ReMake();
  return block;
}

} // namespace lumora::test
