// Gestures of a teacher in the real author window, offscreen, with the
// palette and the property box: a movie placed from the palette without a
// file lies on the page centred on the click and asks for its file, takes
// one on its property page "ﾌｧｲﾙ名", names it and keeps it (with the
// file's bytes) through saving and opening; a shape of a shape list
// deleted and the deletion undone gives the book back byte for byte; a text box being
// typed into stays on the page with its text when the next palette entry
// is chosen and placed; a text box too small for its typed text shows it
// from its first line once editing ends, at every zoom and when opened
// again.
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "author_windows/PaletteWindow.h"
#include "author_windows/PropBox.h"
#include "author_windows/Thumbnails.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjPool.h"
#include "media/movie/MoviePlay.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Stream.h"
#include "presentation/ExecCreator.h"
#include "presentation/ExecForm.h"
#include "presentation/ExecHandler.h"
#include "programs/ActItemList.h"
#include "shell/books/AuthorBook.h"
#include "shell/commands/DocCommands.h"
#include "shell/commands/EditCommands.h"
#include "shell/commands/PageCommands.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/PicButton.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/modes/CommandActions.h"
#include "tests/author_windows/PaletteKinds.h"
#include "tests/presentation/ProgramWindowsFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/StartedContext.h"
#include "text/AbSpec.h"
#include "text/CustomEditor.h"
#include "text/InputControl.h"

namespace lumora::test {
namespace {

class AuthorGesturesTest : public ProgramWindowsFixture {
protected:
  void SetUp() override {
    ProgramWindowsFixture::SetUp();
    // The palette's folders lie in the test folder.
    hadData_ = qEnvironmentVariableIsSet("LUMORA_DATA");
    savedData_ = qgetenv("LUMORA_DATA");
    qputenv("LUMORA_DATA", dir_.path().toUtf8());
    InstallPropertyBox(TCoreContext::Get());
    InstallPaletteWindow(TCoreContext::Get());
    StartProgram();
    ASSERT_FALSE(HasFatalFailure());
    handler_ = Author()->AuthorHandler();
    ASSERT_NE(handler_, nullptr);
    NewPageExecute(Book(), *handler_);
    GotoPage(Book(), *handler_, 1);
  }
  void TearDown() override {
    ProgramWindowsFixture::TearDown();
    if (hadData_)
      qputenv("LUMORA_DATA", savedData_);
    else
      qunsetenv("LUMORA_DATA");
  }

  TAuthorBook &Book() const { return *Author()->Book(); }
  TMetaPage &Page() const { return *Book().WorkPage; }
  TPageMouse Mouse() const { return TPageMouse(*handler_); }
  static TKindRow Row(const QString &aKind) {
    return {aKind, ObjClassList().GetObjClass(aKind, otAuthor), TKindWay::DrawnOut, QString()};
  }
  QByteArray Saved() {
    ClearSelectExecute(*handler_, nullptr);
    TMemoryStream out;
    Book().SaveToBookStream(out, QString());
    return QByteArray(out.Memory(), qsizetype(out.Size()));
  }
  QImage PagePixels() const {
    return program_->Base().grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The objects of the page of aKind.
  std::vector<TCommonObj *> OfKind(const QString &aKind) const {
    std::vector<TCommonObj *> found;
    for (int i = 0; i < Page().Count(); ++i)
      if (Page().Items(i)->Param.ObjName == aKind) found.push_back(Page().Items(i));
    return found;
  }
  static QPoint Centre(const TRect &aRect) {
    return {(aRect.Left + aRect.Right) / 2, (aRect.Top + aRect.Bottom) / 2};
  }
  // Shows the palette's text list and chooses its entry of aKind.
  void ChooseTextEntry(const QString &aKind) {
    CommandModule(TCoreContext::Get())->Actions().MenuAction(QStringLiteral("TextObjs"))->trigger();
    auto *palette = dynamic_cast<TStampSelectW *>(PaletteWindow(TCoreContext::Get()));
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(palette, 5000));
    QPoint entry{-1, -1};
    for (int i = 0; i < palette->ThumbList()->Count(); ++i)
      if (palette->ThumbList()->Items(i)->ObjName == aKind)
        entry = Centre(palette->ThumbList()->Items(i)->PictureRect());
    ASSERT_GE(entry.x(), 0);
    ASSERT_TRUE(Activate(Author()->Form()));
    QTest::mouseClick(palette->ThumbList()->SlideTable(), Qt::LeftButton, {}, entry);
  }

