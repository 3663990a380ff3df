// The flip-book on a presentation page: the order of its frames (plain,
// repeated, back and forth), its timer count, the run requests (second
// click, pause, restart, a chosen frame), overlap and slide, waiting for an
// action frame, "固有値", the frames shown on opening, and its record.
#include <QCoreApplication>
#include <QtEndian>
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/system/Exception.h"
#include "presentation/ExecContext.h"
#include "presentation/SpriteList.h"
#include "programs/ActTimer.h"
#include "programs/AnimatorPlay.h"
#include "programs/FlipBook.h"
#include "shell/timer/AmmTimer.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/StartedContext.h"
#include "tests/support/TickClocks.h"
#include <QImage>

namespace lumora::test {
namespace {

// An action that a flip-book reads its frame number from.
class TChooser : public TExTestAction {
  LUMORA_OBJECT(TChooser, TExTestAction)
public:
  static TObjInfo GetObjInfo() {
    // Everything but the name comes from the base, so the two classes differ in their class
    // information by name.
    TObjInfo info = TExTestAction::GetObjInfo();
    info.Name = QStringLiteral("テスト選択");
    return info;
  }
  // The answer is yes for awAction and no for any other task, whatever the base class would say.
  bool ICan(TActKind aTask) override { return aTask == awAction; }

protected:
  TChooser() = default;
};

// Time stands still unless a test moves it: clock_ is advanced by hand and the timer is then woken
// by hand. Book puts the frames and the flip-book on page 1, Run delivers a click or an action,
// and Tick and Sequence drive the run, while Shown reads the result from the frames' visibility.
class FlipBookTest : public ExecBookFixture {
protected:
  void SetUp() override {
    ExecBookFixture::SetUp();
    // The act timers and the sprite list share one manual clock, so flips and slides see the same
    // time.
    TCoreContext::Get().Put(std::make_unique<TActTimerClock>(TActTimerClock{&clock_}));
    SpriteList(TCoreContext::Get()).SetClock(&clock_);
    MakeBook(2);
    page_ = Page(1);
  }
  void TearDown() override {
    // Posted events are delivered while the page and its objects still exist, before the base
    // fixture takes them down.
    QCoreApplication::sendPostedEvents();
    ExecBookFixture::TearDown();
  }

  // aCount 40 x 40 frames side by side, all shown, and a flip-book
  // linking them in order, opened.
  TParara *Book(int aCount) {
    // The flip-book is made through the class registry by its stored name. The typed pointer is
    // taken before the page receives ownership.
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("パラパラ"));
    auto *book = dynamic_cast<TParara *>(made.get());
    EXPECT_NE(book, nullptr);
    if (!book) return nullptr;
    made->CreateName(true);
    page_->AddObj(std::move(made));
    // The list holds the newest flip-book's frames only. Frames of an earlier call stay on the
    // page but no longer count in Shown.
    frames_.clear();
    for (int i = 0; i < aCount; ++i) {
      TTestRect *frame = Place(page_, 100 + 60 * i, 100, 40, 40);
      // atShow is the setting that opening a flip-book changes, while SetVisible changes the
      // present state. Both start on, so a test can see which frames were turned off.
      frame->Param.ActType.Include(atShow);
      frame->SetVisible(true);
      book->GetLink()->DoLink(frame);
      frames_.push_back(frame);
    }
    return book;
  }
  // The result is true when a new run starts. It is false for a click during a run and for an
  // action that merely shows a chosen frame.
  bool Run(TParara *aBook, TCommonObj *aAction = nullptr) {
    TCircuit circuit = std::make_unique<TObjList>();
    // The circuit begins with an empty entry, and the action, if there is one, comes second.
    circuit->push_back(nullptr);
    if (aAction) circuit->push_back(aAction);
    return aBook->Ex()->Exec(circuit, aAction);
  }
  TExTestAction *Action(TExeType aType, int32_t aValue = 0) {
    auto made = NewObject<TChooser>();
    made->ActParam.ExeType = aType;
    made->ActParam.Value = aValue;
    // actions_ keeps each action alive until the fixture is destroyed, so the returned pointer
    // outlasts the run it is passed to.
    actions_.push_back(std::move(made));
    return actions_.back().get();
  }
  // The visible frames' indices.
  std::vector<int> Shown() const {
    std::vector<int> shown;
    for (size_t i = 0; i < frames_.size(); ++i)
      if (frames_[i]->Visible()) shown.push_back(int(i));
    return shown;
  }
  // One tick of the flip timer (while it is set).
  void Tick(TParara *aBook) {
    // The timer must be set. The clock moves by exactly one interval before the wake, so the timer
    // finds its time elapsed.
    TAmmTimer *timer = aBook->Player()->Timer();
    ASSERT_NE(timer, nullptr);
    clock_.now += timer->Interval();
    timer->Wake();
  }
  // The frame shown after the start and after every tick until the run
  // ends (bounded).
  std::vector<int> Sequence(TParara *aBook) {
    // An entry of -1 means that no frame or more than one was visible. The limit of 50 ticks ends
    // the loop even if a run never stops.
    std::vector<int> seq;
    auto note = [&] {
      const std::vector<int> shown = Shown();
      seq.push_back(shown.size() == 1 ? shown.front() : -1);
    };
    note();
    for (int i = 0; i < 50 && aBook->Player()->Timer(); ++i) {
      Tick(aBook);
      note();
    }
    QCoreApplication::sendPostedEvents();
    return seq;
  }

