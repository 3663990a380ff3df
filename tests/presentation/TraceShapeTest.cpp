// The trace shapes "フリー軌跡", "ペン軌跡", "トレー軌跡" and "アニメ軌跡":
// drawing and hit test by their counted strokes, the recording rule of
// their moves, their commands, their record, a stored count that does not
// fit its points, a shape drawn by hand and its grips.
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>
#include <limits>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "presentation/ExecBook.h"
#include "presentation/MetaShape.h"
#include "presentation/TracePath.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

using tracepath::kBreak;

const QString kFree = QStringLiteral("フリー軌跡");
const QString kPen = QStringLiteral("ペン軌跡");
const QString kTray = QStringLiteral("トレー軌跡");
const QString kAnim = QStringLiteral("アニメ軌跡");

// Two strokes, 10 -> 50 and 100 -> 140 along y = 10, with a gap between.
const std::vector<TRealPoint> kTwoStrokes{kBreak,    {10, 10},  {50, 10}, kBreak,
                                          {100, 10}, {140, 10}, kBreak};

class TraceShapeTest : public ExecBookFixture {
protected:
  void SetUp() override {
    ExecBookFixture::SetUp();
    MakeBook(2);
  }
  TMetaShape *Shape(const QString &aKind, const std::vector<TRealPoint> &aPath, int aCount) {
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(aKind);
    auto *shape = dynamic_cast<TMetaShape *>(made.get());
    EXPECT_NE(shape, nullptr) << aKind.toStdString();
    if (!shape) return nullptr;
    shape->Param.Width = 3;
    shape->Param.LineColor = clBlack;
    shape->SetPath(aPath, aCount);
    shape->ReMake();
    Page(1)->AddObj(std::move(made));
    return shape;
  }
  // The shape drawn alone on white.
  static QImage Drawn(TMetaShape &aShape) {
    QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    aShape.DrawObj(canvas);
    canvas.End();
    return image;
  }
  static bool Dark(const QImage &aImage, int x, int y) { return qGray(aImage.pixel(x, y)) < 100; }
  static QByteArray RecordOf(TCommonObj &aObj) {
    TMetaStream stream;
    aObj.SaveToStream(stream);
    return stream.Bytes();
  }
  static std::unique_ptr<TCommonObj> Read(const QByteArray &aRecord) {
    TMetaStream stream;
    stream.SetBytes(aRecord);
    TMetaStream scratch;
    return TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
  }
};

