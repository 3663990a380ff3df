/*
 * Shows a picture file on the page and keeps a rendered copy of it for painting. Param.Text names
 * the picture, Still() fetches it from the context's store, and UpdateImageInfo derives size and
 * angle from the eight polygon points. The maker's Update renders into FGraphic when name or shape
 * differ from the last rendering, and PaintAt puts that graphic on the canvas. SetCenter must run
 * before Update after a change of shape, because it refreshes the ImageInfo that Update compares.
 * A see-through picture goes through ClearDraw_ instead, which may exchange the maker in the
 * middle of a call.
 */
#include "media/stills/Illust.h"

#include <array>
#include <cmath>

#include "core/book/MetaBook.h"
#include "core/drawable/DrawExe.h"
#include "core/geometry/Geometry.h"
#include "core/model/CoreContext.h"
#include "core/pictures/BitmapUnit.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/PngImage.h"
#include "platform/system/Exception.h"

namespace lumora {

namespace {

constexpr TColor kCaptionColor = 0xFFFFFF;
constexpr int kCaptionGap = 5;
constexpr int kStartSide = 32;

bool IsImageArg(const QVariant &aArg) {
  // The variant must hold exactly a TCommonObj pointer before it is taken out; a null pointer or
  // another kind of object then fails the cast and gives False.
  if (aArg.metaType() != QMetaType::fromType<TCommonObj *>()) return false;
  return dynamic_cast<TCustomImage *>(aArg.value<TCommonObj *>()) != nullptr;
}

// Rect is left out on purpose of moving: an object shifted without a change of size or angle keeps
// its rendering. Transparency is tested separately in IsRendered.
bool SameInfo(const TStillInfo &a, const TStillInfo &b) {
  return a.Width == b.Width && a.Height == b.Height && std::fabs(a.Angle - b.Angle) <= kNoTurn &&
         a.Reverse == b.Reverse && a.TurnUpside == b.TurnUpside;
}

} // namespace

TRect FitStillRect(const TCoreContext &aContext, int aWidth, int aHeight) {
  const int W = CurrentWinWidth(aContext);
  const int H = CurrentWinHeight(aContext);
  // A picture without a size, or a book without one, leaves nothing to fit.
  if (aWidth <= 0 || aHeight <= 0 || W <= 0 || H <= 0)
    return Rect(0, 0, std::max(aWidth, 0), std::max(aHeight, 0));
  double w = aWidth;
  // f and k are the shares of the window's width and height the picture takes; above 1 the larger
  // one divides the width, and g restores the height. A 1600 x 600 picture in an 800 x 600 window
  // has f = 2, g = 0.375, k = 1 and becomes 800 x 300. A picture that fits keeps its size and is
  // never enlarged.
  const double f = w / W;
  const double g = aHeight / w;
  const double k = w * g / H;
  if (f > 1 || k > 1) w = RoundReal(w / std::max(f, k));
  return Rect(0, 0, int(w), Round(g * w));
}

// ---- TCustomImage ----

TCustomImage::TCustomImage(const TObjParam &aParam) : TDrawObj(aParam) {
  // Only the four corners are set here, so UpdateImageInfo answers size 0 until SetRect or a
  // stored record brings the eight points.
  FPolygon = {{0, 0}, {kStartSide, 0}, {kStartSide, kStartSide}, {0, kStartSide}};
  MyFont.SetColor(kCaptionColor);
  FBoundsRect = RealPointsBounds(FPolygon);
  OrgRect = Rect(0, 0, kStartSide, kStartSide);
  ImageInfo.Reverse = false;
  FVisible = true;
}

TCustomImage::~TCustomImage() {
  // Makers and executor hold a pointer to this object and are released while its members still
  // exist.
  FMaker.reset();
  FRetiredMaker.reset();
  FEx.reset();
}

void TCustomImage::CreateMode(TSysMode aMode) {
  const TStill_ *still = Still();
  if (still && still->GraphicClass == TStillGraphicClass::Metafile)
    ReplaceMaker(std::make_unique<TMakeMetaFile>(this));
  else
    ReplaceMaker(std::make_unique<TMakeBitmap>(this));
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TCustomImage::DrawDragImage(TCanvas &pCanvas, const TGrabRect &pRect) {
  if (pRect.size() < 4) return;
  // The first corner is repeated at the end, since a polyline does not close itself.
  const std::array<TPoint, 5> outline{RealPointToPoint(pRect[0]), RealPointToPoint(pRect[1]),
                                      RealPointToPoint(pRect[2]), RealPointToPoint(pRect[3]),
                                      RealPointToPoint(pRect[0])};
  pCanvas.Polyline(outline);
}

void TCustomImage::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  // Points 4 and 5, the middles of the left and right sides, place the caption, so fewer than
  // eight points draw nothing.
  if (pPolygon.size() < 8) return;
  pCanvas.Brush().SetStyle(bsSolid);
  pCanvas.Brush().SetColor(kStillPlaceholderColor);
  pCanvas.FillRect(RealPointsBounds(pPolygon));
  pCanvas.Brush().SetStyle(bsClear);
  pCanvas.Font() = MyFont;
  const int y = RoundReal(pPolygon[4].ry);
  const double left = pPolygon[4].rx, right = pPolygon[5].rx;
  const auto centred = [&](const QString &aText, int aTop) {
    // With sides at 100 and 300 and a text 120 wide, x is (400 - 120) / 2 = 140.
    const int x = RoundReal((left + right - pCanvas.TextWidth(aText)) / 2);
    pCanvas.TextOut(x, aTop, aText);
  };
  // The first line ends 5 above the middle and the second begins at it. A font height can be
  // negative, hence the absolute value: height -16 with the middle at 200 puts the first line at
  // 179.
  centred(QStringLiteral("静止画ファイルを"), y - std::abs(MyFont.Height()) - kCaptionGap);
  centred(QStringLiteral("指定して下さい"), y);
}

void TCustomImage::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  bool flag = false;
  aStream.ReadBuffer(flag);
  ImageInfo.Reverse = flag;
  // Stays False for a record that carries no second flag, instead of keeping a value from before
  // the reading.
  ImageInfo.TurnUpside = false;
  // Some version 2 records end after the Reverse byte.
  if (FVersion >= 2.0f && aStream.Position() < aStream.Size()) {
    aStream.ReadBuffer(flag);
    ImageInfo.TurnUpside = flag;
  }
  // Runs after both flags are read, because UpdateImageInfo corrects the angle by them.
  FBoundsRect = RealPointsBounds(FPolygon);
  UpdateImageInfo();
}

