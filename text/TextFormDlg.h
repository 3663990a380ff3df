#pragma once
// The text format dialog "タブ付きページ": character spacing, line height,
// vertical position, line-end symbols, line-start prohibition, margins and
// border of a text. One dialog serves the whole program; it only holds
// values: the in-place editor's context menu fills it, shows it and
// applies what it holds afterwards. Its font dialog serves the editor's
// font command.
//
// Results of Execute: 1 OK, 2 cancel, 6 apply (the editor applies the
// values and shows the dialog again).
#include <QDialog>
#include <functional>

#include "core/geometry/Geometry.h"
#include "text/EditorTypes.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace lumora {

class TCoreContext;
class TFont;
class TXSpinEdit;
struct TTextContext;

class TTextFormDlg : public QDialog {
  Q_OBJECT
public:
  static constexpr int kResultOK = 1;
  static constexpr int kResultCancel = 2;
  static constexpr int kResultApply = 6;

  explicit TTextFormDlg(QWidget *aParent = nullptr);
  ~TTextFormDlg() override;

  // Set when the spacing or either line-height field changes, and when any
  // margin field changes; both cleared each time the dialog is shown.
  bool ModifiedAttr = false;
  bool ModifiedMargin = false;

  int CharacterExtra() const;
  void SetCharacterExtra(int aValue);
  // The automatic field while "自動" is selected, else the fixed one.
  int LineHeight() const;
  void SetLineHeight(int aValue);
  bool AutoLine() const;
  void SetAutoLine(bool aValue);
  // tlCenter while "中 央" is on, else tlTop.
  TTextLayout Layout() const;
  // "中 央" on exactly for tlCenter, enabled for every layout but tlSys.
  void SetLayout(TTextLayout aValue);
  // Millimetres; the fields hold tenths of a millimetre.
  TRealRect Margin() const;
  void SetMargin(const TRealRect &aValue);
  bool Symbol() const;
  void SetSymbol(bool aValue);
  bool Kinsoku() const;
  void SetKinsoku(bool aValue);
  bool BorderLine() const;
  void SetBorderLine(bool aValue);
  // For a label the kinsoku and symbol boxes and the automatic line height
  // are disabled and the line height is 100.
  void SetLabelForm(bool aLabel);

  // Shows the dialog modally; answers 1, 2 or 6. A test replaces the modal
  // loop with OnExecute.
  int Execute();
  std::function<int(TTextFormDlg &)> OnExecute;

  // The font dialog of the font command: starts with aFont and, when the
  // user chooses, answers true with aFont holding the choice. A test
  // replaces it with OnChooseFont.
  bool ChooseFont(TFont &aFont);
  std::function<bool(TFont &)> OnChooseFont;

  // The controls, for the editor and the tests.
  TXSpinEdit *CharExtraSpinEdit = nullptr;
  QRadioButton *LineHeightAutoCheck = nullptr;
  TXSpinEdit *LineHeightAutoSpinEdit = nullptr;
  QRadioButton *LineHeightFixCheck = nullptr;
  TXSpinEdit *LineHeightFixSpinEdit = nullptr;
  QCheckBox *CenterCheck = nullptr;
  QCheckBox *SymbolCheck = nullptr;
  QCheckBox *KinsokuCheck = nullptr;
  TXSpinEdit *MarginTopSpinEdit = nullptr;
  TXSpinEdit *MarginLeftSpinEdit = nullptr;
  TXSpinEdit *MarginRightSpinEdit = nullptr;
  TXSpinEdit *MarginBottomSpinEdit = nullptr;
  QCheckBox *BorderLineCheck = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
  QPushButton *ApplyBtn = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;

private:
  // Sets a field without counting it as the user's change.
  void SetQuietly(TXSpinEdit *aEdit, int aValue);
  bool FFilling = false;
};

// The format dialog of the text part aText of a context while there is one;
// made here on the first ask when start-up left one to come
// (TextFormDlgOnFirstUse). Null without aText.
TTextFormDlg *TextFormDlg(TTextContext *aText);
// Makes the format dialog of aText; the caller owns it. The dialog made
// last is aText's until it is freed.
std::unique_ptr<TTextFormDlg> MakeTextFormDlg(TTextContext &aText);
// The format dialog of aContext as start-up owns it: the dialog itself is
// made on the first ask (TextFormDlg), so that the first page shows without
// waiting for a dialog it does not need. Freeing the object answered frees
// the dialog when it was made, and ends the making.
std::unique_ptr<QObject> TextFormDlgOnFirstUse(TCoreContext &aContext);

} // namespace lumora
