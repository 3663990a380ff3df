/*
 * Shows a window for laying out several book pages on one sheet, previews the result and prints
 * it. The form holds the controls and the board; layout changes go to the mediator, which reads
 * the controls into the print spec, recalculates margins, writes the results back and rebuilds the
 * layout object's polygon. PolygonToSpec goes the other way, from polygon to spec and controls.
 * FSettingback marks the mediator's own writes so that their echoes are ignored. The mediator
 * belongs to the context; Construct attaches it to a window and PrtinObjFree detaches it, after
 * which its updates return early.
 */
#include "author_windows/PrintSetup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "author_windows/AuthorWindowsContext.h"
#include "core/book/MetaBook.h"
#include "core/book/PrintInfoObj.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/system/Exception.h"
#include "platform/ui/FileDialogs.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/Action.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/input/Grips.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/BookPrint.h"
#include "shell/modes/NupPrint.h"
#include "shell/startup/Startup.h"

namespace lumora {

namespace {

// The screen's pixels per inch (tests pin 96).
double ScreenPpi() {
  return TBookPrint::ScreenPixelsPerInch();
}

// The unprintable strips of PDF output, mm (a printer's own come from the
// printer).
constexpr double kPdfOffset = 5;

} // namespace

// Makes the mediator on first use and keeps it in the context, so its spec and printer data
// outlast any one window. The form's event lambdas hold this reference.
TConcreteMediator &PrintMediator(TCoreContext &aContext) {
  std::shared_ptr<TConcreteMediator> &mediator = AuthorWindowsContextOf(aContext).PrintMediator;
  if (!mediator) mediator = std::make_shared<TConcreteMediator>(aContext);
  return *mediator;
}

// ---- TConcreteMediator ----

void TConcreteMediator::Construct(TPrintSetupForm *aForm, TPrtInf *aPrtinf) {
  FPreviewForm = aForm;
  FPrtinf = aPrtinf;
  const QPointF offset = aForm->PrinterOffsetMM();
  FPrinterInfo.ResetInfo(offset.x(), offset.y(), CurrentWinWidth(FContext),
                         CurrentWinHeight(FContext), ScreenPpi());
  const QSize client = aForm->BaseForm()->size() - QSize(16, 16);
  // The preview scale is in pixels per millimetre: at 96 pixels per inch it is 96 / 25.4, about
  // 3.78.
  F印刷仕様.SetPreview(ScreenPpi() / kMMPerInch, client);
  // The layout object keeps its own settings: they are taken up again
  // unless presenting, which always starts from the defaults.
  if (!SystemInExec(FContext) && aPrtinf->PageSetDone() && aPrtinf->Spec()) {
    F印刷仕様.FromRecord(*aPrtinf->Spec());
    F印刷仕様.Setレイアウト(FPrinterInfo);
  } else {
    F印刷仕様.SetDefault(FPrinterInfo);
  }
  F印刷仕様.FitPreview();
  if (SystemInExec(FContext)) {
    // The range is the page shown.
    TMetaBook *book = CurrentBook(FContext);
    const int page = book ? std::max(1, book->Page()) : 1;
    // The range falls back to page 1 when no book is open or its page is 0.
    F印刷仕様.開始頁 = F印刷仕様.終了頁 = page;
    F印刷仕様.指定範囲印刷 = true;
    FSettingback = true;
    // setChecked does not emit clicked, so the form's range handler does not run and the two page
    // fields are enabled here by hand.
    aForm->SelectedPageCheck->setChecked(true);
    aForm->StartPageXSpinEdit->setEnabled(true);
    aForm->EndPageXSpinEdit->setEnabled(true);
    FSettingback = false;
  }
  // The controls are filled before SendPageSetup, which reads counts and range from the controls
  // and not from the spec; called earlier, it would pass on the form's starting values.
  ShowPaper();
  ShowMargins();
  SendPageSetup();
  UpdatePolygon();
  // False sizes the window for the paper without calling ChangedForm, which would replace the
  // margins just loaded with the defaults.
  aForm->PrnSizeRadioGroupClick(false);
}

// Lets go of the window and the layout object. The mediator itself lives on, and its update
// methods test these pointers and return when they are null.
void TConcreteMediator::PrtinObjFree() {
  FPreviewForm = nullptr;
  FPrtinf = nullptr;
}

// Reads the whole form into the spec and returns a reference to the mediator's own spec, which
// later updates change. With no window attached it returns the last values untouched. SaveValue
// runs before any field is overwritten, and Set頁サイズ and CheckValue run only once all the new
// values are in.
TPrintSpec &TConcreteMediator::GetPrintSpec() {
  TPrintSpec &s = F印刷仕様;
  if (!FPreviewForm) return s;
  TPrintSetupForm &f = *FPreviewForm;
  s.SaveValue();
  s.余白左 = float(f.SpaceLeftXSpinEdit->Value());
  s.余白右 = float(f.SpaceRighEdit->Value());
  s.余白上 = float(f.SpaceTopXSpinEdit->Value());
  s.余白下 = float(f.SpaceBottomEdit->Value());
  s.左右間隔 = float(f.IntervalWidthEdit->Value());
  s.上下間隔 = float(f.IntervalHeightEdit->Value());
  // checkedId is -1 when no button is checked; the clamp turns that into kind 0.
  s.用紙 = std::clamp(f.PrnSizeButtons->checkedId(), 0, kPaperKinds - 1);
  s.横頁数 = f.DownXSpinEdit->Value();
  s.縦頁数 = f.AcrossYSpinEdit->Value();
  s.指定範囲印刷 = f.SelectedPageCheck->isChecked();
  s.開始頁 = f.StartPageXSpinEdit->Value();
  s.終了頁 = f.EndPageXSpinEdit->Value();
  s.枠表示 = f.FrameViewCheckBox->isChecked();
  s.頁NO表示 = f.PageNoCheckBox->isChecked();
  s.部数 = f.CopiesXSpinEdit->Value();
  s.Set頁サイズ();
  s.CheckValue(FPrinterInfo);
  return s;
}

// aTag is the control's tag property: 1 to 6 for margins and gaps, 7 and 8 for the page counts, 10
// for the printer, and 0 from the frame box. It must arrive before the matching update, which
// reads the form.
void TConcreteMediator::GetChengedNo(int aTag) {
  if (!FSettingback) F印刷仕様.SetChangedItem(aTag);
}

// Changing the number of pages per sheet puts the margins back to their defaults, so margins typed
// earlier are replaced. The order is read the form, recalculate, show, send, redraw; UpdateHeight
// and UpdateWidth follow the same pattern.
void TConcreteMediator::Update横頁数() {
  if (FSettingback || !FPreviewForm) return;
  GetPrintSpec();
  F印刷仕様.SetDefault余白(FPrinterInfo);
  ShowMargins();
  SendPageSetup();
  UpdatePolygon();
}

void TConcreteMediator::Update縦頁数() {
  Update横頁数();
}

void TConcreteMediator::UpdateHeight() {
  if (FSettingback || !FPreviewForm) return;
  GetPrintSpec();
  // Reached from the top, bottom and vertical gap fields. UpdateWidth is the counterpart for left,
  // right and horizontal gap, with Update余白X in this place.
  F印刷仕様.Update余白Y(FPrinterInfo);
  ShowMargins();
  SendPageSetup();
  UpdatePolygon();
}

// Also runs when the frame box is toggled, so that the spec takes in the new state and the board
// is redrawn.
void TConcreteMediator::UpdateWidth() {
  if (FSettingback || !FPreviewForm) return;
  GetPrintSpec();
  F印刷仕様.Update余白X(FPrinterInfo);
  ShowMargins();
  SendPageSetup();
  UpdatePolygon();
}

// The margins are not recalculated for a new range, and the spec is not read from the form here;
// SendPageSetup takes the range straight from the controls.
void TConcreteMediator::UpdatePageInfo() {
  if (FSettingback || !FPreviewForm) return;
  SendPageSetup();
  UpdatePolygon();
}

void TConcreteMediator::UpdatePrinter() {
  if (!FPreviewForm) return;
  // The new printer's own unprintable strips bound the margins.
  const QPointF offset = FPreviewForm->PrinterOffsetMM();
  FPrinterInfo.ResetInfo(offset.x(), offset.y(), CurrentWinWidth(FContext),
                         CurrentWinHeight(FContext), ScreenPpi());
  F印刷仕様.SetDefault余白(FPrinterInfo);
  ShowMargins();
  SendPageSetup();
  UpdatePolygon();
}

// Passes the step, -1 or 1, to the layout object and redraws; no field of the spec is set here.
void TConcreteMediator::UpdateViewPage(int aUpDown) {
  if (!FPrtinf) return;
  FPrtinf->Data(QStringLiteral("プレビュー頁"), {aUpDown});
  UpdatePolygon();
}

void TConcreteMediator::ChangedForm(int a用紙) {
  if (!FPreviewForm) return;
  // The paper is set first, so that the default margins are worked out for the new paper and not
  // the old one.
  F印刷仕様.Set用紙(a用紙);
  F印刷仕様.SetDefault余白(FPrinterInfo);
  ShowMargins();
  SendPageSetup();
  UpdatePolygon();
}

void TConcreteMediator::FormResize() {
  if (!FPreviewForm) return;
  F印刷仕様.SetPreview(F印刷仕様.PPM(), FPreviewForm->BaseForm()->size() - QSize(16, 16));
  UpdatePolygon();
}

// Turns the polygon's lines back into margins. The layout object gives six lengths in preview
// pixels, in the order left, gap across, right, top, gap down, bottom. Dividing by pixels per
// millimetre times zoom gives millimetres: at 3.78 and a zoom of 0.5, 18.9 pixels are 10 mm. A
// scale of zero or less stops before the division. The polygon is the source here, so it is not
// rebuilt.
void TConcreteMediator::PolygonToSpec() {
  if (!FPrtinf || !FPreviewForm) return;
  const double a = F印刷仕様.PPM() * F印刷仕様.PreviewZoom();
  QVariantList margins;
  if (a <= 0 || !FPrtinf->Value(QStringLiteral("余白更新"), margins) || margins.size() < 6) return;
  TPrintSpec &s = F印刷仕様;
  s.余白左 = float(margins[0].toDouble() / a);
  s.左右間隔 = float(margins[1].toDouble() / a);
  s.余白右 = float(margins[2].toDouble() / a);
  s.余白上 = float(margins[3].toDouble() / a);
  s.上下間隔 = float(margins[4].toDouble() / a);
  s.余白下 = float(margins[5].toDouble() / a);
  s.Set頁サイズ();
  ShowMargins();
  Store();
}

// Used both for the percentage in ZoomText and for the scale handed to the print job, so the two
// come from the same calculation.
double TConcreteMediator::印刷倍率() const {
  return F印刷仕様.印刷Zoom(ScreenPpi(), CurrentWinWidth(FContext), CurrentWinHeight(FContext));
}

void TConcreteMediator::ShowPaper() {
  if (!FPreviewForm) return;
  FSettingback = true;
  if (QAbstractButton *button = FPreviewForm->PrnSizeButtons->button(F印刷仕様.用紙))
    button->setChecked(true);
  // FSettingback is a plain flag, not a counter. ShowCounts sets and clears it itself, so it is
  // called only after this clear.
  FSettingback = false;
  ShowCounts();
}

// A window must be attached: ShowPaper tests for it before calling.
void TConcreteMediator::ShowCounts() {
  TPrintSetupForm &f = *FPreviewForm;
  FSettingback = true;
  f.DownXSpinEdit->SetValue(F印刷仕様.横頁数);
  f.AcrossYSpinEdit->SetValue(F印刷仕様.縦頁数);
  f.StartPageXSpinEdit->SetValue(F印刷仕様.開始頁);
  // An end page below the start is shown as the start itself: start 5 and end 3 appear as 5 and 5.
  f.EndPageXSpinEdit->SetValue(std::max(F印刷仕様.終了頁, F印刷仕様.開始頁));
  f.FrameViewCheckBox->setChecked(F印刷仕様.枠表示);
  f.PageNoCheckBox->setChecked(F印刷仕様.頁NO表示);
  FSettingback = false;
}

void TConcreteMediator::ShowMargins() {
  if (!FPreviewForm) return;
  TPrintSetupForm &f = *FPreviewForm;
  FSettingback = true;
  // The fields take whole millimetres, so 12.4 is shown as 12; the spec keeps the fraction until
  // GetPrintSpec next reads the form.
  const auto whole = [](float v) { return int(std::lround(v)); };
  f.SpaceLeftXSpinEdit->SetValue(whole(F印刷仕様.余白左));
  f.SpaceRighEdit->SetValue(whole(F印刷仕様.余白右));
  f.SpaceTopXSpinEdit->SetValue(whole(F印刷仕様.余白上));
  f.SpaceBottomEdit->SetValue(whole(F印刷仕様.余白下));
  f.IntervalWidthEdit->SetValue(whole(F印刷仕様.左右間隔));
  f.IntervalHeightEdit->SetValue(whole(F印刷仕様.上下間隔));
  FSettingback = false;
  f.ZoomText->setText(QStringLiteral("%1%").arg(std::lround(印刷倍率() * 100)));
}

// The list is positional: range on or off, first page, last page, pages across, pages down. Store
// follows, so the layout object's record is renewed with each send.
void TConcreteMediator::SendPageSetup() {
  if (!FPreviewForm || !FPrtinf) return;
  TPrintSetupForm &f = *FPreviewForm;
  FPrtinf->Data(QStringLiteral("頁設定"),
                {f.SelectedPageCheck->isChecked(), f.StartPageXSpinEdit->Value(),
                 f.EndPageXSpinEdit->Value(), f.DownXSpinEdit->Value(),
                 f.AcrossYSpinEdit->Value()});
  Store();
}

// The spec goes into the polygon first, then the object is remade, and only then are the grips
// placed, since they follow the new polygon. They are touched only while the layout object is the
// active one.
void TConcreteMediator::UpdatePolygon() {
  if (FSettingback || !FPrtinf) return;
  FPrtinf->SpecToPolygon(F印刷仕様);
  FPrtinf->ReMake();
  if (!FPreviewForm) return;
  // The grips follow the lines.
  if (TPrintSetupHandler *handler = FPreviewForm->GrabHandle();
      handler && handler->ActiveObj() == FPrtinf && handler->Drag()) {
    handler->Drag()->Open(FPrtinf);
    handler->Drag()->PolygonToGrab();
    handler->Drag()->RefreshGrabs();
  }
  FPreviewForm->BaseForm()->update();
}

// Hands the layout object the whole spec as a record. Construct reads it back through FromRecord
// for the next window, except while presenting.
void TConcreteMediator::Store() {
  if (!FPrtinf) return;
  TPrintSpecRecord record = F印刷仕様.ToRecord();
  FPrtinf->SetSpec(record);
}

// ---- The board ----

bool TPrintObjPool::RemoveObj(TCommonObj *&) {
  // The board works on the one layout object put in its pool, so a request to remove an object is
  // treated as an error.
  throw Exception(QStringLiteral("印刷 不正削除"));
}

namespace {

// The sheet of aObj with each cell showing the page of the current book of
// aContext that prints there (or yellow when none does), at the polygon's
// board pixels.
QImage PrepareSheet(const TCoreContext &aContext, TPrtInf &aObj) {
  const std::vector<TRealPoint> &p = aObj.Polygon();
  TMetaBook *book = CurrentBook(aContext);
  // The polygon needs twelve points: 0 to 3 belong to the sheet's outline, the rest mark the lines
  // across it. Fewer points, no book or no current page give a null image, which PaintSheet leaves
  // out.
  if (p.size() < 12 || !book || book->Page() < 0) return {};
  const int w = int(std::lround(p[1].rx)) + 1, h = int(std::lround(p[3].ry)) + 1;
  // A side of one pixel or less, or of more than 8192, gives no picture at all.
  if (w <= 1 || h <= 1 || w > 8192 || h > 8192) return {};
  QImage sheet(w, h, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::transparent);
  QPainter painter(&sheet);
  TCanvas canvas(&painter);
  painter.setPen(ToQColor(aObj.Param.LineColor));
  painter.setBrush(ToQColor(aObj.Param.FaceColor));
  painter.drawRect(QRectF(p[0].rx, p[0].ry, p[1].rx - p[0].rx, p[3].ry - p[0].ry));
  // Points 6 and 9 are the left and right of the first cell and 11 the left of the next; 4, 8 and
  // 10 are the same going down. With x at 20, 220 and 230 a cell is 200 wide and the gap 10, so
  // cells start 210 apart.
  const double cw = p[9].rx - p[6].rx, ch = p[8].ry - p[4].ry;
  const double gx = p[11].rx - p[9].rx, gy = p[10].ry - p[8].ry;
  // Scales the book's window width to the cell: a cell of 200 pixels and a width of 800 give a
  // zoom of 0.25. The lower limit of 1 avoids a division by zero.
  const double zoom = cw / std::max(1, book->WinWidth);
  const int rows = std::max(1, aObj.F縦頁数), cols = std::max(1, aObj.F横頁数);
  const int first = aObj.FirstShownPage();
  const int remembered = book->Page();
  // The pages are turned only to be drawn: the board's selection and grips
  // stay as they are (a page closed clears the system handler's).
  TSysInfo *sys = SysInfoOf(aContext);
  IMouseHandler *handler = sys ? sys->GrabHandle() : nullptr;
  if (handler) sys->SetGrabHandle(nullptr);
  // The guard puts the handler back on every way out. On the normal way this happens after the
  // remembered page has been restored below, so that page change does not touch the handler
  // either.
  const auto back = qScopeGuard([sys, handler] {
    if (handler) sys->SetGrabHandle(handler);
  });
  int y = int(std::lround(p[4].ry)) + 1;
  for (int row = 0; row < rows; ++row) {
    int x = int(std::lround(p[6].rx)) + 1;
    for (int col = 0; col < cols; ++col) {
      // Pages run across and then down: with first at 4 and two columns, the second row starts at
      // 4 + 1 * 2 + 0 = 6.
      const int page = first + row * cols + col;
      const TRect cell = Bounds(x, y, int(std::lround(cw)), int(std::lround(ch)));
      // Only the end of a chosen range is tested here, because counting starts from
      // FirstShownPage.
      if (page < book->Count() && (!aObj.F指定範囲 || page <= aObj.F終了頁)) {
        book->SetPrintPage(page);
        if (TMetaPage *work = book->WorkPage) {
          TBookPrint::FillPageBack(canvas, *work, cell);
          TBookPrint::DrawPageObjects(canvas, *work, cell, zoom);
        }
      } else {
        painter.fillRect(QRect(cell.Left, cell.Top, cell.Right - cell.Left, cell.Bottom - cell.Top),
                         ToQColor(0xFFFF00));
      }
      x += int(std::lround(cw + gx));
    }
    y += int(std::lround(ch + gy));
  }
  // Drawing turned the book cell by cell; this turns it back to the page it had.
  if (remembered >= 0 && remembered != book->Page()) book->SetPrintPage(remembered);
  return sheet;
}

// The board picture: the prepared sheet, and the margin, cell and gap
// lines across it.
void PaintSheet(const QImage &aSheet, TCanvas &aCanvas, std::span<const TRealPoint> p) {
  if (p.size() < 12) return;
  QPainter &painter = aCanvas.Painter();
  painter.save();
  if (!aSheet.isNull()) painter.drawImage(QPointF(p[0].rx, p[0].ry), aSheet);
  painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
  // These four points give the horizontal lines, drawn across the full width of the sheet; the
  // next four give the vertical ones, drawn over its full height.
  for (int i : {4, 5, 8, 10})
    painter.drawLine(QPointF(p[0].rx, p[i].ry), QPointF(p[1].rx, p[i].ry));
  for (int i : {6, 7, 9, 11})
    painter.drawLine(QPointF(p[i].rx, p[0].ry), QPointF(p[i].rx, p[3].ry));
  painter.restore();
}

} // namespace

// PrtObj must be set before this is called, or the layout object is not centred; the form's
// constructor does it in that order.
void TPrintSetupHandler::Construct(TMouseEventHandler *aHandler) {
  TBaseHandler::Construct(aHandler);
  Create2Class = nullptr;
  MultiObjClass = nullptr;
  TakeObjClass = TPrintObjEvent::StaticClass();
  // The layout object's lines are dragged by its grips; nothing snaps.
  FDrag = std::make_unique<TPrintDrag>(FContext, FGripGrabs.get(), RootObj);
  ChangeEvent(NormalClass);
  FGrabState = gsNormal;
  if (PrtObj && PrtObj->Maker()) PrtObj->Maker()->SetCenter();
  SetObjMode(omNon);
}

TPrintObjEvent::TPrintObjEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TBaseObjEvent(aOwner, aObj), FMyObj(aObj) {
  GrabEventClass = TPrintGrabEvent::StaticClass();
  FHandler->SetActiveObj(aObj);
}

void TPrintObjEvent::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  TBaseObjEvent::MouseDown(aButton, aShift, X, Y);
  SetGrabState(gsOpen);
  // Puts the sheet back as the active object if the base handling has left none. UpdatePolygon
  // moves the grips only for the active object.
  if (!FHandler->ActiveObj()) FHandler->SetActiveObj(FMyObj);
}

