#pragma once
// Random edit sequences on a book the program made, driven through the
// author window's own commands (mouse drags, grips, arrow keys, delete,
// copy, cut, paste, select all, mirror, upside down, Ctrl+drag copies,
// grouping and releasing), then undone step by step: the book saved
// afterwards must be the book saved before, byte for byte. Shared by the
// random-undo test and its fuzz target, which both build the program
// context, the base form and the author handler here.
//
// The books: a ruler, a protractor, a stamp of odd width and a group (a
// user part made by the grouping command from a ruler and a stamp), all
// written and read back by the program; optionally with objects the reader
// keeps as their bytes: an entry of an unknown kind, a damaged ruler record
// and a damaged group record. And a book holding one object of every kind a
// teacher can choose from the palette, each placed by the author handler as
// the palette places it.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "app/ProgramClasses.h"
#include "core/book/MetaBook.h"
#include "core/drawable/DummyDrawObj.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "media/stamps/Stamp.h"
#include "media/userparts/UserObj.h"
#include "platform/system/Stream.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageBox.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/BaseForm.h"
#include "shell/books/OpenFile.h"
#include "shell/commands/EditCommands.h"
#include "shell/commands/GroupCommands.h"
#include "shell/controls/ActionFailure.h"
#include "shell/input/MultiTrac.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "shell/undo/AbUndo.h"
#include "teaching_tools/Protractor.h"
#include "teaching_tools/Ruler.h"
#include "teaching_tools/ToolClasses.h"
#include "tests/author_windows/PaletteKinds.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

enum class TEditOp : uint8_t {
  Select,    // a click on an object (or beside every object)
  Move,      // a drag of the object under the press
  Resize,    // a drag of a grip of the selected object
  Nudge,     // an arrow key, with or without Shift
  Delete,    // the delete command
  CopyPaste, // copy, then paste
  Cut,       // the cut command
  Paste,     // the paste command
  SelectAll, // the select-all command
  Mirror,    // the mirror command
  Upside,    // the upside-down command
  CtrlCopy,  // a Ctrl+drag of a multi-selection: copies where it is dropped
  Group,     // the grouping command on the multi-selection (or two picked)
  Release,   // the group release command on a group
  Count
};

// The operations the first books' sequences draw from.
inline constexpr int kPlainOps = int(TEditOp::Upside) + 1;
// Those the author undo records: every one but grouping and releasing,
// which take selected objects off the page and put others on it without a
// record (a Ctrl+drag copy of a single object is not recorded either; that
// of a multi-selection, made here, is).
inline constexpr int kRecordedOps = int(TEditOp::CtrlCopy) + 1;
inline constexpr int kAllOps = int(TEditOp::Count);

inline const char *OpName(TEditOp aOp) {
  static const char *const names[] = {
      "select", "move",       "resize", "nudge",       "delete",         "copy+paste", "cut",
      "paste",  "select all", "mirror", "upside down", "Ctrl+drag copy", "group",      "release"};
  return aOp < TEditOp::Count ? names[int(aOp)] : "?";
}

// One step: the operation and the number its choices (object, point,
// offset, grip, key) are taken from.
struct TEditStep {
  TEditOp Op;
  uint32_t Arg;
};

// aCount steps from a seed, of the first aOps operations.
inline std::vector<TEditStep> StepsFromSeed(uint32_t aSeed, int aCount, int aOps = kPlainOps) {
  std::mt19937 rng(aSeed);
  std::vector<TEditStep> steps;
  for (int i = 0; i < aCount; ++i)
    steps.push_back({TEditOp(rng() % uint32_t(aOps)), uint32_t(rng())});
  return steps;
}

// Steps from bytes: four bytes a step (the operation among the first aOps,
// then three bytes of choices), at most aMost steps.
inline std::vector<TEditStep> StepsFromBytes(const uint8_t *aData, size_t aSize, int aMost,
                                             int aOps = kPlainOps) {
  std::vector<TEditStep> steps;
  for (size_t at = 0; at + 4 <= aSize && int(steps.size()) < aMost; at += 4)
    steps.push_back({TEditOp(aData[at] % uint8_t(aOps)), uint32_t(aData[at + 1]) |
                                                             uint32_t(aData[at + 2]) << 8 |
                                                             uint32_t(aData[at + 3]) << 16});
  return steps;
}

