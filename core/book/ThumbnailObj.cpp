/*
 * Draws the cells of thumbnail lists, each a bevelled frame with a picture and a caption, and
 * makes their pictures. A cell is four points: two corners of the whole cell, then two of the
 * picture area. Pictures arrive in two ways: the entry command hands over a finished graphic,
 * which FitGraphic scales, or Render draws the linked object, which FitPicture then places. Both
 * leave their result in the maker's bitmap, which PaintFrame only copies out. The cell must be set
 * before a picture is made, because the picture area decides its size.
 */
#include "core/book/ThumbnailObj.h"

#include <QFontMetricsF>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/pictures/BitmapUnit.h"
#include "core/system/SysContext.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"

namespace lumora {

// Cuts at the first blank, or else where the wider of the two parts is narrowest. For four
// characters of width 10 the wider part measures 30, 20 and 30 at the three places, so the cut
// falls in the middle. A caption under two characters comes back as a single line, so callers
// cannot count on two.
QStringList SplitCaption(const QString &aCaption,
                         const std::function<qreal(const QString &)> &aWidth) {
  if (aCaption.size() < 2) return {aCaption};
  const qsizetype blank = aCaption.indexOf(u' ');
  // A blank at either end would leave one line empty, so such a caption goes on to the search by
  // width.
  if (blank > 0 && blank < aCaption.size() - 1)
    return {aCaption.left(blank).trimmed(), aCaption.mid(blank).trimmed()};
  qsizetype best = 1;
  qreal narrowest = -1;
  for (qsizetype at = 1; at < aCaption.size(); ++at) {
    const QChar next = aCaption.at(at);
    // These are voiced sound marks belonging to the character before them; a second line must not
    // begin with one.
    if (next == u'\uFF9E' || next == u'\uFF9F' || next == u'\u3099' || next == u'\u309A') continue;
    const qreal wider = std::max(aWidth(aCaption.left(at)), aWidth(aCaption.mid(at)));
    // The strict comparison keeps the earliest place when several are equally good.
    if (narrowest < 0 || wider < narrowest) {
      narrowest = wider;
      best = at;
    }
  }
  return {aCaption.left(best), aCaption.mid(best)};
}

namespace {

// Whether a cell of the kind lists still-picture files.
bool ListsStills(TCoreContext &aContext, const QString &aKind) {
  const TObjClass *cls = aContext.Classes().ClassOf(aKind);
  return cls && cls->FilesFolder() == TFilesFolder::Stills;
}

// The least pixel sizes of a caption in one line and in two.
constexpr int kLeastCaptionLine = 9;
constexpr int kLeastCaptionLines = 8;

// A 24-bit bitmap of that size filled with a colour.
void FillBitmap(TBitmap &aBitmap, int aWidth, int aHeight, TColor aColor) {
  aBitmap.SetPixelFormat(pf24bit);
  aBitmap.SetSize(aWidth, aHeight);
  TCanvas &canvas = aBitmap.Canvas();
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(aColor);
  canvas.FillRect({0, 0, aWidth, aHeight});
}

// No render bitmap grows beyond this many pixels a side; picture areas of
// thumbnails are far below it.
constexpr int kMaxRenderSide = 2048;

// A shade of a grey or colour: every channel times aCoeff, at most 255.
TColor Shade(TColor aColor, double aCoeff) {
  // A system colour is turned into its real channels first, as the arithmetic would be meaningless
  // on its index. A channel of 0xA0 becomes 0xE0 at 1.4 and 0x70 at 0.7.
  const TColor c = ColorToRGB(aColor);
  auto channel = [&](int v) { return std::clamp(int(std::lround(v * aCoeff)), 0, 255); };
  return TColor(channel(GetRValue(c)) | channel(GetGValue(c)) << 8 | channel(GetBValue(c)) << 16);
}

// A one-pixel bevel just inside aRect: raised puts the light shade on the
// top and left edges and the dark one on the bottom and right; lowered the
// other way round.
void OnePixelBevel(TCanvas &aCanvas, const TRect &aRect, TColor aColor, bool aRaised) {
  if (aRect.Width() < 2 || aRect.Height() < 2) return;
  const TColor light = Shade(aColor, 1.4), dark = Shade(aColor, 0.7);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(aRaised ? light : dark);
  aCanvas.FillRect({aRect.Left, aRect.Top, aRect.Right, aRect.Top + 1});
  aCanvas.FillRect({aRect.Left, aRect.Top, aRect.Left + 1, aRect.Bottom});
  aCanvas.Brush().SetColor(aRaised ? dark : light);
  // Both strips start one pixel in, so the lower left and upper right corners keep the shade of
  // the left and top edges.
  aCanvas.FillRect({aRect.Left + 1, aRect.Bottom - 1, aRect.Right, aRect.Bottom});
  aCanvas.FillRect({aRect.Right - 1, aRect.Top + 1, aRect.Right, aRect.Bottom});
}

// Takes two neighbouring points as opposite corners: from 0 the cell, from 2 the picture area. The
// polygon must hold the point after aFrom, so callers check for four points first.
TRect PointsRect(const std::vector<TRealPoint> &aPolygon, int aFrom) {
  const TPoint a = RealPointToPoint(aPolygon[size_t(aFrom)]);
  const TPoint b = RealPointToPoint(aPolygon[size_t(aFrom) + 1]);
  return {a.X, a.Y, b.X, b.Y};
}

} // namespace

// ---- TThumbnail ----

TObjInfo TThumbnail::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QString::fromUtf16(kKindName);
  info.Name = QString::fromUtf16(kKindName);
  info.FormType = {otSurface, otPicture};
  info.ActType = {atShow, atSize};
  return info;
}