void TCustomImage::SaveOption(TMetaStream &aStream) {
  TDrawObj::SaveOption(aStream);
  // Reverse goes first, then TurnUpside: LoadOption tells the two bytes apart by their order
  // alone.
  aStream.WriteBuffer(ImageInfo.Reverse);
  aStream.WriteBuffer(ImageInfo.TurnUpside);
}

void TCustomImage::ReMake() {
  UpdateImageInfo();
  if (FMaker) FMaker->Update();
}

TCommonObj *TCustomImage::Search(TRealPoint aPos, TSearch aKind) {
  if (SkipSearch(aKind) || FPolygon.size() < 4) return nullptr;
  std::array<TPoint, 4> corners;
  for (size_t i = 0; i < 4; ++i)
    corners[i] = RealPointToPoint(FPolygon[i]);
  // The test uses the four corners rather than the bounds, so a point beside a turned picture but
  // inside its bounding box does not hit it.
  return PtInPolygon(corners, RealPointToPoint(aPos)) ? this : nullptr;
}

bool TCustomImage::TakeBackImage(TPoint aPoint, TCanvas &aCanvas, TCommonObj *aObj, double aZoom) {
  if (aZoom != 1) return TDrawObj::TakeBackImage(aPoint, aCanvas, aObj, aZoom);
  if (!IsUnder(aObj)) return false;
  // The maker paints at the object's place; the capture's origin is aPoint.
  if (auto *maker = dynamic_cast<TMakeImage *>(FMaker.get())) {
    // A copy of the bounds is shifted, never FBoundsRect itself. An object at (120, 80) captured
    // from (100, 50) is painted at (20, 30).
    TRect at = FBoundsRect;
    at.Left -= aPoint.X;
    at.Right -= aPoint.X;
    at.Top -= aPoint.Y;
    at.Bottom -= aPoint.Y;
    maker->PaintAt(aCanvas, at);
  }
  return true;
}

