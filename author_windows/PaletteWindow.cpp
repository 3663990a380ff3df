/*
 * Runs the authoring palette, a borderless window that shows stamps, object classes, user objects,
 * media files or the book's pages as thumbnails. Two thumbnail lists share one panel, scroll bar
 * and status bar; FThumbList is the list on show, and its ThumGrroup decides what a press on an
 * entry does. A method that switches lists calls ShowList first, sets the group, fills the list,
 * and then lets ResetScroller and PaintVisiblePage bring it into view. In a creating mode a press
 * stores the entry's file in the context and the system state for the page's next press. The file
 * also keeps the recent stamps in the registry, offers a folder chooser and binds the palette's
 * commands at start-up.
 */
#include "author_windows/PaletteWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>

#include "author_windows/AuthorWindowsContext.h"
#include "author_windows/ObjSelect.h"
#include "author_windows/ThumbCache.h"
#include "author_windows/ThumbFiller.h"
#include "author_windows/ThumbTables.h"
#include "author_windows/Thumbnails.h"
#include "author_windows/UserStampEntry.h"
#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Color.h"
#include "platform/system/Registry.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/PageCommands.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/Action.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/ShellContext.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PageSurface.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/modes/ModeCreator.h"
#include "shell/props/PropServer.h"
#include "shell/startup/Startup.h"
#include "text/FracEdit.h"

namespace lumora {

namespace {

const QString kStampGroup = QStringLiteral("スタンプ");
const QString kRecent = QStringLiteral("最近使ったスタンプ");
const QString kAll = QStringLiteral("すべて");
const QString kPageGroup = QStringLiteral("ページ");

// Whether the property box of the system state aSys shows.
bool PropertyShowing(const TSysInfo *aSys) {
  // A page handler that is not the author one, or one without a property server, counts as no box
  // showing.
  auto *handler = dynamic_cast<TAuthorHandler *>(PageHandlerOf(aSys));
  return handler && handler->PropServ() && handler->PropServ()->Showing();
}

QString WithSlash(const QString &aFolder) {
  // Never doubles the slash, so names can be joined and prefixes compared directly: "/a" and "/a/"
  // both give "/a/".
  return aFolder.endsWith(u'/') ? aFolder : aFolder + u'/';
}

// The notice of an empty list of stamp category aClass.
QString StampListNotice(const QString &aClass) {
  return QString::fromUtf16(aClass == kRecent ? kNoRecentStampsNotice : kNoStampsNotice);
}

// Runs the action aName of aContext's command module, when there is one.
void RunCommand(const TCoreContext &aContext, const QString &aName) {
  if (TCommandModule *module = CommandModule(aContext))
    if (QAction *action = module->Actions().MenuAction(aName)) action->trigger();
}

} // namespace

// ---- Recent stamps ----

QString RecentStampKey(int aNo) {
  return QStringLiteral("SOFTWARE\\Korvane\\LumoraEx\\RecentStamps") + QString::number(aNo);
}

// The keys are read in number order, which is the order of use: key 0 holds the stamp chosen last.
// Missing keys are skipped, so a gap does not end the list.
std::vector<TRecentStamp> ReadRecentStamps(const IRegistry &aRegistry) {
  std::vector<TRecentStamp> list;
  for (int no = 0; no < kRecentStampKeys; ++no) {
    const QString key = RecentStampKey(no);
    if (!aRegistry.KeyExists(key)) continue;
    TRecentStamp entry{aRegistry.ReadString(key, QStringLiteral("File")),
                       aRegistry.ReadString(key, QStringLiteral("Caption")),
                       aRegistry.ReadString(key, QStringLiteral("Hint")),
                       aRegistry.ReadString(key, QStringLiteral("Name"))};
    // UpdateRecentStamps empties surplus keys instead of deleting them, so a key that exists may
    // still hold no stamp; the File value tells.
    if (!entry.File.isEmpty()) list.push_back(std::move(entry));
  }
  return list;
}

// Reads the whole list, puts the chosen stamp in front and writes the keys back. The file path
// alone identifies a stamp, so callers should pass it in one form; StampMouseDown makes it
// absolute first.
void UpdateRecentStamps(IRegistry &aRegistry, const TRecentStamp &aChosen) {
  std::vector<TRecentStamp> list = ReadRecentStamps(aRegistry);
  const auto same = std::find_if(list.begin(), list.end(), [&](const TRecentStamp &aEntry) {
    return aEntry.File == aChosen.File;
  });
  if (same != list.end()) {
    // Moves the entry to the front and keeps the others in order: A, B, C with C chosen becomes C,
    // A, B. The stored caption, hint and name stay; those of aChosen are used just for a stamp new
    // to the list.
    std::rotate(list.begin(), same, same + 1);
  } else {
    list.insert(list.begin(), {aChosen.File, aChosen.Caption, aChosen.Hint, QString()});
  }
  // Inserting may have made the list one longer than there are keys; the stamp unused for longest
  // drops out.
  if (int(list.size()) > kRecentStampKeys) list.resize(size_t(kRecentStampKeys));
  for (int no = 0; no < kRecentStampKeys; ++no) {
    const QString key = RecentStampKey(no);
    // Keys past the end are written if they exist already, so a short list creates no empty keys.
    if (no >= int(list.size()) && !aRegistry.KeyExists(key)) continue;
    // A key past the list is emptied: it would list a stamp twice.
    const TRecentStamp entry = no < int(list.size()) ? list[size_t(no)] : TRecentStamp{};
    aRegistry.WriteString(key, QStringLiteral("File"), entry.File);
    aRegistry.WriteString(key, QStringLiteral("Caption"), entry.Caption);
    aRegistry.WriteString(key, QStringLiteral("Hint"), entry.Hint);
    aRegistry.WriteString(key, QStringLiteral("Name"), entry.Name);
  }
  aRegistry.Flush();
}

// ---- Object-list filter ----

TObjectClassChoice ParseObjectClass(const QString &aValue) {
  // Splits a value such as "機能 Filter=(Class='アクション' or Class='ボタン')". Here "Filter=" is found at
  // 3, the title is the first 2 characters, "機能", and the expression starts at 10. The one
  // character before "Filter=" is dropped as a separator, so at must be above 1 for a title to
  // remain. Without "Filter=" the value serves as both title and expression.
  TObjectClassChoice choice;
  const qsizetype at = aValue.indexOf(QStringLiteral("Filter="));
  QString expression;
  if (at > 1) {
    choice.Title = aValue.left(at - 1);
    expression = aValue.mid(at + 7);
  } else {
    choice.Title = expression = aValue;
  }
  if (expression.contains(QStringLiteral("Class="))) {
    // Just the quoted names are collected; the words and brackets between them are not evaluated.
    // The example above yields the two classes アクション and ボタン.
    static const QRegularExpression term(QStringLiteral("Class\\s*=\\s*'([^']*)'"));
    for (const QRegularExpressionMatch &m : term.globalMatch(expression))
      choice.Filter.Classes << m.captured(1);
  } else {
    choice.Filter.Classes << expression;
  }
  // "すべて" stays in Classes as well, so a caller has to look at Filtered before using them;
  // SetObjectClass clears the classes then.
  choice.Filtered = expression != kAll;
  return choice;
}

QStringList ExecExcludedCaptions() {
  // SetObjectClass leaves these captions out of the object lists while the system is in execution.
  return {QStringLiteral("ブロック"), QStringLiteral("円グラフ"), QStringLiteral("帯グラフ"),
          QStringLiteral("等分線"),   QStringLiteral("正多角形"), QStringLiteral("等積三角")};
}

QStringList BoardExcludedCaptions() {
  // Left out while the user-part window shows; SetObjectClass looks at this list just when the
  // system is not in execution.
  return {QStringLiteral("留ピン"),     QStringLiteral("はさみ"),     QStringLiteral("位取表(千)"),
          QStringLiteral("位取表(万)"), QStringLiteral("位取表(億)"), QStringLiteral("位取表(兆)"),
          QStringLiteral("文字表"),     QStringLiteral("軌 跡"),      QStringLiteral("トレー")};
}

// ---- TFolderSelectForm ----

class TFolderSelectForm::TViews {
public:
  // Two models, because the tree shows folders and the list files, each with its own filter and
  // root. TViews owns the models; the tree and the list are children of the dialog.
  QFileSystemModel Folders;
  QFileSystemModel Files;
  QTreeView *Tree = nullptr;
  QListView *List = nullptr;
};

// Builds the two views and links them so that the list follows the folder current in the tree. The
// link is made before SetPath picks the first folder. The chosen folder is handed out through
// FResult, which OK fills from the tree and Cancel empties.
TFolderSelectForm::TFolderSelectForm(const TCoreContext &aContext, QWidget *aParent)
    : QDialog(aParent), FContext(aContext), FViews(std::make_unique<TViews>()) {
  setObjectName(QStringLiteral("FolderSelectForm"));
  setWindowTitle(QStringLiteral("フォルダの選択"));
  resize(568, 416);
  TViews &v = *FViews;
  v.Folders.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  v.Folders.setReadOnly(true);
  v.Files.setFilter(QDir::Files);
  v.Files.setReadOnly(true);
  // The tree starts at the shared documents folder, the whole file system
  // only when that is missing.
  const QString root = GetCommonDocumentsFolder(aContext);
  const bool shared = QFileInfo(root).isDir();
  const QString top = shared ? QDir::cleanPath(root) : QDir::rootPath();
  v.Folders.setRootPath(top);
  v.Tree = new QTreeView(this);
  v.Tree->setModel(&v.Folders);
  v.Tree->setRootIndex(v.Folders.index(top));
  // The model's further columns (size, type, date) are hidden; the tree needs just the names.
  for (int column = 1; column < v.Folders.columnCount(); ++column)
    v.Tree->hideColumn(column);
  v.Tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v.List = new QListView(this);
  v.List->setModel(&v.Files);
  v.List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto *label = new QLabel(QStringLiteral("ホルダーを選んで下さい。"), this);
  auto *ok = new QPushButton(QStringLiteral("OK"), this);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto *views = new QHBoxLayout;
  views->addWidget(v.Tree);
  views->addWidget(v.List);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(label);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(views);
  layout->addLayout(buttons);
  connect(v.Tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &aIndex) {
            const QString path = FViews->Folders.filePath(aIndex);
            // setRootPath makes the model read the folder and returns its index there. An index of
            // the Folders model would not do, since an index belongs to the model that made it.
            FViews->List->setRootIndex(FViews->Files.setRootPath(path));
          });
  connect(ok, &QPushButton::clicked, this, [this] {
    FResult = FViews->Folders.filePath(FViews->Tree->currentIndex());
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    FResult.clear();
    reject();
  });
  // Without the shared folder nothing is preselected, and the tree simply stands at the root of
  // the file system.
  if (shared) SetPath(QString());
  // It stands in the middle of the desktop, wherever the palette is.
  CentreOnDesktopWhenShown(*this);
}

