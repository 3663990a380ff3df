#include "shell/modes/ModeCreator.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "core/book/BookMessages.h"
#include "core/book/MetaBook.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "platform/text/IniFile.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/BookStream.h"
#include "shell/books/OpenFile.h"
#include "shell/controls/Action.h"
#include "shell/controls/ShellContext.h"
#include "shell/controls/ToolGlyphs.h"
#include "shell/input/Adsorb.h"
#include "shell/input/Grips.h"
#include "shell/input/PaletteChoice.h"
#include "shell/modes/AuthorCommands.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/modes/CommandActions.h"
#include "shell/props/PropServer.h"
#include "shell/undo/AbUndo.h"

namespace lumora {

namespace {

// The pictures the thumbnails of aBook's pages show, by page index; the
// page being left gets none, so that its latest changes are drawn again.
std::vector<TBitmap> PageThumbnails(const TMetaBook &aBook) {
  std::vector<TBitmap> thumbs(size_t(std::max(aBook.Count(), 0)));
  for (int i = 0; i < aBook.Count(); ++i) {
    const TMetaPage *page = aBook.Pages(i);
    if (page && page != aBook.WorkPage)
      if (const TBitmap *picture = page->ThumbnailPicture()) thumbs[size_t(i)] = *picture;
  }
  return thumbs;
}

// The pages of aBook from aFirst on show the thumbnails kept for them, when
// aThumbs holds one for every page of the book.
void ShowKeptThumbnails(TMetaBook &aBook, const std::vector<TBitmap> &aThumbs, int aFirst) {
  if (aThumbs.size() != size_t(std::max(aBook.Count(), aBook.PagesStored))) return;
  for (int i = std::max(aFirst, 0); i < aBook.Count(); ++i)
    if (TMetaPage *page = aBook.Pages(i)) page->KeepThumbnailPicture(aThumbs[size_t(i)]);
}

// Whether aThumbs gives every page of aBook from 2 on a thumbnail: the book
// read back then needs no page made for its thumbnails (page 1, shown
// first, draws its own).
bool EveryLaterPageKeepsItsThumbnail(const TMetaBook &aBook, const std::vector<TBitmap> &aThumbs) {
  if (aThumbs.size() != size_t(std::max(aBook.Count(), aBook.PagesStored))) return false;
  for (size_t i = 2; i < aThumbs.size(); ++i)
    if (aThumbs[i].Empty()) return false;
  return true;
}

// The base form paints nothing while the book is exchanged.
class TLoadingGuard {
public:
  explicit TLoadingGuard(TBaseForm *aBase) : FBase(aBase) { FBase->Loading = true; }
  ~TLoadingGuard() { FBase->Loading = false; }
  TLoadingGuard(const TLoadingGuard &) = delete;
  TLoadingGuard &operator=(const TLoadingGuard &) = delete;

private:
  TBaseForm *FBase;
};

} // namespace

namespace msg {

QString CannotPresent(const QString &aFile) {
  return QStringLiteral("「") + QFileInfo(aFile).fileName() +
         QStringLiteral("」を実行モードで表示できませんでした。");
}

QString CannotReturnToAuthoring(const QString &aFile, bool aReopened) {
  return QStringLiteral("「") + QFileInfo(aFile).fileName() +
         QStringLiteral("」を編集モードに戻せませんでした。") +
         (aReopened ? QStringLiteral("保存されているファイルを開き直しました。")
                    : QStringLiteral("新しいファイルを開きました。"));
}

QString CannotSwitchMode(const QString &aFile) {
  return QStringLiteral("「") + QFileInfo(aFile).fileName() +
         QStringLiteral("」の表示を切り替えられませんでした。");
}

} // namespace msg

void SetFileOpener(TCoreContext &aContext, TFileOpen aOpener) {
  if (aOpener)
    ShellContextOf(aContext).FileOpener = std::move(aOpener);
  else if (TShellContext *shell = ShellContextIfAny(aContext))
    shell->FileOpener = nullptr;
}

void RunFileOpener(TCoreContext &aContext, const QString &aFileName) {
  const TShellContext *shell = ShellContextIfAny(aContext);
  if (shell && shell->FileOpener) {
    // A copy: the opener may replace itself while it runs.
    const TFileOpen opener = shell->FileOpener;
    opener(aFileName);
    return;
  }
  OpenInCurrentMode(aContext, aFileName);
}

void OpenInCurrentMode(const TCoreContext &aContext, const QString &aFileName) {
  TMetaBook *book = CurrentBook(aContext);
  if (!book) return;
  TCoreContext &context = ContextOf(*book);
  if (const TSysInfo *sys = SysInfoOf(context); !sys || sys->SysMode() == smAuthor) {
    OpenCommandLineDocument(*book, aFileName);
    return;
  }
  // Presentation: the reader's refusal (an older book) goes to the caller.
  const TOpenResult result =
      TOpenFile(*book, BookBaseForm(context), aFileName, QStringLiteral("実行")).Open();
  if (!result.Opened())
    throw Exception(result.Message.isEmpty() ? msg::NotABook(aFileName) : result.Message);
  ShowOpening(context, result);
}

// ---- TAuthorCreator ----

TAuthorCreator::TAuthorCreator(TCoreContext &aContext, TBaseForm *aBase)
    : FContext(aContext), FBase(aBase) {
  // The window's commands exist before the window binds its buttons.
  FCommands = std::make_unique<TAuthorCommands>(
      FContext,
      [this] {
        if (FForm) FForm->PagePaint();
      },
      [this] {
        if (FForm) FForm->close();
      });
  const TStyleSettings style = ReadStyleSettings(FContext, 14014425);
  SetWindowColor(FContext, style.Color);
  CreateBookStream(FContext);
  CreateAuthorBook();
  if (TSysInfo *sys = Sys()) sys->SetGrabHandle(FHandler);
  FBook->WinWidth = style.Width;
  FBook->WinHeight = style.Height;
}

TSysInfo *TAuthorCreator::Sys() const {
  return SysInfoOf(FContext);
}

TAuthorCreator::~TAuthorCreator() {
  if (FHandler) FHandler->CreateNullEvent();
  FreeBookStream(FContext);
  for (std::unique_ptr<TAuthorForm> *form : {&FForm, &FLeftForm})
    if (*form) {
      (*form)->CanQuit = false;
      (*form)->ReleaseBase();
      form->reset();
    }
  delete FHandler;
  FHandler = nullptr;
  if (FBook) {
    FBook->CloseBook();
    FBook->Clear();
    if (CurrentBook(FContext) == FBook.get()) SetCurrentBook(FContext, nullptr);
    FBook.reset();
  }
}

void TAuthorCreator::CreateAuthorBook() {
  FBook = NewObject<TAuthorBook>();
  SetCurrentBook(FContext, FBook.get());
  FBook->Name = FBook->CreateName(false);
  FBook->OnPage = [this](TMetaBook *) { AuthorPageChanged(); };
  FHandler =
      new TAuthorHandler(FContext, FBase, FBase, [this] { return CurrentWorkPage(FContext); });
  FHandler->Construct(nullptr);
}

bool TAuthorCreator::WindowExists() const {
  return FForm != nullptr;
}

bool TAuthorCreator::WindowShowing() const {
  return FForm && FForm->isVisible();
}

int TAuthorCreator::ModePage() const {
  return FBook ? FBook->Page() : -1;
}

bool TAuthorCreator::CloseQuery() {
  return FForm ? FForm->FormCloseQuery() : true;
}

void ActivateHandler(TBaseForm *aBase, TMouseEventHandler *aHandler) {
  if (!aHandler) return;
  for (TMouseEventHandler *other :
       aBase->findChildren<TMouseEventHandler *>(QString(), Qt::FindDirectChildrenOnly))
    if (other != aHandler) other->hide();
  if (TSysInfo *sys = aHandler->Sys()) sys->SetGrabHandle(aHandler);
  aHandler->setGeometry(aBase->rect());
  aHandler->show();
  aHandler->raise();
  aHandler->CreateNormalEvent();
}

void TAuthorCreator::AuthorConstruct(TPosition aPosition) {
  if (!FForm) {
    FForm = std::make_unique<TAuthorForm>(FContext, FBase);
    FForm->CloseDlg = [this](bool aDlg) { return CloseDlg(FContext, aDlg); };
    FForm->QuitAll = [this] {
      FBase->FormClose();
      QApplication::quit();
    };
    FForm->AcceptDropFiles = [this](const QStringList &aFiles) {
      if (aFiles.isEmpty()) return;
      if (TSysInfo *sys = Sys()) sys->FileName = aFiles.first();
      RunFileOpener(FContext, aFiles.first());
    };
    if (OnFormMade) OnFormMade(*FForm, *FHandler);
  }
  TMonitorSetter &setter = MonitorSetter(FContext);
  const TPosition position = setter.authorRect().isEmpty() ? poDesktopCenter : aPosition;
  setter.SetForm(FForm.get(), FForm->BasePanel);
  if (position == poDefaultPosOnly) {
    if (!setter.authorRect().isEmpty() && !(FForm->windowState() & Qt::WindowMaximized)) {
      if (setter.fAuthorState == Qt::WindowNoState) FForm->setGeometry(setter.authorRect());
      FForm->setWindowState(setter.fAuthorState);
    }
  } else {
    // The frame the needed size counts is the one of the window's state.
    FForm->setWindowState(setter.FWindowState);
    setter.SetupAuthorRect(*FForm, FForm->getClient(FBook.get()));
    if (position == poDesktopCenter) CentreOnWorkArea(*FForm);
  }
  FHandler->ColorSample = FForm->FaceCl;
  ActivateHandler(FBase, FHandler);
}

void TAuthorCreator::AuthorPageChanged() {
  if (FHandler) FHandler->CreateNormalEvent();
  if (FForm) FForm->PagePaint();
  if (TAction *insert = CommandAction(FContext, QStringLiteral("FileInsertMenu")))
    insert->SetEnabled(FBook && FBook->Page() != 0);
  if (FBase->isVisible()) FBase->setFocus();
}

void TAuthorCreator::StoreAuthorBook() {
  if (!FBook || FBook->Page() < 0) return;
  try {
    if (TSysInfo *sys = Sys()) sys->ClearActive(FHandler ? FHandler->PropServ() : nullptr);
    if (FHandler && FHandler->GripGrabs()) FHandler->GripGrabs()->ClearGrab();
    ClearBookStream(FContext);
    if (FBook->WorkPage) FBook->WorkPage->Close();
    std::vector<TBitmap> thumbs = PageThumbnails(*FBook);
    // The next mode shows page 1 first, over the common page: the pages
    // behind them are written into the stream once it has painted.
    FillBookStreamFirstPages(FContext, *FBook, 2);
    KeepStreamThumbnails(FContext, std::move(thumbs));
  } catch (...) {
    CompleteBookStream(FContext);
    FBook->CloseBook();
    throw;
  }
  // The objects written are freed once the next mode's page has painted.
  FBook->CloseBookFreeingAfterPaint(FBase);
}

void TAuthorCreator::CloseAuthor(bool aCanQuit) {
  // What an earlier switch left goes first (with it the window it
  // closed): the pages written below are read until the book frees them.
  if (FBook) FBook->FreeLeftPages();
  if (FForm) {
    TMonitorSetter &setter = MonitorSetter(FContext);
    setter.setAuthorRect(NormalRect(*FForm));
    setter.fAuthorState = FForm->windowState();
    FForm->CanQuit = aCanQuit;
  }
  if (TSysInfo *sys = Sys())
    if (auto *snap = dynamic_cast<TAdsorb__ *>(sys->Adsorb())) snap->SetAdsorbMode(false);
  if (FForm) {
    FForm->close();
    FForm->ReleaseBase();
    FLeftForm = std::move(FForm);
  }
  try {
    StoreAuthorBook();
  } catch (...) {
    FLeftForm.reset();
    throw;
  }
  if (!FLeftForm) return;
  if (!FBook->LeftPagesPending()) {
    FLeftForm.reset();
    return;
  }
  // Freeing the window waits with the pages: the next mode's page shows
  // first.
  FBook->BeforeLeftPagesFreed = [this, before = std::move(FBook->BeforeLeftPagesFreed)] {
    if (before) before();
    FLeftForm.reset();
  };
}

void TAuthorCreator::ExecuteToAuthor() {
  int page = 1;
  TMetaBook *shown = CurrentBook(FContext);
  TLoadingGuard loading(FBase);
  TSysInfo *sys = Sys();
  IExecCreator *exec = sys ? sys->ExecutCreator : nullptr;
  if (exec && exec->WindowExists()) {
    page = exec->ModePage();
    exec->CloseMode(false);
  }
  SetCurrentBook(FContext, FBook.get());
  if (sys) sys->SetSysMode(smAuthor);
  QString failure;
  // The pages read back are those the thumbnails were drawn from.
  std::vector<TBitmap> thumbs = TakeStreamThumbnails(FContext);
  if (BookStreamEmpty(FContext)) {
    RunFileOpener(FContext, sys ? sys->FileName : QString());
    AuthorConstruct(poDesktopCenter);
  } else {
    if (shown && shown != FBook.get()) {
      FBook->WinWidth = shown->WinWidth;
      FBook->WinHeight = shown->WinHeight;
    }
    AuthorConstruct(poDefaultPosOnly);
    try {
      // The first page is read now, the others once it has painted.
      ReadBookStream(FContext, *FBook, true);
    } catch (const std::exception &) {
      // What presentation showed cannot be read back: the author book takes
      // none of it, and the book is opened again from its file.
      FBook->CloseBook();
      ClearBookStream(FContext);
      const QString file = sys ? sys->FileName : QString();
      const bool reopen = QFileInfo(file).isFile();
      if (reopen)
        RunFileOpener(FContext, file);
      else
        NewEmptyBook(*FBook);
      SetCurrentBook(FContext, FBook.get());
      failure = msg::CannotReturnToAuthoring(file, reopen);
      page = 1;
    }
    if (failure.isEmpty()) {
      if (FBook->WorkPage) FBook->WorkPage->SetZoom(1);
      TOpenAuthorBook opener(FBook.get(), QString());
      opener.Open(nullptr);
      ShowKeptThumbnails(*FBook, thumbs, 0);
      // The walk making pages for their thumbnails starts only when a page
      // came back without one: else nothing waits on it.
      const bool walk = !EveryLaterPageKeepsItsThumbnail(*FBook, thumbs);
      if (FBook->PagesPending())
        FBook->OnPagesRead = [this, thumbs = std::move(thumbs), first = FBook->Count(),
                              walk](TMetaBook *aBook) {
          ShowKeptThumbnails(*aBook, thumbs, first);
          ShowPagesRead(*aBook);
          if (IPaletteWindow *palette = PaletteWindow(FContext); palette && !walk)
            palette->RepaintThumbs();
        };
      if (walk)
        opener.DrawThumbnailsShownFirst(1);
      else
        opener.DrawThumbnail(1);
      opener.SetPage(1);
      FBook->FinishPagesAfterPaint(FBase);
    }
  }
  if (page > 1) FBook->SetPage(page);
  FForm->show();
  if (IPaletteWindow *palette = PaletteWindow(FContext)) {
    palette->SetPageList(QString::fromUtf16(kPageListTitle), 1);
    palette->Show();
  }
  FBase->setFocus();
  if (!failure.isEmpty()) throw Exception(failure);
}

TAuthorCreator *AuthorCreatorOf(const TSysInfo *aSys) {
  return aSys ? dynamic_cast<TAuthorCreator *>(aSys->AuthorCreator) : nullptr;
}

} // namespace lumora
