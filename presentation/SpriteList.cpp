#include "presentation/SpriteList.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "core/book/MetaBook.h"
#include "core/model/CommonObj.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

bool Intersects(const TRect &a, const TRect &b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool IsEmptyRect(const TRect &r) {
  return r.Right <= r.Left || r.Bottom <= r.Top;
}

TRect Union(const TRect &a, const TRect &b) {
  if (IsEmptyRect(a)) return b;
  if (IsEmptyRect(b)) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

TRect Grown(const TRect &r, int d) {
  return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d};
}

TCustomCompo *RootPage() {
  return dynamic_cast<TCustomCompo *>(TMakeInfo2::Get().Root());
}

// A see-through object shows what lies behind it: it is made again before
// it is painted.
void PaintObject(TCanvas &aCanvas, TCommonObj *aObj) {
  if (aObj->Param.Transparency != 0) aObj->ReMake();
  aObj->Paint(aCanvas);
}

} // namespace

// ---- TSprite ----

TSprite::TSprite(TCommonObj *aObj) : Target(aObj), FPage(RootPage()) {
  DrawRect = aObj->BoundsRect();
  Fid = FPage ? FPage->PriorityOf(aObj) : -1;
  FPriority = aObj->Param.Priority;
  FLayer = aObj->Param.Layer;
}

TRect TSprite::GetRect() const {
  return Target->BoundsRect();
}

bool TSprite::IsBehind(TCommonObj *aObj) const {
  if (aObj->Param.Layer != FLayer) return aObj->Param.Layer < FLayer;
  if (aObj->Param.Priority != FPriority) return aObj->Param.Priority < FPriority;
  TCustomCompo *page = RootPage();
  return !page || page->PriorityOf(aObj) <= Fid;
}

void TSprite::DrawTo(TCanvas &aTemp, TCanvas &) {
  // The frame counts as composed also when painting fails.
  struct Composed {
    TSprite *self;
    ~Composed() { self->NeedShow = true; }
  } composed{this};
  if (Target->Maker()) Target->Maker()->SetCenter();
  Target->ReMake();
  DrawRect = Grown(GetRect(), 1);
  Target->Paint(aTemp);
}

void TSprite::DrawFront(TCanvas &aCanvas, const std::vector<TCommonObj *> &aList) {
  std::vector<TCommonObj *> redrawn;
  const TRect area = Grown(GetRect(), 1);
  struct Finish {
    TSprite *self;
    TCanvas &canvas;
    std::vector<TCommonObj *> &redrawn;
    TRect area;
    ~Finish() {
      // What was redrawn over the sprite in the last frame and is no
      // longer is painted once more, so that no piece of it stays hidden.
      canvas.SetClipRect(area);
      for (TCommonObj *o : self->FVList_A)
        if (std::find(redrawn.begin(), redrawn.end(), o) == redrawn.end() && o->Visible())
          PaintObject(canvas, o);
      canvas.ClearClip();
      self->FVList_A = redrawn;
    }
  } finish{this, aCanvas, redrawn, area};
  aCanvas.SetClipRect(area);
  Target->Paint(aCanvas);
  auto at = std::find(aList.begin(), aList.end(), Target);
  auto from = at == aList.end() ? aList.begin() : at + 1;
  for (auto it = from; it != aList.end(); ++it) {
    TCommonObj *o = *it;
    if (o == Target || !o->Visible() || IsBehind(o) || !Intersects(o->BoundsRect(), area)) continue;
    PaintObject(aCanvas, o);
    redrawn.push_back(o);
  }
  aCanvas.ClearClip();
}

// ---- TSpriteList ----

TSpriteList::TSpriteList(QWidget *aParent) : fBase(aParent) {}

TSpriteList::~TSpriteList() {
  FAnimTimer.reset();
}

bool TSpriteList::Active() const {
  return FAnimTimer != nullptr;
}

TSprite *TSpriteList::FindSprite(TCommonObj *aObj) const {
  for (const auto &s : FSprites)
    if (s->Target == aObj) return s.get();
  return nullptr;
}

void TSpriteList::Stop() {
  if (FAnimTimer) {
    try {
      FAnimTimer->stop();
    } catch (...) {
    }
    FAnimTimer.reset();
  }
  FBackImage.reset();
  FTempImage.reset();
  if (fBase) fBase->update();
  FSprites.clear();
  FObjList.clear();
  FDraging = nullptr;
}

void TSpriteList::Start(TCommonObj *aObj) {
  if (!FAnimTimer) return;
  for (auto &s : FSprites)
    s->NeedShow = false;
  if (aObj) MoveSprite(aObj);
  FAnimTimer->start();
}

