/*
 * Shows the start-up picture and takes it away again. The form enters itself in the context's
 * slot, through which Opening and CloseStartupPicture find it. Timer, click and
 * CloseStartupPicture all go through close, so closeEvent is the one place that stops the timer
 * and queues the delete; the destructor then empties the slot.
 */
#include "shell/startup/Opening.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include "core/model/CoreContext.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Picture.h"
#include "shell/controls/Action.h"
#include "shell/controls/P1Graphic.h"
#include "shell/startup/P1Timer.h"

namespace lumora {

namespace {

// The back colour shown around the picture.
constexpr TColor kOpeningBackColor = 10217645; // $9BE8AD

} // namespace

TOpening *Opening(const TCoreContext &aContext) {
  const TOpeningSlot *slot = aContext.Find<TOpeningSlot>();
  return slot ? slot->Form : nullptr;
}

void CloseStartupPicture(const TCoreContext &aContext) {
  if (TOpening *form = Opening(aContext)) form->close();
}

TOpening::TOpening(TCoreContext &aContext, QWidget *AOwner)
    : QWidget(AOwner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FContext(&aContext) {
  aContext.Store<TOpeningSlot>().Form = this;
  setWindowTitle(QStringLiteral("Opening"));
  P1Graphic1 = new TP1Graphic(this);
  P1Graphic1->SetBackColor(kOpeningBackColor);
  P1Graphic1->SetEnabled(false);
  P1Timer1 = new TP1Timer(aContext, this);
  P1Timer1->SetInterval(kShowTime);
  P1Timer1->SetOnTimer([this](TP1Timer *) { P1Timer1Timer(); });
  // Comes last, because it uses the graphic control and shows the form.
  FormCreate();
}

// The context may be gone by now, and the slot may already name a newer form, which must stay.
TOpening::~TOpening() {
  TCoreContext *context = FContext.Get();
  TOpeningSlot *slot = context ? context->Find<TOpeningSlot>() : nullptr;
  if (slot && slot->Form == this) slot->Form = nullptr;
}

void TOpening::FormCreate() {
  TPicture picture;
  LoadPictureResource(picture, QStringLiteral("OPENING.jpg"));
  P1Graphic1->SetPicture(picture.Graphic());
  P1Graphic1->setGeometry(0, 0, picture.Width(), picture.Height());
  setFixedSize(P1Graphic1->size());
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    QRect frame = rect();
    // A 400 x 300 picture on a 1920 x 1080 screen at 0, 0 goes to 760, 390.
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
  }
  show();
  FPixels.Ready(*this);
}

void TOpening::P1Timer1Timer() {
  close();
}

void TOpening::FormClick() {
  close();
}

void TOpening::mouseReleaseEvent(QMouseEvent *event) {
  // As with a button, releasing outside the form does not count. Closing only queues the delete,
  // so the form still exists for the base class call below.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    FormClick();
  QWidget::mouseReleaseEvent(event);
}

void TOpening::closeEvent(QCloseEvent *event) {
  P1Timer1->SetEnabled(false);
  event->accept();
  // Freed through the application's queue rather than deleteLater: the
  // start-up sequence waits for the form with processEvents before the main
  // loop runs, and a deferred delete would wait for that loop.
  QMetaObject::invokeMethod(
      qApp, [form = QPointer<TOpening>(this)] { delete form.data(); }, Qt::QueuedConnection);
}

} // namespace lumora
