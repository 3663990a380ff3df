// The dimension line "寸法線": the elliptic arc's geometry with a label at
// P1; the label's box, its control on the page surface in either mode, the
// opening delay, the palette bound to it, and its stored form.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

#include "core/drawable/DummyDrawObj.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "figures/DimensionInput.h"
#include "figures/DimensionLine.h"
#include "shell/books/BaseForm.h"
#include "tests/figures/FigureFixture.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

using Points = std::vector<TRealPoint>;

const QString kKind = QStringLiteral("寸法線");

// The bytes of a hex string ("32 81 7B").
QByteArray Hex(const char *aHex) {
  return QByteArray::fromHex(QByteArray(aHex).replace(' ', ""));
}

class DimensionLineTest : public FigureFixture {
protected:
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FigureFixture::TearDown();
  }

  // A line made in aMode with the label aText, re-made.
  static std::unique_ptr<TDimensionLine> Line(const QString &aText = QString(),
                                              TSysMode aMode = smAuthor) {
    std::unique_ptr<TDimensionLine> line = Make<TDimensionLine>(aMode);
    line->SetLabelText(aText);
    line->ReMake();
    return line;
  }

  // aRecord with the bytes after the drawable option block replaced by
  // aLabelBytes (the record's own label is its last two bytes, CR LF, for
  // an empty label), its size made right.
  static QByteArray WithLabelBytes(QByteArray aRecord, const QByteArray &aLabelBytes) {
    aRecord.chop(2);
    aRecord += aLabelBytes;
    qToLittleEndian(int32_t(aRecord.size() - 4), aRecord.data());
    return aRecord;
  }
};

TEST_F(DimensionLineTest, AnArcOfItsOwnKindWithAnEmptyLabelOnTop) {
  const TObjInfo info = TDimensionLine::GetObjInfo();
  EXPECT_EQ(info.IndexNo, 513);
  EXPECT_EQ(info.ClassName, QStringLiteral("図形"));
  EXPECT_EQ(info.Name, kKind);
  EXPECT_EQ(info.Hint, QStringLiteral("寸法線をかく"));
  EXPECT_EQ(info.FilePath, QStringLiteral("EllArc.EMF"));
  EXPECT_TRUE(info.FormType == TFormType{otAtLine});
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kKind);
  auto *line = dynamic_cast<TDimensionLine *>(made.get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Param.ObjName, kKind);
  EXPECT_EQ(line->Param.Grabs, 5);
  EXPECT_FALSE(line->Param.Coating);
  EXPECT_EQ(line->Polygon(), (Points{{-60, 0}, {0, -48}, {60, 0}, {-58, -10}, {58, -10}}));
  EXPECT_TRUE(line->LabelText().isEmpty());

  // The arc is the elliptic arc's of the same points: drawn part and
  // "固有値".
  std::unique_ptr<TEllipticArc> arc = Make<TEllipticArc>();
  arc->SetPolygon(line->Polygon());
  arc->ReMake();
  line->ReMake();
  EXPECT_EQ(line->EllipData().DrawnPart(), arc->EllipData().DrawnPart());
  QVariantList a, b;
  ASSERT_TRUE(line->Value(QStringLiteral("固有値"), a));
  ASSERT_TRUE(arc->Value(QStringLiteral("固有値"), b));
  EXPECT_EQ(a, b);
  // A bow over the top between the ends, through P1; nothing below them.
  const Points drawn = line->EllipData().DrawnPart();
  ASSERT_FALSE(drawn.empty());
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), TRealPoint{0, -48}), drawn.end());
  for (const TRealPoint &p : drawn)
    EXPECT_LT(p.ry, -9) << p.rx;
  EXPECT_NEAR(std::abs(drawn.front().rx), 58, 1.5);
  EXPECT_NEAR(std::abs(drawn.back().rx), 58, 1.5);
}

