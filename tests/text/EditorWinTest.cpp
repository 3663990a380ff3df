// Editing a text object in place: the editor window over the object (with
// and without its scroll bar, fixed in height), ending the edit, typing,
// the context menu's items and keys, the font and format commands through
// the program's format dialog, the wheel, and a system text box edited in
// a note panel.
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "platform/graphics/Font.h"
#include "platform/ui/Clipboard.h"
#include "shell/controls/XSpinEdit.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/support/StartedContext.h"
#include "tests/text/TextObjectFixture.h"
#include "tests/text/TextTestSupport.h"
#include "text/Caret.h"
#include "text/InputControl.h"
#include "text/Selector.h"
#include "text/StrAttr.h"
#include "text/TextContext.h"

#include <QCheckBox>
#include <QLineEdit>

namespace lumora::test {
namespace {

// The tests act on a text object much as the program does: the command strings below go through
// Data to open and end an edit, keys and presses are sent to the input control, and the outcome is
// read from the object's AbSpec. The box, its window and its menu all hang on the fixture's
// surface_, while dialog_ takes callbacks that answer for the user. Order matters: IO() is null
// once an edit has ended, and the window is freed by a deferred delete, so tests send that event
// before they check that the window is gone.
const QString kStart = QStringLiteral("編集開始");
const QString kEnd = QStringLiteral("編集終了");

class EditorWin : public TextObjectFixture {
protected:
  // The surface is shown before a test opens an editor on it, because presses, focus and shortcuts
  // need a visible window. Clearing the clipboard keeps text left by an earlier test from enabling
  // the paste item.
  void SetUp() override {
    TextObjectFixture::SetUp();
    surface_->show();
    ClipboardClear();
  }
  // A text box whose corner 0 lies at (x, y).
  std::unique_ptr<TEditorObj> BoxAt(int x, int y) {
    auto box = Make<TEditorObj>();
    // The bounds are left, top, right and bottom, so each box is defined 160 wide and 56 high.
    // Tests that need exact edges read BoundsRect after ReMake instead of using these numbers.
    box->SetDefBounds({x, y, x + 160, y + 56});
    box->ReMake();
    return box;
  }
  static TBaseIO *Control(TCustomEditor &aObj) { return aObj.AbSpec()->Control(); }
  // Saved, read back and saved again, twice: the same items, the same bytes.
  static void ExpectReadBackAlike(TEditorObj &aBox) {
    // Each round reads the bytes written by the round before but compares with the first save, so
    // a small drift per save shows by the second round.
    const QByteArray saved = Record(aBox);
    QByteArray again = saved;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      std::unique_ptr<TCommonObj> read = ReadRecord(StoredKind(again), again);
      auto *box = dynamic_cast<TEditorObj *>(read.get());
      // The record may be read as another kind of object, and then the cast gives null. An ASSERT
      // here leaves only this helper; the calling test goes on.
      ASSERT_TRUE(box);
      EXPECT_EQ(Items(box->AbSpec()->Text()), Items(aBox.AbSpec()->Text()));
      again = Record(*box);
      EXPECT_EQ(again, saved);
    }
  }
};

TEST_F(EditorWin, StartEditOpensAWindowOverTheObjectWithItsScrollBarToTheRight) {
  auto box = BoxAt(100, 50);
  const TRect b = box->BoundsRect();
  ASSERT_TRUE(box->Data(kStart, {}));
  TLMEditorWin *win = box->EditorWin();
  ASSERT_TRUE(win);
  EXPECT_EQ(win->parentWidget(), surface_.get());
  ASSERT_TRUE(win->ScrollBar());
  const int bar = win->ScrollBar()->width();
  // The window starts one pixel inside the object's left and top edges, and the bar is added to
  // its width. With bounds of 160 by 56 and a bar 17 wide, that is 160 - 1 + 17 = 176 by 55.
  EXPECT_EQ(win->geometry(), QRect(b.Left + 1, b.Top + 1, b.Width() - 1 + bar, b.Height() - 1));
  EXPECT_GE(win->ScrollBar()->x(), b.Width() - 1);
  EXPECT_TRUE(box->AbSpec()->IO());
  // A second start changes nothing.
  EXPECT_TRUE(box->Data(kStart, {true}));
  // The same pointer shows that no second window replaced the first.
  EXPECT_EQ(box->EditorWin(), win);
  // The height stays; the width may grow.
  win->resize(win->width() + 40, win->height() + 30);
  EXPECT_EQ(win->height(), b.Height() - 1);
  EXPECT_EQ(win->width(), b.Width() - 1 + bar + 40);

  auto plain = BoxAt(300, 200);
  // The first argument decides on the scroll bar. Left out, as in the first start above, it counts
  // as true; with false the width has no bar added.
  ASSERT_TRUE(plain->Data(kStart, {false}));
  EXPECT_FALSE(plain->EditorWin()->ScrollBar());
  EXPECT_EQ(plain->EditorWin()->width(), plain->BoundsRect().Width() - 1);
}

TEST_F(EditorWin, TypedTextStaysAfterTheEditEnds) {
  auto box = BoxAt(100, 50);
  box->Data(kStart, {});
  // A QPointer turns null when its widget is deleted, which a plain pointer could not show.
  QPointer<TLMEditorWin> win = box->EditorWin();
  QTest::keyClicks(Control(*box), QStringLiteral("ab"));
  QTest::keyClick(Control(*box), Qt::Key_Return);
  QTest::keyClicks(Control(*box), QStringLiteral("c"));
  EXPECT_TRUE(box->AbSpec()->Modified());
  EXPECT_TRUE(box->Data(kEnd, {}));
  EXPECT_FALSE(box->Editing());
  EXPECT_EQ(box->AbSpec()->IO(), nullptr);
  QApplication::processEvents();
  // Deferred deletes are not delivered by processEvents when no event loop is running, as here, so
  // they are sent explicitly. Without this line the window would still exist at the next check.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(win.isNull());
  // The Return key reads back as a carriage return and a line feed.
  EXPECT_EQ(Text(*box), QStringLiteral("ab\r\nc"));
}

TEST_F(EditorWin, PrivateCodesTypedIntoTheGothicFaceReadBackAsTyped) {
  auto box = BoxAt(100, 50);
  // The letters expected below hold for this base face, so a different default font stops the test
  // here.
  ASSERT_EQ(box->AbSpec()->Font()->Name(), QStringLiteral("ＭＳ ゴシック"));
  box->Data(kStart, {});
  TBaseIO *control = Control(*box);
  // Through the input method (the second text goes into the symbol face's
  // run the first one made, so it is put back into the base face), and as
  // pasted lines.
  for (const QString &commit : {QStringLiteral("1\uE0BC"), QStringLiteral("\uE0BD2")}) {
    QInputMethodEvent typed;
    // A commit string is how an input method delivers finished text; no key event is involved.
    typed.setCommitString(commit);
    QApplication::sendEvent(control, &typed);
  }
  ClipboardSetText(QStringLiteral("a\uE0BE\r\n\uE0BFb\r\nc"));
  control->PasteClipboard();
  box->Data(kEnd, {});
  TIFStrings &text = box->AbSpec()->Text();
  // The private codes come out as letters: U+E0BC as w, U+E0BD as t, U+E0BE as u and U+E0BF as i.
  // The pasted text begins at the caret, so its "a" joins the typed line, and its two line breaks
  // make the second and third lines.
  const QStringList lines{QStringLiteral("1wt2au"), QStringLiteral("ib"), QStringLiteral("c")};
  EXPECT_EQ(LineTexts(text), lines);

  ExpectReadBackAlike(*box);

  // A text given by a command ("固有値" imports it) reads back alike too.
  auto valued = BoxAt(100, 150);
  // The text is the second argument; the first is left as an empty QVariant. No edit is open on
  // this box, so the conversion does not depend on the input control.
  ASSERT_TRUE(valued->Data(QStringLiteral("固有値"), {QVariant(), QStringLiteral("x\uE0C0y")}));
  EXPECT_EQ(LineTexts(valued->AbSpec()->Text()), QStringList{QStringLiteral("xoy")});
  ExpectReadBackAlike(*valued);
}

TEST_F(EditorWin, APressOutsideEndsTheEditAndAPressInsideDoesNot) {
  auto box = BoxAt(100, 50);
  box->Data(kStart, {});
  QTest::mouseClick(Control(*box), Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_TRUE(box->Editing());
  // This point is well clear of the box, which spans 100 to 260 across and 50 to 106 down. Events
  // are processed before both checks, so an end that was merely posted would be noticed in either
  // case.
  QTest::mouseClick(surface_.get(), Qt::LeftButton, {}, QPoint(700, 500));
  QApplication::processEvents();
  EXPECT_FALSE(box->Editing());
}

TEST_F(EditorWin, FocusLeavingEndsTheEditButNotForItsOwnDialogs) {
  QLineEdit other(surface_.get());
  other.setGeometry(600, 500, 100, 24);
  other.show();
  QApplication::setActiveWindow(surface_.get());
  // A widget gets keyboard focus only in the active window, so the focus changes below would mean
  // nothing without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(surface_.get(), 2000));
  auto box = BoxAt(100, 50);
  box->Data(kStart, {});
  TLMPopup *menu = box->EditorWin()->Editor()->PopupMenu();
  // The callback moves focus into a field of the dialog and processes events while the dialog is
  // still showing. The editor thus really loses focus to its own dialog, and the edit has to
  // survive that.
  dialog_->OnExecute = [](TTextFormDlg &d) {
    d.show();
    d.CharExtraSpinEdit->setFocus();
    QApplication::processEvents();
    d.hide();
    return TTextFormDlg::kResultCancel;
  };
  menu->FormExecute();
  QApplication::processEvents();
  EXPECT_TRUE(box->Editing());
  // The dialog may have taken activation with it, so the surface is made active again before an
  // unrelated sibling takes the focus.
  QApplication::setActiveWindow(surface_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(surface_.get(), 2000));
  other.setFocus();
  ASSERT_TRUE(other.hasFocus());
  QApplication::processEvents();
  EXPECT_FALSE(box->Editing());
}

TEST_F(EditorWin, CloseAndDestructionEndTheEdit) {
  auto box = BoxAt(100, 50);
  box->Data(kStart, {});
  box->Close();
  EXPECT_FALSE(box->Editing());
  // The window closed by itself ends the edit too.
  box->Data(kStart, {});
  QTest::keyClicks(Control(*box), QStringLiteral("z"));
  // Closing the window directly, without the end command, still has to keep the typed text and
  // detach the control.
  box->EditorWin()->close();
  EXPECT_FALSE(box->Editing());
  EXPECT_EQ(box->AbSpec()->IO(), nullptr);
  EXPECT_EQ(Text(*box), QStringLiteral("z"));
  box->Data(kStart, {});
  QPointer<TLMEditorWin> win = box->EditorWin();
  // The object is destroyed in the middle of an edit. Its window must go too, though only once the
  // deferred delete is delivered.
  box.reset();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(win.isNull());
}

TEST_F(EditorWin, WhileEditingEveryShortcutIsTheEditors) {
  QAction save(QStringLiteral("save"));
  save.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  // A shortcut with this context fires whichever widget of the application has focus, so a count
  // of 0 during the edit means the editor claimed the key first.
  save.setShortcutContext(Qt::ApplicationShortcut);
  surface_->addAction(&save);
  int fired = 0;
  QObject::connect(&save, &QAction::triggered, [&] { ++fired; });
  surface_->activateWindow();
  QApplication::setActiveWindow(surface_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(surface_.get(), 2000));
  auto box = BoxAt(100, 50);
  box->Data(kStart, {});
  QTest::keyClick(Control(*box), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(fired, 0);
  box->Data(kEnd, {});
  // The same key now fires the action, which proves that the shortcut worked and that the earlier
  // 0 was not due to an inactive window.
  QTest::keyClick(surface_.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(fired, 1);
}

TEST_F(EditorWin, TheAuthorWindowsMenuAndArrowKeysAreOffWhileEditing) {
  QStringList calls;
  TEditorWinHost &host = TextContextOf(TCoreContext::Get()).EditorWinHost;
  host.SetMainMenuEnabled = [&](bool on) { calls << (on ? "menu on" : "menu off"); };
  host.SetArrowKeyEnabled = [&](bool on) { calls << (on ? "keys on" : "keys off"); };
  auto box = BoxAt(100, 50);
  box->Data(kStart, {});
  EXPECT_TRUE(calls.contains("menu off"));
  EXPECT_TRUE(calls.contains("keys off"));
  // Cleared so that the "on" entries checked below can only come from ending the edit.
  calls.clear();
  box->Data(kEnd, {});
  // Sent before the checks so that they hold whether the switches come back at the end command or
  // when the window is freed.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(calls.contains("menu on"));
  EXPECT_TRUE(calls.contains("keys on"));
}

TEST_F(EditorWin, EditsFollowOneAnotherAndOutliveTheirSurface) {
  auto box = BoxAt(100, 50);
  for (const char *typed : {"a", "b"}) {
    box->Data(kStart, {});
    ASSERT_TRUE(box->AbSpec()->IO());
    QTest::keyClicks(Control(*box), QString::fromLatin1(typed));
    box->Data(kEnd, {});
    // The window and its menu are freed before the next edit.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Each edit starts with the caret at the start of the text.
  EXPECT_EQ(Text(*box), QStringLiteral("ba"));
  box->Data(kStart, {});
  // The shared base is cleared before the surface is destroyed. No end command follows: losing the
  // surface must itself end the edit and clear IO().
  SysInfo().SetObjBase(nullptr);
  surface_.reset();
  EXPECT_FALSE(box->Editing());
  EXPECT_EQ(box->AbSpec()->IO(), nullptr);
  EXPECT_FALSE(box->ReadOnly());
  // No value is checked here; changing the flag and destroying the object simply have to work with
  // no window left.
  box->SetReadOnly(true);
  box.reset();
}

TEST_F(EditorWin, TheAuthorStateOfTextObjectsIsTheEditorState) {
  auto box = BoxAt(0, 0);
  EXPECT_EQ(box->OwnEvent(nullptr, TEditorObjEvent::StaticClass()), TEditorObjEvent::StaticClass());
  // Asked for the general author state, a text object answers with its own editor state, just as
  // when asked for that state directly. For the normal state it gives null.
  EXPECT_EQ(box->OwnEvent(nullptr, TAuthorObjEvent::StaticClass()), TEditorObjEvent::StaticClass());
  EXPECT_EQ(box->OwnEvent(nullptr, TNormalEvent::StaticClass()), nullptr);
}

TEST_F(EditorWin, TheContextMenuHasItsCaptionsAndRules) {
  auto box = BoxAt(100, 50);
  box->Data(kStart, {});
  TLMPopup *menu = box->EditorWin()->Editor()->PopupMenu();
  QStringList captions;
  // Hidden actions are skipped, so the menu may hold more than the list below shows.
  for (QAction *a : menu->actions())
    if (a->isVisible()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(captions, (QStringList{"フォント(&F)", "書式(&D)", "-", "すべて選択(&A)",
                                   "元に戻す(&U)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)"}));
  EXPECT_EQ(menu->FFont->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
  // Prepare brings the enabled states up to date, so it is called again after the text and
  // clipboard change. At this point the text is empty, the clipboard is cleared and nothing has
  // been typed, which leaves select all, paste and undo disabled.
  menu->Prepare();
  EXPECT_TRUE(menu->FFont->isEnabled());
  EXPECT_FALSE(menu->FSelAll->isEnabled());
  EXPECT_FALSE(menu->FPaste->isEnabled());
  EXPECT_FALSE(menu->FUndo->isEnabled());
  QTest::keyClicks(Control(*box), QStringLiteral("x"));
  ClipboardSetText(QStringLiteral("y"));
  menu->Prepare();
  EXPECT_TRUE(menu->FSelAll->isEnabled());
  EXPECT_TRUE(menu->FPaste->isEnabled());
  EXPECT_TRUE(menu->FUndo->isEnabled());
  // Its keys reach it through the window: Ctrl+A selects, Ctrl+Z undoes.
  QTest::keyClick(Control(*box), Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(Control(*box)->Selector().Selected());
  QTest::keyClick(Control(*box), Qt::Key_Z, Qt::ControlModifier);
  box->Data(kEnd, {});
  // An empty text shows that Ctrl+Z took back the typed "x".
  EXPECT_EQ(Text(*box), QString());
}

TEST_F(EditorWin, TheFontCommandRecordsUndo17AndFormatsTheWholeText) {
  auto box = BoxAt(100, 50);
  // Two lines and no selection: the loop below would catch a command that formatted only the line
  // with the caret.
  SetText(*box, QStringLiteral("ab\r\ncd"));
  box->Data(kStart, {});
  int asked = 0;
  // The callback changes the font it is handed and returns true to accept; returning false, as
  // further down, counts as cancelling.
  dialog_->OnChooseFont = [&](TFont &aFont) {
    ++asked;
    aFont.SetName(QStringLiteral("Noto Serif CJK JP"));
    aFont.SetSize(40);
    return true;
  };
  TLMPopup *menu = box->EditorWin()->Editor()->PopupMenu();
  menu->FontExecute();
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(box->AbSpec()->Undo()->Stack().Peek());
  EXPECT_EQ(box->AbSpec()->Undo()->Stack().Peek()->FOperator, kUndoFont);
  TIFStrings &text = box->AbSpec()->Text();
  for (int32_t i = 0; i < text.Count(); ++i) {
    EXPECT_EQ(text.GetItemAttr(i)->Font()->Name(), QStringLiteral("Noto Serif CJK JP")) << i;
    EXPECT_EQ(text.GetItemAttr(i)->Font()->Size(), 40) << i;
  }
  // Cancelled, nothing is recorded.
  const int32_t records = box->AbSpec()->Undo()->Stack().Count();
  dialog_->OnChooseFont = [](TFont &) { return false; };
  menu->FontExecute();
  EXPECT_EQ(box->AbSpec()->Undo()->Stack().Count(), records);
}

TEST_F(EditorWin, TheFormatDialogIsFilledAndApplied) {
  auto box = BoxAt(100, 50);
  SetText(*box, QStringLiteral("ab"));
  // Margins are in millimetres, while the dialog's fields count whole tenths. 1.26 mm is 12.6
  // tenths and is shown as 13.
  box->AbSpec()->SetMargin({1.26, 0, 0, 0});
  box->Data(kStart, {});
  TLMPopup *menu = box->EditorWin()->Editor()->PopupMenu();
  int shown = 0;
  dialog_->OnExecute = [&](TTextFormDlg &d) {
    ++shown;
    if (shown == 1) {
      EXPECT_EQ(d.MarginLeftSpinEdit->Value(), 13);
      EXPECT_TRUE(d.CenterCheck->isChecked());
      EXPECT_TRUE(d.CenterCheck->isEnabled());
      // Filling the fields from the object must not count as a change made by the user.
      EXPECT_FALSE(d.ModifiedMargin);
      // Another margin changed: every field is applied, 13 as 1.3 mm.
      d.MarginTopSpinEdit->SetValue(2);
      d.CharExtraSpinEdit->SetValue(50);
      d.CenterCheck->setChecked(false);
      // Apply writes the fields to the object and shows the dialog again, so this callback runs
      // twice; OK writes them and finishes.
      return TTextFormDlg::kResultApply;
    }
    // Shown again with the applied values.
    EXPECT_EQ(d.MarginLeftSpinEdit->Value(), 13);
    EXPECT_EQ(d.CharExtraSpinEdit->Value(), 50);
    EXPECT_FALSE(d.CenterCheck->isChecked());
    return TTextFormDlg::kResultOK;
  };
  menu->FormExecute();
  EXPECT_EQ(shown, 2);
  // The left margin was never touched, yet it goes from 1.26 to 1.3 because the rounded field is
  // written back with the rest. The top margin's 2 becomes 0.2 in the same way.
  EXPECT_DOUBLE_EQ(box->AbSpec()->Margin().rLeft, 1.3);
  EXPECT_DOUBLE_EQ(box->AbSpec()->Margin().rTop, 0.2);
  // Clearing the centre box is what gives the top layout.
  EXPECT_EQ(box->AbSpec()->Layout(), tlTop);
  EXPECT_EQ(box->AbSpec()->Text().GetItemAttr(0)->FCharExtra, 50.0f);

  // Cancel changes nothing.
  dialog_->OnExecute = [](TTextFormDlg &d) {
    d.MarginLeftSpinEdit->SetValue(99);
    return TTextFormDlg::kResultCancel;
  };
  menu->FormExecute();
  EXPECT_DOUBLE_EQ(box->AbSpec()->Margin().rLeft, 1.3);
}

TEST_F(EditorWin, ForALabelTheDialogFixesTheLineHeight) {
  // The dialog is used directly here, with no edit open. Label mode sets the line height to 100
  // and disables the fields checked below; leaving it enables the line height field again.
  dialog_->SetLabelForm(true);
  EXPECT_EQ(dialog_->LineHeight(), 100);
  EXPECT_FALSE(dialog_->LineHeightAutoSpinEdit->isEnabled());
  EXPECT_FALSE(dialog_->KinsokuCheck->isEnabled());
  EXPECT_FALSE(dialog_->SymbolCheck->isEnabled());
  dialog_->SetLabelForm(false);
  EXPECT_TRUE(dialog_->LineHeightAutoSpinEdit->isEnabled());
  // No range limit: negative values stand.
  dialog_->SetMargin({-0.5, 0, 0, 0});
  // -0.5 mm is exactly -5 tenths, so unlike 1.26 it survives the round trip unchanged.
  EXPECT_EQ(dialog_->MarginLeftSpinEdit->Value(), -5);
  EXPECT_DOUBLE_EQ(dialog_->Margin().rLeft, -0.5);
  EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("タブ付きページ"));
}

TEST_F(EditorWin, ASystemTextBoxHasNoCentreAndComesOutAtTheTop) {
  auto sys = Make<TSysEditor>();
  // The object is given the system layout first, so that the change made by the dialog can be
  // seen.
  sys->Data(QStringLiteral("レイアウト"), {int(tlSys), true});
  sys->Data(kStart, {});
  TLMPopup *menu = sys->EditorWin()->Editor()->PopupMenu();
  dialog_->OnExecute = [](TTextFormDlg &d) {
    EXPECT_FALSE(d.CenterCheck->isChecked());
    EXPECT_FALSE(d.CenterCheck->isEnabled());
    // OK is given with nothing altered. The centre box is clear, which the dialog applies as the
    // top layout, so tlSys is replaced anyway.
    return TTextFormDlg::kResultOK;
  };
  menu->FormExecute();
  EXPECT_EQ(sys->AbSpec()->Layout(), tlTop);
}

TEST_F(EditorWin, TheWheelMovesTheCaretWhileItCanAndScrollsAtTheEdge) {
  auto box = BoxAt(100, 50);
  // Six lines, numbered 0 to 5, are more than the box can show; the ASSERT on the bottom line
  // below makes sure of that.
  SetText(*box, QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6"));
  box->Data(kStart, {});
  TIFStrings &text = box->AbSpec()->Text();
  TAbCaret *caret = box->AbSpec()->Caret();
  // 120 is one notch of a usual wheel; positive values turn it up, negative ones down.
  auto wheel = [&](int aDelta) {
    QWheelEvent event(QPointF(5, 5), Control(*box)->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, aDelta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Control(*box), &event);
  };
  // Up at the top: nothing.
  wheel(120);
  EXPECT_EQ(caret->LCPos().Line, 0);
  EXPECT_EQ(text.GetDrawTop(), 0);
  const int32_t bottom = text.GetBottomLine();
  ASSERT_LT(bottom, 5);
  for (int i = 0; i < bottom; ++i)
    wheel(-120);
  EXPECT_EQ(caret->LCPos().Line, bottom);
  EXPECT_EQ(text.GetDrawTop(), 0);
  wheel(-120);
  EXPECT_EQ(text.GetDrawTop(), 1);
  // Twenty notches are far more than six lines need, so the view would run past the text if
  // scrolling did not stop.
  for (int i = 0; i < 20; ++i)
    wheel(-120);
  // Scrolling stops once the last line shows.
  EXPECT_LE(text.GetDrawTop(), 5);
  EXPECT_GE(text.GetBottomLine(), 5);
}

TEST_F(EditorWin, ASystemTextBoxIsEditedInItsNotePanel) {
  auto sys = Make<TSysEditor>();
  QWidget panel(surface_.get());
  panel.setGeometry(20, 300, 200, 80);
  QWidget pict(&panel);
  pict.setGeometry(0, 0, 200, 80);
  panel.show();
  ASSERT_TRUE(
      sys->Data(QStringLiteral("SYS編集開始"), {QVariant::fromValue<QObject *>(&pict), 7, 0, 1}));
  TLMEditorWin *win = sys->EditorWin();
  ASSERT_TRUE(win);
  EXPECT_EQ(win->parentWidget(), surface_.get());
  EXPECT_EQ(win->geometry(), panel.geometry());
  ASSERT_TRUE(win->ScrollBar());
  // Corner 2 is the one opposite the origin, so the object has taken the size of the widget it was
  // given, 200 by 80.
  EXPECT_EQ(sys->Polygon()[2], (TRealPoint{200, 80}));
  QTest::keyClicks(Control(*sys), QStringLiteral("note"));
  sys->Data(kEnd, {});
  EXPECT_EQ(Text(*sys), QStringLiteral("note"));
}

// Start-up leaves the format dialog to be made on its first use: one
// dialog from then on, freed with what start-up holds, after which there is
// none and none is made.
TEST_F(EditorWin, TheFormatDialogStartUpHoldsIsMadeOnFirstUse) {
  // The fixture's own dialog goes first; otherwise the context would already have one and the
  // first use could not be observed.
  dialog_.reset();
  TTextContext &text = TextContextOf(TCoreContext::Get());
  EXPECT_EQ(TextFormDlg(&text), nullptr);
  // The returned object owns the arrangement, and the dialog once it is made. The context's
  // pointer stays null until TextFormDlg is called.
  std::unique_ptr<QObject> held = TextFormDlgOnFirstUse(TCoreContext::Get());
  EXPECT_EQ(text.TextFormDlg, nullptr);
  TTextFormDlg *made = TextFormDlg(&text);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(TextFormDlg(&text), made);
  QPointer<TTextFormDlg> watch(made);
  held.reset();
  // No deferred delete is sent before this check, so releasing the holder has to free the dialog
  // at once.
  EXPECT_TRUE(watch.isNull());
  EXPECT_EQ(TextFormDlg(&text), nullptr);

  // Freed before it was ever asked for, nothing was made.
  held = TextFormDlgOnFirstUse(TCoreContext::Get());
  held.reset();
  EXPECT_EQ(TextFormDlg(&text), nullptr);
}

} // namespace
} // namespace lumora::test
