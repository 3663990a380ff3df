// The trace from the author's link to the pupil's drag: the author's link
// tool links a trace to a figure (never a figure to a trace), the trace
// linked in author mode opens as a recorder in presentation, a mouse drag
// of the figure leaves a "フリー軌跡" line, and the presentation undo (the
// Ctrl+Z of the presentation window) takes it away with the drag.
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Stream.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecHandler.h"
#include "presentation/MetaShape.h"
#include "presentation/SpriteList.h"
#include "presentation/Tracks.h"
#include "presentation/TracksEx.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/TickClocks.h"

namespace lumora::test {
namespace {

class TraceDragTest : public HandlerFixture<TExecHandler> {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    SysInfo().SetGrabHandle(handler_);
    // The sprite layer's frames never wait for time to pass.
    SpriteList().SetClock(&clock_);
  }
  void TearDown() override {
    SetExecUndo(nullptr);
    SpriteList().Stop();
    SpriteList().SetClock(nullptr);
    HandlerFixture::TearDown();
  }
  std::vector<TCommonObj *> Kind(const QString &aKind) const {
    std::vector<TCommonObj *> found;
    for (TCommonObj *obj : *Page().Pool())
      if (obj->Param.ObjName == aKind) found.push_back(obj);
    return found;
  }

  TManualClock clock_;
};

TEST_F(TraceDragTest, ADraggedFigureLeavesAFreeTraceThatUndoTakesAway) {
  // Author mode: a figure and a trace linked to it by the link tool's calls.
  TCommonObj::GetMakeInfo().SysMode = smAuthor;
  TTestRect *figure = Place(NewObject<TTestRect>(), 100, 100);
  figure->Param.ActType = {atShow, atDrag};
  figure->SetRCenter({150, 125});
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("トレース"));
  ASSERT_NE(dynamic_cast<TTracks *>(made.get()), nullptr);
  TCommonObj *trace = Page().AddObj(std::move(made));
  trace->Move({400, 300}, nullptr, false);
  TLink *link = trace->GetLink();
  TCommonObj *target = figure->LinkObjFrom(trace, 150, 125);
  ASSERT_EQ(target, figure);
  ASSERT_TRUE(link->CanLink(target));
  link->DoLink(target);
  ASSERT_EQ(figure->GetLinkedObj(), trace);
  const int64_t figureId = figure->Id(), traceId = trace->Id();

  // Presentation: the page is read again with the presentation classes.
  Page().UpdateLinkId();
  TMemoryStream stream;
  Page().SaveToStream(stream);
  TCommonObj::GetMakeInfo().SysMode = smExec;
  SysInfo().SetSysMode(smExec);
  stream.SetPosition(0);
  Page().LoadFromStream(stream);
  Page().ReMake();
  Page().UpdateLink(nullptr);
  auto *shown = dynamic_cast<TTestRect *>(Page().Pool()->GetObjs(figureId));
  auto *recorder = dynamic_cast<TTracksEx *>(Page().Pool()->GetObjs(traceId));
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(recorder, nullptr);
  ASSERT_EQ(shown->GetLinkedObj(), recorder);
  EXPECT_EQ(recorder->PenPos(), (TRealPoint{150, 125}));
  shown->SetRCenter({150, 125});

  TExUndo undo(book_.get(), 50);
  undo.Open();
  SetExecUndo(&undo);
  const TRealPoint start = shown->Polygon().front();
  // Press, five moves (the first two open the drag), release.
  Drag(150, 125, 250, 175, 5);
  EXPECT_EQ(shown->Polygon().front(), (TRealPoint{start.rx + 100, start.ry + 50}));
  const std::vector<TCommonObj *> lines = Kind(QStringLiteral("フリー軌跡"));
  ASSERT_EQ(lines.size(), 1u);
  auto *line = dynamic_cast<TFreeShape *>(lines.front());
  ASSERT_NE(line, nullptr);
  EXPECT_GE(line->Count(), 3);
  EXPECT_EQ(line->Polygon()[1], (TRealPoint{150, 125}));
  EXPECT_EQ(recorder->GetLinkedObj(), line);
  EXPECT_EQ(undo.Top()->Operator(), euRemove);
  EXPECT_EQ(undo.Top()->Name(), line->Name);

  // Ctrl+Z: the line goes, and the figure goes back, in one step.
  const int64_t lineId = line->Id();
  ASSERT_TRUE(ExecUndo()->ExecuteUndo());
  EXPECT_EQ(Page().Pool()->GetObjs(lineId), nullptr);
  EXPECT_TRUE(Kind(QStringLiteral("フリー軌跡")).empty());
  EXPECT_EQ(Page().Pool()->GetObjs(figureId)->Polygon().front(), start);
  EXPECT_FALSE(undo.CanUndo());
}

} // namespace
} // namespace lumora::test

namespace lumora::test {
namespace {

class TraceLinkTest : public HandlerFixture<TAuthorHandler> {};

TEST_F(TraceLinkTest, TheLinkToolLinksATraceToAFigureButNothingToATrace) {
  TTestRect *figure = Place(NewObject<TTestRect>(), 100, 100);
  figure->SetRCenter({150, 125});
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("トレース"));
  auto *trace = dynamic_cast<TTracks *>(made.get());
  ASSERT_NE(trace, nullptr);
  Page().AddObj(std::move(made));
  trace->Move({400, 300}, nullptr, false);

  // From the figure to the trace: nothing links into a trace.
  Click(150, 125);
  ASSERT_EQ(handler_->ActiveObj(), figure);
  handler_->CreateEvent(nullptr, omLink);
  handler_->MouseMove({}, 300, 200);
  Click(400, 300);
  EXPECT_EQ(figure->GetLinkedObj(), nullptr);
  EXPECT_EQ(trace->GetLinkedObj(), nullptr);
  Press(600, 500, {}, mbRight);
  Release(600, 500, {}, mbRight);

  // From the trace (its end box) to the figure: linked both ways, the start
  // circle on the figure's rotation centre.
  Click(400, 300);
  ASSERT_EQ(handler_->ActiveObj(), trace);
  handler_->CreateEvent(nullptr, omLink);
  handler_->MouseMove({}, 300, 200);
  Click(150, 125);
  EXPECT_EQ(trace->GetLinkedObj(), figure);
  EXPECT_EQ(figure->GetLinkedObj(), trace);
  EXPECT_EQ(trace->Polygon()[0], (TRealPoint{150, 125}));
  EXPECT_EQ(trace->Polygon()[1], (TRealPoint{400, 300}));
  EXPECT_EQ(handler_->ObjMode(), omNon);
}

} // namespace
} // namespace lumora::test
