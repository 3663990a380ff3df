// The presentation book: fitting pages to the panel, changing pages, page
// reset from the snapshot, painting, the hit test of presentation input,
// and the saved-pages book.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>

#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/system/Stream.h"
#include "presentation/TrayEx.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "tests/presentation/ExecFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

using ExecBookTest = ExecBookFixture;

// A mouse handler that only keeps the mode and state.
struct TModeHandler : IMouseHandler {
  TGrabState state = gsNormal;
  TObjMode mode = omNon;
  TGrabState GrabState() const override { return state; }
  void SetGrabState(TGrabState aState) override { state = aState; }
  TObjMode ObjMode() const override { return mode; }
  void SetObjMode(TObjMode aMode) override { mode = aMode; }
  TCommonObj *ActiveObj() const override { return nullptr; }
  void SetActiveObj(TCommonObj *) override {}
  TCommonObj *ParentUseObj(TCommonObj *) override { return nullptr; }
  IAdsorbMap *Adsorb() override { return nullptr; }
  void ClearGrips() override {}
};

TEST_F(ExecBookTest, TheLongerSideOfTheBookFillsThePanel) {
  struct Case {
    int bookW, bookH, panelW, panelH;
    double rate;
  };
  for (const Case c : {Case{800, 600, 1000, 700, 1.25}, Case{600, 800, 1000, 700, 0.875},
                       Case{800, 800, 1000, 700, 1.25}, Case{800, 600, 400, 900, 0.5}}) {
    SCOPED_TRACE(testing::Message() << c.bookW << "x" << c.bookH);
    MakeBook(3, c.bookW, c.bookH);
    TTestRect *obj = Place(Page(1), 10, 20);
    panel_.client = TRect{0, 0, c.panelW, c.panelH};
    book_->SetGraphicPanel(&panel_);
    book_->SetPage(1);
    EXPECT_NEAR(double(Page(1)->Zoom()), c.rate, 1e-9);
    EXPECT_NEAR(double(Page(0)->Zoom()), c.rate, 1e-9);
    EXPECT_NEAR(double(SysInfo().Zoom()), c.rate, 1e-9);
    EXPECT_NEAR(obj->Polygon()[2].rx, 110 * c.rate, 1e-6);
    EXPECT_NEAR(obj->Polygon()[2].ry, 70 * c.rate, 1e-6);
    undo_.reset();
    book_.reset();
    SysInfo().SetZoom(1);
  }
}

TEST_F(ExecBookTest, AFitWithinTheToleranceOnlyReopensTheObjects) {
  MakeBook(3, 10000, 7500);
  TTestRect *obj = Place(Page(1), 10, 20);
  obj->SetVisible(false);
  panel_.client = TRect{0, 0, 10004, 7000}; // a rate of 1.0004
  auto zoom = std::make_unique<TPageZoomEx>(&panel_, book_.get());
  long double rate = 0;
  EXPECT_FALSE(zoom->CalcRate(rate));
  zoom->ZoomPage();
  EXPECT_EQ(Page(1)->Zoom(), 1.0L);
  EXPECT_EQ(obj->Polygon()[2], (TRealPoint{110, 70}));
  EXPECT_TRUE(obj->Visible()); // reopened: atShow shows it again
  // Only the global zoom off: it alone follows the panel.
  SysInfo().SetZoom(2);
  EXPECT_TRUE(zoom->CalcRate(rate));
  EXPECT_NEAR(double(rate), 1.0004 / 2, 1e-9);
  EXPECT_NEAR(double(SysInfo().Zoom()), 1.0004, 1e-9);
  EXPECT_EQ(Page(1)->Zoom(), 1.0L);
  // A panel without area gives no zoom at all.
  panel_.client = TRect{0, 0, 0, 0};
  EXPECT_FALSE(zoom->CalcRate(rate));
}