TFolderSelectForm::~TFolderSelectForm() = default;

// Picks the folder to start at: the folder aHolder below the shared documents when it exists, else
// the data folder, else the shared documents folder itself.
void TFolderSelectForm::SetPath(const QString &aHolder) {
  const QString d = WithSlash(GetCommonDocumentsFolder(FContext));
  QString path = d;
  if (QFileInfo(d).isDir()) {
    const QString own = QDir::cleanPath(d + aHolder);
    const QString data = GetDataFolder(FContext);
    // The test for an empty aHolder matters: d joined with nothing is the shared folder, which
    // exists here, so the data folder would never get its turn.
    if (!aHolder.isEmpty() && QFileInfo(own).isDir())
      path = own;
    else if (QFileInfo(data).isDir())
      path = data;
  }
  path = QDir::cleanPath(path);
  const QModelIndex index = FViews->Folders.index(path);
  FViews->Tree->setCurrentIndex(index);
  FViews->Tree->scrollTo(index);
  FViews->List->setRootIndex(FViews->Files.setRootPath(path));
}

// ---- TStampSelectW ----

QString StampCatalogueFile(const TCoreContext &aContext) {
  // StampFolder carries its closing slash, as both the constructor and ReadyPaletteWindow set it,
  // so the name is appended directly. It must be set before this path or the cache path is asked
  // for.
  return aContext.StampFolder + QStringLiteral("Stamp.cds");
}

QString StampCacheFile(const TCoreContext &aContext) {
  return aContext.StampFolder + QString::fromUtf16(kStampCacheFile);
}

TStampSelectW *StampSelectW(const TCoreContext &aContext) {
  // Null when there is no palette or the window is of another class, so callers test the result.
  return dynamic_cast<TStampSelectW *>(PaletteWindow(aContext));
}

