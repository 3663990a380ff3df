/*
 * Builds the property window, fills it with panels for one object or a selection, and writes the
 * edited values back with undo records. Opening goes through OpenBox, which picks a single or
 * multiple server; its constructor creates the window and the value root, collects the panels,
 * gives them values and shows them. An apply pushes the undo record first, lets the root write the
 * values, then adjusts points, position and list order. FSteps carries the undo numbers of these
 * applies to the undo button and to the single server's destructor. Closing the window saves the
 * active tab and runs the observer, which may free the server, so window callbacks must touch no
 * member after that.
 */
#include "author_windows/PropBox.h"

#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "author_windows/AuthorWindowsContext.h"
#include "core/book/MetaBook.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "media/userparts/UserObj.h"
#include "platform/ui/MessageBox.h"
#include "shell/controls/ShellContext.h"
#include "shell/input/Drag.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/MultiTrac.h"
#include "shell/input/PageSurface.h"
#include "shell/input/SimpleHandler.h"
#include "shell/modes/ModeCreator.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

namespace {

// Becomes the placeholder's Name, so the window title of a selection reads "プロパティ : 複数選択".
const QString kMultiName = QStringLiteral("複数選択");

// Whether aObj is still an object of the work page of aContext's current
// book (compared by address only: a freed object is never touched).
bool OnWorkPage(const TCoreContext &aContext, const TCommonObj *aObj) {
  TCommonObj *page = CurrentWorkPage(aContext);
  if (!aObj || !page) return false;
  // The page itself counts as being on the page, without asking its pool.
  if (aObj == page) return true;
  TAbObjectPool *pool = page->Pool();
  return pool && pool->IndexOf(aObj) >= 0;
}

// The values every panel of aGroup shows, record by record, go into
// aPanel's definitions; where they differ, the field stays empty.
void TakeSharedValues(TAbPanel &aPanel, const std::vector<TAbPanel *> &aGroup) {
  // aPanel must have no more entries than the panels of the group are like it in; the callers
  // ensure this by cloning or by SamePanels. For the values 3, 3, 5 the third ends the loop and an
  // empty variant is set; for 3, 3, 3 the field gets 3.
  for (int e = 0; e < aPanel.Count(); ++e) {
    TEntry *entry = aPanel.Entry(e);
    for (int r = 0; r < entry->Count(); ++r) {
      TPropVariant shared;
      bool first = true;
      bool same = true;
      for (TAbPanel *panel : aGroup) {
        TEntry *other = panel->Entry(e);
        // A panel without this entry has no say: it neither supplies the value nor breaks the
        // agreement.
        if (!other) continue;
        const TPropVariant value = other->GetValue(r);
        if (first) {
          shared = value;
          first = false;
        } else if (!(value == shared)) {
          same = false;
          break;
        }
      }
      entry->SetValue(r, same ? shared : TPropVariant());
    }
  }
}

// Entries are compared pairwise by position, so the same entries in another order make a different
// panel. The count check comes first because it keeps the index valid for b. Two panels without
// entries count as the same.
bool SamePanels(const TAbPanel &a, const TAbPanel &b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (!a.Entry(i)->IsSame(*b.Entry(i))) return false;
  return true;
}

// The box as the objects of a selection see it: the last object makes
// the shared panels, then every object registers its callbacks with them.
class TCustomMultiProp : public TQVPropIF {
public:
  TCustomMultiProp(TPanelSite &aSite, TPanelPool &aPool) : FSite(aSite), FPool(aPool) {}

  // Works in two passes, switched by FRegist. In the first a real panel is made and its entry
  // returned; in the second nothing is made, and the n-th call of an object is tied to the n-th
  // panel. This pairing rests on call order alone, so the objects must add their panels in the
  // same order.
  TEntry *AddPanel(QObject *aPage, const QString &aTitle, int aHeight, const TPanelValues &aValues,
                   const TEventProc &aRelease) override {
    if (FRegist) {
      auto made =
          std::make_unique<TCustomMultiPanel>(FSite, aPage, FTarget, aTitle, aHeight, aValues);
      // The raw pointer is noted before the move, since the unique_ptr is empty afterwards; from
      // then on the pool owns the panel.
      FPanels.push_back(made.get());
      return FPool.Add(std::move(made))->Entry(0);
    }
    // Calls beyond the panels made in the first pass register nothing, but are still counted.
    if (FPid < int(FPanels.size())) FPanels[size_t(FPid)]->Register(FTarget, aRelease);
    ++FPid;
    return nullptr;
  }
  void SetPageCaption(QObject *aPage, const QString &aCaption) override {
    if (FSite.SetCaption) FSite.SetCaption(aPage, aCaption);
  }

