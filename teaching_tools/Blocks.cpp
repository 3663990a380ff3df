/*
 * Draws a stack of cubes in oblique view inside a box that can be turned, and lets a user resize
 * it, recount it and colour single cubes. The counts are kept in Param's bytes and mirrored in the
 * count fields; BuildBlocks turns counts and polygon into a grid of laid-out cubes. Painting, hit
 * tests, snapping and the cube grabs read those stored positions, so BuildBlocks has to run after
 * a change of polygon or counts and before they are used. Loading, SetCounts and the maker's
 * SetCenter each lead to such a rebuild. A cube keeps its own colour for as long as its slot stays
 * within the counts.
 */
#include "teaching_tools/Blocks.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrabInfo.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "shell/controls/ColorConv.h"
#include "teaching_tools/ToolClasses.h"

namespace lumora {

namespace {

TPoint IntPoint(TRealPoint p) {
  return RealPointToPoint(p);
}

// The turn of the box: the bearing of corner 1 from corner 0 less a
// quarter turn (0 for an upright box).
double BoxTurn(std::span<const TRealPoint> c) {
  return RealPointAngle(c[0], c[1]) - kPi / 2;
}

// A count used for sizes: a count below 1 shows no cubes but sizes the box
// as one.
double SizeCount(int aCount) {
  // Both 0 and -3 give 1, so the size formulas never divide by a width or height of zero.
  return std::max(aCount, 1);
}

// A stored count byte; the depth byte is signed (the depth panel accepts
// -10..-1).
int CountOfByte(uint8_t aByte, bool aSigned) {
  // A depth byte of 253 reads as -3 through the signed cast. The clamp keeps a damaged record from
  // indexing past the cube grid.
  const int v = aSigned ? int(int8_t(aByte)) : int(aByte);
  return std::clamp(v, -TkBlocks::kMost, TkBlocks::kMost);
}

// A token of the "固有値" text: empty keeps aOld, not a number gives 1.
int TokenCount(const QString &aToken, int aOld) {
  if (aToken.isEmpty()) return aOld;
  bool ok = false;
  const int v = aToken.toInt(&ok);
  if (!ok) return 1;
  return std::clamp(v, -TkBlocks::kMost, TkBlocks::kMost);
}

} // namespace

// ---- TBlock ----

TBlock::TBlock(TkBlocks *aOwner, int ax, int ay, int az) : FOwner(aOwner), x(ax), y(ay), z(az) {}

double TBlock::幅(double a横数, double a奥数) {
  // Width of a stack relative to a single cube's: 1 across and 1 deep gives exactly 1, and each
  // further column adds W / (W + D), each further row D / (W + D).
  return (W * a横数 + D * a奥数) / (W + D);
}

double TBlock::高さ(double a横数, double a上数, double a奥数) {
  // Height of a stack relative to a single cube's: counts of 1, 1, 1 leave H + (N - H) = N over N,
  // which is 1. Columns and rows add height too, because each column sits S lower than the one to
  // its left and each row T higher than the one in front.
  return (H * a上数 + (N - H) + S * (a横数 - 1) + T * (a奥数 - 1)) / N;
}

double TBlock::全幅(double a幅, double a横数, double a奥数) {
  return a幅 * 幅(a横数, a奥数);
}

double TBlock::全高(double a高, double a横数, double a上数, double a奥数) {
  return a高 * 高さ(a横数, a上数, a奥数);
}

// Places this cube in a box whose corners run clockwise from the top left, for a stack of w
// across, h layers and d deep. The box is first turned upright about corner 0, the faces are
// computed there, and each point is turned back at the end. With fewer than four corners the cube
// keeps its former place.
void TBlock::Layout(std::span<const TRealPoint> aCorners, int w, int h, int d) {
  if (aCorners.size() < 4) return;
  // The box's height in the units of H, S and T; dividing the real height by it below gives u, the
  // length of one such unit.
  F高さ係数 = N * 高さ(w, h, d);
  F幅係数 = 幅(w, d);
  F幅調整 = S / F高さ係数;
  F奥行係数 = D / (W + D);
  // Together with the width factor this makes bw = wid * W / (W * w + D * d) and dz = wid * D / (W
  // * w + D * d), so w * bw + d * dz is exactly the box's width and the stack fills it from edge
  // to edge.
  F右行係数 = (W / (W + D)) / F幅係数;
  F下端調整 = (w - 1) * F幅調整;

  const TRealPoint o = aCorners[0];
  const double r = BoxTurn(aCorners);
  const TRealPoint c1 = RotateRealPoint(aCorners[1], o, -r);
  const TRealPoint c3 = RotateRealPoint(aCorners[3], o, -r);
  const double x0 = o.rx, yb = c3.ry;
  const double wid = c1.rx - o.rx, hgt = c3.ry - o.ry;

  const double u = hgt / F高さ係数;
  const double bw = wid * F右行係数;
  const double dz = wid / F幅係数 * F奥行係数;
  // The step from a front corner to the matching back corner, right and up; it is added before the
  // turn, so it follows the box.
  const TRealPoint depth{dz, -T * u};
  const double XL = x0 + x * bw + z * dz;
  const double XR = XL + bw;
  // Bottom of the cube's front right edge. The rightmost cube of the lowest front row gets yb
  // itself; going left, up or back raises it by S, H or T units. The back top edge of the
  // leftmost, topmost, rearmost cube then lands on the box's top.
  const double YB = yb - u * (S * (w - 1 - x) + H * y + T * z);
  TArray4Point front{TRealPoint{XL, YB - (N - T) * u}, TRealPoint{XR, YB - H * u},
                     TRealPoint{XR, YB}, TRealPoint{XL, YB - S * u}};
  TArray4Point back;
  for (size_t i = 0; i < 4; ++i) {
    back[i] = RotateRealPoint(AddRealPoint(front[i], depth), o, r);
    front[i] = RotateRealPoint(front[i], o, r);
  }
  F正面.SetPoints(front);
  F背面.SetPoints(back);
}

std::array<TRealPoint, 6> TBlock::Silhouette() const {
  // The hexagon round the whole cube. Front corner B and back corner D are left out because they
  // lie inside it.
  return {F背面.rPointA(), F背面.rPointB(), F背面.rPointC(),
          F正面.rPointC(), F正面.rPointD(), F正面.rPointA()};
}

// Tests the whole outline, so a click on the top or side face counts as well as one on the front.
bool TBlock::Hit(TRealPoint aPoint) const {
  const std::array<TRealPoint, 6> s = Silhouette();
  return PtInRealPolygon(s, aPoint);
}

// Paints the three faces in view, then thin inner edges, then the outline with the object's own
// pen. The order matters: the fills would cover the edges, and the outline has to lie over the
// thin lines. The positions must have been set by Layout.
void TBlock::Draw(TCanvas &aCanvas) const {
  const TPoint f0 = IntPoint(F正面.rPointA()), f1 = IntPoint(F正面.rPointB());
  const TPoint f2 = IntPoint(F正面.rPointC()), f3 = IntPoint(F正面.rPointD());
  const TPoint b0 = IntPoint(F背面.rPointA()), b1 = IntPoint(F背面.rPointB());
  const TPoint b2 = IntPoint(F背面.rPointC()), b3 = IntPoint(F背面.rPointD());
  const std::array<TPoint, 5> front{f0, f1, f2, f3, f0};
  const std::array<TPoint, 5> top{b0, b1, f1, f0, b0};
  const std::array<TPoint, 5> side{f1, f2, b2, b1, f1};
  const TObjParam &param = FOwner->Param;
  FOwner->PrepareCanvas(aCanvas);
  if (param.Coating) {
    // A colour of -1 means the cube has none of its own and follows the object's face colour.
    const TColor color = FColor == TColor(-1) ? param.FaceColor : FColor;
    aCanvas.Brush().SetStyle(bsSolid);
    aCanvas.Pen().SetStyle(psClear);
    // The shading is relative to the front: at a luminance of 0.5 the top gets 0.7 and the side
    // 0.35.
    const double L = ColorLuminance(color);
    aCanvas.Brush().SetColor(ColorWithLuminance(color, L + 0.2));
    aCanvas.Polygon(top);
    aCanvas.Brush().SetColor(color);
    aCanvas.Polygon(front);
    aCanvas.Brush().SetColor(ColorWithLuminance(color, L - 0.15));
    aCanvas.Polygon(side);
  }
  if (param.LineColor == clNone) return;
  const double lum = ColorLuminance(param.LineColor);
  // The inner edges are twice as light as the outline, 0.3 becoming 0.6. Black would stay black
  // when doubled, so it gets a fixed grey.
  const TColor thin = lum == 0 ? TColor(0x808080) : ColorWithLuminance(param.LineColor, 2 * lum);
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.Pen().SetStyle(psSolid);
  aCanvas.Pen().SetMode(pmCopy);
  aCanvas.Pen().SetWidth(1);
  aCanvas.Pen().SetColor(thin);
  aCanvas.Polyline(top);
  aCanvas.Polyline(front);
  aCanvas.Polyline(side);
  // An opaque cube covers these three edges with its own faces; they show only when the faces are
  // see-through or not filled.
  if (param.Transparency > 0 || !param.Coating) {
    // The hidden edges meet at the back bottom-left corner.
    for (TPoint to : {b0, f3, b2}) {
      aCanvas.MoveTo(b3.X, b3.Y);
      aCanvas.LineTo(to.X, to.Y);
    }
  }
  if (const TSysInfo *system = SysInfoOf(*FOwner))
    system->SetPen(aCanvas, param);
  else
    TSysInfo::ApplyPen(aCanvas, param.LineColor, clNone, param.Width);
  // The prepared pen may be an invisible one; then there is no outline to draw.
  if (aCanvas.Pen().Style() == psClear) return;
  aCanvas.Brush().SetStyle(bsClear);
  const std::array<TPoint, 7> outline{b0, b1, b2, f2, f3, f0, b0};
  aCanvas.Polyline(outline);
}

// ---- TkBlocks ----

TObjInfo TkBlocks::GetObjInfo() {
  TObjInfo info = MeasuringToolInfo(1310, QString::fromUtf16(kKindName),
                                    QStringLiteral("ブロックをかく"), QStringLiteral("BLOCK.BMP"));
  info.FormType = {otLine, otSurface};
  return info;
}

TObjParam TkBlocks::DefaultParam() {
  TObjParam param = MeasuringToolParam(QString::fromUtf16(kKindName), kGrabCount, 0xFFFFFF, 0);
  param.ActType = {atShow, atAdsorbPos};
  return param;
}

// The delegated constructor has already read counts from the default parameters, so they are read
// again once the bytes are set to one cube. AfterConstruction builds the cubes from the result.
TkBlocks::TkBlocks() : TkBlocks(DefaultParam()) {
  Param.Tail = {};
  Param.SetByte(0, 1);
  Param.SetByte(1, 1);
  Param.SetByte(2, 1);
  CountsFromBytes();
}

TkBlocks::TkBlocks(const TObjParam &pParam) : TDrawObj(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  // Only the four corners; the side middles join the polygon once GrabToPolygon has run, so code
  // here checks the size before touching points 4 to 7.
  FPolygon = {{0, 0}, {80, 0}, {80, 70}, {0, 70}};
  CountsFromBytes();
  FVisible = true;
}

TkBlocks::~TkBlocks() = default;

void TkBlocks::AfterConstruction() {
  TDrawObj::AfterConstruction();
  FormatGrabInfo();
  BuildBlocks();
}

void TkBlocks::CountsFromBytes() {
  F上数 = CountOfByte(Param.Byte(0), false);
  F横数 = CountOfByte(Param.Byte(1), false);
  F奥数 = CountOfByte(Param.Byte(2), true);
  F形状 = 0;
}

void TkBlocks::CountsToBytes() {
  Param.SetByte(0, uint8_t(F上数));
  Param.SetByte(1, uint8_t(F横数));
  // The depth goes through a signed byte, so -3 is stored as 253 and CountsFromBytes gets -3 back.
  Param.SetByte(2, uint8_t(int8_t(F奥数)));
  Param.SetByte(3, 0);
}

// Grabs 0 to 7 belong to the frame and lose their snapping; the ones after them sit on cubes and
// are drawn by the object itself. It has to be repeated whenever the grab info is created anew, as
// LoadOption does.
void TkBlocks::FormatGrabInfo() {
  if (!FGrabInfo) return;
  for (int i = 0; i < std::min(FGrabInfo->Count(), kGrabCount); ++i) {
    if (i < 8) {
      TGrabMode mode = FGrabInfo->GetGrabMode(i);
      mode.Exclude(gmAdsorb);
      FGrabInfo->SetGrabMode(i, mode);
    } else {
      FGrabInfo->SetGrabForm(i, TGrabType::gfOwn);
    }
  }
}

// Null outside the present counts, which also covers counts of 0 or less; PolygonToGrab relies on
// this when it passes an index of -1. Depth 0 is the front row.
TBlock *TkBlocks::Block(int aLayer, int aAcross, int aDepth) const {
  if (aLayer < 0 || aLayer >= F上数 || aAcross < 0 || aAcross >= F横数 || aDepth < 0 ||
      aDepth >= F奥数)
    return nullptr;
  return FBlocks[size_t(aLayer)][size_t(aAcross)][size_t(aDepth)].get();
}

// Brings the grid in line with the counts and lays out every cube again, since each position
// depends on all three counts. Existing cubes are reused and so keep their colours; a cube dropped
// by a smaller count is gone, and a later larger count makes a new one. A count of 0 or less
// empties the whole grid.
void TkBlocks::BuildBlocks() {
  const bool laid = FPolygon.size() >= 4;
  for (int h = 0; h < kMost; ++h)
    for (int w = 0; w < kMost; ++w)
      for (int d = 0; d < kMost; ++d) {
        std::unique_ptr<TBlock> &block = FBlocks[size_t(h)][size_t(w)][size_t(d)];
        if (h >= F上数 || w >= F横数 || d >= F奥数) {
          block.reset();
          continue;
        }
        if (!block) block = std::make_unique<TBlock>(this, w, h, d);
        if (laid) block->Layout(FPolygon, F横数, F上数, F奥数);
      }
}

void TkBlocks::PaintAll(TColor aColor) {
  for (auto &layer : FBlocks)
    for (auto &column : layer)
      for (auto &block : column)
        if (block) block->SetColor(aColor);
}

// Changes the counts while a single cube keeps its size, so the box grows or shrinks from its
// bottom-left corner. The cube size is derived from the box and the old counts, so the count
// fields may be overwritten only after the polygon has been rebuilt.
void TkBlocks::SetCounts(int a上数, int a横数, int a奥数) {
  a上数 = std::clamp(a上数, -kMost, kMost);
  a横数 = std::clamp(a横数, -kMost, kMost);
  a奥数 = std::clamp(a奥数, -kMost, kMost);
  if (FPolygon.size() >= 4) {
    // The cube size and the bottom-left corner stay.
    const TRealPoint c0 = FPolygon[0], c1 = FPolygon[1], c2 = FPolygon[2], c3 = FPolygon[3];
    const double w = SizeCount(F横数), h = SizeCount(F上数), d = SizeCount(F奥数);
    // The box's width, measured as the distance of corner 1 from the left edge so that it holds
    // for a turned box, divided by the relative width of the old stack.
    const double unitW = std::fabs(DistanceToRealLine(RealLine(c0, c3), c1)) / TBlock::幅(w, d);
    const double unitH =
        std::fabs(DistanceToRealLine(RealLine(c3, c2), c0)) / TBlock::高さ(w, h, d);
    const double w2 = SizeCount(a横数), h2 = SizeCount(a上数), d2 = SizeCount(a奥数);
    const double newW = TBlock::全幅(unitW, w2, d2);
    const double newH = TBlock::全高(unitH, w2, h2, d2);
    const double lw = RealDistance(c3, c2), lh = RealDistance(c3, c0);
    // A box without width or height has no edge direction to scale along; its polygon stays, while
    // the counts still change.
    if (lw > 0 && lh > 0 && std::isfinite(newW) && std::isfinite(newH)) {
      const TRealPoint ex{(c2.rx - c3.rx) / lw, (c2.ry - c3.ry) / lw};
      const TRealPoint ey{(c0.rx - c3.rx) / lh, (c0.ry - c3.ry) / lh};
      FPolygon[2] = {c3.rx + ex.rx * newW, c3.ry + ex.ry * newW};
      FPolygon[0] = {c3.rx + ey.rx * newH, c3.ry + ey.ry * newH};
      FPolygon[1] = {FPolygon[0].rx + ex.rx * newW, FPolygon[0].ry + ex.ry * newW};
      if (FPolygon.size() >= 8) {
        // The side middles in grab order: left, right, top, bottom.
        FPolygon[4] = MidRealPoint(FPolygon[3], FPolygon[0]);
        FPolygon[5] = MidRealPoint(FPolygon[1], FPolygon[2]);
        FPolygon[6] = MidRealPoint(FPolygon[0], FPolygon[1]);
        FPolygon[7] = MidRealPoint(FPolygon[2], FPolygon[3]);
      }
    }
  }
  F上数 = a上数;
  F横数 = a横数;
  F奥数 = a奥数;
  CountsToBytes();
  // With a maker the rebuild is left to its refresh; without one nobody else would lay out the
  // cubes.
  if (FMaker)
    FMaker->Refresh();
  else
    BuildBlocks();
}

void TkBlocks::CreateMode(TSysMode aMode) {
  FMaker = std::make_unique<TBlockMake>(this);
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TkBlocks::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < 4) return;
  const std::array<TPoint, 5> outline{IntPoint(pRect[0]), IntPoint(pRect[1]), IntPoint(pRect[2]),
                                      IntPoint(pRect[3]), IntPoint(pRect[0])};
  pCanvas.Polyline(outline);
}

