// The copy action "コピー＆複数ペースト": its offset and limit codes, the
// copies laid out from a linked target or handed to the mouse, the limit,
// the copies' abilities and undo steps, the link rule, and a book whose
// copy action carries a text that is no code.
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/book/ReadNotes.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/NullObj.h"
#include "core/stream/MetaStream.h"
#include "presentation/CopyPaste.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecHandler.h"
#include "presentation/SpriteList.h"
#include "shell/books/OpenFile.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// A figure class that animates: the copy action never links to one.
LUMORA_DRAW_TEST_KIND(TCpAnimated, "テスト動画", ({otSurface}), ({atShow, awAnimate}))

namespace {

class CopyPasteTest : public HandlerFixture<TExecHandler> {
protected:
  std::unique_ptr<IMessageBox> NewMessageBox() override { return std::make_unique<TSilentBox>(); }
  void RegisterKinds() override {
    ObjClassList().Add<TTestRect>();
    ObjClassList().Add<TCpAnimated>();
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    TMakeInfo2::Get().SysMode = smExec;
    SysInfo().SetGrabHandle(handler_);
    undo_ = std::make_unique<TExUndo>(book_.get(), 50);
    undo_->Open();
    SetExecUndo(TCoreContext::Get(), undo_.get());
  }
  void TearDown() override {
    SetExecUndo(TCoreContext::Get(), nullptr);
    undo_.reset();
    SpriteList(TCoreContext::Get()).Stop();
    HandlerFixture::TearDown();
  }
  // A model at (x, y) whose click runs a new copy action; the action's
  // icon stands at (700, 500).
  TFor_Copy *Model(double x, double y) {
    model_ = Place(NewObject<TTestRect>(), x, y);
    model_->Param.ActType = {atShow, atAction};
    std::unique_ptr<TFor_Copy> made = NewObject<TFor_Copy>();
    made->ReName(0);
    made->SetAnchor({700, 500});
    auto *copy = static_cast<TFor_Copy *>(Page().AddObj(std::move(made)));
    // Linked as the author links it: the action is its click target.
    model_->Link()->DoLink(copy);
    return copy;
  }
  // One run as a click on the model starts it: the circuit of the click
  // point and the model.
  bool Run(TFor_Copy *aCopy) {
    std::unique_ptr<TNullObj> start = NewObject<TNullObj>(TPoint{1, 1});
    TCircuit circuit = std::make_unique<TObjList>();
    circuit->push_back(start.get());
    circuit->push_back(model_);
    return aCopy->Ex()->Exec(circuit, nullptr);
  }
  // The objects of the page that are copies of the model, in page order.
  std::vector<TCommonObj *> Copies() const {
    std::vector<TCommonObj *> copies;
    for (TCommonObj *obj : *Page().Pool())
      if (obj != model_ && obj != target_ && obj->Param.ObjName == model_->Param.ObjName)
        copies.push_back(obj);
    return copies;
  }

  std::unique_ptr<TExUndo> undo_;
  TTestRect *model_ = nullptr;
  // A target of the copies that is not the model.
  TTestRect *target_ = nullptr;
};

TEST_F(CopyPasteTest, OffsetAndLimitTravelAsOneCode) {
  std::unique_ptr<TFor_Copy> copy = NewObject<TFor_Copy>();
  struct Case {
    TPoint offset;
    int32_t limit;
    const char *text;
  };
  for (const Case &c : {Case{{-25, 10}, 5, "2025010*5"}, Case{{25, -10}, 999, "3025010*999"},
                        Case{{-25, -10}, 999, "5025010*999"}, Case{{0, 0}, 1, "0*1"}}) {
    SCOPED_TRACE(c.text);
    copy->CoPyLimit = c.limit;
    EXPECT_EQ(copy->EncodeParam(c.offset), QString::fromLatin1(c.text));
    // The code read back from the stored record.
    copy->Param.Text = QString::fromLatin1(c.text);
    std::unique_ptr<TCommonObj> read =
        ReadObjectRecord(QStringLiteral("コピー＆複数ペースト"), ObjectRecord(*copy));
    auto *back = dynamic_cast<TFor_Copy *>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->OffsetPos(), c.offset);
    EXPECT_EQ(back->CoPyLimit, c.limit);
  }
  // Without "*" the limit is the default; the next re-make writes it.
  copy->CoPyLimit = 7;
  copy->Param.Text = QStringLiteral("25010");
  copy->ReMake();
  EXPECT_EQ(copy->OffsetPos(), (TPoint{25, 10}));
  EXPECT_EQ(copy->CoPyLimit, 999);
  EXPECT_EQ(copy->Param.Text, QStringLiteral("25010*999"));
}