// Builds the widgets, then the two thumbnail lists, then the first stamp list and the menus. The
// stamp folder has to be set before the catalogue is loaded, and the lists need the panel, the
// scroll bar and the status bar they are constructed with.
TStampSelectW::TStampSelectW(TCoreContext &aContext, QWidget *aParent)
    : QWidget(aParent), FContext(aContext) {
  setObjectName(QStringLiteral("StampSelectW"));
  // Without a frame the window system offers no title bar to drag; StartMove and FollowMouse move
  // the window instead.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ToQColor(WindowColor(aContext)));
  setPalette(colours);
  setMinimumWidth(142 + 2);

  TitlePanel = new QLabel(this);
  TitlePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  TitlePanel->setAutoFillBackground(true);
  QPalette title = TitlePanel->palette();
  title.setColor(QPalette::Window, ToQColor(0xF0FBFF));
  TitlePanel->setPalette(title);
  ActionMainMenuBar1 = new QMenuBar(this);
  // Keeps the menus inside the palette on platforms that would otherwise move them to a common bar
  // of the desktop.
  ActionMainMenuBar1->setNativeMenuBar(false);
  ThumbPanel = new QWidget(this);
  ScrollBar1 = new QScrollBar(Qt::Vertical, this);
  ScrollBar1->setMinimum(1);
  ScrollBar1->setPageStep(10);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(true);
  auto *middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  middle->addWidget(ThumbPanel, 1);
  middle->addWidget(ScrollBar1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);
  layout->addWidget(TitlePanel);
  layout->addWidget(ActionMainMenuBar1);
  layout->addLayout(middle, 1);
  layout->addWidget(StatusBar1);
  resize(150, 520);
  for (QWidget *w :
       {static_cast<QWidget *>(TitlePanel), ThumbPanel, static_cast<QWidget *>(StatusBar1)})
    w->installEventFilter(this);

  // The stamp folder and its catalogue.
  aContext.StampFolder = GetDataFolder(aContext) + QStringLiteral("/Stamp/");
  FStampList.LoadFromFile(aContext.Platform(), StampCatalogueFile(aContext));

  SmallThumbs = NewObject<TSmallThumbs>(ThumbPanel);
  PageThumbs = NewObject<TPageThumbs>(ThumbPanel);
  FFiller = std::make_unique<TThumbFiller>(SmallThumbs.get());
  connect(FFiller.get(), &TThumbFiller::ThumbChanged, this, [this](int aIndex) {
    // Only a picture of the visible page is painted when it arrives.
    const int first = ScrollBar1->isVisible() ? ScrollBar1->value() - 1 : 0;
    // aIndex counts from 0 and the scroll bar from 1: with the bar at 13 and 12 thumbnails a page,
    // indices 12 to 23 are visible. Nothing is painted while the page list is on show.
    if (FThumbList == SmallThumbs.get() && aIndex >= first &&
        aIndex < first + SmallThumbs->ThumbsAtPage())
      PaintVisiblePage();
  });
  for (TThumbnails *list : {static_cast<TThumbnails *>(SmallThumbs.get()),
                            static_cast<TThumbnails *>(PageThumbs.get())}) {
    list->Construct(ScrollBar1, StatusBar1, CurrentBook(aContext));
    list->ReMake();
    if (TDrawTable *table = list->SlideTable()) {
      // Presses on a thumbnail go to StampMouseDown. The event filter sees them first and keeps
      // those that hit an empty spot.
      table->OnMouseDown = [this](TCommonObj *aSender) { StampMouseDown(aSender); };
      table->installEventFilter(this);
      table->hide();
    }
  }
  // The thumbnail cache is made from the whole catalogue; categories are filtered out of it later
  // by SetStampClass.
  FStampList.SetFiltered(false);
  ShowList(SmallThumbs.get());
  Maker(SmallThumbs.get(), aContext.StampFolder)
      .CreateThumbFile(QString::fromUtf16(kStampCacheFile), FStampList);
  FillObjectList();
  BuildMenus();
  // Connected after the first fill, so changes of the bar during construction do not run
  // ScrollBar1Change.
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });
  // Held as a function so that it can be replaced. An empty result means no folder was chosen, and
  // MediaHolderMenuExecute then keeps the present list.
  ChooseFolder = [this](const QString &aTitle, const QString &aHolder) {
    TFolderSelectForm form(FContext, this);
    form.setWindowTitle(aTitle);
    form.SetPath(aHolder);
    form.exec();
    return form.Result();
  };
  // The first palette made is the program's, until the program installs
  // its own (NewObjSelect).
  if (!PaletteWindowIfMade(aContext)) SetPaletteWindow(aContext, this);
}

TSysInfo *TStampSelectW::Sys() const {
  return SysInfoOf(FContext);
}

TStampSelectW::~TStampSelectW() {
  // Taken back just when this window is the registered one: NewObjSelect may have put another in
  // its place.
  if (PaletteWindowIfMade(FContext) == this) SetPaletteWindow(FContext, nullptr);
  if (FThumbList) FThumbList->ThumGrroup.clear();
  // The filler holds a pointer to SmallThumbs, so it has to go before that list.
  FFiller.reset();
  PageThumbs.reset();
  SmallThumbs.reset();
}

void TStampSelectW::BuildMenus() {
  QMenuBar *bar = ActionMainMenuBar1;
  // Makes an item that drops the pending choice and then runs a named command. The name is looked
  // up at the click, so the menu can be built before the command module exists.
  const auto command = [this](QMenu *aMenu, const QString &aCaption, const QString &aName) {
    QAction *item = aMenu->addAction(aCaption);
    connect(item, &QAction::triggered, this, [this, aName] {
      MenuClick();
      RunCommand(FContext, aName);
    });
  };
  QMenu *menu = bar->addMenu(QStringLiteral("メニュー(&Z)"));
  QAction *pages = menu->addAction(QStringLiteral("ページ一覧(&Y)"));
  connect(pages, &QAction::triggered, this, [this] {
    MenuClick();
    SetPageList(QString::fromUtf16(kPageListTitle), 0);
  });
  QMenu *objects = bar->addMenu(QStringLiteral("オブジェクト(&O)"));
  command(objects, QStringLiteral("図形(&V)"), QStringLiteral("FigureObjs"));
  command(objects, QStringLiteral("教具(&W)"), QStringLiteral("MathTools"));
  command(objects, QStringLiteral("機能(&X)"), QStringLiteral("FunctionObjs"));
  command(objects, QStringLiteral("文字(&Y)"), QStringLiteral("TextObjs"));
  command(objects, QStringLiteral("ユーザー(&Z)"), QStringLiteral("UserObj"));
  QMenu *stamps = bar->addMenu(QStringLiteral("スタンプ(&S)"));
  // One key letter per caption, in step: entry 1 becomes "すべて(&K)" and runs Stamp1, entry 15
  // becomes "指示用(&Y)" and runs Stamp15. These texts are labels; the category opened comes from the
  // command's own caption, so the order here has to match the command numbers. Stamp16 and Stamp17
  // get their items separately.
  const char *const keys = "KLMNOPQRSTUVWXY";
  const QStringList captions{
      QStringLiteral("すべて"), QStringLiteral("人物"),     QStringLiteral("動物"),
      QStringLiteral("植物"),   QStringLiteral("果物"),     QStringLiteral("食べ物など"),
      QStringLiteral("乗り物"), QStringLiteral("地図"),     QStringLiteral("文具など"),
      QStringLiteral("円，球"), QStringLiteral("位取り用"), QStringLiteral("お金"),
      QStringLiteral("教具"),   QStringLiteral("ボタン"),   QStringLiteral("指示用")};
  for (int no = 1; no <= 15; ++no)
    command(stamps, captions[no - 1] + QStringLiteral("(&") + QLatin1Char(keys[no - 1]) + u')',
            QStringLiteral("Stamp%1").arg(no));
  command(stamps, QStringLiteral("ユーザー(&Z)"), QStringLiteral("Stamp17"));
  QMenu *files = bar->addMenu(QStringLiteral("ファイル(&Z)"));
  // Each item is captioned by the media kind it lists.
  const struct {
    QStringView kind;
    QStringView key;
  } mediaItems[] = {{kinds::Sound, u"(&Y)"}, {kinds::Still, u"(&Z)"}};
  for (const auto &media : mediaItems) {
    const QString kind = media.kind.toString();
    QAction *item = files->addAction(kind + media.key.toString());
    connect(item, &QAction::triggered, this, [this, kind] {
      MenuClick();
      MediaHolderMenuExecute(kind);
    });
  }
  QMenu *recent = bar->addMenu(QStringLiteral("最近使ったスタンプ(&X)"));
  command(recent, QStringLiteral("最近使ったスタンプ(&X)"), QStringLiteral("Stamp16"));
  QAction *home = bar->addAction(QStringLiteral("&Home &"));
  connect(home, &QAction::triggered, this, [this] { GoHomePosition(); });
  QAction *close = bar->addAction(QStringLiteral("×"));
  connect(close, &QAction::triggered, this, [this] { Close(); });

  PopupActionBar1 = new QMenu(this);
  Home1 = PopupActionBar1->addAction(QStringLiteral("Home &"));
  connect(Home1, &QAction::triggered, this, [this] { GoHomePosition(); });
  N_DeletePage = PopupActionBar1->addAction(QStringLiteral("ページ削除"));
  connect(N_DeletePage, &QAction::triggered, this,
          [this] { RunCommand(FContext, QStringLiteral("DeletePage")); });
  N_AddPage = PopupActionBar1->addAction(QStringLiteral("ページ追加"));
  connect(N_AddPage, &QAction::triggered, this,
          [this] { RunCommand(FContext, QStringLiteral("AddPage")); });
  N_ShowProperty = PopupActionBar1->addAction(QStringLiteral("削除"));
  // The item carries the name of its command as data, which PopupActionBar1Popup sets anew before
  // each popup; the handler below reads it at the click.
  N_ShowProperty->setData(QStringLiteral("DeletePage"));
  connect(N_ShowProperty, &QAction::triggered, this, [this] {
    if (N_ShowProperty->data().toString() == u"UserStampDelete")
      UserStampDeleteActionExecute();
    else
      RunCommand(FContext, N_ShowProperty->data().toString());
  });
  N1 = PopupActionBar1->addAction(QStringLiteral("× &"));
  connect(N1, &QAction::triggered, this, [this] { Close(); });
  FUserStampDeleteMenu = new QMenu(this);
  QAction *remove = FUserStampDeleteMenu->addAction(QStringLiteral("削除"));
  connect(remove, &QAction::triggered, this, [this] { UserStampDeleteActionExecute(); });
}