TEST_F(ExecBookTest, ThePageSetterRecordsLeavingAPageOnly) {
  MakeBook(4);
  panel_.client = TRect{0, 0, 800, 600};
  book_->SetGraphicPanel(&panel_);
  book_->SetPage(1);
  ASSERT_EQ(undo_->Count(), 0);
  onPage_ = 0;
  // The shown page again: no record, not closed, reopened and refitted.
  EXPECT_TRUE(Page(1)->Opened());
  TTestRect *obj = Place(Page(1), 10, 20);
  panel_.client = TRect{0, 0, 1000, 750};
  book_->SetPage(1);
  EXPECT_EQ(undo_->Count(), 0);
  EXPECT_TRUE(Page(1)->Opened());
  EXPECT_EQ(onPage_, 1);
  EXPECT_NEAR(double(Page(1)->Zoom()), 1.25, 1e-9);
  EXPECT_NEAR(obj->Polygon()[2].rx, 137.5, 1e-6);
  // Another page: a page-change record with the old number.
  book_->SetPage(3);
  EXPECT_EQ(book_->WorkPage, Page(3));
  EXPECT_FALSE(Page(1)->Opened());
  ASSERT_EQ(undo_->Count(), 1);
  EXPECT_EQ(undo_->Top()->Operator(), euPage);
  EXPECT_EQ(onPage_, 2);
  // Out of range: ignored.
  for (int n : {-1, 4, 100})
    book_->SetPage(n);
  EXPECT_EQ(book_->WorkPage, Page(3));
  EXPECT_EQ(onPage_, 2);
  EXPECT_EQ(undo_->Count(), 1);
  // Undo goes back to the page left.
  EXPECT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(book_->WorkPage, Page(1));
  EXPECT_EQ(undo_->Count(), 0);
}

TEST_F(ExecBookTest, ResetPageRestoresExactlyTheSnapshotOfThePage) {
  MakeBook(5);
  TTestRect *kept = Place(Page(3), 10, 20);
  Place(Page(3), 200, 200);
  Place(Page(2), 50, 50);
  TMemoryStream snapshot;
  book_->SaveToStream(snapshot);
  const std::vector<int64_t> before = Ids(Page(3));
  const int64_t keptId = kept->Id();
  panel_.client = TRect{0, 0, 1000, 750};
  book_->SetGraphicPanel(&panel_);
  book_->SetPage(3);
  ASSERT_NEAR(double(Page(3)->Zoom()), 1.25, 1e-9);
  // Changes made in presentation.
  Place(Page(3), 300, 300);
  kept->Move(TRealPoint{40, 40});
  const int recorded = undo_->Count();
  book_->ResetPage(snapshot);
  EXPECT_EQ(book_->WorkPage, Page(3));
  EXPECT_EQ(Ids(Page(3)), before);
  EXPECT_TRUE(Page(3)->Opened());
  // Back as it was, at the fitted zoom.
  TCommonObj *restored = Page(3)->Pool()->GetObjs(keptId);
  ASSERT_NE(restored, nullptr);
  EXPECT_NEAR(restored->Polygon()[0].rx, 10 * 1.25, 1e-6);
  EXPECT_NEAR(restored->Polygon()[0].ry, 20 * 1.25, 1e-6);
  EXPECT_NEAR(double(Page(3)->Zoom()), 1.25, 1e-9);
  // The page as it was before the reset is on the undo.
  ASSERT_EQ(undo_->Count(), recorded + 1);
  EXPECT_EQ(undo_->Top()->Operator(), euPage);
  EXPECT_TRUE(undo_->ExecuteUndo());
  EXPECT_EQ(Ids(Page(3)).size(), before.size() + 1);
}

TEST_F(ExecBookTest, ResetOfAPageTheSnapshotLacksOnlyReopensIt) {
  MakeBook(3);
  TMemoryStream snapshot;
  book_->SaveToStream(snapshot);
  std::unique_ptr<TExecPage> extra = NewObject<TExecPage>();
  extra->SetPage0(Page(0));
  book_->AddObj(std::move(extra));
  book_->SetPage(3);
  TTestRect *added = Place(Page(3), 10, 10);
  book_->ResetPage(snapshot);
  EXPECT_EQ(Ids(Page(3)), std::vector<int64_t>{added->Id()});
  EXPECT_TRUE(Page(3)->Opened());
  // A snapshot whose page table points outside the stream: the same.
  TMemoryStream broken;
  const int32_t bad[] = {5, 4000, 4000, 4000, 4000, 4000};
  broken.WriteBuffer(bad, sizeof bad);
  book_->SetPage(2);
  TTestRect *stays = Place(Page(2), 10, 10);
  book_->ResetPage(broken);
  EXPECT_EQ(Ids(Page(2)), std::vector<int64_t>{stays->Id()});
}

TColor PixelAt(const QImage &aImage, int x, int y) {
  return FromQColor(aImage.pixelColor(x, y));
}

QImage PaintPage(TMetaBook &aBook) {
  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  TCanvas canvas(&image);
  aBook.Paint(canvas);
  canvas.End();
  return image;
}

