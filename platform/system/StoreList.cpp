/*
 * Finds stores by their type in a linear list. A slot is added at the back when its type is first
 * asked for, so first requests set the order and FreeAll destroys in reverse.
 */
#include "platform/system/StoreList.h"

#include "platform/system/Exception.h"

namespace lumora {

TStoreList::TStoreSlot &TStoreList::Slot(const std::type_info &aType) {
  if (TStoreSlot *slot = FindSlot(aType)) return *slot;
  // The slot starts with no object and a deleter that does nothing, so it can be freed unfilled.
  stores_.push_back({std::type_index(aType), TStorePtr(nullptr, [](void *) {})});
  return stores_.back();
}

TStoreList::TStoreSlot *TStoreList::FindSlot(const std::type_info &aType) {
  for (TStoreSlot &slot : stores_)
    if (slot.Type == aType) return &slot;
  return nullptr;
}

const TStoreList::TStoreSlot *TStoreList::FindSlot(const std::type_info &aType) const {
  for (const TStoreSlot &slot : stores_)
    if (slot.Type == aType) return &slot;
  return nullptr;
}

void TStoreList::Missing(const char *aOwner, const std::type_info &aType) {
  throw Exception(QStringLiteral("The %1 store %2 has not been started")
                      .arg(QString::fromLatin1(aOwner), QString::fromLatin1(aType.name())));
}

void TStoreList::FreeAll() {
  // A store may still reach the stores placed before it while it goes.
  while (!stores_.empty()) {
    // The object goes before its slot, so lookups made meanwhile still run over an intact list.
    stores_.back().Object.reset();
    stores_.pop_back();
  }
}

} // namespace lumora
