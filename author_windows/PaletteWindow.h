#pragma once
// The palette window: the small borderless tool window beside the page in
// which the teacher chooses what to place next (a stamp of the catalogue,
// a recent stamp, an object class of a palette section, a user part, a
// media file of a folder) or goes to another page of the book. It shows
// one thumbnail list at a time under a title, with a menu bar, a vertical
// scroll bar and a status line for hints.
//
// A click on a thumbnail makes the chosen kind current for the next press
// on the page: the table writes the kind into the system state and sets
// create mode; the window hands the file and the default width to the next
// object through the making context (CreatingFileName, CreatingStampSize).
// A click on a page thumbnail goes to that page.
//
// The window keeps the recently used stamps in the registry, and with the
// user-stamp entry form lets the teacher add pictures of their own to the
// stamp catalogue "Stamp.cds" of the stamp folder and delete them again;
// each change rebuilds the stamp cache "StampList.thm".
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "author_windows/StampCatalogue.h"
#include "platform/graphics/Types.h"
#include "shell/input/PaletteChoice.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollBar;
class QStatusBar;

namespace lumora {

class IProgress;
class IRegistry;
class TThumbFiller;
class TThumbMaker;
class TCommonObj;
class TCoreContext;
class TPageThumbs;
class TSysInfo;
class TSmallThumbs;
class TThumbnail;
class TThumbnails;

// ---- Recent stamps ----

// One recent stamp: the full path of its picture, caption, hint and name.
struct TRecentStamp {
  QString File;
  QString Caption;
  QString Hint;
  QString Name;
  bool operator==(const TRecentStamp &) const = default;
};
inline constexpr int kRecentStampKeys = 18;
// The registry key of recent stamp aNo (0 the most recent).
QString RecentStampKey(int aNo);
// The recent stamps kept in the registry, most recent first; a key without
// a file counts as none.
std::vector<TRecentStamp> ReadRecentStamps(const IRegistry &aRegistry);
// Puts aChosen at the front: an entry of the same file (compared exactly)
// moves there, else a new entry (empty name) goes there; a nineteenth
// entry drops the last. The list is written back to the keys 0, 1, ...;
// the keys past it are emptied so that no stamp is listed twice.
void UpdateRecentStamps(IRegistry &aRegistry, const TRecentStamp &aChosen);

// What an empty stamp list shows in place of its stamps: a category
// without stamps says how a teacher adds one, the recent stamps that none
// was used yet.
inline constexpr const char16_t *kNoStampsNotice =
    u"スタンプがありません。メニュー「ウィンドウ」の「スタンプ追加」で画像を加えて下さい。";
inline constexpr const char16_t *kNoRecentStampsNotice = u"最近使ったスタンプはありません。";

// ---- The object-list filter ----

// The title and the filter of a SetObjectClass value: a title, optionally
// followed by a blank, "Filter=" and an expression of Class='x' terms joined
// by "or" (or a bare class name). "すべて" lets every class through.
struct TObjectClassChoice {
  QString Title;
  TCatalogueFilter Filter;
  bool Filtered = true;
};
TObjectClassChoice ParseObjectClass(const QString &aValue);
// The captions an object list never offers in presentation mode, and while
// the user-part board shows.
QStringList ExecExcludedCaptions();
QStringList BoardExcludedCaptions();

// ---- The folder chooser ----

// "フォルダの選択": a folder tree beside the files of the chosen folder,
// those of the program context aContext, which it must not outlive.
class TFolderSelectForm : public QDialog {
public:
  explicit TFolderSelectForm(const TCoreContext &aContext, QWidget *aParent = nullptr);
  ~TFolderSelectForm() override;
  // Starts at the shared documents folder + aHolder when that exists, else
  // at the data folder, else at the shared documents folder.
  void SetPath(const QString &aHolder);
  // The chosen folder; empty when cancelled.
  QString Result() const { return FResult; }

private:
  class TViews;
  const TCoreContext &FContext;
  std::unique_ptr<TViews> FViews;
  QString FResult;
};

// ---- The window ----

class TStampSelectW : public QWidget, public IPaletteWindow {
public:
  // A palette of the program context aContext, which it must not outlive.
  explicit TStampSelectW(TCoreContext &aContext, QWidget *aParent = nullptr);
  ~TStampSelectW() override;