  TAuthorHandler *handler_ = nullptr;
  bool hadData_ = false;
  QByteArray savedData_;
};

// The number of points of aImage inside aRect that are not aColor.
int GestureInkIn(const QImage &aImage, const TRect &aRect, QRgb aColor) {
  int ink = 0;
  for (int y = std::max(aRect.Top, 0); y < std::min(aRect.Bottom, aImage.height()); ++y)
    for (int x = std::max(aRect.Left, 0); x < std::min(aRect.Right, aImage.width()); ++x)
      if (aImage.pixel(x, y) != aColor) ++ink;
  return ink;
}

TEST_F(AuthorGesturesTest, AMoviePlacedWithoutAFileTakesItsFileOnItsPageAndKeepsIt) {
  // Chosen as the palette's "機能" list hands it on (its icon for a file)
  // and clicked near the top left corner of the page.
  Mouse().Place(Row(QStringLiteral("動画")), {200, 160}, std::nullopt);
  ASSERT_EQ(OfKind(QStringLiteral("動画")).size(), 1u);
  auto *movie = dynamic_cast<TMoviePlay *>(OfKind(QStringLiteral("動画"))[0]);
  ASSERT_NE(movie, nullptr);
  EXPECT_TRUE(movie->Param.Text.isEmpty());
  const TRect b = movie->BoundsRect();
  EXPECT_NEAR(Centre(b).x(), 200, 1);
  EXPECT_NEAR(Centre(b).y(), 160, 1);
  EXPECT_GE(b.Left, 0);
  EXPECT_GE(b.Top, 0);
  // Its picture (above the bar) asks for the file: black with writing.
  const TRect picture{b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 31};
  EXPECT_EQ(movie->Caption(), QStringList({"動画ファイルを", "指定して下さい"}));
  const QImage asking = PagePixels();
  EXPECT_GT(GestureInkIn(asking, picture, qRgb(0, 0, 0)), 50);

  // The file typed into the property page "ﾌｧｲﾙ名" and applied.
  const QString file = dir_.path() + QStringLiteral("/clip.mp4");
  const QByteArray bytes("movie bytes \x01\x02", 14);
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  Mouse().Click(Centre(b));
  ASSERT_EQ(handler_->ActiveObj(), movie);
  ShowPropertyBoxExecute(*handler_, nullptr);
  auto *server = dynamic_cast<TPropBoxServer *>(handler_->PropServ());
  ASSERT_NE(server, nullptr);
  TPropertyBox *box = server->Box();
  const int tab = box->PageControl1->indexOf(box->PropPages[2]);
  ASSERT_GE(tab, 0);
  EXPECT_EQ(box->PageControl1->tabText(tab), QStringLiteral("ﾌｧｲﾙ名"));
  box->PageControl1->setCurrentIndex(tab);
  const QList<QLineEdit *> edits = box->PropPages[2]->findChildren<QLineEdit *>();
  ASSERT_EQ(edits.size(), 1);
  edits[0]->selectAll();
  QTest::keyClicks(edits[0], file);
  QTest::mouseClick(box->OkBotton, Qt::LeftButton);
  box->close();
  EXPECT_EQ(movie->Param.Text, file);
  EXPECT_EQ(movie->Caption(), QStringList({"\"clip.mp4\""}));
  EXPECT_NE(PagePixels().copy(QRect(picture.Left, picture.Top, picture.Width(), picture.Height())),
            asking.copy(QRect(picture.Left, picture.Top, picture.Width(), picture.Height())));
  EXPECT_EQ(messages_->shown, QStringList());

  // Saved and opened again: the movie with its file and the file's bytes.
  const QString path = dir_.path() + QStringLiteral("/movie") +
                       CommandModule(TCoreContext::Get())->Docs().Settings().MyExt;
  ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().FileSaveAs1Accept(path));
  ASSERT_TRUE(QFile::remove(file));
  CommandModule(TCoreContext::Get())->Docs().FileOpenAccept(path);
  ASSERT_EQ(OfKind(QStringLiteral("動画")).size(), 1u);
  movie = dynamic_cast<TMoviePlay *>(OfKind(QStringLiteral("動画"))[0]);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->Param.Text, file);
  EXPECT_EQ(movie->MovieData(), bytes);
  EXPECT_EQ(movie->BoundsRect(), b);
}

