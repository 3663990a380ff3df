#include "app/ProgramClasses.h"

#include <gtest/gtest.h>
#include <set>

#include "core/model/ClassRegistry.h"
#include "core/model/KindNames.h"

namespace lumora::test {
namespace {

TEST(ProgramClassesTest, EveryClassIsRegisteredOnce) {
  // A class registered twice (by the program-wide function and again by a
  // subsystem's own start) would be listed twice in the palette.
  TObjClassList list;
  RegisterProgramClasses(list);
  std::set<const TObjClass *> seen;
  for (int i = 0; i < list.Count(); ++i)
    EXPECT_TRUE(seen.insert(&list.Items(i)).second) << list.Items(i).ClassName();
  EXPECT_GT(list.Count(), 20);
}

TEST(ProgramClassesTest, TheSharedKindNamesNameRegisteredClasses) {
  // The kinds the program makes by name must be spelt as their classes
  // register themselves, or the registry makes nothing.
  TObjClassList list;
  RegisterProgramClasses(list);
  for (QStringView kind :
       {kinds::Book, kinds::Page, kinds::Thumbnail, kinds::PrintSet, kinds::TextBox, kinds::SysText,
        kinds::Memo, kinds::Stamp, kinds::Still, kinds::UserPart, kinds::Conductor, kinds::Trace})
    EXPECT_NE(list.GetObjClass(kind.toString(), otBoth), nullptr) << kind.toString().toStdString();
}

} // namespace
} // namespace lumora::test