  // ---- Lists ----
  // The stamp catalogue of category aValue ("すべて" all of it), or the
  // recent stamps for "最近使ったスタンプ".
  void SetStampClass(const QString &aValue);
  const QString &StampClass() const { return FStampClass; }
  // The registered object classes chosen by aValue (ParseObjectClass).
  void SetObjectClass(const QString &aValue);
  const QString &ObjectClass() const { return FObjectClass; }
  // The part files and pictures of the user-part folder under group aClass.
  void SetUserObjList(const QString &aClass);
  // The files of folder aHolder of media kind aObjName.
  void SetMediaFileList(const QString &aHolder, const QString &aObjName);
  // The saved pages (presentation): the list holds none, so the window
  // closes.
  void SetSavePageList(const QString &aClass);
  // The page list shows, repainted, with page aPno active and re-made.
  void UpdatePageThumb(int aPno);
  void MovePage(int aCurPage, int aNewPage);
  // Deletes the stamp cache and builds it again from the whole catalogue,
  // into the small list.
  void CreateNewStampList();
  // The group name of the list shown.
  QString ThumGrroup() const;
  TThumbnails *ThumbList() const { return FThumbList; }
  TSmallThumbs *SmallList() const { return SmallThumbs.get(); }
  // Decodes the pictures of a listed picture folder after the list shows.
  TThumbFiller &Filler() const { return *FFiller; }
  TPageThumbs *PageList() const { return PageThumbs.get(); }
  TStampCatalogue &StampList() { return FStampList; }
  TStampCatalogue &ObjectList() { return FObjectList; }

  // The scroll bar after a refill: nothing chosen, one page of entries,
  // and when a > 0 the position max(1, a - page size div 2 + 2).
  void ResetScroller(int a);

  // ---- Choosing ----
  // The drawing table's press on entry aSender (null for none).
  void StampMouseDown(TCommonObj *aSender);
  // The folder of media kind aKind is asked for, then its files shown.
  void MediaHolderMenuExecute(const QString &aKind);
  // The character-entry box's choice; nothing here.
  virtual void SelectLetter() {}

  // ---- Context menu ----
  // Prepares the context menu for the list shown (page items only for the
  // page list in author mode; no page delete on page 0).
  void PopupActionBar1Popup();
  // Deletes the active user stamp from the catalogue after asking; the
  // picture file stays.
  void UserStampDeleteActionExecute();

  // ---- IPaletteWindow ----
  QString GetThumGrroup() const override { return ThumGrroup(); }
  void EraseActive1() override;
  void RepaintThumbs() override;
  void SetPageList(const QString &aTitle, int aActive) override;
  // Scrolls so that entry aPage is visible and makes it active; nothing for
  // a page outside the list.
  void SetActivePage(int aPage) override;
  // Shows the window; in author mode a hidden window opens at its home.
  void Show() override;
  bool Showing() const override;
  void GoHomePosition() override;
  bool AtHome() const override;
  void Close() override;

  // The folder chooser; by default TFolderSelectForm. Answers the chosen
  // folder (empty when cancelled). Tests replace it.
  std::function<QString(const QString &aTitle, const QString &aHolder)> ChooseFolder;
  // The progress window of a thumbnail rebuild; unset, the thumbnail
  // maker's own. Tests replace it.
  std::function<std::unique_ptr<IProgress>()> ProgressFactory;

