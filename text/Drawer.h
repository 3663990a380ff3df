#pragma once
// The painter of a text: it records the laid-out items into a metafile that
// the page replays, and carries the drawing rectangle, the margins and the
// selection of the text while it is edited in place.
//
// The layout reaches the painter while wrapping only through Canvas,
// DrawWidth and Update(bool); those stay abstract. The other operations have
// neutral bodies here so that a painter made only for measuring (the
// layout's tests and benchmarks) needs nothing more; the real painters
// (Painter.h) implement all of them.
#include <cstdint>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Types.h"

namespace lumora {

class TAbLog;
class TAbSelector;
class TCanvas;
class TEditorIf;
class TGraphic;

class IDrawer {
public:
  virtual ~IDrawer() = default;

  // The text area (the drawing rectangle less the margins), rounded.
  virtual TRect ClipRect() { return {}; }
  // Draws the recorded text and, on top, the selection, aSlideX pixels to
  // the left (the input control slides along a line longer than itself).
  virtual void DrawTo(TCanvas &, int32_t /*aSlideX*/) {}
  // Records the text again for a partial repaint of the input control.
  virtual void Redraw() {}
  virtual void CreateGraphic() {}
  virtual void FreeGraphic() {}
  virtual TCanvas &Canvas() = 0;
  // The text area at a zoom.
  virtual TRealRect rClipRect(double) { return {}; }
  // The width of the text area in pixels: the box less its side margins.
  virtual int32_t DrawWidth() = 0;
  // Lays the display lines out from the top line onto aCanvas, the text
  // area offset by aPos.
  virtual void PaintText(TCanvas &, TRealPoint, double) {}
  // Takes the editor setup's margins (millimetres) at a zoom.
  virtual void GetMargin(TEditorIf *, double) {}
  virtual void SetRect(const TRect &) {}
  virtual void SetSelector(TAbSelector *) {}
  // The height of the whole text in pixels.
  virtual int32_t TextHeight(TCanvas &) { return 0; }
  // The first display line shown.
  virtual int32_t TopLine() { return 0; }
  // The recorded picture of the text; null when there is none.
  virtual const TGraphic *Graphic() { return nullptr; }
  // Records the text again; with aSelect also the selection.
  virtual void Update(bool aSelect) = 0;
  // Takes a new box and records the text for it.
  virtual void Update(const TRect &) {}
  // Around every edit: joins the wrapped items of the log's line, and wraps
  // them again.
  virtual void UnWrapLine(TAbLog &) {}
  virtual void WrapLine(TAbLog &) {}
  virtual void UpdateWrap() {}
};

} // namespace lumora
