// The number line "数直線", the equal-division lines "等分線" and the
// proportional number line "比例数直線": their ticks and lines on the pixels
// of a bitmap at 96 dpi, their "固有値", their grips, and records that come
// back byte for byte with the scale and count they carry in the common
// parameter block.
#include <vector>

#include "core/drawable/DrawExe.h"
#include "teaching_tools/DivisionLines.h"
#include "teaching_tools/Masu.h"
#include "teaching_tools/NumberLine.h"
#include "teaching_tools/ProportionalLine.h"
#include "tests/teaching_tools/ToolFixture.h"
#include "tests/teaching_tools/ToolPixels.h"

namespace lumora::test {
namespace {

constexpr double kUnit = 96 / 25.4 * 10;

class NumberLinesTest : public ToolFixture {
protected:
  // The object drawn alone on a white bitmap, moved by (dx, dy).
  static TBitmap Drawn(TDrawObj &aObj, double dx, double dy, int w = 240, int h = 100) {
    TBitmap bitmap = Blank(w, h);
    aObj.DrawObj(bitmap.Canvas(), Shifted(aObj.Polygon(), dx, dy));
    return bitmap;
  }
  // Where each run of ink in row y starts, between x0 and x1.
  static std::vector<int> Runs(const TBitmap &aBitmap, int y, int x0, int x1) {
    std::vector<int> starts;
    bool inRun = false;
    for (int x = x0; x <= x1; ++x) {
      const bool ink = aBitmap.Pixel(x, y) == kInk;
      if (ink && !inRun) starts.push_back(x);
      inRun = ink;
    }
    return starts;
  }
  static QVariant Read(TCommonObj &aObj) {
    QVariantList result;
    if (!aObj.Value(QString::fromUtf16(TDrawObj::kValueCommand), result) || result.isEmpty())
      return QVariant();
    return result[0];
  }
  static bool Give(TCommonObj &aObj, int64_t aValue) {
    return aObj.Data(QString::fromUtf16(TDrawObj::kValueCommand),
                     {QVariant(), QVariant(qint64(aValue))});
  }
  // The record written, read back and written again.
  template <class T> static std::unique_ptr<T> RoundTrip(T &aObj) {
    const QByteArray record = Record(aObj);
    TMetaStream drawable;
    aObj.TDrawObj::SaveOption(drawable);
    EXPECT_TRUE(record.endsWith(drawable.Bytes()));
    bool consumed = false;
    std::unique_ptr<TCommonObj> read = ReadRecord(aObj.Param.ObjName, record, &consumed);
    EXPECT_TRUE(consumed);
    std::unique_ptr<T> back(dynamic_cast<T *>(read.release()));
    if (!back) return nullptr;
    EXPECT_EQ(back->Polygon(), aObj.Polygon());
    EXPECT_EQ(Record(*back), record);
    return back;
  }
};

// ---- Number line ----

TEST_F(NumberLinesTest, NewNumberLineTicksWholeUnitsAndReadsFifty) {
  std::unique_ptr<TNumbers1> line = Make<TNumbers1>();
  EXPECT_EQ(line->Param.Grabs, 10);
  EXPECT_EQ(line->Param.ActType, (TActType{atShow, atSize}));
  EXPECT_NEAR(line->Unit(), kUnit, 1e-3);
  EXPECT_EQ(Read(*line), QVariant(qint64(50)));
  // Left end at x = 10: the zero line, four ticks and the last at 198.975.
  const TBitmap bitmap = Drawn(*line, 104, 10);
  EXPECT_EQ(Runs(bitmap, 15, 0, 230), (std::vector<int>{10, 48, 86, 123, 161, 199}));
  // The coarse scale: no half or tenth ticks, the axis along the bottom.
  EXPECT_EQ(Runs(bitmap, 35, 0, 230), (std::vector<int>{10, 48, 86, 123, 161, 199}));
  EXPECT_EQ(bitmap.Pixel(30, 40), kInk);
  EXPECT_NE(bitmap.Pixel(30, 41), kInk);

  for (TSysMode mode : {smAuthor, smExec}) {
    std::unique_ptr<TNumbers1> made = Make<TNumbers1>(mode);
    EXPECT_NE(dynamic_cast<TNumbers1Make *>(made->Maker()), nullptr);
    EXPECT_EQ(dynamic_cast<TDrawExe *>(made->Ex()) != nullptr, mode == smExec);
  }
}

// A new number line and litre box hold their count in the text from the
// start, so that a re-make (an undo re-makes what it puts back) leaves
// their record as it was.
TEST_F(NumberLinesTest, ANewLineAndBoxKeepTheirRecordThroughAReMake) {
  const auto entry = [](TCommonObj &aObj) {
    TMetaStream stream;
    aObj.SaveToStream(stream);
    return stream.Bytes();
  };
  std::unique_ptr<TNumbers1> line = Make<TNumbers1>();
  std::unique_ptr<TkMasu> box = Make<TkMasu>();
  EXPECT_EQ(line->Param.Text, QStringLiteral("1"));
  EXPECT_EQ(box->Param.Text, QStringLiteral("10"));
  for (TCommonObj *obj : std::initializer_list<TCommonObj *>{line.get(), box.get()}) {
    const QByteArray before = entry(*obj);
    obj->ReMake();
    EXPECT_EQ(entry(*obj), before) << obj->Param.ObjName.toStdString();
  }
}

TEST_F(NumberLinesTest, FineScaleTravelsInTheTextAndDrawsTenths) {
  std::unique_ptr<TNumbers1> line = Make<TNumbers1>();
  line->SetScale(3);
  EXPECT_EQ(line->Param.Text, QStringLiteral("3"));
  std::unique_ptr<TNumbers1> back = RoundTrip(*line);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Scale(), 3);
  const TBitmap bitmap = Drawn(*back, 104, 10);
  // Tenths reach 0.3 of the height, halves half of it.
  const std::vector<int> whole{10, 48, 86, 123, 161, 199};
  std::vector<int> low = Runs(bitmap, 35, 0, 230);
  EXPECT_EQ(low.size(), 51u); // every tenth from 0 to 5 units
  EXPECT_EQ(low[1], 14);
  EXPECT_EQ(low[5], 29);
  EXPECT_EQ(Runs(bitmap, 28, 0, 230).size(), 11u);
  EXPECT_EQ(Runs(bitmap, 22, 0, 230), whole);