TObjParam TThumbnail::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 1;
  param.ActType = {atShow};
  param.Width = 1;
  param.Grabs = 4;
  param.LineColor = clNone;
  param.FaceColor = 0xC0C0C0;
  param.Coating = true;
  param.Text = QString::fromUtf16(kKindName);
  return param;
}

TThumbnail::TThumbnail(const TObjParam &aParam, std::vector<TRealPoint> aCell) : TDrawObj(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  EventParam.Adsorb = 0;
  FMaker = std::make_unique<TMakeThumbnail>(this);
  SetCell(aCell);
  FVisible = true;
}

// The list is moved out before the loop, so a watch that calls Unwatch while being told changes
// the emptied member and not the list being walked.
TThumbnail::~TThumbnail() {
  // Each list forgets the entry; none of them watches it afterwards.
  for (IThumbnailWatch *watch : std::exchange(FWatches, {}))
    watch->ThumbnailFreed(this);
}

// Null and repeated watches are ignored, so each is told once when the thumbnail goes.
void TThumbnail::Watch(IThumbnailWatch *aWatch) {
  if (aWatch && std::find(FWatches.begin(), FWatches.end(), aWatch) == FWatches.end())
    FWatches.push_back(aWatch);
}

void TThumbnail::Unwatch(IThumbnailWatch *aWatch) {
  std::erase(FWatches, aWatch);
}

// Keeps the polygon at exactly four points, dropping extra ones and filling in missing ones. The
// bounds and the centre are derived here, so the polygon should not be changed by another way.
void TThumbnail::SetCell(std::span<const TRealPoint> aPoints) {
  FPolygon.assign(aPoints.begin(), aPoints.begin() + std::min<size_t>(aPoints.size(), 4));
  FPolygon.resize(4);
  FBoundsRect = RealPointsBounds(FPolygon);
  FBCenter = {(FPolygon[0].rx + FPolygon[1].rx) / 2, (FPolygon[0].ry + FPolygon[1].ry) / 2};
}

