/*
 * Draws guide lines that repeat across the surface, and lets them be dragged, hit and snapped to.
 * A guide line stores one point, and its coordinates serve both as the place of the first line and
 * as the spacing of the rest. The base class sets up the canvas and holds the two line-drawing
 * helpers; the cross, vertical and horizontal kinds choose which helper runs and how distance is
 * measured. A full drawing records where the labels went, and Search and Invalidate read those
 * boxes later. While dragging, one line per direction is drawn and the labels are left alone.
 */
#include "figures/ReferLines.h"

#include <QWidget>
#include <cmath>

#include "core/book/MetaBook.h"
#include "core/drawable/DrawExe.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Link.h"
#include "core/model/MakeInfo.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// The three kinds share these settings and differ here in name alone.
TObjInfo ReferInfo(const char16_t *aKind) {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("System");
  info.Name = QString::fromUtf16(aKind);
  info.Caption = QStringLiteral("基準線");
  info.Hint = QStringLiteral("基準線をかく");
  info.FormType = {otAtLine, otAuthor, otSystem, otNoSave};
  info.ActType = {atAdsorbPos};
  info.Origin64 = 0;
  return info;
}

// One grab is enough, as a guide line is a single point. aValue tells the kinds apart: 1 for
// vertical, 2 for horizontal, 3 for the cross.
TObjParam ReferParam(const char16_t *aKind, int32_t aValue) {
  TObjParam param;
  param.ObjName = QString::fromUtf16(aKind);
  param.Layer = 90;
  param.Priority = 50;
  param.ActType = {atAdsorbPos};
  param.Width = 1;
  param.Grabs = 1;
  param.LineColor = 0xFF0000;
  param.FaceColor = clNone;
  param.Coating = false;
  param.SetObjValue(aValue);
  return param;
}

// The label of a grid spacing: one or two digits get a blank in front.
QString LabelText(int32_t aSpacing) {
  QString text = QString::number(aSpacing);
  return text.size() <= 2 ? QLatin1Char(' ') + text : text;
}

// The first point of a grab array; the origin when there is none.
TRealPoint FirstOf(std::span<const TRealPoint> aPoints) {
  return aPoints.empty() ? TRealPoint{0, 0} : aPoints.front();
}

} // namespace

// ---- TReferLine ----

TReferLine::TReferLine(const TObjParam &aParam) : TDrawObj(aParam) {
  Param = aParam;
  EventParam.Adsorb = 23.0;
  // The starting point, which gives a spacing of 50 pixels in either direction.
  static const std::vector<TRealPoint> kDefault{{50, 50}};
  SetPolygon(kDefault);
  FVisible = true;
  // Nothing links to a guide line, nor does it link to anything.
  FLink = std::make_unique<TNullLink>();
}

void TReferLine::AfterConstruction() {
  TDrawObj::AfterConstruction();
  // The base call comes first, and the grab list may still be missing or empty after it. Grab 0 is
  // the one grab a guide line asks for.
  if (FGrabInfo && FGrabInfo->Count() > 0) FGrabInfo->SetGrabForm(0, TGrabType::gfCircle);
}

// Tries the sources in turn: the default page size without a context, then the live size of the
// widget the system info names, then the window size kept in the context. The line loops and the
// repaint area both depend on this size.
TPoint TReferLine::SurfaceSize() const {
  const TCoreContext *context = Context();
  if (!context) return {kDefaultPageWidth, kDefaultPageHeight};
  if (const TSysInfo *system = SysInfoOf(*context))
    if (auto *surface = dynamic_cast<QWidget *>(system->ObjBase()))
      return {surface->width(), surface->height()};
  return {CurrentWinWidth(*context), CurrentWinHeight(*context)};
}

TCommonObj *TReferLine::LinkObjFrom(TCommonObj *, int, int) {
  return nullptr;
}

