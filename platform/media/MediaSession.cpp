#include "platform/media/MediaSession.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>
#include <utility>

#include "platform/media/MediaPlayer.h"
#include "platform/media/VideoImage.h"
#include "platform/system/PlatformContext.h"

namespace lumora {

namespace {

constexpr int64_t kTicksPerMs = 10000;

// The picture of a movie: the latest frame drawn into the widget, its
// proportions kept, on black. A plain widget rather than a video widget,
// which would make a native window of the page it lies on.
class TVideoView : public QWidget {
public:
  explicit TVideoView(QWidget *aParent) : QWidget(aParent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // The frame is kept and converted when the widget is next painted: frames
  // that come faster than the program paints are passed over, not queued.
  void SetFrame(const QVideoFrame &aFrame) {
    FFrame = aFrame;
    FConverted = false;
    update();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    if (!std::exchange(FConverted, true)) FImage = VideoFrameImage(FFrame);
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (FImage.isNull()) return;
    const QSize size = FImage.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    p.drawImage(target, FImage);
  }

private:
  QVideoFrame FFrame;
  bool FConverted = true;
  QImage FImage;
};
// How long opening waits for the backend to read the file's header.
constexpr int kOpenWaitMs = 10000;

// The session on QtMultimedia. Its events are sent through the event loop,
// as a session reports them after the command has returned.
class TQtMediaSession : public IMediaSession {
public:
  TQtMediaSession() {
    // Without an audio output the backend's audio renderer would write to
    // no device and crash: such a system shows the movie without sound.
    if (HasAudioOutput()) FPlayer.setAudioOutput(&FOutput);
    QObject::connect(&FPlayer, &QMediaPlayer::playbackStateChanged, &FPlayer,
                     [this](QMediaPlayer::PlaybackState aState) {
                       if (aState == QMediaPlayer::PlayingState) Send(TSessionEvent::Started);
                       if (aState == QMediaPlayer::PausedState) Send(TSessionEvent::Paused);
                       if (aState == QMediaPlayer::StoppedState) Send(TSessionEvent::Stopped);
                     });
    QObject::connect(&FPlayer, &QMediaPlayer::mediaStatusChanged, &FPlayer,
                     [this](QMediaPlayer::MediaStatus aStatus) {
                       if (aStatus == QMediaPlayer::EndOfMedia)
                         Send(TSessionEvent::EndOfPresentation);
                     });
  }
  ~TQtMediaSession() override {
    FPlayer.disconnect();
    FPlayer.stop();
    FPlayer.setVideoSink(nullptr);
    delete FVideo.data();
  }

  HResult Open(const QString &aFile, QWidget *aVideo) override {
    FFile.setFileName(aFile);
    if (!FFile.open(QIODevice::ReadOnly)) return E_FAIL_;
    if (aVideo) {
      FHost = aVideo;
      FVideo = new TVideoView(aVideo);
      FitVideo();
      FVideo->show();
      FPlayer.setVideoSink(&FSink);
      QObject::connect(&FSink, &QVideoSink::videoFrameChanged, FVideo,
                       [this](const QVideoFrame &aFrame) { FVideo->SetFrame(aFrame); });
    }
    // Read through a file of our own: the backend would take the path in
    // the locale's encoding, which may not hold a Japanese folder name.
    FPlayer.setSourceDevice(&FFile, QUrl::fromLocalFile(aFile));
    QDeadlineTimer deadline(kOpenWaitMs);
    for (;;) {
      const QMediaPlayer::MediaStatus status = FPlayer.mediaStatus();
      if (status == QMediaPlayer::InvalidMedia || FPlayer.error() != QMediaPlayer::NoError)
        return E_FAIL_;
      if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) break;
      if (deadline.hasExpired()) return E_FAIL_;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (!FPlayer.hasAudio() && !FPlayer.hasVideo()) return E_FAIL_;
    FOpen = true;
    Send(TSessionEvent::TopologyReady);
    return S_OK_;
  }
  int64_t Duration() const override { return FPlayer.duration() * kTicksPerMs; }
  HResult Start() override {
    if (!FOpen) return E_UNEXPECTED_;
    if (FPlayer.playbackState() == QMediaPlayer::PlayingState)
      Send(TSessionEvent::Started);
    else
      FPlayer.play();
    return S_OK_;
  }
  HResult StartAt(int64_t aPosition) override {
    if (!FOpen) return MF_E_INVALIDREQUEST_;
    FPlayer.setPosition(aPosition / kTicksPerMs);
    return Start();
  }
  HResult Pause() override {
    if (!FOpen) return E_UNEXPECTED_;
    if (FPlayer.playbackState() == QMediaPlayer::PausedState)
      Send(TSessionEvent::Paused);
    else
      FPlayer.pause();
    return S_OK_;
  }
  HResult Stop() override {
    if (!FOpen) return S_OK_;
    // A movie that has ended stands stopped already: the session still
    // reports the stop it was asked for.
    if (FPlayer.playbackState() == QMediaPlayer::StoppedState)
      Send(TSessionEvent::Stopped);
    else
      FPlayer.stop();
    return S_OK_;
  }
  HResult Close() override {
    FOpen = false;
    FPlayer.disconnect();
    FPlayer.stop();
    FPlayer.setSource(QUrl());
    FFile.close();
    if (OnEvent) OnEvent(TSessionEvent::Closed, false);
    return S_OK_;
  }
  bool ClockRunning() const override {
    return FOpen && FPlayer.playbackState() == QMediaPlayer::PlayingState;
  }
  int64_t ClockTime() const override { return FPlayer.position() * kTicksPerMs; }
  bool RateSupported(double aRate, bool aThin) const override {
    return !aThin && aRate > 0 && aRate <= 4;
  }
  HResult SetRate(double aRate, bool) override {
    FPlayer.setPlaybackRate(aRate);
    return S_OK_;
  }
  void SetVolume(double aVolume) override { FOutput.setVolume(float(aVolume)); }
  void FitVideo() override {
    if (FVideo && FHost) FVideo->setGeometry(FHost->rect());
  }
  bool HasVideo() const override { return FVideo && FPlayer.hasVideo(); }

private:
  // Reports aEvent from the event loop, unless the session has gone.
  void Send(TSessionEvent aEvent) {
    QMetaObject::invokeMethod(
        &FPlayer,
        [this, aEvent] {
          if (OnEvent) OnEvent(aEvent, false);
        },
        Qt::QueuedConnection);
  }

  QAudioOutput FOutput;
  QFile FFile;
  QMediaPlayer FPlayer;
  QWidget *FHost = nullptr;
  QVideoSink FSink;
  QPointer<TVideoView> FVideo; // a child of the host, which may go first
  bool FOpen = false;
};

} // namespace

std::unique_ptr<IMediaSession> NewMediaSession(TPlatformContext &aPlatform) {
  if (const TSessionFactory *factory = aPlatform.FindService<TSessionFactory>())
    return (*factory)();
  ChooseMediaBackend();
  return std::make_unique<TQtMediaSession>();
}

void SetMediaSessionFactory(TPlatformContext &aPlatform, TSessionFactory aFactory) {
  aPlatform.SetFunction(std::move(aFactory));
}

} // namespace lumora