TRect TThumbnail::PictureRect() const {
  if (FPolygon.size() < 4) return {};
  const TPoint a = RealPointToPoint(FPolygon[2]);
  const TPoint b = RealPointToPoint(FPolygon[3]);
  return {a.X, a.Y, b.X, b.Y};
}

bool TThumbnail::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand == QStringView(kFrameColorCommand)) {
    if (!aArg.isEmpty()) WakuColor = TColor(aArg.first().toLongLong());
    return true;
  }
  // The arguments are the picture, its original width, the path, the caption, the hint and,
  // optionally, an object name. Without a sixth argument the name is emptied, so nothing stays
  // from the entry shown before.
  if (aCommand == QStringView(kEntryCommand)) {
    const auto *picture = aArg.size() >= 5 ? aArg[0].value<TPicture *>() : nullptr;
    // The answer says that the command is known, not that an entry was taken; without a graphic
    // the former entry stays whole.
    if (!picture || !picture->Graphic()) return true;
    FilePath = aArg[2].toString();
    Caption = aArg[3].toString();
    Hint = aArg[4].toString();
    ObjName = aArg.size() > 5 ? aArg[5].toString() : QString();
    if (FMaker) FMaker->SetCenter();
    UpdateImage(aArg[1].toInt(), picture->Graphic());
    return true;
  }
  return false;
}

void TThumbnail::UpdateImage(int aOrg, const TGraphic *aPict) {
  int width = aOrg;
  // A width below 1 means none was given: a graphic that is not a metafile lends its own, while a
  // metafile or a missing picture counts as 32.
  if (width < 1) width = !aPict || dynamic_cast<const TMetafile *>(aPict) ? 32 : aPict->Width();
  OrgRect = {0, 0, width, OrgRect.Bottom};
  if (aPict && !aPict->Empty())
    if (auto *maker = dynamic_cast<TMakeThumbnail *>(FMaker.get())) maker->FitGraphic(*aPict);
}

// Starts from ClassCell and not from the present polygon, so offsets do not add up: a call with 60
// followed by one with 120 leaves the cell 120 from the class's place.
TGrabRect TThumbnail::FormatGrab(int, TPoint pOffset, const TGrabRect &, int) {
  std::vector<TRealPoint> cell = ClassCell();
  for (TRealPoint &p : cell)
    p = {p.rx + pOffset.X, p.ry + pOffset.Y};
  SetCell(cell);
  return {};
}

void TThumbnail::DrawDragImage(TCanvas &aCanvas, const TGrabRect &aRect) {
  if (aRect.size() < 4) return;
  aCanvas.Brush().SetStyle(bsSolid);
  // The lowest byte of a TColor is red, so this is blue.
  aCanvas.Brush().SetColor(0xFF0000);
  const TPoint a = RealPointToPoint(aRect[2]), b = RealPointToPoint(aRect[3]);
  aCanvas.Rectangle(a.X, a.Y, b.X, b.Y);
}

// Paints from back to front: the cell, its bevel, the grey area, the picture and the sunken edge.
// The grey ground shows wherever the picture leaves room or is missing.
void TThumbnail::PaintFrame(TCanvas &aCanvas, bool aPicture) {
  if (FPolygon.size() < 4) return;
  const TRect cell = PointsRect(FPolygon, 0);
  const TRect area = PointsRect(FPolygon, 2);
  // A rubber outline drawn on the same canvas may have left a raster mode.
  aCanvas.Pen().SetMode(pmCopy);
  aCanvas.Pen().SetStyle(psClear);
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(WakuColor);
  aCanvas.FillRect(cell);
  OnePixelBevel(aCanvas, cell, 0xA0A0A0, true);
  aCanvas.Brush().SetColor(0x808080);
  aCanvas.FillRect(area);
  const TBitmap *picture = FMaker ? dynamic_cast<const TBitmap *>(FMaker->Graphic()) : nullptr;
  if (aPicture && picture && !picture->Empty()) {
    // A rendered page is one pixel larger than the area; it never spills
    // over the bevel.
    aCanvas.SetClipRect(area);
    aCanvas.Draw(area.Left, area.Top, *picture);
    aCanvas.ClearClip();
  }
  // Drawn one pixel outside the area, so the edge surrounds the picture without covering it.
  OnePixelBevel(aCanvas, {area.Left - 1, area.Top - 1, area.Right + 1, area.Bottom + 1}, 0x808080,
                false);
  aCanvas.Pen().SetStyle(psSolid);
}