  // True while the last object makes the panels, false while the objects register their callbacks.
  bool FRegist = false;
  // Borrowed pointers in order of creation; FPid indexes this list.
  std::vector<TCustomMultiPanel *> FPanels;
  TCommonObj *FTarget = nullptr;
  // Position of the next AddPanel call within one object; it has to be set back to 0 before each
  // object registers.
  int FPid = 0;

private:
  TPanelSite &FSite;
  TPanelPool &FPool;
};

// Tabs as wide as their caption needs, and no narrower than the box's tab.
class TPropTabBar : public QTabBar {
protected:
  // With a caption of 28 and a style space of 24 the tab is 52 wide; with a space of 10 the sum is
  // 38 and the minimum of 43 holds.
  QSize tabSizeHint(int aIndex) const override {
    QSize size = QTabBar::tabSizeHint(aIndex);
    const int caption = fontMetrics().horizontalAdvance(tabText(aIndex)) +
                        style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
    size.setWidth(std::max(TPropertyBox::kTabWidth, caption));
    return size;
  }
};

class TPropTabs : public QTabWidget {
public:
  // QTabWidget::setTabBar is protected, hence the subclass, and it must be called before the first
  // tab is added.
  explicit TPropTabs(QWidget *aParent) : QTabWidget(aParent) { setTabBar(new TPropTabBar); }
};

// The box is this much wider than its sheets.
constexpr int kSheetMargin = 4;

} // namespace

// ---- TPropertyBox ----

TPropertyBox::TPropertyBox(TCoreContext &aContext) {
  setObjectName(QStringLiteral("PropertyBox"));
  setWindowTitle(QStringLiteral("プロパティ"));
  // CustomizeWindowHint turns off the default title bar hints, so the wanted ones are listed one
  // by one.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Closing only hides the window; the server's destructor deletes it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  QFont small = font();
  small.setPixelSize(12);
  setFont(small);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(WindowColor(aContext)));
  setPalette(palette);
  setAutoFillBackground(true);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Keeps the layout from imposing its own size limits, as the box sets its size itself in
  // SetBoxWidth and AdjustHeight.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  PageControl1 = new TPropTabs(this);
  // Without scroll buttons, tabs that do not fit could not be reached, which is why FitWidth
  // measures the tab bar.
  PageControl1->setUsesScrollButtons(false);
  // Starting captions in page order, one for each page index; FSite.SetCaption can replace them
  // later.
  static const char16_t *const kCaptions[] = {u"概要", u"実行", u"座標", u"座標", u"表示"};
  for (int i = 0; i < kPropPageCount; ++i) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PropPage%1").arg(i + 1));
    PropPages[size_t(i)] = page;
    PageControl1->addTab(page, QString::fromUtf16(kCaptions[i]));
  }
  layout->addWidget(PageControl1, 1);

  BottomPanel = new QWidget(this);
  BottomPanel->setFixedHeight(kBottomHeight);
  CloseButton = new QPushButton(QStringLiteral("閉じる"), BottomPanel);
  UndoBotton = new QPushButton(QStringLiteral("元に戻す"), BottomPanel);
  OkBotton = new QPushButton(QStringLiteral("適用"), BottomPanel);
  // Three buttons of 59 take 177, which fits in the minimum width of 185.
  CloseButton->setGeometry(0, 0, 59, kBottomHeight);
  UndoBotton->setGeometry(59, 0, 59, kBottomHeight);
  OkBotton->setGeometry(118, 0, 59, kBottomHeight);
  for (QPushButton *button : {CloseButton, UndoBotton, OkBotton}) {
    // Buttons in a QDialog are auto-default, so Enter in a field would otherwise press one of
    // them.
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  layout->addWidget(BottomPanel);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setFixedHeight(kStatusHeight);
  StatusBar1->setSizeGripEnabled(false);
  layout->addWidget(StatusBar1);

  setMinimumWidth(kWidth);
  SetBoxWidth(kWidth);
  resize(kWidth, 500);
}

