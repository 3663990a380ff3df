// The stamp-faced page buttons: a compound of one face stamp linked to a
// hidden action; their catalogue and construction, the face pictures (our
// own drawings), the clicks that page back, forward and reset the page
// (with and without the switch that resets a page opened again), face and
// button seen and hidden together, their stored records (a face without
// options, a hidden action that writes only its size, a record without a
// face mended), a saved button working again in presentation, and the
// author page zoom.
#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/NullObj.h"
#include "core/model/ObjPool.h"
#include "core/pictures/StampFactory.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Picture.h"
#include "platform/system/Stream.h"
#include "presentation/ForAction.h"
#include "presentation/PageControl.h"
#include "presentation/StampButtons.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/AuthorPageZoom.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/FuzzSeeds.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Makes page buttons through the class registry, presses them and checks what the book does at the
// next idle. Book() has to come first, since it builds the pages and hands creator_ to SysInfo,
// where a page reset arrives. A click then merely fills the page control's delayed slot, seen
// through DelayAction(), and Idle() carries it out as a page change or as a call of ResetPage()
// here. That reset reads the snapshot back into the book, so TakeSnapshot() must run before the
// idle that resets. Reset and undo can replace a page's objects, so tests that cross one keep ids
// and look the objects up again.
struct TStampResetCreator : TSizeableExecCreator {
  // Borrowed from the fixture's book_ and set by Book(); ResetPage() uses it without a null check.
  TExecBook *book = nullptr;
  TMemoryStream snapshot;
  int resets = 0;
  void ResetPage() override {
    ++resets;
    // Saving and each earlier reset leave the position behind the data, so without the rewind a
    // reset would read from there.
    snapshot.SetPosition(0);
    book->ResetPage(snapshot);
  }
};

const QString kForward = QStringLiteral("次ページボタン");
const QString kBack = QStringLiteral("前ページボタン");
const QString kClear = QStringLiteral("ページクリア");

class StampButtonTest : public ExecBookFixture {
protected:
  void SetUp() override {
    ExecBookFixture::SetUp();
    // The figures go into the snapshot, so their class must be known to the registry before a page
    // is read back.
    ObjClassList().Add<TExDragRect>();
  }
  void TearDown() override {
    // creator_ dies with the fixture, so the pointer to it in the system info must go first.
    SysInfo().ExecutCreator = nullptr;
    // Undoes the zoom of 2 that the author page test sets, which would otherwise carry over into
    // the next test.
    SysInfo().SetZoom(1);
    ExecBookFixture::TearDown();
  }
  void Book(int aPages) {
    MakeBook(aPages);
    creator_.book = book_.get();
    SysInfo().ExecutCreator = &creator_;
  }
  void TakeSnapshot() {
    // Emptied first, so that a shorter book leaves no bytes of an earlier snapshot behind its own.
    creator_.snapshot.SetSize(0);
    book_->SaveToStream(creator_.snapshot);
  }
  // A button of aKind made by the registry on aPage, moved by aAt.
  template <class T = TStampCompo>
  T *Button(TCustomCompo *aPage, const QString &aKind, TRealPoint aAt = {50, 50}) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(aKind);
    if (!made) return nullptr;
    made->Move(aAt);
    // The page takes ownership and the caller gets a borrowed pointer, null when the object made
    // is not a T.
    return dynamic_cast<T *>(aPage->AddObj(std::move(made)));
  }
  // A click on the button: its executor starts a run at its centre.
  static void Click(TCommonObj *aButton) {
    // A failed ASSERT leaves Click() alone and the calling test runs on. Buttons have an executor
    // in smExec and none in smAuthor, so the mode must be right when this is called.
    ASSERT_NE(aButton->Ex(), nullptr);
    aButton->Ex()->ExecRoot(RealPointToPoint(aButton->BCenter()));
  }

  TStampResetCreator creator_;
};

