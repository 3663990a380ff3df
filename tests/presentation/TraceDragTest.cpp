// The trace from the author's link to the pupil's drag: the author's link
// tool links a trace to a figure (never a figure to a trace), the trace
// linked in author mode opens as a recorder in presentation, a mouse drag
// of the figure leaves a "フリー軌跡" line, shown on the page as it grows,
// and the presentation undo (the Ctrl+Z of the presentation window) takes
// it away with the drag.
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Stream.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecHandler.h"
#include "presentation/MetaShape.h"
#include "presentation/SpriteList.h"
#include "presentation/Tracks.h"
#include "presentation/TracksEx.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/StartedContext.h"
#include "tests/support/TickClocks.h"

namespace lumora::test {
namespace {

class TraceDragTest : public HandlerFixture<TExecHandler> {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HandlerFixture::SetUp());
    SysInfo().SetGrabHandle(handler_);
    // The sprite layer's frames never wait for time to pass.
    SpriteList(TCoreContext::Get()).SetClock(&clock_);
  }
  void TearDown() override {
    SetExecUndo(TCoreContext::Get(), nullptr);
    SpriteList(TCoreContext::Get()).Stop();
    SpriteList(TCoreContext::Get()).SetClock(nullptr);
    HandlerFixture::TearDown();
  }
  std::vector<TCommonObj *> Kind(const QString &aKind) const {
    std::vector<TCommonObj *> found;
    for (TCommonObj *obj : *Page().Pool())
      if (obj->Param.ObjName == aKind) found.push_back(obj);
    return found;
  }
  // A figure and a trace linked to it by the link tool's calls in author
  // mode, then the page read again with the presentation classes: the
  // figure (rotation centre (150, 125)) and its recorder.
  void LinkedFigure(TTestRect *&aFigure, TTracksEx *&aRecorder) {
    TMakeInfo2::Get().SysMode = smAuthor;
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

    Page().UpdateLinkId();
    TMemoryStream stream;
    Page().SaveToStream(stream);
    TMakeInfo2::Get().SysMode = smExec;
    SysInfo().SetSysMode(smExec);
    stream.SetPosition(0);
    Page().LoadFromStream(stream);
    Page().ReMake();
    Page().UpdateLink(nullptr);
    aFigure = dynamic_cast<TTestRect *>(Page().Pool()->GetObjs(figureId));
    aRecorder = dynamic_cast<TTracksEx *>(Page().Pool()->GetObjs(traceId));
    ASSERT_NE(aFigure, nullptr);
    ASSERT_NE(aRecorder, nullptr);
    ASSERT_EQ(aFigure->GetLinkedObj(), aRecorder);
    EXPECT_EQ(aRecorder->PenPos(), (TRealPoint{150, 125}));
    aFigure->SetRCenter({150, 125});
  }
  // The colour the form shows at (x, y) after a paint, which repairs only
  // what was said to change.
  QColor Shown(int x, int y) {
    if (!form_->FormPaint()) return {};
    TCanvas *canvas = form_->Canvas();
    canvas->End();
    const auto *image = dynamic_cast<QImage *>(canvas->Device());
    return image ? image->pixelColor(x, y) : QColor();
  }

  TManualClock clock_;
};

TEST_F(TraceDragTest, ADraggedFigureLeavesAFreeTraceThatUndoTakesAway) {
  TTestRect *shown = nullptr;
  TTracksEx *recorder = nullptr;
  ASSERT_NO_FATAL_FAILURE(LinkedFigure(shown, recorder));
  const int64_t figureId = shown->Id();

  TExUndo undo(book_.get(), 50);
  undo.Open();
  SetExecUndo(TCoreContext::Get(), &undo);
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
  ASSERT_TRUE(ExecUndo(TCoreContext::Get())->ExecuteUndo());
  EXPECT_EQ(Page().Pool()->GetObjs(lineId), nullptr);
  EXPECT_TRUE(Kind(QStringLiteral("フリー軌跡")).empty());
  EXPECT_EQ(Page().Pool()->GetObjs(figureId)->Polygon().front(), start);
  EXPECT_FALSE(undo.CanUndo());
}

// The page paints from its cache: a trace that never said what it drew
// showed nothing until something else repainted the page.
TEST_F(TraceDragTest, TheTraceShowsOnThePageWhileTheFigureIsDraggedAndAfter) {
  TTestRect *figure = nullptr;
  TTracksEx *recorder = nullptr;
  ASSERT_NO_FATAL_FAILURE(LinkedFigure(figure, recorder));
  recorder->Param.Width = 5;
  recorder->Param.LineColor = 0x0000FF;
  const QColor red(255, 0, 0), page = Shown(260, 125);
  ASSERT_NE(page, red);
  // Dragged 300 to the right in steps of 10, the form painted between the
  // moves as the screen is: the line shows behind the figure as it goes.
  Press(150, 125);
  for (int x = 160; x <= 450; x += 10) {
    handler_->MouseMove({ssLeft}, x, 125);
    SpriteList(TCoreContext::Get()).Tick();
    if (x == 200 || x == 300) Shown(0, 0);
  }
  ASSERT_TRUE(SpriteList(TCoreContext::Get()).Active());
  EXPECT_EQ(Shown(260, 125), red);
  EXPECT_EQ(Shown(330, 125), red);
  EXPECT_EQ(Shown(260, 140), page);
  Release(450, 125);
  ASSERT_EQ(Kind(QStringLiteral("フリー軌跡")).size(), 1u);
  EXPECT_EQ(Shown(260, 125), red);
  EXPECT_EQ(Shown(330, 125), red);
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