// The program context (every page-object class of the program, the system
// state in aFolder), the base form and the author handler over the
// current work page. The context ends with the object.
class TEditBench {
public:
  explicit TEditBench(const QString &aFolder) : FFolder(aFolder) {
    auto box = std::make_unique<TRecordBox>();
    Messages = box.get();
    SetMessageBox(std::move(box));
    StartShell(CoreStartup({.RegisterClasses = RegisterProgramClasses,
                            .SystemState = true,
                            .ProgramFolder = aFolder}));
    // Ids from a clock of the process's own that moves on by a tick each
    // time: the same steps make the same ids whenever they run, and no two
    // benches of the process hand out one id twice.
    TMakeInfo2::Get().NameParent().SetClock([] {
      static int64_t tick = 1'700'000'000'000;
      return ++tick;
    });
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    TCoreContext::Get().StampFolder = aFolder + QStringLiteral("/Stamp/");
    ClipboardClear();
    FWindow = std::make_unique<QWidget>();
    FWindow->resize(TBaseForm::kDesignWidth, TBaseForm::kDesignHeight);
    FForm = new TBaseForm(TCoreContext::Get(), FWindow.get());
    FForm->setGeometry(FWindow->rect());
    Handler = new TAuthorHandler(TCoreContext::Get(), FForm, FForm,
                                 [] { return CurrentWorkPage(TCoreContext::Get()); });
    Handler->Construct(nullptr);
  }
  ~TEditBench() {
    FWindow.reset();
    if (FBook) FBook->CloseBook();
    FBook.reset();
    SetCurrentBook(nullptr);
    DeleteGroupFiles(TCoreContext::Get(), FGroupFiles);
    TCoreContext::Reset();
    SetMessageBox(nullptr);
    ClipboardClear();
  }
  TEditBench(const TEditBench &) = delete;
  TEditBench &operator=(const TEditBench &) = delete;

  // Writes the book to aFile; with aKept it also holds objects kept as
  // their bytes. False when the program could not make or write it.
  bool WriteBook(const QString &aFile, bool aKept) {
    const QString stamps = TCoreContext::Get().StampFolder;
    if (!QDir().mkpath(stamps)) return false;
    // 101 pixels wide: the side middles of the stamp lie on whole pixels
    // only when its centre is kept on a half pixel.
    QImage picture(101, 57, QImage::Format_RGB32);
    picture.fill(0x3366CC);
    if (!picture.save(stamps + QStringLiteral("odd.png"))) return false;

    FBook = NewObject<TAuthorBook>();
    NewEmptyBook(*FBook);
    TCustomCompo &page = Page();
    // The group first, alone on the page: select all takes just its two.
    Add(MakeRuler({60, 420}));
    Add(MakeStamp({330, 470}));
    SelectAllExecute(*Handler, nullptr);
    auto *multi = dynamic_cast<TMultiObjEvent *>(Handler->MouseEvent());
    if (!multi || !ObjectGroupingExecute(*Handler, multi->MultiTrac(), FGroupFiles)) return false;
    Handler->CreateNormalEvent();
    Add(MakeRuler({100, 80}));
    Add(MakeProtractor({560, 300}));
    Add(MakeStamp({300, 230}));
    if (aKept) {
      // A copy of the group with ids of its own.
      std::unique_ptr<TCommonObj> group;
      for (TCommonObj *obj : *page.Pool())
        if (obj->Param.ObjName == QStringLiteral("オリジナル")) group = obj->CopySelf(0);
      if (!group) return false;
      group->ReName(0);
      std::unique_ptr<TCommonObj> unknown = MakeRuler({420, 60});
      unknown->Param.ObjName = QStringLiteral("未知の種類");
      const QByteArray entries[] = {EntryOf(*unknown), Spoiled(EntryOf(*MakeRuler({80, 300}))),
                                    Spoiled(EntryOf(*group))};
      for (const QByteArray &entry : entries) {
        TMetaStream stream;
        stream.WriteBuffer(entry.constData(), entry.size());
        stream.SetPosition(0);
        TMetaStream scratch;
        std::unique_ptr<TCommonObj> kept =
            TCustomCompo::ReadChild(TCoreContext::Get(), stream, scratch);
        if (!dynamic_cast<TDummyDrawObj *>(kept.get())) return false;
        page.AddObj(std::move(kept));
      }
    }
    const bool written = FBook->SaveToFile(aFile, QString());
    FBook->CloseBook();
    FBook.reset();
    SetCurrentBook(nullptr);
    return written;
  }

