// The push pin "留針" in presentation: which objects under its tip it
// gathers, the mutual pool membership, release, the pinned pin's hit area,
// dragging pins that share a member, and members freed while pinned.
#include <gtest/gtest.h>

#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "teaching_tools/PinObj.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolFixture.h"

namespace lumora::test {
namespace {

class PinObjTest : public ToolFixture {
protected:
  void MoreClasses(TObjClassList &aList) override { aList.Add<TExTestHolder>(); }
  void SetUp() override {
    ToolFixture::SetUp();
    book_ = NewObject<TAuthorBook>();
    NewEmptyBook(*book_);
    page_ = book_->WorkPage;
    TMakeInfo2::Get().RootObj = [this] { return page_; };
  }
  void TearDown() override {
    if (book_) {
      TMakeInfo2::Get().RootObj = nullptr;
      book_->CloseBook();
      SetCurrentBook(nullptr);
      book_.reset();
    }
    ToolFixture::TearDown();
  }
  // A 100 x 60 rectangle at aAt on the page, of priority aPriority, in the
  // pin's layer (so that the page order is the order of adding).
  TCommonObj *Rect(TRealPoint aAt, int aPriority = 40) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("長方形"));
    made->Param.Layer = TPinObj::DefaultParam().Layer;
    made->Param.Priority = aPriority;
    TCommonObj *rect = page_->AddObj(std::move(made));
    auto *rep = Supports<IRepresent>(rect);
    rep->SetPolygon(std::vector<TRealPoint>{{aAt.rx, aAt.ry},
                                            {aAt.rx + 100, aAt.ry},
                                            {aAt.rx + 100, aAt.ry + 60},
                                            {aAt.rx, aAt.ry + 60}});
    if (rect->Maker()) rect->Maker()->SetCenter();
    rect->ReMake();
    return rect;
  }
  // A presentation pin with its tip at aTip.
  TPinObjEx *Pin(TRealPoint aTip) {
    std::unique_ptr<TPinObjEx> made = Make<TPinObjEx>(smExec);
    made->Move(aTip, nullptr, false);
    return static_cast<TPinObjEx *>(page_->AddObj(std::move(made)));
  }
  static bool Lists(TCommonObj *aObj, TCommonObj *aPartner) {
    return aObj->Pool() && aObj->Pool()->IndexOf(aPartner) >= 0;
  }

  std::unique_ptr<TAuthorBook> book_;
  TMetaPage *page_ = nullptr;
};

TEST_F(PinObjTest, AClickPinsWhatLiesBelowAndASecondClickLetsGo) {
  TCommonObj *rect = Rect({100, 100});
  TPinObjEx *pin = Pin({130, 130});
  EXPECT_EQ(pin->HeadRect({0, 0}).Right - pin->HeadRect({0, 0}).Left, 13);
  pin->Alternate();
  EXPECT_EQ(pin->Param.ObjValue(), 1);
  EXPECT_TRUE(Lists(pin, rect));
  EXPECT_TRUE(Lists(rect, pin));
  pin->Alternate();
  EXPECT_EQ(pin->Param.ObjValue(), 0);
  EXPECT_FALSE(Lists(pin, rect));
  EXPECT_FALSE(Lists(rect, pin));

  // Over nothing the pin stays unpinned.
  TPinObjEx *lone = Pin({500, 500});
  lone->Alternate();
  EXPECT_EQ(lone->Param.ObjValue(), 0);
}

