// The triangles: catalogue and defaults, records, areas and "固有値", the
// shape rules of every class dragged through the grips' reshaping path,
// drawing and hit tests, the isosceles triangle's old numbering, and what
// a page makes of a damaged triangle record.
#include <QVariant>
#include <QtEndian>
#include <cmath>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/CustomCompo.h"
#include "core/model/ObjPool.h"
#include "figures/Triangles.h"
#include "platform/system/Stream.h"
#include "tests/figures/FigureFixture.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class TriangleFamilyTest : public FigureFixture {
protected:
  void MoreClasses(TObjClassList &aList) override { aList.Add<TBookTestPage>(); }

  // The six grab points of a figure.
  static TGrabRect Grabs(TCommonObj &aObj) {
    TGrabRect grabs(TCustomTriangl::kGrabCount);
    dynamic_cast<IRepresent &>(aObj).PolygonToGrab(grabs);
    return grabs;
  }
  // A figure of class T with the vertices given (the midpoints follow).
  template <class T> static std::unique_ptr<T> With(std::array<TRealPoint, 3> aV) {
    std::unique_ptr<T> obj = Make<T>();
    TGrabRect points{aV[0], aV[1], aV[2], {}, {}, {}};
    TCustomTriangl::SetEdgeGrabs(points);
    obj->SetPolygon(points);
    obj->Maker()->SetCenter();
    return obj;
  }
  static double Value(TCommonObj &aObj) {
    QVariantList v;
    return aObj.Value(QStringLiteral("固有値"), v) ? v.value(0).toDouble() : -1;
  }
  static bool SetValue(TCommonObj &aObj, double aValue) {
    return aObj.Data(QStringLiteral("固有値"), {QVariant(), aValue});
  }
  static double Side(const TGrabRect &aG, int a, int b) { return RealDistance(aG[a], aG[b]); }
};

// ---- Catalogue, defaults, records ----

struct TTriangleRow {
  const TObjClass *Class;
  TSysMode Mode;
  const char16_t *Kind;
  const char16_t *Caption;
  const char16_t *Hint;
  int32_t Index;
  TObjType ModeType; // otNon: both modes
  bool EqualArea;
  std::array<TRealPoint, 6> Polygon;
};

const double kS2 = 50 * std::sqrt(2.0);
const std::array<TRealPoint, 6> kFree{
    {{12, -48}, {12, 48}, {-36, 48}, {-12, 0}, {12, 0}, {12, 48}}};

std::vector<TTriangleRow> TriangleRows() {
  const TRealPoint r0{33 - kS2, 22 - kS2}, r1{33, 22}, r2{33 - kS2, 22};
  const double h = 11.5, r = 47.5; // orthocentre (0, 11.5) of the stored corners
  const TRealPoint e0{0, h - r}, e1{r * std::sqrt(3.0) / 2, h + r / 2},
      e2{-r * std::sqrt(3.0) / 2, h + r / 2};
  return {
      {&ObjClassOf<TkTriangl>(), smAuthor, u"三角形", u"三角形", u"三角形をかく", 260, otNon, false,
       kFree},
      {&ObjClassOf<TkTriangle3>(), smAuthor, u"直角三角形", u"直角3角形", u"直角三角形をかく", 250,
       otNon, false, kFree},
      {&ObjClassOf<TkTriangle4>(),
       smAuthor,
       u"直角2等辺3角形",
       u"直角2等辺3角形",
       u"直角2等辺3角形をかく",
       262,
       otNon,
       false,
       {r0, r1, r2, MidRealPoint(r0, r2), MidRealPoint(r0, r1), MidRealPoint(r1, r2)}},
      {&ObjClassOf<TIsoscelesTriangle>(),
       smAuthor,
       u"二等辺三角形",
       u"2等辺3角",
       u"二等辺三角形をかく",
       250,
       otNon,
       false,
       {{{45, -90}, {90, 0}, {0, 0}, {67.5, -45}, {45, 0}, {22.5, -45}}}},
      {&ObjClassOf<TkTriangles>(),
       smAuthor,
       u"正三角形",
       u"正三角形",
       u"正三角形をかく",
       240,
       otNon,
       false,
       {e0, e1, e2, MidRealPoint(e0, e2), MidRealPoint(e0, e1), MidRealPoint(e1, e2)}},
      {&ObjClassOf<TkTriangle>(), smAuthor, u"等積三角形", u"等積三角", u"等積三角形をかく", 263,
       otAuthor, true, kFree},
      {&ObjClassOf<TkTrianglep>(), smExec, u"等積三角形", u"等積変形", u"三角形の等積変形", 1301,
       otExec, true, kFree},
  };
}

