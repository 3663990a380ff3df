// The lines and the arrow: catalogue, defaults and grab tables, records,
// "固有値" (lengths in millimetres, the arrow's angle), the shape rules
// dragged through the grips' reshaping path, the pen lines' moves (the
// stroke's and a paste's), drawing and hit tests, damaged records on a page.
#include <QVariant>
#include <cmath>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/CustomCompo.h"
#include "core/model/ObjPool.h"
#include "core/system/SysInfo.h"
#include "figures/Lines.h"
#include "platform/system/Stream.h"
#include "shell/clipboard/Copier.h"
#include "tests/figures/FigureFixture.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Fixture for the line kinds and the arrow. With builds a figure from explicit points, Grabs turns
// a figure into the grab positions that a drag starts from, and Value and SetValue reach the one
// figure-specific value through the same name lookup. A test that only needs the default shape
// calls Make directly and never sets points itself.
class LineFamilyTest : public FigureFixture {
protected:
  // The damaged-record test saves and reads a whole TBookTestPage, so that class is added to the
  // list next to the figures.
  void MoreClasses(TObjClassList &aList) override { aList.Add<TBookTestPage>(); }

  // The buffer gets its size from Param.Grabs before PolygonToGrab fills it, so the count has to
  // be right by then. The cast is to a reference and throws std::bad_cast for an object that is no
  // IRepresent.
  static TGrabRect Grabs(TCommonObj &aObj) {
    TGrabRect grabs(size_t(aObj.Param.Grabs));
    dynamic_cast<IRepresent &>(aObj).PolygonToGrab(grabs);
    return grabs;
  }
  // The grab count is set by hand from the number of points, because a new object still carries
  // the count of its default shape: a TMultiLine starts with 8 and may get 3 points here. The grab
  // table and the centre are renewed last, once count and polygon agree.
  template <class T> static std::unique_ptr<T> With(std::vector<TRealPoint> aPoints) {
    std::unique_ptr<T> obj = Make<T>();
    obj->Param.Grabs = int32_t(aPoints.size());
    obj->SetPolygon(aPoints);
    obj->InitGrabInfo();
    obj->Maker()->SetCenter();
    return obj;
  }
  // A refused or empty answer becomes an invalid QVariant, which toLongLong turns into 0. The
  // tests expect lengths and angles above 0, so a failed lookup shows up as a wrong number instead
  // of a crash.
  static QVariant Value(TCommonObj &aObj) {
    QVariantList v;
    return aObj.Value(QStringLiteral("固有値"), v) ? v.value(0) : QVariant();
  }
  // The new value travels in the second slot; the first is left as an empty QVariant. The result
  // tells whether the figure took the value.
  static bool SetValue(TCommonObj &aObj, QVariant aValue) {
    return aObj.Data(QStringLiteral("固有値"), {QVariant(), aValue});
  }
};

// ---- Catalogue, defaults, grab tables, records ----

struct TCatalogueRow {
  const TObjClass *Class;
  const char16_t *Kind, *Caption, *Hint, *Icon;
  int32_t Index;
  TFormType Form;
  TActType Act;
  int64_t Origin64;
  // What a created object holds in Param.ActType, which is narrower than the class's own Act: a
  // TStraight lists five actions in the catalogue but starts with atShow alone.
  TActType ParamAct;
  TColor LineColor;
  // The default shape. Its size is also the expected grab count, in Param, in the grab table and
  // in the stored record.
  std::vector<TRealPoint> Polygon;
};

// One row per kind, shared by the catalogue test and the record test, so a kind added here is
// checked by both. The two pen kinds have no caption, hint or icon, and they start with both
// points on one spot because the stroke has yet to draw them out.
std::vector<TCatalogueRow> CatalogueRows() {
  const TActType all{atShow, atDrag, atSize, atRotate, atAdsorb};
  const TActType noSnap{atShow, atDrag, atSize, atRotate};
  return {
      {&ObjClassOf<TStraight>(),
       u"直線",
       u"直線",
       u"直線をかく",
       u"fig_straight.jpg",
       210,
       TFormType{otAtLine},
       all,
       2,
       TActType{atShow},
       0x000000,
       {{0, 0}, {96, 0}}},
      {&ObjClassOf<TStraightEx>(),
       u"実直線",
       u"",
       u"",
       u"",
       210,
       TFormType{otAtLine, otNoThumb},
       noSnap,
       2,
       TActType{atShow, atDrag},
       0x000000,
       {{0, 0}, {0, 0}}},
      {&ObjClassOf<TMultiLine>(),
       u"折れ線",
       u"折れ線",
       u"折れ線をかく",
       u"fig_turn.jpg",
       220,
       TFormType{otAtLine},
       noSnap,
       0,
       TActType{atShow},
       0x000000,
       {{0, 0}, {14, 14}, {28, 0}, {42, 14}, {56, 0}, {70, 14}, {84, 0}, {98, 14}}},
      {&ObjClassOf<TMultiLineEx>(),
       u"実折れ線",
       u"",
       u"",
       u"",
       -1,
       TFormType{otAtLine},
       TActType{atShow, atDrag},
       0,
       TActType{atShow, atDrag},
       0x000000,
       {{0, 0}, {0, 0}}},
      {&ObjClassOf<TkArrow>(),
       u"矢印",
       u"矢印",
       u"矢印をかく",
       u"tool_arrow1.jpg",
       750,
       TFormType{otAtLine},
       all,
       0,
       TActType{atShow},
       0x800000,
       {{0, 0}, {32, 0}, {60, 0}, {80, -20}}},
  };
}