// The active frame's grey comes before the colour for the file type. A false answer would make
// PaintCaption draw nothing.
bool TThumbnail::CaptionStyle(TColor &aColor, bool &aUnderline) const {
  aUnderline = false;
  if (WakuColor == kActiveFrame) {
    aColor = 0xA0A0A0;
  } else if (ListsStills(ContextOf(*this), ObjName) &&
             FileExtOf(FilePath).compare(u".emf", Qt::CaseInsensitive) == 0) {
    // With red in the lowest byte this is a brownish red, not a blue.
    aColor = 0x0030AC;
    aUnderline = true;
  } else {
    aColor = clBlack;
  }
  return true;
}

void TThumbnail::Paint(TCanvas &aCanvas) {
  PaintFrame(aCanvas, true);
  PaintCaption(aCanvas);
}

// Tries one line at falling sizes, then two lines at falling sizes, and stops at the first that
// fits. The font starts afresh from the default, so nothing set earlier on the canvas affects the
// measuring.
void TThumbnail::PaintCaption(TCanvas &aCanvas) {
  TColor color;
  bool underline;
  if (FPolygon.size() < 4 || !CaptionStyle(color, underline)) return;
  const TRect cell = PointsRect(FPolygon, 0);
  const TRect area = PointsRect(FPolygon, 2);
  // A caption of one line stands as it always did; two lines take the
  // whole room between the picture's frame and the cell's bevel. Either
  // keeps a pixel free to each side.
  const TRect text{cell.Left + 2, area.Bottom + 2, cell.Right - 2, cell.Bottom - 2};
  const TRect room{text.Left, area.Bottom + 1, text.Right, cell.Bottom - 1};
  const int roomWidth = text.Width() - 2;
  if (text.Width() < 1 || text.Height() < 1 || Caption.isEmpty()) return;
  aCanvas.Font() = TFont();
  aCanvas.Font().SetColor(color);
  aCanvas.Font().SetStyle(underline ? fsUnderline : 0);
  aCanvas.Brush().SetStyle(bsClear);
  // Each way out below has to lift this clip and set the brush solid again, since the canvas is
  // used further.
  aCanvas.SetClipRect(room);
  const int usual = std::abs(aCanvas.Font().Height());
  const auto centred = [&](const QString &aLine) {
    return text.Left + std::max(0, (text.Width() - aCanvas.TextWidth(aLine)) / 2);
  };
  // One line: at the usual size, else as large as it fits.
  for (int size = usual; size >= kLeastCaptionLine; --size) {
    aCanvas.Font().SetHeight(-size);
    // A reduced caption must keep two pixels free, while one of the usual size may fill the text
    // width. In the small cell that is 53 against 55 pixels, so a caption 54 wide is still drawn
    // at the usual size.
    if (size < usual && aCanvas.TextWidth(Caption) > roomWidth) continue;
    if (aCanvas.TextWidth(Caption) > text.Width()) continue;
    aCanvas.TextOut(centred(Caption), text.Top, Caption);
    aCanvas.ClearClip();
    aCanvas.Brush().SetStyle(bsSolid);
    return;
  }
  // Two lines one above the other, a pixel apart, as large as they fit; a
  // caption too long even so is cut short with an ellipsis. A line's text
  // keeps inside its cell.
  const auto width = [&](const QString &aLine) { return aCanvas.ExactTextWidth(aLine); };
  for (int size = usual; size >= kLeastCaptionLines; --size) {
    aCanvas.Font().SetHeight(-size);
    QStringList lines = SplitCaption(Caption, width);
    if (size == kLeastCaptionLines) {
      const QFontMetricsF metrics(MakeQFont(LogFontOf(aCanvas.Font())));
      for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, roomWidth);
    }
    int height = -1;
    bool fits = true;
    for (const QString &line : lines) {
      height += aCanvas.TextHeight(line) + 1;
      fits = fits && aCanvas.TextWidth(line) <= roomWidth;
    }
    // The least size is drawn whether it fits or not, its lines having been shortened above;
    // without that exception the loop would end with no caption.
    if ((!fits || height > room.Height() - 2) && size > kLeastCaptionLines) continue;
    int top = room.Top + 1 + std::max(0, (room.Height() - 2 - height) / 2);
    for (const QString &line : lines) {
      aCanvas.TextOut(centred(line), top, line);
      top += aCanvas.TextHeight(line) + 1;
    }
    break;
  }
  aCanvas.ClearClip();
  aCanvas.Brush().SetStyle(bsSolid);
}

