#pragma once
// The command module: every action of the author window's menus, tool
// buttons, context menu and keys, in four action lists (the menu action
// manager, the stamp list, the internal popup actions and the arrow keys),
// the main menu and the page context menu built from them, and the filter
// every menu and stamp action passes before its effect runs.
//
// Each action is registered as a command action under its name, replacing
// an action of the same name; the destructor unregisters them. The mode
// creators' own stand-in actions ("FileSave" and "Quit" of the author
// commands, "Execute", "Authoring", "PageSave", "ResetPage", "NextPage" and
// "PrePage" of the presentation creator) give way as follows: the author
// commands skip a name that is already registered, so TUserAction must be
// created before them; the presentation creator registers its actions
// unconditionally, so RegisterActions must run again after it was created
// (or TUserAction be created after it) for these names to stay here.
//
// The effects of the actions are supplied from outside through SetHandler;
// an action without a handler does nothing (beyond checking itself when it
// is an auto-check action).
#include <QHash>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <functional>
#include <memory>
#include <vector>

class QAction;

namespace lumora {

class TAction;
class TButtonMediator;
class TCommonObj;
class TCoreContext;
class TFontDialog;
class TMediator;
class TMultiTrac;
class TSysInfo;

class TUserAction : public QObject {
  Q_OBJECT
public:
  // The commands of the program context aContext, which they must not
  // outlive.
  explicit TUserAction(TCoreContext &aContext, QObject *aOwner = nullptr);
  ~TUserAction() override;
  TUserAction(const TUserAction &) = delete;
  TUserAction &operator=(const TUserAction &) = delete;

  // The action named aName of any of the four lists; null when none.
  TAction *Action(const QString &aName) const;
  // Every action, in the order they were made.
  const std::vector<TAction *> &Actions() const { return FActions; }
  // Whether aName has an effect bound with SetHandler.
  bool HasHandler(const QString &aName) const { return FHandlers.contains(aName); }
  // The menu-and-shortcut twin of the action named aName: its text,
  // shortcut, check, enabled and visible state follow the action, and
  // triggering it executes the action. Null when there is no such action.
  QAction *MenuAction(const QString &aName) const;
  // A menu item of aAction: its own twin without aCaption, else a new item
  // with that caption (owned by aMenu) that follows the action and runs it.
  QAction *Item(QMenu *aMenu, const QString &aName, const QString &aCaption = {});
  // Registers every action again as a command action (taking its name back
  // from an action registered later under the same name).
  void RegisterActions();

  // The action lists (the owners of their actions; a radio group works
  // within one list).
  QObject *MenuActionManager() const { return FMenuActionManager; }
  QObject *StampList() const { return FStampList; }
  QObject *PopupActionList() const { return FPopupActionList; }
  QObject *ArrowKeyHandler() const { return FArrowKeyHandler; }

  // The effect of the action named aName (replacing the one it has).
  void SetHandler(const QString &aName, std::function<void(TAction *)> aHandler);
  // For an action of the menu action manager or the stamp list the filter
  // first (MenuActionManagerExecute), then, unless the filter handled it,
  // the action's effect. What fails is said in one message, never thrown.
  // Answers whether the effect ran.
  bool Execute(TAction *aAction);
  // The filter: aHandled true means the action's own effect does not run.
  void MenuActionManagerExecute(TAction *aAction, bool &aHandled);
  // For an action triggered by a picture button, whether that button is
  // down; for any other action its checked state, which the mediator also
  // takes (SetState). False for anything that is not an action.
  bool ActionIsDown(QObject *aAction);
  // After aAction showed a palette list other than by its tool button, the
  // tool buttons follow: the list's button is lit ("すべて"'s for every
  // stamp category), the other list buttons not.
  void FollowPaletteList(TAction *aAction);
  // Repaints the objects of the page being edited: the base form's page
  // while the author window shows, else the user-part window's objects.
  void RepaintObjects();

