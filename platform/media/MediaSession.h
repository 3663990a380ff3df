#pragma once
// The media session a movie plays through: a file opened into a video
// widget, started, paused, stopped, sought, and its events (topology ready,
// started, paused, stopped, end of presentation, closed) reported back in
// the main thread. Positions and durations are in 100-ns units.
//
// The real session plays through QtMultimedia (QMediaPlayer with an audio
// output and a video widget inside the given widget); tests put in a
// scripted session that records the calls and fires events by hand.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace lumora {

class TPlatformContext;

// Result codes of the movie player's commands, as the player's callers
// know them.
using HResult = int32_t;
inline constexpr HResult S_OK_ = 0;
inline constexpr HResult E_FAIL_ = int32_t(0x80004005u);
inline constexpr HResult E_UNEXPECTED_ = int32_t(0x8000FFFFu);
inline constexpr HResult MF_E_INVALIDREQUEST_ = int32_t(0xC00D36B2u);

enum class TSessionEvent {
  TopologyReady,
  Started,
  Paused,
  Stopped,
  EndOfPresentation,
  NewPresentation,
  Closed,
};

class IMediaSession {
public:
  virtual ~IMediaSession() = default;

  // Opens aFile to play into aVideo; the topology-ready event follows.
  // E_FAIL_ when the file cannot be opened.
  virtual HResult Open(const QString &aFile, QWidget *aVideo) = 0;
  // The duration read at opening (0 before).
  virtual int64_t Duration() const = 0;
  // Starts from the current position / from aPosition.
  virtual HResult Start() = 0;
  virtual HResult StartAt(int64_t aPosition) = 0;
  virtual HResult Pause() = 0;
  virtual HResult Stop() = 0;
  // Closes the session; the Closed event follows (at once or later).
  virtual HResult Close() = 0;
  // Whether the presentation clock runs, and its time.
  virtual bool ClockRunning() const = 0;
  virtual int64_t ClockTime() const = 0;
  // Whether the session can play at aRate (thinned or not).
  virtual bool RateSupported(double aRate, bool aThin) const = 0;
  virtual HResult SetRate(double aRate, bool aThin) = 0;
  virtual void SetVolume(double aVolume) = 0;
  // Fits the picture to the video widget, keeping its proportions.
  virtual void FitVideo() = 0;
  virtual bool HasVideo() const = 0;

  // Each event with whether it carries a failure status.
  std::function<void(TSessionEvent aEvent, bool aFailed)> OnEvent;
};

using TSessionFactory = std::function<std::unique_ptr<IMediaSession>()>;

// A new session from the factory of aPlatform (the QtMultimedia one unless
// another is set; an empty factory puts it back).
std::unique_ptr<IMediaSession> NewMediaSession(TPlatformContext &aPlatform);
void SetMediaSessionFactory(TPlatformContext &aPlatform, TSessionFactory aFactory);

} // namespace lumora
