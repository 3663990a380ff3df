// The set squares "三角定規60" and "三角定規45": their default shapes and
// records, drags that keep the angles, the shape check, the millimetre
// scales on the pixels of a bitmap at 96 dpi (drawn as one drawing, however
// many ticks), the hole cut only while the set square draws, and the mirror
// flag of old books.
#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/book/LegacyBook.h"
#include "core/drawable/DrawExe.h"
#include "platform/graphics/DisplayList.h"
#include "teaching_tools/SetSquares.h"
#include "tests/kinds/BookKinds.h"
#include "tests/kinds/LegacyBookWriter.h"
#include "tests/kinds/LegacyKinds.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolFixture.h"
#include "tests/teaching_tools/ToolPixels.h"

namespace lumora::test {
namespace {

// The angle at vertex a of the triangle a, b, c, in degrees.
double AngleAt(TRealPoint a, TRealPoint b, TRealPoint c) {
  const double ux = b.rx - a.rx, uy = b.ry - a.ry, vx = c.rx - a.rx, vy = c.ry - a.ry;
  return std::acos((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy))) * 180 /
         std::numbers::pi;
}

std::array<double, 3> Angles(const std::vector<TRealPoint> &P) {
  return {AngleAt(P[0], P[1], P[2]), AngleAt(P[1], P[0], P[2]), AngleAt(P[2], P[0], P[1])};
}

class SetSquaresTest : public ToolFixture {
protected:
  // How many ink pixels follow one another from aFrom in steps of aStep.
  static int Run(const TBitmap &aBitmap, TPoint aFrom, TPoint aStep) {
    int n = 0;
    for (TPoint p = aFrom; n < 100 && aBitmap.Pixel(p.X, p.Y) == kInk; ++n)
      p = {p.X + aStep.X, p.Y + aStep.Y};
    return n;
  }
  // A new opaque set square: the 45-degree one, or the 60-degree one.
  std::unique_ptr<TTriangle> Opaque(bool aIsosceles) {
    std::unique_ptr<TTriangle> square;
    if (aIsosceles)
      square = Make<TkTriangle2R>();
    else
      square = Make<TkTriangle1>();
    square->Param.Transparency = 0;
    return square;
  }
};

TEST_F(SetSquaresTest, DefaultsRecordsAndCompanions) {
  std::unique_ptr<TkTriangle1> t1 = Make<TkTriangle1>();
  const std::vector<TRealPoint> &P = t1->Polygon();
  ASSERT_EQ(P.size(), 6u);
  EXPECT_NEAR(P[0].rx, 26.5, 0.05);
  EXPECT_NEAR(P[0].ry, -97.8, 0.05);
  EXPECT_NEAR(P[1].rx, 26.5, 0.05);
  EXPECT_DOUBLE_EQ(P[1].ry, 78);
  EXPECT_EQ(P[2], (TRealPoint{-75, 78}));
  EXPECT_EQ(P[3], MidRealPoint(P[0], P[2]));
  EXPECT_EQ(P[4], MidRealPoint(P[0], P[1]));
  EXPECT_EQ(P[5], MidRealPoint(P[1], P[2]));
  EXPECT_NEAR(Angles(P)[1], 90, 1e-9);
  EXPECT_NEAR(Angles(P)[2], 60, 1e-9);

  std::unique_ptr<TkTriangle2R> t2 = Make<TkTriangle2R>();
  const std::vector<TRealPoint> &Q = t2->Polygon();
  EXPECT_EQ(Q[1], (TRealPoint{93, 62}));
  EXPECT_NEAR(RealDistance(Q[2], Q[1]), 124.45, 0.005);
  EXPECT_NEAR(RealDistance(Q[2], Q[0]), 124.45, 0.005);
  EXPECT_NEAR(Angles(Q)[2], 90, 1e-9);

  const struct {
    const char16_t *kind;
    int32_t index;
    const char *icon;
  } kinds[] = {{u"三角定規60", 1020, "tool_setsqu.jpg"}, {u"三角定規45", 1030, "tool_setsqu2.jpg"}};
  for (const auto &k : kinds) {
    SCOPED_TRACE(QString::fromUtf16(k.kind).toStdString());
    const TObjInfo info = ObjClassList().GetInfo(QString::fromUtf16(k.kind));
    EXPECT_EQ(info.IndexNo, k.index);
    EXPECT_EQ(info.Caption, QStringLiteral("三角定規"));
    EXPECT_EQ(info.FilePath, QString::fromLatin1(k.icon));
    EXPECT_EQ(info.Origin64, 3);
    for (TSysMode mode : {smAuthor, smExec}) {
      SysInfo().SetSysMode(mode);
      std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QString::fromUtf16(k.kind));
      SysInfo().SetSysMode(smAuthor);
      auto *square = dynamic_cast<TTriangle *>(made.get());
      ASSERT_NE(square, nullptr);
      EXPECT_NE(dynamic_cast<TTrianglScaleMake *>(square->Maker()), nullptr);
      EXPECT_EQ(dynamic_cast<TDrawExe *>(square->Ex()) != nullptr, mode == smExec);
      EXPECT_EQ(square->Param.FaceColor, TColor(0xFFFF00));
      EXPECT_EQ(square->Param.Transparency, 50);
      EXPECT_TRUE(square->Param.Coating);
      EXPECT_EQ(square->Param.ActType, (TActType{atShow, atDrag, atRotate}));
      EXPECT_EQ(square->Param.Grabs, 6);
      // The centres on the centroid of the vertices.
      const TRealPoint c =
          TriangleCentroid(std::span<const TRealPoint>(square->Polygon().data(), 3));
      EXPECT_EQ(square->RCenter(), c);
      // Reshaped and mirrored, it comes back byte for byte, with nothing
      // after the drawable options.
      ASSERT_TRUE(square->DragGrab(1, {-7, 5}));
      square->ReverseObj();
      const QByteArray record = Record(*square);
      TMetaStream drawable;
      square->TDrawObj::SaveOption(drawable);
      EXPECT_TRUE(record.endsWith(drawable.Bytes()));
      bool consumed = false;
      std::unique_ptr<TCommonObj> back = ReadRecord(QString::fromUtf16(k.kind), record, &consumed);
      ASSERT_NE(back, nullptr);
      EXPECT_TRUE(consumed);
      EXPECT_EQ(dynamic_cast<TDrawObj &>(*back).Polygon(), square->Polygon());
      EXPECT_EQ(Record(*back), record);
    }
  }
}

