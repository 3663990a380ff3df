// The polygons: catalogue and defaults, grab tables, records, the free
// polygon's creation rules, the shape rules of the regular polygons dragged
// through the grips' reshaping path, deleting vertices, hit tests, and the
// n-gon's corner count as it is changed and loaded.
#include <QVariant>
#include <cmath>
#include <numbers>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/CustomCompo.h"
#include "core/model/ObjPool.h"
#include "figures/Polygons.h"
#include "platform/system/Stream.h"
#include "tests/figures/FigureFixture.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class PolygonFamilyTest : public FigureFixture {
protected:
  void MoreClasses(TObjClassList &aList) override { aList.Add<TBookTestPage>(); }

  static TGrabRect Grabs(TCommonObj &aObj) {
    TGrabRect grabs(aObj.Polygon().size());
    dynamic_cast<IRepresent &>(aObj).PolygonToGrab(grabs);
    return grabs;
  }
  static double Value(TCommonObj &aObj) {
    QVariantList v;
    return aObj.Value(QStringLiteral("固有値"), v) ? v.value(0).toDouble() : -1;
  }
  static bool SetValue(TCommonObj &aObj, double aValue) {
    return aObj.Data(QStringLiteral("固有値"), {QVariant(), aValue});
  }
  // The corner count held three times agrees, and the polygon has it.
  static void ExpectCount(const TkOctagonfs &aObj, int aCount) {
    EXPECT_EQ(aObj.F角数, aCount);
    EXPECT_EQ(aObj.Param.Grabs, aCount);
    EXPECT_EQ(aObj.Param.Text, QString::number(aCount));
    EXPECT_EQ(aObj.Polygon().size(), size_t(aCount));
    EXPECT_EQ(aObj.GrabInfo()->Count(), aCount);
  }
  // Whether aP is a regular polygon about aCentre of circumradius aRadius
  // with vertex 0 at aBearing degrees (CirclePointDeg's count).
  static void ExpectRegular(std::span<const TRealPoint> aP, TRealPoint aCentre, double aRadius,
                            double aBearing, double aTolerance = 1e-6) {
    const double step = 360.0 / double(aP.size());
    for (size_t i = 0; i < aP.size(); ++i) {
      const TRealPoint want = CirclePointDeg(aCentre, aRadius, std::fmod(aBearing + step * i, 360));
      EXPECT_NEAR(aP[i].rx, want.rx, aTolerance) << "vertex " << i;
      EXPECT_NEAR(aP[i].ry, want.ry, aTolerance) << "vertex " << i;
    }
  }
};

// ---- Catalogue, defaults, grab tables, records ----

TEST_F(PolygonFamilyTest, CatalogueDefaultsAndDefaultPolygons) {
  const struct {
    const TObjClass *Class;
    const char16_t *Kind, *Hint, *Icon;
    int32_t Index;
    int64_t Origin;
    int Grabs;
    QString Text;
  } rows[] = {
      {&ObjClassOf<TkOctagonf>(), u"多角形", u"多角形をかく", u"fig_polygon.jpg", 335, 0, 8, ""},
      {&ObjClassOf<TkOctagons5>(), u"正五角形", u"正五角形をかく", u"fig_penta.jpg", 300, 5, 5, ""},
      {&ObjClassOf<TkOctagons6>(), u"正六角形", u"正六角形をかく", u"fig_hexa.jpg", 310, 6, 6, ""},
      {&ObjClassOf<TkOctagonfs>(), u"正多角形", u"正多角形をかく", u"Npgon.jpg", 330, 0, 7, "7"},
  };
  for (const auto &row : rows) {
    const QString kind = QString::fromUtf16(row.Kind);
    SCOPED_TRACE(kind.toStdString());
    const TObjInfo info = row.Class->GetObjInfo();
    EXPECT_EQ(info.Origin64, row.Origin);
    EXPECT_EQ(info.FormType, (TFormType{otLine, otSurface}));
    std::unique_ptr<TCommonObj> obj =
        ExpectFigureKind(*row.Class, kind, row.Hint, row.Icon, row.Index);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Param.Grabs, row.Grabs);
    EXPECT_EQ(obj->Param.Text, row.Text);
    EXPECT_EQ(obj->Param.Layer, 10);
    EXPECT_EQ(obj->Param.Priority, 50);
    EXPECT_EQ(obj->Param.ActType, TActType{atShow});
    EXPECT_EQ(obj->Param.Width, 1);
    EXPECT_EQ(obj->Param.LineColor, 0x000000);
    EXPECT_EQ(obj->Param.FaceColor, 0xFFFFFF);
    EXPECT_TRUE(obj->Param.Coating);
    EXPECT_EQ(obj->Param.Transparency, 0);
    EXPECT_EQ(obj->Polygon().size(), size_t(row.Grabs));
  }

  const std::vector<TRealPoint> star{{0, -48}, {9, -9}, {48, 0},  {9, 9},
                                     {0, 48},  {-9, 9}, {-48, 0}, {-9, -9}};
  EXPECT_EQ(Make<TkOctagonf>()->Polygon(), star);
  // The pentagon's centre is where two of its axes cross.
  ExpectRegular(Make<TkOctagons5>()->Polygon(), {0, 68.0 / 13}, 614.0 / 13, 180);
  ExpectRegular(Make<TkOctagons6>()->Polygon(), {0, 0}, std::hypot(23.0, 42.0), 150);
  ExpectRegular(Make<TkOctagonfs>()->Polygon(), {0, 0}, 50, 180);
  EXPECT_EQ(Make<TkOctagonfs>()->F角数, 7);
}