  TManualClock clock_{20000};
  TExecPage *page_ = nullptr;
  // The page owns the frames; these are plain pointers to them.
  std::vector<TTestRect *> frames_;
  std::vector<std::unique_ptr<TExTestAction>> actions_;
};

TEST_F(FlipBookTest, FramesFollowInOrderRepeatedOrBackAndForth) {
  struct Case {
    const char *name;
    int frames;
    bool repeat;
    int32_t mode, rounds;
    int32_t count;
    std::vector<int> seq;
  };
  // The count is the number of ticks after the first frame: 3 - 1 = 2 for a plain run, 3 * 2 - 1 =
  // 5 for two rounds and 2 * (3 - 1) = 4 there and back. Zero stored rounds count as one. A single
  // frame has count 0 but still gets one tick, on which the run ends, so its frame is noted twice.
  const Case cases[] = {
      {"plain", 3, false, 1, 1, 2, {0, 1, 2}},
      {"repeat twice", 3, true, 1, 2, 5, {0, 1, 2, 0, 1, 2}},
      {"back and forth", 3, true, -1, 1, 4, {0, 1, 2, 1, 0}},
      {"one frame", 1, false, 1, 1, 0, {0, 0}},
      {"no rounds stored", 3, true, 1, 0, 2, {0, 1, 2}},
  };
  for (const Case &c : cases) {
    TParara *book = Book(c.frames);
    // Without exExec the frames run once. With it, Value chooses the direction (1 begins again at
    // the first frame, -1 turns back) and Value2 gives the rounds.
    if (c.repeat) book->ActParam.ExeType.Include(exExec);
    book->ActParam.Value = c.mode;
    book->ActParam.SetValue2(c.rounds);
    book->Open(1);
    page_->ZoomShow(1);
    EXPECT_EQ(Shown(), std::vector<int>{0}) << c.name;
    EXPECT_TRUE(Run(book)) << c.name;
    ASSERT_NE(book->Player()->Timer(), nullptr) << c.name;
    EXPECT_EQ(book->Player()->Timer()->StopCount(), c.count) << c.name;
    EXPECT_EQ(book->Player()->Timer()->Interval(), 1000u) << c.name;
    // Undo is halted once for the length of the run and must be released when it ends.
    EXPECT_EQ(undo_->HaltCount(), 1) << c.name;
    EXPECT_EQ(Sequence(book), c.seq) << c.name;
    EXPECT_EQ(book->Player()->Timer(), nullptr) << c.name;
    EXPECT_EQ(book->Player()->ShowingObj(), frames_[size_t(c.seq.back())]) << c.name;
    EXPECT_EQ(undo_->HaltCount(), 0) << c.name;
    for (TTestRect *frame : frames_)
      frame->SetVisible(false);
  }
}

TEST_F(FlipBookTest, AStoredIntervalOfZeroRunsAtOnePointEightSeconds) {
  TParara *book = Book(2);
  book->Param.SetObjValue(0);
  // The executor is made with the mode: make it again for the new value.
  book->CreateMode(smExec);
  // The interval is kept in tenths of a second: a stored 0 becomes 18, which gives the timer 18 *
  // 100 = 1800 ms.
  EXPECT_EQ(book->Interval(), 18);
  book->Open(1);
  Run(book);
  EXPECT_EQ(book->Player()->Timer()->Interval(), 1800u);
}

TEST_F(FlipBookTest, ClicksPauseResumeAndRestartWithOneUndoHalt) {
  TParara *book = Book(4);
  book->Open(1);
  page_->ZoomShow(1);
  ASSERT_TRUE(Run(book));
  TAmmTimer *timer = book->Player()->Timer();
  Tick(book);
  EXPECT_EQ(Shown(), std::vector<int>{1});
  EXPECT_FALSE(Run(book)); // a second click while running
  // The same timer goes on, so the second click neither restarted the run nor added another halt
  // of undo.
  EXPECT_EQ(book->Player()->Timer(), timer);
  EXPECT_EQ(undo_->HaltCount(), 1);

  // An exAlt action works as a switch: the first one pauses the run and the next one resumes it.
  Run(book, Action({exAlt}));
  EXPECT_TRUE(timer->IsHalt());
  // The clock passes a whole interval and the timer is woken, yet a halted timer must not flip the
  // frame.
  Tick(book);
  EXPECT_EQ(Shown(), std::vector<int>{1});
  Run(book, Action({exAlt}));
  EXPECT_FALSE(timer->IsHalt());
  Tick(book);
  EXPECT_EQ(Shown(), std::vector<int>{2});

  // Paused, then a plain click: finished and started again.
  Run(book, Action({exAlt}));
  EXPECT_TRUE(Run(book));
  EXPECT_EQ(Shown(), std::vector<int>{0});
  // The paused run has to give up its halt when the new one takes its own. Otherwise this would be
  // 2 and could not fall to 0 at the end.
  EXPECT_EQ(undo_->HaltCount(), 1);
  EXPECT_EQ(Sequence(book), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(undo_->HaltCount(), 0);
}

TEST_F(FlipBookTest, AnActionWithAValueShowsThatFrameOnly) {
  TParara *book = Book(3);
  book->Open(1);
  page_->ZoomShow(1);
  // The action's value counts from 1, so 2 shows the frame with index 1. No timer is set and undo
  // is not halted.
  EXPECT_FALSE(Run(book, Action({exExec}, 2)));
  EXPECT_EQ(Shown(), std::vector<int>{1});
  EXPECT_EQ(book->Player()->Timer(), nullptr);
  EXPECT_EQ(undo_->HaltCount(), 0);
}

TEST_F(FlipBookTest, TheOwnValueShowsAFrameClampedToTheFrames) {
  TParara *book = Book(3);
  book->Param.ActType.Include(etOriginal);
  book->Open(1);
  page_->ZoomShow(1);
  // This value counts from 0, unlike an action's value. With three frames 7 is held to 2, -3 is
  // raised to 0, and 1 stays.
  for (const auto &[n, shown] : {std::pair{7, 2}, std::pair{-3, 0}, std::pair{1, 1}}) {
    // All frames are hidden first, so the one seen afterwards was shown by the value just set.
    ShowFrame(frames_[0], false);
    ShowFrame(frames_[1], false);
    ShowFrame(frames_[2], false);
    EXPECT_TRUE(book->Data(QStringLiteral("固有値"), {QVariant(), n})) << n;
    EXPECT_EQ(Shown(), std::vector<int>{shown}) << n;
  }
  QVariantList value;
  EXPECT_TRUE(book->Value(QStringLiteral("固有値"), value));
  EXPECT_EQ(value, QVariantList{0});
  book->Param.ActType.Exclude(etOriginal);
  // Without etOriginal the flip-book does not accept the value and answers false.
  EXPECT_FALSE(book->Data(QStringLiteral("固有値"), {QVariant(), 1}));
}

TEST_F(FlipBookTest, OverlapHidesEveryFrameAndShowsEachAtTheFirstFramesPlace) {
  TParara *book = Book(3);
  // On the flip-book itself exMove means overlap. On an action, as in the slide test, it makes the
  // frames slide.
  book->ActParam.ExeType.Include(exMove);
  book->Open(1);
  page_->ZoomShow(1);
  // Opening has left only the first frame visible. All are shown again so that the run has
  // something to hide.
  for (TTestRect *frame : frames_)
    ShowFrame(frame, true);
  // The place is noted before the run moves anything. The last frame starts 120 to the right of it
  // and must be brought here.
  const TRealPoint place = frames_[0]->BCenter();
  Run(book);
  EXPECT_EQ(Shown(), std::vector<int>{0});
  for (int i = 1; i < 3; ++i) {
    Tick(book);
    EXPECT_EQ(Shown(), std::vector<int>{i});
    EXPECT_DOUBLE_EQ(frames_[size_t(i)]->BCenter().rx, place.rx);
    EXPECT_DOUBLE_EQ(frames_[size_t(i)]->BCenter().ry, place.ry);
  }
}

TEST_F(FlipBookTest, AMoveActionSlidesTheFramesAcrossTheFirstFramesArea) {
  TParara *book = Book(2);
  book->Open(1);
  page_->ZoomShow(1);
  TExTestAction *slide = Action({exMove});
  // The step is one frame area to the right; the vertical part stays 0 throughout.
  slide->ActParam.MovePos = {1, 0};
  Run(book, slide);
  EXPECT_EQ(book->Player()->Move().rx, 1);
  TAmmTimer *timer = book->Player()->SlideTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Interval(), 16u);
  // The frame's width in 1000 / 16 steps.
  const TRect bounds = frames_[0]->BoundsRect();
  const double w = bounds.Right - bounds.Left;
  // One second at 16 ms a step makes 1000 / 16 = 62.5 steps, so a bounds width of 40 would give
  // 0.64 a step.
  EXPECT_DOUBLE_EQ(book->Player()->SlideStep().rx, w / 62.5);
  EXPECT_DOUBLE_EQ(book->Player()->SlideStep().ry, 0);
  const double left = frames_[0]->Polygon()[0].rx;
  for (int i = 0; i < 3; ++i) {
    clock_.now += 16;
    timer->Wake();
  }
  EXPECT_NEAR(frames_[0]->Polygon()[0].rx, left + 3 * w / 62.5, 1e-9);
  EXPECT_DOUBLE_EQ(frames_[0]->Polygon()[0].ry, 100);
  // The next frame follows one frame width behind.
  EXPECT_NEAR(frames_[1]->Polygon()[0].rx, frames_[0]->Polygon()[0].rx - w, 1.0);
  EXPECT_DOUBLE_EQ(frames_[1]->Polygon()[0].ry, 100);
  EXPECT_TRUE(frames_[1]->Visible());
  // The frames show only inside the first frame's place: half a frame on,
  // the part of the first frame past that place is not painted.
  for (int i = 0; i < 28; ++i) {
    clock_.now += 16;
    timer->Wake();
  }
  ASSERT_GT(frames_[0]->Polygon()[0].rx, bounds.Left + 15);
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    page_->Paint(canvas);
  }
  const QRgb face = ToQColor(kFace).rgb();
  // The first point lies inside the first frame's place and must be painted. The second lies 8
  // beyond its right edge, where the shifted frame reaches by now, so only clipping keeps the face
  // colour away.
  EXPECT_EQ(image.pixel(bounds.Right - 3, 120), face);
  EXPECT_NE(image.pixel(bounds.Right + 8, 120), face) << "painted past the first frame's place";
  // Paused, the slide rests.
  Run(book, Action({exAlt}));
  const double at = frames_[0]->Polygon()[0].rx;
  clock_.now += 16;
  timer->Wake();
  EXPECT_DOUBLE_EQ(frames_[0]->Polygon()[0].rx, at);
  // Ended, the frames are painted whole again.
  book->Player()->Finish();
  EXPECT_TRUE(ExecContextOf(TCoreContext::Get()).PaintClips.empty());
}

