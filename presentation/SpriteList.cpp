#include "presentation/SpriteList.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/book/MetaBook.h"
#include "core/model/ClearDraw.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/LeafObj.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/pictures/CustomStamp.h"
#include "core/support/BlendBitmaps.h"
#include "core/support/RectOps.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/system/Exception.h"
#include "presentation/ExecContext.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/timer/AmmTimer.h"

namespace lumora {

namespace {

// The compose timer ticks every 16 ms for as long as the layer runs.
constexpr int32_t kEndless = -1;
constexpr uint32_t kFrameInterval = 16;

// The kind name of a push pin: a pinned composite is redrawn by its members.

TRect RectOf(const QRect &r) {
  return Bounds(r.left(), r.top(), r.width(), r.height());
}

TRect Grown(const TRect &r, int d) {
  return InflateRect(r, d);
}

// Whether the object has the ability or kind, by its class or by its own
// parameter record (user parts and trays carry theirs in the record).
bool SpriteAnswers(TCommonObj *aObj, TActKind aKind) {
  return aObj && (aObj->Param.ActType.Contains(aKind) || aObj->ICan(aKind));
}

bool IsTransparent(const TCommonObj *aObj) {
  return aObj->Param.Transparency != 0;
}

// A coated see-through target is blended with the frame under it.
bool IsBlended(const TCommonObj *aObj) {
  return aObj->Param.Coating && IsTransparent(aObj);
}

// Whether painting aObj covers aArea with its own opaque picture: a leaf
// painted by its maker, whose maker knows its picture is opaque there.
bool PaintsOpaque(TCommonObj *aObj, const TRect &aArea) {
  if (!dynamic_cast<TRepreLeaf *>(aObj) || SpriteAnswers(aObj, awUser)) return false;
  return aObj->Maker() && aObj->Maker()->PaintsOpaque(aArea);
}

// The drawable composite whose members move with it.
TCustomCompo *DrawableCompo(TCommonObj *aObj) {
  if (!dynamic_cast<TRepreCompo *>(aObj)) return nullptr;
  return static_cast<TCustomCompo *>(aObj);
}

// The members of a composite other than itself, in pool order.
std::vector<TCommonObj *> Members(TCustomCompo *aCompo) {
  std::vector<TCommonObj *> members;
  if (aCompo && aCompo->Pool())
    for (TCommonObj *m : *aCompo->Pool())
      if (m && m != aCompo) members.push_back(m);
  return members;
}

bool LinksATrace(TCommonObj *aObj) {
  TCommonObj *linked = aObj ? aObj->GetLinkedObj() : nullptr;
  return linked && linked != aObj && SpriteAnswers(linked, awTrace);
}

TCommonObj *FirstTracedMember(TCustomCompo *aCompo, int aDepth) {
  // Composites that contain themselves are passed over after a while.
  if (aDepth > 50) return nullptr;
  for (TCommonObj *m : Members(aCompo)) {
    if (TCustomCompo *inner = DrawableCompo(m)) {
      if (TCommonObj *found = FirstTracedMember(inner, aDepth + 1)) return found;
    } else if (LinksATrace(m)) {
      return m;
    }
  }
  return nullptr;
}

// The visibility flags of aObjs, and each hidden or shown for the moment.
struct TVisibility {
  std::vector<std::pair<TCommonObj *, bool>> saved;
  void Set(TCommonObj *aObj, bool aVisible) {
    saved.emplace_back(aObj, aObj->Visible());
    aObj->SetVisible(aVisible);
  }
  ~TVisibility() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
      it->first->SetVisible(it->second);
  }
};

// Copies aArea of the back onto the compose picture, whatever either
// canvas clips.
void CopyBack(TCanvas &aTemp, TCanvas &aBack, const TRect &aArea) {
  auto *back = dynamic_cast<QImage *>(aBack.Device());
  if (!back) return;
  aBack.End();
  const QRect area = ToQRect(aArea).intersected(back->rect());
  if (area.isEmpty()) return;
  QPainter &p = aTemp.Painter();
  p.save();
  p.setClipping(false);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(area.topLeft(), *back, area);
  p.restore();
}

} // namespace

// ---- TSprite ----

TSprite::TSprite(TCoreContext &aContext, TCommonObj *aObj)
    : Target(aObj), FPage(dynamic_cast<TCustomCompo *>(aContext.MakeInfo().Root())),
      FContext(aContext) {
  DrawRect = aObj->BoundsRect();
  Fid = FPage ? FPage->PriorityOf(aObj) : -1;
  FPriority = aObj->Param.Priority;
  FLayer = aObj->Param.Layer;
}

TRect TSprite::GetRect() const {
  return Target->BoundsRect();
}