TEST_F(StampButtonTest, EachButtonIsOneFaceLinkedToAHiddenAction) {
  Book(2);
  struct Case {
    QString kind, caption, face, hidden;
    int32_t index;
  } const cases[] = {
      {kBack, QStringLiteral("ﾎﾞﾀﾝ前頁"), QStringLiteral("back_btn.emf"),
       QStringLiteral("前頁アクション"), 1310},
      {kForward, QStringLiteral("ﾎﾞﾀﾝ次頁"), QStringLiteral("forward_btn.emf"),
       QStringLiteral("次頁アクション"), 1300},
      {kClear, QStringLiteral("頁クリア"), QStringLiteral("PageClear.emf"), QString(), 1330},
  };
  for (const TSysMode mode : {smAuthor, smExec}) {
    // Set before the button is made, since the same six buttons' checks below expect executors in
    // smExec and none in smAuthor.
    SysInfo().SetSysMode(mode);
    for (const Case &c : cases) {
      SCOPED_TRACE(c.kind.toStdString() + (mode == smExec ? " exec" : " author"));
      const TObjInfo info = ObjClassList().GetInfo(c.kind);
      EXPECT_EQ(info.ClassName, QStringLiteral("アクション"));
      EXPECT_EQ(info.IndexNo, c.index);
      EXPECT_EQ(info.Caption, c.caption);
      EXPECT_EQ(info.FilePath, c.face);
      EXPECT_EQ(info.FormType, TFormType{otStamp});
      auto *button = Button(Page(1), c.kind);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->Param.ObjName, c.kind);
      EXPECT_EQ(button->Param.ActType, (TActType{atShow, atAction, awPage}));
      EXPECT_EQ(button->Param.Layer, 10);
      EXPECT_EQ(button->Param.Priority, 50);
      // One grab for each of the eight polygon points checked below.
      EXPECT_EQ(button->Param.Grabs, 8);
      ASSERT_EQ(button->Count(), 1);
      TActionStamp *face = button->Stamp();
      ASSERT_NE(face, nullptr);
      EXPECT_EQ(face->Param.ObjName, QStringLiteral("アクションスタンプ"));
      EXPECT_EQ(face->Param.Text, c.face);
      // Just the kind and the opening bracket are compared; what follows in the name is left open.
      EXPECT_TRUE(face->Name.startsWith(c.kind + QStringLiteral("["))) << face->Name.toStdString();
      EXPECT_NE(StampMaker(TCoreContext::Get()).FindStamp(c.face), nullptr)
          << "the face is in the stamp store";
      // The compound shows no outline of its own: its points and bounds are those of the face,
      // while the hidden action's polygon is empty.
      EXPECT_EQ(button->Polygon(), face->Polygon());
      EXPECT_EQ(button->Polygon().size(), 8u);
      EXPECT_EQ(button->BoundsRect(), face->BoundsRect());
      TCompoAction *hidden = button->Action();
      ASSERT_NE(hidden, nullptr);
      EXPECT_EQ(face->GetLinkedObj(), hidden);
      EXPECT_EQ(hidden->Param.ObjName, QStringLiteral("ページ制御"));
      EXPECT_EQ(hidden->Name, c.hidden);
      EXPECT_FALSE(hidden->Visible());
      EXPECT_TRUE(hidden->Polygon().empty());
      // Comparing two truth values lets one line demand an executor in smExec and its absence in
      // smAuthor.
      EXPECT_EQ(hidden->Ex() != nullptr, mode == smExec);
      EXPECT_EQ(button->Ex() != nullptr, mode == smExec);
      // Nobody links a face by hand.
      EXPECT_EQ(button->GetLink(), face->GetLink());
      EXPECT_FALSE(face->GetLink()->CanLink(Place(Page(1), 0, 0)));
      // A link aimed at the button ends at the compound itself, not at the face or the action
      // inside it.
      EXPECT_EQ(button->LinkObjFrom(nullptr, 0, 0), button);
      // The page search finds the button where its face is.
      EXPECT_EQ(button->Search(button->BCenter(), k_allObj), button);
      EXPECT_EQ(button->Search({-500, -500}, k_allObj), nullptr);
    }
  }
  SysInfo().SetSysMode(smExec);
}