TEST_F(SetSquaresTest, EveryDragKeepsTheAngles) {
  const struct {
    int grab;
    TPoint offset;
  } drags[] = {{0, {3, 40}},  {0, {-9, -30}}, {1, {-12, -8}}, {1, {15, 4}}, {2, {20, -3}},
               {2, {-30, 6}}, {3, {6, 2}},    {4, {-5, 0}},   {5, {0, -9}}, {0, {0, 1}}};
  for (bool isosceles : {false, true}) {
    std::unique_ptr<TTriangle> square;
    if (isosceles)
      square = Make<TkTriangle2R>();
    else
      square = Make<TkTriangle1>();
    const std::array<double, 3> before = Angles(square->Polygon());
    for (const auto &d : drags) {
      SCOPED_TRACE(testing::Message() << isosceles << " grab " << d.grab);
      const std::vector<TRealPoint> old = square->Polygon();
      ASSERT_TRUE(square->DragGrab(d.grab, d.offset));
      const std::array<double, 3> after = Angles(square->Polygon());
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(after[size_t(k)], before[size_t(k)], 1e-9) << "vertex " << k;
      EXPECT_NE(square->Polygon(), old);
    }
  }
  // Vertex 0 of the 30-60-90 set square dragged toward the right angle:
  // it shrinks about vertex 1, along its legs.
  std::unique_ptr<TkTriangle1> t1 = Make<TkTriangle1>();
  const TRealPoint right = t1->Polygon()[1];
  ASSERT_TRUE(t1->DragGrab(0, {0, 60}));
  EXPECT_EQ(t1->Polygon()[1], right);
  EXPECT_NEAR(t1->Polygon()[0].ry, -37.8, 0.05);
  EXPECT_NEAR(RealDistance(t1->Polygon()[1], t1->Polygon()[2]), 115.8 / std::sqrt(3.0), 0.05);
}

