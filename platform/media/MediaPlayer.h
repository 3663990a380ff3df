#pragma once
// The hidden media player that sound objects play their files through: open
// a file, play it from where it stands, stop, close, and a notice at the end
// of play. A player that cannot open or play a file closes itself and says
// nothing; the end notice also comes then, so that its owner forgets the
// file.
//
// The real player plays through QtMultimedia. Qt's default backend here
// lacks its plugins, so the program asks for the ffmpeg backend unless the
// environment names one. With no audio output at all that backend fails on
// play, so the real player then opens nothing.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace lumora {

class TPlatformContext;

class IMediaPlayer {
public:
  virtual ~IMediaPlayer() = default;

  // Opens aFile; False (and closed) when it cannot be opened.
  virtual bool Open(const QString &aFile) = 0;
  // Plays the open file from its position.
  virtual void Play() = 0;
  // Stops playing; the file stays open.
  virtual void Stop() = 0;
  // Closes the file.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual bool IsPlaying() const = 0;
  // Milliseconds from the start of the file.
  virtual int64_t Position() const = 0;
  virtual void SetPosition(int64_t aPosition) = 0;

  // The file the player opens next (set before Open), or has open.
  const QString &FileName() const { return FFileName; }
  void SetFileName(const QString &aFileName) { FFileName = aFileName; }

  // Called once when a play ends: the file ended, or it could not be
  // played.
  std::function<void()> OnNotify;

protected:
  QString FFileName;
};

using TMediaPlayerFactory = std::function<std::unique_ptr<IMediaPlayer>()>;

// A new hidden player from the factory of aPlatform (the QtMultimedia
// player unless another factory is set).
std::unique_ptr<IMediaPlayer> NewMediaPlayer(TPlatformContext &aPlatform);
// Sets the factory of aPlatform; an empty one puts the real player back
// (tests set their own).
void SetMediaPlayerFactory(TPlatformContext &aPlatform, TMediaPlayerFactory aFactory);
// Names the ffmpeg backend for QtMultimedia unless the environment names
// one; call before the first player is made.
void ChooseMediaBackend();
// Whether the system offers an audio output.
bool HasAudioOutput();

} // namespace lumora