bool TSprite::IsBehindAfter(TCommonObj *aObj, bool aAfter) const {
  if (aObj->Param.Layer != FLayer) return aObj->Param.Layer < FLayer;
  if (aObj->Param.Priority != FPriority) return aObj->Param.Priority < FPriority;
  // The front list is in paint order: an object listed after the sprite's
  // own entry is painted after it, without asking the page (which counts
  // through all its objects for every answer).
  return !aAfter && IsBehind(aObj);
}

bool TSprite::IsBehind(TCommonObj *aObj) const {
  if (aObj->Param.Layer != FLayer) return aObj->Param.Layer < FLayer;
  if (aObj->Param.Priority != FPriority) return aObj->Param.Priority < FPriority;
  TCustomCompo *page = RootPage();
  return !page || PageOrderOf(page, aObj) <= Fid;
}

TCustomCompo *TSprite::RootPage() const {
  return dynamic_cast<TCustomCompo *>(FContext.MakeInfo().Root());
}

int TSprite::PageOrderOf(TCustomCompo *aPage, TCommonObj *aObj) const {
  // The page counts through its objects for every answer.
  if (!Memo || !Memo->PageOrder) return aPage->PriorityOf(aObj);
  if (!Memo->PageNumbered) {
    aPage->KeepPaintOrder(*Memo->PageOrder);
    Memo->PageNumbered = true;
  }
  return Memo->PageOrder->Of(aObj);
}

bool TSprite::Unchanged() const {
  if (!FComposed || NeedBack() || dynamic_cast<TCustomCompo *>(Target)) return false;
  return FComposed->Visible == Target->Visible() && FComposed->Bounds == Target->BoundsRect() &&
         FComposed->Param == Target->Param && FComposed->Polygon == Target->Polygon();
}

void TSprite::Forget(TCommonObj *aObj) {
  FVList_A.erase(std::remove(FVList_A.begin(), FVList_A.end(), aObj), FVList_A.end());
}

void TSprite::NoteComposed() {
  FComposed =
      TComposedState{Target->Polygon(), Target->BoundsRect(), Target->Param, Target->Visible()};
}

void TSprite::DrawTo(TCanvas &aTemp, TCanvas &aBack) {
  // The frame counts as composed also when painting fails.
  struct Composed {
    TSprite *self;
    ~Composed() { self->NeedShow = true; }
  } composed{this};
  TSprite::Follow(false);
  const TRect bounds = GetRect();
  if (!IsBlended(Target)) {
    Target->Paint(aTemp);
    return;
  }
  // A see-through target is blended with what the frame holds under it
  // (other sprites included): the area before and after drawing it opaque.
  auto *temp = dynamic_cast<QImage *>(aTemp.Device());
  const QRect area = ToQRect(bounds).intersected(temp ? temp->rect() : QRect());
  if (area.isEmpty()) return;
  // Composed with the front, the target is painted again over its area
  // (DrawFront): a picture of its own that is opaque there hides the blend.
  if (FrontFollows && PaintsOpaque(Target, RectOf(area))) return;
  aTemp.End();
  TBitmap under(area.width(), area.height());
  under.SetPixelFormat(pf24bit);
  under.SetImage(temp->copy(area));
  std::vector<TRealPoint> points = Target->Polygon();
  // Only the blended area is put back: a stroke reaching past it would
  // stay opaque on the frame, outside the picture, and trail behind.
  aTemp.SetClipRect(RectOf(area));
  if (IRepresent *represent = Supports<IRepresent>(Target))
    represent->ZMDrawObj(aTemp, points, 1.0);
  else
    Target->DrawObj(aTemp, points);
  aTemp.ClearClip();
  aTemp.End();
  TBitmap over(area.width(), area.height());
  over.SetPixelFormat(pf24bit);
  over.SetImage(temp->copy(area));
  // A stamp's picture leaves its ground undrawn: the area is the back's
  // again under the blended result.
  if (dynamic_cast<TCustomStamp *>(Target)) CopyBack(aTemp, aBack, RectOf(area));
  BlendBitmaps(Rect(0, 0, under.Width() - 1, under.Height() - 1), under, over,
               Target->Param.Transparency);
  aTemp.Draw(area.left(), area.top(), under);
}

void TSprite::Follow(bool aMade) {
  if (!aMade) {
    if (Target->Maker()) Target->Maker()->SetCenter();
    Target->ReMake();
  }
  DrawRect = Grown(GetRect(), 1);
}

void TSprite::ReMakeSeeThrough(TCommonObj *aObj) {
  if (!IsTransparent(aObj)) return;
  if (Memo) {
    std::vector<TCommonObj *> &remade = Memo->Remade;
    if (std::find(remade.begin(), remade.end(), aObj) != remade.end()) return;
    remade.push_back(aObj);
  }
  aObj->ReMake();
}

