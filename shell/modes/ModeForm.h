#pragma once
// What the author window and the presentation window share: a tool column
// of picture buttons in a button mediator, the page area that holds the
// base form while the window shows, the two memo strips, the colour sample
// of new figures and the status bar; and the end of the window, closed to
// quit the program or to switch modes, with the files dropped on it handed
// on.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/graphics/Types.h"

class QLabel;
class QStatusBar;

namespace lumora {

class TBaseForm;
class TButtonMediator;
class TCoreContext;
class TMouseEventHandler;
class TP1Graphic;
class TP1PicButton;

class TModeForm : public QMainWindow {
  Q_OBJECT
public:
  // Cleans up the mediator and forgets the program-wide references to it;
  // gives the base form back when it still lies in the window.
  ~TModeForm() override;

  // ---- Panels and controls ----
  // The tool column and the page area beside it.
  QWidget *OpePanel = nullptr;
  QWidget *BasePanel = nullptr;
  QWidget *Memo1Panel = nullptr;
  QWidget *Memo2Panel = nullptr;
  TP1Graphic *Memo1BackPict = nullptr;
  TP1Graphic *Memo2BackPict = nullptr;
  // The colour sample the mode's mouse handler paints with.
  TP1Graphic *FaceCl = nullptr;
  QStatusBar *StatusBar = nullptr;
  // The page text, and the section beside it.
  QLabel *StatusPanel0 = nullptr;
  QLabel *StatusPanel1 = nullptr;

  // The tool buttons of both modes.
  TP1PicButton *Colorbtn = nullptr;
  TP1PicButton *ClearButton = nullptr;
  TP1PicButton *ObjRotateBtn = nullptr;
  TP1PicButton *MirrorButton = nullptr;
  TP1PicButton *TurnUpButton = nullptr;
  TP1PicButton *SpoitBtn = nullptr;
  TP1PicButton *BrushButton = nullptr;
  TP1PicButton *DeleteButton = nullptr;
  TP1PicButton *MathToolBtn = nullptr;
  TP1PicButton *StampBtn = nullptr;
  TP1PicButton *FigureButton = nullptr;
  TP1PicButton *PageListBtn = nullptr;
  TP1PicButton *NextPageBtn = nullptr;

  // True when closing the window quits the program; false while a mode
  // switch closes it.
  bool CanQuit = true;
  // Ends the program when the window closes with CanQuit (the command
  // module's QuitALL).
  std::function<void()> QuitAll;
  // The dropped files go here (the command module installs it); it may
  // raise lumora::Exception, whose message the window shows.
  std::function<void(const QStringList &aFiles)> AcceptDropFiles;

  // The button mediator of the tool buttons.
  TButtonMediator *BtnMediator() const { return FBtnMediator.get(); }

  // The close request: true lets the window close.
  virtual bool FormCloseQuery() = 0;
  // The end of closing, once the request passed.
  virtual void FormClose() = 0;
  // Hands dropped files to AcceptDropFiles and shows a failure.
  virtual void DropFiles(const QStringList &aFiles);
  // Gives the base form back: no parent, hidden.
  void ReleaseBase();

protected:
  // The window of the program context aContext, which it must not outlive.
  TModeForm(TCoreContext &aContext, TBaseForm *aBase, QWidget *aParent = nullptr);

  // With CanQuit the program ends (QuitAll) and the answer is true;
  // otherwise the page's mouse handler rests in its null state.
  bool QuitOrRest();
  // The mediator cleaned up and no longer the program-wide one, and no
  // home rectangle asked of this window any more.
  void DropMediator();
  // The system state's home rectangle (for the palette and the other tool
  // windows) is aHomeRect, as this window's.
  void SetHomeRect(std::function<TRect(QWidget *aForm)> aHomeRect);
  // Clears the system state's home rectangle when this window set it: a
  // window closed by a mode switch and freed later leaves the next mode
  // window's in place.
  void ForgetHomeRect();

  // The page's mouse handler of the window's context; null before its
  // system state starts.
  TMouseEventHandler *OwnPageHandler() const;
  // aText in the message box of the window's own context, under its title.
  void ShowOwnMessage(const QString &aText) const;

  void closeEvent(QCloseEvent *aEvent) override;
  void dragEnterEvent(QDragEnterEvent *aEvent) override;
  void dropEvent(QDropEvent *aEvent) override;

  // The window's context while it stands: a window freed from the event
  // loop may outlive it.
  TCoreContext *StandingContext() const { return FModeKept.Get(); }

  TCoreContext &FModeContext;
  TKeptContext FModeKept;
  QPointer<TBaseForm> FBase;
  // The widget the base form lies in while the window shows.
  QWidget *FBaseHost = nullptr;
  std::shared_ptr<TButtonMediator> FBtnMediator;
};

} // namespace lumora
