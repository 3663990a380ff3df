#pragma once
// The grab-handle record of a page object: per handle a form, a mode and a
// cursor; handle i belongs to polygon point i.
//
// Stored grab block: Single version 1.0; the grab forms (Int32 k, k bytes);
// Int32 m; m pairs of Words (mode bits, cursor); the rotation centre as two
// Doubles. Blocks from before the version field start with the forms count
// and have no centre; their first four bytes read as a Single are below 1.0.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/geometry/Geometry.h"
#include "core/model/KeptDeleter.h"
#include "core/params/GrabTypes.h"
#include "core/support/EnumSet.h"

namespace lumora {

class TCommonObj;
class TMetaStream;

// Cursor numbers of the screen's cursor slots (0: the default cursor).
using TCursor = int16_t;

enum TGrabStyle : uint8_t {
  gmNon,
  gmShow, // the handle is visible
  gmReserve0,
  gmNoFill,
  gmSmall,
  gmMid,
  gmBig,
  gmCenter,
  gmAdsorb,
  gmTopCnt,
  gmBottomCnt,
};
// Stored as one Word per handle.
using TGrabMode = EnumSet<TGrabStyle, uint16_t>;

class TGrabInfo {
public:
  virtual ~TGrabInfo() = default;
  // Asks for the memory of the grab arrays ahead of a walk that writes
  // them; only a hint.
  virtual void PrefetchArrays() const {}

  // All arrays n long; every handle gfRect, [gmMid, gmAdsorb], cursor 0.
  virtual void InitGrabs(int n) = 0;
  // The first handle whose polygon point lies within 1.0 of Pos on both
  // axes; -1 when none.
  virtual int GetGrabId(TRealPoint Pos) const = 0;
  virtual TGrabType GetGrabForm(int Id) const = 0;
  virtual void SetGrabForm(int Id, TGrabType Value) = 0;
  virtual TGrabMode GetGrabMode(int Id) const = 0;
  virtual void SetGrabMode(int Id, TGrabMode Value) = 0;
  virtual TCursor GetCursor(int Id) const = 0;
  virtual void SetCursor(int Id, TCursor Value) = 0;
  virtual bool GetVisible(int Id) const = 0;
  virtual void SetVisible(int Id, bool Value) = 0;
  virtual void LoadFromStream(TMetaStream &aStream) = 0;
  virtual void SaveToStream(TMetaStream &aStream) = 0;
  virtual void AddGrab(TGrabType aType, TGrabMode aMode, TCursor aCursor) = 0;
  virtual void Assign(const TGrabInfo &aSource) = 0;
  virtual void DelGrab(int aid) = 0;
  virtual void CopyGrabForm(const TGrabForm &aGrabForm) = 0;
  // The number of handles: the length of the form array.
  virtual int Count() const = 0;
  virtual void SetCount(int aCount) = 0;
  virtual void SetV2Style(const TGrabForm &aGrabForm) = 0;
};

using TGrabInfoDeleter = TKeptDeleter<TGrabInfo>;
using TGrabInfoPtr = std::unique_ptr<TGrabInfo, TGrabInfoDeleter>;

class TGrabInfo_ : public TGrabInfo {
public:
  explicit TGrabInfo_(TCommonObj *aObj) : FSelf(aObj) {}