TEST_F(PinObjTest, OnlyEligibleObjectsArePinned) {
  struct Case {
    const char *what;
    int priority;
    bool above; // added after the pin
    bool hidden;
    bool pinned;
  } cases[] = {
      {"lower priority", 40, false, false, true}, {"higher priority", 60, false, false, false},
      {"equal, below", 50, false, false, true},   {"equal, above", 50, true, false, false},
      {"hidden", 40, false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TCommonObj *rect = nullptr;
    if (!c.above) rect = Rect({100, 100}, c.priority);
    TPinObjEx *pin = Pin({130, 130});
    if (c.above) rect = Rect({100, 100}, c.priority);
    if (c.hidden) rect->SetVisible(false);
    pin->Alternate();
    EXPECT_EQ(Lists(pin, rect), c.pinned);
    EXPECT_EQ(pin->Param.ObjValue(), c.pinned ? 1 : 0);
    TCommonObj *gone = pin;
    page_->RemoveObj(gone);
    gone = rect;
    page_->RemoveObj(gone);
  }
  // Another pin is never pinned.
  TPinObjEx *under = Pin({130, 130});
  under->Param.Priority = 40;
  TPinObjEx *pin = Pin({130, 130});
  pin->Alternate();
  EXPECT_FALSE(Lists(pin, under));
}

TEST_F(PinObjTest, TraysAnimatedObjectsLinesAndCompositesUnderTheTip) {
  const auto clear = [this] {
    while (page_->Count() > 0) {
      TCommonObj *gone = page_->Items(page_->Count() - 1);
      page_->RemoveObj(gone);
    }
  };
  // A tray, and an object linked to one, stay free.
  TCommonObj *tray = Rect({100, 100});
  tray->Param.ActType.Include(awTray);
  TPinObjEx *pin = Pin({130, 130});
  pin->Alternate();
  EXPECT_FALSE(Lists(pin, tray));
  clear();

  // What an animation drives stays free.
  TCommonObj *driven = Rect({100, 100});
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("アニメ編集"));
  ASSERT_NE(made, nullptr);
  TCommonObj *animator = page_->AddObj(std::move(made));
  animator->SetLinkedObj(driven);
  pin = Pin({130, 130});
  pin->Alternate();
  EXPECT_FALSE(Lists(pin, driven));
  clear();

  // A line is pinned where one of its grips lies within 5 of the tip.
  struct LineCase {
    TRealPoint tip;
    bool pinned;
  } lines[] = {{{203, 103}, true}, {{212, 108}, false}, {{150, 115}, false}};
  for (const LineCase &c : lines) {
    SCOPED_TRACE(testing::Message() << c.tip.rx << "," << c.tip.ry);
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("直線"));
    ASSERT_NE(made, nullptr);
    made->Param.Layer = TPinObj::DefaultParam().Layer;
    made->Param.Priority = 40;
    TCommonObj *line = page_->AddObj(std::move(made));
    Supports<IRepresent>(line)->SetPolygon(std::vector<TRealPoint>{{100, 100}, {200, 100}});
    line->ReMake();
    pin = Pin(c.tip);
    pin->Alternate();
    EXPECT_EQ(Lists(pin, line), c.pinned);
    clear();
  }

  // Of a composite, the members under the tip are pinned one by one; the
  // composite itself is not.
  std::unique_ptr<TExTestHolder> holder = NewObject<TExTestHolder>();
  holder->Param.Layer = TPinObj::DefaultParam().Layer;
  holder->Param.Priority = 40;
  auto *box = static_cast<TExTestHolder *>(page_->AddObj(std::move(holder)));
  box->Place({{0, 0}, {400, 0}, {400, 300}, {0, 300}});
  TCommonObj *members[2] = {};
  const TRealPoint corners[2] = {{100, 100}, {300, 200}};
  for (int i = 0; i < 2; ++i) {
    members[i] = Rect(corners[i]);
    box->AddObj(page_->Extract(members[i]));
  }
  pin = Pin({130, 130});
  pin->Alternate();
  EXPECT_TRUE(Lists(pin, members[0]));
  EXPECT_FALSE(Lists(pin, members[1]));
  EXPECT_FALSE(Lists(pin, box));
  clear();
}

TEST_F(PinObjTest, APinnedPinIsHitOnlyAtItsTipAndMovesItsMembers) {
  TCommonObj *rect = Rect({100, 100});
  TPinObjEx *pin = Pin({130, 130});
  const TRealPoint head = pin->Polygon()[1];
  EXPECT_EQ(pin->Search(head, k_Visible), pin);
  pin->Alternate();
  ASSERT_EQ(pin->Param.ObjValue(), 1);
  EXPECT_EQ(pin->Search({132, 128}, k_Visible), pin);
  EXPECT_EQ(pin->Search(head, k_Visible), nullptr);
  EXPECT_EQ(pin->Search({132, 128}, k_ExecObj), nullptr);

  pin->Move({100, 0}, nullptr, true);
  EXPECT_EQ(pin->Polygon()[0], (TRealPoint{230, 130}));
  EXPECT_EQ(rect->Polygon()[0], (TRealPoint{200, 100}));
}

TEST_F(PinObjTest, PinsSharingAMemberCannotBeDragged) {
  TCommonObj *rect = Rect({100, 100});
  TPinObjEx *one = Pin({120, 120});
  TPinObjEx *two = Pin({180, 140});
  one->Alternate();
  EXPECT_TRUE(one->CanDrag(nullptr));
  two->Alternate();
  ASSERT_TRUE(Lists(rect, one) && Lists(rect, two));
  EXPECT_FALSE(one->CanDrag(nullptr));
  EXPECT_FALSE(two->CanDrag(nullptr));
}

TEST_F(PinObjTest, AFreedMemberLeavesThePin) {
  TCommonObj *rect = Rect({100, 100});
  TPinObjEx *pin = Pin({130, 130});
  pin->Alternate();
  ASSERT_TRUE(Lists(pin, rect));
  TCommonObj *gone = rect;
  page_->RemoveObj(gone);
  EXPECT_TRUE(pin->Members().empty());
  // The pin freed first leaves its members' pools.
  TCommonObj *kept = Rect({100, 100});
  pin->Alternate();
  pin->Alternate();
  ASSERT_TRUE(Lists(kept, pin));
  gone = pin;
  page_->RemoveObj(gone);
  EXPECT_EQ(kept->Pool() ? kept->Pool()->Count() : 0, 0);
}

TEST_F(PinObjTest, APinnedBookGoesWithTheProgramsContext) {
  // The book's place in the context is older than any pin, as in the
  // program, so it is freed after everything made since.
  TCoreContext::Get().Reserve<TAuthorBook>();
  // Members before and after their pin in the page's order, so that some
  // go before it and some after.
  Rect({100, 100});
  TPinObjEx *pin = Pin({130, 130});
  Rect({110, 110});
  pin->Alternate();
  ASSERT_EQ(pin->Members().size(), 2u);
  // As at shut-down: the book is the context's, freed with its stores
  // while the pins are still told of every member that goes.
  TMakeInfo2::Get().RootObj = nullptr;
  SetCurrentBook(nullptr);
  TCoreContext::Get().Put(std::move(book_));
  TCoreContext::Reset();
  EXPECT_FALSE(TCoreContext::Started());
}

} // namespace
} // namespace lumora::test
