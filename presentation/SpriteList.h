#pragma once
// The sprite layer: objects that move in presentation (dragged, animated)
// are drawn over two off-screen pictures of the page surface, a back
// picture holding the page without the moving objects and a compose
// picture on which each frame is built, so that a frame only touches the
// moving objects' old and new rectangles. A 16 ms tick (a TAmmTimer whose
// handler runs in the main thread) shows the composed rectangles through
// OnPaint, a frame only as a whole. The layer is active from the first
// sprite added until Stop.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/drawable/ExecServices.h"
#include "core/geometry/Geometry.h"
#include "core/params/ObjParam.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

namespace lumora {

class ITickClock;
class TAmmTimer;
class TCanvas;
class TCommonObj;
class TCoreContext;
class TCustomCompo;
class TSafetyMetafile;

// What the sprites of one compose share. Between the sprites' fronts no
// object is added, removed or reordered and nothing under another changes,
// so an object's place in the page order and a see-through object's
// picture are worked out once for all of them.
struct TComposeMemo {
  // The page's paint order, kept by the layer from one compose to the next
  // and numbered again, when first asked, only after the page changed.
  TPaintOrder *PageOrder = nullptr;
  bool PageNumbered = false;
  std::vector<TCommonObj *> Remade;

  // Nothing worked out so far is taken as it was.
  void Forget() {
    PageNumbered = false;
    Remade.clear();
  }
};

// One moving object.
class TSprite {
public:
  // aObj moves on the page shown in aContext.
  TSprite(TCoreContext &aContext, TCommonObj *aObj);
  virtual ~TSprite() = default;
  TSprite(const TSprite &) = delete;
  TSprite &operator=(const TSprite &) = delete;

  // Whether the back is rebuilt without the target before each frame.
  virtual bool NeedBack() const { return false; }
  // The target's bounds.
  virtual TRect GetRect() const;
  // Re-makes the target and paints it onto aTemp (blended with what lies
  // under it when it is coated and see-through); DrawRect follows.
  virtual void DrawTo(TCanvas &aTemp, TCanvas &aBack);
  // DrawTo without painting, for a target that the page shows itself: the
  // target is re-made (unless aMade: it was made just now where it stands)
  // and DrawRect follows.
  virtual void Follow(bool aMade);
  // Paints the target and the objects of aList in front of it that it
  // overlaps, clipped to its area.
  void DrawFront(TCanvas &aCanvas, const std::vector<TCommonObj *> &aList) {
    Front(&aCanvas, aList);
  }
  // DrawFront without painting, for a target that the page shows itself:
  // the see-through objects in front that it overlaps, or overlapped in
  // the last frame, are made again to show it where it now stands.
  void ReMakeFront(const std::vector<TCommonObj *> &aList) { Front(nullptr, aList); }
  // After each tick: a trace sprite moves its trace areas on.
  virtual void UpdateTraceRect() {}

  TCommonObj *Target = nullptr;
  TCustomCompo *FPage = nullptr;
  bool NeedShow = false;
  // Set while DrawTo runs for a frame whose DrawFront follows.
  bool FrontFollows = false;
  TRect EraseRect;
  TRect DrawRect;
  int Fid = -1;
  int FPriority = 0;
  int FLayer = 0;

  // Shared by the sprites of the current compose; null outside one.
  TComposeMemo *Memo = nullptr;
  // Told moved (MoveSprite) since it was last composed.
  bool Moved = true;

  // Whether the target stands as it was last composed: a plain object
  // (no composite, no trace) with the same points, bounds and parameters.
  virtual bool Unchanged() const;
  // The target as composed now, for Unchanged.
  void NoteComposed();

  // Whether aObj lies behind the sprite in paint order.
  bool IsBehind(TCommonObj *aObj) const;
  // The objects redrawn over the sprite in the last frame.
  const std::vector<TCommonObj *> &Redrawn() const { return FVList_A; }
  // aObj is about to be freed: it is no longer among them.
  void Forget(TCommonObj *aObj);

protected:
  // IsBehind for an object listed after the sprite's own entry in the
  // front list (aAfter) or anywhere.
  bool IsBehindAfter(TCommonObj *aObj, bool aAfter) const;
  // DrawFront, painting onto aCanvas only when given (ReMakeFront).
  virtual void Front(TCanvas *aCanvas, const std::vector<TCommonObj *> &aList);
  // Clipped to aPart's bounds grown by 1: aPart, then the objects of aList
  // after aPart that overlap it and lie in front of the sprite; each one
  // redrawn goes into aRedrawn. Without aCanvas nothing is painted.
  void FrontOf(TCanvas *aCanvas, TCommonObj *aPart, const std::vector<TCommonObj *> &aList,
               std::vector<TCommonObj *> &aRedrawn, bool aClip, bool aVisibleOnly);
  // A see-through object shows what lies behind it: it is made again
  // before it is painted, once in a compose.
  void ReMakeSeeThrough(TCommonObj *aObj);
  // Paints aObj when aCanvas is given, a see-through one made again first.
  void PaintInFront(TCanvas *aCanvas, TCommonObj *aObj);
  // aObj's place in aPage's paint order.
  int PageOrderOf(TCustomCompo *aPage, TCommonObj *aObj) const;
  // The page shown in the sprite's context.
  TCustomCompo *RootPage() const;

private:
  TCoreContext &FContext;
  std::vector<TCommonObj *> FVList_A;
  struct TComposedState {
    std::vector<TRealPoint> Polygon;
    TRect Bounds;
    TObjParam Param;
    bool Visible = false;
  };
  std::optional<TComposedState> FComposed;
};

// The sprite of an object whose linked object records its trace: the
// frame also covers the pen square around the trace point.
class TTraceSprite : public TSprite {
public:
  TTraceSprite(TCoreContext &aContext, TCommonObj *aObj);