  void InitGrabs(int n) override;
  int GetGrabId(TRealPoint Pos) const override;
  // Handles outside the arrays read as gfNon / [] / 0 / hidden, and setting
  // them does nothing.
  TGrabType GetGrabForm(int Id) const override;
  void SetGrabForm(int Id, TGrabType Value) override;
  TGrabMode GetGrabMode(int Id) const override;
  void SetGrabMode(int Id, TGrabMode Value) override;
  TCursor GetCursor(int Id) const override;
  void SetCursor(int Id, TCursor Value) override;
  bool GetVisible(int Id) const override;
  void SetVisible(int Id, bool Value) override;
  // Reads the block; the handle count is checked against the bytes left
  // before anything is sized (EReadError).
  void LoadFromStream(TMetaStream &aStream) override;
  void SaveToStream(TMetaStream &aStream) override;
  void AddGrab(TGrabType aType, TGrabMode aMode, TCursor aCursor) override;
  // Copies form, mode and cursor of the first min(own, source) handles.
  void Assign(const TGrabInfo &aSource) override;
  void DelGrab(int aid) override;
  // The form array becomes a copy (the other arrays keep their length).
  void CopyGrabForm(const TGrabForm &aGrabForm) override;
  int Count() const override { return int(FGrabForm.size()); }
  void PrefetchArrays() const override {
    __builtin_prefetch(FGrabForm.data());
    __builtin_prefetch(FHandles.data());
  }
  // Handles added at the end are gfRect, [gmMid], cursor 0.
  void SetCount(int aCount) override;
  // InitGrabs with the length of aGrabForm, then every handle gfRect,
  // cursor 0, with gmShow added.
  void SetV2Style(const TGrabForm &aGrabForm) override;

  float Version() const { return FVersion; }
  TRealPoint RCenter() const { return FRCenter; }
  void SetRCenter(TRealPoint p) { FRCenter = p; }
  // The handle forms, as a stored record lists them.
  TGrabForm GrabForm() const { return TGrabForm(FGrabForm.begin(), FGrabForm.end()); }
  int ModeCount() const { return int(FHandles.size()); }

private:
  // A short array kept inside its holder: most objects have a few handles,
  // and every object read from a book makes its handle arrays, so the usual
  // few cost no block of their own. Longer ones move to the heap. For plain
  // values only.
  template <class T, size_t N> class TShortArray {
  public:
    TShortArray() = default;
    TShortArray(const TShortArray &aOther) { *this = aOther; }
    TShortArray &operator=(const TShortArray &aOther) {
      if (this == &aOther) return *this;
      reserve(aOther.FSize);
      std::copy(aOther.begin(), aOther.end(), data());
      FSize = aOther.FSize;
      return *this;
    }

    size_t size() const { return FSize; }
    T *data() { return FHeap ? FHeap.get() : FInline; }
    const T *data() const { return FHeap ? FHeap.get() : FInline; }
    T *begin() { return data(); }
    T *end() { return data() + FSize; }
    const T *begin() const { return data(); }
    const T *end() const { return data() + FSize; }
    T &operator[](size_t i) { return data()[i]; }
    const T &operator[](size_t i) const { return data()[i]; }

    // Keeps the room it has when it shrinks, as std::vector does.
    void resize(size_t n, const T &aValue = T()) {
      reserve(n);
      if (n > FSize) std::fill(data() + FSize, data() + n, aValue);
      FSize = uint32_t(n);
    }
    void assign(size_t n, const T &aValue) {
      reserve(n);
      std::fill_n(data(), n, aValue);
      FSize = uint32_t(n);
    }
    void push_back(const T &aValue) {
      if (FSize == FCapacity) reserve(size_t(FCapacity) * 2);
      data()[FSize++] = aValue;
    }
    void erase(size_t i) {
      std::copy(data() + i + 1, end(), data() + i);
      --FSize;
    }

  private:
    void reserve(size_t n) {
      if (n <= FCapacity) return;
      std::unique_ptr<T[]> heap(new T[n]);
      std::copy(begin(), end(), heap.get());
      FHeap = std::move(heap);
      FCapacity = uint32_t(n);
    }

    T FInline[N]{};
    std::unique_ptr<T[]> FHeap;
    uint32_t FSize = 0;
    uint32_t FCapacity = N;
  };

  // The mode and cursor of one handle.
  struct THandle {
    TGrabMode Mode;
    TCursor Cursor = 0;
  };

  float FVersion = 0;
  TShortArray<THandle, 8> FHandles;
  TShortArray<TGrabType, 8> FGrabForm;
  TRealPoint FRCenter;
  TCommonObj *FSelf;
};

} // namespace lumora