// Copies the class registry into catalogue records once, at construction, so classes registered
// later do not appear. Classes marked otExec or otNoThumb are left out for good; the remaining
// choice is made by SetObjectClass through the list's filter.
void TStampSelectW::FillObjectList() {
  FObjectList.Clear();
  const TObjClassList &classes = FContext.Classes();
  for (int i = 0; i < classes.Count(); ++i) {
    const TObjInfo &info = classes.Items(i).GetObjInfo();
    if (info.FormType.Contains(otExec) || info.FormType.Contains(otNoThumb)) continue;
    TCatalogueRecord record;
    record.Class = info.ClassName;
    record.Name = info.Name;
    record.File = info.FilePath;
    record.Caption = info.Caption;
    record.Hint = info.Hint;
    FObjectList.Append(record);
  }
}

TThumbMaker TStampSelectW::Maker(TThumbnails *aList, const QString &aHolder) const {
  TThumbMaker maker(aList, aHolder);
  // Without a factory set on the palette, the maker keeps its own.
  if (ProgressFactory) maker.ProgressFactory = ProgressFactory;
  return maker;
}

QString TStampSelectW::ThumGrroup() const {
  // Empty before the first list and after closeEvent, so comparisons with a group name fail while
  // the palette is closed.
  return FThumbList ? FThumbList->ThumGrroup : QString();
}

void TStampSelectW::SetTitle(const QString &aTitle) {
  TitlePanel->setText(aTitle);
  // The borderless window shows no caption, but the window system names it
  // after its list, so that window lists (and scripts) tell it apart.
  setWindowTitle(aTitle);
}

// The first step of every list change: stops the filler, hides the other list's table and hangs up
// the new one. It does not fill anything, nor set the group, which the caller does next.
void TStampSelectW::ShowList(TThumbnails *aList, const QString &aEmptyNotice) {
  // Every list shown is filled anew: pictures still decoding are dropped.
  FFiller->Stop();
  if (FThumbList && FThumbList != aList)
    if (TDrawTable *table = FThumbList->SlideTable()) table->hide();
  FThumbList = aList;
  // Set at each showing, because SmallThumbs serves several kinds of list and would otherwise keep
  // the notice of the previous one.
  if (TDrawTable *table = aList->SlideTable()) table->SetEmptyNotice(aEmptyNotice);
  HangTable();
}

void TStampSelectW::HangTable() {
  if (TDrawTable *table = FThumbList ? FThumbList->SlideTable() : nullptr) {
    // The table lies in the panel without a layout, so it is sized by hand; Relayout follows
    // because the thumbnails a page holds depend on that size.
    table->setGeometry(ThumbPanel->rect());
    table->Relayout();
    table->raise();
    table->show();
  }
}

void TStampSelectW::PaintVisiblePage() {
  if (!FThumbList) return;
  // Positions count from 1 and the range includes both ends: bar at 13 with 12 thumbnails a page
  // paints 13 to 24. A hidden bar means the list fits, so painting starts at 1.
  const int position = ScrollBar1->isVisible() ? ScrollBar1->value() : 1;
  FThumbList->PaintThumbPage(position, position + FThumbList->ThumbsAtPage() - 1);
  if (TDrawTable *table = FThumbList->SlideTable()) table->update();
}

// Fits the scroll bar to a newly filled list, so it has to run after the fill and before
// PaintVisiblePage. A positive a brings that entry near the middle; 0 leaves the bar's value alone
// unless the list fits on one page. It also drops the pending choice and leaves the creating mode.
void TStampSelectW::ResetScroller(int a) {
  // The choice goes with the list it was made in.
  MenuClick();
  if (TSysInfo *sys = Sys(); sys && sys->ObjMode() == omCreate) sys->SetObjMode(omNon);
  if (!FThumbList) return;
  FThumbList->EraseActive(false);
  const int page = std::max(1, FThumbList->ThumbsAtPage());
  const int count = FThumbList->Count();
  // Each setter below may change the value; unblocked, ScrollBar1Change would paint from a
  // half-set range. The caller paints afterwards.
  const QSignalBlocker block(ScrollBar1);
  ScrollBar1->setMinimum(1);
  ScrollBar1->setPageStep(page);
  ScrollBar1->setMaximum(std::max(count, page));
  const int cols = std::max(1, FThumbList->Cols());
  // Steps back about half a page and then to the start of a row. With a = 20, 12 a page and 3
  // columns: 20 - 6 + 2 = 16, then 1 + 15 / 3 * 3 = 16, so entries 16 to 27 show.
  if (a > 0) ScrollBar1->setValue(1 + (std::max(1, a - page / 2 + 2) - 1) / cols * cols);
  const bool shown = page < count;
  ScrollBar1->setVisible(shown);
  // Uses the computed flag, not isVisible(), which is false for the bar as long as the window
  // itself is hidden.
  if (!shown) ScrollBar1->setValue(1);
  ScrollBar1->setSingleStep(FThumbList->Cols());
}