void TkBlocks::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  if (pPolygon.size() < 4 || !HasCubes()) return;
  // The stored cubes are laid out for the object's own polygon. For any other one, a copy of each
  // cube is laid out and drawn, so hit tests and grabs keep the stored positions.
  const bool own = pPolygon.data() == FPolygon.data();
  // An opaque cube behind the front row, below the top layer and left of
  // the right column is painted over whole by the cubes in front of it,
  // above it and right of it: it is left out.
  const bool opaque = Param.Coating && Param.Transparency == 0;
  // Layer by layer from the bottom, column by column from the left, from
  // the back row to the front.
  for (int h = 0; h < F上数; ++h)
    for (int w = 0; w < F横数; ++w)
      for (int d = F奥数 - 1; d >= 0; --d) {
        if (opaque && d > 0 && h < F上数 - 1 && w < F横数 - 1) continue;
        const TBlock *block = FBlocks[size_t(h)][size_t(w)][size_t(d)].get();
        if (!block) continue;
        if (own) {
          block->Draw(pCanvas);
        } else {
          TBlock placed = *block;
          placed.Layout(pPolygon, F横数, F上数, F奥数);
          placed.Draw(pCanvas);
        }
      }
}

// Reads the counts, then one colour per cube, in the same layer, column, depth order in which
// SaveOption writes them. BuildBlocks must come before the colours, because they are set on the
// cubes without a null check.
void TkBlocks::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  CountsFromBytes();
  CountsToBytes();
  BuildBlocks();
  if (HasCubes()) {
    // Checks that the stream can hold four bytes per cube before the loop starts.
    CheckReadable(aStream, int64_t(F上数) * F横数 * F奥数, 4);
    for (int h = 0; h < F上数; ++h)
      for (int w = 0; w < F横数; ++w)
        for (int d = 0; d < F奥数; ++d) {
          int32_t color = 0;
          aStream.ReadBuffer(color);
          FBlocks[size_t(h)][size_t(w)][size_t(d)]->SetColor(TColor(color));
        }
  }
  // A record with only the frame's grabs gets the cube grabs added, which means making the grab
  // info again.
  if (Param.Grabs <= 8) {
    Param.Grabs = kGrabCount;
    FGrabInfo.reset();
    InitGrabInfo();
    FormatGrabInfo();
  }
  if (!Param.Text.isEmpty()) {
    // An older record kept the counts in the text as
    // across + 100 x layers + 10000 x depth.
    bool ok = false;
    int64_t n = Param.Text.trimmed().toLongLong(&ok);
    if (!ok) n = 10101;
    // For example 20304 gives 4 across, 3 layers and 2 deep; text that is no number counts as
    // 10101, one cube. This comes after the colours because those were counted by the bytes and
    // must be consumed first.
    const auto part = [n](int64_t aDiv) { return std::clamp<int64_t>((n / aDiv) % 100, 0, kMost); };
    F横数 = int(part(1));
    F上数 = int(part(100));
    F奥数 = int(part(10000));
    CountsToBytes();
    BuildBlocks();
  }
}

