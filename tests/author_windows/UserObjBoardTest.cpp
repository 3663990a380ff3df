// The user-part board and its save and open panel: what the board puts in
// place of the program's own while it is open and puts back when it closes,
// the save question, the panel's checks and messages, part files and
// metafiles saved and opened through it, and the password lock.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "author_windows/SaveCompo.h"
#include "author_windows/UserObjBoard.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "core/model/Link.h"
#include "core/pictures/StampFactory.h"
#include "media/userparts/UserObj.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "shell/books/AuthorPageZoom.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/Action.h"
#include "shell/controls/PicButton.h"
#include "shell/modes/CustomBase.h"
#include "tests/shell/commands/CommandFixture.h"
#include "tests/support/BookLists.h"
#include "tests/support/EmfWriter.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

class UserObjBoardTest : public CommandFixture {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CommandFixture::SetUp());
    dataRoot_ = std::make_unique<ScopedEnv>("LUMORA_DATA", QFile::encodeName(dir_.path()));
    SysInfo().SetLumoraHolder(QStringLiteral("/data"));
    module_ = std::make_unique<TCommandModule>(TCoreContext::Get());
    InstallUserObjBoard(TCoreContext::Get());
  }
  void TearDown() override {
    if (TUserObjForm *board = UserObjBoard(TCoreContext::Get())) delete board;
    TUserObjDe::SetBoardOpener(TCoreContext::Get(), nullptr);
    module_.reset();
    CommandFixture::TearDown();
    dataRoot_.reset();
  }
  std::unique_ptr<IMessageBox> NewMessageBox() override {
    auto box = std::make_unique<TRecordBox>();
    box_ = box.get();
    return box;
  }
  TAction *Command(const char *aName) const {
    return module_->Actions().Action(QString::fromLatin1(aName));
  }
  // A new part's board with one rectangle drawn on it.
  TUserObjForm *NewBoardWithFigure() {
    EXPECT_TRUE(OpenNewPartBoard(TCoreContext::Get()));
    TUserObjForm *board = UserObjBoard(TCoreContext::Get());
    if (!board) return nullptr;
    TCommonObj *figure = board->UserObj()->AddObj(rect_->CopySelf(0));
    figure->Move(TRealPoint{50, 40}, nullptr, true);
    figure->ReMake();
    return board;
  }
  QString UserFolder() const { return SysInfo().UserObjFolder(); }
  static TCompoFileForm &Panel(TUserObjForm &aBoard) { return *aBoard.LoadSaveForm(); }
  // Fills the panel and presses its save button.
  static void Save(TUserObjForm &aBoard, const QString &aName, const QString &aFile, int aType = 0,
                   const QString &aPassword = {}, const QString &aDate = {}) {
    aBoard.ShowBoardFilePanel();
    TCompoFileForm &panel = Panel(aBoard);
    panel.NameLabeledEdit->setText(aName);
    panel.FileNameEdit->setText(aFile);
    panel.FileTypeComboBox->setCurrentIndex(aType);
    panel.PasswordMaskEdit->setText(aPassword);
    if (!aDate.isEmpty()) panel.DateMaskEdit->setText(aDate);
    panel.SaveBtnMouseUp();
  }
  static QStringList KindsOf(TCustomCompo &aCompo) {
    QStringList kinds;
    for (TCommonObj *child : *aCompo.Pool())
      kinds << child->Param.ObjName;
    return kinds;
  }

  TRecordBox *box_ = nullptr;
  std::unique_ptr<TCommandModule> module_;
  std::unique_ptr<ScopedEnv> dataRoot_;
};

