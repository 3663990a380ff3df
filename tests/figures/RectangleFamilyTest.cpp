// The four-cornered figures "長方形", "角丸長方形", "正方形", "四角形",
// "平行四辺形", "台形" and "菱形": their catalogue records and defaults, the
// record they write, their areas as "固有値", their shape rules dragged
// through the grips' one reshaping path, their drawing and hit tests.
#include <QVariantList>
#include <cmath>
#include <vector>

#include "core/drawable/DrawExe.h"
#include "figures/Rectangles.h"
#include "tests/figures/FigureFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// Pixels per millimetre at 96 dots per inch, about 3.78. Lengths written as 20 * kMM are therefore
// 20 mm, or 75.6 pixels, and an area of one square centimetre covers about 1428.5 square pixels.
constexpr double kMM = 96 / 25.4;
constexpr TColor kInk = 0x000000;
constexpr TColor kFace = 0x00C000;

using Points = std::vector<TRealPoint>;

// The eight grabs of four corners: the corners, then the middles of the
// left, right, top and bottom edges.
TGrabRect Grabs8(const Points &c) {
  // Reads c[0] to c[3], so the caller must pass at least four corners. The order fixes the grab
  // numbers used in the drag tables: 4 is the middle of side 3-0, 5 of side 1-2, 6 of side 0-1 and
  // 7 of side 2-3. For the corners (0, 0), (132, 0), (132, 66), (0, 66) these are (0, 33), (132,
  // 33), (66, 0) and (66, 66).
  return {c[0],
          c[1],
          c[2],
          c[3],
          MidRealPoint(c[3], c[0]),
          MidRealPoint(c[1], c[2]),
          MidRealPoint(c[0], c[1]),
          MidRealPoint(c[2], c[3])};
}

void ExpectPoints(const TGrabRect &aGot, const Points &aWant, const char *aWhat) {
  // A differing size ends the helper here, before the loop could index past the shorter array. It
  // ends this helper alone: the calling test goes on.
  ASSERT_EQ(aGot.size(), aWant.size()) << aWhat;
  for (size_t i = 0; i < aWant.size(); ++i) {
    // Dragged points come out of projections and line crossings, so they are compared within 1e-9
    // of a pixel rather than bit for bit.
    EXPECT_NEAR(aGot[i].rx, aWant[i].rx, 1e-9) << aWhat << ": point " << i;
    EXPECT_NEAR(aGot[i].ry, aWant[i].ry, 1e-9) << aWhat << ": point " << i;
  }
}

class RectangleFamilyTest : public FigureFixture {
protected:
  // A figure of aKind made by the registry (its argument-free constructor).
  static std::unique_ptr<TCommonObj> Create(const char *aKind, TSysMode aMode = smAuthor) {
    // The mode has to be set before the object is made, because what the registry builds depends
    // on it: the catalogue test expects a TDrawExe under smExec and none under smAuthor.
    SysInfo().SetSysMode(aMode);
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf8(aKind));
    // Goes back to smAuthor whatever aMode was, so that the next object a test makes does not
    // inherit presentation mode.
    SysInfo().SetSysMode(smAuthor);
    return made;
  }
  // A figure of aKind on the points aPolygon, its centres and picture up to
  // date.
  static std::unique_ptr<TCommonObj> Placed(const char *aKind, const Points &aPolygon) {
    // The figure starts with its default polygon, which GrabToPolygon then replaces. The centre
    // and the picture derive from the points, so SetCenter and ReMake must follow it. The points
    // are passed on as given: some tests hand an eight-grab figure just its four corners, or even
    // two points.
    std::unique_ptr<TCommonObj> obj = Create(aKind);
    auto *figure = dynamic_cast<TCustomRect *>(obj.get());
    // A kind that is not a TCustomRect, or that could not be made, gives nullptr.
    if (!figure) return nullptr;
    figure->GrabToPolygon(aPolygon);
    figure->Maker()->SetCenter();
    figure->ReMake();
    return obj;
  }
  static QVariantList ValueOf(TCommonObj &aObj) {
    QVariantList result;
    // A failed read is recorded but does not stop the test, and the list is returned as it then
    // stands, possibly empty.
    EXPECT_TRUE(aObj.Value(QStringLiteral("固有値"), result));
    return result;
  }
  // Each drag of aCases starts from aStart; an empty result is a refusal.
  struct DragCase {
    const char *name;
    // Grab number in the order of Grabs8. The offset is how far that grab is pulled from its place
    // in the start array, and the result lists every grab after the drag, not just the moved ones.
    int grab;
    TRealPoint offset;
    Points result;
  };
  static void Run(const char *aKind, const TGrabRect &aStart,
                  std::initializer_list<DragCase> aCases) {
    // One object serves the whole table, and each drag is handed aStart again, so the cases do not
    // build on each other's results.
    std::unique_ptr<TCommonObj> obj = Create(aKind);
    ASSERT_NE(obj, nullptr) << aKind;
    for (const DragCase &c : aCases) {
      SCOPED_TRACE(std::string(aKind) + ": " + c.name);
      const std::optional<TGrabRect> got = Drag(*obj, aStart, c.grab, c.offset);
      if (c.result.empty()) {
        EXPECT_FALSE(got.has_value());
      } else {
        // Leaves Run when a drag was refused unexpectedly. That keeps the empty optional from
        // being read and skips the remaining cases of this table.
        ASSERT_TRUE(got.has_value());
        ExpectPoints(*got, c.result, c.name);
      }
    }
  }
};

