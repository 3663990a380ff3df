// The movie player's command state machine against a scripted session:
// opening, the start on a ready topology (once the page is shown), commands
// kept while one is pending and replayed, seeks clamped or kept, the stop at
// the end, the status titles, the answers without a session, and the time
// format.
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "media/movie/MFPlayer.h"
#include "platform/media/MediaSession.h"
#include "platform/system/PlatformContext.h"

namespace lumora::test {
namespace {

struct TSessionLog {
  QStringList calls;
  class TScriptedSession *session = nullptr;
};

// Records the commands; events are fired by the test.
class TScriptedSession : public IMediaSession {
public:
  explicit TScriptedSession(TSessionLog &aLog) : FLog(aLog) { FLog.session = this; }
  ~TScriptedSession() override {
    if (FLog.session == this) FLog.session = nullptr;
  }
  HResult Open(const QString &aFile, QWidget *) override {
    FLog.calls << QStringLiteral("open ") + aFile;
    return aFile.endsWith(QStringLiteral(".bad")) ? E_FAIL_ : S_OK_;
  }
  int64_t Duration() const override { return 20'000'000; }
  HResult Start() override {
    FLog.calls << QStringLiteral("start");
    return S_OK_;
  }
  HResult StartAt(int64_t aPosition) override {
    FLog.calls << QStringLiteral("start at %1").arg(aPosition);
    return S_OK_;
  }
  HResult Pause() override {
    FLog.calls << QStringLiteral("pause");
    return S_OK_;
  }
  HResult Stop() override {
    FLog.calls << QStringLiteral("stop");
    return S_OK_;
  }
  HResult Close() override {
    FLog.calls << QStringLiteral("close");
    if (OnEvent) OnEvent(TSessionEvent::Closed, false);
    return S_OK_;
  }
  bool ClockRunning() const override { return Running; }
  int64_t ClockTime() const override { return Clock; }
  bool RateSupported(double aRate, bool) const override { return aRate <= 2; }
  HResult SetRate(double, bool) override { return S_OK_; }
  void SetVolume(double) override {}
  void FitVideo() override { FLog.calls << QStringLiteral("fit"); }
  bool HasVideo() const override { return true; }

  void Fire(TSessionEvent aEvent, bool aFailed = false) {
    if (OnEvent) OnEvent(aEvent, aFailed);
  }
  bool Running = false;
  int64_t Clock = 0;

private:
  TSessionLog &FLog;
};

class MoviePlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetMediaSessionFactory(TPlatformContext::Get(),
                           [this] { return std::make_unique<TScriptedSession>(log_); });
  }
  void TearDown() override { SetMediaSessionFactory(TPlatformContext::Get(), {}); }
  // A player with an open movie of 2 s whose page is shown, started and
  // its start reported.
  std::unique_ptr<TMFPlayer> Playing() {
    auto player = std::make_unique<TMFPlayer>(TPlatformContext::Get(), &video_);
    player->SetPageShown(true);
    EXPECT_EQ(player->OpenURL(QStringLiteral("m.mp4")), S_OK_);
    log_.session->Fire(TSessionEvent::TopologyReady);
    log_.session->Fire(TSessionEvent::Started);
    log_.calls.clear();
    return player;
  }

  TSessionLog log_;
  QWidget video_;
};

TEST_F(MoviePlayerTest, OpeningWaitsForTheTopologyAndThePageBeforeItStarts) {
  TMFPlayer player(TPlatformContext::Get(), &video_);
  EXPECT_EQ(player.OpenURL(QStringLiteral("m.mp4")), S_OK_);
  EXPECT_EQ(player.GetState(), TCommand::CmdOpenPending);
  EXPECT_EQ(player.GetDuration(), 20'000'000);
  player.UpdateStatus();
  EXPECT_EQ(video_.windowTitle(), QStringLiteral("Abrindo mídia... \"m.mp4\""));
  // Ready while its page is not shown: it waits, silent.
  log_.session->Fire(TSessionEvent::TopologyReady);
  EXPECT_EQ(log_.calls, (QStringList{"open m.mp4", "fit"}));
  EXPECT_EQ(player.GetState(), TCommand::CmdOpenPending);
  player.SetPageShown(true);
  EXPECT_EQ(player.GetState(), TCommand::CmdStart);
  EXPECT_TRUE(player.Pending());
  EXPECT_EQ(log_.calls.back(), QStringLiteral("start"));
  // A failure status changes nothing.
  log_.session->Fire(TSessionEvent::Started, true);
  EXPECT_TRUE(player.Pending());
  log_.session->Fire(TSessionEvent::Started);
  EXPECT_FALSE(player.Pending());
  player.UpdateStatus();
  EXPECT_EQ(video_.windowTitle(), QStringLiteral("RefCont: 1. \"m.mp4\". 0. Duração: 00:00:02"));
}

