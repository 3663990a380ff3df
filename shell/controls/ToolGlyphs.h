#pragma once
// The pieces both mode windows build their tool column and page area from:
// tool buttons with run-time drawn picture strips, hints in the "short|long"
// form, the colour sample, the memo pictures and a panel that reports its
// resizes; and the files dropped on them.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/model/CoreContext.h"
#include "shell/controls/P1Graphic.h"
#include "shell/controls/PicButton.h"

class QDragEnterEvent;
class QMimeData;

namespace lumora {

class TBitmap;

// The picture strip of a tool button: up, disabled and down cells of
// aSize x aSize with the button's symbol; the corners keep the strip's
// transparent colour (the pixel at the bottom left of a cell).
std::unique_ptr<TBitmap> ToolGlyphStrip(int aSize, const QString &aSymbol);

// A square picture button named aName showing aSymbol.
TP1PicButton *NewToolButton(QWidget *aParent, const QString &aName, const QString &aSymbol,
                            int aSize, TPicBtnKind aKind = bkButton);

// A hint "short|long": the short part is the tool tip, the long one the
// status tip.
void SetToolHint(QWidget *aWidget, const QString &aHint);

// A drag that carries URLs is taken, so that the window may be dropped
// on; what the drop holds is sorted out when it lands.
void AcceptUrlDrag(QDragEnterEvent *aEvent);

// The local files among the URLs of dropped data, in their order; other
// URLs are passed over; null data gives none.
QStringList DroppedLocalFiles(const QMimeData *aData);

// A panel that reports its resizes (the mode windows lay out their panels
// themselves, in their own fixed pixel sizes).
class TResizePanel : public QWidget {
public:
  explicit TResizePanel(QWidget *aParent) : QWidget(aParent) {}
  std::function<void()> OnResize;

protected:
  void resizeEvent(QResizeEvent *aEvent) override;
};

// The colour sample: after its own paint, the back colour fills the client
// rectangle inset by one pixel, so that the frame stays and the colour
// shows whole.
class TFaceSample : public TP1Graphic {
public:
  using TP1Graphic::TP1Graphic;

protected:
  void Paint(TCanvas &aCanvas) override;
};

// A memo picture: paints the current book's memo aNo over its own paint.
class TMemoPict : public TP1Graphic {
public:
  // Shows the note of aContext's current book while aContext stands.
  TMemoPict(TCoreContext &aContext, int aNo, QWidget *aParent)
      : TP1Graphic(aParent), FContext(&aContext), FNo(aNo) {}
  int No() const { return FNo; }

protected:
  void Paint(TCanvas &aCanvas) override;

private:
  TKeptContext FContext;
  int FNo;
};

} // namespace lumora
