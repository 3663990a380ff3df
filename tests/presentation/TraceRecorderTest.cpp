// The trace "トレース": the author trace (its abilities, links and record)
// and the presentation recorder (its record, its recording rules, the
// drag, pen, tray and animation traces it leaves as shapes, and their
// undo).
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/Link.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecSupport.h"
#include "presentation/MetaShape.h"
#include "presentation/TracePath.h"
#include "presentation/Tracks.h"
#include "presentation/TracksEx.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

using tracepath::kBreak;

const QString kTrace = QStringLiteral("トレース");

QByteArray RecordOf(TCommonObj &aObj) {
  TMetaStream stream;
  aObj.SaveToStream(stream);
  return stream.Bytes();
}

// The record's size field made to fit its bytes again.
QByteArray Resized(QByteArray aRecord) {
  qToLittleEndian(int32_t(aRecord.size() - 4), aRecord.data());
  return aRecord;
}

// The parameter record a stored object record holds.
TObjParam StoredParam(const QByteArray &aRecord) {
  TMetaStream stream;
  stream.SetBytes(aRecord);
  stream.SetPosition(8);
  TObjParam param;
  stream.ReadBuffer(param);
  return param;
}

// A stand-in tray: an object that traced objects may be dropped on.
LUMORA_DRAW_TEST_KIND(TStandInTray, "テスト台", ({otSurface}), ({atShow, awTray}))

class TraceRecorderTest : public ExecBookFixture {
protected:
  void SetUp() override {
    ExecBookFixture::SetUp();
    ObjClassList().Add<TStandInTray>();
    MakeBook(2);
  }
  void TearDown() override {
    if (TExecContext *exec = TCoreContext::Optional<TExecContext>()) TDragTracer::Release(*exec);
    ExecBookFixture::TearDown();
  }
  // A recorder on page 1 whose pen stands at aPen, as a page opens it.
  TTracksEx *Recorder(TRealPoint aPen = {100, 100}) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kTrace);
    auto *recorder = dynamic_cast<TTracksEx *>(made.get());
    EXPECT_NE(recorder, nullptr);
    if (!recorder) return nullptr;
    recorder->SetPenPos(aPen);
    recorder->ResetAtPen();
    Page(1)->AddObj(std::move(made));
    return recorder;
  }
  // A figure on page 1 whose rotation centre is aCentre, traced by aRecorder.
  TTestRect *Traced(TTracksEx *aRecorder, TRealPoint aCentre = {100, 100}) {
    TTestRect *obj = Place(Page(1), aCentre.rx - 50, aCentre.ry - 25);
    obj->Param.ActType = {atShow, atDrag};
    obj->SetRCenter(aCentre);
    if (aRecorder) obj->SetLinkedObj(aRecorder);
    return obj;
  }
  // The shapes of kind aKind on page 1.
  std::vector<TMetaShape *> Shapes(const QString &aKind) const {
    std::vector<TMetaShape *> found;
    for (TCommonObj *obj : *Page(1)->Pool())
      if (obj->Param.ObjName == aKind)
        if (auto *shape = dynamic_cast<TMetaShape *>(obj)) found.push_back(shape);
    return found;
  }
  static std::unique_ptr<TCommonObj> Read(const QByteArray &aRecord) {
    TMetaStream stream;
    stream.SetBytes(aRecord);
    TMetaStream scratch;
    return TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
  }
  static TShiftState Shift(std::initializer_list<TShiftStateElem> aElems) {
    TShiftState shift;
    for (TShiftStateElem e : aElems)
      shift.Include(e);
    return shift;
  }
};

// ---- The record ----

