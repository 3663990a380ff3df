/*
 * Checks the class list that RegisterProgramClasses fills, along three lines: no class object
 * appears twice, the names the program looks up are present, and the yes-or-no facts a class
 * states about itself hold for exactly the kinds listed here. Each test makes its own
 * TObjClassList on the shared platform context and fills it before asking anything, so the tests
 * can run in any order. The table of facts is compared for equality, so a kind that starts or
 * stops answering a fact fails until its row is changed as well.
 */
#include "app/ProgramClasses.h"

#include <gtest/gtest.h>
#include <set>

#include "core/model/ClassRegistry.h"
#include "core/model/KindNames.h"
#include "platform/system/PlatformContext.h"
#include "presentation/ExecBook.h"

namespace lumora::test {
namespace {

TEST(ProgramClassesTest, EveryClassIsRegisteredOnce) {
  // A class registered twice (by the program-wide function and again by a
  // subsystem's own start) would be listed twice in the palette.
  TObjClassList list(TPlatformContext::Get());
  RegisterProgramClasses(list);
  // Identity is the address of the class object, not its name. Two different class objects that
  // carry the same kind name, such as an authoring and a presenting one, are therefore not taken
  // for duplicates.
  std::set<const TObjClass *> seen;
  // insert() gives false in second when the address is already in the set, and the message then
  // names the class that came up again.
  for (int i = 0; i < list.Count(); ++i)
    EXPECT_TRUE(seen.insert(&list.Items(i)).second) << list.Items(i).ClassName();
  // Keeps the loop above from passing on an empty or barely filled list: 20 classes fail, 21 pass.
  EXPECT_GT(list.Count(), 20);
}

TEST(ProgramClassesTest, TheSharedKindNamesNameRegisteredClasses) {
  // The kinds the program makes by name must be spelt as their classes
  // register themselves, or the registry makes nothing.
  TObjClassList list(TPlatformContext::Get());
  RegisterProgramClasses(list);
  // EXPECT rather than ASSERT lets the loop run on, so a single run reports every name that finds
  // no class, not just the first.
  for (QStringView kind :
       {kinds::Book, kinds::Page, kinds::Thumbnail, kinds::PrintSet, kinds::TextBox, kinds::SysText,
        kinds::Memo, kinds::Stamp, kinds::Still, kinds::UserPart, kinds::Conductor, kinds::Trace})
    EXPECT_NE(list.GetObjClass(kind.toString(), otBoth), nullptr) << kind.toString().toStdString();
}

TEST(ProgramClassesTest, EachFactOfAKindIsSaidByItsOwnClassesAlone) {
  // What code asks of a kind instead of comparing its name: the kinds whose
  // classes (authoring and presenting alike) answer each fact, and no other.
  TObjClassList list(TPlatformContext::Get());
  RegisterProgramClasses(list);
  using TAsk = bool (*)(const TObjClass &);
  // Each row holds the complete set of kinds for its question. Where nearly every kind would
  // answer yes, the question is negated, as in "not Undoable", so that the row names only the
  // exceptions. Give a new fact its own row, and add a new kind to each row whose question it
  // answers with yes.
  const struct {
    const char *fact;
    // A plain function pointer, so the lambdas in the rows must not capture anything; one that did
    // would not convert.
    TAsk ask;
    // A sorted set, so the order of the names within a row does not matter.
    std::set<QString> kinds;
  } cases[] = {
      {"Pins", [](const TObjClass &c) { return c.Pins(); }, {kinds::Pin.toString()}},
      {"PassesSignal",
       [](const TObjClass &c) { return c.PassesSignal(); },
       {kinds::Conductor.toString(), kinds::UserInput.toString(), kinds::UserOutput.toString()}},
      {"SendsSignal",
       [](const TObjClass &c) { return c.SendsSignal(); },
       {QStringLiteral("アクション"), kinds::Conductor.toString(), kinds::UserOutput.toString()}},
      {"TakesSignal",
       [](const TObjClass &c) { return c.TakesSignal(); },
       {kinds::Group.toString(), kinds::Conductor.toString(), kinds::Distributor.toString(),
        kinds::UserInput.toString()}},
      {"RelaysAction",
       [](const TObjClass &c) { return c.RelaysAction(); },
       {kinds::CopyPaste.toString()}},
      {"HoldsDropped",
       [](const TObjClass &c) { return c.HoldsDropped(); },
       {kinds::TrayBoard.toString()}},
      {"TrayFilter",
       [](const TObjClass &c) { return c.TrayFilter(); },
       {kinds::Conductor.toString()}},
      {"MovesMembers",
       [](const TObjClass &c) { return c.MovesMembers(); },
       {kinds::Group.toString()}},
      {"PartOfUserPart",
       [](const TObjClass &c) { return c.PartOfUserPart(); },
       {kinds::UserInput.toString(), kinds::UserOutput.toString(), kinds::UserCenter.toString()}},
      {"UserMadePart",
       [](const TObjClass &c) { return c.UserMadePart(); },
       {kinds::UserPart.toString()}},
      {"HitsItsMember",
       [](const TObjClass &c) { return c.HitsItsMember(); },
       {kinds::ShapeList.toString()}},
      {"DraggedAsTool",
       [](const TObjClass &c) { return c.DraggedAsTool(); },
       {kinds::Cutter.toString()}},
      {"not Undoable",
       [](const TObjClass &c) { return !c.Undoable(); },
       {kinds::Cutter.toString()}},
      {"UndoneByMembers",
       [](const TObjClass &c) { return c.UndoneByMembers(); },
       {kinds::Group.toString(), kinds::TrayBoard.toString()}},
      {"UndoneAtAnchor",
       [](const TObjClass &c) { return c.UndoneAtAnchor(); },
       {kinds::Animator.toString()}},
      {"GrabRecordsOwnUndo",
       [](const TObjClass &c) { return c.GrabRecordsOwnUndo(); },
       {QStringLiteral("時計")}},
      {"ScalesWithPart",
       [](const TObjClass &c) { return c.ScalesWithPart(); },
       {kinds::Animator.toString()}},
      {"CentredOnOpen",
       [](const TObjClass &c) { return c.CentredOnOpen(); },
       {kinds::Still.toString()}},
      {"SelectedAfterLinking",
       [](const TObjClass &c) { return c.SelectedAfterLinking(); },
       {kinds::Animator.toString()}},
      {"no HasPropBox",
       [](const TObjClass &c) { return !c.HasPropBox(); },
       {kinds::GuideLine.toString()}},
      {"names-only panels",
       [](const TObjClass &c) { return c.Panels() == TKindPanels::NamesOnly; },
       {kinds::Cutter.toString(), QStringLiteral("パラパラ")}},
      {"group panels",
       [](const TObjClass &c) { return c.Panels() == TKindPanels::Group; },
       {kinds::Group.toString()}},
      {"filter panels",
       [](const TObjClass &c) { return c.Panels() == TKindPanels::Filter; },
       {kinds::Conductor.toString()}},
      {"no LinkPanel",
       [](const TObjClass &c) { return !c.LinkPanel(); },
       {kinds::CopyPaste.toString(), kinds::TrayBoard.toString()}},
      {"PageFace",
       [](const TObjClass &c) { return c.PageFace(); },
       {kinds::EditCell.toString(), kinds::PlaceCell.toString()}},
      {"CentrePanel", [](const TObjClass &c) { return c.CentrePanel(); }, {QStringLiteral("円弧")}},
      {"not CopiedAlone",
       [](const TObjClass &c) { return !c.CopiedAlone(); },
       {kinds::EditCell.toString()}},
      {"OnePerPage", [](const TObjClass &c) { return c.OnePerPage(); }, {kinds::Movie.toString()}},
      {"ReachedByOwnLinks",
       [](const TObjClass &c) { return c.ReachedByOwnLinks(); },
       {kinds::Group.toString()}},
      {"LinkersStayInactive",
       [](const TObjClass &c) { return c.LinkersStayInactive(); },
       {kinds::Conductor.toString()}},
      {"RecordsTrack",
       [](const TObjClass &c) { return c.RecordsTrack(); },
       {kinds::Trace.toString()}},
      {"JumpsToPage",
       [](const TObjClass &c) { return c.JumpsToPage(); },
       {kinds::PageControl.toString()}},
      {"PictureFormatFollowsBook",
       [](const TObjClass &c) { return c.PictureFormatFollowsBook(); },
       {kinds::Still.toString()}},
      {"RecordMayEndShort",
       [](const TObjClass &c) { return c.RecordMayEndShort(); },
       {kinds::Still.toString()}},
      {"ReMadeAfterCopy",
       [](const TObjClass &c) { return c.ReMadeAfterCopy(); },
       {kinds::TextBox.toString(), kinds::Balloon.toString()}},
      {"HoldsDigitsOnly",
       [](const TObjClass &c) { return c.HoldsDigitsOnly(); },
       {kinds::PlaceCell.toString()}},
      {"ListedByPictures",
       [](const TObjClass &c) { return c.ListedByPictures(); },
       {kinds::Stamp.toString()}},
      {"NotOnCommonPage",
       [](const TObjClass &c) { return c.NotOnCommonPage(); },
       {kinds::Animator.toString()}},
      {"files among the sounds",
       [](const TObjClass &c) { return c.FilesFolder() == TFilesFolder::Sounds; },
       {kinds::Sound.toString(), kinds::ButtonSound.toString()}},
      {"files among the stills",
       [](const TObjClass &c) { return c.FilesFolder() == TFilesFolder::Stills; },
       {kinds::Still.toString()}},
  };
  for (const auto &c : cases) {
    // All rows fail at the same EXPECT_EQ, so this trace is what tells which fact was wrong.
    SCOPED_TRACE(c.fact);
    std::set<QString> answering;
    // Answers are gathered by kind name, so the authoring and the presenting class of one kind
    // count once. If a second kind also answered Pins, the set would hold two names against the
    // one expected.
    for (int i = 0; i < list.Count(); ++i)
      if (c.ask(list.Items(i))) answering.insert(list.Items(i).GetObjInfo().Name);
    // Equality catches both directions: a listed kind that no longer answers and an unlisted kind
    // that does.
    EXPECT_EQ(answering, c.kinds);
  }
  // The saved-pages book is made by the presenting book, not by name.
  EXPECT_TRUE(ObjClassOf<TSaveBook>().NotPagedThrough());
  // TSaveBook answers true just above, so this loop also shows that it is not in the list: were it
  // registered, its own entry would fail here.
  for (int i = 0; i < list.Count(); ++i)
    EXPECT_FALSE(list.Items(i).NotPagedThrough()) << list.Items(i).ClassName();
}

} // namespace
} // namespace lumora::test
