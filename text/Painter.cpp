#include "text/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/geometry/Geometry.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/Attr.h"
#include "text/CaretInterfaces.h"
#include "text/EditorIf.h"
#include "text/Selector.h"
#include "text/StrAttr.h"
#include "text/TextShared.h"
#include "text/TextStore.h"

namespace lumora {

namespace {

constexpr double kInchPerMM = 0.03937007874015748;

// The extent from aFrom to aTo, worked out wider than an Int32: a damaged
// record's box may span more than one holds.
int64_t PainterSpan(int32_t aFrom, int32_t aTo) {
  return int64_t(aTo) - aFrom;
}

// aValue within the Int32 range.
int32_t PainterFit(int64_t aValue) {
  return int32_t(std::clamp<int64_t>(aValue, INT32_MIN, INT32_MAX));
}

} // namespace

TAbDrawer::TAbDrawer(const TRect &aRect, IIFStrings &aText)
    : FAttr(aText.Attr()),
      FText(&aText), FDrawRect{0, 0, PainterFit(PainterSpan(aRect.Left, aRect.Right)),
                               PainterFit(PainterSpan(aRect.Top, aRect.Bottom))} {}

TAbDrawer::~TAbDrawer() {
  FreeGraphic();
}

TRect TAbDrawer::ClipRect() {
  const TRealRect r = rClipRect(1);
  return {Round(r.rLeft), Round(r.rTop), Round(r.rRight), Round(r.rBottom)};
}

void TAbDrawer::DrawTo(TCanvas &aCanvas, int32_t aSlideX) {
  CloseCanvas();
  // The text was recorded inside the margins at the layout's zoom, the
  // selection inside the margins as they are.
  const TRealRect area = TextArea(LayoutZoom());
  if (FGraphic)
    FGraphic->Play(aCanvas, {PainterFit(-int64_t(Round(area.rLeft)) - aSlideX),
                             PainterFit(-int64_t(Round(area.rTop)))});
  if (FSelector)
    FSelector->PaintTo(aCanvas, PainterFit(-int64_t(FMargin.Left) - aSlideX),
                       PainterFit(-int64_t(FMargin.Top)));
}

void TAbDrawer::CreateGraphic() {
  if (!FGraphic) FGraphic = std::make_unique<TMetafile>();
}

void TAbDrawer::FreeGraphic() {
  FCanvas.reset(); // hands what was recorded to the metafile first
  FGraphic.reset();
}

TCanvas &TAbDrawer::Canvas() {
  CreateGraphic();
  if (!FCanvas) FCanvas = std::make_unique<TMetafileCanvas>(*FGraphic);
  return *FCanvas;
}

void TAbDrawer::CloseCanvas() {
  if (!FCanvas) return;
  FCanvas->Finish();
  FCanvas.reset();
}

TRealRect TAbDrawer::rClipRect(double aZoom) {
  TRealRect r{double(FMargin.Left), double(FMargin.Top),
              double(PainterSpan(FDrawRect.Left, FDrawRect.Right) - FMargin.Right),
              double(PainterSpan(FDrawRect.Top, FDrawRect.Bottom) - FMargin.Bottom)};
  if (std::abs(aZoom - 1) > 0.001) {
    r.rLeft *= aZoom;
    r.rTop *= aZoom;
    r.rRight *= aZoom;
    r.rBottom *= aZoom;
  }
  return r;
}

TRealRect TAbDrawer::TextArea(double aZoom) const {
  const double z = std::abs(aZoom - 1) > 0.001 ? aZoom : 1.0;
  return {FMargin.Left * z, FMargin.Top * z,
          double(PainterSpan(FDrawRect.Left, FDrawRect.Right)) - FMargin.Right * z,
          double(PainterSpan(FDrawRect.Top, FDrawRect.Bottom)) - FMargin.Bottom * z};
}

double TAbDrawer::LayoutZoom() const {
  return FAttr ? FAttr->Zoom : 1.0;
}

int32_t TAbDrawer::DrawWidth() {
  const TRealRect area = TextArea(LayoutZoom());
  return Round(area.rRight - area.rLeft);
}

int32_t TAbDrawer::MMToPixels(double aMM) {
  return Round(aMM * Canvas().Font().PixelsPerInch() * kInchPerMM);
}

void TAbDrawer::GetMargin(TEditorIf *aDrawSpec, double) {
  FSpec = aDrawSpec;
  if (!FSpec) return;
  const TRealRect &mm = FSpec->Margin();
  FMargin = {MMToPixels(mm.rLeft), MMToPixels(mm.rTop), MMToPixels(mm.rRight),
             MMToPixels(mm.rBottom)};
  if (FSelector) FSelector->SetMargin(FDrawRect, FMargin);
}

void TAbDrawerEx::GetMargin(TEditorIf *aDrawSpec, double) {
  FSpec = aDrawSpec;
  if (!FSpec) return;
  const TRealRect &mm = FSpec->Margin();
  FMargin = {MMToPixels(mm.rLeft), MMToPixels(mm.rTop), MMToPixels(mm.rRight),
             MMToPixels(mm.rBottom)};
}

int32_t TAbDrawer::TextHeight(TCanvas &) {
  double height = 0;
  const int ppi = ScreenPixelsPerInch();
  for (int32_t i = 0; i < FText->Count(); ++i) {
    TStrAttr *attr = FText->GetItemAttr(i);
    if (attr->EOLAttr == eaUnKnown) continue;
    if (attr->Font()) attr->Font()->SetPixelsPerInch(ppi);
    height += attr->RealHeight(FAttr->Zoom);
  }
  return Round(height);
}

int32_t TAbDrawer::TopLine() {
  return FText->GetDrawTop();
}

void TAbDrawer::Update(bool aSelect) {
  PaintText(Canvas(), {0, 0}, 1);
  if (aSelect && FSelector) FSelector->UpdateSelect(*this, {-1, -1}, {-1, -1});
  CloseCanvas();
}

void TAbDrawer::Update(const TRect &aRect) {
  CloseCanvas();
  SetRect(aRect);
  // The editor setup's margin setter hands the margins back through GetMargin.
  if (FSpec) FSpec->SetMargin(FSpec->Margin());
  UpdateWrap();
  CloseCanvas();
}

bool TAbDrawer::NoWrap() const {
  return FSpec && FSpec->WordWrap().Contains(twNon);
}

void TAbDrawer::UnWrapLine(TAbLog &aLog) {
  FAttr->UnWrapText(FAttr->LineToidx(aLog.Line()));
}

void TAbDrawer::WrapLine(TAbLog &aLog) {
  if (NoWrap()) return;
  const int32_t line = aLog.Line();
  FAttr->WrapLine(this, FAttr->RegularForm(FAttr->LineToidx(line)));
  aLog.SetLine(line);
}

void TAbDrawer::UpdateWrap() {
  if (NoWrap()) return;
  FAttr->WrapAll(this);
  FAttr->AutoLineHeight(Canvas());
}

void TDrawer::Redraw() {
  CloseCanvas();
  PaintText(Canvas(), {0, 0}, 1);
  CloseCanvas();
}

namespace {

// Lays out the display lines of a store from its top line into aArea: each
// item draws itself on its line and hands the box on; a line is as high as
// aLineHeight(first item of the line) says; the store's bottom line becomes
// one past the last line that fits.
template <class LineHeight>
void LayOut(IIFStrings &aText, TAttr &aAttr, TCanvas &aCanvas, const TRealRect &aArea,
            LineHeight aLineHeight) {
  // A text area reaching beyond any page (a damaged record) is not laid
  // out, and a run whose box does (a damaged line height) is not drawn:
  // their boxes could not be held in pixels.
  if (!NearRect(aArea)) return;
  aCanvas.Brush().SetStyle(bsClear);
  const int32_t last = aText.Count();
  int32_t i = aAttr.LineToidx(aText.GetDrawTop());
  double y = aArea.rTop + aLineHeight(i);
  TRealRect box = aArea;
  int32_t lastVisible = i;
  for (;; ++i) {
    box.rBottom = std::floor(y);
    const TStrAttr *attr = aText.GetItemAttr(i);
    const TRealRect next = NearRect(box) ? attr->DrawText(aCanvas, box) : box;
    if (std::floor(y) <= aArea.rBottom) lastVisible = i;
    if (i >= last || attr->EOLAttr == eaEof) break;
    if (attr->EOLAttr != eaUnKnown) {
      box.rLeft = aArea.rLeft;
      box.rTop = box.rBottom;
      y += aLineHeight(i + 1);
    } else {
      box = next;
    }
  }
  int32_t lines = 0;
  for (int32_t k = 0; k < lastVisible && k < last; ++k)
    if (aText.GetItemAttr(k)->EOLAttr != eaUnKnown) ++lines;
  aText.SetBottomLine(lines + 1);
}

} // namespace

void TDrawer::PaintText(TCanvas &aCanvas, TRealPoint aPos, double) {
  TRealRect area = TextArea(LayoutZoom());
  area.rLeft += aPos.rx;
  area.rRight += aPos.rx;
  area.rTop += aPos.ry;
  area.rBottom += aPos.ry;
  const double zoom = FAttr->Zoom;
  // A line is as high as the run that starts it.
  LayOut(*FText, *FAttr, aCanvas, area,
         [&](int32_t i) { return FText->GetItemAttr(i)->RealHeight(zoom); });
}

void TDrawerEx::PaintText(TCanvas &aCanvas, TRealPoint aPos, double) {
  const double zoom = FAttr->Zoom;
  TRealRect area = TextArea(zoom);
  area.rLeft += aPos.rx;
  area.rRight += aPos.rx + zoom;
  area.rTop += aPos.ry;
  area.rBottom += aPos.ry;
  // A line is as high as its tallest run.
  LayOut(*FText, *FAttr, aCanvas, area, [&](int32_t first) {
    double height = 0;
    for (int32_t i = first;; ++i) {
      const TStrAttr *attr = FText->GetItemAttr(i);
      height = std::max(height, attr->RealHeight(zoom));
      if (attr->EOLAttr != eaUnKnown || i >= FText->Count()) break;
    }
    return height;
  });
}

} // namespace lumora