TEST_F(TraceShapeTest, StrokesAreDrawnAndHitByTheirCountedPoints) {
  struct Case {
    const char *name;
    int count;
    std::vector<TPoint> dark, light, hits, misses;
  } const cases[] = {
      // Two points: no line, no segment to hit.
      {"count 2", 2, {}, {{30, 10}, {12, 10}}, {}, {{30, 10}, {10, 10}}},
      // Both strokes drawn apart; the straight gap between them is hit
      // (within the box of the points grown by the width, 3).
      {"two strokes",
       6,
       {{30, 10}, {120, 10}},
       {{75, 10}, {30, 30}},
       {{30, 10}, {75, 10}, {75, 13}, {51, 12}},
       {{75, 20}, {5, 10}, {30, 40}}},
      // The last counted point is the pen, not yet part of the hit test.
      {"first stroke and the pen", 5, {{30, 10}}, {{120, 10}}, {{30, 10}}, {{120, 10}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TMetaShape *shape = Shape(kFree, kTwoStrokes, c.count);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->Count(), c.count);
    const QImage image = Drawn(*shape);
    for (const TPoint &p : c.dark)
      EXPECT_TRUE(Dark(image, p.X, p.Y)) << p.X << "," << p.Y;
    for (const TPoint &p : c.light)
      EXPECT_FALSE(Dark(image, p.X, p.Y)) << p.X << "," << p.Y;
    for (const TPoint &p : c.hits) {
      EXPECT_TRUE(shape->PtInObj(p)) << p.X << "," << p.Y;
      EXPECT_EQ(shape->Search({double(p.X), double(p.Y)}, k_allObj), shape);
    }
    for (const TPoint &p : c.misses) {
      EXPECT_FALSE(shape->PtInObj(p)) << p.X << "," << p.Y;
      EXPECT_EQ(shape->Search({double(p.X), double(p.Y)}, k_allObj), nullptr);
    }
  }
}

TEST_F(TraceShapeTest, MovesCountAPointOnlyFarEnoughFromTheLastFixedOne) {
  // The pen starts a stroke at (100, 100) after (90, 90): point 1 is the
  // last fixed point, point 2 the pen that moves.
  const std::vector<TRealPoint> start{kBreak, {100, 100}, {110, 110}, kBreak};
  TShiftState middle;
  middle.Include(ssMiddle);
  struct Case {
    const char *name;
    double zoom;
    TRealPoint to;
    TShiftState shift;
    int count;
  } const cases[] = {
      {"under 1 across, 20.5 in all", 1, {120, 100.5}, {}, 3},
      {"32 along one axis", 1, {132, 100}, {}, 3},
      {"33 along one axis", 1, {133, 100}, {}, 4},
      {"1 on both axes", 1, {101, 101}, {}, 4},
      {"1 on both axes at zoom 2", 2, {101, 101}, {}, 3},
      {"20 and 1 at zoom 2 (0.5 across)", 2, {120, 101}, {}, 3},
      {"70 along one axis at zoom 2", 2, {170, 100}, {}, 4},
      {"the middle button counts every point", 1, {100.2, 100.2}, middle, 4},
  };
  for (const QString &kind : {kFree, kPen, kTray}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(kind.toStdString() + ": " + c.name);
      SysInfo().SetZoom(c.zoom);
      TMetaShape *shape = Shape(kind, start, 3);
      shape->Move(c.to, c.shift);
      EXPECT_EQ(shape->Count(), c.count);
      // The pen is the last counted point, and a break follows it.
      EXPECT_EQ(shape->Polygon()[size_t(c.count) - 1], c.to);
      EXPECT_EQ(shape->Polygon()[size_t(c.count)], kBreak);
      EXPECT_EQ(shape->Polygon()[1], (TRealPoint{100, 100}));
    }
  }
  SysInfo().SetZoom(1);
  // The animation shape never counts on a move: its pen point moves.
  TMetaShape *anim = Shape(kAnim, start, 3);
  anim->Move({300, 300}, middle);
  EXPECT_EQ(anim->Count(), 3);
  EXPECT_EQ(anim->Polygon()[2], (TRealPoint{300, 300}));
}

TEST_F(TraceShapeTest, AddingAPictureClosesTheStrokeOfPenAndAnimationShapesOnly) {
  const std::vector<TRealPoint> path{kBreak, {10, 10}, {50, 10}, kBreak};
  struct Case {
    const QString kind;
    bool closes;
  } const cases[] = {{kFree, false}, {kTray, false}, {kPen, true}, {kAnim, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind.toStdString());
    TMetaShape *shape = Shape(c.kind, path, 3);
    const std::vector<TRealPoint> before = shape->Polygon();
    EXPECT_TRUE(shape->Data(QStringLiteral("図形追加"), {QVariant(), 0, 0, 60, 20}));
    if (c.closes) {
      EXPECT_EQ(shape->Count(), 4);
      EXPECT_EQ(shape->Polygon()[3], kBreak);
      EXPECT_EQ(shape->Polygon()[4], kBreak);
    } else {
      EXPECT_EQ(shape->Count(), 3);
      EXPECT_EQ(shape->Polygon(), before);
    }
    EXPECT_TRUE(shape->Data(QStringLiteral("図形UNDO"), {}));
    EXPECT_FALSE(shape->Data(QStringLiteral("固有値"), {QVariant(), 5}));
  }
  // A tray shape starts a new stroke at "トレース開始" (and answers False).
  TMetaShape *tray = Shape(kTray, path, 3);
  EXPECT_FALSE(tray->Data(QStringLiteral("トレース開始"), {}));
  EXPECT_EQ(tray->Count(), 4);
  EXPECT_EQ(tray->Polygon()[3], kBreak);
}

