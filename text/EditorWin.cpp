/*
 * Runs in-place text editing in a window laid over a text object or a note panel, with an editing
 * area, an optional scroll bar and a context menu. Keys the input control leaves reach the window,
 * which looks them up among the menu's shortcuts; the menu then acts on the input control and the
 * editor setup. An application-wide event filter watches for presses and focus changes elsewhere
 * and asks, through RequestEnd, for the edit to end. The window switches the author window's main
 * menu and arrow keys off and on through Host(), and it is freed by deleteLater because it may be
 * closed from within its own events.
 */
#include "text/EditorWin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "core/model/BaseWindow.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/SysInterfaces.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Clipboard.h"
#include "shell/input/PageSurface.h"
#include "text/AbSpec.h"
#include "text/Attr.h"
#include "text/CaretInterfaces.h"
#include "text/EditorIf.h"
#include "text/StrAttr.h"
#include "text/TextContext.h"
#include "text/TextFormDlg.h"
#include "text/TextStore.h"

namespace lumora {

namespace {

constexpr uint16_t kDeleteKey = 46;

// The text part of the context aObj was made in; null without one.
TTextContext *TextPartOf(const TCommonObj *aObj) {
  TCoreContext *context = aObj ? aObj->Context() : nullptr;
  return context ? &TextContextOf(*context) : nullptr;
}

// A widget the author window of aText keeps the edit going for.
bool KeptForEdit(const TTextContext *aText, QObject *aWidget) {
  return aText && aText->EditorWinHost.KeepsEditing && aText->EditorWinHost.KeepsEditing(aWidget);
}

// Counts a menu or dialog of the editor as open for its lifetime.
struct TBusyScope {
  // Held by reference, so the menu's own counter goes down again on every way out of the scope,
  // early returns included.
  int &count;
  explicit TBusyScope(int &aCount) : count(aCount) { ++count; }
  ~TBusyScope() { --count; }
};

} // namespace

// ---- TLMPopup ----

TLMPopup::TLMPopup(QWidget *aParent, TTextContext *aText) : TPopupMenu(aParent), FText(aText) {
  setObjectName(QStringLiteral("LMPopup"));
  auto item = [this](const QString &aCaption, const QString &aKeys) {
    QAction *action = addAction(aCaption);
    if (!aKeys.isEmpty()) action->setShortcut(QKeySequence(aKeys));
    // The keys reach the items through the editor window only.
    action->setShortcutContext(Qt::WidgetShortcut);
    // Items start disabled; Prepare sets their real state just before the menu shows or a shortcut
    // is looked up.
    action->setEnabled(false);
    return action;
  };
  FFont = item(QStringLiteral("フォント(&F)"), QStringLiteral("Ctrl+F"));
  FForm = item(QStringLiteral("書式(&D)"), QString());
  FL2 = addSeparator();
  FSelAll = item(QStringLiteral("すべて選択(&A)"), QStringLiteral("Ctrl+A"));
  FUndo = item(QStringLiteral("元に戻す(&U)"), QStringLiteral("Ctrl+Z"));
  FCut = item(QStringLiteral("切り取り(&T)"), QStringLiteral("Ctrl+X"));
  FCopy = item(QStringLiteral("コピー(&C)"), QStringLiteral("Ctrl+C"));
  FPaste = item(QStringLiteral("貼り付け(&P)"), QStringLiteral("Ctrl+V"));
  FDelete = item(QStringLiteral("削除(&X)"), QStringLiteral("Del"));
  FDelete->setVisible(false);
  FDelete->setEnabled(true);

  // While the menu is up the count is raised, so that opening it is not taken for leaving the
  // editor.
  connect(this, &QMenu::aboutToShow, this, [this] {
    ++FBusy;
    Prepare();
  });
  connect(this, &QMenu::aboutToHide, this, [this] { --FBusy; });
  connect(FFont, &QAction::triggered, this, [this] { FontExecute(); });
  connect(FForm, &QAction::triggered, this, [this] { FormExecute(); });
  connect(FSelAll, &QAction::triggered, this, [this] {
    if (FIO) FIO->SelectAll();
  });
  connect(FUndo, &QAction::triggered, this, [this] {
    if (!FIO || !FIO->GetUndo()) return;
    FIO->GetUndo()->ExecuteUndo();
    if (FManager) FManager->TextChanged();
  });
  connect(FCut, &QAction::triggered, this, [this] {
    // A read-only text is still copied to the clipboard; only the removal is left out.
    if (!FIO) return;
    FIO->CopySelection();
    if (!FIO->ReadOnly()) FIO->ProcessKeys(QString(QChar(kDeleteKey)), true);
  });
  connect(FCopy, &QAction::triggered, this, [this] {
    if (FIO) FIO->CopySelection();
  });
  connect(FPaste, &QAction::triggered, this, [this] {
    if (FIO) FIO->PasteClipboard();
  });
  connect(FDelete, &QAction::triggered, this, [this] {
    if (FIO && !FIO->ReadOnly()) FIO->ProcessKeys(QString(QChar(kDeleteKey)), true);
  });
}

TLMPopup::~TLMPopup() = default;

void TLMPopup::SetManager(TEditorIf *aManager, IAbIO *aIO) {
  FManager = aManager;
  FIO = aIO;
}

// Reads the state afresh from the input control, the setup and the clipboard, since all of these
// change between two uses. Both pointers are needed before anything but the delete item is judged,
// so a menu without a manager offers no editing.
void TLMPopup::Prepare() {
  const bool editing = FIO && FManager;
  FFont->setEnabled(editing);
  FForm->setEnabled(editing);
  FSelAll->setEnabled(editing && !FManager->Empty());
  FUndo->setEnabled(editing && FIO->GetUndo() && FIO->GetUndo()->CanUndo());
  FCut->setEnabled(editing);
  FCopy->setEnabled(editing);
  FPaste->setEnabled(editing && !ClipboardText().isEmpty());
  FDelete->setEnabled(true);
}

QAction *TLMPopup::ActionFor(const QKeySequence &aKeys) {
  for (QAction *action : actions())
    if (!action->shortcut().isEmpty() &&
        action->shortcut().matches(aKeys) == QKeySequence::ExactMatch) {
      // The menu may never have been opened, so the enabled states must be refreshed before the
      // caller asks for them. A disabled item is returned as well.
      Prepare();
      return action;
    }
  return nullptr;
}

// Fills FStrAttr with a new attribute that takes on the current one, so the dialogs' changes are
// made on an object apart from the text's items. It stays null when there is no store or no
// attribute to start from, which the callers check.
void TLMPopup::TakeCurrentAttr() {
  FStrAttr.reset();
  if (!FManager || !FManager->TextIF() || !FManager->TextIF()->Attr()) return;
  FStrAttr = FManager->TextIF()->Attr()->New(eaCrlf);
  if (TStrAttr *current = FManager->CurrentAttr()) FStrAttr->Assign(*current);
}

void TLMPopup::FontExecute() {
  if (!FIO || !FManager) return;
  TTextFormDlg *dialog = TextFormDlg(FText);
  if (!dialog) return;
  // A shortcut can start this with no menu showing, so the dialog needs its own count to keep
  // RequestEnd from ending the edit under it.
  TBusyScope busy(FBusy);
  TakeCurrentAttr();
  if (!FStrAttr) return;
  // An attribute without a font of its own shows the setup's base font in the dialog.
  TFont font = FStrAttr->Font() ? *FStrAttr->Font() : *FManager->Font();
  if (!dialog->ChooseFont(font)) return;
  // The undo entry goes in before the selection changes, and only once the dialog was accepted, so
  // a cancelled choice leaves no entry.
  if (IUndo *undo = FIO->GetUndo()) undo->Add(kUndoFont);
  FStrAttr->SetFont(std::make_shared<TFont>(font));
  // The cell height follows the new font size; otherwise the attribute would keep the height of
  // the former font.
  FStrAttr->SetCelHeight(float(font.Size()));
  FIO->SetSelectionAttr(*FStrAttr);
}

void TLMPopup::FormExecute() {
  if (!FIO || !FManager) return;
  TTextFormDlg *dialog = TextFormDlg(FText);
  if (!dialog) return;
  TBusyScope busy(FBusy);
  int result = TTextFormDlg::kResultApply;
  // Apply brings the dialog up again after the changes are made, and any other result but Cancel
  // applies once and leaves. Cancel returns at once, and what earlier rounds applied stays. Each
  // round reads the attribute and the setup again, so the dialog shows the values as they now are.
  while (result == TTextFormDlg::kResultApply) {
    TakeCurrentAttr();
    if (!FStrAttr) return;
    dialog->SetLayout(FManager->Layout());
    dialog->SetCharacterExtra(RoundReal(FStrAttr->FCharExtra));
    dialog->SetSymbol(FManager->SymbolIndicate());
    dialog->SetAutoLine(true);
    dialog->SetLineHeight(RoundReal(FStrAttr->HeightRate));
    dialog->SetKinsoku(FManager->Kinsoku());
    dialog->SetLabelForm(FManager->LabelObj());
    dialog->SetMargin(FManager->Margin());
    dialog->SetBorderLine(FManager->BorderLine());
    result = dialog->Execute();
    if (result == TTextFormDlg::kResultCancel) return;
    // The setters for kinsoku, border and layout belong to TAbSpec and not to TEditorIf, hence the
    // cast.
    auto *setup = dynamic_cast<TAbSpec *>(FManager);
    if (!setup) return;
    if (dialog->Kinsoku() != setup->Kinsoku()) {
      setup->SetKinsoku(dialog->Kinsoku());
      // This flag makes SetMargin run below even when the margins themselves are unchanged; the
      // border and symbol changes use it in the same way.
      dialog->ModifiedMargin = true;
    }
    if (dialog->BorderLine() != setup->BorderLine()) {
      setup->SetBorderLine(dialog->BorderLine());
      dialog->ModifiedMargin = true;
    }
    if (dialog->Symbol() != setup->SymbolIndicate()) {
      setup->SetSymbolIndicate(dialog->Symbol());
      dialog->ModifiedMargin = true;
    }
    if (dialog->ModifiedMargin) setup->SetMargin(dialog->Margin());
    setup->SetLayout(dialog->Layout());
    FStrAttr->FCharExtra = float(dialog->CharacterExtra());
    FStrAttr->HeightRate = float(dialog->LineHeight());
    FStrAttr->SetFont(nullptr);
    FIO->SetSelectionAttr(*FStrAttr);
  }
}

// ---- TLMEditor ----

TLMEditor::TLMEditor(QWidget *aOwner, TTextContext *aText) : QWidget(aOwner) {
  if (!aOwner) return;
  setObjectName(QStringLiteral("LMEditor"));
  // Mouse events pass through to the window beneath, which therefore gets the clicks on the text.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(aOwner->rect());
  lower();
  FPopupMenu = new TLMPopup(this, aText);
}

void TLMEditor::SetSpec(TEditorIf *aValue) {
  FAbSpec = aValue;
  if (!FAbSpec) return;
  FAbSpec->SetPopupMenu(FPopupMenu);
  // The menu keeps the input control that IO() answers at this moment, so a setup whose input
  // control is replaced must be set here again.
  if (FPopupMenu) FPopupMenu->SetManager(FAbSpec, FAbSpec->IO());
}

void TLMEditor::SetFocus() {
  if (!FAbSpec) return;
  FAbSpec->SetFocus();
  FAbSpec->RefreshCaret();
}

void TLMEditor::ResizeTo(int aScrollWidth) {
  if (!FAbSpec || !parentWidget()) return;
  const QWidget *parent = parentWidget();
  setGeometry(0, 0, std::max(parent->width() - aScrollWidth, 0), parent->height());
  // Right and bottom are one past the last pixel: a parent 200 wide and 40 high with a bar of 17
  // gives the rectangle 0, 0, 183, 40.
  FAbSpec->SetBoundsRect({x(), y(), x() + width(), y() + height()});
}

bool TLMEditor::Modified() const {
  return FAbSpec && FAbSpec->Modified();
}

bool TLMEditor::LoadFromSrtFile(const QString &) {
  return false;
}

// ---- TLMEditorWin ----

TLMEditorWin::TLMEditorWin(TCommonObj *aObj, bool aScroll)
    : TEditorForm(aObj ? PageSurfaceOf(*aObj) : nullptr, aObj ? aObj->Context() : nullptr),
      FText(TextPartOf(aObj)) {
  setObjectName(QStringLiteral("LMEditorWin"));
  // Bounds from 100, 50 to 300, 90 give a window at 101, 51 that is 199 wide and 39 high. Without
  // an object, or with very small bounds, the sides are held to at least 1.
  const TRect b = aObj ? aObj->BoundsRect() : TRect{};
  // No frame: the client area is the window, one pixel inside the bounds.
  setGeometry(b.Left + 1, b.Top + 1, std::max(b.Width() - 1, 1), std::max(b.Height() - 1, 1));
  // The bar has to be there before the minimum width is taken, so that this width includes it, and
  // before Setup, which subtracts it from the editing area.
  if (aScroll) MakeScroll(false);
  // As high as the object; it can only grow in width.
  setFixedHeight(height());
  setMinimumWidth(width());
  setMaximumWidth(QWIDGETSIZE_MAX);
  Setup(true);
}

TLMEditorWin::TLMEditorWin(QWidget *aOwner, TCommonObj *aObj, bool aInside)
    : TEditorForm(aOwner && aOwner->parentWidget() ? aOwner->parentWidget()->parentWidget()
                                                   : nullptr,
                  aObj ? aObj->Context() : nullptr),
      FText(TextPartOf(aObj)) {
  setObjectName(QStringLiteral("LMEditorWin"));
  // The window becomes a sibling of the owner's parent, so that panel's geometry is already in the
  // right coordinates and the window covers it exactly.
  if (aOwner && aOwner->parentWidget()) setGeometry(aOwner->parentWidget()->geometry());
  MakeScroll(aInside);
  Setup(false);
}

TLMEditorWin::~TLMEditorWin() {
  // Does nothing if CloseWin has already removed the filter.
  qApp->removeEventFilter(this);
  // A window freed from the event loop may outlive its context: the author
  // window is told only while that runs.
  if (TEditorWinHost *host = Host()) {
    // Only a window that switched the main menu off switches it on again; one opened over a note
    // panel leaves it alone.
    if (FMainMenuOff && host->SetMainMenuEnabled) host->SetMainMenuEnabled(true);
    if (host->SetArrowKeyEnabled) host->SetArrowKeyEnabled(true);
  }
}

void TLMEditorWin::Setup(bool aMainMenu) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(true);
  QPalette cream = palette();
  cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
  setPalette(cream);
  FEditor = new TLMEditor(this, FText);
  FEditor->setGeometry(0, 0, std::max(width() - (FScrollBar ? FScrollBar->width() : 0), 0),
                       height());
  if (aMainMenu) {
    FMainMenuOff = true;
    if (TEditorWinHost *host = Host(); host && host->SetMainMenuEnabled)
      host->SetMainMenuEnabled(false);
  }
  // Installed on the application, because presses and focus changes in other widgets would not
  // reach a filter on this window.
  qApp->installEventFilter(this);
}

