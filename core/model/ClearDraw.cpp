#include "core/model/ClearDraw.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/DrawingsPutOff.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/support/BlendBitmaps.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// The innermost capture whose background is being drawn (each links to the
// one it runs within). An object under the captured one that is itself
// see-through is drawn into that capture blended over what lies under it,
// which is then already on the capture's bitmap.
thread_local const TClearDraw *CapturingNow = nullptr;

// How many TPatchedBlends scopes are open.
thread_local int PatchScopes = 0;

// The last picture made inside a scope for each object, with the object's
// id (an object made later at the same address is another object).
struct TKeptBlend {
  int64_t Id = 0;
  TBlendMemo Memo;
};

// Kept in the program's context, so that each run (and each test) starts
// afresh.
struct TKeptBlends {
  std::unordered_map<const TCommonObj *, TKeptBlend> Items;
};

std::unordered_map<const TCommonObj *, TKeptBlend> &KeptBlends(const TCommonObj &aObj) {
  return ContextOf(aObj).Need<TKeptBlends>().Items;
}

// The smallest rectangle holding every pixel in which two images of the
// same size and format differ; empty when none does.
QRect ChangedArea(const QImage &aBefore, const QImage &aAfter) {
  const int width = aBefore.width();
  const size_t bytes = size_t(aBefore.bytesPerLine());
  const int depth = aBefore.depth() / 8;
  // Pixels narrower than a byte are not told apart: all of it changed.
  if (depth == 0) return aBefore.rect();
  QRect changed;
  for (int y = 0; y < aBefore.height(); ++y) {
    const uchar *a = aBefore.constScanLine(y);
    const uchar *b = aAfter.constScanLine(y);
    if (std::memcmp(a, b, std::min(bytes, size_t(width) * size_t(depth))) == 0) continue;
    const auto same = [&](int x) {
      if (depth == 4)
        return reinterpret_cast<const uint32_t *>(a)[x] == reinterpret_cast<const uint32_t *>(b)[x];
      return std::memcmp(a + x * depth, b + x * depth, size_t(depth)) == 0;
    };
    int left = 0;
    while (same(left))
      ++left;
    int right = width - 1;
    while (same(right))
      --right;
    changed |= QRect(left, y, right - left + 1, 1);
  }
  return changed;
}

} // namespace

TPatchedBlends::TPatchedBlends() {
  ++PatchScopes;
}

TPatchedBlends::~TPatchedBlends() {
  --PatchScopes;
}

void TPatchedBlends::Forget(const TCoreContext &aContext, const TCommonObj *aObj) {
  if (TKeptBlends *kept = aContext.Find<TKeptBlends>()) kept->Items.erase(aObj);
}

void TPatchedBlends::ForgetAll(const TCoreContext &aContext) {
  if (TKeptBlends *kept = aContext.Find<TKeptBlends>()) kept->Items.clear();
}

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
  if (PatchScopes > 0 && !aMaker.KeepsBlend()) {
    PatchedUpdate(aMaker);
    return;
  }
  // Made here, the picture is not the one kept for the next patch.
  if (const TCoreContext *context = FOwner->Context()) TPatchedBlends::Forget(*context, FOwner);
  if (!aMaker.KeepsBlend()) {
    Capture(FZoom);
    hand(FBackBmp.get());
    return;
  }

  // What the picture is made from: the background's pixels and the
  // owner's shape and parameters.
  TBlendMemo memo = CaptureBackNoted();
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

TBlendMemo TClearDraw::CaptureBackNoted() {
  TBlendMemo memo;
  memo.TopLeft = FTopLeft;
  memo.Width = FBackBmp->Width();
  memo.Height = FBackBmp->Height();
  memo.Zoom = FZoom;
  memo.Cut = FCut;
  CaptureBack();
  // Shares the pixels: a blend writes into a copy of them.
  memo.Back = FBackBmp->Image();
  memo.Polygon = FOwner->Polygon();
  memo.Bounds = FOwner->BoundsRect();
  memo.Param = FOwner->Param;
  return memo;
}

void TClearDraw::PatchedUpdate(TCustomMaker &aMaker) {
  TBlendMemo memo = CaptureBackNoted();
  // The owner drawn over a copy of the background and blended there; with
  // a kept picture of the same owner on the same area, only where the
  // background changed, the rest taken from that picture.
  TBitmap copy(*FBackBmp);
  QRect changed = copy.Image().rect();
  // Held here: drawing the owner may keep pictures of other objects.
  std::shared_ptr<const TBitmap> picture;
  std::unordered_map<const TCommonObj *, TKeptBlend> &keptBlends = KeptBlends(*FOwner);
  if (const auto kept = keptBlends.find(FOwner);
      kept != keptBlends.end() && kept->second.Id == FOwner->Id()) {
    const TBlendMemo &last = kept->second.Memo;
    TBlendMemo same = memo;
    same.Back = last.Back;
    if (last.Picture && last.Back.format() == memo.Back.format() && last.SameSource(same)) {
      changed = ChangedArea(last.Back, memo.Back);
      picture = last.Picture;
    }
  }
  if (changed == copy.Image().rect()) {
    DrawOwner(copy.Canvas(), FZoom);
    BlendBitmapsInto(copy, *FBackBmp, FOwner->Param.Transparency);
    picture = std::make_shared<const TBitmap>(copy);
  } else if (!changed.isEmpty()) {
    // Drawn as a whole drawing would be, only kept to the changed area: the
    // owner's own clips work within it, and what lies outside is skipped.
    copy.Canvas().SetLimit(changed);
    DrawOwner(copy.Canvas(), FZoom);
    copy.Canvas().SetLimit(QRect());
    copy.Canvas().End();
    // Blended there only, and put over the kept picture.
    TBitmap drawn;
    drawn.SetImage(copy.Image().copy(changed));
    TBitmap under;
    under.SetImage(FBackBmp->Image().copy(changed));
    BlendBitmapsInto(drawn, under, FOwner->Param.Transparency);
    auto patched = std::make_shared<TBitmap>(*picture);
    QPainter &painter = patched->Canvas().Painter();
    painter.save();
    painter.setClipping(false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(changed.topLeft(), drawn.Image());
    painter.restore();
    patched->Canvas().End();
    picture = std::move(patched);
  }
  if (FCut)
    aMaker.UpdateDrawAt(picture.get(), FTopLeft);
  else
    aMaker.UpdateDraw(picture.get());
  FBackBmp = std::make_unique<TBitmap>(*picture);
  memo.Picture = std::move(picture);
  keptBlends[FOwner] = TKeptBlend{FOwner->Id(), std::move(memo)};
}

void TClearDraw::CaptureBack() {
  TCoreContext *context = FOwner->Context();
  TCommonObj *root = context ? context->MakeInfo().Root() : nullptr;
  if (!root) return;
  // What lies under the owner is taken as it is drawn.
  SettleOwedDrawings(*context);
  struct TCapturing {
    const TClearDraw *was;
    ~TCapturing() { CapturingNow = was; }
  } capturing{CapturingNow};
  FOuter = CapturingNow;
  CapturingNow = this;
  // The drawings under the owner are rendered whole for the page to take.
  FBackBmp->Canvas().SetRendersWhole(true);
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
