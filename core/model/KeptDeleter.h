#pragma once
// The deleter of a part an object may keep inside its own storage (its
// maker, click link or grab record) rather than as a heap block of its own.
#include <memory>

namespace lumora {

// Frees a part made on the heap; a part its holder keeps in its own storage
// is only ended. Converts from std::default_delete, so that a part made with
// std::make_unique can replace either kind.
template <class T> struct TKeptDeleter {
  TKeptDeleter() = default;
  explicit TKeptDeleter(bool aOwned) : Owned(aOwned) {}
  template <class U> TKeptDeleter(const std::default_delete<U> &) {}
  void operator()(T *aPart) const {
    if (Owned)
      delete aPart;
    else
      aPart->~T();
  }

  bool Owned = true;
};

} // namespace lumora
