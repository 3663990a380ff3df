#pragma once
// What the two mode windows share of their place on the screen: where a
// window is put when it is made, the window colour of the settings, the
// rectangles and states the windows had when last closed, and the request
// to ask about saving before the program ends.
#include <QPointer>
#include <QRect>

#include "platform/graphics/Color.h"
#include "platform/graphics/Types.h"

class QWidget;

namespace lumora {

class TCoreContext;
class TIniFile;

// Where a mode window is put when it is made.
enum TPosition : int { poDesigned, poDefaultPosOnly, poDesktopCenter };

// The window colour of the settings ([スタイル] ウィンド色) of aContext.
TColor WindowColor(const TCoreContext &aContext);
void SetWindowColor(TCoreContext &aContext, TColor aColor);

// Reads the book window size ([スタイル] ウィンド幅, ウィンド高; 800 x 600
// by default) and the window colour (aDefaultColor by default) from the
// settings file.
struct TStyleSettings {
  int Width = 800;
  int Height = 600;
  TColor Color = 0;
};
TStyleSettings ReadStyleSettings(const TIniFile &aIni, TColor aDefaultColor);
// The same from the settings file of aContext (defaults without one).
TStyleSettings ReadStyleSettings(const TCoreContext &aContext, TColor aDefaultColor);

// Whether the command module must ask about saving before the program
// ends: set when presentation starts while the author book has changes.
bool &CloseDlgRequest(TCoreContext &aContext);

// The last normal-state rectangles and states of the mode windows, kept
// for the whole run, so a window comes back where the teacher left it. One
// store of the program's context (MonitorSetter(aContext)), made by
// StartShell.
class TMonitorSetter {
public:
  void SetForm(QWidget *aForm, QWidget *aPanel);
  // With aForm null the active window is taken: when it shows, both
  // remembered rectangles are forgotten and the next mode window takes
  // its state, centred.
  void SaveFormRect(QWidget *aForm);
  // The author window takes the state of the next mode window and the
  // size aNeeded (its getClient for the book), cut to the work area from
  // its top left corner when that is too small.
  void SetupAuthorRect(QWidget &aForm, const TRect &aNeeded);
  QRect authorRect() const { return fAuthorRect; }
  QRect execRect() const { return fExeFormRect; }
  void setAuthorRect(const QRect &aValue) { fAuthorRect = aValue; }
  void setExeFormRect(const QRect &aValue) { fExeFormRect = aValue; }
  // The state the next mode window takes, and the states the two windows
  // had when last closed.
  Qt::WindowStates FWindowState = Qt::WindowNoState;
  Qt::WindowStates fAuthorState = Qt::WindowNoState;
  Qt::WindowStates fExeState = Qt::WindowNoState;
  QWidget *Form() const { return fForm; }
  QWidget *Panel() const { return fPanel; }
  // The mode window whose home rectangle the system state holds; compared,
  // never followed.
  const QWidget *HomeRectOwner = nullptr;

private:
  QPointer<QWidget> fForm;
  QPointer<QWidget> fPanel;
  QRect fAuthorRect;
  QRect fExeFormRect;
};
// The window places of aContext, made when there are none.
TMonitorSetter &MonitorSetter(TCoreContext &aContext);

// Moves a window to the middle of its screen's work area (its top left
// corner when it is larger).
void CentreOnWorkArea(QWidget &aForm);

// The normal-state rectangle of a window: for a maximised one, its normal
// geometry.
QRect NormalRect(const QWidget &aForm);

} // namespace lumora