TEST_F(CopyPasteTest, LinkedCopiesAreLaidOutFromTheTargetOneStepApart) {
  TFor_Copy *copy = Model(100, 100);
  TTestRect *target = target_ = Place(NewObject<TTestRect>(), 400, 300);
  ASSERT_TRUE(copy->Link()->DoLink(target));
  const TRealPoint at = target->BCenter();
  for (int i = 0; i < 3; ++i) {
    const int before = undo_->Count();
    ASSERT_TRUE(Run(copy));
    EXPECT_EQ(undo_->Count(), before + 1) << "one new-object step per copy";
  }
  const std::vector<TCommonObj *> copies = Copies();
  ASSERT_EQ(copies.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(copies[size_t(i)]->BCenter(), (TRealPoint{at.rx + 25 * i, at.ry + 10 * i})) << i;
    EXPECT_NE(copies[size_t(i)]->Id(), model_->Id());
    EXPECT_TRUE(copies[size_t(i)]->Visible());
    // A copy never runs actions: clicking it makes no more copies.
    EXPECT_FALSE(copies[size_t(i)]->Param.ActType.Contains(atAction));
    // Nor does it keep the model's click target: saved and read again it
    // would be linked to the copy action.
    EXPECT_LE(copies[size_t(i)]->GetLinkedId(), 0);
    EXPECT_EQ(copies[size_t(i)]->GetLinkedObj(), nullptr);
    EXPECT_TRUE(copies[size_t(i)]->Param.ActType.Contains(atShow));
  }
  EXPECT_EQ(copy->CopyCount, 3);
  EXPECT_EQ(model_->BCenter(), (TRealPoint{150, 125})) << "the model stays";
  // Undo takes the copies back one by one.
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Copies().size(), 2u);
}

TEST_F(CopyPasteTest, ACopyOfTheTargetItselfStartsOneStepAway) {
  TFor_Copy *copy = Model(100, 100);
  ASSERT_TRUE(copy->Link()->DoLink(model_));
  copy->Param.Text = QStringLiteral("2025010*5");
  copy->ReMake();
  ASSERT_TRUE(Run(copy));
  ASSERT_TRUE(Run(copy));
  const std::vector<TCommonObj *> copies = Copies();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0]->BCenter(), (TRealPoint{125, 135}));
  EXPECT_EQ(copies[1]->BCenter(), (TRealPoint{100, 145}));
}

TEST_F(CopyPasteTest, AfterTheLimitARunMakesNothing) {
  TFor_Copy *copy = Model(100, 100);
  TTestRect *target = target_ = Place(NewObject<TTestRect>(), 400, 300);
  copy->Link()->DoLink(target);
  copy->Param.Text = QStringLiteral("25010*2");
  copy->ReMake();
  EXPECT_TRUE(Run(copy));
  EXPECT_TRUE(Run(copy));
  const int objects = Page().Count();
  const int steps = undo_->Count();
  EXPECT_FALSE(Run(copy));
  EXPECT_EQ(Page().Count(), objects);
  EXPECT_EQ(undo_->Count(), steps);
  EXPECT_EQ(copy->CopyCount, 2);
}

TEST_F(CopyPasteTest, ScaledCopiesGrowAboutTheirCentre) {
  TFor_Copy *copy = Model(100, 100);
  copy->Link()->DoLink(model_);
  copy->ActParam.ExeType.Include(exScaling);
  copy->ActParam.Scaling = 2;
  ASSERT_TRUE(Run(copy));
  const TRect made = Copies().front()->BoundsRect();
  EXPECT_NEAR(made.Right - made.Left, 201, 2);
  EXPECT_NEAR(made.Bottom - made.Top, 101, 2);
}

