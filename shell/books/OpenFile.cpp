#include "shell/books/OpenFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "core/book/BookMessages.h"
#include "core/book/LegacyBook.h"
#include "core/book/ReadNotes.h"
#include "core/model/CoreContext.h"
#include "core/model/DrawingsPutOff.h"
#include "core/model/MakeInfo.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "platform/system/Exception.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/BookStream.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/input/Adsorb.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/PaletteChoice.h"

namespace lumora {

namespace {

// The system state of the context aBook was made in; null when it keeps
// none.
TSysInfo *SysOf(const TMetaBook &aBook) {
  return SysInfoOf(ContextOf(aBook));
}

// The version of the book file read last, as the system state aSys keeps
// it; 0 without one.
float FileVersion(const TSysInfo *aSys) {
  return aSys ? aSys->FileVersion : 0;
}

// While a book is read: the hourglass, and the base form paints nothing.
class TLoading {
public:
  explicit TLoading(TBaseForm *aForm) : FForm(aForm) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (FForm) FForm->Loading = true;
  }
  ~TLoading() {
    if (FForm) FForm->Loading = false;
    QGuiApplication::restoreOverrideCursor();
  }
  TLoading(const TLoading &) = delete;
  TLoading &operator=(const TLoading &) = delete;

private:
  TBaseForm *FForm;
};

// The base form shows the book read and takes the keys. A form that no
// mode window hosts yet is left hidden: it would hide itself at once, and
// showing it would only make a window of its own and drop it again. The
// mode window shows it when it takes it into its page area.
void ShowBase(TBaseForm *form) {
  if (!form) return;
  form->DropPageCache();
  if (form->parentWidget()) form->show();
  form->setFocus();
  if (TMouseEventHandler *handler = form->Handler()) handler->update();
  form->update();
}

// The palette of aContext lists the pages of the book now shown, page 1
// active.
void ShowPageList(const TCoreContext &aContext, bool aShowPalette) {
  if (!aShowPalette) {
    ListPagesInPalette(aContext, 1);
    return;
  }
  IPaletteWindow *palette = PaletteWindow(aContext);
  if (!palette) return;
  palette->SetActivePage(1);
  palette->SetPageList(QString::fromUtf16(kPageListTitle), 1);
  palette->Show();
}

// Snapping stays off while pages are inserted: the snap map would follow
// pages that are being replaced. It comes back as it was. The snapper is
// the system state aSys's (none without it).
class TSnapPause {
public:
  explicit TSnapPause(TSysInfo *aSys)
      : FSnap(aSys ? dynamic_cast<TAdsorb__ *>(aSys->Adsorb()) : nullptr),
        FWasOn(FSnap && FSnap->Enabled()) {
    if (FSnap) FSnap->SetEnabled(false);
  }
  ~TSnapPause() {
    if (FSnap) FSnap->SetEnabled(FWasOn);
  }
  TSnapPause(const TSnapPause &) = delete;
  TSnapPause &operator=(const TSnapPause &) = delete;

private:
  TAdsorb__ *FSnap;
  bool FWasOn;
};

// The objects noted, in the context aBook is read in, as read with their
// defaults since the last call; the notes are emptied.
QStringList TakeReadNotes(const TMetaBook &aBook) {
  const TCoreContext *context = MakingContextOf(aBook);
  return context ? TakeDefaultedSettings(*context) : QStringList();
}

// aText with the line on objects of aBook that took their defaults added,
// when any did.
QString WithReadNotes(const TMetaBook &aBook, const QString &aText, const QString &aFileName) {
  const QStringList notes = TakeReadNotes(aBook);
  if (notes.isEmpty()) return aText;
  const QString note = msg::SettingsDefaulted(aFileName, notes);
  return aText.isEmpty() ? note : aText + QStringLiteral("\n\n") + note;
}

} // namespace

void ShowPagesRead(TMetaBook &aBook) {
  if (aBook.OnPage) aBook.OnPage(&aBook);
  ListPagesInPalette(ContextOf(aBook), std::max(aBook.Page(), 1));
  ClearProgramButtons(SysOf(aBook));
}

TBaseForm *BookBaseForm(TCoreContext &aContext) {
  return dynamic_cast<TBaseForm *>(aContext.MakeInfo().Base);
}