TEST_F(TraceRecorderTest, ARecordHoldsOnlyThePenAndItsStartWhileTheRecorderKeepsItsPath) {
  TTracksEx *recorder = Recorder({10, 20});
  for (int i = 1; i <= 8; ++i)
    recorder->Move({40, 0}, Shift({ssRight}));
  ASSERT_EQ(recorder->Count(), 10);
  ASSERT_EQ(recorder->PenPos(), (TRealPoint{330, 20}));
  recorder->Param.SetValue2(11);
  recorder->Param.Layer = 11;
  const std::vector<TRealPoint> path = recorder->Polygon();

  // Stored with a target id of 0x0102030405060708.
  QByteArray record = RecordOf(*recorder);
  record.chop(8);
  record += QByteArray::fromHex("0807060504030201");
  // The payload: Int32 32, then [pen position (330, 20), point 1 (10, 20)],
  // then the traced object's id.
  const QByteArray kTail = QByteArray::fromHex("20000000"
                                               "00000000 00a07440 00000000 00003440"
                                               "00000000 00002440 00000000 00003440"
                                               "08070605 04030201");
  EXPECT_EQ(record.right(kTail.size()).toHex(), kTail.toHex());
  const TObjParam stored = StoredParam(record);
  EXPECT_EQ(stored.ObjValue(), 2);
  EXPECT_EQ(stored.Layer, 10);
  EXPECT_FALSE(stored.ActType.Contains(awAnimate));
  // The live recorder keeps its ten points, count and layer.
  EXPECT_EQ(recorder->Count(), 10);
  EXPECT_EQ(recorder->Polygon(), path);
  EXPECT_EQ(recorder->Param.Layer, 11);

  // Read back: two points restart at the pen, in an array of 140; the layer
  // is the low byte of Value2; the id is the stored one.
  std::unique_ptr<TCommonObj> back = Read(Resized(record));
  auto *read = dynamic_cast<TTracksEx *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Count(), 2);
  EXPECT_EQ(read->Polygon().size(), 140u);
  EXPECT_EQ(read->Polygon()[0], kBreak);
  EXPECT_EQ(read->Polygon()[1], (TRealPoint{330, 20}));
  EXPECT_EQ(read->Polygon()[2], kBreak);
  EXPECT_EQ(read->PenPos(), (TRealPoint{330, 20}));
  EXPECT_EQ(read->Param.Layer, 11);
  EXPECT_EQ(read->TargetId(), 0x0102030405060708);
  EXPECT_FALSE(read->Recording());

  // Without the id the recorder keeps the id of what it links (nothing).
  std::unique_ptr<TCommonObj> short_ = Read(Resized(record.chopped(8)));
  ASSERT_NE(dynamic_cast<TTracksEx *>(short_.get()), nullptr);
  EXPECT_EQ(dynamic_cast<TTracksEx *>(short_.get())->TargetId(), 0);
}

TEST_F(TraceRecorderTest, AStoredPathIsReadFittedAndAnAnimationTraceKeepsItsFlag) {
  TTracksEx *recorder = Recorder({10, 20});
  ASSERT_TRUE(recorder->Data(QStringLiteral("スタート"), {}));
  EXPECT_TRUE(recorder->WithAnim());
  const QByteArray record = RecordOf(*recorder);
  EXPECT_TRUE(StoredParam(record).ActType.Contains(awAnimate));
  std::unique_ptr<TCommonObj> back = Read(record);
  auto *read = dynamic_cast<TTracksEx *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->WithAnim());
  EXPECT_FALSE(read->Param.ActType.Contains(awAnimate));

  // A record of the full path (as an older program may have left it): a
  // count above the stored points is fitted to them, and the pen is the
  // last counted point.
  struct Case {
    const char *name;
    int stored;
    int count;
    TRealPoint pen;
  } const cases[] = {
      {"count fits", 4, 4, {30, 0}},
      {"count above the points", 900, 5, {40, 0}},
      {"count below 3", 1, 2, {0, 0}},
  };
  TTracksEx *plain = Recorder({10, 20});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray full = RecordOf(*plain);
    TMetaStream stream;
    stream.SetBytes(full);
    // The payload rewritten: six points and the id.
    const std::vector<TRealPoint> points{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}};
    TMetaStream payload;
    payload.WriteBuffer(points);
    payload.WriteBuffer(int64_t(0));
    const int tail = 4 + 32 + 8;
    full = full.left(full.size() - tail) + payload.Bytes();
    TObjParam param = StoredParam(full);
    param.SetObjValue(c.stored);
    TMetaStream head;
    head.WriteBuffer(param);
    // The parameter record starts behind the size and the version.
    full.replace(8, head.Bytes().size(), head.Bytes());
    std::unique_ptr<TCommonObj> obj = Read(Resized(full));
    auto *fitted = dynamic_cast<TTracksEx *>(obj.get());
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->Count(), c.count);
    EXPECT_EQ(fitted->PenPos(), c.pen);
    ASSERT_GT(fitted->Polygon().size(), size_t(c.count));
    EXPECT_EQ(fitted->Polygon()[size_t(c.count)], kBreak);
  }
}

