#include "presentation/PenSelector.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecSupport.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PageSurface.h"

namespace lumora {

namespace {

// A cell from its left, top, right and bottom; right and bottom are the
// first pixels outside it.
constexpr QRect Cell(int aLeft, int aTop, int aRight, int aBottom) {
  return QRect(aLeft, aTop, aRight - aLeft, aBottom - aTop);
}

constexpr TColor kBlack = 0;
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x00CC00;
constexpr TColor kRed = 0x0000FF;

// The board's size: the whole of it for the free pen, the opaque pens'
// rows for the lines.
constexpr int kBoardWidth = 184;
constexpr int kBoardHeight = 251;
constexpr int kFreePenHeight = 252;
constexpr int kLinePenHeight = 131;
// The preset chosen when none was: red, 10 wide.
constexpr int kDefaultPreset = 9;

const TPenSpec &DefaultPenSpec() {
  static const TPenSpec spec;
  return spec;
}

// Whether the pen can draw: all the kinds it draws with are registered in
// aContext.
bool CanDraw(TCoreContext &aContext, const TPenFacts *aPen) {
  if (!aPen) return false;
  for (const QString &kind : aPen->DrawingKinds())
    if (!aContext.Classes().ClassOf(kind)) return false;
  return true;
}

// ---- The board's picture ----

const QColor kBoardBack(0xDD, 0xD8, 0xCC);
const QColor kCellFace(0xF8, 0xF6, 0xF0);
const QColor kCellEdge(0x9A, 0x93, 0x86);

// One preset: its cell as a small card, and in it a stroke of the pen's
// own width, colour and transparency. A see-through pen crosses a dark
// rule, so that what lies under it shows.
void PaintPreset(QPainter &aPainter, const TPenPreset &aPreset) {
  const QRectF cell(aPreset.Cell);
  aPainter.setPen(QPen(kCellEdge, 1));
  aPainter.setBrush(kCellFace);
  aPainter.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  const double margin = 4;
  const double width = std::min<double>(aPreset.Width, cell.width() - 4);
  QRectF stroke(cell.center().x() - width / 2, cell.top() + margin, width,
                cell.height() - 2 * margin);
  if (aPreset.Transparent > 0) {
    aPainter.setPen(Qt::NoPen);
    aPainter.setBrush(QColor(0x30, 0x30, 0x30));
    aPainter.drawRect(QRectF(cell.left() + 3, cell.center().y() - 1.5, cell.width() - 6, 3));
  }
  QColor colour = ToQColor(aPreset.Color);
  colour.setAlphaF(1.0 - aPreset.Transparent / 100.0);
  QPainterPath path;
  path.addRoundedRect(stroke, std::min(width / 2, 3.0), std::min(width / 2, 3.0));
  // A white pen shows by its outline.
  aPainter.setPen(aPreset.Color == kWhite ? QPen(QColor(0x70, 0x70, 0x70), 1) : Qt::NoPen);
  aPainter.setBrush(colour);
  aPainter.drawPath(path);
}

} // namespace

// ---- Presets ----

const std::array<TPenPreset, 21> &PenPresets() {
  static const std::array<TPenPreset, 21> presets{{
      {kBlack, 5, 0, Cell(14, 9, 29, 41)},       {kWhite, 5, 0, Cell(50, 9, 65, 41)},
      {kBlue, 5, 0, Cell(85, 9, 101, 41)},       {kGreen, 5, 0, Cell(120, 9, 135, 41)},
      {kRed, 5, 0, Cell(154, 9, 169, 41)},       {kBlack, 10, 0, Cell(12, 50, 32, 81)},
      {kWhite, 10, 0, Cell(48, 50, 68, 81)},     {kBlue, 10, 0, Cell(83, 50, 104, 81)},
      {kGreen, 10, 0, Cell(118, 50, 138, 81)},   {kRed, 10, 0, Cell(152, 50, 172, 81)},
      {kBlack, 14, 0, Cell(9, 90, 34, 120)},     {kWhite, 14, 0, Cell(45, 90, 70, 120)},
      {kBlue, 14, 0, Cell(80, 90, 106, 120)},    {kGreen, 14, 0, Cell(115, 90, 140, 120)},
      {kRed, 14, 0, Cell(150, 90, 175, 120)},    {kBlue, 23, 50, Cell(14, 144, 41, 180)},
      {kGreen, 23, 50, Cell(77, 144, 106, 180)}, {kRed, 23, 50, Cell(140, 144, 169, 180)},
      {kBlue, 32, 63, Cell(9, 203, 47, 241)},    {kGreen, 32, 63, Cell(72, 203, 111, 241)},
      {kRed, 32, 63, Cell(135, 203, 175, 241)},
  }};
  return presets;
}

int PenPresetAt(int X, int Y) {
  const std::array<TPenPreset, 21> &presets = PenPresets();
  for (size_t i = 0; i < presets.size(); ++i)
    if (presets[i].Cell.contains(X, Y)) return int(i);
  return -1;
}

// ---- TPenBoard ----

TPenBoard::TPenBoard(TPenSelctor *aSelector) : QWidget(aSelector), FSelector(aSelector) {
  setObjectName(QStringLiteral("PenBoard"));
  setMouseTracking(true);
  setGeometry(0, 0, kBoardWidth, kFreePenHeight);
}

void TPenBoard::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), kBoardBack);
  for (const TPenPreset &preset : PenPresets())
    PaintPreset(painter, preset);
  // The chosen cell, framed in the pen's colour (a dark edge keeps a white
  // frame visible).
  const QRect chosen = FSelector->FPenSpec.Parette;
  if (chosen.isEmpty()) return;
  painter.setBrush(Qt::NoBrush);
  const QRectF frame = QRectF(chosen).adjusted(-3, -3, 3, 3);
  painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 5));
  painter.drawRoundedRect(frame, 4, 4);
  painter.setPen(QPen(ToQColor(FSelector->FPenSpec.Color), 3));
  painter.drawRoundedRect(frame, 4, 4);
}