TEST_F(PolygonFamilyTest, GrabTables) {
  auto free = Make<TkOctagonf>();
  auto penta = Make<TkOctagons5>();
  auto hexa = Make<TkOctagons6>();
  auto ngon = Make<TkOctagonfs>();
  const struct {
    TDrawObj *obj;
    std::vector<int> opposite, anchor; // grabs 0..n
    int createAnchor;
  } rows[] = {
      {free.get(), {4, 5, 6, 7, 0, 1, 2, 3, -1}, {7, 0, 1, 2, 3, 4, 5, 6, 7}, -1},
      {penta.get(), {2, 4, 0, 0, 1, -1}, {2, 4, 0, 0, 1, -1}, 4},
      {hexa.get(), {3, 4, 5, 0, 1, 2, -1}, {3, 4, 5, 0, 1, 2, -1}, 5},
      // The n-gon's last vertex anchors on vertex 0.
      {ngon.get(), {4, 5, 6, 0, 1, 2, 3, -1}, {1, 2, 3, 4, 5, 6, 0, -1}, 6},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(dynamic_cast<TCommonObj *>(row.obj)->Param.ObjName.toStdString());
    for (size_t g = 0; g < row.opposite.size(); ++g) {
      EXPECT_EQ(row.obj->OppositeGrab(int(g)), row.opposite[g]) << g;
      EXPECT_EQ(row.obj->AnchorGrab(int(g)), row.anchor[g]) << g;
    }
    EXPECT_EQ(row.obj->CreateAnchorGrab(), row.createAnchor);
  }
  // The pentagon and hexagon create as the drawable does: step n drags the
  // grab opposite n.
  EXPECT_EQ(penta->ActiveGrab(1), 4);
  EXPECT_EQ(hexa->ActiveGrab(2), 5);
  // The free polygon drags the next vertex and remembers it.
  EXPECT_EQ(free->ActiveGrab(2), 3);
  EXPECT_EQ(free->ActiveGrabNo, 3);

  const struct {
    TCommonObj *obj;
    int min;
  } mins[] = {{free.get(), 3}, {penta.get(), 5}, {hexa.get(), 6}};
  for (const auto &row : mins) {
    row.obj->Param.Grabs = 9;
    EXPECT_EQ(dynamic_cast<IRepresent *>(row.obj)->MinGrabs(), row.min);
    EXPECT_EQ(row.obj->Param.Grabs, row.min);
  }
  EXPECT_EQ(ngon->MinGrabs(), 7);
  EXPECT_EQ(ngon->Param.Grabs, 7);
}