// Writes one 32-bit colour per cube after the base record, and nothing when there are no cubes;
// LoadOption expects exactly this order.
void TkBlocks::SaveOption(TMetaStream &aStream) {
  TDrawObj::SaveOption(aStream);
  if (!HasCubes()) return;
  for (int h = 0; h < F上数; ++h)
    for (int w = 0; w < F横数; ++w)
      for (int d = 0; d < F奥数; ++d) {
        const TBlock *block = FBlocks[size_t(h)][size_t(w)][size_t(d)].get();
        aStream.WriteBuffer(int32_t(block ? block->Color() : 0xFFFFFF));
      }
}

// Takes the value as depth:across:height, so "2:3:4" calls SetCounts with 4 layers, 3 across and 2
// deep. An empty part keeps its present count. Value returns the text in the same order.
bool TkBlocks::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Data(aCommand, aArg);
  QString text = aArg.size() > 1 ? aArg[1].toString() : QString();
  QString depth, across, height;
  CutFirstToken(QStringLiteral(":"), text, depth);
  CutFirstToken(QStringLiteral(":"), text, across);
  CutFirstToken(QStringLiteral(":"), text, height);
  SetCounts(TokenCount(height, F上数), TokenCount(across, F横数), TokenCount(depth, F奥数));
  return true;
}

