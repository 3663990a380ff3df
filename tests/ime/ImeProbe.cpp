// The text editor's in-place input control in a window of its own, for
// tests/e2e/scenarios/ime.py: it shows that the input-method chain (fcitx5 with mozc,
// the Qt module, the X server) delivers composed Japanese text into a text
// store, wired as the editor setup wires the control.
//
// Usage: lumora_ime_probe OUTPUT_FILE
//
// Every input-method event is logged on standard error ("preedit: ...",
// "commit: ..."), so a script can wait for a state instead of sleeping. On
// SIGUSR1 the store's text is written to OUTPUT_FILE (UTF-8, replaced whole)
// and the store's record, as hexadecimal digits, to OUTPUT_FILE.hex; on
// SIGTERM or the F12 key both are written and the program exits.

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QSaveFile>
#include <QSocketNotifier>

#include <climits>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#include "core/stream/MetaStream.h"
#include "platform/graphics/Font.h"
#include "text/Caret.h"
#include "text/InputControl.h"
#include "text/Painter.h"
#include "text/StdAttr.h"
#include "text/TextStore.h"
#include "text/TextUndo.h"

namespace {

// The signal handler only writes the signal's number here; the event loop
// reads it (the self-pipe pattern: nothing else is safe in a handler).
int signalPipe[2] = {-1, -1};

void OnSignal(int number) {
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

void Log(const char *what, const QString &text) {
  std::fprintf(stderr, "%s: %s\n", what, text.toUtf8().constData());
  std::fflush(stderr);
}

using namespace lumora;

// The control, logging what the input method sends before it takes it.
class TLoggingIO : public TBaseIO {
public:
  using TBaseIO::TBaseIO;

  std::function<void()> OnFinish;

protected:
  void inputMethodEvent(QInputMethodEvent *event) override {
    if (!event->commitString().isEmpty()) Log("commit", event->commitString());
    if (event->preeditString() != preedit_) {
      preedit_ = event->preeditString();
      Log("preedit", preedit_);
    }
    TBaseIO::inputMethodEvent(event);
  }
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_F12) {
      if (OnFinish) OnFinish();
      return;
    }
    TBaseIO::keyPressEvent(event);
  }

private:
  QString preedit_;
};

// One edited text: store, layout, painter, caret, control and undo.
class TEditedText {
public:
  explicit TEditedText(const QSize &size)
      : store_(AttrClass<TStdAttr>(), BaseFont(), 0.0f),
        drawer_(TRect{0, 0, size.width() - 5, size.height() - 5}, store_), caret_(store_, drawer_) {
    form_.setWindowTitle(QStringLiteral("Lumora IME probe"));
    form_.resize(size);
    control_ = new TLoggingIO(&form_, drawer_, caret_);
    undo_ = std::make_unique<textundo::TAbUndo>(control_, store_, caret_, INT_MAX);
    control_->SetUndoIF(undo_.get());
    caret_.SetCaretIO(control_);
    store_.SetCaret(&caret_);
    store_.SetOnChange([this] { control_->UpdateDraw(); });
    control_->SetCaret(0, {0, 0});
    drawer_.UpdateWrap();
    drawer_.Update(false);
    control_->OnRefused = [](const QString &message) { Log("refused", message); };
  }

  TLoggingIO &Control() { return *control_; }
  void Show() {
    form_.show();
    control_->setFocus();
  }
  // The items' texts, display lines joined by LF.
  QString Text() {
    QString text;
    for (int32_t i = 0; i <= store_.Count(); ++i) {
      text += store_.GetItemText(i);
      const TEOLAttr kind = store_.GetItemAttr(i)->EOLAttr;
      if (i < store_.Count() && kind != eaUnKnown) text += u'\n';
    }
    return text;
  }
  QByteArray Record() {
    TMetaStream stream;
    store_.SaveToStream(stream);
    return QByteArray(stream.Memory(), qsizetype(stream.Size()));
  }

private:
  static std::shared_ptr<TFont> BaseFont() {
    auto font = std::make_shared<TFont>();
    font->SetName(QStringLiteral("ＭＳ ゴシック"));
    font->SetSize(20);
    font->SetColor(0);
    return font;
  }

  TIFStrings store_;
  TDrawer drawer_;
  TAbCaret caret_;
  TEditorForm form_;
  TLoggingIO *control_; // owned by the form
  std::unique_ptr<textundo::TAbUndo> undo_;
};

bool WriteBytes(const QString &path, const QByteArray &bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumora_ime_probe OUTPUT_FILE\n");
    return 2;
  }
  const QString outputPath = QString::fromLocal8Bit(argv[1]);

  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
    std::perror("socketpair");
    return 1;
  }
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGUSR1, &action, nullptr);

  TEditedText text({420, 80});

  int status = 0;
  const auto save = [&] {
    if (!WriteBytes(outputPath, text.Text().toUtf8()) ||
        !WriteBytes(outputPath + QStringLiteral(".hex"), text.Record().toHex())) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      status = 1;
    }
  };
  const auto finish = [&] {
    save();
    app.exit(status);
  };
  text.Control().OnFinish = finish;

  QSocketNotifier notifier(signalPipe[1], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
    char number = 0;
    if (::read(signalPipe[1], &number, 1) != 1) return;
    if (number == SIGUSR1)
      save();
    else
      finish();
  });

  text.Show();
  return app.exec();
}