void ReadPagesAfterFirstPaint(TMetaBook &aBook, TBaseForm *aBase, const QString &aFileName) {
  if (!aBook.PagesPending()) return;
  aBook.OnPagesRead = [aFileName](TMetaBook *aRead) {
    ShowPagesRead(*aRead);
    const bool damaged = aRead->ReadResult == TBookRead::brDamaged;
    const QString text =
        WithReadNotes(*aRead,
                      damaged ? msg::DamagedPartly(aFileName, aRead->PagesRead - 1,
                                                   aRead->PagesStored - 1, aRead->Lost)
                              : QString(),
                      aFileName);
    if (text.isEmpty()) return;
    // Said in the next round, not under the key, click or paint that
    // needed the pages; a save that comes first says it at once, before it
    // asks about replacing the damaged file. Said once either way, in the
    // platform of the book's context, which lasts as long as the process.
    const auto told = std::make_shared<bool>(false);
    const TCoreContext &context = ContextOf(*aRead);
    const auto tell = [text, say = SayToUserLater(context), told] {
      if (std::exchange(*told, true)) return;
      say(text);
    };
    if (damaged) aRead->UntoldDamage = tell;
    QTimer::singleShot(0, qApp, tell);
  };
  aBook.FinishPagesAfterPaint(aBase);
}

void ShowOpening(const TCoreContext &aContext, const TOpenResult &aResult) {
  if (!aResult.Message.isEmpty()) SayToUser(aContext, aResult.Message);
}

QStringList BookFileExts() {
  return {QStringLiteral(".lmm"), QStringLiteral(".lmm2")};
}

// ---- TBookLoader ----

QString TBookLoader::LoadFromFile(const QString &aFName) {
  FError.clear();
  bool read = false;
  try {
    QString header;
    read = fBook->LoadFromFile(aFName, header);
  } catch (const std::exception &) {
    // The current reader took the header but could read no page: the book
    // is damaged (an older book is still tried next).
    if (fBook->ReadResult != TBookRead::brNotABook) fBook->ReadResult = TBookRead::brDamaged;
    read = false;
  }
  // A book whose header was taken but of which no page could be read is
  // no read at all: an older book is tried next.
  if (read && fBook->ReadResult == TBookRead::brDamaged && fBook->PagesRead == 0) read = false;
  const TSysInfo *sys = SysOf(*fBook);
  if (read) {
    if (FileVersion(sys) <= 0) FError = QStringLiteral("このファイルは開きません。");
    fBookVersion = FileVersion(sys);
    return QString();
  }
  fBookVersion = FileVersion(sys);
  const bool cancelled = fBook->ReadResult == TBookRead::brCancelled;
  if (!cancelled && FileVersion(sys) <= 3) {
    fBook->CloseBook();
    fBook->Clear();
    TLegacyBookLoader legacy(fBook);
    try {
      if (legacy.LoadFromFile(aFName)) {
        fBookVersion = legacy.Version();
        // The pages of an older book are made at once: their objects were
        // placed as they were read, not when first shown.
        for (int i = 0; i < fBook->Count(); ++i)
          if (TMetaPage *page = fBook->Pages(i)) page->ReMake();
        return aFName;
      }
    } catch (const Exception &) {
      // Older books open in author mode only: the refusal goes to the caller.
      if (sys && sys->SysMode() != smAuthor) {
        FError = legacy.Error();
        throw;
      }
      // A version too old to read was said by the reader itself; any other
      // refusal means the file is no book.
      if (legacy.Error().endsWith(QStringLiteral("Ver1.5以前と判定され読込み不能でした。")))
        fBook->ReadResult = TBookRead::brCannotOpen;
    }
  }
  FError = QStringLiteral("このファイルは開きません。");
  return QString();
}

// ---- TOpenAuthorBook ----

void TOpenAuthorBook::Open(TMetaBook *aClearBook) {
  TOpenBook::Open(nullptr);
  if (aClearBook && aClearBook->Count() > 0) {
    aClearBook->CloseBook();
    aClearBook->Clear();
  }
}

// ---- TOpenFile ----

TOpenFile::TOpenFile(TMetaBook &aBook, TBaseForm *aBase, const QString &aOpenFileName,
                     const QString &aOpenMode)
    : FBook(aBook), FBase(aBase), fOpenMode(aOpenMode), FOpenFileName(aOpenFileName) {}

