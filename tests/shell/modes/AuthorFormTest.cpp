// The author window: the page layout for a zoom (memo strips, the centred
// page, the scroll box of a page larger than the area), the window size a
// book needs, the zoom box that scales the work page in place, objects
// moved, drawn and put on a zoomed page and saved from it, the tool column
// and its mediator, guide lines, the page display and the status bar, the
// first values of new figures from the settings, the memo strips, the
// window's own save and quit commands and the close prompt.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "app/ProgramClasses.h"
#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "figures/Rectangles.h"
#include "platform/graphics/Color.h"
#include "platform/system/Exception.h"
#include "platform/text/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/AuthorPageZoom.h"
#include "shell/books/BaseForm.h"
#include "shell/books/OpenFile.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/P1Graphic.h"
#include "shell/controls/PicButton.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ToolGlyphs.h"
#include "shell/input/Adsorb.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/AuthorCommands.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/modes/CommandActions.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "shell/undo/AbUndo.h"
#include "tests/kinds/BookKinds.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/shell/modes/AuthorWindowClose.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ProgramAbUndo.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A guide line for the window's guide-line button: made as a 100 x 50
// figure at (10, 20).
class TFormGuideLine : public TTestRect {
  LUMORA_OBJECT(TFormGuideLine, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.Name = QStringLiteral("基準線");
    info.FormType = {otSurface};
    info.ActType = {atShow};
    return info;
  }

protected:
  TFormGuideLine() : TTestRect(DefaultParam(QStringLiteral("基準線"))) {}
  void AfterConstruction() override {
    TTestRect::AfterConstruction();
    Place({{10, 20}, {110, 20}, {110, 70}, {10, 70}});
  }
};

// A page memo that keeps the editing commands it receives.
class TFormMemo : public TBookTestMemo {
  LUMORA_OBJECT(TFormMemo, TBookTestMemo)
public:
  bool Data(const QString &aCommand, const QVariantList &aArg) override {
    if (aCommand == QStringLiteral("SYS編集開始")) {
      Edits.push_back(aArg);
      return true;
    }
    return TBookTestMemo::Data(aCommand, aArg);
  }
  std::vector<QVariantList> Edits;

protected:
  TFormMemo() = default;
};

// A command action standing in for the command module's, counting its runs;
// unregistered when it goes.
class TStandIn {
public:
  explicit TStandIn(const QString &aName) : action(aName) {
    action.OnExecute = [this](TAction *) { ++runs; };
    RegisterCommandAction(TCoreContext::Get(), &action);
  }
  ~TStandIn() { UnregisterCommandAction(TCoreContext::Get(), &action); }
  TAction action;
  int runs = 0;
};

// ---- The layout as a pure function ----

TAuthorLayoutInput Input(int aClientWidth, int aClientHeight, double aZoom = 1.0) {
  TAuthorLayoutInput in;
  in.WinWidth = 800;
  in.WinHeight = 600;
  in.Zoom = aZoom;
  in.ClientWidth = aClientWidth;
  in.ClientHeight = aClientHeight;
  in.FormClientHeight = aClientHeight;
  // The box as the page at 100% left it: no scroll bars.
  in.Box = {.Width = 800, .Height = 600, .ContentWidth = 800, .ContentHeight = 600};
  return in;
}

TEST(AuthorLayoutTest, TheMemoStripsTakeWhatThePageLeavesAndThePageIsCentred) {
  struct Case {
    int cw, ch;
    int memo1, memo2;
    int left, top;
  };
  const Case cases[] = {
      // Room for both strips in full, nothing left over.
      {946, 684, 146, 84, 146, 0},
      // A narrower area: the left strip takes what the page leaves.
      {900, 684, 100, 84, 100, 0},
      // Less room below: the bottom strip takes ch - H.
      {946, 650, 146, 50, 146, 0},
      {946, 600, 146, 0, 146, 0},
      // Odd remainders beside the full strips: halves go to the even pixel.
      {947, 685, 146, 84, 146, 0}, // 0.5 -> 0
      {949, 687, 146, 84, 148, 2}, // 1.5 -> 2
      {951, 689, 146, 84, 148, 2}, // 2.5 -> 2
      {953, 691, 146, 84, 150, 4}, // 3.5 -> 4
      {1046, 784, 146, 84, 196, 50},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.cw << " x " << c.ch);
    const TAuthorLayout out = LayoutAuthorPage(Input(c.cw, c.ch));
    EXPECT_EQ(out.W, 800);
    EXPECT_EQ(out.H, 600);
    EXPECT_EQ(out.Memo1, (TRect{0, 0, c.memo1, c.ch}));
    EXPECT_EQ(out.Memo2, (TRect{c.memo1 - 1, c.ch - c.memo2, c.cw + 1, c.ch}));
    EXPECT_EQ(out.Scroll, (TRect{c.left, c.top, c.left + 800, c.top + 600}));
    EXPECT_EQ(out.Anchor, (TRect{775, 575, 800, 600}));
    EXPECT_EQ(out.Base, (TRect{0, 0, 800, 600}));
  }
}

TEST(AuthorLayoutTest, APageLargerThanTheAreaFillsItWithoutStrips) {
  // 400% in the designed area, first from the box as 100% left it, then
  // from the box as the first pass left it (bars showing on both sides).
  TAuthorLayoutInput in = Input(946, 684, 4.0);
  for (const TScrollBoxModel box :
       {in.Box, TScrollBoxModel{
                    .Width = 946, .Height = 684, .ContentWidth = 3200, .ContentHeight = 2400}}) {
    SCOPED_TRACE(box.ContentWidth);
    in.Box = box;
    const TAuthorLayout out = LayoutAuthorPage(in);
    EXPECT_EQ(out.W, 3200);
    EXPECT_EQ(out.H, 2400);
    EXPECT_EQ(out.Memo1.Right - out.Memo1.Left, 0);
    EXPECT_EQ(out.Memo2.Bottom - out.Memo2.Top, 0);
    EXPECT_EQ(out.Scroll, (TRect{0, 0, 946, 684}));
    EXPECT_EQ(out.Anchor, (TRect{3175, 2375, 3200, 2400}));
    EXPECT_EQ(out.Base, (TRect{0, 0, 3200, 2400}));
  }
}