void TkBlocks::ReMake() {
  BuildBlocks();
  if (FMaker) FMaker->Update();
}

// Lists the cubes with a face in view, nearest to the viewer first, so that the first hit is the
// one seen. Cubes on two of the three sides appear more than once: a 2 by 2 by 2 stack gives 12
// entries for 7 cubes. Users therefore have to bear repeats.
std::vector<TBlock *> TkBlocks::VisibleBlocks() const {
  std::vector<TBlock *> list;
  if (!HasCubes()) return list;
  const auto at = [this](int h, int w, int d) {
    return FBlocks[size_t(h)][size_t(w)][size_t(d)].get();
  };
  // The front row from the top layer down, right to left; then the top
  // layer from the front back; then the right column.
  for (int h = F上数 - 1; h >= 0; --h)
    for (int w = F横数 - 1; w >= 0; --w)
      list.push_back(at(h, w, 0));
  for (int d = 0; d < F奥数; ++d)
    for (int w = F横数 - 1; w >= 0; --w)
      list.push_back(at(F上数 - 1, w, d));
  for (int h = F上数 - 1; h >= 0; --h)
    for (int d = 0; d < F奥数; ++d)
      list.push_back(at(h, F横数 - 1, d));
  std::erase(list, nullptr);
  return list;
}

