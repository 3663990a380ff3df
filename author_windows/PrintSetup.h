#pragma once
// The print setup window "印刷設定...": the layout controls on the left,
// the range, printer and buttons at the bottom, and the board showing the
// print-layout object (the sheet with its page cells, whose grips drag the
// margins, the cell size and the gaps). The mediator keeps the controls,
// the settings and the layout object consistent; the settings are written
// into the layout object after every change, so they travel with the book.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/book/PrintInfoObj.h"
#include "core/book/PrintSpec.h"
#include "platform/graphics/Color.h"
#include "shell/controls/XSpinEdit.h"
#include "shell/input/SimpleHandler.h"
#include "shell/modes/CustomBase.h"

class QPrinter;

namespace lumora {

class TCoreContext;
class TPrintSetupForm;

// Keeps the controls of the setup window, the settings and the layout
// object consistent; one for the program.
class TConcreteMediator {
public:
  // The mediator of aContext, whose current book it prints.
  explicit TConcreteMediator(const TCoreContext &aContext) : FContext(aContext) {}

  TPrintSpec &GetPrintSpecValues() { return F印刷仕様; }
  TPrinterInfo &PrinterInfo() { return FPrinterInfo; }
  // Opening: the settings of aPrtinf (its stored ones when its page setup
  // was done and not presenting, else the defaults), shown in the window.
  void Construct(TPrintSetupForm *aForm, TPrtInf *aPrtinf);
  // The window closed: forgets the window and the layout object.
  void PrtinObjFree();
  bool Active() const { return FPreviewForm != nullptr; }
  bool Settingback() const { return FSettingback; }

  // Reads every control into the settings.
  TPrintSpec &GetPrintSpec();
  void GetChengedNo(int aTag);
  void Update横頁数();
  void Update縦頁数();
  void UpdateHeight();
  void UpdateWidth();
  void UpdatePageInfo();
  void UpdatePrinter();
  void UpdateViewPage(int aUpDown);
  void ChangedForm(int a用紙);
  void FormResize();
  // The layout object's grips to the settings' margins and gaps.
  void PolygonToSpec();
  // The printed page's size relative to the screen.
  double 印刷倍率() const;

private:
  void ShowPaper();
  void ShowCounts();
  void ShowMargins();
  void SendPageSetup();
  void UpdatePolygon();
  // The settings into the layout object, which stores them with the book.
  void Store();

  const TCoreContext &FContext;
  TPrintSetupForm *FPreviewForm = nullptr;
  TPrtInf *FPrtinf = nullptr;
  TPrintSpec F印刷仕様;
  TPrinterInfo FPrinterInfo;
  bool FSettingback = false;
};

// The program's one mediator, kept by the author windows' part of
// aContext.
TConcreteMediator &PrintMediator(TCoreContext &aContext);

// The board's object pool: it lists the layout object (the book keeps it)
// and refuses to give it up.
class TPrintObjPool : public TBasePool {
  LUMORA_OBJECT(TPrintObjPool, TBasePool)
public:
  static TObjInfo GetObjInfo() { return TBasePool::GetObjInfo(); }
  // Raises lumora::Exception "印刷 不正削除": the layout object cannot be
  // deleted from the board.
  bool RemoveObj(TCommonObj *&aObj) override;

protected:
  TPrintObjPool() = default;
};

// The board's mouse handler: the layout object is the board's one object,
// selected from the start; its grips drag the lines, the sheet itself never
// moves, nothing snaps and nothing is recorded for undo.
class TPrintSetupHandler : public TBaseHandler {
  Q_OBJECT
public:
  using TBaseHandler::TBaseHandler;
  void Construct(TMouseEventHandler *aHandler) override;
  TPrtInf *PrtObj = nullptr;
};

// The layout object pressed or held: it stays selected.
class TPrintObjEvent : public TBaseObjEvent {
  LUMORA_EVENT(TPrintObjEvent, TBaseObjEvent)
public:
  bool IsContinue(TMouseEventHandler *, TShiftState, int, int) override { return false; }
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void MouseMove(TShiftState aShift, int X, int Y) override;
  // The layout object is never deleted from the board.
  void RemoveObj() override {}

protected:
  TPrintObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);
  TCommonObj *FMyObj;
};

// A grip of the layout object dragged.
class TPrintGrabEvent : public TGrabEvent {
  LUMORA_EVENT(TPrintGrabEvent, TGrabEvent)
public:
  void MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) override;
  void MouseMove(TShiftState aShift, int X, int Y) override;
  void RemoveObj() override {}

protected:
  TPrintGrabEvent(TMouseEventHandler *aOwner, TCommonObj *aObj);
};

// The grip drag of the board: the page editor's, without the Shift lock
// (each line moves along its own axis anyway).
class TPrintDrag : public TObjDrag {
public:
  using TObjDrag::TObjDrag;
  TRealPoint Adjust(int aNo, TRealPoint aOffset, TShiftState aShift) override;
};