TEST(AuthorLayoutTest, ZoomedSizesRoundHalvesToEven) {
  struct Case {
    int winWidth, winHeight;
    double zoom;
    int W, H;
  };
  const Case cases[] = {
      {802, 602, 1.25, 1002, 752}, // 1002.5 -> 1002, 752.5 -> 752
      {806, 606, 1.25, 1008, 758}, // 1007.5 -> 1008, 757.5 -> 758
      {801, 603, 0.5, 400, 302},   // 400.5 -> 400, 301.5 -> 302
      {800, 600, 0.75, 600, 450},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.winWidth << " x " << c.winHeight << " @" << c.zoom);
    TAuthorLayoutInput in = Input(2000, 1500, c.zoom);
    in.WinWidth = c.winWidth;
    in.WinHeight = c.winHeight;
    const TAuthorLayout out = LayoutAuthorPage(in);
    EXPECT_EQ(out.W, c.W);
    EXPECT_EQ(out.H, c.H);
    EXPECT_EQ(out.Base, (TRect{0, 0, c.W, c.H}));
    EXPECT_EQ(out.Anchor, (TRect{c.W - 25, c.H - 25, c.W, c.H}));
    // The scroll box holds exactly the page in an area with room to spare.
    EXPECT_EQ(out.Scroll.Right - out.Scroll.Left, c.W);
    EXPECT_EQ(out.Scroll.Bottom - out.Scroll.Top, c.H);
  }
}

// ---- The first values of new figures and colour names ----

TEST(AuthorInitialValuesTest, TheSettingsGiveWidthAndColoursWithDefaults) {
  struct Case {
    const char *text;
    int width;
    TColor line, face;
  };
  const Case cases[] = {
      {"[初期値]\n線の幅=3\n線の色=clRed\n面の色=$00FF00\n", 3, clRed, 0x00FF00},
      {"[初期値]\n面の色=255\n線の色=clnavy\n", 1, clNavy, 255},
      {"", 1, clBlack, clWhite},
      {"[他]\n線の幅=5\n", 1, clBlack, clWhite},
      // What is neither a number nor a colour keeps the default.
      {"[初期値]\n線の幅=太い\n線の色=bogus\n面の色=#00FF00\n", 1, clBlack, clWhite},
  };
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("lumora.ini"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(c.text);
    out.close();
    const TInitialValues values = ReadInitialValues(TIniFile(file));
    EXPECT_EQ(values.LineWidth, c.width);
    EXPECT_EQ(values.LineColor, c.line);
    EXPECT_EQ(values.FaceColor, c.face);
  }
}

// ---- The window over the base form ----

class AuthorFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    current_ = QDir::currentPath();
    auto box = std::make_unique<TRecordBox>();
    messages_ = box.get();
    SetMessageBox(std::move(box));
    // The shell's classes only: TFormMemo stands in for the memos of the
    // text subsystem under their kind name.
    StartShell(CoreStartup({.RegisterClasses = RegisterShellClasses,
                            .ProgramFolder = dir_.path(),
                            .SettingsInFolder = true}));
    ObjClassList().Add<TTestRect>();
    ObjClassList().Add<TFormMemo>();
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
  }
  void TearDown() override { CloseAuthorWindow(author_, base_, current_); }

  // The author creator over a base form with a new book (page 1 holding a
  // figure at (100, 100) - (200, 150)), its window made, sized for the
  // designed page at 100% and shown.
  void Start() {
    base_ = new TBaseForm(TCoreContext::Get());
    author_ = std::make_unique<TAuthorCreator>(TCoreContext::Get(), base_);
    SysInfo().AuthorCreator = author_.get();
    NewEmptyBook(*author_->Book());
    rect_ = Place(100, 100);
    author_->AuthorConstruct(poDesktopCenter);
    Form().resize(1016, 736);
    Form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
  }
  TAuthorForm &Form() const { return *author_->Form(); }
  TAuthorBook &Book() const { return *author_->Book(); }
  TAuthorHandler &Handler() const { return *author_->AuthorHandler(); }
  TTestRect *Place(double x, double y) {
    std::unique_ptr<TTestRect> made = NewObject<TTestRect>();
    made->ReName(0);
    auto *obj = static_cast<TTestRect *>(Book().WorkPage->AddObj(std::move(made)));
    obj->Place({{x, y}, {x + 100, y}, {x + 100, y + 50}, {x, y + 50}});
    return obj;
  }
  TEventClass HandlerState() const { return Handler().MouseEvent()->ClassType(); }
  // A press on the page, moves with the left button held and the release.
  void Drag(QPoint aFrom, QPoint aTo, int aMoves) {
    QWidget *surface = author_->AuthorHandler();
    QTest::mousePress(surface, Qt::LeftButton, {}, aFrom);
    for (int i = 1; i <= aMoves; ++i) {
      const QPointF at = aFrom + (aTo - aFrom) * double(i) / aMoves;
      QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                       Qt::LeftButton, {});
      QCoreApplication::sendEvent(surface, &move);
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {}, aTo);
  }

  QTemporaryDir dir_;
  QString current_;
  TRecordBox *messages_ = nullptr;
  TBaseForm *base_ = nullptr;
  std::unique_ptr<TAuthorCreator> author_;
  TTestRect *rect_ = nullptr;
};

