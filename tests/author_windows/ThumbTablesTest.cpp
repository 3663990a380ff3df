// The drawing tables: layout, painting only the visible page, the active
// entry's highlight, caption colours, the book table's range, and the page
// table's drag driven by Qt's test events on a real table offscreen.
#include <QMouseEvent>
#include <QTest>

#include "media/stills/Illust.h"
#include "tests/author_windows/ThumbFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class ThumbTablesTest : public ThumbFixture {
protected:
  TSmallThumbs *FilledList(int aCount) {
    TSmallThumbs *list = NewList<TSmallThumbs>();
    for (int i = 0; i < aCount; ++i) {
      std::unique_ptr<TPicture> pic = Solid(41, 41, 0x00FF00);
      list->AddThumb(pic.get(), {QString("f%1.bmp").arg(i), QString::number(i), "hint", "k"}, -1);
    }
    list->PaintThumbPage(1, list->ThumbsAtPage());
    return list;
  }
  // The frame pixel of slot aSlot of a 2-column table.
  static TPoint FramePixel(int aSlot) {
    return {1 + (aSlot % 2) * 60 + 4, 1 + (aSlot / 2) * 70 + 3};
  }
};

TEST_F(ThumbTablesTest, LayoutAndOnlyTheVisiblePageIsPainted) {
  TSmallThumbs *list = FilledList(11);
  EXPECT_EQ(list->Cols(), 2);
  EXPECT_EQ(list->SlideTable()->YNum, 4);
  EXPECT_EQ(list->ThumbsAtPage(), 8);
  const TBitmap &bitmap = list->SlideTable()->Bitmap();
  EXPECT_EQ(bitmap.Pixel(FramePixel(1).X, FramePixel(1).Y), kTableBack) << "frame: window colour";
  // Entries 1 to 8 are placed and visible; the rest are not drawn.
  EXPECT_EQ(list->Items(3)->BoundsRect(), TRect({61, 71, 120, 140}));
  EXPECT_TRUE(list->Items(7)->Visible());
  EXPECT_FALSE(list->Items(8)->Visible());
  EXPECT_EQ(list->Items(8)->BoundsRect(), TRect({0, 0, 59, 69})) << "never moved";

  // The second page: entries 9 to 11, then empty cells (grey, no picture).
  list->PaintThumbPage(9, 16);
  EXPECT_FALSE(list->Items(0)->Visible());
  EXPECT_TRUE(list->Items(10)->Visible());
  EXPECT_EQ(list->Items(8)->BoundsRect().TopLeft(), TPoint({1, 1}));
  EXPECT_EQ(bitmap.Pixel(61 + 20, 71 + 20), TColor(0x808080)) << "an empty cell in slot 3";
  EXPECT_EQ(bitmap.Pixel(1 + 20, 71 + 20), TColor(0x00FF00)) << "entry 11 in slot 2";
  EXPECT_EQ(list->SlideTable()->ThumbAt({61 + 20, 71 + 20}), nullptr) << "empty cells never hit";
  EXPECT_EQ(list->SlideTable()->ThumbAt({1 + 20, 1 + 20}), list->Items(8));
}

TEST_F(ThumbTablesTest, NarrowTablesCountOneColumn) {
  TSmallThumbs *list = NewList<TSmallThumbs>();
  list->SetWidth(30);
  EXPECT_EQ(list->Cols(), 1);
  TBookshelf *shelf = NewList<TBookshelf>();
  shelf->SetWidth(100);
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<TPicture> pic = Solid(160, 120, 0);
    shelf->AddThumb(pic.get(), {"b.lmm2", "b"}, -1);
  }
  auto *table = static_cast<TBookTable *>(shelf->SlideTable());
  // Three rows of 120 + 14 + 14, the margins, a caption and 2.
  EXPECT_EQ(table->GetRange(), 3 * 148 + 2 + 14 + 2);
  shelf->SetWidth(400);
  EXPECT_EQ(table->GetRange(), 2 * 148 + 18) << "two columns: two rows";
  shelf->PaintThumbPage(1, 3);
  EXPECT_EQ(shelf->Items(1)->BoundsRect().TopLeft(), TPoint({180, 1}));
  EXPECT_TRUE(shelf->Items(2)->Visible());
}