  // A kind that could not be placed on the every-kind book: its row and
  // what happened.
  struct TNotPlaced {
    TKindRow Row;
    QString What;
  };

  // Writes to aFile the book holding one object of every kind a teacher can
  // choose from the palette, each placed on page 1 by the author handler in
  // create mode as the palette places it (a click, or a drag and the
  // further corners of a figure drawn point by point), one to a cell of a
  // grid over the page. aPictures is the folder of the program's own
  // pictures (the dial tools'). The kinds placed go to aPlaced, those that
  // could not be to aNotPlaced (nothing of them stays on the page). False
  // when the book could not be made or written. With aSlices above 1 the
  // book holds only the kinds of slice aSlice: every aSlices-th kind of the
  // palette from the aSlice-th on.
  bool WriteEveryKindBook(const QString &aFile, const QString &aPictures,
                          std::vector<TKindRow> &aPlaced, std::vector<TNotPlaced> &aNotPlaced,
                          int aSlice = 0, int aSlices = 1) {
    LayToolPictures(aPictures, FFolder);
    const TKindFiles files = WriteKindFiles(FFolder);
    if (files.Picture.isEmpty() || files.Stamp.isEmpty() || files.Sound.isEmpty() ||
        files.Movie.isEmpty())
      return false;
    QStringList notListed;
    std::vector<TKindRow> rows = PaletteKinds(files, notListed);
    if (aSlices > 1) {
      std::vector<TKindRow> slice;
      for (size_t i = size_t(aSlice); i < rows.size(); i += size_t(aSlices))
        slice.push_back(rows[i]);
      rows = std::move(slice);
    }
    FBook = NewObject<TAuthorBook>();
    NewEmptyBook(*FBook);
    Handler->CreateNullEvent();
    TPageMouse mouse(*Handler);
    const int w = CurrentWinWidth(), h = CurrentWinHeight(TCoreContext::Get()),
              n = int(rows.size());
    int columns = 1;
    while (columns * columns * h < n * w)
      ++columns;
    const int lines = (n + columns - 1) / columns;
    const int cw = w / columns, ch = h / std::max(lines, 1);
    for (int i = 0; i < n; ++i) {
      const TKindRow &row = rows[size_t(i)];
      const QPoint cell(i % columns * cw, i / columns * ch);
      const QPoint from = cell + QPoint(6, 6);
      const std::vector<TCommonObj *> before = Objects();
      Messages->shown.clear();
      mouse.Place(row, from,
                  row.Way == TKindWay::DrawnOut
                      ? std::optional<QPoint>(cell + QPoint(cw - 6, ch - 6))
                      : std::nullopt);
      QStringList what;
      if (mouse.Creating()) {
        what << QStringLiteral("still creating after the gesture");
        SysInfo().SetObjMode(omNon);
        Handler->CreateNormalEvent();
      }
      if (!Messages->shown.isEmpty())
        what << QStringLiteral("message box: ") + Messages->shown.join(QStringLiteral(" | "));
      std::vector<TCommonObj *> made;
      for (TCommonObj *obj : Objects())
        if (std::find(before.begin(), before.end(), obj) == before.end()) made.push_back(obj);
      if (made.size() != 1)
        what << QStringLiteral("%1 objects placed").arg(made.size());
      else if (made[0]->Param.ObjName != row.Kind)
        what << QStringLiteral("placed a \"%1\"").arg(made[0]->Param.ObjName);
      if (what.isEmpty()) {
        aPlaced.push_back(row);
        continue;
      }
      aNotPlaced.push_back({row, what.join(QStringLiteral("; "))});
      Handler->CreateNullEvent();
      for (TCommonObj *obj : made) {
        TCommonObj *gone = obj;
        Page().RemoveObj(gone);
      }
    }
    SysInfo().SetObjMode(omNon);
    ClearSelectExecute(*Handler, nullptr);
    Messages->shown.clear();
    const bool written = FBook->SaveToFile(aFile, QString());
    FBook->CloseBook();
    FBook.reset();
    SetCurrentBook(nullptr);
    return written;
  }