// ---- Recording ----

TEST_F(TraceRecorderTest, TheButtonsAndTheRecordingFlagDecideWhatIsDrawn) {
  struct Case {
    const char *name;
    bool recording;
    TShiftState shift;
    int count;
  } const cases[] = {
      {"left button, not recording", false, Shift({ssLeft}), 2},
      {"left button, recording", true, Shift({ssLeft}), 3},
      {"right button, not recording", false, Shift({ssRight}), 3},
      {"middle button, not recording", false, Shift({ssMiddle}), 3},
      {"no button, recording", true, {}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TTracksEx *recorder = Recorder({100, 100});
    if (c.recording) recorder->Data(QStringLiteral("トレース開始"), {});
    recorder->Move({50, 0}, c.shift);
    // The pen follows in every case.
    EXPECT_EQ(recorder->PenPos(), (TRealPoint{150, 100}));
    EXPECT_EQ(recorder->Count(), c.count);
    if (c.count == 3) EXPECT_EQ(recorder->Polygon()[2], (TRealPoint{150, 100}));
  }
  // A small step from the last fixed point only moves the last point; an
  // animation frame always counts.
  TTracksEx *recorder = Recorder({100, 100});
  recorder->Move({0.5, 0.5}, Shift({ssRight}));
  recorder->Move({0.5, 0}, Shift({ssRight}));
  EXPECT_EQ(recorder->Count(), 3);
  EXPECT_EQ(recorder->Polygon()[2], (TRealPoint{101, 100.5}));
  recorder->Move({151, 101}, Shift({ssMiddle, ssDouble}));
  EXPECT_EQ(recorder->Count(), 4);
  EXPECT_EQ(recorder->Polygon()[3], (TRealPoint{151, 101}));
  EXPECT_EQ(recorder->PenPos(), (TRealPoint{151, 101}));
  // Moved as an object: the path and the pen go along, breaks stay.
  recorder->Move({10, 0}, nullptr, true);
  EXPECT_EQ(recorder->Polygon()[1], (TRealPoint{110, 100}));
  EXPECT_EQ(recorder->PenPos(), (TRealPoint{161, 101}));
  recorder->Move({200, 200}, nullptr, false);
  EXPECT_EQ(recorder->PenPos(), (TRealPoint{200, 200}));
  EXPECT_EQ(recorder->Polygon()[1], (TRealPoint{149, 199}));
  EXPECT_EQ(recorder->Polygon()[0], kBreak);
  EXPECT_EQ(recorder->Polygon()[4], kBreak);
  recorder->SetStartPoint({7, 8});
  EXPECT_EQ(recorder->StartPoint(), (TRealPoint{7, 8}));
  EXPECT_FALSE(recorder->Data(QStringLiteral("ファイル名"), {}));
  EXPECT_FALSE(recorder->Data(QStringLiteral("固有値"), {}));
  // Never hit, and a run ends at it.
  EXPECT_EQ(recorder->Search({150, 100}, k_allObj), nullptr);
  EXPECT_TRUE(recorder->ICan(awTrace));
  EXPECT_FALSE(recorder->ICan(atDrag));
}

TEST_F(TraceRecorderTest, ASeeThroughRecorderBlendsItsLineAndItsShapeIsCoated) {
  TTracksEx *recorder = Recorder({20, 30});
  recorder->Param.Width = 4;
  recorder->Param.Transparency = 50;
  recorder->Move({100, 0}, Shift({ssRight}));
  recorder->Move({100, 0}, Shift({ssRight}));
  QImage image(300, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  TCanvas canvas(&image);
  recorder->Paint(canvas);
  canvas.End();
  // Half of black over white, on the line; white off it.
  const int onLine = qGray(image.pixel(120, 30));
  EXPECT_GT(onLine, 90);
  EXPECT_LT(onLine, 170);
  EXPECT_EQ(qGray(image.pixel(120, 60)), 255);

  recorder->Data(QStringLiteral("ドラッグ軌跡"), {});
  recorder->Data(QStringLiteral("トレース中断"), {});
  ASSERT_EQ(Shapes(QStringLiteral("フリー軌跡")).size(), 1u);
  TMetaShape *shape = Shapes(QStringLiteral("フリー軌跡")).front();
  EXPECT_TRUE(shape->Param.Coating);
  EXPECT_EQ(shape->Param.Transparency, 50);
  EXPECT_EQ(shape->Param.Width, 4);
}

TEST_F(TraceRecorderTest, ADragLeavesOneFreeTraceThatOneUndoTakesAway) {
  TTracksEx *recorder = Recorder({100, 100});
  TTestRect *traced = Traced(recorder);
  TDragTracer *tracer = TDragTracer::Construct(ExecContextOf(TCoreContext::Get()), traced);
  ASSERT_TRUE(tracer->Traces(traced));
  EXPECT_EQ(recorder->TraceType(), QStringLiteral("ドラッグ軌跡"));
  EXPECT_TRUE(recorder->Recording());
  for (int i = 0; i < 3; ++i)
    tracer->Move(traced, {40, 10}, Shift({ssLeft}));
  tracer->Stop(traced, nullptr);
  TDragTracer::Release(ExecContextOf(TCoreContext::Get()));

  const std::vector<TMetaShape *> shapes = Shapes(QStringLiteral("フリー軌跡"));
  ASSERT_EQ(shapes.size(), 1u);
  TMetaShape *shape = shapes.front();
  EXPECT_EQ(shape->Count(), 5);
  EXPECT_EQ(shape->Polygon()[1], (TRealPoint{100, 100}));
  EXPECT_EQ(shape->Polygon()[4], (TRealPoint{220, 130}));
  EXPECT_EQ(shape->Param.Layer, recorder->Param.Layer);
  // The recorder links the shape and restarts at the pen; recording is off.
  EXPECT_EQ(recorder->GetLinkedObj(), shape);
  EXPECT_EQ(recorder->Count(), 2);
  EXPECT_EQ(recorder->Polygon()[1], (TRealPoint{220, 130}));
  EXPECT_FALSE(recorder->Recording());
  // The shape lies in front of the recorder.
  EXPECT_GT(Page(1)->Pool()->IndexOf(shape), Page(1)->Pool()->IndexOf(recorder));
  // One undo step, the trace picture on top.
  ASSERT_NE(undo_->Top(), nullptr);
  EXPECT_EQ(undo_->Top()->Operator(), euRemove);
  EXPECT_EQ(undo_->Top()->Name(), shape->Name);
  const int64_t shapeId = shape->Id();
  ASSERT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Page(1)->Pool()->GetObjs(shapeId), nullptr);
  EXPECT_FALSE(undo_->CanUndo());
  // The recorder's path starts where its pen stands.
  auto *after = dynamic_cast<TTracksEx *>(Page(1)->Pool()->GetObjs(recorder->Id()));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->MetaDraw(), nullptr);
  EXPECT_EQ(after->Polygon()[1], after->PenPos());
}

