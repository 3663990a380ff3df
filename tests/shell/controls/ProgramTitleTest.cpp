// Messages to the teacher go under the program's title: the one the
// settings give, the built-in one where there is no context, and for a
// message said later, the one there was when it was asked for, even after
// its context has ended.
#include <gtest/gtest.h>
#include <memory>

#include "core/model/CoreContext.h"
#include "platform/system/PlatformContext.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ShellContext.h"
#include "shell/startup/ProgramStart.h"
#include "tests/support/MessageBoxes.h"

namespace lumora::test {
namespace {

TEST(ProgramTitleTest, MessagesGoUnderTheTitleOfTheirContext) {
  TCoreContext &context = StartShell({});
  auto owned = std::make_unique<TRecordBox>();
  TRecordBox &box = *owned;
  SetMessageBox(std::move(owned));
  ShellContextOf(context).ProgramTitle = QStringLiteral("別の題");

  SayToUser(context, QStringLiteral("一"));
  SayToUser(&context, TPlatformContext::Get(), QStringLiteral("二"));
  SayToUser(nullptr, TPlatformContext::Get(), QStringLiteral("三"));
  const auto later = SayToUserLater(context);
  ShellContextOf(context).ProgramTitle = QStringLiteral("次の題");
  TCoreContext::Reset();
  later(QStringLiteral("四"));

  EXPECT_EQ(box.shown, (QStringList{"一", "二", "三", "四"}));
  EXPECT_EQ(box.captions, (QStringList{"別の題", "別の題", BuiltInProgramTitle(), "別の題"}));
  SetMessageBox(nullptr);
}

} // namespace
} // namespace lumora::test
