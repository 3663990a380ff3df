#pragma once
// Objects kept under their type, one of each, in the order their types were
// first put or reserved, and freed in the reverse order. The program's
// context and the platform's context keep their stores in one.
#include <QString>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace lumora {

class TStoreList {
public:
  TStoreList() = default;
  ~TStoreList() { FreeAll(); }
  TStoreList(const TStoreList &) = delete;
  TStoreList &operator=(const TStoreList &) = delete;

  // Puts aStore in the list as its store of type T. A store keeps the
  // place where its type was first put or reserved: an existing store of
  // type T is freed first and the new one takes its place; otherwise it
  // goes after all others.
  template <class T> T &Put(std::unique_ptr<T> aStore) {
    TStoreSlot &slot = Slot(typeid(T));
    slot.Object.reset();
    T &store = *aStore;
    slot.Object = TStorePtr(aStore.release(), [](void *p) { delete static_cast<T *>(p); });
    return store;
  }
  // Hands the store of type T over to the caller (null when none); its
  // place stays, empty, for the store put there next.
  template <class T> std::unique_ptr<T> Take() {
    TStoreSlot *slot = FindSlot(typeid(T));
    if (!slot || !slot->Object) return nullptr;
    return std::unique_ptr<T>(static_cast<T *>(slot->Object.release()));
  }
  // Keeps a place for a store of type T that is put later (or not at all),
  // so that it is freed in the order of the start-up sequence.
  template <class T> void Reserve() { Slot(typeid(T)); }
  // Frees the store of type T, if any; its place stays.
  template <class T> void Free() {
    if (TStoreSlot *slot = FindSlot(typeid(T))) slot->Object.reset();
  }
  // The store of type T, or null.
  template <class T> T *Find() const {
    const TStoreSlot *slot = FindSlot(typeid(T));
    return slot ? static_cast<T *>(slot->Object.get()) : nullptr;
  }
  // The store of type T; raises lumora::Exception naming aOwner when there
  // is none.
  template <class T> T &Store(const char *aOwner) const {
    if (T *store = Find<T>()) return *store;
    Missing(aOwner, typeid(T));
  }
  // Frees the stores, the last placed first.
  void FreeAll();

private:
  using TStorePtr = std::unique_ptr<void, void (*)(void *)>;
  struct TStoreSlot {
    std::type_index Type;
    TStorePtr Object;
  };

  // The slot of aType, added at the end when there is none.
  TStoreSlot &Slot(const std::type_info &aType);
  TStoreSlot *FindSlot(const std::type_info &aType);
  const TStoreSlot *FindSlot(const std::type_info &aType) const;
  [[noreturn]] static void Missing(const char *aOwner, const std::type_info &aType);

  std::vector<TStoreSlot> stores_;
};

} // namespace lumora
