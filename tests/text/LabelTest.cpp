// The label "ラベル": its runs (plain and fraction), the line-column
// positions that count a fraction as one column, mouse positions on a
// fraction, joining runs, its painters in and out of editing, its records
// (current and older, and damaged ones on a page) and "固有値" and paste,
// which never put a line break into a label.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <optional>

#include "core/drawable/DummyDrawObj.h"
#include "core/fonts/MetaFont.h"
#include "core/model/ObjPool.h"
#include "platform/graphics/Font.h"
#include "platform/system/Stream.h"
#include "tests/kinds/BookKinds.h"
#include "tests/support/StartedContext.h"
#include "tests/text/TextObjectFixture.h"
#include "text/InputControl.h"
#include "text/Label.h"

namespace lumora::test {
namespace {

class Labels : public TextObjectFixture {
protected:
  // The label's items as "text:kind", the kinds as U eaUnKnown, C eaCrlf,
  // X eaCustom and E eaEof.
  static QStringList Items(TCustomEditor &aLabel) {
    QStringList items;
    TIFStrings &text = aLabel.AbSpec()->Text();
    for (int32_t i = 0; i <= text.Count(); ++i) {
      const TEOLAttr kind = text.GetItemAttr(i)->EOLAttr;
      const char letter = kind == eaUnKnown  ? 'U'
                          : kind == eaCrlf   ? 'C'
                          : kind == eaCustom ? 'X'
                          : kind == eaEof    ? 'E'
                                             : '?';
      items << text.GetItemText(i) + u':' + QLatin1Char(letter);
    }
    return items;
  }
  static TLabelAttr &Layout(TCustomEditor &aLabel) {
    return static_cast<TLabelAttr &>(aLabel.AbSpec()->LayoutObj());
  }
  // The box of the pixels that are not white in aImage.
  static std::optional<QRect> Ink(const QImage &aImage) {
    std::optional<QRect> box;
    for (int y = 0; y < aImage.height(); ++y)
      for (int x = 0; x < aImage.width(); ++x)
        if ((aImage.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
          box = box ? box->united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
    return box;
  }
  static QImage White(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
  }
  // The label edited in place on the test surface.
  static IAbIO &Edit(TLabelObj &aLabel) {
    aLabel.StartEdit(false);
    EXPECT_TRUE(aLabel.Editing());
    return *aLabel.AbSpec()->IO();
  }
};

TEST_F(Labels, ANewLabelIsACentredSingleLineBox) {
  auto label = Make<TLabelObj>();
  EXPECT_EQ(label->Param.ObjName, QStringLiteral("ラベル"));
  EXPECT_EQ(label->BoundsRect().Width(), 140 + 2); // the frame's room
  EXPECT_EQ(label->Polygon()[2], (TRealPoint{140, 41}));
  EXPECT_TRUE(label->AbSpec()->LabelObj());
  EXPECT_EQ(label->AbSpec()->Layout(), tlCenter);
  EXPECT_EQ(label->AbSpec()->Font()->Size(), 24);
  EXPECT_TRUE(Layout(*label).IsLabel());
  EXPECT_NE(dynamic_cast<TLabelDrawer *>(label->AbSpec()->Drawer()), nullptr);
  auto shown = Make<TLabelObj>(smExec);
  EXPECT_NE(dynamic_cast<TLabelDrawerEx *>(shown->AbSpec()->Drawer()), nullptr);
  EXPECT_NE(dynamic_cast<TLabelExe *>(shown->Ex()), nullptr);
  const TObjInfo info = ObjClassList().GetInfo(QStringLiteral("ラベル"));
  EXPECT_EQ(info.IndexNo, 3000);
  EXPECT_EQ(info.Hint, QStringLiteral("分数や1行の文章"));
  EXPECT_TRUE(info.FormType.Contains(otText));
}

TEST_F(Labels, ImportedTextBecomesRunsAndAFractionIsOneColumn) {
  auto label = Make<TLabelObj>();
  label->Import(QStringLiteral("1@frac_2,3__4"), nullptr);
  EXPECT_EQ(Items(*label), (QStringList{"1:U", "@frac_2,3__:X", "4:U", ":E"}));
  TLabelAttr &layout = Layout(*label);
  // Column 2 is behind the fraction, column 1 before it.
  EXPECT_EQ(layout.LCPosToIdx({0, 2}), (TCaretPos{1, 1}));
  EXPECT_EQ(layout.LCPosToIdx({0, 1}), (TCaretPos{1, 0}));
  // Inserting keeps a column at a run's end in that run.
  EXPECT_EQ(layout.LCPosToIdx2({0, 1}), (TCaretPos{0, 1}));
  EXPECT_EQ(layout.IdxToLCPos({2, 1}), (TCaretPos{0, 3}));
  EXPECT_EQ(layout.IdxToLCPos({1, 0}), (TCaretPos{0, 1}));
  // Line breaks never enter a label.
  label->Import(QStringLiteral("a\r\nb\nc"), nullptr);
  EXPECT_EQ(Items(*label), (QStringList{"abc:U", ":E"}));
}

TEST_F(Labels, AClickOnAFractionsRightHalfIsBehindItOnItsLeftHalfBeforeIt) {
  auto label = Make<TLabelObj>();
  label->Import(QStringLiteral("1@frac_2,3__4"), nullptr);
  TLabelAttr &layout = Layout(*label);
  TBitmap bitmap;
  bitmap.SetSize(8, 8);
  TCanvas &canvas = bitmap.Canvas();
  TIFStrings &text = label->AbSpec()->Text();
  const auto width = [&](int32_t i) {
    return static_cast<TLabelAttribute *>(text.GetItemAttr(i))
        ->DrawWidth(canvas, text.GetItemText(i));
  };
  const int one = width(0), frac = width(1);
  ASSERT_GT(frac, 8);
  EXPECT_EQ(layout.PosToIdx(canvas, {one + frac / 4, 5}), (TCaretPos{1, 0}));
  EXPECT_EQ(layout.PosToIdx(canvas, {one + frac * 3 / 4, 5}), (TCaretPos{2, 0}));
  EXPECT_EQ(layout.IdxToLCPos(layout.PosToIdx(canvas, {one + frac * 3 / 4, 5})), (TCaretPos{0, 2}));
  // The caret behind the fraction stands at its drawn width.
  EXPECT_EQ(layout.LCToPos(canvas, {0, 2}, false).X, one + frac);
  // Left of the box, and beyond the text.
  EXPECT_EQ(layout.PosToIdx(canvas, {-3, 5}), (TCaretPos{0, 0}));
  EXPECT_EQ(layout.IdxToLCPos(layout.PosToIdx(canvas, {one + frac + 500, 5})), (TCaretPos{0, 3}));
}

TEST_F(Labels, EqualPlainRunsJoinButAFractionKeepsThemApart) {
  auto label = Make<TLabelObj>();
  label->Import(QStringLiteral("ab@frac_1,2__cd"), nullptr);
  TLabelAttr &layout = Layout(*label);
  layout.UnWrapText(0);
  EXPECT_EQ(Items(*label), (QStringList{"ab:U", "@frac_1,2__:X", "cd:U", ":E"}));
  label->AbSpec()->Text().DeleteItem(1);
  layout.UnWrapText(0);
  EXPECT_EQ(Items(*label), (QStringList{"abcd:U", ":E"}));
}

TEST_F(Labels, TheNormalFormGivesEveryNotationARunOfItsOwn) {
  auto label = Make<TLabelObj>();
  label->Import(QStringLiteral("x"), nullptr);
  TIFStrings &text = label->AbSpec()->Text();
  text.SetItemText(0, QStringLiteral("5+@frac_1,3__=y"));
  Layout(*label).RegularForm(-1);
  EXPECT_EQ(Items(*label), (QStringList{"5+:U", "@frac_1,3__:X", "=y:C", ":E"}));
  EXPECT_EQ(text.GetItemAttr(1)->Font()->Name(), text.GetItemAttr(0)->Font()->Name());
}

TEST_F(Labels, AnEmptyLabelTakesItsSetupsFontSize) {
  auto label = Make<TLabelObj>();
  label->Import(QStringLiteral("x"), nullptr);
  TIFStrings &text = label->AbSpec()->Text();
  text.SetItemText(0, QString());
  text.GetItemAttr(0)->Font()->SetSize(11);
  Layout(*label).WrapAll(label->AbSpec()->Drawer());
  EXPECT_EQ(text.GetItemAttr(0)->Font()->Size(), 24);
  // A label with text keeps its sizes.
  text.SetItemText(0, QStringLiteral("y"));
  text.GetItemAttr(0)->Font()->SetSize(11);
  Layout(*label).WrapAll(label->AbSpec()->Drawer());
  EXPECT_EQ(text.GetItemAttr(0)->Font()->Size(), 11);
}

TEST_F(Labels, RunsSitAtTheTopWhileEditedAndTakeTheLayoutOnThePage) {
  auto label = Make<TLabelObj>();
  label->SetDefBounds({0, 0, 200, 160});
  label->Import(QStringLiteral("ab"), nullptr);
  label->ReMake();
  const std::vector<TRealPoint> polygon = label->Polygon();
  // On the page: centred in the box.
  QImage page = White(200, 160);
  {
    TCanvas canvas(&page);
    label->TCustomLabel::DrawObj(canvas, polygon);
  }
  // The editor's own picture.
  QImage edited = White(200, 160);
  {
    IDrawer *drawer = label->AbSpec()->Drawer();
    drawer->Update(false);
    TCanvas canvas(&edited);
    drawer->DrawTo(canvas, 0);
  }
  const std::optional<QRect> onPage = Ink(page), inEditor = Ink(edited);
  ASSERT_TRUE(onPage);
  ASSERT_TRUE(inEditor);
  EXPECT_LT(inEditor->top(), 20);
  EXPECT_GT(onPage->top(), 40);
  EXPECT_LT(onPage->bottom(), 120);
  EXPECT_EQ(onPage->left(), inEditor->left());
}

TEST_F(Labels, RecordsFromVersion2RoundTripByteForByte) {
  auto label = Make<TLabelObj>();
  label->Import(QStringLiteral("1@frac_2,3__4"), nullptr);
  label->AbSpec()->SetBorderLine(true);
  const QByteArray record = Record(*label);
  bool consumed = false;
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("ラベル"), record, &consumed);
  ASSERT_NE(dynamic_cast<TLabelObj *>(back.get()), nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(Items(static_cast<TLabelObj &>(*back)),
            (QStringList{"1:U", "@frac_2,3__:X", "4:U", ":E"}));
  EXPECT_EQ(Record(*back), record);
}

// A label record older than 2.0: a new label's record up to the drawable
// options, with the version 1.5, then aTail.
QByteArray OldLabelRecord(TLabelObj &aLabel, const QByteArray &aTail) {
  TMetaStream full;
  aLabel.SaveToMStream(full);
  TMetaStream setup;
  aLabel.AbSpec()->SaveToStream(setup);
  QByteArray record = full.Bytes().left(full.Bytes().size() - 32 - setup.Bytes().size());
  const float old = 1.5f;
  std::memcpy(record.data() + 4, &old, 4);
  record += aTail;
  const int32_t size = int32_t(record.size() - 4);
  std::memcpy(record.data(), &size, 4);
  return record;
}

// The older options (four empty strings), then the older label record: the
// font "ＭＳ ゴシック" 24 in black, seven unused bytes and the text.
QByteArray OldTail(const char *aTextHex) {
  return QByteArray::fromHex("00000000 00000000 00000000 00000000"
                             "04000000 466F6E74"                      // "Font"
                             "0D000000 826C8272 20 83538356 8362834E" // ＭＳ ゴシック
                             "18000000 00000000 00"                   // 24, black, plain
                             "01020304050607") +
         QByteArray::fromHex(aTextHex);
}

TEST_F(Labels, AnOlderRecordsFractionInFullWidthDigitsIsOneMathFontItem) {
  auto label = Make<TLabelObj>();
  // "@frac(１,２)"
  const QByteArray record =
      OldLabelRecord(*label, OldTail("0C000000 406672616328 8250 2C 8251 29"));
  bool consumed = false;
  std::unique_ptr<TCommonObj> read = ReadRecord(QStringLiteral("ラベル"), record, &consumed);
  auto *back = dynamic_cast<TLabelObj *>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(Items(*back), (QStringList{"@frac(１,２):X", ":E"}));
  const TStrAttr *item = back->AbSpec()->Text().GetItemAttr(0);
  EXPECT_EQ(item->Font()->Name(), QStringLiteral("ms lumora2.0"));
  EXPECT_EQ(item->Font()->Size(), 24);
  EXPECT_EQ(item->FCharExtra, 40.0f);
  // The first piece in the math font moves the text right by a tenth of
  // the size.
  EXPECT_DOUBLE_EQ(back->AbSpec()->Margin().rLeft, 1.4 + 2.4);
  EXPECT_EQ(back->AbSpec()->Layout(), tlCenter);
  EXPECT_TRUE(back->AbSpec()->WordWrap().Contains(twNon));
  // Written again it is a current record that reads back the same.
  const QByteArray stored = Record(*back);
  std::unique_ptr<TCommonObj> again = ReadRecord(QStringLiteral("ラベル"), stored);
  EXPECT_EQ(Record(*again), stored);
}

TEST_F(Labels, AnOlderRecordsSymbolPiecesGoIntoTheMathFont) {
  auto label = Make<TLabelObj>();
  // "答え１＋２" and a line break, which a label drops.
  std::unique_ptr<TCommonObj> read =
      ReadRecord(QStringLiteral("ラベル"),
                 OldLabelRecord(*label, OldTail("0C000000 939A 82A6 0D0A 8250 817B 8251")));
  auto *back = dynamic_cast<TLabelObj *>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Items(*back), (QStringList{"答え:U", "１＋２:U", ":E"}));
  TIFStrings &text = back->AbSpec()->Text();
  EXPECT_EQ(text.GetItemAttr(0)->Font()->Name(), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(text.GetItemAttr(0)->FCharExtra, 0.0f);
  EXPECT_EQ(text.GetItemAttr(1)->Font()->Name(), QStringLiteral("ms lumora2.0"));
  EXPECT_EQ(text.GetItemAttr(1)->FCharExtra, 25.0f);
  EXPECT_DOUBLE_EQ(back->AbSpec()->Margin().rLeft, 1.4);
}

TEST_F(Labels, ADamagedLabelOnAPageKeepsItsBytesAndTheRestLoads) {
  auto label = Make<TLabelObj>();
  // An older record whose font record has no face cannot be read.
  const QByteArray bad = OldLabelRecord(
      *label,
      QByteArray::fromHex("00000000 00000000 00000000 00000000 04000000 466F6E74 00000000"));
  std::unique_ptr<TBookTestPage> page = NewObject<TBookTestPage>();
  auto good = Make<TLabelObj>();
  good->Import(QStringLiteral("ok@frac_1,2__"), nullptr);
  const QByteArray goodRecord = Record(*good);
  page->AddObj(std::unique_ptr<TCommonObj>(std::move(good)));
  TMemoryStream stream;
  page->SaveToStream(stream);
  // The children follow the page's own record and their count: the
  // damaged label goes in front of the good one.
  QByteArray bytes = stream.Bytes();
  const qsizetype at = bytes.indexOf(goodRecord);
  ASSERT_GT(at, 4);
  const int32_t two = 2;
  bytes.replace(at - 4, 4, QByteArray(reinterpret_cast<const char *>(&two), 4));
  bytes.insert(at, bad);
  TMemoryStream mixed;
  mixed.SetBytes(bytes);
  mixed.SetPosition(0);
  std::unique_ptr<TBookTestPage> read = NewObject<TBookTestPage>();
  EXPECT_NO_THROW(read->LoadFromStream(mixed));
  ASSERT_EQ(read->Count(), 2);
  auto *kept = dynamic_cast<TDummyDrawObj *>(read->Pool()->Items(0));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->Unreadable());
  EXPECT_EQ(Record(*kept), bad);
  auto *loaded = dynamic_cast<TLabelObj *>(read->Pool()->Items(1));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Items(*loaded), (QStringList{"ok:U", "@frac_1,2__:X", ":E"}));
}

TEST_F(Labels, OwnValueDropsLineBreaksAndCopiesAnotherLabelsRunsInOrder) {
  auto label = Make<TLabelObj>();
  EXPECT_TRUE(label->Data(kOwnValue, {QVariant(), QStringLiteral("1\r\n2\n3"), QString()}));
  EXPECT_EQ(Items(*label), (QStringList{"123:C", ":E"}));

  auto source = Make<TLabelObj>();
  source->Import(QStringLiteral("1@frac_2,3__4"), nullptr);
  for (const QString &before : {QString(), QStringLiteral("xyz")}) {
    SCOPED_TRACE(before.toStdString());
    auto target = Make<TLabelObj>();
    target->Import(before, nullptr);
    EXPECT_TRUE(target->Data(kOwnValue, {QVariant::fromValue<TCommonObj *>(source.get()),
                                         QStringLiteral("ignored"), QString()}));
    EXPECT_EQ(Items(*target), (QStringList{"1:U", "@frac_2,3__:X", "4:C", ":E"}));
  }
  // A computed value is a value, not the source's runs.
  auto computed = Make<TLabelObj>();
  EXPECT_TRUE(computed->Data(kOwnValue, {QVariant::fromValue<TCommonObj *>(source.get()),
                                         QStringLiteral("20"), QStringLiteral("計算値")}));
  EXPECT_EQ(Items(*computed), (QStringList{"20:C", ":E"}));
}

TEST_F(Labels, APastedTextLosesItsLineBreaks) {
  auto label = Make<TLabelObj>();
  IAbIO &io = Edit(*label);
  io.InsertPasteText(QStringLiteral("12\r\n34\n"));
  QApplication::processEvents();
  EXPECT_EQ(Items(*label).join(u' '), QStringLiteral("1234:C :E"));
  label->EndEdit();
}

} // namespace
} // namespace lumora::test
