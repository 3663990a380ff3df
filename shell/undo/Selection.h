#pragma once
// The objects of a selection, in order, as the undo stack records them for
// one user action. The mouse handlers' multi-selection tracker is one.
namespace lumora {

class TCommonObj;

class ISelection {
public:
  virtual ~ISelection() = default;
  // The number of entries, and the object of entry n (null when there is
  // none).
  virtual int Count() const = 0;
  virtual TCommonObj *GetObjs(int n) const = 0;
};

} // namespace lumora
