#include "core/model/ClearDraw.h"

#include <cmath>
#include <cstdint>

#include "core/model/CommonObj.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/support/BlendBitmaps.h"
#include "platform/graphics/Bitmap.h"

namespace lumora {

namespace {

// The innermost capture whose background is being drawn (each links to the
// one it runs within). An object under the captured one that is itself
// see-through is drawn into that capture blended over what lies under it,
// which is then already on the capture's bitmap.
thread_local const TClearDraw *CapturingNow = nullptr;

} // namespace

TClearDraw::TClearDraw(TCommonObj *aOwner) : FOwner(aOwner), FZoom(1.0) {
  Init(aOwner->BoundsRect());
}

TClearDraw::TClearDraw(TCommonObj *aOwner, double aZoom) : TClearDraw(aOwner, aZoom, TRect{}) {}

TClearDraw::TClearDraw(TCommonObj *aOwner, double aZoom, const TRect &aShown)
    : FOwner(aOwner), FZoom(aZoom) {
  TRect area = aOwner->BoundsRect();
  if (aZoom != 1) {
    // Converted within the Integer range (NaN counts as 0).
    const auto fit = [](double v) {
      return v >= double(INT32_MAX)   ? INT32_MAX
             : v <= double(INT32_MIN) ? INT32_MIN
             : v == v                 ? int32_t(v)
                                      : 0;
    };
    area = {fit(std::trunc(area.Left * aZoom)), fit(std::trunc(area.Top * aZoom)),
            fit(std::ceil(area.Right * aZoom)), fit(std::ceil(area.Bottom * aZoom))};
  }
  // The image holds pixels Left..Right and Top..Bottom; outside aShown none
  // of them is ever seen.
  if (aShown.Right > aShown.Left && aShown.Bottom > aShown.Top) {
    const TRect cut{std::max(area.Left, aShown.Left), std::max(area.Top, aShown.Top),
                    std::min(area.Right, aShown.Right), std::min(area.Bottom, aShown.Bottom)};
    if (cut.Left != area.Left || cut.Top != area.Top || cut.Right != area.Right ||
        cut.Bottom != area.Bottom) {
      FCut = true;
      // Nothing shown: an image too small to be used.
      area = cut.Right >= cut.Left && cut.Bottom >= cut.Top ? cut : TRect{0, 0, 0, 0};
    }
  }
  Init(area);
}

TClearDraw::~TClearDraw() = default;

void TClearDraw::Init(const TRect &aArea) {
  FTopLeft = aArea.TopLeft();
  int64_t width = std::max<int64_t>(int64_t(aArea.Right) - aArea.Left, 0) + 1;
  int64_t height = std::max<int64_t>(int64_t(aArea.Bottom) - aArea.Top, 0) + 1;
  // An area larger than any picture (an object scaled far beyond the page)
  // gets no usable image instead of an allocation it cannot have.
  if (width > kMaxPicturePixels || height > kMaxPicturePixels || width * height > kMaxPicturePixels)
    width = height = 1;
  FBackBmp = std::make_unique<TBitmap>(int(width), int(height));
}

bool TClearDraw::State() const {
  return FBackBmp && FBackBmp->Width() >= 2 && FBackBmp->Height() >= 2;
}

void TClearDraw::Draw(TCanvas &aCanvas, TPoint aOffset) {
  CaptureFor(aCanvas, aOffset, 1.0);
  PutImage(aCanvas, aOffset);
}

void TClearDraw::Draw(TCanvas &aCanvas, TPoint aOffset, double aZoom) {
  CaptureFor(aCanvas, aOffset, aZoom);
  PutImage(aCanvas, aOffset);
}

bool TBlendMemo::SameSource(const TBlendMemo &aOther) const {
  return TopLeft.X == aOther.TopLeft.X && TopLeft.Y == aOther.TopLeft.Y && Width == aOther.Width &&
         Height == aOther.Height && Zoom == aOther.Zoom && Cut == aOther.Cut &&
         Polygon == aOther.Polygon && Bounds.Left == aOther.Bounds.Left &&
         Bounds.Top == aOther.Bounds.Top && Bounds.Right == aOther.Bounds.Right &&
         Bounds.Bottom == aOther.Bounds.Bottom && Param == aOther.Param && Back == aOther.Back;
}

void TClearDraw::Update(TCustomMaker &aMaker) {
  const auto hand = [&](const TBitmap *aPicture) {
    if (FCut)
      aMaker.UpdateDrawAt(aPicture, FTopLeft);
    else
      aMaker.UpdateDraw(aPicture);
  };
  if (!aMaker.KeepsBlend()) {
    Capture(FZoom);
    hand(FBackBmp.get());
    return;
  }

  // What the picture is made from: the background's pixels and the
  // owner's shape and parameters.
  TBlendMemo memo;
  memo.TopLeft = FTopLeft;
  memo.Width = FBackBmp->Width();
  memo.Height = FBackBmp->Height();
  memo.Zoom = FZoom;
  memo.Cut = FCut;
  CaptureBack();
  // Shares the pixels: the blend below writes into a copy of them.
  memo.Back = FBackBmp->Image();
  memo.Polygon = FOwner->Polygon();
  memo.Bounds = FOwner->BoundsRect();
  memo.Param = FOwner->Param;
  const TBlendMemo *last = aMaker.LastBlend();
  if (last && last->Picture && last->SameSource(memo)) {
    hand(last->Picture.get());
    return;
  }

  // The owner drawn over a copy of the background, blended in that copy:
  // the background itself stays as the memo holds it.
  TBitmap copy(*FBackBmp);
  DrawOwner(copy.Canvas(), FZoom);
  BlendBitmapsInto(copy, *FBackBmp, FOwner->Param.Transparency);
  hand(&copy);
  memo.Picture = std::make_shared<const TBitmap>(copy);
  FBackBmp = std::make_unique<TBitmap>(copy);
  aMaker.SetLastBlend(std::move(memo));
}

void TClearDraw::CaptureBack() {
  TCommonObj *root = TMakeInfo2::Get().Root();
  if (!root) return;
  struct TCapturing {
    const TClearDraw *was;
    ~TCapturing() { CapturingNow = was; }
  } capturing{CapturingNow};
  FOuter = CapturingNow;
  CapturingNow = this;
  root->TakeBackImage(FTopLeft, FBackBmp->Canvas(), FOwner, FZoom);
  FOuter = nullptr;
}

bool TClearDraw::TakeBackFrom(TCanvas &aCanvas, TPoint aOffset) {
  // Drawn again from the root instead, each see-through object of a stack
  // of them would draw the stack under it once more, and so on down.
  const TClearDraw *under = CapturingNow;
  while (under && &under->FBackBmp->Canvas() != &aCanvas)
    under = under->FOuter;
  if (!under || under->FZoom != FZoom) return false;
  // Pixels beyond that bitmap are never seen: the image put there is cut
  // to it.
  const QImage back = under->FBackBmp->Image().copy(FTopLeft.X + aOffset.X, FTopLeft.Y + aOffset.Y,
                                                    FBackBmp->Width(), FBackBmp->Height());
  FBackBmp->SetImage(back);
  return true;
}

void TClearDraw::CaptureFor(TCanvas &aCanvas, TPoint aOffset, double aFactor) {
  if (!TakeBackFrom(aCanvas, aOffset)) CaptureBack();
  BlendOwner(aFactor);
}

void TClearDraw::DrawOwner(TCanvas &aCanvas, double aFactor) {
  std::vector<TRealPoint> points = FOwner->Polygon();
  for (TRealPoint &p : points)
    p = {p.rx * FZoom - FTopLeft.X, p.ry * FZoom - FTopLeft.Y};
  if (IRepresent *represent = Supports<IRepresent>(FOwner))
    represent->ZMDrawObj(aCanvas, points, FZoom * aFactor);
  else
    FOwner->DrawObj(aCanvas, points);
}

void TClearDraw::Capture(double aFactor) {
  CaptureBack();
  BlendOwner(aFactor);
}

void TClearDraw::BlendOwner(double aFactor) {
  TBitmap copy(*FBackBmp);
  DrawOwner(copy.Canvas(), aFactor);
  BlendBitmapsInto(copy, *FBackBmp, FOwner->Param.Transparency);
  *FBackBmp = copy;
}

void TClearDraw::PutImage(TCanvas &aCanvas, TPoint aOffset) {
  const TPoint at = AddPoint(aOffset, FTopLeft);
  if (FZoom >= 5)
    DrawBitmapInStrips(aCanvas, *FBackBmp, at);
  else
    aCanvas.Draw(at.X, at.Y, *FBackBmp);
}

} // namespace lumora
