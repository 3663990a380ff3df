/*
 * Shows the folders and books of one folder as thumbnails and turns a click into opening,
 * presenting or inserting a book. ShowFolder fills the shelf, LayoutShelf sizes it, and a click
 * goes through eventFilter and the table's handlers to OpenEntry, which shows a folder in place or
 * closes the form and passes the file to OpenBook. Mode, folder and scroll position live in the
 * context, so they outlast the form. CloseMenu marks a close as a choice; closing it otherwise
 * ends the program once ConfirmQuit agrees. The form deletes itself on closing, so it must come
 * from new.
 */
#include "author_windows/BookMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "author_windows/AuthorWindowsContext.h"
#include "author_windows/ThumbTables.h"
#include "author_windows/Thumbnails.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Picture.h"
#include "platform/system/Exception.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/BookStream.h"
#include "shell/books/OpenFile.h"
#include "shell/commands/CommandModule.h"
#include "shell/commands/UserAction.h"
#include "shell/controls/Action.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ShellContext.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/AuthorCommands.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/ModeCreator.h"

namespace lumora {

namespace {

const QString kEdit = QStringLiteral("編集");
const QString kExec = QStringLiteral("実行");
const QString kInsert = QStringLiteral("挿入");

// Asks aText under the title of aContext.
bool Ask(const TCoreContext &aContext, const QString &aText) {
  return MessageBox(aContext.Platform())
             .Show(aText, ProgramTitle(aContext), TMsgButtons::mbYesCancel) == TMsgResult::mrYes;
}

// The name of the temporary media folder of aContext, which is never
// listed.
QString TempFolderName(const TCoreContext &aContext) {
  if (const TTempFileList *list = TTempFileList::Of(aContext)) {
    QString path = list->TempPath();
    // Trailing slashes go first so that the last part is a name: "/tmp/LM_Temp/" gives "LM_Temp".
    // A path of slashes alone ends up empty and takes the default below.
    while (path.endsWith(u'/'))
      path.chop(1);
    if (!path.isEmpty()) return BareFileName(path);
  }
  return QStringLiteral("LM_Temp");
}

// A folder picture of 160 x 120 on white: a folder, with an arrow up for
// the entry of the folder above.
std::unique_ptr<TPicture> FolderPicture(bool aUp) {
  auto picture = std::make_unique<TPicture>();
  TBitmap &bitmap = picture->Bitmap();
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(160, 120);
  TCanvas &canvas = bitmap.Canvas();
  canvas.Brush().SetColor(0xFFFFFF);
  canvas.FillRect({0, 0, 160, 120});
  // Colours are written blue first: 0x50C8F0 is blue 50, green C8 and red F0, hence the yellow.
  canvas.Pen().SetColor(0x2080A0);
  canvas.Brush().SetColor(0x50C8F0); // a yellow folder
  canvas.Polygon(std::vector<TPoint>{{40, 32}, {70, 32}, {76, 40}, {120, 40}, {120, 92}, {40, 92}});
  if (aUp) {
    canvas.Pen().SetColor(0x006000);
    canvas.Brush().SetColor(0x00A000);
    canvas.Polygon(
        std::vector<TPoint>{{80, 46}, {98, 66}, {88, 66}, {88, 86}, {72, 86}, {72, 66}, {62, 66}});
  }
  return picture;
}

QStringList BookExtensions() {
  return BookFileExts();
}

} // namespace

// ---- Globals ----

QString &MenuMode(TCoreContext &aContext) {
  // A reference into the context's part, so callers assign through it; asking makes the part when
  // it is missing. The three functions below work alike.
  return AuthorWindowsContextOf(aContext).MenuMode;
}

QString &MenuFolder(TCoreContext &aContext) {
  return AuthorWindowsContextOf(aContext).MenuFolder;
}

bool &MenuRootExisted(TCoreContext &aContext) {
  return AuthorWindowsContextOf(aContext).MenuRootExisted;
}

int &MenuScrollPos(TCoreContext &aContext) {
  return AuthorWindowsContextOf(aContext).MenuScrollPos;
}

QString MaterialFolderPath(const TCoreContext &aContext) {
  const TSysInfo *sys = SysInfoOf(aContext);
  // Empty without a system state; FormOpen then finds no folder to fall back on.
  return sys ? sys->MaterialFolder() : QString();
}

namespace msg {
QString NoNewFileWhileInserting() {
  return QStringLiteral("新規ファイルは挿入出来ません。");
}
QString QuitWhileInserting(const QString &aFile) {
  return QStringLiteral("編集中の\"") + aFile + QStringLiteral("\"があります。\r\n") +
         QStringLiteral("終了してもよろしいですか？");
}
QString DeleteFile(const QString &aName) {
  return u'"' + aName + QStringLiteral("\"を削除します。\r\nよろしいですか？");
}
QString DeleteFolder(const QString &aName) {
  return QStringLiteral("フォルダ\"") + aName +
         QStringLiteral("\"とその中のファイルを削除します。\r\nよろしいですか？");
}
QString FolderNameTaken() {
  return QStringLiteral("その名前のフォルダは作成できません。");
}
QString FolderNotMade() {
  return QStringLiteral("フォルダの作成に失敗しました。");
}
} // namespace msg

// Deletes as much of the tree as it can and answers whether the folder itself went. One file that
// cannot be removed does not stop the rest, but each folder above it stays and the answer is
// false.
bool DeleteFolderTree(const QString &aFolder) {
  const QFileInfo self(aFolder);
  if (self.isSymLink()) return QFile::remove(aFolder); // the link, not its target
  if (!self.isDir()) return false;
  bool all = true;
  const QDir dir(aFolder);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo &entry : entries) {
    // isDir() follows links, so the link test comes first: a link to a folder is removed itself
    // and its target is never entered.
    if (entry.isSymLink() || !entry.isDir()) {
      // A file that will not go is passed over; the folder then stays.
      if (!QFile::remove(entry.absoluteFilePath())) all = false;
    } else if (!DeleteFolderTree(entry.absoluteFilePath())) {
      all = false;
    }
  }
  return all && QDir().rmdir(aFolder);
}

