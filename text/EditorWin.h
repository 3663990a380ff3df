#pragma once
// The window a text object is edited in: a borderless child of the page
// surface laid over the object (or over a note panel of the author window
// for a page's system text box), holding the editor control with its
// context menu and, optionally, a vertical scroll bar. While it is active
// every shortcut goes to the editor; focus leaving it, or a press outside
// it, ends the edit, except while its own context menu, the font dialog or
// the format dialog is open, and except in what the host keeps the edit for.
#include <QMenu>
#include <QPointer>
#include <functional>

#include "core/geometry/Geometry.h"
#include "text/InputControl.h"

class QAction;

namespace lumora {

class IAbIO;
class TCommonObj;
class TEditorIf;
class TStrAttr;
struct TEditorWinHost;
struct TTextContext;

// The context menu an editor setup hands to its input control.
class TPopupMenu : public QMenu {
  Q_OBJECT
public:
  using QMenu::QMenu;
};

// The editor's context menu: font, format, select all, undo, cut, copy,
// paste (and a hidden delete).
class TLMPopup : public TPopupMenu {
  Q_OBJECT
public:
  // The format dialog is the one of aText (none without it).
  TLMPopup(QWidget *aParent, TTextContext *aText);
  ~TLMPopup() override;

  void SetManager(TEditorIf *aManager, IAbIO *aIO);
  // Enables the items as the menu's opening does.
  void Prepare();
  // The item whose shortcut is aKeys, prepared; null when none.
  QAction *ActionFor(const QKeySequence &aKeys);

  // The font command: one undo step (17), then the chosen font on the
  // selection or, without one, the whole text.
  void FontExecute();
  // The format command, repeated while the dialog ends with "適用".
  void FormExecute();

  QAction *FFont, *FForm, *FL2, *FSelAll, *FUndo, *FCut, *FCopy, *FPaste, *FDelete;
  // True while the menu, the font dialog or the format dialog is open.
  bool Busy() const { return FBusy > 0; }

private:
  // A fresh attribute object with the current attributes.
  void TakeCurrentAttr();

  TTextContext *FText;
  IAbIO *FIO = nullptr;
  TEditorIf *FManager = nullptr;
  std::unique_ptr<TStrAttr> FStrAttr;
  int FBusy = 0;
};

// The control filling the window that hosts the editor and owns the menu.
class TLMEditor : public QWidget {
  Q_OBJECT
public:
  // Its menu takes the format dialog of aText.
  TLMEditor(QWidget *aOwner, TTextContext *aText);

  TEditorIf *Spec() const { return FAbSpec; }
  // Remembers the setup, makes the menu its context menu, and gives the
  // menu the setup and its input interface.
  void SetSpec(TEditorIf *aValue);
  void SetFocus();
  // The client area less aScrollWidth; the setup takes the new bounds.
  void ResizeTo(int aScrollWidth);
  bool Modified() const;
  // Loads nothing: false.
  bool LoadFromSrtFile(const QString &aFileName);
  TLMPopup *PopupMenu() const { return FPopupMenu; }

private:
  TEditorIf *FAbSpec = nullptr;
  TLMPopup *FPopupMenu = nullptr;
};

class TLMEditorWin : public TEditorForm {
  Q_OBJECT
public:
  // Over aObj's bounds on the page surface, as high as the object and only
  // able to grow in width; with aScroll a scroll bar to the right of the
  // object's area. The window serves the text part of the context aObj was
  // made in: its format dialog and the author window's services.
  TLMEditorWin(TCommonObj *aObj, bool aScroll);
  // In place of aOwner's parent (a note panel): with aInside the scroll bar
  // takes part of the width, else the window widens by it.
  TLMEditorWin(QWidget *aOwner, TCommonObj *aObj, bool aInside);
  ~TLMEditorWin() override;

  TLMEditor *Editor() const { return FEditor; }
  // The editor control's area in page coordinates.
  TRect ObjRect() const;
  // Called when the edit should end (focus left, a press outside).
  std::function<void()> OnEndEdit;
  // Called when the window is closed other than by the object.
  std::function<void()> OnClose;
  // Hides the window and frees it from the event loop.
  void CloseWin();

protected:
  bool event(QEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
  void keyPressEvent(QKeyEvent *aEvent) override;
  void resizeEvent(QResizeEvent *aEvent) override;
  void showEvent(QShowEvent *aEvent) override;
  void hideEvent(QHideEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;

private:
  void Setup(bool aMainMenu);
  void MakeScroll(bool aInside);
  bool Owns(QObject *aObject) const;
  void RequestEnd();
  // The author window's services while the window's context runs; null
  // without a text part.
  TEditorWinHost *Host() const;

  TTextContext *FText;
  TLMEditor *FEditor = nullptr;
  bool FMainMenuOff = false;
  bool FClosing = false;
  bool FEndRequested = false;
};

// The author window's services the editor window uses; empty when there is
// no author window (tests, presentation).
struct TEditorWinHost {
  std::function<void(bool)> SetMainMenuEnabled;
  std::function<void(bool)> SetArrowKeyEnabled;
  std::function<void()> RequestCloseDialog;
  // Whether a press on, or the focus going to, aWidget belongs to the edit
  // (the palette's character-entry box, which types into the edited text):
  // such a press or focus does not end it.
  std::function<bool(QObject *aWidget)> KeepsEditing;
};

} // namespace lumora
