#include "presentation/ExecCreator.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "core/book/BookMessages.h"
#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/system/Exception.h"
#include "platform/system/Stream.h"
#include "presentation/Conductor.h"
#include "presentation/ExUndo.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecContext.h"
#include "presentation/ExecForm.h"
#include "presentation/ExecHandler.h"
#include "presentation/PageControl.h"
#include "presentation/PenSelector.h"
#include "presentation/SpriteList.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/BookStream.h"
#include "shell/controls/Action.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/controls/ShellContext.h"
#include "shell/input/Grips.h"
#include "shell/modes/CommandActions.h"
#include "shell/modes/ModeCreator.h"
#include "shell/startup/Startup.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

namespace {

constexpr TColor kExecWindowColor = 13159887;

// Runs a mode switch once the event that asked for it is over: the switch
// moves the page surface into another window, which must not happen under
// the surface's own key or mouse handling. It is dropped when aGuard (what
// the switch works on) is freed first; a failure is told in aContext.
void Later(const QObject &aGuard, const TCoreContext &aContext, std::function<void()> aRun) {
  QTimer::singleShot(0, &aGuard, [&aContext, aRun = std::move(aRun)] {
    try {
      aRun();
    } catch (const Exception &e) {
      SayToUser(aContext, e.Message());
    } catch (const std::exception &) {
      // Never the library's own English text.
      SayToUser(aContext, QStringLiteral("表示を切り替えられませんでした。"));
    }
  });
}

bool Near(long double a, long double b, long double aTolerance) {
  return std::fabs(double(a - b)) <= double(aTolerance);
}

} // namespace

TExecutCreator::TExecutCreator(TCoreContext &aContext, TBaseForm *aBase)
    : FContext(aContext), FBase(aBase) {
  const TStyleSettings style = ReadStyleSettings(FContext, kExecWindowColor);
  SetWindowColor(FContext, style.Color);
  CreateBookStream(FContext);
  CreateExecBooks();
  if (TSysInfo *sys = Sys()) sys->SetGrabHandle(FHandler);
  FBook->WinWidth = style.Width;
  FBook->WinHeight = style.Height;
  FSaveBook->WinWidth = style.Width;
  FSaveBook->WinHeight = style.Height;
  MakeActions();
}

TSysInfo *TExecutCreator::Sys() const {
  return SysInfoOf(FContext);
}

TExecutCreator::~TExecutCreator() {
  FLater.reset();
  for (const auto &action : FActions)
    UnregisterCommandAction(FContext, action.get());
  if (FHandler) FHandler->CreateNullEvent();
  FreeBookStream(FContext);
  if (FForm) {
    // The page surface is not the window's to free.
    if (FForm->isAncestorOf(FBase)) {
      FBase->hide();
      FBase->setParent(nullptr);
    }
    FForm.reset();
  }
  SetExecUndo(FContext, nullptr);
  FUndo.reset();
  delete FHandler;
  FHandler = nullptr;
  SpriteList(FContext).Stop();
  for (TMetaBook *book :
       {static_cast<TMetaBook *>(FBook.get()), static_cast<TMetaBook *>(FSaveBook.get())}) {
    if (!book) continue;
    book->CloseBook();
    book->Clear();
    if (CurrentBook(FContext) == book) SetCurrentBook(FContext, nullptr);
  }
  SetSaveBook(FContext, nullptr);
  SetExecBook(FContext, nullptr);
  FSaveBook.reset();
  FBook.reset();
}

void TExecutCreator::CreateExecBooks() {
  FBook = NewObject<TExecBook>();
  FBook->Name = FBook->CreateName(false);
  FBook->OnPage = [this](TMetaBook *) { ExecPageChanged(); };
  SetExecBook(FContext, FBook.get());
  FSaveBook = NewObject<TSaveBook>();
  FSaveBook->Name = FSaveBook->CreateName(false);
  SetSaveBook(FContext, FSaveBook.get());
  FHandler = new TExecHandler(FContext, FBase, FBase,
                              [&context = FContext] { return CurrentWorkPage(context); });
  FHandler->Construct(nullptr);
  FHandler->hide();
}