// The base search and the bounds of the box are quick rejections; the cubes' outlines decide, so
// the empty corners of the box do not react.
TCommonObj *TkBlocks::Search(TRealPoint aPos, TSearch aKind) {
  if (!TDrawObj::Search(aPos, aKind) || FPolygon.size() < 4) return nullptr;
  const TRect box = RealPointsBounds(std::span<const TRealPoint>(FPolygon).first(4));
  const TPoint p = IntPoint(aPos);
  if (p.X < box.Left || p.X > box.Right || p.Y < box.Top || p.Y > box.Bottom) return nullptr;
  for (const TBlock *block : VisibleBlocks())
    if (block->Hit(aPos)) return this;
  return nullptr;
}

bool TkBlocks::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TDrawObj::Value(aCommand, aArg);
  aArg = {QStringLiteral("%1:%2:%3").arg(F奥数).arg(F横数).arg(F上数)};
  return true;
}

// Finds the nearest corner among the cubes in view, without a distance limit. With no cubes the
// result is a point at INT_MAX, too far off to be near anything. The back bottom-left corner of a
// cube is skipped because it is hidden.
TRealPoint TkBlocks::AdsorbPointAt(TRealPoint aPos) {
  TRealPoint best{double(INT_MAX), double(INT_MAX)};
  double nearest = std::numeric_limits<double>::infinity();
  for (const TBlock *block : VisibleBlocks()) {
    const TArray4Point front = block->Front().rPoints();
    const TArray4Point back = block->Back().rPoints();
    const std::array<TRealPoint, 7> corners{front[0], front[1], front[2], front[3],
                                            back[0],  back[1],  back[2]};
    for (const TRealPoint &c : corners) {
      const double d = RealDistance(c, aPos);
      if (d < nearest) {
        nearest = d;
        best = c;
      }
    }
  }
  return best;
}

