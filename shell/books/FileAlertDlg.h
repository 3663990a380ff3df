#pragma once
// The alert form the book file asks its version questions through: a
// question under the caption "ファイル保存" with the buttons OK and Cancel.
#include <QDialog>
#include <QString>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace lumora {

class TCoreContext;

class TFileAlertDlg : public QDialog {
  Q_OBJECT
public:
  explicit TFileAlertDlg(QWidget *aParent = nullptr);
  ~TFileAlertDlg() override;

  QFrame *Bevel1 = nullptr;
  QLabel *IconImage = nullptr; // stays empty
  QLabel *Label1 = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;

  // Shows aText (lines joined by LF CR) and grows the frame around it to
  // at least aMinFrame, keeping aTextPadding between the text and the
  // frame's right edge; the dialog is aDialogExtra wider than its frame.
  void FitText(const QString &aText, QSize aMinFrame, int aTextPadding, int aDialogExtra);

protected:
  // Keeps the buttons at their distance from the right and bottom edges.
  void resizeEvent(QResizeEvent *aEvent) override;

private:
  void AnchorButtons(QSize aSize);
};

// Asks aText (lines joined by LF CR) through a TFileAlertDlg owned by the
// base form of aContext when there is one, widened for the question; true
// for OK, false for anything else.
bool AskFileAlert(const TCoreContext &aContext, const QString &aText);

// A TFileAlertDlg showing aText (lines joined by LF CR) with its OK button
// only, in a frame of 279 x 59 at the least, owned by the base form of
// aContext when there is one.
std::unique_ptr<TFileAlertDlg> NewFileAlertOk(const TCoreContext &aContext, const QString &aText);
// Shows that dialog modally.
void ShowFileAlertOk(const TCoreContext &aContext, const QString &aText);

// Makes AskFileAlert the book file's version question.
void InstallFileAlertDlg(TCoreContext &aContext);

} // namespace lumora