void TExecutCreator::MakeActions() {
  auto add = [this](const QString &aName, std::function<void()> aRun) {
    FActions.push_back(NewCommandAction(FContext, aName, std::move(aRun)));
  };
  auto mode = [this] {
    const TSysInfo *sys = Sys();
    return sys ? sys->SysMode() : smAuthor;
  };
  add(QStringLiteral("Execute"), [this, mode] {
    if (mode() == smAuthor) Later(*FLater, FContext, [this] { AuthorToExecute(); });
  });
  add(QStringLiteral("Authoring"), [this, mode] {
    const TSysInfo *sys = Sys();
    if (mode() != smExec || !sys || !sys->AuthorCreator) return;
    Later(*FLater, FContext, [this] {
      if (TSysInfo *now = Sys(); now && now->AuthorCreator) now->AuthorCreator->EnterMode();
    });
  });
  add(QStringLiteral("PageSave"), [this] { SavePage(); });
  add(QStringLiteral("ResetPage"), [this, mode] {
    if (mode() != smExec) return;
    ResetPage();
    if (FUndo) FUndo->Clear();
  });
  // The page buttons turn the presented book, or the author book while
  // authoring.
  auto turn = [this, mode](int aStep) {
    TMetaBook *book = CurrentBook(FContext);
    if (!book || (mode() == smExec && book != FBook.get())) return;
    const int next = book->Page() + aStep;
    if (next >= book->Count()) book->FinishPages();
    if (next >= 1 && next < book->Count()) book->SetPage(next);
  };
  add(QStringLiteral("NextPage"), [turn] { turn(1); });
  add(QStringLiteral("PrePage"), [turn] { turn(-1); });
}

void TExecutCreator::SavePage() {
  const TSysInfo *sys = Sys();
  if (!sys || sys->SysMode() != smExec || SpriteList(FContext).Active()) return;
  FSaveBook->SavePage();
  if (FForm) FForm->RefreshSavePageButtons();
}

bool TExecutCreator::WindowExists() const {
  return FForm != nullptr;
}

bool TExecutCreator::WindowShowing() const {
  return FForm && FForm->isVisible();
}

int TExecutCreator::ModePage() const {
  return FBook ? FBook->Page() : -1;
}

bool TExecutCreator::CloseQuery() {
  // The command module's save question comes here; until it exists the
  // window may close.
  return true;
}

bool TExecutCreator::Sizeable() const {
  return !FForm || FForm->GetSizeable();
}

void TExecutCreator::SetSizeable(bool aValue) {
  if (FForm) FForm->SetSizeable(aValue);
}

void TExecutCreator::ResetPage() {
  if (CurrentBook(FContext) != FBook.get()) return;
  TMemoryStream *stream = BookStream(FContext);
  if (!stream) return;
  FBook->ResetPage(*stream);
  // The page is the same object with new objects: where the old ones stood
  // (a dragged one, say) the cached page would still show them.
  if (FBase) FBase->DropPageCache();
}

void TExecutCreator::OpenExecBook(const QString &aFileName) {
  TOpenExecBook opener(FBook.get(), aFileName);
  opener.Open(FSaveBook.get());
  opener.SetPage(1);
  opener.DrawThumbnailsShownFirst(1);
  FillBookStream(FContext, FBook.get());
  FBook->Resize(FForm ? FForm->GraphicPanel() : nullptr);
}

void TExecutCreator::ClearSavedPages() {
  TOpenSaveBook(FSaveBook.get(), QString()).Clear();
}

long double TExecutCreator::FitExecZoom(IGraphicPanel *aPanel) {
  FBook->SetGraphicPanel(aPanel);
  if (!aPanel) return 1;
  const TRect client = aPanel->ClientRect();
  const int w = client.Width(), h = client.Height();
  if (std::abs(w - FBook->WinWidth) <= 1 && std::abs(h - FBook->WinHeight) <= 1) return 1;
  if (FBook->WinWidth <= 0 || FBook->WinHeight <= 0) return 1;
  const long double zoom =
      std::max((long double)w / FBook->WinWidth, (long double)h / FBook->WinHeight);
  if (Near(zoom, 1, 0.0005L)) return zoom;
  if (auto *page = dynamic_cast<TExecPage *>(FBook->WorkPage)) {
    if (auto *common = dynamic_cast<TExecPage *>(page->Page0())) common->ZoomShow(zoom);
    page->ZoomShow(zoom);
  }
  return zoom;
}