// The box: max(characters x 14, 50, |half the axis|) wide, 28 high,
// centred on P1.
TEST_F(DimensionLineTest, TheLabelBoxGrowsWithTheLabelAndTheAxis) {
  struct Case {
    const char16_t *label;
    Points polygon;
    TRect box;
  };
  const Points wide{{-150, 0}, {10, -40}, {150, 0}, {-140, -10}, {140, -10}};
  const Points narrow{{-20, 0}, {0, -48}, {20, 0}, {-18, -10}, {18, -10}};
  const Case cases[] = {
      {u"",
       Points(TDimensionLine::DefaultShape().begin(), TDimensionLine::DefaultShape().end()),
       {-30, -62, 30, -34}},
      {u"0123456789",
       Points(TDimensionLine::DefaultShape().begin(), TDimensionLine::DefaultShape().end()),
       {-70, -62, 70, -34}},
      {u"2＋3", narrow, {-25, -62, 25, -34}},
      {u"12", wide, {-65, -54, 85, -26}},
      {u"12345678901", wide, {-67, -54, 87, -26}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.label).toStdString());
    std::unique_ptr<TDimensionLine> line = Line(QString::fromUtf16(c.label));
    line->SetPolygon(c.polygon);
    line->ReMake();
    EXPECT_EQ(line->LabelRect(line->Polygon()), c.box);
  }
}

// In author mode the label is an edit on the page surface: hidden until
// its page opens, disabled for the first moments after, hidden when the
// figure loses atShow or its page is turned away, and gone with the
// figure.
TEST_F(DimensionLineTest, TheAuthorEditShowsWithItsPageAndFollowsTheFigure) {
  TBaseForm surface(TCoreContext::Get());
  surface.resize(800, 600);
  std::unique_ptr<TDimensionLine> line = Line();
  line->Move({200, 200});
  line->ReMake();
  QPointer<QLineEdit> edit = line->CenterLabel();
  ASSERT_TRUE(edit);
  EXPECT_EQ(line->CenterLabelExec(), nullptr);
  EXPECT_EQ(edit->parentWidget(), &surface);
  EXPECT_EQ(edit->alignment(), Qt::AlignCenter);
  EXPECT_EQ(edit->font().family(), FontFamilyFor(QStringLiteral("ms lumora2.0")));
  EXPECT_EQ(edit->font().pixelSize(), 19); // 14 points at 96 pixels per inch
  // Made and drawn, but on no page shown (a page made for its thumbnail).
  EXPECT_TRUE(edit->isHidden());
  EXPECT_EQ(edit->geometry(), QRect(170, 138, 60, 28));

  line->SetLabelText(QStringLiteral("ab"));
  line->Open(1);
  EXPECT_FALSE(edit->isHidden());
  EXPECT_TRUE(line->LabelShown());
  EXPECT_EQ(edit->cursorPosition(), 2);
  EXPECT_FALSE(edit->isEnabled());
  QTimer *timer = line->LabelTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_TRUE(timer->isSingleShot());
  EXPECT_EQ(timer->interval(), 100);
  line->LabelTimerTick();
  EXPECT_TRUE(edit->isEnabled());
  EXPECT_EQ(line->LabelTimer(), nullptr);

  // Typing is the label; the box follows the figure at the next drawing.
  edit->setText(QStringLiteral("0123456789"));
  EXPECT_EQ(line->LabelText(), QStringLiteral("0123456789"));
  line->Move({100, 0});
  line->ReMake();
  EXPECT_EQ(edit->geometry(), QRect(230, 138, 140, 28));

  line->Param.ActType.Exclude(atShow);
  line->ReMake();
  EXPECT_TRUE(edit->isHidden());
  line->Param.ActType.Include(atShow);
  line->ReMake();
  EXPECT_FALSE(edit->isHidden());
  line->Close();
  EXPECT_TRUE(edit->isHidden());
  line->ReMake();
  EXPECT_TRUE(edit->isHidden());
  // A hidden figure's page opened again without a drawing: still hidden.
  line->Param.ActType.Exclude(atShow);
  line->Open(1);
  EXPECT_TRUE(edit->isHidden());

  line.reset();
  EXPECT_TRUE(edit.isNull());
  EXPECT_TRUE(surface.findChildren<QLineEdit *>().isEmpty());
}