// ---- Catalogue, defaults, record ----

TEST_F(RectangleFamilyTest, CatalogueAndDefaultsOfTheSevenClasses) {
  const struct {
    const char *kind, *caption, *hint, *icon;
    int index, grabs;
    const TObjClass *cls;
    // Compared exactly with the points of a new figure. The two rectangles start with (0, 0) in
    // the four edge slots, while the other eight-grab kinds already hold their edge middles: the
    // rhombus has (-30, -15), halfway between (-60, 0) and (0, -30).
    Points polygon;
  } cases[] = {
      {"長方形",
       "長方形",
       "長方形をかく",
       "fig_rectangle.jpg",
       280,
       8,
       &ObjClassOf<TRectangle>(),
       {{0, 0}, {132, 0}, {132, 66}, {0, 66}, {}, {}, {}, {}}},
      {"角丸長方形",
       "角丸長方形",
       "角丸長方形をかく",
       "fig_rectangle.jpg",
       700,
       8,
       &ObjClassOf<TRoundRect>(),
       {{0, 0}, {132, 0}, {132, 66}, {0, 66}, {}, {}, {}, {}}},
      {"正方形",
       "正方形",
       "正方形をかく",
       "fig_square.jpg",
       270,
       4,
       &ObjClassOf<TkRectangles>(),
       {{-33, -33}, {33, -33}, {33, 33}, {-33, 33}}},
      {"四角形",
       "四角形",
       "四角形をかく",
       "FIG_FREERECT.bmp",
       265,
       8,
       &ObjClassOf<TkRectanglef>(),
       {{-50, -35}, {50, -35}, {50, 35}, {-50, 35}, {-50, 0}, {50, 0}, {0, -35}, {0, 35}}},
      {"平行四辺形",
       "平行四辺",
       "平行四辺形をかく",
       "tool_para.jpg",
       295,
       8,
       &ObjClassOf<TkRectangleh>(),
       {{0, -40}, {80, -40}, {0, 40}, {-80, 40}, {-40, 0}, {40, 0}, {40, -40}, {-40, 40}}},
      {"台形",
       "台形",
       "台形をかく",
       "fig_trape.jpg",
       290,
       4,
       &ObjClassOf<TkRectangled>(),
       {{-15, -33}, {15, -33}, {45, 33}, {-45, 33}}},
      // The registry makes the rhombus through its argument-free
      // constructor: that one sets its kind and polygon.
      {"菱形",
       "菱形",
       "菱形をかく",
       "Hishigata.bmp",
       264,
       8,
       &ObjClassOf<TkRecthisi>(),
       {{0, -30}, {60, 0}, {0, 30}, {-60, 0}, {-30, -15}, {30, 15}, {30, -15}, {-30, 15}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    const TObjInfo info = ObjClassList().GetInfo(QString::fromUtf8(c.kind));
    // Compares addresses: the catalogue entry must point at the very class object that ObjClassOf
    // returns, as must ClassType of each new figure below.
    EXPECT_EQ(info.ObjClass, c.cls);
    EXPECT_EQ(info.ClassName, QStringLiteral("図形"));
    EXPECT_EQ(info.Caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(info.Hint, QString::fromUtf8(c.hint));
    EXPECT_EQ(info.FilePath, QString::fromUtf8(c.icon));
    EXPECT_EQ(info.IndexNo, c.index);
    EXPECT_EQ(info.Origin64, 4);
    EXPECT_EQ(info.FormType, (TFormType{otLine, otSurface}));
    // The catalogue lists everything the kind can be made to do. A new figure's own Param.ActType,
    // checked further down, holds atShow alone.
    EXPECT_EQ(info.ActType, (TActType{atShow, atDrag, atSize, atRotate, atAdsorb}));

    for (TSysMode mode : {smAuthor, smExec}) {
      std::unique_ptr<TCommonObj> obj = Create(c.kind, mode);
      auto *figure = dynamic_cast<TCustomRect *>(obj.get());
      ASSERT_NE(figure, nullptr);
      EXPECT_EQ(&figure->ClassType(), c.cls);
      EXPECT_EQ(figure->Param.ObjName, QString::fromUtf8(c.kind));
      EXPECT_EQ(figure->Param.Grabs, c.grabs);
      EXPECT_EQ(figure->Polygon(), c.polygon);
      EXPECT_EQ(figure->Param.Layer, 10);
      EXPECT_EQ(figure->Param.Priority, 50);
      EXPECT_EQ(figure->Param.ActType, (TActType{atShow}));
      EXPECT_EQ(figure->Param.Width, 1);
      EXPECT_EQ(figure->Param.LineColor, TColor(0x000000));
      EXPECT_EQ(figure->Param.FaceColor, TColor(0xFFFFFF));
      EXPECT_TRUE(figure->Param.Coating);
      EXPECT_TRUE(figure->Visible());
      EXPECT_EQ(figure->MinGrabs(), c.grabs);
      // The anchor at creation is the last grab: 3 of four, 7 of eight.
      EXPECT_EQ(figure->CreateAnchorGrab(), c.grabs == 4 ? 3 : 7);
      EXPECT_NE(dynamic_cast<TDrawRectMake *>(figure->Maker()), nullptr);
      // The comparison works both ways: a TDrawExe has to be there in smExec and has to be absent
      // in smAuthor.
      EXPECT_EQ(dynamic_cast<TDrawExe *>(figure->Ex()) != nullptr, mode == smExec);
    }
  }
}

TEST_F(RectangleFamilyTest, GrabTablesOfEightAndFourGrabFigures) {
  std::unique_ptr<TCommonObj> rect = Create("長方形");
  std::unique_ptr<TCommonObj> square = Create("正方形");
  std::unique_ptr<TCommonObj> trapezoid = Create("台形");
  auto *r = dynamic_cast<TCustomRect *>(rect.get());
  // Corners pair up across the diagonal, 0 with 2 and 1 with 3, and edges with the facing edge, 4
  // with 5 and 6 with 7. The last entry belongs to number 8, one past the last grab, which has no
  // partner.
  const int opposite8[] = {2, 3, 0, 1, 5, 4, 7, 6, -1};
  // For a corner of an eight-grab figure the anchor is not the opposite corner but the one before
  // it in the order: 0 gives 3, 1 gives 0. The edges have the same partners as in the table above.
  const int anchor8[] = {3, 0, 1, 2, 5, 4, 7, 6, -1};
  // With four grabs, opposite and anchor agree, and numbers 4 to 8 are no grabs at all, so they
  // give -1.
  const int four[] = {2, 3, 0, 1, -1, -1, -1, -1, -1};
  for (int g = 0; g <= 8; ++g) {
    EXPECT_EQ(r->OppositeGrab(g), opposite8[g]) << g;
    EXPECT_EQ(r->AnchorGrab(g), anchor8[g]) << g;
    for (TCommonObj *obj : {square.get(), trapezoid.get()}) {
      auto *f = dynamic_cast<TCustomRect *>(obj);
      EXPECT_EQ(f->OppositeGrab(g), four[g]) << g;
      EXPECT_EQ(f->AnchorGrab(g), four[g]) << g;
    }
  }
  // A negative number is answered with -1 too, instead of indexing a table.
  EXPECT_EQ(r->OppositeGrab(-1), -1);
  // The grab array of an eight-grab figure carries the edge middles, even
  // of a new rectangle whose polygon still holds (0, 0) there; a four-grab
  // figure's is its polygon.
  TGrabRect grabs(8);
  r->PolygonToGrab(grabs);
  ExpectPoints(grabs, Grabs8({{0, 0}, {132, 0}, {132, 66}, {0, 66}}), "rectangle");
  TGrabRect corners(4);
  dynamic_cast<TCustomRect *>(square.get())->PolygonToGrab(corners);
  ExpectPoints(corners, {{-33, -33}, {33, -33}, {33, 33}, {-33, 33}}, "square");
}

TEST_F(RectangleFamilyTest, EveryClassWritesTheDrawableRecordAndReadsBackByteForByte) {
  for (const char *kind :
       {"長方形", "角丸長方形", "正方形", "四角形", "平行四辺形", "台形", "菱形"}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<TCommonObj> obj = Create(kind);
    auto *figure = dynamic_cast<TCustomRect *>(obj.get());
    ASSERT_NE(figure, nullptr);
    // Quarters and halves are held exactly in binary floating point, so the exact comparisons of
    // points and bytes below are not blurred by rounding. The changed colour and adsorb value make
    // the record differ from that of a new figure.
    figure->Move(TRealPoint{120.25, 80.5}, nullptr, true);
    figure->Param.FaceColor = 0x80FF80;
    figure->EventParam.Adsorb = 31.5;

    TMetaStream own, drawable;
    figure->SaveOption(own);
    // The qualified call bypasses virtual dispatch and writes just what TDrawObj writes. Equal
    // bytes show that the figure's class adds nothing of its own to the record; a field added
    // there would break this comparison.
    figure->TDrawObj::SaveOption(drawable);
    EXPECT_EQ(own.Bytes(), drawable.Bytes());
    EXPECT_EQ(own.Size(), TObjOption::kBlockSize);

    const QByteArray record = Record(*figure);
    // The full record has other data before the option block, so the block is looked for at the
    // end.
    EXPECT_TRUE(record.endsWith(drawable.Bytes()));
    // Starts as false, so a true value can only have come from ReadRecord.
    bool consumed = false;
    std::unique_ptr<TCommonObj> back = ReadRecord(QString::fromUtf8(kind), record, &consumed);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(&back->ClassType(), &figure->ClassType());
    EXPECT_EQ(back->Polygon(), figure->Polygon());
    // Writing the read object again must give the same bytes. This also covers fields that are not
    // compared one by one, such as the colour and the adsorb value.
    EXPECT_EQ(Record(*back), record);
  }
}

// ---- "固有値" ----

TEST_F(RectangleFamilyTest, DefaultAreasInSquareCentimetresAt96Dpi) {
  // Worked out from the default polygons at 1428.5 square pixels to the square centimetre. The
  // rectangle has 132 x 66 = 8712, which is 6.0988 and is reported as 6.10; the trapezoid has (30
  // + 90) / 2 x 66 = 3960, or 2.77; the rhombus has 120 x 60 / 2 = 3600, or 2.52. The rounded
  // rectangle reports the same area as the plain one: its cut corners are not deducted.
  const struct {
    const char *kind;
    double area;
  } cases[] = {{"長方形", 6.10},     {"角丸長方形", 6.10}, {"正方形", 3.05}, {"四角形", 4.90},
               {"平行四辺形", 4.48}, {"台形", 2.77},       {"菱形", 2.52}};
  for (const auto &c : cases) {
    std::unique_ptr<TCommonObj> obj = Create(c.kind);
    // Expects the number already rounded to two decimals; the unrounded 6.0988 would not equal
    // 6.10.
    EXPECT_EQ(ValueOf(*obj), QVariantList{c.area}) << c.kind;
  }
  // 2 cm x 3 cm.
  std::unique_ptr<TCommonObj> rect =
      Placed("長方形", Grabs8({{0, 0}, {20 * kMM, 0}, {20 * kMM, 30 * kMM}, {0, 30 * kMM}}));
  EXPECT_EQ(ValueOf(*rect), QVariantList{6.00});
}

TEST_F(RectangleFamilyTest, SettingTheAreaScalesAboutTheCentreAndRefusesNoArea) {
  for (const char *kind : {"長方形", "正方形", "平行四辺形", "菱形"}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<TCommonObj> obj = Create(kind);
    auto *figure = dynamic_cast<TCustomRect *>(obj.get());
    figure->Move(TRealPoint{200, 150}, nullptr, true);
    // The points, centre and area are taken after the move and before the scaling, since all three
    // serve as the reference for it.
    const Points before = figure->Polygon();
    const TRealPoint centre = figure->BCenter();
    const QVariantList area = ValueOf(*figure);

    // Four times the area: every point twice as far from the centre.
    ASSERT_TRUE(figure->Data(QStringLiteral("固有値"), {QVariant(), area[0].toDouble() * 4}));
    // The 0.05 leaves room for the area having been read with two decimals. Taking the rectangle's
    // 6.0988 as 6.10 turns the factor 2 into about 2.0002, which shifts a point 66 pixels from the
    // centre by some 0.013.
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_NEAR(figure->Polygon()[i].rx - centre.rx, 2 * (before[i].rx - centre.rx), 0.05) << i;
      EXPECT_NEAR(figure->Polygon()[i].ry - centre.ry, 2 * (before[i].ry - centre.ry), 0.05) << i;
    }
    // Taken after the accepted change, so that a refused value is shown to leave the figure
    // exactly as it was.
    const Points scaled = figure->Polygon();
    for (double refused : {0.0, -3.0}) {
      // The new value is the second item of the list; the first is an empty QVariant.
      EXPECT_FALSE(figure->Data(QStringLiteral("固有値"), {QVariant(), refused})) << refused;
      EXPECT_EQ(figure->Polygon(), scaled) << refused;
    }
  }
  // A figure of no area (its corners on one line, as a damaged book may
  // hold) reports its corner count and is never scaled.
  std::unique_ptr<TCommonObj> flat =
      Placed("長方形", Grabs8({{10, 10}, {50, 10}, {90, 10}, {30, 10}}));
  // The 4 is a count held as a qint64, not an area in square centimetres.
  EXPECT_EQ(ValueOf(*flat), QVariantList{QVariant(qint64(4))});
  const Points before = flat->Polygon();
  // Scaling to 5.0 would divide by an area of zero, so the request has to be refused and the
  // points must stay finite.
  EXPECT_FALSE(flat->Data(QStringLiteral("固有値"), {QVariant(), 5.0}));
  EXPECT_EQ(flat->Polygon(), before);
  for (const TRealPoint &p : flat->Polygon())
    EXPECT_TRUE(std::isfinite(p.rx) && std::isfinite(p.ry));
}

// ---- Shape rules ----

TEST_F(RectangleFamilyTest, RectangleKeepsItsRightAnglesAndOnCornersItsProportions) {
  // The diagonal runs as (2, 1), so an offset (x, y) of corner 2 moves it by (2x + y) / 5 times
  // (2, 1). (20, 20) gives 12 x (2, 1) = (24, 12), and (20, -5) gives (14, 7). The nudge (1, 0)
  // moves by (1.2, 0.6), as (1, 1) would. Edges use only the part of the offset across them: the
  // right edge pulled by (10, 7) moves 10.
  const TGrabRect start = Grabs8({{0, 0}, {132, 0}, {132, 66}, {0, 66}});
  for (const char *kind : {"長方形", "角丸長方形"})
    Run(kind, start,
        {
            // (20, 20) projected onto the diagonal of slope 1 : 2.
            {"corner outward", 2, {20, 20}, Grabs8({{0, 0}, {156, 0}, {156, 78}, {0, 78}})},
            {"corner sideways", 2, {20, -5}, Grabs8({{0, 0}, {146, 0}, {146, 73}, {0, 73}})},
            {"top-left corner",
             0,
             {-24, -12},
             Grabs8({{-24, -12}, {132, -12}, {132, 66}, {-24, 66}})},
            {"right edge", 5, {10, 7}, Grabs8({{0, 0}, {142, 0}, {142, 66}, {0, 66}})},
            {"bottom edge", 7, {-3, -20}, Grabs8({{0, 0}, {132, 0}, {132, 46}, {0, 46}})},
            {"no move", 2, {0, 0}, Grabs8({{0, 0}, {132, 0}, {132, 66}, {0, 66}})},
            // A keyboard nudge of a corner goes along the diagonal.
            {"nudge", 2, {1, 0}, Grabs8({{0, 0}, {133.2, 0}, {133.2, 66.6}, {0, 66.6}})},
            {"side of 9 left", 5, {-123, 0}, Grabs8({{0, 0}, {9, 0}, {9, 66}, {0, 66}})},
            {"side under 9", 5, {-124, 0}, {}},
            // 8 x 4: 32 square pixels.
            {"corner to a sliver", 2, {-124, -62}, {}},
        });
  // Growing is allowed with a side under 9, but not to 90 square pixels.
  Run("長方形", Grabs8({{0, 0}, {9, 0}, {9, 9}, {0, 9}}),
      {
          {"grown to 90", 5, {1, 0}, {}},
          {"grown to 99", 5, {2, 0}, Grabs8({{0, 0}, {11, 0}, {11, 9}, {0, 9}})},
      });
}

TEST_F(RectangleFamilyTest, SquareStaysASquareAboutTheOppositeCorner) {
  // Extents are measured from the opposite corner, which stays put. Corner 2 pulled by (10, 4)
  // reaches (43, 37), 76 and 70 from (-33, -33), so the side becomes 76. The limits are finer than
  // the larger extent alone: 6 with 5 is accepted, 5 with 5 refused, and an extent of 4 is refused
  // although the other is 36. Grab 5 does not exist on a four-grab figure.
  const TGrabRect start{{-33, -33}, {33, -33}, {33, 33}, {-33, 33}};
  Run("正方形", start,
      {
          // The larger extent of the corner along the two sides wins.
          {"outward", 2, {10, 4}, {{-33, -33}, {43, -33}, {43, 43}, {-33, 43}}},
          {"inward", 2, {-40, -50}, {{-33, -33}, {-7, -33}, {-7, -7}, {-33, -7}}},
          {"top-left", 0, {-7, 3}, {{-40, -40}, {33, -40}, {33, 33}, {-40, 33}}},
          {"nudge", 2, {1, 0}, {{-33, -33}, {34, -33}, {34, 34}, {-33, 34}}},
          {"extents 6 and 5", 2, {-60, -61}, {{-33, -33}, {-27, -33}, {-27, -27}, {-33, -27}}},
          {"extents 5 and 5", 2, {-61, -61}, {}},
          {"an extent of 4", 2, {-62, -30}, {}},
          {"an edge grab", 5, {3, 3}, {}},
      });
}

TEST_F(RectangleFamilyTest, FreeQuadrilateralStaysAProperQuadrilateral) {
  // A distance of exactly 10 is still accepted, both to a neighbouring corner and to the line
  // through the next side. Corner 0 pulled by (90, 35) lands on (40, 0), 10 from the side at x =
  // 50; one pixel further is refused. A single corner moves alone, and only the middles of its two
  // edges follow it.
  const TGrabRect start = Grabs8({{-50, -35}, {50, -35}, {50, 35}, {-50, 35}});
  Run("四角形", start,
      {
          {"corner alone", 0, {20, 10}, Grabs8({{-30, -25}, {50, -35}, {50, 35}, {-50, 35}})},
          {"10 from line 1-2", 0, {90, 35}, Grabs8({{40, 0}, {50, -35}, {50, 35}, {-50, 35}})},
          {"9 from line 1-2", 0, {91, 35}, {}},
          {"10 from corner 3", 0, {0, 60}, Grabs8({{-50, 25}, {50, -35}, {50, 35}, {-50, 35}})},
          {"9 from corner 3", 0, {0, 61}, {}},
          {"near corner 1", 0, {92, 0}, {}},
          // An edge moves in parallel, its corners sliding along the others.
          {"top edge", 6, {3, 20}, Grabs8({{-50, -15}, {50, -15}, {50, 35}, {-50, 35}})},
          {"top edge 10 from the bottom",
           6,
           {0, 60},
           Grabs8({{-50, 25}, {50, 25}, {50, 35}, {-50, 35}})},
          {"top edge 9 from the bottom", 6, {0, 61}, {}},
      });
  // The slanted sides lean 20 pixels over a height of 70. Raising the bottom edge by 10 therefore
  // slides its corners 10 x 20 / 70 = 20 / 7 to the left.
  const double x2 = 70 - 20.0 / 7, x3 = -30 - 20.0 / 7;
  Run("四角形", Grabs8({{-50, -35}, {50, -35}, {70, 35}, {-30, 35}}),
      {
          {"slanted sides", 7, {0, -10}, Grabs8({{-50, -35}, {50, -35}, {x2, 25}, {x3, 25}})},
      });
  // An edge whose neighbour runs along it has no crossing to slide to: the
  // move is refused rather than throwing a corner off the page.
  Run("四角形", Grabs8({{0, 0}, {100, 0}, {100, 100}, {50, 50}}),
      {
          {"along a collinear neighbour", 4, {-20, 0}, {}},
      });
}

TEST_F(RectangleFamilyTest, ParallelogramKeepsItsOppositeSidesParallel) {
  // A dragged corner takes its whole side along, 0 with 3 and 1 with 2, while the other side
  // stays. Pulling corner 2 by -72 leaves a top side of 8, with the slanted sides 8 / √2 = 5.7
  // apart, which is accepted; at -74 they are 4.2 apart and the drag is refused. The top edge
  // raised by 10 also slides 10 to the right, because its neighbours run at 45 degrees.
  const TGrabRect start = Grabs8({{0, -40}, {80, -40}, {0, 40}, {-80, 40}});
  Run("平行四辺形", start,
      {
          {"corner 0 with 3", 0, {10, 5}, Grabs8({{10, -35}, {80, -40}, {0, 40}, {-70, 45}})},
          {"corner 1 with 0", 1, {-5, 0}, Grabs8({{-5, -40}, {75, -40}, {0, 40}, {-80, 40}})},
          {"top edge", 6, {0, -10}, Grabs8({{10, -50}, {90, -50}, {0, 40}, {-80, 40}})},
          {"2 far from side 0-3", 2, {-72, 0}, Grabs8({{0, -40}, {8, -40}, {-72, 40}, {-80, 40}})},
          {"2 near side 0-3", 2, {-74, 0}, {}},
          {"side 0-3 onto side 1-2", 0, {80, 0}, {}},
      });
}

TEST_F(RectangleFamilyTest, TrapezoidKeepsItsTopParallelToItsBase) {
  // The dragged corner moves freely, and its partner on the same parallel side takes over the
  // height but keeps its x: corner 0 goes to (-20, -40) and corner 1 to (15, -40). The top may
  // come within 5 of the base, not 4. Corner 0 may neither come within 3 of corner 1 nor pass it,
  // which would make the legs cross.
  const TGrabRect start{{-15, -33}, {15, -33}, {45, 33}, {-45, 33}};
  Run("台形", start,
      {
          {"top corner", 0, {-5, -7}, {{-20, -40}, {15, -40}, {45, 33}, {-45, 33}}},
          {"bottom corner", 2, {5, 7}, {{-15, -33}, {15, -33}, {50, 40}, {-45, 40}}},
          {"5 from the base", 0, {0, 61}, {{-15, 28}, {15, 28}, {45, 33}, {-45, 33}}},
          {"4 from the base", 0, {0, 62}, {}},
          {"near corner 1", 0, {27, 0}, {}},
          {"legs crossing", 0, {65, 0}, {}},
      });
}

TEST_F(RectangleFamilyTest, RhombusStaysARhombus) {
  // Corner 1 pulled by (10, 8) uses only the 10 along its diagonal, and corner 3 mirrors it. For
  // the top edge, corner 2 stays at (0, 30): the offset (4, -8) lifts the line of slope 1 : 2 by 8
  // + 4 / 2 = 10, so corner 0 reaches (0, -40). The upright diagonal grows from 60 to 70, and the
  // sides grow by the same 7 / 6, which puts corner 1 at (70, -5).
  const TGrabRect start = Grabs8({{0, -30}, {60, 0}, {0, 30}, {-60, 0}});
  Run("菱形", start,
      {
          // A corner moves along its diagonal; the opposite one mirrors it.
          {"corner sideways", 1, {10, 8}, Grabs8({{0, -30}, {70, 0}, {0, 30}, {-70, 0}})},
          {"top corner", 0, {5, -10}, Grabs8({{0, -40}, {60, 0}, {0, 40}, {-60, 0}})},
          {"10 from the centre", 1, {-50, 3}, Grabs8({{0, -30}, {10, 0}, {0, 30}, {-10, 0}})},
          {"9 from the centre", 1, {-51, 3}, {}},
          {"foot on its own pixel", 1, {0, 9}, {}},
          {"foot on the opposite corner", 1, {-120, 0}, {}},
          // An edge moves parallel to the opposite side about corner 2.
          {"top edge", 6, {4, -8}, Grabs8({{0, -40}, {70, -5}, {0, 30}, {-70, -5}})},
          {"short diagonal", 6, {-20, 40}, {}},
          {"near the opposite side", 6, {-22, 44}, {}},
      });
}

// ---- Drawing and hit tests ----

TEST_F(RectangleFamilyTest, DrawnFilledWithItsOutline) {
  for (const char *kind : {"長方形", "正方形"}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<TCommonObj> obj = Placed(kind, {{20, 20}, {120, 20}, {120, 80}, {20, 80}});
    obj->Param.FaceColor = kFace;
    TBitmap bitmap = Blank(160, 120);
    obj->DrawObj(bitmap.Canvas(), obj->Polygon());
    // One pixel inside, one on each of the four sides, then two outside, 10 pixels from the
    // nearest side.
    EXPECT_EQ(bitmap.Pixel(70, 50), kFace);
    EXPECT_EQ(bitmap.Pixel(70, 20), kInk);
    EXPECT_EQ(bitmap.Pixel(20, 50), kInk);
    EXPECT_EQ(bitmap.Pixel(120, 50), kInk);
    EXPECT_EQ(bitmap.Pixel(70, 80), kInk);
    EXPECT_EQ(bitmap.Pixel(70, 10), clWhite);
    EXPECT_EQ(bitmap.Pixel(130, 50), clWhite);
    // Uncoated: the outline only.
    obj->Param.Coating = false;
    // A new bitmap is needed, since the first one still shows the fill at (70, 50).
    TBitmap clear = Blank(160, 120);
    obj->DrawObj(clear.Canvas(), obj->Polygon());
    EXPECT_EQ(clear.Pixel(70, 50), clWhite);
    EXPECT_EQ(clear.Pixel(70, 20), kInk);
  }
}

TEST_F(RectangleFamilyTest, RoundedRectangleIsDrawnUprightWithItsCornerSize) {
  // The corner size is no fixed share of the shorter side: 15 of 66, 9 of 30 and 45 of 300 are
  // three different ratios.
  EXPECT_EQ(RoundRectCorner(132, 66), 15);
  EXPECT_EQ(RoundRectCorner(30, 40), 9);
  EXPECT_EQ(RoundRectCorner(400, 300), 45);
  const struct {
    const char *name;
    Points polygon;
    // Pixels expected filled, left white by the rounding, on the outline, and beyond the figure.
    TPoint in, cut, edge, outside;
  } cases[] = {
      // Corner 15: the arc leaves (25, 25) inside.
      {"small corners",
       {{20, 20}, {152, 20}, {152, 86}, {20, 86}},
       {25, 25},
       {20, 20},
       {86, 20},
       {160, 50}},
      // Corner 45: (25, 25) is cut off.
      {"large corners",
       {{20, 20}, {420, 20}, {420, 320}, {20, 320}},
       {50, 50},
       {25, 25},
       {220, 20},
       {430, 50}},
      // Turned: drawn upright between corners 0 and 2.
      {"turned",
       {{60, 40}, {160, 60}, {140, 120}, {40, 100}},
       {100, 80},
       {60, 40},
       {100, 40},
       {150, 70}},
  };
  // In the turned case the upright box runs from (60, 40) to (140, 120). The pixel (100, 40) is on
  // its top side, while the slanted side 0-1 passes x = 100 at y = 48. (150, 70) lies within the
  // slanted polygon but right of the box, so it must stay white.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TCommonObj> obj = Placed("角丸長方形", c.polygon);
    obj->Param.FaceColor = kFace;
    TBitmap bitmap = Blank(450, 350);
    obj->DrawObj(bitmap.Canvas(), obj->Polygon());
    EXPECT_EQ(bitmap.Pixel(c.in.X, c.in.Y), kFace);
    EXPECT_EQ(bitmap.Pixel(c.cut.X, c.cut.Y), clWhite);
    EXPECT_EQ(bitmap.Pixel(c.edge.X, c.edge.Y), kInk);
    EXPECT_EQ(bitmap.Pixel(c.outside.X, c.outside.Y), clWhite);
  }
}

TEST_F(RectangleFamilyTest, HitInsideWhenCoatedElseNearTheOutline) {
  // 100 x 60 at (20, 20).
  const struct {
    // With a coating the whole inside hits, and a point 5 pixels outside does not. Without one, a
    // point inside hits only near an outline: 4 pixels away still does, 6 no longer.
    bool coated;
    int x, y;
    bool hit;
  } cases[] = {
      {true, 70, 50, true},   {true, 21, 21, true},    {true, 119, 79, true},
      {true, 70, 85, false},  {true, 126, 50, false},  {false, 70, 50, false},
      {false, 70, 24, true},  {false, 70, 26, false},  {false, 24, 50, true},
      {false, 116, 50, true}, {false, 114, 50, false}, {false, 70, 78, true},
  };
  for (const auto &c : cases) {
    std::unique_ptr<TCommonObj> obj =
        Placed("長方形", Grabs8({{20, 20}, {120, 20}, {120, 80}, {20, 80}}));
    obj->Param.Coating = c.coated;
    auto *figure = dynamic_cast<TCustomRect *>(obj.get());
    // A hit is the figure's own pointer. Search and PtInObj are tested side by side because both
    // have to give the same answer for a point.
    const bool searched = figure->Search(IntRealPoint(c.x, c.y), k_noRock) == figure;
    EXPECT_EQ(figure->PtInObj({c.x, c.y}), c.hit)
        << (c.coated ? "coated" : "clear") << " at (" << c.x << ", " << c.y << ")";
    EXPECT_EQ(searched, c.hit) << (c.coated ? "coated" : "clear") << " at (" << c.x << ", " << c.y
                               << ")";
  }
}

TEST_F(RectangleFamilyTest, AShortPolygonFromADamagedBookDrawsAndHitsNothing) {
  std::unique_ptr<TCommonObj> obj = Placed("長方形", {{20, 20}, {120, 20}});
  TBitmap bitmap = Blank(160, 120);
  obj->DrawObj(bitmap.Canvas(), obj->Polygon());
  // (70, 20) lies on the segment between the two points, so even a single line drawn between them
  // would show here.
  EXPECT_EQ(bitmap.Pixel(70, 20), clWhite);
  EXPECT_EQ(obj->Search({70, 20}, k_noRock), nullptr);
  TGrabRect grabs(8);
  // No result is checked: the call has to return although the polygon has two points and the array
  // eight places.
  dynamic_cast<TCustomRect *>(obj.get())->PolygonToGrab(grabs);
  EXPECT_FALSE(Drag(*obj, TGrabRect{{20, 20}, {120, 20}}, 1, {5, 5}).has_value());
}

// Figures a damaged book may hold: all corners on one point, on one line,
// or nearly so. Whatever grip is dragged, a figure either refuses or keeps
// every point a number on the page; none has an area to be scaled from.
TEST_F(RectangleFamilyTest, DegenerateFiguresNeverReshapeOffThePage) {
  const struct {
    Points corners;
    // Set for the shapes whose area is exactly zero. The sliver of height 0.000001 still has a
    // tiny area, so the checks on the value and the scaling are left out for it.
    bool noArea;
  } shapes[] = {
      {{{50, 50}, {50, 50}, {50, 50}, {50, 50}}, true},
      {{{10, 10}, {50, 10}, {90, 10}, {30, 10}}, true},
      {{{10, 10}, {90, 10}, {90, 10.000001}, {10, 10.000001}}, false},
  };
  const TRealPoint offsets[] = {{0, 0}, {1, 0}, {0, -10}, {10, 10}, {-37, 23}, {200, -150}};
  for (const char *kind :
       {"長方形", "角丸長方形", "正方形", "四角形", "平行四辺形", "台形", "菱形"}) {
    for (const auto &shape : shapes) {
      std::unique_ptr<TCommonObj> obj = Placed(kind, Grabs8(shape.corners));
      // Drag needs as many points as the figure has grabs: the bare corners for the square and the
      // trapezoid, the corners with their edge middles for the rest.
      const TGrabRect start = obj->Param.Grabs == 4 ? shape.corners : Grabs8(shape.corners);
      for (int grab = 0; grab < obj->Param.Grabs; ++grab)
        for (const TRealPoint &offset : offsets) {
          const std::optional<TGrabRect> got = Drag(*obj, start, grab, offset);
          // A refusal is a valid outcome here; only an accepted result is checked.
          if (!got) continue;
          // Comparing with <= also catches points that are not numbers, because a comparison with
          // NaN is false, and infinities exceed the limit.
          for (const TRealPoint &p : *got)
            ASSERT_TRUE(std::abs(p.rx) <= kMaxCoordinate && std::abs(p.ry) <= kMaxCoordinate)
                << kind << " grab " << grab << " by (" << offset.rx << ", " << offset.ry << ")";
        }
      if (shape.noArea) {
        // The count is 4 for the eight-grab kinds as well: corners are counted, not grabs.
        EXPECT_EQ(ValueOf(*obj), QVariantList{QVariant(qint64(4))}) << kind;
        EXPECT_FALSE(obj->Data(QStringLiteral("固有値"), {QVariant(), 5.0})) << kind;
      }
    }
  }
}

} // namespace
} // namespace lumora::test
