#include "shell/books/BaseForm.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>

#include "core/book/MetaBook.h"
#include "core/drawable/ExecServices.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/support/Instances.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Exception.h"
#include "platform/system/PlatformContext.h"
#include "platform/system/ProcessList.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/input/MouseHandler.h"

namespace lumora {

TBaseForm::TBaseForm(TCoreContext &aContext, QWidget *aParent)
    : QWidget(aParent), FContext(&aContext), FPlatform(aContext.Platform()) {
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  // The form paints every pixel itself from its canvas.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ToQColor(kFormColor));
  setPalette(palette);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  setFont(font);
  // The canvas picture is made at the size the form has when it is first
  // used (the mode window sizes the form before it shows it), even when
  // others took the canvas before.
  resize(kDesignWidth, kDesignHeight);
  FBuffer.Canvas().SetBeforeUse([this] { Buffer(); });
  if (TSysInfo *sys = SysInfoOf(aContext)) sys->SetObjBase(this);
  // Makers report what they change to the page window, so that the cached
  // page is repaired there; a mouse handler that takes the page over later
  // names the same form.
  if (!aContext.MakeInfo().Base) aContext.MakeInfo().Base = this;
}

TBaseForm::~TBaseForm() {
  // The form may be freed after its context (a test's surface): then there
  // is nothing to leave.
  TCoreContext *context = FContext.Get();
  if (!context) return;
  if (TSysInfo *sys = SysInfoOf(*context); sys && sys->ObjBase() == this) sys->SetObjBase(nullptr);
  if (context->MakeInfo().Base == this) context->MakeInfo().Base = nullptr;
}

void TBaseForm::Invalidate(const TRect &aRect, bool) {
  FCache.Invalidate(aRect);
  update(ToQRect(aRect));
}

void TBaseForm::InvalidateOverlay(const TRect &aRect) {
  update(ToQRect(aRect));
}

TMouseEventHandler *TBaseForm::Handler() const {
  // Each mode lays its handler over the form; the system state's one is
  // the mode's now.
  const QList<TMouseEventHandler *> handlers =
      findChildren<TMouseEventHandler *>(QString(), Qt::FindDirectChildrenOnly);
  const TCoreContext *context = FContext.Get();
  if (const TSysInfo *sys = context ? SysInfoOf(*context) : nullptr)
    for (TMouseEventHandler *handler : handlers)
      if (static_cast<IMouseHandler *>(handler) == sys->GrabHandle()) return handler;
  return handlers.isEmpty() ? nullptr : handlers.first();
}

void TBaseForm::DropPageCache() {
  FCache.Drop();
  update();
}

TCanvas *TBaseForm::Canvas() {
  return &FBuffer.Canvas();
}

QSize TBaseForm::BufferSize() const {
  if (FBuffer.Width() > 0 && FBuffer.Height() > 0) return QSize(FBuffer.Width(), FBuffer.Height());
  if (width() > 0 && height() > 0) return size();
  return QSize(kDesignWidth, kDesignHeight);
}

TBitmap &TBaseForm::Buffer() {
  if (FBuffer.Width() == 0 || FBuffer.Height() == 0) {
    const QSize made = BufferSize();
    FBuffer.SetSize(made.width(), made.height());
  }
  return FBuffer;
}

bool TBaseForm::FormPaint() {
  if (Loading) return false;
  // A form outliving its context paints the empty form.
  TCoreContext *context = FContext.Get();
  if (Painting) {
    // Painting was entered again from inside a paint: the flag is cleared
    // so that the next paint works.
    Painting = false;
    SayToUser(context, FPlatform, QStringLiteral("Painting"));
    return false;
  }
  Painting = true;
  QString failure;
  try {
    // What the sprite layer left to be made of the objects shown is made
    // before they are painted.
    if (const TExecServices *services = context ? context->Find<TExecServices>() : nullptr;
        services && services->SpriteLayer)
      services->SpriteLayer->SettleFronts();
    TMetaBook *book = context ? CurrentBook(*context) : nullptr;
    TMetaPage *page = book ? book->WorkPage : nullptr;
    if (!page) {
      FCache.Drop();
      TCanvas &canvas = Buffer().Canvas();
      canvas.Brush().SetStyle(bsSolid);
      canvas.Brush().SetColor(kFormColor);
      canvas.FillRect(TRect{0, 0, FBuffer.Width(), FBuffer.Height()});
    } else {
      const QSize size = BufferSize();
      // A buffer still sharing the cached frame's pixels (nothing was drawn
      // on it since) lets go of them first, so that the cache repairs its
      // frame in place rather than copying it.
      if (!FBuffer.Empty() && !FBuffer.Image().isDetached()) FBuffer.SetImage(QImage());
      const QImage &frame = FCache.Frame(
          size, {page, page->Id(), SystemZoom(*context)}, ToQColor(kFormColor),
          [page](TCanvas &aCanvas) { page->PaintBack(aCanvas); },
          [page](TCanvas &aCanvas, const TRect &aArea, int aFrom, int aTo) {
            page->PaintObjects(aCanvas, aArea, aFrom, aTo);
          });
      if (FBuffer.Empty()) {
        // The buffer shows the frame as it is; its pixels are copied only
        // when something is drawn over them.
        FBuffer.SetImage(frame);
      } else {
        QPainter &painter = FBuffer.Canvas().Painter();
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, frame);
        painter.restore();
      }
    }
    TCanvas &canvas = FBuffer.Canvas();
    // The mouse handler's grips and rubber outline, over the page.
    if (TMouseEventHandler *handler = Handler()) handler->PaintGrab(canvas);
  } catch (const Exception &e) {
    failure = e.Message();
  }
  Painting = false;
  if (!failure.isEmpty()) SayToUser(context, FPlatform, failure);
  return true;
}

