// A figure chosen in the palette while presenting is placed by a click on
// the page, centred on the click, with a line three wide.
#include <gtest/gtest.h>

#include "core/support/RectOps.h"
#include "tests/teaching_tools/ToolsFixture.h"

namespace lumora::test {
namespace {

class FiguresPlacedInPresentationTest : public ToolsWindowsFixture {};

TEST_F(FiguresPlacedInPresentationTest, AClickPlacesTheChosenFigureCentredOnIt) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TExecHandler *handler = Present();
  ASSERT_NE(handler, nullptr);
  const struct {
    const char *kind;
    QPoint at;
  } cases[] = {
      {"真円", {200, 200}}, {"楕円", {400, 150}}, {"長方形", {300, 350}}, {"三角形", {120, 380}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    TCommonObj *obj = PlaceChoice(handler, QString::fromUtf8(c.kind), c.at);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Param.Width, 3);
    const TRect bounds = obj->BoundsRect();
    EXPECT_GT(bounds.Right - bounds.Left, 10);
    EXPECT_NEAR((bounds.Left + bounds.Right) / 2.0, c.at.x(), 2);
    EXPECT_NEAR((bounds.Top + bounds.Bottom) / 2.0, c.at.y(), 2);
    EXPECT_EQ(handler->ActiveObj(), obj);
    EXPECT_EQ(handler->GripObj(), obj); // its grips show
  }
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();
}

} // namespace
} // namespace lumora::test