void TExecutCreator::ExecConstruct(int aPosition) {
  SetCurrentBook(FContext, FBook.get());
  if (!FForm) {
    FForm = MakeForm ? MakeForm(FBase) : std::make_unique<TExecForm>(FContext, FBase);
    if (!FForm) throw Exception(QStringLiteral("No presentation window"));
    FForm->SetFormColor(WindowColor(FContext));
    FForm->QuitAll = [] { QApplication::quit(); };
    FForm->CloseQuestion = [] { return true; };
    FForm->AcceptDropFiles = [this](const QStringList &aFiles) {
      if (aFiles.isEmpty()) return;
      if (TSysInfo *sys = Sys()) sys->FileName = aFiles.first();
      RunFileOpener(FContext, aFiles.first());
    };
  }
  TMonitorSetter &setter = MonitorSetter(FContext);
  const int position = setter.execRect().isEmpty() ? poDesktopCenter : aPosition;
  setter.SetForm(FForm.get(), nullptr);
  if (position == poDefaultPosOnly && !setter.execRect().isEmpty()) {
    if (setter.fExeState == Qt::WindowNoState) FForm->setGeometry(setter.execRect());
    FForm->setWindowState(setter.fExeState);
  } else {
    // The window takes the size the book needs, or the work area keeping
    // the book's proportions when that does not fit.
    FForm->setWindowState(setter.FWindowState);
    const TRect client = FForm->getClient(FBook.get());
    const QScreen *screen = FForm->screen() ? FForm->screen() : QApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect();
    if (work.isValid() && (client.Width() > work.width() || client.Height() > work.height())) {
      const TRect rect = FForm->getFormRect(FBook.get(), client);
      FForm->setGeometry(rect.Left, rect.Top, rect.Width(), rect.Height());
    } else {
      FForm->resize(client.Width(), client.Height());
      if (work.isValid())
        FForm->move(work.center() - QPoint(client.Width() / 2, client.Height() / 2));
    }
  }
  FHandler->ColorSample = FForm->FaceCl;
  ActivateHandler(FBase, FHandler);
  if (!ExecUndo(FContext)) {
    FUndo = std::make_unique<TExUndo>(FBook.get(), 50);
    SetExecUndo(FContext, FUndo.get());
  }
}

void TExecutCreator::AuthorToExecute() {
  int page = 1;
  TMetaBook *author = CurrentBook(FContext);
  FBase->Loading = true;
  // Whatever happens from here, the surface paints again and the window,
  // once made, shows.
  struct TShowGuard {
    TExecutCreator *Creator;
    ~TShowGuard() {
      Creator->FBase->Loading = false;
      if (Creator->FForm) {
        Creator->FForm->setUpdatesEnabled(true);
        Creator->FForm->show();
      }
    }
  } guard{this};
  if (IAuthorUndo *undo = AuthorUndo(FContext); undo && undo->Count() > 0)
    ShellContextOf(FContext).CloseDlgRequest = true;
  TSysInfo *sys = Sys();
  IModeCreator *authorCreator = sys ? sys->AuthorCreator : nullptr;
  if (authorCreator && authorCreator->WindowExists()) {
    page = authorCreator->ModePage();
    authorCreator->CloseMode(false);
  }
  const QString file = sys ? sys->FileName : QString();
  const int authorPage = page;
  bool opening = false;
  try {
    Present(author, page, opening);
  } catch (...) {
    // The opener has said why and gone back to authoring itself; any other
    // failure is said here, once the author book is back as it was.
    if (!opening || InExec()) BackToAuthoring(authorPage);
    if (opening) throw;
    throw Exception(msg::CannotPresent(file));
  }
}

bool TExecutCreator::InExec() const {
  const TSysInfo *sys = Sys();
  return sys && sys->SysMode() == smExec;
}

void TExecutCreator::BackToAuthoring(int aPage) {
  if (!FForm) {
    // No window to close: what presentation read goes with its book.
    SetExecUndo(FContext, nullptr);
    FUndo.reset();
    if (TSysInfo *sys = Sys()) sys->ClearActive(nullptr);
    SpriteList(FContext).Stop();
    FBook->CloseBook();
  }
  TSysInfo *sys = Sys();
  IModeCreator *authorCreator = sys ? sys->AuthorCreator : nullptr;
  if (!authorCreator) return;
  // The book stream still holds the author book as it was written.
  authorCreator->EnterMode();
  if (TMetaBook *book = CurrentBook(FContext); book && aPage > 1) {
    // The page may wait behind the first ones still to be read.
    if (aPage >= book->Count()) book->FinishPages();
    if (aPage < book->Count()) book->SetPage(aPage);
  }
}

namespace {

// Still pictures of the pages from aFirst on centre themselves again; one
// that fails stays as it is.
void CentreStills(TMetaBook &aBook, int aFirst) {
  for (int i = aFirst; i < aBook.Count(); ++i)
    if (TMetaPage *p = aBook.Pages(i))
      for (int k = 0; k < p->Count(); ++k)
        if (TCommonObj *obj = p->Items(k);
            obj && obj->ClassType().CentredOnOpen() && obj->Maker()) {
          try {
            obj->Maker()->SetCenter();
          } catch (...) {
          }
        }
}

// The pages the author book left at the switch, freed now.
void FreeLeftAuthorPages(const TSysInfo *aSys) {
  if (!aSys) return;
  if (auto *author = dynamic_cast<TAuthorCreator *>(aSys->AuthorCreator); author && author->Book())
    author->Book()->FreeLeftPages();
}

} // namespace

