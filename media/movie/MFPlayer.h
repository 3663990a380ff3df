#pragma once
// The movie player: one movie file played into a video widget through a
// media session (platform/media/MediaSession). The session reports its
// progress as events; a command given while an earlier one is still in
// flight is kept (only the last one) and replayed when the awaited state
// arrives. A 500 ms timer writes a status text into the video widget's
// title. Positions and durations are in 100-ns units.
//
// All events and commands run in the main thread; the pending-command state
// still changes under one (re-entrant) lock, so that a session that reports
// from elsewhere cannot tear it.
//
// A movie starts by itself once its topology is ready, but only when its
// page is shown (SetPageShown): a movie on a page not shown stays silent.
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/media/MediaSession.h"

class QWidget;

namespace lumora {

class TPlatformContext;

enum class TCommand : uint8_t {
  CmdNone,
  CmdStop,
  CmdStart,
  CmdPause,
  CmdSeek,
  CmdClosing,
  CmdOpenPending,
  CmdClosed,
  CmdReady,
};

struct TSeekState {
  TCommand Command = TCommand::CmdNone;
  double fRate = 1.0;
  bool bThin = false;
  int64_t hnsStart = 0;
};

class TMFPlayer {
public:
  // aVideo is the widget the movie shows in (and whose title carries the
  // status); aEvent is kept but not used. The sessions are made on
  // aPlatform, and what a session tells is shown in its message box.
  TMFPlayer(TPlatformContext &aPlatform, QWidget *aVideo, QWidget *aEvent = nullptr);
  // Stops the status timer and shuts the session down.
  ~TMFPlayer();
  TMFPlayer(const TMFPlayer &) = delete;
  TMFPlayer &operator=(const TMFPlayer &) = delete;

  // Opens aURL in a new session; ends in CmdOpenPending, or resets the
  // player and answers the failure.
  HResult OpenURL(const QString &aURL);
  // CmdStop, CmdStart and CmdPause are carried out; others are ignored.
  HResult SendPlayerComand(TCommand aCmd);
  TCommand GetState() const { return Fstate.Command; }
  int64_t GetDuration() const { return FtDuration; }
  // With a session: a kept seek's target, else the start of a pending
  // command, else the session clock's time while started or paused (0
  // otherwise). Without one aPosition stays as it is.
  HResult GetPosition(int64_t &aPosition);
  // While a command is pending the position is kept (unclamped) and sought
  // afterwards; otherwise it is clamped to [0, duration] and sought.
  HResult SetPosition(int64_t aPosition);
  // Closes the session.
  HResult ShutDown();
  bool HasVideo() const;
  HResult Repaint();
  HResult ResizeVideo(int aWidth, int aHeight);
  HResult SetRate(float aRate);
  float GetRate() const { return float(FRequest.fRate); }
  // The position aMs milliseconds back (not below 0) / forward (not past
  // the end).
  void StepUp(int64_t aMs);
  void StepDown(int64_t aMs);
  // Clamped to [0, 1].
  void SetVolume(double aVolume);

  // Whether the page holding the movie is shown: a movie whose topology is
  // ready starts once it is.
  void SetPageShown(bool aShown);

  QWidget *WHandle() const { return FhwndVideo; }
  const QString &FileName() const { return FFileName; }
  QTimer &IntTimer() { return FTimer; }
  bool Pending() const { return FPending; }
  const TSeekState &Request() const { return FRequest; }
  // The status text of the current state into the video widget's title.
  void UpdateStatus();
  // Starts the session at aPosition (unclamped); MF_E_INVALIDREQUEST_
  // without a session.
  HResult SeekTo(int64_t aPosition);

  // "0" for 0 ms, else "hh:mm:ss" of the hours (mod 24), minutes and
  // seconds.
  static QString FormatTime(int64_t aMs);

private:
  HResult Start();
  HResult Pause();
  HResult Stop();
  void ReplayRequest(TCommand aCmd);
  void Invoke(TSessionEvent aEvent, bool aFailed);
  void HandleEvent(TSessionEvent aEvent);
  void OnTopologyReady();
  HResult CreateSession();
  HResult CloseSession();
  void ResetState();

  TPlatformContext &FPlatform;
  std::unique_ptr<IMediaSession> FpSession;
  bool FSourceOpen = false;
  QTimer FTimer;
  std::recursive_mutex FCritSec;
  int FCount = 0;
  QString FFileName;
  uint64_t FtDuration = 0;
  TSeekState FRequest;
  bool FPending = false;
  TSeekState Fstate;
  QWidget *FhwndEvent = nullptr;
  QWidget *FhwndVideo = nullptr;
  bool FClosed = false;
  bool FPageShown = false;
  bool FStartWaiting = false;
};

} // namespace lumora
