// Sound through the real player, inside the private PulseAudio daemon of
// tests/e2e/scenarios/sound.py (which records the null sink's monitor meanwhile):
//   LUMORA_SOUND=audio     a sound button plays a 2 s 440 Hz WAV to its end:
//                          the end notice closes the player; a truncated WAV
//                          closes it silently.
//   LUMORA_SOUND=silent    no audio output at all: nothing opens, nothing
//                          crashes.
// Every wait is bounded.
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "media/sound/Sound.h"
#include "platform/media/MediaPlayer.h"
#include "presentation/StampButtons.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/EventWait.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A 16-bit mono PCM WAV of aSeconds of a 440 Hz tone at 44.1 kHz; with
// aKeep below 1 only that share of the samples is written while the header
// still promises them all.
QByteArray ToneWav(double aSeconds, double aKeep = 1) {
  const int rate = 44100;
  const int samples = int(rate * aSeconds);
  QByteArray data;
  QDataStream pcm(&data, QIODevice::WriteOnly);
  pcm.setByteOrder(QDataStream::LittleEndian);
  for (int i = 0; i < int(samples * aKeep); ++i)
    pcm << qint16(12000 * std::sin(2 * std::numbers::pi * 440 * i / rate));
  QByteArray wav;
  QDataStream out(&wav, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  out << quint32(36 + samples * 2);
  out.writeRawData("WAVEfmt ", 8);
  out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
      << quint16(16);
  out.writeRawData("data", 4);
  out << quint32(samples * 2);
  wav += data;
  return wav;
}

class SoundPlayTest : public BookFixture {
protected:
  void SetUp() override {
    BookFixture::SetUp();
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    SetMessageBox(std::move(box));
    RegisterStampButtonClasses(ObjClassList());
    RegisterSoundClasses(ObjClassList());
    TTempFileList::Construct(TCoreContext::Get(), dir_.path() + QStringLiteral("/data"),
                             QStringLiteral("Temp"), StartedSystem().Paths().ProgramFolder);
    SysInfo().SetSysMode(smExec);
  }
  void TearDown() override {
    SysInfo().SetSysMode(smAuthor);
    TCoreContext::Get().Free<TTempFileList>();
    SetMessageBox(nullptr);
    BookFixture::TearDown();
  }
  // In a folder of a Japanese name, as the data folder's "音" is.
  QString Write(const QString &aName, const QByteArray &aBytes) {
    const QString folder = dir_.path() + QStringLiteral("/音");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + aName;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
    return path;
  }
  std::unique_ptr<TSoundButton> Button(const QString &aFile) {
    std::unique_ptr<TCommonObj> made =
        ObjClassList().CreateObject(QStringLiteral("ボタンサウンド"));
    auto *button = dynamic_cast<TSoundButton *>(made.get());
    if (!button) return nullptr;
    made.release();
    button->Data(QStringLiteral("ファイル名"), {aFile});
    return std::unique_ptr<TSoundButton>(button);
  }
  static bool Mode(const char *aMode) {
    const char *mode = std::getenv("LUMORA_SOUND");
    return mode && QByteArray(mode) == aMode;
  }

  TRecordBox *box_ = nullptr;
};

TEST_F(SoundPlayTest, AButtonPlaysItsWavToTheEndAndTheEndNoticeClosesThePlayer) {
  if (!Mode("audio")) GTEST_SKIP() << "needs LUMORA_SOUND=audio inside the sound session";
  ASSERT_TRUE(HasAudioOutput());
  std::unique_ptr<TSoundButton> button = Button(Write(QStringLiteral("tone.wav"), ToneWav(2)));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->Ex(), nullptr);
  button->Ex()->ExecRoot({5, 5});
  IMediaPlayer *player = button->Player();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->IsOpen());
  EXPECT_TRUE(WaitFor([player] { return player->IsPlaying(); }, 20000)) << "it never played";
  // Two seconds of sound, then the end notice; a busy machine may be slow.
  EXPECT_TRUE(WaitFor([player] { return !player->IsOpen(); }, 60000)) << "no end notice";
  EXPECT_TRUE(player->FileName().isEmpty());
  EXPECT_TRUE(box_->shown.isEmpty());
}

TEST_F(SoundPlayTest, ATruncatedWavClosesThePlayerSilently) {
  if (!Mode("audio")) GTEST_SKIP() << "needs LUMORA_SOUND=audio inside the sound session";
  const struct {
    const char *name;
    QByteArray bytes;
  } cases[] = {{"header cut", ToneWav(2).left(30)}, {"samples cut", ToneWav(2, 0.3)}};
  for (const auto &c : cases) {
    std::unique_ptr<TSoundButton> button =
        Button(Write(QString::fromUtf8(c.name) + QStringLiteral(".wav"), c.bytes));
    ASSERT_NE(button, nullptr);
    button->Ex()->ExecRoot({5, 5});
    IMediaPlayer *player = button->Player();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(WaitFor([player] { return !player->IsOpen(); }, 60000)) << c.name;
    EXPECT_TRUE(box_->shown.isEmpty()) << c.name;
  }
}

TEST_F(SoundPlayTest, WithoutAnAudioOutputNothingOpens) {
  if (!Mode("silent")) GTEST_SKIP() << "needs LUMORA_SOUND=silent without a sound server";
  EXPECT_FALSE(HasAudioOutput());
  std::unique_ptr<TSoundButton> button = Button(Write(QStringLiteral("tone.wav"), ToneWav(0.5)));
  ASSERT_NE(button, nullptr);
  button->Ex()->ExecRoot({5, 5});
  ASSERT_NE(button->Player(), nullptr);
  EXPECT_FALSE(button->Player()->IsOpen());
  EXPECT_TRUE(box_->shown.isEmpty());
}

} // namespace
} // namespace lumora::test
