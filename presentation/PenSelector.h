#pragma once
// The pen selector "ペン選択": a small always-on-top tool window through
// which the teacher draws on the page with a pen while presenting. Its
// board shows 21 preset pens (five colours in three widths, three
// see-through markers in two widths); a click on one restyles the pen,
// keeping the pen kind. While it exists the presentation handler holds a
// pen state (presentation/PenEvents); destroying it ends pen mode.
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>

#include "core/model/CoreContext.h"
#include "platform/graphics/Color.h"
#include "presentation/PenEvents.h"

namespace lumora {

class TCommonObj;
class TCoreContext;
class TMouseEventHandler;
struct TExecContext;

// One pen of the board: its colour, width, transparency and cell.
struct TPenPreset {
  TColor Color;
  int Width;
  int Transparent;
  QRect Cell;
};

// The board's presets in their order; the cells are the board's pixels.
const std::array<TPenPreset, 21> &PenPresets();
// The index of the first preset whose cell holds (X, Y); -1 when none.
int PenPresetAt(int X, int Y);

class TPenSelctor;

// The board: the presets drawn in their cells and the chosen cell framed.
class TPenBoard : public QWidget {
  Q_OBJECT
public:
  explicit TPenBoard(TPenSelctor *aSelector);

protected:
  void paintEvent(QPaintEvent *aEvent) override;
  void mouseMoveEvent(QMouseEvent *aEvent) override;
  void mouseReleaseEvent(QMouseEvent *aEvent) override;

private:
  TPenSelctor *FSelector;
};

class TPenSelctor : public QWidget {
  Q_OBJECT
public:
  // The caption "ペン選択", the pen "曲線" in the default colours, at its
  // home place; becomes the selector of the program context aContext.
  explicit TPenSelctor(TCoreContext &aContext, QWidget *aParent = nullptr);
  // Takes the pen's tip and unused pen object off the page, releases the
  // mode buttons and returns the handler to its normal state.
  ~TPenSelctor() override;

  // Takes aName ("直線", "折れ線", "曲線") as the pen kind and makes the
  // pen state with its prepared object, hidden; the board shows the pens
  // the kind draws with. A kind whose drawing kind is not registered makes
  // nothing and releases the mode buttons. Answers the object made.
  TCommonObj *ConstructObj(const QString &aName);
  // A release on the board at (X, Y), only while the handler is idle: the
  // preset there becomes the pen, the kind kept. A pen object prepared and
  // not yet drawn with takes the new style; otherwise a new one is made.
  void PenBoardMouseUp(int X, int Y);
  // Closes the selector (which ends pen mode): a polyline being drawn is
  // ended; refused while a line or curve is being dragged.
  using QWidget::close;
  bool Close();
  // A polyline being drawn ends without its moving point.
  void EndPolyline();
  // Pen mode goes on after the page handler was put back to its normal
  // state while the selector stayed open (an undo, a page turn): the pen
  // state is made again for the pen kind and preset on the page shown.
  // What the pen prepared on another page (the free pen's tip, a pen
  // object not drawn with) leaves that page; what it prepared on this
  // page is used again. No undo step is recorded. Answers whether a pen
  // state is in place.
  bool Rearm();
  // To the home rectangle at the first opening, else where it was last.
  void GoHomePosition();

  TPenBoard *PenBoard = nullptr;
  TPenSpec FPenSpec;

  // The last screen position of the selector of aContext ((-50, -50)
  // before the first close).
  static QPoint LastTopLeft(const TCoreContext &aContext);
  static void InitTopLeft(const TCoreContext &aContext);

protected:
  // Shown at home: placed there again once the window system has given
  // the window its frame, so that the frame, not only the board, lies at
  // home.
  void showEvent(QShowEvent *aEvent) override;
  bool event(QEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;
  void changeEvent(QEvent *aEvent) override;

private:
  // Presentation's part of the selector's context.
  TExecContext &Exec() const;
  TMouseEventHandler *PageHandler() const;

  TCoreContext &FContext;
  TKeptContext FMadeIn;
  bool FFramePending = false;
};

// The selector of aContext; null when none.
TPenSelctor *PenSelector(const TCoreContext &aContext);

} // namespace lumora
