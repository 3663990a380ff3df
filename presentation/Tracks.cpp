/*
 * Keeps the author-mode trace as two points and derives all else from them: the start circle and
 * end box are fixed offsets around the rounded points, and drawing, hit tests, grips and bounds
 * use those rectangles. AfterConstruction makes the maker and the link. The maker copies the end
 * box into the bounds, and the link rewrites point 0 when an object is linked or unlinked, then
 * has the maker refresh. The stream carries the points as payload and the target id as option.
 */
#include "presentation/Tracks.h"

#include <algorithm>
#include <cmath>

#include "core/drawable/ActionObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/support/RectOps.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

TRect Shrunk(const TRect &r, int d) {
  return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d};
}

TRect StartRectAt(TRealPoint p) {
  const int x = RoundReal(p.rx), y = RoundReal(p.ry);
  return {x - 9, y - 9, x + 9, y + 9};
}

// Lopsided on purpose of the offsets: the box is 39 by 23, so a point at (100, 100) gives (81, 90,
// 120, 113). GetGrabRect repeats these numbers and has to change with them.
TRect EndRectAt(TRealPoint p) {
  const int x = RoundReal(p.rx), y = RoundReal(p.ry);
  return {x - 19, y - 10, x + 20, y + 13};
}

} // namespace

// ---- TTracks ----

TObjInfo TTracks::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1560;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otAtLine, otAuthor};
  info.ActType = {atShow, awTrace};
  info.Caption = QStringLiteral("軌 跡");
  info.Hint = QStringLiteral("軌跡を描く");
  info.FilePath = QStringLiteral("Trace.bmp");
  return info;
}

TObjParam TTracks::DefaultParam() {
  TObjParam param;
  param.Layer = 10;
  param.Priority = 50;
  param.ActType = {atShow, awTrace};
  param.Width = 1;
  param.Grabs = 2;
  param.LineColor = clBlack;
  param.FaceColor = clNone;
  return param;
}

TTracks::TTracks(const TObjParam &aParam) : TDrawObj(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // Two grabs and two points are forced whatever aParam holds, because grabs and points are
  // matched by index.
  Param.Grabs = 2;
  FPolygon.assign(2, TRealPoint{});
  FRCenter = {};
  FVisible = true;
  Param.SetObjValue(2);
  Param.SetValue2(kLayerAbove);
}

TTracks::~TTracks() {
  // Both were given this trace as their object, so they go while its own part still exists.
  FLink.reset();
  FMaker.reset();
}

void TTracks::AfterConstruction() {
  TDrawObj::AfterConstruction();
  FMaker = std::make_unique<TTracksMake>(this);
  FLink = std::make_unique<TTracksLink>(this, nullptr);
  if (FGrabInfo)
    for (int i = 0; i < 2; ++i)
      FGrabInfo->SetGrabForm(i, TGrabType::gfOwn);
  // The bounds come from the polygon through the maker, so this has to follow the creation of
  // FMaker.
  FMaker->SetCenter();
}

TRect TTracks::StartRect() const {
  return StartRectAt(FPolygon.empty() ? TRealPoint{} : FPolygon[0]);
}

TRect TTracks::EndRect() const {
  return EndRectAt(FPolygon.size() < 2 ? TRealPoint{} : FPolygon[1]);
}

TRealPoint TTracks::BCenter() const {
  return FPolygon.size() < 2 ? TRealPoint{} : FPolygon[1];
}

void TTracks::Move(TRealPoint aOffset, TObjList *aVList, bool aRelative) {
  // The page is painted again where the trace was and where it goes: a
  // trace put down by a click is moved there after it was made.
  if (FMaker) FMaker->Invalidate(false);
  TDrawObj::Move(aOffset, aVList, aRelative);
  ReMake();
  if (FMaker) FMaker->Invalidate(false);
}

void TTracks::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  // A grab array shorter than two leaves the missing point at its former value.
  FPolygon.resize(2);
  for (size_t i = 0; i < 2 && i < aGrab.size(); ++i)
    FPolygon[i] = aGrab[i];
}

TGrabRect TTracks::FormatGrab(int aNo, TPoint aOffset, const TGrabRect &aDragRect, int) {
  TGrabRect rect = aDragRect;
  if (aNo >= 0 && size_t(aNo) < rect.size())
    rect[size_t(aNo)] = {rect[size_t(aNo)].rx + aOffset.X, rect[size_t(aNo)].ry + aOffset.Y};
  // The number is kept even when it is out of range and no grab was moved.
  FGrab = aNo;
  return rect;
}

void TTracks::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 2) return;
  // Drawn from the points passed in, not from FPolygon, so a caller can draw the trace at another
  // place.
  const TRect box = EndRectAt(aPolygon[1]);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(clWhite);
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetColor(clBlack);
  aCanvas.Pen().SetWidth(1);
  // The link circle at the middle of the box's bottom edge.
  const int dx = box.Left + Round(box.Width() / 2.0) - 5;
  // For point 1 at (100, 100) dx is 81 + 20 - 5 = 96 and dy is 112, so the circle spans (96, 108)
  // to (105, 117). The white box is painted after it and covers the upper part; in the other order
  // the whole circle would lie over the box.
  const int dy = box.Bottom - 1;
  aCanvas.Ellipse(dx + 0, dy - 4, dx + 9, dy + 5);
  aCanvas.Rectangle(Shrunk(box, 1));
  aCanvas.Font().SetColor(0xFF0000);
  DrawFrameCaption(aCanvas, box, RoundReal(aPolygon[1].ry - 5), QStringLiteral("軌跡"));
}