void TBaseForm::PaintCanvas(TCanvas &pCanvas, const TRect &pRect) {
  const QRect area(pRect.Left, pRect.Top, pRect.Right - pRect.Left, pRect.Bottom - pRect.Top);
  if (area.isEmpty()) return;
  QPaintDevice *device = pCanvas.Device();
  QImage source;
  if (auto *image = dynamic_cast<QImage *>(device)) {
    pCanvas.End();
    source = image->copy(area);
  } else if (device) {
    return; // only pictures drawn off-screen are copied
  }
  if (source.isNull()) return;
  QPainter &painter = Buffer().Canvas().Painter();
  painter.drawImage(area.topLeft(), source);
  update(area);
}

bool TBaseForm::FormCloseQuery() {
  // The visible mode window decides; without one, closing is allowed.
  const TCoreContext *context = FContext.Get();
  const TSysInfo *sys = context ? SysInfoOf(*context) : nullptr;
  if (!sys) return true;
  if (IExecCreator *exec = sys->ExecutCreator; exec && exec->WindowShowing())
    return exec->CloseQuery();
  if (IModeCreator *author = sys->AuthorCreator; author && author->WindowShowing())
    return author->CloseQuery();
  return true;
}

void TBaseForm::FormClose() {
  TCoreContext *context = FContext.Get();
  TTempFileList *temp = context ? TTempFileList::Of(*context) : nullptr;
  if (!checkMutex() && temp) temp->ClearTemp();
  hide();
}

bool TBaseForm::OtherCopyRuns(const QStringList &aExeNames, const QString &aOwnName) {
  return OtherCopyRunning(aExeNames, aOwnName);
}

bool TBaseForm::checkMutex() const {
  return OtherCopyRunning(ProcessList(FPlatform));
}

void TBaseForm::paintEvent(QPaintEvent *aEvent) {
  if (!FormPaint()) return;
  QPainter painter(this);
  TBitmap &buffer = Buffer();
  buffer.Canvas().End();
  painter.drawImage(aEvent->rect(), buffer.Image(), aEvent->rect());
}

void TBaseForm::resizeEvent(QResizeEvent *aEvent) {
  QWidget::resizeEvent(aEvent);
  FormResize();
}

void TBaseForm::showEvent(QShowEvent *aEvent) {
  QWidget::showEvent(aEvent);
  FormShow();
}

void TBaseForm::FormResize() {
  if (!parentWidget()) {
    hide();
    return;
  }
  // A canvas not yet drawn on is made at its first use, at the size then.
  if (FBuffer.Width() > 0 && width() > 0 && height() > 0 &&
      (width() != FBuffer.Width() || height() != FBuffer.Height())) {
    // Every paint draws the whole buffer anew: what it held is not copied
    // into the new size.
    FBuffer.SetSize(0, 0);
    FBuffer.SetSize(width(), height());
  }
  // The mouse handler laid over the form covers its client area.
  if (TMouseEventHandler *handler = Handler()) handler->setGeometry(rect());
}

void TBaseForm::FormShow() {
  if (parentWidget()) setEnabled(true);
}

} // namespace lumora