QImage Drawn(const QString &aFace) {
  TPicture picture;
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to return
  // an image.
  EXPECT_TRUE(LoadPictureResource(picture, aFace));
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels. The black ground also makes a face without a graphic fail
  // the colour checks instead of passing by chance.
  image.fill(Qt::black);
  if (!picture.Graphic()) return image;
  TCanvas canvas(&image);
  canvas.StretchDraw(Rect(0, 0, 64, 64), *picture.Graphic());
  // Painting must have ended before the image is returned and its pixels are read.
  canvas.End();
  return image;
}

// Compares channel by channel and ignores alpha: a difference of 11 passes, one of 12 fails. This
// leaves room for small shifts from scaling the picture to 64 by 64.
bool Near(QColor a, TColor b) {
  const QColor c = ToQColor(b);
  return std::abs(a.red() - c.red()) < 12 && std::abs(a.green() - c.green()) < 12 &&
         std::abs(a.blue() - c.blue()) < 12;
}

TEST_F(StampButtonTest, TheFacesAreButtonsWithArrowsPointingTheirWay) {
  // A TColor keeps red in its lowest byte, so 0xD7782D is red 45, green 120, blue 215, and
  // 0x2896F5 is red 245, green 150, blue 40.
  constexpr TColor kWhite = 0xFFFFFF, kBlue = 0xD7782D, kOrange = 0x2896F5;
  const QImage forward = Drawn(QStringLiteral("forward_btn.emf"));
  const QImage back = Drawn(QStringLiteral("back_btn.emf"));
  const QImage clear = Drawn(QStringLiteral("PageClear.emf"));
  // The arrow head lies on the side it points to.
  EXPECT_TRUE(Near(forward.pixelColor(38, 18), kWhite));
  // The two probes at x 23 and x 38 swap their colours between the arrows, so exchanged pictures
  // would fail here.
  EXPECT_TRUE(Near(forward.pixelColor(23, 18), kBlue));
  EXPECT_TRUE(Near(back.pixelColor(23, 18), kWhite));
  EXPECT_TRUE(Near(back.pixelColor(38, 18), kBlue));
  for (const QImage *arrow : {&forward, &back}) {
    EXPECT_TRUE(Near(arrow->pixelColor(30, 30), kWhite)) << "the shaft";
    EXPECT_TRUE(Near(arrow->pixelColor(8, 50), kBlue)) << "the button";
  }
  // A white ring round an orange middle.
  EXPECT_TRUE(Near(clear.pixelColor(30, 42), kWhite));
  EXPECT_TRUE(Near(clear.pixelColor(17, 29), kWhite));
  EXPECT_TRUE(Near(clear.pixelColor(30, 29), kOrange));
  EXPECT_TRUE(Near(clear.pixelColor(8, 50), kOrange));
}

TEST_F(StampButtonTest, BackStaysOnPageOneAndForwardDoesNothingOnTheLastPage) {
  // Of four pages the last is number 3, so one of the four lies below page 1, and the back button
  // on page 1 does not lead there.
  Book(4);
  TStampCompo *back1 = Button(Page(1), kBack);
  TStampCompo *forward1 = Button(Page(1), kForward);
  TStampCompo *forward3 = Button(Page(3), kForward);
  TStampCompo *back3 = Button(Page(3), kBack);
  Click(back1);
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(book_->Page(), 1);
  Click(forward1);
  EXPECT_EQ(book_->Page(), 1) << "at idle";
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(book_->Page(), 2);
  // A direct SetPage() changes the page at once and needs no idle, unlike a jump asked for by a
  // button.
  book_->SetPage(3);
  Click(forward3);
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(book_->Page(), 3);
  Click(back3);
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(book_->Page(), 2);
}

