#include "core/drawable/MakeObj.h"

#include "core/drawable/DrawObj.h"
#include "core/model/ClearDraw.h"
#include "core/model/CommonObj.h"
#include "core/model/DrawingsPutOff.h"
#include "core/model/MakeInfo.h"
#include "core/support/RectOps.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Metafile.h"

namespace lumora {

// ---- TMakeObj ----

TMakeObj::TMakeObj(TCommonObj *aSelf) : TCustomMaker(aSelf) {}

TMakeObj::~TMakeObj() {
  FMetaCan.reset();
  FGraphic.reset();
}

TMetafile *TMakeObj::Metafile() const {
  return dynamic_cast<TMetafile *>(FGraphic.get());
}

void TMakeObj::Open() {
  if (!FGraphic) FGraphic = std::make_unique<TSafetyMetafile>();
}

void TMakeObj::Close() {
  // The next update draws again; one owed is no longer wanted.
  ForgetOwedDrawing(*this);
  FMetaCan.reset();
  FGraphic.reset();
}

TCanvas *TMakeObj::Canvas() {
  if (!FMetaCan) BeginCanvas();
  return FMetaCan.get();
}

void TMakeObj::Invalidate(bool aEraseBack) {
  TCustomMaker::Invalidate(aEraseBack);
}

void TMakeObj::Paint(TCanvas &aCanvas) {
  TMetafile *meta = Metafile();
  if (!meta) return;
  if (!meta->HasRecording()) {
    aCanvas.Draw(0, 0, *meta);
    return;
  }
  if (meta->PlayExact(aCanvas, TPoint{0, 0})) return;
  // The recording was let go for its rendered image, which cannot serve
  // this target (another resolution, a scaled or vector target): the
  // drawing is made again and played.
  Update();
  if ((meta = Metafile())) meta->Play(aCanvas, TPoint{0, 0});
}

bool TMakeObj::PaintsOpaque(const TRect &aArea) const {
  const TMetafile *meta = Metafile();
  const auto *bitmap = dynamic_cast<const TBitmap *>(meta ? meta->TakenGraphic() : nullptr);
  if (!bitmap || bitmap->Transparent()) return false;
  // A see-through blend leaves no pixel see-through: the picture it made is
  // known by its pixels being the very ones the maker kept.
  const TBlendMemo *blend = LastBlend();
  const bool opaque = !bitmap->Image().hasAlphaChannel() ||
                      (blend && blend->Picture &&
                       blend->Picture->Image().constBits() == bitmap->Image().constBits());
  if (!opaque) return false;
  const TPoint at = meta->TakenAt();
  return aArea.Left >= at.X && aArea.Top >= at.Y && aArea.Right <= at.X + bitmap->Width() &&
         aArea.Bottom <= at.Y + bitmap->Height();
}

void TMakeObj::SetCenter() {
  SetBounds();
}

void TMakeObj::Update() {
  BeginCanvas();
  if (FSelf->Param.Transparency != 0)
    DrawBlended();
  else
    DrawSelf(*FMetaCan);
  EndCanvas();
}

void TMakeObj::UpdateDraw(const TGraphic *aGraphic) {
  if (!aGraphic) {
    Update();
    return;
  }
  const TRect bounds = FSelf->BoundsRect();
  UpdateDrawAt(aGraphic, TPoint{bounds.Left, bounds.Top});
}

void TMakeObj::UpdateDrawAt(const TGraphic *aGraphic, TPoint aAt) {
  if (!aGraphic) {
    Update();
    return;
  }
  TakeGraphicAt(*aGraphic, aAt);
}

void TMakeObj::TakeGraphicAt(const TGraphic &aGraphic, TPoint aAt) {
  // A picture given replaces a drawing still owed.
  ForgetOwedDrawing(*this);
  // The picture itself becomes the drawing: recorded, its pixels would be
  // encoded now and decoded at every paint.
  EndCanvas();
  Open();
  if (!Metafile()) FGraphic = std::make_unique<TSafetyMetafile>();
  Metafile()->TakeGraphic(aGraphic, aAt);
}

void TMakeObj::EndCanvas() {
  // Destroying the canvas hands the recording to the metafile.
  FMetaCan.reset();
}

void TMakeObj::BeginCanvas() {
  EndCanvas();
  Open();
  // A maker whose picture was replaced by another kind of graphic records
  // into a new metafile.
  if (!Metafile()) FGraphic = std::make_unique<TSafetyMetafile>();
  // The screen draws the recording's rendered image; the maker can always
  // draw again, so the recording itself is not kept beside the image.
  Metafile()->SetDropsListOnceRendered(true);
  FMetaCan = std::make_unique<TMetafileCanvas>(*Metafile());
}

void TMakeObj::SetBounds() {
  const TRect r = RealPointsBounds(FSelf->Polygon());
  const int grow = Round(FSelf->Param.Width / 2.0);
  FSelf->SetBoundsRect(InflateRect(r, grow, 1));
}

// ---- TDrawMake ----

void TDrawMake::SetCenter() {
  SetBounds();
  if (auto *obj = dynamic_cast<TDrawObj *>(FSelf)) obj->SetBCenter(PolygonCentroid(obj->Polygon()));
}

void TDrawMake::Refresh() {
  Invalidate(false);
  SetCenter();
  Update();
  Invalidate(false);
}

void TDrawMake::Update() {
  BeginCanvas();
  if (FSelf->Param.Coating && FSelf->Param.Transparency != 0)
    DrawBlended();
  else
    DrawSelf(*FMetaCan);
  EndCanvas();
}

// ---- TPolyObjMake ----

void TPolyObjMake::SetCenter() {
  TDrawMake::SetCenter();
  FSelf->SetRCenter(PolygonCentroid(FSelf->Polygon()));
}

} // namespace lumora