TEST_F(TraceRecorderTest, ASecondDragAddsAStrokeToTheSameShapeAndClearingLetsItStand) {
  TTracksEx *recorder = Recorder({100, 100});
  TTestRect *traced = Traced(recorder);
  for (int drag = 0; drag < 2; ++drag) {
    TDragTracer *tracer = TDragTracer::Construct(ExecContextOf(TCoreContext::Get()), traced);
    for (int i = 0; i < 3; ++i)
      tracer->Move(traced, {40, 0}, Shift({ssLeft}));
    tracer->Stop(traced, nullptr);
    TDragTracer::Release(ExecContextOf(TCoreContext::Get()));
  }
  const std::vector<TMetaShape *> shapes = Shapes(QStringLiteral("フリー軌跡"));
  ASSERT_EQ(shapes.size(), 1u);
  TMetaShape *shape = shapes.front();
  // Stroke one ends at (220, 100); the second drag goes on from there to
  // (340, 100) and a new stroke waits at the pen.
  const std::vector<TRealPoint> &p = shape->Polygon();
  ASSERT_GE(shape->Count(), 10);
  EXPECT_EQ(p[size_t(shape->Count()) - 3], (TRealPoint{340, 100}));
  EXPECT_EQ(p[size_t(shape->Count()) - 2], kBreak);
  EXPECT_EQ(p[size_t(shape->Count()) - 1], (TRealPoint{340, 100}));
  EXPECT_EQ(recorder->MetaDraw(), shape);

  // "トレースクリア" lets the shape go: it stands on the page, and the
  // recorder's own path starts at the pen.
  recorder->Move({30, 0}, {});
  ASSERT_TRUE(recorder->Data(QStringLiteral("トレースクリア"), {}));
  EXPECT_EQ(recorder->MetaDraw(), nullptr);
  EXPECT_EQ(recorder->Polygon()[1], (TRealPoint{370, 100}));
  EXPECT_EQ(Shapes(QStringLiteral("フリー軌跡")).size(), 1u);
}