// In presentation the label is a white panel, shown with its page while
// the figure is visible.
TEST_F(DimensionLineTest, ThePresentationPanelShowsTheLabelWithItsPage) {
  TBaseForm surface(TCoreContext::Get());
  std::unique_ptr<TDimensionLine> line = Line(QStringLiteral("5cm"), smExec);
  SysInfo().SetSysMode(smExec);
  QPointer<QLabel> panel = line->CenterLabelExec();
  ASSERT_TRUE(panel);
  EXPECT_EQ(line->CenterLabel(), nullptr);
  EXPECT_EQ(panel->text(), QStringLiteral("5cm"));
  EXPECT_EQ(panel->alignment(), Qt::AlignCenter);
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(panel->geometry(), QRect(-30, -62, 60, 28));
  EXPECT_TRUE(panel->isHidden());
  line->Open(1);
  EXPECT_FALSE(panel->isHidden());
  line->SetVisible(false);
  EXPECT_TRUE(panel->isHidden());
  line->SetVisible(true);
  EXPECT_FALSE(panel->isHidden());
  line->Close();
  EXPECT_TRUE(panel->isHidden());
  line.reset();
  EXPECT_TRUE(panel.isNull());
  SysInfo().SetSysMode(smAuthor);
}

// A double-click on the edit opens the palette bound to it; a label freed
// while bound (its line deleted, or its page read again) leaves the palette
// typing nowhere.
TEST_F(DimensionLineTest, ThePaletteTypesIntoTheLabelAndNeverIntoAFreedOne) {
  TBaseForm surface(TCoreContext::Get());
  surface.resize(800, 600);
  surface.show();
  std::unique_ptr<QObject> startup = NewDimensionInputForm(TCoreContext::Get());
  TuDimensionInputForm *palette = DimensionInputForm(TCoreContext::Get());
  ASSERT_NE(palette, nullptr);
  auto click = [&](QStringView aCaption) {
    for (int k = 0; k < TuDimensionInputForm::kPanelCount; ++k)
      if (palette->Panel(k)->text() == aCaption)
        QTest::mouseClick(palette->Panel(k), Qt::LeftButton);
  };
  enum class Gone { Deleted, PageReadAgain };
  for (Gone gone : {Gone::Deleted, Gone::PageReadAgain}) {
    SCOPED_TRACE(int(gone));
    std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
    auto *line = static_cast<TDimensionLine *>(
        page->AddObj(std::unique_ptr<TCommonObj>(Make<TDimensionLine>())));
    line->Move({300, 300});
    page->Open(1);
    line->ReMake();
    line->LabelTimerTick();
    QLineEdit *edit = line->CenterLabel();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_EQ(palette->InputEdit(), edit);
    EXPECT_TRUE(palette->isVisible());
    for (const char16_t *caption : {u"2", u"＋", u"3"})
      click(caption);
    EXPECT_EQ(line->LabelText(), QStringLiteral("2＋3"));
    EXPECT_TRUE(Record(*line).endsWith(Hex("32 81 7B 33 0D 0A")));

    if (gone == Gone::Deleted) {
      TCommonObj *obj = line;
      page->RemoveObj(obj);
    } else {
      TMemoryStream stream;
      page->SaveToStream(stream);
      stream.SetPosition(0);
      page->LoadFromStream(stream);
      auto *read = dynamic_cast<TDimensionLine *>(page->Pool()->Items(0));
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->LabelText(), QStringLiteral("2＋3"));
    }
    EXPECT_EQ(palette->InputEdit(), nullptr);
    click(u"7"); // nothing to type into, nothing freed written to
    palette->hide();
  }
}

// ---- Stored label ----

TEST_F(DimensionLineTest, TheLabelFollowsTheOptionBlockInCodePage932InEveryMode) {
  for (TSysMode mode : {smAuthor, smExec}) {
    SCOPED_TRACE(int(mode));
    std::unique_ptr<TDimensionLine> line = Line(QStringLiteral("2＋3"), mode);
    std::unique_ptr<TDimensionLine> empty = Line(QString(), mode);
    const QByteArray record = Record(*line);
    // The arc's record, then "2＋3" CR LF: no length, no signature.
    const TFigureRecord parsed = ParseRecord(record);
    EXPECT_EQ(parsed.Grabs, 5);
    EXPECT_EQ(parsed.Rest, 32 + 6);
    EXPECT_EQ(record.right(6), Hex("32 81 7B 33 0D 0A"));
    // An empty label is an empty line.
    EXPECT_EQ(Record(*empty).right(2), Hex("0D 0A"));
    EXPECT_EQ(record.mid(4).chopped(6), Record(*empty).mid(4).chopped(2));

    SysInfo().SetSysMode(mode);
    bool consumed = false;
    std::unique_ptr<TCommonObj> read = ReadRecord(kKind, record, &consumed);
    auto *back = dynamic_cast<TDimensionLine *>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(back->LabelText(), QStringLiteral("2＋3"));
    EXPECT_EQ(Record(*back), record);
    std::unique_ptr<TCommonObj> copy = back->CopySelf(0);
    EXPECT_EQ(dynamic_cast<TDimensionLine &>(*copy).LabelText(), QStringLiteral("2＋3"));
    SysInfo().SetSysMode(smAuthor);
  }
}