class TPrintSetupForm : public QWidget {
  Q_OBJECT
public:
  // Opens on aPrtInf (kept by the book), in the program context it was made
  // in. aOwner is hidden while the window is open.
  TPrintSetupForm(QWidget *aOwner, TPrtInf *aPrtInf);
  ~TPrintSetupForm() override;

  // The window of aContext open now; null when none.
  static TPrintSetupForm *Current(const TCoreContext &aContext);

  void PrnSizeRadioGroupClick(bool aFromUser);
  void PrnButtonClick();
  // The PDF file of the "PDF" printer: asked of the teacher; tests set it.
  std::function<QString()> AskPdfFile;
  // The printer the next job goes to (tests set the PDF printer's file).
  void SetupPrinter(QPrinter &aPrinter) const;
  // The unprintable strips (mm) at the left and top of the chosen printer
  // for the chosen paper: 5 mm for PDF output.
  QPointF PrinterOffsetMM() const;
  // "プロパティ": the chosen printer's own settings dialog, on the paper
  // and orientation chosen here; the printer's settings are kept for its
  // jobs. PDF output has none (the button is off).
  void PrnPropertyButtonClick();
  // The settings dialog of a printer: tests replace it. Answers whether
  // the teacher accepted it.
  std::function<bool(QPrinter &)> ShowPrinterProperties;
  // A point of the colour palette picture: its colour becomes the frame's.
  void ClPaletteMouseDown(QPoint aAt);
  // The frame's colour and line width index (0..2) as chosen.
  TColor FrameColor() const { return FFrameColor; }
  int LineWidthIndex() const;

  QWidget *Panel2;
  QLabel *ZoomText;
  QGroupBox *PrnSizeRadioGroup;
  QButtonGroup *PrnSizeButtons;
  TXSpinEdit *DownXSpinEdit;
  TXSpinEdit *AcrossYSpinEdit;
  TXSpinEdit *SpaceLeftXSpinEdit;
  TXSpinEdit *SpaceTopXSpinEdit;
  TXSpinEdit *IntervalWidthEdit;
  TXSpinEdit *IntervalHeightEdit;
  TXSpinEdit *SpaceRighEdit;
  TXSpinEdit *SpaceBottomEdit;
  QCheckBox *FrameViewCheckBox;
  QGroupBox *FrameGroupBox;
  QLabel *ClSample;
  QLabel *ClPalette;
  QWidget *LineCl;
  QGroupBox *LineWidthGroup;
  QButtonGroup *LineWidthButtons;
  QCheckBox *PageNoCheckBox;
  QWidget *SetupPanel;
  QWidget *Panel1;
  QRadioButton *AllPageRadioButton;
  QRadioButton *SelectedPageCheck;
  TXSpinEdit *StartPageXSpinEdit;
  TXSpinEdit *EndPageXSpinEdit;
  QComboBox *PrnNameComboBox;
  QPushButton *PrnPropertyButton;
  TXSpinEdit *CopiesXSpinEdit;
  QPushButton *PrnButton;
  QPushButton *CancelBtn;
  QPushButton *BackPageButton;
  QPushButton *NextPageButton;
  // The board showing the layout object, its handler and its pool.
  TCustomBaseForm *BaseForm() const { return FBaseForm; }
  TPrintSetupHandler *GrabHandle() const { return FGrabHandle; }
  TPrintObjPool *ObjPool() const { return FObjPool.get(); }

  // The name of the PDF output in the printer list.
  static QString PdfPrinterName();

protected:
  void closeEvent(QCloseEvent *aEvent) override;
  // The board resized: the sheet is fitted onto it again.
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void ShowFrameColor();
  // The mediator of the window's context.
  TConcreteMediator &Mediator() const;

  TCoreContext &FContext;
  // FContext while it stands, for the destructor.
  TKeptContext FMadeIn;
  int FOrgPage = -1;
  QPointer<QWidget> FOwner;
  TPrtInf *FPrtInf;
  std::unique_ptr<TPrintObjPool> FObjPool;
  TCustomBaseForm *FBaseForm = nullptr;
  TPrintSetupHandler *FGrabHandle = nullptr;
  // The board lent to the layout object while the window exists.
  std::shared_ptr<TPrtInf::TBoard> FBoard;
  // The sheet with the pages in its cells, drawn ahead of each re-make of
  // the layout object.
  QImage FSheet;
  TColor FFrameColor = 0xC0C0C0;
  // The printer whose settings the teacher set through "プロパティ".
  std::unique_ptr<QPrinter> FPropPrinter;
};

// Sets the handler of the print-setup command "PrintDlg1" once the command
// module of aContext exists.
void InstallPrintSetup(TCoreContext &aContext);

} // namespace lumora
