#pragma once
// The painter of a text as the layout sees it while wrapping: the canvas it
// measures on, the width the text is wrapped to, and the repaint after a
// change of the wrapping. Only the operations the layout calls are declared
// here; the painters add theirs.
#include <cstdint>

namespace lumora {

class TCanvas;

class IDrawer {
public:
  virtual ~IDrawer() = default;
  virtual TCanvas &Canvas() = 0;
  // The width of the text area in pixels: the box less its side margins.
  virtual int32_t DrawWidth() = 0;
  // Records the text again; with aSelect also the selection.
  virtual void Update(bool aSelect) = 0;
};

} // namespace lumora