TEST_F(AuthorFormTest, TheWindowLaysTheDesignedPageOutBesideFullMemoStrips) {
  Start();
  EXPECT_EQ(Form().minimumSize(), QSize(450, 680));
  EXPECT_EQ(Form().windowTitle().left(ProgramTitle(TCoreContext::Get()).size()),
            ProgramTitle(TCoreContext::Get()));
  // The page area of the window the designed page needs: the page and both
  // strips in full.
  ASSERT_EQ(Form().BasePanel->size(), QSize(946, 684));
  EXPECT_EQ(Form().Memo1Panel->geometry(), QRect(0, 0, 146, Form().centralWidget()->height()));
  EXPECT_EQ(Form().Memo2Panel->geometry(), QRect(145, 600, 802, 84));
  EXPECT_EQ(Form().ScrollPanel->geometry(), QRect(146, 0, 800, 600));
  EXPECT_EQ(base_->parentWidget(), Form().ScrollPanel->widget());
  EXPECT_EQ(base_->geometry(), QRect(0, 0, 800, 600));
  EXPECT_TRUE(base_->isVisible());
  // The handler over the page is the system state's, in its normal state.
  EXPECT_EQ(SysInfo().GrabHandle(), author_->AuthorHandler());
  EXPECT_EQ(HandlerState(), TNormalEvent::StaticClass());
  EXPECT_EQ(SysInfo().BtnMediator, Form().BtnMediator());
  // The palette window's home: along the page area's left edge.
  ASSERT_TRUE(SysInfo().GetHomeRect);
  const QPoint corner = Form().BasePanel->mapToGlobal(QPoint(0, 0));
  const TRect home = SysInfo().GetHomeRect(nullptr);
  EXPECT_EQ(home.Left, corner.x() + 2);
  EXPECT_EQ(home.Right, corner.x() + 2);
  EXPECT_EQ(home.Top, corner.y());
  const QRect frame = Form().frameGeometry();
  EXPECT_EQ(home.Bottom, frame.y() + frame.height());
  // The palette there at its narrowest (144) covers neither the tool column
  // nor the page: it stands on the left memo strip.
  EXPECT_GE(home.Left, Form().OpePanel->mapToGlobal(QPoint(Form().OpePanel->width(), 0)).x());
  EXPECT_LE(home.Left + 144, Form().ScrollPanel->mapToGlobal(QPoint(0, 0)).x());
}

// A palette that records how the author window places it.
class THomePalette : public IPaletteWindow {
public:
  void EraseActive1() override {}
  void RepaintThumbs() override {}
  void SetPageList(const QString &, int) override {}
  void SetActivePage(int) override {}
  void Show() override { Shown = true; }
  bool Showing() const override { return Shown; }
  void GoHomePosition() override { ++Homed; }
  bool AtHome() const override { return Home; }
  bool Shown = false;
  bool Home = true;
  int Homed = 0;
};

TEST_F(AuthorFormTest, ThePaletteAtHomeFollowsTheWindowAndOneDraggedAwayStays) {
  Start();
  THomePalette palette;
  SetPaletteWindow(TCoreContext::Get(), &palette);
  struct TCase {
    bool Shown, Home, Follows;
  };
  // Moved (as the window manager does once it has framed a window just
  // shown): only a showing palette still at home goes along.
  const TCase cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Shown << c.Home);
    palette.Shown = c.Shown;
    palette.Home = c.Home;
    palette.Homed = 0;
    Form().move(Form().pos() + QPoint(7, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(palette.Homed > 0, c.Follows);
  }
  SetPaletteWindow(TCoreContext::Get(), nullptr);
}

TEST_F(AuthorFormTest, TheWindowTakesTheFirstValuesOfNewFiguresFromTheSettings) {
  QFile ini(StartedSystem().Paths().SettingsFile);
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[初期値]\n線の幅=4\n線の色=clBlue\n面の色=$00FFFF\n");
  ini.close();
  Start();
  EXPECT_EQ(Form().LineWidth, 4);
  EXPECT_EQ(Form().LineColor, clBlue);
  EXPECT_EQ(Form().FaceColor, clYellow);
}

TEST_F(AuthorFormTest, TheWindowsOwnCommandsSaveTheBookAndQuit) {
  Start();
  const QString file = dir_.path() + QStringLiteral("/新しい本.lmm");
  int dialogs = 0;
  SaveFileDialog(TCoreContext::Get()) = [&dialogs, &file](const QString &) {
    ++dialogs;
    return file;
  };
  // A book without a file asks for one; the page display names it.
  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("FileSave")));
  EXPECT_EQ(dialogs, 1);
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_EQ(SysInfo().FileName, file);
  EXPECT_EQ(Form().windowTitle(),
            ProgramTitle(TCoreContext::Get()) + QStringLiteral("  《新しい本.lmm》 1/1"));
  // The next save goes to the book's own file without asking.
  const qint64 size = QFileInfo(file).size();
  Place(300, 300);
  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("FileSave")));
  EXPECT_EQ(dialogs, 1);
  EXPECT_GT(QFileInfo(file).size(), size);
  // Quit closes the window, which then ends the program.
  int quits = 0;
  Form().QuitAll = [&quits] { ++quits; };
  ASSERT_TRUE(ExecuteCommand(TCoreContext::Get(), QStringLiteral("Quit")));
  EXPECT_FALSE(Form().isVisible());
  EXPECT_EQ(quits, 1);
}