void TCustomImage::ZoomDraw(TCanvas &aCanvas, double aZoom, int px, int py) {
  const int width = Param.Width;
  if (Param.Transparency != 0) {
    ClearDraw_(&aCanvas, TPoint{px, py}, aZoom);
  } else {
    // The points are scaled in a copy, then shifted: at zoom 0.5 with px 10, x 200 becomes 110.
    // Param.Width is restored at the end in case the drawing changes it.
    std::vector<TRealPoint> points = FPolygon;
    for (TRealPoint &p : points)
      p = {p.rx * aZoom + px, p.ry * aZoom + py};
    ZMDrawObj(aCanvas, points, aZoom);
  }
  Param.Width = width;
}

void TCustomImage::ClearDraw_() {
  // A see-through picture is a bitmap of what lies under the object with
  // the picture blended in.
  if (FBoundsRect.Width() >= 2 && FBoundsRect.Height() >= 2 &&
      !dynamic_cast<TMakeBitmap *>(FMaker.get())) {
    // The new maker knows neither centre nor size yet, so SetCenter runs before the base blends.
    // The old maker is only retired, since its own Update may be the caller.
    ReplaceMaker(std::make_unique<TMakeBitmap>(this));
    FMaker->SetCenter();
  }
  TDrawObj::ClearDraw_();
}

void TCustomImage::Update() {
  if (!FMaker) return;
  // Refreshes ImageInfo from the polygon first; otherwise Update would compare the old shape and
  // keep an outdated rendering.
  FMaker->SetCenter();
  FMaker->Update();
}

bool TCustomImage::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  const TGrabRect rect(pRect.begin(), pRect.end());
  return LimitGrabMoveInt(pNo, rect, pOffset, false);
}

TGrabRect TCustomImage::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return ProportionalGrabDrag(pNo, pDragRect, pOffset);
}

void TCustomImage::PolygonToGrab(std::span<TRealPoint> aGrab) {
  TDrawObj::PolygonToGrab(aGrab);
  if (aGrab.size() < 8 || FPolygon.size() < 4) return;
  // Points 4 to 7 are the middles of the left, right, top and bottom sides, in that order.
  // UpdateImageInfo measures width from 4 to 5 and height from 6 to 7, so the order must not
  // change.
  aGrab[4] = MidRealPoint(FPolygon[3], FPolygon[0]);
  aGrab[5] = MidRealPoint(FPolygon[1], FPolygon[2]);
  aGrab[6] = MidRealPoint(FPolygon[0], FPolygon[1]);
  aGrab[7] = MidRealPoint(FPolygon[2], FPolygon[3]);
}

double TCustomImage::RotateAngle(int aGrabNo, TRealPoint aOffSet, TGrabRect &aRect) {
  // Each grab turns about the one opposite: corners 0 and 2, 1 and 3, sides 4 and 5, 6 and 7. The
  // pivot also becomes FRCenter; a bad grab number answers 0 and leaves FRCenter alone.
  static constexpr int kPivot[8] = {2, 3, 0, 1, 5, 4, 7, 6};
  if (aGrabNo < 0 || aGrabNo > 7 || aRect.size() < 8) return 0;
  const TRealPoint grab = aRect[size_t(aGrabNo)];
  const TRealPoint pivot = aRect[size_t(kPivot[aGrabNo])];
  FRCenter = pivot;
  return RealPointAngle(AddRealPoint(grab, aOffSet), pivot) - RealPointAngle(grab, pivot);
}

