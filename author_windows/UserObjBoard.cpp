/*
 * Runs the separate window in which one user part is edited, and the commands that open it. While
 * the window is open it replaces shared program state (stores, undo stack, mouse handler, keys,
 * button mediator) with its own, and for each replacement it adds a step to TBoardSwap that puts
 * the old one back. FormClose tells the part that editing has ended, runs those steps and shows
 * the author window again. A part comes either from the page or as a new one parked in
 * TUserObjBoardState, which the constructor then takes over. The opener refuses a second board
 * while one is open.
 */
#include "author_windows/UserObjBoard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "author_windows/AuthorWindowsContext.h"
#include "author_windows/PaletteWindow.h"
#include "core/book/BookMessages.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/KindNames.h"
#include "core/pictures/StampFactory.h"
#include "core/pictures/StillFactory.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "media/userparts/UserObj.h"
#include "platform/system/Exception.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/PicButton.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ShellContext.h"
#include "shell/controls/ToolGlyphs.h"
#include "shell/input/PageSurface.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/CustomBase.h"
#include "shell/modes/ModeCreator.h"
#include "shell/undo/AbUndo.h"

namespace lumora {

namespace {

constexpr int kOpeWidth = 69;
constexpr int kToolSize = 30;

// The board open now, and a new part waiting to be handed to the board its
// "編集開始" opens.
struct TUserObjBoardState {
  // A QPointer, so a board that has been deleted reads as null here even if nobody cleared the
  // field.
  QPointer<TUserObjForm> Board;
  // Owns the new part only between OpenNewPartBoard and the form's constructor, which moves it
  // into FOwnedObj.
  std::unique_ptr<TUserObjDe> PendingNew;
};

TUserObjBoardState &BoardState(TCoreContext &aContext) {
  return aContext.Need<TUserObjBoardState>();
}

TUserAction *Commands(const TCoreContext &aContext) {
  TCommandModule *module = CommandModule(aContext);
  return module ? &module->Actions() : nullptr;
}

// Null when there is no system information, when the creator is of another class, or when its form
// has not been made; callers test for it.
QWidget *AuthorWindow(const TCoreContext &aContext) {
  TSysInfo *system = SysInfoOf(aContext);
  auto *creator = system ? dynamic_cast<TAuthorCreator *>(system->AuthorCreator) : nullptr;
  return creator ? creator->Form() : nullptr;
}

} // namespace

// ---- TUserObjHandler ----

void TUserObjHandler::Construct(TMouseEventHandler *aHandler, TUserObjDe *aUserObj) {
  TAuthorHandler::Construct(aHandler);
  ContextOf(*aUserObj).MakeInfo().SysMode = smCustom;
  RequestNewObj = [this] { return MakeNewObj(); };
  SetObjMode(omNon);
  CreateNormalEvent();
  // The normal state starts without an object of its own; the handler's
  // object is the part.
  FObj = aUserObj;
}

// ---- TBoardSwap ----

TBoardSwap::~TBoardSwap() {
  // Covers a form whose constructor threw before FormClose could run. After a normal close the
  // list is already empty and this does nothing.
  Restore();
}

// Steps run last-added first: added as A, B, C they run as C, B, A. Each one is taken off the list
// before it is called, so a nested call of Restore can't run it twice.
void TBoardSwap::Restore() {
  while (!FRestore.empty()) {
    std::function<void()> restore = std::move(FRestore.back());
    FRestore.pop_back();
    restore();
  }
}

// ---- TUserObjForm ----

TUserObjForm::TUserObjForm(TCoreContext &aContext, QWidget *aOwner, TUserObjDe *aTarget,
                           bool aNewObj)
    : QMainWindow(aOwner), FContext(aContext), FSwap(std::make_unique<TBoardSwap>()),
      FNewObj(aNewObj) {
  setObjectName(QStringLiteral("UserObjForm"));
  // Closing the window also frees it. The destructor then finds FClosed set by closeEvent and does
  // not restore a second time.
  setAttribute(Qt::WA_DeleteOnClose);
  const QString title = ProgramTitle(aContext);
  setWindowTitle(title.isEmpty() ? QStringLiteral("ユーザーオリジナル") : title);
  setMinimumHeight(572);
  resize(389, 540);
  // Kept in a function member so that the question can be replaced; QuitBtnMouseUp takes an empty
  // one as the answer "no".
  AskSave = [this] {
    return TCloseOKDlg(FContext, QStringLiteral("保存しますか。"), this).Execute();
  };

  auto *client = new QWidget(this);
  setCentralWidget(client);
  OpePanel = new QWidget(client);
  OpePanel->setObjectName(QStringLiteral("OpePanel"));
  CompoPanel = new QWidget(client);
  CompoPanel->setObjectName(QStringLiteral("CompoPanel"));
  CompoPanel->setAutoFillBackground(true);
  QPalette cream = CompoPanel->palette();
  cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
  CompoPanel->setPalette(cream);
  FilePanel = new QWidget(client);
  FilePanel->setObjectName(QStringLiteral("FilePanel"));
  FilePanel->hide();

  // This comes early because it makes FaceCl and FBtnMediator, which the steps below hand to the
  // handler, the system and the commands.
  BuildButtons();
  BuildMenus();

  TUserAction *ua = Commands(FContext);
  // Ctrl+S and Ctrl+Q reach the board's own actions while it is open.
  if (ua) {
    for (const char *name : {"FileSave", "Quit"})
      if (TAction *action = ua->Action(QString::fromLatin1(name))) {
        // The key is remembered by value and the action through a QPointer, so the restore step
        // gives the key back only if the action still exists.
        const QKeySequence kept = action->ShortCut();
        action->SetShortCut({});
        FSwap->Add([action = QPointer<TAction>(action), kept] {
          if (action) action->SetShortCut(kept);
        });
      }
  }
  // The board's own stamp and still stores, each looking up what it lacks
  // in the program's: a part taken from the page shows the pictures the
  // book carries, and a part file saved from the board carries them.
  {
    TCoreContext &context = FContext;
    // std::function needs a copyable callable and a unique_ptr can't be copied, so the old store
    // sits in a shared holder. The board's store gets only a plain pointer to it as its parent;
    // the holder, captured by the restore step, keeps that parent alive while the board is open.
    auto kept = std::make_shared<std::unique_ptr<TStampMaker>>(context.Take<TStampMaker>());
    auto own = std::make_unique<TStampMaker>(&context);
    own->SetParent(kept->get());
    context.Put(std::move(own));
    FSwap->Add([&context, kept] {
      // The board's store goes with its pictures; the program's is back.
      if (*kept)
        context.Put(std::move(*kept));
      else
        context.Free<TStampMaker>();
    });
    PutBoardStillMaker(context);
    FSwap->Add([&context] { RestoreStillMaker(context); });
  }

  // Fetched before the board has a handler of its own. It is put into its normal state here and is
  // passed to FGrabHandle->Construct below as the source.
  TMouseEventHandler *source = PageHandlerOf(FContext);
  if (source) source->CreateNormalEvent();

  TUserObjBoardState &state = BoardState(FContext);
  // Three cases decide who owns the part. Without a target the form makes one and owns it; a
  // target that is the parked new part moves from the state into FOwnedObj; any other target
  // belongs to someone else and FOwnedObj stays null. FormClose relies on that null to know that
  // the part lives on.
  if (!aTarget) {
    // Cleared so that a file name left from an earlier creation does not reach the new part.
    FContext.CreatingFileName.clear();
    std::unique_ptr<TCommonObj> made = FContext.Classes().CreateObject(kinds::UserPart.toString());
    // made lets go only if the cast succeeded. If it failed, FOwnedObj is empty and made still
    // deletes the object, so there is exactly one owner either way.
    FOwnedObj.reset(dynamic_cast<TUserObjDe *>(made.get()));
    if (FOwnedObj) made.release();
    FNewObj = true;
  } else if (state.PendingNew.get() == aTarget) {
    FOwnedObj = std::move(state.PendingNew);
  }
  FUserObj = aTarget ? aTarget : FOwnedObj.get();
  // Throwing here leaves no changed keys or stores behind: FSwap is already constructed, so its
  // destructor runs the steps added so far.
  if (!FUserObj) throw Exception(QStringLiteral("ユーザーオリジナルを作れません。"));
  FUserObj->ReMake();

  // The drawing surface and its handler: from here the system draws on the
  // board and routes the mouse to it; freeing the surface puts the author
  // window's back.
  FBaseForm = new TCustomBaseForm(FContext, this);
  FGrabHandle = new TUserObjHandler(FContext, FBaseForm, FBaseForm,
                                    [&context = FContext] { return GetBaseObjPool(context); });
  // Added before the two Construct calls, so that a failure inside them is undone too. The order
  // within the step matters: the system and the surface let go of the handler first, then the
  // handler is deleted, and the surface last.
  FSwap->Add([this] {
    if (TSysInfo *system = System(); system && system->GrabHandle() == FGrabHandle)
      system->SetGrabHandle(nullptr);
    FBaseForm->SetGrabHandle(nullptr);
    delete FGrabHandle;
    FGrabHandle = nullptr;
    delete FBaseForm;
    FBaseForm = nullptr;
  });
  // The surface first: the handler's copier takes the part as its root.
  FBaseForm->Construct(CompoPanel, FGrabHandle, FUserObj);
  FGrabHandle->Construct(source, FUserObj);
  FGrabHandle->ColorSample = FaceCl;

  // The board's own undo stack, recording into the part.
  {
    TCoreContext &context = FContext;
    // Same exchange as for the stamp store. The new stack has the part as its work page, so it
    // must be gone before an owned part is freed; FormClose keeps to that.
    auto kept = std::make_shared<std::unique_ptr<IAuthorUndo>>(context.Take<IAuthorUndo>());
    auto own = std::make_unique<TAbUndo>(context, 99);
    own->SetWorkPage(FUserObj);
    InstallAuthorUndo(context, std::move(own));
    FSwap->Add([&context, kept] {
      // Without an earlier stack the slot is emptied, so the board's stack never outlives the
      // board.
      if (*kept)
        context.Put<IAuthorUndo>(std::move(*kept));
      else
        context.Free<IAuthorUndo>();
    });
  }

  FLoadSaveForm = new TCompoFileForm(FContext, this, FilePanel);
  if (aTarget) {
    FLoadSaveForm->SetDescription(FUserObj->Description());
    // A part taken from the page is not opened or saved as a file from these buttons; it gets the
    // return button in the place of the quit button.
    if (!aNewObj) {
      FileOpenButton->hide();
      SaveButton->hide();
      QuitBtn->hide();
      FileOpen->setVisible(false);
      FileSave->setVisible(false);
      RetButton->show();
    }
  }

  // The palette and the commands see the board's buttons and place.
  if (TSysInfo *system = System()) {
    // The old mediator and home rectangle are remembered by value. The restore step asks for the
    // system again, because it may be gone by then, and leaves the rest alone if it is.
    TButtonMediator *keptMediator = system->BtnMediator;
    TGetHomeRect keptHome = system->GetHomeRect;
    system->BtnMediator = FBtnMediator.get();
    system->GetHomeRect = [this](QWidget *) { return BoardHomeRect(); };
    if (ua) ua->SetBtnMediator(FBtnMediator.get());
    FSwap->Add([this, keptMediator, keptHome, ua = QPointer<TUserAction>(ua)] {
      if (ua) ua->SetBtnMediator(nullptr);
      TSysInfo *system = System();
      if (!system) return;
      system->BtnMediator = keptMediator;
      system->GetHomeRect = keptHome;
    });
  }
  SetPaletteMenuEnabled(false);
  // Registered only near the end, so a constructor that throws earlier leaves UserObjBoard
  // returning null.
  state.Board = this;
  LayoutPanels();
}

TUserObjForm::~TUserObjForm() {
  // Reached with FClosed unset when the form is deleted without a close event; the shared state
  // still has to go back.
  if (!FClosed) FormClose();
}

TSysInfo *TUserObjForm::System() const {
  return SysInfoOf(FContext);
}

void TUserObjForm::BuildButtons() {
  // The first child of OpePanel, so LayoutPanels gives it the first cell of the grid, ahead of the
  // buttons.
  auto *sample = new TFaceSample(OpePanel);
  sample->setObjectName(QStringLiteral("FaceCl"));
  sample->resize(kToolSize, kToolSize);
  sample->SetBackColor(clWhite);
  FaceCl = sample;

  FBtnMediator = TButtonMediator::Create(FContext);
  // Action is null for a button without a command. Force chooses AddForce over AddNormal, and Alt
  // gives the button the bkAltBtn kind and the extra release handler further down.
  struct TEntry {
    const char *Name;
    const char *Symbol;
    const char16_t *Action;
    TObjMode Mode;
    int Group;
    bool Force;
    bool Alt;
  };
  const TEntry entries[] = {
      {"ColorPickBtn", "色", u"ColorPick", omNon, 0, false, true},
      {"ClearButton", "↖", u"ClearSelect", omNon, 0, true, false},
      {"ObjRotateBtn", "⟳", u"GrabRotate", omRotate, 1, false, true},
      {"MirrorButton", "⇔", u"Revesing", omNon, 0, false, false},
      {"TurnUpButton", "⇕", u"TurnUpside", omNon, 0, false, false},
      {"SpoitBtn", "滴", u"Spoit", omSpoit, 1, false, true},
      {"BrushButton", "塗", u"Coating", omCoating, 1, false, true},
      {"PropButton", "属", u"ShowProperty", omProperty, 0, false, true},
      {"ObjLinkBtn", "繋", u"ObjLink", omLink, 1, false, true},
      {"DeleteButton", "×", u"ObjDelete", omNon, 0, false, false},
      {"AdsorbButton", "磁", u"AdsorbMode", omNon, 0, true, true},
      {"ReferLineBtn", "┼", nullptr, omNon, -1, false, false},
      {"MathToolBtn", "定", u"MathTools", omNon, 5, false, true},
      {"StampBtn", "印", u"Stamp1", omNon, 5, false, true},
      {"FigureButton", "△", u"FigureObjs", omNon, 5, false, true},
      {"TextBtn", "文", u"TextObjs", omNon, 5, false, true},
      {"FuncButton", "機", u"FunctionObjs", omNon, 5, false, true},
  };
  TUserAction *ua = Commands(FContext);
  for (const TEntry &entry : entries) {
    TP1PicButton *button =
        NewToolButton(OpePanel, QString::fromLatin1(entry.Name), QString::fromUtf8(entry.Symbol),
                      kToolSize, entry.Alt ? bkAltBtn : bkButton);
    TAction *action = entry.Action && ua ? ua->Action(QString::fromUtf16(entry.Action)) : nullptr;
    if (entry.Force)
      FBtnMediator->AddForce(button, action, entry.Mode, entry.Group);
    else
      FBtnMediator->AddNormal(button, action, entry.Mode, entry.Group);
    // A button whose command can't be found is disabled. ReferLineBtn names no command, so it
    // stays enabled for the handler it gets after the loop.
    if (entry.Action && !action) button->SetEnabled(false);
    // The click goes to the mediator and the keyboard focus goes to the drawing surface, so that
    // keys act on the part and not on the button. FBaseForm is null once the swap has been
    // restored.
    const auto down = [this, button](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
      FBtnMediator->Click(button);
      if (FBaseForm) FBaseForm->setFocus();
    };
    // Deleting acts on release, the others on press. The entry has Alt false, so the handler set
    // here is not replaced by the one below; setting Alt for it would lose the delete.
    if (QString::fromLatin1(entry.Name) == u"DeleteButton")
      button->OnMouseUp = down;
    else
      button->OnMouseDown = down;
    if (entry.Alt)
      button->OnMouseUp = [this, button](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                         int) {
        // Rotating, the eyedropper and the brush do not stay on for a
        // multi-selection.
        TSysInfo *system = System();
        if (!system) return;
        const TGrabState state = system->GrabState();
        if (state == gsMultiSelect || state == gsMultiMoving) {
          button->SetState(bsUp);
          button->repaint();
        }
      };
    if (QString::fromLatin1(entry.Name) == u"ReferLineBtn") ReferLineBtn = button;
    if (QString::fromLatin1(entry.Name) == u"AdsorbButton") AdsorbButton = button;
  }
  // Used without a test, so the table above must keep an entry with the name ReferLineBtn; the
  // loop finds it by that text.
  ReferLineBtn->setToolTip(QStringLiteral("ガイドライン"));
  ReferLineBtn->OnMouseUp = [this](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    ReferLineBtnMouseUp();
  };
  // The file buttons bypass the mediator and only run their callback on release.
  const auto fileButton = [this](const char *aName, const QString &aSymbol,
                                 std::function<void()> aRun) {
    TP1PicButton *button =
        NewToolButton(OpePanel, QString::fromLatin1(aName), aSymbol, kToolSize, bkButton);
    button->OnMouseUp = [aRun = std::move(aRun)](QWidget *, Qt::MouseButton, Qt::KeyboardModifiers,
                                                 int, int) { aRun(); };
    return button;
  };
  FileOpenButton =
      fileButton("FileOpenButton", QStringLiteral("開"), [this] { FileOpenButtonMouseUp(); });
  SaveButton = fileButton("SaveButton", QStringLiteral("保"), [this] { SaveButtonMouseUp(); });
  QuitBtn = fileButton("QuitBtn", QStringLiteral("終"), [this] { QuitBtnMouseUp(); });
  RetButton = fileButton("RetButton", QStringLiteral("戻"), [this] { QuitBtnMouseUp(); });
  RetButton->hide();
}

void TUserObjForm::BuildMenus() {
  QMenuBar *bar = menuBar();
  const auto own = [this](const QString &aCaption, const QKeySequence &aKey,
                          std::function<void()> aRun) {
    auto *action = new QAction(aCaption, this);
    action->setShortcut(aKey);
    // The key works only while this window is active; addAction below ties the action to the
    // window itself, not just to the menu that lists it.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [aRun = std::move(aRun)] { aRun(); });
    addAction(action);
    return action;
  };
  FileOpen = own(QStringLiteral("開く(&Z)..."), {}, [this] {
    if (FGrabHandle) FGrabHandle->CreateNormalEvent();
    if (FLoadSaveForm) FLoadSaveForm->FileOpenButtonClick();
  });
  // Both save items open the same panel, where the name is entered, so neither writes a file
  // directly.
  FileSaveAs = own(QStringLiteral("名前を付けて保存(&Y)..."), {}, [this] { ShowBoardFilePanel(); });
  FileSave = own(QStringLiteral("保存(&X)"), QKeySequence(Qt::CTRL | Qt::Key_S),
                 [this] { ShowBoardFilePanel(); });
  FileSave->setObjectName(QStringLiteral("FileSave"));
  Quit = own(QStringLiteral("終了(&W)"), QKeySequence(Qt::CTRL | Qt::Key_Q),
             [this] { QuitExecute(); });
  Quit->setObjectName(QStringLiteral("Quit"));
  QMenu *file = bar->addMenu(QStringLiteral("ファイル(&F)"));
  file->addActions({FileOpen, FileSaveAs, FileSave, Quit});

  TUserAction *ua = Commands(FContext);
  // Without the command module the window has only its file menu, and that menu opens without the
  // refresh connected further down.
  if (!ua) return;
  // An item of a command: its own caption (with its hot key) where one is
  // given, else the command's twin.
  struct TItem {
    const char *Name;
    const char *Caption;
  };
  const auto menu = [this, bar, ua](const QString &aTitle, std::initializer_list<TItem> aItems) {
    QMenu *m = bar->addMenu(aTitle);
    for (const TItem &item : aItems) {
      // An empty name stands for a separator line. The text is read through the pointer, so Name
      // must not be null.
      if (!*item.Name)
        m->addSeparator();
      else
        ua->Item(m, QString::fromLatin1(item.Name), QString::fromUtf8(item.Caption));
    }
    connect(m, &QMenu::aboutToShow, this, [this] { ActionMainMenuBar1Popup(); });
    return m;
  };
  menu(QStringLiteral("編集(&E)"), {{"EditUndo", ""},
                                    {"ClearSelect", "選択解除(&W)"},
                                    {"ObjRock", "編集時ロック(&X)"},
                                    {"ObjCut", ""},
                                    {"ObjCopy", ""},
                                    {"ObjPaste", ""},
                                    {"SelectAll", ""},
                                    {"ObjDelete", ""},
                                    {"Spoit", "スポイト(&Y)"},
                                    {"Coating", "塗る(&Z)"}});
  menu(QStringLiteral("操作モード(&M)"), {{"ObjLink", "リンクする(&V)"},
                                          {"Revesing", "左右反転(&W)"},
                                          {"TurnUpside", "上下反転(&X)"},
                                          {"GrabRotate", "回転(&Y)"},
                                          {"AdsorbMode", "吸着(&Z)"},
                                          {"ShowProperty", ""}});
  menu(QStringLiteral("オブジェクト(&O)"), {{"FigureObjs", "図形(&V)"},
                                            {"MathTools", "教具(&W)"},
                                            {"FunctionObjs", "機能(&X)"},
                                            {"TextObjs", "文字(&Y)"},
                                            {"", ""},
                                            {"FunctionTopDraw", "機能オブジェクト前面配置(&Z)"}});
  // Entry no - 1 is the caption of command "Stamp" plus no: Stamp1 takes the first text and
  // Stamp15 the last. The loop runs to 15, so the array must keep 15 texts in command order.
  static const char *const kStamps[] = {
      "すべて(&L)",     "人物(&M)",   "動物(&N)", "植物(&O)",     "果物(&P)",
      "食べ物など(&Q)", "乗り物(&R)", "地図(&S)", "文具など(&T)", "円，球(&U)",
      "位取り用(&V)",   "お金(&W)",   "教具(&X)", "ボタン(&Y)",   "指示用(&Z)"};
  QMenu *stamps = bar->addMenu(QStringLiteral("スタンプ(&Z)"));
  for (int no = 1; no <= 15; ++no)
    ua->Item(stamps, QStringLiteral("Stamp%1").arg(no), QString::fromUtf8(kStamps[no - 1]));
  connect(file, &QMenu::aboutToShow, this, [this] { ActionMainMenuBar1Popup(); });
  // The keys of the command twins work in this window too, the arrow keys
  // among them (the save panel's fields take their own arrows first). Tab
  // stays the panel's, moving between its fields.
  for (const char *name :
       {"EditUndo", "ObjRock", "ObjCut", "ObjCopy", "ObjPaste", "SelectAll", "ObjDelete", "ObjLink",
        "LEFTArrow", "RightArrow", "UpArrow", "DownArrow", "SftLEFTArrow", "SftRightArrow",
        "SftUpArrow", "SftDownArrow"})
    if (QAction *twin = ua->MenuAction(QString::fromLatin1(name))) addAction(twin);
}

void TUserObjForm::LayoutPanels() {
  QWidget *client = centralWidget();
  if (!client) return;
  const int w = client->width(), h = client->height();
  // isVisibleTo asks whether the panel would show if the form did, so the height is right even
  // before the form itself is on screen. A hidden panel counts as height 0.
  const int fileH = FilePanel->isVisibleTo(this) ? TCompoFileForm::kPanelHeight : 0;
  OpePanel->setGeometry(0, 0, kOpeWidth, h - fileH);
  // The drawing area gets what the tool column leaves: a client 389 wide gives 389 - 69 = 320. The
  // max keeps a very small window from producing negative sizes.
  CompoPanel->setGeometry(kOpeWidth, 0, std::max(0, w - kOpeWidth), std::max(0, h - fileH));
  FilePanel->setGeometry(0, h - fileH, w, fileH);
  if (FLoadSaveForm) FLoadSaveForm->setGeometry(0, 0, w, fileH);
  if (FBaseForm) FBaseForm->setGeometry(CompoPanel->contentsRect());
  // Two columns of tool buttons from the top; the file buttons at the
  // bottom.
  int i = 0;
  for (QObject *child : OpePanel->children()) {
    auto *button = qobject_cast<QWidget *>(child);
    if (!button || button == FileOpenButton || button == SaveButton || button == QuitBtn ||
        button == RetButton)
      continue;
    // Cells are 33 pixels apart, in two columns filled row by row: child number 3 lands in column
    // 1, row 1, at (35, 35). Hidden children take a cell as well.
    button->move(2 + (i % 2) * (kToolSize + 3), 2 + (i / 2) * (kToolSize + 3));
    ++i;
  }
  // With a column 500 high the quit or return button sits at 466 and the open and save buttons one
  // row higher, at 433. Quit and return share a position because only one of them is meant to
  // show.
  const int bottom = OpePanel->height() - kToolSize - 4;
  FileOpenButton->move(2, bottom - kToolSize - 3);
  SaveButton->move(2 + kToolSize + 3, bottom - kToolSize - 3);
  QuitBtn->move(2, bottom);
  RetButton->move(2, bottom);
}

void TUserObjForm::resizeEvent(QResizeEvent *aEvent) {
  QMainWindow::resizeEvent(aEvent);
  LayoutPanels();
}

void TUserObjForm::showEvent(QShowEvent *aEvent) {
  QMainWindow::showEvent(aEvent);
  // FAuthorForm remembers which window was hidden, so that FormClose can show the same one again.
  // The geometry is read before hiding; on a later show event the author window is already hidden
  // and is left so.
  QWidget *author = AuthorWindow(FContext);
  if (author && author != this) {
    FAuthorForm = author;
    // The board takes the author window's place and size.
    setGeometry(author->geometry());
    if (author->isVisible()) author->hide();
  }
  LayoutPanels();
  CompoPanel->setFocus();
}

void TUserObjForm::ActionMainMenuBar1Popup() {
  TUserAction *ua = Commands(FContext);
  TSysInfo *system = System();
  if (!ua || !system) return;
  ua->PopupMenu1Popup(QPoint(-1, -1));
  const TGrabState state = system->GrabState();
  // The two check marks are corrected in one direction each: Spoit is only cleared, when the state
  // is not gsSpoit, and Coating is only set, when the state is gsCoating.
  if (TAction *spoit = ua->Action(QStringLiteral("Spoit")); spoit && state != gsSpoit)
    spoit->SetChecked(false);
  if (TAction *coating = ua->Action(QStringLiteral("Coating")); coating && state == gsCoating)
    coating->SetChecked(true);
}

void TUserObjForm::changeEvent(QEvent *aEvent) {
  QMainWindow::changeEvent(aEvent);
  if (aEvent->type() != QEvent::WindowStateChange) return;
  if (windowState() & Qt::WindowMinimized) {
    // Only tool windows that are visible now are hidden and noted, so one that was already hidden
    // does not appear when the board comes back.
    for (QWidget *top : QApplication::topLevelWidgets())
      if (top != this && top->isVisible() && top->windowType() == Qt::Tool) {
        FHiddenTools.append(top);
        top->hide();
      }
  } else {
    // The list is emptied before the windows are shown, so each is shown once. A change such as
    // maximizing finds the list empty and does nothing, and a window deleted meanwhile reads as
    // null.
    const QList<QPointer<QWidget>> hidden = std::exchange(FHiddenTools, {});
    for (const QPointer<QWidget> &top : hidden)
      if (top) top->show();
  }
}

void TUserObjForm::closeEvent(QCloseEvent *aEvent) {
  if (!FClosed) FormClose();
  aEvent->accept();
}

void TUserObjForm::FormClose() {
  // Set first, so that a close event or the destructor arriving during or after the steps below
  // does not run them again.
  FClosed = true;
  if (IPaletteWindow *palette = PaletteWindowIfMade(FContext)) palette->Close();
  if (FBtnMediator) FBtnMediator->Cleanup();
  if (FGrabHandle) FGrabHandle->CreateNullEvent();
  // The part is told while the board's stores, undo stack and handler are still in place; after
  // the restore they are gone.
  if (FUserObj) FUserObj->Data(QStringLiteral("編集終了"), {});
  SetPaletteMenuEnabled(true);
  // The program's stores, undo stack, keys, drawing base and handler come
  // back in the reverse order they were put aside.
  FSwap->Restore();
  // A new part lives on only in the files saved from the board.
  const bool stays = FUserObj && !FOwnedObj;
  // The part is freed only after the restore, because the handler and the undo stack removed there
  // point to it. Whether it stays was worked out beforehand, since FOwnedObj is null for every
  // part after this line.
  FOwnedObj.reset();
  if (!stays) FUserObj = nullptr;
  if (TUserObjBoardState *state = FContext.Find<TUserObjBoardState>();
      state && state->Board == this)
    state->Board = nullptr;
  // FAuthorForm is empty if the board was never shown or that window has been deleted; the author
  // window is then looked up anew.
  if (QWidget *author = FAuthorForm ? FAuthorForm.data() : AuthorWindow(FContext)) author->show();
  if (IPaletteWindow *palette = PaletteWindowIfMade(FContext)) {
    // Called after the restore, when the system's GetHomeRect is again the program's and no longer
    // BoardHomeRect.
    palette->GoHomePosition();
    palette->SetPageList(QString::fromUtf16(kPageListTitle), 0);
    palette->Show();
  }
  // A part that goes back to the page is remade last, with the program's own stores in place.
  if (stays) FUserObj->ReMake();
}

// ---- Saving and opening ----

bool TUserObjForm::IsAvailableObj() {
  // A part without children doesn't count as available; LoadFromFile likewise refuses a file whose
  // part comes out empty.
  return FUserObj && FUserObj->Count() > 0;
}

bool TUserObjForm::SaveToFile(const QString &aFileName, const QStringList &aHeader) {
  if (!FUserObj) return false;
  if (AdsorbButton && AdsorbButton->State() == bsDown && FBtnMediator)
    FBtnMediator->ClearState(true);
  if (FGrabHandle) {
    // The selection is dropped and the handler returned to its normal state before the part is
    // written.
    FGrabHandle->SetActiveObj(nullptr);
    FGrabHandle->ClearActive();
    FGrabHandle->CreateNormalEvent();
  }
  // The description is set on the part first, so that both ways of writing find it there.
  FUserObj->SetDescription(aHeader);
  // The comparison ignores case: "a.emf" and "A.EMF" are both written as metafiles, and every
  // other suffix goes to the part's own format.
  const bool metafile = QFileInfo(aFileName).suffix().toUpper() == u"EMF";
  const bool saved =
      metafile ? FUserObj->SaveToEMF(aFileName) : FUserObj->SaveToFile(aFileName, QString());
  if (FBaseForm) FBaseForm->update();
  return saved;
}

bool TUserObjForm::LoadFromFile(const QString &aFileName, QStringList &aHeader) {
  if (!FUserObj) return false;
  // A file that cannot be read whole leaves the part as it was: it is
  // read into a part of its own first.
  {
    FContext.CreatingFileName.clear();
    std::unique_ptr<TCommonObj> made = FContext.Classes().CreateObject(kinds::UserPart.toString());
    auto *trial = dynamic_cast<TUserObjDe *>(made.get());
    if (!trial) return false;
    QString header;
    bool read = false;
    try {
      // A throw counts as not read. The trial part is deleted at the end of this block in any
      // case; only its results decide whether the real part is touched.
      read = trial->LoadFromFile(aFileName, header);
    } catch (const std::exception &) {
      read = false;
    }
    // A file that could not be opened has said so; anything else that is
    // not read whole is refused with one message. Every part written holds
    // at least one child: a part read empty lost its record.
    if (trial->ReadResult == TBookRead::brCannotOpen) return false;
    if (!read || trial->ReadResult != TBookRead::brComplete || trial->Lost.Any() ||
        trial->Count() == 0) {
      SayToUser(FContext, msg::CannotOpen(aFileName));
      return false;
    }
  }
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // ClosePage here and OpenAdsorb below bracket the exchange of the children. The active object is
  // cleared too, because it may be one of the children about to be replaced.
  if (TSysInfo *system = System()) system->ClosePage();
  if (FGrabHandle) FGrabHandle->SetActiveObj(nullptr);
  QString header;
  bool read = false;
  try {
    // The same file is read a second time, now into the real part. The catch keeps control on the
    // path to restoreOverrideCursor, without which the wait cursor would stay.
    read = FUserObj->LoadFromFile(aFileName, header);
  } catch (const std::exception &) {
    SayToUser(FContext, msg::CannotOpen(aFileName));
  }
  FUserObj->ReMake();
  // Taken from the part and not from the local header, so the caller gets the description as the
  // part now holds it.
  aHeader = FUserObj->Description();
  if (TSysInfo *system = System()) system->OpenAdsorb(FUserObj);
  if (FBaseForm) FBaseForm->update();
  QGuiApplication::restoreOverrideCursor();
  return read;
}

bool TUserObjForm::LoadEmfFile(const QString &aFileName, QStringList &aHeader) {
  if (!FUserObj) return false;
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    SayToUser(FContext, msg::CannotOpen(aFileName));
    return false;
  }
  // The whole file is in memory before anything is changed, so a file that can't be opened leaves
  // the part as it was.
  const QByteArray bytes = file.readAll();
  if (FGrabHandle) FGrabHandle->SetActiveObj(nullptr);
  if (TSysInfo *system = System()) system->ClosePage();
  FUserObj->ClearChildren();
  // Set only around the creation of the still, and cleared after the catch so that a failure can't
  // leave the name for the next object.
  FContext.CreatingFileName = aFileName;
  std::unique_ptr<TCommonObj> still;
  try {
    still = FContext.Classes().CreateObject(kinds::Still.toString());
  } catch (const std::exception &) {
    still.reset();
  }
  FContext.CreatingFileName.clear();
  if (still) {
    // The part takes ownership of the still; the returned pointer is used to give it the file name
    // and then remake it.
    TCommonObj *picture = FUserObj->AddObj(std::move(still));
    picture->Data(QStringLiteral("ファイル名"), {aFileName});
    picture->ReMake();
    if (TCustomMaker *maker = picture->Maker()) maker->Invalidate(false);
  }
  const QStringList lines = EmfDescriptionLines(bytes);
  FUserObj->SetDescription(lines);
  aHeader = lines;
  if (TSysInfo *system = System()) system->OpenAdsorb(FUserObj);
  if (FBaseForm) FBaseForm->update();
  return true;
}

