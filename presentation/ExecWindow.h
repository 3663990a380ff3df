#pragma once
// The presentation window as the presentation book and runtime need it:
// the panel the page is fitted to and the memo panels beside it. The window
// installs itself in its context's presentation part (ExecWindow) while it
// exists.
namespace lumora {

class IGraphicPanel;

class IExecWindow {
public:
  virtual ~IExecWindow() = default;
  // The page area the zoom is fitted to.
  virtual IGraphicPanel *GraphicPanel() = 0;
  // Both memo panels repaint.
  virtual void InvalidateMemos() = 0;
  // Minimum size of the window again (400 x 536).
  virtual void UpdateConstrains() = 0;
  // Whether the window may be resized (false while animations run).
  virtual bool GetSizeable() const = 0;
  virtual void SetSizeable(bool aValue) = 0;
  // The page display after a page change (status bar, caption).
  virtual void PagePaint() = 0;
};

} // namespace lumora