void TCustomImage::ReverseObj() {
  TDrawObj::ReverseObj();
  // SaveInfo takes the state before the flip, so it differs from ImageInfo in Reverse and
  // IsRendered asks for a new rendering.
  SaveInfo = ImageInfo;
  ImageInfo.Reverse = !ImageInfo.Reverse;
}

void TCustomImage::TurnUpside() {
  TDrawObj::TurnUpside();
  SaveInfo = ImageInfo;
  // Read from the parameter's transform after the base's call, whereas ReverseObj toggles its own
  // flag.
  ImageInfo.TurnUpside = Param.Transform().Contains(tfUpend);
}

void TCustomImage::UpdateImageInfo() {
  ImageInfo.Rect = RealPointsBounds(FPolygon);
  ImageInfo.Transparency = Param.Transparency;
  if (FPolygon.size() < 8) {
    ImageInfo.Width = ImageInfo.Height = 0;
    ImageInfo.Angle = 0;
    return;
  }
  // Distances between side middles give the picture's own size even when it is turned, where the
  // bounding box would be larger.
  ImageInfo.Width = RoundReal(RealDistance(FPolygon[4], FPolygon[5]));
  ImageInfo.Height = RoundReal(RealDistance(FPolygon[6], FPolygon[7]));
  const TRealPoint p6 = FPolygon[6], p7 = FPolygon[7];
  // The direction from bottom middle to top middle, 0 when upright. With the top middle at (150,
  // 50) and the bottom one at (50, 50) it is atan2(100, 0), a quarter turn clockwise.
  double a = std::atan2(p6.rx - p7.rx, p7.ry - p6.ry);
  if (std::fabs(a) <= kNoTurn) {
    ImageInfo.Angle = 0;
    return;
  }
  // A picture turned over has its top middle below, so a is pi; TurnUpside takes that away and
  // leaves 0. With Reverse as well the sum is 2 pi, which the last line brings back to 0.
  if (ImageInfo.TurnUpside) a -= kPi;
  if (ImageInfo.Reverse) a += 2 * kPi;
  ImageInfo.Angle = std::fabs(a - 2 * kPi) <= kNoTurn ? 0 : a;
}

void TCustomImage::LoadStill(TPoint aPos, const QString &aFileName) {
  TCoreContext *context = MakingContextOf(*this);
  TStill_ *still = context ? StillMaker(*context)._Create(aFileName) : nullptr;
  // The second argument tells a file that was found but gave no picture from one that was not
  // found at all.
  if (!still) throw ENoStillImage(aFileName, !StillFilePath(context, aFileName).isEmpty());
  OrgRect = FitStillRect(*context, still->FWidth, still->FHeight);
  // A name already present, such as a stored one, is kept; only an object without a name takes the
  // still's path.
  if (Param.Text.isEmpty()) Param.Text = still->fFilePath;
  SetRect(Bounds(aPos.X, aPos.Y, OrgRect.Width(), OrgRect.Height()));
}

TStill_ *TCustomImage::Still() const {
  const TCoreContext *context = Param.Text.isEmpty() ? nullptr : MakingContextOf(*this);
  if (!context) return nullptr;
  TStillMaker &store = StillMaker(*context);
  // Only name and path are remembered, not the still, so each call gets its pointer from the
  // store. A changed name skips the lookup, and a still the store no longer finds is created
  // again.
  if (FFoundName == Param.Text)
    if (TStill_ *held = store.FindStill(FFoundPath)) return held;
  TStill_ *still = store._Create(Param.Text);
  if (still) {
    FFoundName = Param.Text;
    FFoundPath = still->fFilePath;
  }
  return still;
}