// The window takes the size its book needs, cut to the work area only when
// that is too small.
TEST_F(AuthorFormTest, TheWindowTakesTheSizeTheBookNeedsUpToTheWorkArea) {
  base_ = new TBaseForm(TCoreContext::Get());
  author_ = std::make_unique<TAuthorCreator>(TCoreContext::Get(), base_);
  NewEmptyBook(*author_->Book());
  const QScreen *screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect work = screen->availableGeometry();
  // The tool column and the memo strips beside the page.
  constexpr int kBeside = TAuthorForm::kOpeWidth + TAuthorForm::kMemo1Width;
  struct Case {
    int winWidth;
    int width; // the window's outer width
  };
  const Case cases[] = {
      {work.width() - kBeside - 100, work.width() - 100},
      {work.width() - kBeside, work.width()}, // just fits: not cut
      {work.width() - kBeside + 1, work.width()},
      {work.width() + 500, work.width()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.winWidth);
    Book().WinWidth = c.winWidth;
    // A page low enough that the height never cuts.
    Book().WinHeight = 200;
    author_->AuthorConstruct(poDesigned);
    EXPECT_EQ(Form().frameGeometry().width(), c.width);
    EXPECT_EQ(Form().height(), 680); // the least height
  }
}

TEST_F(AuthorFormTest, TheZoomBoxScalesTheWorkPageInPlaceAndBackExactly) {
  Start();
  QStringList items;
  for (int i = 0; i < Form().SizeChangeComboBox->count(); ++i)
    items << Form().SizeChangeComboBox->itemText(i);
  EXPECT_EQ(items, (QStringList{"50%", "75%", "100%", "125%", "150%", "200%", "300%", "400%"}));
  EXPECT_EQ(Form().SizeChangeComboBox->currentText(), QStringLiteral("100%"));
  EXPECT_DOUBLE_EQ(Form().Zoom(), 1.0);

  const std::vector<TRealPoint> before = rect_->Polygon();
  for (const int index : {7, 5, 0, 3, 6, 1, 4}) {
    const double z = kAuthorZooms[index];
    SCOPED_TRACE(z);
    Form().SetZoomIndex(index);
    EXPECT_DOUBLE_EQ(Form().Zoom(), z);
    EXPECT_DOUBLE_EQ(double(SysInfo().Zoom()), z);
    EXPECT_DOUBLE_EQ(double(Book().WorkPage->Zoom()), z);
    const int W = int(std::nearbyint(800 * z)), H = int(std::nearbyint(600 * z));
    EXPECT_EQ(base_->geometry(), QRect(0, 0, W, H));
    EXPECT_EQ(Form().Anchor->geometry(), QRect(W - 25, H - 25, 25, 25));
    // Clicks anywhere on the page reach the handler.
    EXPECT_EQ(author_->AuthorHandler()->geometry(), base_->rect());
    // The figure in screen pixels.
    ASSERT_EQ(rect_->Polygon().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
      EXPECT_EQ(rect_->Polygon()[i], (TRealPoint{before[i].rx * z, before[i].ry * z})) << i;
  }
  // At 400% the page is larger than the area: no strips, the scroll box
  // fills the area.
  Form().SetZoomIndex(7);
  EXPECT_EQ(Form().Memo1Panel->width(), 0);
  EXPECT_EQ(Form().Memo2Panel->height(), 0);
  EXPECT_EQ(Form().ScrollPanel->geometry(), Form().BasePanel->rect());
  EXPECT_EQ(base_->size(), QSize(3200, 2400));
  // Back to 100%: every point exactly where it was, and the page laid out
  // as at the start (the scroll box of the large page left behind gives
  // no allowance for bars the page no longer needs).
  Form().SetZoomIndex(2);
  EXPECT_DOUBLE_EQ(double(SysInfo().Zoom()), 1.0);
  EXPECT_EQ(rect_->Polygon(), before);
  EXPECT_EQ(Form().ScrollPanel->geometry(), QRect(146, 0, 800, 600));
  EXPECT_EQ(Form().Memo2Panel->geometry(), QRect(145, 600, 802, 84));
}

TEST_F(AuthorFormTest, ASaveAtAZoomWritesPagePixelsAndKeepsThePageZoomed) {
  Start();
  Form().SetZoomIndex(5); // 200%
  ASSERT_EQ(rect_->Polygon().front(), (TRealPoint{200, 200}));
  // The figure dragged 40 screen pixels to the right.
  Drag({300, 250}, {340, 250}, 4);
  ASSERT_EQ(rect_->Polygon().front(), (TRealPoint{240, 200}));
  const int64_t id = rect_->Id();

  const QString file = dir_.path() + QStringLiteral("/拡大.lmm");
  ASSERT_TRUE(SaveBookAs(Book(), file));
  EXPECT_EQ(SysInfo().FileName, file);
  EXPECT_EQ(Book().Param.Text, QStringLiteral("拡大.lmm"));
  // Still zoomed in memory.
  EXPECT_DOUBLE_EQ(double(SysInfo().Zoom()), 2.0);
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{240, 200}));
  EXPECT_EQ(rect_->Polygon()[2], (TRealPoint{440, 300}));

  // The file holds the page at its own size: 20 page pixels to the right.
  TOpenAuthorPage *opener = AuthorPageOpener(TCoreContext::Get());
  {
    std::unique_ptr<TAuthorBook> back = NewObject<TAuthorBook>();
    QString header;
    ASSERT_TRUE(back->LoadFromFile(file, header));
    ASSERT_GE(back->Count(), 2);
    TMetaPage *page = back->Pages(1);
    ASSERT_EQ(page->Count(), 1);
    EXPECT_EQ(page->Items(0)->Id(), id);
    EXPECT_EQ(page->Items(0)->Polygon(),
              (std::vector<TRealPoint>{{120, 100}, {220, 100}, {220, 150}, {120, 150}}));
  }
  SetAuthorPageOpener(TCoreContext::Get(), opener);
  SetCurrentBook(&Book());
  // Back to 100%: the move is kept in page pixels.
  Form().SetZoomIndex(2);
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{120, 100}));
}