TEST_F(TriangleFamilyTest, CatalogueDefaultsAndTheRegistryChoiceByMode) {
  for (const TTriangleRow &row : TriangleRows()) {
    const QString kind = QString::fromUtf16(row.Kind);
    SCOPED_TRACE(kind.toStdString() + " " + row.Class->ClassName());
    const TObjInfo info = row.Class->GetObjInfo();
    EXPECT_EQ(info.Name, kind);
    EXPECT_EQ(info.ClassName, QStringLiteral("図形"));
    EXPECT_EQ(info.Caption, QString::fromUtf16(row.Caption));
    EXPECT_EQ(info.Hint, QString::fromUtf16(row.Hint));
    EXPECT_EQ(info.IndexNo, row.Index);
    EXPECT_EQ(info.Origin64, 3);
    TFormType form{otLine, otSurface};
    if (row.ModeType != otNon) form.Include(row.ModeType);
    EXPECT_EQ(info.FormType, form);
    EXPECT_EQ(info.ActType, (TActType{atShow, atDrag, atSize, atRotate, atAdsorb}));

    // The registry makes this class for the kind in its mode.
    SysInfo().SetSysMode(row.Mode);
    TMakeInfo2::Get().SysMode = row.Mode;
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(kind);
    TMakeInfo2::Get().SysMode = smAuthor;
    SysInfo().SetSysMode(smAuthor);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(&obj->ClassType(), row.Class);
    EXPECT_EQ(obj->Param.ObjName, kind);
    EXPECT_EQ(obj->Param.Grabs, 6);
    EXPECT_EQ(obj->Param.Layer, 10);
    EXPECT_EQ(obj->Param.Priority, 50);
    EXPECT_EQ(obj->Param.Width, 1);
    EXPECT_EQ(obj->Param.LineColor, 0x000000);
    EXPECT_EQ(obj->Param.FaceColor, 0xFFFFFF);
    EXPECT_TRUE(obj->Param.Coating);
    EXPECT_EQ(obj->Param.ActType, (row.EqualArea ? TActType{atShow, atSize} : TActType{atShow}));
    ASSERT_EQ(obj->Polygon().size(), 6u);
    for (size_t i = 0; i < 6; ++i)
      ExpectNear(obj->Polygon()[i], row.Polygon[i], 1e-9);
    // Only the presentation class keeps its edge midpoints as snap targets.
    for (int g = 0; g < 6; ++g)
      EXPECT_EQ(obj->GrabInfo()->GetGrabMode(g).Contains(gmAdsorb), g < 3 || row.Mode == smExec)
          << "grab " << g;
    EXPECT_EQ(obj->Ex() != nullptr, row.Mode == smExec);
  }
}

TEST_F(TriangleFamilyTest, GrabTablesOfTheBaseAndTheRightTriangles) {
  struct {
    std::unique_ptr<TCustomTriangl> obj;
    std::array<int, 7> opposite, anchor, active; // grabs 0-5 and 6
  } rows[] = {
      {Make<TkTriangl>(), {5, 2, 1, 4, 3, 0, -1}, {2, 0, 1, 5, 3, 4, -1}, {5, 3, 4, 1, 2, 0, -1}},
      {Make<TkTriangle3>(), {1, 3, 1, 5, 3, 4, -1}, {1, 3, 1, 5, 3, 4, -1}, {5, 3, 4, 1, 2, 0, -1}},
      {Make<TkTriangle4>(), {2, 2, 4, 5, 3, 4, -1}, {2, 2, 4, 5, 3, 4, -1}, {5, 3, 4, 1, 2, 0, -1}},
  };
  for (auto &row : rows) {
    SCOPED_TRACE(row.obj->Param.ObjName.toStdString());
    for (int g = 0; g < 7; ++g) {
      EXPECT_EQ(row.obj->OppositeGrab(g), row.opposite[g]) << g;
      EXPECT_EQ(row.obj->AnchorGrab(g), row.anchor[g]) << g;
      EXPECT_EQ(row.obj->ActiveGrab(g), row.active[g]) << g;
    }
    EXPECT_EQ(row.obj->CreateAnchorGrab(), 5);
    row.obj->Param.Grabs = 2;
    EXPECT_EQ(row.obj->MinGrabs(), 6);
    EXPECT_EQ(row.obj->Param.Grabs, 6);
  }
}