void TCustomImage::SetRect(const TRect &aRect) {
  const double l = aRect.Left, t = aRect.Top, r = aRect.Right, b = aRect.Bottom;
  const double mx = (l + r) / 2, my = (t + b) / 2;
  // Corners clockwise from the top left, then left, right, top and bottom middles. A rectangle 10,
  // 20, 110, 70 gives the middles (10, 45), (110, 45), (60, 20) and (60, 70).
  FPolygon = {{l, t}, {r, t}, {r, b}, {l, b}, {l, my}, {r, my}, {mx, t}, {mx, b}};
  FBoundsRect = RealPointsBounds(FPolygon);
}

void TCustomImage::ReplaceMaker(std::unique_ptr<TCustomMaker> aMaker) {
  // The outgoing maker lives on until the next replacement, because it may be the one whose method
  // is running. Two replacements within one such call would destroy it while still in use.
  FRetiredMaker = std::move(FMaker);
  FMaker = std::move(aMaker);
}

// ---- TMakeImage ----

TMakeImage::TMakeImage(TCommonObj *aSelf) : TCustomMaker(aSelf) {}

TMakeImage::~TMakeImage() = default;

TCustomImage *TMakeImage::Image() const {
  return dynamic_cast<TCustomImage *>(FSelf);
}

TRect TMakeImage::PaintRect() const {
  TRect r = FSelf->BoundsRect();
  if (FAtSet) {
    // A graphic taken with a place of its own is shown there in its own size, not in the object's
    // bounds.
    r = Bounds(FAt.X, FAt.Y, FGraphic ? FGraphic->Width() : 0, FGraphic ? FGraphic->Height() : 0);
  }
  return r;
}

void TMakeImage::Paint(TCanvas &aCanvas) {
  TCustomImage *image = Image();
  // A still without a name shows what to do.
  if (image && image->Param.Text.isEmpty()) {
    // The qualified call reaches the placeholder drawing directly, without going through a
    // subclass's DrawObj.
    image->TCustomImage::DrawObj(aCanvas, image->Polygon());
    return;
  }
  PaintAt(aCanvas, PaintRect());
}

void TMakeImage::PaintAt(TCanvas &aCanvas, const TRect &aRect) const {
  if (!FGraphic || FGraphic->Empty()) return;
  // Just the top-left corner counts: the graphic was rendered in its final size and is not
  // stretched.
  aCanvas.Draw(aRect.Left, aRect.Top, *FGraphic);
}

void TMakeImage::SetCenter() {
  FSelf->SetBoundsRect(RealPointsBounds(FSelf->Polygon()));
  TCustomImage *image = Image();
  if (!image) return;
  const std::vector<TRealPoint> &p = image->Polygon();
  if (p.size() >= 4) {
    // The diagonals cross in the middle of a turned rectangle too. Both centres are set from it,
    // which also replaces a pivot left in FRCenter by RotateAngle.
    TRealPoint centre = RealLineCrossPoint(TRealLine{p[1].rx, p[1].ry, p[3].rx, p[3].ry},
                                           TRealLine{p[0].rx, p[0].ry, p[2].rx, p[2].ry});
    // A polygon without area has no crossing: its middle stands for it.
    if (centre == kParallelSentinel) centre = MidRealPoint(p[0], p[2]);
    image->SetBCenter(centre);
    image->SetRCenter(centre);
  }
  image->UpdateImageInfo();
}

bool TMakeImage::IsRendered() const {
  const TCustomImage *image = Image();
  if (!image || !FGraphic || FGraphic->Empty() || FGraphic->Width() == 0 || FGraphic->Height() == 0)
    return false;
  // A transparency of 1 or more never counts as rendered, so each Update blends the picture with
  // its background again.
  return FRenderedName == image->Param.Text && SameInfo(image->ImageInfo, image->SaveInfo) &&
         image->ImageInfo.Transparency < 1;
}

void TMakeImage::RenderStill(TStill_ &aStill) {
  TCustomImage *image = Image();
  if (!image) return;
  FAtSet = false;
  Render(aStill);
  // Noted only after Render has returned; a rendering that raises an exception is not recorded as
  // done.
  image->SaveInfo = image->ImageInfo;
  FRenderedName = image->Param.Text;
}