TOpenResult TOpenFile::Open(bool aFirstPagesOnly) {
  TOpenResult result;
  const QString &file = FOpenFileName;
  const QFileInfo info(file);
  if (!info.exists() || info.isDir()) {
    result.Read = TBookRead::brCannotOpen;
    result.Message = info.exists() ? msg::IsFolder(file) : msg::FileMissing(file);
    return result;
  }
  bool opened = false;
  TakeReadNotes(FBook);
  try {
    FBook.SetReadFirstPagesOnly(aFirstPagesOnly);
    const auto readAll = qScopeGuard([this] { FBook.SetReadFirstPagesOnly(false); });
    opened = Read();
  } catch (const EReadError &) {
    // A read that ran past what the file holds: its text is the stream's,
    // not ours.
    return {TBookRead::brCannotOpen, msg::DamagedUnreadable(file)};
  } catch (const Exception &e) {
    // A file of another kind, or an older book refused in presentation:
    // said in our words.
    return {TBookRead::brRefused, e.Message()};
  } catch (const std::exception &) {
    return {TBookRead::brCannotOpen, msg::DamagedUnreadable(file)};
  }
  const TBookRead read = FBook.ReadResult;
  if (opened && read == TBookRead::brDamaged && FBook.PagesRead == 0)
    return {TBookRead::brCannotOpen, msg::DamagedUnreadable(file)};
  if (!opened) {
    // A question answered Cancel was the teacher's own choice; a file the
    // reader could not open it has named itself.
    if (read == TBookRead::brDamaged)
      return {TBookRead::brCannotOpen, msg::DamagedUnreadable(file)};
    if (read == TBookRead::brCancelled || read == TBookRead::brCannotOpen) return {read, {}};
    return {TBookRead::brNotABook, msg::NotABook(file)};
  }
  // The pages before the damage are shown; saving asks before the damaged
  // file is replaced. Damage found with pages still to read is told once
  // they are read, with all they lost.
  if (read == TBookRead::brDamaged) {
    result.Read = TBookRead::brDamaged;
    if (!FBook.PagesPending())
      result.Message =
          msg::DamagedPartly(file, FBook.PagesRead - 1, FBook.PagesStored - 1, FBook.Lost);
  } else {
    result.Read = TBookRead::brComplete;
  }
  // Objects whose settings took their defaults are named with the rest.
  result.Message = WithReadNotes(FBook, result.Message, file);
  ReadPagesAfterFirstPaint(FBook, FBase, file);
  return result;
}

bool TOpenFile::Read() {
  CheckOpenableFile(FOpenFileName, BookFileExts());
  TMetaBook *book = &FBook;
  TLoading loading(FBase);
  if (book->Count() > 0) {
    book->CloseBook();
    book->Clear();
  }
  TBookLoader loader(book);
  loader.LoadFromFile(FOpenFileName);
  FBookVersion = loader.BookVersion();
  if (!loader.Error().isEmpty()) {
    FOpenError = loader.Error();
    return false;
  }
  TCoreContext &context = ContextOf(FBook);
  TSysInfo *sys = SysInfoOf(context);
  if (sys) {
    // The book opened is the program's document from now on.
    sys->FileName = FOpenFileName;
    sys->SetZoom(1);
  }
  IExecCreator *exec = sys ? sys->ExecutCreator : nullptr;
  if (fOpenMode != QStringLiteral("編集") && exec) {
    // Presentation: links, saved pages, page 1 fitted, the snapshot.
    exec->OpenExecBook(FOpenFileName);
  } else {
    TOpenAuthorBook opener(book, FOpenFileName);
    opener.Open(nullptr);
    // A book opened for authoring starts without the saved pages of the
    // book shown before.
    if (exec) exec->ClearSavedPages();
    {
      // The first page shows before any thumbnail is rendered, its own
      // included: the thumbnail walk renders them once the window shows.
      TThumbnailsHeldBack later(context);
      // Drawings that wait for its pictures are made as it is painted, so
      // that the window is laid out and painted while the pictures decode.
      // The message may come after this context has ended: its title is
      // taken now, and its platform lasts as long as the process.
      TDrawingsPutOff drawnLater(context, FBase, SayToUserLater(context));
      opener.SetPage(1);
    }
    book->DrawThumbnailsLater();
    ClearBookStream(context);
  }
  // An older book shows its first page.
  if (loader.BookVersion() < 2) book->SetPage(1);
  ShowBase(FBase);
  ShowPageList(context, false);
  return true;
}