  // A text that is no scale draws whole ticks only.
  back->Param.Text = QStringLiteral("x");
  back->ReMake();
  EXPECT_EQ(back->Scale(), 1);
  EXPECT_EQ(back->Param.Text, QStringLiteral("1"));
}

TEST_F(NumberLinesTest, ValueSetsTheUnitFromTheLeftEnd) {
  std::unique_ptr<TNumbers1> line = Make<TNumbers1>();
  EXPECT_FALSE(Give(*line, 0));
  EXPECT_NEAR(line->Unit(), kUnit, 1e-3);
  ASSERT_TRUE(Give(*line, 35));
  EXPECT_NEAR(line->Polygon()[8].rx - line->Polygon()[9].rx, 54, 1e-9);
  EXPECT_EQ(Read(*line), QVariant(qint64(35)));

  // The left end pulled out 50 beyond the zero point: ticks left of zero,
  // and Data measures from the left end, so Value reads otherwise.
  ASSERT_TRUE(line->DragGrab(9, {-50, 0}));
  EXPECT_EQ(line->Polygon()[4].rx, 0 - 94);
  EXPECT_EQ(line->Polygon()[9].rx, -144);
  ASSERT_TRUE(Give(*line, 30));
  EXPECT_NE(Read(*line), QVariant(qint64(30)));
  // A unit that would fall under a pixel beyond the zero point, or behind
  // it, is refused.
  const std::vector<TRealPoint> before = line->Polygon();
  EXPECT_FALSE(Give(*line, 47));
  EXPECT_FALSE(Give(*line, 2147483647));
  EXPECT_EQ(line->Polygon(), before);

  // A damaged record with no unit: no quantity, and drawing ends.
  std::vector<TRealPoint> P = line->Polygon();
  P[8] = P[4];
  line->GrabToPolygon(P);
  EXPECT_FALSE(Read(*line).isValid());
  line->SetScale(3);
  const TBitmap bitmap = Drawn(*line, 154, 10);
  EXPECT_EQ(bitmap.Pixel(100, 40), kInk);
}

TEST_F(NumberLinesTest, NumberLineGrips) {
  std::unique_ptr<TNumbers1> line = Make<TNumbers1>();
  TGrabRect g(10);
  line->PolygonToGrab(g);
  const auto check = [&](int n, TPoint offset) { return line->CheckForm(n, g, offset); };
  const struct {
    int grab;
    TPoint offset;
    bool allowed;
  } cases[] = {
      {4, {0, 0}, false},   {4, {30, 0}, false},   {9, {-40, 0}, true},   {9, {1, 0}, false},
      {8, {30, 0}, true},   {8, {-30, 0}, false},  {8, {140, 0}, true},   {8, {145, 0}, false},
      {5, {-140, 0}, true}, {5, {-145, 0}, false}, {7, {0, -20}, true},   {7, {0, -21}, false},
      {0, {0, 19}, true},   {0, {0, 21}, false},   {2, {-180, 0}, false}, {3, {0, -25}, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(check(c.grab, c.offset), c.allowed)
        << c.grab << " by " << c.offset.X << "," << c.offset.Y;
  // The unit point slides on the middle line; the value follows it.
  ASSERT_TRUE(line->DragGrab(8, {0 + 16, 7}));
  EXPECT_NEAR(line->Polygon()[8].ry, 15, 1e-9);
  // Stretching the line stretches the scale: the value stays.
  const QVariant value = Read(*line);
  ASSERT_TRUE(line->DragGrab(2, {60, 0}));
  EXPECT_EQ(Read(*line), value);
  EXPECT_FALSE(line->DragGrab(4, {10, 0}));
}

// ---- Equal-division lines ----

TEST_F(NumberLinesTest, EqualDivisionLinesDivideTheWidth) {
  std::unique_ptr<TNumbers2> lines = Make<TNumbers2>();
  EXPECT_EQ(lines->Param.ObjValue(), 10);
  EXPECT_EQ(Read(*lines), QVariant(int32_t(10)));
  const TBitmap ten = Drawn(*lines, 10, 10, 160, 90);
  std::vector<int> at{10};
  for (int k = 1; k <= 9; ++k)
    at.push_back(RoundReal(10 + 13.2 * k));
  at.push_back(142);
  EXPECT_EQ(Runs(ten, 40, 0, 150), at);
  // Open at the top, never filled.
  EXPECT_NE(ten.Pixel(70, 10), kInk);
  EXPECT_EQ(ten.Pixel(70, 76), kInk);
  EXPECT_EQ(ten.Pixel(17, 40), clWhite);

  EXPECT_FALSE(Give(*lines, 0));
  ASSERT_TRUE(Give(*lines, 3));
  EXPECT_EQ(Runs(Drawn(*lines, 10, 10, 160, 90), 40, 0, 150), (std::vector<int>{10, 54, 98, 142}));
  ASSERT_TRUE(Give(*lines, 1));
  EXPECT_EQ(Runs(Drawn(*lines, 10, 10, 160, 90), 40, 0, 150), (std::vector<int>{10, 142}));
  // No upper limit here, but at most a line per pixel is drawn.
  ASSERT_TRUE(Give(*lines, 2147483647));
  EXPECT_EQ(Read(*lines), QVariant(int32_t(2147483647)));
  const TBitmap full = Drawn(*lines, 10, 10, 160, 90);
  for (int x = 10; x <= 142; ++x)
    EXPECT_EQ(full.Pixel(x, 40), kInk) << x;

  ASSERT_TRUE(Give(*lines, 80));
  std::unique_ptr<TNumbers2> back = RoundTrip(*lines);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Parts(), 80);
  // A count lost from the record comes from the text, else 10.
  back->Param.SetObjValue(0);
  back->ReMake();
  EXPECT_EQ(back->Parts(), 10);

  // Without a line colour nothing shows, yet it is hit.
  lines->Param.LineColor = clNone;
  const TBitmap none = Drawn(*lines, 10, 10, 160, 90);
  EXPECT_TRUE(Runs(none, 40, 0, 150).empty());
  EXPECT_TRUE(Runs(none, 76, 0, 150).empty());
  EXPECT_TRUE(lines->PtInObj({60, 30}));
  EXPECT_FALSE(lines->PtInObj({160, 30}));
}

// ---- Proportional number line ----

TEST_F(NumberLinesTest, ProportionalLineTicksBothLinesAndReadsFifteen) {
  std::unique_ptr<TNumbersH> line = Make<TNumbersH>();
  EXPECT_EQ(line->Param.Text, QStringLiteral("1"));
  EXPECT_EQ(Read(*line), QVariant(qint64(15)));
  // Left end at x = 10, top at y = 10.
  const std::vector<int> all{10, 40, 70, 100, 130, 160, 169};
  TBitmap bitmap = Drawn(*line, 104, 10);
  EXPECT_EQ(Runs(bitmap, 15, 0, 230), all);
  EXPECT_EQ(Runs(bitmap, 65, 0, 230), all);
  // The lines 10 inside the top and the bottom; the ticks 20 long.
  EXPECT_EQ(bitmap.Pixel(25, 20), kInk);
  EXPECT_EQ(bitmap.Pixel(25, 60), kInk);
  EXPECT_NE(bitmap.Pixel(40, 40), kInk);

  line->SetTicksShown(false);
  EXPECT_EQ(line->Param.Text, QStringLiteral("3"));
  std::unique_ptr<TNumbersH> back = RoundTrip(*line);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->TicksShown());
  bitmap = Drawn(*back, 104, 10);
  EXPECT_EQ(Runs(bitmap, 15, 0, 230), (std::vector<int>{10, 40, 169}));
  EXPECT_EQ(Runs(bitmap, 65, 0, 230), (std::vector<int>{10, 40, 169}));
}

TEST_F(NumberLinesTest, ProportionalLineTickDrags) {
  std::unique_ptr<TNumbersH> line = Make<TNumbersH>();
  // The first tick 10 down: ticks 40 long, the lines 10 nearer the middle.
  ASSERT_TRUE(line->DragGrab(4, {0, 10}));
  TBitmap bitmap = Drawn(*line, 104, 10);
  for (int y = 10; y <= 70; ++y)
    EXPECT_EQ(bitmap.Pixel(40, y), kInk) << y;
  EXPECT_EQ(bitmap.Pixel(25, 30), kInk);
  EXPECT_EQ(bitmap.Pixel(25, 50), kInk);
  EXPECT_NE(bitmap.Pixel(25, 20), kInk);
  EXPECT_NE(bitmap.Pixel(25, 60), kInk);
  EXPECT_EQ(line->Polygon()[8].ry, line->Polygon()[4].ry);

  // The end tick left of the first: those two alone.
  ASSERT_TRUE(line->DragGrab(8, {-140, 0}));
  bitmap = Drawn(*line, 104, 10);
  EXPECT_EQ(Runs(bitmap, 15, 0, 230), (std::vector<int>{10, 29, 40}));

  // A spacing under a pixel is refused; a damaged one draws and ends.
  EXPECT_FALSE(line->DragGrab(4, {-30, 0}));
  EXPECT_TRUE(line->DragGrab(4, {-29, 0}));
  std::vector<TRealPoint> P = line->Polygon();
  P[4] = P[0];
  P[8] = {P[0].rx + 0.5, P[0].ry};
  line->GrabToPolygon(P);
  EXPECT_FALSE(Read(*line).isValid());
  Drawn(*line, 104, 10);
  // Data puts the end tick on the upper line at the distance asked for.
  ASSERT_TRUE(Give(*line, 21));
  EXPECT_EQ(Read(*line), QVariant(qint64(21)));
  EXPECT_EQ(line->Polygon()[8].ry, line->Polygon()[4].ry);
  EXPECT_FALSE(Give(*line, 0));
}

} // namespace
} // namespace lumora::test