// The common record and the drawable options' 32 bytes, nothing more
// (the n-gon's count travels in Param.Grabs and Param.Text), written
// again byte for byte when read back.
TEST_F(PolygonFamilyTest, RecordsAreTheCommonRecordAndTheOptionBlockAndRoundTrip) {
  for (const char16_t *kind : {u"多角形", u"正五角形", u"正六角形", u"正多角形"}) {
    SCOPED_TRACE(QString::fromUtf16(kind).toStdString());
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QString::fromUtf16(kind));
    ASSERT_NE(obj, nullptr);
    obj->Move({7.25, -3.5});
    const QByteArray record = Record(*obj);
    const TFigureRecord parsed = ParseRecord(record);
    EXPECT_EQ(parsed.Polygon, obj->Polygon());
    EXPECT_EQ(parsed.Grabs, obj->Param.Grabs);
    EXPECT_EQ(parsed.Rest, 32) << "only the drawable options follow";

    std::unique_ptr<TCommonObj> back;
    bool consumed = false;
    ASSERT_NO_THROW(back = ReadRecord(QString::fromUtf16(kind), record, &consumed));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(Record(*back), record);
  }
}

// ---- The free polygon ----

TEST_F(PolygonFamilyTest, FreePolygonCreationPlacesVerticesAndEndsOnARightClickWithThree) {
  auto obj = Make<TkOctagonf>();
  TGrabRect rect{{0, 0}, {100, 0}, {100, 0}, {100, 0}};
  // While vertex 1 is placed it may go anywhere but onto vertex 0.
  obj->ActiveGrab(0);
  TPoint offset{-100, 0};
  EXPECT_FALSE(obj->CheckForm(1, rect, offset));
  offset = {-99, 30};
  EXPECT_TRUE(obj->CheckForm(1, rect, offset));
  // A third vertex keeps 5 pixels from the line through the first two.
  obj->ActiveGrab(1);
  const struct {
    int dy;
    bool ok;
  } rows[] = {{4, false}, {-4, false}, {5, true}, {-5, true}, {0, false}};
  for (const auto &row : rows) {
    TPoint o{-50, row.dy};
    EXPECT_EQ(obj->CheckForm(2, rect, o), row.ok) << row.dy;
  }

  // Left releases never end it; the right one ends it from three vertices.
  std::span<TRealPoint> points(rect);
  EXPECT_FALSE(obj->IsCreateEnd(mbRight, 0, points, {}));
  EXPECT_FALSE(obj->IsCreateEnd(mbRight, 1, points, {}));
  EXPECT_EQ(obj->Param.Grabs, 2);
  EXPECT_FALSE(obj->IsCreateEnd(mbLeft, 2, points, {}));
  EXPECT_FALSE(obj->IsCreateEnd(mbLeft, 3, points, {}));
  EXPECT_TRUE(obj->IsCreateEnd(mbRight, 3, points, {}));
  EXPECT_EQ(obj->Param.Grabs, 4);
  EXPECT_EQ(obj->ActiveGrabNo, -1);
  EXPECT_EQ(obj->GrabInfo()->Count(), 4);
  for (int g = 0; g < 4; ++g)
    EXPECT_EQ(obj->GrabInfo()->GetGrabForm(g), TGrabType::gfNon) << g;
  // Once drawn, every move is accepted.
  TPoint anywhere{-100, 0};
  EXPECT_TRUE(obj->CheckForm(1, rect, anywhere));
}