TEST_F(UserObjBoardTest, TheBoardStandsInForTheProgramsStateAndPutsItBack) {
  IMouseHandler *authorHandler = SysInfo().GrabHandle();
  IAuthorUndo *authorUndo = AuthorUndo(TCoreContext::Get());
  TStampMaker *stamps = &StampMaker(TCoreContext::Get());
  const QKeySequence save = Command("FileSave")->ShortCut();
  const QKeySequence quit = Command("Quit")->ShortCut();
  ASSERT_FALSE(save.isEmpty());
  EXPECT_TRUE(Command("CompositWindow")->Enabled());

  Command("CompositWindow")->Execute();
  TUserObjForm *board = UserObjBoard(TCoreContext::Get());
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(SysInfo().GrabHandle(), static_cast<IMouseHandler *>(board->GrabHandle()));
  EXPECT_NE(AuthorUndo(TCoreContext::Get()), authorUndo);
  EXPECT_NE(&StampMaker(TCoreContext::Get()), stamps);
  EXPECT_EQ(GetBaseObjPool(TCoreContext::Get()), board->UserObj());
  // Ctrl+S and Ctrl+Q are the board's.
  EXPECT_TRUE(Command("FileSave")->ShortCut().isEmpty());
  EXPECT_TRUE(Command("Quit")->ShortCut().isEmpty());
  EXPECT_EQ(board->FileSave->shortcut(), save);
  EXPECT_EQ(board->Quit->shortcut(), quit);
  EXPECT_EQ(TMakeInfo2::Get().SysMode, smCustom);
  EXPECT_EQ(TMakeInfo2::Get().Base, static_cast<TBaseWindow *>(board->BaseForm()));

  // A stamp placed on the board: its picture is in the board's store.
  const QString png = QDir(dir_.path()).filePath(QStringLiteral("board-stamp.png"));
  {
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(png));
  }
  CreatingFileName() = png;
  std::unique_ptr<TCommonObj> stamp = ObjClassList().CreateObject(QStringLiteral("スタンプ"));
  CreatingFileName().clear();
  ASSERT_NE(stamp, nullptr);
  board->UserObj()->AddObj(std::move(stamp));
  EXPECT_NE(StampMaker(TCoreContext::Get()).FindStamp(QStringLiteral("board-stamp.png")), nullptr);
  EXPECT_EQ(stamps->FindStamp(QStringLiteral("board-stamp.png")), nullptr);

  // The guide line goes to (320, 270) in the part.
  board->ReferLineBtnMouseUp();
  TCommonObj *line = nullptr;
  for (TCommonObj *child : *board->UserObj()->Pool())
    if (child->Param.ObjName == u"基準線") line = child;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Polygon().front().rx, 320);
  EXPECT_EQ(line->Polygon().front().ry, 270);

  // Ctrl+Q closes it without the question.
  board->Quit->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(UserObjBoard(TCoreContext::Get()), nullptr);
  EXPECT_EQ(SysInfo().GrabHandle(), authorHandler);
  EXPECT_EQ(AuthorUndo(TCoreContext::Get()), authorUndo);
  EXPECT_EQ(&StampMaker(TCoreContext::Get()), stamps);
  EXPECT_EQ(StampMaker(TCoreContext::Get()).FindStamp(QStringLiteral("board-stamp.png")), nullptr);
  EXPECT_EQ(Command("FileSave")->ShortCut(), save);
  EXPECT_EQ(Command("Quit")->ShortCut(), quit);
  EXPECT_EQ(GetBaseObjPool(TCoreContext::Get()), nullptr);
  EXPECT_EQ(TMakeInfo2::Get().SysMode, smAuthor);
  EXPECT_EQ(TMakeInfo2::Get().Base, static_cast<TBaseWindow *>(form_));
  EXPECT_TRUE(box_->shown.isEmpty());
}

// A stamp placed on the board of a part is fitted to the book's window as
// the same stamp placed on the book's page is, whatever that window's size:
// the board's own store sizes it for the open book.
TEST_F(UserObjBoardTest, AStampOnTheBoardGetsTheSizeItGetsOnTheBooksPage) {
  const QString png = QDir(dir_.path()).filePath(QStringLiteral("wide.png"));
  {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(png));
  }
  TCoreContext::Get().CreatingStampSize = 1000;
  const auto newStamp = [&](TCustomCompo &aIn) -> TCommonObj * {
    CreatingFileName() = png;
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("スタンプ"));
    CreatingFileName().clear();
    return made ? aIn.AddObj(std::move(made)) : nullptr;
  };
  struct Case {
    int width, height;
    TRect expected; // 1000 x 750 fitted into the window
  } const cases[] = {
      {1024, 768, {0, 0, 1000, 750}},
      {640, 480, {0, 0, 640, 480}},
  };
  TMetaBook *book = CurrentBook();
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    book->WinWidth = c.width;
    book->WinHeight = c.height;
    TCommonObj *onPage = newStamp(Page());
    ASSERT_NE(onPage, nullptr);
    EXPECT_EQ(RealPointsBounds(onPage->Polygon()), c.expected);

    ASSERT_TRUE(OpenNewPartBoard(TCoreContext::Get()));
    TUserObjForm *board = UserObjBoard(TCoreContext::Get());
    ASSERT_NE(board, nullptr);
    TCommonObj *onBoard = newStamp(*board->UserObj());
    ASSERT_NE(onBoard, nullptr);
    EXPECT_EQ(RealPointsBounds(onBoard->Polygon()), c.expected);
    board->Quit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(UserObjBoard(TCoreContext::Get()), nullptr);
  }
}