  // True when the trace lies behind the object: its growing line is in the
  // back, which is then rebuilt for every frame.
  bool NeedBack() const override { return FTraceToBack; }
  void DrawTo(TCanvas &aTemp, TCanvas &aBack) override;
  void Follow(bool aMade) override;
  void UpdateTraceRect() override;
  // Its trace grows with every frame.
  bool Unchanged() const override { return false; }

  TCommonObj *Trace() const { return FTrace; }
  // The area the frames must cover for the trace.
  TRect TraceRect() const { return FTraceRect; }

protected:
  void Front(TCanvas *aCanvas, const std::vector<TCommonObj *> &aList) override;

private:
  // The pen square at the trace point; it joins the touched areas.
  TRect TraceArea();

  TCommonObj *FTrace = nullptr;
  TRect FPenRect;
  TRect FTraceRect;
  TRect FSaveTrace;
  TRect FLastRect;
  bool FTraceToBack = false;
};

class TSpriteList : public ISpriteLayer {
public:
  // The layer over the page shown in aContext; aParent: the page surface
  // (null until SetBase).
  explicit TSpriteList(TCoreContext &aContext, QWidget *aParent = nullptr);
  ~TSpriteList() override;
  TSpriteList(const TSpriteList &) = delete;
  TSpriteList &operator=(const TSpriteList &) = delete;

  void SetBase(QWidget *aParent) { fBase = aParent; }
  QWidget *Base() const { return fBase; }
  // The clock of compose timers made from now on (null: the system clock);
  // it must outlive them.
  void SetClock(ITickClock *aClock) { FClock = aClock; }

  // ---- ISpriteLayer ----
  // True while the compose timer exists.
  bool Active() const override;
  // The back is painted again after aObj changed (shown, hidden,
  // recoloured); its area on the compose picture follows.
  void RePaintBack(TCommonObj *aObj) override;
  // The see-through objects in front of the objects moved on the page
  // since the last time (MoveOnPage) are made again now, each once
  // however many of them it is in front of.
  void SettleFronts() override;

  // Stops the timer, drops both pictures and every sprite and the front
  // list; the page surface repaints.
  void Stop();
  // Starts the tick (only once set up): pending frames are dropped and a
  // frame is composed for aObj when given.
  void Start(TCommonObj *aObj);
  // Sets the layer up (first sprite: both pictures, the front list, the
  // timer) and makes aObj a sprite, drawn at once unless a frame is
  // pending.
  void AddSprite(TCommonObj *aObj);
  // Composes a frame when aObj is a sprite's target and no frame is
  // pending.
  void MoveSprite(TCommonObj *aObj);
  // aObj moved, and the page surface shows it where it now stands (the
  // surface repairs the areas it left and took from its own kept picture
  // of the page, and every paint of it covers what the layer showed): its
  // sprites are not drawn. Their areas on the compose picture hold the
  // back again, and the next compose draws every sprite. What a compose
  // does beyond its pictures is done: the target is re-made at once, and
  // the see-through objects in front are made again to show it where it
  // now stands when the layer is next used or the page painted, or from
  // the event loop (SettleFronts): movers moved together (every animation
  // at its tick) share the re-make of what stands in front of several.
  // With aMade the caller has just made aObj where it now stands (centred
  // by its maker and re-made): its own sprite takes it as it is.
  void MoveOnPage(TCommonObj *aObj, bool aMade = false);
  // Composes a frame without the pending test and without redrawing the
  // objects in front.
  void Update();
  // aObj becomes a moving sprite and the layer starts on it.
  void StartDrag(TCommonObj *aObj);
  // aObj's sprite goes; aObj is painted into the back again. The layer
  // stops with the last sprite.
  void EndDrag(TCommonObj *aObj);
  // The sprite of aErase shows aSprite from now on (an animation changing
  // its picture); without one aSprite becomes a sprite.
  void ExchangeSprite(TCommonObj *aSprite, TCommonObj *aErase);
  // aObj's sprite (and its traced member's) goes; the layer stops with the
  // last one.
  void RemoveSprite(TCommonObj *aObj);
  // aObj is about to be freed: its sprite goes, and the front list and the
  // sprites that redrew it in front of them forget it.
  void Forget(TCommonObj *aObj);
  // As RePaintBack, and aObj's area on the compose picture always follows.
  void UpdateBackCanvas(TCommonObj *aObj);
  // The same for a composite, member by member for a custom one.
  void UpdateBackCanvas(TCustomCompo *aObj);
  // The back without aObj; its area on the compose picture follows.
  void UpdateAnimateCanvas(TCommonObj *aObj, bool aOwn);
  // Paints aObj onto the back; when it is not in the front list it joins
  // it with aForce and the answer is true.
  bool AddToBack(TCommonObj *aObj, bool aForce);
  // The same; an object not yet in the front list joins it in paint order.
  bool AddToBack(TCommonObj *aObj);
  // Shows the whole compose picture through OnPaint.
  void PaintAnimateCanvas();
  // Draws the centre picture at aPos on the compose picture.
  void ShowCenter(TPoint aPos, TSafetyMetafile *aCenter);
  // One tick: shows the composed rectangles.
  void Tick();

