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
#include <vector>

#include "core/drawable/ExecServices.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

namespace lumora {

class ITickClock;
class TAmmTimer;
class TCanvas;
class TCommonObj;
class TCustomCompo;
class TSafetyMetafile;

// One moving object.
class TSprite {
public:
  explicit TSprite(TCommonObj *aObj);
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
  // Paints the target and the objects of aList in front of it that it
  // overlaps, clipped to its area.
  virtual void DrawFront(TCanvas &aCanvas, const std::vector<TCommonObj *> &aList);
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

  // Whether aObj lies behind the sprite in paint order.
  bool IsBehind(TCommonObj *aObj) const;
  // The objects redrawn over the sprite in the last frame.
  const std::vector<TCommonObj *> &Redrawn() const { return FVList_A; }

protected:
  // IsBehind for an object listed after the sprite's own entry in the
  // front list (aAfter) or anywhere.
  bool IsBehindAfter(TCommonObj *aObj, bool aAfter) const;
  // Clipped to aPart's bounds grown by 1: aPart, then the objects of aList
  // after aPart that overlap it and lie in front of the sprite; each one
  // redrawn goes into aRedrawn.
  void FrontOf(TCanvas &aCanvas, TCommonObj *aPart, const std::vector<TCommonObj *> &aList,
               std::vector<TCommonObj *> &aRedrawn, bool aClip, bool aVisibleOnly);

private:
  std::vector<TCommonObj *> FVList_A;
};

// The sprite of an object whose linked object records its trace: the
// frame also covers the pen square around the trace point.
class TTraceSprite : public TSprite {
public:
  explicit TTraceSprite(TCommonObj *aObj);

  // True when the trace lies behind the object: its growing line is in the
  // back, which is then rebuilt for every frame.
  bool NeedBack() const override { return FTraceToBack; }
  void DrawTo(TCanvas &aTemp, TCanvas &aBack) override;
  void DrawFront(TCanvas &aCanvas, const std::vector<TCommonObj *> &aList) override;
  void UpdateTraceRect() override;

  TCommonObj *Trace() const { return FTrace; }
  // The area the frames must cover for the trace.
  TRect TraceRect() const { return FTraceRect; }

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
  // aParent: the page surface (null until SetBase).
  explicit TSpriteList(QWidget *aParent = nullptr);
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
  // aObj is about to be freed: its sprite goes and the front list forgets
  // it.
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
  void RebuildBack(TCommonObj *aObj);
  // The whole back again with every sprite target hidden.
  void RebuildBackWithoutTargets(TCommonObj *aObj);
  // Restores aRect of the compose picture from the back.
  void RestoreRect(const TRect &aRect);
  // Hides the sprite targets for a back repaint and shows them again.
  std::vector<std::pair<TCommonObj *, bool>> HideTargets();
  static void ShowTargets(const std::vector<std::pair<TCommonObj *, bool>> &aSaved);
  void InsertSprite(std::unique_ptr<TSprite> aSprite);
  void Compose(bool aFront);
  bool InFront(TCommonObj *aObj) const;
  void StopTimer();

  QPointer<QWidget> fBase;
  std::unique_ptr<TBitmap> FBackImage;
  std::unique_ptr<TBitmap> FTempImage;
  // Frees itself on Stop(true).
  TAmmTimer *FAnimTimer = nullptr;
  ITickClock *FClock = nullptr;
  std::vector<std::unique_ptr<TSprite>> FSprites;
  std::vector<TCommonObj *> FObjList;
  TCommonObj *FDraging = nullptr;
};

// The program's one sprite layer.
TSpriteList &SpriteList();

} // namespace lumora