// In pmNotXor mode, drawing the same line twice restores the pixels, so the pen must be set before
// the old image is hidden. aSave has to hold what was last drawn; it is empty on the first step,
// when there is nothing to erase.
void TReferLine::DragDraw(TCanvas &aCanvas, TGrabRect &aSave, const TGrabRect &aRect) {
  TPen &pen = aCanvas.Pen();
  pen.SetStyle(psSolid);
  pen.SetMode(pmNotXor);
  pen.SetWidth(Param.Width);
  pen.SetColor(Param.LineColor);
  if (!aSave.empty()) HideDragImage(aCanvas, aSave);
  DrawDragImage(aCanvas, aRect);
  aSave = aRect;
}

// FMaker is replaced on each call, while FEx is created in smExec alone and otherwise left as it
// is. Both helpers are handed this object.
void TReferLine::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TReferMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

// Prepares the canvas and draws nothing itself. The derived versions call it first, because the
// label is measured with this font and the pen may still be in the drag mode.
void TReferLine::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint>) {
  aCanvas.Brush().SetStyle(bsClear);
  TFont &font = aCanvas.Font();
  font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
  font.SetStyle(fsBold);
  font.SetSize(10);
  font.SetColor(Param.LineColor);
  TPen &pen = aCanvas.Pen();
  pen.SetStyle(psSolid);
  pen.SetMode(pmCopy);
  pen.SetWidth(Param.Width);
  pen.SetColor(Param.LineColor);
}

TCommonObj *TReferLine::Search(TRealPoint aPos, TSearch aKind) {
  if (SkipSearch(aKind)) return nullptr;
  // Distance is taken to the stored point's own line, not to its repeats: a guide at 50 is hit
  // near 50 but not near 100. The label boxes give a second place to hit, and are empty while no
  // label is shown.
  if (SnapDistance(aPos) <= kHitDistance) return this;
  const TPoint at = RealPointToPoint(aPos);
  return FTextRectV.Contains(at) || FTextRectH.Contains(at) ? this : nullptr;
}

// Moves the one stored point, whichever grab number is passed. An empty array comes back empty.
TGrabRect TReferLine::FormatGrab(int, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect moved = pDragRect;
  if (!moved.empty()) moved.front() = AddRealPoint(moved.front(), PointToRealPoint(pOffset));
  return moved;
}

// Leaves aGrab untouched when either side has no point.
void TReferLine::PolygonToGrab(std::span<TRealPoint> aGrab) {
  if (!aGrab.empty() && !FPolygon.empty()) aGrab.front() = FPolygon.front();
}

void TReferLine::DrawHLines(TCanvas &aCanvas, TRealPoint aPoint, bool aAll) {
  // Every full drawing places the label again, or drops it.
  if (aAll) FTextRectH = TRect();
  // A coordinate such as 0.4 is positive but rounds to 0, and a step of 0 would keep the loop
  // below from ending, so both values are tested.
  const int32_t s = Round(aPoint.ry);
  // The grid needs a spacing of a pixel at least.
  if (!(aPoint.ry > 0) || s <= 0) return;
  const TPoint size = SurfaceSize();
  // With s = 50 and a height of 120, lines fall at 50 and 100. The counter is 64 bits wide because
  // adding a spacing near the 32-bit limit would overflow an int. Without aAll the first line is
  // enough.
  for (int64_t y = s; y <= size.Y; y += s) {
    aCanvas.MoveTo(0, int(y));
    aCanvas.LineTo(size.X, int(y));
    if (!aAll) break;
  }
  if (!aAll) return;
  // A label beyond the surface would not show (and a spacing read from a
  // damaged record may lie at the end of the coordinate range).
  if (s > size.Y) return;
  const QString text = LabelText(s);
  const int h = std::abs(aCanvas.Font().Height());
  const int w = aCanvas.TextWidth(text);
  // The label stands on the first line at the left edge: with s = 50 and a text height of 13 it
  // spans 37 to 50.
  FTextRectH = TRect{0, s - h, w, s};
  aCanvas.TextOut(FTextRectH.Left, FTextRectH.Top, text);
}