void TThumbnail::ReMake() {
  if (auto *maker = dynamic_cast<TMakeThumbnail *>(FMaker.get())) maker->Render();
}

const TBitmap *TThumbnail::Picture() const {
  return FMaker ? dynamic_cast<const TBitmap *>(FMaker->Graphic()) : nullptr;
}

void TThumbnail::SetPicture(const TBitmap &aPicture) {
  if (auto *maker = dynamic_cast<TMakeThumbnail *>(FMaker.get()); maker && maker->Bitmap())
    maker->Bitmap()->Assign(aPicture);
}

// Only the picture area answers to a position; the frame and the caption do not.
TCommonObj *TThumbnail::Search(TRealPoint aPos, TSearch) {
  if (!Visible()) return nullptr;
  return PictureRect().Contains(RealPointToPoint(aPos)) ? this : nullptr;
}

// ---- TSmallThumb ----

std::vector<TRealPoint> TSmallThumb::DefaultCell() {
  // Leaves a picture area of 41 x 41 and 69 - 48 = 21 pixels below it for the caption.
  return {{0, 0}, {59, 69}, {9, 7}, {50, 48}};
}

TSmallThumb::TSmallThumb() : TSmallThumb(DefaultParam()) {}

TSmallThumb::TSmallThumb(const TObjParam &aParam) : TThumbnail(aParam, DefaultCell()) {}

// ---- TBigThumb ----

std::vector<TRealPoint> TBigThumb::DefaultCell() {
  // Leaves a picture area of 160 x 120, with the same 21 pixels below it as the small cell.
  return {{0, 0}, {178, 148}, {9, 7}, {169, 127}};
}

TBigThumb::TBigThumb() : TBigThumb(DefaultParam()) {}

TBigThumb::TBigThumb(const TObjParam &aParam) : TThumbnail(aParam, DefaultCell()) {}

bool TBigThumb::Data(const QString &aCommand, const QVariantList &aArg) {
  const bool done = TThumbnail::Data(aCommand, aArg);
  // CaptionStyle picks its colour from Param.Text, so the path is copied there. After an entry
  // without a picture FilePath is still the former one, and so is the text.
  if (aCommand == QStringView(kEntryCommand)) Param.Text = FilePath;
  return done;
}

void TBigThumb::Paint(TCanvas &aCanvas) {
  TThumbnail::Paint(aCanvas);
  // Search passes over thumbnails that are not visible, so a painted one can be found again.
  SetVisible(true);
}

bool TBigThumb::CaptionStyle(TColor &aColor, bool &aUnderline) const {
  aUnderline = false;
  if (WakuColor == kActiveFrame)
    aColor = 0xA0A0A0;
  else if (FileExtOf(Param.Text) == u".lmm2")
    aColor = 0xE0000A;
  else
    aColor = 0x101010;
  return true;
}

