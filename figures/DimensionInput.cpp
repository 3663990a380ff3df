/*
 * Shows a palette of clickable digits and symbols, each click appending its caption to the line
 * edit the palette was last opened for. Normally one palette is shared: the installed factory
 * yields a slot object, the context keeps guarded pointers to slot and palette, and the first
 * request builds the palette inside the slot. When no slot is alive, the edit gets a palette of
 * its own as a child. Installing comes first, then the factory call, and only after that can
 * requests reach the shared palette.
 */
#include "figures/DimensionInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

#include "core/model/CoreContext.h"
#include "platform/graphics/Font.h"
#include "shell/controls/ShellContext.h"

namespace lumora {

namespace {

// The start-up's hold of its palette: the palette is made on the first
// ask (66 panels the first page does not need) and freed with the slot.
class TDimensionInputSlot : public QObject {
public:
  // Sole owner of the shared palette; deleting the slot through its QObject base deletes the
  // palette too, which nulls the guarded pointers in the context.
  std::unique_ptr<TuDimensionInputForm> Palette;
};

// Where the start-up palette is found. It belongs to the start-up's
// windows, so only guarded pointers are kept.
struct TDimensionInputContext {
  QPointer<TDimensionInputSlot> StartupSlot;
  QPointer<TuDimensionInputForm> StartupPalette;
};

// Returns null only when no record exists and aMake is false, so a mere lookup never creates one.
TDimensionInputContext *InputContext(TCoreContext &aContext, bool aMake) {
  if (auto *found = aContext.Find<TDimensionInputContext>()) return found;
  return aMake ? &aContext.Put(std::make_unique<TDimensionInputContext>()) : nullptr;
}

// A panel: its caption centred on a raised face; a press and release on
// it is a click.
class TInputPanel : public QLabel {
public:
  TInputPanel(const QString &aCaption, QWidget *aParent, std::function<void()> aClick)
      : QLabel(aCaption, aParent), FClick(std::move(aClick)) {
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
  }

protected:
  void mousePressEvent(QMouseEvent *aEvent) override {
    // Qt's default double-click handler forwards to this one, so two quick clicks on a panel count
    // as two.
    FPressed = aEvent->button() == Qt::LeftButton;
  }
  void mouseReleaseEvent(QMouseEvent *aEvent) override {
    // Qt keeps sending the mouse to the pressed panel, so a release can arrive from outside it;
    // the rect test lets the user cancel by dragging off.
    const bool click = FPressed && aEvent->button() == Qt::LeftButton &&
                       rect().contains(aEvent->position().toPoint());
    FPressed = false;
    if (click && FClick) FClick();
  }

private:
  std::function<void()> FClick;
  bool FPressed = false;
};

} // namespace

// The position in this table is the panel's index, which fixes both its place in the grid and the
// text it inserts; reordering entries moves the panels.
const std::array<QStringView, TuDimensionInputForm::kPanelCount> TuDimensionInputForm::kCaptions{
    u"0",  u"1",  u"2", u"3", u"4",  u"5", u"6", u"7", u"8", u"9",  // digits
    u"＋", u"－", u"×", u"÷", u"＝", u"(", u")", u"{", u"}", u"[",  // operators
    u"]",  u".",  u"°", u":", u"%",  u"q", u"w", u"e", u"r", u"t",  //
    u"y",  u"u",  u"i", u"o", u"p",  u"a", u"s", u"d", u"f", u"g",  //
    u"h",  u"j",  u"k", u"z", u"x",  u"v", u"b", u"n", u"○", u"●",  //
    u"◎",  u"□",  u"■", u"△", u"▲",  u"♂", u"♀", u"!", u"?", u"～", //
    u"<",  u">",  u"≦", u"≧", u"≠",  u"≒"};

TuDimensionInputForm::TuDimensionInputForm(QWidget *aParent) : QDialog(aParent) {
  setObjectName(QStringLiteral("uDimensionInputForm"));
  setWindowTitle(QStringLiteral("数字・記号入力"));
  // A single border with the system menu's close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(400, 280);
  QFont font(FontFamilyFor(QStringLiteral("ms lumora2.0")));
  font.setPixelSize(27);
  for (int k = 0; k < kPanelCount; ++k) {
    auto *panel =
        new TInputPanel(kCaptions[size_t(k)].toString(), this, [this, k] { PanelClick(k); });
    panel->setFont(font);
    panel->setGeometry(kPanelSize * (k % kPerRow), kPanelSize * (k / kPerRow), kPanelSize,
                       kPanelSize);
    FPanels[size_t(k)] = panel;
  }
  Button1 = new QPushButton(QStringLiteral("閉じる"), this);
  Button1->setGeometry(317, 247, 75, 25);
  // Without this, Enter in the dialog could trigger the button and close the palette.
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, &QDialog::close);
}

QLineEdit *TuDimensionInputForm::InputEdit() const {
  return FInputEdit;
}

void TuDimensionInputForm::SetInputEdit(QLineEdit *aEdit) {
  FInputEdit = aEdit;
}

void TuDimensionInputForm::OpenFor(QLineEdit *aEdit) {
  FInputEdit = aEdit;
  show();
  raise();
  activateWindow();
}

void TuDimensionInputForm::PanelClick(int aIndex) {
  if (!FInputEdit || aIndex < 0 || aIndex >= kPanelCount) return;
  // The caption goes at the end of the text, wherever the cursor stands: with "12" in the edit,
  // panel 12 gives "12×".
  FInputEdit->setText(FInputEdit->text() + kCaptions[size_t(aIndex)].toString());
}

TuDimensionInputForm *DimensionInputForm(TCoreContext &aContext) {
  TDimensionInputContext *context = InputContext(aContext, false);
  if (!context) return nullptr;
  // Also true after the palette was destroyed, in which case a live slot builds a new one.
  if (!context->StartupPalette) {
    TDimensionInputSlot *slot = context->StartupSlot.data();
    if (!slot) return nullptr;
    slot->Palette = std::make_unique<TuDimensionInputForm>();
    context->StartupPalette = slot->Palette.get();
  }
  return context->StartupPalette.data();
}

std::unique_ptr<QObject> NewDimensionInputForm(TCoreContext &aContext) {
  auto slot = std::make_unique<TDimensionInputSlot>();
  if (TDimensionInputContext *context = InputContext(aContext, true)) {
    context->StartupSlot = slot.get();
    // Forgetting the previous palette makes the next request build one in the new slot instead of
    // using one owned by the old slot.
    context->StartupPalette = nullptr;
  }
  return slot;
}

TuDimensionInputForm *OpenDimensionInput(TCoreContext *aContext, QLineEdit *aEdit) {
  if (!aEdit) return nullptr;
  TuDimensionInputForm *palette = aContext ? DimensionInputForm(*aContext) : nullptr;
  if (!palette) {
    // Reuses the palette an earlier call attached to this edit, so repeated opening doesn't pile
    // up children.
    for (QObject *child : aEdit->children())
      if ((palette = dynamic_cast<TuDimensionInputForm *>(child))) break;
  }
  // The label's own palette is its child, so that it goes with the label.
  if (!palette) palette = new TuDimensionInputForm(aEdit);
  palette->OpenFor(aEdit);
  return palette;
}

void InstallDimensionInput(TCoreContext &aContext) {
  // Only registers the factory; no slot or palette is made here. The lambda holds a plain pointer,
  // so the context must still exist whenever the factory is called.
  ShellContextOf(aContext).DimensionInputFactory = [context = &aContext] {
    return NewDimensionInputForm(*context);
  };
}

} // namespace lumora
