// The sticky note "ふせん": its controls over the page surface, folding,
// dragging by the title bar, the on-screen keyboard, hiding with its page
// (a note read with its book included), the box's colour and its record.
#include <QFocusEvent>
#include <QTest>
#include <cstring>

#include "core/model/BaseWindow.h"
#include "core/model/CoreContext.h"
#include "teaching_tools/TagSheet.h"
#include "tests/support/PagedBooks.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolFixture.h"

namespace lumora::test {
namespace {

// A page surface of 800 x 600 the notes put their controls on.
class TSurface : public QWidget, public TBaseWindow {
public:
  TSurface() { resize(800, 600); }
  void Invalidate(const TRect &, bool) override {}
  TCanvas *Canvas() override { return nullptr; }
};

class TagSheetTest : public ToolFixture {
protected:
  void SetUp() override {
    ToolFixture::SetUp();
    surface_ = std::make_unique<TSurface>();
    SysInfo().SetObjBase(surface_.get());
  }
  void TearDown() override {
    SysInfo().SetObjBase(nullptr);
    surface_.reset();
    ToolFixture::TearDown();
  }
  static QRect Geometry(QWidget *aWidget) { return aWidget->geometry(); }
  static void Layout(TTagSheet &aNote) {
    TBitmap bitmap = Blank(8, 8);
    aNote.DrawObj(bitmap.Canvas(), aNote.Polygon());
  }