void TPrintObjEvent::MouseMove(TShiftState aShift, int X, int Y) {
  if (!FHandler->ActiveObj()) FHandler->SetActiveObj(FMyObj);
  // The sheet itself does not move: only the cursor follows the grips.
  UpdateCursor(X, Y, aShift);
}

TPrintGrabEvent::TPrintGrabEvent(TMouseEventHandler *aOwner, TCommonObj *aObj)
    : TGrabEvent(aOwner, aObj) {}

void TPrintGrabEvent::MouseDown(TMouseButton aButton, TShiftState aShift, int X, int Y) {
  if (!FHandler->ActiveObj()) FHandler->SetActiveObj(FObj);
  // No point of the sheet is ever deleted (Ctrl+Alt on a grip).
  aShift.Exclude(ssCtrl);
  // aShift is this method's own copy, so the base call sees the press without the two keys while
  // the caller's state is unchanged.
  aShift.Exclude(ssAlt);
  TGrabEvent::MouseDown(aButton, aShift, X, Y);
}

void TPrintGrabEvent::MouseMove(TShiftState aShift, int X, int Y) {
  if (!FGrab) return;
  if (!FMouseDown) {
    UpdateCursor(X, Y, aShift);
    return;
  }
  // A grip drag step, never a turn and never an undo step.
  if (!FDrag || !aShift.Contains(ssLeft)) return;
  // The offset is measured from FOpenPos: X at 120 with FOpenPos at 115 gives 5. Both are whole
  // pixels, so the 0.1 test below drops only a move of zero.
  const TRealPoint offset{double(X - FOpenPos.x()), double(Y - FOpenPos.y())};
  if (std::fabs(offset.rx) < 0.1 && std::fabs(offset.ry) < 0.1) return;
  FDrag->Sizzing(FGrab->Tag(), offset);
}