TEST_F(PolygonFamilyTest, DeletingAVertexKeepsAtLeastThree) {
  auto free = Make<TkOctagonf>();
  free->SetPolygon(std::vector<TRealPoint>{{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  free->Param.Grabs = 4;
  free->InitGrabInfo();
  EXPECT_FALSE(free->DelPoint(4));
  EXPECT_TRUE(free->DelPoint(1));
  EXPECT_EQ(free->Polygon(), (std::vector<TRealPoint>{{0, 0}, {40, 40}, {0, 40}}));
  EXPECT_EQ(free->Param.Grabs, 3);
  EXPECT_EQ(free->GrabInfo()->Count(), 3);
  EXPECT_FALSE(free->DelPoint(0));
  EXPECT_EQ(free->Polygon().size(), 3u);

  // The n-gon stays regular about its centre with its circumradius.
  auto ngon = Make<TkOctagonfs>();
  ngon->Move({100, 80});
  EXPECT_TRUE(ngon->DelPoint(3));
  ExpectCount(*ngon, 6);
  ExpectRegular(ngon->Polygon(), {100, 80}, 50, 180);
  for (int n = 6; n > 3; --n)
    ASSERT_TRUE(ngon->DelPoint(0));
  ExpectCount(*ngon, 3);
  EXPECT_FALSE(ngon->DelPoint(0));
  ExpectCount(*ngon, 3);
}

// ---- The regular polygons' shape rules ----

TEST_F(PolygonFamilyTest, HexagonScalesAboutItsOppositeVertex) {
  auto obj = Make<TkOctagons6>();
  const TGrabRect start = Grabs(*obj);
  const TRealLine diagonal = RealLine(start[3], start[0]);
  // Vertex 0 dragged inwards and a little off the diagonal: it keeps to the
  // diagonal, vertex 3 stays, and the hexagon stays regular and flat-topped.
  const struct {
    TRealPoint offset;
    bool ok;
  } rows[] = {{{12, 20}, true},
              {{-15, -30}, true},
              {{3, 0}, true},
              // the diagonal would be 19.6 or 22.4: sides 9.8 or 11.2
              {{38, 66}, false},
              {{36, 64}, true}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.offset.rx);
    std::optional<TGrabRect> moved = Drag(*obj, start, 0, row.offset);
    ASSERT_EQ(moved.has_value(), row.ok);
    if (!moved) continue;
    const TRealPoint v0 = PerpendicularFoot(diagonal, AddRealPoint(start[0], row.offset));
    ExpectNear((*moved)[3], start[3]);
    ExpectNear((*moved)[0], v0);
    ExpectRegular(*moved, MidRealPoint(v0, start[3]), RealDistance(v0, start[3]) / 2, 150);
  }
}

TEST_F(PolygonFamilyTest, PentagonScalesAboutTheMiddleOfItsOppositeSide) {
  auto obj = Make<TkOctagons5>();
  const TGrabRect start = Grabs(*obj);
  ExpectNear(start[0], {0, -42});
  const TRealPoint q = MidRealPoint(start[2], start[3]);
  const double h = RealDistance(q, start[0]); // 85.4
  // Vertex 0 dragged by (3, dy), 3 off its axis: it keeps to the axis and
  // the pentagon is scaled about q by the new height over the old.
  const struct {
    int dy;
    bool ok;
  } rows[] = {{43, true}, {-40, true}, {72, false}, {69, true}, {200, true}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.dy);
    std::optional<TGrabRect> moved = Drag(*obj, start, 0, {3, double(row.dy)});
    ASSERT_EQ(moved.has_value(), row.ok);
    if (!moved) continue;
    const double k = (q.ry - (start[0].ry + row.dy)) / h;
    if (k > 0)
      for (size_t i = 0; i < 5; ++i)
        ExpectNear((*moved)[i],
                   AddRealPoint(q, {(start[i].rx - q.rx) * k, (start[i].ry - q.ry) * k}));
    else // beyond the opposite side: rebuilt pointing down from it
      ExpectNear((*moved)[0], {0, start[0].ry + row.dy});
    for (size_t i = 0; i < 5; ++i)
      EXPECT_NEAR(RealDistance((*moved)[i], (*moved)[(i + 1) % 5]),
                  RealDistance(start[0], start[1]) * std::fabs(k), 1e-6);
  }
}

TEST_F(PolygonFamilyTest, NGonRescalesAboutItsCentreAndRefusesACollapse) {
  auto obj = Make<TkOctagonfs>();
  obj->Move({200, 150});
  const TGrabRect start = Grabs(*obj);
  // Vertex 2 dragged out to 80 from the centre, anywhere around: the n-gon
  // grows about its centre, vertex 0 still at the top.
  const TRealPoint target = CirclePointDeg({200, 150}, 80, 290);
  std::optional<TGrabRect> moved = Drag(*obj, start, 2, SubRealPoint(target, start[2]));
  ASSERT_TRUE(moved);
  ExpectRegular(*moved, {200, 150}, 80, 180, 0.6);
  // Dragged sideways, past the other sides, as drawing one out drags vertex
  // 4: only the distance counts, so the n-gon grows all the same.
  for (const double bearing : {0.0, 90.0, 200.0}) {
    const TRealPoint aside = CirclePointDeg({200, 150}, 110, bearing);
    moved = Drag(*obj, start, 4, SubRealPoint(aside, start[4]));
    ASSERT_TRUE(moved) << bearing;
    ExpectRegular(*moved, {200, 150}, 110, 180, 0.6);
  }
  // Onto the centre, or so close that the sides would be under 7: refused
  // (the moved vertex alone would still be far enough from the next).
  for (double radius : {0.0, 3.0, 8.0}) {
    const TRealPoint near = CirclePointDeg({200, 150}, radius, 180 + 360.0 / 7 * 2);
    EXPECT_FALSE(Drag(*obj, start, 2, SubRealPoint(near, start[2]))) << radius;
  }
  const TRealPoint enough = CirclePointDeg({200, 150}, 9, 180 + 360.0 / 7 * 2);
  EXPECT_TRUE(Drag(*obj, start, 2, SubRealPoint(enough, start[2])));
}

// ---- The n-gon's corner count ----

TEST_F(PolygonFamilyTest, NGonCornerCountIsSetWithinThreeToFifty) {
  auto obj = Make<TkOctagonfs>();
  ExpectCount(*obj, 7);
  // Turned and moved, so that the centre and direction are not the defaults.
  const TGrabRect start = Grabs(*obj);
  obj->SetPolygon(RegularPolygon({120, 90}, 64, 7, 200));
  const std::vector<TRealPoint> before = obj->Polygon();
  for (int refused : {2, 51, 0, -7}) {
    EXPECT_FALSE(obj->SetCorners(refused)) << refused;
    EXPECT_EQ(obj->Polygon(), before);
    ExpectCount(*obj, 7);
  }
  ASSERT_TRUE(obj->SetCorners(12));
  ExpectCount(*obj, 12);
  ExpectRegular(obj->Polygon(), {120, 90}, 64, 200, 1e-6);
  obj->ReMake();
  ExpectCount(*obj, 12);
  ASSERT_TRUE(obj->SetCorners(3));
  ExpectRegular(obj->Polygon(), {120, 90}, 64, 200, 1e-6);
  ASSERT_TRUE(obj->SetCorners(50));
  ExpectCount(*obj, 50);
  ExpectRegular(obj->Polygon(), {120, 90}, 64, 200, 1e-6);
  (void)start;
}

// A stored n-gon takes its count from its polygon: a text that disagrees
// (or is no number) is rewritten; a polygon of fewer than three points
// stays a placeholder with its bytes, and the rest of the page loads.
TEST_F(PolygonFamilyTest, StoredNGonsTakeTheirCountFromThePolygon) {
  std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
  auto add = [&](int aCount, const QString &aText, size_t aPoints) {
    std::unique_ptr<TkOctagonfs> obj = Make<TkOctagonfs>();
    obj->SetCorners(aCount);
    obj->Param.Text = aText;
    std::vector<TRealPoint> polygon = obj->Polygon();
    polygon.resize(aPoints, {5, 5});
    obj->SetPolygon(polygon);
    page->AddObj(std::unique_ptr<TCommonObj>(std::move(obj)));
  };
  add(5, QStringLiteral("40"), 5);
  add(9, QStringLiteral("x"), 9);
  add(4, QStringLiteral("4"), 2);
  add(12, QStringLiteral("12"), 12);
  const QByteArray shortRecord = Record(*page->Pool()->Items(2));
  const std::unique_ptr<TBookTestPage> read = SavedAndRead(*page);
  ASSERT_EQ(read->Count(), 4);
  for (const auto &[index, count] : {std::pair{0, 5}, std::pair{1, 9}, std::pair{3, 12}}) {
    auto *ngon = dynamic_cast<TkOctagonfs *>(read->Pool()->Items(index));
    ASSERT_NE(ngon, nullptr) << index;
    ExpectCount(*ngon, count);
    // Dragging its last vertex reads only the polygon it has.
    const TGrabRect start = Grabs(*ngon);
    EXPECT_TRUE(Drag(*ngon, start, count - 1, {2, 2})) << index;
  }
  auto *kept = dynamic_cast<TDummyDrawObj *>(read->Pool()->Items(2));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->Unreadable());
  EXPECT_EQ(Record(*kept), shortRecord);
}