void TSprite::PaintInFront(TCanvas *aCanvas, TCommonObj *aObj) {
  ReMakeSeeThrough(aObj);
  if (aCanvas) aObj->Paint(*aCanvas);
}

void TSprite::FrontOf(TCanvas *aCanvas, TCommonObj *aPart, const std::vector<TCommonObj *> &aList,
                      std::vector<TCommonObj *> &aRedrawn, bool aClip, bool aVisibleOnly) {
  const TRect area = Grown(aPart->BoundsRect(), 1);
  const bool clip = aCanvas && aClip;
  if (clip) aCanvas->SetClipRect(area);
  struct Unclip {
    TCanvas *canvas;
    ~Unclip() {
      if (canvas) canvas->ClearClip();
    }
  } unclip{clip ? aCanvas : nullptr};
  if (aCanvas) aPart->Paint(*aCanvas);
  auto at = std::find(aList.begin(), aList.end(), aPart);
  const bool listed = at != aList.end();
  for (auto it = listed ? at + 1 : aList.begin(); it != aList.end(); ++it) {
    TCommonObj *o = *it;
    if (o == Target || o == aPart || (aVisibleOnly && !o->Visible()) ||
        !RectsIntersect(o->BoundsRect(), area) || IsBehindAfter(o, listed))
      continue;
    if (SpriteAnswers(o, awUser)) {
      o->ReMakeFrontObj(Target, nullptr);
      // The user part re-made its objects for this sprite: nothing worked
      // out before is taken as it was.
      if (Memo) Memo->Forget();
    } else {
      ReMakeSeeThrough(o);
    }
    if (aCanvas) o->Paint(*aCanvas);
    aRedrawn.push_back(o);
    FVList_A.erase(std::remove(FVList_A.begin(), FVList_A.end(), o), FVList_A.end());
  }
}

void TSprite::Front(TCanvas *aCanvas, const std::vector<TCommonObj *> &aList) {
  std::vector<TCommonObj *> redrawn;
  struct Finish {
    TSprite *self;
    TCanvas *canvas;
    std::vector<TCommonObj *> &redrawn;
    ~Finish() {
      // What was redrawn over the sprite in the last frame and is no
      // longer is painted once more, so that no piece of it stays hidden.
      if (canvas) canvas->SetClipRect(self->GetRect());
      for (TCommonObj *o : self->FVList_A)
        if (o->Visible()) self->PaintInFront(canvas, o);
      if (canvas) canvas->ClearClip();
      self->FVList_A = std::move(redrawn);
    }
  } finish{this, aCanvas, redrawn};
  auto *compo = dynamic_cast<TCustomCompo *>(Target);
  if (!compo) {
    FrontOf(aCanvas, Target, aList, redrawn, true, true);
  } else if (!SpriteAnswers(Target, awUser)) {
    for (TCommonObj *m : Members(compo)) {
      // A hidden member shown for its front changes what lies under the
      // objects in front: those re-made before and while it shows are made
      // again.
      const bool hidden = !m->Visible();
      if (hidden && Memo) Memo->Remade.clear();
      {
        TVisibility shown;
        shown.Set(m, true);
        FrontOf(aCanvas, m, aList, redrawn, true, true);
      }
      if (hidden && Memo) Memo->Remade.clear();
    }
    if (!Target->ClassType().Pins()) FrontOf(aCanvas, Target, aList, redrawn, true, true);
  } else {
    FrontOf(aCanvas, Target, aList, redrawn, false, false);
  }
}

// ---- TTraceSprite ----

TTraceSprite::TTraceSprite(TCoreContext &aContext, TCommonObj *aObj)
    : TSprite(aContext, aObj), FTrace(aObj->GetLinkedObj()) {
  const TSysInfo *sys = SysInfoOf(aContext);
  const double zoom = sys ? double(sys->Zoom()) : 1.0;
  const int b = FTrace ? int(std::nearbyint(((FTrace->Param.Width / 2) + 1) * zoom)) : 1;
  FPenRect = {-b, -b, b, b};
  FTraceToBack = FTrace && FTrace->Param.Layer < aObj->Param.Layer;
  FTraceRect = {};
  FSaveTrace = TraceArea();
  FTraceRect = {};
  DrawRect = UnionRect(DrawRect, FSaveTrace);
}

TRect TTraceSprite::TraceArea() {
  if (!FTrace) return {};
  const TRealPoint c = FTrace->BCenter();
  const int x = int(std::nearbyint(c.rx)), y = int(std::nearbyint(c.ry));
  const TRect r{FPenRect.Left + x, FPenRect.Top + y, FPenRect.Right + x, FPenRect.Bottom + y};
  FLastRect = UnionRect(FLastRect, r);
  FTraceRect = UnionRect(FTraceRect, r);
  return r;
}