TEST_F(AuthorGesturesTest, AShapeOfAShapeListDeletedAndUndoneGivesTheBookBack) {
  // The shape list with its sprites, as a shape block's page places it;
  // its second shape chosen by a click (the shapes take their own clicks)
  // and deleted.
  TCommonObj *list = Page().AddObj(ObjClassList().CreateObject(QStringLiteral("ACT図形リスト")));
  ASSERT_NE(list, nullptr);
  list->Data(QStringLiteral("ファイル名"), {QStringLiteral("ACTCARD.bmp")});
  list->Move({100, 200}, nullptr, true);
  list->ReMake();
  auto *shapes = dynamic_cast<TItemList *>(list);
  ASSERT_NE(shapes, nullptr);
  ASSERT_EQ(shapes->ItemCount(), 4);
  TListItem *second = shapes->Item(1);
  const QByteArray before = Saved();
  Mouse().Click(Centre(second->BoundsRect()));
  ASSERT_EQ(handler_->ActiveObj(), second);
  DeleteExecute(*handler_, nullptr);
  EXPECT_EQ(shapes->Item(3), nullptr);
  // Undone: the shape back in the list, in its place, the others where
  // they were, nothing on the page beside the list.
  EditUndo1Execute(*handler_);
  EXPECT_EQ(Page().Count(), 1);
  EXPECT_EQ(Saved(), before);
  EXPECT_EQ(messages_->shown, QStringList());
}

TEST_F(AuthorGesturesTest, ATextBoxBeingTypedStaysWhenTheNextPaletteEntryIsChosen) {
  // Drawn out to the right and down, and to the left and up; typed into
  // through the input method, or left empty; then the palette's next
  // entry chosen (the palette takes the focus) and placed.
  struct Case {
    QPoint from, to;
    const char *typed;
  };
  const Case cases[] = {{{100, 100}, {300, 180}, "さんすう"},
                        {{500, 300}, {300, 220}, "かず"},
                        {{100, 400}, {260, 470}, ""}};
  CommandModule(TCoreContext::Get())->Actions().MenuAction(QStringLiteral("TextObjs"))->trigger();
  auto *palette = dynamic_cast<TStampSelectW *>(PaletteWindow(TCoreContext::Get()));
  ASSERT_NE(palette, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(palette, 5000));
  const auto entry = [&](const QString &aKind) -> QPoint {
    for (int i = 0; i < palette->ThumbList()->Count(); ++i)
      if (palette->ThumbList()->Items(i)->ObjName == aKind)
        return Centre(palette->ThumbList()->Items(i)->PictureRect());
    return {-1, -1};
  };
  const QPoint textEntry = entry(QStringLiteral("文字編集"));
  const QPoint labelEntry = entry(QStringLiteral("ラベル"));
  ASSERT_GE(textEntry.x(), 0);
  ASSERT_GE(labelEntry.x(), 0);
  int placed = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(Activate(Author()->Form()));
    QTest::mouseClick(palette->ThumbList()->SlideTable(), Qt::LeftButton, {}, textEntry);
    const std::vector<TCommonObj *> before = OfKind(QStringLiteral("文字編集"));
    Mouse().Drag(c.from, c.to);
    const std::vector<TCommonObj *> after = OfKind(QStringLiteral("文字編集"));
    ASSERT_EQ(after.size(), before.size() + 1);
    auto *text = dynamic_cast<TCustomEditor *>(after.back());
    ASSERT_NE(text, nullptr);
    const TRect bounds = text->BoundsRect();
    QTest::mouseDClick(handler_, Qt::LeftButton, {}, Centre(bounds));
    ASSERT_TRUE(text->Editing());
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf8(c.typed));
    QApplication::sendEvent(text->AbSpec()->Control(), &typed);

    ASSERT_TRUE(Activate(palette));
    QTest::mouseClick(palette->ThumbList()->SlideTable(), Qt::LeftButton, {}, labelEntry);
    ASSERT_TRUE(WaitFor([&] { return !text->Editing(); }));
    ASSERT_TRUE(Activate(Author()->Form()));
    Mouse().Click({600, 100 + 60 * placed++});
    EXPECT_EQ(OfKind(QStringLiteral("ラベル")).size(), size_t(placed));
    ASSERT_EQ(OfKind(QStringLiteral("文字編集")).size(), after.size());
    EXPECT_EQ(text->BoundsRect(), bounds);
    QVariantList value;
    text->Value(QStringLiteral("固有値"), value);
    EXPECT_EQ(value.value(0).toString(), QString::fromUtf8(c.typed));
  }
  EXPECT_EQ(messages_->shown, QStringList());
}