TEST_F(FlipBookTest, AnActionFrameWithAnEndHandlerIsWaitedFor) {
  TParara *book = Book(2);
  book->Param.ActType.Exclude(etOrder); // the frames' ends lead
  // The middle frame: an animation of the first rectangle.
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("アニメ編集"));
  auto *anim = dynamic_cast<TAnimatex *>(made.get());
  ASSERT_NE(anim, nullptr);
  made->CreateName(true);
  page_->AddObj(std::move(made));
  anim->SetLinkedObj(frames_[0]);
  // The key is a copy of the rectangle moved 100 down, which gives the animation a way to go.
  // AddKey takes over the copy, and the key is saved before the animation is opened.
  std::unique_ptr<TCommonObj> key = frames_[0]->CopySelf(0);
  key->CreateName(true);
  key->Move(TRealPoint{0, 100});
  anim->AddKey(std::move(key), 320)->SaveToMyStream();
  anim->Open(1);
  // Frames: rectangle 0, the animation, rectangle 1.
  book->GetLink()->DoLink(frames_[1]);
  book->GetLink()->DoLink(anim);
  book->GetLink()->DoLink(frames_[1]);
  ASSERT_EQ(book->Frames().size(), 3u);
  book->Open(1);
  page_->ZoomShow(1);
  Run(book);
  Tick(book); // the animation starts; the flip-book waits
  ASSERT_NE(anim->Player()->Timer(), nullptr);
  // While waiting, the flip timer still exists but is disabled, so the run is neither over nor
  // paused by a click.
  EXPECT_FALSE(book->Player()->Timer()->Enabled());
  // The animation has its own timer, woken here every 32 ms. Twenty wakes, 640 ms, are the limit
  // if it does not end sooner.
  for (int i = 0; i < 20 && anim->Player()->Timer(); ++i) {
    clock_.now += 32;
    anim->Player()->Timer()->Wake();
  }
  EXPECT_EQ(anim->Player()->Timer(), nullptr);
  // The animation ended: the flip-book goes on at its next tick.
  EXPECT_TRUE(book->Player()->Timer()->Enabled());
  Tick(book);
  EXPECT_TRUE(frames_[1]->Visible());
  QCoreApplication::sendPostedEvents();
}

