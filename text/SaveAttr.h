#pragma once
// Remembers, per canvas, a copy of the attributes last selected into that
// canvas, so that selecting an equal format again costs nothing.
#include <memory>
#include <vector>

namespace lumora {

class TAttr;
class TCanvas;
class TStrAttr;

class TSaveAttr {
public:
  explicit TSaveAttr(TAttr &aAttr) : FAttr(&aAttr) {}
  ~TSaveAttr();
  TSaveAttr(const TSaveAttr &) = delete;
  TSaveAttr &operator=(const TSaveAttr &) = delete;

  // The copy remembered for the canvas, or null.
  TStrAttr *Get(const TCanvas *aCanvas) const;
  // Remembers aAttr for the canvas: a new copy when it has none, else the
  // copy takes aAttr unless it is Equal to it already. Answers the copy.
  TStrAttr *Add(const TCanvas *aCanvas, const TStrAttr &aAttr);

private:
  std::vector<std::unique_ptr<TStrAttr>> FAttrList;
  std::vector<const TCanvas *> FCanvasList; // parallel to FAttrList
  TAttr *FAttr;
};

} // namespace lumora