// ---- TBookMenuForm ----

TBookMenuForm::TBookMenuForm(TCoreContext &aContext, QWidget *aParent)
    : QWidget(aParent), FContext(aContext) {
  setObjectName(QStringLiteral("BookMenuForm"));
  // close() deletes the form through deleteLater, so its members stay usable until control is back
  // in the event loop. OpenEntry, NewFileClick and a close from within the constructor rely on
  // this.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1016, 734);
  QPalette font = palette();
  font.setColor(QPalette::WindowText, Qt::yellow);
  setPalette(font);

  OpePanel = new QWidget(this);
  OpePanel->setFixedWidth(68);
  OpePanel->setAutoFillBackground(true);
  QPalette panel = OpePanel->palette();
  panel.setColor(QPalette::Window, ToQColor(0x406800));
  OpePanel->setPalette(panel);
  NewFileBtn = new QPushButton(QStringLiteral("新規"), OpePanel);
  NewFileBtn->setToolTip(QStringLiteral("新しくファイルを作る"));
  QuitBtn = new QPushButton(QStringLiteral("終了"), OpePanel);
  auto *buttons = new QVBoxLayout(OpePanel);
  buttons->addStretch();
  buttons->addWidget(NewFileBtn);
  buttons->addWidget(QuitBtn);
  OpePanel->hide();

  ThumbBox = new QScrollArea(this);
  ThumbBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // LayoutShelf sizes the host itself; a resizable widget would be fitted to the viewport by the
  // scroll area.
  ThumbBox->setWidgetResizable(false);
  // The wheel scrolls the shelf only while the box or something in it has the focus, so it must be
  // able to take it.
  ThumbBox->setFocusPolicy(Qt::StrongFocus);
  FShelfHost = new QWidget;
  // The scroll area takes ownership of the host here.
  ThumbBox->setWidget(FShelfHost);
  StatusBar = new QStatusBar(this);
  StatusBar->setAutoFillBackground(true);
  QPalette status = StatusBar->palette();
  status.setColor(QPalette::Window, ToQColor(WindowColor(aContext)));
  StatusBar->setPalette(status);

  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addWidget(OpePanel);
  row->addWidget(ThumbBox, 1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(row, 1);
  layout->addWidget(StatusBar);

  PopupMenu1 = new QMenu(this);
  NewFile = PopupMenu1->addAction(QStringLiteral("新規作成"));
  NewFile->setStatusTip(QStringLiteral("新しく作る"));
  FileOpenFromMenu = PopupMenu1->addAction(QStringLiteral("開く"));
  FileOpenFromMenu->setStatusTip(QStringLiteral("ファイルを開く"));
  PopupMenu1->addSeparator();
  FolderCreateMenu = PopupMenu1->addAction(QStringLiteral("フォルダ作成"));
  FileDeleteMenu = PopupMenu1->addAction(QStringLiteral("削除"));
  connect(NewFile, &QAction::triggered, this, [this] { NewFileClick(); });
  connect(FileOpenFromMenu, &QAction::triggered, this, [this] { FileOpenFromMenuClick(); });
  connect(FolderCreateMenu, &QAction::triggered, this, [this] { FolderCreateMenuClick(); });
  connect(FileDeleteMenu, &QAction::triggered, this, [this] { FileDeleteMenuClick(); });
  connect(NewFileBtn, &QPushButton::clicked, this, [this] { NewFileClick(); });
  // This is a plain close(), not CloseMenu(): FChosen stays false, so closeEvent asks if needed
  // and then ends the program.
  connect(QuitBtn, &QPushButton::clicked, this, [this] { close(); });

  // The work behind the menu sits in replaceable functions. This one captures the context and not
  // the form, because OpenEntry calls it when the form is already closed.
  OpenBook = [&aContext](const QString &aMode, const QString &aFile) {
    TCommandModule *module = CommandModule(aContext);
    TAuthorCreator *author = AuthorCreatorOf(SysInfoOf(aContext));
    if (!module) return;
    // A book refused while presenting comes back as an error after the
    // program has returned to authoring: it is said here, like an insert's.
    try {
      if (aMode == kEdit || aMode == kExec) {
        // Editing from a presentation goes back to authoring before the book is opened.
        if (aMode == kEdit && SystemInExec(aContext)) module->Docs().AuthoringExecute(nullptr);
        const bool opened = module->Docs().FileOpenAccept(aFile);
        // The presenting state is read again after the opening, so a presentation already running
        // is not started twice. A book that did not open is not presented.
        if (opened && aMode == kExec && !SystemInExec(aContext))
          module->Docs().ExecuteExecute(nullptr);
      } else if (TMetaBook *book = CurrentBook(aContext)) {
        TOpenFile inserter(*book, BookBaseForm(aContext), aFile, kInsert);
        if (!inserter.Insert() && !inserter.OpenError().isEmpty())
          SayToUser(aContext, inserter.OpenError());
      }
    } catch (const Exception &e) {
      SayToUser(aContext, e.Message());
    }
    // The author window shows the book unless presentation took it.
    if (!SystemInExec(aContext) && author) {
      // With no author window yet, one is made first, then shown and painted.
      if (!author->Form()) author->AuthorConstruct(poDesktopCenter);
      if (TAuthorForm *form = author->Form()) {
        form->show();
        form->PagePaint();
      }
    }
  };
  NewBook = [&aContext] {
    if (TCommandModule *module = CommandModule(aContext)) module->Docs().NewFileExecute();
  };
  // Without a command module, or when it has no QuitAll set, the application is ended directly.
  QuitAll = [&aContext] {
    TCommandModule *module = CommandModule(aContext);
    if (module && module->Docs().QuitAll)
      module->Docs().QuitAll();
    else
      QApplication::quit();
  };
  AskText = [this](const QString &aCaption, const QString &aPrompt) {
    // A cancelled dialog gives an empty text, which FolderCreateMenuClick takes as "do nothing".
    return QInputDialog::getText(this, aCaption, aPrompt);
  };

  TAuthorWindowsContext &windows = AuthorWindowsContextOf(aContext);
  // The first menu stays the registered one; a second made beside it does not replace it, and the
  // destructor clears the pointer only for the menu it names.
  if (!windows.BookMenu) windows.BookMenu = this;
  // InitFolders: the teaching-material folder is made when missing.
  windows.MenuMode = kEdit;
  const QString material = MaterialFolderPath(aContext);
  // Looked up before mkpath, because afterwards a folder just made would count as having existed.
  // ShowFolder uses the answer.
  windows.MenuRootExisted = QFileInfo(material).isDir();
  if (!windows.MenuRootExisted) QDir().mkpath(material);
  FormOpen();
}

TBookMenuForm::~TBookMenuForm() {
  // Asks without making: a part that is already gone must not come back only to store the scroll
  // position.
  if (TAuthorWindowsContext *windows = AuthorWindowsContextIfAny(FContext)) {
    if (windows->BookMenu == this) windows->BookMenu = nullptr;
    windows->MenuScrollPos = ThumbBox->verticalScrollBar()->value();
  }
  // The shelf goes ahead of the other members and of the child widgets it was built on, the host
  // and the scroll bar.
  FBookList.reset();
}

TSysInfo *TBookMenuForm::Sys() const {
  return SysInfoOf(FContext);
}

int TBookMenuForm::MenuCount() const {
  return FBookList ? FBookList->Count() : 0;
}

void TBookMenuForm::FormOpen() {
  ThumbBox->setAutoFillBackground(true);
  QPalette white = ThumbBox->palette();
  white.setColor(QPalette::Window, Qt::white);
  ThumbBox->setPalette(white);
  ThumbBox->viewport()->setPalette(white);
  FBookList = NewObject<TBookshelf>(FShelfHost);
  FBookList->Construct(ThumbBox->verticalScrollBar(), nullptr, nullptr);
  FBookList->ReMake();
  if (auto *table = dynamic_cast<TBookTable *>(FBookList->SlideTable())) {
    table->BackBrush = 0xFFFFFF;
    // The table's handlers are given only the sender. eventFilter sees the press before the table
    // does and leaves its button, modifiers and position in the FPress fields for this call.
    table->OnMouseDown = [this](TCommonObj *aSender) {
      FormMouseDown(aSender, FPressButton, FPressModifiers, FPressGlobal);
    };
    table->OnMouseUp = [this](TCommonObj *aSender) { FormMouseUp(aSender); };
    table->installEventFilter(this);
  }
  FUpHolder = FolderPicture(true);
  FBkHolder = FolderPicture(false);
  ThumbBox->viewport()->installEventFilter(this);
  // The palette window does not stand beside the shelf.
  if (IPaletteWindow *paletteWindow = PaletteWindowIfMade(FContext)) paletteWindow->Close();
  const QString &folder = MenuFolder(FContext);
  // The folder shown last is taken up again while it still exists; otherwise the teaching-material
  // folder is shown.
  const QString start =
      !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : MaterialFolderPath(FContext);
  // With nothing to show, a new book is started instead. CloseMenu keeps this close from ending
  // the program, and MenuConstruct recognises the case by MenuCount() being 0.
  if (ShowFolder(start) <= 0) {
    if (NewBook) NewBook();
    CloseMenu();
    return;
  }
  // The shelf is laid out and its thumbnails painted when the menu shows:
  // start-up makes a menu that a book named on the command line frees
  // unseen.
  FScrollToRestore = MenuScrollPos(FContext);
  if (isVisible()) RestoreShelf();
}

void TBookMenuForm::RestoreShelf() {
  LayoutShelf();
  // The layout has to come first, since a scroll bar cuts a value down to its present range. The
  // position is used once; showing the form again finds -1 and leaves the scrolling alone.
  if (FScrollToRestore >= 0) ThumbBox->verticalScrollBar()->setValue(FScrollToRestore);
  FScrollToRestore = -1;
}

void TBookMenuForm::AddFolderEntries(const QString &aPath) {
  const QString temp = TempFolderName(FContext);
  QStringList folders;
  const QDir dir(aPath);
  for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    if (name != temp) folders << dir.absoluteFilePath(name);
  QString own = aPath;
  while (own.size() > 1 && own.endsWith(u'/'))
    own.chop(1);
  // The root of the browsing gets no entry for the folder above. Elsewhere the entry keeps its
  // "/.." unresolved: FormMouseDown knows it by that name, and OpenEntry cleans it, so
  // "/docs/a/.." leads to "/docs".
  if (own != FRootPath)
    FBookList->AddThumb(FUpHolder.get(),
                        {own + QStringLiteral("/.."), QStringLiteral("一つ上へ．．")}, -1);
  for (const QString &folder : folders)
    FBookList->AddThumb(FBkHolder.get(), {folder, QFileInfo(folder).completeBaseName()}, -1);
}

// Refills the shelf from aPath and answers how many entries it holds, folders included. It does
// not lay them out, so a visible menu needs LayoutShelf afterwards.
int TBookMenuForm::ShowFolder(const QString &aPath) {
  FBookList->Clear();
  const QString path = QDir::cleanPath(aPath);
  // The folder is refused only if the material folder was missing at the start as well. The shelf
  // is empty by then, but MenuFolder keeps its former value.
  if (!MenuRootExisted(FContext) && !QFileInfo(path).isDir()) return 0;
  MenuFolder(FContext) = path;
  AddFolderEntries(path);
  std::unique_ptr<TMetaBook> reader = NewObject<TMetaBook>();
  FBookList->CreateThumb(*reader, path, BookExtensions(), true);
  if (FBookList->Count() > 0) {
    // The title names the folder relative to the common documents: with "/docs" as that folder,
    // "/docs/math/one" shows as "math/one".
    const QString relative = QDir(GetCommonDocumentsFolder(FContext)).relativeFilePath(path);
    setWindowTitle(ProgramTitle(FContext) + QStringLiteral("  《") + relative +
                   QStringLiteral("》"));
    // A newly listed folder starts at the top, and a position still waiting for RestoreShelf
    // belongs to another listing.
    ThumbBox->verticalScrollBar()->setValue(0);
    FScrollToRestore = -1;
  }
  return FBookList->Count();
}

void TBookMenuForm::LayoutShelf() {
  TDrawTable *table = FBookList ? FBookList->SlideTable() : nullptr;
  // The cast also gives null for a null table, so this one test covers a missing shelf, a missing
  // table and another kind of table.
  auto *book = dynamic_cast<TBookTable *>(table);
  if (!book) return;
  const int width = std::max(1, ThumbBox->viewport()->width());
  // The host is sized twice: first to the viewport so that the table can arrange itself in that
  // width, then to the height this takes. In a viewport 700 high, a range of 1800 makes the host
  // 1800 high, while a range of 300 leaves it at 700, so the table still fills the view.
  FShelfHost->resize(width, std::max(1, ThumbBox->viewport()->height()));
  book->Relayout();
  const int range = book->GetRange();
  FShelfHost->resize(width, std::max(range, ThumbBox->viewport()->height()));
  book->SetDrawHeight(FShelfHost->height());
  FBookList->PaintThumbPage(1, FBookList->Count());
  book->update();
}

void TBookMenuForm::OpenEntry(const QString &aPath) {
  // A copy of its own is needed: aPath can be the FilePath of a thumbnail, and ShowFolder clears
  // the shelf it stands on.
  const QString path = QDir::cleanPath(aPath);
  if (QFileInfo(path).isDir()) {
    ShowFolder(path);
    LayoutShelf();
    return;
  }
  const QString mode = MenuMode(FContext);
  if (TSysInfo *sys = Sys()) {
    MonitorSetter(FContext).SaveFormRect(this);
    // Inserting keeps the open book's own name: saving must not go to the
    // file whose pages were taken in.
    if (mode == kEdit || mode == kExec) sys->FileName = path;
  }
  ClearBookStream(FContext);
  // The menu goes first: the book then opens in a window of its own.
  CloseMenu();
  if (OpenBook) OpenBook(mode, path);
}

void TBookMenuForm::FormMouseDown(TCommonObj *aSender, Qt::MouseButton aButton,
                                  Qt::KeyboardModifiers aModifiers, QPoint aGlobal) {
  ThumbBox->setFocus();
  auto *entry = dynamic_cast<TThumbnail *>(aSender);
  if (aButton == Qt::LeftButton) {
    // Set anew on each left press, so a plain click also turns off what an earlier Ctrl+Shift
    // click turned on.
    FContext.ReloadPictures =
        aModifiers.testFlag(Qt::ShiftModifier) && aModifiers.testFlag(Qt::ControlModifier);
  } else if (aButton == Qt::RightButton) {
    // Kept for the menu's actions, which run after this call. It is empty for a press beside the
    // entries, where the menu offers making things rather than opening or deleting.
    rFile = entry ? entry->FilePath : QString();
    NewFile->setVisible(!entry);
    FolderCreateMenu->setVisible(!entry);
    FileOpenFromMenu->setVisible(entry != nullptr);
    FileDeleteMenu->setVisible(entry != nullptr);
    // The entry for the folder above gets no menu, so it cannot be deleted from here.
    if (!entry || BareFileName(entry->FilePath) != u"..") PopupMenu1->popup(aGlobal);
  }
}

void TBookMenuForm::FormMouseUp(TCommonObj *aSender) {
  auto *entry = dynamic_cast<TThumbnail *>(aSender);
  if (!entry) return;
  ThumbBox->setFocus();
  // Comes last, as opening a folder clears the shelf that aSender belongs to.
  OpenEntry(entry->FilePath);
}

// True lets the program end. Only inserting asks, since a book is then open behind the menu; its
// name is still in FileName because OpenEntry leaves that alone when inserting.
bool TBookMenuForm::ConfirmQuit() {
  if (SystemInExec(FContext)) return true;
  if (MenuMode(FContext) == kInsert) {
    const QString file = Sys() ? Sys()->FileName : QString();
    return Ask(FContext, msg::QuitWhileInserting(BareFileName(file)));
  }
  return true;
}

void TBookMenuForm::NewFileClick() {
  if (MenuMode(FContext) == kInsert) {
    SayToUser(FContext, msg::NoNewFileWhileInserting());
    return;
  }
  if (Sys()) MonitorSetter(FContext).SaveFormRect(this);
  // The menu is closed before the new book is made; the NewBook member is still there, as deletion
  // waits for the event loop.
  CloseMenu();
  if (NewBook) NewBook();
}

void TBookMenuForm::FileOpenFromMenuClick() {
  if (!rFile.isEmpty()) OpenEntry(rFile);
}

void TBookMenuForm::FolderCreateMenuClick() {
  const QString name =
      AskText ? AskText(QStringLiteral("フォルダの新規作成"), QStringLiteral("フォルダ名"))
              : QString();
  if (name.isEmpty()) return;
  const QString path = MenuFolder(FContext) + u'/' + name;
  // This finds files as well as folders, and also "." and "..", which exist in the folder shown.
  if (QFileInfo::exists(path)) {
    SayToUser(FContext, msg::FolderNameTaken());
    return;
  }
  // One folder of this name, directly in the folder shown.
  if (name.contains(u'/') || name == u"." || name == u".." || !QDir().mkdir(path)) {
    SayToUser(FContext, msg::FolderNotMade());
    return;
  }
  ShowFolder(MenuFolder(FContext));
  LayoutShelf();
}

void TBookMenuForm::FileDeleteMenuClick() {
  const QString path = rFile;
  const QFileInfo info(path);
  const QString bare = BareFileName(path);
  if (info.isSymLink() || info.isFile()) {
    // A link, even to a folder, goes as a link.
    if (Ask(FContext, info.isDir() ? msg::DeleteFolder(bare) : msg::DeleteFile(bare)))
      QFile::remove(path);
  } else if (info.isDir()) {
    // What could not be deleted appears again, because the folder is listed anew below whatever
    // the outcome.
    if (Ask(FContext, msg::DeleteFolder(bare))) DeleteFolderTree(path);
  } else {
    // The entry has gone from the disk since the press, or is neither file nor folder; the shelf
    // is left as it is.
    return;
  }
  const int position = ThumbBox->verticalScrollBar()->value();
  ShowFolder(MenuFolder(FContext));
  LayoutShelf();
  // ShowFolder has scrolled to the top. The old position returns only if the shorter shelf still
  // reaches it: 900 is restored with a maximum of 1000, but with 700 the view stays at the top.
  if (position <= ThumbBox->verticalScrollBar()->maximum())
    ThumbBox->verticalScrollBar()->setValue(position);
}

void TBookMenuForm::CloseMenu() {
  // Tells closeEvent to accept without a question and without QuitAll; it must be set before
  // close().
  FChosen = true;
  close();
}

void TBookMenuForm::showEvent(QShowEvent *aEvent) {
  QWidget::showEvent(aEvent);
  OpePanel->show();
  const QString documents = QDir::cleanPath(GetCommonDocumentsFolder(FContext));
  const QString material = QDir::cleanPath(MaterialFolderPath(FContext));
  // FRootPath is the folder above which the menu offers no way up: the common documents if they
  // hold the material folder, else the desktop. The added slash keeps "/docs2/x" from counting as
  // inside "/docs".
  if (material.startsWith(documents + u'/'))
    FRootPath = documents;
  else
    FRootPath = QDir::cleanPath(QDir::homePath() + QStringLiteral("/Desktop"));
  RestoreShelf();
}

void TBookMenuForm::closeEvent(QCloseEvent *aEvent) {
  if (FChosen) {
    aEvent->accept();
    return;
  }
  // Closing the menu while it stands ends the program.
  if (!ConfirmQuit()) {
    aEvent->ignore();
    return;
  }
  aEvent->accept();
  // Runs after the close is accepted; a refused close returned above and the menu stays open.
  if (QuitAll) QuitAll();
}

void TBookMenuForm::resizeEvent(QResizeEvent *aEvent) {
  QWidget::resizeEvent(aEvent);
  LayoutShelf();
}

bool TBookMenuForm::eventFilter(QObject *aWatched, QEvent *aEvent) {
  // The press is only noted, not consumed: it goes on to the table, whose OnMouseDown reads these
  // fields.
  if (aEvent->type() == QEvent::MouseButtonPress) {
    auto *mouse = static_cast<QMouseEvent *>(aEvent);
    FPressButton = mouse->button();
    FPressModifiers = mouse->modifiers();
    FPressGlobal = mouse->globalPosition().toPoint();
  } else if (aEvent->type() == QEvent::Wheel && aWatched == ThumbBox->viewport()) {
    if (ThumbBox->hasFocus() || ThumbBox->isAncestorOf(QApplication::focusWidget())) {
      QScrollBar *bar = ThumbBox->verticalScrollBar();
      // Each wheel event moves three single steps whatever the size of its delta: with a step of
      // 20, 60 pixels.
      const int step = 3 * bar->singleStep();
      bar->setValue(bar->value() +
                    (static_cast<QWheelEvent *>(aEvent)->angleDelta().y() > 0 ? -step : step));
    }
    // Consumed even when nothing was scrolled, so the scroll area does not add its own wheel
    // movement.
    return true;
  } else if (aEvent->type() == QEvent::Resize && aWatched == ThumbBox->viewport()) {
    // The viewport also changes without the form doing so, for example when the scroll bar appears
    // and takes some of its width.
    LayoutShelf();
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// ---- Making a menu ----

TBookMenuForm *MenuConstruct(TCoreContext &aContext, const QString &aMode) {
  // One menu at a time: while one is registered, null is returned and the mode in use is not
  // touched.
  if (AuthorWindowsContextOf(aContext).BookMenu) return nullptr;
  auto *menu = new TBookMenuForm(aContext);
  QPointer<TBookMenuForm> guard(menu);
  // The constructor may already have closed the menu for want of entries; it is then waiting to be
  // deleted and must not be shown.
  if (!guard || menu->MenuCount() <= 0) return nullptr;
  // Set after the constructor, which puts the mode back to editing.
  MenuMode(aContext) = aMode;
  menu->show();
  // When inserting, the author window with the receiving book stays in view.
  if (aMode != kInsert)
    if (TAuthorCreator *author = AuthorCreatorOf(SysInfoOf(aContext)); author && author->Form())
      author->Form()->hide();
  return menu;
}

void InstallBookMenu(TCoreContext &aContext) {
  AuthorWindowsContextOf(aContext);
  // The factory does two jobs: each call connects and enables the menu commands if there is a
  // command module, and only with aMakeMenu does it also make a menu, which it returns without
  // showing.
  ShellContextOf(aContext).BookMenuFactory = [&aContext](bool aMakeMenu) -> IBookMenu * {
    if (TCommandModule *module = CommandModule(aContext)) {
      TUserAction &ua = module->Actions();
      ua.SetHandler(QStringLiteral("BookMenu"), [&aContext](TAction *) {
        // If CloseDlg answers false, the menu is not made.
        if (!CloseDlg(aContext, true)) return;
        MenuConstruct(aContext, SystemInExec(aContext) ? kExec : kEdit);
      });
      ua.SetHandler(QStringLiteral("FileInsertMenu"), [&aContext](TAction *) {
        // Pages cannot be inserted while presenting, so the command then does nothing.
        if (!SystemInExec(aContext)) MenuConstruct(aContext, kInsert);
      });
      for (const char *name : {"BookMenu", "FileInsertMenu"})
        if (TAction *action = ua.Action(QString::fromLatin1(name))) action->SetEnabled(true);
    }
    if (!aMakeMenu) return nullptr;
    auto *menu = new TBookMenuForm(aContext);
    return menu;
  };
}

} // namespace lumora