TEST_F(TraceShapeTest, ARecordKeepsTheCountAndEveryPointAndTheBoundsOnlyTheCountedOnes) {
  // A shape grown by a move: its spare entries are (0, 0).
  TMetaShape *shape = Shape(kPen, {kBreak, {200, 300}, {240, 300}, kBreak}, 3);
  shape->Move({280, 300}, {});
  ASSERT_EQ(shape->Count(), 4);
  ASSERT_GT(shape->Polygon().size(), 40u);
  EXPECT_EQ(shape->Polygon().back(), (TRealPoint{0, 0}));
  // The bounds are those of the counted points, not of the page origin.
  const TRect bounds = shape->BoundsRect();
  EXPECT_LE(bounds.Left, 200);
  EXPECT_GE(bounds.Left, 190);
  EXPECT_GE(bounds.Top, 290);
  EXPECT_GE(bounds.Right, 281);

  const QByteArray record = RecordOf(*shape);
  std::unique_ptr<TCommonObj> back = Read(record);
  auto *read = dynamic_cast<TPenShape *>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Count(), 4);
  EXPECT_EQ(read->Polygon(), shape->Polygon());
  EXPECT_EQ(read->Param.ObjName, kPen);
  EXPECT_EQ(RecordOf(*read), record);
}

// An undone pen stroke used to leave its shape behind with nothing to draw,
// and the page state kept it. Books holding such shapes still load.
TEST_F(TraceShapeTest, AShapeWithNothingToDrawIsLeftOutOfASavedPageStateYetLoads) {
  struct Case {
    const char *name;
    std::vector<TRealPoint> path;
    int count;
    bool draws;
  } const cases[] = {
      {"a start alone", {kBreak, {10, 10}, kBreak}, 2, false},
      {"two starts", {kBreak, {10, 10}, kBreak, {100, 10}, kBreak}, 4, false},
      {"a tray shape's first entry", {kBreak, kBreak}, 1, false},
      {"one segment", {kBreak, {10, 10}, {50, 10}, kBreak}, 3, true},
      {"two strokes", kTwoStrokes, 6, true},
      {"a segment and a start", {kBreak, {10, 10}, {50, 10}, kBreak, {100, 10}, kBreak}, 5, true},
  };
  auto saved = NewObject<TSaveBook>();
  SetSaveBook(TCoreContext::Get(), saved.get());
  saved->Param.SetObjValue(31);
  std::vector<int> kept;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TMetaShape *shape = Shape(kPen, c.path, c.count);
    ASSERT_EQ(shape->Count(), c.count);
    EXPECT_EQ(shape->HasStroke(), c.draws);
    EXPECT_EQ(shape->ICan(awNoSave), !c.draws);
    EXPECT_FALSE(shape->Param.ActType.Contains(awNoSave));
    if (c.draws) kept.push_back(c.count);
    // Its record reads back as it was.
    std::unique_ptr<TCommonObj> back = Read(RecordOf(*shape));
    auto *read = dynamic_cast<TPenShape *>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Count(), c.count);
    EXPECT_EQ(read->HasStroke(), c.draws);
  }
  // The page state keeps the shapes that draw.
  saved->SavePage();
  ASSERT_EQ(saved->Count(), 2);
  std::vector<int> stored;
  for (TCommonObj *obj : *saved->Pages(1)->Pool())
    if (auto *shape = dynamic_cast<TMetaShape *>(obj)) stored.push_back(shape->Count());
  EXPECT_EQ(stored, kept);
}

TEST_F(TraceShapeTest, AStoredCountBeyondItsPointsIsFittedAndNothingIndexesPastThem) {
  struct Case {
    const char *name;
    int stored;
    size_t points;
    int count;
  } const cases[] = {
      {"count far above the points", 100000, 4, 3},
      {"count equal to the points", 4, 4, 3},
      {"count below zero", -7, 4, 0},
      {"no points at all", 5, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TMetaShape *shape = Shape(kFree, {kBreak, {10, 10}, {50, 10}, kBreak}, 3);
    std::vector<TRealPoint> points = shape->Polygon();
    points.resize(c.points);
    // The record as a damaged book would hold it: the stored count and
    // array disagree.
    dynamic_cast<IRepresent *>(shape)->SetPolygon(points);
    shape->Param.SetObjValue(c.stored);
    std::unique_ptr<TCommonObj> back = Read(RecordOf(*shape));
    auto *read = dynamic_cast<TMetaShape *>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Count(), c.count);
    ASSERT_GT(read->Polygon().size(), size_t(c.count));
    EXPECT_EQ(read->Polygon()[size_t(c.count)], kBreak);
    // Drawing, moving and adding stay within the array.
    Drawn(*read);
    read->Move({60, 60}, {});
    read->AddPolygon({70, 70});
    read->Data(QStringLiteral("図形追加"), {});
    EXPECT_GT(read->Polygon().size(), size_t(read->Count()));
  }
}

