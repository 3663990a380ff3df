// A real movie through the movie player and the QtMultimedia session,
// inside the private PulseAudio daemon of tests/e2e/scenarios/sound.py
// (LUMORA_SOUND=audio), and without any sound server (silent): a 2 s,
// 320 x 240 MP4 with a 440 Hz tone made by ffmpeg plays to its end, which
// stops it; a file of random bytes named
// ".mp4" opens nothing, and "▶" says so once, naming the file. Every wait is
// bounded.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSlider>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "media/classes/MediaClasses.h"
#include "media/movie/MFPlayer.h"
#include "media/movie/MoviePlay.h"
#include "platform/system/PlatformContext.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/EventWait.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class MoviePlayTest : public BookFixture {
protected:
  void SetUp() override {
    // Without a sound server too: a movie then shows its picture without
    // sound.
    const char *mode = std::getenv("LUMORA_SOUND");
    if (!mode || (QByteArray(mode) != "audio" && QByteArray(mode) != "silent"))
      GTEST_SKIP() << "needs LUMORA_SOUND=audio inside the sound session, or silent";
    BookFixture::SetUp();
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    SetMessageBox(std::move(box));
    RegisterMediaClasses(ObjClassList());
    folder_ = dir_.path() + QStringLiteral("/動画");
    QDir().mkpath(folder_);
  }
  void TearDown() override {
    if (!box_) return;
    TMakeInfo2::Get().SysMode = smAuthor;
    SetMessageBox(nullptr);
    BookFixture::TearDown();
  }
  // The test movie, made by ffmpeg.
  QString MakeMovie() {
    const QString file = folder_ + QStringLiteral("/test.mp4");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                            "testsrc=duration=2:size=320x240:rate=25", "-f",
                                            "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v",
                                            "mpeg4", "-c:a", "aac", "-shortest", file});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return file;
  }

  TRecordBox *box_ = nullptr;
  QString folder_;
};

TEST_F(MoviePlayTest, AMoviePlaysToItsEndWhichStopsIt) {
  const QString file = MakeMovie();
  QWidget panel;
  panel.resize(320, 240);
  TMFPlayer player(TCoreContext::Get().Platform(), &panel);
  ASSERT_EQ(player.OpenURL(file), S_OK_);
  // Within a frame of 2 s.
  EXPECT_NEAR(double(player.GetDuration()), 20'000'000.0, 500'000.0);
  EXPECT_EQ(player.GetState(), TCommand::CmdOpenPending);
  player.SetPageShown(true);
  ASSERT_TRUE(WaitFor([&player] { return player.GetState() == TCommand::CmdStart; }, 20000));
  int64_t first = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        player.GetPosition(first);
        return !player.Pending() && first > 0;
      },
      20000))
      << "the position never moved";
  EXPECT_TRUE(WaitFor(
      [&] {
        int64_t now = 0;
        player.GetPosition(now);
        return now > first || player.GetState() == TCommand::CmdStop;
      },
      20000))
      << "the position does not advance";
  ASSERT_TRUE(
      WaitFor([&] { return player.GetState() == TCommand::CmdStop && !player.Pending(); }, 60000))
      << "the end did not stop it";
  player.UpdateStatus();
  EXPECT_EQ(panel.windowTitle(), QStringLiteral("Parado."));
  EXPECT_TRUE(box_->shown.isEmpty());
}

TEST_F(MoviePlayTest, RandomBytesOpenNothingAndPlaySaysSoOnce) {
  const QString file = folder_ + QStringLiteral("/noise.mp4");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  QByteArray noise(20000, '\0');
  for (char &c : noise)
    c = char(QRandomGenerator::global()->bounded(256));
  out.write(noise);
  out.close();
  CreatingFileName() = file;
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("動画"));
  CreatingFileName().clear();
  const QByteArray record = ObjectRecord(*made);
  TMakeInfo2::Get().SysMode = smExec;
  std::unique_ptr<TCommonObj> read = ReadObjectRecord(QStringLiteral("動画"), record);
  auto *movie = dynamic_cast<TMoviePlay *>(read.get());
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->TrackBar()->maximum(), 0);
  movie->Open(1);
  movie->PlayClick();
  movie->PlayClick();
  EXPECT_EQ(box_->shown,
            QStringList{QStringLiteral("動画ファイル「noise.mp4」を再生できません。")});
}

} // namespace
} // namespace lumora::test