TEST_F(LineFamilyTest, CatalogueDefaultsAndTheRegistryMakesEachKind) {
  for (const TCatalogueRow &row : CatalogueRows()) {
    const QString kind = QString::fromUtf16(row.Kind);
    SCOPED_TRACE(row.Class->ClassName());
    const TObjInfo info = row.Class->GetObjInfo();
    EXPECT_EQ(info.Name, kind);
    EXPECT_EQ(info.ClassName, QStringLiteral("図形"));
    EXPECT_EQ(info.Caption, QString::fromUtf16(row.Caption));
    EXPECT_EQ(info.Hint, QString::fromUtf16(row.Hint));
    EXPECT_EQ(info.FilePath, QString::fromUtf16(row.Icon));
    EXPECT_EQ(info.IndexNo, row.Index);
    EXPECT_EQ(info.FormType, row.Form);
    EXPECT_EQ(info.ActType, row.Act);
    EXPECT_EQ(info.Origin64, row.Origin64);

    // Made by kind name through the registry and not with Make, so the checks below also prove
    // that the name leads to the right class and that a new object bears the name it was asked
    // for.
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(kind);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(&obj->ClassType(), row.Class);
    EXPECT_EQ(obj->Param.ObjName, kind);
    EXPECT_EQ(obj->Param.Layer, 10);
    EXPECT_EQ(obj->Param.Priority, 50);
    EXPECT_EQ(obj->Param.Width, 1);
    EXPECT_EQ(obj->Param.Grabs, int32_t(row.Polygon.size()));
    EXPECT_EQ(obj->Param.ActType, row.ParamAct);
    EXPECT_EQ(obj->Param.LineColor, row.LineColor);
    EXPECT_EQ(obj->Param.FaceColor, clNone);
    EXPECT_FALSE(obj->Param.Coating);
    EXPECT_EQ(obj->Polygon(), row.Polygon);
    EXPECT_EQ(obj->GrabInfo()->Count(), int(row.Polygon.size()));
  }
}

TEST_F(LineFamilyTest, GrabTables) {
  std::unique_ptr<TStraight> line = Make<TStraight>();
  std::unique_ptr<TMultiLine> poly = Make<TMultiLine>(); // 8 grabs
  std::unique_ptr<TkArrow> arrow = Make<TkArrow>();
  // A result of -1 means that there is no such grab. In the polyline each later point is anchored
  // to the one before it (7 to 6), and the opposite of the first point is the last one, 7 of 8.
  const struct {
    TDrawObj *obj;
    std::array<int, 9> opposite, anchor; // grabs -1 .. 7
    int createAnchor, minGrabs;
  } rows[] = {
      {line.get(), {-1, 1, 0, -1, -1, -1, -1, -1, -1}, {-1, 1, 0, -1, -1, -1, -1, -1, -1}, 1, 2},
      {poly.get(), {-1, 7, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 2, 3, 4, 5, 6}, -1, 2},
      {arrow.get(), {-1, 2, 2, 0, 0, -1, -1, -1, -1}, {-1, 2, 0, 0, 2, -1, -1, -1, -1}, 3, 4},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.obj->Param.ObjName.toStdString());
    for (int g = -1; g < 8; ++g) {
      // The tables begin with the answer for grab -1, so the answer for a grab lies one slot
      // further on: grab 0 in slot 1, grab 7 in slot 8.
      EXPECT_EQ(row.obj->OppositeGrab(g), row.opposite[size_t(g + 1)]) << g;
      EXPECT_EQ(row.obj->AnchorGrab(g), row.anchor[size_t(g + 1)]) << g;
    }
    EXPECT_EQ(row.obj->CreateAnchorGrab(), row.createAnchor);
    EXPECT_EQ(row.obj->MinGrabs(), row.minGrabs);
    // The polyline enters this loop with 8 grabs and leaves it with 2, so asking for the creation
    // values also cuts Param.Grabs. The grab tables have to be checked before that: with 2 grabs
    // left the opposite of the first would no longer be 7.
    EXPECT_EQ(row.obj->Param.Grabs, row.minGrabs);
  }
  EXPECT_EQ(poly->OppositeGrab(2), -1) << "beyond the two grabs left";
  // Creation steps: the line's end first, the polyline's next point, the
  // arrow's bend, then its tail end.
  EXPECT_EQ(line->ActiveGrab(0), 1);
  for (int step : {0, 1, 5})
    EXPECT_EQ(poly->ActiveGrab(step), step + 1);
  // ActiveGrab also stores its answer in the arrow, where ActiveGrabNo finds it. Steps 1 and 3
  // both give the tail end, grab 3, while step 4 gives 5, which lies past the arrow's last grab.
  for (auto [step, grab] : {std::pair{0, 2}, {1, 3}, {3, 3}, {4, 5}}) {
    EXPECT_EQ(arrow->ActiveGrab(step), grab) << step;
    EXPECT_EQ(arrow->ActiveGrabNo(), grab);
  }
}