// A box of 185 gives sheets of 181. The height of the box stays as it is.
void TPropertyBox::SetBoxWidth(int aWidth) {
  resize(aWidth, height());
  // The sheets take the width now: the panels are made as wide as their
  // sheet before the box is shown.
  const int sheet = std::max(aWidth - kSheetMargin, 0);
  for (QWidget *page : PropPages) {
    page->resize(sheet, 460);
    // Only the panels themselves are stretched; the controls inside them are left to PanelResize.
    for (QWidget *panel : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      panel->resize(sheet, panel->height());
  }
}

void TPropertyBox::FitWidth(int aPanels) {
  // The tab bar's hint: its shown tabs side by side.
  const int tabs = PageControl1->tabBar()->sizeHint().width();
  // Only ever widens. Panels of 200 beside tabs of 215 need 219, so a box of 185 grows to 219,
  // while one of 239 stays.
  const int need = std::max(aPanels, tabs) + kSheetMargin;
  if (need > width()) SetBoxWidth(need);
}

// Returns a reference into the context's state, so that Closed can store through it and the next
// box can read it.
int &TPropertyBox::LastPropPage(TCoreContext &aContext) {
  return AuthorWindowsContextOf(aContext).LastPropPage;
}

// ---- TPropBoxServer ----

std::unique_ptr<TAbPropServ> TPropBoxServer::OpenBox(TCoreContext &aContext, TCommonObj *aObj,
                                                     const TMultiTrac *aTrac,
                                                     std::function<void()> aObserver) {
  // When a selection is given it decides alone and aObj is ignored. A selection with just one
  // suitable object still gets a TMultiBox.
  if (aTrac) {
    std::vector<TCommonObj *> objects;
    for (int i = 0; i < aTrac->Count(); ++i)
      if (TCommonObj *obj = aTrac->GetObjs(i); obj && obj->ClassType().HasPropBox())
        objects.push_back(obj);
    if (objects.empty()) return nullptr;
    return std::make_unique<TMultiBox>(aContext, std::move(objects), aTrac, std::move(aObserver));
  }
  if (!aObj || !aObj->ClassType().HasPropBox()) return nullptr;
  return std::make_unique<TSingleBox>(aContext, aObj, std::move(aObserver));
}

void TPropBoxServer::Install(TCoreContext &aContext) {
  // The factory keeps a reference to aContext, so the context must live as long as the factory can
  // be called.
  ShellContextOf(aContext).PropBoxFactory = [&aContext](TCommonObj *aObj, const TMultiTrac *aTrac,
                                                        std::function<void()> aObserver) {
    return OpenBox(aContext, aObj, aTrac, std::move(aObserver));
  };
}

void InstallPropertyBox(TCoreContext &aContext) {
  AuthorWindowsContextOf(aContext);
  TPropBoxServer::Install(aContext);
}

TPropBoxServer::TPropBoxServer(TCoreContext &aContext, std::vector<TCommonObj *> aObjects,
                               std::function<void()> aObserver)
    : FContext(aContext), FObjects(std::move(aObjects)), FObserver(std::move(aObserver)) {
  FWidgets.Context = &aContext;
  // Remembered before the box can change anything; the destructor makes this object active again.
  if (const TSysInfo *sys = Sys()) FSaveActive = sys->ActiveObj();
}

TSysInfo *TPropBoxServer::Sys() const {
  return SysInfoOf(FContext);
}

IAuthorUndo *TPropBoxServer::Undo() const {
  return AuthorUndo(FContext);
}

TPropBoxServer::~TPropBoxServer() {
  // Panels and fields go while the box that holds their controls is whole.
  FPropList.reset();
  FRoot.reset();
  if (FBox) {
    TPropertyBox *box = FBox;
    FBox = nullptr;
    // The connected lambdas hold this server's address; they are cut before hide() so that none
    // can run on a half-destroyed server.
    QObject::disconnect(box, nullptr, nullptr, nullptr);
    box->hide();
    // Deleted later rather than at once, because the server may be freed from within the window's
    // own finished signal.
    box->deleteLater();
  }
  // The object that was active when the box opened is active again.
  TSysInfo *sys = Sys();
  if (!sys) return;
  if (!FSaveActive) {
    sys->ClearActive(nullptr);
  } else if (OnWorkPage(FContext, FSaveActive)) {
    // SetActiveObj is skipped when the object is active already. If it has left the work page in
    // the meantime, nothing is set.
    if (IMouseHandler *handler = sys->GrabHandle(); handler && handler->ActiveObj() != FSaveActive)
      handler->SetActiveObj(FSaveActive);
  }
}

void TPropBoxServer::CreateBox(TCommonObj *aTarget) {
  FRoot = std::make_unique<TPropRoot>(FWidgets);
  // Stays off while panels are built and filled; FillPanels turns it on as its last step.
  FRoot->Enabled = false;
  FRoot->TargetObj = aTarget;
  FBox = new TPropertyBox(FContext);
  TPropertyBox *box = FBox;
  for (int i = 0; i < kPropPageCount; ++i)
    FSite.Pages[size_t(i)] = box->PropPages[size_t(i)];
  FSite.SetCaption = [box](QObject *aPage, const QString &aCaption) {
    const int index = box->PageControl1->indexOf(qobject_cast<QWidget *>(aPage));
    if (index >= 0) box->PageControl1->setTabText(index, aCaption);
  };
  FSite.SetWidth = [box](int aWidth) { box->SetBoxWidth(aWidth); };
  box->PageControl1->setTabText(0, QStringLiteral("概要"));
  if (TMouseEventHandler *handler = PageHandlerOf(Sys()))
    FWidgets.ColorPalette = handler->ColorSample;
  // With the box as context object, these connections end with the window; the destructor cuts
  // them when the server goes first.
  QObject::connect(box->OkBotton, &QPushButton::clicked, box, [this] { OkClick(); });
  QObject::connect(box->UndoBotton, &QPushButton::clicked, box, [this] { UndoClick(); });
  QObject::connect(box->CloseButton, &QPushButton::clicked, box, [this] { CloseClick(); });
  QObject::connect(box->PageControl1, &QTabWidget::currentChanged, box,
                   [box] { box->AdjustHeight(); });
  // QDialog emits finished for reject() as well, so the close button and Close() both end in
  // Closed.
  QObject::connect(box, &QDialog::finished, box, [this] { Closed(); });
}

void TPropertyBox::AdjustHeight() {
  const int page = PageControl1->currentIndex();
  // A tab widget without a current tab reports -1, which must not index PropPages.
  if (page < 0) return;
  int panels = 0;
  for (QObject *child : PropPages[size_t(page)]->children())
    if (auto *panel = qobject_cast<QWidget *>(child)) panels += panel->height();
  // Panels with heights 120 and 80 need 200 + 17 + 25 + 19 + 10 = 271.
  resize(width(), panels + kTabHeight + kBottomHeight + kStatusHeight + 10);
}

// The order matters: all items exist before the titles are fitted, values come after that, and
// Enabled is set last so that filling the fields does not pass for editing.
void TPropBoxServer::FillPanels() {
  FBox->SetBoxWidth(FBox->width());
  for (int i = 0; i < FPropList->Count(); ++i)
    FPropList->Panel(i)->GenItem(*FRoot);
  FWidgets.FitTitles();
  for (int i = 0; i < FPropList->Count(); ++i)
    FPropList->Panel(i)->SetupValue();
  ShowPage();
  FRoot->Enabled = true;
}

void TPropBoxServer::ShowPage() {
  TPropertyBox *box = FBox;
  if (!box) return;
  TCommonObj *target = FRoot->TargetObj;
  box->setWindowTitle(QStringLiteral("プロパティ : ") + (target ? target->Name : QString()));
  // A sheet shows when a panel lies on it.
  std::array<bool, kPropPageCount> used{};
  for (int i = 0; i < FRoot->Count(); ++i)
    if (TEntry *entry = FRoot->Pool(i)->Entry())
      if (const int page = FSite.PageIndex(entry->Page()); page >= 0) used[size_t(page)] = true;
  // Has to precede FitWidth, whose measure covers the shown tabs only.
  for (int i = 0; i < kPropPageCount; ++i)
    box->PageControl1->setTabVisible(i, used[size_t(i)]);
  box->FitWidth(FWidgets.NeededWidth());
  // Fields that fill their panel follow its width.
  for (int i = 0; i < FRoot->Count(); ++i)
    FRoot->Pool(i)->PanelResize();
  const int last = TPropertyBox::LastPropPage(FContext);
  // A remembered tab that is out of range or has no panels for this target gives way to tab 0.
  const int active = last >= 0 && last < kPropPageCount && used[size_t(last)] ? last : 0;
  box->PageControl1->setCurrentIndex(active);
  // Called directly because currentChanged is not emitted when the index stays the same.
  box->AdjustHeight();
  if (const TSysInfo *sys = Sys(); sys && sys->GetHomeRect) {
    const TRect home = sys->GetHomeRect(box);
    box->move(home.Left, home.Top);
  }
  box->show();
}

bool TPropBoxServer::Showing() const {
  return FBox && FBox->isVisible();
}

// A box that is already hidden is left alone, so a repeated call does not report a second closing.
void TPropBoxServer::Close() {
  // The box reports its closing, which may free this server: nothing of
  // it is touched after.
  if (FBox && FBox->isVisible()) FBox->reject();
}

void TPropBoxServer::Closed() {
  if (FBox) TPropertyBox::LastPropPage(FContext) = FBox->PageControl1->currentIndex();
  // The callback is moved to a local first: it may free this server, and with it FObserver, while
  // it runs.
  if (auto observer = std::move(FObserver)) observer();
}

void TPropBoxServer::OkClick() {
  TCommonObj *target = FRoot ? FRoot->TargetObj : nullptr;
  if (!target || !FBox) return;
  FBox->CanClose = false;
  try {
    Release();
  } catch (const std::exception &) {
    MessageBox(FContext.Platform())
        .Show(QStringLiteral("「") + target->Name +
                  QStringLiteral("」の設定を変更できませんでした。"),
              QString());
  }
  // FBox is a QPointer and turns null if the window is deleted during the apply, so it is tested
  // again after Release.
  if (FBox) FBox->CanClose = true;
  if (TCustomMaker *maker = FRoot->TargetObj ? FRoot->TargetObj->Maker() : nullptr)
    maker->Invalidate(false);
  if (FBox) FBox->raise();
}

void TPropBoxServer::UndoClick() {
  TCommonObj *target = FRoot ? FRoot->TargetObj : nullptr;
  if (!target) return;
  MyUndo();
  TMouseEventHandler *handler = PageHandlerOf(Sys());
  // If the target is being dragged, the drag is opened again so that its grips match the restored
  // points.
  if (handler && handler->Drag() && handler->ActiveObj() == target) {
    handler->Drag()->Open(target);
    handler->Drag()->RefreshGrabs();
  }
  if (TCustomMaker *maker = target->Maker()) maker->Invalidate(false);
}

// Closing applies the fields first. The window closes even when the apply failed and a message was
// shown; after reject() the server may be gone.
void TPropBoxServer::CloseClick() {
  OkClick();
  if (FBox) FBox->reject();
}

// With aBefore at 7, a top number of 8 is noted as a new step; a top of 7 means the apply pushed
// nothing.
void TPropBoxServer::NoteStep(int aBefore) {
  IAuthorUndo *undo = Undo();
  if (!undo || undo->Count() == 0) return;
  const int no = undo->TopUndoNo();
  if (no > aBefore) FSteps.push_back(no);
}

void TPropBoxServer::UndoSteps(const std::function<void()> &aEach) {
  IAuthorUndo *undo = Undo();
  // Only the records of this box's applies are undone; anything pushed on
  // top of them by another edit stops the undo.
  while (undo && !FSteps.empty() && undo->Count() > 0 && undo->TopUndoNo() == FSteps.back()) {
    undo->ExecuteUndo();
    FSteps.pop_back();
    if (aEach) aEach();
  }
  // Steps left under a foreign record are forgotten too, so a later undo from this box does not
  // reach them.
  FSteps.clear();
}

// Edits are switched off while the fields are refilled, and the earlier state is put back
// afterwards.
void TPropBoxServer::ShowOpeningValues() {
  const bool enabled = FRoot->Enabled;
  FRoot->Enabled = false;
  for (int i = 0; i < FPropList->Count(); ++i)
    FPropList->Panel(i)->SetupValue();
  FRoot->Enabled = enabled;
}

void TPropBoxServer::AfterApply(TCommonObj *aObj, int aGrabs) {
  TCustomMaker *maker = aObj->Maker();
  // An object that changed its number of points is centred anew; a move
  // asked for in the same apply is dropped.
  const bool recentred = aObj->Param.Grabs != aGrabs;
  if (recentred && maker) {
    maker->SetCenter();
    aObj->ReMake();
  }
  const TRealPoint offset = FSite.MoveOffset;
  // Cleared once copied, so the same offset cannot be applied a second time.
  FSite.MoveOffset = {0, 0};
  // Offsets under 0.001 in both directions count as no move; (0, 0.5) still moves the object.
  if (!recentred && !(std::fabs(offset.rx) < 0.001 && std::fabs(offset.ry) < 0.001)) {
    if (maker) maker->Invalidate(false);
    aObj->ReMakeFrontObj(nullptr, nullptr);
    auto *represent = dynamic_cast<IRepresent *>(aObj);
    // Objects that can give their points are moved by rebuilding them from shifted points: (10,10)
    // and (20,10) with offset (5,0) become (15,10) and (25,10). Others use Move.
    if (represent && maker && aObj->Param.Grabs > 0) {
      TGrabRect grabs(size_t(aObj->Param.Grabs));
      represent->PolygonToGrab(grabs);
      for (TRealPoint &point : grabs)
        point = AddRealPoint(point, offset);
      maker->ReMake(grabs);
      maker->Invalidate(false);
    } else {
      aObj->Move(offset);
    }
  }
  TMouseEventHandler *handler = PageHandlerOf(Sys());
  if (handler && handler->Drag() && handler->ActiveObj() == aObj) {
    handler->Drag()->Open(aObj);
    handler->Drag()->RefreshGrabs();
  }
  if (maker) maker->ReleaseProperty();
}

void TPropBoxServer::ReOrder(TCommonObj *aObj, int aOldPriority) {
  TAbObjectPool *list = aObj->Owner();
  const int current = list ? list->IndexOf(aObj) : -1;
  // An object without an owner list, or not in it, has no order to change.
  if (current < 0) return;
  // Taken out, it goes before the first remaining object of greater
  // priority, or last: where reading the page would put it.
  int index = list->Count() - 1;
  // Counts positions as if aObj were already taken out. With priorities 1, 2, 3, 4 and the first
  // raised to 3, the objects 2 and 3 are passed and 4 stops the search, so it moves to index 2,
  // behind its equal.
  int remaining = 0;
  for (int i = 0; i < list->Count(); ++i) {
    if (i == current) continue;
    if (list->Items(i)->Param.Priority > aObj->Param.Priority) {
      index = remaining;
      break;
    }
    ++remaining;
  }
  if (index != current) list->Move(current, index);
  if (auto *user = dynamic_cast<TCustomUserObj *>(aObj)) user->PriorityChange(aOldPriority);
  if (TCommonObj *root = FContext.MakeInfo().Root()) root->ReMake();
}

// ---- TSingleBox ----

TSingleBox::TSingleBox(TCoreContext &aContext, TCommonObj *aObj, std::function<void()> aObserver)
    : TPropBoxServer(aContext, {aObj}, std::move(aObserver)) {
  // Comes first because the panel pool works with FSite, whose pages CreateBox fills in.
  CreateBox(aObj);
  if (TCustomMaker *maker = aObj->Maker()) maker->OpenProperty();
  FPropList = std::make_unique<TPanelPool>(FSite, aObj);
  FPropList->PropertyPages();
  FillPanels();
}

TSingleBox::~TSingleBox() {
  // The applies after the first are withdrawn from the top of the stack, so
  // that one undo step brings back the object as it was when the box
  // opened. Records another edit pushed on top stay, and so do these.
  IAuthorUndo *undo = Undo();
  TCommonObj *target = FObjects.front();
  if (!undo || FSteps.size() < 2) return;
  // Steps 4, 5, 6 give 5 and 6 here: those two are removed from the top and the loop stops at 4,
  // the record of the opening state.
  const std::vector<int> later(FSteps.begin() + 1, FSteps.end());
  while (undo->Count() > 0) {
    // An entry the animation recorder wrapped has no operator of its own.
    const int op = undo->TopOperator();
    if (op < 0 || std::find(later.begin(), later.end(), undo->TopUndoNo()) == later.end()) break;
    const int count = undo->Count();
    undo->RemoveTop(op, target);
    // A first call may only clear the note of a dropped repeat.
    if (undo->Count() == count) undo->RemoveTop(op, target);
    // If the second call removed nothing either, the loop must end, or it would never finish.
    if (undo->Count() == count) break;
  }
}

void TSingleBox::Release() {
  TCommonObj *target = FRoot->TargetObj;
  if (!target) return;
  if (IAuthorUndo *undo = Undo()) {
    // The record is added before any value is written, so that it holds the state to return to.
    const int before = undo->UndoNo();
    undo->Add(auEdit, target, true);
    NoteStep(before);
  }
  // Taken before the root writes the values; AfterApply and ReOrder need the old numbers to see a
  // change.
  const int priority = target->Param.Priority;
  const int grabs = target->Param.Grabs;
  FSite.MoveOffset = {0, 0};
  FRoot->Release();
  AfterApply(target, grabs);
  if (target->Param.Priority != priority) ReOrder(target, priority);
}

void TSingleBox::MyUndo() {
  TCommonObj *target = FRoot->TargetObj;
  if (!target) return;
  // Holds the parameters from before the step being undone; the callback renews it after each
  // step, so every UndoProperty call gets the state just left.
  TObjParam before = target->Param;
  UndoSteps([this, target, &before] {
    FSite.MoveOffset = {0, 0};
    if (TCustomMaker *maker = target->Maker()) maker->UndoProperty(before);
    before = target->Param;
  });
  ShowOpeningValues();
}

// ---- TMultiBox ----

TMultiBox::TMultiBox(TCoreContext &aContext, std::vector<TCommonObj *> aObjects,
                     const TMultiTrac *aTrac, std::function<void()> aObserver)
    : TPropBoxServer(aContext, std::move(aObjects), std::move(aObserver)), FTrac(aTrac) {
  // Leaves FBox and FRoot null, so Showing() is false.
  if (FObjects.empty()) return;
  FDummyObj = NewObject<TDummyDrawObj>();
  FDummyObj->Name = kMultiName;
  CreateBox(FDummyObj.get());
  FPropList = std::make_unique<TPanelPool>(FSite, FDummyObj.get());
  BuildShared();
  // BuildShared points the root at each object in turn, so the placeholder is put back before the
  // panels are filled.
  FRoot->TargetObj = FDummyObj.get();
  FillPanels();
}

// FDummyObj belongs to this class and is destroyed before the base destructor runs, so leaving the
// panels to the base would be too late.
TMultiBox::~TMultiBox() {
  // Every apply of a selection stays its own undo step. The panels go
  // before the placeholder they were built for.
  FPropList.reset();
  FRoot.reset();
}

void TMultiBox::BuildShared() {
  // The pools live until the end of this function; the groups below only borrow their panels, and
  // just clones or new panels go into FPropList.
  std::vector<std::unique_ptr<TPanelPool>> boxList;
  for (TCommonObj *obj : FObjects) {
    FRoot->TargetObj = obj;
    boxList.push_back(std::make_unique<TPanelPool>(FSite, obj));
    boxList.back()->PropertyPages();
  }
  TPanelPool &first = *boxList.front();
  // A panel of the first object is taken when every pool has a like one.
  std::vector<std::vector<bool>> used(boxList.size());
  for (size_t p = 0; p < boxList.size(); ++p)
    used[p].assign(size_t(boxList[p]->Count()), false);
  std::vector<std::vector<TAbPanel *>> customGroups;
  for (int i = 0; i < first.Count(); ++i) {
    TAbPanel *panel = first.Panel(i);
    std::vector<TAbPanel *> group{panel};
    std::vector<int> picks{i};
    // The size test stops the search at the first pool without a match. With three objects, a
    // panel found in the second but not in the third leaves a group of 2 and is dropped.
    for (size_t p = 1; p < boxList.size() && group.size() == p; ++p)
      for (int j = 0; j < boxList[p]->Count(); ++j)
        if (!used[p][size_t(j)] && SamePanels(*panel, *boxList[p]->Panel(j))) {
          group.push_back(boxList[p]->Panel(j));
          picks.push_back(j);
          break;
        }
    if (group.size() != boxList.size()) continue;
    // Marked only for a complete group, so a dropped panel blocks nothing. The marks keep two like
    // panels of the first object from sharing one panel of another.
    for (size_t p = 0; p < picks.size(); ++p)
      used[p][size_t(picks[p])] = true;
    if (panel->IsCustom()) {
      customGroups.push_back(std::move(group));
      continue;
    }
    TAbPanel *clone = FPropList->Add(panel->Create());
    TakeSharedValues(*clone, group);
  }
  if (customGroups.empty()) return;

  // The shared own panels: made by the last object, applied through each
  // object's own callback.
  TCustomMultiProp prop(FSite, *FPropList);
  std::unique_ptr<TOwnProp> keep;
  TCommonObj *last = FObjects.back();
  if (IfOwnProp *own = OwnPropOf(last, keep)) {
    prop.FRegist = true;
    prop.FTarget = last;
    own->AddCustomPanels(prop, FSite.Pages);
  }
  prop.FRegist = false;
  // The last object takes part again, as its first pass made the panels without registering its
  // callbacks.
  for (TCommonObj *obj : FObjects) {
    std::unique_ptr<TOwnProp> adapter;
    IfOwnProp *own = OwnPropOf(obj, adapter);
    if (!own) continue;
    prop.FPid = 0;
    prop.FTarget = obj;
    own->AddCustomPanels(prop, FSite.Pages);
  }
  // Each group hands its values to one panel at most, so two like panels get the values of two
  // different groups.
  std::vector<bool> taken(customGroups.size(), false);
  for (TCustomMultiPanel *panel : prop.FPanels)
    for (size_t g = 0; g < customGroups.size(); ++g)
      if (!taken[g] && SamePanels(*panel, *customGroups[g].front())) {
        TakeSharedValues(*panel, customGroups[g]);
        taken[g] = true;
        break;
      }
}

void TMultiBox::Release() {
  if (FObjects.empty()) return;
  if (IAuthorUndo *undo = Undo()) {
    const int before = undo->UndoNo();
    // One record covers the whole selection, so a single undo step brings back all its objects.
    undo->AddMulti(auEdit, FObjects, true);
    NoteStep(before);
  }
  for (TCommonObj *obj : FObjects) {
    FRoot->TargetObj = obj;
    const int priority = obj->Param.Priority;
    const int grabs = obj->Param.Grabs;
    // The same panels serve every object: they are aimed at obj before the root writes their
    // values.
    for (int i = 0; i < FPropList->Count(); ++i)
      FPropList->Panel(i)->SetTarget(obj);
    FSite.MoveOffset = {0, 0};
    FRoot->Release();
    AfterApply(obj, grabs);
    if (obj->Param.Priority != priority) ReOrder(obj, priority);
  }
  FRoot->TargetObj = FDummyObj.get();
  for (int i = 0; i < FPropList->Count(); ++i)
    FPropList->Panel(i)->SetTarget(FDummyObj.get());
  // The selection shows its objects as they now are.
  TMouseEventHandler *handler = PageHandlerOf(Sys());
  auto *multi = handler ? dynamic_cast<TCustomMultiObjEvent *>(handler->MouseEvent()) : nullptr;
  // FTrac is only compared, not followed: the selection is refreshed just when the mouse handler
  // still holds the same one.
  if (multi && multi->MultiTrac() == FTrac) {
    multi->MultiTrac()->Invalidate();
    multi->MultiTrac()->Refresh();
    multi->MultiTrac()->Invalidate();
  }
}

void TMultiBox::MyUndo() {
  // No callback is passed, which UndoSteps allows for by testing it before each call.
  UndoSteps({});
  ShowOpeningValues();
}

} // namespace lumora