void TMakeImage::Update() {
  TCustomImage *image = Image();
  if (!image) return;
  TStill_ *still = image->Still();
  if (!still || IsRendered()) return;
  if (image->Param.Transparency != 0) {
    // May replace this maker: nothing of it is touched afterwards.
    image->ClearDraw_();
    return;
  }
  RenderStill(*still);
}

void TMakeImage::ReleaseProperty() {
  TCustomImage *image = Image();
  if (!image) return;
  image->UpdateImageInfo();
  TStill_ *still = image->Still();
  if (!still) return;
  // Unlike Update, this does not ask IsRendered: the end of a property edit always renders again.
  // After ClearDraw_ it returns at once, as this maker may have been replaced.
  if (image->Param.Transparency != 0) {
    image->ClearDraw_();
    return;
  }
  RenderStill(*still);
  Invalidate(false);
}

void TMakeImage::UpdateDraw(const TGraphic *aGraphic) {
  // A graphic taken (a blend over the background) is no rendering of the
  // picture: going opaque renders again.
  FRenderedName.clear();
  FAtSet = false;
  // Without a graphic the held one is emptied but kept, so its type stays the one this maker works
  // with. A given graphic is likewise assigned into the existing bitmap or PNG.
  if (!aGraphic) {
    if (auto *bitmap = dynamic_cast<TBitmap *>(FGraphic.get()))
      bitmap->SetWidth(0);
    else if (auto *png = dynamic_cast<TPngImage *>(FGraphic.get()))
      png->SetImage(QImage());
    return;
  }
  if (auto *bitmap = dynamic_cast<TBitmap *>(FGraphic.get())) {
    bitmap->Assign(*aGraphic);
  } else if (auto *png = dynamic_cast<TPngImage *>(FGraphic.get())) {
    png->Assign(*aGraphic);
  } else {
    FGraphic = aGraphic->Clone();
  }
}

void TMakeImage::UpdateDrawAt(const TGraphic *aGraphic, TPoint aAt) {
  UpdateDraw(aGraphic);
  // Set after UpdateDraw, which clears FAtSet.
  FAt = aAt;
  FAtSet = aGraphic != nullptr;
}

// ---- TMakeMetaFile ----

TMakeMetaFile::TMakeMetaFile(TCommonObj *aSelf) : TMakeImage(aSelf) {
  FGraphic = std::make_unique<TSafetyMetafile>();
}

TMakeMetaFile::~TMakeMetaFile() {
  FMetaCan.reset();
}

TCanvas *TMakeMetaFile::Canvas() {
  // The earlier canvas is closed before another is opened on the metafile. The pointer returned
  // belongs to FMetaCan and ends with the next call of Canvas, UpdateDraw or Render.
  FMetaCan.reset();
  auto *meta = dynamic_cast<TMetafile *>(FGraphic.get());
  if (!meta) {
    FGraphic = std::make_unique<TSafetyMetafile>();
    meta = static_cast<TMetafile *>(FGraphic.get());
  }
  FMetaCan = std::make_unique<TMetafileCanvas>(*meta);
  return FMetaCan.get();
}

void TMakeMetaFile::PaintAt(TCanvas &aCanvas, const TRect &aRect) const {
  if (!FGraphic || FGraphic->Empty()) return;
  const auto *meta = dynamic_cast<const TMetafile *>(FGraphic.get());
  if (meta && meta->HasRecording()) {
    meta->Play(aCanvas, aRect.TopLeft());
    return;
  }
  TPoint at = aRect.TopLeft();
  if (meta) {
    // A mirrored metafile has a negative size: drawn from the frame's far
    // side it covers the frame.
    if (const TCustomImage *image = Image()) {
      // With a width of -200 in a frame 200 wide at X 50, drawing starts at 250 and runs back to
      // 50.
      if (FGraphic->Width() < 0) at.X += image->ImageInfo.Width;
      if (FGraphic->Height() < 0) at.Y += image->ImageInfo.Height;
    }
  }
  aCanvas.Draw(at.X, at.Y, *FGraphic);
}