TEST_F(MoviePlayerTest, ACommandWhilePendingIsKeptAndReplayedOnItsEvent) {
  TMFPlayer player(TPlatformContext::Get(), &video_);
  player.SetPageShown(true);
  player.OpenURL(QStringLiteral("m.mp4"));
  log_.session->Fire(TSessionEvent::TopologyReady);
  ASSERT_TRUE(player.Pending());
  log_.calls.clear();
  // A seek and then a pause while the start is pending: only the pause is
  // replayed.
  player.SetPosition(50'000'000);
  EXPECT_EQ(player.Request().Command, TCommand::CmdSeek);
  EXPECT_EQ(player.Request().hnsStart, 50'000'000) << "kept unclamped";
  int64_t at = -1;
  player.GetPosition(at);
  EXPECT_EQ(at, 50'000'000) << "the kept seek's target";
  player.SendPlayerComand(TCommand::CmdPause);
  EXPECT_TRUE(log_.calls.isEmpty());
  log_.session->Fire(TSessionEvent::Started);
  EXPECT_EQ(log_.calls, QStringList{"pause"});
  EXPECT_EQ(player.GetState(), TCommand::CmdPause);
  EXPECT_EQ(player.Request().Command, TCommand::CmdNone);
  // A seek kept while the pause is pending is replayed unclamped.
  player.SetPosition(-7);
  log_.session->Fire(TSessionEvent::Paused);
  EXPECT_EQ(log_.calls.back(), QStringLiteral("start at -7"));
}

TEST_F(MoviePlayerTest, SeeksAreClampedToTheMovieWhenNothingIsPending) {
  std::unique_ptr<TMFPlayer> player = Playing();
  player->SetPosition(20'000'005);
  EXPECT_EQ(log_.calls, QStringList{"start at 20000000"});
  EXPECT_EQ(player->GetState(), TCommand::CmdStart);
  log_.session->Fire(TSessionEvent::Started);
  player->SetPosition(-1);
  EXPECT_EQ(log_.calls.back(), QStringLiteral("start at 0"));
  // Right after a seek the position is the seek's target.
  int64_t at = -1;
  player->GetPosition(at);
  EXPECT_EQ(at, 0);
  // Paused, the position is where the clock stopped.
  log_.session->Fire(TSessionEvent::Started);
  player->SendPlayerComand(TCommand::CmdPause);
  log_.session->Clock = 12'345'678;
  log_.session->Fire(TSessionEvent::Paused);
  player->GetPosition(at);
  EXPECT_EQ(at, 12'345'678);
  player->UpdateStatus();
  EXPECT_EQ(video_.windowTitle(), QStringLiteral("Em Pausa. Posição: 00:00:01"));
}

TEST_F(MoviePlayerTest, TheEndStopsTheMovie) {
  std::unique_ptr<TMFPlayer> player = Playing();
  log_.session->Fire(TSessionEvent::EndOfPresentation);
  EXPECT_EQ(log_.calls, QStringList{"stop"});
  EXPECT_EQ(player->GetState(), TCommand::CmdStop);
  log_.session->Fire(TSessionEvent::Stopped);
  EXPECT_FALSE(player->Pending());
  player->UpdateStatus();
  EXPECT_EQ(video_.windowTitle(), QStringLiteral("Parado."));
}

TEST_F(MoviePlayerTest, WithoutASessionCommandsAnswerTheirErrors) {
  TMFPlayer player(TPlatformContext::Get(), &video_);
  EXPECT_EQ(player.SendPlayerComand(TCommand::CmdStart), E_UNEXPECTED_);
  EXPECT_EQ(player.SendPlayerComand(TCommand::CmdPause), E_UNEXPECTED_);
  EXPECT_EQ(player.SendPlayerComand(TCommand::CmdStop), S_OK_);
  EXPECT_EQ(player.SeekTo(10), MF_E_INVALIDREQUEST_);
  EXPECT_EQ(player.SetRate(2), MF_E_INVALIDREQUEST_);
  EXPECT_TRUE(log_.calls.isEmpty());
  // A file that does not open leaves the player reset.
  EXPECT_EQ(player.OpenURL(QStringLiteral("x.bad")), E_FAIL_);
  EXPECT_EQ(player.GetState(), TCommand::CmdNone);
  EXPECT_EQ(player.GetDuration(), 0);
  EXPECT_EQ(player.SendPlayerComand(TCommand::CmdStart), E_UNEXPECTED_);
}

TEST_F(MoviePlayerTest, FormatTimeShowsHoursMinutesAndSeconds) {
  const struct {
    int64_t ms;
    const char *text;
  } cases[] = {
      {0, "0"}, {3'723'000, "01:02:03"}, {25LL * 3'600'000, "01:00:00"}, {999, "00:00:00"}};
  for (const auto &c : cases)
    EXPECT_EQ(TMFPlayer::FormatTime(c.ms), QString::fromUtf8(c.text)) << c.ms;
}

} // namespace
} // namespace lumora::test