TEST_F(AuthorGesturesTest, ATextBoxTooSmallForItsTextShowsItFromItsFirstLine) {
  // Drawn narrower and lower than its text, typed into through the input
  // method and left by a click elsewhere on the page: while typing the
  // box follows the caret to the last line; once editing ends it shows
  // the first line again, and so after saving and opening.
  ASSERT_NO_FATAL_FAILURE(ChooseTextEntry(QStringLiteral("文字編集")));
  Mouse().Drag({100, 100}, {180, 130});
  ASSERT_EQ(OfKind(QStringLiteral("文字編集")).size(), 1u);
  auto *text = dynamic_cast<TCustomEditor *>(OfKind(QStringLiteral("文字編集"))[0]);
  ASSERT_NE(text, nullptr);
  const TRect bounds = text->BoundsRect();
  ASSERT_LT(bounds.Width(), 100);
  ASSERT_LT(bounds.Height(), 40);
  QTest::mouseDClick(handler_, Qt::LeftButton, {}, Centre(bounds));
  ASSERT_TRUE(text->Editing());
  QInputMethodEvent typed;
  typed.setCommitString(QStringLiteral("さんすう 3+4=7"));
  QApplication::sendEvent(text->AbSpec()->Control(), &typed);
  ASSERT_GT(text->AbSpec()->Text().GetDrawTop(), 0); // the caret kept in sight
  ASSERT_TRUE(Activate(Author()->Form()));
  Mouse().Click({600, 500});
  ASSERT_TRUE(WaitFor([&] { return !text->Editing(); }));

  // The box keeps the size it was drawn at and shows the first display
  // line (which reaches further right than the last one, "=7"): the same
  // pictures, at every zoom, once editing ends as after opening the saved
  // book.
  std::vector<QImage> shown;
  const auto check = [&](TCustomEditor *aText, const char *aName) {
    SCOPED_TRACE(aName);
    EXPECT_EQ(aText->BoundsRect(), bounds);
    EXPECT_EQ(aText->AbSpec()->Text().GetDrawTop(), 0);
    const QImage page = PagePixels();
    shown.push_back(page.copy(QRect(bounds.Left, bounds.Top, bounds.Width(), bounds.Height())));
    for (const double zoom : {0.5, 2.0}) {
      TBitmap zoomed(400, 300);
      zoomed.Canvas().Brush().SetColor(clWhite);
      zoomed.Canvas().FillRect(TRect{0, 0, 400, 300});
      aText->ZoomDraw(zoomed.Canvas(), zoom, 0, 0);
      shown.push_back(zoomed.Image().convertToFormat(QImage::Format_RGB32));
    }
    const TRect inside{bounds.Left + 2, bounds.Top + 2, bounds.Right - 2, bounds.Bottom - 2};
    // The rightmost column with ink in the box.
    int right = -1;
    for (int x = inside.Left; x < inside.Right; ++x)
      if (GestureInkIn(page, {x, inside.Top, x + 1, inside.Bottom}, qRgb(255, 255, 255)) > 0)
        right = x;
    EXPECT_GT(right, inside.Left + inside.Width() / 2);
    QVariantList value;
    aText->Value(QStringLiteral("固有値"), value);
    EXPECT_EQ(value.value(0).toString().remove(QStringLiteral("\r\n")),
              QStringLiteral("さんすう 3+4=7"));
  };
  check(text, "edited");

  const QString path = dir_.path() + QStringLiteral("/textwhole") +
                       CommandModule(TCoreContext::Get())->Docs().Settings().MyExt;
  ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().FileSaveAs1Accept(path));
  CommandModule(TCoreContext::Get())->Docs().FileOpenAccept(path);
  ASSERT_EQ(OfKind(QStringLiteral("文字編集")).size(), 1u);
  text = dynamic_cast<TCustomEditor *>(OfKind(QStringLiteral("文字編集"))[0]);
  ASSERT_NE(text, nullptr);
  check(text, "reopened");
  // Each picture (on the page, at half and at double size) as before.
  ASSERT_EQ(shown.size(), 6u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(shown[i] == shown[i + 3]) << i;
  EXPECT_EQ(messages_->shown, QStringList());
}