// The record: the common object record (polygon, grab block) and the
// drawable options' 32 bytes, nothing more; read back it is written again
// byte for byte.
TEST_F(TriangleFamilyTest, RecordsAreTheCommonRecordAndTheOptionBlockAndRoundTrip) {
  for (const TTriangleRow &row : TriangleRows()) {
    SCOPED_TRACE(row.Class->ClassName());
    SysInfo().SetSysMode(row.Mode);
    TMakeInfo2::Get().SysMode = row.Mode;
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QString::fromUtf16(row.Kind));
    ASSERT_NE(obj, nullptr);
    obj->Move({7.25, -3.5});
    auto &drawable = dynamic_cast<TDrawObj &>(*obj);
    drawable.EventParam.Adsorb = 31.5;
    const QByteArray record = Record(*obj);

    const TFigureRecord parsed = ParseRecord(record);
    EXPECT_EQ(parsed.Size, record.size() - 4);
    EXPECT_EQ(parsed.Polygon, obj->Polygon());
    EXPECT_EQ(parsed.Grabs, 6);
    EXPECT_EQ(parsed.Rest, 32) << "only the drawable options follow";
    EXPECT_FLOAT_EQ(parsed.Version, 3.2f);

    std::unique_ptr<TCommonObj> back;
    bool consumed = false;
    ASSERT_NO_THROW(back = ReadRecord(QString::fromUtf16(row.Kind), record, &consumed));
    TMakeInfo2::Get().SysMode = smAuthor;
    SysInfo().SetSysMode(smAuthor);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(&back->ClassType(), row.Class);
    EXPECT_EQ(Record(*back), record);
  }
}

// ---- Areas and "固有値" ----

TEST_F(TriangleFamilyTest, DefaultAreasInSquareCentimetres) {
  const struct {
    std::unique_ptr<TCommonObj> obj;
    double cm2;
  } rows[] = {
      {Make<TkTriangl>(), 1.61},          {Make<TkTriangle3>(), 1.61},
      {Make<TIsoscelesTriangle>(), 2.84}, {Make<TkTriangle4>(), 1.75},
      {Make<TkTriangles>(), 2.05},        {Make<TkTriangle>(), 1.61},
      {Make<TkTrianglep>(smExec), 1.61},
  };
  for (const auto &row : rows)
    EXPECT_DOUBLE_EQ(Value(*row.obj), row.cm2) << row.obj->Param.ObjName.toStdString();
}

TEST_F(TriangleFamilyTest, SettingTheAreaScalesAboutTheCentroidAndRefusesNoArea) {
  std::unique_ptr<TkTriangl> obj = Make<TkTriangl>();
  obj->Maker()->SetCenter();
  const TRealPoint centroid = TriangleCentroid(obj->Polygon());
  ASSERT_TRUE(SetValue(*obj, 3.22));
  EXPECT_DOUBLE_EQ(Value(*obj), 3.22);
  ExpectNear(TriangleCentroid(obj->Polygon()), centroid, 1e-9);
  // The legs grew by sqrt 2 from the centroid.
  EXPECT_NEAR(Side(obj->Polygon(), 0, 1), 96 * std::sqrt(3.22 / 1.6129), 0.5);

  const std::vector<TRealPoint> before = obj->Polygon();
  for (double refused : {0.0, -1.0})
    EXPECT_FALSE(SetValue(*obj, refused)) << refused;
  EXPECT_EQ(obj->Polygon(), before);

  // A figure of no area, as a damaged book may hold: its corner count, and
  // no scaling by an infinite factor.
  for (std::array<TRealPoint, 3> flat :
       {std::array<TRealPoint, 3>{{{5, 5}, {5, 5}, {5, 5}}},
        std::array<TRealPoint, 3>{{{0, 0}, {50, 50}, {100, 100}}}}) {
    std::unique_ptr<TkTriangl> none = With<TkTriangl>(flat);
    QVariantList v;
    ASSERT_TRUE(none->Value(QStringLiteral("固有値"), v));
    EXPECT_EQ(v.value(0).typeId(), QMetaType::LongLong);
    EXPECT_EQ(v.value(0).toLongLong(), 3);
    const std::vector<TRealPoint> kept = none->Polygon();
    EXPECT_FALSE(SetValue(*none, 2.0));
    EXPECT_EQ(none->Polygon(), kept);
  }
}