  QLabel *TitlePanel;
  QMenuBar *ActionMainMenuBar1;
  QWidget *ThumbPanel;
  QScrollBar *ScrollBar1;
  QStatusBar *StatusBar1;
  QMenu *PopupActionBar1;
  QAction *Home1;
  QAction *N_DeletePage;
  QAction *N_AddPage;
  QAction *N_ShowProperty;
  QAction *N1;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;
  void resizeEvent(QResizeEvent *aEvent) override;
  void wheelEvent(QWheelEvent *aEvent) override;
  void mousePressEvent(QMouseEvent *aEvent) override;
  void mouseMoveEvent(QMouseEvent *aEvent) override;
  void mouseReleaseEvent(QMouseEvent *aEvent) override;
  void contextMenuEvent(QContextMenuEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
  // Hangs aList's table into the thumbnail panel (the other one unhung);
  // while the list is empty its table shows aEmptyNotice.
  void ShowList(TThumbnails *aList, const QString &aEmptyNotice = QString());
  void PaintVisiblePage();
  void SetTitle(const QString &aTitle);

private:
  void BuildMenus();
  // The shown list's table takes the thumbnail panel and comes to the front.
  void HangTable();
  // A thumbnail maker of aList on aHolder with the window's progress.
  TThumbMaker Maker(TThumbnails *aList, const QString &aHolder) const;
  void ScrollBar1Change();
  // aPosition moved to the start of its row, and no later than the row
  // start that shows the list's last entry: the entries keep their columns
  // wherever the list is scrolled to.
  int RowStart(int aPosition) const;
  void FillObjectList();
  void MenuClick();
  // The borderless window is moved by dragging on an empty spot: it
  // follows the mouse from the press at aGlobal while the left button is
  // held, and stops at the release (or at a move with the button up, should
  // the release be lost). Whether an event of the drag was taken.
  void StartMove(QPoint aGlobal);
  bool FollowMouse(QMouseEvent *aEvent);

protected:
  // The system state of the window's context; null when it keeps none.
  TSysInfo *Sys() const;

  TCoreContext &FContext;

private:
  QString FUserObjDir;
  QString FStampClass;
  QString FObjectClass;
  TStampCatalogue FStampList;
  TStampCatalogue FObjectList;
  std::unique_ptr<TSmallThumbs> SmallThumbs;
  std::unique_ptr<TPageThumbs> PageThumbs;
  TThumbnails *FThumbList = nullptr;
  std::unique_ptr<TThumbFiller> FFiller;
  QPointer<QMenu> FUserStampDeleteMenu;
  // Where the mouse holds the window while it is dragged; none otherwise.
  std::optional<QPoint> FMoveFrom;
  // Placed at its home and not dragged away since.
  bool FAtHome = false;
};

// The palette's bounds for a home rectangle: its left, top and height, and
// at least the window's minimum size (the author window's home is a
// vertical line, so the palette takes its narrowest width there).
QRect PaletteHomeGeometry(const TRect &aHome, const QSize &aMinimum);

// The one palette window of aContext while there is one.
TStampSelectW *StampSelectW(const TCoreContext &aContext);

// The palette window made at start-up ("TObjSelect") in aContext: it
// becomes the program's palette, the stamp folder is set, and the command
// module's object, stamp and page-list actions show their lists in it.
std::unique_ptr<QWidget> NewObjSelect(TCoreContext &aContext);
// What NewObjSelect gives the program besides the window: the stamp folder
// and the command module's palette actions, which find the program's
// palette (StampSelectW) when they run.
void ReadyPaletteWindow(TCoreContext &aContext);

// Start-up makes the user-stamp entry form and the palette window, both
// in aContext, which the start-up's windows must not outlive.
void InstallPaletteWindow(TCoreContext &aContext);

// The file of the stamp catalogue and of the stamp cache in the stamp
// folder of aContext.
QString StampCatalogueFile(const TCoreContext &aContext);
QString StampCacheFile(const TCoreContext &aContext);

} // namespace lumora