void TTraceSprite::DrawTo(TCanvas &aTemp, TCanvas &aBack) {
  // A trace behind the object was just rebuilt into the back: its newest
  // piece shows in this frame, not only in the next.
  if (FTraceToBack) CopyBack(aTemp, aBack, TraceArea());
  struct Traced {
    TTraceSprite *self;
    ~Traced() {
      self->TraceArea();
      self->DrawRect = UnionRect(self->DrawRect, self->FTraceRect);
    }
  } traced{this};
  TSprite::DrawTo(aTemp, aBack);
}

void TTraceSprite::Follow(bool aMade) {
  TSprite::Follow(aMade);
  TraceArea();
  DrawRect = UnionRect(DrawRect, FTraceRect);
}

void TTraceSprite::Front(TCanvas *aCanvas, const std::vector<TCommonObj *> &aList) {
  if (aCanvas) Target->Paint(*aCanvas);
  const TRect area = UnionRect(GetRect(), FTraceRect);
  auto at = std::find(aList.begin(), aList.end(), Target);
  const bool listed = at != aList.end();
  for (auto it = listed ? at + 1 : aList.begin(); it != aList.end(); ++it) {
    TCommonObj *o = *it;
    if (o == Target || !RectsIntersect(o->BoundsRect(), area) || IsBehindAfter(o, listed)) continue;
    PaintInFront(aCanvas, o);
  }
}

void TTraceSprite::UpdateTraceRect() {
  FTraceRect = FSaveTrace;
  FSaveTrace = FLastRect;
}

// ---- TSpriteList ----

TSpriteList::TSpriteList(TCoreContext &aContext, QWidget *aParent)
    : FContext(aContext), fBase(aParent) {}

TCommonObj *TSpriteList::Root() const {
  return FContext.MakeInfo().Root();
}

TSpriteList::~TSpriteList() {
  StopTimer();
}

bool TSpriteList::Active() const {
  return FAnimTimer != nullptr;
}

TSprite *TSpriteList::FindSprite(TCommonObj *aObj) const {
  for (const auto &s : FSprites)
    if (s->Target == aObj) return s.get();
  return nullptr;
}

bool TSpriteList::InFront(TCommonObj *aObj) const {
  return std::find(FObjList.begin(), FObjList.end(), aObj) != FObjList.end();
}

void TSpriteList::StopTimer() {
  TAmmTimer *timer = std::exchange(FAnimTimer, nullptr);
  if (!timer) return;
  // The layer goes down whatever the timer says.
  try {
    timer->Stop(true);
  } catch (...) {
  }
}

void TSpriteList::Stop() {
  StopTimer();
  // The layer goes with its sprites: what they left to be made goes too.
  FFrontsDue.clear();
  FComposeAll = true;
  if (FBackImage) FBackImage->SetHeight(0);
  if (FTempImage) FTempImage->SetHeight(0);
  FBackImage.reset();
  FTempImage.reset();
  if (fBase) fBase->update();
  FSprites.clear();
  FObjList.clear();
  FPageOrder = {};
  FDraging = nullptr;
  // The pictures kept for the objects in front of movers go with them.
  TPatchedBlends::ForgetAll(FContext);
}

void TSpriteList::Start(TCommonObj *aObj) {
  SettleFronts();
  if (!FAnimTimer) return;
  for (auto &s : FSprites)
    s->NeedShow = false;
  if (aObj) MoveSprite(aObj);
  if (FAnimTimer) FAnimTimer->Start();
}

TCommonObj *TSpriteList::FindTraced(TCommonObj *aObj) {
  if (!aObj) return nullptr;
  if (TCustomCompo *compo = DrawableCompo(aObj)) return FirstTracedMember(compo, 0);
  return LinksATrace(aObj) ? aObj : nullptr;
}

void TSpriteList::BuildFrontList(TCommonObj *aObj) {
  FObjList.clear();
  TAbObjectPool *pool = aObj->Owner();
  if (!pool) return;
  const auto add = [this](TCommonObj *o) {
    if (!InFront(o)) FObjList.push_back(o);
  };
  TCommonObj *root = Root();
  for (TCommonObj *o : *pool) {
    if (!o || o == root || !o->ICan(atShow)) continue;
    if (o == aObj) {
      add(o);
      continue;
    }
    if (!o->Param.ActType.Contains(atShow) && !FindSprite(o)) continue;
    if (SpriteAnswers(o, awUser) && o->Pool()) {
      // A user part shows its members one by one.
      for (TCommonObj *m : *o->Pool())
        if (m && m != o && m->ICan(atShow)) add(m);
      continue;
    }
    add(o);
  }
}

