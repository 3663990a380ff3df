#include "core/model/CustomMaker.h"

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <vector>

#include "core/model/ClearDraw.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/DrawingsPutOff.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/AfterPaint.h"
#include "platform/system/Exception.h"

namespace lumora {

// Marks a maker as being in the list of drawings put off, or out of it.
struct TOwedMark {
  static void Set(TCustomMaker &aMaker, bool aOwed) { aMaker.FOwed = aOwed; }
  static bool Owed(const TCustomMaker &aMaker) { return aMaker.FOwed; }
};

namespace {

// A drawing put off, and the object it is for (named when it fails).
struct TOwedDrawing {
  TCustomMaker *Maker;
  const TCommonObj *Owner;
};

// The drawings put off (TDrawingsPutOff), in the order they were put off,
// and what tells of one that fails.
struct TOwedDrawings {
  // Freed with its context: the makers still listed owe nothing then.
  ~TOwedDrawings() {
    for (const TOwedDrawing &owed : Drawings)
      TOwedMark::Set(*owed.Maker, false);
  }
  int PutOff = 0;
  bool Settling = false;
  std::vector<TOwedDrawing> Drawings;
  QObject *Painted = nullptr;
  std::function<void(const QString &)> Tell;
  std::unique_ptr<TAfterPaintWatch> Watch;
};

TOwedDrawings *OwedStore(const TCoreContext &aContext) {
  return aContext.Find<TOwedDrawings>();
}

TOwedDrawings *OwedStore(const TCustomMaker &aMaker) {
  return aMaker.MakeInfo() ? OwedStore(aMaker.MakeInfo()->Context()) : nullptr;
}

} // namespace

// ---- TCustomMaker ----

// A maker made in place of another takes the context the object was made
// in; the first one of an object takes the program's (MakingContext).
TCustomMaker::TCustomMaker(TCommonObj *aSelf) : FSelf(aSelf), FInfo(&aSelf->MakingContext()) {}

TCustomMaker::~TCustomMaker() {
  // A maker may outlive the context it was made in; while it owes a
  // drawing, the list it is in and its context stand.
  if (FOwed) ForgetOwedDrawing(*this);
}

void TCustomMaker::SetKeepsBlend(bool aValue) {
  FKeepsBlend = aValue;
  if (!aValue) FLastBlend.reset();
}

void TCustomMaker::SetLastBlend(TBlendMemo aMemo) {
  if (FKeepsBlend) FLastBlend = std::make_unique<TBlendMemo>(std::move(aMemo));
}

void TCustomMaker::DrawBlended() {
  // What lies under a see-through object may still be owed.
  if (FInfo && OwedDrawings(FInfo->Context()) > 0 && TDrawingsPutOff::Active(FInfo->Context())) {
    OweDrawing(*this, FSelf);
    return;
  }
  if (FSelf) FSelf->ClearDraw_();
}

const TExtDraw &TCustomMaker::ExtDraw() const {
  static const TExtDraw kNone;
  return FExtDraw ? *FExtDraw : kNone;
}

void TCustomMaker::SetExtDraw(TExtDraw aExtDraw) {
  FExtDraw = aExtDraw ? std::make_unique<TExtDraw>(std::move(aExtDraw)) : nullptr;
}

void TCustomMaker::DrawSelf(TCanvas &aCanvas) {
  if (FExtDraw)
    (*FExtDraw)(aCanvas, FSelf);
  else if (FSelf)
    FSelf->DrawObj(aCanvas);
}

QString TCustomMaker::CreateName(bool aForce) {
  if (!aForce && FSelf->Id() > 0) return FSelf->Name;
  return FInfo->CreateName(*FSelf, QString());
}

TRect TCustomMaker::PaintArea() const {
  return FSelf ? InflateRect(FSelf->BoundsRect(), FSelf->Param.Width / 2 + 1) : TRect{};
}

void TCustomMaker::Invalidate(bool aEraseBack) {
  if (!FInfo || !FInfo->Base || !FSelf) return;
  FInfo->Base->Invalidate(PaintArea(), aEraseBack);
}

bool TCustomMaker::PaintsOpaque(const TRect &) const {
  return false;
}

bool TCustomMaker::LoadFromClipBoard(QClipboard *) {
  return false;
}

void TCustomMaker::ReMake(const TGrabRect &aGrab) {
  Invalidate(false); // where it was, as well as where it goes
  if (IRepresent *represent = Supports<IRepresent>(FSelf)) represent->GrabToPolygon(aGrab);
  SetCenter();
  Update();
  Invalidate(false);
}

void TCustomMaker::SetSelf(TCommonObj *aSelf) {
  FSelf = aSelf;
}

void TCustomMaker::MoveBack(TCommonObj *aObj) {
  TCommonObj *root = FInfo ? FInfo->Root() : nullptr;
  if (root && root->Pool()) root->Pool()->MoveBack(aObj ? aObj : FSelf);
}

bool TCustomMaker::MoveFront() {
  TCommonObj *root = FInfo ? FInfo->Root() : nullptr;
  return root && root->Pool() && root->Pool()->MoveFront(FSelf);
}

void TCustomMaker::MoveOrder(int aOrder) {
  TCommonObj *root = FInfo ? FInfo->Root() : nullptr;
  if (root && root->Pool()) root->Pool()->MoveOrder(FSelf, aOrder);
}

void TCustomMaker::ReleaseProperty() {
  Invalidate(false); // a new pen width changes what it covers
  Update();
  Invalidate(false);
}

void TCustomMaker::UndoProperty(const TObjParam &) {}

void TCustomMaker::UpdateDrawAt(const TGraphic *aGraphic, TPoint) {
  UpdateDraw(aGraphic);
}

// ---- TMakeBmpObj ----

TMakeBmpObj::TMakeBmpObj(TCommonObj *aSelf) : TCustomMaker(aSelf) {
  FGraphic = std::make_unique<TBitmap>();
}

TBitmap *TMakeBmpObj::Bitmap() const {
  return static_cast<TBitmap *>(FGraphic.get());
}

TCanvas *TMakeBmpObj::Canvas() {
  return Bitmap() ? &Bitmap()->Canvas() : nullptr;
}

void TMakeBmpObj::Paint(TCanvas &aCanvas) {
  if (!Bitmap() || Bitmap()->Empty()) return;
  const TRect r = FSelf->BoundsRect();
  aCanvas.Draw(r.Left + FAt.X, r.Top + FAt.Y, *Bitmap());
}

void TMakeBmpObj::SetCenter() {
  FSelf->SetBoundsRect(RealPointsBounds(FSelf->Polygon()));
}

void TMakeBmpObj::Update() {
  SetCenter();
  if (FSelf->Param.Transparency != 0)
    DrawBlended();
  else if (Bitmap() && !Bitmap()->Empty()) // an empty bitmap has no surface to draw on
    DrawSelf(Bitmap()->Canvas());
}

void TMakeBmpObj::UpdateDrawAt(const TGraphic *aGraphic, TPoint aAt) {
  UpdateDraw(aGraphic);
  FAt = SubPoint(aAt, FSelf->BoundsRect().TopLeft());
}

void TMakeBmpObj::UpdateDraw(const TGraphic *aGraphic) {
  FAt = {};
  if (!Bitmap()) return;
  if (aGraphic)
    Bitmap()->Assign(*aGraphic);
  else
    Bitmap()->SetWidth(0);
}

// ---- Drawings put off ----

TDrawingsPutOff::TDrawingsPutOff(TCoreContext &aContext, QObject *aPainted,
                                 std::function<void(const QString &)> aTell) {
  if (!aPainted) return;
  TOwedDrawings &owed = aContext.Need<TOwedDrawings>();
  FContext = &aContext;
  ++owed.PutOff;
  owed.Painted = aPainted;
  owed.Tell = std::move(aTell);
}

TDrawingsPutOff::~TDrawingsPutOff() {
  TOwedDrawings *owed = FContext ? OwedStore(*FContext) : nullptr;
  if (!owed) return;
  if (--owed->PutOff > 0 || owed->Drawings.empty()) return;
  // Replaced by the next, or freed with the store; it does not free itself.
  owed->Watch = std::make_unique<TAfterPaintWatch>(
      owed->Painted, true, [context = FContext] { SettleOwedDrawings(*context); });
}

bool TDrawingsPutOff::Active(const TCoreContext &aContext) {
  const TOwedDrawings *owed = OwedStore(aContext);
  return owed && owed->PutOff > 0 && !owed->Settling;
}

void OweDrawing(TCustomMaker &aMaker, const TCommonObj *aOwner) {
  TOwedDrawings *owed = OwedStore(aMaker);
  if (!owed || owed->PutOff <= 0 || owed->Settling || DrawingOwed(aMaker)) return;
  owed->Drawings.push_back({&aMaker, aOwner});
  TOwedMark::Set(aMaker, true);
}

bool DrawingOwed(const TCustomMaker &aMaker) {
  return TOwedMark::Owed(aMaker);
}

void ForgetOwedDrawing(TCustomMaker &aMaker) {
  if (!TOwedMark::Owed(aMaker)) return;
  if (TOwedDrawings *owed = OwedStore(aMaker))
    std::erase_if(owed->Drawings,
                  [&](const TOwedDrawing &aOwed) { return aOwed.Maker == &aMaker; });
  TOwedMark::Set(aMaker, false);
}

namespace {

// Makes the owed drawings from the first on, in order, until aStop answers
// true for the owner of the first one left (or none is left).
template <typename TStop> void Settle(TOwedDrawings &aOwed, TStop aStop) {
  struct TSettling {
    TOwedDrawings &owed;
    ~TSettling() { owed.Settling = false; }
  } settling{aOwed};
  aOwed.Settling = true;
  // The one being made may free others: each leaves the list as it goes.
  while (!aOwed.Drawings.empty() && !aStop(aOwed.Drawings.front().Owner)) {
    const TOwedDrawing drawing = aOwed.Drawings.front();
    aOwed.Drawings.erase(aOwed.Drawings.begin());
    TOwedMark::Set(*drawing.Maker, false);
    try {
      drawing.Maker->Update();
    } catch (const std::exception &e) {
      // Made from a paint or the event loop, with no caller to hand the
      // failure to: it is told after.
      if (!aOwed.Tell) continue;
      QString text = QStringLiteral("「") + (drawing.Owner ? drawing.Owner->Name : QString()) +
                     QStringLiteral("」を描けませんでした。");
      if (const auto *error = dynamic_cast<const Exception *>(&e)) text += u'\n' + error->Message();
      // Dropped with the window it waited for.
      QTimer::singleShot(0, aOwed.Painted, [tell = aOwed.Tell, text] { tell(text); });
    }
  }
}

// Stops nowhere: every owed drawing is made.
bool ForNone(const TCommonObj *) {
  return false;
}

} // namespace

void SettleOwedDrawings(const TCoreContext &aContext) {
  TOwedDrawings *owed = OwedStore(aContext);
  if (!owed || owed->Settling || owed->Drawings.empty()) return;
  Settle(*owed, ForNone);
}

void SettleOwedDrawingsBefore(const TCoreContext &aContext,
                              const std::function<bool(const TCommonObj *)> &aLater) {
  TOwedDrawings *owed = OwedStore(aContext);
  if (!owed || owed->Settling || owed->Drawings.empty()) return;
  // Those from the first for a later object on must all be for later ones;
  // else every one is made.
  const auto first = std::find_if(owed->Drawings.begin(), owed->Drawings.end(),
                                  [&](const TOwedDrawing &aOwed) { return aLater(aOwed.Owner); });
  const bool inOrder = std::all_of(first, owed->Drawings.end(),
                                   [&](const TOwedDrawing &aOwed) { return aLater(aOwed.Owner); });
  if (inOrder)
    Settle(*owed, aLater);
  else
    Settle(*owed, ForNone);
}

int OwedDrawings(const TCoreContext &aContext) {
  const TOwedDrawings *owed = OwedStore(aContext);
  return owed ? int(owed->Drawings.size()) : 0;
}

} // namespace lumora