void TSpriteList::BuildFrontList(TCommonObj *aObj) {
  FObjList.clear();
  TAbObjectPool *pool = aObj->Owner();
  if (!pool) return;
  const auto add = [this](TCommonObj *o) {
    if (std::find(FObjList.begin(), FObjList.end(), o) == FObjList.end()) FObjList.push_back(o);
  };
  TCommonObj *root = TMakeInfo2::Get().Root();
  for (TCommonObj *o : *pool) {
    if (!o || o == root || !o->ICan(atShow)) continue;
    if (o == aObj) {
      add(o);
      continue;
    }
    if (!o->Param.ActType.Contains(atShow) && !FindSprite(o)) continue;
    if (o->Param.ActType.Contains(awUser) && o->Pool()) {
      // A user part shows its members one by one.
      for (TCommonObj *m : *o->Pool())
        if (m && m != o && m->ICan(atShow)) add(m);
      continue;
    }
    add(o);
  }
}

void TSpriteList::PaintPageBack(TCanvas &aCanvas, TCommonObj *) {
  if (auto *page = dynamic_cast<TMetaPage *>(TMakeInfo2::Get().Root())) page->PaintBack(aCanvas);
}

std::vector<std::pair<TCommonObj *, bool>> TSpriteList::HideTargets() {
  std::vector<std::pair<TCommonObj *, bool>> saved;
  for (auto &s : FSprites) {
    TCommonObj *o = s->Target;
    if (o->Param.ActType.Contains(awTray) && o->GetLinkedObj()) o = o->GetLinkedObj();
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
  TCanvas &back = FBackImage->Canvas();
  PaintPageBack(back, aObj);
  auto *compo = dynamic_cast<TCustomCompo *>(aObj);
  const bool hideMembers = compo && aObj->Param.ActType.Contains(awTray);
  std::vector<std::pair<TCommonObj *, bool>> members;
  if (hideMembers && compo->Pool())
    for (TCommonObj *m : *compo->Pool())
      if (m && m != aObj) {
        members.emplace_back(m, m->Visible());
        m->SetVisible(false);
      }
  const bool aVisible = aObj && aObj->Visible();
  for (TCommonObj *o : FObjList) {
    if (!o->Visible() || o == aObj || FindSprite(o)) continue;
    if (compo && compo->IndexOf(o) >= 0) continue;
    if (o->Param.Transparency != 0) {
      if (aObj) aObj->SetVisible(false);
      o->ReMake();
      if (aObj) aObj->SetVisible(aVisible);
    }
    o->Paint(back);
  }
  for (auto &[m, v] : members)
    m->SetVisible(v);
}

void TSpriteList::RestoreRect(const TRect &aRect) {
  if (!FBackImage || !FTempImage || IsEmptyRect(aRect)) return;
  const QRect area =
      QRect(aRect.Left, aRect.Top, aRect.Right - aRect.Left, aRect.Bottom - aRect.Top)
          .intersected(FBackImage->Image().rect());
  if (area.isEmpty()) return;
  const QImage piece = FBackImage->Image().copy(area);
  FTempImage->Canvas().DrawImage({area.left(), area.top(), area.right() + 1, area.bottom() + 1},
                                 piece);
}

void TSpriteList::AddSprite(TCommonObj *aObj) {
  if (!aObj) return;
  if (Active()) {
    // The back is rebuilt without the new sprite.
    const auto saved = HideTargets();
    RebuildBack(aObj);
    ShowTargets(saved);
    RestoreRect(Grown(aObj->BoundsRect(), 1));
  } else {
    const QSize size = fBase ? fBase->size() : QSize();
    FBackImage = std::make_unique<TBitmap>(std::max(size.width(), 1), std::max(size.height(), 1));
    BuildFrontList(aObj);
    RebuildBack(aObj);
    FTempImage = std::make_unique<TBitmap>(*FBackImage);
    FAnimTimer = std::make_unique<QTimer>();
    FAnimTimer->setInterval(16);
    FAnimTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FAnimTimer.get(), &QTimer::timeout, [this] { Tick(); });
  }
  TSprite *sprite = FindSprite(aObj);
  if (!sprite) {
    auto made = std::make_unique<TSprite>(aObj);
    auto at = std::find_if(FSprites.begin(), FSprites.end(),
                           [&](const auto &s) { return !made->IsBehind(s->Target); });
    sprite = FSprites.insert(at, std::move(made))->get();
  }
  if (!sprite->NeedShow) sprite->DrawTo(FTempImage->Canvas(), FBackImage->Canvas());
}