void TSpriteList::PaintPageBack(TCanvas &aCanvas, TCommonObj *aObj) {
  auto *page = dynamic_cast<TMetaPage *>(Root());
  TMetaPage *common = page ? page->Page0() : nullptr;
  const bool ownColour = !common || page->Param.Coating;
  TColor color = page ? (ownColour ? page->Param.FaceColor : common->Param.FaceColor) : clNone;
  // Without a colour the back is white, as a new picture is: what it held
  // before (a moving object among it) must not stay.
  if (color == clNone) color = clWhite;
  aCanvas.Brush().SetStyle(bsSolid);
  aCanvas.Brush().SetColor(color);
  aCanvas.FillRect(aCanvas.ClipRect());
  if (ownColour || !common->Pool()) return;
  for (TCommonObj *o : *common->Pool())
    if (o && o != common && o != aObj && o->Visible()) o->Paint(aCanvas);
}

std::vector<std::pair<TCommonObj *, bool>> TSpriteList::HideTargets() {
  std::vector<std::pair<TCommonObj *, bool>> saved;
  for (auto &s : FSprites) {
    TCommonObj *o = s->Target;
    if (SpriteAnswers(o, awTray) && o->GetLinkedObj()) o = o->GetLinkedObj();
    saved.emplace_back(o, o->Visible());
    o->SetVisible(false);
  }
  return saved;
}

void TSpriteList::ShowTargets(const std::vector<std::pair<TCommonObj *, bool>> &aSaved) {
  for (auto it = aSaved.rbegin(); it != aSaved.rend(); ++it)
    it->first->SetVisible(it->second);
}

void TSpriteList::RebuildBack(TCommonObj *aObj) {
  if (!FBackImage) return;
  FComposeAll = true;
  TCanvas &back = FBackImage->Canvas();
  PaintPageBack(back, aObj);
  auto *compo = dynamic_cast<TCustomCompo *>(aObj);
  TVisibility members;
  if (compo && SpriteAnswers(aObj, awTray))
    for (TCommonObj *m : Members(compo))
      members.Set(m, false);
  // A see-through object made again without the movers changes only
  // where they stood under it.
  TPatchedBlends patched;
  for (TCommonObj *o : FObjList) {
    if (!o->Visible() || o == aObj || FindSprite(o)) continue;
    if (compo && compo->IndexOf(o) >= 0) continue;
    if (IsTransparent(o)) {
      // What shows through it is made without aObj.
      TVisibility hidden;
      if (aObj) hidden.Set(aObj, false);
      o->ReMake();
    }
    o->Paint(back);
  }
}

void TSpriteList::RebuildBackWithoutTargets(TCommonObj *aObj) {
  const auto saved = HideTargets();
  struct Show {
    const std::vector<std::pair<TCommonObj *, bool>> &saved;
    ~Show() { ShowTargets(saved); }
  } show{saved};
  RebuildBack(aObj);
}

void TSpriteList::RestoreRect(const TRect &aRect) {
  if (!FBackImage || !FTempImage || aRect.IsEmpty()) return;
  FComposeAll = true;
  RestoreSpriteArea(aRect);
}

void TSpriteList::RestoreSpriteArea(const TRect &aRect) {
  if (!FBackImage || !FTempImage || aRect.IsEmpty()) return;
  CopyBack(FTempImage->Canvas(), FBackImage->Canvas(), aRect);
}

void TSpriteList::InsertSprite(std::unique_ptr<TSprite> aSprite) {
  auto at = std::find_if(FSprites.begin(), FSprites.end(),
                         [&](const auto &s) { return !aSprite->IsBehind(s->Target); });
  FSprites.insert(at, std::move(aSprite));
}

void TSpriteList::AddSprite(TCommonObj *aObj) {
  SettleFronts();
  if (!aObj) return;
  FComposeAll = true;
  if (Active()) {
    UpdateAnimateCanvas(aObj, false);
  } else {
    const QSize size = fBase ? fBase->size() : QSize();
    FBackImage = std::make_unique<TBitmap>(std::max(size.width(), 1), std::max(size.height(), 1));
    BuildFrontList(aObj);
    RebuildBack(aObj);
    FTempImage = std::make_unique<TBitmap>(*FBackImage);
    FAnimTimer = TAmmTimer::Create(kEndless, kFrameInterval, FClock);
    FAnimTimer->SetOnTimer([this](TAmmTimer *) { Tick(); });
  }
  TSprite *sprite = FindSprite(aObj);
  if (!sprite) {
    TCommonObj *traced = FindTraced(aObj);
    if (traced && !FindSprite(traced)) {
      auto made = std::make_unique<TTraceSprite>(FContext, traced);
      if (traced == aObj) sprite = made.get();
      InsertSprite(std::move(made));
    }
    if (!sprite) {
      auto made = std::make_unique<TSprite>(FContext, aObj);
      sprite = made.get();
      InsertSprite(std::move(made));
    }
  }
  if (!sprite->NeedShow) sprite->DrawTo(FTempImage->Canvas(), FBackImage->Canvas());
}