void TPenBoard::mouseMoveEvent(QMouseEvent *aEvent) {
  const QPoint at = aEvent->position().toPoint();
  setCursor(PenPresetAt(at.x(), at.y()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TPenBoard::mouseReleaseEvent(QMouseEvent *aEvent) {
  const QPoint at = aEvent->position().toPoint();
  FSelector->PenBoardMouseUp(at.x(), at.y());
}

// ---- TPenSelctor ----

TPenSelctor::TPenSelctor(TCoreContext &aContext, QWidget *aParent)
    : QWidget(aParent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint),
      FContext(aContext), FMadeIn(&aContext) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("ペン選択"));
  setFixedSize(kBoardWidth, kBoardHeight);
  PenBoard = new TPenBoard(this);
  FPenSpec = DefaultPenSpec();
  FPenSpec.ObjNmae = kFreePenName.toString();
  GoHomePosition();
  Exec().PenSelector = this;
}

TExecContext &TPenSelctor::Exec() const {
  return ExecContextOf(FContext);
}

TMouseEventHandler *TPenSelctor::PageHandler() const {
  return PageHandlerOf(FContext);
}

TPenSelctor::~TPenSelctor() {
  // Freed later than its closing, the selector may outlive the program
  // context it was made in: it undoes its part there only while that
  // stands.
  TCoreContext *context = FMadeIn.Get();
  // Pen mode ends with the selector.
  ClearProgramButtons(context ? SysInfoOf(*context) : nullptr);
  if (!context) return;
  if (TMouseEventHandler *handler = PageHandlerOf(*context)) handler->CreateNormalEvent();
  // The free pen's tip goes, and a pen object prepared but never drawn
  // with: neither is stored, and nothing else reaches them.
  if (IsFreePen(FPenSpec.ObjNmae)) DiscardPenObject(*context, FPenSpec.LiveSelf(*context));
  DiscardPenObject(*context, FPenSpec.LivePen(*context));
  TExecContext *exec = ExecContextIfAny(*context);
  if (exec && exec->PenSpec == &FPenSpec) exec->PenSpec = nullptr;
  if (exec && exec->PenSelector == this) exec->PenSelector = nullptr;
}

void TPenSelctor::GoHomePosition() {
  TExecContext &exec = Exec();
  if (exec.PenSelectorTopLeft.x() != -50) {
    move(exec.PenSelectorTopLeft);
    return;
  }
  if (const TSysInfo *sys = SysInfoOf(FContext); sys && sys->GetHomeRect) {
    const TRect home = sys->GetHomeRect(this);
    move(home.Left, home.Top);
  }
}

TCommonObj *TPenSelctor::ConstructObj(const QString &aName) {
  // A pen object prepared and never drawn with is made anew; the free
  // pen's tip goes with the free pen.
  DiscardPenObject(FContext, FPenSpec.LivePen(FContext));
  if (aName != FPenSpec.ObjNmae) {
    if (IsFreePen(FPenSpec.ObjNmae)) DiscardPenObject(FContext, FPenSpec.LiveSelf(FContext));
    FPenSpec.SetSelf(nullptr);
  }
  FPenSpec.SetPen(nullptr);
  FPenSpec.ObjNmae = aName;
  if (FPenSpec.Parette.isEmpty()) FPenSpec.Parette = PenPresets()[kDefaultPreset].Cell;
  const TPenFacts *pen = PenFactsOf(aName);
  if (pen) setFixedHeight(pen->Free ? kFreePenHeight : kLinePenHeight);
  if (!CanDraw(FContext, pen)) {
    // Nothing to draw with: the button that asked for the pen is released.
    ClearProgramButtons(FContext);
    PenBoard->update();
    return nullptr;
  }
  TCommonObj *made = pen->Construct(FContext, FPenSpec);
  if (made) {
    made->SetVisible(false);
    FPenSpec.SetSelf(made);
  }
  PenBoard->update();
  return made;
}

void TPenSelctor::PenBoardMouseUp(int X, int Y) {
  if (TMouseEventHandler *handler = PageHandler(); handler && handler->GrabState() != gsNormal)
    return;
  const int index = PenPresetAt(X, Y);
  if (index < 0) return;
  const TPenPreset &preset = PenPresets()[size_t(index)];
  FPenSpec.Color = preset.Color;
  FPenSpec.Width = preset.Width;
  FPenSpec.Transparent = preset.Transparent;
  FPenSpec.Parette = preset.Cell;
  if (TCommonObj *prepared = FPenSpec.LivePen(FContext)) {
    // Not drawn with yet: it takes the new style where it is.
    TExPenEvent::StylePen(FPenSpec);
    if (TCustomMaker *maker = prepared->Maker()) maker->Invalidate(false);
  } else {
    ConstructObj(FPenSpec.ObjNmae);
  }
  PenBoard->update();
}

void TPenSelctor::showEvent(QShowEvent *aEvent) {
  QWidget::showEvent(aEvent);
  if (aEvent->spontaneous() || Exec().PenSelectorTopLeft.x() != -50) return;
  GoHomePosition();
  FFramePending = frameGeometry() == geometry();
}

bool TPenSelctor::event(QEvent *aEvent) {
  // A window system that frames the window after it is shown (X11) placed
  // the board, not the frame, at home. (Looked at before the event is
  // handled: a deferred delete frees the selector.)
  if (FFramePending && (aEvent->type() == QEvent::Move || aEvent->type() == QEvent::Paint) &&
      frameGeometry() != geometry()) {
    FFramePending = false;
    GoHomePosition();
  }
  return QWidget::event(aEvent);
}

bool TPenSelctor::Close() {
  return close();
}

void TPenSelctor::EndPolyline() {
  TMouseEventHandler *handler = PageHandler();
  if (handler && handler->GrabState() == gsMoving)
    if (auto *polyline = dynamic_cast<TMultiLinePenEvent *>(handler->MouseEvent()))
      polyline->CloseLine(mbLeft, -1, -1);
}

bool TPenSelctor::Rearm() {
  TMouseEventHandler *handler = PageHandler();
  if (!handler) return false;
  const QString &kind = FPenSpec.ObjNmae;
  const TPenFacts *pen = PenFactsOf(kind);
  const bool free = pen && pen->Free;
  // Left on a page no longer shown: the free pen's tip, and a pen object
  // prepared there and never drawn with. A recorder that drew stays with
  // its traces, which its undo takes away.
  if (free)
    if (TCommonObj *tip = OnOtherPage(FContext, FPenSpec.FSelf, FPenSpec.SelfId))
      DiscardPenObject(FContext, tip);
  if (TCommonObj *pen = OnOtherPage(FContext, FPenSpec.Pen, FPenSpec.PenId))
    DiscardPenObject(FContext, pen);
  // Already drawing on this page (made again a moment ago, or a stroke
  // under way).
  const TEventClass state = pen ? pen->State() : nullptr;
  if (TCustomEvent *current = handler->MouseEvent();
      state && current && current->ClassType() == state) {
    TCommonObj *obj = current->TergetObj();
    auto *page = dynamic_cast<TCustomCompo *>(CurrentWorkPage(FContext));
    if (handler->GrabState() != gsNormal || !obj ||
        (page && page->Pool() && page->Pool()->IndexOf(obj) >= 0))
      return true;
  }
  if (free && TFreePenEvent::Resume(FContext, FPenSpec)) return true;
  return ConstructObj(kind) != nullptr;
}

void TPenSelctor::closeEvent(QCloseEvent *aEvent) {
  Exec().PenSelectorTopLeft = pos();
  if (TMouseEventHandler *handler = PageHandler()) {
    EndPolyline();
    // A line or curve being dragged keeps the selector open.
    if (handler->GrabState() != gsNormal) {
      aEvent->ignore();
      return;
    }
  }
  aEvent->accept();
}

void TPenSelctor::changeEvent(QEvent *aEvent) {
  QWidget::changeEvent(aEvent);
  if (aEvent->type() == QEvent::ActivationChange && isActiveWindow()) raise();
}

QPoint TPenSelctor::LastTopLeft(const TCoreContext &aContext) {
  const TExecContext *exec = ExecContextIfAny(aContext);
  return exec ? exec->PenSelectorTopLeft : QPoint(-50, -50);
}

void TPenSelctor::InitTopLeft(const TCoreContext &aContext) {
  if (TExecContext *exec = ExecContextIfAny(aContext)) exec->PenSelectorTopLeft = {-50, -50};
}

TPenSelctor *PenSelector(const TCoreContext &aContext) {
  const TExecContext *exec = ExecContextIfAny(aContext);
  return exec ? exec->PenSelector : nullptr;
}

} // namespace lumora