  int Count() const { return int(FSprites.size()); }
  TSprite *Sprite(int aIndex) const { return FSprites[size_t(aIndex)].get(); }
  // The sprite of aObj; null when none.
  TSprite *FindSprite(TCommonObj *aObj) const;
  TCommonObj *Draging() const { return FDraging; }
  const std::vector<TCommonObj *> &FrontList() const { return FObjList; }
  TBitmap *BackImage() const { return FBackImage.get(); }
  TBitmap *TempImage() const { return FTempImage.get(); }
  // How many sprites the last compose drew (the others stood as they were
  // and nothing around them changed).
  int LastComposed() const { return FLastComposed; }
  // The compose timer; null while inactive.
  TAmmTimer *AnimTimer() const { return FAnimTimer; }

  // The member whose linked object records a trace: for a drawable
  // composite the first such member, depth first; for another object the
  // object itself. Null when none.
  static TCommonObj *FindTraced(TCommonObj *aObj);

  // Copies aRect of aCanvas to the screen.
  std::function<void(TCanvas &aCanvas, const TRect &aRect)> OnPaint;

private:
  void BuildFrontList(TCommonObj *aObj);
  void PaintPageBack(TCanvas &aCanvas, TCommonObj *aObj);
  TCommonObj *Root() const;
  void RebuildBack(TCommonObj *aObj);
  // The whole back again with every sprite target hidden.
  void RebuildBackWithoutTargets(TCommonObj *aObj);
  // Restores aRect of the compose picture from the back; the next compose
  // draws every sprite.
  void RestoreRect(const TRect &aRect);
  // The same for a sprite's area that the next compose draws again
  // (SpritesToCompose takes in what stands there).
  void RestoreSpriteArea(const TRect &aRect);
  // Hides the sprite targets for a back repaint and shows them again.
  std::vector<std::pair<TCommonObj *, bool>> HideTargets();
  static void ShowTargets(const std::vector<std::pair<TCommonObj *, bool>> &aSaved);
  void InsertSprite(std::unique_ptr<TSprite> aSprite);
  void Compose(bool aFront);
  // The fronts of aSprites (DrawFront onto aCanvas, ReMakeFront without
  // it), sharing what one works out for the others.
  void FrontsOf(const std::vector<TSprite *> &aSprites, TCanvas *aCanvas);
  // The sprites a compose draws: those changed or told moved (all of them
  // after anything else touched the pictures), and those whose area meets
  // where one of these was or is now.
  std::vector<TSprite *> SpritesToCompose(bool aFront) const;
  bool InFront(TCommonObj *aObj) const;
  void StopTimer();
  // Has the event loop settle the fronts due, once until it has.
  void PostSettle();

  TCoreContext &FContext;
  QPointer<QWidget> fBase;
  std::unique_ptr<TBitmap> FBackImage;
  std::unique_ptr<TBitmap> FTempImage;
  // Frees itself on Stop(true).
  TAmmTimer *FAnimTimer = nullptr;
  ITickClock *FClock = nullptr;
  std::vector<std::unique_ptr<TSprite>> FSprites;
  std::vector<TCommonObj *> FObjList;
  // The page's paint order, as the last compose needed it.
  TPaintOrder FPageOrder;
  TCommonObj *FDraging = nullptr;
  // Set when the pictures were touched other than by a compose: the next
  // compose draws every sprite.
  bool FComposeAll = true;
  int FLastComposed = 0;
  // The sprites moved on the page whose fronts are yet to be made again;
  // one no longer among FSprites is passed over.
  std::vector<TSprite *> FFrontsDue;
  bool FSettlePosted = false;
  // Held while the layer exists: a settle the event loop runs later finds
  // out through it whether the layer is still there.
  std::shared_ptr<const bool> FAlive = std::make_shared<const bool>(true);
};

// The sprite layer of aContext, made on first use.
TSpriteList &SpriteList(TCoreContext &aContext);

} // namespace lumora