TEST_F(UserObjBoardTest, TheSwapPutsBackInTheReverseOrderAlsoWhenAnExceptionPasses) {
  std::vector<int> order;
  try {
    TBoardSwap swap;
    for (int step = 1; step <= 3; ++step)
      swap.Add([&order, step] { order.push_back(step); });
    throw Exception(QStringLiteral("途中で失敗"));
  } catch (const Exception &) {
  }
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST_F(UserObjBoardTest, ABoardPoolRefusesToRemoveAnObject) {
  std::unique_ptr<TBasePool> pool = NewObject<TBasePool>();
  TCommonObj *child = pool->AddObj(rect_->CopySelf(0));
  try {
    pool->RemoveObj(child);
    FAIL() << "no exception";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("不正削除"));
  }
  pool->ClearChildren();
}

TEST_F(UserObjBoardTest, QuittingAsksOnlyForANewPartWithRecordedSteps) {
  struct Case {
    const char *name;
    bool fromPage;
    bool step;
    QString password;
    bool asks;
  } const cases[] = {
      {"new part, one step", false, true, {}, true},
      {"new part, no step", false, false, {}, false},
      {"new part with a password", false, true, QStringLiteral("pw"), false},
      {"part of the page, one step", true, true, {}, false},
  };
  for (const Case &c : cases) {
    TUserObjDe *pagePart = nullptr;
    if (c.fromPage) {
      CreatingFileName().clear();
      std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
      pagePart = static_cast<TUserObjDe *>(Page().AddObj(std::move(made)));
      ASSERT_TRUE(pagePart->Data(QStringLiteral("編集開始"), {false}));
    } else {
      ASSERT_TRUE(OpenNewPartBoard(TCoreContext::Get()));
    }
    TUserObjForm *board = UserObjBoard(TCoreContext::Get());
    ASSERT_NE(board, nullptr) << c.name;
    if (c.step) AuthorUndo(TCoreContext::Get())->Add(auEdit, board->UserObj()->Pool()->Items(0));
    board->LoadSaveForm()->Passwd = c.password;
    int asked = 0;
    board->AskSave = [&] {
      ++asked;
      return TCloseResult::crCancel;
    };
    board->QuitBtnMouseUp();
    EXPECT_EQ(asked, c.asks ? 1 : 0) << c.name;
    if (TUserObjForm *open = UserObjBoard(TCoreContext::Get())) {
      // "いいえ" closes it.
      open->AskSave = [] { return TCloseResult::crNo; };
      open->QuitBtnMouseUp();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(UserObjBoard(TCoreContext::Get()), nullptr) << c.name;
    if (pagePart) {
      // The page's part stays, back at its place.
      EXPECT_GE(Page().Pool()->IndexOf(pagePart), 0);
      EXPECT_FALSE(pagePart->Editing());
    }
  }
}

TEST_F(UserObjBoardTest, TheBoardsMenusKeysAndMinimisingActAsTheProgramsOwn) {
  TUserObjForm *board = NewBoardWithFigure();
  ASSERT_NE(board, nullptr);
  TCommonObj *figure = board->UserObj()->Pool()->Items(0);
  TUserAction &ua = module_->Actions();

  // Opening a menu: the eyedropper's check goes unless the grab state is
  // the eyedropper's, the paint bucket's comes when it is the bucket's;
  // the board's items show the commands' checks.
  QAction *spoitItem = nullptr;
  for (QAction *menu : board->menuBar()->actions())
    for (QAction *item : menu->menu()->actions())
      if (item->objectName() == u"Spoit") spoitItem = item;
  ASSERT_NE(spoitItem, nullptr);
  EXPECT_EQ(spoitItem->text(), QStringLiteral("スポイト(&Y)"));
  ua.Action(QStringLiteral("Spoit"))->SetChecked(true);
  EXPECT_TRUE(spoitItem->isChecked());
  SysInfo().SetGrabState(gsCoating);
  board->ActionMainMenuBar1Popup();
  EXPECT_FALSE(ua.Action(QStringLiteral("Spoit"))->Checked());
  EXPECT_FALSE(spoitItem->isChecked());
  EXPECT_TRUE(ua.Action(QStringLiteral("Coating"))->Checked());
  SysInfo().SetGrabState(gsNormal);

  // The arrow keys nudge the object selected on the board.
  TMouseEventHandler *handler = board->GrabHandle();
  const TRect around = figure->BoundsRect();
  const QPoint inside = QPoint((around.Left + around.Right) / 2, (around.Top + around.Bottom) / 2);
  handler->MouseDown(mbLeft, TShiftState{ssLeft}, inside.x(), inside.y());
  handler->MouseUp(mbLeft, {}, inside.x(), inside.y());
  ASSERT_EQ(handler->ActiveObj(), figure);
  QAction *right = ua.MenuAction(QStringLiteral("SftRightArrow"));
  ASSERT_TRUE(board->actions().contains(right));
  // Tab stays with the save panel, moving between its fields.
  EXPECT_FALSE(board->actions().contains(ua.MenuAction(QStringLiteral("TabKey"))));
  const TRealPoint start = figure->Polygon().front();
  right->trigger();
  EXPECT_EQ(figure->Polygon().front(), (TRealPoint{start.rx + 10, start.ry}));

  // Minimising the board takes the program's tool windows with it.
  QWidget tool(nullptr, Qt::Tool);
  tool.show();
  board->show();
  board->setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(tool.isVisible());
  board->setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(tool.isVisible());
}

TEST_F(UserObjBoardTest, APagePartsBoardHidesTheFileButtonsButSavesAs) {
  CreatingFileName().clear();
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
  auto *part = static_cast<TUserObjDe *>(Page().AddObj(std::move(made)));
  handler_->SetActiveObj(part);
  Command("CompositWindow")->Execute();
  TUserObjForm *board = UserObjBoard(TCoreContext::Get());
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->UserObj(), part);
  EXPECT_FALSE(board->FileOpenButton->isVisibleTo(board));
  EXPECT_FALSE(board->SaveButton->isVisibleTo(board));
  EXPECT_FALSE(board->QuitBtn->isVisibleTo(board));
  EXPECT_TRUE(board->RetButton->isVisibleTo(board));
  EXPECT_FALSE(board->FileSave->isVisible());
  board->FileSaveAs->trigger();
  EXPECT_TRUE(board->FilePanelShowing());
}