TEST_F(CopyPasteTest, AClickOnTheModelRunsTheActionWithoutALinkTheCopyGoesToTheMouse) {
  TFor_Copy *copy = Model(100, 100);
  Click(150, 125);
  std::vector<TCommonObj *> copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  TCommonObj *first = copies.front();
  EXPECT_EQ(first->BCenter(), model_->BCenter());
  EXPECT_EQ(handler_->ActiveObj(), first);
  EXPECT_EQ(handler_->Drag()->Obj(), first);
  EXPECT_EQ(handler_->GrabState(), gsMoving);
  EXPECT_EQ(copy->CopyCount, 1);
  // The creation and the drag that follows are one undo step.
  EXPECT_EQ(undo_->UndoNo(), undo_->Top()->UndoNo() - 1);

  // While a copy is still being moved another run leaves its copy on the
  // model and does not count it.
  EXPECT_FALSE(Run(copy));
  copies = Copies();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies.back()->BCenter(), model_->BCenter());
  EXPECT_EQ(copy->CopyCount, 1);
}

TEST_F(CopyPasteTest, TheLinkRefusesAnimatedClassesAndActions) {
  TFor_Copy *copy = Model(100, 100);
  EXPECT_FALSE(copy->Link()->CanLink(Place(NewObject<TCpAnimated>(), 300, 300)));
  std::unique_ptr<TFor_Copy> other = NewObject<TFor_Copy>();
  EXPECT_FALSE(copy->Link()->CanLink(other.get()));
  EXPECT_TRUE(copy->Link()->CanLink(Place(NewObject<TTestRect>(), 300, 400)));
  EXPECT_EQ(copy->LinkObjFrom(model_, 0, 0), copy);
}

// ---- A book with a copy action whose text is no code ----

class CopyBookTest : public RecordingFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    InstallServices();
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .SystemState = true,
                            .ProgramFolder = dir_.path()}));
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
  }
  void TearDown() override { RemoveServices(); }
};

TEST_F(CopyBookTest, ATextThatIsNoCodeTakesTheDefaultsAndTheBookSaysSoOnce) {
  const QString file = dir_.filePath(QStringLiteral("copies.lmm"));
  QString name;
  {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    for (const char *text : {"abc*3", "12*x"}) {
      std::unique_ptr<TFor_Copy> copy = NewObject<TFor_Copy>();
      copy->ReName(0);
      copy->Param.Text = QString::fromLatin1(text);
      if (name.isEmpty()) name = copy->Name;
      book->Pages(1)->AddObj(std::move(copy));
    }
    ASSERT_TRUE(book->SaveToFile(file, QString()));
    book->CloseBook();
    SetCurrentBook(nullptr);
  }
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  SetCurrentBook(book.get());
  TOpenFile open(*book, nullptr, file, QStringLiteral("編集"));
  const TOpenResult result = open.Open(false);
  EXPECT_EQ(result.Read, TBookRead::brComplete);
  // One message naming the book and the objects.
  EXPECT_TRUE(result.Message.contains(file)) << result.Message.toStdString();
  EXPECT_TRUE(result.Message.contains(name)) << result.Message.toStdString();
  EXPECT_TRUE(
      result.Message.startsWith(QStringLiteral("次のオブジェクトは設定を読み込めなかった")));
  EXPECT_TRUE(TakeDefaultedSettings(TCoreContext::Get()).isEmpty()) << "told once";
  // The whole book is there; each copy action has the defaults.
  ASSERT_GE(book->Count(), 2);
  int found = 0;
  for (TCommonObj *obj : *book->Pages(1)->Pool()) {
    auto *copy = dynamic_cast<TFor_Copy *>(obj);
    if (!copy) continue;
    ++found;
    EXPECT_EQ(copy->OffsetPos(), (TPoint{25, 10}));
    EXPECT_EQ(copy->CoPyLimit, 999);
    EXPECT_EQ(copy->Param.Text, QStringLiteral("25010*999"));
  }
  EXPECT_EQ(found, 2);
  book->CloseBook();
  SetCurrentBook(nullptr);
}

} // namespace
} // namespace lumora::test