// The same with a real figure, which keeps its grab middles in its polygon:
// the rectangle dragged by its body at 200% is saved 20 page pixels to the
// right, every point of it, and reads back as a rectangle.
TEST_F(AuthorFormTest, ARectangleDraggedAtAZoomIsSavedMovedInPagePixels) {
  ObjClassList().Add<TRectangle>();
  Start();
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("長方形"));
  ASSERT_NE(made, nullptr);
  made->ReName(0);
  auto *figure = static_cast<TRectangle *>(Book().WorkPage->AddObj(std::move(made)));
  const std::vector<TRealPoint> placed{{300, 200}, {400, 200}, {400, 250}, {300, 250},
                                       {300, 225}, {400, 225}, {350, 200}, {350, 250}};
  figure->GrabToPolygon(placed);
  figure->Maker()->SetCenter();
  figure->ReMake();
  Form().SetZoomIndex(5); // 200%
  ASSERT_EQ(figure->Polygon().front(), (TRealPoint{600, 400}));
  Drag({700, 450}, {740, 450}, 4);
  ASSERT_EQ(figure->Polygon().front(), (TRealPoint{640, 400}));
  const int64_t id = figure->Id();

  const QString file = dir_.path() + QStringLiteral("/長方形.lmm");
  ASSERT_TRUE(SaveBookAs(Book(), file));
  TOpenAuthorPage *opener = AuthorPageOpener(TCoreContext::Get());
  {
    std::unique_ptr<TAuthorBook> back = NewObject<TAuthorBook>();
    QString header;
    ASSERT_TRUE(back->LoadFromFile(file, header));
    ASSERT_GE(back->Count(), 2);
    TCommonObj *saved = nullptr;
    for (TCommonObj *obj : *back->Pages(1)->Pool())
      if (obj && obj->Id() == id) saved = obj;
    ASSERT_NE(saved, nullptr);
    EXPECT_NE(dynamic_cast<TRectangle *>(saved), nullptr);
    std::vector<TRealPoint> moved = placed;
    for (TRealPoint &p : moved)
      p.rx += 20;
    EXPECT_EQ(saved->Polygon(), moved);
  }
  SetAuthorPageOpener(TCoreContext::Get(), opener);
  SetCurrentBook(&Book());
}

TEST_F(AuthorFormTest, AZoomChangeDropsUndoStepsOfTheOldZoomButNotTheCloseQuestion) {
  Start();
  // A move at 100% leaves an undo step holding the figure's old place.
  Drag({150, 125}, {190, 125}, 4);
  ASSERT_EQ(rect_->Polygon().front(), (TRealPoint{140, 100}));
  ASSERT_GT(ProgramAbUndo()->Count(), 0);
  CloseDlgRequest(TCoreContext::Get()) = false;
  Form().SetZoomIndex(5); // 200%
  // Undoing would put back a place of the old zoom: the steps are gone,
  // the figure keeps its move, and closing still asks about the change.
  EXPECT_EQ(ProgramAbUndo()->Count(), 0);
  EXPECT_EQ(rect_->Polygon().front(), (TRealPoint{280, 200}));
  EXPECT_TRUE(CloseRequested(TCoreContext::Get()));
  // Laying the page out again at the same zoom keeps new steps.
  Drag({400, 250}, {420, 250}, 2);
  const int steps = ProgramAbUndo()->Count();
  ASSERT_GT(steps, 0);
  Form().FormResize();
  EXPECT_EQ(ProgramAbUndo()->Count(), steps);
}

