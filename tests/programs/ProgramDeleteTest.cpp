// Program objects deleted or cut on an author page with the real editing
// commands: the registry lets go of them with the page, and the author
// undo that puts them back registers the new instances, so the registry
// never hands out an object that is gone and finds the ones that are back.
#include <gtest/gtest.h>

#include "core/book/ActBlockList.h"
#include "core/model/CoreContext.h"
#include "programs/ActBlock.h"
#include "programs/ActSprite.h"
#include "programs/ProgramClasses.h"
#include "shell/commands/EditCommands.h"
#include "shell/controls/Action.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class ProgramDeleteTest : public HandlerFixture<TAuthorHandler> {
protected:
  void RegisterKinds() override { ObjClassList().Add<TTestRect>(); }
  // An object of aKind made by name, on the page with an id of its own,
  // registered as the objects of a book that was read are.
  TCommonObj *Program(const char16_t *aKind) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf16(aKind));
    if (!made) {
      ADD_FAILURE() << "no object made";
      return nullptr;
    }
    made->ReName(0);
    made->CreateName(true);
    TCommonObj *obj = Page().AddObj(std::move(made));
    obj->ReMake();
    ActBlockRegistry(TCoreContext::Get()).AddAct(obj);
    return obj;
  }
  // A block at (x, y) and a sprite bound to a figure, both registered.
  void MakeProgram() {
    block_ = Program(TActBlock::kKindName);
    block_->Move(TRealPoint{200, 200});
    block_->ReMake();
    TTestRect *target = Place(NewObject<TTestRect>(), 400, 300);
    sprite_ = Program(TActSprite::kKindName);
    sprite_->GetLink()->DoLink(target);
    sprite_->UpdateLink(nullptr);
  }
  void Select(TCommonObj *aObj) {
    handler_->CreateEvent(TAuthorObjEvent::StaticClass(), aObj);
    ASSERT_EQ(handler_->ActiveObj(), aObj);
  }
  static TCommonObj *Registered(int64_t aId) {
    return ActBlockRegistry(TCoreContext::Get()).GetActInfoById(aId).ActObj();
  }

  TCommonObj *block_ = nullptr;
  TCommonObj *sprite_ = nullptr;
};

TEST_F(ProgramDeleteTest, DeletedOrCutObjectLeavesTheRegistryAndUndoRegistersItAgain) {
  struct TCase {
    const char *name;
    bool sprite;
    bool cut;
  } cases[] = {{"block deleted", false, false},
               {"block cut", false, true},
               {"sprite deleted", true, false},
               {"sprite cut", true, true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    MakeProgram();
    TCommonObj *obj = c.sprite ? sprite_ : block_;
    const int64_t id = obj->Id();
    const QString name = obj->Name;
    ASSERT_EQ(Registered(id), obj);
    const int entries = ActBlockRegistry(TCoreContext::Get()).Count();
    ASSERT_NO_FATAL_FAILURE(Select(obj));
    if (c.cut)
      ObjCutExecute(*handler_);
    else
      DeleteExecute(*handler_, nullptr);
    EXPECT_EQ(Page().GetObjs(id), nullptr);
    EXPECT_EQ(Registered(id), nullptr);
    EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).ActObj(name), nullptr);
    EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).Count(), entries - 1);

    EditUndo1Execute(*handler_);
    TCommonObj *back = Page().GetObjs(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Registered(id), back);
    EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).ActObj(name), back);
    if (auto *block = dynamic_cast<TActBlock *>(back))
      EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).GetActBlock(block->Work())->ActObj(), back);
    // A second delete of the object that came back leaves no entry behind.
    ASSERT_NO_FATAL_FAILURE(Select(back));
    DeleteExecute(*handler_, nullptr);
    EXPECT_EQ(Registered(id), nullptr);
    ActBlockRegistry(TCoreContext::Get()).Clear();
  }
}

// A multi-selection cut takes block and sprite off the page and out of the
// registry in one step; one undo brings both back registered, and the
// sprite finds its target again.
TEST_F(ProgramDeleteTest, MultiSelectionCutIsUndoneAsOneStep) {
  MakeProgram();
  const int64_t blockId = block_->Id(), spriteId = sprite_->Id();
  TAction selectAll(QStringLiteral("SelectAll"));
  SelectAllExecute(*handler_, &selectAll);
  ObjCutExecute(*handler_);
  EXPECT_EQ(Page().Count(), 0);
  EXPECT_EQ(Registered(blockId), nullptr);
  EXPECT_EQ(Registered(spriteId), nullptr);
  EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).Count(), 0);

  EditUndo1Execute(*handler_);
  EXPECT_EQ(Page().Count(), 3);
  TCommonObj *block = Page().GetObjs(blockId);
  TCommonObj *sprite = Page().GetObjs(spriteId);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(Registered(blockId), block);
  EXPECT_EQ(Registered(spriteId), sprite);
  TCommonObj *target = sprite->GetLinkedObj();
  ASSERT_NE(target, nullptr);
  ASSERT_NE(ActBlockRegistry(TCoreContext::Get()).GetActSprite(target), nullptr);
  EXPECT_EQ(ActBlockRegistry(TCoreContext::Get()).GetActSprite(target)->ActObj(), sprite);
}

} // namespace
} // namespace lumora::test