// ---- Shape rules ----

struct TDragRow {
  int grab;
  TRealPoint offset;
  bool accepted;
  std::array<TRealPoint, 3> vertices; // when accepted
};

// Every row starts from the free default (12,-48), (12,48), (-36,48).
TEST_F(TriangleFamilyTest, FreeTriangleTestAndMoves) {
  const TDragRow rows[] = {
      // A vertex moves alone.
      {0, {-20, 10}, true, {{{-8, -38}, {12, 48}, {-36, 48}}}},
      // Within 10 of another vertex, or flat, it is refused.
      {0, {-45, 90}, false, {}},                               // onto vertex 2 (a side of 3)
      {0, {0, 86}, false, {}},                                 // 10 above vertex 1
      {1, {-24, -48}, false, {}},                              // onto the middle of 0-2: flat
      {1, {-20, -48}, false, {}},                              // 8 beside it: flatter than 1
      {1, {-12, -48}, true, {{{12, -48}, {0, 0}, {-36, 48}}}}, // 49.5 + 60 > 107.3 + 1
      // An edge moves in parallel, its ends on the other edges.
      {5, {0, -24}, true, {{{12, -48}, {12, 24}, {-24, 24}}}},
      {5, {0, -86}, false, {}},                                  // 10 from vertex 0
      {5, {0, -120}, true, {{{12, -48}, {12, -72}, {24, -72}}}}, // flipped beyond it
      {4, {-12, 0}, true, {{{0, -24}, {0, 48}, {-36, 48}}}},
      {3, {12, 0}, true, {{{12, -24}, {12, 48}, {-24, 48}}}},
  };
  std::unique_ptr<TkTriangl> obj = Make<TkTriangl>();
  const TGrabRect start = Grabs(*obj);
  for (const TDragRow &row : rows) {
    SCOPED_TRACE(testing::Message()
                 << "grab " << row.grab << " by " << row.offset.rx << ", " << row.offset.ry);
    const std::optional<TGrabRect> got = Drag(*obj, start, row.grab, row.offset);
    ASSERT_EQ(got.has_value(), row.accepted);
    if (!got) continue;
    for (int i = 0; i < 3; ++i)
      ExpectNear((*got)[size_t(i)], row.vertices[size_t(i)]);
    ExpectNear((*got)[3], MidRealPoint((*got)[0], (*got)[2]));
    ExpectNear((*got)[4], MidRealPoint((*got)[0], (*got)[1]));
    ExpectNear((*got)[5], MidRealPoint((*got)[1], (*got)[2]));
  }
}

