#pragma once
// The property box of the author window and the server behind it. The box
// is a small stay-on-top window with five tabs of panels and the buttons
// "閉じる", "元に戻す" and "適用". The server holds the target, builds the
// panels (TPanelPool), applies the edited values as one author undo step
// per press of "適用", undoes the steps of its own box, and on going leaves
// a single undo record for all the applies of a one-object box.
//
// TSingleBox serves one object; TMultiBox the objects of a multiple
// selection, showing only the panels they all have and the values they
// share. There is at most one server at a time: the author mouse handler
// owns it and frees it when the box closes.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "author_windows/PropEditors.h"
#include "author_windows/StdPanels.h"
#include "shell/props/PropServer.h"

class QPushButton;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace lumora {

class IAuthorUndo;
class TCommonObj;
class TCoreContext;
class TMultiTrac;
class TSysInfo;

// The window.
class TPropertyBox : public QDialog {
public:
  // The widths of the box: the usual one, and the one for program blocks.
  static constexpr int kWidth = 185;
  static constexpr int kBlockWidth = 239;
  static constexpr int kTabHeight = 17;
  // A tab is at least this wide; a longer caption widens it.
  static constexpr int kTabWidth = 43;
  static constexpr int kBottomHeight = 25;
  static constexpr int kStatusHeight = 19;

  // A box of the program context aContext, which it must not outlive.
  explicit TPropertyBox(TCoreContext &aContext);

  QTabWidget *PageControl1 = nullptr;
  std::array<QWidget *, kPropPageCount> PropPages{};
  QStatusBar *StatusBar1 = nullptr;
  QWidget *BottomPanel = nullptr;
  QPushButton *CloseButton = nullptr;
  QPushButton *UndoBotton = nullptr;
  QPushButton *OkBotton = nullptr;
  // False while an apply runs.
  bool CanClose = true;

  // The box's width; the tab sheets and their panels follow.
  void SetBoxWidth(int aWidth);
  // Widens the box, when needed, so that its shown tabs and panels aPanels
  // wide show whole.
  void FitWidth(int aPanels);
  // The client height the active tab's panels need.
  void AdjustHeight();

  // The tab that was active when a box of aContext last closed.
  static int &LastPropPage(TCoreContext &aContext);
};

// The server behind the one box: it builds, applies, undoes and closes.
class TPropBoxServer : public TAbPropServ {
public:
  // Opens the box for aObj, or for the tracked objects of aTrac when it is
  // given; null when there is nothing to show (a guide line, a selection
  // of guide lines only). aObserver runs once when the box has closed. The
  // box works in the program context aContext, which it must not outlive.
  static std::unique_ptr<TAbPropServ> OpenBox(TCoreContext &aContext, TCommonObj *aObj,
                                              const TMultiTrac *aTrac,
                                              std::function<void()> aObserver);
  // The author window of aContext opens this box from now on.
  static void Install(TCoreContext &aContext);

  ~TPropBoxServer() override;

  bool Showing() const override;
  void Close() override;
  const std::vector<TCommonObj *> &Objects() const override { return FObjects; }

  // "適用": one author undo step for the changed panels.
  virtual void Release() = 0;
  // "元に戻す": undoes the applies of this box.
  virtual void MyUndo() = 0;

  TPropertyBox *Box() const { return FBox; }
  TPropRoot &Root() { return *FRoot; }
  TPropWidgets &Widgets() { return FWidgets; }
  TPanelPool *PropList() const { return FPropList.get(); }
  TCommonObj *TargetObj() const { return FRoot->TargetObj; }
  // The applies that recorded an undo step since the box opened or was
  // undone, as their undo numbers.
  const std::vector<int> &Steps() const { return FSteps; }
  // The panels that lie on tab aPage.
  std::vector<TAbPanel *> PanelsOn(int aPage) const { return FPropList->PanelsOn(aPage); }

protected:
  TPropBoxServer(TCoreContext &aContext, std::vector<TCommonObj *> aObjects,
                 std::function<void()> aObserver);
  // The box window and the value tree, for aTarget.
  void CreateBox(TCommonObj *aTarget);
  // Builds, shows the values and shows the box.
  void ShowPage();
  // Fits the box to its width, builds every panel's items under the root,
  // gives them their values, shows the page and lets edits through.
  void FillPanels();
  // The after-apply adjustment of aObj: re-centred when its point count
  // changed (aGrabs before), else the pending move; grips; the maker.
  void AfterApply(TCommonObj *aObj, int aGrabs);
  // Puts aObj where its new priority belongs in its owner's list.
  void ReOrder(TCommonObj *aObj, int aOldPriority);
  // Remembers the undo number pushed since aBefore, when one was.
  void NoteStep(int aBefore);
  // Undoes this box's steps from the top of the stack; stops at a record
  // this box did not push. aEach runs after each step.
  void UndoSteps(const std::function<void()> &aEach);
  void ShowOpeningValues();
  void OkClick();
  void UndoClick();
  void CloseClick();
  void Closed();
  // The system state and the author undo stack of the box's context; null
  // when it keeps none.
  TSysInfo *Sys() const;
  IAuthorUndo *Undo() const;

  TCoreContext &FContext;
  std::vector<TCommonObj *> FObjects;
  std::function<void()> FObserver;
  TPanelSite FSite;
  TPropWidgets FWidgets;
  std::unique_ptr<TPropRoot> FRoot;
  std::unique_ptr<TPanelPool> FPropList;
  QPointer<TPropertyBox> FBox;
  TCommonObj *FSaveActive = nullptr;
  std::vector<int> FSteps;
};

class TSingleBox : public TPropBoxServer {
public:
  TSingleBox(TCoreContext &aContext, TCommonObj *aObj, std::function<void()> aObserver);
  // Leaves one undo record for all the applies of the box.
  ~TSingleBox() override;
  void Release() override;
  void MyUndo() override;
};

class TMultiBox : public TPropBoxServer {
public:
  // aObjects without guide lines; none: no box.
  TMultiBox(TCoreContext &aContext, std::vector<TCommonObj *> aObjects, const TMultiTrac *aTrac,
            std::function<void()> aObserver);
  ~TMultiBox() override;
  void Release() override;
  void MyUndo() override;

private:
  // Builds the shared panels from every object's own pool.
  void BuildShared();

  const TMultiTrac *FTrac;
  std::unique_ptr<TCommonObj> FDummyObj;
};

// Opens the property box from the author window of aContext (call once at
// start-up).
void InstallPropertyBox(TCoreContext &aContext);

} // namespace lumora