// What follows the option block is read as lines of text: the first line
// is the label. A signature picks the encoding; bytes code page 932 does
// not know are converted, never a failure.
TEST_F(DimensionLineTest, TheRestOfTheRecordIsReadAsLinesOfText) {
  struct Case {
    const char *name;
    QByteArray bytes;
    QString label;
  };
  const Case cases[] = {
      {"nothing (a record without a line)", QByteArray(), QString()},
      {"an empty line", Hex("0D 0A"), QString()},
      {"no line end", Hex("31 32"), QStringLiteral("12")},
      {"two lines", Hex("31 0D 0A 32 0D 0A"), QStringLiteral("1")},
      {"a lone LF", Hex("41 0A 42"), QStringLiteral("A")},
      {"UTF-8 signature", Hex("EF BB BF 32 EF BC 8B 33 0D 0A"), QStringLiteral("2＋3")},
      {"UTF-16 LE signature", Hex("FF FE 32 00 0B FF 33 00 0D 00 0A 00"), QStringLiteral("2＋3")},
      {"UTF-16 BE signature", Hex("FE FF 00 32 FF 0B 00 33"), QStringLiteral("2＋3")},
      {"bytes code page 932 lacks", Hex("31 FF 81 0D 0A"),
       QStringLiteral("1") + QChar(0xFFFD) + QChar(0xFFFD)},
  };
  std::unique_ptr<TDimensionLine> empty = Line();
  const QByteArray base = Record(*empty);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DimensionLabelFromBytes(c.bytes), c.label);
    bool consumed = false;
    std::unique_ptr<TCommonObj> read = ReadRecord(kKind, WithLabelBytes(base, c.bytes), &consumed);
    auto *line = dynamic_cast<TDimensionLine *>(read.get());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(consumed);
    EXPECT_EQ(line->LabelText(), c.label);
  }
}

// On a page, the label ends with its record: the next object reads as it
// was; a line whose arc cannot be rebuilt keeps its bytes.
TEST_F(DimensionLineTest, ALabelEndsWithItsRecordAndADamagedLineKeepsItsBytes) {
  std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
  std::unique_ptr<TDimensionLine> flat = Line(QStringLiteral("x"));
  flat->SetPolygon(Points(5, TRealPoint{30, 30}));
  page->AddObj(std::unique_ptr<TCommonObj>(std::move(flat)));
  page->AddObj(std::unique_ptr<TCommonObj>(Line(QStringLiteral("first"))));
  page->AddObj(std::unique_ptr<TCommonObj>(Line(QStringLiteral("second"))));
  std::vector<QByteArray> records;
  for (int i = 0; i < page->Count(); ++i)
    records.push_back(Record(*page->Pool()->Items(i)));
  const std::unique_ptr<TBookTestPage> read = SavedAndRead(*page);
  ASSERT_EQ(read->Count(), 3);
  auto *kept = dynamic_cast<TDummyDrawObj *>(read->Pool()->Items(0));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(Record(*kept), records[0]);
  for (int i : {1, 2}) {
    auto *line = dynamic_cast<TDimensionLine *>(read->Pool()->Items(i));
    ASSERT_NE(line, nullptr) << i;
    EXPECT_EQ(Record(*line), records[size_t(i)]);
  }
  EXPECT_EQ(dynamic_cast<TDimensionLine &>(*read->Pool()->Items(2)).LabelText(),
            QStringLiteral("second"));
}

} // namespace
} // namespace lumora::test
