#pragma once
// The painters of a text. A painter records the laid-out items of its store
// into a metafile (Update), which the page and the in-place input control
// replay (DrawTo) with the selection's own picture on top; it also keeps
// the object's box and the margins the text area lies in.
//
// TAbDrawer is the author-side base, TAbDrawerEx the presentation-side one.
// TDrawer and TDrawerEx lay out the lines of a text box at the layout's
// zoom in the same text area: the author painter gives each display line
// the height of the run that starts it, the presentation painter the
// height of its tallest run.
#include <memory>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Types.h"
#include "text/Drawer.h"

namespace lumora {

class IIFStrings;
class TAttr;

class TAbDrawer : public IDrawer {
public:
  // A painter for a box of aRect's size over the store aText, without a
  // selection and with margins of 0.
  TAbDrawer(const TRect &aRect, IIFStrings &aText);
  ~TAbDrawer() override;
  TAbDrawer(const TAbDrawer &) = delete;
  TAbDrawer &operator=(const TAbDrawer &) = delete;

  TRect ClipRect() override;
  // Replays the text at (-left margin - aSlideX, -top margin), then the
  // selection at the same offset.
  void DrawTo(TCanvas &aCanvas, int32_t aSlideX) override;
  void CreateGraphic() override;
  void FreeGraphic() override;
  // The recording canvas, started on first use after the last Update.
  TCanvas &Canvas() override;
  // (left margin, top margin, width - right margin, height - bottom
  // margin), all scaled by aZoom unless it is 1 within 0.001.
  TRealRect rClipRect(double aZoom) override;
  // The wrapping width: the width of the text area at the layout's zoom.
  int32_t DrawWidth() override;
  // Takes the editor setup's margins, millimetres to pixels at the
  // canvas font's pixels per inch, and tells the selector.
  void GetMargin(TEditorIf *aDrawSpec, double aZoom) override;
  void SetRect(const TRect &aRect) override { FDrawRect = aRect; }
  void SetSelector(TAbSelector *aSelector) override { FSelector = aSelector; }
  int32_t TextHeight(TCanvas &aCanvas) override;
  int32_t TopLine() override;
  // The recorded text; null before the first recording.
  const TGraphic *Graphic() override { return FGraphic.get(); }
  // Records the text again, then with aSelect the kept selection.
  void Update(bool aSelect) override;
  // Takes the new box, the margins again and rewraps.
  void Update(const TRect &aRect) override;
  void UnWrapLine(TAbLog &aLog) override;
  void WrapLine(TAbLog &aLog) override;
  void UpdateWrap() override;

  const TRect &Margin() const { return FMargin; }
  const TRect &DrawRect() const { return FDrawRect; }
  TAbSelector *Selector() const { return FSelector; }

protected:
  // The text area inside the box at a zoom. The box is already at that zoom
  // (a page shows its objects with their corners scaled), the margins are
  // scaled here, once, so a text lies in its box alike at every zoom and in
  // both modes.
  TRealRect TextArea(double aZoom) const;
  double LayoutZoom() const;
  // Finishes the recording: the metafile holds what was drawn since the
  // canvas was started.
  void CloseCanvas();
  // Millimetres to pixels at the canvas font's pixels per inch.
  int32_t MMToPixels(double aMM);
  // Whether the editor setup switched wrapping off.
  bool NoWrap() const;

  std::unique_ptr<TMetafile> FGraphic;
  std::unique_ptr<TMetafileCanvas> FCanvas;
  TAbSelector *FSelector = nullptr;
  TRect FMargin;
  TEditorIf *FSpec = nullptr;
  TAttr *FAttr;
  IIFStrings *FText;
  TRect FDrawRect;
};

class TAbDrawerEx : public TAbDrawer {
public:
  using TAbDrawer::TAbDrawer;
  // Nothing: the presentation painter records only through Update.
  void Redraw() override {}
  // As TAbDrawer's, but the selector is not told. The zoom is not applied
  // here: the text area scales the margins by the layout's zoom, once.
  void GetMargin(TEditorIf *aDrawSpec, double aZoom) override;
};

// The text box's author painter.
class TDrawer : public TAbDrawer {
public:
  using TAbDrawer::TAbDrawer;
  // Records the text again.
  void Redraw() override;
  // Lays the lines out at the layout's zoom into the text area (TextArea)
  // offset by aPos (aZoom is not used), and sets the store's bottom line.
  void PaintText(TCanvas &aCanvas, TRealPoint aPos, double aZoom) override;
};

// The text box's presentation painter.
class TDrawerEx : public TAbDrawerEx {
public:
  using TAbDrawerEx::TAbDrawerEx;
  // As TDrawer, but with the text area's right edge widened by the zoom
  // value, and each line as high as its tallest run.
  void PaintText(TCanvas &aCanvas, TRealPoint aPos, double aZoom) override;
};

} // namespace lumora