TEST_F(StampButtonTest, PageClearResetsWhenClickedOrWithItsSwitchWhenThePageIsOpenedAgain) {
  Book(3);
  TExDragRect *figure = Place<TExDragRect>(Page(2), 10, 20);
  // The id outlives the object: a reset or an undo puts another object with the same id on the
  // page, and the pointer is then stale.
  const int64_t figureId = figure->Id();
  auto *off = Button<TPageClearButton>(Page(2), kClear, {300, 50});
  auto *on = Button<TPageClearButton>(Page(2), kClear, {400, 50});
  on->SetResetsOnOpen(true);
  // The switch is held in the parameter record's value, so it is stored together with the button.
  EXPECT_EQ(on->Param.ObjValue(), 9);
  const int64_t offId = off->Id(), onId = on->Id();
  // Taken with the switch on and the figure still at x 10, which is the state each reset below
  // returns to.
  TakeSnapshot();
  // Looks the figure up on each call, so it also reads the right object after a reset or an undo.
  auto figureX = [&] { return Page(2)->Pool()->GetObjs(figureId)->Polygon()[0].rx; };

  // The first opening after presentation starts resets nothing.
  book_->SetPage(2);
  EXPECT_FALSE(PageControl(TCoreContext::Get()).DelayAction());
  // The first opening leaves this mark behind, and the next opening finds it and asks for the
  // reset.
  EXPECT_TRUE(on->Opened());
  // Shifts the first point from x 10 to 110; a later reading of 10 therefore means that a reset
  // has run.
  figure->Move(TRealPoint{100, 0});
  // Left and opened again: the switched-on button asks for the reset,
  // which comes at idle.
  book_->SetPage(1);
  book_->SetPage(2);
  EXPECT_EQ(PageControl(TCoreContext::Get()).DelayAction(), TPageAction::ClearPage);
  EXPECT_EQ(figureX(), 110);
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(creator_.resets, 1);
  EXPECT_EQ(figureX(), 10);
  EXPECT_FALSE(PageControl(TCoreContext::Get()).DelayAction());

  // Without the switch opening the page again resets nothing; a click
  // does, at idle.
  ASSERT_TRUE(undo_->ExecuteUndo());
  ASSERT_EQ(figureX(), 110);
  auto *onAgain = dynamic_cast<TPageClearButton *>(Page(2)->Pool()->GetObjs(onId));
  auto *offAgain = dynamic_cast<TPageClearButton *>(Page(2)->Pool()->GetObjs(offId));
  ASSERT_NE(onAgain, nullptr);
  ASSERT_NE(offAgain, nullptr);
  // Now both clear buttons on the page have the switch off, so opening the page again must leave
  // the slot empty.
  onAgain->SetResetsOnOpen(false);
  book_->SetPage(1);
  book_->SetPage(2);
  EXPECT_FALSE(PageControl(TCoreContext::Get()).DelayAction());
  EXPECT_EQ(figureX(), 110);
  Click(offAgain);
  EXPECT_EQ(figureX(), 110);
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(figureX(), 10);
  // One reset came from the opening and one from the click; the opening with the switch off added
  // none.
  EXPECT_EQ(creator_.resets, 2);
}