TEST_F(AuthorFormTest, TheToolColumnRegistersItsButtonsWithTheMediator) {
  // The command module's block-program command, standing in.
  TStandIn programming(QStringLiteral("ProgrammingObj"));
  Start();
  TButtonMediator *mediator = Form().BtnMediator();
  ASSERT_NE(mediator, nullptr);
  EXPECT_EQ(mediator->OpCount(), 26);
  // The block-program button is bound but outside the mediator.
  EXPECT_TRUE(Form().ProgrammingBtn->Enabled());
  EXPECT_EQ(mediator->GetButtonState(&programming.action), bsDisabled);
  // Without the command module only the window's own commands exist.
  const struct {
    TP1PicButton *button;
    bool enabled;
  } cases[] = {
      {Form().SaveButton, true},      {Form().QuitBtn, true},      {Form().ReferLineButton, true},
      {Form().BookMenuButton, false}, {Form().ExecButton, false},  {Form().ObjRotateBtn, false},
      {Form().PropButton, false},     {Form().PageListBtn, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.button->Enabled(), c.enabled) << c.button->objectName().toStdString();
  EXPECT_NE(
      mediator->GetButtonState(CommandAction(TCoreContext::Get(), QStringLiteral("FileSave"))),
      bsDisabled);
  EXPECT_NE(mediator->GetButtonState(CommandAction(TCoreContext::Get(), QStringLiteral("Quit"))),
            bsDisabled);
}

TEST_F(AuthorFormTest, TheRotateButtonKeepsTheGrabStateButTheEyedropperAndBrushOnes) {
  // The eyedropper command, standing in: unchecked, it ends its mode.
  TStandIn spoit(QStringLiteral("Spoit"));
  QObject::connect(&spoit.action, &TAction::Changed, [](TAction *aAction) {
    if (!aAction->Checked()) SysInfo().SetGrabState(gsNormal);
  });
  Start();
  struct Case {
    TGrabState state, after;
  };
  for (const Case c :
       {Case{gsNormal, gsNormal}, Case{gsMultiSelect, gsMultiSelect}, Case{gsKeyin, gsKeyin},
        Case{gsSpoit, gsNormal}, Case{gsCoating, gsNormal}}) {
    SCOPED_TRACE(int(c.state));
    Form().BtnMediator()->SetState(&spoit.action, true);
    ASSERT_EQ(Form().SpoitBtn->State(), bsDown);
    SysInfo().SetGrabState(c.state);
    Form().ObjRotateBtnMouseDown(Form().ObjRotateBtn);
    EXPECT_EQ(Form().SpoitBtn->State(), bsUp); // released by the rotate button
    EXPECT_FALSE(spoit.action.Checked());
    EXPECT_EQ(SysInfo().GrabState(), c.after);
  }
  SysInfo().SetGrabState(gsNormal);
}

TEST_F(AuthorFormTest, AltButtonsPopUpDuringAMultiSelection) {
  Start();
  struct Case {
    TGrabState state;
    TButtonState after;
  };
  for (TP1PicButton *button : {Form().ObjRotateBtn, Form().SpoitBtn, Form().BrushButton})
    for (const Case c : {Case{gsMultiSelect, bsUp}, Case{gsMultiMoving, bsUp},
                         Case{gsNormal, bsDown}, Case{gsMoving, bsDown}}) {
      SCOPED_TRACE(testing::Message() << button->objectName().toStdString() << " " << int(c.state));
      button->SetEnabled(true);
      button->SetState(bsDown);
      SysInfo().SetGrabState(c.state);
      Form().AltButtonMouseUp(button);
      EXPECT_EQ(button->State(), c.after);
    }
  SysInfo().SetGrabState(gsNormal);
}

TEST_F(AuthorFormTest, TheColourSampleOpensThePickerOnEverySecondRelease) {
  Start();
  TStandIn pick(QStringLiteral("ColorPick"));
  const struct {
    bool open;
    int runs;
  } steps[] = {{true, 0}, {false, 1}, {true, 1}, {false, 2}};
  for (const auto &step : steps) {
    QTest::mouseClick(Form().FaceCl, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Form().FOpenColorParette, step.open);
    EXPECT_EQ(pick.runs, step.runs);
  }
}

TEST_F(AuthorFormTest, TheGuideLineButtonPutsAGuideLineOnThePage) {
  ObjClassList().Add<TFormGuideLine>();
  Start();
  auto *snap = dynamic_cast<TAdsorb__ *>(SysInfo().Adsorb());
  ASSERT_NE(snap, nullptr);
  snap->SetAdsorbMode(true);
  Handler().SetActiveObj(rect_);
  TMetaPage *page = Book().WorkPage;
  ASSERT_EQ(page->Count(), 1);

  // Released while up: nothing.
  Form().ReferLineButton->SetState(bsUp);
  Form().ReferButtonMouseUp();
  EXPECT_EQ(page->Count(), 1);

  Form().ReferLineButton->SetState(bsDown);
  Form().ReferButtonMouseUp();
  ASSERT_EQ(page->Count(), 2);
  TCommonObj *line = page->Items(1);
  EXPECT_NE(dynamic_cast<TFormGuideLine *>(line), nullptr);
  EXPECT_EQ(line->ObjInfo().Name, QStringLiteral("基準線"));
  // Moved to (400, 300) by its first point, the top left corner.
  EXPECT_EQ(line->Polygon(),
            (std::vector<TRealPoint>{{400, 300}, {500, 300}, {500, 350}, {400, 350}}));
  int items = 0;
  for (int i = 0; i < snap->Count(); ++i)
    if (snap->Item(i).Obj() == line) ++items;
  EXPECT_GT(items, 0);
  EXPECT_EQ(Handler().ActiveObj(), nullptr);
  EXPECT_EQ(HandlerState(), TNormalEvent::StaticClass());
}

// A guide line put on a zoomed page lies at (400, 300) on the screen, like
// the figures there in screen pixels: the file gets it at the page's own
// size, and the page shows it where it was after the save.
TEST_F(AuthorFormTest, AGuideLinePutAtAZoomIsSavedAtThePagesOwnSize) {
  ObjClassList().Add<TFormGuideLine>();
  Start();
  Form().SetZoomIndex(5); // 200%
  Form().ReferLineButton->SetState(bsDown);
  Form().ReferButtonMouseUp();
  TMetaPage *page = Book().WorkPage;
  ASSERT_EQ(page->Count(), 2);
  TCommonObj *line = page->Items(1);
  ASSERT_EQ(line->Polygon().front(), (TRealPoint{400, 300}));
  const int64_t id = line->Id();

  const QString file = dir_.path() + QStringLiteral("/基準線.lmm");
  ASSERT_TRUE(SaveBookAs(Book(), file));
  EXPECT_EQ(line->Polygon().front(), (TRealPoint{400, 300}));
  TOpenAuthorPage *opener = AuthorPageOpener(TCoreContext::Get());
  {
    std::unique_ptr<TAuthorBook> back = NewObject<TAuthorBook>();
    QString header;
    ASSERT_TRUE(back->LoadFromFile(file, header));
    ASSERT_GE(back->Count(), 2);
    TCommonObj *saved = nullptr;
    for (TCommonObj *obj : *back->Pages(1)->Pool())
      if (obj && obj->Id() == id) saved = obj;
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Polygon().front(), (TRealPoint{200, 150}));
  }
  SetAuthorPageOpener(TCoreContext::Get(), opener);
  SetCurrentBook(&Book());
}

