// Guide lines: the grid and its labels over the page surface, what a click
// hits, the cursor, snapping onto the nearer line, and what a guide line
// may not be (linked, stored, made in presentation).
#include <gtest/gtest.h>

#include "core/book/MetaBook.h"
#include "figures/Lines.h"
#include "figures/ReferLines.h"
#include "platform/text/CodePage932.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/input/Adsorb.h"
#include "tests/figures/FigureFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

constexpr TColor kBlue = 0xFF0000;

class ReferLineTest : public FigureFixture {
protected:
  void SetUp() override {
    FigureFixture::SetUp();
    // The page surface the lines span.
    base_ = std::make_unique<TBaseForm>(TCoreContext::Get());
    base_->resize(1024, 768);
  }
  void TearDown() override {
    base_.reset();
    FigureFixture::TearDown();
  }

  static std::unique_ptr<TReferCross> CrossAt(TRealPoint aAt) {
    std::unique_ptr<TReferCross> cross = Make<TReferCross>();
    cross->Move(aAt, nullptr, false);
    return cross;
  }
  // Whether anything is drawn on the row (aRow) or column (aColumn)
  // between aFrom and aTo.
  static bool InkInRow(const TBitmap &aBitmap, int aRow, int aFrom, int aTo) {
    for (int x = aFrom; x < aTo; ++x)
      if (aBitmap.Pixel(x, aRow) != clWhite) return true;
    return false;
  }
  static bool InkInColumn(const TBitmap &aBitmap, int aColumn, int aFrom, int aTo) {
    for (int y = aFrom; y < aTo; ++y)
      if (aBitmap.Pixel(aColumn, y) != clWhite) return true;
    return false;
  }

  std::unique_ptr<TBaseForm> base_;
};

TEST_F(ReferLineTest, TheCrossDrawsAGridOverTheSurfaceWithItsTwoLabels) {
  const struct {
    TRealPoint at;
    std::vector<int> columns, rows; // the grid lines drawn
    const char *labelV, *labelH;    // empty: no label that way
  } cases[] = {
      {{400, 300}, {400, 800}, {300, 600}, "400", "300"},
      {{40, 30}, {40, 80, 1000}, {30, 60, 750}, " 40", " 30"},
      {{0, 300}, {}, {300, 600}, "", "300"},
      {{0.4, 300}, {}, {300, 600}, "", "300"}, // a scaled coordinate rounding to 0
      {{400, -5}, {400, 800}, {}, "400", ""},
      {{1500, 300}, {}, {300, 600}, "", "300"}, // beyond the surface: no line, no label
  };
  // One cross moved from case to case: each drawing places its labels
  // afresh.
  std::unique_ptr<TReferCross> cross = Make<TReferCross>();
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.rx << "," << c.at.ry);
    cross->SetPolygon(std::vector<TRealPoint>{c.at});
    TBitmap bitmap = Blank(1024, 768);
    cross->DrawObj(bitmap.Canvas());
    const TFont font = bitmap.Canvas().Font();
    EXPECT_EQ(font.Name(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(font.Style(), fsBold);
    EXPECT_EQ(font.Size(), 10);
    const int h = std::abs(font.Height());
    const auto width = [&bitmap](const char *aText) {
      return bitmap.Canvas().TextWidth(QString::fromUtf8(aText));
    };
    bitmap.Canvas().End();
    // Lines in blue across the whole surface, none between them.
    for (int x : c.columns) {
      EXPECT_EQ(bitmap.Pixel(x, 200), kBlue) << x;
      EXPECT_EQ(bitmap.Pixel(x, 767), kBlue) << x;
    }
    for (int y : c.rows) {
      EXPECT_EQ(bitmap.Pixel(500, y), kBlue) << y;
      EXPECT_EQ(bitmap.Pixel(1023, y), kBlue) << y;
    }
    if (c.columns.empty()) EXPECT_FALSE(InkInRow(bitmap, 200, 0, 1024));
    if (c.rows.empty()) EXPECT_FALSE(InkInColumn(bitmap, 500, 0, 768));
    if (c.columns.size() == 2) EXPECT_FALSE(InkInRow(bitmap, 200, 401, 800));
    // The labels: right of the first vertical line at the top, above the
    // first horizontal line at the left edge.
    const TRect v = cross->TextRectV(), h_ = cross->TextRectH();
    if (*c.labelV) {
      const int s = c.columns.front();
      EXPECT_EQ(v, (TRect{s + 2, 0, s + 2 + width(c.labelV), h}));
      EXPECT_TRUE(InkInRow(bitmap, h / 2, v.Left, v.Right));
    } else {
      EXPECT_TRUE(v.IsEmpty());
    }
    if (*c.labelH) {
      const int s = c.rows.front();
      EXPECT_EQ(h_, (TRect{0, s - h, width(c.labelH), s}));
      EXPECT_TRUE(InkInRow(bitmap, s - h / 2, h_.Left, h_.Right));
    } else {
      EXPECT_TRUE(h_.IsEmpty());
    }
  }
}

