// The in-place input control driven offscreen with synthetic key, mouse and
// input-method events over a real store, painter, caret object and undo
// stack, wired as the editor setup wires them; and the check of what text
// code page 932 lets in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <climits>

#include "core/fonts/MetaFont.h"
#include "core/model/CoreContext.h"
#include "platform/ui/Clipboard.h"
#include "tests/text/TextTestSupport.h"
#include "text/Caret.h"
#include "text/Cp932Admit.h"
#include "text/InputControl.h"
#include "text/Painter.h"
#include "text/Selector.h"
#include "text/TextContext.h"
#include "text/TextUndo.h"

namespace lumora {
namespace {

using test::Items;
using test::MakeLayoutStore;

// Characters are 10 pixels wide (the fixed measurer at 10 points).
constexpr int kCharWidth = 10;

// One edited text: the editor window, the control in it and what it is
// wired to.
class TEditHost {
public:
  // The window is 5 pixels larger than the text box each way, so the default 305 by 205 gives a
  // box of 300 by 200, or 30 characters of 10 pixels a line. Callers that need a certain wrap
  // width or height add those 5 pixels to the size they pass.
  explicit TEditHost(const QString &aItems, QSize aSize = {305, 205})
      : Store(MakeLayoutStore<TStdAttr>(aItems)),
        Drawer(TRect{0, 0, aSize.width() - 5, aSize.height() - 5}, *Store), Caret(*Store, Drawer) {
    Form.resize(aSize);
    Control = new TBaseIO(&Form, Drawer, Caret);
    Undo = std::make_unique<textundo::TAbUndo>(Control, *Store, Caret, INT_MAX);
    Control->SetUndoIF(Undo.get());
    Caret.SetCaretIO(Control);
    Store->SetCaret(&Caret);
    // The callback captures this, as the refusal hook below does, so a host has to stay where it
    // was built.
    Store->SetOnChange([this] { Control->UpdateDraw(); });
    Control->SetReadOnly(false);
    Control->SetCaret(0, {0, 0});
    // Wrapping has to run before a test looks at the items: a paragraph wider than the box is
    // already split into wrapped lines when the constructor returns.
    Drawer.UpdateWrap();
    Drawer.Update(false);
    // Clearing comes after the setup steps, so that the record counts in the tests start at 0 and
    // cover just what the test itself does.
    Undo->Clear();
    Control->OnRefused = [this](const QString &aMessage) { Refusals << aMessage; };
  }

  // The pixel point of a line-column position, half a character in.
  QPoint PointOf(TCaretPos aPos, int aDx = 2) {
    // The offset of 2 pixels keeps the point in the left half of a 10-pixel character. Column 3
    // starts at 30, so the point is at 32 and a click there lands on column 3, while a point in
    // the right half would land on column 4.
    const TPoint p = Store->Attr()->LCToPos(Control->Canvas(), aPos, false);
    return {p.X + aDx, p.Y + 2};
  }
  int LineTop(int32_t aLine) {
    return Store->Attr()->LCToPos(Control->Canvas(), {aLine, 0}, false).Y;
  }