TRealPoint TPrintDrag::Adjust(int, TRealPoint aOffset, TShiftState) {
  return aOffset;
}

// ---- TPrintSetupForm ----

QString TPrintSetupForm::PdfPrinterName() {
  // This caption is also a key: the combo box text is compared with it to choose PDF output, so
  // the list entry and the tests must take it from here.
  return QStringLiteral("PDF ファイル");
}

// Looks the window up without making the context's author-window part; null means that no print
// window is open.
TPrintSetupForm *TPrintSetupForm::Current(const TCoreContext &aContext) {
  const TAuthorWindowsContext *context = AuthorWindowsContextIfAny(aContext);
  return context ? context->PrintSetup : nullptr;
}

namespace {

// The limits go in before the value, so the value is set against its own range. GetChengedNo gets
// the tag when a margin or count field changes.
TXSpinEdit *Spin(QWidget *aParent, int aMin, int aMax, int aValue, int aTag) {
  auto *edit = new TXSpinEdit(aParent);
  edit->SetMinValue(aMin);
  edit->SetMaxValue(aMax);
  edit->SetValue(aValue);
  edit->setProperty("tag", aTag);
  edit->setFixedWidth(60);
  return edit;
}

QWidget *Row(QWidget *aParent, const QString &aLabel, QWidget *aField) {
  auto *row = new QWidget(aParent);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(aLabel, row));
  layout->addStretch();
  // Adding the field to this layout makes the row its parent, although it was made as a child of
  // the group box.
  layout->addWidget(aField);
  return row;
}