TEST_F(SetSquaresTest, ShapeCheckRefusesCollapsedTriangles) {
  std::unique_ptr<TkTriangle1> t1 = Make<TkTriangle1>();
  TGrabRect grabs(6);
  t1->PolygonToGrab(grabs);
  const auto check = [&](TTriangle &s, int n, TPoint offset) {
    TGrabRect g(6);
    s.PolygonToGrab(g);
    return s.CheckForm(n, g, offset);
  };
  // Vertex 0 of the 30-60-90 square: 175.8 above vertex 1.
  EXPECT_TRUE(check(*t1, 0, {0, 160}));  // side 0-1 of 15.8
  EXPECT_FALSE(check(*t1, 0, {0, 166})); // side 0-1 of 9.8
  // Onto the hypotenuse's line: flat.
  EXPECT_FALSE(check(*t1, 1, {-51, -88}));
  // Side 1-2 (grab 5) 170 up leaves vertex 0 5.8 from it; past it, 4.2.
  EXPECT_TRUE(check(*t1, 5, {0, -160}));
  EXPECT_FALSE(check(*t1, 5, {0, -170}));
  EXPECT_FALSE(check(*t1, 5, {0, -180}));
  EXPECT_TRUE(check(*t1, 5, {0, -190}));
  EXPECT_FALSE(check(*t1, 7, {0, 0}));
  // The same side drag on a mirrored square moves the side away from the
  // opposite vertex.
  std::unique_ptr<TkTriangle1> mirrored = Make<TkTriangle1>();
  mirrored->TurnUpside();
  EXPECT_TRUE(check(*mirrored, 5, {0, -170}));
  EXPECT_FALSE(check(*mirrored, 5, {0, 170}));
}

TEST_F(SetSquaresTest, MillimetreTicksAlongBothLegsFromTheRightAngle) {
  std::unique_ptr<TkTriangle1> t1 = Make<TkTriangle1>();
  t1->Param.Transparency = 0;
  // Vertex 1 at (126.5, 188): the short leg runs left along row 188, the
  // long leg up column 127.
  const std::vector<TRealPoint> P = Shifted(t1->Polygon(), 100, 110);
  TBitmap bitmap = Blank(240, 220);
  t1->DrawObj(bitmap.Canvas(), P);
  const auto length = [](int k) { return k % 10 == 0 ? 14 : k % 5 == 0 ? 9 : 6; };
  for (int k = 2; k <= 25; ++k) {
    const int x = RoundReal(126.5 - k * kMM);
    EXPECT_EQ(Run(bitmap, {x, 187}, {0, -1}), length(k) - 1) << "short leg " << k;
  }
  for (int k = 26; k <= 26; ++k)
    EXPECT_NE(bitmap.Pixel(RoundReal(126.5 - k * kMM), 186), kInk);
  for (int k = 2; k <= 40; ++k) {
    const int y = RoundReal(188 - k * kMM);
    EXPECT_EQ(Run(bitmap, {126, y}, {-1, 0}), length(k) - 1) << "long leg " << k;
  }
  for (int k = 41; k <= 45; ++k)
    EXPECT_NE(bitmap.Pixel(125, RoundReal(188 - k * kMM)), kInk) << k;
  EXPECT_EQ(bitmap.Pixel(110, 170), TTriangle::kFaceColor);

  // Mirrored once, the ticks still point into the body.
  t1->ReverseObj();
  const std::vector<TRealPoint> M = Shifted(t1->Polygon(), 100, 110);
  TBitmap mirrored = Blank(240, 220);
  t1->DrawObj(mirrored.Canvas(), M);
  const int x1 = RoundReal(M[1].rx);
  const int x10 = RoundReal(M[1].rx + 10 * kMM);
  EXPECT_EQ(Run(mirrored, {x10, 187}, {0, -1}), 13);
  EXPECT_EQ(Run(mirrored, {x1 + 1, RoundReal(188 - 10 * kMM)}, {1, 0}), 13);

  // At zoom 0.2 a millimetre is under a pixel: body and hole, no ticks.
  TBitmap small = Blank(80, 80);
  std::vector<TRealPoint> S;
  for (const TRealPoint &p : P)
    S.push_back({p.rx * 0.2, p.ry * 0.2});
  t1->ScaleDrawObj(small.Canvas(), S, 0.2);
  int face = 0;
  for (int x = 7; x <= 23; ++x) {
    EXPECT_NE(small.Pixel(x, 36), kInk) << x;
    face += small.Pixel(x, 36) == TTriangle::kFaceColor;
  }
  EXPECT_GT(face, 10);
}