// ---- Values, drawing and hits ----

TEST_F(PolygonFamilyTest, AreaValuesAndAZeroAreaRefused) {
  auto penta = Make<TkOctagons5>();
  const double r = 614.0 / 13;
  const double area = 2.5 * r * r * std::sin(2 * std::numbers::pi / 5);
  EXPECT_DOUBLE_EQ(Value(*penta), std::round(area * 2.54 * 2.54 / (96 * 96) * 100) / 100);
  penta->SetPolygon(std::vector<TRealPoint>(5, {3, 3}));
  EXPECT_EQ(Value(*penta), 5);

  for (const char16_t *kind : {u"多角形", u"正五角形", u"正六角形", u"正多角形"}) {
    std::unique_ptr<TCommonObj> obj = ObjClassList().CreateObject(QString::fromUtf16(kind));
    const std::vector<TRealPoint> before = obj->Polygon();
    EXPECT_FALSE(SetValue(*obj, 0)) << QString::fromUtf16(kind).toStdString();
    EXPECT_EQ(obj->Polygon(), before);
  }
}

TEST_F(PolygonFamilyTest, RegularPolygonsAreHitAtTheirCentreOnlyWhenCoated) {
  auto penta = Make<TkOctagons5>();
  auto hexa = Make<TkOctagons6>();
  auto ngon = Make<TkOctagonfs>();
  auto free = Make<TkOctagonf>();
  for (TCommonObj *obj :
       std::initializer_list<TCommonObj *>{penta.get(), hexa.get(), ngon.get(), free.get()}) {
    SCOPED_TRACE(obj->Param.ObjName.toStdString());
    obj->Move({100, 100});
    obj->Maker()->SetCenter();
    auto *represent = dynamic_cast<TDrawObj *>(obj);
    const TPoint centre{100, 102};
    // 3 pixels inside the middle of edge 0-1.
    const TRealPoint middle = MidRealPoint(obj->Polygon()[0], obj->Polygon()[1]);
    const TPoint nearEdge =
        RealPointToPoint(PointAtDistance(RealLine(middle, PointToRealPoint(centre)), 3));
    obj->Param.Coating = true;
    EXPECT_TRUE(represent->PtInObj(centre));
    EXPECT_TRUE(represent->PtInObj(nearEdge));
    obj->Param.Coating = false;
    EXPECT_FALSE(represent->PtInObj(centre));
    EXPECT_TRUE(represent->PtInObj(nearEdge));
    EXPECT_FALSE(represent->PtInObj({100, 300}));
  }

  // Drawn: filled and outlined when coated, outlined only when not.
  ngon->Param.FaceColor = 0x00FF00;
  ngon->Param.Coating = true;
  TBitmap coated = Blank(200, 200);
  ngon->DrawObj(coated.Canvas(), ngon->Polygon());
  EXPECT_EQ(coated.Pixel(100, 100), TColor(0x00FF00));
  EXPECT_EQ(coated.Pixel(100, 50), TColor(clBlack)) << "vertex 0";
  ngon->Param.Coating = false;
  TBitmap hollow = Blank(200, 200);
  ngon->DrawObj(hollow.Canvas(), ngon->Polygon());
  EXPECT_EQ(hollow.Pixel(100, 100), TColor(clWhite));
  EXPECT_EQ(hollow.Pixel(100, 50), TColor(clBlack));
}

TEST_F(PolygonFamilyTest, ThePaletteListsThePolygonsUnderFigures) {
  const QString list = ObjClassList().PaletteListText();
  const qsizetype section = list.indexOf(QStringLiteral("[図形]"));
  ASSERT_GE(section, 0);
  for (const char16_t *kind : {u"多角形=335", u"正五角形=300", u"正六角形=310", u"正多角形=330"})
    EXPECT_GT(list.indexOf(QString::fromUtf16(kind), section), section)
        << QString::fromUtf16(kind).toStdString();
}

} // namespace
} // namespace lumora::test