// A figure drawn on a zoomed page is drawn in screen pixels: at 100% it
// shows at half the place and size.
TEST_F(AuthorFormTest, AFigureDrawnAtAZoomKeepsItsPlaceOnThePage) {
  Start();
  Form().SetZoomIndex(5); // 200%
  SysInfo().SetSelectObj(QStringLiteral("テスト矩形"));
  SysInfo().SetSelectedFile(QStringLiteral("x"));
  Handler().CreateEvent(nullptr, omCreate);
  Drag({500, 400}, {560, 460}, 4);
  TMetaPage *page = Book().WorkPage;
  ASSERT_EQ(page->Count(), 2);
  TCommonObj *drawn = page->Items(1);
  ASSERT_EQ(drawn->Polygon()[0], (TRealPoint{500, 400}));
  ASSERT_EQ(drawn->Polygon()[2], (TRealPoint{560, 460}));
  Form().SetZoomIndex(2);
  EXPECT_EQ(drawn->Polygon()[0], (TRealPoint{250, 200}));
  EXPECT_EQ(drawn->Polygon()[2], (TRealPoint{280, 230}));
  EXPECT_EQ(rect_->Polygon()[0], (TRealPoint{100, 100}));
}

// A figure deleted on a zoomed page is gone: the next zoom or save does
// not reach for it. (Disabled while the page opener still keeps the
// objects it zoomed after they are freed: it ends the test program.)
TEST_F(AuthorFormTest, AFigureDeletedAtAZoomIsLeftOutOfTheNextZoom) {
  Start();
  TTestRect *other = Place(300, 300);
  Form().SetZoomIndex(5); // 200%
  QTest::mouseClick(author_->AuthorHandler(), Qt::LeftButton, {}, QPoint(250, 220));
  ASSERT_EQ(Handler().ActiveObj(), rect_);
  Handler().MouseEvent()->RemoveObj();
  ASSERT_EQ(Book().WorkPage->Count(), 1);
  Form().SetZoomIndex(2);
  EXPECT_EQ(other->Polygon()[0], (TRealPoint{300, 300}));
}

TEST_F(AuthorFormTest, WithoutTheGuideLineKindTheButtonChangesNothing) {
  Start();
  Handler().SetActiveObj(rect_);
  Form().ReferLineButton->SetState(bsDown);
  EXPECT_NO_THROW(Form().ReferButtonMouseUp());
  EXPECT_EQ(Book().WorkPage->Count(), 1);
  EXPECT_EQ(Handler().ActiveObj(), rect_);
  EXPECT_TRUE(messages_->shown.isEmpty());
}

TEST_F(AuthorFormTest, ThePageDisplayNamesTheFileAndThePage) {
  Start();
  Book().Param.Text = dir_.path() + QStringLiteral("/授業/三角形.lmm");
  Form().PagePaint();
  const QString page = Book().StrPage();
  ASSERT_EQ(page, QStringLiteral("1/1"));
  EXPECT_EQ(Form().windowTitle(),
            ProgramTitle(TCoreContext::Get()) + QStringLiteral("  《三角形.lmm》 1/1"));
  EXPECT_EQ(Form().StatusPanel0->text(), page);
  EXPECT_TRUE(Form().StatusPanel2->text().isEmpty());
  // The common page.
  Book().SetPage(0);
  Form().PagePaint();
  EXPECT_EQ(Form().StatusPanel0->text(), QStringLiteral("共通頁"));
  EXPECT_TRUE(Form().windowTitle().endsWith(QStringLiteral("》 共通頁")));

  // A double click on the status bar shows the dots at once and toggles
  // the meter; the next page display shows the (empty) meter.
  QTest::mouseDClick(Form().StatusBar, Qt::LeftButton, {}, QPoint(300, 5));
  EXPECT_EQ(Form().StatusPanel2->text(), QStringLiteral("・・・・・・"));
  EXPECT_TRUE(Form().ResourceSW);
  Form().StatusBarDblClick();
  EXPECT_FALSE(Form().ResourceSW);
  Form().PagePaint();
  EXPECT_TRUE(Form().StatusPanel2->text().isEmpty());
}

TEST_F(AuthorFormTest, CtrlAltReleaseOnTheStatusBarWritesThePaletteList) {
  Start();
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  const QString list = dir_.path() + QStringLiteral("/パレット.ini");
  for (const Qt::KeyboardModifiers keys :
       {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::AltModifier),
        Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier)}) {
    QTest::mouseClick(Form().StatusBar, Qt::LeftButton, keys, QPoint(300, 5));
    EXPECT_FALSE(QFile::exists(list)) << int(keys);
  }
  QTest::mouseClick(Form().StatusBar, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier,
                    QPoint(300, 5));
  ASSERT_TRUE(QFile::exists(list));
  QFile file(list);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(file.readAll()), ObjClassList().PaletteListText());
}

TEST_F(AuthorFormTest, APaletteListThatCannotBeWrittenIsSaidNotThrown) {
  Start();
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  // A folder in the way of the file.
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("パレット.ini")));
  EXPECT_NO_THROW(Form().StatusBarMouseUp(Qt::ControlModifier | Qt::AltModifier));
  ASSERT_EQ(messages_->shown.size(), 1);
  EXPECT_TRUE(messages_->shown.front().contains(QStringLiteral("パレット.ini")));
}

