#pragma once
// The pixels of a new top-level window, readied before its first paint.
class QWidget;

namespace lumora {

// Has the system give aWindow's backing store (the pixels its first paint
// fills) all its memory in one call, sized as that paint sizes it. A new
// window's store is fresh memory: left to itself, the first paint takes a
// page fault for every 4 KB it fills, which for a page-sized window costs
// more than drawing it. Only a hint: what the window shows is the same; a
// window whose size changes before it paints, or a system that cannot do
// this, faults as before. For a window being shown (its native window
// made).
void MapWindowPixels(QWidget &aWindow);

} // namespace lumora