// Only the eight frame grabs can be dragged. The limit is tried on a copy, so the caller's offset
// is not altered.
bool TkBlocks::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (pNo < 0 || pNo > 7 || pRect.size() < 8) return false;
  TPoint offset = pOffset;
  return LimitGrabMoveInt(pNo, TGrabRect(pRect.begin(), pRect.begin() + 8), offset, false);
}

TGrabRect TkBlocks::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  // Grabs 8 to 13 sit on cubes: dragging them changes nothing.
  if (pNo < 0 || pNo > 7 || pDragRect.size() < 8) return pDragRect;
  TGrabRect frame(pDragRect.begin(), pDragRect.begin() + 8);
  TGrabRect moved = ProportionalGrabDrag(pNo, frame, pOffset);
  TGrabRect result = pDragRect;
  // Only the frame moves during a drag; the cube grabs keep their places until PolygonToGrab
  // computes them from the cubes.
  std::copy(moved.begin(), moved.end(), result.begin());
  return result;
}

void TkBlocks::GrabToPolygon(std::span<const TRealPoint> aGrab) {
  // The cube grabs are dropped, as they derive from the cubes. The cubes themselves still have
  // their old places after this and need BuildBlocks.
  FPolygon.assign(aGrab.begin(), aGrab.begin() + std::min<size_t>(aGrab.size(), 8));
}