TEST_F(TriangleFamilyTest, RightTrianglesKeepTheirRightAngle) {
  // Right triangle, right angle at 1: vertex 0 slides along its leg,
  // vertex 1 moves both legs against the hypotenuse line.
  std::unique_ptr<TkTriangle3> right = Make<TkTriangle3>();
  const TGrabRect r = Grabs(*right);
  const struct {
    int grab;
    TRealPoint offset;
    std::array<TRealPoint, 3> vertices;
  } rightRows[] = {
      {0, {30, -12}, {{{12, -60}, {12, 48}, {-36, 48}}}},
      {2, {-4, 20}, {{{12, -48}, {12, 48}, {-40, 48}}}},
      // d = max(-12 from the vertical leg, -6 from the base) = -6: both
      // legs 6 out; the ends on the hypotenuse 2 to 1 down.
      {1, {12, 6}, {{{18, -60}, {18, 54}, {-39, 54}}}},
      // A nudge of 10 to the right is made diagonal (10, 10): the triangle
      // grows by 10 on both legs instead of staying as it is.
      {1, {10, 0}, {{{22, -68}, {22, 58}, {-41, 58}}}},
  };
  for (const auto &row : rightRows) {
    SCOPED_TRACE(row.grab);
    const std::optional<TGrabRect> got = Drag(*right, r, row.grab, row.offset);
    ASSERT_TRUE(got);
    for (int i = 0; i < 3; ++i)
      ExpectNear((*got)[size_t(i)], row.vertices[size_t(i)]);
  }

  // Right isosceles, right angle at 2: the legs stay equal.
  std::unique_ptr<TkTriangle4> iso = Make<TkTriangle4>();
  const TGrabRect q = Grabs(*iso);
  for (const auto &[grab, offset] : std::vector<std::pair<int, TRealPoint>>{
           {0, {15, -9}}, {1, {-20, 7}}, {2, {-8, 5}}, {2, {6, -3}}, {5, {4, 9}}, {4, {10, 10}}}) {
    SCOPED_TRACE(grab);
    const std::optional<TGrabRect> got = Drag(*iso, q, grab, offset);
    ASSERT_TRUE(got);
    EXPECT_NEAR(Side(*got, 2, 0), Side(*got, 2, 1), 1e-9);
    const TRealPoint a = SubRealPoint((*got)[0], (*got)[2]), b = SubRealPoint((*got)[1], (*got)[2]);
    EXPECT_NEAR(a.rx * b.rx + a.ry * b.ry, 0, 1e-6);
  }
  // Vertex 0 dragged up by 9 along its leg: the hypotenuse follows it.
  const std::optional<TGrabRect> up = Drag(*iso, q, 0, {0, -9});
  ASSERT_TRUE(up);
  ExpectNear((*up)[0], {q[0].rx, q[0].ry - 9});
  ExpectNear((*up)[1], {q[1].rx + 9, q[1].ry});
}

TEST_F(TriangleFamilyTest, IsoscelesApexKeepsToTheAxisAndBaseVerticesMirror) {
  std::unique_ptr<TIsoscelesTriangle> obj = Make<TIsoscelesTriangle>();
  const TGrabRect s = Grabs(*obj); // (45,-90), (90,0), (0,0)
  const struct {
    int grab;
    TRealPoint offset;
    std::array<TRealPoint, 3> vertices;
  } rows[] = {
      {0, {30, 20}, {{{45, -70}, {90, 0}, {0, 0}}}},    // sideways: only the height
      {1, {10, 5}, {{{45, -90}, {100, 5}, {-10, 5}}}},  // the other base vertex mirrored
      {2, {-5, -3}, {{{45, -90}, {95, -3}, {-5, -3}}}}, // likewise from vertex 2
      {5, {0, -45}, {{{45, -90}, {67.5, -45}, {22.5, -45}}}},
      {3, {-15, 0}, {{{37.5, -105}, {90, 0}, {-15, 0}}}}, // leg 0-2 moved in parallel
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.grab);
    const std::optional<TGrabRect> got = Drag(*obj, s, row.grab, row.offset);
    ASSERT_TRUE(got);
    for (int i = 0; i < 3; ++i)
      ExpectNear((*got)[size_t(i)], row.vertices[size_t(i)], 1e-6);
    EXPECT_NEAR(Side(*got, 0, 1), Side(*got, 0, 2), 1e-6);
  }
}