// A point from a damaged record, far beyond the surface or no number,
// draws no line.
TEST_F(ReferLineTest, ACrossFarOffTheSurfaceDrawsNoLine) {
  for (const TRealPoint at : {TRealPoint{3e9, 1e300}, TRealPoint{NAN, NAN}}) {
    std::unique_ptr<TReferCross> cross = Make<TReferCross>();
    cross->SetPolygon(std::vector<TRealPoint>{at});
    TBitmap bitmap = Blank(1024, 768);
    cross->DrawObj(bitmap.Canvas());
    bitmap.Canvas().End();
    EXPECT_FALSE(InkInRow(bitmap, 400, 0, 1024));
    EXPECT_FALSE(InkInColumn(bitmap, 500, 0, 768));
    EXPECT_EQ(cross->Search({500, 400}, k_noRock), nullptr);
  }
}

TEST_F(ReferLineTest, AClickHitsTheFirstLinesAndTheLabelsOnly) {
  std::unique_ptr<TReferCross> cross = CrossAt({400, 300});
  TBitmap bitmap = Blank(1024, 768);
  cross->DrawObj(bitmap.Canvas());
  const TRect label = cross->TextRectV();
  const struct {
    TRealPoint at;
    bool hit;
    TCursor cursor;
  } cases[] = {
      {{405, 100}, true, crHSplit},  {{395, 700}, true, crHSplit},
      {{406, 100}, false, crHSplit}, {{800, 100}, false, crVSplit}, // the second grid line
      {{100, 295}, true, crVSplit},  {{100, 294}, false, crVSplit},
      {{100, 600}, false, crVSplit}, {{double(label.Left + 6), 5}, true, crHSplit}, // label "400"
      {{5, 290}, true, crVSplit},                                                   // label "300"
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.rx << "," << c.at.ry);
    EXPECT_EQ(cross->Search(c.at, k_noRock) == cross.get(), c.hit);
    EXPECT_EQ(cross->Cursor(int(c.at.rx), int(c.at.ry)), c.cursor);
  }
}

// A grab point 10 pixels right of the vertical line and 50 below the
// crossing snaps onto the vertical line at its own height.
TEST_F(ReferLineTest, ADraggedObjectSnapsOntoTheNearerLine) {
  std::unique_ptr<TReferCross> cross = CrossAt({400, 300});
  EXPECT_EQ(cross->AdsorbPointAt({410, 350}), (TRealPoint{400, 350}));
  EXPECT_EQ(cross->AdsorbPointAt({460, 310}), (TRealPoint{460, 300}));

  TAdsorbDe snapper;
  snapper.SetAdsorbMode(true);
  snapper.AddObj(cross.get());
  std::unique_ptr<TStraight> line = Make<TStraight>();
  const std::vector<TRealPoint> ends{{410, 350}, {530, 450}};
  line->SetPolygon(ends);
  ASSERT_TRUE(snapper.Open(line.get()));
  EXPECT_TRUE(snapper.Close(TGrabRect(ends)));
  EXPECT_EQ(line->Polygon(), (std::vector<TRealPoint>{{400, 350}, {520, 450}}));
  // Beyond the capture distance nothing moves.
  const std::vector<TRealPoint> far{{430, 360}, {530, 450}};
  line->SetPolygon(far);
  ASSERT_TRUE(snapper.Open(line.get()));
  EXPECT_FALSE(snapper.Close(TGrabRect(far)));
  EXPECT_EQ(line->Polygon(), far);
}