bool TOpenFile::Insert() {
  try {
    CheckOpenableFile(FOpenFileName, BookFileExts());
  } catch (const Exception &e) {
    FOpenError =
        QStringLiteral("<") + FOpenFileName + QStringLiteral(">は読み込めません。") + e.Message();
    FOpenFileName.clear();
    return false;
  }
  TCoreContext &context = ContextOf(FBook);
  TSysInfo *sys = SysInfoOf(context);
  const QString ext = QFileInfo(FOpenFileName).suffix().toLower();
  if (ext != QStringLiteral("lmm") && ext != QStringLiteral("lmm2")) {
    SayToUser(context, QStringLiteral("V2.0以前のファイルは挿入出来ません。"));
    return false;
  }
  const QString question = QStringLiteral("\"") + QFileInfo(FOpenFileName).fileName() +
                           QStringLiteral("\"を挿入します。\nよろしいですか？");
  if (MessageBox(context.Platform())
          .Show(question, ProgramTitle(context), TMsgButtons::mbYesCancel) != TMsgResult::mrYes)
    return false;
  TMetaBook *book = &FBook;
  if (book->Count() == 0) return false;
  TSnapPause snapPause(sys);
  TLoading loading(FBase);
  const int p = std::max(book->Page(), 1);
  // The inserted book is read on its own, the current page closed
  // meanwhile.
  if (book->WorkPage) book->WorkPage->Close();
  book->WorkPage = nullptr;
  std::unique_ptr<TMetaBook> other = NewObject<TAuthorBook>();
  const float version = FileVersion(sys);
  try {
    SetCurrentBook(context, other.get());
    TBookLoader loader(other.get());
    loader.LoadFromFile(FOpenFileName);
    FBookVersion = loader.BookVersion();
    if (!loader.Error().isEmpty() || !(loader.BookVersion() >= 2))
      throw Exception(FOpenFileName + QStringLiteral(" は読込めませんでした。\n"));
    TOpenBook opener(other.get(), FOpenFileName);
    opener.Open(nullptr);
    opener.SetPage(1);
  } catch (const Exception &e) {
    FOpenError = e.Message();
    other->CloseBook();
    SetCurrentBook(context, book);
    if (sys) sys->FileVersion = version;
    book->SetPage(p);
    return false;
  }
  // The pages (not the common page) are copied in before page p.
  std::vector<std::unique_ptr<TCommonObj>> copies;
  for (int i = 1; i < other->Count(); ++i)
    if (TMetaPage *page = other->Pages(i)) copies.push_back(page->CopySelf(0));
  other->CloseBook();
  other.reset();
  SetCurrentBook(context, book);
  if (sys) sys->FileVersion = version;
  int at = p;
  for (std::unique_ptr<TCommonObj> &copy : copies) {
    auto *page = dynamic_cast<TMetaPage *>(copy.get());
    if (!page) continue;
    page->SetPage0(book->Pages(0));
    page->Param.Coating = true;
    book->Insert(at++, std::move(copy));
  }
  book->SetPage(p);
  ShowBase(FBase);
  ShowPageList(context, true);
  return true;
}

void NewEmptyBook(TMetaBook &aBook) {
  // A book is made through its context's class registry, or else in the
  // context started then.
  if (TCoreContext *context = MakingContextOf(aBook)) SetCurrentBook(*context, &aBook);
  aBook.WinWidth = 800;
  aBook.WinHeight = 600;
  for (int number = 0; number < 2; ++number) {
    std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
    page->Name = page->CreateName(true);
    page->Param.SetObjValue(number);
    aBook.AddObj(std::move(page));
  }
  TOpenBook(&aBook, QString()).Open(nullptr);
  aBook.SetPage(1);
}

bool OpenCommandLineDocument(TMetaBook &aBook, const QString &aFileName, TBaseForm *aBase) {
  TCoreContext &context = ContextOf(aBook);
  TSysInfo *sys = SysInfoOf(context);
  if (sys) {
    sys->FileName = aFileName;
    sys->SetSysMode(smAuthor);
  }
  SetCurrentBook(context, &aBook);
  // Only the common page and the first page are read before the window
  // shows; the others follow once it has painted.
  const TOpenResult result =
      TOpenFile(aBook, aBase ? aBase : BookBaseForm(context), aFileName, QStringLiteral("編集"))
          .Open(true);
  ShowOpening(context, result);
  if (!result.Opened()) {
    aBook.CloseBook();
    aBook.Clear();
    if (sys) sys->FileName.clear();
    NewEmptyBook(aBook);
    return false;
  }
  return true;
}

} // namespace lumora