TEST_F(TriangleFamilyTest, EquilateralStaysExactlyEquilateralAndFollowsTheMedian) {
  std::unique_ptr<TkTriangles> obj = Make<TkTriangles>();
  const TGrabRect s = Grabs(*obj);
  const TRealPoint g = TriangleCentroid(s);
  for (int grab = 0; grab < 6; ++grab)
    for (TRealPoint offset : {TRealPoint{7, -13}, TRealPoint{-11, 4}, TRealPoint{20, 25}}) {
      SCOPED_TRACE(testing::Message() << grab << " by " << offset.rx << ", " << offset.ry);
      TPoint written = RealPointToPoint(offset);
      const bool allowed = obj->CheckForm(grab, s, written);
      const std::optional<TGrabRect> got = Drag(*obj, s, grab, offset);
      ASSERT_EQ(got.has_value(), allowed);
      if (!got) continue;
      EXPECT_NEAR(Side(*got, 0, 1), Side(*got, 1, 2), 1e-9);
      EXPECT_NEAR(Side(*got, 1, 2), Side(*got, 2, 0), 1e-9);
      if (grab < 3) {
        // The vertex lies on its old median, and the offset was rewritten
        // onto it.
        EXPECT_NEAR(DistanceToRealLine(RealLine(s[size_t(grab)], g), (*got)[size_t(grab)]), 0,
                    1e-6);
        const TRealPoint moved = AddRealPoint(s[size_t(grab)], PointToRealPoint(written));
        EXPECT_LT(std::fabs(DistanceToRealLine(RealLine(s[size_t(grab)], g), moved)), 0.75);
      }
    }
  // Dragged to within 10 of its base (35.25) the vertex is refused.
  TPoint low{0, 60};
  EXPECT_TRUE(obj->CheckForm(0, s, low)); // 11.25 above it
  TPoint flat{0, 62};
  EXPECT_FALSE(obj->CheckForm(0, s, flat));
  // The edge 1-2 moved 40 up, 31.25 below vertex 0: vertex 0 stays and
  // the triangle is equilateral about its new centroid.
  const std::optional<TGrabRect> edge = Drag(*obj, s, 5, {0, -40});
  ASSERT_TRUE(edge);
  ExpectNear((*edge)[0], s[0], 1e-9);
  const double half = 31.25 / std::sqrt(3.0); // half the side of a triangle 31.25 high
  ExpectNear((*edge)[1], {half, s[1].ry - 40}, 1e-9);
  ExpectNear((*edge)[2], {-half, s[1].ry - 40}, 1e-9);
}

TEST_F(TriangleFamilyTest, EqualAreaTriangleInPresentationKeepsItsArea) {
  std::unique_ptr<TkTrianglep> obj = Make<TkTrianglep>(smExec);
  const TGrabRect s = Grabs(*obj);
  const double area = std::fabs(PolygonArea(std::span<const TRealPoint>(s).first(3)));
  for (int grab = 0; grab < 3; ++grab)
    for (TRealPoint offset : {TRealPoint{30, -17}, TRealPoint{-44, 9}, TRealPoint{5, 60}}) {
      SCOPED_TRACE(testing::Message() << grab << " by " << offset.rx << ", " << offset.ry);
      const std::optional<TGrabRect> got = Drag(*obj, s, grab, offset);
      if (!got) continue;
      EXPECT_NEAR(std::fabs(PolygonArea(std::span<const TRealPoint>(*got).first(3))), area, 1e-6);
    }
  // Vertex 2 slides along the parallel to 0-1 (vertical): x stays.
  const std::optional<TGrabRect> slid = Drag(*obj, s, 2, {20, -30});
  ASSERT_TRUE(slid);
  ExpectNear((*slid)[2], {-36, 18});
  for (int edge : {3, 4, 5})
    EXPECT_FALSE(Drag(*obj, s, edge, {3, 3})) << edge;
  // The author class is a free triangle: its edges move.
  std::unique_ptr<TkTriangle> author = Make<TkTriangle>();
  EXPECT_TRUE(Drag(*author, Grabs(*author), 5, {0, -24}));
}

// ---- Drawing and hit tests ----