void TLMEditorWin::MakeScroll(bool aInside) {
  // A temporary bar tells the width the current style gives to scroll bars.
  const int barWidth = QScrollBar(Qt::Vertical).sizeHint().width();
  // Outside, the window grows by the bar and the text keeps its width: 199 with a bar of 17
  // becomes 216. Inside, the bar takes its room from the text.
  if (!aInside) resize(width() + barWidth, height());
  QScrollBar *bar = CreateScrollBar();
  // Using the bar must not take the keyboard focus away from the text.
  bar->setFocusPolicy(Qt::NoFocus);
  bar->setRange(0, 1);
  bar->setPageStep(100);
  bar->setSingleStep(1);
  bar->setValue(0);
}

// Answers the editing area without the scroll bar, in the coordinates of the window's parent.
// Width and height are added to the left and top because QRect's right() and bottom() lie one
// pixel short of the edge that TRect means.
TRect TLMEditorWin::ObjRect() const {
  const QRect r = FEditor ? FEditor->geometry() : rect();
  return {x() + r.left(), y() + r.top(), x() + r.left() + r.width(), y() + r.top() + r.height()};
}

// Follows QObject parents rather than widget geometry, so the menu, a child of the editor, belongs
// to the window even though it shows as a separate one.
bool TLMEditorWin::Owns(QObject *aObject) const {
  for (QObject *o = aObject; o; o = o->parent())
    if (o == this) return true;
  return false;
}

