/*
 * Runs a media session as a small state machine: a command calls the session, records the state it
 * asked for in Fstate and sets FPending, and the matching session event clears it again. Commands
 * that arrive in between go to FRequest, from which ReplayRequest issues the last one. Events
 * travel through Invoke, which filters them, to HandleEvent. Opening replaces the whole session,
 * and closing runs a bounded event loop until the closed event is in.
 */
#include "media/movie/MFPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>

#include "platform/ui/MessageBox.h"

namespace lumora {

namespace {

// The session keeps one reference to the player's event handler.
constexpr int kSessionReferences = 1;
// How long closing waits for the session's closed event.
constexpr int kCloseWaitMs = 2000;

QString Quoted(const QString &aFile) {
  return u'"' + QFileInfo(aFile).fileName() + u'"';
}

} // namespace

TMFPlayer::TMFPlayer(TPlatformContext &aPlatform, QWidget *aVideo, QWidget *aEvent)
    : FPlatform(aPlatform), FhwndEvent(aEvent), FhwndVideo(aVideo) {
  ResetState();
  FTimer.setInterval(500);
  QObject::connect(&FTimer, &QTimer::timeout, [this] { UpdateStatus(); });
  FTimer.start();
}

TMFPlayer::~TMFPlayer() {
  // Stopped first because CloseSession processes events, and a tick could otherwise run
  // UpdateStatus in the middle of the teardown.
  FTimer.stop();
  if (FpSession) ShutDown();
}

// Integer division drops fractions: 3661000 ms gives 01:01:01 and 500 ms gives 00:00:00, while
// exactly 0 takes the short form.
QString TMFPlayer::FormatTime(int64_t aMs) {
  if (aMs == 0) return QStringLiteral("0");
  return QStringLiteral("%1:%2:%3")
      .arg(aMs / 3600000 % 24, 2, 10, QLatin1Char('0'))
      .arg(aMs / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(aMs / 1000 % 60, 2, 10, QLatin1Char('0'));
}

void TMFPlayer::ResetState() {
  FRequest = TSeekState{};
  Fstate = TSeekState{};
  FtDuration = 0;
  FPending = false;
  FFileName.clear();
  FpSession.reset();
  FSourceOpen = false;
  FStartWaiting = false;
}

HResult TMFPlayer::CreateSession() {
  if (const HResult hr = CloseSession(); hr != S_OK_) return hr;
  if (Fstate.Command != TCommand::CmdClosed) return E_UNEXPECTED_;
  FpSession = NewMediaSession(FPlatform);
  if (!FpSession) return E_FAIL_;
  FpSession->OnEvent = [this](TSessionEvent aEvent, bool aFailed) { Invoke(aEvent, aFailed); };
  Fstate.Command = TCommand::CmdReady;
  return S_OK_;
}

HResult TMFPlayer::OpenURL(const QString &aURL) {
  FFileName = aURL;
  HResult hr = CreateSession();
  if (hr == S_OK_) hr = FpSession->Open(aURL, FhwndVideo);
  if (hr == S_OK_) {
    FSourceOpen = true;
    // A negative duration is stored as 0, which keeps the upper bound of the clamp in SetPosition
    // from falling below its lower bound.
    FtDuration = uint64_t(std::max<int64_t>(0, FpSession->Duration()));
    Fstate.Command = TCommand::CmdOpenPending;
    return S_OK_;
  }
  Fstate.Command = TCommand::CmdClosed;
  // The session goes with the reset: no event of it is handled any more.
  if (FpSession) FpSession->OnEvent = nullptr;
  ResetState();
  return hr;
}

HResult TMFPlayer::CloseSession() {
  HResult hr = S_OK_;
  if (FpSession) {
    // CmdClosing makes Invoke drop the session's other events, so none of them can start or replay
    // a command while the loop below runs.
    Fstate.Command = TCommand::CmdClosing;
    // Cleared before Close, so that a closed event arriving during that call is not erased
    // afterwards.
    FClosed = false;
    hr = FpSession->Close();
    // The closed event comes in the main thread: wait for it a bounded
    // time, handling events meanwhile.
    QDeadlineTimer deadline(kCloseWaitMs);
    while (hr == S_OK_ && !FClosed && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!FClosed) FCount = int(hr == S_OK_ ? -1 : hr);
    FpSession->OnEvent = nullptr;
    FpSession.reset();
    FSourceOpen = false;
  }
  Fstate.Command = TCommand::CmdClosed;
  return hr;
}

HResult TMFPlayer::ShutDown() {
  return CloseSession();
}

HResult TMFPlayer::SendPlayerComand(TCommand aCmd) {
  switch (aCmd) {
  case TCommand::CmdStop:
    return Stop();
  case TCommand::CmdStart:
    return Start();
  case TCommand::CmdPause:
    return Pause();
  default:
    return S_OK_;
  }
}

// Issues the start or, while another command is in flight, leaves it in FRequest, where it
// replaces an earlier kept command. S_OK therefore means accepted, not playing: FPending stays set
// until an event ends the wait. Pause and Stop follow the same pattern.
HResult TMFPlayer::Start() {
  std::lock_guard lock(FCritSec);
  if (!FpSession || !FSourceOpen) return E_UNEXPECTED_;
  if (FPending) {
    FRequest.Command = TCommand::CmdStart;
    return S_OK_;
  }
  const HResult hr = FpSession->Start();
  if (hr != S_OK_) return hr;
  Fstate.Command = TCommand::CmdStart;
  FPending = true;
  return S_OK_;
}

HResult TMFPlayer::Pause() {
  std::lock_guard lock(FCritSec);
  if (!FpSession || !FSourceOpen) return E_UNEXPECTED_;
  if (FPending) {
    FRequest.Command = TCommand::CmdPause;
    return S_OK_;
  }
  const HResult hr = FpSession->Pause();
  if (hr != S_OK_) return hr;
  Fstate.Command = TCommand::CmdPause;
  FPending = true;
  return S_OK_;
}

HResult TMFPlayer::Stop() {
  std::lock_guard lock(FCritSec);
  if (!FpSession) return S_OK_;
  if (FPending) {
    FRequest.Command = TCommand::CmdStop;
    return S_OK_;
  }
  const HResult hr = FpSession->Stop();
  if (hr != S_OK_) return hr;
  Fstate.Command = TCommand::CmdStop;
  FPending = true;
  return S_OK_;
}

HResult TMFPlayer::SetPosition(int64_t aPosition) {
  std::lock_guard lock(FCritSec);
  if (FPending) {
    FRequest.Command = TCommand::CmdSeek;
    FRequest.hnsStart = aPosition;
    return S_OK_;
  }
  SeekTo(std::clamp<int64_t>(aPosition, 0, int64_t(FtDuration)));
  return S_OK_;
}

HResult TMFPlayer::SeekTo(int64_t aPosition) {
  std::lock_guard lock(FCritSec);
  if (!FpSession) return MF_E_INVALIDREQUEST_;
  const HResult hr = FpSession->StartAt(aPosition);
  if (hr == S_OK_) {
    Fstate.hnsStart = aPosition;
    // A seek is recorded as a start, so that the Started event matches it in ReplayRequest and
    // ends the wait.
    Fstate.Command = TCommand::CmdStart;
    FPending = true;
  }
  UpdateStatus();
  return hr;
}

// Ends the wait when aCmd is the state awaited, then carries out the one kept command. With a
// start in flight and a pause kept, for example, Started issues Pause, which sets FPending again.
// The commands called here take the lock a second time, so the mutex has to stay recursive.
void TMFPlayer::ReplayRequest(TCommand aCmd) {
  std::lock_guard lock(FCritSec);
  if (!FPending || aCmd != Fstate.Command) return;
  // Cleared before the switch: with FPending still set, the command would only be kept again and
  // then erased by the last line.
  FPending = false;
  switch (FRequest.Command) {
  case TCommand::CmdStop:
    Stop();
    break;
  case TCommand::CmdStart:
    Start();
    break;
  case TCommand::CmdPause:
    Pause();
    break;
  case TCommand::CmdSeek:
    SeekTo(FRequest.hnsStart);
    break;
  default:
    break;
  }
  FRequest.Command = TCommand::CmdNone;
}

HResult TMFPlayer::GetPosition(int64_t &aPosition) {
  if (!FpSession) return S_OK_;
  std::lock_guard lock(FCritSec);
  aPosition = 0;
  // The kept seek comes first so that steps add up while a command is pending: with a seek to
  // 200000000 in flight, two StepUp(5000) calls keep 150000000 and then 100000000.
  if (FRequest.Command == TCommand::CmdSeek)
    aPosition = FRequest.hnsStart;
  else if (FPending)
    aPosition = Fstate.hnsStart;
  // A paused movie stands where its clock stopped, not at the start.
  else if (FpSession->ClockRunning() || Fstate.Command == TCommand::CmdPause)
    aPosition = FpSession->ClockTime();
  return S_OK_;
}

void TMFPlayer::Invoke(TSessionEvent aEvent, bool aFailed) {
  if (!FpSession) return;
  // Noted before the filters below, failed or not, because the loop in CloseSession waits for this
  // flag.
  if (aEvent == TSessionEvent::Closed) FClosed = true;
  if (Fstate.Command == TCommand::CmdClosing) return;
  if (!aFailed) HandleEvent(aEvent);
}

void TMFPlayer::HandleEvent(TSessionEvent aEvent) {
  switch (aEvent) {
  case TSessionEvent::TopologyReady:
    OnTopologyReady();
    break;
  case TSessionEvent::Started:
    ReplayRequest(TCommand::CmdStart);
    break;
  case TSessionEvent::Paused:
    // Set first so that the check in ReplayRequest matches even if the pending command was not a
    // pause.
    Fstate.Command = TCommand::CmdPause;
    ReplayRequest(TCommand::CmdPause);
    break;
  case TSessionEvent::Stopped:
    ReplayRequest(TCommand::CmdStop);
    break;
  case TSessionEvent::EndOfPresentation:
    Stop();
    break;
  case TSessionEvent::NewPresentation:
    MessageBox(FPlatform).Show(QStringLiteral("Nova reprodução"), QString(), TMsgButtons::mbOK);
    break;
  case TSessionEvent::Closed:
    break;
  }
}

void TMFPlayer::OnTopologyReady() {
  FpSession->FitVideo();
  if (FPageShown)
    Start();
  else
    FStartWaiting = true;
}

void TMFPlayer::SetPageShown(bool aShown) {
  FPageShown = aShown;
  // The exchange clears the flag as it reads it, so showing the page again later does not start
  // the movie a second time.
  if (aShown && std::exchange(FStartWaiting, false)) Start();
}

bool TMFPlayer::HasVideo() const {
  return FpSession && FpSession->HasVideo();
}

HResult TMFPlayer::Repaint() {
  if (HasVideo() && FhwndVideo) FhwndVideo->update();
  return S_OK_;
}

HResult TMFPlayer::ResizeVideo(int, int) {
  if (HasVideo()) FpSession->FitVideo();
  return S_OK_;
}

HResult TMFPlayer::SetRate(float aRate) {
  std::lock_guard lock(FCritSec);
  // FRequest.fRate holds the last rate the session took, or 1.0 at first, so asking for it again
  // succeeds without a call, even with no session.
  if (double(aRate) == FRequest.fRate) return S_OK_;
  if (!FpSession) return MF_E_INVALIDREQUEST_;
  bool thin = false;
  if (!FpSession->RateSupported(aRate, false)) {
    if (!FpSession->RateSupported(aRate, true)) return MF_E_INVALIDREQUEST_;
    thin = true;
  }
  const HResult hr = FpSession->SetRate(aRate, thin);
  if (hr == S_OK_) FRequest.fRate = aRate;
  return hr;
}

void TMFPlayer::StepUp(int64_t aMs) {
  // GetPosition answers S_OK without a session and leaves this -1 untouched, which is how the
  // missing session is noticed here and in StepDown.
  int64_t position = -1;
  if (GetPosition(position) != S_OK_ || position < 0) return;
  SetPosition(std::max<int64_t>(0, position - aMs * 10000));
}

void TMFPlayer::StepDown(int64_t aMs) {
  int64_t position = -1;
  if (GetPosition(position) != S_OK_ || position < 0) return;
  SetPosition(std::min<int64_t>(int64_t(FtDuration), position + aMs * 10000));
}

void TMFPlayer::SetVolume(double aVolume) {
  if (FpSession) FpSession->SetVolume(std::clamp(aVolume, 0.0, 1.0));
}

void TMFPlayer::UpdateStatus() {
  if (!FpSession || !FSourceOpen || !FhwndVideo) return;
  int64_t position = 0;
  GetPosition(position);
  const QString at = FormatTime(position / 10000);
  const QString length = FormatTime(int64_t(FtDuration / 10000));
  QString text;
  switch (Fstate.Command) {
  case TCommand::CmdStop:
    text = QStringLiteral("Parado.");
    break;
  case TCommand::CmdStart:
    text = QStringLiteral("RefCont: %1. ").arg(kSessionReferences) + Quoted(FFileName) +
           QStringLiteral(". ") + at + QStringLiteral(". Duração: ") + length;
    break;
  case TCommand::CmdPause:
    text = QStringLiteral("Em Pausa. Posição: ") + at;
    break;
  // Seen when the status timer fires during the wait in CloseSession, where FSourceOpen is still
  // true.
  case TCommand::CmdClosing:
    text = QStringLiteral("Fechando sessão...");
    break;
  case TCommand::CmdOpenPending:
    text = QStringLiteral("Abrindo mídia... ") + Quoted(FFileName);
    break;
  case TCommand::CmdClosed:
    text = QStringLiteral("Sessão encerrada.");
    break;
  case TCommand::CmdReady:
    text = QStringLiteral("Sessão criada.");
    break;
  default:
    return;
  }
  FhwndVideo->setWindowTitle(text);
}

} // namespace lumora