TEST_F(TriangleFamilyTest, DrawnFilledAndOutlinedAndHitInsideOrNearTheOutline) {
  std::unique_ptr<TkTriangl> obj = With<TkTriangl>({{{20, 20}, {20, 100}, {-60, 100}}});
  obj->Move({80, 0}); // (100,20), (100,100), (20,100)
  obj->Param.FaceColor = 0x00FF00;
  TBitmap bitmap = Blank(140, 140);
  obj->DrawObj(bitmap.Canvas(), obj->Polygon());
  EXPECT_EQ(bitmap.Pixel(80, 80), TColor(0x00FF00)) << "inside";
  EXPECT_EQ(bitmap.Pixel(100, 60), TColor(clBlack)) << "on the vertical leg";
  EXPECT_EQ(bitmap.Pixel(60, 100), TColor(clBlack)) << "on the base";
  EXPECT_EQ(bitmap.Pixel(40, 40), TColor(clWhite)) << "beyond the hypotenuse";
  EXPECT_EQ(bitmap.Pixel(110, 60), TColor(clWhite)) << "right of the leg";

  const struct {
    TPoint at;
    bool coated, hollow;
  } hits[] = {
      {{80, 80}, true, false},   // deep inside
      {{97, 60}, true, true},    // 3 inside the leg
      {{19, 99}, false, true},   // beside the hypotenuse, within the line width
      {{104, 60}, false, false}, // 4 outside: beyond the vertices' bounds
      {{60, 56}, false, true},   // on the hypotenuse
      {{45, 45}, false, false},  // 10 outside the hypotenuse
      {{130, 60}, false, false},
  };
  for (const auto &hit : hits) {
    obj->Param.Coating = true;
    EXPECT_EQ(obj->PtInObj(hit.at), hit.coated) << hit.at.X << "," << hit.at.Y << " coated";
    obj->Param.Coating = false;
    EXPECT_EQ(obj->PtInObj(hit.at), hit.hollow) << hit.at.X << "," << hit.at.Y << " hollow";
  }

  // Without a line colour only the face is drawn; without coating only the
  // line.
  obj->Param.Coating = true;
  obj->Param.LineColor = clNone;
  TBitmap faceOnly = Blank(140, 140);
  obj->DrawObj(faceOnly.Canvas(), obj->Polygon());
  EXPECT_NE(faceOnly.Pixel(100, 60), TColor(clBlack));
  obj->Param.Coating = false;
  obj->Param.LineColor = clBlack;
  TBitmap lineOnly = Blank(140, 140);
  obj->DrawObj(lineOnly.Canvas(), obj->Polygon());
  EXPECT_EQ(lineOnly.Pixel(80, 80), TColor(clWhite));
  EXPECT_EQ(lineOnly.Pixel(100, 60), TColor(clBlack));
}

// ---- Old isosceles records ----

// An isosceles triangle as version 2.1 wrote it, apex at vertex 1:
// vertices (0,0), (45,-90), (90,0), midpoints (22.5,-45), (45,0),
// (67.5,-45); grab 0 a circle, grab 1 cursor 5; its snap radius 23.
QByteArray OldIsoscelesRecord() {
  return QByteArray::fromHex(
      // size 283, version 2.1
      "1b010000"
      "66660640"
      // the parameter block: the kind "二等辺三角形" (a byte string in code
      // page 932), 48 and its block (layer 10, priority 50, shown, width
      // 1, 6 grabs, black line, white face, coated), no text
      "0d000000"
      "93f1939995d38e4f8a708c6000"
      "30000000"
      "000000000a0000003200000000020000000100000600000000000000ffffff000001000000000000000000000000"
      "0000"
      "00000000"
      // 10, id 77, no name
      "0a000000"
      "4d00000000000000"
      "00000000"
      // six points, 96 bytes: (0,0) (45,-90) (90,0) (22.5,-45) (45,0) (67.5,-45)
      "60000000"
      "00000000000000000000000000000000"
      "000000000080464000000000008056c0"
      "00000000008056400000000000000000"
      "000000000080364000000000008046c0"
      "00000000008046400000000000000000"
      "0000000000e0504000000000008046c0"
      // grab block 1.0: six forms (a circle, then squares); six modes
      // [gmMid, gmAdsorb] with cursors (grab 1: 5); the centre (0,0)
      "0000803f"
      "06000000"
      "030101010101"
      "06000000"
      "200100002001050020010000200100002001000020010000"
      "00000000000000000000000000000000"
      // the drawable options: click 0, snap radius 23.0, options 0
      "0000000000000000000000000000374000000000000000000000000000000000");
}