  std::unique_ptr<TSurface> surface_;
};

TEST_F(TagSheetTest, ANewNoteFoldsToItsCornerAndOpensAgain) {
  auto note = Make<TTagSheet>();
  Layout(*note);
  EXPECT_EQ(note->ToolBar()->parentWidget(), surface_.get());
  EXPECT_EQ(Geometry(note->ToolBar()), QRect(-1, 0, 301, 20));
  EXPECT_EQ(Geometry(note->Memo()), QRect(0, 20, 300, 250));
  EXPECT_EQ(note->Memo()->font().pointSize(), 20);

  note->MinimamButton()->click();
  EXPECT_TRUE(note->Minimized());
  EXPECT_EQ(Geometry(note->ToolBar()), QRect(0, 0, 20, 20));
  EXPECT_FALSE(note->Memo()->isVisible());
  note->MinimamButton()->click();
  EXPECT_EQ(Geometry(note->ToolBar()), QRect(-1, 0, 301, 20));
  EXPECT_EQ(Geometry(note->Memo()), QRect(0, 20, 300, 250));
}

TEST_F(TagSheetTest, DraggingTheTitleBarMovesTheNoteAndTogglesEditing) {
  auto note = Make<TTagSheet>();
  Layout(*note);
  const bool locked = note->Memo()->isReadOnly();
  note->BarDown({5, 5});
  note->BarMove({55, 35});
  note->BarUp();
  EXPECT_EQ(note->Polygon()[0], (TRealPoint{50, 30}));
  EXPECT_EQ(note->Polygon()[2], (TRealPoint{349, 300}));
  EXPECT_EQ(Geometry(note->Memo()).topLeft(), QPoint(50, 50));
  EXPECT_NE(note->Memo()->isReadOnly(), locked);
  note->BarDown({5, 5});
  note->BarUp();
  EXPECT_EQ(note->Memo()->isReadOnly(), locked);
}

TEST_F(TagSheetTest, TheKeyboardShowsBelowOrNearTheBottomAboveAndHidesOnLeaving) {
  surface_->show();
  auto note = Make<TTagSheet>();
  Layout(*note);
  QTest::mouseDClick(note->Memo()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(note->TouchKeyboard()->isVisible());
  EXPECT_EQ(Geometry(note->TouchKeyboard()), QRect(0, 275, 550, 180));
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(note->Memo(), &out);
  EXPECT_FALSE(note->TouchKeyboard()->isVisible());

  // Near the bottom of the page it goes above the title bar.
  note->Move(TRealPoint{300, 300});
  Layout(*note);
  note->ShowKeyboard();
  EXPECT_EQ(Geometry(note->TouchKeyboard()), QRect(299 + 1 + 300 - 550, 300 - 5 - 180, 550, 180));
}

TEST_F(TagSheetTest, AHiddenNoteShowsNoControlsWhenItsPageOpens) {
  surface_->show();
  auto note = Make<TTagSheet>();
  note->Open(1);
  EXPECT_TRUE(note->ToolBar()->isVisible());
  note->Param.ActType.Exclude(atShow);
  note->Open(1);
  EXPECT_FALSE(note->ToolBar()->isVisible());
  EXPECT_FALSE(note->Memo()->isVisible());
}

TEST_F(TagSheetTest, ANoteReadWithItsBookShowsItsControlsOnlyWhileItsPageIsOpen) {
  surface_->show();
  // As in the program, the page shown is the current book's work page.
  TMakeInfo2::Get().RootObj = [] { return CurrentWorkPage(TCoreContext::Get()); };
  // Three pages, a note on each of pages 1 and 2 (page 2 neither the one
  // shown first nor the last one read).
  const QString file = dir_.filePath(QStringLiteral("notes.lmm"));
  ASSERT_TRUE(WritePagedBook(file, 3, {1, 2}, [] { return Make<TTagSheet>(); }));
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  SetCurrentBook(book.get());
  ASSERT_TRUE(TOpenFile(*book, nullptr, file, QStringLiteral("編集")).Open().Opened());
  const auto shown = [&](int aPage) {
    auto *note = dynamic_cast<TTagSheet *>(book->Pages(aPage)->Items(0));
    return note && note->ToolBar()->isVisible() && note->Memo()->isVisible();
  };
  EXPECT_TRUE(shown(1));
  EXPECT_FALSE(shown(2)) << "page 2's note stands over page 1";
  book->SetPage(2);
  EXPECT_FALSE(shown(1));
  EXPECT_TRUE(shown(2));
  // One placed on the page shown shows at once.
  std::unique_ptr<TTagSheet> placed = Make<TTagSheet>();
  EXPECT_TRUE(placed->ToolBar()->isVisible());
  placed.reset();
  book->CloseBook();
  SetCurrentBook(nullptr);
  TMakeInfo2::Get().RootObj = nullptr;
}

TEST_F(TagSheetTest, TheBoxTakesTheNotesFaceWhateverTheCanvasWasLeftWith) {
  auto note = Make<TTagSheet>();
  // The page drawn before left its own colour in the brush.
  TBitmap page = Blank(8, 8, clRed);
  note->DrawObj(page.Canvas(), note->Polygon());
  EXPECT_EQ(note->Memo()->palette().color(QPalette::Base), QColor(Qt::white));
  note->Param.FaceColor = 0x00FFFF; // $00BBGGRR: yellow
  note->DrawObj(page.Canvas(), note->Polygon());
  EXPECT_EQ(note->Memo()->palette().color(QPalette::Base), QColor(255, 255, 0));
  // Uncoated, the page shows through.
  note->Param.Coating = false;
  note->DrawObj(page.Canvas(), note->Polygon());
  EXPECT_EQ(note->Memo()->palette().color(QPalette::Base).alpha(), 0);
}

TEST_F(TagSheetTest, TextAndFoldRoundTripAndAnOldRecordComesBackEmpty) {
  auto note = Make<TTagSheet>();
  note->Memo()->setPlainText(QStringLiteral("abc 日本語"));
  note->ToggleMinimized();
  const QByteArray record = Record(*note);
  ASSERT_EQ(record.back(), '\x01');
  std::unique_ptr<TCommonObj> read = ReadRecord(QStringLiteral("ふせん"), record);
  auto *back = dynamic_cast<TTagSheet *>(read.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Memo()->toPlainText(), QStringLiteral("abc 日本語"));
  EXPECT_TRUE(back->Minimized());
  EXPECT_EQ(Geometry(back->ToolBar()).size(), QSize(20, 20));

  // Version 1.5: the oldest event block (four empty strings) and nothing
  // of the note.
  const qsizetype text = note->Memo()->toHtml().toUtf8().size();
  QByteArray old = record.left(record.size() - 32 - text - 1) + QByteArray(16, '\0');
  const int32_t length = int32_t(old.size() - 4);
  const float version = 1.5f;
  std::memcpy(old.data(), &length, 4);
  std::memcpy(old.data() + 4, &version, 4);
  std::unique_ptr<TCommonObj> oldRead = ReadRecord(QStringLiteral("ふせん"), old);
  auto *empty = dynamic_cast<TTagSheet *>(oldRead.get());
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->Memo()->toPlainText().isEmpty());
  EXPECT_FALSE(empty->Minimized());
}

} // namespace
} // namespace lumora::test