TEST_F(LineFamilyTest, RecordsAreTheCommonRecordAndTheOptionBlockAndRoundTrip) {
  for (const TCatalogueRow &row : CatalogueRows()) {
    SCOPED_TRACE(row.Class->ClassName());
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QString::fromUtf16(row.Kind));
    ASSERT_NE(obj, nullptr);
    // Fractions that a binary floating-point number holds exactly, so the polygon read from the
    // record can be compared for equality. A pen line moves only its end here, which is why the
    // expected points are taken from the object and not from the row.
    obj->Move({7.25, -3.5}, nullptr, true);
    dynamic_cast<TDrawObj &>(*obj).EventParam.Adsorb = 31.5;
    const QByteArray record = Record(*obj);

    const TFigureRecord parsed = ParseRecord(record);
    EXPECT_EQ(parsed.Size, record.size() - 4);
    EXPECT_EQ(parsed.Polygon, obj->Polygon());
    EXPECT_EQ(parsed.Grabs, int(row.Polygon.size()));
    // The same 32 holds for each kind in the table, so neither the arrow nor the pen lines append
    // data of their own. A field added to one class's record would show up here.
    EXPECT_EQ(parsed.Rest, 32) << "only the drawable options follow";

    std::unique_ptr<TCommonObj> back;
    bool consumed = false;
    ASSERT_NO_THROW(back = ReadRecord(QString::fromUtf16(row.Kind), record, &consumed));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(&back->ClassType(), row.Class);
    // Writing the loaded object again must give the same bytes, which also covers fields that are
    // not compared one by one above.
    EXPECT_EQ(Record(*back), record);
  }
}

// ---- "固有値" ----

TEST_F(LineFamilyTest, LineLengthInMillimetresFollowsTheSystemZoom) {
  std::unique_ptr<TStraight> line = Make<TStraight>(); // 96 px
  EXPECT_EQ(Value(*line).toLongLong(), 25);            // 25.4 mm
  // The zoom divides the reported length: 25.4 / 2 = 12.7, which is rounded to 13, where cutting
  // off the fraction would give 12. The zoom belongs to the whole system and not to the line, so
  // it goes back to 1 before the next part.
  SysInfo().SetZoom(2);
  EXPECT_EQ(Value(*line).toLongLong(), 13); // 12.7
  SysInfo().SetZoom(1);

  // A new length moves the end along the line (no zoom applied).
  line->SetPolygon(std::vector<TRealPoint>{{10, 20}, {40, 60}});
  ASSERT_TRUE(SetValue(*line, 50));
  ExpectNear(line->Polygon()[0], {10, 20});
  // The old end lies (30, 40) from the start, 50 px away, which gives the direction (0.6, 0.8).
  // The start stays and the new end is placed 50 mm, converted to pixels, along that direction.
  const double px = 50 * GetPixelsPerMM();
  ExpectNear(line->Polygon()[1], {10 + px * 0.6, 20 + px * 0.8}, 1e-9);
  EXPECT_EQ(Value(*line).toLongLong(), 50);

  // Refused, nothing changes: a length below 1, and a line of no length
  // that has no direction to grow along.
  const std::vector<TRealPoint> before = line->Polygon();
  for (int refused : {0, -3})
    EXPECT_FALSE(SetValue(*line, refused)) << refused;
  EXPECT_EQ(line->Polygon(), before);
  std::unique_ptr<TStraight> dot = With<TStraight>({{30, 30}, {30, 30}});
  EXPECT_FALSE(SetValue(*dot, 10));
  EXPECT_EQ(dot->Polygon(), (std::vector<TRealPoint>{{30, 30}, {30, 30}}));
}

TEST_F(LineFamilyTest, PolylineLengthScalesAboutItsCentreAndRefusesNoLength) {
  // 3-4-5 segments: 10 + 10 = 20 px.
  std::unique_ptr<TMultiLine> poly = With<TMultiLine>({{0, 0}, {6, 8}, {12, 0}});
  const double ppmm = GetPixelsPerMM();
  // The same shape with one unit per millimetre: two segments of 10 mm, 20 in all. The centre is
  // set again because the polygon it was computed from has been replaced.
  poly->SetPolygon(std::vector<TRealPoint>{{0, 0}, {6 * ppmm, 8 * ppmm}, {12 * ppmm, 0}});
  poly->Maker()->SetCenter();
  SysInfo().SetZoom(2); // the polyline's length ignores the zoom
  EXPECT_EQ(Value(*poly).toLongLong(), 20);
  SysInfo().SetZoom(1);
  ASSERT_TRUE(SetValue(*poly, 30.0));
  EXPECT_EQ(Value(*poly).toLongLong(), 30);
  // Going from 20 to 30 mm scales by 1.5, so the outer points, 12 mm apart before, end up 18 mm
  // apart. This shows that the whole shape grows, not just its last segment.
  EXPECT_NEAR(RealDistance(poly->Polygon()[0], poly->Polygon()[2]), 18 * ppmm, 1e-9);

  const std::vector<TRealPoint> before = poly->Polygon();
  for (double refused : {0.0, -2.0})
    EXPECT_FALSE(SetValue(*poly, refused));
  EXPECT_EQ(poly->Polygon(), before);
  // Three points on one spot have a total length of 0, and no factor can bring that to 10.
  std::unique_ptr<TMultiLine> heap = With<TMultiLine>({{5, 5}, {5, 5}, {5, 5}});
  EXPECT_FALSE(SetValue(*heap, 10.0));
  EXPECT_EQ(heap->Polygon(), (std::vector<TRealPoint>{{5, 5}, {5, 5}, {5, 5}}));
}