std::vector<TSprite *> TSpriteList::SpritesToCompose(bool aFront) const {
  const bool all = FComposeAll || !aFront;
  std::vector<bool> drawn(FSprites.size(), false);
  // Where the drawn sprites were and are now.
  std::vector<TRect> touched;
  const auto draw = [&](size_t i) {
    drawn[i] = true;
    const TSprite &s = *FSprites[i];
    touched.push_back(UnionRect(s.DrawRect, Grown(s.GetRect(), 1)));
  };
  for (size_t i = 0; i < FSprites.size(); ++i)
    if (all || FSprites[i]->Moved || !FSprites[i]->Unchanged()) draw(i);
  // A sprite standing where a drawn one restores or paints is drawn too,
  // and so on from it.
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < FSprites.size(); ++i) {
      if (drawn[i]) continue;
      const TRect area = FSprites[i]->DrawRect;
      if (std::any_of(touched.begin(), touched.end(),
                      [&](const TRect &t) { return RectsIntersect(t, area); })) {
        draw(i);
        grew = true;
      }
    }
  }
  std::vector<TSprite *> sprites;
  for (size_t i = 0; i < FSprites.size(); ++i)
    if (drawn[i]) sprites.push_back(FSprites[i].get());
  return sprites;
}

void TSpriteList::Compose(bool aFront) {
  if (!FTempImage || !FBackImage) return;
  // A sprite as it was, with nothing changed around it, keeps its pixels
  // on the compose picture: only the others are restored and drawn.
  const std::vector<TSprite *> drawn = SpritesToCompose(aFront);
  // A trace behind its object grows in the back: the back is made first,
  // so that the restored areas hold the trace as it now is.
  for (TSprite *s : drawn)
    if (s->NeedBack()) RebuildBack(s->Target);
  for (TSprite *s : drawn)
    RestoreSpriteArea(s->DrawRect);
  for (TSprite *s : drawn) {
    s->FrontFollows = aFront;
    s->DrawTo(FTempImage->Canvas(), FBackImage->Canvas());
    s->FrontFollows = false;
  }
  // The frame is composed for the sprites left standing as well.
  for (auto &s : FSprites)
    s->NeedShow = true;
  FLastComposed = int(drawn.size());
  if (!aFront) {
    FComposeAll = true;
    return;
  }
  FrontsOf(drawn, &FTempImage->Canvas());
  for (TSprite *s : drawn) {
    s->Moved = false;
    s->NoteComposed();
  }
  // A back rebuilt for a trace is drawn in this compose's areas: the next
  // compose may leave standing sprites alone again. A compose without the
  // front (Update) leaves that to the next one, which draws every sprite.
  FComposeAll = false;
}

void TSpriteList::FrontsOf(const std::vector<TSprite *> &aSprites, TCanvas *aCanvas) {
  TComposeMemo memo;
  memo.PageOrder = &FPageOrder;
  struct Shared {
    const std::vector<TSprite *> &sprites;
    ~Shared() {
      for (TSprite *s : sprites)
        s->Memo = nullptr;
    }
  } shared{aSprites};
  for (TSprite *s : aSprites)
    s->Memo = &memo;
  for (TSprite *s : aSprites)
    if (aCanvas)
      s->DrawFront(*aCanvas, FObjList);
    else
      s->ReMakeFront(FObjList);
}

void TSpriteList::MoveOnPage(TCommonObj *aObj, bool aMade) {
  if (!aObj) return;
  TCommonObj *traced = FindTraced(aObj);
  std::vector<TSprite *> moved;
  for (auto &s : FSprites)
    if (s->Target == aObj || (traced && s->Target == traced)) moved.push_back(s.get());
  for (TSprite *s : moved) {
    RestoreRect(s->DrawRect);
    // A traced member is another object: it is made here.
    s->Follow(aMade && s->Target == aObj);
    s->Moved = true;
    if (std::find(FFrontsDue.begin(), FFrontsDue.end(), s) == FFrontsDue.end())
      FFrontsDue.push_back(s);
  }
  if (!moved.empty()) PostSettle();
}

void TSpriteList::PostSettle() {
  if (FSettlePosted) return;
  QCoreApplication *app = QCoreApplication::instance();
  if (!app) {
    SettleFronts();
    return;
  }
  FSettlePosted = true;
  QMetaObject::invokeMethod(
      app,
      [this, alive = std::weak_ptr<const bool>(FAlive)] {
        if (!alive.lock()) return;
        FSettlePosted = false;
        // Run from the event loop, with no caller to hand a failure to.
        try {
          SettleFronts();
        } catch (const Exception &e) {
          SayToUser(FContext, e.Message());
        } catch (const std::exception &) {
          SayToUser(FContext, QStringLiteral("動く図形の前にある図形を描き直せませんでした。"));
        }
      },
      Qt::QueuedConnection);
}