// Local files dropped on the window go to the command module, which may
// raise: its message is said, nothing is thrown. A drop without a local
// file is refused.
TEST_F(AuthorFormTest, DroppedFilesGoOnAndAFailureIsSaid) {
  Start();
  QStringList received;
  Form().AcceptDropFiles = [&](const QStringList &aFiles) {
    received = aFiles;
    throw Exception(QStringLiteral("ファイルがありません：/tmp/x.lmm"));
  };
  const auto drop = [this](const QList<QUrl> &aUrls) {
    QMimeData data;
    data.setUrls(aUrls);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    event.ignore();
    // Straight to the window: the application passes a drop on only to the
    // target of a drag it has seen enter.
    static_cast<QObject &>(Form()).event(&event);
    return event.isAccepted();
  };
  messages_->shown.clear();
  EXPECT_TRUE(drop({QUrl::fromLocalFile(QStringLiteral("/tmp/x.lmm"))}));
  EXPECT_EQ(received, QStringList{QStringLiteral("/tmp/x.lmm")});
  EXPECT_EQ(messages_->shown, QStringList{QStringLiteral("ファイルがありません：/tmp/x.lmm")});
  received.clear();
  EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.com/a.lmm"))}));
  EXPECT_TRUE(received.isEmpty());
  EXPECT_EQ(messages_->shown.size(), 1);
}

TEST_F(AuthorFormTest, ADoubleClickOnAMemoStripStartsEditingThatMemo) {
  Start();
  auto *memo0 = dynamic_cast<TFormMemo *>(Book().GetSysObj(0));
  auto *memo1 = dynamic_cast<TFormMemo *>(Book().GetSysObj(1));
  ASSERT_NE(memo0, nullptr);
  ASSERT_NE(memo1, nullptr);
  QTest::mouseDClick(Form().Memo1BackPict, Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_EQ(memo0->Edits.size(), 1u);
  EXPECT_TRUE(memo1->Edits.empty());
  const QVariantList &args = memo0->Edits.front();
  ASSERT_EQ(args.size(), 4);
  EXPECT_EQ(args[0].value<QObject *>(), Form().Memo1BackPict);
  EXPECT_EQ(args[1].toInt(), 7);
  EXPECT_EQ(args[2].toInt(), 0);
  EXPECT_EQ(args[3].toInt(), 1);

  QTest::mouseDClick(Form().Memo2BackPict, Qt::LeftButton, {}, QPoint(20, 20));
  ASSERT_EQ(memo1->Edits.size(), 1u);
  EXPECT_EQ(memo0->Edits.size(), 1u);
  EXPECT_EQ(memo1->Edits.front(),
            (QVariantList{QVariant::fromValue<QObject *>(Form().Memo2BackPict), 7, 1, 1}));
}

TEST_F(AuthorFormTest, ClosingForAModeSwitchAsksNothing) {
  Start();
  int prompts = 0, quits = 0;
  ClosePrompt(TCoreContext::Get()) = [&prompts] {
    ++prompts;
    return TCloseResult::crCancel;
  };
  Form().QuitAll = [&quits] { ++quits; };
  CloseDlgRequest(TCoreContext::Get()) = true;
  Form().CanQuit = false;
  EXPECT_TRUE(Form().close());
  EXPECT_FALSE(Form().isVisible());
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(Form().FCanClose);
  EXPECT_EQ(HandlerState(), TNullEvent::StaticClass());
}

TEST_F(AuthorFormTest, ClosingToQuitAsksAboutChanges) {
  struct Case {
    const char *name;
    bool request, undo;
    TCloseResult answer;
    QString chosen; // the save dialog's answer
    bool closes;
    int dialogs;
  };
  const QString saved = dir_.path() + QStringLiteral("/保存.lmm");
  const Case cases[] = {
      {"no changes", false, false, TCloseResult::crCancel, {}, true, 0},
      {"no", true, false, TCloseResult::crNo, {}, true, 0},
      {"no, undo steps", false, true, TCloseResult::crNo, {}, true, 0},
      {"cancel", true, false, TCloseResult::crCancel, {}, false, 0},
      {"cancel, undo steps", false, true, TCloseResult::crCancel, {}, false, 0},
      {"yes, save cancelled", true, false, TCloseResult::crOK, {}, false, 1},
      {"yes, saved", false, true, TCloseResult::crOK, saved, true, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    int prompts = 0, quits = 0, dialogs = 0;
    ClosePrompt(TCoreContext::Get()) = [&prompts, &c] {
      ++prompts;
      return c.answer;
    };
    SaveFileDialog(TCoreContext::Get()) = [&dialogs, &c](const QString &) {
      ++dialogs;
      return c.chosen;
    };
    Form().QuitAll = [&quits] { ++quits; };
    CloseDlgRequest(TCoreContext::Get()) = c.request;
    if (c.undo) ProgramAbUndo()->Add(auPlainMove, rect_);
    Form().close();
    EXPECT_EQ(prompts, c.request || c.undo ? 1 : 0);
    EXPECT_EQ(dialogs, c.dialogs);
    EXPECT_EQ(Form().isVisible(), !c.closes);
    EXPECT_EQ(Form().FCanClose, c.closes);
    EXPECT_EQ(quits, c.closes ? 1 : 0);
    if (c.closes) {
      // Nothing is left to ask about.
      EXPECT_FALSE(CloseDlgRequest(TCoreContext::Get()));
      EXPECT_EQ(ProgramAbUndo()->Count(), 0);
    } else {
      EXPECT_TRUE(CloseRequested(TCoreContext::Get()));
    }
    EXPECT_EQ(QFile::exists(saved), !c.chosen.isEmpty());
    if (!c.chosen.isEmpty()) {
      EXPECT_EQ(SysInfo().FileName, saved);
    }
    Form().CanQuit = false;
    author_.reset();
    delete base_;
    base_ = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (ProgramAbUndo()) ProgramAbUndo()->Clear();
    CloseDlgRequest(TCoreContext::Get()) = false;
  }
}

} // namespace
} // namespace lumora::test