TEST_F(LineFamilyTest, ArrowAngleTurnsTipAndHeadAboutTheBend) {
  std::unique_ptr<TkArrow> arrow = Make<TkArrow>();
  // Seen from the bend at (60, 0) the tip lies straight to the left, and the tail end lies at (20,
  // -20), 45° above the right. That leaves 180 - 45 = 135 between them.
  EXPECT_EQ(Value(*arrow).toLongLong(), 135);
  EXPECT_DOUBLE_EQ(arrow->GetObjAngle(), 270); // the tip lies left of the bend
  const std::vector<TRealPoint> before = arrow->Polygon();
  // The angles are applied one after another to the same arrow, so a drift in the lengths would
  // add up and break the 1e-9 limits. 300 has to come back as 300, not folded to 60. The tail end
  // and the bend stay put; the tip keeps its 60 from the bend and the head base its 60 - 32 = 28.
  for (int degrees : {90, 45, 300, 135}) {
    SCOPED_TRACE(degrees);
    ASSERT_TRUE(SetValue(*arrow, degrees));
    EXPECT_EQ(Value(*arrow).toLongLong(), degrees);
    const std::vector<TRealPoint> &p = arrow->Polygon();
    ExpectNear(p[2], before[2]);
    ExpectNear(p[3], before[3]);
    EXPECT_NEAR(RealDistance(p[0], p[2]), 60, 1e-9);
    EXPECT_NEAR(RealDistance(p[1], p[2]), 28, 1e-9);
  }
  // 90: the tail points up-right (45°), so the tip points up-left.
  ASSERT_TRUE(SetValue(*arrow, 90));
  ExpectNear(arrow->Polygon()[0], {60 - 60 / std::sqrt(2.0), -60 / std::sqrt(2.0)}, 1e-9);
}

// ---- Shape rules ----

TEST_F(LineFamilyTest, LineEndsKeepFivePixelsApartUnlessTheLineIsWide) {
  // Grab 0 starts at (0, 0) and grab 1 at (96, 0). A thin line accepts a distance of exactly 5; in
  // the row with offset (91, 3) the start ends up about 5.8 from the end. Width 4 still obeys the
  // rule, while from width 5 on even coinciding ends are accepted.
  const struct {
    int width, grab;
    TRealPoint offset;
    bool accepted;
  } rows[] = {
      {1, 1, {-92, 0}, false}, // 4 from the start
      {1, 1, {-91, 0}, true},  // 5
      {1, 0, {92, 0}, false},  {1, 0, {91, 3}, true},
      {4, 1, {-96, 0}, false}, {5, 1, {-96, 0}, true}, // onto the start
      {5, 0, {96, 0}, true},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message()
                 << "width " << row.width << " grab " << row.grab << " by " << row.offset.rx);
    std::unique_ptr<TStraight> line = Make<TStraight>();
    line->Param.Width = uint8_t(row.width);
    const TGrabRect start = Grabs(*line);
    const std::optional<TGrabRect> got = Drag(*line, start, row.grab, row.offset);
    ASSERT_EQ(got.has_value(), row.accepted);
    if (!got) continue;
    ExpectNear((*got)[size_t(row.grab)], AddRealPoint(start[size_t(row.grab)], row.offset));
    // With two grabs, 1 - grab is the other end. It must not move when its partner is dragged.
    ExpectNear((*got)[size_t(1 - row.grab)], start[size_t(1 - row.grab)]);
  }
}

TEST_F(LineFamilyTest, PolylineRefusesADiagonalOfTenOrLessAndKeepsTwoPoints) {
  std::unique_ptr<TMultiLine> poly = With<TMultiLine>({{0, 0}, {6, 0}, {6, 20}});
  const TGrabRect start = Grabs(*poly);
  // What counts is the diagonal of the box around all the points, and it has to exceed 10: 6 x 8
  // gives exactly 10 and is refused, 7 x 8 gives about 10.6 and passes. In the last row the first
  // point goes to (0, 30), which makes the box 6 x 30.
  const struct {
    int grab;
    TRealPoint offset;
    bool accepted;
  } rows[] = {
      {2, {0, -20}, false}, // all on one 6 px line
      {2, {0, -12}, false}, // a 6 x 8 box: 10
      {2, {1, -12}, true},  // 7 x 8
      {2, {2, -12}, true},  // 8 x 8
      {0, {0, 30}, true},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message()
                 << "grab " << row.grab << " by " << row.offset.rx << "," << row.offset.ry);
    const std::optional<TGrabRect> got = Drag(*poly, start, row.grab, row.offset);
    const TGrabRect moved = [&] {
      TGrabRect m = start;
      m[size_t(row.grab)] = AddRealPoint(m[size_t(row.grab)], row.offset);
      return m;
    }();
    EXPECT_EQ(got.has_value(), row.accepted);
    if (got) {
      EXPECT_EQ(got->size(), 3u);
      ExpectNear((*got)[size_t(row.grab)], moved[size_t(row.grab)]);
    }
  }

  // DelPoint keeps at least two points.
  EXPECT_FALSE(poly->DelPoint(3));
  // The polyline still has its first three points here: the accepted drags handed back new grabs
  // and left the object's polygon alone. Deleting the middle point therefore leaves (0, 0) and (6,
  // 20), and the count in Param and the grab table shrink with it.
  ASSERT_TRUE(poly->DelPoint(1));
  EXPECT_EQ(poly->Param.Grabs, 2);
  EXPECT_EQ(poly->Polygon(), (std::vector<TRealPoint>{{0, 0}, {6, 20}}));
  EXPECT_EQ(poly->GrabInfo()->Count(), 2);
  EXPECT_FALSE(poly->DelPoint(0));
  EXPECT_EQ(poly->Polygon().size(), 2u);
}