// Turns a position into the first one of its row, no further than the last row start that still
// fills the page. With 3 columns, 12 a page and 31 entries, last is 1 + 21 / 3 * 3 = 22; position
// 15 gives 13, and 30 gives 28, cut to 22. The max with 0 keeps last at 1 or more for a short
// list, as clamp requires.
int TStampSelectW::RowStart(int aPosition) const {
  const int cols = std::max(1, FThumbList->Cols());
  const int page = std::max(1, FThumbList->ThumbsAtPage());
  const int last = 1 + std::max(0, (FThumbList->Count() - page + cols - 1) / cols) * cols;
  return std::clamp(1 + (std::max(aPosition, 1) - 1) / cols * cols, 1, last);
}

// Keeps the list starting on a whole row and repaints it. Dragging the bar to 15 with 3 columns
// sets it back to 13.
void TStampSelectW::ScrollBar1Change() {
  if (!FThumbList) return;
  const int page = std::max(1, FThumbList->ThumbsAtPage());
  const int position = ScrollBar1->value();
  if (const int start = RowStart(position); start != position) {
    // The handler runs again for the corrected position.
    ScrollBar1->setValue(start);
    // If the bar moved, the nested run has already painted and this one ends. If it kept its value
    // no signal came, and the painting is still to be done here.
    if (ScrollBar1->value() != position) return;
  }
  // The page and the active mark are changed together, without a repaint in between.
  setUpdatesEnabled(false);
  PaintVisiblePage();
  FThumbList->ChangeActive(ScrollBar1->value(), page, -1);
  setUpdatesEnabled(true);
  if (TDrawTable *table = FThumbList->SlideTable()) table->update();
}

void TStampSelectW::SetStampClass(const QString &aValue) {
  ShowList(SmallThumbs.get(), StampListNotice(aValue));
  FStampClass = aValue;
  // The group is the same for every category, so StampMouseDown records any stamp chosen as
  // recent; FStampClass tells the categories apart, as the deletion menu needs.
  SmallThumbs->ThumGrroup = kStampGroup;
  if (aValue != kRecent) {
    TCatalogueFilter filter;
    filter.Classes << aValue;
    FStampList.SetFilter(filter);
    // "すべて" is no class of the catalogue; the filter is set but not switched on, and the whole
    // list passes.
    FStampList.SetFiltered(aValue != kAll);
    SmallThumbs->LoadFromFile(StampCacheFile(FContext), FStampList);
  } else {
    // The recent stamps come from the registry, where UpdateRecentStamps writes them, and not from
    // the catalogue.
    SmallThumbs->LoadFromRegistry();
  }
  SetTitle(kStampGroup + QStringLiteral("／") + aValue);
  ResetScroller(0);
  PaintVisiblePage();
}

// Fills the list from the class registry by a title with an optional filter expression
// (ParseObjectClass). The title becomes the group, so it also decides what a press does: "機能"
// leads to the folder chooser.
void TStampSelectW::SetObjectClass(const QString &aValue) {
  const TObjectClassChoice choice = ParseObjectClass(aValue);
  ShowList(SmallThumbs.get());
  SmallThumbs->ThumGrroup = choice.Title;
  FObjectClass = choice.Title;
  SetTitle(choice.Title);
  TCatalogueFilter filter = choice.Filter;
  if (SystemInExec(FContext)) {
    filter.ExcludedCaptions << ExecExcludedCaptions();
  } else if (TCommandModule *module = CommandModule(FContext)) {
    const auto &board = module->Actions().UserPartWindow;
    if (board.Showing && board.Showing()) filter.ExcludedCaptions << BoardExcludedCaptions();
  }
  // The exclusions hold whether or not the class is filtered.
  if (!choice.Filtered) filter.Classes.clear();
  FObjectList.SetFilter(filter);
  // "すべて" in execution has no classes to filter by, yet the filter is switched on for the excluded
  // captions alone.
  FObjectList.SetFiltered(choice.Filtered || !filter.ExcludedCaptions.isEmpty());
  SmallThumbs->LoadThumbFromResource(FContext, FObjectList);
  ResetScroller(0);
  PaintVisiblePage();
}

void TStampSelectW::SetUserObjList(const QString &aClass) {
  ShowList(SmallThumbs.get());
  SmallThumbs->ThumGrroup = aClass;
  SetTitle(aClass + QStringLiteral("オリジナル"));
  // Remembered, because StampMouseDown joins it with the bare file name of the entry chosen.
  FUserObjDir = Sys() ? Sys()->UserObjFolder() : QString();
  if (TMetaBook *book = CurrentBook(FContext))
    Maker(SmallThumbs.get(), FUserObjDir + u'/').CreateUserFileThumb(*book);
  else
    SmallThumbs->Clear();
  ResetScroller(0);
  PaintVisiblePage();
}

void TStampSelectW::SetMediaFileList(const QString &aHolder, const QString &aObjName) {
  ShowList(SmallThumbs.get());
  SmallThumbs->ThumGrroup = QStringLiteral("ファイル");
  SetTitle(QStringLiteral("ファイル一覧"));
  SmallThumbs->Clear();
  // The filler is handed over so that pictures can arrive after the list is shown; its
  // ThumbChanged signal then repaints the visible page.
  Maker(SmallThumbs.get(), WithSlash(aHolder)).ListThumbFile(aObjName, *FFiller);
  ResetScroller(0);
  PaintVisiblePage();
}

void TStampSelectW::MediaHolderMenuExecute(const QString &aKind) {
  // An empty aKind stands for the kind of the list now shown.
  const QString kind = aKind.isEmpty() && FThumbList ? FThumbList->ObjName() : aKind;
  const TObjClass *cls = FContext.Classes().ClassOf(kind);
  QString holder;
  const TSysInfo *sys = Sys();
  // A kind the registry does not know is treated like one kept in the documents folder.
  switch (cls ? cls->FilesFolder() : TFilesFolder::Documents) {
  case TFilesFolder::Sounds:
    if (sys) holder = sys->SoundFolder();
    break;
  case TFilesFolder::Stills:
    if (sys) holder = sys->StillFolder();
    break;
  case TFilesFolder::Documents:
    holder = WithSlash(GetCommonDocumentsFolder(FContext));
    break;
  }
  // The chooser takes the path below the shared documents folder.
  const QString root = WithSlash(GetCommonDocumentsFolder(FContext));
  // A folder outside the shared documents becomes empty, and the chooser then picks its own start.
  // With root "/docs/", "/docs/Sound/" becomes "Sound/".
  const QString below = holder.startsWith(root) ? holder.mid(root.size()) : QString();
  const QString folder =
      ChooseFolder ? ChooseFolder(QStringLiteral("フォルダの選択"), below) : QString();
  if (folder.isEmpty()) return;
  // This changes the current directory of the whole process, so relative paths used later start
  // from the chosen folder.
  QDir::setCurrent(folder);
  SetMediaFileList(WithSlash(folder), kind);
}