// ---- TEmptyThumb ----

TEmptyThumb::TEmptyThumb() : TThumbnail(DefaultParam(), TSmallThumb::DefaultCell()) {}

// Passes false, so a picture is not drawn even if the maker holds one, and no caption follows.
void TEmptyThumb::Paint(TCanvas &aCanvas) {
  PaintFrame(aCanvas, false);
}

// ---- TMakeThumbnail ----

TMakeThumbnail::TMakeThumbnail(TThumbnail *aSelf) : TMakeBmpObj(aSelf) {}

TThumbnail *TMakeThumbnail::Thumb() const {
  // The constructor accepts nothing but a TThumbnail, which is what the cast relies on.
  return static_cast<TThumbnail *>(FSelf);
}

void TMakeThumbnail::ReMake(const TGrabRect &aGrab) {
  // The new cell has to be in place before Render, which takes its size from the picture area.
  Thumb()->SetCell(aGrab);
  SetCenter();
  Render();
}

void TMakeThumbnail::SetCenter() {
  Thumb()->SetCell(Thumb()->Polygon());
}

void TMakeThumbnail::Update() {
  SetCenter();
  Invalidate(false);
}

// Fits the object's longer side to the same side of the area. An object of 800 x 600 in the 41 x
// 41 area gives 41 x 31 pixels. The area's own aspect is not looked at: a square object in the 160
// x 120 area is planned as 160 x 160, and FitPicture reduces it afterwards.
bool TMakeThumbnail::RenderPlan(int &aWidth, int &aHeight, double &aScale) const {
  TThumbnail *thumb = Thumb();
  TCommonObj *obj = thumb->GetLinkedObj();
  if (!obj) return false;
  const TRect area = thumb->PictureRect();
  const TRect bounds = obj->BoundsRect();
  const double W = std::min(double(int64_t(area.Right) - area.Left), double(kMaxRenderSide));
  const double H = std::min(double(int64_t(area.Bottom) - area.Top), double(kMaxRenderSide));
  // In 64 bits: the bounds of a damaged object may span the whole Integer
  // range.
  const double w = double(int64_t(bounds.Right) - bounds.Left);
  const double h = double(int64_t(bounds.Bottom) - bounds.Top);
  // Nothing to draw into, or nothing to draw.
  if (W < 1 || H < 1 || w < 1 || h < 1) return false;

  const double aspect = w / h;
  if (aspect >= 1) {
    aWidth = int(W);
    aHeight = RoundReal(W / aspect);
    aScale = W / w;
  } else {
    aWidth = RoundReal(W * aspect);
    aHeight = int(H);
    aScale = H / h;
  }
  aScale /= SystemZoom(MakeInfo()->Context());
  // A very thin object may round to 0 pixels: 1000 x 5 in a width of 41 gives a height of 0.2,
  // raised to 1.
  aWidth = std::clamp(aWidth, 1, kMaxRenderSide);
  aHeight = std::clamp(aHeight, 1, kMaxRenderSide);
  return true;
}

// Centres a picture in the area at the largest scale that fits. A rendered 42 x 32 in 41 x 41
// becomes 41 x 31 and starts 5 pixels down. Offsets are halved as integers, so a single spare
// pixel still counts as none.
bool TMakeThumbnail::FitPlace(int aWidth, int aHeight, TRect &aPlace) const {
  const TRect area = Thumb()->PictureRect();
  const int fw = area.Width(), fh = area.Height();
  if (fw < 1 || fh < 1 || aWidth < 1 || aHeight < 1) return false;
  const double c = std::min(double(fh) / aHeight, double(fw) / aWidth);
  const int fittedW = Round(c * aWidth), fittedH = Round(c * aHeight);
  const int offX = std::abs(fw - fittedW) / 2, offY = std::abs(fh - fittedH) / 2;
  aPlace = {offX, offY, offX + fittedW, offY + fittedH};
  return true;
}