TEST_F(StampButtonTest, APageButtonIntoAPageThatResetsItselfResetsItOnceTheJumpIsOver) {
  // The jump runs at idle with the slot taken; the reset the opened page
  // asks for then must wait until the page is open, not free the objects
  // its opening is still going through.
  Book(3);
  TStampCompo *forward = Button(Page(1), kForward, {20, 20});
  TStampCompo *back = Button(Page(2), kBack, {20, 20});
  auto *on = Button<TPageClearButton>(Page(2), kClear, {300, 50});
  on->SetResetsOnOpen(true);
  TExDragRect *figure = Place<TExDragRect>(Page(2), 10, 200);
  // Objects the page opens after the button.
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<TExDragRect> made = NewObject<TExDragRect>();
    made->ReName(0);
    // Layer 30 is above the buttons' layer 10, which places these three behind the clear button in
    // the page's order.
    made->Param.Layer = 30;
    static_cast<TExDragRect *>(Page(2)->AddObj(std::move(made)))
        ->Place({{200.0 + 20 * i, 300}, {300, 300}, {300, 350}, {200, 350}});
  }
  const int64_t figureId = figure->Id(), backId = back->Id();
  TakeSnapshot();
  Click(forward);
  // This first jump opens page 2 for the first time, which asks for no reset but marks the clear
  // button as opened.
  PageControl(TCoreContext::Get()).Idle();
  ASSERT_EQ(book_->Page(), 2);
  figure->Move(TRealPoint{100, 0});
  // Fetched by id from the page now open, so the click goes to the object that stands there.
  Click(dynamic_cast<TStampCompo *>(Page(2)->Pool()->GetObjs(backId)));
  PageControl(TCoreContext::Get()).Idle();
  ASSERT_EQ(book_->Page(), 1);
  Click(forward);
  // The jump is carried out in this idle, and the reset asked for meanwhile stays in the slot: the
  // page is 2 and the count of resets is still 0.
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(book_->Page(), 2);
  EXPECT_EQ(creator_.resets, 0);
  EXPECT_EQ(PageControl(TCoreContext::Get()).DelayAction(), TPageAction::ClearPage)
      << "parked for the next idle";
  // A second idle is needed to run the parked reset, which takes the figure from 110 back to 10.
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(creator_.resets, 1);
  EXPECT_EQ(Page(2)->Pool()->GetObjs(figureId)->Polygon()[0].rx, 10);
  EXPECT_FALSE(PageControl(TCoreContext::Get()).DelayAction());
}

TEST_F(StampButtonTest, FaceAndButtonAreShownAndHiddenTogether) {
  Book(2);
  TStampCompo *button = Button(Page(1), kForward);
  TActionStamp *face = button->Stamp();
  // Visibility is passed on in both directions: hiding the face hides the compound, and showing
  // the compound shows the face again.
  face->SetVisible(false);
  EXPECT_FALSE(button->Visible());
  button->SetVisible(true);
  EXPECT_TRUE(face->Visible());
  // An action hiding the button hides its face.
  std::unique_ptr<TFor_Action> made = NewObject<TFor_Action>();
  made->ReName(0);
  auto *hide = static_cast<TFor_Action *>(Page(1)->AddObj(std::move(made)));
  hide->ActParam.ExeType = {exHide};
  ASSERT_TRUE(hide->Link()->DoLink(button));
  // The point (0, 0) lies away from the button; the action reaches it through the link, not
  // through the position.
  hide->Ex()->ExecRoot(TPoint{0, 0});
  EXPECT_FALSE(button->Visible());
  EXPECT_FALSE(face->Visible());
  EXPECT_FALSE(PageControl(TCoreContext::Get()).DelayAction())
      << "an action does not press the button";
}

// The record of aObj as the composite stores its own part.
QByteArray OwnRecord(TCommonObj &aObj) {
  TMetaStream stream;
  // The qualified call bypasses the virtual override, which for a compound would write its members
  // as well.
  aObj.TCommonObj::SaveToStream(stream);
  return stream.Bytes();
}

// Lowest byte first, as the records store integers: 1 becomes 01 00 00 00. Going through uint32_t
// keeps the shifts well defined for negative values too.
QByteArray Int32Bytes(int32_t aValue) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = char((uint32_t(aValue) >> (8 * i)) & 0xFF);
  return bytes;
}

