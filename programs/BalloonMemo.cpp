/*
 * Sets up, draws and loads a text object with a four-cornered body and a two-point tail. The body
 * is the first four polygon points, so the bounds and the drawing use those, while a repaint has
 * to reach the tail points as well. The text lives in FAbSpec, and older records are converted
 * into it while loading, so drawing and editing deal with one form.
 */
#include "programs/BalloonMemo.h"

#include <algorithm>
#include <array>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/BaseWindow.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "text/Attr.h"
#include "text/StdAttr.h"

namespace lumora {

std::vector<TRealPoint> TBalloonMemo::DefaultPolygon() {
  return {{0, 0}, {160, 0}, {160, 59}, {0, 59}, {80, 59}, {80, 72}};
}

TBalloonMemo::TBalloonMemo(const TObjParam &aParam) : TCustomEditor(aParam) {
  FPolygon = DefaultPolygon();
  FBoundsRect = RealPointsBounds(std::span(FPolygon).first(4));
  FAbSpec = std::make_unique<TAbSpec>(AttrClass<TCustomAttr>(), DrawClassForMode(), FBoundsRect);
  FAbSpec->SetLayout(tlCenter);
  FAbSpec->SetMargin({0, 0, 0, 0});
  FVisible = true;
}

TBalloonMemo::~TBalloonMemo() {
  ReleaseEditing();
}

void TBalloonMemo::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TBalloonMake>(this);
  FEx.reset();
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TBalloonMemo::ReMake() {
  // The layout gets the current zoom before the base class remakes the object, so that nothing
  // there works with an old one.
  if (FAbSpec && FAbSpec->TextIF()->Attr()) FAbSpec->LayoutObj().Zoom = SystemZoom();
  TCustomEditor::ReMake();
}

void TBalloonMemo::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  // Points 4 and 5 belong to the tail and are not painted here; with fewer than four points there
  // is no body to draw.
  if (aPolygon.size() < 4) return;
  const std::array<TPoint, 4> body{RealPointToPoint(aPolygon[0]), RealPointToPoint(aPolygon[1]),
                                   RealPointToPoint(aPolygon[2]), RealPointToPoint(aPolygon[3])};
  PrepareCanvas(aCanvas);
  aCanvas.Polygon(body);
  DrawTextInside(aCanvas, aPolygon, PointsBounds(body));
}

void TBalloonMemo::LoadOption(TMetaStream &aStream) {
  TCustomEditor::LoadOption(aStream);
  if (FVersion >= 2.0f || !FAbSpec) return;
  // The balloon's older text record.
  TFont font;
  font.SetName(QStringLiteral("ＭＳ ゴシック"));
  aStream.ReadBuffer(font);
  // Two bytes, an Int32 and a byte the balloon no longer uses.
  uint8_t unused[7];
  // 2 + 4 + 1 = 7 bytes have to be consumed, or the text would be read from the wrong place.
  aStream.TStream::ReadBuffer(unused, sizeof unused);
  QString text;
  aStream.ReadBuffer(text);
  FAbSpec->SetMargin({1.0, 0, 0, 0});
  FAbSpec->SetKinsoku(false);
  Import(text, &font);
}

// ---- TBalloonMake ----

void TBalloonMake::Invalidate(bool aEraseBack) {
  if (!FInfo || !FInfo->Base || !FSelf || FSelf->Polygon().empty()) return;
  // The bounds as well: a kind may draw below its points (a block's lower
  // connector).
  const TRect area = UnionRect(FSelf->BoundsRect(), RealPointsBounds(FSelf->Polygon()));
  // Half the pen's width lies outside the outline: a width of 5 grows the area by 5 / 2 + 1 = 3
  // pixels.
  FInfo->Base->Invalidate(InflateRect(area, FSelf->Param.Width / 2 + 1), aEraseBack);
}

void TBalloonMake::Update() {
  TEditorMake::Update();
  Invalidate(false);
}

} // namespace lumora
