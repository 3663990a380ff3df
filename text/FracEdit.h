#pragma once
// The fraction input box "分数入力": a small borderless form docked at the
// bottom of the palette window while a label is edited, with one box for
// the numerator ("分子") and one for the denominator ("分母") and the
// buttons "OK", "戻す" and "適用". It inserts the finished notation
// "@frac_" numerator "," denominator "__" into the edited text as one
// atomic item, at the caret position remembered when the box was made and
// after each insertion, not wherever the caret stands meanwhile.
//
// At most one box exists; the program's context keeps it. It frees itself
// when closed: by its OK button, by a left press in the editor's input
// control, or by the palette when that shows its page list, hides its
// character-entry box or closes.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/model/CoreContext.h"
#include "platform/graphics/Color.h"

class QFrame;
class QLineEdit;
class QPushButton;

namespace lumora {

class IAbIO;
class TEditorIf;

class TFracForm : public QWidget {
  Q_OBJECT
public:
  // The box for the text edited through aEditorIf, in the colour aColor
  // (the palette's); the caret position at which the fraction will go is
  // remembered. aParent may be given later (setParent). The box is
  // aContext's one box while it stands.
  TFracForm(TCoreContext &aContext, TEditorIf *aEditorIf, TColor aColor,
            QWidget *aParent = nullptr);
  ~TFracForm() override;

  // Appends aStr to the box that has the focus; nothing when neither has.
  void AddText(const QString &aStr);

  // "ＭＳ ゴシック" when something other than a digit was typed, or when the
  // two boxes' text is empty or holds a character that is not a numeric
  // symbol; otherwise "ms lumora2.0".
  QString BoxFace() const;
  // Empty when both boxes are; otherwise "@frac_" numerator "," denominator
  // "__".
  QString Notation() const;
  // The face and size the boxes show now.
  const QString &EditFace() const { return FEditFace; }
  int EditSize() const { return FEditSize; }

  // The buttons: OK inserts a non-empty notation (or only puts the caret
  // back) and closes; 戻す empties the boxes; 適用 inserts and stays open.
  void OKButtonClick();
  void UndoBtnClick();
  void ApplyBtnClick();

  // Called when the box shows and when it is freed (the palette lays
  // itself out again around it).
  std::function<void()> OnShow;
  std::function<void()> OnDestroy;

  QWidget *BottomPanel;
  QPushButton *OKButton;
  QPushButton *UndoBtn;
  QPushButton *ApplyBtn;
  QFrame *Bevel1;
  QLineEdit *Edit1;
  QLineEdit *Edit2;

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
  void showEvent(QShowEvent *aEvent) override;
  void paintEvent(QPaintEvent *aEvent) override;
  void resizeEvent(QResizeEvent *aEvent) override;

private:
  // Both boxes take the box face, 11 points for the math font, else 14.
  void Edit1Change();
  // Inserts a notation at the remembered position and remembers the
  // position behind it.
  void Insert(const QString &aNotation);
  // The edited text's input interface while its control lives.
  IAbIO *TextIO() const;

  IAbIO *FTextIO = nullptr;
  QPointer<QObject> FTextControl; // the control FTextIO belongs to
  bool FKeyin = false;
  QString FEditFace;
  int FEditSize = 0;
  int FEditHeight = 21;
  // The context the box is open in; it may be freed after that has ended.
  TKeptContext FContext;
};

// aContext's open fraction input box; null when none.
TFracForm *FracForm(const TCoreContext &aContext);
// Closes aContext's open fraction input box, if any.
void CloseFracFormIfOpen(const TCoreContext &aContext);

} // namespace lumora
