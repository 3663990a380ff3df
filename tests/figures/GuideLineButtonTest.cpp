// The real program: start-up makes the digit-and-symbol palette unbound,
// and the author window's guide-line button puts a guide line on the page.
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "figures/DimensionInput.h"
#include "figures/ReferLines.h"
#include "shell/controls/PicButton.h"
#include "shell/input/Adsorb.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolsFixture.h"

namespace lumora::test {
namespace {

class GuideLineButtonTest : public ToolsWindowsFixture {
protected:
  // Installed through this hook rather than in the test body, so that the palette looked up after
  // StartProgram() is the one start-up made.
  void RegisterKinds() override { InstallDimensionInput(TCoreContext::Get()); }
};

TEST_F(GuideLineButtonTest, StartUpMakesThePaletteAndTheButtonPlacesACross) {
  // A fatal assertion inside a helper only leaves the helper; this wrapper ends the test too,
  // before the windows are used.
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TuDimensionInputForm *palette = DimensionInputForm(TCoreContext::Get());
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->InputEdit(), nullptr);
  EXPECT_FALSE(palette->isVisible());

  TAuthorForm &form = *Author()->Form();
  auto *snapper = dynamic_cast<TAdsorb__ *>(SysInfo().Adsorb());
  ASSERT_NE(snapper, nullptr);
  // Snapping is on before the cross is placed, because the loop below looks for it among the
  // snapper's items.
  snapper->SetAdsorbMode(true);
  // No mouse events are sent: the button is set down, then its mouse-up handler is called
  // directly.
  form.ReferLineButton->SetState(bsDown);
  form.ReferButtonMouseUp();
  TMetaPage *page = Author()->Book()->WorkPage;
  // Exactly one object makes Items(0) valid and leaves no doubt which object was placed.
  ASSERT_EQ(page->Count(), 1);
  auto *cross = dynamic_cast<TReferCross *>(page->Items(0));
  ASSERT_NE(cross, nullptr);
  // The cross is stored as one point, compared exactly.
  EXPECT_EQ(cross->Polygon(), (std::vector<TRealPoint>{{400, 300}}));
  bool snaps = false;
  for (int i = 0; i < snapper->Count(); ++i)
    snaps = snaps || snapper->Item(i).Obj() == cross;
  EXPECT_TRUE(snaps);
  EXPECT_EQ(SysInfo().ActiveObj(), nullptr);
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();
}

} // namespace
} // namespace lumora::test
