#pragma once
// The pen selector "ペン選択": a small always-on-top tool window through
// which the teacher draws on the page with a pen while presenting. While it
// exists the presentation handler holds a pen state; closing it ends pen
// mode. The straight-line and polyline pens draw with figure kinds of
// their own ("実直線", "実折れ線"); a pen whose kind is not registered makes
// nothing.
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "platform/graphics/Color.h"

namespace lumora {

class TCommonObj;

// One pen.
struct TPenSpec {
  QString ObjNmae;             // "直線", "折れ線" or "曲線"
  TColor Color = 255;          // line colour
  int Width = 10;              // line width
  int Transparent = 0;         // transparency of the drawn object
  TCommonObj *FSelf = nullptr; // made by the last construction
  TCommonObj *Pen = nullptr;   // the pen object being prepared
  QRect Parette;               // the highlighted preset cell
};

class TPenSelctor : public QWidget {
  Q_OBJECT
public:
  // The caption "ペン選択", the pen "曲線" in the default colours; becomes
  // the program-wide selector.
  explicit TPenSelctor(QWidget *aParent = nullptr);
  ~TPenSelctor() override;

  // Takes aCaption ("直線", "折れ線", "曲線") as the pen kind. When the
  // kind's drawing kind is not registered, nothing is made and the mode
  // buttons are released. Answers the object made; null while no pen
  // state makes one.
  TCommonObj *ConstructObj(const QString &aCaption);
  // Closes the selector (which ends pen mode); refused while a line is
  // being drawn.
  using QWidget::close;
  bool Close();

  TPenSpec FPenSpec;

  // The selector's last screen position ((-50, -50) before the first
  // close).
  static QPoint LastTopLeft();
  static void InitTopLeft();

protected:
  void closeEvent(QCloseEvent *aEvent) override;
};

// The program-wide selector; null when none.
TPenSelctor *PenSelector();

// The pen the next stroke takes: the selector's, or the default pen.
const TPenSpec &CurrentPenSpec();

} // namespace lumora
