// The platform's services: each kept under its own type, a replacement
// reached until none is set, then the default made again.
#include <gtest/gtest.h>

#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaSession.h"
#include "platform/system/PlatformContext.h"
#include "platform/ui/MessageBox.h"

namespace lumora {
namespace {

class TAnsweringBox : public IMessageBox {
public:
  TMsgResult Show(const QString &, const QString &, TMsgButtons) override {
    return TMsgResult::mrNo;
  }
};

TEST(PlatformContextTest, AServiceSetIsReachedUntilNoneIsSetAndEachMakerKeepsToItsKind) {
  SetMessageBox(std::make_unique<TAnsweringBox>());
  EXPECT_EQ(MessageBox(TPlatformContext::Get())
                .Show(QStringLiteral("?"), QString(), TMsgButtons::mbYesNo),
            TMsgResult::mrNo);
  SetMessageBox(nullptr);
  EXPECT_NE(dynamic_cast<TStderrMessageBox *>(&MessageBox(TPlatformContext::Get())), nullptr);

  // The two media makers are functions alike but for what they make: the
  // one set serves only its own kind.
  int players = 0, sessions = 0;
  SetMediaPlayerFactory(TPlatformContext::Get(), [&]() -> std::unique_ptr<IMediaPlayer> {
    ++players;
    return nullptr;
  });
  SetMediaSessionFactory(TPlatformContext::Get(), [&]() -> std::unique_ptr<IMediaSession> {
    ++sessions;
    return nullptr;
  });
  EXPECT_EQ(NewMediaPlayer(TPlatformContext::Get()), nullptr);
  EXPECT_EQ(NewMediaSession(TPlatformContext::Get()), nullptr);
  EXPECT_EQ(NewMediaPlayer(TPlatformContext::Get()), nullptr);
  EXPECT_EQ(players, 2);
  EXPECT_EQ(sessions, 1);
  SetMediaPlayerFactory(TPlatformContext::Get(), {});
  SetMediaSessionFactory(TPlatformContext::Get(), {});
}

} // namespace
} // namespace lumora
