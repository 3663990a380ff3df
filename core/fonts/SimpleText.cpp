/*
 * Lays out a caption inside a rotated four-point frame and draws it. DrawText turns the frame into
 * an upright box about its first corner and selects the font; Reset then breaks the node's lines
 * into DrawTable, and each piece is turned by Angle to its place on the canvas. TTextOutInfo
 * carries the state between these steps. Canvas and CliprLine must be set and the font selected
 * before Reset, because the line breaks depend on widths measured on that canvas.
 */
#include "core/fonts/SimpleText.h"

#include <QRect>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {
constexpr int kInitialLineCapacity = 9;
}

// ---- TTextNode ----

TTextNode::TTextNode() : FFont(QStringLiteral("ＭＳ ゴシック")) {
  FStrList.reserve(kInitialLineCapacity);
}

int TTextNode::Add(const QString &pText) {
  FStrList.append(pText);
  return int(FStrList.size()) - 1;
}

void TTextNode::Clear() {
  FStrList.clear();
  // Lets go of the memory a long text needed before the usual small room is reserved again.
  FStrList.squeeze();
  FStrList.reserve(kInitialLineCapacity);
}

QString TTextNode::GetStrings(int Lidx) const {
  if (Lidx < 0 || Lidx >= FStrList.size()) return {};
  return FStrList.at(Lidx);
}

// ---- TTextOutInfo ----

TTextOutInfo::TTextOutInfo(std::unique_ptr<TTextNode> aTextNode)
    : FTextNode(std::move(aTextNode)) {}

TRect TTextOutInfo::ClipRect() const {
  return {RoundReal(CliprLine.rxa), RoundReal(CliprLine.rya), RoundReal(CliprLine.rxb),
          RoundReal(CliprLine.ryb)};
}

// Reset counts the block height from the font height alone. DrawText keeps the two in step by
// setting FontHeight to that height and LineGap to 0.
double TTextOutInfo::LineSpase() const {
  const int height = FontHeight != 0 ? FontHeight : (Canvas ? Canvas->TextHeight(" ") : 0);
  return double(height) + LineGap;
}

// The cut may fall between any two characters; spaces get no preference. Without a canvas nothing
// can be measured, and the whole text comes back as one piece.
QString TTextOutInfo::BreakLine(int aWidth, QString &aText) const {
  const qsizetype n = aText.size();
  if (n == 0 || !Canvas) {
    QString piece = aText;
    aText.clear();
    return piece;
  }
  qsizetype count = n;
  int w = Canvas->TextWidth(aText);
  // Drops characters from the end until the rest fits. With characters 10 wide and a width of 96,
  // nine remain (90); the 6 pixels left are at least half a character, so the step below takes the
  // tenth as well.
  while (w > aWidth && count > 0) {
    --count;
    w = Canvas->TextWidth(aText.left(count));
  }
  // A character that half fits still goes on this line.
  if (count < n && aWidth - w >= Canvas->TextWidth(aText.mid(count, 1)) / 2.0) ++count;
  // Even a box narrower than one character takes one, or the wrapping loop in Reset would never
  // end.
  count = std::max<qsizetype>(count, 1);
  QString piece = aText.left(count);
  aText = aText.right(n - count);
  return piece;
}

void TTextOutInfo::Reset() {
  DrawRect = CliprLine;
  DrawTable.clear();
  if (!Canvas) return;

  const TTextNode &node = TextNode();
  const int width = RoundReal(std::fabs(DrawRect.rxb - DrawRect.rxa));
  for (int i = 0; i < node.LineCount(); ++i) {
    QString rest = node.GetStrings(i);
    // Pieces are taken until the line is used up. An empty line adds no entry, so it leaves no gap
    // in the drawn text.
    if (node.AutoTurn()) {
      while (!rest.isEmpty())
        DrawTable.append(BreakLine(width, rest));
    } else if (!rest.isEmpty()) {
      // Without wrapping only the first piece is kept, and what does not fit is dropped.
      DrawTable.append(BreakLine(width, rest));
    }
  }

  const double lineHeight = std::abs(node.Font().Height());
  const double boxHeight = DrawRect.ryb - DrawRect.rya;
  double h = lineHeight * double(std::max<qsizetype>(DrawTable.size(), 1));
  // A block taller than the box counts as being as tall as the box, so the text starts at about
  // the top edge and loses its last lines, not its first.
  if (h > boxHeight) h = RoundReal(boxHeight);
  // Only the top edge moves; the bottom stays as the limit for drawing. Three lines of 20 in a box
  // 100 high start 20 below its top when centred and 40 below it at the bottom setting.
  switch (node.TextAlign()) {
  case TTextNode::TTextLayout::tlCenter:
    DrawRect.rya = (DrawRect.rya + DrawRect.ryb - h) / 2;
    break;
  case TTextNode::TTextLayout::tlBootom:
    DrawRect.rya = DrawRect.ryb - h;
    break;
  case TTextNode::TTextLayout::tlNone:
  case TTextNode::TTextLayout::tlTop:
    break;
  }
}