TEST_F(TraceShapeTest, ABadPointArrayLoadsAsFarAsItGoesOrIsKeptAsItsBytes) {
  TMetaShape *shape = Shape(kFree, {kBreak, {10, 10}, {50, 10}, kBreak}, 3);
  const QByteArray record = RecordOf(*shape);
  // The point array's byte count behind the size, the version, the kind,
  // the parameter block and its text, the constant, the id and the name.
  const auto stringEnd = [&](qsizetype aAt) {
    return aAt + 4 + qFromLittleEndian<int32_t>(record.constData() + aAt);
  };
  const qsizetype at = stringEnd(stringEnd(stringEnd(8) + 4 + 48) + 4 + 8);
  ASSERT_EQ(qFromLittleEndian<int32_t>(record.constData() + at), 64);

  // A byte count that is no multiple of 16: the whole points are read and
  // the rest of the array passed over.
  QByteArray unaligned = record;
  unaligned.insert(at + 4 + 64, QByteArray(8, '\0'));
  qToLittleEndian(int32_t(72), unaligned.data() + at);
  qToLittleEndian(int32_t(unaligned.size() - 4), unaligned.data());
  // A point that is no number: the entry is kept as its bytes.
  QByteArray nan = record;
  const double notANumber = std::numeric_limits<double>::quiet_NaN();
  qToLittleEndian(notANumber, nan.data() + at + 4 + 16);

  TTestRect *after = Place(Page(1), 0, 0);
  const QByteArray next = RecordOf(*after);
  TMetaStream stream;
  stream.SetBytes(unaligned + nan + next);
  TMetaStream scratch;
  std::unique_ptr<TCommonObj> first = TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
  std::unique_ptr<TCommonObj> second =
      TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
  std::unique_ptr<TCommonObj> third = TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
  auto *read = dynamic_cast<TFreeShape *>(first.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Polygon(), shape->Polygon());
  EXPECT_EQ(read->Count(), 3);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(dynamic_cast<TMetaShape *>(second.get()), nullptr);
  EXPECT_EQ(RecordOf(*second), nan);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(RecordOf(*third), next);
}

TEST_F(TraceShapeTest, DrawnByHandAShapeTakesThePathWithItsEndsAsGrips) {
  // Pressed at (300, 200), moved four times by (25, 20), released where the
  // last move went; or only clicked. The stroke is closed at the release:
  // its last point is hit like the others.
  const std::vector<TRealPoint> moves{{325, 220}, {350, 240}, {375, 260}, {400, 280}};
  for (const QString &kind : {kFree, kPen, kTray, kAnim}) {
    for (const bool dragged : {true, false}) {
      SCOPED_TRACE(kind.toStdString() + (dragged ? " dragged" : " clicked"));
      std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kind);
      auto *shape = dynamic_cast<TMetaShape *>(made.get());
      ASSERT_NE(shape, nullptr);
      Page(1)->AddObj(std::move(made));
      shape->StartPath({300, 200});
      TShiftState left;
      left.Include(ssLeft);
      const TRealPoint end = dragged ? moves.back() : TRealPoint{300, 200};
      if (dragged)
        for (const TRealPoint &p : moves)
          shape->DrawPathTo(p, left);
      shape->EndPath(end);
      std::vector<TRealPoint> path{kBreak, {300, 200}};
      if (dragged) path.insert(path.end(), moves.begin(), moves.end());
      path.push_back(kBreak);
      ASSERT_EQ(shape->Count(), int(path.size()));
      EXPECT_EQ(std::vector<TRealPoint>(shape->Polygon().begin(),
                                        shape->Polygon().begin() + shape->Count()),
                path);
      EXPECT_EQ(shape->HasStroke(), dragged);
      TGrabRect grabs(2);
      shape->PolygonToGrab(grabs);
      EXPECT_EQ(grabs, (TGrabRect{{300, 200}, end}));
      const TRect b = shape->BoundsRect();
      EXPECT_TRUE(b.Left <= 300 && b.Top <= 200 && b.Right > end.rx && b.Bottom > end.ry);
      if (dragged)
        for (const TPoint &p : std::vector<TPoint>{{312, 210}, {387, 270}, {400, 280}})
          EXPECT_EQ(shape->Search({double(p.X), double(p.Y)}, k_allObj), shape)
              << p.X << "," << p.Y;
    }
  }
}