void TUserObjForm::ClearUndo() {
  if (IAuthorUndo *undo = AuthorUndo(FContext)) undo->Clear();
}

bool TUserObjForm::FilePanelShowing() const {
  return FilePanel && FilePanel->isVisibleTo(const_cast<TUserObjForm *>(this));
}

void TUserObjForm::FilePanelClose() {
  FilePanel->hide();
  // Takes back the height that ShowBoardFilePanel added, so the two must be called in pairs.
  resize(width(), height() - TCompoFileForm::kPanelHeight);
  // The open button returns for a new part or when the return button is not in use; the save
  // button follows it, and quit shows only where return does not.
  FileOpenButton->setVisible(FNewObj || !RetButton->isVisibleTo(this));
  SaveButton->setVisible(FileOpenButton->isVisibleTo(this));
  QuitBtn->setVisible(!RetButton->isVisibleTo(this));
  LayoutPanels();
}

void TUserObjForm::ShowBoardFilePanel() {
  // Without this test a second call, such as pressing Ctrl+S twice, would make the window grow by
  // the panel's height again.
  if (FilePanelShowing()) return;
  FilePanel->show();
  resize(width(), height() + TCompoFileForm::kPanelHeight);
  FLoadSaveForm->PasswordMaskEdit->clear();
  // A part from the page brings its own description into the fields; for a new part the fields
  // keep what they hold.
  if (!FNewObj && FUserObj) FLoadSaveForm->SetDescription(FUserObj->Description());
  FLoadSaveForm->show();
  // The name is what the teacher types first.
  FLoadSaveForm->NameLabeledEdit->setFocus();
  FileOpenButton->hide();
  SaveButton->hide();
  QuitBtn->hide();
  LayoutPanels();
}