TEST_F(SetSquaresTest, TheHoleShowsWhatLiesBeneathAndCutsNothingDrawnLater) {
  constexpr TColor kRed = 0x0000FF;
  constexpr TColor kBlue = 0xFF0000;
  for (bool isosceles : {false, true}) {
    SCOPED_TRACE(isosceles);
    std::unique_ptr<TTriangle> square = Opaque(isosceles);
    const std::vector<TRealPoint> P = Shifted(square->Polygon(), 100, 110);
    TRealPoint H;
    double h = 0;
    square->HoleOf(P, H, h);
    ASSERT_GT(h, 5);
    TBitmap bitmap = Blank(240, 220, kRed);
    TCanvas &canvas = bitmap.Canvas();
    canvas.SetClipRect(TRect{0, 0, 230, 215});
    square->DrawObj(canvas, P);
    const TPoint c = RealPointToPoint(H);
    EXPECT_EQ(bitmap.Pixel(c.X, c.Y), kRed);
    EXPECT_EQ(bitmap.Pixel(c.X + RoundReal(h) - 2, c.Y), kRed);
    EXPECT_EQ(bitmap.Pixel(c.X + RoundReal(h) + 3, c.Y), TTriangle::kFaceColor);
    // The clip given is back, whole.
    EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 230, 215}));
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(kBlue);
    canvas.FillRect(TRect{0, 0, 240, 220});
    EXPECT_EQ(bitmap.Pixel(c.X, c.Y), kBlue);
    EXPECT_EQ(bitmap.Pixel(235, 5), kRed);
  }
}

TEST_F(SetSquaresTest, TicksAreOneDrawingThatReplaysAsDrawn) {
  for (bool isosceles : {false, true}) {
    SCOPED_TRACE(isosceles);
    std::unique_ptr<TTriangle> square = Opaque(isosceles);
    const auto recorded = [&](const std::vector<TRealPoint> &aPoints, TDisplayList &aList) {
      TCanvas canvas(&aList);
      square->DrawObj(canvas, aPoints);
      canvas.End();
    };
    const std::vector<TRealPoint> P = Shifted(square->Polygon(), 100, 110);
    TDisplayList list;
    recorded(P, list);
    TBitmap direct = Blank(240, 220);
    square->DrawObj(direct.Canvas(), P);
    QImage replayed = Blank(240, 220).Image();
    {
      QPainter painter(&replayed);
      list.Play(painter);
    }
    EXPECT_EQ(replayed, direct.Image());

    // Thirty times as large, the legs hold over a thousand ticks: still
    // the drawings of the body, the hole and one for each leg's ticks.
    std::vector<TRealPoint> large;
    for (const TRealPoint &p : square->Polygon())
      large.push_back({p.rx * 30, p.ry * 30});
    ASSERT_GT(RealDistance(large[0], large[1]) / kMM, 1000);
    TDisplayList many;
    recorded(large, many);
    EXPECT_EQ(many.CommandCount(), list.CommandCount());
  }
}

class SetSquaresLegacyTest : public SetSquaresTest {
protected:
  void MoreClasses(TObjClassList &aList) override {
    RegisterLegacyKinds(aList);
    aList.Add<TBookTestBook>();
  }
  void TearDown() override {
    SetCurrentBook(nullptr);
    book_.reset();
    SetSquaresTest::TearDown();
  }
  // The set square of an old book holding one with the given vertices.
  TTriangle *ReadOld(std::array<TRealPoint, 3> v) {
    TOldObject old;
    old.Kind = QString::fromUtf16(TkTriangle1::kKindName);
    old.Name = QStringLiteral("三角定規1");
    old.Grabs = 6;
    old.Polygon = {v[0],
                   v[1],
                   v[2],
                   MidRealPoint(v[0], v[2]),
                   MidRealPoint(v[0], v[1]),
                   MidRealPoint(v[1], v[2])};
    old.GrabForm = std::vector<uint8_t>(6, 0);
    old.Option = OldClickOption(QString());
    TOldBook book;
    book.Pages = {OldPageBody({}), OldPageBody({OldObjectRecord(old)})};
    SetCurrentBook(nullptr);
    book_ = NewObject<TBookTestBook>();
    SetCurrentBook(book_.get());
    TMemoryStream stream;
    stream.SetBytes(OldBookBytes(book));
    TLegacyBookLoader loader(book_.get());
    if (!loader.LoadFromBookStream(stream, QString())) return nullptr;
    TMetaPage *page = book_->Pages(1);
    if (!page || page->Count() != 1) return nullptr;
    return dynamic_cast<TTriangle *>(page->Items(0));
  }

  std::unique_ptr<TBookTestBook> book_;
};

TEST_F(SetSquaresLegacyTest, OldSetSquaresWithVertex2LeftOfTheFirstLegAreMirrored) {
  TTriangle *plain = ReadOld({{{126.5, 12}, {126.5, 188}, {25, 188}}});
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->Param.Transform().Contains(tfLineSym));
  TTriangle *mirrored = ReadOld({{{25, 12}, {25, 188}, {126.5, 188}}});
  ASSERT_NE(mirrored, nullptr);
  EXPECT_TRUE(mirrored->Param.Transform().Contains(tfLineSym));
}

} // namespace
} // namespace lumora::test
