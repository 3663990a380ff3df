#pragma once
// A page window that records what was invalidated, in place of the shell's
// page window.
#include <vector>

#include "core/model/BaseWindow.h"

namespace lumora::test {

// Keeps every invalidated rectangle and its erase flag, oldest first; its
// canvas is the one the test gives it (none by default).
class TRecordingWindow : public TBaseWindow {
public:
  void Invalidate(const TRect &aRect, bool aErase) override;
  TCanvas *Canvas() override;

  std::vector<TRect> rects;
  std::vector<bool> erases;
  TCanvas *canvas = nullptr;
};

} // namespace lumora::test