// Both arguments are ignored here: the title is fixed and the active page is the book's own. The
// fraction box is closed first.
void TStampSelectW::SetPageList(const QString &, int) {
  CloseFracFormIfOpen(FContext);
  ShowList(PageThumbs.get());
  PageThumbs->ThumGrroup = kPageGroup;
  SetTitle(QStringLiteral("ページ一覧"));
  TMetaBook *book = CurrentBook(FContext);
  // Handed the current book again at each showing, as it may differ from the one at construction.
  PageThumbs->Construct(ScrollBar1, StatusBar1, book);
  PageThumbs->Fill();
  const int page = book ? book->Page() : 0;
  ResetScroller(page);
  PaintVisiblePage();
  // Comes after the fill and ResetScroller, because SetActivePage refuses a page beyond the list's
  // count or the bar's range.
  SetActivePage(page);
}

void TStampSelectW::SetSavePageList(const QString &) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ShowList(SmallThumbs.get());
  SmallThumbs->ThumGrroup = QStringLiteral("保存ページ");
  SetTitle(QStringLiteral("保存ページ一覧"));
  SmallThumbs->Clear();
  if (SmallThumbs->Count() > 0) {
    ResetScroller(0);
    PaintVisiblePage();
  } else {
    Close();
  }
  QApplication::restoreOverrideCursor();
}

// aPage counts from 0, the common page, and the bar from 1. A page above the visible ones, say 5
// with the bar at 13, sets the bar to 6, and ScrollBar1Change takes it back to the row start, 4
// with 3 columns. A page outside the list changes nothing.
void TStampSelectW::SetActivePage(int aPage) {
  if (!FThumbList || aPage < 0 || aPage >= ScrollBar1->maximum() || aPage >= FThumbList->Count())
    return;
  const int page = std::max(1, FThumbList->ThumbsAtPage());
  const int position = ScrollBar1->isVisible() ? ScrollBar1->value() : 1;
  {
    // Blocked so that ScrollBar1Change runs from the call below, whether or not the value changes,
    // and the active mark is set after that painting.
    const QSignalBlocker block(ScrollBar1);
    if (aPage >= position + page - 1)
      ScrollBar1->setValue(aPage + ScrollBar1->singleStep() - page);
    else if (aPage < position - 1)
      ScrollBar1->setValue(aPage + 1);
    if (!ScrollBar1->isVisible()) ScrollBar1->setValue(1);
  }
  ScrollBar1Change();
  FThumbList->ChangeActive(ScrollBar1->value(), page, aPage);
}

void TStampSelectW::UpdatePageThumb(int aPno) {
  // Other lists share the scroll bar, so a page update must not touch it while they show. A closed
  // palette has no group and is left alone too.
  if (ThumGrroup() != kPageGroup) return;
  PaintVisiblePage();
  SetActivePage(aPno);
  PageThumbs->Update();
}

// Expects the page list to be the one on show: the bar's position is applied to PageThumbs.
void TStampSelectW::MovePage(int aCurPage, int aNewPage) {
  PageThumbs->MovePage(aCurPage, aNewPage);
  PaintVisiblePage();
  const int page = std::max(1, PageThumbs->ThumbsAtPage());
  PageThumbs->ChangeActive(ScrollBar1->isVisible() ? ScrollBar1->value() : 1, page, aNewPage);
}

void TStampSelectW::CreateNewStampList() {
  // The old cache file goes first, and the new one is built from the unfiltered catalogue.
  // Filtering stays off afterwards; UserStampDeleteActionExecute therefore saves and restores it.
  QFile::remove(StampCacheFile(FContext));
  FStampList.SetFiltered(false);
  ShowList(SmallThumbs.get(), StampListNotice(kAll));
  Maker(SmallThumbs.get(), FContext.StampFolder)
      .CreateThumbFile(QString::fromUtf16(kStampCacheFile), FStampList);
  SmallThumbs->ThumGrroup = kStampGroup;
  ResetScroller(0);
  PaintVisiblePage();
}

// Handles a press on an entry in three ways. With the property box showing, the choice is dropped.
// In a mode other than omNon the entry becomes the pending choice. In omNon the press acts at
// once, by group: it opens a media folder, inserts a letter or goes to a page.
void TStampSelectW::StampMouseDown(TCommonObj *aSender) {
  TSysInfo *sys = Sys();
  if (PropertyShowing(sys)) {
    EraseActive1();
    return;
  }
  auto *entry = dynamic_cast<TThumbnail *>(aSender);
  if (!entry || !sys) return;
  const QString group = ThumGrroup();
  if (sys->ObjMode() != omNon) {
    StatusBar1->showMessage(entry->Hint);
    FContext.CreatingFileName =
        group == u"ユーザー" ? FUserObjDir + u'/' + BareFileName(entry->FilePath) : entry->FilePath;
    FContext.CreatingStampSize = entry->OrgRect.Right;
    // The palette's chosen file, which the page's next press hands on.
    sys->SetSelectedFile(FContext.CreatingFileName);
    if (group == kStampGroup) {
      QString file = entry->FilePath;
      // The recent list matches stamps by path, so a relative name is completed first; otherwise
      // one stamp could stand there twice.
      if (!QDir::isAbsolutePath(file)) file = FContext.StampFolder + file;
      UpdateRecentStamps(Registry(FContext.Platform()),
                         {file, entry->Caption, entry->Hint, QString()});
    }
    ClearProgramButtons(sys);
    return;
  }
  if (group == u"機能") {
    MediaHolderMenuExecute(entry->ObjName);
  } else if (group == u"文字選択") {
    SelectLetter();
  } else if (group == kPageGroup) {
    // In the page list the caption is the page number, and the common page "共通" is page 0.
    const int page = entry->Caption == u"共通" ? 0 : entry->Caption.toInt();
    TMetaBook *book = CurrentBook(FContext);
    if (TMouseEventHandler *handler = PageHandlerOf(sys); book && handler)
      GotoPage(*book, *handler, page);
  }
}

// Forgets the pending choice in both places StampMouseDown stores it, the context and the system
// state, so that a later press on the page does not use an old file.
void TStampSelectW::MenuClick() {
  FContext.CreatingFileName.clear();
  if (TSysInfo *sys = Sys()) {
    sys->SetSelectObj(QString());
    sys->SetSelectedFile(QString());
  }
}

void TStampSelectW::EraseActive1() {
  if (FThumbList) FThumbList->EraseActive(true);
  MenuClick();
}

void TStampSelectW::RepaintThumbs() {
  if (!FThumbList) return;
  PaintVisiblePage();
  FThumbList->ChangeActive(ScrollBar1->isVisible() ? ScrollBar1->value() : 1,
                           std::max(1, FThumbList->ThumbsAtPage()), -1);
}