void TUserObjForm::FileOpenButtonMouseUp() {
  if (FLoadSaveForm) FLoadSaveForm->FileOpenButtonClick();
}

void TUserObjForm::RefreshObj() {
  if (FBaseForm) FBaseForm->update();
}

TRect TUserObjForm::BaseRect() const {
  if (!FBaseForm) return {};
  const QRect r = FBaseForm->geometry();
  // Right and bottom are computed from the size because QRect::right() is one less: for left 0 and
  // width 320 it gives 319, while this gives 320. The position is relative to CompoPanel, the
  // surface's parent.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TRect TUserObjForm::BoardHomeRect() const {
  // Right of the tool column, so that the palette leaves its buttons free.
  const QPoint at = OpePanel->mapToGlobal(QPoint(OpePanel->width() + 2, 0));
  const QRect frame = frameGeometry();
  // Left and right are the same value, so this gives a position and a vertical extent but no
  // width.
  return {at.x(), at.y(), at.x(), frame.y() + frame.height()};
}

void TUserObjForm::SetPaletteMenuEnabled(bool aValue) const {
  TStampSelectW *palette = StampSelectW(FContext);
  if (!palette || !palette->ActionMainMenuBar1) return;
  // Only the first menu of the palette's menu bar is switched: off when the board opens, on again
  // in FormClose.
  const QList<QAction *> menus = palette->ActionMainMenuBar1->actions();
  if (!menus.isEmpty()) menus.first()->setEnabled(aValue);
}