void TExecutCreator::Present(TMetaBook *aAuthor, int &aPage, bool &aOpening) {
  SetCurrentBook(FContext, FBook.get());
  TSysInfo *sys = Sys();
  if (sys) {
    sys->SetSysMode(smExec);
    sys->SetZoom(1);
  }
  CreateBookStream(FContext);
  if (BookStreamEmpty(FContext)) {
    ExecConstruct(poDesktopCenter);
    aOpening = true;
    RunFileOpener(FContext, sys ? sys->FileName : QString());
    aOpening = false;
    ExecConstruct(poDesktopCenter);
    FillBookStream(FContext, FBook.get());
  } else {
    if (aAuthor && aAuthor != FBook.get()) {
      FBook->WinWidth = aAuthor->WinWidth;
      FBook->WinHeight = aAuthor->WinHeight;
    }
    // The page shown first is read now, the others once it has painted.
    ReadBookStream(FContext, *FBook, true);
    ExecConstruct(poDefaultPosOnly);
    TOpenExecBook opener(FBook.get(), QString());
    opener.Open(FSaveBook->ClearFlag ? FSaveBook.get() : nullptr);
    aPage = std::max(aPage, 1);
    opener.SetPage(aPage);
    // Only the page shown gets its thumbnail here: the other pages are made
    // when they are shown, and the page list (when shown while presenting)
    // takes each one's thumbnail then.
    opener.DrawThumbnail(aPage);
    // The author pages left behind are freed before the others are read
    // (rather than after): the pages read then take the memory they gave
    // back, already the program's, not memory new to it.
    FBook->FinishPagesAfterPaint(
        FBase, [&context = FContext] { FreeLeftAuthorPages(SysInfoOf(context)); });
  }
  CentreStills(*FBook, 0);
  if (FBook->PagesPending() && !FBook->OnPagesRead)
    FBook->OnPagesRead = [first = FBook->Count()](TMetaBook *aBook) {
      CentreStills(*aBook, first);
    };
  // The window is laid out before the page is fitted to its panel.
  FForm->show();
  if (FForm->layout()) FForm->layout()->activate();
  FForm->FormResize();
  if (FBook->WorkPage) {
    const long double zoom = FitExecZoom(FForm->GraphicPanel());
    FBook->WorkPage->SetZoom(zoom);
    FBook->SetPage(std::clamp(aPage, 0, FBook->Count() - 1));
  }
  if (FForm->windowState() == Qt::WindowNoState)
    MonitorSetter(FContext).setExeFormRect(FForm->geometry());
  FBase->setFocus();
}

void TExecutCreator::CloseExecBook() {
  // The book's own file stays the program's document. (Its folder alone
  // would name no file to reopen or save.)
  TSysInfo *sys = Sys();
  if (sys && !FBook->Param.Text.isEmpty()) sys->FileName = FBook->Param.Text;
  if (FBook->Count() == 0 || FBook->Page() <= 0) return;
  if (FHandler && FHandler->GripGrabs()) FHandler->GripGrabs()->ClearGrab();
  if (sys) sys->ClearActive(nullptr);
  SpriteList(FContext).Stop();
  // The objects presented are freed once the author page has painted.
  FBook->CloseBookFreeingAfterPaint(FBase);
}

void TExecutCreator::CloseExec(bool aCanQuit) {
  TMonitorSetter &setter = MonitorSetter(FContext);
  if (FForm) setter.setExeFormRect(NormalRect(*FForm));
  SetExecUndo(FContext, nullptr);
  FUndo.reset();
  CloseExecBook();
  FSaveBook->CloseBook();
  if (FForm) {
    setter.fExeState = FForm->windowState();
    FForm->CanQuit = aCanQuit;
    // Closed to go back to authoring, the window gives the page surface
    // back and frees itself.
    TExecForm *form = FForm.release();
    if (!form->close()) FForm.reset(form);
    if (TSysInfo *sys = Sys()) sys->BtnMediator = nullptr;
  }
}

void TExecutCreator::ExecPageChanged() {
  // A polyline being drawn on the page left ends there, as closing the pen
  // selector ends it; the pen then goes on on the page shown.
  if (TPenSelctor *pen = PenSelector(FContext)) pen->EndPolyline();
  if (FHandler) FHandler->CreateNormalEvent();
  if (FForm) {
    FForm->PagePaint();
    FForm->KeepPenMode();
    // A page command releases the mode buttons once the page has changed
    // (as the page list is brought up to date): the pen's button goes down
    // again after it.
    QTimer::singleShot(0, FForm.get(), [form = FForm.get()] { form->KeepPenMode(); });
  }
}

void InstallPresentation(TCoreContext &aContext) {
  // Presentation's part of the context goes after the shell's, and so is
  // freed before it; the page control installs the idle handler.
  ExecContextOf(aContext);
  PageControl(aContext);
  ShellContextOf(aContext).ExecCreatorFactory =
      [](TCoreContext &aMaking, TBaseForm *aBase) -> std::unique_ptr<IExecCreator> {
    return std::make_unique<TExecutCreator>(aMaking, aBase);
  };
}

} // namespace lumora
