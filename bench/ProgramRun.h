#pragma once
// What the benchmarks of the running program share: the application under
// Xvfb, a bare window as the baseline, books of the program's own objects,
// the first paint of a page and the end of the work deferred after it.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecCreator.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/OpenFile.h"
#include "shell/modes/ModeCreator.h"
#include "tests/support/StartedContext.h"

namespace lumora::bench {

using TClock = std::chrono::steady_clock;

inline double Seconds(TClock::time_point aFrom, TClock::time_point aTo) {
  return std::chrono::duration<double>(aTo - aFrom).count();
}

// Whether windows reach a real X server: QT_QPA_PLATFORM=xcb and a display.
inline bool UnderX() {
  return qgetenv("QT_QPA_PLATFORM") == "xcb" && !qgetenv("DISPLAY").isEmpty();
}

inline constexpr const char *kNeedsX =
    "runs the real program's windows: run under Xvfb with QT_QPA_PLATFORM=xcb";

// The application object, made once: on the platform the environment names
// (offscreen when it names none).
inline QApplication &ProgramApp(const char *aName) {
  static QApplication *app = [aName] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[64];
    std::snprintf(name, sizeof name, "%s", aName);
    static char *argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Runs the event loop's work until aDone, at most aLimit seconds; a wait
// that runs out ends the benchmark program.
// With aSleep the thread sleeps until events come rather than asking
// again and again, so that its processor time is the program's work alone
// (only where timers keep coming until aDone).
template <class F> void ProcessUntil(F &&aDone, int aLimit = 20, bool aSleep = false) {
  const auto limit = TClock::now() + std::chrono::seconds(aLimit);
  while (!aDone()) {
    if (TClock::now() > limit) {
      std::fprintf(stderr, "bench: the program did not get there within %d s\n", aLimit);
      std::abort();
    }
    if (aSleep)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    else
      QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

// A window that fills itself and notes the end of its first paint.
class TBareWindow : public QWidget {
public:
  TClock::time_point Painted;
  bool HasPainted = false;

protected:
  void paintEvent(QPaintEvent *aEvent) override {
    QPainter painter(this);
    painter.fillRect(aEvent->rect(), QColor(0xA0, 0xA0, 0xA4));
    painter.end();
    if (!HasPainted) {
      HasPainted = true;
      Painted = TClock::now();
    }
  }
};

// The seconds from making a bare window of aSize to the end of its first
// paint.
inline double BareWindowSeconds(QSize aSize) {
  const auto start = TClock::now();
  auto *window = new TBareWindow;
  window->resize(aSize);
  window->show();
  ProcessUntil([&] { return window->HasPainted; });
  const double seconds = Seconds(start, window->Painted);
  delete window;
  QApplication::processEvents();
  return seconds;
}

// Notes the end of the first paint of the page surface (the base form)
// once armed, while aWhen holds: the paint event is handed to the form
// here and the time taken after it.
class TPagePaintWatch : public QObject {
public:
  explicit TPagePaintWatch(std::function<bool()> aWhen) : FWhen(std::move(aWhen)) {
    qApp->installEventFilter(this);
  }
  ~TPagePaintWatch() override { qApp->removeEventFilter(this); }
  void Arm() { HasPainted = false; }

  TClock::time_point Painted;
  bool HasPainted = false;

protected:
  bool eventFilter(QObject *aObject, QEvent *aEvent) override {
    if (HasPainted || aEvent->type() != QEvent::Paint) return false;
    auto *form = qobject_cast<TBaseForm *>(aObject);
    if (!form) return false;
    const bool wanted = FWhen();
    static_cast<QObject *>(form)->event(aEvent);
    if (wanted) {
      HasPainted = true;
      Painted = TClock::now();
    }
    return true;
  }

private:
  std::function<bool()> FWhen;
};

// The base form in a window of aWidth x aHeight with a mouse handler of
// class H laid over it, as a mode window shows the current book's work
// page (not yet shown), in the program context aContext; both go with the
// object.
template <class H> class TFormWindow {
public:
  TFormWindow(TCoreContext &aContext, int aWidth, int aHeight) {
    window.resize(aWidth, aHeight);
    form = new TBaseForm(TCoreContext::Get(), &window);
    form->setGeometry(window.rect());
    handler = new H(aContext, form, form, [] { return CurrentWorkPage(TCoreContext::Get()); });
    handler->Construct(nullptr);
    handler->setGeometry(form->rect());
  }
  ~TFormWindow() {
    delete handler;
    delete form;
  }
  TFormWindow(const TFormWindow &) = delete;
  TFormWindow &operator=(const TFormWindow &) = delete;

  QWidget window;
  TBaseForm *form = nullptr;
  H *handler = nullptr;
};

// The books of both modes that exist.
inline TAuthorCreator *AuthorCreator() {
  return SystemStarted() ? dynamic_cast<TAuthorCreator *>(SysInfo().AuthorCreator) : nullptr;
}
inline TExecutCreator *ExecCreator() {
  return SystemStarted() ? dynamic_cast<TExecutCreator *>(SysInfo().ExecutCreator) : nullptr;
}

// Whether a book still has work deferred past its first paint: pages to
// read from the file, pages to make, thumbnails to draw and pages left by a
// mode switch to free.
inline bool BookBusy(const TMetaBook *aBook) {
  return aBook &&
         (aBook->PagesPending() || aBook->DrawingThumbnails() || aBook->LeftPagesPending());
}

inline bool ProgramBusy() {
  const TAuthorCreator *author = AuthorCreator();
  const TExecutCreator *exec = ExecCreator();
  return BookBusy(CurrentBook()) || (author && BookBusy(author->Book())) ||
         (exec && BookBusy(exec->Book()));
}

// Runs the event loop until the books' deferred work has ended and the
// loop is about to wait for more (nothing left to do at once), at most
// aLimit seconds; answers the time of that moment.
inline TClock::time_point WaitUntilIdle(int aLimit = 20) {
  QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
  bool idle = false;
  TClock::time_point at;
  const QMetaObject::Connection watch =
      QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
        if (!idle && !ProgramBusy()) {
          idle = true;
          at = TClock::now();
        }
      });
  // Wakes the waiting loop now and then, so that the bound is kept even
  // when nothing else comes.
  QTimer wake;
  wake.start(50);
  const auto limit = TClock::now() + std::chrono::seconds(aLimit);
  while (!idle) {
    if (TClock::now() > limit) {
      std::fprintf(stderr, "bench: deferred work still running after %d s\n", aLimit);
      std::abort();
    }
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  QObject::disconnect(watch);
  return at;
}

// Removes the translators each start of the program adds to the
// application object, so that repeated starts do not pile them up.
inline void RemoveTranslators() {
  for (QTranslator *translator : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
}

// An author book of aPages pages (the common page among them), each page
// after the common page holding aObjects placeholder objects of the
// program's own kind, saved to aPath in a started program context.
inline void WriteProgramBook(const QString &aPath, int aPages, int aObjects, int aWidth,
                             int aHeight) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = aWidth;
  book->WinHeight = aHeight;
  book->Pages(0)->Param.FaceColor = 0xE0F0E0;
  for (int p = 2; p < aPages; ++p) {
    std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
    page->Name = page->CreateName(true);
    page->Param.SetObjValue(p);
    book->AddObj(std::move(page));
  }
  for (int p = 1; p < aPages; ++p)
    for (int k = 0; k < aObjects; ++k) {
      std::unique_ptr<TDummyDrawObj> note = NewObject<TDummyDrawObj>();
      note->ReName(0);
      TCommonObj *added = book->Pages(p)->AddObj(std::move(note));
      added->Move({10.0 + 60 * (k % 12), 10.0 + 25 * (k / 12 % 20)});
    }
  TOpenBook(book.get(), QString()).Open(nullptr);
  if (!book->SaveToFile(aPath, QString())) std::abort();
  book->CloseBook();
  SetCurrentBook(nullptr);
}

} // namespace lumora::bench