// ---- TQvSimpleText ----

TQvSimpleText::TQvSimpleText(const QString &aCaption) : FTextInfo(std::make_unique<TTextNode>()) {
  FTextInfo.TextNode().SetAutoTurn(true);
  FTextInfo.TextNode().Add(aCaption);
}

void TQvSimpleText::SetText(const QString &aText) {
  FTextInfo.TextNode().Clear();
  FTextInfo.TextNode().Add(aText);
}

TMetaFont &TQvSimpleText::Font() {
  return FTextInfo.TextNode().Font();
}

TTextNode &TQvSimpleText::TextNode() {
  return FTextInfo.TextNode();
}

void TQvSimpleText::SetZoom(double aZoom) {
  FTextInfo.Zoom = aZoom;
}

void TQvSimpleText::DrawText(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon,
                             double aLWidth) {
  if (aPolygon.size() < 4) return;
  TTextOutInfo &info = FTextInfo;
  const TRealPoint p0 = aPolygon[0];
  const TRealPoint p1 = aPolygon[1];
  const TRealPoint p3 = aPolygon[3];

  // The box inside the frame's line, in the frame's upright coordinates
  // with P0 as the turning point. It is inset by the half line on every
  // side: a box one pixel further right and down would let right-aligned
  // text end past the frame, where the clip below cuts its last character.
  info.Canvas = &aCanvas;
  info.LineGap = 0;
  info.LWidth = aLWidth / 2;
  info.Origin = p0;
  info.Angle = RealPointAngle(p1, p0) + std::numbers::pi / 2;
  const double left = p0.rx + info.LWidth;
  const double top = p0.ry + info.LWidth;
  // With a line width of 4, LWidth is 2 and a side of 100 leaves a box 96 long.
  info.CliprLine = {left, top, left + RealDistance(p0, p1) - 2 * info.LWidth,
                    top + RealDistance(p0, p3) - 2 * info.LWidth};

  // The clip follows all four corners, while the box above is built from P0, P1 and P3 only.
  std::array<TPoint, 4> corners;
  for (size_t i = 0; i < corners.size(); ++i)
    corners[i] = {RoundReal(aPolygon[i].rx), RoundReal(aPolygon[i].ry)};

  // The font turns the other way round: escapements count counter-clockwise.
  TMetaFont &font = info.TextNode().Font();
  font.SetAngle(2 * std::numbers::pi - info.Angle);
  // Clipped to the frame, the text shows nothing outside the canvas's
  // limit: the canvas is left as drawing it would leave it.
  const auto [xMin, xMax] = std::minmax({corners[0].X, corners[1].X, corners[2].X, corners[3].X});
  const auto [yMin, yMax] = std::minmax({corners[0].Y, corners[1].Y, corners[2].Y, corners[3].Y});
  // A null limit means there is none, and the text is always drawn.
  if (const QRect &limit = aCanvas.Limit();
      !limit.isNull() && !limit.intersects(QRect(QPoint(xMin, yMin), QPoint(xMax, yMax)))) {
    aCanvas.ClearClip();
    return;
  }
  aCanvas.SetClipPolygon(corners, true);
  const int savedHeight = font.Height();
  // From here on every path must reach ReleaseFont below; the early return lies before this point
  // for that reason.
  const HFONT previous = font.SetTxtFont(aCanvas);
  const int savedExtra = aCanvas.GetTextCharacterExtra();
  info.FontHeight = std::abs(font.Height());

  // Runs only now because BreakLine measures with the font just selected.
  info.Reset();
  TRealLine &r = info.DrawRect;
  for (const QString &piece : std::as_const(info.DrawTable)) {
    const double textWidth = aCanvas.ExactTextWidth(piece);
    // The right edge stays fixed and the left one is set anew for each piece from its own width.
    r.rxa = r.rxb - textWidth; // right-aligned
    if (RealDistance({r.rxa, r.rya}, {r.rxb, r.ryb}) <= textWidth)
      aCanvas.SetTextCharacterExtra(aCanvas.GetTextCharacterExtra() - 1);
    // This turns only the starting point about P0; the letters themselves are tilted by the font's
    // escapement.
    const TRealPoint at = RotateRealPoint({r.rxa, r.rya}, info.Origin, info.Angle);
    font.TextOut(aCanvas, RoundReal(at.rx), RoundReal(at.ry), piece);
    r.rya += info.LineSpase();
    // A line that starts inside the box is still drawn and may be clipped. In a box 50 high with
    // lines of 20, lines start at 0, 20 and 40, and drawing stops at 60.
    if (r.rya >= r.ryb) break;
  }

  // The spacing is the caller's canvas state: put it back.
  aCanvas.SetTextCharacterExtra(savedExtra);
  font.ReleaseFont(aCanvas, previous);
  font.SetHeight(savedHeight);
  aCanvas.ClearClip();
}

} // namespace lumora