// A picture control that reports where it was pressed.
class TPressLabel : public QLabel {
public:
  using QLabel::QLabel;
  std::function<void(QPoint)> OnPress;

protected:
  void mousePressEvent(QMouseEvent *aEvent) override {
    if (OnPress) OnPress(aEvent->position().toPoint());
  }
};

// The frame line's sample: a bar of the chosen width and colour.
class TLineSample : public QWidget {
public:
  using QWidget::QWidget;
  std::function<TColor()> Color;
  std::function<int()> WidthIndex;

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    const QColor back = palette().window().color();
    painter.fillRect(rect(), back);
    // Width choices 0, 1 and 2 give bars 1, 3 and 5 pixels thick.
    const int t = 2 * (WidthIndex ? WidthIndex() : 0) + 1;
    const TColor colour = Color ? Color() : TColor(0xC0C0C0);
    // One colour value is drawn as the window background, which makes the bar disappear.
    painter.fillRect(QRect(3, (height() - t) / 2, 17, t),
                     colour == TColor(0x1FFFFFFF) ? back : ToQColor(colour));
  }
  void mousePressEvent(QMouseEvent *) override { update(); }
};

// The colour palette picture: the sixteen basic colours in the top row,
// then the hues from red round to magenta, light to dark.
QPixmap PalettePicture() {
  // The picture is 16 * 7 = 112 by 4 * 8 = 32 pixels. ClPaletteMouseDown takes the colour of the
  // pixel pressed, so what is painted here is what can be chosen.
  constexpr int kCellWidth = 7, kCellHeight = 8, kColumns = 16, kRows = 4;
  static const TColor kBasic[kColumns] = {
      0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
      0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  QImage image(kColumns * kCellWidth, kRows * kCellHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  for (int column = 0; column < kColumns; ++column) {
    const int x = column * kCellWidth;
    painter.fillRect(x, 0, kCellWidth, kCellHeight, ToQColor(kBasic[column]));
    // Lightness falls row by row, 165, 120, 75. Hue rises by column from 0 to 15 * 359 / 16 = 336,
    // so it stops short of coming round to red again.
    for (int row = 1; row < kRows; ++row)
      painter.fillRect(x, row * kCellHeight, kCellWidth, kCellHeight,
                       QColor::fromHsl(column * 359 / kColumns, 255, 210 - 45 * row));
  }
  // The painter must let go of the image before the image is converted.
  painter.end();
  return QPixmap::fromImage(image);
}

} // namespace

// The order of building matters: the controls, then the board with its pool, surface and handler,
// then the control events, and last the mediator's Construct, which writes to the controls.
// aPrtInf must not be null, because the context is taken from it.
TPrintSetupForm::TPrintSetupForm(QWidget *aOwner, TPrtInf *aPrtInf)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), FContext(ContextOf(*aPrtInf)),
      FMadeIn(&FContext), FOwner(aOwner), FPrtInf(aPrtInf) {
  // The window deletes itself on close, so it must be made with new and have no other owner.
  setAttribute(Qt::WA_DeleteOnClose);
  TMetaBook *book = CurrentBook(FContext);
  // Kept so that the destructor can put the book back on this page; -1 stands for no book.
  FOrgPage = book ? book->Page() : -1;
  AuthorWindowsContextOf(FContext).PrintSetup = this;
  setWindowTitle(ProgramTitle(FContext));
  setMinimumSize(770, 700);

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto *top = new QHBoxLayout;
  top->setSpacing(0);
  outer->addLayout(top, 1);

  Panel2 = new QWidget(this);
  Panel2->setFixedWidth(167);
  auto *left = new QVBoxLayout(Panel2);
  // The column holds every layout control at the window's least height.
  left->setSpacing(3);
  left->setContentsMargins(6, 4, 6, 4);
  ZoomText = new QLabel(QStringLiteral("100%"), Panel2);
  left->addWidget(ZoomText);
  PrnSizeRadioGroup = new QGroupBox(QStringLiteral("印刷用紙"), Panel2);
  PrnSizeButtons = new QButtonGroup(PrnSizeRadioGroup);
  auto *papers = new QGridLayout(PrnSizeRadioGroup);
  papers->setContentsMargins(6, 2, 6, 2);
  for (int i = 0; i < kPaperKinds; ++i) {
    auto *button = new QRadioButton(QString::fromUtf16(PaperKind(i).Caption), PrnSizeRadioGroup);
    // The button's id is the index of the paper kind, which GetPrintSpec reads with checkedId and
    // ShowPaper looks up. The grid has two columns, so kind 3 lands in row 1, column 1.
    PrnSizeButtons->addButton(button, i);
    papers->addWidget(button, i / 2, i % 2);
  }
  PrnSizeButtons->button(0)->setChecked(true);
  left->addWidget(PrnSizeRadioGroup);
  auto *counts = new QGroupBox(QStringLiteral("1枚に収めるページ数"), Panel2);
  auto *countsLayout = new QVBoxLayout(counts);
  countsLayout->setSpacing(1);
  countsLayout->setContentsMargins(6, 2, 6, 2);
  DownXSpinEdit = Spin(counts, 1, 99, 2, 7);
  AcrossYSpinEdit = Spin(counts, 1, 99, 2, 8);
  countsLayout->addWidget(Row(counts, QStringLiteral("横"), DownXSpinEdit));
  countsLayout->addWidget(Row(counts, QStringLiteral("縦"), AcrossYSpinEdit));
  left->addWidget(counts);
  auto *space = new QGroupBox(QStringLiteral("余白(単位mm)"), Panel2);
  auto *spaceLayout = new QVBoxLayout(space);
  spaceLayout->setSpacing(1);
  spaceLayout->setContentsMargins(6, 2, 6, 2);
  // Tags 1 to 6 stand for left, top, gap across, gap down, right and bottom. PolygonToSpec gets
  // its six lengths in a different order, so the two must not be mixed.
  SpaceLeftXSpinEdit = Spin(space, 0, 297, 0, 1);
  SpaceTopXSpinEdit = Spin(space, 0, 297, 0, 2);
  IntervalWidthEdit = Spin(space, 0, 297, 0, 3);
  IntervalHeightEdit = Spin(space, 0, 297, 0, 4);
  SpaceRighEdit = Spin(space, 0, 297, 0, 5);
  SpaceBottomEdit = Spin(space, 0, 297, 0, 6);
  spaceLayout->addWidget(Row(space, QStringLiteral("左"), SpaceLeftXSpinEdit));
  spaceLayout->addWidget(Row(space, QStringLiteral("上"), SpaceTopXSpinEdit));
  spaceLayout->addWidget(Row(space, QStringLiteral("間隔左右"), IntervalWidthEdit));
  spaceLayout->addWidget(Row(space, QStringLiteral("間隔上下"), IntervalHeightEdit));
  spaceLayout->addWidget(Row(space, QStringLiteral("右"), SpaceRighEdit));
  spaceLayout->addWidget(Row(space, QStringLiteral("下"), SpaceBottomEdit));
  left->addWidget(space);
  FrameViewCheckBox = new QCheckBox(QStringLiteral("枠表示"), Panel2);
  left->addWidget(FrameViewCheckBox);
  FrameGroupBox = new QGroupBox(QStringLiteral("枠線"), Panel2);
  auto *frameLayout = new QVBoxLayout(FrameGroupBox);
  frameLayout->setSpacing(2);
  frameLayout->setContentsMargins(4, 2, 4, 2);
  // The palette, with the current colour and the line's sample beside it.
  auto *colours = new QHBoxLayout;
  colours->setSpacing(3);
  auto *palette = new TPressLabel(FrameGroupBox);
  ClPalette = palette;
  ClPalette->setToolTip(QStringLiteral("色選択"));
  ClPalette->setPixmap(PalettePicture());
  // The label is exactly as large as its picture, so a press position in the label is also a pixel
  // position in the picture.
  ClPalette->setFixedSize(ClPalette->pixmap().size());
  ClPalette->setCursor(Qt::CrossCursor);
  palette->OnPress = [this](QPoint aAt) { ClPaletteMouseDown(aAt); };
  colours->addWidget(ClPalette);
  auto *samples = new QVBoxLayout;
  samples->setSpacing(0);
  ClSample = new QLabel(FrameGroupBox);
  ClSample->setToolTip(QStringLiteral("現在の色"));
  ClSample->setFixedSize(24, 16);
  ClSample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Without this the label would not paint the Window colour that ShowFrameColor puts into its
  // palette.
  ClSample->setAutoFillBackground(true);
  auto *line = new TLineSample(FrameGroupBox);
  LineCl = line;
  LineCl->setToolTip(QStringLiteral("線の色"));
  LineCl->setFixedSize(24, 16);
  line->Color = [this] { return FFrameColor; };
  line->WidthIndex = [this] { return LineWidthIndex(); };
  samples->addWidget(ClSample);
  samples->addWidget(LineCl);
  colours->addLayout(samples);
  colours->addStretch();
  frameLayout->addLayout(colours);
  LineWidthGroup = new QGroupBox(QStringLiteral("線の太さ"), FrameGroupBox);
  LineWidthButtons = new QButtonGroup(LineWidthGroup);
  auto *widths = new QHBoxLayout(LineWidthGroup);
  widths->setContentsMargins(4, 0, 4, 0);
  for (int i = 0; i < 3; ++i) {
    auto *button = new QRadioButton(QString::number(i + 1), LineWidthGroup);
    LineWidthButtons->addButton(button, i);
    widths->addWidget(button);
  }
  LineWidthButtons->button(0)->setChecked(true);
  connect(LineWidthButtons, &QButtonGroup::idClicked, LineCl, [this](int) { LineCl->update(); });
  frameLayout->addWidget(LineWidthGroup);
  // Uses both ClSample and LineCl, so it comes after the two are made.
  ShowFrameColor();
  FrameGroupBox->setEnabled(false);
  left->addWidget(FrameGroupBox);
  PageNoCheckBox = new QCheckBox(QStringLiteral("ページ番号表示"), Panel2);
  left->addWidget(PageNoCheckBox);
  left->addStretch();
  top->addWidget(Panel2);

  SetupPanel = new QWidget(this);
  auto *boardLayout = new QVBoxLayout(SetupPanel);
  boardLayout->setContentsMargins(0, 0, 0, 0);
  top->addWidget(SetupPanel, 1);
  // The board: the layout object is its one object, drawn with the pages
  // in its cells while this window exists.
  FBoard = std::make_shared<TPrtInf::TBoard>();
  // Prepare draws the pages into FSheet and Paint only copies that picture, so painting by itself
  // turns no pages. The three callbacks hold a pointer to this window, so they must not be called
  // after it is gone.
  FBoard->Prepare = [this](TPrtInf &aObj) { FSheet = PrepareSheet(FContext, aObj); };
  FBoard->Paint = [this](TPrtInf &, TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
    PaintSheet(FSheet, aCanvas, aPolygon);
  };
  FBoard->PolygonToSpec = [this](TPrtInf &) { Mediator().PolygonToSpec(); };
  aPrtInf->LendBoard(FBoard);
  FObjPool = NewObject<TPrintObjPool>();
  FObjPool->AddObj(static_cast<TCommonObj *>(aPrtInf));
  // The board works in the program context its objects were made in.
  FBaseForm = new TCustomBaseForm(FContext, this);
  // The handler reaches the pool through a raw pointer, so the pool must outlive it; the
  // destructor keeps to that order.
  FGrabHandle = new TPrintSetupHandler(FContext, FBaseForm, FBaseForm,
                                       [pool = FObjPool.get()] { return pool; });
  FBaseForm->Construct(SetupPanel, FGrabHandle, FObjPool.get());
  boardLayout->addWidget(FBaseForm);
  FBaseForm->installEventFilter(this);
  FGrabHandle->PrtObj = aPrtInf;
  FGrabHandle->Construct(nullptr);
  FGrabHandle->SetActiveObj(aPrtInf);

  Panel1 = new QWidget(this);
  Panel1->setFixedHeight(126);
  auto *bottom = new QHBoxLayout(Panel1);
  auto *range = new QGroupBox(QStringLiteral("印刷範囲指定"), Panel1);
  auto *rangeLayout = new QGridLayout(range);
  AllPageRadioButton = new QRadioButton(QStringLiteral("全ページ印刷"), range);
  SelectedPageCheck = new QRadioButton(QStringLiteral("指定範囲印刷"), range);
  AllPageRadioButton->setChecked(true);
  StartPageXSpinEdit = Spin(range, 1, 99, 1, 0);
  EndPageXSpinEdit = Spin(range, 1, 99, 99, 0);
  StartPageXSpinEdit->setEnabled(false);
  EndPageXSpinEdit->setEnabled(false);
  rangeLayout->addWidget(AllPageRadioButton, 0, 0);
  rangeLayout->addWidget(SelectedPageCheck, 1, 0);
  rangeLayout->addWidget(Row(range, QStringLiteral("開始頁"), StartPageXSpinEdit), 1, 1);
  rangeLayout->addWidget(Row(range, QStringLiteral("終了頁"), EndPageXSpinEdit), 1, 2);
  bottom->addWidget(range);
  auto *printerBox = new QWidget(Panel1);
  auto *printerLayout = new QVBoxLayout(printerBox);
  PrnNameComboBox = new QComboBox(printerBox);
  PrnNameComboBox->setProperty("tag", 10);
  PrnNameComboBox->addItems(QPrinterInfo::availablePrinterNames());
  PrnNameComboBox->addItem(PdfPrinterName());
  // With no default printer the last entry is selected, which is the PDF one added just above.
  const QString current = QPrinterInfo::defaultPrinterName();
  PrnNameComboBox->setCurrentIndex(current.isEmpty() ? PrnNameComboBox->count() - 1
                                                     : PrnNameComboBox->findText(current));
  printerLayout->addWidget(Row(printerBox, QStringLiteral("プリンタ名"), PrnNameComboBox));
  PrnPropertyButton = new QPushButton(QStringLiteral("プロパティ"), printerBox);
  PrnPropertyButton->setEnabled(PrnNameComboBox->currentText() != PdfPrinterName());
  printerLayout->addWidget(PrnPropertyButton, 0, Qt::AlignRight);
  CopiesXSpinEdit = Spin(printerBox, 1, 99, 1, 0);
  printerLayout->addWidget(Row(printerBox, QStringLiteral("部数"), CopiesXSpinEdit));
  bottom->addWidget(printerBox);
  auto *buttons = new QGridLayout;
  BackPageButton = new QPushButton(QStringLiteral("前ページ"), Panel1);
  NextPageButton = new QPushButton(QStringLiteral("次ページ"), Panel1);
  PrnButton = new QPushButton(QStringLiteral("印刷"), Panel1);
  CancelBtn = new QPushButton(QStringLiteral("閉じる"), Panel1);
  buttons->addWidget(BackPageButton, 0, 0);
  buttons->addWidget(NextPageButton, 0, 1);
  buttons->addWidget(PrnButton, 1, 0);
  buttons->addWidget(CancelBtn, 1, 1);
  bottom->addLayout(buttons);
  outer->addWidget(Panel1);

  TConcreteMediator &m = Mediator();
  // Every control event goes to the mediator, which ignores the echoes of
  // its own writes.
  const auto counts_ = [&m](TXSpinEdit *aEdit, void (TConcreteMediator::*aUpdate)()) {
    aEdit->OnChange = [&m, aUpdate](TXSpinEdit *aSender) {
      // An emptied field, as happens in mid-typing, or a value at the maximum changes nothing: 98
      // is passed on, 99 is not.
      if (aSender->text().isEmpty() || aSender->Value() >= aSender->MaxValue()) return;
      // The tag reaches the spec before the update reads the form.
      m.GetChengedNo(aSender->property("tag").toInt());
      (m.*aUpdate)();
    };
  };
  counts_(DownXSpinEdit, &TConcreteMediator::Update横頁数);
  counts_(AcrossYSpinEdit, &TConcreteMediator::Update縦頁数);
  // Margins have no test for the maximum: 297 is passed on like any other value, and only an
  // emptied field is ignored.
  const auto margin = [&m](TXSpinEdit *aEdit, void (TConcreteMediator::*aUpdate)()) {
    aEdit->OnChange = [&m, aUpdate](TXSpinEdit *aSender) {
      if (aSender->text().isEmpty()) return;
      m.GetChengedNo(aSender->property("tag").toInt());
      (m.*aUpdate)();
    };
  };
  for (TXSpinEdit *edit : {SpaceLeftXSpinEdit, IntervalWidthEdit, SpaceRighEdit})
    margin(edit, &TConcreteMediator::UpdateWidth);
  for (TXSpinEdit *edit : {SpaceTopXSpinEdit, IntervalHeightEdit, SpaceBottomEdit})
    margin(edit, &TConcreteMediator::UpdateHeight);
  // idClicked comes from a click and not from setChecked, so ShowPaper does not set this off.
  connect(PrnSizeButtons, &QButtonGroup::idClicked, this, [this](int) {
    if (!Mediator().Settingback()) PrnSizeRadioGroupClick(true);
  });
  const auto rangeClick = [this, &m] {
    const bool selected = SelectedPageCheck->isChecked();
    StartPageXSpinEdit->setEnabled(selected);
    EndPageXSpinEdit->setEnabled(selected);
    m.UpdatePageInfo();
  };
  connect(AllPageRadioButton, &QRadioButton::clicked, this, rangeClick);
  connect(SelectedPageCheck, &QRadioButton::clicked, this, rangeClick);
  StartPageXSpinEdit->OnChange = [this, &m](TXSpinEdit *) {
    // The end page is pulled up when it falls below the start. If that runs this handler again, it
    // finds the two equal and goes no further.
    if (EndPageXSpinEdit->Value() < StartPageXSpinEdit->Value())
      EndPageXSpinEdit->SetValue(StartPageXSpinEdit->Value());
    m.UpdatePageInfo();
  };
  // The end field shares the handler, so typing an end of 3 with a start of 5 gives 5.
  EndPageXSpinEdit->OnChange = StartPageXSpinEdit->OnChange;
  connect(BackPageButton, &QPushButton::clicked, this, [&m] { m.UpdateViewPage(-1); });
  connect(NextPageButton, &QPushButton::clicked, this, [&m] { m.UpdateViewPage(1); });
  connect(FrameViewCheckBox, &QCheckBox::toggled, this, [this](bool aOn) {
    // The line box is enabled before the echo test, so it also follows when ShowCounts sets the
    // check from a stored spec.
    FrameGroupBox->setEnabled(aOn);
    if (!Mediator().Settingback()) {
      Mediator().GetChengedNo(0);
      Mediator().UpdateWidth();
    }
  });
  connect(PrnNameComboBox, &QComboBox::currentIndexChanged, this, [this, &m] {
    PrnPropertyButton->setEnabled(PrnNameComboBox->currentText() != PdfPrinterName());
    m.GetChengedNo(10);
    m.UpdatePrinter();
  });
  connect(PrnPropertyButton, &QPushButton::clicked, this, &TPrintSetupForm::PrnPropertyButtonClick);
  connect(PrnButton, &QPushButton::clicked, this, &TPrintSetupForm::PrnButtonClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QWidget::close);
  resize(961, 766);
  if (FOwner) {
    // The owner is hidden, not closed; closeEvent shows it again.
    move(FOwner->pos());
    FOwner->hide();
  }
  FGrabHandle->CreateEvent(TPrintObjEvent::StaticClass(), aPrtInf);
  FGrabHandle->SetActiveObj(aPrtInf);
  FGrabHandle->SetGrabState(gsOpen);
  // Comes last because it reads the printer choice and the board's size and writes to the
  // controls, so all of them must exist and be connected.
  m.Construct(this, aPrtInf);
}