// Placing or moving a shape goes through its grips. A shape without grips
// was given the empty grab array as its path: saved with no points, it read
// back with one, and saved again came out longer.
TEST_F(TraceShapeTest, GripsMoveThePathOrAnEndAndWithoutGripsThePathStays) {
  const std::vector<TRealPoint> path{kBreak, {10, 10}, {50, 10}, {90, 30}, kBreak};
  struct Case {
    const char *name;
    int grabs;
    TGrabRect grab;
    std::vector<TRealPoint> counted;
  } const cases[] = {
      {"no grips, no grab points", 0, {}, {kBreak, {10, 10}, {50, 10}, {90, 30}}},
      {"both ends moved alike", 2, {{30, 15}, {110, 35}}, {kBreak, {30, 15}, {70, 15}, {110, 35}}},
      {"the last end alone", 2, {{10, 10}, {95, 40}}, {kBreak, {10, 10}, {50, 10}, {95, 40}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TMetaShape *shape = Shape(kFree, path, 4);
    shape->Param.Grabs = c.grabs;
    shape->GrabToPolygon(c.grab);
    EXPECT_EQ(std::vector<TRealPoint>(shape->Polygon().begin(), shape->Polygon().begin() + 4),
              c.counted);
    const QByteArray record = RecordOf(*shape);
    EXPECT_EQ(RecordOf(*Read(record)), record);
  }
  // Moved up and left, a grown path's spare entries stay (0, 0): moved too,
  // they turned into breaks, and the path read back otherwise.
  TMetaShape *grown = Shape(kPen, {kBreak, {200, 300}, {240, 300}, kBreak}, 3);
  grown->Move({280, 300}, {});
  grown->Move({-10, -10}, nullptr, true);
  EXPECT_EQ(grown->Polygon()[3], (TRealPoint{270, 290}));
  EXPECT_EQ(grown->Polygon().back(), (TRealPoint{0, 0}));
  const QByteArray record = RecordOf(*grown);
  EXPECT_EQ(RecordOf(*Read(record)), record);
}

TEST_F(TraceShapeTest, MirrorTurnAndMoveMoveTheStrokesAndKeepTheBreaks) {
  TMetaShape *shape = Shape(kFree, kTwoStrokes, 6);
  shape->ReverseObj();
  EXPECT_EQ(shape->Polygon()[1], (TRealPoint{140, 10}));
  EXPECT_EQ(shape->Polygon()[5], (TRealPoint{10, 10}));
  EXPECT_EQ(shape->Polygon()[3], kBreak);
  shape->TurnUpside();
  EXPECT_EQ(shape->Polygon()[1], (TRealPoint{140, 10}));
  EXPECT_EQ(shape->Polygon()[0], kBreak);
  EXPECT_TRUE(shape->Param.Transform().Contains(tfLineSym));
  EXPECT_TRUE(shape->Param.Transform().Contains(tfUpend));
  shape->ReMake();
  const QImage image = Drawn(*shape);
  EXPECT_TRUE(Dark(image, 30, 10));
  EXPECT_FALSE(Dark(image, 75, 10));
  // Moved, relative or to a point (its first counted point lands there).
  shape->Move({5, 20}, nullptr, true);
  EXPECT_EQ(shape->Polygon()[1], (TRealPoint{145, 30}));
  shape->Move({40, 40}, nullptr, false);
  EXPECT_EQ(shape->Polygon()[1], (TRealPoint{40, 40}));
  EXPECT_EQ(shape->Polygon()[5], (TRealPoint{-90, 40}));
  EXPECT_EQ(shape->Polygon()[3], kBreak);
  EXPECT_EQ(shape->Polygon()[0], kBreak);
}

} // namespace
} // namespace lumora::test