void TTracks::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 2) return;
  aCanvas.Rectangle(StartRectAt(aRect[0]));
  TRect box = EndRectAt(aRect[1]);
  // The link circle ends 4 pixels under the box, so the drag frame is lengthened to take it in.
  box.Bottom += 5;
  aCanvas.Rectangle(box);
}

TCommonObj *TTracks::Search(TRealPoint aPos, TSearch aKind) {
  if (TCommonObj *found = TDrawObj::Search(aPos, aKind)) return found;
  const TPoint p = RealPointToPoint(aPos);
  // Only the end box is tested here, its right and bottom edges included; the start circle is hit
  // through PtInGrab.
  const TRect box = EndRect();
  const bool in = p.X >= box.Left && p.X <= box.Right && p.Y >= box.Top && p.Y <= box.Bottom;
  return in ? this : nullptr;
}

void TTracks::ReadPayload(TMetaStream &aStream) {
  std::vector<TRealPoint> points;
  aStream.ReadBuffer(points);
  // Every point read is checked before the array is cut to two, and the negated comparison also
  // turns away NaN. FPolygon is replaced only after that, so a refused record leaves it alone.
  for (const TRealPoint &p : points)
    if (!(std::abs(p.rx) <= kMaxCoordinate) || !(std::abs(p.ry) <= kMaxCoordinate))
      throw EReadError(QStringLiteral("Illegal Point"));
  // One stored point is doubled, so circle and box share a centre; an empty array gives (0, 0)
  // twice.
  points.resize(2, points.empty() ? TRealPoint{} : points.back());
  FPolygon = std::move(points);
}

void TTracks::WritePayload(TMetaStream &aStream) {
  aStream.WriteBuffer(FPolygon);
}

void TTracks::LoadOption(TMetaStream &aStream) {
  TCommonObj *linked = GetLinkedObj();
  // This is the value that stays when the stream holds no id.
  FTargetId = linked ? linked->Id() : 0;
  if (Readable(aStream, 8)) aStream.ReadBuffer(FTargetId);
}

void TTracks::SaveOption(TMetaStream &aStream) {
  aStream.WriteBuffer(FTargetId);
}

bool TTracks::PtInGrab(int aNo, int X, int Y) {
  const TRect r = aNo == 0 ? StartRect() : aNo == 1 ? EndRect() : TRect{};
  // The range test on aNo is needed beside the rectangle: the edges count as inside, so an empty
  // rectangle would still accept (0, 0).
  return aNo >= 0 && aNo <= 1 && X >= r.Left && X <= r.Right && Y >= r.Top && Y <= r.Bottom;
}

void TTracks::DrawGrab(TCanvas &aCanvas, int aNo) {
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.Pen().SetStyle(psSolid);
  // Colours have blue in the high byte, so this is red and the caption's 0xFF0000 is blue.
  aCanvas.Pen().SetColor(0x0000FF);
  aCanvas.Pen().SetWidth(1);
  if (aNo == 0) {
    const TRect circle = Shrunk(StartRect(), 1);
    aCanvas.Ellipse(circle);
    // The start rectangle is 18 wide, the outer circle 16 and this inner one 2.
    aCanvas.Ellipse(Shrunk(circle, 7));
  } else if (aNo == 1) {
    aCanvas.Rectangle(Shrunk(EndRect(), 1));
  }
}

TRect TTracks::GetGrabRect(int aNo) {
  // Each grab's own size, so that the grips repaint all of what DrawGrab
  // draws.
  if (aNo == 0) return {-9, -9, 9, 9};
  if (aNo == 1) return {-19, -10, 20, 13};
  return {};
}

// ---- TTracksMake ----

void TTracksMake::SetCenter() {
  if (auto *tracks = dynamic_cast<TTracks *>(FSelf)) tracks->SetBoundsRect(tracks->EndRect());
}

TRect TTracksMake::PaintArea() const {
  if (!FSelf) return {};
  const TRect r = FSelf->BoundsRect();
  // The bounds are the end box alone; the extra 7 pixels below take in the link circle.
  return {r.Left - 2, r.Top - 7, r.Right + 2, r.Bottom + 7};
}

// ---- TTracksLink ----

bool TTracksLink::DoLink(TCommonObj *aObj) {
  auto *trace = dynamic_cast<TTracks *>(FSelf);
  if (!aObj || !trace) return false;
  TContnrLink::DoLink(aObj);
  // Success is read back from the link after the base rule has run, so a refused or undone link
  // takes the other branch.
  const bool linked = GetLinkedObj() == aObj;
  std::vector<TRealPoint> points = trace->Polygon();
  points.resize(2);
  if (linked) {
    // The back link is made only if it does not point here yet, which keeps a repeated call from
    // linking again.
    if (TLink *own = aObj->GetLink(); own && aObj->GetLinkedObj() != trace) own->DoLink(trace);
    points[0] = aObj->RCenter();
  } else {
    // A link the object holds to something else is left untouched.
    if (TLink *own = aObj->GetLink(); own && aObj->GetLinkedObj() == trace) own->RemoveLink(trace);
    // With the box at (200, 100), linking an object centred on (50, 60) gives points (50, 60) and
    // (200, 100); unlinking gives (200, 100) twice.
    points[0] = points[1];
  }
  trace->SetPolygon(points);
  if (trace->Maker()) {
    trace->Maker()->Invalidate(false);
    trace->Maker()->SetCenter();
    trace->Maker()->Update();
  }
  return linked;
}

void RegisterTracksClasses(TObjClassList &aList) {
  aList.Add<TTracks>();
}

} // namespace lumora