  // Sends only the press, and synchronously, so the edit is complete when this returns. Keys that
  // stand for an action pass no text; typed characters carry theirs in aText.
  void Key(int aKey, const QString &aText = QString()) {
    QKeyEvent press(QEvent::KeyPress, aKey, Qt::NoModifier, aText);
    QApplication::sendEvent(Control, &press);
  }
  // Sends one key press for each UTF-16 unit. Every character that is not a digit goes out as
  // Key_A, so the control has to take the character from the event's text. A surrogate pair would
  // be split here, which is why such a character is sent through Key as one string.
  void Type(const QString &aText) {
    for (const QChar c : aText)
      Key(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
  }
  // One event carries both the commit and the composition. An empty aText with a preedit is a
  // composition in progress; both empty ends the composition without inserting text.
  void Commit(const QString &aText, const QString &aPreedit = QString()) {
    QInputMethodEvent event(aPreedit, {});
    event.setCommitString(aText);
    QApplication::sendEvent(Control, &event);
  }
  // The left button is named as the cause of every event, moves included. aButtons is what is held
  // after the event, so a drag passes LeftButton with its moves and the release passes NoButton.
  void Mouse(QEvent::Type aType, QPoint aAt, Qt::MouseButtons aButtons) {
    QMouseEvent event(aType, QPointF(aAt), QPointF(Control->mapToGlobal(aAt)), Qt::LeftButton,
                      aButtons, Qt::NoModifier);
    QApplication::sendEvent(Control, &event);
  }
  void Click(QPoint aAt) {
    Mouse(QEvent::MouseButtonPress, aAt, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, aAt, Qt::NoButton);
  }
  void ClickAt(TCaretPos aPos) { Click(PointOf(aPos)); }
  // Goes through the real clipboard and so replaces whatever it held.
  void Paste(const QString &aText) {
    ClipboardSetText(aText);
    Control->PasteClipboard();
  }

  int32_t Records() const { return Undo->Stack().Count(); }
  // Gives 0 for an empty stack, where Peek returns null.
  uint16_t TopRecord() const { return Undo->Stack().Peek() ? Undo->Stack().Peek()->FOperator : 0; }
  QString FaceOfItem(int32_t i) const { return Store->GetItemAttr(i)->Font()->Name(); }

  // The order of these members matters. Drawer and Caret are built from Store, and Caret from
  // Drawer, so Store comes first. Destruction runs backwards: Undo goes before Form, which takes
  // Control with it, and the caret, drawer and store that those refer to go last.
  std::unique_ptr<TIFStrings> Store;
  TDrawer Drawer;
  TAbCaret Caret;
  // The window of an edit opened in the program's context, whose text part
  // holds the digit-font switch and the fraction-box hook.
  TEditorForm Form{nullptr, &TCoreContext::Get()};
  TBaseIO *Control; // owned by the form
  std::unique_ptr<textundo::TAbUndo> Undo;
  // The refusal messages in the order they came, filled by the OnRefused hook.
  QStringList Refusals;
};

// A bare program context, which holds the digit-font switch and the
// fraction-box hook; reset after each test.
class InputControlTest : public ::testing::Test {
protected:
  // The context must exist before a TEditHost is built, because the host's Form asks for it in its
  // initializer. Hosts are local to the test bodies, so they are gone again when the destructor
  // resets the context.
  InputControlTest() { TCoreContext::Start(); }
  ~InputControlTest() override { TCoreContext::Reset(); }
};

TEST(Cp932AdmitTest, AdmitsWhatReadsBackAndNamesTheFirstRefused) {
  struct Case {
    const char16_t *text, *admitted, *refused;
  };
  // Admission is all or nothing: one refused character leaves the admitted text empty, even where
  // the characters around it are in the code page, as in "a😀b". With two refused characters, as in
  // "xé😀", the first is reported.
  const Case cases[] = {
      {u"abc", u"abc", u""},
      {u"ひらがなカタカナ漢字", u"ひらがなカタカナ漢字", u""},
      {u"〜", u"～", u""},  // the wave dash reads back as the full-width tilde
      {u"−1", u"－1", u""}, // the minus sign reads back as the full-width hyphen-minus
      {u"①?", u"①?", u""},  // NEC extension; a question mark of its own is kept
      {u"", u"", u""},
      {u"a😀b", u"", u"😀"}, // a surrogate pair
      {u"𠮷野家", u"", u"𠮷"},
      {u"xé😀", u"", u"é"},          // the first refused character is named
      {u"a\xD800", u"", u"\xD800"}, // a lone surrogate
      {u"\x20AC", u"", u"\x20AC"},  // the euro sign: not in the code page
  };
  for (const Case &c : cases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE(text.toStdString());
    const TCp932Admission a = AdmitCp932Text(text);
    EXPECT_EQ(a.Refused, QString::fromUtf16(c.refused));
    EXPECT_EQ(a.Text, QString::fromUtf16(c.admitted));
  }
  // The message names the whole code point and not its two halves: the pair D83D DE00 is 0x10000 +
  // 0x3D * 0x400 + 0x200 = 0x1F600.
  const QString message = RefusedCharMessage(QStringLiteral("😀"));
  EXPECT_TRUE(message.contains(QStringLiteral("😀")));
  EXPECT_TRUE(message.contains(QStringLiteral("U+1F600")));
}

TEST_F(InputControlTest, CommitGoesInOnceWholeAndRefusedTextInsertsNothing) {
  TEditHost host(QStringLiteral("xy:C"));
  host.Caret.SetLCPos({0, 1});
  // The composition is only shown: neither the text nor the undo sees it.
  host.Commit(QString(), QStringLiteral("にほん"));
  EXPECT_EQ(host.Control->Preedit(), QStringLiteral("にほん"));
  EXPECT_EQ(Items(*host.Store), QStringLiteral("xy:C |:E"));
  EXPECT_EQ(host.Records(), 0);

  // Three characters committed at column 1 make one record and leave the caret at column 1 + 3 =
  // 4.
  host.Commit(QStringLiteral("日本語"));
  EXPECT_EQ(Items(*host.Store), QStringLiteral("x日本語y:C |:E"));
  EXPECT_TRUE(host.Control->Preedit().isEmpty());
  EXPECT_EQ(host.Records(), 1);
  EXPECT_EQ(host.TopRecord(), kUndoType);
  EXPECT_EQ(host.Caret.LCPos(), (TCaretPos{0, 4}));

  // Refused where it enters: a commit, a typed character, a paste.
  const QString before = Items(*host.Store);
  // Each of these three is refused as a whole: the "え" and the pasted line "ok" are acceptable by
  // themselves but must not go in either. The pair in the second reaches the control as the text
  // of a single key press.
  host.Commit(QStringLiteral("え😀"));
  host.Key(Qt::Key_unknown, QStringLiteral("𠮷"));
  host.Paste(QStringLiteral("ok\r\n😀"));
  EXPECT_EQ(Items(*host.Store), before);
  EXPECT_EQ(host.Records(), 1);
  ASSERT_EQ(host.Refusals.size(), 3);
  EXPECT_TRUE(host.Refusals[0].contains(QStringLiteral("😀")));
  EXPECT_TRUE(host.Refusals[1].contains(QStringLiteral("𠮷")));
  // LastRefusal holds the newest message, here the one from the paste.
  EXPECT_EQ(host.Control->LastRefusal(), host.Refusals[2]);

  // What reads back as another character goes in as that character.
  host.Key(Qt::Key_unknown, QStringLiteral("〜"));
  EXPECT_EQ(Items(*host.Store), QStringLiteral("x日本語～y:C |:E"));
}

TEST_F(InputControlTest, CompositionIsShownAtTheCaretOnly) {
  TEditHost host(QStringLiteral("ab:C"));
  host.Caret.SetLCPos({0, 1});
  // The pictures are compared pixel for pixel, so ending the composition has to restore exactly
  // what was there before it.
  const QImage before = host.Control->grab().toImage();
  host.Commit(QString(), QStringLiteral("にほん"));
  const QImage shown = host.Control->grab().toImage();
  host.Commit(QString(), QString());
  EXPECT_EQ(host.Control->grab().toImage(), before);
  EXPECT_EQ(Items(*host.Store), QStringLiteral("ab:C |:E"));
  // Drawn from the caret on, over the text.
  QRect changed;
  // Unites a one-pixel square for each differing pixel, which gives the bounding box of all that
  // the composition changed.
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      if (shown.pixel(x, y) != before.pixel(x, y)) changed |= QRect(x, y, 1, 1);
  ASSERT_FALSE(changed.isEmpty());
  // The caret can be asked for after the composition has ended, since a composition leaves the
  // text and the caret position alone.
  EXPECT_GE(changed.left(), host.Control->CaretPoint().x());
  EXPECT_LT(changed.top(), host.LineTop(1) + host.Control->CaretHeight());
}

TEST_F(InputControlTest, TabReachesTheControlInsteadOfMovingTheFocus) {
  TEditHost host(QStringLiteral("ab:C"));
  // A second widget that accepts focus gives Tab somewhere to go. Without it the focus would stay
  // put whether or not the control handled the key.
  auto *other = new QWidget(&host.Form);
  other->setFocusPolicy(Qt::StrongFocus);
  host.Form.show();
  // Qt gives a widget the keyboard focus only in the active window, so the form is shown and
  // activated before setFocus.
  QApplication::setActiveWindow(&host.Form);
  host.Control->setFocus();
  ASSERT_TRUE(host.Control->hasFocus());
  host.Caret.SetLCPos({0, 1});
  host.Key(Qt::Key_Tab);
  EXPECT_TRUE(host.Control->hasFocus());
  EXPECT_EQ(Items(*host.Store), QStringLiteral("ab:C |:E"));
  EXPECT_EQ(host.Records(), 0);
}

TEST_F(InputControlTest, InputMethodQueriesAnswerTheCaretAndTheCompositionFont) {
  TEditHost host(QStringLiteral("ab:C"));
  host.Caret.SetLCPos({0, 1});
  const QRect caret = host.Control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_EQ(caret.topLeft(), host.Control->CaretPoint());
  EXPECT_EQ(caret.width(), 2);
  EXPECT_EQ(caret.height(), host.Control->CaretHeight());
  EXPECT_TRUE(host.Control->inputMethodQuery(Qt::ImEnabled).toBool());
  EXPECT_EQ(host.Control->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("ab"));
  EXPECT_EQ(host.Control->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);

  // In the symbol font the composition is shown in the base face.
  auto font = std::make_shared<TFont>(*host.Store->GetItemAttr(0)->Font());
  font->SetName(kDefaultMathFontName);
  host.Store->GetItemAttr(0)->SetFont(font);
  // Column 2 is the end of "ab", so the caret stands in the item whose font was just changed.
  host.Caret.SetLCPos({0, 2});
  const QFont composition = host.Control->inputMethodQuery(Qt::ImFont).value<QFont>();
  EXPECT_EQ(composition.family(), FontFamilyFor(QStringLiteral("Gothic")));
  host.Control->SetReadOnly(true);
  EXPECT_FALSE(host.Control->inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST_F(InputControlTest, DigitFontRuleChoosesTheFaceOfTypedText) {
  struct Case {
    const char *what;
    bool preferred;
    QString items, typed, expected;
    QStringList faces; // of the items before the end item
  };
  const QString base = QStringLiteral("Gothic"), math = kDefaultMathFontName;
  // Each change of face starts a new item on the same line. The line end stays with the last item,
  // so "ab:C" becomes "ab:U 1:C" when the digit is split off.
  const Case cases[] = {
      {"a digit into the base face", true, "ab:C", "1", "ab:U 1:C |:E", {base, math}},
      {"without the switch", false, "ab:C", "1", "ab1:C |:E", {base}},
      {"digits and a letter", true, "ab:C", "1a", "ab:U 1:U a:C |:E", {base, math, base}},
      {"digits stay in the symbol face", true, "ab:C", "12", "ab:U 12:C |:E", {base, math}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The switch lives in the context, which is shared by all rounds of the loop, so each case
    // sets it for itself.
    TextContextOf(TCoreContext::Get()).DigitFontPreferred = c.preferred;
    TEditHost host(c.items);
    host.Caret.SetLCPos({0, 2});
    host.Type(c.typed);
    EXPECT_EQ(Items(*host.Store), c.expected);
    for (int32_t i = 0; i < c.faces.size(); ++i)
      EXPECT_EQ(host.FaceOfItem(i), c.faces[i]) << "item " << i;
    // Columns count along the line and not within an item, so splitting into items does not affect
    // them: typing "1a" at column 2 ends at column 4.
    EXPECT_EQ(host.Caret.LCPos(), (TCaretPos{0, 2 + int32_t(c.typed.size())}));
    EXPECT_EQ(host.Records(), 1); // one run of typing
  }
}

TEST_F(InputControlTest, EditsThatChangeNothingRecordNothing) {
  struct Case {
    const char *what;
    bool readOnly;
    TCaretPos at;
    std::function<void(TEditHost &)> edit;
  };
  const auto key = [](int aKey) { return [aKey](TEditHost &h) { h.Key(aKey); }; };
  // In the text "ab", "cd" the place {1, 2} is behind the last character and {2, 0} is the end
  // item, which has no text of its own.
  const Case cases[] = {
      {"backspace at the start", false, {0, 0}, key(Qt::Key_Backspace)},
      {"delete at the end", false, {1, 2}, key(Qt::Key_Delete)},
      {"backspace on the end item", false, {2, 0}, key(Qt::Key_Backspace)},
      {"tab", false, {0, 1}, key(Qt::Key_Tab)},
      {"read-only backspace", true, {0, 1}, key(Qt::Key_Backspace)},
      {"read-only delete", true, {0, 1}, key(Qt::Key_Delete)},
      {"read-only return", true, {0, 1}, key(Qt::Key_Return)},
      {"read-only typing", true, {0, 1}, [](TEditHost &h) { h.Type(QStringLiteral("x")); }},
      {"read-only commit", true, {0, 1}, [](TEditHost &h) { h.Commit(QStringLiteral("あ")); }},
      {"read-only paste", true, {0, 1}, [](TEditHost &h) { h.Paste(QStringLiteral("p\r\nq")); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TEditHost host(QStringLiteral("ab:C cd:C"));
    host.Caret.SetLCPos(c.at);
    host.Control->SetReadOnly(c.readOnly);
    c.edit(host);
    EXPECT_EQ(Items(*host.Store), QStringLiteral("ab:C cd:C |:E"));
    EXPECT_EQ(host.Records(), 0);
  }
}

TEST_F(InputControlTest, ArrowKeysMoveAcrossLineEnds) {
  struct Case {
    const char *what;
    int key;
    TCaretPos from, to;
    int records;
  };
  const Case cases[] = {
      {"left at the start of line 3", Qt::Key_Left, {2, 0}, {1, 3}, 1},
      {"left at the start of the text", Qt::Key_Left, {0, 0}, {0, 0}, 0},
      {"right at a line end", Qt::Key_Right, {0, 2}, {1, 0}, 1},
      {"right inside a line", Qt::Key_Right, {1, 1}, {1, 2}, 1},
      {"up", Qt::Key_Up, {1, 1}, {0, 1}, 1},
      {"down", Qt::Key_Down, {1, 1}, {2, 1}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TEditHost host(QStringLiteral("ab:C cde:C fg:C"));
    host.Caret.SetLCPos(c.from);
    host.Key(c.key);
    EXPECT_EQ(host.Caret.LCPos(), c.to);
    EXPECT_EQ(host.Records(), c.records);
    // A move that goes nowhere leaves the stack empty, so there is no record whose kind could be
    // checked.
    if (c.records > 0) EXPECT_EQ(host.TopRecord(), kUndoMove);
    EXPECT_EQ(Items(*host.Store), QStringLiteral("ab:C cde:C fg:C |:E"));
  }
}

TEST_F(InputControlTest, RightAtTheEndOfTheLastLineGoesToItsStart) {
  // The box shows one line; the caret stands on the line below it, beyond
  // which it may not go down.
  TEditHost probe(QStringLiteral("ab:C fg:C hi:C"));
  // The probe serves only to measure a line, because a host's size is fixed when it is built. The
  // 5 pixels are taken off again by the constructor, which leaves a box exactly one line high.
  TEditHost host(QStringLiteral("ab:C fg:C hi:C"), {305, probe.LineTop(1) + 5});
  ASSERT_EQ(host.Store->GetBottomLine(), 1);
  host.Caret.SetLCPos({1, 2});
  host.Key(Qt::Key_Right);
  EXPECT_EQ(host.Caret.LCPos(), (TCaretPos{1, 0}));
  EXPECT_EQ(host.Records(), 0);
  // The view scrolled one line down; the caret stayed on its text line.
  EXPECT_EQ(host.Store->GetDrawTop(), 1);
}

TEST_F(InputControlTest, ReturnAndBackspaceJoinAndSplitLines) {
  TEditHost host(QStringLiteral("ab:C cd:C"));
  host.Caret.SetLCPos({1, 0});
  // Backspace at column 0 removes the line break before it, and the caret lands at the seam,
  // column 2, the length of "ab". Return at that spot then restores the two lines.
  host.Key(Qt::Key_Backspace);
  EXPECT_EQ(Items(*host.Store), QStringLiteral("abcd:C |:E"));
  EXPECT_EQ(host.Caret.LCPos(), (TCaretPos{0, 2}));
  host.Key(Qt::Key_Return);
  EXPECT_EQ(Items(*host.Store), QStringLiteral("ab:C cd:C |:E"));
  EXPECT_EQ(host.Caret.LCPos(), (TCaretPos{1, 0}));
  EXPECT_EQ(host.Records(), 2);
  EXPECT_EQ(host.TopRecord(), kUndoReturn);
}

TEST_F(InputControlTest, DragSelectsOnlyPastFivePixels) {
  TEditHost host(QStringLiteral("abcd:C"));
  const QPoint press = host.PointOf({0, 0}); // in the left half of "a"
  host.Mouse(QEvent::MouseButtonPress, press, Qt::LeftButton);
  // Five pixels on lies in the right half of "a", a column further.
  host.Mouse(QEvent::MouseMove, press + QPoint(5, 0), Qt::LeftButton);
  // This move is about 7.1 pixels long, yet it starts no selection: each axis is held against the
  // limit by itself, and neither goes beyond 5. The next move, 6 pixels along one axis, is enough.
  host.Mouse(QEvent::MouseMove, press + QPoint(5, 5), Qt::LeftButton);
  EXPECT_FALSE(host.Control->Selector().Selected());
  host.Mouse(QEvent::MouseMove, press + QPoint(6, 0), Qt::LeftButton);
  EXPECT_TRUE(host.Control->Selector().Selected());
  EXPECT_EQ(host.Control->Selector().SelectRenge(), (TRange{{0, 0}, {0, 1}}));
  host.Mouse(QEvent::MouseButtonRelease, press + QPoint(6, 0), Qt::NoButton);
  EXPECT_TRUE(host.Control->Selector().Selected());
}

TEST_F(InputControlTest, DeleteWithASelectionRemovesOnlyTheSelection) {
  TEditHost host(QStringLiteral("abcd:C"));
  host.Mouse(QEvent::MouseButtonPress, host.PointOf({0, 1}), Qt::LeftButton);
  host.Mouse(QEvent::MouseMove, host.PointOf({0, 3}), Qt::LeftButton);
  host.Mouse(QEvent::MouseButtonRelease, host.PointOf({0, 3}), Qt::NoButton);
  ASSERT_EQ(host.Control->Selector().SelectRenge(), (TRange{{0, 1}, {0, 3}}));
  host.Key(Qt::Key_Delete);
  EXPECT_EQ(Items(*host.Store), QStringLiteral("ad:C |:E"));
  EXPECT_EQ(host.Caret.LCPos(), (TCaretPos{0, 1}));
  EXPECT_FALSE(host.Control->Selector().Selected());
  // With the selection gone, the same key removes the character behind the caret, here "d".
  host.Key(Qt::Key_Delete);
  EXPECT_EQ(Items(*host.Store), QStringLiteral("a:C |:E"));
}

TEST_F(InputControlTest, TypingRepaintsOnlyTheChangedRectangle) {
  TEditHost host(QStringLiteral("abc:C def:C ghi:C"));
  host.Caret.SetLCPos({0, 1});
  const QRect caretBefore(host.Control->CaretPoint(), QSize(2, host.Control->CaretHeight()));
  // Drops the areas gathered while building the host and placing the caret, so that only the
  // typing is measured.
  host.Control->ResetInvalidated();
  host.Type(QStringLiteral("x"));
  ASSERT_EQ(Items(*host.Store), QStringLiteral("axbc:C def:C ghi:C |:E"));
  const QRect caretAfter(host.Control->CaretPoint(), QSize(2, host.Control->CaretHeight()));
  // Line 0 from the typed character to the right edge, and the caret's
  // old and new places.
  const QRect line(QPoint(kCharWidth, 0), QPoint(host.Control->width() - 1, host.LineTop(1) - 1));
  // The regions must be equal, so repainting too much fails here just as repainting too little
  // does.
  EXPECT_EQ(host.Control->Invalidated(), QRegion(line) + caretBefore + caretAfter);
}

TEST_F(InputControlTest, TypingInAWrappedParagraphRepaintsTheLinesBelow) {
  // Five characters a line: "abcdefgh" wraps after "abcde".
  TEditHost host(QStringLiteral("abcdefgh:C"), {5 * kCharWidth + 5, 205});
  ASSERT_EQ(Items(*host.Store), QStringLiteral("abcde:A fgh:C |:E"));
  host.Caret.SetLCPos({0, 1});
  host.Control->ResetInvalidated();
  // The line is full at five characters, so the "x" pushes "e" down to the next one. The second
  // line changes although nothing was typed in it, and must be repainted too.
  host.Type(QStringLiteral("x"));
  ASSERT_EQ(Items(*host.Store), QStringLiteral("axbcd:A efgh:C |:E"));
  EXPECT_TRUE(host.Control->Invalidated().contains(host.PointOf({1, 0})));
}

TEST_F(InputControlTest, MultiLinePasteLeavesOneRecordThatOneUndoRemoves) {
  struct Case {
    const char *what;
    QString pasted, expected;
  };
  // The first pasted line joins the text before the caret and the last one takes the text behind
  // it, so "cd" ends up after the "3". Either kind of line break gives the same line end.
  const Case cases[] = {
      {"CR LF", "1\r\n2\r\n3", "ab1:C 2:C 3cd:C |:E"},
      {"LF only", "1\n2", "ab1:C 2cd:C |:E"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TEditHost host(QStringLiteral("abcd:C"));
    host.Caret.SetLCPos({0, 2});
    host.Paste(c.pasted);
    EXPECT_EQ(Items(*host.Store), c.expected);
    EXPECT_EQ(host.Records(), 1);
    EXPECT_EQ(host.TopRecord(), kUndoPaste);
    EXPECT_TRUE(host.Undo->Enabled());
    host.Undo->ExecuteUndo();
    EXPECT_EQ(Items(*host.Store), QStringLiteral("abcd:C |:E"));
    EXPECT_EQ(host.Caret.LCPos(), (TCaretPos{0, 2}));
  }
}

TEST_F(InputControlTest, OneUndoTakesBackARunOfTyping) {
  TEditHost host(QStringLiteral("xy:C"));
  host.Caret.SetLCPos({0, 1});
  host.Type(QStringLiteral("abc"));
  ASSERT_EQ(Items(*host.Store), QStringLiteral("xabcy:C |:E"));
  EXPECT_TRUE(host.Undo->Modified());
  host.Undo->ExecuteUndo();
  EXPECT_EQ(Items(*host.Store), QStringLiteral("xy:C |:E"));
  EXPECT_EQ(host.Caret.LCPos(), (TCaretPos{0, 1}));
  // The three key presses shared one record, so nothing is left after a single undo.
  EXPECT_FALSE(host.Undo->CanUndo());
}

TEST_F(InputControlTest, AClickEndsARunOfTyping) {
  TEditHost host(QStringLiteral("xy:C"));
  host.Caret.SetLCPos({0, 1});
  host.Type(QStringLiteral("ab"));
  host.ClickAt({0, 0});
  host.Type(QStringLiteral("cd"));
  ASSERT_EQ(Items(*host.Store), QStringLiteral("cdxaby:C |:E"));
  // The records are the typing of "ab", the click and the typing of "cd". Without the click's
  // record between them the two runs could not be undone apart.
  ASSERT_EQ(host.Records(), 3);

  host.Undo->ExecuteUndo(); // "cd"
  EXPECT_EQ(Items(*host.Store), QStringLiteral("xaby:C |:E"));
  EXPECT_EQ(host.Caret.LCPos(), (TCaretPos{0, 0}));
  host.Undo->ExecuteUndo(); // the click: only the caret goes back
  EXPECT_EQ(Items(*host.Store), QStringLiteral("xaby:C |:E"));
  // Back to where the first run of typing had ended: column 1 plus the two characters "ab".
  EXPECT_EQ(host.Caret.LCPos(), (TCaretPos{0, 3}));
  host.Undo->ExecuteUndo(); // "ab"
  EXPECT_EQ(Items(*host.Store), QStringLiteral("xy:C |:E"));
  EXPECT_EQ(host.Caret.LCPos(), (TCaretPos{0, 1}));
}

TEST_F(InputControlTest, ClicksAndArrowMovesAreNoModification) {
  TEditHost host(QStringLiteral("abc:C"));
  for (int i = 0; i < 3; ++i)
    host.ClickAt({0, 2});
  EXPECT_EQ(host.Records(), 2); // before the first click, and the clicked spot
  EXPECT_EQ(host.TopRecord(), kUndoClick);
  host.Key(Qt::Key_Left);
  EXPECT_EQ(host.TopRecord(), kUndoMove);
  // Records alone do not make the text modified: the stack holds clicks and a move by now, and
  // only the typing below changes the answer.
  EXPECT_FALSE(host.Undo->Modified());
  host.Type(QStringLiteral("z"));
  EXPECT_TRUE(host.Undo->Modified());
}

TEST_F(InputControlTest, APressClosesTheFractionBox) {
  TEditHost host(QStringLiteral("abc:C"));
  int closed = 0;
  TextContextOf(TCoreContext::Get()).CloseFracForm = [&] { ++closed; };
  host.ClickAt({0, 1});
  // ClickAt sends a press and a release, and the hook may run for just one of them.
  EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace lumora