// Goes through LiveText() instead of FText, as the text context can be gone before the window;
// callers must check for null and for each callback being set.
TEditorWinHost *TLMEditorWin::Host() const {
  TTextContext *text = LiveText();
  return text ? &text->EditorWinHost : nullptr;
}

void TLMEditorWin::RequestEnd() {
  // One click outside can bring both a press and a focus change; the flag joins them into a single
  // end.
  if (FEndRequested || FClosing) return;
  if (FEditor && FEditor->PopupMenu() && FEditor->PopupMenu()->Busy()) return;
  FEndRequested = true;
  // Ended once the event that asked for it is done with the window.
  QPointer<TLMEditorWin> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    // Cleared before the handler runs, so that a later request counts if the handler leaves the
    // window open.
    self->FEndRequested = false;
    if (self->OnEndEdit) self->OnEndEdit();
    // A handler that ends in CloseWin only schedules the deletion, so the window can still be
    // asked for its host here.
    if (TEditorWinHost *host = self->Host(); host && host->RequestCloseDialog)
      host->RequestCloseDialog();
  });
}

bool TLMEditorWin::eventFilter(QObject *aWatched, QEvent *aEvent) {
  switch (aEvent->type()) {
  case QEvent::MouseButtonPress:
    // A press outside the window (and outside the editor's menu and
    // dialogs) ends the edit; the press goes on to its target.
    if (aWatched->isWidgetType() && !Owns(aWatched) && !qobject_cast<QMenu *>(aWatched) &&
        !QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
        !KeptForEdit(LiveText(), aWatched))
      RequestEnd();
    break;
  case QEvent::FocusIn:
    // Focus can also move by keyboard or by code, with no press. The isWidgetType test must stay
    // first, since the cast to QWidget relies on it. Widgets in any dialog are left out, whether
    // or not the dialog is modal.
    if (aWatched->isWidgetType() && !Owns(aWatched) && !qobject_cast<QMenu *>(aWatched) &&
        !qobject_cast<QDialog *>(static_cast<QWidget *>(aWatched)->window()) &&
        !QApplication::activePopupWidget() && !KeptForEdit(LiveText(), aWatched))
      RequestEnd();
    break;
  default:
    break;
  }
  return TEditorForm::eventFilter(aWatched, aEvent);
}