// Fills the corners, the side middles and then six grabs clockwise round the outline of the stack,
// from the front top-left corner to the front bottom-left one. The last six read the cubes' stored
// faces, so the cubes must already be laid out for the present polygon.
void TkBlocks::PolygonToGrab(std::span<TRealPoint> aGrab) {
  if (FPolygon.size() < 4) return;
  for (size_t i = 0; i < std::min<size_t>(aGrab.size(), 4); ++i)
    aGrab[i] = FPolygon[i];
  SetSideMiddleGrabs(aGrab, FPolygon);
  if (aGrab.size() <= 8) return;
  const int top = F上数 - 1, right = F横数 - 1, rear = F奥数 - 1;
  const TBlock *cube[6] = {Block(top, 0, 0),      Block(top, right, 0), Block(top, right, rear),
                           Block(0, right, rear), Block(0, right, 0),   Block(0, 0, 0)};
  // Without cubes the grabs rest on the box's corners.
  const TRealPoint fallback[6] = {FPolygon[0], FPolygon[1], FPolygon[1],
                                  FPolygon[2], FPolygon[2], FPolygon[3]};
  for (size_t i = 0; i < 6 && 8 + i < aGrab.size(); ++i) {
    TRealPoint p = fallback[i];
    if (const TBlock *b = cube[i]) {
      switch (i) {
      case 0:
        p = b->Front().rPointA();
        break;
      case 1:
        p = b->Front().rPointB();
        break;
      case 2:
        p = b->Back().rPointB();
        break;
      case 3:
        p = b->Back().rPointC();
        break;
      case 4:
        p = b->Front().rPointC();
        break;
      default:
        p = b->Front().rPointD();
        break;
      }
    }
    aGrab[8 + i] = p;
  }
}

// Colours the first cube hit in the viewer's order, so a cube hidden behind it keeps its colour.
// False means the point met no cube.
bool TkBlocks::TakeColor(TPoint pPoint, TColor pColor, bool &pMore) {
  const TRealPoint at = PointToRealPoint(pPoint);
  for (TBlock *block : VisibleBlocks())
    if (block->Hit(at)) {
      block->SetColor(pColor);
      pMore = true;
      return true;
    }
  return false;
}

// Also writes the count into Param, so calling it changes the object.
int TkBlocks::MinGrabs() {
  Param.Grabs = kGrabCount;
  return kGrabCount;
}

// ---- TBlockMake ----

void TBlockMake::SetCenter() {
  // The mean of the four corners is the centre of the box at any turn; an 80 by 70 box at the
  // origin gives (40, 35). The cubes are rebuilt here so that they follow the polygon.
  SetBounds();
  auto *blocks = dynamic_cast<TkBlocks *>(FSelf);
  if (!blocks || blocks->Polygon().size() < 4) return;
  const auto &P = blocks->Polygon();
  const TRealPoint c{(P[0].rx + P[1].rx + P[2].rx + P[3].rx) / 4,
                     (P[0].ry + P[1].ry + P[2].ry + P[3].ry) / 4};
  blocks->SetBCenter(c);
  blocks->SetRCenter(c);
  blocks->BuildBlocks();
}

void TBlockMake::ReleaseProperty() {
  if (auto *blocks = dynamic_cast<TkBlocks *>(FSelf))
    if (blocks->Param.FaceColor != blocks->FsvColor) blocks->PaintAll(blocks->Param.FaceColor);
  TDrawMake::ReleaseProperty();
}

void RegisterBlocks(TObjClassList &aList) {
  aList.Add<TkBlocks>();
}

} // namespace lumora
