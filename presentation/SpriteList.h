#pragma once
// The sprite layer: objects that move in presentation (dragged, animated)
// are drawn over two off-screen pictures of the page surface, a back
// picture holding the page without the moving objects and a compose
// picture on which each frame is built, so that a frame only touches the
// moving objects' old and new rectangles. A 16 ms main-thread tick shows
// the composed rectangles through OnPaint. The layer is active from the
// first sprite added until Stop.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/drawable/ExecServices.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Types.h"

namespace lumora {

class TCanvas;
class TCommonObj;
class TCustomCompo;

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
  // Re-makes the target and paints it onto aTemp; DrawRect follows.
  virtual void DrawTo(TCanvas &aTemp, TCanvas &aBack);
  // Paints the target and the objects of aList in front of it that it
  // overlaps, clipped to its area.
  virtual void DrawFront(TCanvas &aCanvas, const std::vector<TCommonObj *> &aList);

  TCommonObj *Target = nullptr;
  TCustomCompo *FPage = nullptr;
  bool NeedShow = false;
  TRect EraseRect;
  TRect DrawRect;
  int Fid = -1;
  int FPriority = 0;
  int FLayer = 0;

  // Whether aObj lies behind the sprite in paint order.
  bool IsBehind(TCommonObj *aObj) const;

private:
  std::vector<TCommonObj *> FVList_A;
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
  // Composes a frame when aObj is a sprite's target and no frame is
  // pending.
  void MoveSprite(TCommonObj *aObj);
  // Composes a frame without the pending test and without redrawing the
  // objects in front.
  void Update();
  // aObj becomes a moving sprite and the layer starts on it.
  void StartDrag(TCommonObj *aObj);
  // aObj's sprite goes; aObj is painted into the back again.
  void EndDrag(TCommonObj *aObj);
  // aObj's sprite goes; the layer stops with the last one.
  void RemoveSprite(TCommonObj *aObj);
  // Paints aObj onto the back; when it is not in the front list it joins
  // it with aForce and the answer is true.
  bool AddToBack(TCommonObj *aObj, bool aForce);
  // Shows the whole compose picture through OnPaint.
  void PaintAnimateCanvas();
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

  // Copies aRect of aCanvas to the screen.
  std::function<void(TCanvas &aCanvas, const TRect &aRect)> OnPaint;

private:
  // Sets the layer up (first sprite) and adds aObj's sprite.
  void AddSprite(TCommonObj *aObj);
  void BuildFrontList(TCommonObj *aObj);
  void PaintPageBack(TCanvas &aCanvas, TCommonObj *aObj);
  void RebuildBack(TCommonObj *aObj);
  // Restores aRect of the compose picture from the back.
  void RestoreRect(const TRect &aRect);
  // Hides the sprite targets for a back repaint and shows them again.
  std::vector<std::pair<TCommonObj *, bool>> HideTargets();
  static void ShowTargets(const std::vector<std::pair<TCommonObj *, bool>> &aSaved);
  void Compose(bool aFront);

  QPointer<QWidget> fBase;
  std::unique_ptr<TBitmap> FBackImage;
  std::unique_ptr<TBitmap> FTempImage;
  std::unique_ptr<QTimer> FAnimTimer;
  std::vector<std::unique_ptr<TSprite>> FSprites;
  std::vector<TCommonObj *> FObjList;
  TCommonObj *FDraging = nullptr;
};

// The program's one sprite layer.
TSpriteList &SpriteList();

} // namespace lumora