TEST_F(TraceRecorderTest, AShapeTakenOffThePageIsForgotten) {
  TTracksEx *recorder = Recorder({100, 100});
  TTestRect *traced = Traced(recorder);
  TDragTracer *tracer = TDragTracer::Construct(ExecContextOf(TCoreContext::Get()), traced);
  tracer->Move(traced, {40, 0}, Shift({ssLeft}));
  tracer->Stop(traced, nullptr);
  TDragTracer::Release(ExecContextOf(TCoreContext::Get()));
  TMetaShape *shape = recorder->MetaDraw();
  ASSERT_NE(shape, nullptr);
  // Deleted (as the delete command does): the recorder no longer uses it
  // and records its own path again.
  RemoveLinksTo(Page(1), shape);
  Page(1)->Extract(shape);
  EXPECT_EQ(recorder->MetaDraw(), nullptr);
  recorder->Data(QStringLiteral("トレース開始"), {});
  recorder->Move({40, 0}, Shift({ssLeft}));
  EXPECT_EQ(recorder->Count(), 3);
  EXPECT_EQ(recorder->Polygon()[2], (TRealPoint{180, 100}));
}

TEST_F(TraceRecorderTest, PenTrayAndAnimationTracesLeaveTheirShapes) {
  // The pen: a pen shape from the press point, fed by offsets from it.
  TTracksEx *pen = Recorder({0, 0});
  ASSERT_TRUE(pen->Data(QStringLiteral("ペン軌跡"), {200, 200}));
  ASSERT_EQ(Shapes(QStringLiteral("ペン軌跡")).size(), 1u);
  TMetaShape *penShape = Shapes(QStringLiteral("ペン軌跡")).front();
  EXPECT_EQ(pen->MetaDraw(), penShape);
  EXPECT_EQ(undo_->Top()->Operator(), euRemove);
  pen->Move({40, 0}, Shift({ssLeft}));
  pen->Move({80, 0}, Shift({ssLeft}));
  EXPECT_EQ(pen->PenPos(), (TRealPoint{280, 200}));
  EXPECT_EQ(penShape->Count(), 4);
  EXPECT_EQ(penShape->Polygon()[3], (TRealPoint{280, 200}));
  ASSERT_TRUE(pen->Data(QStringLiteral("トレース終了"), {}));
  EXPECT_FALSE(pen->Recording());
  EXPECT_EQ(Shapes(QStringLiteral("ペン軌跡")).size(), 1u);

  // The tray: a tray shape at once; each start a new stroke.
  TTracksEx *tray = Recorder({300, 300});
  ASSERT_TRUE(tray->Data(QStringLiteral("トレー軌跡"), {300, 300}));
  ASSERT_EQ(Shapes(QStringLiteral("トレー軌跡")).size(), 1u);
  TMetaShape *trayShape = Shapes(QStringLiteral("トレー軌跡")).front();
  EXPECT_EQ(trayShape->Count(), 1);
  tray->Data(QStringLiteral("トレース開始"), {300, 300});
  tray->Move({40, 0}, Shift({ssLeft}));
  tray->Move({40, 0}, Shift({ssLeft}));
  EXPECT_EQ(trayShape->Count(), 3);
  tray->Data(QStringLiteral("トレース開始"), {380, 300});
  EXPECT_EQ(trayShape->Count(), 4);
  EXPECT_EQ(trayShape->Polygon()[3], kBreak);

  // An animation: frames at absolute positions, an animation shape at the
  // stop; the recorder lets it go.
  TTracksEx *anim = Recorder({0, 0});
  anim->Data(QStringLiteral("アニメ軌跡"), {});
  anim->Move({50, 50}, Shift({ssMiddle, ssDouble}));
  anim->Data(QStringLiteral("スタート"), {});
  for (int i = 1; i <= 3; ++i)
    anim->Move({50.0 + 30 * i, 50}, Shift({ssMiddle, ssDouble}));
  ASSERT_TRUE(anim->Data(QStringLiteral("ストップ"), {}));
  ASSERT_EQ(Shapes(QStringLiteral("アニメ軌跡")).size(), 1u);
  TMetaShape *animShape = Shapes(QStringLiteral("アニメ軌跡")).front();
  EXPECT_EQ(animShape->Count(), 5);
  EXPECT_EQ(animShape->Polygon()[1], (TRealPoint{50, 50}));
  EXPECT_EQ(animShape->Polygon()[4], (TRealPoint{140, 50}));
  EXPECT_EQ(anim->MetaDraw(), nullptr);
}