bool TLMEditorWin::event(QEvent *aEvent) {
  if (aEvent->type() == QEvent::ShortcutOverride) {
    // Every shortcut is the editor's while it is active.
    aEvent->accept();
    // Qt then delivers the combination as an ordinary key press, which is how Ctrl+Z can come to
    // keyPressEvent instead of setting off a shortcut of the author window.
    return true;
  }
  return TEditorForm::event(aEvent);
}

void TLMEditorWin::keyPressEvent(QKeyEvent *aEvent) {
  // Keys the input control leaves: the context menu's shortcuts.
  const QKeySequence keys(aEvent->keyCombination());
  if (FEditor && FEditor->PopupMenu())
    if (QAction *action = FEditor->PopupMenu()->ActionFor(keys)) {
      // The shortcut of a disabled item is swallowed too, so it cannot act on the page behind.
      if (action->isEnabled()) action->trigger();
      aEvent->accept();
      return;
    }
  // Unknown keys are accepted for the same reason: an ignored key would travel on to the parent
  // widget.
  aEvent->accept();
}

void TLMEditorWin::resizeEvent(QResizeEvent *aEvent) {
  TEditorForm::resizeEvent(aEvent);
  // FEditor is made only in Setup, after the constructors have already sized the window.
  if (FEditor) FEditor->ResizeTo(FScrollBar ? FScrollBar->width() : 0);
}