TEST_F(AuthorGesturesTest, ALabelTypedPastItsRightEdgeKeepsTheCaretInSight) {
  // A label keeps its box and does not wrap: typing past its right edge
  // slides the line along so that the caret, the last character typed and
  // the composition stay in sight; arrows and clicks work on the slid
  // line, and back at its start the line shows from its first character.
  ASSERT_NO_FATAL_FAILURE(ChooseTextEntry(QStringLiteral("ラベル")));
  ASSERT_TRUE(Activate(Author()->Form()));
  Mouse().Click({300, 200});
  ASSERT_EQ(OfKind(QStringLiteral("ラベル")).size(), 1u);
  auto *label = dynamic_cast<TCustomEditor *>(OfKind(QStringLiteral("ラベル"))[0]);
  ASSERT_NE(label, nullptr);
  if (!label->Editing())
    QTest::mouseDClick(handler_, Qt::LeftButton, {}, Centre(label->BoundsRect()));
  ASSERT_TRUE(label->Editing());
  auto *control = dynamic_cast<TBaseIO *>(label->AbSpec()->Control());
  ASSERT_NE(control, nullptr);
  const int width = control->width();
  const auto caretShownAt = [&] { return control->CaretPoint().x() - control->ScrollX(); };
  const auto inkLeftOf = [&](int aX, int aSpan) {
    const QImage shot = control->grab().toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = std::max(aX - aSpan, 0); x < std::min(aX, shot.width()); ++x)
        if (qGray(shot.pixel(x, y)) < 128) ++ink;
    return ink;
  };

  const QString typed = QStringLiteral("さんすうのじかん 3+4=7 5+6=11 8+9=17");
  for (const QChar c : typed) {
    // Kana through the input method, the rest as keys.
    control->ResetInvalidated();
    if (c.unicode() < 0x80) {
      QTest::keyClick(control, c.toLatin1());
    } else {
      QInputMethodEvent event;
      event.setCommitString(QString(c));
      QApplication::sendEvent(control, &event);
    }
    ASSERT_GE(caretShownAt(), 0) << QString(c).toStdString();
    ASSERT_LT(caretShownAt(), width) << QString(c).toStdString();
    // The character typed, just left of the caret, is repainted.
    if (c != QLatin1Char(' '))
      ASSERT_TRUE(control->Invalidated().contains(
          QPoint(caretShownAt() - 3, control->CaretPoint().y() + control->CaretHeight() / 2)))
          << QString(c).toStdString();
  }
  ASSERT_GT(control->ScrollX(), 0) << "the line is longer than the label";
  EXPECT_GT(inkLeftOf(caretShownAt(), 12), 0) << "the \"7\" just typed shows before the caret";

  // A composition after the caret stays in sight too.
  QInputMethodEvent composing(QStringLiteral("にほんご"), {});
  QApplication::sendEvent(control, &composing);
  EXPECT_LE(caretShownAt() + QFontMetrics(control->font()).horizontalAdvance(QStringLiteral("に")),
            width);
  // Committed, the caret stays by its text: the view does not stay slid
  // for the composition that has ended.
  QInputMethodEvent committed;
  committed.setCommitString(QStringLiteral("にほんご"));
  QApplication::sendEvent(control, &committed);
  EXPECT_GT(caretShownAt(), width / 2);
  EXPECT_LT(caretShownAt(), width);

  // A click on the slid line puts the caret on the character clicked.
  QTest::mouseClick(control, Qt::LeftButton, {}, {4, control->height() / 2});
  EXPECT_GT(label->AbSpec()->Caret()->LCPos().Col, 0);
  // Left to the start: the line shows from its first character again.
  for (int i = 0; i < typed.size() + 4; ++i)
    QTest::keyClick(control, Qt::Key_Left);
  EXPECT_EQ(label->AbSpec()->Caret()->LCPos().Col, 0);
  EXPECT_EQ(control->ScrollX(), 0);
  EXPECT_GT(inkLeftOf(width / 3, width / 3), 0);

  ASSERT_TRUE(Activate(Author()->Form()));
  Mouse().Click({600, 500});
  ASSERT_TRUE(WaitFor([&] { return !label->Editing(); }));
  QVariantList value;
  label->Value(QStringLiteral("固有値"), value);
  EXPECT_EQ(value.value(0).toString(), typed + QStringLiteral("にほんご"));
  EXPECT_EQ(messages_->shown, QStringList());
}