void TStampSelectW::Show() {
  // Beside the author window's page area, never where a closed palette was
  // left or the screen's corner over the tool buttons.
  if (const TSysInfo *sys = Sys(); !isVisible() && sys && sys->SysMode() == smAuthor)
    GoHomePosition();
  show();
  raise();
}

bool TStampSelectW::Showing() const {
  return isVisible();
}

QRect PaletteHomeGeometry(const TRect &aHome, const QSize &aMinimum) {
  // The home's corner is kept and just the size grows: a home 100 wide with a minimum of 144 gives
  // a width of 144.
  return {aHome.Left, aHome.Top, std::max(aHome.Right - aHome.Left, aMinimum.width()),
          std::max(aHome.Bottom - aHome.Top, aMinimum.height())};
}

void TStampSelectW::GoHomePosition() {
  const TSysInfo *sys = Sys();
  if (!sys || !sys->GetHomeRect) return;
  const TRect home = sys->GetHomeRect(this);
  // A mode window that is not showing has no home to give.
  if (home == TRect()) return;
  setGeometry(PaletteHomeGeometry(home, minimumSize()));
  // Holds until StartMove begins a drag.
  FAtHome = true;
}

bool TStampSelectW::AtHome() const {
  return FAtHome;
}

void TStampSelectW::Close() {
  close();
}

void TStampSelectW::PopupActionBar1Popup() {
  const TSysInfo *sys = Sys();
  const bool page = ThumGrroup() == kPageGroup && sys && sys->SysMode() == smAuthor;
  // These items serve the page list in author mode and are hidden for other lists.
  for (QAction *item : {Home1, N_DeletePage, N_AddPage, N_ShowProperty, N1})
    item->setVisible(page);
  TMetaBook *book = CurrentBook(FContext);
  // Page 0 is the common page; "ページ削除" is not offered for it.
  if (page && book && book->Page() == 0) N_DeletePage->setVisible(false);
  if (ThumGrroup() == kStampGroup && FStampClass == u"ユーザー")
    N_ShowProperty->setData(QStringLiteral("UserStampDelete"));
  else
    N_ShowProperty->setData(QStringLiteral("DeletePage"));
}

// Removes the active stamp's record from the catalogue after asking, saves the catalogue and
// rebuilds the cache from it. The picture file itself is not deleted here.
void TStampSelectW::UserStampDeleteActionExecute() {
  if (!FThumbList || !FThumbList->ActivThumb()) return;
  const QString file = FThumbList->ActivThumb()->FilePath;
  const QString bare = BareFileName(file);
  if (MessageBox(FContext.Platform())
          .Show(bare + QStringLiteral("を削除します。よろしいですか？"), QString(),
                TMsgButtons::mbOKCancel) != TMsgResult::mrOk)
    return;
  const TCatalogueFilter saved = FStampList.Filter();
  const bool filtered = FStampList.Filtered();
  // The record is matched by its file exactly (a name may hold any sign);
  // a record that names the picture by its path in the stamp folder is the
  // same picture.
  TCatalogueFilter match;
  match.File = file;
  // Tries the name as the entry gives it, then the path in the stamp folder, then the bare name,
  // and stops at the first that matches a record.
  if (!FStampList.DeleteFirst(match)) {
    match.File = FContext.StampFolder + bare;
    if (!FStampList.DeleteFirst(match)) {
      match.File = bare;
      FStampList.DeleteFirst(match);
    }
  }
  FStampList.SaveToFile(FContext.Platform(), StampCatalogueFile(FContext));
  CreateNewStampList();
  FStampList.SetFilter(saved);
  FStampList.SetFiltered(filtered);
}

// ---- Events ----

void TStampSelectW::showEvent(QShowEvent *aEvent) {
  QWidget::showEvent(aEvent);
  // A window left partly beyond the left edge of the desktop is brought back to x = 0.
  if (x() < 0) move(0, y());
  HangTable();
  // While the window was hidden the bar counted as invisible and painting started at position 1;
  // now the real position holds.
  PaintVisiblePage();
  if (FThumbList)
    FThumbList->DrawActiv(ScrollBar1->value() + std::max(1, FThumbList->ThumbsAtPage()) - 1);
}

void TStampSelectW::closeEvent(QCloseEvent *aEvent) {
  if (FThumbList) {
    // The emptied group marks the palette as showing no list. The next command sets a group again
    // before it shows the window.
    FThumbList->ThumGrroup.clear();
    FThumbList->EraseActive(false);
  }
  QWidget::closeEvent(aEvent); // only hidden: the window lives on
}

void TStampSelectW::resizeEvent(QResizeEvent *aEvent) {
  QWidget::resizeEvent(aEvent);
  if (!FThumbList) return;
  if (TDrawTable *table = FThumbList->SlideTable()) {
    // A new size may change the columns and the thumbnails per page, so the table is laid out
    // before the bar's figures are worked out.
    table->setGeometry(ThumbPanel->rect());
    table->Relayout();
  }
  const int page = std::max(1, FThumbList->ThumbsAtPage());
  const int count = FThumbList->Count();
  const QSignalBlocker block(ScrollBar1);
  ScrollBar1->setMaximum(std::max(count, page));
  ScrollBar1->setPageStep(page);
  ScrollBar1->setSingleStep(FThumbList->Cols());
  ScrollBar1->setVisible(page < count);
  // A width that changed the columns: the list starts on a row again.
  ScrollBar1->setValue(RowStart(ScrollBar1->value()));
  if (isVisible()) {
    if (!ScrollBar1->isVisible()) ScrollBar1->setValue(1);
    PaintVisiblePage();
    FThumbList->DrawActiv(ScrollBar1->value() + page - 1);
  }
}

void TStampSelectW::wheelEvent(QWheelEvent *aEvent) {
  if (!FThumbList) return;
  const int row = FThumbList->Cols();
  // One row per event; the bar keeps the value within its range, and the change reaches
  // ScrollBar1Change through the signal.
  ScrollBar1->setValue(ScrollBar1->value() + (aEvent->angleDelta().y() > 0 ? -row : row));
  aEvent->accept();
}

void TStampSelectW::StartMove(QPoint aGlobal) {
  // Moved by the program, not by the window system's move: a system move
  // begun by a press that is released at once would follow the mouse until
  // the next click.
  FAtHome = false;
  FMoveFrom = aGlobal - pos();
}

// Moves the window during a drag and tells whether the event was used up. FMoveFrom is the
// pointer's offset from the window's corner: window at (100, 50) and press at (130, 60) give (30,
// 10), so the pointer at (200, 90) puts the window at (170, 80). A release ends the drag and
// counts as used; a move without the left button ends it too, but is passed on.
bool TStampSelectW::FollowMouse(QMouseEvent *aEvent) {
  if (!FMoveFrom) return false;
  if (aEvent->type() == QEvent::MouseMove && (aEvent->buttons() & Qt::LeftButton)) {
    move(aEvent->globalPosition().toPoint() - *FMoveFrom);
    return true;
  }
  FMoveFrom.reset();
  return aEvent->type() == QEvent::MouseButtonRelease;
}