void TMakeMetaFile::UpdateDraw(const TGraphic *aGraphic) {
  FMetaCan.reset();
  if (!aGraphic) {
    FAtSet = false;
    // The base can empty only a bitmap or a PNG, so a metafile is replaced by a fresh, empty one.
    FGraphic = std::make_unique<TSafetyMetafile>();
    return;
  }
  TMakeImage::UpdateDraw(aGraphic);
}

void TMakeMetaFile::Render(TStill_ &aStill) {
  FMetaCan.reset();
  const TStillInfo &info = Image()->ImageInfo;
  aStill.DrawMetaFile(FGraphic, info);
  const auto *picture = dynamic_cast<const TMetafile *>(FGraphic.get());
  if (!picture || picture->Empty()) return;
  // The picture is recorded drawn in its frame: the screen then paints the
  // recording's rendered image rather than drawing the picture anew at
  // every paint.
  auto recording = std::make_unique<TSafetyMetafile>();
  {
    // The inner block ends the canvas, and with it the recording, before the recording is moved
    // into FGraphic. The picture drawn here is owned by FGraphic and must live until then.
    TMetafileCanvas canvas(*recording);
    canvas.Draw(picture->Width() < 0 ? info.Width : 0, picture->Height() < 0 ? info.Height : 0,
                *picture);
  }
  FGraphic = std::move(recording);
}

// ---- TMakeBitmap ----

TMakeBitmap::TMakeBitmap(TCommonObj *aSelf) : TMakeImage(aSelf) {
  FGraphic = std::make_unique<TBitmap>();
}

TCanvas *TMakeBitmap::Canvas() {
  auto *bitmap = dynamic_cast<TBitmap *>(FGraphic.get());
  // Null while the bitmap is empty, so a caller has to test the result.
  return bitmap && !bitmap->Empty() ? &bitmap->Canvas() : nullptr;
}

void TMakeBitmap::Render(TStill_ &aStill) {
  aStill.DrawBitmap(FGraphic, Image()->ImageInfo);
}

// ---- TMakePNG ----

TMakePNG::TMakePNG(TCommonObj *aSelf) : TMakeImage(aSelf) {
  FGraphic = std::make_unique<TPngImage>();
}

void TMakePNG::PaintAt(TCanvas &aCanvas, const TRect &aRect) const {
  if (!FGraphic || FGraphic->Empty()) return;
  // Stretched to the whole rectangle, unlike the base, which uses only its corner.
  aCanvas.StretchDraw(aRect, *FGraphic);
}

void TMakePNG::Render(TStill_ &aStill) {
  aStill.DrawPNG(FGraphic, Image()->ImageInfo);
}

// ---- The still picture's makers ----

void TMakeEMFIllust::Refresh() {
  // Comes before SetCenter, which may rewrite the bounds, so that the place held until now is
  // marked for repainting.
  Invalidate(false);
  SetCenter();
  Update();
}

void TMakePNGIllust::Refresh() {
  Invalidate(false);
  SetCenter();
  Update();
}

void TMakeBmpIllust::Refresh() {
  Invalidate(false);
  SetCenter();
  Update();
  // Marked once more, now with the new bounds and the new rendering in place.
  Invalidate(false);
}

// ---- TIllust ----

TObjInfo TIllust::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1400;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QString::fromUtf16(kIllustKind);
  info.FormType = {otSurface, otPicture};
  info.ActType = {atShow, atDrag, atSize, atAdsorb};
  info.Caption = QStringLiteral("静止画");
  info.Hint = QStringLiteral("静止画の表示");
  info.FilePath = QStringLiteral("CAMERA.BMP");
  return info;
}