// The author page at 200 %: its objects are scaled in place. The part
// taken from it is edited on the board at its own size and at zoom 1, and
// goes back to its place at 200 % with what was changed on the board; the
// page's other objects are as they were.
TEST_F(UserObjBoardTest, APartOfAZoomedPageIsEditedAtItsOwnSizeAndGoesBackZoomed) {
  TOpenAuthorPage *opener = AuthorPageOpener(TCoreContext::Get());
  ASSERT_NE(opener, nullptr);
  TMetaPage *page = book_->WorkPage;
  CreatingFileName().clear();
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
  auto *part = static_cast<TUserObjDe *>(Page().AddObj(std::move(made)));
  TCommonObj *figure = part->AddObj(rect_->CopySelf(0));
  figure->Move(TRealPoint{20, 10}, nullptr, false);
  figure->ReMake();
  part->Move(TRealPoint{200, 150}, nullptr, true);
  part->ReMake();
  const std::vector<TRealPoint> partAt = part->Polygon(), figureAt = figure->Polygon();
  const TRealPoint origin = partAt.front();

  SysInfo().SetZoom(2);
  opener->Open(page);
  ASSERT_TRUE(opener->Zoomed());
  ASSERT_EQ(part->Polygon().front(), (TRealPoint{2 * origin.rx, 2 * origin.ry}));
  const std::vector<TRealPoint> partZoomed = part->Polygon(), figureZoomed = figure->Polygon(),
                                rectZoomed = rect_->Polygon(), otherZoomed = other_->Polygon();

  handler_->SetActiveObj(part);
  Command("CompositWindow")->Execute();
  TUserObjForm *board = UserObjBoard(TCoreContext::Get());
  ASSERT_NE(board, nullptr);
  EXPECT_DOUBLE_EQ(double(SysInfo().Zoom()), 1.0);
  // On the board the figure has its own size, its place in the part.
  std::vector<TRealPoint> own = figureAt;
  for (TRealPoint &p : own)
    p = TRealPoint{p.rx - origin.rx, p.ry - origin.ry};
  EXPECT_EQ(figure->Polygon(), own);
  // Moved 10 pixels to the right on the board.
  figure->Move(TRealPoint{10, 0}, nullptr, true);
  figure->ReMake();

  board->QuitBtnMouseUp();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(UserObjBoard(TCoreContext::Get()), nullptr);
  EXPECT_DOUBLE_EQ(double(SysInfo().Zoom()), 2.0);
  EXPECT_TRUE(opener->Zoomed());
  // Back on the page the part starts where it stood, at 200 %, and its
  // figure is twice its own size again; the page's other objects are as
  // they were.
  EXPECT_EQ(part->Polygon().front(), partZoomed.front());
  const auto sizeOf = [](const std::vector<TRealPoint> &aPoints) {
    const TRealPoint from = aPoints.at(0), to = aPoints.at(2);
    return TRealPoint{to.rx - from.rx, to.ry - from.ry};
  };
  const TRealPoint ownSize = sizeOf(own);
  EXPECT_EQ(sizeOf(figure->Polygon()), (TRealPoint{2 * ownSize.rx, 2 * ownSize.ry}));
  EXPECT_EQ(sizeOf(figureZoomed), sizeOf(figure->Polygon()));
  EXPECT_EQ(rect_->Polygon(), rectZoomed);
  EXPECT_EQ(other_->Polygon(), otherZoomed);

  // Back at 100 %, the part is where it stood and its figure its own size.
  opener->Close();
  SysInfo().SetZoom(1);
  EXPECT_EQ(part->Polygon().front(), partAt.front());
  EXPECT_EQ(sizeOf(figure->Polygon()), ownSize);
}