TEST_F(LineFamilyTest, ArrowShapeRules) {
  // Used by the row that drags the bend to (80, 40). The shaft then has the direction (2, 1) / √5,
  // and a head of 32 along it puts the head base at (64 / √5, 32 / √5).
  const double kRoot5 = std::sqrt(5.0);
  // Tip (0,0), head base (32,0), bend (60,0), tail end (80,-20).
  const struct {
    int grab;
    TRealPoint offset;
    bool accepted;
    std::array<TRealPoint, 4> want; // when accepted
  } rows[] = {
      // The tip keeps the head's length towards the bend.
      {0, {-40, 0}, true, {{{-40, 0}, {-8, 0}, {60, 0}, {80, -20}}}},
      {0, {60, 0}, false, {}}, // onto the bend
      {0, {26, 0}, false, {}}, // the head would reach beyond the bend
      {0, {-4, 0}, true, {{{-4, 0}, {28, 0}, {60, 0}, {80, -20}}}},
      // The head base slides along the shaft.
      {1, {-10, 7}, true, {{{0, 0}, {22, 0}, {60, 0}, {80, -20}}}},
      {1, {-28, 0}, false, {}}, // 4 from the tip
      {1, {-27, 0}, true, {{{0, 0}, {5, 0}, {60, 0}, {80, -20}}}},
      {1, {24, 0}, false, {}}, // 4 from the bend
      {1, {30, 0}, false, {}}, // beyond the bend
      // The bend keeps the head while it stays beyond it ...
      {2, {20, 40}, true, {{{0, 0}, {64 / kRoot5, 32 / kRoot5}, {80, 40}, {80, -20}}}},
      // ... and shortens it to d / 1.2 within it, 5 at least.
      {2, {-36, 0}, true, {{{0, 0}, {20, 0}, {24, 0}, {80, -20}}}},
      {2, {-54, 0}, true, {{{0, 0}, {5, 0}, {6, 0}, {80, -20}}}},
      {2, {-56, 0}, false, {}}, // 4 from the tip
      // The tail end goes anywhere.
      {3, {-80, 60}, true, {{{0, 0}, {32, 0}, {60, 0}, {0, 40}}}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message()
                 << "grab " << row.grab << " by " << row.offset.rx << "," << row.offset.ry);
    std::unique_ptr<TkArrow> arrow = Make<TkArrow>();
    const TGrabRect start = Grabs(*arrow);
    const std::optional<TGrabRect> got = Drag(*arrow, start, row.grab, row.offset);
    ASSERT_EQ(got.has_value(), row.accepted);
    if (!got) continue;
    for (size_t i = 0; i < 4; ++i)
      ExpectNear((*got)[i], row.want[i], 1e-9);
  }
  // A head already shorter than 5 lets no bend move.
  std::unique_ptr<TkArrow> stub = With<TkArrow>({{0, 0}, {4, 0}, {60, 0}, {80, -20}});
  EXPECT_FALSE(Drag(*stub, Grabs(*stub), 2, {10, 10}).has_value());
}

TEST_F(LineFamilyTest, ArrowIsFinishedWithItsTailEndWhateverTheButton) {
  std::unique_ptr<TkArrow> arrow = Make<TkArrow>();
  TGrabRect points = Grabs(*arrow);
  for (auto [step, ends] : {std::pair{0, false}, {1, false}, {2, true}, {3, true}})
    for (TMouseButton button : {mbLeft, mbRight}) {
      EXPECT_EQ(arrow->IsCreateEnd(button, step, points, {}), ends) << step;
      // IsCreateEnd does more than answer: it sets the grab count as well, to 3 while the arrow is
      // unfinished and to 4 once it ends. Both follow from the step alone, so the two buttons give
      // the same result.
      EXPECT_EQ(arrow->Param.Grabs, ends ? 4 : 3);
    }
  // While the bend is placed the head keeps 32, or d / 1.2 near the tip.
  arrow->ActiveGrab(0);
  TGrabRect bent = arrow->FormatGrab(2, {-40, 0}, points, 0); // d = 20
  ExpectNear(bent[1], {20 / 1.2, 0}, 1e-9);
  EXPECT_EQ(arrow->ActiveGrabNo(), 3);
  bent = arrow->FormatGrab(3, {0, 10}, bent, 0);
  EXPECT_EQ(arrow->ActiveGrabNo(), -1);
  arrow->ActiveGrab(0);
  // Starts from the untouched points, not from the shortened head of the first trial, because the
  // full length of 32 is taken from the points handed in.
  bent = arrow->FormatGrab(2, {40, 0}, points, 0); // d = 100
  ExpectNear(bent[1], {32, 0}, 1e-9);
}

