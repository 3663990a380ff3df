#pragma once
// Random edit sequences on a book the program made, driven through the
// author window's own commands (mouse drags, grips, arrow keys, delete,
// copy, cut, paste, select all, mirror, upside down), then undone step by
// step: the book saved afterwards must be the book saved before, byte for
// byte. Shared by the random-undo test and its fuzz target, which both
// build the program context, the base form and the author handler here.
//
// The books: a ruler, a protractor, a stamp of odd width and a group (a
// user part made by the grouping command from a ruler and a stamp), all
// written and read back by the program; optionally with objects the reader
// keeps as their bytes: an entry of an unknown kind, a damaged ruler record
// and a damaged group record.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <QtEndian>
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
#include "shell/input/MultiTrac.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/startup/ProgramStart.h"
#include "shell/startup/Startup.h"
#include "shell/undo/AbUndo.h"
#include "teaching_tools/Protractor.h"
#include "teaching_tools/Ruler.h"
#include "teaching_tools/ToolClasses.h"
#include "tests/kinds/TestStart.h"
#include "tests/support/MessageBoxes.h"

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
  Count
};

inline const char *OpName(TEditOp aOp) {
  static const char *const names[] = {"select",     "move",       "resize",     "nudge",
                                      "delete",     "copy+paste", "cut",        "paste",
                                      "select all", "mirror",     "upside down"};
  return aOp < TEditOp::Count ? names[int(aOp)] : "?";
}

// One step: the operation and the number its choices (object, point,
// offset, grip, key) are taken from.
struct TEditStep {
  TEditOp Op;
  uint32_t Arg;
};

// aCount steps from a seed.
inline std::vector<TEditStep> StepsFromSeed(uint32_t aSeed, int aCount) {
  std::mt19937 rng(aSeed);
  std::vector<TEditStep> steps;
  for (int i = 0; i < aCount; ++i)
    steps.push_back({TEditOp(rng() % uint32_t(TEditOp::Count)), uint32_t(rng())});
  return steps;
}

// Steps from bytes: four bytes a step (the operation, then three bytes of
// choices), at most aMost steps.
inline std::vector<TEditStep> StepsFromBytes(const uint8_t *aData, size_t aSize, int aMost) {
  std::vector<TEditStep> steps;
  for (size_t at = 0; at + 4 <= aSize && int(steps.size()) < aMost; at += 4)
    steps.push_back(
        {TEditOp(aData[at] % uint8_t(TEditOp::Count)),
         uint32_t(aData[at + 1]) | uint32_t(aData[at + 2]) << 8 | uint32_t(aData[at + 3]) << 16});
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
    TMakeInfo2::Get().NameParent().SetSleeper([](int) {});
    StampFolder() = aFolder + QStringLiteral("/Stamp/");
    ClipboardClear();
    FWindow = std::make_unique<QWidget>();
    FWindow->resize(TBaseForm::kDesignWidth, TBaseForm::kDesignHeight);
    FForm = new TBaseForm(FWindow.get());
    FForm->setGeometry(FWindow->rect());
    Handler = new TAuthorHandler(FForm, FForm, [] { return CurrentWorkPage(); });
    Handler->Construct(nullptr);
  }
  ~TEditBench() {
    FWindow.reset();
    if (FBook) FBook->CloseBook();
    FBook.reset();
    SetCurrentBook(nullptr);
    DeleteGroupFiles(FGroupFiles);
    TCoreContext::Reset();
    SetMessageBox(nullptr);
    ClipboardClear();
  }
  TEditBench(const TEditBench &) = delete;
  TEditBench &operator=(const TEditBench &) = delete;

  // Writes the book to aFile; with aKept it also holds objects kept as
  // their bytes. False when the program could not make or write it.
  bool WriteBook(const QString &aFile, bool aKept) {
    const QString stamps = StampFolder();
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
        std::unique_ptr<TCommonObj> kept = TCustomCompo::ReadChild(stream, scratch);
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

  // Opens the book file as the command line does: page 1 is the work page.
  bool Open(const QString &aFile) {
    FBook = NewObject<TAuthorBook>();
    if (!OpenCommandLineDocument(*FBook, aFile)) return false;
    Handler->CreateNullEvent();
    return FBook->WorkPage != nullptr;
  }

  // The book as the writer writes it, nothing selected.
  QByteArray Save() {
    ClearSelectExecute(*Handler, nullptr);
    TMemoryStream out;
    FBook->SaveToBookStream(out, QString());
    return QByteArray(out.Memory(), qsizetype(out.Size()));
  }

  void Run(const TEditStep &aStep) {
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
      ObjCopyExecute(*Handler);
      if (Page().Count() < kMostObjects) ObjPasteExecute(*Handler);
      break;
    case TEditOp::Cut:
      ObjCutExecute(*Handler);
      break;
    case TEditOp::Paste:
      if (Page().Count() < kMostObjects) ObjPasteExecute(*Handler);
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
    case TEditOp::Count:
      break;
    }
  }

  // Undoes every step, at most aMost; false when steps are left.
  bool UndoAll(int aMost) {
    for (int n = 0; n < aMost && AuthorUndo()->CanUndo(); ++n)
      EditUndo1Execute(*Handler);
    return !AuthorUndo()->CanUndo();
  }

  TCustomCompo &Page() const { return *FBook->WorkPage; }

  TRecordBox *Messages = nullptr;
  TAuthorHandler *Handler = nullptr;

private:
  // Pastes stop at this many objects: a selection of everything pasted
  // again and again would double the page each time.
  static constexpr int kMostObjects = 40;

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
    CreatingStampSize() = 101;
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
    std::vector<TCommonObj *> objs;
    for (TCommonObj *obj : *Page().Pool())
      if (obj && obj != &Page()) objs.push_back(obj);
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
