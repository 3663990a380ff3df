#include "platform/media/MediaPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include "platform/system/PlatformContext.h"

namespace lumora {

namespace {

// The player on QtMultimedia. Opening is asynchronous there: a file that
// turns out unreadable or undecodable reports an error later, which closes
// the player and sends the end notice.
class TQtMediaPlayer : public IMediaPlayer {
public:
  TQtMediaPlayer() {
    FPlayer.setAudioOutput(&FOutput);
    QObject::connect(
        &FPlayer, &QMediaPlayer::mediaStatusChanged, &FPlayer,
        [this](QMediaPlayer::MediaStatus aStatus) {
          if (aStatus == QMediaPlayer::EndOfMedia) Ended();
          if (aStatus == QMediaPlayer::InvalidMedia) Failed();
          // A file the backend opens without finding a stream
          // in it (a cut header) would never play nor end.
          if ((aStatus == QMediaPlayer::LoadedMedia || aStatus == QMediaPlayer::BufferedMedia) &&
              !FPlayer.hasAudio() && !FPlayer.hasVideo())
            Failed();
        });
    // A play that stops by itself has ended, also when the backend gives no
    // end-of-media status (a file that promises more samples than it has).
    QObject::connect(&FPlayer, &QMediaPlayer::playbackStateChanged, &FPlayer,
                     [this](QMediaPlayer::PlaybackState aState) {
                       if (aState == QMediaPlayer::StoppedState && !FStopping) Ended();
                     });
    QObject::connect(&FPlayer, &QMediaPlayer::errorOccurred, &FPlayer,
                     [this](QMediaPlayer::Error aError, const QString &) {
                       if (aError != QMediaPlayer::NoError) Failed();
                     });
  }
  ~TQtMediaPlayer() override {
    // No notice from a player that is going.
    FPlayer.disconnect();
    FPlayer.stop();
  }

  bool Open(const QString &aFile) override {
    Close();
    // Without an audio output the backend would fail on play.
    if (aFile.isEmpty() || !HasAudioOutput()) return false;
    FFileName = aFile;
    // Read through a file of our own: the backend would take the path in
    // the locale's encoding, which may not hold the folder's Japanese name.
    FFile.setFileName(aFile);
    if (!FFile.open(QIODevice::ReadOnly)) return false;
    FPlayer.setSourceDevice(&FFile, QUrl::fromLocalFile(aFile));
    FOpen = true;
    return true;
  }
  void Play() override {
    if (FOpen) FPlayer.play();
  }
  void Stop() override {
    if (!FOpen) return;
    FStopping = true;
    FPlayer.stop();
    FStopping = false;
  }
  void Close() override {
    if (!FOpen) return;
    FOpen = false;
    FStopping = true;
    FPlayer.stop();
    FPlayer.setSource(QUrl());
    FFile.close();
    FStopping = false;
  }
  bool IsOpen() const override { return FOpen; }
  bool IsPlaying() const override {
    return FOpen && FPlayer.playbackState() == QMediaPlayer::PlayingState;
  }
  int64_t Position() const override { return FOpen ? FPlayer.position() : 0; }
  void SetPosition(int64_t aPosition) override {
    if (FOpen) FPlayer.setPosition(aPosition);
  }

private:
  void Ended() {
    if (!FOpen) return;
    if (OnNotify) OnNotify();
  }
  // An error closes the player and is not shown; the owner still hears
  // that the play is over.
  void Failed() {
    if (!FOpen) return;
    Close();
    if (OnNotify) OnNotify();
  }

  QAudioOutput FOutput;
  QFile FFile;
  QMediaPlayer FPlayer;
  bool FOpen = false;
  bool FStopping = false; // a stop the owner asked for is no end of play
};

} // namespace

void ChooseMediaBackend() {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

bool HasAudioOutput() {
  ChooseMediaBackend();
  return !QMediaDevices::audioOutputs().isEmpty();
}

std::unique_ptr<IMediaPlayer> NewMediaPlayer(TPlatformContext &aPlatform) {
  if (const TMediaPlayerFactory *factory = aPlatform.FindService<TMediaPlayerFactory>())
    return (*factory)();
  ChooseMediaBackend();
  return std::make_unique<TQtMediaPlayer>();
}

void SetMediaPlayerFactory(TPlatformContext &aPlatform, TMediaPlayerFactory aFactory) {
  aPlatform.SetFunction(std::move(aFactory));
}

} // namespace lumora