TEST_F(LineFamilyTest, PolylineCreationAddsAPointPerStepAndLineAsksTheShapeRule) {
  std::unique_ptr<TMultiLine> poly = Make<TMultiLine>();
  TGrabRect points(4, TRealPoint{0, 0});
  for (int step = 1; step <= 3; ++step) {
    EXPECT_FALSE(poly->IsCreateEnd(mbLeft, step, points, {}));
    // The count follows the step, not the 8 points of the default shape: step 1 leaves 2 grabs and
    // step 3 leaves 4, which is also the number of points provided above.
    EXPECT_EQ(poly->Param.Grabs, step + 1);
    EXPECT_EQ(poly->GrabInfo()->Count(), step + 1);
  }
  EXPECT_TRUE(poly->IsCreateEnd(mbRight, 4, points, {}));

  std::unique_ptr<TStraight> line = Make<TStraight>();
  TGrabRect ends{{100, 100}, {103, 100}};
  EXPECT_FALSE(line->IsCreateEnd(mbLeft, 1, ends, {103, 100}));
  // The same two points, 3 apart, that a left click could not finish: the right button ends the
  // line without asking for the distance. At (105, 100) the distance is 5, the smallest that
  // dragging accepts too, and the left button is enough.
  EXPECT_TRUE(line->IsCreateEnd(mbRight, 1, ends, {103, 100}));
  ends[1] = {105, 100};
  EXPECT_TRUE(line->IsCreateEnd(mbLeft, 1, ends, {105, 100}));

  // The pen's polyline is finished at once: the pen feeds its points.
  std::unique_ptr<TMultiLineEx> pen = Make<TMultiLineEx>();
  EXPECT_TRUE(pen->IsCreateEnd(mbLeft, 0, points, {}));
}

// ---- Pen lines ----

TEST_F(LineFamilyTest, PenLinesMoveTheirEndUntilRenamedThenMoveAndStoreAsLines) {
  std::unique_ptr<TStraightEx> straight = Make<TStraightEx>();
  // With false both points go to the place where the stroke begins. With true only the end moves,
  // and the offsets add up: (50, 40) + (30, 10) + (10, 0) = (90, 50).
  straight->Move({50, 40}, nullptr, false);
  EXPECT_EQ(straight->Polygon(), (std::vector<TRealPoint>{{50, 40}, {50, 40}}));
  straight->Move({30, 10}, nullptr, true);
  straight->Move({10, 0}, nullptr, true);
  EXPECT_EQ(straight->Polygon(), (std::vector<TRealPoint>{{50, 40}, {90, 50}}));

  std::unique_ptr<TMultiLineEx> poly = Make<TMultiLineEx>();
  poly->Move({20, 20}, nullptr, false);
  EXPECT_EQ(poly->Polygon(), (std::vector<TRealPoint>{{20, 20}, {20, 20}}));
  poly->Move({15, 5}, nullptr, true);
  EXPECT_EQ(poly->Polygon(), (std::vector<TRealPoint>{{20, 20}, {35, 25}}));

  // Renamed when the stroke ends: an ordinary line from then on.
  const struct {
    TDrawObj *obj;
    const char16_t *kind;
    const TObjClass *loads;
  } rows[] = {{straight.get(), u"直線", &ObjClassOf<TStraight>()},
              {poly.get(), u"折れ線", &ObjClassOf<TMultiLine>()}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.obj->ClassType().ClassName());
    row.obj->Param.ObjName = QString::fromUtf16(row.kind);
    row.obj->Param.ActType.Exclude(awNoSave);
    const std::vector<TRealPoint> before = row.obj->Polygon();
    // The same call that stretched the stroke now shifts each point by (5, -5), although the
    // object is still of the pen's class. Its record is then read under the new name and yields
    // the ordinary class.
    row.obj->Move({5, -5}, nullptr, true);
    for (size_t i = 0; i < before.size(); ++i)
      ExpectNear(row.obj->Polygon()[i], AddRealPoint(before[i], {5, -5}));
    const QByteArray record = Record(*row.obj);
    std::unique_ptr<TCommonObj> back = ReadRecord(QString::fromUtf16(row.kind), record);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(&back->ClassType(), row.loads);
    EXPECT_EQ(back->Polygon(), row.obj->Polygon());
    EXPECT_EQ(Record(*back), record);
  }
}

// A pen line pasted or nudged (a shift of the whole object, not the pen's
// stroke): every point moves, also while it is still of the pen's kind.
TEST_F(LineFamilyTest, APenLineShiftedWholeMovesEveryPoint) {
  std::unique_ptr<TStraightEx> straight = Make<TStraightEx>();
  straight->Move({50, 40}, nullptr, false);
  straight->Move({40, 10}, nullptr, true);
  std::unique_ptr<TMultiLineEx> poly = Make<TMultiLineEx>();
  poly->Move({20, 20}, nullptr, false);
  poly->Move({15, 5}, nullptr, true);
  for (TDrawObj *pen :
       {static_cast<TDrawObj *>(straight.get()), static_cast<TDrawObj *>(poly.get())}) {
    SCOPED_TRACE(pen->ClassType().ClassName());
    std::vector<TRealPoint> shifted = pen->Polygon();
    for (TRealPoint &p : shifted)
      p = AddRealPoint(p, {5, 5});
    std::unique_ptr<TCommonObj> copy =
        TCopier::Copipe(TCoreContext::Get(), nullptr, pen, QPoint(5, 5));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Polygon(), shifted) << "pasted";
    // Move with an offset alone shifts the whole line, unlike the call with three arguments that
    // drew it. It comes after the paste because it changes the pen line itself, and both results
    // are compared with points computed from the line as it was.
    pen->Move(TRealPoint{5, 5});
    EXPECT_EQ(pen->Polygon(), shifted) << "nudged";
  }
}