  // ---- Menus ----
  // Fills aMenuBar with the eight menus of the author window (its earlier
  // items go). The actions with shortcuts are also added to the menu bar's
  // window, so their keys work there.
  void BuildMainMenu(QMenuBar *aMenuBar);
  // The menu bar last built; null when none (or gone).
  QMenuBar *MainMenuBar() const { return FMainMenuBar; }
  // The recent-file submenu of the main menu: its ten item slots are the
  // actions OpenRecentFile1 ... OpenRecentFile10. Null before BuildMainMenu.
  QMenu *RecentFilesMenu() const { return FRecentMenu; }
  // The page context menu (owned here), made on its first use: the page
  // shows without it.
  QMenu *PopupMenu();
  // Prepares the context menu before it shows at aPos (page coordinates of
  // the base form): the object it was opened on, the paste and page
  // actions, then the item set for no object, one object or several.
  void PopupMenu1Popup(QPoint aPos);
  // The context menu of the rich-text boxes (owned here, made on its first
  // use): undo, redo, cut, copy, paste, delete, select all and "フォント",
  // acting on the box it was last prepared for.
  QMenu *RichEditPopupMenu();
  // Prepares the rich-text menu for aEdit: its items act on aEdit and are
  // enabled as aEdit allows (nothing to cut from an empty selection, no
  // change in a read-only box).
  void PrepareRichEdit(QTextEdit *aEdit);
  // Prepares the menu for aEdit and shows it at aGlobalPos.
  void PopupRichEdit(QTextEdit *aEdit, QPoint aGlobalPos);
  // The rich-text menu's "フォント": the font dialog starts with the font
  // and colour of the selection's first character; when the user chooses,
  // its face, size, style, lines and colour are given to the selection of
  // the box the menu was prepared for (to what is typed next when nothing
  // is selected).
  void FontSelectClick();
  // The font dialog of "フォント" (owned here, made on its first use).
  TFontDialog &FontDialog1();
  // Every top-level item of the context menu visible and enabled, then the
  // items whose caption is in aCaptions hidden (hot-key signs ignored). An
  // item of a hidden action stays hidden.
  void ShowPopupItems(const QStringList &aCaptions);
  bool AutoPopup() const { return FAutoPopup; }
  // Switching it off also forgets the object the menu was opened on.
  void SetAutoPopup(bool aValue);
  // The object (or the multi-selection) the context menu was opened on.
  TCommonObj *PopupObj() const { return FPopupObj; }
  TMultiTrac *PopupTrac() const { return FPopupTrac; }
  void ClearPopupObj();

  // The bare names of the part files grouping made; they are deleted from
  // the user-part folder when the command module goes.
  QStringList ObjectGroupList;

  // Disables ObjCut and ObjCopy; in author mode also the menu bars of the
  // user-part window and the author window.
  void MainMenuDisable();
  // In author mode enables both menu bars again.
  void MainMenuEnable();

  // ---- Mediator ----
  // A given mediator becomes current and the current one is kept; none
  // returns to the kept one, and the kept one becomes the own (empty)
  // mediator. A mediator freed meanwhile counts as the own one.
  void SetBtnMediator(TButtonMediator *aMediator);
  TButtonMediator *BtnMediator() const;
  TButtonMediator *DummyMediator() const { return FDummyMediator.get(); }

  // The user-part window as far as the commands need it: whether it shows,
  // whether the base form lies on its board, the refresh of its objects
  // and its menu bar. Unset parts count as no window.
  struct TUserPartWindow {
    std::function<bool()> Showing;
    std::function<bool()> HostsBase;
    std::function<void()> RefreshObjects;
    QPointer<QMenuBar> MenuBar;
  };
  TUserPartWindow UserPartWindow;

  // A caption without hot-key signs ("(&X)" and '&') and outer blanks.
  static QString StripHotkey(const QString &aCaption);

private:
  void CreateActions();
  TAction *Add(QObject *aList, const QString &aName, const QString &aCategory,
               const QString &aCaption, const QKeySequence &aShortCut = {}, bool aAutoCheck = false,
               int aGroup = 0);
  // Binds aItem to aAction: aItem follows it (its text only without
  // aOwnText) and executes it when triggered.
  void Bind(QAction *aItem, TAction *aAction, bool aOwnText);
  QAction *PopupItem(QMenu *aMenu, const QString &aName, const QString &aCaption = {});
  // Gives aOwner the key of aAction for the time the action is hidden
  // (once per window).
  static void KeepHiddenKey(QWidget *aOwner, TAction *aAction);
  void BuildPopupMenu();
  bool IsFiltered(TAction *aAction) const;
  bool PropertyShowing() const;
  void PopupSet1();
  void PopupSet2();
  void PopupSet3();
  void Enable(const QString &aName, bool aValue);
  void SetMenuBarsEnabled(bool aValue);
  // The system state of the commands' context; null when it keeps none.
  TSysInfo *Sys() const;

  TCoreContext &FContext;

  QObject *FMenuActionManager;
  QObject *FStampList;
  QObject *FPopupActionList;
  QObject *FArrowKeyHandler;
  std::vector<TAction *> FActions;
  QHash<QString, TAction *> FByName;
  QHash<QString, QAction *> FMenuActions;
  QHash<QString, std::function<void(TAction *)>> FHandlers;

  QPointer<QMenuBar> FMainMenuBar;
  QPointer<QMenu> FRecentMenu;
  std::unique_ptr<QMenu> FPopupMenu;
  std::unique_ptr<QMenu> FRichEditMenu;
  QPointer<QTextEdit> FRichEdit;
  std::unique_ptr<TFontDialog> FFontDialog;
  bool FAutoPopup = true;
  TCommonObj *FPopupObj = nullptr;
  TMultiTrac *FPopupTrac = nullptr;

  std::shared_ptr<TButtonMediator> FDummyMediator;
  std::weak_ptr<TMediator> FBtnMediator;
  std::weak_ptr<TMediator> FSaveMediator;
};

} // namespace lumora
