// The screen's cursor table: the platform's cursors by their numbers, and
// the program's cursors loaded from the resources into slots, once each.
#include <QPixmap>
#include <gtest/gtest.h>

#include "platform/system/PlatformContext.h"
#include "platform/ui/Cursors.h"

namespace lumora {
namespace {

// Slots no handler loads, so the table's other users do not meet them.
constexpr TCursor kMissingSlot = 91;
constexpr TCursor kPenSlot = 92;
constexpr TCursor kEmptySlot = 93;

TEST(ScreenCursorTest, ASlotKeepsTheFirstCursorLoadedAndAnEmptyOrMissingOneIsTheArrow) {
  TPlatformContext &platform = TPlatformContext::Get();
  EXPECT_EQ(ScreenCursor(platform, crIBeam).shape(), Qt::IBeamCursor);
  EXPECT_EQ(ScreenCursor(platform, kEmptySlot).shape(), Qt::ArrowCursor);

  LoadScreenCursor(platform, kMissingSlot, "NO_SUCH_CURSOR", 0, 0);
  EXPECT_EQ(ScreenCursor(platform, kMissingSlot).shape(), Qt::ArrowCursor);

  LoadScreenCursor(platform, kPenSlot, "PENCUR", 2, 29);
  ASSERT_EQ(ScreenCursor(platform, kPenSlot).shape(), Qt::BitmapCursor);
  const QPixmap pen = ScreenCursor(platform, kPenSlot).pixmap();
  // A slot is loaded once: asking again, with another picture, keeps the
  // first, as do the handlers that load their cursors each time they are
  // made.
  LoadScreenCursor(platform, kPenSlot, "HANDCUR", 16, 16);
  EXPECT_EQ(ScreenCursor(platform, kPenSlot).hotSpot(), QPoint(2, 29));
  EXPECT_EQ(ScreenCursor(platform, kPenSlot).pixmap().cacheKey(), pen.cacheKey());
  LoadScreenCursor(platform, kMissingSlot, "PENCUR", 2, 29);
  EXPECT_EQ(ScreenCursor(platform, kMissingSlot).shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace lumora
