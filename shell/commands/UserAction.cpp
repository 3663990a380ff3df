/*
 * Builds the program's named commands and sends each of them, whether it starts from a menu, a
 * key, a pop-up item or a tool button, through Execute. Every command is a TAction with a QAction
 * twin that Bind keeps in step; the main menu shows twins or captioned copies, the pop-up menu has
 * items of its own. Effects are attached by name with SetHandler, and menu and stamp commands
 * first pass a filter that link mode or a showing property window can close. PopupMenu1Popup
 * records the target of the pop-up and runs one of three set actions, which hide and enable items
 * to suit it. The actions must exist before a menu is built, since items look them up by name.
 */
#include "shell/commands/UserAction.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/model/CommonObj.h"
#include "core/model/KindNames.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/books/BaseForm.h"
#include "shell/commands/EditCommands.h"
#include "shell/commands/GroupCommands.h"
#include "shell/controls/Action.h"
#include "shell/controls/ActionFailure.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/FontDialog.h"
#include "shell/controls/PicButton.h"
#include "shell/input/MouseEvents.h"
#include "shell/input/MultiTrac.h"
#include "shell/input/PageSurface.h"
#include "shell/input/SimpleHandler.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/modes/CommandActions.h"
#include "shell/props/PropServer.h"

namespace lumora {

namespace {

// A menu item's own visibility (ShowPopupItems), beside its action's.
constexpr char kItemVisible[] = "lumoraItemVisible";
// The captions of the grouping commands, by which the pop-up menus hide them.
const QString kGroupCaption = QStringLiteral("グループ化");
const QString kUngroupCaption = QStringLiteral("グループ解除");

// Without aMods the key is combined with Ctrl; passing {} asks for the bare key, as the plain
// arrow keys and Tab do.
QKeySequence Keys(int aKey, Qt::KeyboardModifiers aMods = Qt::ControlModifier) {
  return QKeySequence(QKeyCombination(aMods, Qt::Key(aKey)));
}

// Removes the menu bar's items and frees the menus it owns.
void ClearMenuBar(QMenuBar *aMenuBar) {
  // The list is copied first because clear() empties it, and clear() does not free the menus. Only
  // menus parented to the bar are deleted; the captioned items go with them as their children,
  // while the twins have no parent and survive for the next build.
  const QList<QAction *> items = aMenuBar->actions();
  aMenuBar->clear();
  for (QAction *item : items)
    if (QMenu *menu = item->menu(); menu && menu->parent() == aMenuBar) delete menu;
}

// A null component gives false, so commands started without a component count as not coming from a
// tool button.
bool IsPicButton(QObject *aComponent) {
  return qobject_cast<TP1PicButton *>(aComponent) != nullptr;
}

} // namespace

// CreateActions has to run before RegisterActions, which walks the finished FActions. The handlers
// set here belong to the internal actions that PopupMenu1Popup and the menu bar switching rely on.
TUserAction::TUserAction(TCoreContext &aContext, QObject *aOwner)
    : QObject(aOwner), FContext(aContext), FMenuActionManager(new QObject(this)),
      FStampList(new QObject(this)), FPopupActionList(new QObject(this)),
      FArrowKeyHandler(new QObject(this)), FDummyMediator(TButtonMediator::Create(aContext)) {
  FMenuActionManager->setObjectName(QStringLiteral("MenuActionManager"));
  FStampList->setObjectName(QStringLiteral("StampList"));
  FPopupActionList->setObjectName(QStringLiteral("PopupActionList"));
  FArrowKeyHandler->setObjectName(QStringLiteral("ArrowKeyHandler"));
  // A weak pointer only: FDummyMediator holds the ownership, so this default can be locked as long
  // as the object lives.
  FBtnMediator = FDummyMediator;
  CreateActions();
  SetHandler(QStringLiteral("PopupMenuSet1"), [this](TAction *) { PopupSet1(); });
  SetHandler(QStringLiteral("PopupMenuSet2"), [this](TAction *) { PopupSet2(); });
  SetHandler(QStringLiteral("PopupMenuSet3"), [this](TAction *) { PopupSet3(); });
  SetHandler(QStringLiteral("MainMenuDisable"), [this](TAction *) { MainMenuDisable(); });
  SetHandler(QStringLiteral("MainMenuEnable"), [this](TAction *) { MainMenuEnable(); });
  RegisterActions();
}

// Fetched from the context on each call instead of being kept. The result may be null, which
// callers check before they read from it.
TSysInfo *TUserAction::Sys() const {
  return SysInfoOf(FContext);
}

// Unregisters every action while it still exists: the actions are children of the list objects,
// which are children of this object and are freed only after this body has run.
TUserAction::~TUserAction() {
  DeleteGroupFiles(FContext, ObjectGroupList);
  for (TAction *action : FActions)
    UnregisterCommandAction(FContext, action);
  // The menus' items follow the actions: they go first.
  if (FMainMenuBar) ClearMenuBar(FMainMenuBar);
  FPopupMenu.reset();
  // The twins were created without a parent, so nothing else frees them. Deleting a QAction also
  // takes it out of the widgets it was added to, such as the menu bar's window.
  for (QAction *item : std::as_const(FMenuActions))
    delete item;
  FMenuActions.clear();
}

// Creates one command and enters it in three places: FActions for walking in order, FByName for
// lookup, and FMenuActions for its twin. aList becomes the parent, which decides both the lifetime
// and whether IsFiltered applies. Names must be unique, since a second insert under the same name
// would replace the first entry and lose the earlier twin.
TAction *TUserAction::Add(QObject *aList, const QString &aName, const QString &aCategory,
                          const QString &aCaption, const QKeySequence &aShortCut, bool aAutoCheck,
                          int aGroup) {
  auto *action = new TAction(aName, aList);
  action->SetCategory(aCategory);
  action->SetCaption(aCaption);
  action->SetShortCut(aShortCut);
  action->SetAutoCheck(aAutoCheck);
  action->SetGroupIndex(aGroup);
  // Whoever starts the action ends up in Execute below, where the filter and the handler table are
  // consulted.
  action->OnExecute = [this](TAction *aSender) { Execute(aSender); };
  FActions.push_back(action);
  FByName.insert(aName, action);
  // The twin for menus and shortcuts: kept by name, freed here.
  auto *twin = new QAction(aCaption);
  twin->setObjectName(aName);
  Bind(twin, action, true);
  FMenuActions.insert(aName, twin);
  return action;
}

// The names are the keys by which handlers, menus and the pop-up code find the commands, so
// renaming one here means renaming it there too. The "&" marks in captions matter only for
// display: StripHotkey removes them before captions are compared.
void TUserAction::CreateActions() {
  QObject *const m = FMenuActionManager;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  // Hiding takes away the menu item, not the command: Execute still works, and a hidden menu
  // action with a key keeps that key through KeepHiddenKey.
  const auto hide = [](TAction *aAction) { aAction->SetVisible(false); };
  // Room for every command at once: the tables are not grown step by step
  // while the program starts.
  FByName.reserve(128);
  FMenuActions.reserve(128);

  // File.
  const QString file = QStringLiteral("ファイル(&F)");
  Add(m, QStringLiteral("NewFile"), file, QStringLiteral("新しくつくる &"), Keys(Qt::Key_N));
  Add(m, QStringLiteral("FileOpen"), file, QStringLiteral("開く... &"), Keys(Qt::Key_O));
  Add(m, QStringLiteral("FileInsertMenu"), file, QStringLiteral("挿入...  &"));
  Add(m, QStringLiteral("BookMenu"), file, QStringLiteral("ファイルメニュー"), Keys(Qt::Key_M));
  Add(m, QStringLiteral("FileSaveAs1"), file, QStringLiteral("名前をつけて保存...  &"));
  hide(Add(m, QStringLiteral("FileSaveAs3"), file, QStringLiteral("タブレット用に保存...  &")));
  Add(m, QStringLiteral("OpenPicture1"), file, QStringLiteral("下絵を開く..."));
  Add(m, QStringLiteral("FileSave"), file, QStringLiteral("保存 &"), Keys(Qt::Key_S));
  // Hidden but still holding Ctrl+P. Its twin cannot react to the key while invisible, so
  // KeepHiddenKey's shortcut does.
  hide(Add(m, QStringLiteral("PrintDlg2"), file, QStringLiteral("印刷"), Keys(Qt::Key_P)));
  Add(m, QStringLiteral("PrintDlg1"), file, QStringLiteral("印刷設定...  &"),
      Keys(Qt::Key_P, ctrl | shift));
  Add(m, QStringLiteral("Quit"), file, QStringLiteral("終わる &"), Keys(Qt::Key_Q));
  hide(Add(m, QStringLiteral("Quit_All"), file, QStringLiteral("終了 &")));
  Add(m, QStringLiteral("OpenHolder"), file, QStringLiteral("ファイルの場所を開く"));
  Add(m, QStringLiteral("RecentFiles"), file, QStringLiteral("最近使用したファイル"));
  // The recent-file slots show once they hold a path.
  for (int no = 1; no <= 10; ++no)
    hide(Add(m, QStringLiteral("OpenRecentFile%1").arg(no), file, QString()));
  Add(m, QStringLiteral("InsertFile"), file, QStringLiteral("InsertFile"));
  Add(m, QStringLiteral("Execute"), file, QStringLiteral("実行"), Keys(Qt::Key_Return));
  Add(m, QStringLiteral("Authoring"), file, QStringLiteral("編集"),
      Keys(Qt::Key_Return, Qt::AltModifier), true)
      ->SetChecked(true);
  Add(m, QStringLiteral("VersionInfo"), QStringLiteral("その他(&H)"),
      QStringLiteral("バージョン情報 &"), {}, true);

  // Edit.
  const QString edit = QStringLiteral("編集(&E)");
  Add(m, QStringLiteral("EditUndo"), edit, QStringLiteral("元に戻す &"), Keys(Qt::Key_Z));
  Add(m, QStringLiteral("ClearSelect"), edit, QStringLiteral("選択解除"));
  Add(m, QStringLiteral("ObjRock"), edit, QStringLiteral("編集時ロック"), Keys(Qt::Key_R));
  Add(m, QStringLiteral("ObjCut"), edit, QStringLiteral("切り取り &"), Keys(Qt::Key_X));
  Add(m, QStringLiteral("ObjCopy"), edit, QStringLiteral("コピー &"), Keys(Qt::Key_C));
  Add(m, QStringLiteral("ObjPaste"), edit, QStringLiteral("貼りつけ &"), Keys(Qt::Key_V));
  Add(m, QStringLiteral("ObjTextTablePaste"), edit, QStringLiteral("文字表に貼りつけ"));
  Add(m, QStringLiteral("SelectAll"), edit, QStringLiteral("全部選択 &"), Keys(Qt::Key_A));
  Add(m, QStringLiteral("ObjDelete"), edit, QStringLiteral("削除 &"), QKeySequence(Qt::Key_Delete));
  Add(m, QStringLiteral("Spoit"), edit, QStringLiteral("スポイト"), {}, true);
  Add(m, QStringLiteral("Coating"), edit, QStringLiteral("塗る"), {}, true);

  // Page.
  const QString page = QStringLiteral("ページ(&P)");
  Add(m, QStringLiteral("AddPage"), page, QStringLiteral("追加 &"));
  Add(m, QStringLiteral("PrePage"), page, QStringLiteral("前ページ"), Keys(Qt::Key_P, ctrlAlt));
  Add(m, QStringLiteral("NextPage"), page, QStringLiteral("次ページ"), Keys(Qt::Key_N, ctrlAlt));
  Add(m, QStringLiteral("PageNo"), page, QStringLiteral("ページ指定..."));
  Add(m, QStringLiteral("CommonPage"), page, QStringLiteral("共通ページ"));
  // Group 3 is also the number of the four object lists and of stamps 1 to 16, although this
  // command does not check itself.
  Add(m, QStringLiteral("PageList"), page, QStringLiteral("ページ一覧"), {}, false, 3);
  Add(m, QStringLiteral("DeletePage"), page, QStringLiteral("削除 &"));
  Add(m, QStringLiteral("WinSize"), page, QStringLiteral("ページサイズ設定..."));
  TAction *action1 = Add(m, QStringLiteral("Action1"), page, QStringLiteral("-"));
  action1->SetEnabled(false);
  hide(action1);
  Add(m, QStringLiteral("PageSelect"), QString(), QStringLiteral("ページ選択"));
  Add(m, QStringLiteral("PageSave"), QString(), QStringLiteral("ページ保存"));
  Add(m, QStringLiteral("PageLoad"), QString(), QStringLiteral("保存ページ一覧"));
  Add(m, QStringLiteral("ResetPage"), QString(), QStringLiteral("ページ初期化"));

  // Mode.
  const QString mode = QStringLiteral("操作モード(&M)");
  Add(m, QStringLiteral("ObjLink"), mode, QStringLiteral("リンクする"), Keys(Qt::Key_L), true, 5);
  Add(m, QStringLiteral("Revesing"), mode, QStringLiteral("左右反転"), {}, false, 5);
  Add(m, QStringLiteral("TurnUpside"), mode, QStringLiteral("上下反転"), {}, false, 5);
  Add(m, QStringLiteral("GrabRotate"), mode, QStringLiteral("回転"), {}, true);
  Add(m, QStringLiteral("AdsorbMode"), mode, QStringLiteral("吸着"), {}, true);
  Add(m, QStringLiteral("ShowProperty"), mode, QStringLiteral("プロパティ &"), {}, true, 5);
  TAction *monitor =
      Add(m, QStringLiteral("SetMonitor"), mode, QStringLiteral("セカンドモニタ設定"));
  hide(monitor);
  // Needs a second screen; the screens are counted once, while the actions are being created.
  monitor->SetEnabled(QGuiApplication::screens().size() > 1);

  // Objects.
  const QString objects = QStringLiteral("オブジェクト(&O)");
  Add(m, QStringLiteral("FigureObjs"), objects, QStringLiteral("図形"), {}, true, 3);
  Add(m, QStringLiteral("MathTools"), objects, QStringLiteral("教具"), {}, true, 3);
  Add(m, QStringLiteral("TextObjs"), objects, QStringLiteral("文字"), {}, true, 3);
  Add(m, QStringLiteral("FunctionObjs"), objects, QStringLiteral("機能"), {}, true, 3);
  Add(m, QStringLiteral("UserObj"), objects, QStringLiteral("ユーザー"));
  Add(m, QStringLiteral("FunctionTopDraw"), objects, QStringLiteral("機能オブジェクト前面配置"), {},
      true);
  Add(m, QStringLiteral("ObjectGrouping"), objects, kGroupCaption);
  Add(m, QStringLiteral("ObjectGroupRelease"), objects, kUngroupCaption);
  Add(m, QStringLiteral("ProgrammingObj"), objects, QStringLiteral("プログラム"));

  // Windows, colours, line widths, figures, the web site, edit controls.
  const QString window = QStringLiteral("ウィンドウ &");
  Add(m, QStringLiteral("ObjectWindow"), window, QStringLiteral("オブジェクトパレット"), {}, true,
      9);
  Add(m, QStringLiteral("CompositWindow"), window, QStringLiteral("ユーザーオリジナル"), {}, true,
      9);
  Add(m, QStringLiteral("ColorPick"), window, QStringLiteral("カラーピッカー"),
      Keys(Qt::Key_C, ctrlAlt), true, 9);
  Add(m, QStringLiteral("UserStampAppend"), window, QStringLiteral("スタンプ追加"));
  const QString colour = QStringLiteral("カラー");
  Add(m, QStringLiteral("Transparent"), colour, QStringLiteral("透明"));
  Add(m, QStringLiteral("LineClr"), colour, QStringLiteral("線の色"));
  Add(m, QStringLiteral("FaceClr"), colour, QStringLiteral("面の色"));
  const QString width = QStringLiteral("線の太さ");
  Add(m, QStringLiteral("LineWidth5"), width, QStringLiteral("太"), {}, true, 12);
  Add(m, QStringLiteral("LineWidth3"), width, QStringLiteral("中"), {}, true, 12);
  Add(m, QStringLiteral("LineWidth1"), width, QStringLiteral("細"), {}, true, 12);
  Add(m, QStringLiteral("Create2"), QString(), QStringLiteral("サイズをきめて置く"), {}, true, 5);
  const QString figure = QStringLiteral("図形、他");
  Add(m, QStringLiteral("LineColorSelect"), figure, QStringLiteral("線の色(&C)..."));
  Add(m, QStringLiteral("FaceColorSelect"), figure, QStringLiteral("ぬりの色(&C)..."));
  Add(m, QStringLiteral("InternetBrowseURL1"), QStringLiteral("Internet"),
      QStringLiteral("ルモラ道場を開く"));
  // Carries the same Delete key as ObjDelete, which is why BuildMainMenu leaves it out when it
  // gives the keys to the window.
  Add(m, QStringLiteral("EditDelete1"), QStringLiteral("Edit"), QStringLiteral("削除(&D)"),
      QKeySequence(Qt::Key_Delete));

  // Stamps.
  const QString stamp = QStringLiteral("スタンプ(&S)");
  // The position gives the number: entry 0 is the caption of Stamp1, entry 16 that of Stamp17. The
  // array and the loop bound below have to change together.
  const QString stamps[] = {QStringLiteral("すべて"),   QStringLiteral("人物"),
                            QStringLiteral("動物"),     QStringLiteral("植物"),
                            QStringLiteral("果物"),     QStringLiteral("食べ物など"),
                            QStringLiteral("乗り物"),   QStringLiteral("地図"),
                            QStringLiteral("文具など"), QStringLiteral("円，球"),
                            QStringLiteral("位取り用"), QStringLiteral("お金"),
                            QStringLiteral("教具"),     QStringLiteral("ボタン"),
                            QStringLiteral("指示用"),   QStringLiteral("最近使ったスタンプ"),
                            QStringLiteral("ユーザー")};
  for (int no = 1; no <= 17; ++no) {
    // Stamp17 is a plain command: no automatic check and group 0, while stamps 1 to 16 check
    // themselves within group 3.
    const bool grouped = no != 17;
    Add(FStampList, QStringLiteral("Stamp%1").arg(no), stamp, stamps[no - 1], {}, grouped,
        grouped ? 3 : 0);
  }
  Action(QStringLiteral("Stamp1"))->SetChecked(true);

  // Internal actions.
  QObject *const p = FPopupActionList;
  // Actions under this parent are not filtered, so the pop-up sets run even in link mode or while
  // the property window shows.
  hide(Add(p, QStringLiteral("ShortCutAction"), QString(), QStringLiteral("ArrowKey")));
  for (const char *name :
       {"PopupMenuSet1", "PopupMenuSet2", "PopupMenuSet3", "MainMenuDisable", "MainMenuEnable"})
    Add(p, QString::fromLatin1(name), QString(), QString::fromLatin1(name));
  const QString editCategory = QStringLiteral("Edit");
  // These three use the same keys as ObjCut, ObjCopy and ObjPaste. Their parent keeps them out of
  // the window's keys in BuildMainMenu, where they would otherwise compete.
  Add(p, QStringLiteral("EditCut1"), editCategory, QStringLiteral("切り取り(&T)"), Keys(Qt::Key_X));
  Add(p, QStringLiteral("EditCopy1"), editCategory, QStringLiteral("コピー(&C)"), Keys(Qt::Key_C));
  Add(p, QStringLiteral("EditPaste1"), editCategory, QStringLiteral("貼り付け(&P)"),
      Keys(Qt::Key_V));

  // Keys.
  QObject *const k = FArrowKeyHandler;
  const QString keys = QStringLiteral("ショートカット");
  const struct {
    const char *Name;
    int Key;
    Qt::KeyboardModifiers Mods;
  } arrows[] = {{"LEFTArrow", Qt::Key_Left, {}},
                {"RightArrow", Qt::Key_Right, {}},
                {"UpArrow", Qt::Key_Up, {}},
                {"DownArrow", Qt::Key_Down, {}},
                {"SftLEFTArrow", Qt::Key_Left, shift},
                {"SftRightArrow", Qt::Key_Right, shift},
                {"SftUpArrow", Qt::Key_Up, shift},
                {"SftDownArrow", Qt::Key_Down, shift},
                {"TabKey", Qt::Key_Tab, {}}};
  for (const auto &arrow : arrows)
    Add(k, QString::fromLatin1(arrow.Name), keys, QString::fromLatin1(arrow.Name),
        Keys(arrow.Key, arrow.Mods));
}

// The counterpart of the unregistering in the destructor; both walk FActions, so an action added
// later than this call would be unregistered without having been registered.
void TUserAction::RegisterActions() {
  for (TAction *action : FActions)
    RegisterCommandAction(FContext, action);
}

// Unknown names give null. Several callers use the result without a check, but only for names that
// CreateActions has made, such as "Stamp1" or "ObjRock".
TAction *TUserAction::Action(const QString &aName) const {
  return FByName.value(aName, nullptr);
}

QAction *TUserAction::MenuAction(const QString &aName) const {
  return FMenuActions.value(aName, nullptr);
}

// A later handler for the same name replaces the earlier one. The name is not compared with the
// existing actions, and an empty function counts as no handler in Execute.
void TUserAction::SetHandler(const QString &aName, std::function<void(TAction *)> aHandler) {
  FHandlers.insert(aName, std::move(aHandler));
}

// The parent chosen in Add is the only criterion: menu and stamp commands are filtered, internal
// actions and key actions are not.
bool TUserAction::IsFiltered(TAction *aAction) const {
  return aAction->parent() == FMenuActionManager || aAction->parent() == FStampList;
}

// Answers true when a handler was run, even if it failed with an exception that was reported here.
// A null action, a command swallowed by the filter and a command without a handler all give false.
bool TUserAction::Execute(TAction *aAction) {
  if (!aAction) return false;
  if (IsFiltered(aAction)) {
    // When the filter reports the command as handled, its own effect must not run any more.
    bool handled = false;
    MenuActionManagerExecute(aAction, handled);
    if (handled) return false;
  }
  const auto handler = FHandlers.constFind(aAction->Name());
  if (handler == FHandlers.constEnd() || !*handler) return false;
  // A copy: the effect may replace the handlers.
  const std::function<void(TAction *)> run = *handler;
  // The effect may delete the action, so the pointer is tracked and the caption is kept beforehand
  // for the failure message.
  QPointer<TAction> action(aAction);
  const QString caption = aAction->Caption();
  // Qt does not support exceptions travelling through its signal delivery, and most commands start
  // from a signal, so failures are caught and reported here.
  try {
    run(aAction);
    // For a press on a tool button the filter has already passed the action to the mediator. A
    // start from a menu or key has to bring the palette's buttons along afterwards, and only if
    // the effect succeeded.
    if (action && !IsPicButton(action->ActionComponent())) FollowPaletteList(action);
  } catch (const std::exception &e) {
    SayActionFailed(FContext, action ? action->Caption() : caption, e);
  }
  return true;
}

// Tells the mediator which palette list is now shown. "Stamp5" is treated as "Stamp1" and found
// among the lists, so the button of the stamps follows; "FileSave" is in none of them and leaves
// the buttons alone.
void TUserAction::FollowPaletteList(TAction *aAction) {
  TButtonMediator *mediator = BtnMediator();
  if (!mediator) return;
  // The palette's lists with a tool button of their own; the stamp
  // categories share the button of "すべて", and the block programs' list
  // has none.
  std::vector<TAction *> lists;
  for (const char *list :
       {"FigureObjs", "MathTools", "TextObjs", "FunctionObjs", "UserObj", "PageList", "Stamp1"})
    if (TAction *listAction = Action(QString::fromLatin1(list))) lists.push_back(listAction);
  // Anchored at both ends, so that "UserStampAppend" is not taken for a stamp category. Being
  // static, the pattern is compiled once.
  static const QRegularExpression stampCategory(QStringLiteral("^Stamp\\d+$"));
  const QString name = aAction->Name();
  TAction *shown =
      stampCategory.match(name).hasMatch() ? Action(QStringLiteral("Stamp1")) : aAction;
  // ProgrammingObj passes although it is not among the lists: the mediator then receives an action
  // that matches none of the buttons.
  if (name != u"ProgrammingObj" && std::find(lists.begin(), lists.end(), shown) == lists.end())
    return;
  mediator->FollowList(shown, lists);
}

// False as well when the current page handler is not the author's, because the cast then gives
// null.
bool TUserAction::PropertyShowing() const {
  auto *author = dynamic_cast<TAuthorHandler *>(PageHandlerOf(Sys()));
  return author && author->PropServ() && author->PropServ()->Showing();
}

// The filter before the handlers; aHandled = true makes Execute stop. The order of the tests sets
// the priorities: ClearSelect passes in any state, link mode comes next, ColorPick gets by a
// showing property window but not link mode, and that window swallows the rest.
void TUserAction::MenuActionManagerExecute(TAction *aAction, bool &aHandled) {
  aHandled = false;
  if (!aAction) {
    aHandled = true;
    return;
  }
  const QString name = aAction->Name();
  if (name == QStringLiteral("ClearSelect")) return;
  TMouseEventHandler *handler = PageHandlerOf(Sys());
  // In link mode every other command is consumed without effect. ObjLink is the one that also ends
  // the mode, so choosing it a second time works as a switch.
  if (handler && handler->ObjMode() == omLink) {
    aHandled = true;
    if (name == QStringLiteral("ObjLink")) {
      handler->CreateNormalEvent();
      // A normal state already current keeps the mode: leave it here.
      if (handler->ObjMode() == omLink) handler->SetObjMode(omNon);
    }
    return;
  }
  TButtonMediator *mediator = BtnMediator();
  const bool fromButton = IsPicButton(aAction->ActionComponent());
  // Tested before the property window, so a colour can be picked while the properties stay open.
  if (name == QStringLiteral("ColorPick")) {
    if (fromButton && mediator) mediator->SetActionState(aAction);
    return;
  }
  // With the properties showing, a command only clears the program buttons and returns to the
  // normal state; its own effect does not run. This includes ShowProperty itself, so choosing it
  // again leaves that state.
  if (PropertyShowing()) {
    aHandled = true;
    ClearProgramButtons(Sys());
    if (handler) handler->CreateNormalEvent();
    return;
  }
  // aHandled stays false from here on, so the command's own handler still follows.
  if (name == QStringLiteral("FunctionTopDraw"))
    RepaintObjects();
  else if (fromButton && mediator)
    mediator->SetActionState(aAction);
}

// Redraws in one window only: the author window has precedence, and the user part window is
// considered when the author window is not showing. The hooks of UserPartWindow may be unset, so
// each is tested before it is called.
void TUserAction::RepaintObjects() {
  TSysInfo *sys = Sys();
  IModeCreator *author = sys ? sys->AuthorCreator : nullptr;
  if (author && author->WindowShowing()) {
    if (auto *base = dynamic_cast<TBaseForm *>(sys->ObjBase())) {
      // update() only schedules the painting, so the cache is already gone when the page is drawn
      // again.
      base->DropPageCache();
      base->update();
    }
  } else if (UserPartWindow.Showing && UserPartWindow.Showing()) {
    if (UserPartWindow.RefreshObjects) UserPartWindow.RefreshObjects();
  }
}

// Anything that is not a TAction, null included, counts as not down. The lumora:: prefix is
// necessary because this member's name hides the free function of the same name.
bool TUserAction::ActionIsDown(QObject *aAction) {
  auto *action = qobject_cast<TAction *>(aAction);
  if (!action) return false;
  return lumora::ActionIsDown(action, qobject_cast<TP1PicButton *>(action->ActionComponent()),
                              BtnMediator());
}

// ---- Menus ----

void TUserAction::Bind(QAction *aItem, TAction *aAction, bool aOwnText) {
  // State flows from the action to the item through sync, and a trigger flows back as Execute.
  // With aOwnText false the item keeps the caption it was created with. The pointers are tracked
  // because either side can be deleted first.
  const QPointer<QAction> item(aItem);
  const QPointer<TAction> action(aAction);
  const auto sync = [item, action, aOwnText] {
    if (!item || !action) return;
    if (aOwnText) item->setText(action->Caption());
    item->setShortcut(action->ShortCut());
    // An action that does not check itself, such as ObjRock, becomes checkable while it is
    // checked, so the lock set by PopupSet2 shows a tick. A QAction shows a tick only when
    // checkable.
    item->setCheckable(action->AutoCheck() || action->Checked());
    item->setChecked(action->Checked());
    item->setEnabled(action->Enabled());
    // An item that never got the property follows the action alone. Once ShowPopupItems has set it
    // to false, the item stays hidden however often the action changes, because both conditions
    // must hold.
    const QVariant own = item->property(kItemVisible);
    item->setVisible(action->Visible() && (!own.isValid() || own.toBool()));
  };
  // Run once by hand for the present state, since Changed reports only later changes. The item is
  // the context of both connections, which therefore end with it.
  sync();
  connect(aAction, &TAction::Changed, aItem, sync);
  connect(aItem, &QAction::triggered, aItem, [item, action, sync] {
    if (action) action->Execute(item);
    // A checkable item toggles itself first; the action has the last word.
    sync();
  });
}

// Without a caption the shared twin itself is put into the menu and its text follows the action;
// with one, a separate item with fixed text is made. An unknown name adds nothing and gives null.
QAction *TUserAction::Item(QMenu *aMenu, const QString &aName, const QString &aCaption) {
  TAction *action = Action(aName);
  if (!action) return nullptr;
  QAction *item;
  if (aCaption.isEmpty()) {
    item = MenuAction(aName);
  } else {
    // Parented to the menu, so it disappears with it when the bar is cleared and rebuilt.
    item = new QAction(aCaption, aMenu);
    item->setObjectName(aName);
    // The twin holds the key; this item only shows it.
    item->setShortcutContext(Qt::WidgetShortcut);
    Bind(item, action, false);
  }
  aMenu->addAction(item);
  return item;
}

// Unlike Item, this never uses the twin. Without a caption the text follows the action; a given
// caption stays fixed, which the hiding by caption in ShowPopupItems depends on.
QAction *TUserAction::PopupItem(QMenu *aMenu, const QString &aName, const QString &aCaption) {
  TAction *action = Action(aName);
  if (!action) return nullptr;
  // Items of their own, so that hiding one leaves the main menu alone.
  auto *item = new QAction(aCaption.isEmpty() ? action->Caption() : aCaption, aMenu);
  item->setObjectName(aName);
  // With a window-wide context the key could belong to this item and to the twin at once, and Qt
  // triggers neither action when a key is ambiguous.
  item->setShortcutContext(Qt::WidgetShortcut);
  Bind(item, action, aCaption.isEmpty());
  aMenu->addAction(item);
  return item;
}

// May be called again: the bar is cleared first, and the twins are reused. The bar is remembered
// for SetMenuBarsEnabled and for the clean-up in the destructor.
void TUserAction::BuildMainMenu(QMenuBar *aMenuBar) {
  if (!aMenuBar) return;
  ClearMenuBar(aMenuBar);
  FMainMenuBar = aMenuBar;
  const auto menu = [aMenuBar](const QString &aTitle) { return aMenuBar->addMenu(aTitle); };
  using S = QString;

  QMenu *file = menu(QStringLiteral("ファイル(&Z)"));
  Item(file, S("NewFile"));
  Item(file, S("BookMenu"), QStringLiteral("ファイルメニュー(&X)"));
  Item(file, S("FileOpen"));
  Item(file, S("OpenHolder"), QStringLiteral("ファイルの場所を開く(&Y)"));
  FRecentMenu = file->addMenu(QStringLiteral("最近使用したファイル(&Z)"));
  FRecentMenu->menuAction()->setObjectName(S("RecentFiles"));
  Bind(FRecentMenu->menuAction(), Action(S("RecentFiles")), false);
  // aboutToShow comes before the submenu is drawn, so the handler of RecentFiles can bring the
  // slots up to date in time.
  connect(FRecentMenu.data(), &QMenu::aboutToShow, this, [this, recent = FRecentMenu] {
    if (TAction *action = Action(QStringLiteral("RecentFiles"))) action->Execute(recent);
  });
  // Ten slots, the same number as kMaxRecentFiles. With no caption given these are the twins, so a
  // slot's path and its appearance follow its action without a rebuild.
  for (int no = 1; no <= 10; ++no)
    Item(FRecentMenu, QStringLiteral("OpenRecentFile%1").arg(no));
  Item(file, S("FileInsertMenu"));
  file->addSeparator();
  Item(file, S("FileSave"));
  Item(file, S("FileSaveAs1"));
  Item(file, S("FileSaveAs3"));
  file->addSeparator();
  Item(file, S("PrintDlg1"));
  Item(file, S("Quit"));

  QMenu *edit = menu(QStringLiteral("編集 &"));
  Item(edit, S("EditUndo"));
  Item(edit, S("ClearSelect"), QStringLiteral("選択解除(&W)"));
  Item(edit, S("ObjRock"), QStringLiteral("編集時ロック(&X)"));
  for (const char *name : {"ObjCut", "ObjCopy", "ObjPaste", "SelectAll", "ObjDelete"})
    Item(edit, QString::fromLatin1(name));
  Item(edit, S("Spoit"), QStringLiteral("スポイト(&Y)"));
  Item(edit, S("Coating"), QStringLiteral("塗る(&Z)"));

  QMenu *mode = menu(QStringLiteral("操作モード &"));
  Item(mode, S("ObjLink"), QStringLiteral("リンクする(&V)"));
  Item(mode, S("Revesing"), QStringLiteral("左右反転(&W)"));
  Item(mode, S("TurnUpside"), QStringLiteral("上下反転(&X)"));
  Item(mode, S("GrabRotate"), QStringLiteral("回転(&Y)"));
  Item(mode, S("AdsorbMode"), QStringLiteral("吸着(&Z)"));
  Item(mode, S("ShowProperty"));

  QMenu *page = menu(QStringLiteral("ページ &"));
  Item(page, S("AddPage"));
  page->addSeparator();
  Item(page, S("PrePage"), QStringLiteral("前ページ(&U)"));
  Item(page, S("NextPage"), QStringLiteral("次ページ(&V)"));
  Item(page, S("PageNo"), QStringLiteral("ページ指定(&W)..."));
  Item(page, S("CommonPage"), QStringLiteral("共通ページ(&X)"));
  Item(page, S("PageList"), QStringLiteral("ページ一覧(&Y)"));
  Item(page, S("DeletePage"));
  page->addSeparator();
  Item(page, S("WinSize"), QStringLiteral("ページサイズ設定(&Z)..."));

  QMenu *objects = menu(QStringLiteral("オブジェクト &"));
  Item(objects, S("FigureObjs"), QStringLiteral("図形(&U)"));
  Item(objects, S("MathTools"), QStringLiteral("教具(&V)"));
  Item(objects, S("FunctionObjs"), QStringLiteral("機能(&W)"));
  Item(objects, S("TextObjs"), QStringLiteral("文字(&X)"));
  Item(objects, S("UserObj"), QStringLiteral("ユーザー(&Y)"));
  objects->addSeparator();
  Item(objects, S("FunctionTopDraw"), QStringLiteral("機能オブジェクト前面配置(&Z)"));

  QMenu *stamps = menu(QStringLiteral("スタンプ &"));
  // Stamp17 is listed before Stamp16. The letters are dealt out in this order: Stamp1 gets J,
  // Stamp15 gets X, Stamp17 gets Y and Stamp16 gets Z. The seventeen entries use up the alphabet,
  // so another one would need a different scheme.
  const int order[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 16};
  char hotkey = 'J';
  for (int no : order) {
    const QString name = QStringLiteral("Stamp%1").arg(no);
    Item(stamps, name, QStringLiteral("%1(&%2)").arg(Action(name)->Caption()).arg(QChar(hotkey++)));
  }

  QMenu *window = menu(QStringLiteral("ウィンドウ &"));
  Item(window, S("ObjectWindow"), QStringLiteral("オブジェクトパレット(&W)"));
  Item(window, S("CompositWindow"), QStringLiteral("ユーザーオリジナル(&X)"));
  Item(window, S("ColorPick"), QStringLiteral("カラーピッカー(&Y)"));
  Item(window, S("UserStampAppend"), QStringLiteral("スタンプ追加(&Z)"));

  QMenu *other = menu(QStringLiteral("その他 &"));
  Item(other, S("VersionInfo"));
  Item(other, S("InternetBrowseURL1"), QStringLiteral("ルモラ道場を開く(&Z)"));

  // The keys of the menu actions work in the menu bar's window, also for
  // actions whose menu item is a captioned copy or that have no item. The
  // standard delete of edit controls keeps to them.
  if (QWidget *owner = aMenuBar->parentWidget())
    for (TAction *action : FActions)
      if (action->parent() == FMenuActionManager && !action->ShortCut().isEmpty() &&
          action->Name() != QStringLiteral("EditDelete1")) {
        // QWidget moves an action it already has instead of adding it twice, so building the menu
        // again creates no duplicate.
        owner->addAction(MenuAction(action->Name()));
        KeepHiddenKey(owner, action);
      }
}

// Gives the key to exactly one holder at a time. For PrintDlg2, hidden with Ctrl+P, the shortcut
// is enabled; as soon as the action becomes visible, sync disables the shortcut and the twin
// reacts instead.
void TUserAction::KeepHiddenKey(QWidget *aOwner, TAction *aAction) {
  // Qt ignores the key of an invisible item, so a hidden action's twin
  // cannot take it: the window holds the key while the action is hidden.
  const QString name = aAction->Name() + QStringLiteral("Key");
  // The name, such as "PrintDlg2Key", marks a shortcut from an earlier build of the menu. A second
  // one on the same key would make it ambiguous.
  if (aOwner->findChild<QShortcut *>(name, Qt::FindDirectChildrenOnly)) return;
  auto *key = new QShortcut(aAction->ShortCut(), aOwner);
  key->setObjectName(name);
  const QPointer<QShortcut> held(key);
  const auto sync = [held, aAction] {
    if (!held) return;
    held->setKey(aAction->ShortCut());
    held->setEnabled(!aAction->Visible());
  };
  sync();
  // The action is the sender and the shortcut the receiver, so the connection ends with either of
  // them and the plain action pointer is not used after its deletion.
  connect(aAction, &TAction::Changed, key, sync);
  connect(key, &QShortcut::activated, aAction, [aAction] { aAction->Execute(); });
}

// Built on first use and then kept, so the visibility set by ShowPopupItems lasts until the next
// call.
QMenu *TUserAction::PopupMenu() {
  if (!FPopupMenu) BuildPopupMenu();
  return FPopupMenu.get();
}

// One menu serves all rich edits. Its items look up FRichEdit when they are clicked, not when they
// are created, so PrepareRichEdit has to name the edit first; if that edit has gone, a click does
// nothing.
QMenu *TUserAction::RichEditPopupMenu() {
  if (FRichEditMenu) return FRichEditMenu.get();
  FRichEditMenu = std::make_unique<QMenu>();
  QMenu *menu = FRichEditMenu.get();
  menu->setObjectName(QStringLiteral("RichEditPopupMenu"));
  const auto item = [this, menu](const QString &aName, const QString &aText, auto aEffect) {
    QAction *action = menu->addAction(aText);
    action->setObjectName(aName);
    connect(action, &QAction::triggered, this, [this, aEffect] {
      if (FRichEdit) aEffect(FRichEdit.data());
    });
  };
  item(QStringLiteral("RichUndo"), QStringLiteral("元に戻す(&U)"), [](QTextEdit *e) { e->undo(); });
  item(QStringLiteral("RichRedo"), QStringLiteral("やり直し(&R)"), [](QTextEdit *e) { e->redo(); });
  menu->addSeparator();
  item(QStringLiteral("RichCut"), QStringLiteral("切り取り(&T)"), [](QTextEdit *e) { e->cut(); });
  item(QStringLiteral("RichCopy"), QStringLiteral("コピー(&C)"), [](QTextEdit *e) { e->copy(); });
  item(QStringLiteral("RichPaste"), QStringLiteral("貼り付け(&P)"),
       [](QTextEdit *e) { e->paste(); });
  item(QStringLiteral("RichDelete"), QStringLiteral("削除(&D)"),
       [](QTextEdit *e) { e->textCursor().removeSelectedText(); });
  menu->addSeparator();
  item(QStringLiteral("RichSelectAll"), QStringLiteral("すべて選択(&A)"),
       [](QTextEdit *e) { e->selectAll(); });
  menu->addSeparator();
  item(QStringLiteral("RichFont"), QStringLiteral("フォント"),
       [this](QTextEdit *) { FontSelectClick(); });
  return menu;
}

// Sets the target of the menu and the enabled state of its items. Without an edit everything is
// disabled; a read-only edit still allows copying a selection and selecting all.
void TUserAction::PrepareRichEdit(QTextEdit *aEdit) {
  QMenu *menu = RichEditPopupMenu();
  FRichEdit = aEdit;
  const bool editable = aEdit && !aEdit->isReadOnly();
  const bool selected = aEdit && aEdit->textCursor().hasSelection();
  // The keys are the object names given in RichEditPopupMenu. The tests for null come first in
  // each expression, so a missing edit is not dereferenced. Separators have no entry and are
  // passed over.
  const QHash<QString, bool> enabled{
      {QStringLiteral("RichUndo"), editable && aEdit->document()->isUndoAvailable()},
      {QStringLiteral("RichRedo"), editable && aEdit->document()->isRedoAvailable()},
      {QStringLiteral("RichCut"), editable && selected},
      {QStringLiteral("RichCopy"), selected},
      {QStringLiteral("RichPaste"), editable && aEdit->canPaste()},
      {QStringLiteral("RichDelete"), editable && selected},
      {QStringLiteral("RichSelectAll"), aEdit && !aEdit->document()->isEmpty()},
      {QStringLiteral("RichFont"), editable},
  };
  for (QAction *action : menu->actions())
    if (enabled.contains(action->objectName()))
      action->setEnabled(enabled.value(action->objectName()));
}

// popup() returns at once while the menu stays open, so the items must be prepared beforehand and
// the edit may vanish before one is clicked.
void TUserAction::PopupRichEdit(QTextEdit *aEdit, QPoint aGlobalPos) {
  PrepareRichEdit(aEdit);
  RichEditPopupMenu()->popup(aGlobalPos);
}

TFontDialog &TUserAction::FontDialog1() {
  if (!FFontDialog) FFontDialog = std::make_unique<TFontDialog>();
  return *FFontDialog;
}

// Applies the dialog's choice to the selection or, without one, to the text typed next. A
// read-only edit or one that has gone is left alone.
void TUserAction::FontSelectClick() {
  QPointer<QTextEdit> edit = FRichEdit;
  if (!edit || edit->isReadOnly()) return;
  // What the selection shows: the format of its first character.
  QTextCharFormat shown = edit->currentCharFormat();
  if (const QTextCursor cursor = edit->textCursor(); cursor.hasSelection()) {
    QTextCursor first(edit->document());
    // charFormat() describes the character before the cursor, hence the + 1: for a selection
    // starting at 4 the cursor goes to 5 and reports the character at 4.
    first.setPosition(cursor.selectionStart() + 1);
    shown = first.charFormat();
  }
  TFontDialog &dialog = FontDialog1();
  // The format may name only some font attributes; resolve() takes the others from the edit's own
  // font.
  dialog.SetFont(shown.font().resolve(edit->font()));
  // Text without a colour of its own is drawn in the palette's text colour, so the dialog starts
  // with that one.
  dialog.SetColor(shown.hasProperty(QTextFormat::ForegroundBrush)
                      ? shown.foreground().color()
                      : edit->palette().color(QPalette::Text));
  // The edit is tested a second time because it can be destroyed while the dialog is open.
  if (!dialog.Execute(edit) || !edit) return;
  const QFont chosen = dialog.Font();
  // Starts empty and receives only what the dialog decides. Merging then leaves the other
  // properties of the text, such as its background, as they were.
  QTextCharFormat format;
  if (!chosen.families().isEmpty()) format.setFontFamilies(chosen.families());
  format.setFontPointSize(chosen.pointSizeF());
  format.setFontWeight(chosen.bold() ? QFont::Bold : QFont::Normal);
  format.setFontItalic(chosen.italic());
  format.setFontUnderline(chosen.underline());
  format.setFontStrikeOut(chosen.strikeOut());
  format.setForeground(dialog.Color());
  edit->mergeCurrentCharFormat(format);
}

// The top-level captions are more than display text: ShowPopupItems hides by them, so one changed
// here has to be changed in PopupSet1 to PopupSet3 as well.
void TUserAction::BuildPopupMenu() {
  FPopupMenu = std::make_unique<QMenu>();
  QMenu *popup = FPopupMenu.get();
  using S = QString;
  PopupItem(popup, S("ShowProperty"));
  PopupItem(popup, S("ObjRock"), QStringLiteral("編集時ロック &"));
  PopupItem(popup, S("EditUndo"));
  PopupItem(popup, S("ObjLink"), QStringLiteral("リンクする &"));
  popup->addSeparator();
  for (const char *name : {"ObjCut", "ObjCopy", "ObjPaste", "ObjTextTablePaste", "ObjDelete"})
    PopupItem(popup, QString::fromLatin1(name));
  popup->addSeparator();
  PopupItem(popup, S("SelectAll"));
  popup->addSeparator();
  PopupItem(popup, S("Execute"), QStringLiteral("実行 &"));
  popup->addSeparator();
  // The page and file submenus get no object name, so they belong to no action and ShowPopupItems
  // treats them by caption alone.
  QMenu *page = popup->addMenu(QStringLiteral("ページ &"));
  PopupItem(page, S("PrePage"), QStringLiteral("前ページ &"));
  PopupItem(page, S("NextPage"), QStringLiteral("次ページ &"));
  QMenu *file = popup->addMenu(QStringLiteral("ファイル &"));
  PopupItem(file, S("NewFile"));
  PopupItem(file, S("FileOpen"));
  PopupItem(file, S("BookMenu"), QStringLiteral("ファイルメニュー &"));
  PopupItem(file, S("FileSave"));
  PopupItem(file, S("PrintDlg2"), QStringLiteral("印刷 &"));
  PopupItem(file, S("PrintDlg1"), QStringLiteral("印刷設定... &"));
  PopupItem(file, S("Quit"));
  PopupItem(popup, S("ColorPick"), QStringLiteral("カラーピッカー &"));
  // The keys as sub-items of the (hidden) item of ShortCutAction.
  QMenu *keys = popup->addMenu(Action(S("ShortCutAction"))->Caption());
  keys->menuAction()->setObjectName(S("ShortCutAction"));
  Bind(keys->menuAction(), Action(S("ShortCutAction")), false);
  for (const char *name : {"LEFTArrow", "RightArrow", "UpArrow", "DownArrow", "SftLEFTArrow",
                           "SftRightArrow", "SftUpArrow", "SftDownArrow", "TabKey"})
    PopupItem(keys, QString::fromLatin1(name));
  popup->addSeparator();
  PopupItem(popup, S("ObjectGrouping"));
  PopupItem(popup, S("ObjectGroupRelease"));
}

// Makes captions comparable whatever their hotkey marks: "コピー(&C)" and "コピー &" both become "コピー".
// The bracketed form is removed first, since dropping the "&" alone would leave "(C)" behind.
QString TUserAction::StripHotkey(const QString &aCaption) {
  static const QRegularExpression hotkey(QStringLiteral("\\(&.\\)"));
  QString text = aCaption;
  text.remove(hotkey);
  text.remove(QLatin1Char('&'));
  return text.trimmed();
}

// The list is complete, not an addition to earlier calls: top-level items named in it are hidden
// and the others are shown again. Items inside the submenus are not visited.
void TUserAction::ShowPopupItems(const QStringList &aCaptions) {
  QStringList hidden;
  for (const QString &caption : aCaptions)
    hidden << StripHotkey(caption);
  const QList<QAction *> items = PopupMenu()->actions();
  for (QAction *item : items) {
    if (item->isSeparator()) continue;
    const bool show = !hidden.contains(StripHotkey(item->text()));
    // Stored on the item because setVisible alone would not last: the next change of the action
    // runs Bind's sync, which works out the visibility anew.
    item->setProperty(kItemVisible, show);
    TAction *action = Action(item->objectName());
    // An item of an action follows the action's own visibility and
    // enabled state; the submenus are enabled.
    item->setVisible(show && (!action || action->Visible()));
    if (!action) item->setEnabled(true);
  }
}

// Switching it off also forgets the target, so no object is kept from an earlier pop-up.
void TUserAction::SetAutoPopup(bool aValue) {
  FAutoPopup = aValue;
  if (!aValue) ClearPopupObj();
}

// PopupMenu1Popup calls this before it looks for a new target and then sets at most one of the
// two, which the choice of the set relies on.
void TUserAction::ClearPopupObj() {
  FPopupObj = nullptr;
  FPopupTrac = nullptr;
}

// Acts on the action, so its menu items and keys follow everywhere, not only in the pop-up menu.
// Unknown names are ignored.
void TUserAction::Enable(const QString &aName, bool aValue) {
  if (TAction *action = Action(aName)) action->SetEnabled(aValue);
}

// Prepares the pop-up menu for aPos without showing it: finds the target, sets the states that do
// not depend on its kind, then runs the matching set. During gsKeyin nothing is touched, not even
// the previous target.
void TUserAction::PopupMenu1Popup(QPoint aPos) {
  const TSysInfo *sys = Sys();
  if (!sys || sys->GrabState() == gsKeyin) return;
  ClearPopupObj();
  TMouseEventHandler *handler = PageHandlerOf(sys);
  TCustomEvent *state = handler ? handler->MouseEvent() : nullptr;
  // A multiple selection wins over the single object of the current state. The search at aPos is
  // the last resort, tried only if neither gave a target.
  if (auto *multi = dynamic_cast<TCustomMultiObjEvent *>(state); multi && multi->MultiTrac())
    FPopupTrac = multi->MultiTrac();
  else if (state)
    FPopupObj = state->TergetObj();
  if (!FPopupTrac && !FPopupObj && state)
    FPopupObj = state->SearchObj(aPos.x(), aPos.y(), k_Visible);

  auto *author = dynamic_cast<TAuthorHandler *>(handler);
  // Pasting needs an author handler that holds clip data. The system clipboard is asked only then,
  // and pasting into a text table needs text there too.
  const bool clip = author && author->HasClipData();
  Enable(QStringLiteral("ObjPaste"), clip);
  const QMimeData *data = clip ? QGuiApplication::clipboard()->mimeData() : nullptr;
  Enable(QStringLiteral("ObjTextTablePaste"), clip && data && data->hasText());
  TMetaBook *book = CurrentBook(FContext);
  // Page 0 cannot be deleted, nor can any page while no book is open.
  Enable(QStringLiteral("DeletePage"), book && book->Page() != 0);

  for (QAction *item : PopupMenu()->actions()) {
    const QString caption = StripHotkey(item->text());
    TAction *action = Action(item->objectName());
    if (!action) continue;
    // Both sides are stripped, so the action's "元に戻す &" matches "元に戻す(&U)". Undo is always
    // offered; the properties need a target or the state gsNormal.
    if (caption == StripHotkey(QStringLiteral("元に戻す(&U)")))
      action->SetEnabled(true);
    else if (caption == QStringLiteral("プロパティ"))
      action->SetEnabled(FPopupObj || FPopupTrac || sys->GrabState() == gsNormal);
  }

  // Runs last, because the sets build on the target found above. Going through the action lets a
  // handler replaced with SetHandler take effect.
  const char *set = FPopupTrac ? "PopupMenuSet3" : FPopupObj ? "PopupMenuSet2" : "PopupMenuSet1";
  if (TAction *action = Action(QString::fromLatin1(set))) action->Execute();
}

// For a click that found no object: the commands that need one are hidden, and cut, copy and lock
// are disabled as well, so their keys stop working too.
void TUserAction::PopupSet1() {
  QStringList hide;
  // When the user part window hosts the base, the page, file, run and select-all items are taken
  // away in addition.
  if (UserPartWindow.HostsBase && UserPartWindow.HostsBase())
    hide << QStringLiteral("全部選択 &") << QStringLiteral("ページ &")
         << QStringLiteral("ファイル &") << QStringLiteral("実行 &");
  hide << QStringLiteral("編集時ロック &") << QStringLiteral("切り取り &")
       << QStringLiteral("コピー &") << QStringLiteral("削除 &") << kGroupCaption
       << kUngroupCaption;
  ShowPopupItems(hide);
  Enable(QStringLiteral("ObjCut"), false);
  Enable(QStringLiteral("ObjCopy"), false);
  Enable(QStringLiteral("ObjRock"), false);
  Action(QStringLiteral("ObjRock"))->SetChecked(false);
}

// For a single object. Grouping is hidden because it needs several, and releasing a group is
// offered only if the object's name contains kinds::Group.
void TUserAction::PopupSet2() {
  if (!FPopupObj) return;
  QStringList hide{QStringLiteral("全部選択 &"), QStringLiteral("ページ &"),
                   QStringLiteral("ファイル &"), QStringLiteral("実行 &"), kGroupCaption};
  if (!FPopupObj->Name.contains(kinds::Group)) hide << kUngroupCaption;
  ShowPopupItems(hide);
  // A locked object cannot be cut, copied or deleted from here, but ObjRock stays enabled and
  // shows a tick, so the lock can be taken off again.
  const bool locked = FPopupObj->Param.Rocking;
  for (const char *name : {"ObjCut", "ObjCopy", "ObjDelete"})
    Enable(QString::fromLatin1(name), !locked);
  Enable(QStringLiteral("ObjRock"), true);
  Action(QStringLiteral("ObjRock"))->SetChecked(locked);
}

// For a multiple selection. Cut, copy, delete and lock are enabled without regard to the locks of
// the single objects.
void TUserAction::PopupSet3() {
  if (!FPopupTrac) return;
  ShowPopupItems({QStringLiteral("全部選択 &"), QStringLiteral("ページ &"),
                  QStringLiteral("ファイル &"), QStringLiteral("実行 &"), kUngroupCaption});
  for (const char *name : {"ObjCut", "ObjCopy", "ObjDelete", "ObjRock"})
    Enable(QString::fromLatin1(name), true);
  TAction *rock = Action(QStringLiteral("ObjRock"));
  const int count = FPopupTrac->Count();
  // With one object or none there is nothing to group, so the lock is shown as off and the state
  // of ObjectGrouping is not touched.
  if (count <= 1) {
    rock->SetChecked(false);
    return;
  }
  Enable(QStringLiteral("ObjectGrouping"), true);
  // The tick means that all are locked: locked, locked and unlocked gives no tick. Null entries
  // are skipped and do not count as unlocked.
  bool allLocked = true;
  for (int n = 0; n < count; ++n)
    if (TCommonObj *obj = FPopupTrac->GetObjs(n); obj && !obj->Param.Rocking) allLocked = false;
  rock->SetChecked(allLocked);
}

// Covers the user part window's bar and the main one; a bar that does not exist is passed over.
void TUserAction::SetMenuBarsEnabled(bool aValue) {
  if (UserPartWindow.MenuBar) UserPartWindow.MenuBar->setEnabled(aValue);
  if (FMainMenuBar) FMainMenuBar->setEnabled(aValue);
}

// Cut and copy are switched off in every mode, the menu bars only in smAuthor.
void TUserAction::MainMenuDisable() {
  Enable(QStringLiteral("ObjCut"), false);
  Enable(QStringLiteral("ObjCopy"), false);
  if (const TSysInfo *sys = Sys(); sys && sys->SysMode() == smAuthor) SetMenuBarsEnabled(false);
}

// Brings back only the menu bars. ObjCut and ObjCopy stay as they are until something else, such
// as PopupSet2 or PopupSet3, sets them.
void TUserAction::MainMenuEnable() {
  if (const TSysInfo *sys = Sys(); sys && sys->SysMode() == smAuthor) SetMenuBarsEnabled(true);
}

// ---- Mediator ----

void TUserAction::SetBtnMediator(TButtonMediator *aMediator) {
  // Installs a mediator and remembers the one before it; null goes back one step. After A and then
  // B, the first null restores A and a second one the dummy, since only a single predecessor is
  // kept.
  if (aMediator) {
    FSaveMediator = FBtnMediator;
    // The mediator must be owned by a shared_ptr elsewhere: this keeps only a weak reference,
    // which counts as none given once the owner lets go.
    FBtnMediator = aMediator->weak_from_this();
    return;
  }
  // The remembered mediator may have been destroyed in the meantime; the dummy then takes its
  // place.
  FBtnMediator = FSaveMediator.expired() ? std::weak_ptr<TMediator>(FDummyMediator) : FSaveMediator;
  FSaveMediator = FDummyMediator;
}

// A mediator set explicitly comes first, then that of the active window, then the dummy. The plain
// pointer does not keep the mediator alive, so callers should use it at once and not store it.
TButtonMediator *TUserAction::BtnMediator() const {
  std::shared_ptr<TMediator> current = FBtnMediator.lock();
  // None given: the active window's, which the author and presentation
  // windows install in the system state when they show.
  if (!current || current == FDummyMediator)
    if (TButtonMediator *active = ProgramButtonMediator(Sys())) return active;
  // The cast gives null for a mediator of another type, which is why callers test the result.
  if (current) return dynamic_cast<TButtonMediator *>(current.get());
  return FDummyMediator.get();
}

} // namespace lumora
