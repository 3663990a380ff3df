// Text shows whole: a memo made from pasted text gets a box that holds its
// lines at the font they are drawn with, an edited memo's box grows to hold
// what was typed, a text box wraps its lines inside its frame, and a page
// note is laid out in the strip that shows it. Drawn at 96 dpi offscreen;
// the pixels outside the box tell whether any text was left out of it.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "core/book/MetaBook.h"
#include "core/model/ObjPool.h"
#include "platform/ui/Clipboard.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/clipboard/Copier.h"
#include "shell/controls/ToolGlyphs.h"
#include "shell/startup/Startup.h"
#include "tests/support/StartedContext.h"
#include "tests/text/TextObjectFixture.h"
#include "text/Attr.h"
#include "text/InputControl.h"
#include "text/StrAttr.h"
#include "text/TextStore.h"

namespace lumora::test {
namespace {

constexpr int kCanvas = 900;

bool Dark(TColor c) {
  return std::min({GetRValue(c), GetGValue(c), GetBValue(c)}) < 128;
}

// The corners of an object's box.
TRect Box(const TCommonObj &aObj) {
  return RealPointsBounds(std::span(aObj.Polygon().data(), 4));
}

class TextFit : public TextObjectFixture {
protected:
  void SetUp() override {
    TextObjectFixture::SetUp();
    surface_->show();
    ClipboardClear();
  }