TEST_F(ExecBookTest, PaintShowsCoatingCommonPageAndTheTrayDot) {
  MakeBook(2);
  TTestRect *common = Place(Page(0), 0, 0, 400, 300);
  common->Param.FaceColor = 0x00FF00;
  common->ReMake();
  Page(1)->Param.FaceColor = 0x123456;
  // The common page shows only when the page's Layer is set.
  struct Case {
    bool coating;
    int layer;
    TColor expected;
  };
  for (const Case c :
       {Case{true, 1, 0x123456}, Case{false, 1, 0x00FF00}, Case{false, 0, 0xFFFFFF}}) {
    Page(1)->Param.Coating = c.coating;
    Page(1)->Param.Layer = c.layer;
    EXPECT_EQ(PixelAt(PaintPage(*book_), 390, 290), c.expected) << c.coating << c.layer;
  }
  // An object held in a tray gets the orange dot; the tray is not painted.
  Page(1)->Param.Coating = true;
  TTestRect *held = Place(Page(1), 100, 100);
  TTestRect *free = Place(Page(1), 250, 100);
  std::unique_ptr<TExTestTray> made = NewObject<TExTestTray>();
  auto *tray = static_cast<TExTestTray *>(Page(1)->AddObj(std::move(made)));
  tray->SetVisible(true);
  held->SetLinkedObj(tray);
  ASSERT_EQ(held->GetLinkedObj(), tray);
  for (long double zoom : {1.0L, 2.0L}) {
    SysInfo().SetZoom(zoom);
    const QImage image = PaintPage(*book_);
    const int d = int(7 * zoom);
    EXPECT_EQ(PixelAt(image, 100 + d / 2, 100 + d / 2), TColor(0x00C0FF));
    EXPECT_EQ(PixelAt(image, 100 + d + 2, 100 + d / 2), kFace);
    EXPECT_EQ(PixelAt(image, 250 + d / 2, 100 + d / 2), kFace) << "no dot on a free object";
  }
  (void)free;
}

// The screen paints a page through its cache, object by object, not through
// the page's Paint: the dot was drawn where no pupil saw it.
TEST_F(ExecBookTest, TheTrayDotShowsOnTheScreenWhileTheObjectIsHeld) {
  MakeBook(2);
  TTestRect *board = Place(Page(1), 50, 50, 500, 300);
  board->Param.ActType = {atShow, atDrag};
  std::unique_ptr<TTrayEx> made = NewObject<TTrayEx>();
  made->ReName(0);
  auto *tray = static_cast<TTrayEx *>(Page(1)->AddObj(std::move(made)));
  tray->SetTrayFlags(TTrayBase::kAllModes);
  tray->SetLinkedObj(board);
  board->Param.ActType.Include(awTray);
  board->SetLinkedObj(tray);
  tray->Open(1);
  TTestRect *held = Place(Page(1), 100, 100);
  Place(Page(1), 600, 100);
  // Held on the common page: that page paints as any page, without dots.
  Place(Page(0), 600, 300)->SetLinkedObj(tray);
  QWidget window;
  window.resize(TBaseForm::kDesignWidth, TBaseForm::kDesignHeight);
  auto *form = new TBaseForm(TCoreContext::Get(), &window);
  form->setGeometry(window.rect());
  const auto shown = [form](int x, int y) {
    if (!form->FormPaint()) return TColor(clNone);
    TCanvas *canvas = form->Canvas();
    canvas->End();
    const auto *image = dynamic_cast<QImage *>(canvas->Device());
    return image ? PixelAt(*image, x, y) : TColor(clNone);
  };
  EXPECT_EQ(shown(103, 103), kFace);
  // Clicked in: the dot shows at once; clicked out, it goes.
  ASSERT_TRUE(tray->PutIn(held, 4));
  EXPECT_EQ(shown(103, 103), TColor(0x00C0FF));
  EXPECT_EQ(shown(112, 103), kFace);
  EXPECT_EQ(shown(603, 103), kFace) << "no dot on a free object";
  EXPECT_EQ(shown(603, 303), kFace) << "no dot on the common page";
  tray->TakeOut(held, 4);
  EXPECT_EQ(shown(103, 103), kFace);
}