TEST_F(UserObjBoardTest, ThePanelChecksItsFieldsBeforeItSaves) {
  ASSERT_TRUE(OpenNewPartBoard(TCoreContext::Get()));
  TUserObjForm *board = UserObjBoard(TCoreContext::Get());
  ASSERT_NE(board, nullptr);
  // A part holding nothing at all.
  board->UserObj()->ClearChildren();
  Save(*board, QStringLiteral("部品"), QStringLiteral("abc"));
  EXPECT_EQ(box_->shown.value(0),
            QStringLiteral("空ファイルは保存出来ません。\"") + UserFolder() + u'"');
  board->UserObj()->AddObj(rect_->CopySelf(0));
  box_->shown.clear();
  Save(*board, QString(), QStringLiteral("abc"));
  Save(*board, QStringLiteral("部品"), QString());
  EXPECT_EQ(box_->shown, (QStringList{QStringLiteral("名称が入力されていません。"),
                                      QStringLiteral("ファイル名が入力されていません。")}));
  box_->shown.clear();
  // "全てのファイル" without an extension saves nothing, silently.
  Save(*board, QStringLiteral("部品"), QStringLiteral("abc"), 2);
  EXPECT_TRUE(box_->shown.isEmpty());
  EXPECT_TRUE(QDir(UserFolder()).entryList(QDir::Files).isEmpty());
  // "メタファイル" writes abc.emf.
  Save(*board, QStringLiteral("部品"), QStringLiteral("abc"), 1);
  EXPECT_TRUE(box_->shown.isEmpty()) << box_->shown.join(u'|').toStdString();
  EXPECT_TRUE(QFileInfo::exists(QDir(UserFolder()).filePath(QStringLiteral("abc.emf"))));
  // The program's own date format; the process locale is left alone.
  EXPECT_EQ(ShortDateFormat(TCoreContext::Get()), QStringLiteral("yyyy/MM/dd"));
  EXPECT_EQ(QLocale().name(), QLocale::system().name());
}

TEST_F(UserObjBoardTest, APartFileSavedThroughThePanelAndOpenedAgain) {
  TUserObjForm *board = NewBoardWithFigure();
  ASSERT_NE(board, nullptr);
  board->ReferLineBtnMouseUp();
  AuthorUndo(TCoreContext::Get())->Add(auEdit, board->UserObj()->Pool()->Items(0));
  Save(*board, QStringLiteral("部品"), QStringLiteral("abc"), 0, QString(),
       QStringLiteral("2020/13/45"));
  const QString path = QDir(UserFolder()).filePath(QStringLiteral("abc.lmo"));
  ASSERT_TRUE(QFileInfo::exists(path)) << box_->shown.join(u'|').toStdString();
  EXPECT_FALSE(board->FilePanelShowing());
  EXPECT_EQ(AuthorUndo(TCoreContext::Get())->Count(), 0);
  // The guide line is neither in the part nor in the file.
  EXPECT_FALSE(KindsOf(*board->UserObj()).contains(QStringLiteral("基準線")));
  const QStringList lines = board->UserObj()->Description();
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines[0], QStringLiteral("abc.lmo"));
  EXPECT_EQ(lines[1], QStringLiteral("部品"));
  EXPECT_EQ(lines[3], QString()); // no password
  EXPECT_EQ(lines[4], QString()); // no such date

  // An existing file is overwritten only after Yes.
  const QByteArray before = [&] {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  box_->answers.push_back(TMsgResult::mrNo);
  Save(*board, QStringLiteral("別名"), QStringLiteral("abc.lmo"));
  EXPECT_EQ(box_->shown.value(0),
            QStringLiteral("同じ名前のファイルがあります。\r\n上書きしますか？"));
  QFile again(path);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), before);
  board->FilePanelClose();

  // Opened onto a new board, its name in capitals: a part file.
  board->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QString upper = QDir(UserFolder()).filePath(QStringLiteral("X.LMO"));
  ASSERT_TRUE(QFile::copy(path, upper));
  ASSERT_TRUE(OpenNewPartBoard(TCoreContext::Get()));
  board = UserObjBoard(TCoreContext::Get());
  ASSERT_NE(board, nullptr);
  Panel(*board).ChooseOpenFile = [upper](const QString &) { return upper; };
  board->FileOpenButtonMouseUp();
  EXPECT_EQ(Panel(*board).NameLabeledEdit->text(), QStringLiteral("部品"));
  const QStringList kinds = KindsOf(*board->UserObj());
  EXPECT_EQ(kinds.count(QStringLiteral("テスト矩形")), 1) << kinds.join(u',').toStdString();
  EXPECT_FALSE(kinds.contains(QStringLiteral("基準線")));
}

