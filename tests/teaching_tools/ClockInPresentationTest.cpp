// The clock in the real presentation window: a drag of its minute hand
// pauses its real-time run, and the release resumes it.
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "core/pictures/StampFactory.h"
#include "presentation/ExecHandler.h"
#include "shell/timer/AmmTimer.h"
#include "teaching_tools/Clock.h"
#include "tests/teaching_tools/ToolsFixture.h"

namespace lumora::test {
namespace {

class ClockInPresentationTest : public ToolsWindowsFixture {};

TEST_F(ClockInPresentationTest, AHandDragPausesTheRun) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // The face picture from the source tree, where the program keeps it.
  ASSERT_NE(StampMaker(TCoreContext::Get())
                ._Create(QStringLiteral(LUMORA_FIXTURES "/../../resources/stamps/Clock.EMF")),
            nullptr);
  TExecHandler *handler = Present();
  ASSERT_NE(handler, nullptr);
  auto *clock =
      dynamic_cast<TClockModel *>(PlaceChoice(handler, QStringLiteral("時計"), QPoint(300, 250)));
  ASSERT_NE(clock, nullptr);
  clock->SetRealClock(true, 60);
  clock->Open(1);
  ASSERT_NE(clock->Timer(), nullptr);
  ASSERT_TRUE(clock->Timer()->Enabled());
  const std::vector<TRealPoint> &P = clock->Polygon();
  const TRealPoint c = MidRealPoint(P[0], P[2]);
  const QPoint body(RoundReal(c.rx - 60), RoundReal(c.ry + 60));
  const QPoint hand(RoundReal(c.rx), RoundReal(c.ry - 100)); // 3:00: the minute hand up
  QTest::mouseClick(handler, Qt::LeftButton, {}, body);
  QTest::mousePress(handler, Qt::LeftButton, {}, hand);
  MoveHeld(handler, hand + QPoint(30, 10));
  EXPECT_FALSE(clock->Timer()->Enabled());
  QTest::mouseRelease(handler, Qt::LeftButton, {}, hand + QPoint(30, 10));
  ASSERT_NE(clock->Timer(), nullptr);
  EXPECT_TRUE(clock->Timer()->Enabled());
  clock->Close();
}

} // namespace
} // namespace lumora::test
