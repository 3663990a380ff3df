#pragma once
// The digit-and-symbol palette "数字・記号入力": 66 panels of digits,
// operators, letters and symbols, ten to a row, each typing its caption
// at the end of the label it is bound to, and "閉じる".
//
// Start-up holds one palette, bound to no label (clicks on it change
// nothing), made when it is first asked for. A dimension line's label opens a palette on a
// double-click (OpenDimensionInput): the start-up palette, bound to that label, or when there is
// none a palette of the label's own. A palette holds its label weakly: a label freed while bound
// (its line deleted, undone or reloaded) leaves the palette unbound, never writing into freed
// memory.
#include <QDialog>
#include <QPointer>
#include <QStringView>
#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumora {

class TCoreContext;

class TuDimensionInputForm : public QDialog {
public:
  static constexpr int kPanelCount = 66;
  static constexpr int kPanelSize = 40;
  static constexpr int kPerRow = 10;
  // The panels' captions, row by row.
  static const std::array<QStringView, kPanelCount> kCaptions;

  explicit TuDimensionInputForm(QWidget *aParent = nullptr);

  // The label the panels type into; null when none is bound or the bound
  // one has been freed.
  QLineEdit *InputEdit() const;
  void SetInputEdit(QLineEdit *aEdit);
  // Binds aEdit and shows the palette in front of the other windows.
  void OpenFor(QLineEdit *aEdit);
  // The click on panel aIndex (0-based): its caption goes at the end of
  // the bound label's text; nothing else changes (no caret, no focus).
  // Without a label, nothing.
  void PanelClick(int aIndex);

  // Panel aIndex (0-based) of the kPanelCount.
  QLabel *Panel(int aIndex) const { return FPanels.at(size_t(aIndex)); }
  // "閉じる".
  QPushButton *Button1 = nullptr;

private:
  std::array<QLabel *, kPanelCount> FPanels{};
  QPointer<QLineEdit> FInputEdit;
};

// The start-up palette of aContext, made on this first ask while its
// start-up holds it; null while it holds none.
TuDimensionInputForm *DimensionInputForm(TCoreContext &aContext);
// The start-up's hold of its palette in aContext, bound to no label: the
// palette is made on its first ask (DimensionInputForm) and freed with the
// hold.
std::unique_ptr<QObject> NewDimensionInputForm(TCoreContext &aContext);
// The palette that types into aEdit, bound to it and shown in front: the
// start-up palette of aContext when there is one; otherwise the label's own
// palette, made on its first double-click and freed with the label.
TuDimensionInputForm *OpenDimensionInput(TCoreContext *aContext, QLineEdit *aEdit);
// Gives the start-up of aContext its maker of the palette.
void InstallDimensionInput(TCoreContext &aContext);

} // namespace lumora