// Foretells the size of the bitmap Render would leave, without drawing, but does move the cell to
// aGrab. It repeats the choice made in FitPicture, so the two must be changed together. The result
// is an empty size when there is no linked object or nothing to draw.
QSize TMakeThumbnail::RenderedSize(const TGrabRect &aGrab) {
  Thumb()->SetCell(aGrab);
  SetCenter();
  int targetW, targetH;
  double s;
  TRect place;
  if (!RenderPlan(targetW, targetH, s) || !FitPlace(targetW + 1, targetH + 1, place)) return {};
  if (place.Left == 0 && place.Top == 0) return {targetW + 1, targetH + 1};
  const TRect area = Thumb()->PictureRect();
  return {area.Width(), area.Height()};
}

void TMakeThumbnail::Render() {
  int targetW, targetH;
  double s;
  // Without a plan the maker keeps the picture it has.
  if (!RenderPlan(targetW, targetH, s)) return;
  TThumbnail *thumb = Thumb();
  TCommonObj *obj = thumb->GetLinkedObj();
  const TRect bounds = obj->BoundsRect();

  const TColor back = thumb->Param.FaceColor == clNone ? kKeyColor : thumb->Param.FaceColor;
  TBitmap picture;
  picture.SetTransparent(true);
  // Negated in 64 bits, because the opposite of the smallest 32-bit integer does not fit an int;
  // the result is then capped.
  const int px = int(std::min<int64_t>(-int64_t(bounds.Left), INT32_MAX));
  const int py = int(std::min<int64_t>(-int64_t(bounds.Top), INT32_MAX));
  if (s >= 1) {
    FillBitmap(picture, targetW + 1, targetH + 1, back);
    obj->ZoomDraw(picture.Canvas(), s, px, py);
  } else {
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(targetW + 1, targetH + 1);
    // Drawn larger and averaged down, so that thin lines stay visible. The
    // larger drawing is an RGB32 surface, the form the averaging reads.
    const double k = std::clamp(
        std::min(0.23 / s, double(kMaxRenderSide) / (std::max(targetW, targetH) + 1)), 1.0, 5.0);
    // At a scale of 0.05 the factor k is 4.6, so the object is drawn at 0.23; at 0.02 it stops at
    // 5, and from 0.23 up it is 1. The other bound in k holds the longer side to about
    // kMaxRenderSide.
    QImage large(RoundReal(k * picture.Width()), RoundReal(k * picture.Height()),
                 QImage::Format_RGB32);
    // The image is null when its memory cannot be had; the former picture then stays.
    if (large.isNull()) return;
    {
      // The inner block ends this canvas before ResampleBitmap reads the image it draws on.
      TCanvas canvas(&large);
      canvas.Brush().SetStyle(bsSolid);
      canvas.Brush().SetColor(back);
      canvas.FillRect({0, 0, large.width(), large.height()});
      canvas.SetClipRect({0, 0, large.width(), large.height()});
      obj->ZoomDraw(canvas, s * k, RoundReal(k * px), RoundReal(k * py));
      canvas.ClearClip();
    }
    ResampleBitmap(picture, large, kKeyColor);
  }
  // Set after all drawing, so the lower left corner holds the key colour whatever the object put
  // there.
  picture.SetPixel(0, picture.Height() - 1, kKeyColor);
  FitPicture(picture);
}