bool TUserObjForm::CanCloseWithoutPrompt() const {
  const IAuthorUndo *undo = AuthorUndo(FContext);
  // All the conditions must hold before the user is asked: the save panel is not showing, Passwd
  // is empty, the part is new and at least one undo step exists. A new part without a step closes
  // silently, and so does any part from the page, whose changes stay in the part.
  const bool asks = !FilePanelShowing() && FLoadSaveForm && FLoadSaveForm->Passwd.isEmpty() &&
                    FNewObj && undo && undo->Count() >= 1;
  return !asks;
}

void TUserObjForm::QuitBtnMouseUp() {
  if (IPaletteWindow *palette = PaletteWindowIfMade(FContext)) palette->Close();
  if (CanCloseWithoutPrompt()) {
    close();
    return;
  }
  // "OK" opens the save panel and leaves the board open, so that a name can be given; "no" closes
  // at once, and "cancel" changes nothing.
  switch (AskSave ? AskSave() : TCloseResult::crNo) {
  case TCloseResult::crOK:
    ShowBoardFilePanel();
    break;
  case TCloseResult::crNo:
    close();
    break;
  case TCloseResult::crCancel:
    break;
  }
}

void TUserObjForm::ReferLineBtnMouseUp() {
  TMouseEventHandler *handler = PageHandlerOf(FContext);
  if (!handler) return;
  auto *pool = dynamic_cast<TCustomCompo *>(handler->Root());
  TCommonObj *line = nullptr;
  try {
    // The line is created in the handler's root; pool is null if that root is not a TCustomCompo.
    line = handler->CreateObject(kinds::GuideLine.toString(), pool);
  } catch (const std::exception &) {
    line = nullptr; // a guide line that cannot be made changes nothing
  }
  if (!line) return;
  line->Move(TRealPoint{320, 270}, nullptr, false);
  line->ReMake();
  if (TCustomMaker *maker = line->Maker()) maker->Invalidate(false);
  // Joins the snap map after the move and the remake, when the line is at its final place.
  if (IAdsorbMap *snap = System()->Adsorb()) snap->AddObj(line);
  handler->SetActiveObj(nullptr);
  handler->CreateNormalEvent();
}

