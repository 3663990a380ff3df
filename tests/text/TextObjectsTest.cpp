// The text box "文字編集", the system text box "Sys文字編集" and the memo
// "メモ": their defaults and settings, records (a memo comes back a text
// box; an old memo record), string commands, geometry, scaling and drawing.
#include <QFile>
#include <QTextStream>
#include <cmath>

#include "core/fonts/MetaFont.h"
#include "core/model/CoreContext.h"
#include "platform/graphics/Font.h"
#include "platform/text/IniFile.h"
#include "tests/text/TextObjectFixture.h"
#include "text/InputControl.h"
#include "text/Painter.h"
#include "text/TextContext.h"

namespace lumora::test {
namespace {

// Each test makes text objects in a program context that SetUp starts anew, changes them through
// setup calls, string commands or settings files, and checks what the object then reports. Text
// goes in through SetText, which imports and then remakes the object, and comes out through the
// own-value command. Records are compared as bytes, and one helper builds an old record by cutting
// up a new one. Settings live in the shared context, so they have to be loaded before the object
// that should take them is made.
class TextObjects : public TextObjectFixture {};

// The eight points are the corners, from 0, and the middles of the sides, from 4. With a box of
// 160 by 56 the left middle is at 56 / 2 = 28 and the bottom middle at 160 / 2 = 80.
TEST_F(TextObjects, NewObjectsHaveTheirBoxesAndMargins) {
  auto box = Make<TEditorObj>();
  auto memo = Make<TMemoObj>();
  // The casts give both list entries one pointer type; without them the loop could not deduce the
  // type of the braced list.
  for (TCustomEditor *obj :
       {static_cast<TCustomEditor *>(box.get()), static_cast<TCustomEditor *>(memo.get())}) {
    const std::vector<TRealPoint> &p = obj->Polygon();
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[0], (TRealPoint{0, 0}));
    EXPECT_EQ(p[2], (TRealPoint{160, 56}));
    EXPECT_EQ(p[4], (TRealPoint{0, 28}));
    EXPECT_EQ(p[7], (TRealPoint{80, 56}));
  }
  EXPECT_EQ(box->AbSpec()->Margin(), (TRealRect{0, 0, 0, 0}));
  EXPECT_EQ(memo->AbSpec()->Margin(), (TRealRect{1.0, 0, 0, 0}));
  EXPECT_EQ(box->Param.ObjName, QStringLiteral("文字編集"));
  EXPECT_EQ(memo->Param.ObjName, QStringLiteral("メモ"));
  EXPECT_EQ(memo->Param.ObjValue(), -1);
  // The author painter in author mode, the presentation one while presenting.
  EXPECT_NE(dynamic_cast<TDrawer *>(box->AbSpec()->Drawer()), nullptr);
  // Make sets smExec only while the object is constructed and is back in smAuthor before ReMake.
  // The presentation painter found here therefore follows from the mode at construction, not from
  // the mode at the time of the check.
  auto shown = Make<TEditorObj>(smExec);
  EXPECT_NE(dynamic_cast<TDrawerEx *>(shown->AbSpec()->Drawer()), nullptr);
  auto shownMemo = Make<TMemoObj>(smExec);
  // A cast to TDrawer would also succeed for a class derived from it, so the next check is needed
  // to rule out the presentation painter. A memo keeps the author painter in both modes.
  EXPECT_NE(dynamic_cast<TDrawer *>(shownMemo->AbSpec()->Drawer()), nullptr);
  EXPECT_EQ(dynamic_cast<TDrawerEx *>(shownMemo->AbSpec()->Drawer()), nullptr);
}

TEST_F(TextObjects, SettingsGiveNewTextBoxesTheirFontAndPosition) {
  const QString file = dir_.filePath(QStringLiteral("settings.ini"));
  {
    TIniFile ini(file);
    ini.WriteString(QStringLiteral("文字編集"), QStringLiteral("フォント名"),
                    QStringLiteral("Noto Sans CJK JP"));
    ini.WriteInteger(QStringLiteral("文字編集"), QStringLiteral("フォントサイズ"), 18);
    ini.WriteString(QStringLiteral("文字編集"), QStringLiteral("縦位置"), QStringLiteral("上詰め"));
    // The label gets a position other than the exact word for the top, and the check below expects
    // it to fall back to tlCenter.
    ini.WriteString(QStringLiteral("ラベル"), QStringLiteral("縦位置"), QStringLiteral("下詰め"));
    ini.WriteString(QStringLiteral("文字入力"), QStringLiteral("優先数字フォント"),
                    QStringLiteral("算数フォント"));
    // The file has to be written out before LoadTextSettings opens the same path through a second
    // TIniFile.
    ini.UpdateFile();
  }
  TTextContext &text = TextContextOf(TCoreContext::Get());
  // Cleared first, so that the true expected after loading can only come from the file.
  text.DigitFontPreferred = false;
  LoadTextSettings(text, TIniFile(file));
  EXPECT_TRUE(text.DigitFontPreferred);
  // Only "上詰め" exactly is the top.
  EXPECT_EQ(TextSettings(TCoreContext::Get()).LabelLayout, tlCenter);
  auto box = Make<TEditorObj>();
  EXPECT_EQ(box->AbSpec()->Font()->Name(), QStringLiteral("Noto Sans CJK JP"));
  EXPECT_EQ(box->AbSpec()->Font()->Size(), 18);
  EXPECT_EQ(box->AbSpec()->Layout(), tlTop);
  // The memo keeps the setup's own defaults.
  auto memo = Make<TMemoObj>();
  // The file asked for size 18 and the top, but under the text box's section, so the memo made
  // after loading still has 24 and tlCenter.
  EXPECT_EQ(memo->AbSpec()->Font()->Size(), 24);
  EXPECT_EQ(memo->AbSpec()->Layout(), tlCenter);

  // Loading from a file that does not exist puts the defaults back instead of keeping the values
  // loaded before: the size goes from 18 to 24, the layout from tlTop to tlCenter and the digit
  // font flag to false.
  LoadTextSettings(text, TIniFile(dir_.filePath(QStringLiteral("none.ini"))));
  EXPECT_FALSE(text.DigitFontPreferred);
  EXPECT_EQ(TextSettings(TCoreContext::Get()).EditorLayout, tlCenter);
  EXPECT_EQ(TextSettings(TCoreContext::Get()).EditorFontSize, 24);
}

TEST_F(TextObjects, RecordsRoundTripAndAMemoComesBackATextBox) {
  auto box = Make<TEditorObj>();
  SetText(*box, QStringLiteral("12\r\n34"));
  // A setting away from the text, so that the record has more than the lines to bring back.
  box->AbSpec()->SetBorderLine(true);
  const QByteArray record = Record(*box);
  bool consumed = false;
  std::unique_ptr<TCommonObj> back = ReadRecord(QStringLiteral("文字編集"), record, &consumed);
  ASSERT_TRUE(back);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(Text(*back), QStringLiteral("12\r\n34"));
  // Saving the object read back and comparing bytes also covers the fields that have no check of
  // their own here.
  EXPECT_EQ(Record(*back), record);

  auto sys = Make<TSysEditor>();
  SetText(*sys, QStringLiteral("メモ書き"));
  const QByteArray sysRecord = Record(*sys);
  std::unique_ptr<TCommonObj> sysBack =
      ReadRecord(QStringLiteral("Sys文字編集"), sysRecord, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_NE(dynamic_cast<TSysEditor *>(sysBack.get()), nullptr);
  EXPECT_EQ(Record(*sysBack), sysRecord);

  auto memo = Make<TMemoObj>();
  SetText(*memo, QStringLiteral("あ\r\nい"));
  const QByteArray memoRecord = Record(*memo);
  // The memo stores the text box's kind name, so a reader that goes by the stored name makes a
  // TEditorObj.
  EXPECT_EQ(StoredKind(memoRecord), QStringLiteral("文字編集"));
  std::unique_ptr<TCommonObj> memoBack = ReadRecord(StoredKind(memoRecord), memoRecord, &consumed);
  EXPECT_TRUE(consumed);
  ASSERT_NE(dynamic_cast<TEditorObj *>(memoBack.get()), nullptr);
  EXPECT_EQ(Text(*memoBack), QStringLiteral("あ\r\nい"));
  // A new text box has a left margin of 0, so the 1.0 shows that the memo's margin came over with
  // the record.
  EXPECT_EQ(static_cast<TEditorObj &>(*memoBack).AbSpec()->Margin().rLeft, 1.0);
}

// A memo record older than 2.0: the record up to the drawable options,
// then the older options (four empty strings) and the memo's text record
// in aFont.
QByteArray OldMemoRecord(TMemoObj &aMemo, const TFont &aFont, const QString &aText) {
  TMetaStream full;
  aMemo.SaveToMStream(full);
  // The setup is saved a second time only to learn its length. The cut below relies on the setup
  // and 32 further bytes being the end of the full record, so a change to what SaveToMStream
  // writes last has to be followed here.
  TMetaStream setup;
  aMemo.AbSpec()->SaveToStream(setup);
  const QByteArray bytes = full.Bytes();
  QByteArray head = bytes.left(bytes.size() - 32 - setup.Bytes().size());
  // Bytes 4 to 7 hold the version as a float. Any value under 2.0 leads the reader to the old
  // layout.
  const float old = 1.5f;
  std::memcpy(head.data() + 4, &old, 4);
  TMetaStream tail;
  for (int i = 0; i < 4; ++i)
    tail.WriteBuffer(QString());
  tail.WriteBuffer(aFont);
  // Seven bytes that the reader has to step over. If it skipped too few or too many, the text
  // behind them would be read from the wrong place.
  const char unused[7] = {1, 2, 3, 4, 5, 6, 7};
  tail.WriteBuffer(unused, 7);
  tail.WriteBuffer(aText);
  QByteArray record = head + tail.Bytes();
  // The first four bytes give the length of what follows them, so a record of 104 bytes stores
  // 100. This can be filled in only after the tail has been added.
  const int32_t size = int32_t(record.size() - 4);
  std::memcpy(record.data(), &size, 4);
  return record;
}

TEST_F(TextObjects, AnOldMemoRecordGivesItsFontTextAndZeroMargins) {
  auto memo = Make<TMemoObj>();
  TFont font;
  font.SetName(QStringLiteral("Noto Serif CJK JP"));
  font.SetSize(30);
  font.SetColor(0x0000FF);
  bool consumed = false;
  std::unique_ptr<TCommonObj> back =
      ReadRecord(QStringLiteral("メモ"),
                 OldMemoRecord(*memo, font, QStringLiteral("むかし\r\nむかし")), &consumed);
  ASSERT_TRUE(back);
  EXPECT_TRUE(consumed);
  auto &read = static_cast<TMemoObj &>(*back);
  EXPECT_EQ(Text(read), QStringLiteral("むかし\r\nむかし"));
  // A new memo starts with a left margin of 1.0, so the zero shows that the old record does not
  // leave the constructor's margin standing.
  EXPECT_EQ(read.AbSpec()->Margin(), (TRealRect{0, 0, 0, 0}));
  EXPECT_FALSE(read.AbSpec()->Kinsoku());
  const TStrAttr *first = read.AbSpec()->Text().GetItemAttr(0);
  ASSERT_TRUE(first->Font());
  EXPECT_EQ(first->Font()->Name(), QStringLiteral("Noto Serif CJK JP"));
  EXPECT_EQ(first->Font()->Size(), 30);
  EXPECT_EQ(first->Font()->Color(), TColor(0x0000FF));

  // The old digit and symbol codes of a Gothic memo become runs in the
  // arithmetic font, so that the text reads the same once stored again.
  font.SetName(QStringLiteral("ＭＳ ゴシック"));
  std::unique_ptr<TCommonObj> coded = ReadRecord(
      QStringLiteral("メモ"), OldMemoRecord(*memo, font, QStringLiteral("x") + QChar(0xE0BC)));
  ASSERT_TRUE(coded);
  TIFStrings &text = static_cast<TMemoObj &>(*coded).AbSpec()->Text();
  bool inMathFont = false;
  // No item may keep the old code, but one item in the arithmetic font is enough, since the plain
  // "x" need not be in it.
  for (int32_t i = 0; i < text.Count(); ++i) {
    EXPECT_FALSE(text.GetItemText(i).contains(QChar(0xE0BC)));
    inMathFont |= text.GetItemAttr(i)->Font()->Name() == MathFontName();
  }
  EXPECT_TRUE(inMathFont);
  const QByteArray stored = Record(*coded);
  // The converted memo is read as a text box and saved again. Equal bytes mean that the conversion
  // leaves nothing that a second reading would change.
  std::unique_ptr<TCommonObj> again = ReadRecord(QStringLiteral("文字編集"), stored);
  EXPECT_EQ(Record(*again), stored);
}

// The break between the lines stays, while the one after the last line is dropped.
TEST_F(TextObjects, OwnValueJoinsTheLinesAndTrims) {
  auto box = Make<TEditorObj>();
  SetText(*box, QStringLiteral("12\r\n34\r\n"));
  EXPECT_EQ(Text(*box), QStringLiteral("12\r\n34"));
}

TEST_F(TextObjects, OwnValueFromAnotherTextObjectCopiesEveryLine) {
  auto source = Make<TEditorObj>();
  SetText(*source, QStringLiteral("1\r\n2\r\n3"));
  auto target = Make<TEditorObj>();
  SetText(*target, QStringLiteral("old"));
  auto memoSource = Make<TMemoObj>();
  SetText(*memoSource, QStringLiteral("a\r\nb"));
  auto memo = Make<TMemoObj>();
  SetText(*memo, QStringLiteral("x"));
  // The variant has to hold exactly a TCommonObj pointer, because QVariant keeps the static type
  // it was given and a TEditorObj pointer would be another type.
  const QVariant src = QVariant::fromValue<TCommonObj *>(source.get());
  // With an empty third argument the second one is not used and the lines come from the source
  // object. The next test passes a name there and gets the second argument instead.
  EXPECT_TRUE(target->Data(kOwnValue, {src, QStringLiteral("ignored"), QString()}));
  EXPECT_EQ(Text(*target), QStringLiteral("1\r\n2\r\n3"));
  EXPECT_TRUE(memo->Data(kOwnValue, {QVariant::fromValue<TCommonObj *>(memoSource.get()),
                                     QStringLiteral("ignored"), QString()}));
  EXPECT_EQ(Text(*memo), QStringLiteral("a\r\nb"));
}

TEST_F(TextObjects, AComputedValueReplacesTheFirstItemByItsLines) {
  auto source = Make<TEditorObj>();
  // The source holds a text that appears in no expected result, so copying from it would show up
  // as a 9.
  SetText(*source, QStringLiteral("9"));
  const QVariant src = QVariant::fromValue<TCommonObj *>(source.get());
  const QString calc = QStringLiteral("計算値");
  // Only the first item gives way to the value. "a", "b" with the value "1\n2" becomes "1", "2",
  // "b", so a lone line feed splits like a full break. The literal is broken after \x01 because
  // the c that follows would be read as another hex digit.
  struct TCase {
    const char *name;
    bool memo;
    const char *before;
    const char *value;
    const char *after;
  } cases[] = {
      {"text box keeps the other items", false, "a\r\nb", "20", "20\r\nb"},
      {"text box, value of two lines", false, "a\r\nb", "1\n2", "1\r\n2\r\nb"},
      {"empty memo", true, "", "20", "20"},
      {"memo with text", true, "a\r\nb", "20", "20\r\nb"},
      {"memo, value of two lines", true, "a", "1\r\n2", "1\r\n2"},
      {"control characters but Tab dropped", false, "",
       "a\tb\x01"
       "c\x7f",
       "a\tbc"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TCustomEditor> obj;
    if (c.memo)
      obj = Make<TMemoObj>();
    else
      obj = Make<TEditorObj>();
    SetText(*obj, QString::fromUtf8(c.before));
    EXPECT_TRUE(obj->Data(kOwnValue, {src, QString::fromUtf8(c.value), calc}));
    EXPECT_EQ(Text(*obj), QString::fromUtf8(c.after));
  }
}

TEST_F(TextObjects, FileNameImportsTxtFilesOnly) {
  // Returns the full path of the file written. The lambda returns a value, so it has to use
  // EXPECT_TRUE; ASSERT_TRUE works only in functions returning void.
  auto write = [this](const QString &aName, const QByteArray &aBytes) {
    QFile f(dir_.filePath(aName));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aBytes);
    return f.fileName();
  };
  const QString upper = write(QStringLiteral("A.TXT"), QByteArray("one\r\ntwo\r\n"));
  // These four bytes are "あい" in Shift_JIS.
  const QString sjis = write(QStringLiteral("b.txt"), QByteArray("\x82\xa0\x82\xa2", 4));
  const QString emoji = write(QStringLiteral("c.txt"), QStringLiteral("x\U0001F600").toUtf8());
  const QString other = write(QStringLiteral("d.csv"), QByteArray("1,2"));
  const QString command = QStringLiteral("ファイル名");
  auto box = Make<TEditorObj>();
  SetText(*box, QStringLiteral("keep"));
  // A wrong extension, a missing file and a text with an emoji in UTF-8 are each refused, and none
  // of them may touch the text already in the box.
  EXPECT_FALSE(box->Data(command, {other}));
  EXPECT_FALSE(box->Data(command, {dir_.filePath(QStringLiteral("missing.txt"))}));
  EXPECT_FALSE(box->Data(command, {emoji}));
  EXPECT_EQ(Text(*box), QStringLiteral("keep"));
  // The extension matches in capitals too, and the break at the end of the file adds no empty
  // line.
  EXPECT_TRUE(box->Data(command, {upper}));
  EXPECT_EQ(Text(*box), QStringLiteral("one\r\ntwo"));
  SetText(*box, QString());
  EXPECT_TRUE(box->Data(command, {sjis}));
  EXPECT_EQ(Text(*box), QStringLiteral("あい"));
}

TEST_F(TextObjects, CommandsAndTheirResults) {
  auto box = Make<TEditorObj>();
  // The first argument sets the layout and an optional second one the Kinsoku flag. An empty list
  // is accepted but changes nothing, as the third call shows.
  EXPECT_TRUE(box->Data(QStringLiteral("レイアウト"), {int(tlTop)}));
  EXPECT_EQ(box->AbSpec()->Layout(), tlTop);
  EXPECT_FALSE(box->AbSpec()->Kinsoku());
  EXPECT_TRUE(box->Data(QStringLiteral("レイアウト"), {int(tlBottom), true}));
  EXPECT_EQ(box->AbSpec()->Layout(), tlBottom);
  EXPECT_TRUE(box->AbSpec()->Kinsoku());
  EXPECT_TRUE(box->Data(QStringLiteral("レイアウト"), {}));
  EXPECT_EQ(box->AbSpec()->Layout(), tlBottom);
  EXPECT_TRUE(box->Data(QStringLiteral("編集終了"), {}));
  EXPECT_FALSE(box->Data(QStringLiteral("面積"), {}));
}

TEST_F(TextObjects, CornerDragsKeepTheShapeSmallBoxesAreRefusedAndNothingTurns) {
  auto box = Make<TEditorObj>();
  TGrabRect grab(8);
  box->PolygonToGrab(grab);
  // A corner drag keeps 160:56.
  const TGrabRect dragged = box->FormatGrab(2, TPoint{80, 0}, grab, 1);
  // Handle 2 is moved sideways only, yet the height has to follow: a width of 240 needs a height
  // of 84 to keep the ratio of about 2.857.
  const double w = dragged[2].rx - dragged[0].rx, h = dragged[2].ry - dragged[0].ry;
  EXPECT_NEAR(w / h, 160.0 / 56.0, 0.01);
  // Both sides have to stay longer than 8. A move of -151 leaves a width of 9 and passes, -152
  // leaves 8 and is refused; -47 and -48 do the same for the height of 56. Moving handle 0 by 200
  // would carry it 40 past the right side.
  struct TCase {
    int grab;
    TPoint move;
    bool accepted;
  } cases[] = {{2, {-151, 0}, true}, {2, {-152, 0}, false}, {7, {0, -47}, true},
               {7, {0, -48}, false}, {0, {200, 0}, false},  {5, {-200, 0}, false}};
  for (const TCase &c : cases) {
    // CheckForm works on a copy, so the failure text still prints the move that was tested.
    TPoint move = c.move;
    EXPECT_EQ(box->CheckForm(c.grab, grab, move), c.accepted)
        << c.grab << " " << c.move.X << "," << c.move.Y;
  }
  EXPECT_EQ(box->RotateAngle(0, TRealPoint{30, 40}, grab), 0.0);
  // A copy of the points, since a reference would be compared with itself after the two calls.
  const std::vector<TRealPoint> before = box->Polygon();
  box->ReverseObj();
  box->TurnUpside();
  EXPECT_EQ(box->Polygon(), before);
}

TEST_F(TextObjects, ScalingAndBackRestoresTheFontHeights) {
  auto box = Make<TEditorObj>();
  // An odd height makes the rounding matter: -31 * 1.5 is -46.5, and whether that becomes -46 or
  // -47, dividing by 1.5 gives -30.67 or -31.33, which both round back to -31.
  box->AbSpec()->Font()->SetHeight(-31);
  SetText(*box, QStringLiteral("abc\r\nxyz"));
  box->AbSpec()->SetMargin({1.0, 0, 2.0, 0});
  const int before = box->AbSpec()->Text().GetItemAttr(0)->Font()->Height();
  box->Scaling(1.5, {0, 0});
  EXPECT_EQ(box->AbSpec()->Text().GetItemAttr(0)->Font()->Height(), Round(before * 1.5));
  EXPECT_DOUBLE_EQ(box->AbSpec()->Margin().rRight, 3.0);
  box->Scaling(1 / 1.5, {0, 0});
  EXPECT_EQ(box->AbSpec()->Text().GetItemAttr(0)->Font()->Height(), before);
  EXPECT_NEAR(box->Polygon()[2].rx, 160, 1e-9);
}

// Dark pixels of a row between x0 and x1.
int Dark(TBitmap &aBitmap, int y, int x0, int x1) {
  int n = 0;
  // x1 itself is not counted. Only the low byte of a pixel is looked at, which is enough to tell
  // black marks from the white ground.
  for (int x = x0; x < x1; ++x)
    if ((aBitmap.Pixel(x, y) & 0xFF) < 0x80) ++n;
  return n;
}

TEST_F(TextObjects, ATextBoxClipsItsTextAMemoDoesNot) {
  for (bool memo : {false, true}) {
    SCOPED_TRACE(memo ? "memo" : "text box");
    std::unique_ptr<TCustomEditor> obj;
    if (memo)
      obj = Make<TMemoObj>();
    else
      obj = Make<TEditorObj>();
    // Without an outline every dark pixel belongs to the text.
    obj->Param.LineColor = clNone;
    // From the top the surplus lines can only run out downwards, where the bitmap has room for
    // them below the box's 56 rows.
    obj->AbSpec()->SetLayout(tlTop);
    // Five lines: the box holds less than two.
    SetText(*obj, QStringLiteral("■\r\n■\r\n■\r\n■\r\n■"));
    TBitmap bitmap(200, 240);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, 200, 240});
    obj->DrawObj(bitmap.Canvas(), obj->Polygon());
    // Rows 55 to 59 are left out of both counts, so pixels right at the lower edge decide nothing.
    // The inside count proves that text was drawn at all; without it, a box that drew nothing
    // would pass as clipped.
    int inside = 0, outside = 0;
    for (int y = 0; y < 55; ++y)
      inside += Dark(bitmap, y, 0, 158);
    for (int y = 60; y < 240; ++y)
      outside += Dark(bitmap, y, 0, 200);
    EXPECT_GT(inside, 0);
    if (memo)
      EXPECT_GT(outside, 0);
    else
      EXPECT_EQ(outside, 0);
  }
}

} // namespace
} // namespace lumora::test