TConcreteMediator &TPrintSetupForm::Mediator() const {
  return PrintMediator(FContext);
}

TPrintSetupForm::~TPrintSetupForm() {
  // The window may outlive the program's context at shut-down: then it
  // leaves the context alone.
  TCoreContext *standing = FMadeIn.Get();
  TAuthorWindowsContext *context = standing ? AuthorWindowsContextIfAny(*standing) : nullptr;
  // Cleared only if it still points here, so that another window registered since is not lost from
  // the context.
  if (context && context->PrintSetup == this) context->PrintSetup = nullptr;
  // The board goes before the window: the handler, then the drawing
  // surface, which puts the program's making context and handler back.
  if (TSysInfo *sys = standing ? SysInfoOf(*standing) : nullptr;
      sys && sys->GrabHandle() == FGrabHandle)
    sys->SetGrabHandle(nullptr);
  // The surface must let go of the handler before the handler is deleted.
  FBaseForm->SetGrabHandle(nullptr);
  delete FGrabHandle;
  delete FBaseForm;
  // The pool goes after the handler and the surface, as both were given raw pointers to it.
  FObjPool.reset();
  FBoard.reset();
  // closeEvent has already done this for a window that was closed; here it covers one deleted
  // without closing. A second call only sets the same null pointers again.
  if (context && context->PrintMediator) context->PrintMediator->PrtinObjFree();
  if (TMetaBook *book = standing ? CurrentBook(*standing) : nullptr;
      book && FOrgPage >= 0 && FOrgPage < book->Count())
    book->SetPage(FOrgPage);
}