void TReferLine::DrawVLines(TCanvas &aCanvas, TRealPoint aPoint, bool aAll) {
  // Every full drawing places the label again, or drops it.
  if (aAll) FTextRectV = TRect();
  // The same double test as in DrawHLines, here for the horizontal spacing.
  const int32_t s = Round(aPoint.rx);
  if (!(aPoint.rx > 0) || s <= 0) return;
  const TPoint size = SurfaceSize();
  for (int64_t x = s; x <= size.X; x += s) {
    aCanvas.MoveTo(int(x), 0);
    aCanvas.LineTo(int(x), size.Y);
    if (!aAll) break;
  }
  if (!aAll) return;
  if (s > size.X) return;
  const QString text = LabelText(s);
  const int h = std::abs(aCanvas.Font().Height());
  const int w = aCanvas.TextWidth(text);
  // The label sits at the top, two pixels right of the first line, so near the right edge it may
  // reach past the surface.
  FTextRectV = TRect{s + 2, 0, s + 2 + w, h};
  aCanvas.TextOut(FTextRectV.Left, FTextRectV.Top, text);
}

// ---- TReferMake ----

void TReferMake::Invalidate(bool aEraseBack) {
  auto *line = dynamic_cast<TReferLine *>(FSelf);
  if (FInfo && FInfo->Base && line) {
    // The label boxes are invalidated on their own as well, since they can stick out of the
    // surface rectangle. Update runs even when there is no line or no base to repaint.
    const TPoint size = line->SurfaceSize();
    FInfo->Base->Invalidate(TRect{0, 0, size.X, size.Y}, aEraseBack);
    FInfo->Base->Invalidate(line->TextRectV(), aEraseBack);
    FInfo->Base->Invalidate(line->TextRectH(), aEraseBack);
  }
  Update();
}

// The bounds are the whole surface rather than the stored point, because the lines run across all
// of it.
void TReferMake::SetBounds() {
  auto *line = dynamic_cast<TReferLine *>(FSelf);
  if (!line) return;
  const TPoint size = line->SurfaceSize();
  line->SetBoundsRect(TRect{0, 0, size.X, size.Y});
}

// ---- TReferCross ----

TObjInfo TReferCross::GetObjInfo() {
  return ReferInfo(kKindName);
}

TObjParam TReferCross::DefaultParam() {
  return ReferParam(kKindName, 3);
}

TReferCross::TReferCross(const TObjParam &aParam) : TReferLine(aParam) {}

// Called for its side effect: SnapDistance sets FCursor to suit the nearer line, and the distance
// is dropped.
TCursor TReferCross::Cursor(int aX, int aY) {
  SnapDistance(TRealPoint{double(aX), double(aY)});
  return FCursor;
}

// Keeps both coordinates, unlike the single-direction kinds. An empty array leaves the old point
// in place.
void TReferCross::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (aGrab.empty()) return;
  FPolygon.assign(1, aGrab.front());
}

void TReferCross::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  DrawVLines(aCanvas, FirstOf(aRect), false);
  DrawHLines(aCanvas, FirstOf(aRect), false);
}

void TReferCross::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  TReferLine::DrawObj(aCanvas, aPolygon);
  DrawVLines(aCanvas, FirstOf(aPolygon), true);
  DrawHLines(aCanvas, FirstOf(aPolygon), true);
}

// Projects the position onto the nearer of the two lines. With the point at (50, 50), the position
// (80, 55) is 30 from the vertical line and 5 from the horizontal one, so it becomes (80, 50). A
// tie goes to the horizontal line, as in SnapDistance.
TRealPoint TReferCross::AdsorbPointAt(TRealPoint aPos) {
  const TRealPoint p = FirstOf(FPolygon);
  if (std::fabs(p.rx - aPos.rx) >= std::fabs(p.ry - aPos.ry)) return {aPos.rx, p.ry};
  return {p.rx, aPos.ry};
}

// The target is the crossing itself, wherever the position lies.
TRealPoint TReferCross::SnapTarget(TRealPoint) {
  return FirstOf(FPolygon);
}

