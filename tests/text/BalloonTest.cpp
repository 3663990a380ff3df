// The speech balloon "吹き出し": its rounded outline and spliced-in tail,
// the grab rules of body and tail, the hit test, creation, records (an old
// balloon record) and drawing.
#include <cmath>
#include <cstring>

#include "core/model/ClassRegistry.h"
#include "platform/graphics/Font.h"
#include "tests/support/StartedContext.h"
#include "tests/text/TextObjectFixture.h"
#include "text/BalloonMemo.h"

namespace lumora::test {
namespace {

class Balloon : public TextObjectFixture {
protected:
  static TGrabRect Grabs(TBalloonMemo &aBalloon) {
    TGrabRect grabs(6);
    aBalloon.PolygonToGrab(grabs);
    return grabs;
  }
  static bool Near(TRealPoint a, TRealPoint b) { return RealDistance(a, b) < 1e-6; }
};

TEST_F(Balloon, RadiusAndSegmentsFollowTheFontAndTheBody) {
  // A 24-point font is 32 pixels high at 96 dpi.
  auto balloon = Make<TBalloonMemo>();
  ASSERT_EQ(balloon->AbSpec()->Font()->Height(), -32);
  const struct {
    int font;
    double w, h, radius;
    int segments;
  } cases[] = {
      {-32, 160, 59, 16, 18},        // half the font: within 0.14 h and 0.41 h
      {-12, 160, 59, 0.14 * 59, 5},  // small font: 0.14 h
      {-80, 160, 59, 0.41 * 59, 23}, // large font: 0.41 h
      {-32, 40, 59, 0.32 * 40, 18},  // narrow body: 0.32 w
      {-100, 400, 300, 50, 41},      // 30 or more
      {-40, 400, 300, 42, 41},       // 0.14 h above half the font
      {-38, 400, 200, 28, 23},       // exactly 28 = 0.14 x 200
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.font << " " << c.w << "x" << c.h);
    const double r = TBalloonMemo::CornerRadius(c.font, c.w, c.h);
    EXPECT_NEAR(r, c.radius, 1e-9);
    EXPECT_EQ(TBalloonMemo::CornerSegments(r), c.segments);
    const std::vector<TRealPoint> points{{0, 0},   {c.w, 0},       {c.w, c.h},
                                         {0, c.h}, {c.w / 2, c.h}, {c.w / 2, c.h}};
    const TBalloonShape shape = TBalloonMemo::Shape(points, c.font);
    ASSERT_EQ(int(shape.OutLine.size()), 4 * (c.segments + 1) + 1);
    // From the left side's upper end over the top, clockwise, closed.
    EXPECT_TRUE(Near(shape.OutLine.front(), {0, r}));
    EXPECT_TRUE(Near(shape.OutLine[size_t(c.segments)], {r, 0}));
    EXPECT_TRUE(Near(shape.OutLine[size_t(c.segments) + 1], {c.w - r, 0}));
    EXPECT_TRUE(Near(shape.OutLine[size_t(2 * c.segments + 2)], {c.w, c.h - r}));
    EXPECT_EQ(shape.OutLine.back(), shape.OutLine.front());
    // The tail's points coincide: no tail.
    EXPECT_EQ(shape.DrawLine, shape.OutLine);
  }
  // The default balloon: radius 16, 18 segments, 77 outline points.
  TBitmap bitmap(200, 100);
  balloon->DrawObj(bitmap.Canvas(), balloon->Polygon());
  EXPECT_EQ(balloon->DtCount(), 77);
  EXPECT_EQ(balloon->DrawLine().size(), 80u);
}

TEST_F(Balloon, ATailCloserThanSixPixelsIsNotDrawn) {
  std::vector<TRealPoint> points = TBalloonMemo::DefaultPolygon();
  for (const double length : {0.0, 3.0, 5.0, 5.5}) {
    SCOPED_TRACE(length);
    points[5] = {80, 59 + length};
    const TBalloonShape shape = TBalloonMemo::Shape(points, -32);
    EXPECT_EQ(shape.DrawLine == shape.OutLine, length <= 5);
  }
}

TEST_F(Balloon, TheTailIsSplicedBetweenItsCrossingsWithTheOutline) {
  // Down from the middle of the bottom edge: both sides cross the bottom
  // edge (segment 56-57), the right one (seen from the straightened tail's
  // left side) first as the outline runs.
  const std::vector<TRealPoint> down = TBalloonMemo::DefaultPolygon();
  const TBalloonShape shape = TBalloonMemo::Shape(down, -32);
  ASSERT_EQ(shape.K1, 57);
  ASSERT_EQ(shape.K2, 57);
  EXPECT_TRUE(Near(shape.X1, {88, 59}));
  EXPECT_TRUE(Near(shape.X2, {72, 59}));
  std::vector<TRealPoint> expected(shape.OutLine.begin(), shape.OutLine.begin() + 57);
  expected.insert(expected.end(), {shape.X1, {80, 72}, shape.X2});
  expected.insert(expected.end(), shape.OutLine.begin() + 57, shape.OutLine.end());
  EXPECT_EQ(shape.DrawLine, expected);

  // Out to the left at the outline's start: the sides fall on the last
  // segment and on the first arc, and the shape closes through X2 and the
  // two outline points after it.
  std::vector<TRealPoint> left = down;
  left[4] = {0, 16};
  left[5] = {-30, 16};
  const TBalloonShape wrap = TBalloonMemo::Shape(left, -32);
  ASSERT_GT(wrap.K1, wrap.K2);
  EXPECT_EQ(wrap.K1, 76);
  EXPECT_GT(wrap.K2, 0);
  std::vector<TRealPoint> closed(wrap.OutLine.begin() + wrap.K2 + 1,
                                 wrap.OutLine.begin() + wrap.K1);
  closed.insert(closed.end(), {wrap.X1,
                               {-30, 16},
                               wrap.X2,
                               wrap.OutLine[size_t(wrap.K2)],
                               wrap.OutLine[size_t(wrap.K2) + 1]});
  EXPECT_EQ(wrap.DrawLine, closed);
  EXPECT_EQ(wrap.DrawLine.front(), wrap.DrawLine.back());
  // Clockwise: up the left side to X1, out to the tip, back in at X2.
  EXPECT_GT(wrap.X1.ry, 16);
  EXPECT_LT(wrap.X2.ry, 16);
}

// The body, filled, with the tail; the corners are round and the room
// beside the tail stays empty.
TEST_F(Balloon, DrawsTheFilledBodyWithItsTail) {
  auto balloon = Make<TBalloonMemo>();
  balloon->Param.FaceColor = 0x0000FF;
  balloon->Move({20, 20}, nullptr, true);
  TBitmap bitmap(220, 120);
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(TRect{0, 0, 220, 120});
  balloon->DrawObj(bitmap.Canvas(), balloon->Polygon());
  EXPECT_EQ(bitmap.Pixel(30, 40), TColor(0x0000FF));  // body
  EXPECT_EQ(bitmap.Pixel(100, 83), TColor(0x0000FF)); // tail
  EXPECT_EQ(bitmap.Pixel(60, 85), clWhite);           // beside the tail
  EXPECT_EQ(bitmap.Pixel(21, 21), clWhite);           // outside the round corner
  EXPECT_EQ(bitmap.Pixel(100, 20), clBlack);          // the outline
}

TEST_F(Balloon, CornerDragsKeepTheBodyAtLeast23AndTheTailInPlace) {
  auto balloon = Make<TBalloonMemo>();
  const TGrabRect grabs = Grabs(*balloon);
  const struct {
    int grab;
    TPoint offset;
    bool accepted;
  } cases[] = {
      {2, {-137, 0}, true},  {2, {-138, 0}, false}, {2, {0, -36}, true},
      {2, {0, -37}, false},  {0, {137, 0}, true},   {0, {0, 37}, false},
      {1, {-160, 0}, false}, {3, {0, -60}, false},  {6, {0, 0}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.grab << " " << c.offset.X << "," << c.offset.Y);
    TPoint offset = c.offset;
    EXPECT_EQ(balloon->CheckForm(c.grab, grabs, offset), c.accepted);
  }
  // The bottom-right corner from (160, 59) to (320, 118): the tail keeps
  // its place relative to the body.
  const TGrabRect moved = balloon->FormatGrab(2, {160, 59}, grabs, 1);
  EXPECT_TRUE(Near(moved[1], {320, 0}));
  EXPECT_EQ(moved[2], (TRealPoint{320, 118}));
  EXPECT_TRUE(Near(moved[3], {0, 118}));
  EXPECT_EQ(moved[4], (TRealPoint{160, 118}));
  EXPECT_EQ(moved[5], (TRealPoint{160, 144}));
  // The tail's grips move alone.
  const TGrabRect tip = balloon->FormatGrab(5, {10, 20}, grabs, 1);
  EXPECT_EQ(tip[5], (TRealPoint{90, 92}));
  EXPECT_EQ(tip[2], grabs[2]);
}

TEST_F(Balloon, TheTailBaseSnapsOntoTheOutlineAndTheTipStaysOutside) {
  auto balloon = Make<TBalloonMemo>();
  const TGrabRect grabs = Grabs(*balloon);
  // Into the body towards the right side: onto the nearest foot there.
  TPoint offset{70, -29};
  ASSERT_TRUE(balloon->CheckForm(4, grabs, offset));
  EXPECT_EQ(offset, (TPoint{80, -29}));
  // Out below the bottom edge: back onto it.
  offset = {-30, 12};
  ASSERT_TRUE(balloon->CheckForm(4, grabs, offset));
  EXPECT_EQ(offset, (TPoint{-30, 0}));
  // The tip into the body is refused, outside it is taken.
  offset = {0, -30};
  EXPECT_FALSE(balloon->CheckForm(5, grabs, offset));
  offset = {40, 10};
  EXPECT_TRUE(balloon->CheckForm(5, grabs, offset));
  EXPECT_EQ(offset, (TPoint{40, 10}));
}

// A body of no width or height (a damaged record) gives no scale: the
// tail keeps its points instead of going to NaN.
TEST_F(Balloon, ABodyWithoutSizeKeepsItsTail) {
  auto balloon = Make<TBalloonMemo>();
  for (const std::vector<TRealPoint> &points :
       {std::vector<TRealPoint>{{0, 0}, {0, 0}, {0, 59}, {0, 59}, {0, 59}, {0, 80}},
        std::vector<TRealPoint>{{0, 0}, {160, 0}, {160, 0.5}, {0, 0.5}, {80, 0}, {80, 20}}}) {
    const TGrabRect grabs(points.begin(), points.end());
    const TGrabRect moved = balloon->FormatGrab(2, {100, 40}, grabs, 1);
    EXPECT_EQ(moved[4], grabs[4]);
    EXPECT_EQ(moved[5], grabs[5]);
    EXPECT_EQ(moved[2], (TRealPoint{grabs[2].rx + 100, grabs[2].ry + 40}));
  }
}

TEST_F(Balloon, OnlyTheBodyIsHit) {
  auto balloon = Make<TBalloonMemo>();
  EXPECT_EQ(balloon->Search({80, 30}, k_allObj), balloon.get());
  EXPECT_EQ(balloon->Search({80, 60}, k_allObj), nullptr); // the tail, inside the bounds
  EXPECT_EQ(balloon->Search({161, 30}, k_allObj), nullptr);
}

TEST_F(Balloon, WhileDrawnOutTheTailHangsFromTheBottomMiddle) {
  auto balloon = Make<TBalloonMemo>();
  std::vector<TRealPoint> rect{{50, 40}, {250, 40}, {250, 140}, {50, 140}, {0, 0}, {0, 0}};
  EXPECT_FALSE(balloon->IsCreateEnd(mbLeft, 0, rect, {250, 140}));
  EXPECT_EQ(rect[4], (TRealPoint{150, 140}));
  EXPECT_EQ(rect[5], (TRealPoint{150, 148}));
  rect[2] = {300, 200};
  rect[3] = {50, 200};
  EXPECT_TRUE(balloon->IsCreateEnd(mbRight, 0, rect, {300, 200}));
  EXPECT_EQ(rect[4], (TRealPoint{175, 200}));
  EXPECT_EQ(rect[5], (TRealPoint{175, 208}));
}

TEST_F(Balloon, RecordsRoundTripAndTheRegistryMakesBalloons) {
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("吹き出し"));
  auto *balloon = dynamic_cast<TBalloonMemo *>(made.get());
  ASSERT_NE(balloon, nullptr);
  EXPECT_EQ(balloon->Param.Grabs, 6);
  EXPECT_EQ(balloon->ObjInfo().ClassName, QStringLiteral("文字"));
  SetText(*balloon, QStringLiteral("こんにちは\r\n2"));
  balloon->Move({40, 30}, nullptr, true);
  const QByteArray record = Record(*balloon);
  bool consumed = false;
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("吹き出し"), record, &consumed);
  ASSERT_TRUE(back);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(back->Polygon(), balloon->Polygon());
  EXPECT_EQ(Text(*back), QStringLiteral("こんにちは\r\n2"));
  EXPECT_EQ(Record(*back), record);
}