TEST_F(FlipBookTest, OpeningLeavesOnlyTheFirstFrameShown) {
  TParara *book = Book(3);
  // Book gave every frame atShow. Opening takes it from all but the first, and ZoomShow then shows
  // the page by that setting.
  book->Open(1);
  EXPECT_TRUE(frames_[0]->Param.ActType.Contains(atShow));
  EXPECT_FALSE(frames_[1]->Param.ActType.Contains(atShow));
  EXPECT_FALSE(frames_[2]->Param.ActType.Contains(atShow));
  page_->ZoomShow(1);
  EXPECT_EQ(Shown(), std::vector<int>{0});
}

TEST_F(FlipBookTest, TheRecordKeepsTheSettingsAndTheFramesInLinkOrder) {
  TParara *book = Book(3);
  // Linked in the order 2, 0, 1.
  for (TTestRect *frame : frames_)
    book->GetLink()->DoLink(frame);
  // The loop above has emptied the links, since DoLink on a linked frame removes it. The new order
  // 2, 0, 1 therefore starts from nothing.
  book->GetLink()->DoLink(frames_[2]);
  book->GetLink()->DoLink(frames_[0]);
  book->GetLink()->DoLink(frames_[1]);
  book->ActParam.ExeType = {exExec, exMove};
  book->ActParam.Value = -1;
  book->ActParam.SetValue2(3);
  book->Param.SetObjValue(25);
  const QByteArray record = ObjectRecord(*book);
  // The option block ends with the count and the ids in link order.
  const qsizetype tail = record.size() - 4 - 3 * 8;
  EXPECT_EQ(qFromLittleEndian<int32_t>(record.constData() + tail), 3);
  // (i + 2) % 3 gives 2, 0, 1 for i = 0, 1, 2, the order of linking.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(qFromLittleEndian<int64_t>(record.constData() + tail + 4 + 8 * i),
              frames_[size_t((i + 2) % 3)]->Id());
  bool consumed = false;
  std::unique_ptr<TCommonObj> read =
      ReadObjectRecord(QStringLiteral("パラパラ"), record, &consumed);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  auto *copy = dynamic_cast<TParara *>(read.get());
  // The ids are looked up on the page that still holds the original frames, so the copy's first
  // frame is the very same object, not an equal one.
  copy->UpdateLink(page_);
  ASSERT_EQ(copy->Frames().size(), 3u);
  EXPECT_EQ(copy->Frames()[0], frames_[2]);
  EXPECT_EQ(copy->ActParam.Value, -1);
  EXPECT_EQ(copy->ActParam.Value2(), 3);
  EXPECT_EQ(copy->Interval(), 25);
  EXPECT_EQ(ObjectRecord(*copy), record);
}

TEST_F(FlipBookTest, ALinkCountBeyondTheBytesIsRefused) {
  TParara *book = Book(2);
  QByteArray record = ObjectRecord(*book);
  // For two frames the count starts 4 + 2 * 8 = 20 bytes before the end.
  const qsizetype count = record.size() - 4 - 2 * 8;
  // The count now claims 268,435,456 ids, while only the 16 bytes of two ids follow it.
  qToLittleEndian<int32_t>(0x10000000, record.data() + count);
  // Refused before anything is allocated; the page reader keeps such a
  // record as a placeholder.
  EXPECT_THROW(ReadObjectRecord(QStringLiteral("パラパラ"), record), EReadError);
}

} // namespace
} // namespace lumora::test