TEST_F(StampButtonTest, TheRecordIsTheCompoundThenItsFaceAndTheHiddenActionIsNeverStored) {
  Book(2);
  // Made in author mode and read back in presentation mode, so the byte comparison below also
  // covers the change of mode.
  SysInfo().SetSysMode(smAuthor);
  TStampCompo *button = Button(Page(1), kClear, {120, 80});
  SysInfo().SetSysMode(smExec);
  TActionStamp *face = button->Stamp();
  // The hidden action writes its size 0 and nothing more.
  TMetaStream hidden;
  button->Action()->SaveToStream(hidden);
  EXPECT_EQ(hidden.Bytes(), QByteArray::fromHex("00000000"));
  // The face has no options of its own.
  TMetaStream options;
  face->SaveOption(options);
  EXPECT_EQ(options.Size(), 0);
  const QByteArray record = ObjectRecord(*button);
  // The number between the two parts counts the members. It is 1, so the hidden action is neither
  // counted nor written.
  EXPECT_EQ(record, OwnRecord(*button) + Int32Bytes(1) + ObjectRecord(*face));

  // Read in presentation: byte for byte the same, its face linked to a new
  // hidden action that works.
  std::unique_ptr<TCommonObj> read = ReadObjectRecord(kClear, record);
  ASSERT_NE(read, nullptr);
  auto *again = static_cast<TStampCompo *>(Page(1)->AddObj(std::move(read)));
  again->UpdateLink(Page(1));
  EXPECT_EQ(ObjectRecord(*again), record);
  ASSERT_EQ(again->Count(), 1);
  EXPECT_EQ(again->Stamp()->GetLinkedObj(), again->Action());
  EXPECT_NE(again->Action()->Ex(), nullptr);
  EXPECT_EQ(again->Stamp()->Polygon(), face->Polygon());
  EXPECT_EQ(again->Stamp()->Param.Text, QStringLiteral("PageClear.emf"));
  // The click below ends in a reset, which needs a saved book to read.
  TakeSnapshot();
  Click(again);
  EXPECT_EQ(PageControl(TCoreContext::Get()).DelayAction(), TPageAction::ClearPage);
  PageControl(TCoreContext::Get()).Idle();
  EXPECT_EQ(creator_.resets, 1);
}