TEST_F(TraceRecorderTest, FinishingOnATrayCommitsTheStrokeAndKeepsTrayAndRecorderOnThePage) {
  TTracksEx *recorder = Recorder({100, 100});
  TTestRect *traced = Traced(recorder);
  TStandInTray *tray = Place<TStandInTray>(Page(1), 300, 300);
  // Too short a path: the recorder only restarts.
  recorder->Data(QStringLiteral("ドラッグ軌跡"), {});
  recorder->Data(QStringLiteral("トレース開始"), {});
  ASSERT_TRUE(
      recorder->Data(QStringLiteral("トレース終了"), {QVariant::fromValue<TCommonObj *>(tray)}));
  EXPECT_TRUE(Shapes(QStringLiteral("フリー軌跡")).empty());
  EXPECT_EQ(recorder->Count(), 2);
  // A path of three points: it becomes a shape the recorder links.
  recorder->Data(QStringLiteral("トレース開始"), {});
  recorder->Move({40, 0}, Shift({ssLeft}));
  recorder->Data(QStringLiteral("トレース終了"), {QVariant::fromValue<TCommonObj *>(tray)});
  ASSERT_EQ(Shapes(QStringLiteral("フリー軌跡")).size(), 1u);
  EXPECT_EQ(recorder->GetLinkedObj(), Shapes(QStringLiteral("フリー軌跡")).front());
  EXPECT_EQ(recorder->Count(), 2);
  EXPECT_GE(Page(1)->Pool()->IndexOf(tray), 0);
  EXPECT_GE(Page(1)->Pool()->IndexOf(recorder), 0);
  EXPECT_GE(Page(1)->Pool()->IndexOf(traced), 0);
}

// ---- The author trace ----

class AuthorTraceTest : public ExecBookFixture {
protected:
  void SetUp() override {
    ExecBookFixture::SetUp();
    SysInfo().SetSysMode(smAuthor);
    TMakeInfo2::Get().SysMode = smAuthor;
    MakeBook(2);
  }
};