TEST_F(UserObjBoardTest, APasswordLocksThePanelUntilItIsTypedAndAMetafileImports) {
  TUserObjForm *board = NewBoardWithFigure();
  ASSERT_NE(board, nullptr);
  Save(*board, QStringLiteral("部品"), QStringLiteral("lock"), 0, QStringLiteral("secret"),
       QStringLiteral("2024/02/29"));
  Save(*board, QStringLiteral("部品"), QStringLiteral("Y.EMF"), 0, QStringLiteral("secret"),
       QStringLiteral("2024/02/29"));
  ASSERT_TRUE(box_->shown.isEmpty()) << box_->shown.join(u'|').toStdString();
  board->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  ASSERT_TRUE(OpenNewPartBoard(TCoreContext::Get()));
  board = UserObjBoard(TCoreContext::Get());
  ASSERT_NE(board, nullptr);
  TCompoFileForm &panel = Panel(*board);
  const QString lmo = QDir(UserFolder()).filePath(QStringLiteral("lock.lmo"));
  panel.ChooseOpenFile = [lmo](const QString &) { return lmo; };
  board->FileOpenButtonMouseUp();
  EXPECT_EQ(panel.Passwd, QStringLiteral("secret"));
  EXPECT_FALSE(panel.NameLabeledEdit->isEnabled());
  panel.PasswordMaskEdit->setText(QStringLiteral("wrong"));
  panel.PasswordEnter();
  EXPECT_FALSE(panel.NameLabeledEdit->isEnabled());
  EXPECT_FALSE(panel.SaveButton->isEnabled());
  panel.PasswordMaskEdit->setText(QStringLiteral("secret"));
  panel.PasswordEnter();
  EXPECT_TRUE(panel.NameLabeledEdit->isEnabled());
  EXPECT_TRUE(panel.SaveButton->isEnabled());
  // A part opened from a file with a password closes without asking.
  AuthorUndo(TCoreContext::Get())->Add(auEdit, board->UserObj()->Pool()->Items(0));
  EXPECT_TRUE(board->CanCloseWithoutPrompt());

  const QString emf = QDir(UserFolder()).filePath(QStringLiteral("Y.EMF"));
  panel.ChooseOpenFile = [emf](const QString &) { return emf; };
  board->FileOpenButtonMouseUp();
  EXPECT_EQ(KindsOf(*board->UserObj()), QStringList{QStringLiteral("静止画")});
  EXPECT_EQ(panel.NameLabeledEdit->text(), QStringLiteral("部品"));
  EXPECT_EQ(panel.Passwd, QStringLiteral("secret"));
  EXPECT_EQ(panel.DateMaskEdit->text(), QStringLiteral("2024/02/29"));
  EXPECT_EQ(panel.FileTypeComboBox->currentIndex(), 1);
}