TEST_F(StampButtonTest, ARecordWithoutAFaceGetsOneInTheButtonsPlace) {
  Book(2);
  TStampCompo *button = Button(Page(1), kForward, {200, 100});
  const std::vector<TRealPoint> place = button->Polygon();
  std::unique_ptr<TTestRect> rect = NewObject<TTestRect>();
  // This rectangle joins no page; it just supplies a valid member record of the wrong kind.
  rect->Place({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  struct Case {
    const char *name;
    QByteArray children;
  } const cases[] = {
      {"no member", Int32Bytes(0)},
      {"a member of another kind", Int32Bytes(1) + ObjectRecord(*rect)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    bool whole = false;
    std::unique_ptr<TCommonObj> read =
        ReadObjectRecord(kForward, OwnRecord(*button) + c.children, &whole);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(whole);
    // read remains the owner and the button is on no page, yet its face, link and executor have to
    // work already.
    auto *again = static_cast<TStampCompo *>(read.get());
    ASSERT_EQ(again->Count(), 1);
    ASSERT_NE(again->Stamp(), nullptr);
    EXPECT_EQ(again->Stamp()->Polygon(), place);
    EXPECT_EQ(again->Stamp()->GetLinkedObj(), again->Action());
    again->Ex()->ExecRoot(TPoint{0, 0});
    EXPECT_EQ(PageControl(TCoreContext::Get()).DelayAction(), TPageAction::GotoPage);
    // Empties the slot for the next case. With two pages made, page 1 is the last, so the jump
    // changes nothing and both cases start alike.
    PageControl(TCoreContext::Get()).Idle();
  }
}

TEST_F(StampButtonTest, ABadButtonLoadsMendedOrAsThePlaceholderAndTheNextRecordLoads) {
  Book(2);
  TStampCompo *button = Button(Page(1), kForward, {200, 100});
  const QByteArray own = OwnRecord(*button);
  const QByteArray good = ObjectRecord(*button);
  TTestRect *rect = Place(Page(1), 0, 0);
  const QByteArray next = ObjectRecord(*rect);
  // A polygon's byte count (eight points) and its first point.
  auto polygonAt = [](const QByteArray &aRecord, TCommonObj &aObj, qsizetype aFrom) {
    QByteArray pattern = QByteArray::fromHex("80000000");
    for (double v : {aObj.Polygon()[0].rx, aObj.Polygon()[0].ry}) {
      uint64_t bits = 0;
      // Copying the bytes gives the bit pattern of the double without reading it through a pointer
      // of another type.
      std::memcpy(&bits, &v, 8);
      for (int b = 0; b < 8; ++b)
        pattern.append(char((bits >> (8 * b)) & 0xFF));
    }
    return aRecord.indexOf(pattern, aFrom);
  };
  // Lowest byte first this is 2147483647, the largest int32, far more bytes than the record holds.
  const QByteArray huge = QByteArray::fromHex("ffffff7f");
  struct Case {
    const char *name;
    // Face and button have the same polygon, so the same pattern occurs twice. The search for the
    // face's starts behind the button's own part, as a search from 0 would stop at the button's.
    qsizetype at;
    bool mended; // else the placeholder
  } const cases[] = {
      {"the face's polygon promises too much", polygonAt(good, *button->Stamp(), own.size()), true},
      {"the button's own polygon promises too much", polygonAt(good, *button, 0), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Stops the test when the pattern was not found, before -1 is used as an offset.
    ASSERT_GT(c.at, 0);
    QByteArray bad = good;
    // Four bytes replace four, so the record keeps its length and its other size fields still fit.
    bad.replace(c.at, 4, huge);
    TMetaStream stream;
    const QByteArray all = bad + next;
    stream.WriteBuffer(all.constData(), all.size());
    stream.SetPosition(0);
    TMetaStream scratch;
    std::unique_ptr<TCommonObj> first =
        TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
    ASSERT_NE(first, nullptr);
    auto *read = dynamic_cast<TStampCompo *>(first.get());
    if (c.mended) {
      ASSERT_NE(read, nullptr);
      ASSERT_EQ(read->Count(), 1);
      ASSERT_NE(read->Stamp(), nullptr);
      EXPECT_EQ(read->Stamp()->Polygon(), button->Polygon());
      EXPECT_EQ(read->Stamp()->GetLinkedObj(), read->Action());
    } else {
      EXPECT_EQ(read, nullptr);
      EXPECT_EQ(ObjectRecord(*first), bad) << "the placeholder keeps the entry's bytes";
    }
    // This read succeeds only if the first one, mended or not, left the stream exactly at the end
    // of its entry.
    std::unique_ptr<TCommonObj> second =
        TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Param.ObjName, rect->Param.ObjName);
  }
}

TEST_F(StampButtonTest, ABookWithAFaceFarWiderThanThePageOpensDrawingOnlyWhatIsSeen) {
  // A damaged button whose face is 118,784 pixels wide: saved in a book,
  // read back and painted, the face is drawn only where the page shows it.
  Book(2);
  SysInfo().SetSysMode(smAuthor);
  TStampCompo *button = Button(Page(1), kForward, {0, 0});
  ASSERT_NE(button, nullptr);
  // Its middle lies on the page.
  constexpr double kWide = 118784, kLeft = 400 - kWide / 2;
  // Grab order: the four corners clockwise from the top left, then the middles of the left, right,
  // top and bottom edges.
  const TGrabRect wide{
      {kLeft, 0},  {kLeft + kWide, 0},  {kLeft + kWide, 100},   {kLeft, 100},
      {kLeft, 50}, {kLeft + kWide, 50}, {kLeft + kWide / 2, 0}, {kLeft + kWide / 2, 100}};
  button->Maker()->ReMake(wide);
  // The image information keeps the full width even though the bitmap is cut, so the size of the
  // face is not lost.
  ASSERT_EQ(button->Stamp()->ImageInfo.Width, int(kWide));
  EXPECT_TRUE(button->Stamp()->StampBmp().Cut());

  const QString path = dir_.path() + QStringLiteral("/wide.lmm");
  // Without a work page the book's thumbnail is empty, which keeps the
  // file small.
  TMetaPage *shown = book_->WorkPage;
  book_->WorkPage = nullptr;
  ASSERT_TRUE(book_->SaveToFile(path, QString()));
  book_->WorkPage = shown;
  OfferFuzzSeed(path, QStringLiteral("forward_button_wide_face.lmm"));
  auto back = NewObject<TAuthorBook>();
  QString header;
  ASSERT_TRUE(back->LoadFromFile(path, header));
  ASSERT_NE(back->Pages(1), nullptr);
  ASSERT_EQ(back->Pages(1)->Count(), 1);
  auto *read = dynamic_cast<TStampCompo *>(back->Pages(1)->Items(0));
  ASSERT_NE(read, nullptr);
  read->ReMake();
  ASSERT_EQ(read->Stamp()->ImageInfo.Width, int(kWide));
  EXPECT_TRUE(read->Stamp()->StampBmp().Cut());
  QImage page(800, 600, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::black);
  {
    // The inner block ends the canvas, and with it the painting, before the pixel is read.
    TCanvas canvas(&page);
    read->Stamp()->Paint(canvas);
  }
  EXPECT_NE(page.pixelColor(400, 50), QColor(Qt::black)) << "the face is seen";
  // Frees the book while the mode is still the one it was read in; read dangles from here on.
  back.reset();
  SysInfo().SetSysMode(smExec);
}

TEST_F(StampButtonTest, APageFittedToItsPanelScalesButtonAndFaceTogether) {
  Book(3);
  TStampCompo *button = Button(Page(2), kForward, {40, 80});
  // A copy from before the fitting, since the button's own polygon is scaled in place.
  std::vector<TRealPoint> scaled = button->Polygon();
  for (TRealPoint &p : scaled)
    p = {p.rx * 1.25, p.ry * 1.25};
  // 1000 by 750 against a page of 800 by 600 gives 1.25 in both directions, so neither side limits
  // the zoom.
  panel_.client = TRect{0, 0, 1000, 750};
  book_->SetGraphicPanel(&panel_);
  book_->SetPage(2);
  ASSERT_NEAR(double(Page(2)->Zoom()), 1.25, 1e-9);
  ASSERT_EQ(button->Polygon().size(), scaled.size());
  // x is checked on the button and y on the face, so scaling just one of the two would fail.
  for (size_t i = 0; i < scaled.size(); ++i) {
    EXPECT_NEAR(button->Polygon()[i].rx, scaled[i].rx, 1e-9);
    EXPECT_NEAR(button->Stamp()->Polygon()[i].ry, scaled[i].ry, 1e-9);
  }
  EXPECT_EQ(button->Search(button->BCenter(), k_allObj), button);
  EXPECT_NEAR(button->BCenter().rx, (scaled[0].rx + scaled[1].rx) / 2, 1);
}

TEST_F(StampButtonTest, AtTwiceTheSizeTheAuthorPageZoomsAButtonAndPutsItBackExactly) {
  Book(2);
  SysInfo().SetSysMode(smAuthor);
  // Fractions on purpose: if the page rounded points to whole pixels on the way, the exact
  // comparison after Close() would fail.
  TStampCompo *button = Button(Page(1), kBack, {33.3, 47.7});
  const std::vector<TRealPoint> before = button->Polygon();
  const TRect bounds = button->BoundsRect();
  // The zoom must be set before Open(), which applies it to the objects of the page.
  SysInfo().SetZoom(2);
  TOpenAuthorPage opener(TCoreContext::Get());
  opener.Open(Page(1));
  std::vector<TRealPoint> doubled = before;
  for (TRealPoint &p : doubled)
    p = {p.rx * 2, p.ry * 2};
  // Doubling a binary floating-point number is exact, so plain equality holds here, where the
  // factor 1.25 above is compared with a tolerance.
  EXPECT_EQ(button->Polygon(), doubled);
  EXPECT_EQ(button->Stamp()->Polygon(), doubled) << "the face zooms with its button";
  // Bounds are whole pixels, so rounding at the two edges may move the doubled width by up to 2.
  EXPECT_NEAR(button->BoundsRect().Width(), 2 * bounds.Width(), 2);
  opener.Close();
  EXPECT_EQ(button->Polygon(), before);
  EXPECT_EQ(button->Stamp()->Polygon(), before);
  EXPECT_EQ(button->BoundsRect(), bounds);
  SysInfo().SetSysMode(smExec);
}

} // namespace
} // namespace lumora::test