void TSpriteList::SettleFronts() {
  if (FFrontsDue.empty()) return;
  std::vector<TSprite *> due;
  for (TSprite *s : std::exchange(FFrontsDue, {}))
    if (std::any_of(FSprites.begin(), FSprites.end(), [&](const auto &o) { return o.get() == s; }))
      due.push_back(s);
  // The objects in front see the movers' old and new places change under
  // them: each is drawn again there only.
  TPatchedBlends patched;
  FrontsOf(due, nullptr);
}

void TSpriteList::MoveSprite(TCommonObj *aObj) {
  SettleFronts();
  TSprite *moved = FindSprite(aObj);
  if (!moved) return;
  moved->Moved = true;
  for (auto &s : FSprites)
    if (s->NeedShow) return;
  Compose(true);
}

void TSpriteList::Update() {
  SettleFronts();
  Compose(false);
}

void TSpriteList::StartDrag(TCommonObj *aObj) {
  SettleFronts();
  if (!aObj) return;
  {
    TVisibility hidden;
    hidden.Set(aObj, false);
    AddSprite(aObj);
  }
  FDraging = aObj;
  // A see-through target is re-made more than once for each step of the
  // drag: it keeps its last blend while nothing under or of it changes.
  if (TCustomMaker *maker = aObj->Maker()) maker->SetKeepsBlend(true);
  Start(aObj);
}

void TSpriteList::EndDrag(TCommonObj *aObj) {
  SettleFronts();
  auto it = std::find_if(FSprites.begin(), FSprites.end(),
                         [&](const auto &s) { return s->Target == aObj; });
  if (it == FSprites.end()) return;
  const TRect drawn = (*it)->DrawRect;
  FSprites.erase(it);
  if (TCustomMaker *maker = aObj->Maker()) maker->SetKeepsBlend(false);
  if (FDraging == aObj) FDraging = nullptr;
  if (FBackImage) {
    TVisibility shown;
    shown.Set(aObj, true);
    if (auto *compo = dynamic_cast<TCustomCompo *>(aObj))
      UpdateBackCanvas(compo);
    else
      UpdateBackCanvas(aObj);
    // Where the sprite was last drawn the page shows again.
    RestoreRect(drawn);
  }
  // With its last sprite gone the layer stops: an idle layer would keep
  // refusing what is refused while objects move (saving page states).
  if (FSprites.empty()) Stop();
}

void TSpriteList::ExchangeSprite(TCommonObj *aSprite, TCommonObj *aErase) {
  SettleFronts();
  if (!aSprite || !aErase) return;
  const auto dropFront = [this](TCommonObj *o) {
    FObjList.erase(std::remove(FObjList.begin(), FObjList.end(), o), FObjList.end());
  };
  TSprite *sprite = FindSprite(aErase);
  if (!sprite) {
    AddSprite(aSprite);
    if (aErase != aSprite) dropFront(aErase);
    return;
  }
  // Its old area is drawn again with it in the next compose, and so is
  // every sprite standing there.
  RestoreSpriteArea(sprite->DrawRect);
  sprite->Target = aSprite;
  sprite->NeedShow = true;
  sprite->Moved = true;
  if (aSprite->Param.Priority == aErase->Param.Priority) {
    auto at = std::find(FObjList.begin(), FObjList.end(), aErase);
    if (at != FObjList.end()) {
      dropFront(aSprite);
      at = std::find(FObjList.begin(), FObjList.end(), aErase);
      *at = aSprite;
    }
  } else {
    dropFront(aErase);
    AddSprite(aSprite);
  }
}

void TSpriteList::RemoveSprite(TCommonObj *aObj) {
  SettleFronts();
  if (!aObj) return;
  if (TCommonObj *traced = FindTraced(aObj); traced && traced != aObj) RemoveSprite(traced);
  auto it = std::find_if(FSprites.begin(), FSprites.end(),
                         [&](const auto &s) { return s->Target == aObj; });
  if (it == FSprites.end()) return;
  if (FDraging == aObj) FDraging = nullptr;
  RestoreRect((*it)->DrawRect);
  FSprites.erase(it);
  if (FSprites.empty()) Stop();
}

void TSpriteList::Forget(TCommonObj *aObj) {
  SettleFronts();
  if (!aObj) return;
  TPatchedBlends::Forget(FContext, aObj);
  FObjList.erase(std::remove(FObjList.begin(), FObjList.end(), aObj), FObjList.end());
  // Another sprite may have redrawn it in front of itself in its last
  // frame, and would paint it again in its next.
  for (auto &s : FSprites)
    s->Forget(aObj);
  RemoveSprite(aObj);
}