// Chooses among four ways: a bitmap that already fits is copied, a metafile is drawn from a
// resized copy, a picture scaled to 0.8 or less is averaged, and the rest are stretched. A picture
// of 320 x 240 in the 160 x 120 area has the scale 0.5 and is averaged.
void TMakeThumbnail::FitGraphic(const TGraphic &aPicture) {
  TThumbnail *thumb = Thumb();
  const TRect area = thumb->PictureRect();
  const int fw = area.Width(), fh = area.Height();
  const int w = aPicture.Width(), h = aPicture.Height();
  if (fw < 1 || fh < 1 || w < 1 || h < 1) return;
  const auto *metafile = dynamic_cast<const TMetafile *>(&aPicture);
  const double c = std::min(double(fh) / h, double(fw) / w);
  // A very thin picture keeps at least one pixel, since its scaled side may round to 0.
  const int fittedW = std::max(1, Round(c * w)), fittedH = std::max(1, Round(c * h));
  const int offX = std::abs(fw - fittedW) / 2, offY = std::abs(fh - fittedH) / 2;
  const TColor back = thumb->Param.FaceColor == clNone ? kKeyColor : thumb->Param.FaceColor;
  const auto *bitmap = dynamic_cast<const TBitmap *>(&aPicture);
  // Taken unscaled only when it is (within the rounding) the area's size:
  // a large square bitmap also fits without offsets, and copied as it is
  // it would spill far over the cell.
  if (bitmap && offX == 0 && offY == 0 && c > 0.8) {
    Bitmap()->Assign(*bitmap);
    return;
  }
  TBitmap fitted;
  FillBitmap(fitted, fw, fh, back);
  const TRect target{offX, offY, offX + fittedW, offY + fittedH};
  if (metafile) {
    // The metafile's own size is set to the area, a little larger, before
    // it is drawn, as its frame gives it.
    std::unique_ptr<TGraphic> copy = metafile->Clone();
    // The size is changed on the clone because aPicture belongs to the caller. For an area of 41 x
    // 41 and a metafile of 200 x 100 the copy becomes 47 x 23.
    auto *sized = static_cast<TMetafile *>(copy.get());
    sized->SetWidth(Round(fw * 1.14));
    sized->SetHeight(std::max(1, Round(fh * double(h) / w * 1.14)));
    fitted.Canvas().StretchDraw(target, *sized);
  } else if (c <= 0.8) {
    // Reduced once, when the thumbnail is made, by averaging the source
    // pixels of every target pixel; key-colour pixels stay see-through.
    TBitmap source;
    // Laid on the key colour first, so parts the picture leaves undrawn are passed over when the
    // reduced bitmap is drawn on the ground.
    FillBitmap(source, w, h, kKeyColor);
    source.Canvas().Draw(0, 0, aPicture);
    TBitmap reduced;
    reduced.SetPixelFormat(pf24bit);
    reduced.SetSize(fittedW, fittedH);
    ResampleBitmap(reduced, source, kKeyColor);
    reduced.SetTransparent(true);
    reduced.SetTransparentColor(kKeyColor);
    fitted.Canvas().Draw(offX, offY, reduced);
  } else {
    fitted.Canvas().StretchDraw(target, aPicture);
  }
  Bitmap()->Assign(fitted);
}

void TMakeThumbnail::FitPicture(const TBitmap &aPicture) {
  TRect place;
  if (!FitPlace(aPicture.Width(), aPicture.Height(), place)) return;
  // No offsets means the picture fills the area within the rounding, so it is copied without a
  // second scaling. It may be a pixel larger than the area, which PaintFrame clips.
  if (place.Left == 0 && place.Top == 0) {
    Bitmap()->Assign(aPicture);
    return;
  }
  TThumbnail *thumb = Thumb();
  const TRect area = thumb->PictureRect();
  const TColor back = thumb->Param.FaceColor == clNone ? kKeyColor : thumb->Param.FaceColor;
  TBitmap fitted;
  FillBitmap(fitted, area.Width(), area.Height(), back);
  // A square object rendered at 161 x 161 for the 160 x 120 area is drawn here at 120 x 120, 20
  // pixels in from the left, with the ground colour on both sides.
  fitted.Canvas().StretchDraw(place, aPicture);
  Bitmap()->Assign(fitted);
}

} // namespace lumora