TEST_F(TriangleFamilyTest, OldIsoscelesRecordIsRenumberedOnceAndWrittenAsNew) {
  const QByteArray old = OldIsoscelesRecord();
  ASSERT_EQ(qFromLittleEndian<int32_t>(old.constData()), old.size() - 4) << "the fixture's size";
  bool consumed = false;
  std::unique_ptr<TCommonObj> read;
  ASSERT_NO_THROW(read = ReadRecord(QStringLiteral("二等辺三角形"), old, &consumed));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(consumed);
  const std::vector<TRealPoint> &p = read->Polygon();
  ASSERT_EQ(p.size(), 6u);
  ExpectNear(p[0], {45, -90}); // the old apex, vertex 1
  ExpectNear(p[1], {90, 0});
  ExpectNear(p[2], {0, 0});
  EXPECT_EQ(read->GrabInfo()->GetGrabForm(2), TGrabType::gfCircle); // old grab 0
  EXPECT_EQ(read->GrabInfo()->GetCursor(0), 5);                     // old grab 1
  for (int g = 0; g < 6; ++g)
    EXPECT_EQ(read->GrabInfo()->GetGrabMode(g).Contains(gmAdsorb), g < 3) << g;

  // Written again it is a record of today: read back it stays as it is.
  const QByteArray now = Record(*read);
  float version = 0;
  std::memcpy(&version, now.constData() + 4, 4);
  EXPECT_GE(version, 2.12f);
  std::unique_ptr<TCommonObj> again = ReadRecord(QStringLiteral("二等辺三角形"), now);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Polygon(), read->Polygon());
  EXPECT_EQ(Record(*again), now);
}

// ---- Damaged records on a page ----

// A triangle record of fewer than three points becomes the placeholder
// that keeps its bytes; one of four points is completed to six; the
// objects after them load.
TEST_F(TriangleFamilyTest, ShortTrianglesOnAPageAreKeptOrClampedAndTheRestLoads) {
  std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
  auto add = [&](std::vector<TRealPoint> aPolygon) {
    std::unique_ptr<TkTriangl> obj = Make<TkTriangl>();
    obj->SetPolygon(aPolygon);
    obj->Name = QString::number(aPolygon.size());
    page->AddObj(std::unique_ptr<TCommonObj>(std::move(obj)));
  };
  add({{0, 0}, {40, 0}});
  add({{0, 0}, {40, 0}, {0, 40}, {20, 20}});
  add({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {9, 9}});
  add({{10, 10}, {90, 10}, {10, 90}, {10, 50}, {50, 10}, {50, 50}});
  ASSERT_EQ(page->Count(), 4);
  const QByteArray shortRecord = Record(*page->Pool()->Items(0));
  const std::unique_ptr<TBookTestPage> read = SavedAndRead(*page);
  ASSERT_EQ(read->Count(), 4);
  auto *kept = dynamic_cast<TDummyDrawObj *>(read->Pool()->Items(0));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->Unreadable());
  EXPECT_EQ(Record(*kept), shortRecord);

  TCommonObj *four = read->Pool()->Items(1);
  ASSERT_EQ(four->Polygon().size(), 6u);
  ExpectNear(four->Polygon()[5], {20, 20}); // the middle of 1-2, computed
  EXPECT_EQ(four->GrabInfo()->Count(), 6);
  EXPECT_DOUBLE_EQ(Value(*four), 0.56); // 800 px² at 96 dpi

  TCommonObj *flat = read->Pool()->Items(2);
  EXPECT_EQ(flat->Polygon().size(), 6u);
  EXPECT_FALSE(SetValue(*flat, 2.0));

  TCommonObj *last = read->Pool()->Items(3);
  EXPECT_EQ(last->Name, QStringLiteral("6"));
  EXPECT_EQ(Record(*last), Record(*page->Pool()->Items(3)));
}

TEST_F(TriangleFamilyTest, ThePaletteListsTheTrianglesUnderFigures) {
  const QString list = ObjClassList().PaletteListText();
  const qsizetype section = list.indexOf(QStringLiteral("[図形]"));
  ASSERT_GE(section, 0);
  for (const char16_t *kind : {u"三角形=260", u"直角三角形=250", u"直角2等辺3角形=262",
                               u"二等辺三角形=250", u"正三角形=240", u"等積三角形="})
    EXPECT_GT(list.indexOf(QString::fromUtf16(kind), section), section)
        << QString::fromUtf16(kind).toStdString();
}

} // namespace
} // namespace lumora::test