  // The object drawn on white at its place; the memo does not clip its
  // text, so what its box does not hold lands outside the box.
  static TBitmap Drawn(TCustomEditor &aObj) {
    TBitmap bitmap(kCanvas, kCanvas);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(TRect{0, 0, kCanvas, kCanvas});
    aObj.DrawObj(bitmap.Canvas(), aObj.Polygon());
    return bitmap;
  }
  // Dark pixels outside aBox, and dark pixels inside it away from its
  // frame.
  static std::pair<int, int> InkOutsideAndInside(const TBitmap &aBitmap, const TRect &aBox) {
    int outside = 0, inside = 0;
    for (int y = 0; y < kCanvas; ++y)
      for (int x = 0; x < kCanvas; ++x) {
        if (!Dark(aBitmap.Pixel(x, y))) continue;
        // The frame's pen covers the right and bottom corner coordinates.
        if (x < aBox.Left || x > aBox.Right || y < aBox.Top || y > aBox.Bottom)
          ++outside;
        else if (x > aBox.Left + 1 && x < aBox.Right - 2 && y > aBox.Top + 1 && y < aBox.Bottom - 2)
          ++inside;
      }
    return {outside, inside};
  }
  // Display lines the layout broke by wrapping.
  static int Wrapped(TCustomEditor &aObj) {
    TAbStrings &items = aObj.AbSpec()->Text().GetLines();
    int n = 0;
    for (int32_t i = 0; i < items.Count(); ++i)
      n += items.Objects(i)->EOLAttr == eaAutoRet;
    return n;
  }
  std::unique_ptr<TCommonObj> Paste(const QString &aText, QPoint aAt) {
    QGuiApplication::clipboard()->setText(aText);
    TCopier copier(TCoreContext::Get(), nullptr);
    copier.LastClick = aAt;
    return copier.Paste(nullptr);
  }
};

TEST_F(TextFit, PastedTextMakesAMemoWhoseBoxHoldsItsLines) {
  const struct {
    const char *text;
    int wrapped; // display lines broken because the page is too narrow
    bool defaultSize;
  } cases[] = {
      {"さんすう 3+4=7", 0, false},
      {"Memo ABC", 0, true}, // fits the memo's own 160 x 56
      {"x", 0, true},
      {"一行目\r\nにぎょうめはもうすこしながい\r\n3", 0, false},
      // Longer than the page leaves right of the click: wrapped there.
      {"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ", 1, false},
  };
  for (const auto &c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    std::unique_ptr<TCommonObj> made = Paste(text, {40, 50});
    auto *memo = dynamic_cast<TMemoObj *>(made.get());
    ASSERT_NE(memo, nullptr);
    if (c.wrapped == 0) EXPECT_EQ(Text(*memo), text);
    const TRect box = Box(*memo);
    EXPECT_EQ(box.Left, 40);
    EXPECT_EQ(box.Top, 50);
    EXPECT_GE(box.Width(), 160);
    EXPECT_GE(box.Height(), 56);
    EXPECT_LE(box.Right, CurrentWinWidth()) << "the box stays on the page";
    if (c.defaultSize) EXPECT_EQ(box, (TRect{40, 50, 200, 106}));
    EXPECT_EQ(Wrapped(*memo), c.wrapped);
    const auto [outside, inside] = InkOutsideAndInside(Drawn(*memo), box);
    EXPECT_EQ(outside, 0) << "text outside the box " << box.Width() << " x " << box.Height();
    EXPECT_GT(inside, 0);
  }
}

TEST_F(TextFit, AnEditedMemoGrowsToHoldTheLinesTyped) {
  std::unique_ptr<TCommonObj> made = Paste(QStringLiteral("Memo ABC"), {40, 50});
  auto *memo = dynamic_cast<TMemoObj *>(made.get());
  ASSERT_NE(memo, nullptr);
  ASSERT_TRUE(memo->Data(QStringLiteral("編集開始"), {}));
  TBaseIO *control = memo->AbSpec()->Control();
  ASSERT_NE(control, nullptr);
  QTest::keyClicks(control, QStringLiteral("2nd"));
  QTest::keyClick(control, Qt::Key_Return);
  memo->Data(QStringLiteral("編集終了"), {});
  EXPECT_EQ(Text(*memo), QStringLiteral("2nd\r\nMemo ABC"));
  const TRect box = Box(*memo);
  EXPECT_EQ(box.Width(), 160) << "the width the memo had: the lines wrap in it";
  EXPECT_GE(box.Height(), 2 * 32);
  const auto [outside, inside] = InkOutsideAndInside(Drawn(*memo), box);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
}

TEST_F(TextFit, ATextBoxWrapsItsLinesInsideItsFrame) {
  // A line one pixel wider than the box goes on to the next line instead
  // of running under the frame's right edge, where the box's clip cuts it.
  auto box = Make<TEditorObj>();
  box->AbSpec()->SetLayout(tlTop);
  box->Param.LineColor = clNone;
  box->SetDefBounds({20, 20, 60, 200});
  for (const char *text : {"■■■■", "■■ 12", "ABCDEFGHIJ"}) {
    SCOPED_TRACE(text);
    SetText(*box, QString::fromUtf8(text));
    box->SetDefBounds({20, 20, 60, 200});
    box->FitBoxToText(kCanvas); // as wide as the line and the frame's pen
    const TRect fitted = Box(*box);
    EXPECT_EQ(Wrapped(*box), 0);
    box->SetDefBounds({20, 20, fitted.Right - 2, 200});
    box->ReMake();
    EXPECT_EQ(Wrapped(*box), 1);
    const TBitmap drawn = Drawn(*box);
    const TRect b = Box(*box);
    int lastColumn = 0;
    for (int y = b.Top; y < b.Bottom; ++y)
      lastColumn += Dark(drawn.Pixel(b.Right - 1, y));
    EXPECT_EQ(lastColumn, 0);
  }
}

TEST_F(TextFit, APageNoteIsLaidOutInTheStripThatShowsIt) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  SetCurrentBook(book.get());
  book->SetPage(1);
  auto *note = dynamic_cast<TSysEditor *>(book->GetSysObj(0));
  ASSERT_NE(note, nullptr);
  // Written into a wider strip than the one that shows it now.
  note->SetBoundsRect({0, 0, 300, 200});
  note->Import(QStringLiteral("めあて：たしざんのしかたをかんがえよう"), nullptr);
  note->ReMake();
  QWidget panel;
  TMemoPict pict(TCoreContext::Get(), 0, &panel);
  pict.setGeometry(0, 0, 146, 300);
  QImage shown(146, 300, QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::white);
  pict.render(&shown);
  // The strip's area inside its one-pixel frame.
  EXPECT_EQ(Box(*note), (TRect{1, 1, 145, 299}));
  EXPECT_EQ(Text(*note).remove(QStringLiteral("\r\n")),
            QStringLiteral("めあて：たしざんのしかたをかんがえよう"));
  // Ink on several lines, none beside the strip's frame: the lines wrap
  // inside the strip.
  int lastColumns = 0, rows = 0;
  for (int y = 1; y < 299; ++y) {
    bool row = false;
    for (int x = 0; x < 146; ++x) {
      if (qGray(shown.pixel(x, y)) >= 128) continue;
      row = true;
      if (x == 143) ++lastColumns;
    }
    rows += row;
  }
  EXPECT_EQ(lastColumns, 0);
  EXPECT_GT(rows, 3 * 20);
  SetCurrentBook(nullptr);
  book->CloseBook();
}

} // namespace
} // namespace lumora::test