// ---- Drawing and hits ----

TEST_F(LineFamilyTest, DrawnAsSegmentsAndTheArrowWithAFilledHead) {
  TBitmap bitmap = Blank(200, 120);
  std::unique_ptr<TStraight> line = With<TStraight>({{10, 10}, {190, 10}});
  line->DrawObj(bitmap.Canvas(), line->Polygon());
  std::unique_ptr<TMultiLine> poly = With<TMultiLine>({{10, 30}, {100, 30}, {100, 60}});
  poly->DrawObj(bitmap.Canvas(), poly->Polygon());
  std::unique_ptr<TkArrow> arrow = With<TkArrow>({{20, 100}, {52, 100}, {150, 100}, {150, 70}});
  arrow->Param.Width = 1;
  arrow->DrawObj(bitmap.Canvas(), arrow->Polygon());
  const TColor navy = 0x800000;
  // (60, 45) lies inside the triangle that the polyline's three points would enclose, so white
  // there shows that the shape is neither closed nor filled. (45, 104) is 25 from the arrow's tip,
  // where a head opening 15° to each side reaches almost 7 from the shaft.
  const struct {
    int x, y;
    TColor want;
  } pixels[] = {
      {100, 10, clBlack}, {100, 14, clWhite}, {50, 30, clBlack}, {100, 45, clBlack},
      {60, 45, clWhite},  {45, 99, navy},     {45, 104, navy}, // inside the head
      {100, 100, navy},   {150, 85, navy},    {60, 90, clWhite},
  };
  bitmap.Canvas().End();
  for (const auto &p : pixels)
    EXPECT_EQ(bitmap.Pixel(p.x, p.y), p.want) << p.x << "," << p.y;
  // A line of no length draws a dot at most and computes nothing.
  std::unique_ptr<TkArrow> folded = With<TkArrow>({{5, 5}, {5, 5}, {5, 5}, {5, 5}});
  TBitmap small = Blank(20, 20);
  // There is no expectation on the result: the test passes if drawing returns although the shaft,
  // the tail and the head all have length 0.
  folded->DrawObj(small.Canvas(), folded->Polygon());
}

TEST_F(LineFamilyTest, ArrowHeadWidensWithTheLineAndTheArrowTurnsAboutItsBend) {
  // A head 100 long pointing left: the barbs' angle from the shaft.
  const std::vector<TRealPoint> p{{100, 100}, {200, 100}, {300, 100}, {300, 50}};
  for (auto [width, degrees] : {std::pair{1, 15}, {4, 18}, {5, 20}, {9, 20}, {10, 21}}) {
    // The order is barb, tip, barb. The head is 100 long because the points fall on whole pixels:
    // being half a pixel off turns the angle by about 0.3° at this length, within the 0.6 allowed,
    // but by about 0.9° on a head of 32.
    const std::array<TPoint, 3> head = TkArrow::HeadPoints(p, width);
    EXPECT_EQ(head[1], (TPoint{100, 100})) << width;
    for (const TPoint &barb : {head[0], head[2]}) {
      const double angle = std::atan2(std::fabs(barb.Y - 100.0), barb.X - 100.0) * 180 / M_PI;
      EXPECT_NEAR(angle, degrees, 0.6) << "width " << width;
      EXPECT_NEAR(std::hypot(barb.X - 100.0, barb.Y - 100.0), 100, 1) << width;
    }
  }
  // The bounds take in the barbs; presentation turns go about the bend.
  std::unique_ptr<TkArrow> arrow = Make<TkArrow>(smExec);
  arrow->SetPolygon(p);
  arrow->Maker()->SetCenter();
  // The four points span only y 50 to 100, but the barbs lie about 26 to each side of the shaft,
  // so the lower one reaches y 126. Bounds taken from the polygon alone would miss it.
  const TRect b = arrow->BoundsRect();
  for (const TPoint &barb : TkArrow::HeadPoints(p, 1))
    EXPECT_TRUE(b.Contains(barb)) << barb.X << "," << barb.Y;
  auto *exe = dynamic_cast<TArrowExe *>(arrow->Ex());
  ASSERT_NE(exe, nullptr);
  TRealPoint centre;
  // The pin is grab 2, the bend at (300, 100), which is well away from the middle of the shape.
  ASSERT_TRUE(exe->PinCenter(centre));
  EXPECT_EQ(centre, (TRealPoint{300, 100}));
}