TObjParam TIllust::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kIllustKind);
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow};
  param.Width = 1;
  param.Grabs = 8;
  param.LineColor = 0;
  param.FaceColor = 0xFFFFFF;
  param.Transparency = 0;
  param.Coating = true;
  param.SetObjValue(0);
  return param;
}

TIllust::TIllust() : TIllust(DefaultParam()) {}

TIllust::TIllust(const TObjParam &aParam)
    : TCustomImage(aParam), fMediaFile(std::make_unique<TQvIllustFile>(this)) {}

void TIllust::CreateMode(TSysMode aMode) {
  const TCoreContext *context = MakingContextOf(*this);
  // Must come first: it fills an empty Param.Text, by which Still() finds the picture that decides
  // the maker. It raises ENoStillImage without a picture, and no maker is made then.
  LoadStill(TPoint{0, 0}, context ? context->CreatingFileName : QString());
  const TStill_ *still = Still();
  const TStillGraphicClass kind = still ? still->GraphicClass : TStillGraphicClass::Bitmap;
  if (kind == TStillGraphicClass::Metafile)
    ReplaceMaker(std::make_unique<TMakeEMFIllust>(this));
  else if (kind == TStillGraphicClass::Png)
    ReplaceMaker(std::make_unique<TMakePNGIllust>(this));
  else
    ReplaceMaker(std::make_unique<TMakeBmpIllust>(this));
  if (aMode == smExec) FEx = std::make_unique<TDrawExe>(this);
}

void TIllust::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  if (Param.Text.isEmpty()) {
    TCustomImage::DrawObj(pCanvas, pPolygon);
    return;
  }
  auto *maker = dynamic_cast<TMakeImage *>(FMaker.get());
  if (!maker) return;
  // Cheap when nothing has changed, since Update returns early for a picture already rendered.
  maker->Update();
  // The transparency path may have put another maker in its place.
  if (auto *now = dynamic_cast<TMakeImage *>(FMaker.get())) {
    const TRect bounds = RealPointsBounds(pPolygon);
    // The place comes from the polygon given, the size from the object's own bounds.
    now->PaintAt(pCanvas,
                 Bounds(bounds.Left, bounds.Top, FBoundsRect.Width(), FBoundsRect.Height()));
  }
}

bool TIllust::Data(const QString &aCommand, const QVariantList &aArg) {
  if (aCommand == u"ファイル名") {
    // Sets the name and nothing else; the next Update sees that it differs from the rendered name
    // and renders.
    Param.Text = aArg.isEmpty() ? QString() : VarRecToStr(aArg[0]);
    return true;
  }
  if (aCommand == QStringView(kValueCommand)) {
    if (aArg.size() >= 2 && IsImageArg(aArg[0])) {
      Param.Text = VarRecToStr(aArg[1]);
      // Arguments that do not fit are ignored, yet the command still answers True. FMaker is read
      // again for Invalidate, because Update may have put another maker there.
      if (FMaker) {
        FMaker->Update();
        FMaker->Invalidate(false);
      }
    }
    return true;
  }
  return false;
}

void TIllust::ReMake() {
  fMediaFile->InitFileName(this, Param.Text, false);
  TCustomImage::ReMake();
}

bool TIllust::Value(const QString &aCommand, QVariantList &aArg) {
  if (aCommand != QStringView(kValueCommand)) return TCustomImage::Value(aCommand, aArg);
  aArg = {Param.Text};
  return true;
}

void TIllust::ZMDrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon, double aZoom) {
  // The scaled points go together with the unscaled ImageInfo, and the still gets the zoom to
  // relate the two. Without a still nothing is drawn.
  if (TStill_ *still = Still()) still->ZoomDraw(aCanvas, ImageInfo, aPolygon, aZoom);
}

double TIllust::RotateAngle(int, TRealPoint, TGrabRect &) {
  // This kind does not turn, matching its action types, which lack atRotate; FRCenter is left
  // untouched.
  return 0;
}

void RegisterStillClasses(TObjClassList &aList) {
  aList.Add<TIllust>();
}

} // namespace lumora