TEST_F(ThumbTablesTest, ChangeActiveHighlightsAndRefusesWhatIsNotShown) {
  TSmallThumbs *list = FilledList(11);
  const TBitmap &bitmap = list->SlideTable()->Bitmap();
  ASSERT_TRUE(list->ChangeActive(1, 8, 2));
  EXPECT_EQ(bitmap.Pixel(FramePixel(2).X, FramePixel(2).Y), TColor(0x800000));
  EXPECT_EQ(list->ActivThumb(), list->Items(2));
  EXPECT_EQ(list->FileName(), QStringLiteral("f2.bmp"));

  EXPECT_FALSE(list->ChangeActive(1, 8, 11)) << "outside the list";
  EXPECT_EQ(list->ActivId(), 2) << "the old highlight stays";
  EXPECT_TRUE(list->ChangeActive(1, 8, 2)) << "the active one again";

  ASSERT_TRUE(list->ChangeActive(1, 8, 5));
  EXPECT_EQ(bitmap.Pixel(FramePixel(2).X, FramePixel(2).Y), kTableBack) << "un-highlighted";
  EXPECT_EQ(bitmap.Pixel(FramePixel(5).X, FramePixel(5).Y), TColor(0x800000));

  // Slot 8 passes the page check but lies past the visible rows: it is
  // refused when it is drawn, and nothing is highlighted.
  ASSERT_TRUE(list->ChangeActive(1, 8, 8));
  EXPECT_EQ(list->ActivId(), 8);
  EXPECT_EQ(bitmap.Pixel(FramePixel(5).X, FramePixel(5).Y), kTableBack);
  EXPECT_FALSE(HasColor(bitmap, {0, 0, bitmap.Width(), bitmap.Height()}, 0x800000));
  EXPECT_FALSE(list->ChangeActive(1, 8, 9)) << "slot 9 is past the page";
}