TEST_F(ExecBookTest, OnTheCommonPageOnlyWhatStartsSomethingIsHit) {
  MakeBook(2);
  TModeHandler handler;
  SysInfo().SetGrabHandle(&handler);
  TExDragRect *plain = Place<TExDragRect>(Page(0), 10, 10);
  TExDragRect *linked = Place<TExDragRect>(Page(0), 200, 10);
  TClickTarget *target = Place<TClickTarget>(Page(0), 500, 500, 10, 10);
  linked->SetLinkedObj(target);
  ASSERT_EQ(linked->GetLinkedObj(), target);
  std::unique_ptr<TExTestAction> made = NewObject<TExTestAction>();
  made->Area = TRect{100, 100, 150, 150};
  auto *action = static_cast<TExTestAction *>(Page(0)->AddObj(std::move(made)));
  action->SetVisible(true);
  TExDragRect *own = Place<TExDragRect>(Page(1), 300, 300);
  const TRealPoint atPlain{20, 20}, atLinked{210, 20}, atAction{120, 120}, atOwn{310, 310};
  EXPECT_EQ(Page(1)->Search(atPlain, k_noRock), nullptr);
  EXPECT_EQ(Page(1)->Search(atLinked, k_noRock), linked);
  EXPECT_EQ(Page(1)->Search(atAction, k_noRock), action);
  EXPECT_EQ(Page(1)->Search(atOwn, k_noRock), own);
  // A page that hides its common page hides its objects from input too.
  Page(1)->Param.Coating = true;
  EXPECT_EQ(Page(1)->Search(atAction, k_noRock), nullptr);
  Page(1)->Param.Coating = false;
  // In the coating mode nothing of the common page is hit.
  handler.mode = omCoating;
  for (TRealPoint p : {atPlain, atLinked, atAction})
    EXPECT_EQ(Page(1)->Search(p, k_noRock), nullptr);
  EXPECT_EQ(Page(1)->Search(atOwn, k_noRock), own);
  (void)plain;
}

TEST_F(ExecBookTest, SavePageKeepsUpToThirtyPagesWithoutNoSaveObjectsAtZoomOne) {
  MakeBook(3);
  auto saved = NewObject<TSaveBook>();
  SetSaveBook(TCoreContext::Get(), saved.get());
  saved->Param.SetObjValue(31);
  Place(Page(0), 5, 5);
  TTestRect *kept = Place(Page(1), 10, 20);
  TTestRect *noSave = Place(Page(1), 200, 200);
  noSave->Param.ActType.Include(awNoSave);
  panel_.client = TRect{0, 0, 1000, 750};
  // The window's first fit scales the common page as well.
  book_->Resize(&panel_);
  ASSERT_NEAR(kept->Polygon()[0].rx, 12.5, 1e-6);
  saved->SavePage();
  ASSERT_EQ(saved->Count(), 2);
  EXPECT_EQ(saved->WinWidth, 800);
  auto *entry = dynamic_cast<TExecPage *>(saved->Pages(1));
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->Count(), 1);
  EXPECT_NEAR(entry->Items(0)->Polygon()[0].rx, 10, 1e-6);
  EXPECT_EQ(entry->Zoom(), 1.0L);
  ASSERT_NE(entry->Page0(), nullptr);
  EXPECT_NE(entry->Page0(), Page(0));
  EXPECT_NEAR(entry->Page0()->Items(0)->Polygon()[0].rx, 5, 1e-6);
  EXPECT_EQ(saved->Pages(0)->Count(), 1);
  EXPECT_NEAR(double(SysInfo().Zoom()), 1.25, 1e-9); // the global zoom is back
  // Up to 30 pages; the 31st request does nothing.
  for (int i = 0; i < 40; ++i)
    saved->SavePage();
  EXPECT_EQ(saved->Count(), 31);

  // Written beside the document and read back as a book.
  SysInfo().FileName = dir_.path() + QStringLiteral("/算数.lmb");
  SysInfo().SetZoom(1);
  const QString file = saved->SaveToFile();
  ASSERT_FALSE(file.isEmpty());
  const QRegularExpression pattern(QStringLiteral("/算数\\[保存[0-9A-Za-z]+\\]\\.lmb$"));
  EXPECT_TRUE(pattern.match(QDir::fromNativeSeparators(file)).hasMatch()) << file.toStdString();
  EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(dir_.path()).absoluteFilePath());
  EXPECT_EQ(saved->FSaveOption, QStringLiteral("頁保存"));
  SysInfo().SetSysMode(smAuthor);
  auto back = NewObject<TAuthorBook>();
  QString header;
  ASSERT_TRUE(back->LoadFromFile(file, header));
  EXPECT_EQ(back->Count(), 31);
  ASSERT_NE(back->Pages(1), nullptr);
  EXPECT_EQ(back->Pages(1)->Count(), 1);
  back.reset();
  SysInfo().SetSysMode(smExec);
  SetSaveBook(TCoreContext::Get(), nullptr);
}

} // namespace
} // namespace lumora::test