  // Opens the book file as the command line does: page 1 is the work page.
  bool Open(const QString &aFile) {
    FBook = NewObject<TAuthorBook>();
    if (!OpenCommandLineDocument(*FBook, aFile)) return false;
    Handler->CreateNullEvent();
    if (!FBook->WorkPage) return false;
    FMostObjects = std::max(kMostObjects, Page().Count() + kMostObjects / 2);
    return true;
  }

  // The book as the writer writes it, nothing selected.
  QByteArray Save() {
    ClearSelectExecute(*Handler, nullptr);
    TMemoryStream out;
    FBook->SaveToBookStream(out, QString());
    return QByteArray(out.Memory(), qsizetype(out.Size()));
  }

  // Runs one step. A command that stops on an error says so in one
  // message, as the program's actions do, and the sequence goes on (a
  // child of a container that gives up none cannot be deleted).
  void Run(const TEditStep &aStep) {
    try {
      Step(aStep);
    } catch (const std::exception &e) {
      SayActionFailed(Handler->Context(), QString::fromLatin1(OpName(aStep.Op)), e);
    }
  }

  // The step itself.
  void Step(const TEditStep &aStep) {
    uint32_t arg = aStep.Arg;
    auto take = [&arg](uint32_t aRange) {
      const uint32_t v = arg % aRange;
      arg /= aRange;
      return v;
    };
    // The commands that act on the selection first click an object when
    // nothing is selected, as a teacher would.
    switch (aStep.Op) {
    case TEditOp::Resize:
    case TEditOp::Nudge:
    case TEditOp::Delete:
    case TEditOp::CopyPaste:
    case TEditOp::Cut:
    case TEditOp::Mirror:
    case TEditOp::Upside:
      if (Page().Count() > 0 && !Handler->ActiveObj() &&
          !dynamic_cast<TMultiObjEvent *>(Handler->MouseEvent())) {
        const TRealPoint at = PointOf(take(uint32_t(Page().Count())));
        Click(int(at.rx), int(at.ry));
      }
      break;
    default:
      break;
    }
    switch (aStep.Op) {
    case TEditOp::Select: {
      const TRealPoint at = PointOf(take(uint32_t(Page().Count() + 1)));
      Click(int(at.rx), int(at.ry));
      break;
    }
    case TEditOp::Move: {
      const TRealPoint at = PointOf(take(uint32_t(Page().Count() + 1)));
      const QPoint by = Offset(take(64));
      Drag(int(at.rx), int(at.ry), by, 4);
      break;
    }
    case TEditOp::Resize: {
      // A press on one of the selected object's grab points (grips an
      // object draws itself have no rectangle of their own), then a drag.
      TCommonObj *obj = Handler->ActiveObj();
      IRepresent *represent = obj ? Supports<IRepresent>(obj) : nullptr;
      if (!represent || obj->Param.Grabs <= 0) break;
      TGrabRect grabs(size_t(obj->Param.Grabs));
      represent->PolygonToGrab(grabs);
      const TPoint at = RealPointToPoint(grabs[take(uint32_t(grabs.size()))]);
      Drag(at.X, at.Y, Offset(take(64)), 3);
      break;
    }
    case TEditOp::Nudge: {
      static const int keys[] = {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down};
      QPoint offset;
      ArrowKeyOffset(keys[take(4)], take(2) == 1, offset);
      FKeys.ArrowKeyExecute(*Handler, offset);
      break;
    }
    case TEditOp::Delete:
      DeleteExecute(*Handler, nullptr);
      break;
    case TEditOp::CopyPaste:
      FCopied = SelectedCount();
      ObjCopyExecute(*Handler);
      if (Page().Count() + FCopied <= FMostObjects) ObjPasteExecute(*Handler);
      break;
    case TEditOp::Cut:
      FCopied = SelectedCount();
      ObjCutExecute(*Handler);
      break;
    case TEditOp::Paste:
      if (Page().Count() + FCopied <= FMostObjects) ObjPasteExecute(*Handler);
      break;
    case TEditOp::SelectAll:
      SelectAllExecute(*Handler, nullptr);
      break;
    case TEditOp::Mirror:
      RevesingExecute(*Handler);
      break;
    case TEditOp::Upside:
      TurnUpsideExecute(*Handler);
      break;
    case TEditOp::CtrlCopy:
      CtrlCopy(take);
      break;
    case TEditOp::Group: {
      TMultiTrac *trac = Selection();
      if (!trac || trac->Count() < 2) trac = PickTwo(take);
      if (!trac || trac->Count() < 2 || trac->Count() > kMostGrouped) break;
      Unrecorded = true;
      if (!ObjectGroupingExecute(*Handler, trac, FGroupFiles))
        Faults << QStringLiteral("no group made of %1 objects").arg(trac->Count());
      break;
    }
    case TEditOp::Release: {
      // The selected group, else a group of the page clicked first.
      TCommonObj *group = Handler->ActiveObj();
      if (!group || group->Param.ObjName != kinds::UserPart) {
        std::vector<TCommonObj *> groups;
        for (TCommonObj *obj : Objects())
          if (obj->Param.ObjName == kinds::UserPart) groups.push_back(obj);
        if (groups.empty()) break;
        group = groups[take(uint32_t(groups.size()))];
        const TRect r = group->BoundsRect();
        Click((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        if (Handler->ActiveObj() != group) break;
      }
      Unrecorded = true;
      if (!ObjectGroupReleaseExecute(*Handler, group))
        Faults << QStringLiteral("the group %1 not released").arg(group->Name);
      break;
    }
    case TEditOp::Count:
      break;
    }
  }

  // An object of the page as the writer writes it.
  struct TEntry {
    int64_t Id;
    QString Kind;
    QByteArray Bytes;
  };
  // The objects of the page in its order.
  std::vector<TEntry> Entries() {
    ClearSelectExecute(*Handler, nullptr);
    std::vector<TEntry> entries;
    for (TCommonObj *obj : Objects())
      entries.push_back({obj->Id(), obj->Param.ObjName, EntryOf(*obj)});
    return entries;
  }
  // How aIs differs from aWas: the kinds of the objects whose records
  // differ, of those only one of them holds, and of the first object of
  // both that stands elsewhere in the page's order.
  static QStringList Differing(const std::vector<TEntry> &aWas, const std::vector<TEntry> &aIs) {
    const auto find = [](const std::vector<TEntry> &aIn, int64_t aId) {
      return std::find_if(aIn.begin(), aIn.end(), [aId](const TEntry &e) { return e.Id == aId; });
    };
    QStringList kinds;
    std::vector<int64_t> was, is;
    for (const TEntry &entry : aWas) {
      const auto found = find(aIs, entry.Id);
      if (found == aIs.end()) {
        kinds << entry.Kind + QStringLiteral(" (gone)");
        continue;
      }
      if (found->Bytes != entry.Bytes) kinds << entry.Kind;
      was.push_back(entry.Id);
    }
    for (const TEntry &entry : aIs) {
      if (find(aWas, entry.Id) == aWas.end())
        kinds << entry.Kind + QStringLiteral(" (more)");
      else
        is.push_back(entry.Id);
    }
    for (size_t i = 0; i < was.size(); ++i)
      if (was[i] != is[i]) {
        const size_t at = size_t(std::find(is.begin(), is.end(), was[i]) - is.begin());
        kinds << QStringLiteral("%1 (at %2 of the page's order, was %3)")
                     .arg(find(aWas, was[i])->Kind)
                     .arg(at)
                     .arg(i);
        break;
      }
    return kinds;
  }

  // Undoes every step, at most aMost; false when steps are left.
  bool UndoAll(int aMost) {
    for (int n = 0; n < aMost && AuthorUndo(TCoreContext::Get())->CanUndo(); ++n)
      EditUndo1Execute(*Handler);
    return !AuthorUndo(TCoreContext::Get())->CanUndo();
  }

  TCustomCompo &Page() const { return *FBook->WorkPage; }
  // The objects a copy takes now: the multi-selection's, else the selected
  // object.
  int SelectedCount() const {
    if (TMultiTrac *trac = Selection()) return trac->Count();
    return Handler->ActiveObj() ? 1 : 0;
  }

  TRecordBox *Messages = nullptr;
  TAuthorHandler *Handler = nullptr;
  // Set once a step grouped or released (which the author undo does not
  // record: undoing no longer gives the book back).
  bool Unrecorded = false;
  // What went wrong in a step beside the book's bytes.
  QStringList Faults;

private:
  // Pastes and copies that would put more objects on the page than this,
  // or than half as many more than the book opened with, are left out: a
  // selection of everything pasted again and again would double the page
  // each time.
  static constexpr int kMostObjects = 40;
  int FMostObjects = kMostObjects;
  // The objects the last copy or cut took.
  int FCopied = 0;
  // Groups are made of at most this many objects: grouping writes them to
  // a part file and reads them back, which for a page of every kind takes
  // seconds.
  static constexpr int kMostGrouped = 24;

  // The objects of the page, in its order.
  std::vector<TCommonObj *> Objects() const {
    std::vector<TCommonObj *> objs;
    for (TCommonObj *obj : *Page().Pool())
      if (obj && obj != &Page()) objs.push_back(obj);
    return objs;
  }
  // The multi-selection; null when none.
  TMultiTrac *Selection() const {
    auto *multi = dynamic_cast<TMultiObjEvent *>(Handler->MouseEvent());
    return multi ? multi->MultiTrac() : nullptr;
  }
  // A multi-selection made as a teacher picks two objects: a click on one
  // (unless one is selected) and a Ctrl+click on another; null when none
  // came of it.
  template <class Take> TMultiTrac *PickTwo(Take &aTake) {
    if (Page().Count() < 2) return nullptr;
    const uint32_t count = uint32_t(Page().Count());
    if (!Handler->ActiveObj()) {
      const TRealPoint at = PointOf(aTake(count));
      Click(int(at.rx), int(at.ry));
    }
    const TRealPoint at = PointOf(aTake(count));
    Handler->MouseDown(mbLeft, TShiftState{ssLeft, ssCtrl}, int(at.rx), int(at.ry));
    Handler->MouseUp(mbLeft, TShiftState{ssCtrl}, int(at.rx), int(at.ry));
    return Selection();
  }
  // A Ctrl+drag of the multi-selection, made first when there is none: a
  // press with Ctrl on a selected object, more than three moves and the
  // release with Ctrl held copy the selection where it is dropped.
  template <class Take> void CtrlCopy(Take &aTake) {
    TMultiTrac *trac = Selection();
    if (!trac || trac->Count() == 0) trac = PickTwo(aTake);
    if (!trac || trac->Count() == 0) return;
    if (Page().Count() + trac->Count() > FMostObjects) return;
    // A point on a selected object that a press hits.
    std::optional<TPoint> from;
    for (int i = 0; i < trac->Count() && !from; ++i) {
      const TRect r = trac->GetObjs(i)->BoundsRect();
      const TPoint c{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
      if (c.X > 0 && c.Y > 0 && trac->PtInObj(c.X, c.Y) &&
          Page().Search(TRealPoint{double(c.X), double(c.Y)}, k_noRock))
        from = c;
    }
    if (!from) return;
    const QPoint by = Offset(aTake(64));
    const TShiftState held{ssLeft, ssCtrl};
    Handler->MouseDown(mbLeft, held, from->X, from->Y);
    for (int step = 1; step <= 6; ++step)
      Handler->MouseMove(held, from->X + by.x() * step / 6, from->Y + by.y() * step / 6);
    Handler->MouseUp(mbLeft, TShiftState{ssCtrl}, from->X + by.x(), from->Y + by.y());
  }

  TCommonObj *Add(std::unique_ptr<TCommonObj> aObj) { return Page().AddObj(std::move(aObj)); }
  template <class T> static std::unique_ptr<T> Named(std::unique_ptr<T> aObj) {
    aObj->ReName(0);
    return aObj;
  }
  static std::unique_ptr<TCommonObj> MakeRuler(TRealPoint aAt) {
    std::unique_ptr<TRuler> ruler = Named(NewObject<TRuler>());
    ruler->PlaceAt(aAt);
    return ruler;
  }
  static std::unique_ptr<TCommonObj> MakeProtractor(TRealPoint aAt) {
    std::unique_ptr<TProtractor> protractor = Named(NewObject<TProtractor>());
    protractor->PlaceAt(aAt);
    return protractor;
  }
  // A stamp of the odd picture as the palette places it: by kind name.
  static std::unique_ptr<TCommonObj> MakeStamp(TRealPoint aAt) {
    CreatingFileName() = QStringLiteral("odd.png");
    TCoreContext::Get().CreatingStampSize = 101;
    std::unique_ptr<TCommonObj> stamp =
        ObjClassList().ClassOf(QString::fromUtf16(kStampKind))->Create();
    CreatingFileName().clear();
    stamp->ReName(0);
    stamp->Move(aAt);
    if (TCustomMaker *maker = stamp->Maker()) maker->SetCenter();
    stamp->ReMake();
    return stamp;
  }
  static QByteArray EntryOf(TCommonObj &aObj) {
    TMetaStream stream;
    aObj.SaveToStream(stream);
    return stream.Bytes();
  }
  // The entry with its record's polygon byte count claiming far more than
  // the record holds (behind the size, the version, the kind, the parameter
  // block and its text, the constant, the id and the name).
  static QByteArray Spoiled(QByteArray aEntry) {
    auto stringEnd = [&](int aAt) {
      return aAt + 4 + qFromLittleEndian<int32_t>(aEntry.constData() + aAt);
    };
    int at = stringEnd(8);
    at += 4 + 48;
    at = stringEnd(at);
    at += 4 + 8;
    at = stringEnd(at);
    qToLittleEndian(int32_t(0x7FFFFFF0), aEntry.data() + at);
    return aEntry;
  }

  // A point inside the bounds of the n-th object of the page (its centre),
  // or, past the objects, a point of the page beside them.
  TRealPoint PointOf(uint32_t aN) {
    const std::vector<TCommonObj *> objs = Objects();
    if (aN >= objs.size()) return {790, 590};
    const TRect r = objs[aN]->BoundsRect();
    return {(r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0};
  }
  // An offset of 3 to 38 pixels on x (so that a drag is never a click),
  // either way, and up to 30 on y.
  static QPoint Offset(uint32_t aN) {
    const int dx = 3 + int(aN % 8) * 5;
    return {aN & 8 ? -dx : dx, (int(aN / 16) - 2) * 10 + int(aN % 3)};
  }
  void Click(int x, int y) {
    Handler->MouseDown(mbLeft, TShiftState{ssLeft}, x, y);
    Handler->MouseUp(mbLeft, {}, x, y);
  }
  // A press at (x, y), aMoves moves evenly to (x, y) + aBy and a release.
  void Drag(int x, int y, QPoint aBy, int aMoves) {
    Handler->MouseDown(mbLeft, TShiftState{ssLeft}, x, y);
    for (int step = 1; step <= aMoves; ++step)
      Handler->MouseMove(TShiftState{ssLeft}, x + aBy.x() * step / aMoves,
                         y + aBy.y() * step / aMoves);
    Handler->MouseUp(mbLeft, {}, x + aBy.x(), y + aBy.y());
  }

  QString FFolder;
  std::unique_ptr<QWidget> FWindow;
  TBaseForm *FForm = nullptr;
  std::unique_ptr<TAuthorBook> FBook;
  QStringList FGroupFiles;
  TKeyCommands FKeys;
};

} // namespace lumora::test