// A balloon record older than 2.0: the drawable options in their old form,
// then the balloon's text record: a font, two bytes, an Int32, a byte and
// the text.
TEST_F(Balloon, AnOldRecordGivesItsTextInItsFontWithAMarginAndNoKinsoku) {
  auto balloon = Make<TBalloonMemo>();
  TMetaStream full;
  balloon->SaveToMStream(full);
  TMetaStream setup;
  balloon->AbSpec()->SaveToStream(setup);
  QByteArray head = full.Bytes().left(full.Bytes().size() - 32 - setup.Bytes().size());
  const float old = 1.8f;
  std::memcpy(head.data() + 4, &old, 4);
  TMetaStream tail;
  for (int i = 0; i < 4; ++i)
    tail.WriteBuffer(QString());
  TFont font;
  font.SetName(QStringLiteral("Noto Serif CJK JP"));
  font.SetSize(20);
  tail.WriteBuffer(font);
  const char unused[7] = {9, 8, 7, 6, 5, 4, 3};
  tail.WriteBuffer(unused, 7);
  tail.WriteBuffer(QStringLiteral("ふきだし"));
  QByteArray record = head + tail.Bytes();
  const int32_t size = int32_t(record.size() - 4);
  std::memcpy(record.data(), &size, 4);

  bool consumed = false;
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("吹き出し"), record, &consumed);
  ASSERT_TRUE(back);
  EXPECT_TRUE(consumed);
  auto &read = static_cast<TBalloonMemo &>(*back);
  EXPECT_EQ(Text(read), QStringLiteral("ふきだし"));
  EXPECT_EQ(read.AbSpec()->Margin(), (TRealRect{1.0, 0, 0, 0}));
  EXPECT_FALSE(read.AbSpec()->Kinsoku());
  EXPECT_EQ(read.AbSpec()->Text().GetItemAttr(0)->Font()->Name(),
            QStringLiteral("Noto Serif CJK JP"));
}

TEST_F(Balloon, AValueFromATextBoxIsPouredInBehindTheText) {
  auto balloon = Make<TBalloonMemo>();
  auto box = Make<TEditorObj>();
  SetText(*box, QStringLiteral("12\r\n34"));
  const QVariant sender = QVariant::fromValue<TCommonObj *>(box.get());
  ASSERT_TRUE(balloon->Data(QStringLiteral("固有値"), {sender, QString(), QString()}));
  EXPECT_EQ(Text(*balloon), QStringLiteral("12\r\n34"));
  // A computed value replaces the text by its lines.
  ASSERT_TRUE(balloon->Data(QStringLiteral("固有値"),
                            {sender, QStringLiteral("5"), QStringLiteral("計算値")}));
  EXPECT_EQ(Text(*balloon), QStringLiteral("5"));
}

} // namespace
} // namespace lumora::test