// ---- The program's board ----

TUserObjForm *UserObjBoard(const TCoreContext &aContext) {
  // Find and not Need, so the question works on a const context and a missing state simply means
  // no board.
  TUserObjBoardState *state = aContext.Find<TUserObjBoardState>();
  return state ? state->Board.data() : nullptr;
}

bool OpenNewPartBoard(TCoreContext &aContext) {
  TUserObjBoardState &state = BoardState(aContext);
  aContext.CreatingFileName.clear();
  std::unique_ptr<TCommonObj> made = aContext.Classes().CreateObject(kinds::UserPart.toString());
  auto *part = dynamic_cast<TUserObjDe *>(made.get());
  if (!part) return false;
  // Ownership passes from made to the state only once the cast has succeeded; a failed cast
  // returns above with made still the owner.
  made.release();
  state.PendingNew.reset(part);
  // This reaches the opener set in InstallUserObjBoard, whose form compares its target with
  // PendingNew and takes the part over. The reset below then finds nothing to free; if no form
  // took it, the part is deleted there.
  const bool opened = part->Data(QStringLiteral("編集開始"), {true});
  // Not taken by a board: it goes.
  state.PendingNew.reset();
  return opened;
}

namespace {

// The command "ユーザーオリジナル" and what the commands ask of the board.
void BindBoardCommands(TCoreContext &aContext) {
  TUserAction *ua = Commands(aContext);
  if (!ua) return;
  // The cases are tried in order: an open board is only raised, an active user part on the page is
  // opened for editing, and otherwise a new part is made.
  ua->SetHandler(QStringLiteral("CompositWindow"), [&aContext](TAction *) {
    if (TUserObjForm *board = UserObjBoard(aContext)) {
      board->raise();
      return;
    }
    TMouseEventHandler *handler = PageHandlerOf(aContext);
    if (auto *part = dynamic_cast<TUserObjDe *>(handler ? handler->ActiveObj() : nullptr)) {
      part->Data(QStringLiteral("編集開始"), {false});
      return;
    }
    OpenNewPartBoard(aContext);
  });
  // Each call looks the board up again instead of holding a pointer, so the answers stay right as
  // boards come and go. The context is captured by reference and must outlive the commands.
  ua->UserPartWindow.Showing = [&aContext] {
    TUserObjForm *board = UserObjBoard(aContext);
    return board && board->isVisible();
  };
  ua->UserPartWindow.RefreshObjects = [&aContext] {
    if (TUserObjForm *board = UserObjBoard(aContext)) board->RefreshObj();
  };
  // Enabled only after its handler is in place.
  if (TAction *action = ua->Action(QStringLiteral("CompositWindow"))) action->SetEnabled(true);
}

} // namespace