void TPrintSetupForm::closeEvent(QCloseEvent *aEvent) {
  // The settings stay in the layout object, which the book saves.
  Mediator().GetPrintSpec();
  // Stores the spec just read, by way of SendPageSetup, so it follows GetPrintSpec. PrtinObjFree
  // comes after both, because without its pointers the mediator would neither read the form nor
  // store anything.
  Mediator().UpdatePageInfo();
  Mediator().PrtinObjFree();
  if (FOwner) {
    FOwner->show();
    // The palette comes back with the author window.
    if (IPaletteWindow *palette = PaletteWindowIfMade(FContext); palette && !SystemInExec(FContext))
      palette->Show();
  }
  aEvent->accept();
}

// Fits the preview again when the board changes size while the mediator is active. The event is
// not swallowed: the base filter gets it either way.
bool TPrintSetupForm::eventFilter(QObject *aWatched, QEvent *aEvent) {
  if (aWatched == FBaseForm && aEvent->type() == QEvent::Resize && Mediator().Active())
    Mediator().FormResize();
  return QWidget::eventFilter(aWatched, aEvent);
}

void TPrintSetupForm::PrnSizeRadioGroupClick(bool aFromUser) {
  const int paper = std::max(0, PrnSizeButtons->checkedId());
  // A portrait sheet asks for 126 + 639 = 765 pixels of height and a width of 167 + 805 = 972. A
  // landscape one asks for 126 + 570 = 696, which the window's minimum height lifts to 700.
  const int height = PaperKind(paper).Landscape ? 570 : 639;
  resize(Panel2->width() + 805, Panel1->height() + height);
  if (aFromUser) Mediator().ChangedForm(paper);
}

