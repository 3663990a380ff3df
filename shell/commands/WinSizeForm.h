#pragma once
// The page-size dialog "画面プロパティ": one of four canvas sizes or any
// other width and height for the author book's pages, applied at once
// ("適用") or on OK, and put back by "キャンセル"; a second tab shows the
// monitor, window and canvas sizes.
#include <QDialog>
#include <QRect>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumora {

class TMetaBook;
class TNumEdit;

class TWinSizeForm : public QDialog {
  Q_OBJECT
public:
  // The canvas sizes of the radio items 0 to 3.
  static constexpr int kSizes[4][2] = {{800, 600}, {960, 720}, {960, 600}, {1152, 720}};

  // aBook: the author book whose page size is set; aWindow: the author
  // window (its bounds are restored by Cancel; may be null); aRelayout
  // lays the author window out again for a new page size.
  TWinSizeForm(TMetaBook *aBook, QWidget *aWindow, std::function<void()> aRelayout,
               QWidget *aParent = nullptr);
  ~TWinSizeForm() override;

  // ---- Handlers ----
  void FormShow();
  void PageControl1Change();
  // A radio item was chosen.
  void MonitorSizeChanged();
  // "その他" was chosen.
  void EtcButtonClick();
  void CanvasSizeEditChanged();
  void ApplyBtnClick();
  void OKBtnClick();
  void CancelBtnClick();

  // The chosen radio item; -1 when none.
  int ItemIndex() const;
  void SetItemIndex(int aIndex);
  bool Applied() const { return FApplysw; }

  QTabWidget *PageControl1 = nullptr;
  QGroupBox *RadioGroup1 = nullptr;
  QRadioButton *Items[4] = {};
  QRadioButton *EtcButton = nullptr;
  TNumEdit *WidthEdit = nullptr;
  TNumEdit *HeightEdit = nullptr;
  QLabel *MonitorWidth = nullptr;
  QLabel *MonitorHeight = nullptr;
  QLabel *WinWidthCap = nullptr;
  QLabel *WinHeightCap = nullptr;
  QLabel *gWidthCap = nullptr;
  QLabel *gHeightCap = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
  QPushButton *ApplyBtn = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  // The close box counts as Cancel.
  void reject() override;

private:
  void FormCreate();
  // The edits enabled (white) or disabled (button face).
  void EnableEdits(bool aOn);
  // The chosen size into the edits, then the book takes the edits' size
  // and the window is laid out again.
  void Apply();

  TMetaBook *FBook;
  QWidget *FWindow;
  std::function<void()> FRelayout;
  QRect saveRect;
  int saveWidth = 800;
  int saveHeight = 600;
  bool FApplysw = true;
  bool FUpdating = false;
};

} // namespace lumora