TEST_F(UserObjBoardTest, AFailedSaveKeepsThePanelAndTheStepsAndADamagedFileChangesNothing) {
  TUserObjForm *board = NewBoardWithFigure();
  ASSERT_NE(board, nullptr);
  AuthorUndo(TCoreContext::Get())->Add(auEdit, board->UserObj()->Pool()->Items(0));
  // A folder stands where the file goes.
  ASSERT_TRUE(QDir().mkpath(QDir(UserFolder()).filePath(QStringLiteral("abc.lmo"))));
  box_->answers.push_back(TMsgResult::mrYes);
  Save(*board, QStringLiteral("部品"), QStringLiteral("abc"));
  ASSERT_EQ(box_->shown.size(), 2);
  EXPECT_TRUE(box_->shown[1].contains(QStringLiteral("abc.lmo"))) << box_->shown[1].toStdString();
  EXPECT_TRUE(board->FilePanelShowing());
  EXPECT_EQ(AuthorUndo(TCoreContext::Get())->Count(), 1);
  board->FilePanelClose();
  EXPECT_FALSE(board->CanCloseWithoutPrompt());

  // A damaged part file: one message naming it, the part as it was.
  box_->shown.clear();
  const QString good = QDir(UserFolder()).filePath(QStringLiteral("good.lmo"));
  ASSERT_TRUE(board->UserObj()->SaveToFile(good, QString()));
  const QString damaged = QDir(UserFolder()).filePath(QStringLiteral("bad.lmo"));
  {
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // The object section overwritten: the header and index still read.
    for (qsizetype i = bytes.size() / 2; i < bytes.size(); ++i)
      bytes[i] = char(0xEE);
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  board->UserObj()->AddObj(rect_->CopySelf(0));
  const QStringList before = KindsOf(*board->UserObj());
  Panel(*board).ChooseOpenFile = [damaged](const QString &) { return damaged; };
  board->FileOpenButtonMouseUp();
  ASSERT_EQ(box_->shown.size(), 1) << box_->shown.join(u'|').toStdString();
  EXPECT_TRUE(box_->shown[0].contains(QStringLiteral("bad.lmo"))) << box_->shown[0].toStdString();
  EXPECT_EQ(KindsOf(*board->UserObj()), before);
}

TEST_F(UserObjBoardTest, APagePartsOutputLinkedOnThePageLoadsUnlinked) {
  CreatingFileName().clear();
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
  auto *part = static_cast<TUserObjDe *>(Page().AddObj(std::move(made)));
  part->AddObj(rect_->CopySelf(0));
  TCommonObj *output = nullptr;
  for (TCommonObj *child : *part->Pool())
    if (child->Param.ObjName == u"オリジ出力") output = child;
  ASSERT_NE(output, nullptr);
  ASSERT_TRUE(output->GetLink() && output->GetLink()->CanLink(other_));
  output->GetLink()->DoLink(other_);
  ASSERT_EQ(output->GetLinkedObj(), other_);
  handler_->SetActiveObj(part);
  Command("CompositWindow")->Execute();
  TUserObjForm *board = UserObjBoard(TCoreContext::Get());
  ASSERT_NE(board, nullptr);
  board->FileSaveAs->trigger();
  Save(*board, QStringLiteral("リンク"), QStringLiteral("linked"));
  const QString path = QDir(UserFolder()).filePath(QStringLiteral("linked.lmo"));
  ASSERT_TRUE(QFileInfo::exists(path)) << box_->shown.join(u'|').toStdString();
  board->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The part on the page keeps its link.
  EXPECT_EQ(output->GetLinkedObj(), other_);

  CreatingFileName() = path;
  made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
  CreatingFileName().clear();
  auto *loaded = dynamic_cast<TUserObjDe *>(made.get());
  ASSERT_NE(loaded, nullptr);
  ASSERT_FALSE(loaded->IsNewObj());
  int outputs = 0;
  for (TCommonObj *child : *loaded->Pool())
    if (child->Param.ObjName == u"オリジ出力") {
      ++outputs;
      EXPECT_EQ(child->GetLinkedObj(), nullptr);
    }
  EXPECT_EQ(outputs, 1);
}

// The pictures of the book and of the board stay apart. The book carries a
// picture whose file is gone; the board brings one of its own and a clock.
// On the page, on the board (a part taken from the page, its stamp drawn
// anew at another size) and back on the page, every stamp shows its own
// picture; a part file saved from the board carries the book's picture;
// the clock placed on the board is drawn after the board's store is gone.
TEST_F(UserObjBoardTest, StampsAndDialsShowTheirOwnPicturesOnThePageOnTheBoardAndAfter) {
  const QDir program(dir_.path());
  const auto writePng = [&](const QString &aName, Qt::GlobalColor aColor) {
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(aColor);
    return picture.save(program.filePath(aName));
  };
  ASSERT_TRUE(writePng(QStringLiteral("book-red.png"), Qt::red));
  ASSERT_TRUE(writePng(QStringLiteral("board-blue.png"), Qt::blue));
  {
    EmfWriter face(100, 100);
    face.FillRect(QRect(0, 0, 100, 100), 0x00FF00);
    QFile file(program.filePath(QStringLiteral("Clock.EMF")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(face.Bytes());
  }
  TCoreContext::Get().CreatingStampSize = 40;
  const auto newStamp = [&](TCustomCompo &aIn, const QString &aFile, double aX, double aY) {
    CreatingFileName() = program.filePath(aFile);
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("スタンプ"));
    CreatingFileName().clear();
    EXPECT_NE(made, nullptr);
    if (!made) return static_cast<TCommonObj *>(nullptr);
    made->Move(TRealPoint{aX, aY}, nullptr, true);
    TCommonObj *stamp = aIn.AddObj(std::move(made));
    stamp->ReMake();
    return stamp;
  };
  // The colour aObj shows a quarter in from its left and bottom (clear of
  // a clock's hands).
  const auto shown = [](TCommonObj &aObj) {
    TBitmap page(800, 600);
    page.Canvas().Brush().SetColor(clWhite);
    page.Canvas().FillRect(Rect(0, 0, 800, 600));
    aObj.Paint(page.Canvas());
    const TRect at = RealPointsBounds(aObj.Polygon());
    return page.Pixel(at.Left + (at.Right - at.Left) / 4, at.Bottom - (at.Bottom - at.Top) / 4);
  };
  constexpr TColor red = 0x0000FF, blue = 0xFF0000;

  TCommonObj *pageStamp = newStamp(Page(), QStringLiteral("book-red.png"), 400, 300);
  CreatingFileName().clear();
  auto *part = static_cast<TUserObjDe *>(
      Page().AddObj(ObjClassList().CreateObject(kinds::UserPart.toString())));
  TCommonObj *partStamp = newStamp(*part, QStringLiteral("book-red.png"), 20, 20);
  part->Move(TRealPoint{200, 150}, nullptr, true);
  part->ReMake();
  ASSERT_TRUE(pageStamp && partStamp);
  // The book carries the picture; its file is gone.
  ASSERT_TRUE(QFile::remove(program.filePath(QStringLiteral("book-red.png"))));
  EXPECT_EQ(shown(*pageStamp), red);
  EXPECT_EQ(shown(*partStamp), red);

  handler_->SetActiveObj(part);
  Command("CompositWindow")->Execute();
  TUserObjForm *board = UserObjBoard(TCoreContext::Get());
  ASSERT_NE(board, nullptr);
  TCommonObj *boardStamp = newStamp(*part, QStringLiteral("board-blue.png"), 100, 20);
  CreatingFileName().clear();
  TCommonObj *clock = part->AddObj(ObjClassList().CreateObject(QStringLiteral("時計")));
  ASSERT_NE(clock, nullptr);
  clock->Move(TRealPoint{300, 250}, nullptr, true);
  clock->ReMake();
  ASSERT_NE(boardStamp, nullptr);
  // Drawn anew at another size on the board.
  partStamp->Scaling(1.5, TRealPoint{0, 0});
  boardStamp->Scaling(1.5, TRealPoint{0, 0});
  EXPECT_EQ(shown(*partStamp), red);
  EXPECT_EQ(shown(*boardStamp), blue);
  EXPECT_EQ(shown(*clock), TColor(0x00FF00));
  // The book's page drawn meanwhile shows the book's picture.
  pageStamp->Scaling(1.5, TRealPoint{400, 300});
  EXPECT_EQ(shown(*pageStamp), red);

  board->FileSaveAs->trigger();
  Save(*board, QStringLiteral("印"), QStringLiteral("stamps"));
  const QString path = QDir(UserFolder()).filePath(QStringLiteral("stamps.lmo"));
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << box_->shown.join(u'|').toStdString();
  QStringList carried = BookStampNames(saved.readAll());
  carried.sort();
  EXPECT_EQ(carried,
            (QStringList{QStringLiteral("board-blue.png"), QStringLiteral("book-red.png")}));

  board->QuitBtnMouseUp();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(UserObjBoard(TCoreContext::Get()), nullptr);
  // Back on the page, drawn anew as when the page is opened again.
  for (TCommonObj *obj : {pageStamp, partStamp, boardStamp, clock}) {
    obj->Maker()->Close();
    obj->ReMake();
  }
  EXPECT_EQ(shown(*pageStamp), red);
  EXPECT_EQ(shown(*partStamp), red);
  EXPECT_EQ(shown(*boardStamp), blue);
  EXPECT_EQ(shown(*clock), TColor(0x00FF00));
}

} // namespace
} // namespace lumora::test