namespace {

// A side over 300 means A3: A4's longer side is 297 mm and A3's is 420 mm. The size is set without
// regard to direction, which the orientation then gives.
void SetPaper(QPrinter &aPrinter, const TPaperKind &aPaper) {
  aPrinter.setPageSize(
      QPageSize(aPaper.Width > 300 || aPaper.Height > 300 ? QPageSize::A3 : QPageSize::A4));
  aPrinter.setPageOrientation(aPaper.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// The printer's own unprintable strips on its current paper, mm.
QMarginsF PrinterMargins(const QPrinter &aPrinter) {
  // This is a copy, so changing its units does not affect the printer.
  QPageLayout layout = aPrinter.pageLayout();
  layout.setUnits(QPageLayout::Millimeter);
  return layout.minimumMargins();
}

} // namespace

// The paper kind comes from the spec as it stands, not from the controls, so PrnButtonClick reads
// the form into the spec before calling this.
void TPrintSetupForm::SetupPrinter(QPrinter &aPrinter) const {
  const QString name = PrnNameComboBox->currentText();
  const TPaperKind &paper = PaperKind(Mediator().GetPrintSpecValues().用紙);
  if (name == PdfPrinterName()) {
    aPrinter.setOutputFormat(QPrinter::PdfFormat);
    // At the screen's resolution one dot of the PDF page equals one screen pixel; at 96 per inch
    // the 5 mm strips are about 19 dots.
    aPrinter.setResolution(int(ScreenPpi()));
    SetPaper(aPrinter, paper);
    aPrinter.setPageMargins(QMarginsF(kPdfOffset, kPdfOffset, kPdfOffset, kPdfOffset),
                            QPageLayout::Millimeter);
    return;
  }
  // The name comes first, then the paper, then the margins, because the least margins depend on
  // both the printer and its paper.
  aPrinter.setPrinterName(name);
  // What the teacher set in the printer's own dialog goes with its jobs.
  if (FPropPrinter && FPropPrinter->printerName() == name) {
    aPrinter.setColorMode(FPropPrinter->colorMode());
    aPrinter.setDuplex(FPropPrinter->duplex());
    aPrinter.setPaperSource(FPropPrinter->paperSource());
  }
  SetPaper(aPrinter, paper);
  // The page starts at the printer's printable area.
  aPrinter.setPageMargins(PrinterMargins(aPrinter), QPageLayout::Millimeter);
}

// Gives the left and top strips only. No name, the PDF entry and a name the system does not know
// all give 5 mm each way, so margins can be worked out without a printer.
QPointF TPrintSetupForm::PrinterOffsetMM() const {
  const QString name = PrnNameComboBox->currentText();
  if (name.isEmpty() || name == PdfPrinterName()) return {kPdfOffset, kPdfOffset};
  if (QPrinterInfo::printerInfo(name).isNull()) return {kPdfOffset, kPdfOffset};
  QPrinter printer;
  printer.setPrinterName(name);
  SetPaper(printer, PaperKind(Mediator().GetPrintSpecValues().用紙));
  const QMarginsF margins = PrinterMargins(printer);
  return {margins.left(), margins.top()};
}

void TPrintSetupForm::PrnPropertyButtonClick() {
  const QString name = PrnNameComboBox->currentText();
  if (name.isEmpty() || name == PdfPrinterName()) return;
  // The driver's defaults, on the paper and orientation chosen here.
  if (QPrinterInfo::printerInfo(name).isNull()) {
    SayToUser(FContext, QStringLiteral("Printer.GetPrinter エラー"));
    return;
  }
  // Each call starts from a new printer, so settings accepted earlier are not shown again.
  // Cancelling leaves the earlier FPropPrinter in force.
  auto printer = std::make_unique<QPrinter>();
  printer->setPrinterName(name);
  SetPaper(*printer, PaperKind(Mediator().GetPrintSpecValues().用紙));
  // ShowPrinterProperties, when set, stands in for the dialog and gives the same yes or no.
  const bool accepted = ShowPrinterProperties ? ShowPrinterProperties(*printer) : [&] {
    QPageSetupDialog dialog(printer.get(), this);
    return dialog.exec() == QDialog::Accepted;
  }();
  // SetupPrinter uses these settings only while the chosen name matches, so they do not pass to
  // another printer's jobs.
  if (accepted) FPropPrinter = std::move(printer);
}

void TPrintSetupForm::ClPaletteMouseDown(QPoint aAt) {
  const QImage picture = ClPalette->pixmap().toImage();
  if (!picture.rect().contains(aAt)) return;
  FFrameColor = FromQColor(picture.pixelColor(aAt));
  ShowFrameColor();
}

// Shows FFrameColor in both samples: ClSample through its palette, LineCl by a repaint, since its
// paint code asks for the colour through a callback.
void TPrintSetupForm::ShowFrameColor() {
  QPalette colours = ClSample->palette();
  colours.setColor(QPalette::Window, ToQColor(FFrameColor));
  ClSample->setPalette(colours);
  ClSample->update();
  LineCl->update();
}

// checkedId is -1 with no button checked, which becomes index 0, the thinnest line.
int TPrintSetupForm::LineWidthIndex() const {
  return std::max(0, LineWidthButtons->checkedId());
}

void TPrintSetupForm::PrnButtonClick() {
  TConcreteMediator &m = Mediator();
  // Reads the form before SetupPrinter needs the paper kind. The reference is to the mediator's
  // own spec, not to a copy.
  const TPrintSpec &spec = m.GetPrintSpec();
  QPrinter printer;
  SetupPrinter(printer);
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    // AskPdfFile, when set, replaces the file dialog. An empty name ends the command with nothing
    // printed.
    const QString file =
        AskPdfFile ? AskPdfFile()
                   : AskSaveFileName(this, QStringLiteral("印刷"), GetDialogFolder(FContext),
                                     QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty()) return;
    printer.setOutputFileName(file);
  }
  // Frame colour, line width and scale are set before Print runs. Colour and width are taken from
  // the form here, as GetPrintSpec does not read them.
  TNupPrint job(FContext, printer, spec);
  job.FrameColor = FFrameColor;
  job.LineWidthIndex = LineWidthIndex();
  job.PrintScale = m.印刷倍率();
  job.Print();
}

// ---- the command ----

void InstallPrintSetup(TCoreContext &aContext) {
  TBookMenuFactory &factory = ShellContextOf(aContext).BookMenuFactory;
  // Wraps the factory that was there before: the lambda keeps a copy taken before the assignment
  // replaces it, so the earlier menu is still made.
  factory = [&aContext, previous = factory](bool aMakeMenu) -> IBookMenu * {
    // The command is connected each time a menu is asked for, after the previous factory has run.
    // With no previous factory the menu is null, but the command is connected all the same.
    IBookMenu *menu = previous ? previous(aMakeMenu) : nullptr;
    if (TCommandModule *module = CommandModule(aContext)) {
      TUserAction &ua = module->Actions();
      ua.SetHandler(QStringLiteral("PrintDlg1"), [&aContext](TAction *) {
        TMetaBook *book = CurrentBook(aContext);
        // One window at a time: the command does nothing while one is open, or when there is no
        // book.
        if (!book || TPrintSetupForm::Current(aContext)) return;
        // The common page's print-layout object, by index until none is left.
        TPrtInf *prt = nullptr;
        for (int no = 0; !prt; ++no) {
          TCommonObj *obj = book->GetSysObj0(no);
          if (!obj) break;
          prt = dynamic_cast<TPrtInf *>(obj);
        }
        // A book without a layout object is given one now; if that yields none either, no window
        // opens.
        if (!prt) prt = dynamic_cast<TPrtInf *>(book->AddPrintObj());
        if (!prt) return;
        // The palette makes way while the window is open.
        if (IPaletteWindow *palette = PaletteWindowIfMade(aContext)) palette->Close();
        // The pointer is not kept, as the window deletes itself on close. The active window, if
        // there is one, becomes its owner and stays hidden meanwhile.
        auto *form = new TPrintSetupForm(QApplication::activeWindow(), prt);
        form->show();
      });
      if (TAction *action = ua.Action(QStringLiteral("PrintDlg1"))) action->SetEnabled(true);
    }
    return menu;
  };
}

} // namespace lumora