TEST_F(ThumbTablesTest, CaptionColours) {
  // A cell lists still pictures when its kind's files are stills.
  RegisterStillClasses(ObjClassList());
  struct Case {
    const char *what;
    bool big;
    QString kind, file;
    bool active;
    TColor color;
  } cases[] = {
      {"small", false, "スタンプ", "a.png", false, clBlack},
      {"small active", false, "スタンプ", "a.png", true, 0xA0A0A0},
      {"EMF still picture", false, "静止画", "a.Emf", false, 0x0030AC},
      {"EMF stamp", false, "スタンプ", "a.emf", false, clBlack},
      {"big book", true, "", "c:/b/a.lmm2", false, 0xE0000A},
      {"big other", true, "", "c:/b/a.LMM2", false, 0x101010},
      {"big active", true, "", "c:/b/a.lmm2", true, 0xA0A0A0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<TThumbnail> thumb;
    if (c.big)
      thumb = NewObject<TBigThumb>();
    else
      thumb = NewObject<TSmallThumb>();
    std::unique_ptr<TPicture> pic = Solid(10, 10, 0x00FF00);
    thumb->Data(QStringLiteral("登録"), Entry(pic.get(), -1, {c.file, "WWWW", "", c.kind}));
    thumb->Data(QStringLiteral("枠色"), {qlonglong(c.active ? 0x800000 : 0xFFFFFF)});
    const TRect cell = thumb->BoundsRect();
    TBitmap canvas(cell.Width(), cell.Height());
    thumb->Paint(canvas.Canvas());
    const TRect caption{2, thumb->PictureRect().Bottom + 2, cell.Right - 2, cell.Bottom - 2};
    EXPECT_TRUE(HasColor(canvas, caption, c.color));
    if (c.color == TColor(0x0030AC)) {
      // The underline: a run of the colour wider than any stroke of "W".
      int longest = 0;
      for (int y = caption.Top; y < caption.Bottom; ++y) {
        int run = 0;
        for (int x = caption.Left; x < caption.Right; ++x) {
          run = canvas.Pixel(x, y) == c.color ? run + 1 : 0;
          longest = std::max(longest, run);
        }
      }
      EXPECT_GT(longest, 20);
    }
  }
}

// The page list of a book of pages 0 to 3 on a real table shown offscreen.
class PageTableTest : public ThumbTablesTest {
protected:
  void SetUp() override {
    ThumbTablesTest::SetUp();
    book_->AddPage();
    book_->AddPage();
    ASSERT_EQ(book_->Count(), 4);
    for (int i = 0; i < 4; ++i)
      pageIds_.push_back(book_->Pages(i)->Id());
    list_ = NewList<TPageThumbs>();
    list_->Construct(nullptr, nullptr, book_.get());
    list_->Fill();
    list_->PaintThumbPage(1, list_->ThumbsAtPage());
    table_ = static_cast<TPageTable *>(list_->SlideTable());
    table_->OnMouseDown = [this](TCommonObj *aSender) { chosen_.push_back(aSender); };
    parent_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent_.get(), 2000));
    QCoreApplication::processEvents(); // the window's own enter events
  }
  // Hovers over the page, the mouse coming from a spot of the table beside
  // the pages (Qt sends no move to where the cursor already is), then
  // presses.
  void Press(int aPage) {
    QTest::mouseMove(table_, QPoint(125, 295));
    QTest::mouseMove(table_, Centre(aPage));
    QTest::mousePress(table_, Qt::LeftButton, Qt::NoModifier, Centre(aPage));
  }
  QPoint Centre(int aPage) const {
    const TRect r = list_->Items(aPage)->PictureRect();
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  void MoveWithButton(QPoint aAt) {
    QMouseEvent move(QEvent::MouseMove, aAt, table_->mapToGlobal(aAt), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(table_, &move);
  }
  // Hover, press, aMoves moves with the button over the pressed page, then
  // onto the target and release there.
  void Drag(int aFrom, int aTo, int aMoves) {
    Press(aFrom);
    for (int i = 0; i < aMoves; ++i)
      MoveWithButton(Centre(aFrom) + QPoint(i % 2, 0));
    MoveWithButton(Centre(aTo));
    QTest::mouseRelease(table_, Qt::LeftButton, Qt::NoModifier, Centre(aTo));
  }
  std::vector<int64_t> Order() const {
    std::vector<int64_t> ids;
    for (int i = 0; i < book_->Count(); ++i)
      ids.push_back(book_->Pages(i)->Id());
    return ids;
  }
  QStringList Captions() const {
    QStringList captions;
    for (int i = 0; i < list_->Count(); ++i)
      captions << list_->Items(i)->Caption;
    return captions;
  }

  std::vector<int64_t> pageIds_;
  TPageThumbs *list_ = nullptr;
  TPageTable *table_ = nullptr;
  std::vector<TCommonObj *> chosen_;
};

TEST_F(PageTableTest, DragMovesThePageAfterMoreThanTwoMovesWithCaptionsRenumbered) {
  EXPECT_EQ(Captions(), QStringList({"0", "1", "2", "3"}));
  Drag(3, 1, 4);
  EXPECT_EQ(Order(), std::vector<int64_t>({pageIds_[0], pageIds_[3], pageIds_[1], pageIds_[2]}));
  EXPECT_EQ(Captions(), QStringList({"0", "1", "2", "3"}));
  EXPECT_EQ(list_->ActivId(), 1) << "the highlight is on the moved page";
  ASSERT_FALSE(chosen_.empty());
  EXPECT_EQ(chosen_.back(), book_->Pages(1)->Thumbnail()) << "the page chosen is the moved one";
  EXPECT_EQ(table_->State(), gsNormal);
  const TPoint frame = FramePixel(1);
  EXPECT_EQ(table_->Bitmap().Pixel(frame.X, frame.Y), TColor(0x800000));
}

TEST_F(PageTableTest, NoDragWithFewMovesFromTheCommonPageOntoItOrInPresentation) {
  struct Case {
    const char *what;
    int from, to, moves;
    bool exec;
  } cases[] = {
      {"two moves", 3, 1, 2, false},
      {"the common page", 0, 2, 4, false},
      {"onto the common page", 2, 0, 4, false},
      {"presentation", 3, 1, 4, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SysInfo().SetSysMode(c.exec ? smExec : smAuthor);
    Drag(c.from, c.to, c.moves);
    EXPECT_EQ(Order(), pageIds_);
    QTest::mouseMove(table_, QPoint(125, 295)); // away, without the button
    EXPECT_EQ(table_->State(), gsNormal);
  }
  SysInfo().SetSysMode(smAuthor);
}

TEST_F(PageTableTest, PressingTheSamePageTwiceTogglesBackAndAllowsNoDrag) {
  Press(2);
  EXPECT_EQ(table_->State(), gsOpen);
  QTest::mouseRelease(table_, Qt::LeftButton, Qt::NoModifier, Centre(2));
  QTest::mousePress(table_, Qt::LeftButton, Qt::NoModifier, Centre(2));
  EXPECT_EQ(table_->State(), gsNormal);
  for (int i = 0; i < 4; ++i)
    MoveWithButton(Centre(2));
  MoveWithButton(Centre(3));
  QTest::mouseRelease(table_, Qt::LeftButton, Qt::NoModifier, Centre(3));
  EXPECT_EQ(Order(), pageIds_);
  EXPECT_EQ(list_->ActivId(), 2);
}

TEST_F(PageTableTest, MovePageRefusesTheCommonPageAndStaleIndices) {
  EXPECT_EQ(list_->MovePage(0, 2), -1);
  EXPECT_EQ(list_->MovePage(2, 0), -1);
  EXPECT_EQ(list_->MovePage(2, 2), -1);
  EXPECT_EQ(list_->MovePage(2, 9), -1);
  EXPECT_EQ(Order(), pageIds_);
  EXPECT_EQ(list_->MovePage(1, 3), 3);
  EXPECT_EQ(Order(), std::vector<int64_t>({pageIds_[0], pageIds_[2], pageIds_[3], pageIds_[1]}));
}

// Pages freed while the list shows them (one taken out of the book, then
// the book closed for a mode switch) leave the list at once, the pressed,
// hovered and highlighted page among them: painting, highlighting and the
// mouse on the table then reach only pages there are.
TEST_F(PageTableTest, PagesFreedUnderTheListLeaveIt) {
  Press(3);
  QTest::mouseRelease(table_, Qt::LeftButton, Qt::NoModifier, Centre(3));
  ASSERT_EQ(table_->ActiveThumb(), book_->Pages(3)->Thumbnail());
  ASSERT_EQ(list_->ActivThumb(), book_->Pages(3)->Thumbnail());
  TCommonObj *second = book_->Pages(2)->Thumbnail();
  book_->SetPage(1); // the page shown is not the one that goes
  book_->Extract(book_->Pages(3)).reset();
  ASSERT_EQ(list_->Count(), 3);
  EXPECT_EQ(list_->Items(2), second);
  EXPECT_EQ(list_->ActivThumb(), nullptr);
  EXPECT_EQ(table_->ActiveThumb(), nullptr);
  EXPECT_EQ(table_->HoverThumb(), nullptr);
  list_->PaintThumbPage(1, list_->ThumbsAtPage());
  EXPECT_TRUE(list_->ChangeActive(1, list_->ThumbsAtPage(), 2));

  book_->CloseBook();
  EXPECT_EQ(list_->Count(), 0);
  EXPECT_EQ(list_->ActivId(), -1);
  list_->PaintThumbPage(1, list_->ThumbsAtPage());
  EXPECT_FALSE(list_->ChangeActive(1, list_->ThumbsAtPage(), 1));
  QTest::mouseMove(table_, QPoint(30, 30));
  QTest::mouseClick(table_, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  EXPECT_EQ(table_->ActiveThumb(), nullptr);
}

} // namespace
} // namespace lumora::test