TEST_F(ReferLineTest, TheKindsAreAuthorAidsThatNothingLinksTo) {
  const struct {
    const char16_t *kind;
    int32_t value;
    TRealPoint grabbed, kept;
  } cases[] = {
      {u"基準線", 3, {120, 80}, {120, 80}},
      {u"垂直基準線", 1, {120, 80}, {120, 0}},
      {u"水平基準線", 2, {120, 80}, {0, 80}},
  };
  for (const auto &c : cases) {
    const QString kind = QString::fromUtf16(c.kind);
    SCOPED_TRACE(kind.toStdString());
    SysInfo().SetSysMode(smExec);
    EXPECT_EQ(ObjClassList().CreateObject(kind), nullptr);
    SysInfo().SetSysMode(smAuthor);
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kind);
    auto *line = dynamic_cast<TReferLine *>(made.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Param.ObjValue(), c.value);
    EXPECT_EQ(line->Param.Layer, 90);
    EXPECT_EQ(line->Param.LineColor, kBlue);
    const TObjInfo info = line->ObjInfo();
    EXPECT_EQ(info.IndexNo, -1);
    EXPECT_TRUE(info.FormType.Contains(otSystem) && info.FormType.Contains(otNoSave) &&
                info.FormType.Contains(otAuthor));
    EXPECT_EQ(line->GetGrabInfo()->GetGrabForm(0), TGrabType::gfCircle);
    EXPECT_EQ(line->LinkObjFrom(nullptr, 0, 0), nullptr);
    EXPECT_FALSE(line->Link() && line->Link()->CanLink(nullptr));
    line->GrabToPolygon(std::vector<TRealPoint>{c.grabbed});
    EXPECT_EQ(line->Polygon(), std::vector<TRealPoint>{c.kept});
    // Left out of zoomed pictures and printouts.
    TBitmap bitmap = Blank(300, 300);
    line->ZoomDraw(bitmap.Canvas(), 1.0, 0, 0);
    line->PrintObj(bitmap.Canvas(), 1.0, 0, 0);
    bitmap.Canvas().End();
    for (int y = 0; y < 300; ++y)
      ASSERT_FALSE(InkInRow(bitmap, y, 0, 300)) << y;
  }
}

// The page a guide line lies on is saved without it, and the rest of the
// page is kept.
TEST_F(ReferLineTest, ASavedPageLeavesItsGuideLinesOut) {
  std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
  page->Name = page->CreateName(true);
  TCommonObj *kept = page->AddObj(Make<TStraight>());
  TCommonObj *guide = page->AddObj(CrossAt({400, 300}));
  ASSERT_EQ(page->Count(), 2);
  ASSERT_NE(guide, nullptr);
  TMemoryStream stream;
  page->SaveToStream(stream);
  const QByteArray bytes(stream.Memory(), qsizetype(stream.Size()));
  EXPECT_FALSE(bytes.contains(ToCp932(QStringLiteral("基準線"))));
  EXPECT_TRUE(bytes.contains(ToCp932(QStringLiteral("直線"))));
  ASSERT_EQ(page->Count(), 1);
  EXPECT_EQ(page->Items(0), kept);
}

} // namespace
} // namespace lumora::test