void InstallUserObjBoard(TCoreContext &aContext) {
  TUserObjDe::SetBoardOpener(aContext, [&aContext](TUserObjDe &aPart) {
    // One board at a time: a second would take the first board's stores and undo stack for the
    // program's own.
    if (UserObjBoard(aContext)) return false;
    try {
      // The form has no parent and frees itself on closing. If its constructor throws, the swap
      // has already put the shared state back and the catch below only has to report it.
      auto *board = new TUserObjForm(aContext, nullptr, &aPart, aPart.IsNewObj());
      // The program ending with the board open closes it first, so that
      // the program's own state is back before it is torn down.
      if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, board, &QWidget::close);
      board->show();
    } catch (const std::exception &) {
      SayToUser(aContext, QStringLiteral("ユーザーオリジナルを開けません。"));
      return false;
    }
    return true;
  });
  // The commands are bound once the command module is there: now, or when
  // the start-up readies the palette's commands after making it.
  if (Commands(aContext)) {
    BindBoardCommands(aContext);
    return;
  }
  std::function<void()> &readier = ShellContextOf(aContext).PaletteReadier;
  // The capture copies the present readier before the assignment replaces it, so an earlier one
  // still runs, and runs first.
  readier = [&aContext, previous = readier] {
    if (previous) previous();
    BindBoardCommands(aContext);
  };
}

} // namespace lumora
