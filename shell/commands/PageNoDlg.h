#pragma once
// The page-number dialog "ページ指定": a spin edit for the page to go to,
// OK and Cancel.
#include <QDialog>

#include "platform/graphics/Color.h"

class QLabel;
class QPushButton;

namespace lumora {

class TXSpinEdit;

class TPageNoDlg : public QDialog {
  Q_OBJECT
public:
  // The dialog's results for OK and Cancel.
  static constexpr int kOK = 1;
  static constexpr int kCancel = 2;

  // A tool window in the program's window colour aWindowColor, the edit
  // showing aPage (at least 1).
  TPageNoDlg(QWidget *aOwner, int aPage, TColor aWindowColor);
  ~TPageNoDlg() override;

  // OK and Cancel close the dialog with their results.
  void Button1Click();
  void Button2Click();
  // Leaving an empty edit puts "1" into it; a number out of range is
  // brought into it.
  void NoEditExit();

  QLabel *Label1 = nullptr;
  TXSpinEdit *NoEdit = nullptr;
  QPushButton *Button1 = nullptr;
  QPushButton *Button2 = nullptr;

  // The close box and Escape answer Cancel, so they never go to a page.
  void reject() override { done(kCancel); }

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
};

} // namespace lumora