void TSpriteList::Compose(bool aFront) {
  if (!FTempImage || !FBackImage) return;
  for (auto &s : FSprites)
    RestoreRect(s->DrawRect);
  for (auto &s : FSprites)
    s->DrawTo(FTempImage->Canvas(), FBackImage->Canvas());
  if (aFront)
    for (auto &s : FSprites)
      s->DrawFront(FTempImage->Canvas(), FObjList);
}

void TSpriteList::MoveSprite(TCommonObj *aObj) {
  if (!FindSprite(aObj)) return;
  for (auto &s : FSprites)
    if (s->NeedShow) return;
  Compose(true);
}

void TSpriteList::Update() {
  Compose(false);
}

void TSpriteList::StartDrag(TCommonObj *aObj) {
  if (!aObj) return;
  const bool visible = aObj->Visible();
  aObj->SetVisible(false);
  try {
    AddSprite(aObj);
  } catch (...) {
    aObj->SetVisible(visible);
    throw;
  }
  aObj->SetVisible(visible);
  FDraging = aObj;
  Start(aObj);
}

void TSpriteList::EndDrag(TCommonObj *aObj) {
  auto it = std::find_if(FSprites.begin(), FSprites.end(),
                         [&](const auto &s) { return s->Target == aObj; });
  if (it == FSprites.end()) return;
  FSprites.erase(it);
  if (FDraging == aObj) FDraging = nullptr;
  if (FBackImage) {
    const bool visible = aObj->Visible();
    aObj->SetVisible(true);
    AddToBack(aObj, false);
    aObj->SetVisible(visible);
  }
  // With its last sprite gone the layer stops: an idle layer would keep
  // refusing what is refused while objects move (saving page states).
  if (FSprites.empty()) Stop();
}

void TSpriteList::RemoveSprite(TCommonObj *aObj) {
  auto it = std::find_if(FSprites.begin(), FSprites.end(),
                         [&](const auto &s) { return s->Target == aObj; });
  if (it == FSprites.end()) return;
  if (FDraging == aObj) FDraging = nullptr;
  RestoreRect((*it)->DrawRect);
  FSprites.erase(it);
  if (FSprites.empty()) Stop();
}

bool TSpriteList::AddToBack(TCommonObj *aObj, bool aForce) {
  if (!aObj || !FBackImage) return false;
  aObj->Paint(FBackImage->Canvas());
  if (std::find(FObjList.begin(), FObjList.end(), aObj) == FObjList.end()) {
    if (aForce) FObjList.push_back(aObj);
    return true;
  }
  TRect area = Grown(aObj->BoundsRect(), 1);
  if (TSprite *s = FindSprite(aObj)) area = Union(area, s->DrawRect);
  RestoreRect(area);
  return false;
}

void TSpriteList::RePaintBack(TCommonObj *aObj) {
  if (!aObj || !FBackImage) return;
  const bool listed = std::find(FObjList.begin(), FObjList.end(), aObj) != FObjList.end();
  if (aObj->Visible() && !listed) {
    // Newly shown: it joins the front list in paint order.
    TCustomCompo *page = RootPage();
    const int at = page ? page->PriorityOf(aObj) : -1;
    auto pos = std::find_if(FObjList.begin(), FObjList.end(), [&](TCommonObj *o) {
      return !FindSprite(o) && page && page->PriorityOf(o) > at;
    });
    FObjList.insert(pos, aObj);
  }
  const auto saved = HideTargets();
  RebuildBack(nullptr);
  ShowTargets(saved);
  RestoreRect(Grown(aObj->BoundsRect(), 1));
}

void TSpriteList::PaintAnimateCanvas() {
  if (!FTempImage || !OnPaint) return;
  OnPaint(FTempImage->Canvas(), TRect{0, 0, FTempImage->Width(), FTempImage->Height()});
}

void TSpriteList::Tick() {
  if (FSprites.empty()) return;
  bool all = true;
  for (auto &s : FSprites) {
    const TRect r = Union(s->EraseRect, s->DrawRect);
    s->EraseRect = s->DrawRect;
    const bool pending = s->NeedShow;
    s->NeedShow = false;
    // A frame reaches the screen only as a whole.
    all = all && pending;
    if (all && OnPaint && FTempImage) OnPaint(FTempImage->Canvas(), r);
  }
}

TSpriteList &SpriteList() {
  static TSpriteList layer;
  return layer;
}

} // namespace lumora