TEST_F(AuthorTraceTest, TheTraceOffersNothingTakesNoLinksAndSitsOnWhatItTraces) {
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kTrace);
  auto *trace = dynamic_cast<TTracks *>(made.get());
  ASSERT_NE(trace, nullptr);
  Page(1)->AddObj(std::move(made));
  trace->Move({300, 200}, nullptr, false);
  trace->SetPolygon(std::vector<TRealPoint>{{300, 200}, {300, 200}});
  EXPECT_EQ(trace->Param.ObjValue(), 2);
  EXPECT_EQ(trace->Param.Value2(), 11);
  EXPECT_EQ(trace->ObjInfo().Caption, QStringLiteral("軌 跡"));
  for (TActKind kind : {atShow, atDrag, atAction, awTrace, etAll})
    EXPECT_FALSE(trace->ICan(kind)) << int(kind);

  TTestRect *rect = Place(Page(1), 50, 50);
  rect->SetRCenter({100, 75});
  // Nothing links into a trace; from the trace, the link tool's rule.
  EXPECT_EQ(trace->LinkObjFrom(rect, 0, 0), nullptr);
  EXPECT_EQ(trace->LinkObjFrom(nullptr, -1, -1), trace);
  TLink *link = trace->GetLink();
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(link->CanLink(rect));
  EXPECT_TRUE(link->DoLink(rect));
  EXPECT_EQ(trace->GetLinkedObj(), rect);
  EXPECT_EQ(rect->GetLinkedObj(), trace);
  EXPECT_EQ(trace->Polygon()[0], (TRealPoint{100, 75}));
  EXPECT_EQ(trace->Polygon()[1], (TRealPoint{300, 200}));
  EXPECT_FALSE(rect->Param.ActType.Contains(atAction));

  // Stored: the two points and the traced object's id, nothing more.
  trace->UpdateLinkId();
  const QByteArray record = RecordOf(*trace);
  TMetaStream tail;
  tail.WriteBuffer(trace->Polygon());
  tail.WriteBuffer(rect->Id());
  EXPECT_EQ(record.right(tail.Bytes().size()).toHex(), tail.Bytes().toHex());

  // Linked again: unlinked both ways, the circle back on the box.
  EXPECT_FALSE(link->DoLink(rect));
  EXPECT_EQ(trace->GetLinkedObj(), nullptr);
  EXPECT_EQ(rect->GetLinkedObj(), nullptr);
  EXPECT_EQ(trace->Polygon()[0], (TRealPoint{300, 200}));

  // The own grabs: the circle and the box, each hit and bounded by itself.
  EXPECT_TRUE(trace->PtInGrab(0, 305, 195));
  EXPECT_FALSE(trace->PtInGrab(0, 315, 200));
  EXPECT_TRUE(trace->PtInGrab(1, 318, 210));
  EXPECT_EQ(trace->GetGrabRect(0), (TRect{-9, -9, 9, 9}));
  EXPECT_EQ(trace->GetGrabRect(1), (TRect{-19, -10, 20, 13}));
  EXPECT_EQ(trace->Search({318, 210}, k_allObj), trace);
}

TEST_F(AuthorTraceTest, AnAuthorTraceOpensAsARecorderInPresentation) {
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kTrace);
  auto *trace = dynamic_cast<TTracks *>(made.get());
  ASSERT_NE(trace, nullptr);
  trace->SetPolygon(std::vector<TRealPoint>{{300, 200}, {400, 200}});
  const QByteArray record = RecordOf(*trace);
  TMakeInfo2::Get().SysMode = smExec;
  SysInfo().SetSysMode(smExec);
  TMetaStream stream;
  stream.SetBytes(record);
  TMetaStream scratch;
  std::unique_ptr<TCommonObj> back = TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
  auto *recorder = dynamic_cast<TTracksEx *>(back.get());
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(recorder->PenPos(), (TRealPoint{300, 200}));
  EXPECT_EQ(recorder->Param.Layer, 11);
  EXPECT_EQ(recorder->Count(), 2);
  EXPECT_EQ(recorder->Polygon()[1], (TRealPoint{300, 200}));
}

} // namespace
} // namespace lumora::test