void TLMEditorWin::showEvent(QShowEvent *aEvent) {
  TEditorForm::showEvent(aEvent);
  if (FEditor) FEditor->SetFocus();
  // The arrow keys are the caret's while the window shows; hideEvent and the destructor give them
  // back.
  if (TEditorWinHost *host = Host(); host && host->SetArrowKeyEnabled)
    host->SetArrowKeyEnabled(false);
}

void TLMEditorWin::hideEvent(QHideEvent *aEvent) {
  TEditorForm::hideEvent(aEvent);
  if (TEditorWinHost *host = Host(); host && host->SetArrowKeyEnabled)
    host->SetArrowKeyEnabled(true);
}

void TLMEditorWin::closeEvent(QCloseEvent *aEvent) {
  TEditorForm::closeEvent(aEvent);
  aEvent->accept();
  if (!FClosing) {
    // Set before OnClose is called, so a second close during the handler neither reports nor
    // schedules the deletion again.
    FClosing = true;
    if (OnClose) OnClose();
    deleteLater();
  }
}

// Closes from the owner's side: both handlers are dropped first, so the owner is not called back
// about an end it started itself. FClosing turns away further end requests. Hiding returns the
// arrow keys at once through hideEvent, while the main menu comes back with the destructor.
void TLMEditorWin::CloseWin() {
  FClosing = true;
  OnEndEdit = nullptr;
  OnClose = nullptr;
  // Removed now rather than in the destructor, since the window lives on until the event loop
  // deletes it and would go on filtering until then.
  qApp->removeEventFilter(this);
  hide();
  deleteLater();
}

} // namespace lumora