TEST_F(AuthorGesturesTest, AnObjectPlacedWhilePresentingReleasesTheModeButtons) {
  // While presenting: the tool bar's figure button shows the palette's
  // figure list; an entry chosen and a click on the page place the figure;
  // then the mode buttons are up again and the next click places nothing.
  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("Execute")));
  ASSERT_TRUE(WaitFor([] {
    return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
  }));
  TExecForm *form = Exec()->Form();
  ASSERT_TRUE(Activate(form));
  QTest::mouseClick(form->FigureButton, Qt::LeftButton);
  auto *palette = dynamic_cast<TStampSelectW *>(PaletteWindow(TCoreContext::Get()));
  ASSERT_NE(palette, nullptr);
  ASSERT_TRUE(WaitFor([&] { return palette->Showing() && palette->ThumbList()->Count() > 0; }));
  ASSERT_EQ(form->FigureButton->State(), bsDown);
  QTest::mouseClick(palette->ThumbList()->SlideTable(), Qt::LeftButton, {},
                    Centre(palette->ThumbList()->Items(0)->PictureRect()));
  const QString kind = palette->ThumbList()->Items(0)->ObjName;
  TExecHandler *handler = Exec()->ExecHandler();
  ASSERT_NE(handler, nullptr);
  const auto count = [&] {
    int n = 0;
    for (TCommonObj *obj : *CurrentBook()->WorkPage->Pool())
      n += obj->Param.ObjName == kind;
    return n;
  };
  ASSERT_TRUE(Activate(form));
  QTest::mouseClick(handler, Qt::LeftButton, {}, {300, 300});
  ASSERT_EQ(count(), 1) << kind.toStdString();
  EXPECT_EQ(form->FigureButton->State(), bsUp);
  EXPECT_EQ(handler->ObjMode(), omNon);
  QTest::mouseClick(handler, Qt::LeftButton, {}, {500, 400});
  EXPECT_EQ(count(), 1);
}

} // namespace
} // namespace lumora::test