// Returns the smaller of the two distances and, on the way, stores the cursor for the nearer line,
// so Search changes FCursor too.
double TReferCross::SnapDistance(TRealPoint aPoint) {
  const TRealPoint p = FirstOf(FPolygon);
  const double dx = std::fabs(aPoint.rx - p.rx);
  const double dy = std::fabs(aPoint.ry - p.ry);
  if (dy > dx) {
    FCursor = crHSplit; // the vertical line is nearer
    return dx;
  }
  FCursor = crVSplit;
  return dy;
}

// ---- TReferVertical ----

TObjInfo TReferVertical::GetObjInfo() {
  return ReferInfo(kKindName);
}

TObjParam TReferVertical::DefaultParam() {
  return ReferParam(kKindName, 1);
}

TReferVertical::TReferVertical(const TObjParam &aParam) : TReferLine(aParam) {}

void TReferVertical::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (aGrab.empty()) return;
  // The unused coordinate is set to 0, so dragging up or down leaves no trace in the stored point.
  FPolygon.assign(1, TRealPoint{aGrab.front().rx, 0});
}

void TReferVertical::DragDraw(TCanvas &aCanvas, TGrabRect &aSave, const TGrabRect &aRect) {
  TReferLine::DragDraw(aCanvas, aSave, aRect);
  // Clearing ry does not upset the next erase, because the drag image of this kind reads rx alone.
  if (!aSave.empty()) aSave.front().ry = 0;
}

void TReferVertical::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  DrawVLines(aCanvas, FirstOf(aRect), false);
}

void TReferVertical::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  TReferLine::DrawObj(aCanvas, aPolygon);
  DrawVLines(aCanvas, FirstOf(aPolygon), true);
}

// Keeps the height of the position and replaces x, so snapping moves it straight sideways.
TRealPoint TReferVertical::SnapTarget(TRealPoint aPoint) {
  return {FirstOf(FPolygon).rx, aPoint.ry};
}

double TReferVertical::SnapDistance(TRealPoint aPoint) {
  return std::fabs(aPoint.rx - FirstOf(FPolygon).rx);
}

// ---- TReferHorizon ----

TObjInfo TReferHorizon::GetObjInfo() {
  return ReferInfo(kKindName);
}

TObjParam TReferHorizon::DefaultParam() {
  return ReferParam(kKindName, 2);
}

TReferHorizon::TReferHorizon(const TObjParam &aParam) : TReferLine(aParam) {}

void TReferHorizon::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  if (aGrab.empty()) return;
  // The mirror case of the vertical kind: x is cleared and y kept.
  FPolygon.assign(1, TRealPoint{0, aGrab.front().ry});
}

void TReferHorizon::DragDraw(TCanvas &aCanvas, TGrabRect &aSave, const TGrabRect &aRect) {
  TReferLine::DragDraw(aCanvas, aSave, aRect);
  // rx can be cleared here because the horizontal drag image depends on ry alone.
  if (!aSave.empty()) aSave.front().rx = 0;
}

void TReferHorizon::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  DrawHLines(aCanvas, FirstOf(aRect), false);
}

void TReferHorizon::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  TReferLine::DrawObj(aCanvas, aPolygon);
  DrawHLines(aCanvas, FirstOf(aPolygon), true);
}

TRealPoint TReferHorizon::SnapTarget(TRealPoint aPoint) {
  return {aPoint.rx, FirstOf(FPolygon).ry};
}

// Measured straight up or down, so the position may lie anywhere along the line.
double TReferHorizon::SnapDistance(TRealPoint aPoint) {
  return std::fabs(aPoint.ry - FirstOf(FPolygon).ry);
}

// Registers each concrete kind; TReferLine itself is not added, as it serves as their base.
void RegisterReferLines(TObjClassList &aList) {
  aList.Add<TReferCross>();
  aList.Add<TReferVertical>();
  aList.Add<TReferHorizon>();
}

} // namespace lumora
