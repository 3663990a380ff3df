/*
 * Each Invalidate appends to both lists, so equal indices belong to one call.
 */
#include "tests/support/PageWindows.h"

namespace lumora::test {

void TRecordingWindow::Invalidate(const TRect &aRect, bool aErase) {
  rects.push_back(aRect);
  erases.push_back(aErase);
}

TCanvas *TRecordingWindow::Canvas() {
  return canvas;
}

} // namespace lumora::test