void TStampSelectW::mousePressEvent(QMouseEvent *aEvent) {
  if (aEvent->button() == Qt::LeftButton) StartMove(aEvent->globalPosition().toPoint());
}

void TStampSelectW::mouseMoveEvent(QMouseEvent *aEvent) {
  FollowMouse(aEvent);
}

void TStampSelectW::mouseReleaseEvent(QMouseEvent *aEvent) {
  FollowMouse(aEvent);
}

// Lets the tables and panels serve as drag handles. A left press on a thumbnail passes through to
// the table; elsewhere it starts a move and is consumed. Moves and releases pass through as long
// as no drag is on.
bool TStampSelectW::eventFilter(QObject *aWatched, QEvent *aEvent) {
  auto *table = dynamic_cast<TDrawTable *>(aWatched);
  switch (aEvent->type()) {
  case QEvent::MouseButtonPress: {
    auto *mouse = static_cast<QMouseEvent *>(aEvent);
    if (mouse->button() != Qt::LeftButton) break;
    // An empty spot of a table, or the window's own panels: the window moves.
    if (table && table->ThumbAt(TPoint{int(mouse->position().x()), int(mouse->position().y())}))
      break;
    StartMove(mouse->globalPosition().toPoint());
    return true;
  }
  case QEvent::MouseMove:
  case QEvent::MouseButtonRelease:
    if (FollowMouse(static_cast<QMouseEvent *>(aEvent))) return true;
    break;
  default:
    break;
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void TStampSelectW::contextMenuEvent(QContextMenuEvent *aEvent) {
  PopupActionBar1Popup();
  // The user's own stamps have a menu with just the deletion; for other lists the common menu
  // opens with the items set above.
  if (ThumGrroup() == kStampGroup && FStampClass == u"ユーザー") {
    FUserStampDeleteMenu->popup(aEvent->globalPos());
    return;
  }
  PopupActionBar1->popup(aEvent->globalPos());
}

// ---- Start-up ----

void ReadyPaletteWindow(TCoreContext &aContext) {
  // The stamp folder the book's stamps are read from, as the window sets it.
  aContext.StampFolder = GetDataFolder(aContext) + QStringLiteral("/Stamp/");
  TCommandModule *module = CommandModule(aContext);
  if (!module) return;
  TUserAction &ua = module->Actions();
  // Each command finds the palette when it runs: the window may be made
  // only then.
  const auto bind = [&aContext, &ua](const QString &aName,
                                     std::function<void(TStampSelectW &, TAction *)> aRun) {
    ua.SetHandler(aName, [&aContext, aRun = std::move(aRun)](TAction *aAction) {
      // Running the command may destroy the window, so it is held by a QPointer and tested again
      // before Show.
      const QPointer<TStampSelectW> palette(StampSelectW(aContext));
      if (!palette) return;
      aRun(*palette, aAction);
      if (palette) palette->Show();
    });
    if (TAction *action = ua.Action(aName)) action->SetEnabled(true);
  };
  for (const char *name : {"FigureObjs", "MathTools", "TextObjs"})
    bind(QString::fromLatin1(name), [](TStampSelectW &p, TAction *a) {
      // The list opened is named by the command's caption without its hotkey, so changing that
      // caption changes the class looked for.
      p.SetObjectClass(TUserAction::StripHotkey(a->Caption()));
    });
  // "プログラム": the sprite and the block kinds, the way into block programs.
  bind(QStringLiteral("ProgrammingObj"), [](TStampSelectW &p, TAction *a) {
    p.SetObjectClass(TUserAction::StripHotkey(a->Caption()));
  });
  bind(QStringLiteral("FunctionObjs"), [](TStampSelectW &p, TAction *) {
    // "機能" before "Filter=" becomes the group under which StampMouseDown opens the folder chooser.
    p.SetObjectClass(QStringLiteral("機能 Filter=(Class='アクション' or Class='ボタン')"));
  });
  bind(QStringLiteral("UserObj"),
       [](TStampSelectW &p, TAction *) { p.SetUserObjList(QStringLiteral("ユーザー")); });
  for (int no = 1; no <= 17; ++no)
    bind(QStringLiteral("Stamp%1").arg(no), [](TStampSelectW &p, TAction *a) {
      p.SetStampClass(TUserAction::StripHotkey(a->Caption()));
    });
  bind(QStringLiteral("PageList"),
       [](TStampSelectW &p, TAction *) { p.SetPageList(QString::fromUtf16(kPageListTitle), 0); });
  // The saved pages: the book's thumbnail is made anew, the page list
  // shown, then the saved-page list (which closes the window when it holds
  // none).
  ua.SetHandler(QStringLiteral("PageLoad"), [&aContext](TAction *) {
    const QPointer<TStampSelectW> palette(StampSelectW(aContext));
    if (!palette) return;
    TMetaBook *book = CurrentBook(aContext);
    if (book) book->MakeThumbnail();
    palette->SetPageList(QString::fromUtf16(kPageListTitle), book ? book->Page() : 0);
    if (palette) palette->SetSavePageList(QStringLiteral("保存ページ一覧"));
  });
  if (TAction *action = ua.Action(QStringLiteral("PageLoad"))) action->SetEnabled(true);
  // "スタンプ追加": the program's entry form, shown modally.
  ua.SetHandler(QStringLiteral("UserStampAppend"), [&aContext](TAction *) {
    // The program's form is used when there is one; otherwise a form is made for this single
    // showing.
    if (TUserStampEntryForm *form = UserStampEntryForm(aContext)) {
      form->exec();
    } else {
      TUserStampEntryForm own(aContext);
      own.exec();
    }
  });
  if (TAction *action = ua.Action(QStringLiteral("UserStampAppend"))) action->SetEnabled(true);
}

std::unique_ptr<QWidget> NewObjSelect(TCoreContext &aContext) {
  auto palette = std::make_unique<TObjSelect>(aContext);
  // The base constructor registers the window just when none is there yet; this makes the new
  // palette the program's in either case. The caller owns the window, and the context keeps a
  // plain pointer that the destructor clears.
  SetPaletteWindow(aContext, palette.get());
  ReadyPaletteWindow(aContext);
  return palette;
}

void InstallPaletteWindow(TCoreContext &aContext) {
  AuthorWindowsContextOf(aContext);
  // Nothing is made yet: the shell calls these factories when it needs the windows. They hold
  // aContext by reference, so it must outlive them.
  TShellContext &shell = ShellContextOf(aContext);
  shell.UserStampEntryFactory = [&aContext] { return NewUserStampEntryForm(aContext); };
  shell.PaletteWindowFactory = [&aContext] { return NewObjSelect(aContext); };
  shell.PaletteReadier = [&aContext] { ReadyPaletteWindow(aContext); };
}

} // namespace lumora