namespace lumora::test {
namespace {

// The book of the end-to-end run (tests/e2e/scenarios/text_fit.py), written and checked
// when LUMORA_TEXT_FIT_E2E_DIR names the run's folder (skipped otherwise):
// page 1 holds a text box with a magenta face at (100, 100)-(300, 160),
// which the run finds on the screen, and a first note written into a
// strip wider than the author window's. The run pastes "さんすう 3+4=7"
// below the box and saves the book; CheckPasted expects the pasted text's
// box to hold it unwrapped and the note laid out in the author window's
// narrower strip.
class TextFitEndToEnd : public TextFit {
protected:
  void SetUp() override {
    dir_ = qEnvironmentVariable("LUMORA_TEXT_FIT_E2E_DIR");
    if (dir_.isEmpty()) GTEST_SKIP() << "LUMORA_TEXT_FIT_E2E_DIR is not set";
    TextFit::SetUp();
  }
  void TearDown() override {
    if (dir_.isEmpty()) return;
    SetCurrentBook(nullptr);
    TextFit::TearDown();
  }
  QString File() const { return dir_ + QStringLiteral("/fit.lmm"); }
  static const QString &Note() {
    static const QString note = QStringLiteral("めあて：たしざんのしかたをかんがえよう");
    return note;
  }
  QString dir_;
};

TEST_F(TextFitEndToEnd, WriteBook) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = 800;
  book->WinHeight = 600;
  std::unique_ptr<TEditorObj> made = NewObject<TEditorObj>();
  made->ReName(0);
  made->Param.FaceColor = 0xFF00FF;
  made->SetDefBounds({100, 100, 300, 160});
  auto *page = static_cast<TCustomCompo *>(book->Pages(1));
  page->AddObj(std::move(made))->ReMake();
  auto *note = dynamic_cast<TCustomEditor *>(book->Pages(1)->SysObjs()->Items(0));
  ASSERT_NE(note, nullptr);
  note->SetBoundsRect({0, 0, 400, 300});
  note->Import(Note(), nullptr);
  note->ReMake();
  ASSERT_TRUE(book->SaveToFile(File(), QString()));
  book->CloseBook();
}

TEST_F(TextFitEndToEnd, CheckPasted) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  ASSERT_TRUE(book->LoadFromFile(File(), header));
  TCustomEditor *pasted = nullptr;
  for (TCommonObj *obj : *book->Pages(1)->Pool())
    if (auto *text = dynamic_cast<TCustomEditor *>(obj);
        text && Text(*text) == QStringLiteral("さんすう 3+4=7"))
      pasted = text;
  ASSERT_NE(pasted, nullptr) << "the pasted text was saved";
  const TRect box = Box(*pasted);
  EXPECT_EQ(Wrapped(*pasted), 0);
  EXPECT_GT(box.Width(), 160);
  // Fitting again changes nothing: the box already holds the text.
  pasted->FitBoxToText(kCanvas);
  EXPECT_EQ(Box(*pasted), box);
  auto *note = dynamic_cast<TCustomEditor *>(book->Pages(1)->SysObjs()->Items(0));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(Text(*note).remove(QStringLiteral("\r\n")), Note());
  EXPECT_LE(Box(*note).Width(), 146) << "laid out in the author window's strip";
  book->CloseBook();
}

} // namespace
} // namespace lumora::test