TEST_F(LineFamilyTest, WideLinesAreHitFartherPolylinesOnlyWithinFive) {
  std::unique_ptr<TStraight> line = With<TStraight>({{100, 100}, {200, 100}});
  line->Param.Width = 10;
  std::unique_ptr<TMultiLine> poly = With<TMultiLine>({{100, 100}, {200, 100}, {200, 200}});
  poly->Param.Width = 10;
  // Both figures have width 10, but only the straight line gains reach from it: it is hit up to 15
  // away, also beyond its end at (214, 100), while the polyline stays at 5. (204, 150) is 4 from
  // the polyline's second segment and far from the line.
  const struct {
    TPoint at;
    bool line, poly;
  } rows[] = {
      {{150, 105}, true, true},   {{150, 106}, true, false}, {{150, 115}, true, false},
      {{150, 116}, false, false}, {{214, 100}, true, false}, {{204, 150}, false, true},
      {{206, 150}, false, false},
  };
  for (const auto &row : rows) {
    const TRealPoint at = PointToRealPoint(row.at);
    EXPECT_EQ(line->Search(at, k_allObj) == line.get(), row.line) << row.at.X << "," << row.at.Y;
    EXPECT_EQ(poly->PtInObj(row.at), row.poly) << row.at.X << "," << row.at.Y;
  }
  // The arrow: near its shaft or the back of its head.
  std::unique_ptr<TkArrow> arrow = With<TkArrow>({{20, 100}, {52, 100}, {150, 100}, {150, 70}});
  EXPECT_TRUE(arrow->PtInObj({100, 104}));
  // The piece from the bend (150, 100) to the tail end (150, 70) counts too; this point is 4 to
  // the right of it.
  EXPECT_TRUE(arrow->PtInObj({154, 80}));
  EXPECT_FALSE(arrow->PtInObj({100, 110}));
}

// ---- Damaged records ----

TEST_F(LineFamilyTest, ShortRecordsOnAPageAreKeptOrClampedAndTheRestLoads) {
  std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
  // Only the polygon is replaced, so Param and the grab table keep the values of the default
  // shape. That mismatch is what makes the records below damaged.
  auto add = [&](std::unique_ptr<TDrawObj> aObj, std::vector<TRealPoint> aPolygon) {
    aObj->SetPolygon(aPolygon);
    page->AddObj(std::unique_ptr<TCommonObj>(std::move(aObj)));
  };
  // The first three have fewer points than their kind needs: 1 of 2, 3 of 4 and 1 of 2. The next
  // two have one point too many, and the last has a valid number of points that disagrees with its
  // grab count.
  add(Make<TStraight>(), {{0, 0}});
  add(Make<TkArrow>(), {{0, 0}, {5, 0}, {9, 0}});
  add(Make<TMultiLine>(), {{1, 1}});
  add(Make<TStraight>(), {{0, 0}, {40, 0}, {80, 80}});
  add(Make<TkArrow>(), {{0, 0}, {32, 0}, {60, 0}, {80, -20}, {9, 9}});
  add(Make<TMultiLine>(), {{0, 0}, {30, 0}, {30, 30}}); // 8 grabs in Param
  ASSERT_EQ(page->Count(), 6);
  std::vector<QByteArray> records;
  for (int i = 0; i < 3; ++i)
    records.push_back(Record(*page->Pool()->Items(i)));
  const std::unique_ptr<TBookTestPage> read = SavedAndRead(*page);
  ASSERT_EQ(read->Count(), 6);
  for (int i = 0; i < 3; ++i) {
    // A figure with too few points comes back as a placeholder in its old position that writes the
    // original bytes unchanged, so saving the page again loses nothing.
    auto *kept = dynamic_cast<TDummyDrawObj *>(read->Pool()->Items(i));
    ASSERT_NE(kept, nullptr) << i;
    EXPECT_TRUE(kept->Unreadable());
    EXPECT_EQ(Record(*kept), records[size_t(i)]);
  }
  TCommonObj *line = read->Pool()->Items(3);
  EXPECT_EQ(line->Polygon(), (std::vector<TRealPoint>{{0, 0}, {40, 0}}));
  EXPECT_EQ(line->Param.Grabs, 2);
  EXPECT_EQ(line->GrabInfo()->Count(), 2);
  TCommonObj *arrow = read->Pool()->Items(4);
  EXPECT_EQ(arrow->Polygon().size(), 4u);
  // The surplus fifth point is dropped from the end, so the four that remain are the default shape
  // and still give its angle of 135.
  EXPECT_EQ(Value(*arrow).toLongLong(), 135);
  TCommonObj *poly = read->Pool()->Items(5);
  EXPECT_EQ(poly->Param.Grabs, 3);
  EXPECT_EQ(poly->GrabInfo()->Count(), 3);
  // The opposite of the first point is the last one, 3 - 1 = 2. The count of 8 would have given 7,
  // so the loaded figure works with the number of its points.
  EXPECT_EQ(dynamic_cast<TMultiLine &>(*poly).OppositeGrab(0), 2);
}

TEST_F(LineFamilyTest, ThePaletteListsTheLinesAndThePolylinePenOutOfRange) {
  const QString list = ObjClassList().PaletteListText();
  const qsizetype section = list.indexOf(QStringLiteral("[図形]"));
  // The searches below start at this position. Going on with -1 would make indexOf start at the
  // last character, so the test stops here if the section is absent. An entry that is not found
  // gives -1, which is never greater than the section's position.
  ASSERT_GE(section, 0);
  for (const char16_t *kind : {u"直線=210", u"折れ線=220", u"矢印=750"})
    EXPECT_GT(list.indexOf(QString::fromUtf16(kind), section), section)
        << QString::fromUtf16(kind).toStdString();
  EXPECT_GT(list.indexOf(QStringLiteral("実折れ線=-1"), section), section);
}

} // namespace
} // namespace lumora::test