bool TSpriteList::AddToBack(TCommonObj *aObj, bool aForce) {
  SettleFronts();
  if (!aObj || !FBackImage) return false;
  aObj->Paint(FBackImage->Canvas());
  if (!InFront(aObj)) {
    if (aForce) FObjList.push_back(aObj);
    return true;
  }
  TRect area = Grown(aObj->BoundsRect(), 1);
  if (TSprite *s = FindSprite(aObj)) area = UnionRect(area, s->DrawRect);
  RestoreRect(area);
  return false;
}

bool TSpriteList::AddToBack(TCommonObj *aObj) {
  if (!AddToBack(aObj, false)) return false;
  // Newly shown: it joins the front list in paint order, before the first
  // object in front of it that is not moving.
  TSprite order(FContext, aObj);
  auto at = std::find_if(FObjList.begin(), FObjList.end(),
                         [&](TCommonObj *o) { return !order.IsBehind(o) && !FindSprite(o); });
  FObjList.insert(at, aObj);
  UpdateAnimateCanvas(aObj, true);
  return true;
}

void TSpriteList::RePaintBack(TCommonObj *aObj) {
  SettleFronts();
  if (!aObj || !FBackImage) return;
  if (aObj->Visible()) AddToBack(aObj);
  RebuildBackWithoutTargets(nullptr);
  // The compose picture shows the object as it now is, or no more.
  if (InFront(aObj)) RestoreRect(Grown(aObj->BoundsRect(), 1));
}

void TSpriteList::UpdateBackCanvas(TCommonObj *aObj) {
  SettleFronts();
  if (!aObj || !FBackImage) return;
  RePaintBack(aObj);
  RestoreRect(Grown(aObj->BoundsRect(), 1));
}

void TSpriteList::UpdateBackCanvas(TCustomCompo *aObj) {
  SettleFronts();
  if (!aObj || !FBackImage) return;
  const std::vector<TCommonObj *> members = Members(aObj);
  if (SpriteAnswers(aObj, awCustom)) {
    for (TCommonObj *m : members) {
      if (auto *inner = dynamic_cast<TCustomCompo *>(m))
        UpdateBackCanvas(inner);
      else
        AddToBack(m, false);
    }
    return;
  }
  const bool user = SpriteAnswers(aObj, awUser);
  const bool tray = SpriteAnswers(aObj, awTray);
  if (!user && !tray && members.empty()) {
    UpdateBackCanvas(static_cast<TCommonObj *>(aObj));
    return;
  }
  if (tray && aObj->GetLinkedObj()) {
    UpdateBackCanvas(aObj->GetLinkedObj());
    return;
  }
  if (aObj->Visible()) AddToBack(aObj);
  if (user || tray) {
    // The composite's own objects stay out of the back: it shows them.
    const auto saved = HideTargets();
    TVisibility own;
    for (TCommonObj *o : FObjList)
      if (o != aObj && aObj->PriorityOf(o) >= 0) own.Set(o, false);
    RebuildBack(nullptr);
    ShowTargets(saved);
  } else {
    RebuildBackWithoutTargets(nullptr);
  }
  RestoreRect(Grown(aObj->BoundsRect(), 1));
}

void TSpriteList::UpdateAnimateCanvas(TCommonObj *aObj, bool) {
  SettleFronts();
  if (!aObj || !FBackImage) return;
  RebuildBackWithoutTargets(aObj);
  RestoreRect(Grown(aObj->BoundsRect(), 1));
}

void TSpriteList::PaintAnimateCanvas() {
  if (!FTempImage || !OnPaint) return;
  OnPaint(FTempImage->Canvas(), TRect{0, 0, FTempImage->Width(), FTempImage->Height()});
}

void TSpriteList::ShowCenter(TPoint aPos, TSafetyMetafile *aCenter) {
  if (!FTempImage || !aCenter) return;
  FComposeAll = true;
  FTempImage->Canvas().Draw(aPos.X, aPos.Y, *aCenter);
}

void TSpriteList::Tick() {
  if (FSprites.empty()) return;
  bool all = true;
  for (auto &s : FSprites) {
    const TRect r = UnionRect(s->EraseRect, s->DrawRect);
    s->EraseRect = s->DrawRect;
    const bool pending = s->NeedShow;
    s->NeedShow = false;
    // A frame reaches the screen only as a whole.
    all = all && pending;
    if (all && OnPaint && FTempImage) OnPaint(FTempImage->Canvas(), r);
  }
  for (auto &s : FSprites)
    s->UpdateTraceRect();
}

TSpriteList &SpriteList(TCoreContext &aContext) {
  std::unique_ptr<TSpriteList> &layer = ExecContextOf(aContext).SpriteList;
  if (!layer) layer = std::make_unique<TSpriteList>(aContext);
  return *layer;
}

} // namespace lumora
