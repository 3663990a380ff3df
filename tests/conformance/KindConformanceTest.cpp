// Every class of the class registry, taken through the gestures a teacher
// makes in the real author window (offscreen): chosen as the palette chooses
// it, placed by a click and by drawing it out in the middle of the page and
// near each edge, drawn out past the right and the bottom edge (undone and
// drawn out again), moved, its grips dragged, each edit undone, deleted and
// brought back, copied and pasted, saved and opened again, the page turned
// away and back. After each step no message may have been shown, the
// object's pixels lie inside its own bounds, and an object drawn out on the
// page lies on the page. A fault is reported with the kind and the step, and
// the walk goes on, so one fault does not hide the others.
//
// The classes come from the registry the program registers, so a class
// registered later is walked too. Classes not in the palette (palette number
// -1: the null object, the placeholder, pages and books, the work objects
// programs make for themselves) and the presentation twins of author classes
// cannot be chosen by a teacher; they are listed, not walked.
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>

#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/KindNames.h"
#include "core/model/ObjPool.h"
#include "core/support/RectOps.h"
#include "figures/Lines.h"
#include "platform/system/Stream.h"
#include "platform/ui/Clipboard.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecHandler.h"
#include "shell/books/AuthorBook.h"
#include "shell/commands/DocCommands.h"
#include "shell/commands/EditCommands.h"
#include "shell/commands/PageCommands.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/input/Grips.h"
#include "shell/modes/AuthorHandler.h"
#include "shell/undo/AuthorUndo.h"
#include "tests/author_windows/PaletteKinds.h"
#include "tests/presentation/ProgramWindowsFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// The page's pixels and what shows on it.
struct TPageShot {
  QImage Pixels;
  QSet<QWidget *> Widgets;
};

class KindConformanceTest : public ProgramWindowsFixture {
protected:
  void SetUp() override {
    ProgramWindowsFixture::SetUp();
    // The dial tools' pictures lie beside the program, as the program's
    // build puts them there.
    LayToolPictures(QStringLiteral(LUMORA_FIXTURES "/../../resources/stamps"), dir_.path());
    StartProgram();
    ASSERT_FALSE(HasFatalFailure());
    handler_ = Author()->AuthorHandler();
    ASSERT_NE(handler_, nullptr);
    // A picture, a sound and a movie for the kinds that ask for a file, and
    // the picture in the stamp folder for the stamps.
    if (TCoreContext::Get().StampFolder.isEmpty())
      TCoreContext::Get().StampFolder = dir_.path() + QStringLiteral("/Stamp/");
    files_ = WriteKindFiles(dir_.path());
    ASSERT_FALSE(files_.Picture.isEmpty() || files_.Stamp.isEmpty() || files_.Sound.isEmpty() ||
                 files_.Movie.isEmpty());
    // The book walked on: the common page, page 1 and page 2, saved empty.
    NewPageExecute(Book(), *handler_);
    GotoPage(Book(), *handler_, 1);
    empty_ = dir_.path() + QStringLiteral("/empty") +
             CommandModule(TCoreContext::Get())->Docs().Settings().MyExt;
    ASSERT_TRUE(CommandModule(TCoreContext::Get())->Docs().FileSaveAs1Accept(empty_));
    ASSERT_EQ(Book().Count(), 3);
  }

  TAuthorBook &Book() const { return *Author()->Book(); }
  TMetaPage &Page() const { return *Book().WorkPage; }
  QWidget &Base() const { return program_->Base(); }

  // ---- Gestures, on the mouse handler laid over the page ----

  TPageMouse Mouse() const { return TPageMouse(*handler_); }
  void Click(QPoint aAt) { Mouse().Click(aAt); }
  void Drag(QPoint aFrom, QPoint aTo, int aMoves = 4) { Mouse().Drag(aFrom, aTo, aMoves); }
  bool Creating() const { return Mouse().Creating(); }

  // ---- What the teacher sees ----

  QByteArray Saved() {
    ClearSelectExecute(*handler_, nullptr);
    TMemoryStream out;
    Book().SaveToBookStream(out, QString());
    return QByteArray(out.Memory(), qsizetype(out.Size()));
  }
  TPageShot Shot() {
    ClearSelectExecute(*handler_, nullptr);
    TPageShot shot;
    shot.Pixels = Base().grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QWidget *w : Base().findChildren<QWidget *>())
      if (w != handler_ && w->isVisibleTo(&Base())) shot.Widgets.insert(w);
    return shot;
  }
  std::vector<TCommonObj *> Objects() const {
    std::vector<TCommonObj *> objs;
    for (int i = 0; i < Page().Count(); ++i)
      objs.push_back(Page().Items(i));
    return objs;
  }
  std::vector<TCommonObj *> NewObjects(const std::vector<TCommonObj *> &aBefore) const {
    std::vector<TCommonObj *> made;
    for (TCommonObj *obj : Objects())
      if (std::find(aBefore.begin(), aBefore.end(), obj) == aBefore.end()) made.push_back(obj);
    return made;
  }
  static QString Text(const TRect &r) {
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
  }
  static QString Text(QRect r) {
    return Text(TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
  }
  // The first differing byte of two saved books.
  static QString Difference(const QByteArray &aWas, const QByteArray &aIs) {
    qsizetype at = 0;
    while (at < aWas.size() && at < aIs.size() && aWas[at] == aIs[at])
      ++at;
    return QStringLiteral("%1 bytes, expected %2; first difference at byte %3 (%4, expected %5)")
        .arg(aIs.size())
        .arg(aWas.size())
        .arg(at)
        .arg(QString::fromLatin1(aIs.mid(at, 12).toHex(' ')),
             QString::fromLatin1(aWas.mid(at, 12).toHex(' ')));
  }

  // A fault is kept under its key (the kind, its way and the step) and
  // judged against the list of known faults when the walk ends.
  void Fail(const TKindRow &aRow, const QString &aStep, const QString &aWhat) {
    const QString key = aRow.Kind + QStringLiteral(" [") +
                        QString::fromLatin1(KindWayName(aRow.Way)) + QStringLiteral("] / ") + aStep;
    failures_ << key + QStringLiteral(": ") + aWhat;
    fault_keys_.insert(key);
    KeepShot(aRow, aStep);
  }
  // With LUMORA_WALK_SHOTS naming a folder, the page as it stands is kept
  // there under the kind and the step, for a person to look at.
  void KeepShot(const TKindRow &aRow, const QString &aStep) {
    const QString folder = qEnvironmentVariable("LUMORA_WALK_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QString name = aRow.Kind + u'-' + aStep + QStringLiteral(".png");
    name.replace(u'/', u'_');
    Base().grab().save(QDir(folder).filePath(name));
  }
  // The faults known and not mended yet, one key a line (known-faults.txt
  // beside this test; # starts a comment).
  static QSet<QString> KnownFaults() {
    EXPECT_TRUE(QFile::exists(QStringLiteral(LUMORA_CONFORMANCE_KNOWN)))
        << LUMORA_CONFORMANCE_KNOWN;
    return KnownKindFaults(QStringLiteral(LUMORA_CONFORMANCE_KNOWN));
  }
  // Every fault is a known one, and every known fault of a kind walked here
  // still happens: a mended fault is taken off the list, so that it cannot
  // come back unseen.
  void JudgeFaults(const QSet<QString> &aWalkedKinds) {
    const QSet<QString> known = KnownFaults();
    for (const QString &line : std::as_const(failures_)) {
      const QString key =
          line.left(line.indexOf(QStringLiteral(": "), line.indexOf(QStringLiteral("] / "))));
      if (!known.contains(key)) ADD_FAILURE() << "new fault: " << line.toStdString();
    }
    for (const QString &key : known) {
      const QString kind = key.left(key.indexOf(QStringLiteral(" [")));
      if (aWalkedKinds.contains(kind) && !fault_keys_.contains(key))
        ADD_FAILURE() << "mended, to be taken off " << LUMORA_CONFORMANCE_KNOWN << ": "
                      << key.toStdString();
    }
  }
  // The messages shown since the last look.
  void CheckMessages(const TKindRow &aRow, const QString &aStep) {
    if (messages_->shown.isEmpty()) return;
    Fail(aRow, aStep,
         QStringLiteral("message box: ") + messages_->shown.join(QStringLiteral(" | ")));
    messages_->shown.clear();
  }
  // Pixels that differ from the empty page lie inside the area the program
  // repaints for an object on the page (its maker's paint area: the bounds
  // grown by half the line width and a pixel, and the connector circles of
  // the kinds that link), and a pixel more.
  void CheckPixels(const TKindRow &aRow, const QString &aStep) {
    const TPageShot now = Shot();
    if (now.Pixels.size() != empty_shot_.Pixels.size()) return;
    std::vector<QRect> allowed;
    for (TCommonObj *obj : Objects()) {
      const int grow = obj->Param.Width / 2 + 1;
      const TRect b =
          obj->Maker() ? obj->Maker()->PaintArea() : InflateRect(obj->BoundsRect(), grow);
      allowed.push_back(QRect(QPoint(b.Left - 1, b.Top - 1), QPoint(b.Right + 1, b.Bottom + 1)));
    }
    QRect outside;
    int count = 0;
    for (int y = 0; y < now.Pixels.height(); ++y) {
      const auto *a = reinterpret_cast<const QRgb *>(now.Pixels.constScanLine(y));
      const auto *b = reinterpret_cast<const QRgb *>(empty_shot_.Pixels.constScanLine(y));
      for (int x = 0; x < now.Pixels.width(); ++x) {
        if (a[x] == b[x]) continue;
        bool inside = false;
        for (const QRect &r : allowed)
          inside = inside || r.contains(x, y);
        if (inside) continue;
        outside = outside.united(QRect(x, y, 1, 1));
        ++count;
      }
    }
    if (count == 0) return;
    QStringList bounds;
    for (TCommonObj *obj : Objects())
      bounds << Text(obj->BoundsRect());
    Fail(aRow, aStep,
         QStringLiteral("%1 pixels drawn outside the bounds, within %2; bounds %3")
             .arg(count)
             .arg(Text(outside), bounds.join(u' ')));
  }
  void CheckOnPage(const TKindRow &aRow, const QString &aStep, TCommonObj *aObj) {
    const TRect b = aObj->BoundsRect();
    if (b.Left < 0 || b.Top < 0 || b.Right > CurrentWinWidth() ||
        b.Bottom > CurrentWinHeight(TCoreContext::Get()))
      Fail(aRow, aStep,
           QStringLiteral("off the page %1x%2: bounds %3")
               .arg(CurrentWinWidth())
               .arg(CurrentWinHeight(TCoreContext::Get()))
               .arg(Text(b)));
  }
  // Undoes the last edit: the book must be aBefore again.
  bool CheckUndo(const TKindRow &aRow, const QString &aStep, const QByteArray &aBefore) {
    if (!AuthorUndo(TCoreContext::Get()) || !AuthorUndo(TCoreContext::Get())->CanUndo()) {
      Fail(aRow, aStep + QStringLiteral(" undo"), QStringLiteral("nothing to undo"));
      return false;
    }
    EditUndo1Execute(*handler_);
    CheckMessages(aRow, aStep + QStringLiteral(" undo"));
    const QByteArray after = Saved();
    if (after == aBefore) return true;
    Fail(aRow, aStep + QStringLiteral(" undo"),
         QStringLiteral("book differs from before the step: ") + Difference(aBefore, after));
    return false;
  }
  // Opens the empty book again: the next walk starts from it.
  void Reset() {
    SysInfo().SetObjMode(omNon);
    handler_->CreateNullEvent();
    ClipboardClear();
    CommandModule(TCoreContext::Get())->Docs().FileOpenAccept(empty_);
    messages_->shown.clear();
  }

  // ---- The steps ----

  // Places the kind by a click at aAt or a drag from aAt to aTo; the object
  // made, null when none (reported).
  TCommonObj *Place(const TKindRow &aRow, const QString &aStep, QPoint aAt,
                    std::optional<QPoint> aTo, bool aOnPage = true) {
    const std::vector<TCommonObj *> before = Objects();
    Mouse().Place(aRow, aAt, aTo);
    CheckMessages(aRow, aStep);
    if (Creating()) {
      Fail(aRow, aStep, QStringLiteral("still creating after the gesture"));
      SysInfo().SetObjMode(omNon);
      handler_->CreateNormalEvent();
    }
    const std::vector<TCommonObj *> made = NewObjects(before);
    if (made.size() != 1) {
      Fail(aRow, aStep, QStringLiteral("%1 objects placed").arg(made.size()));
      return nullptr;
    }
    TCommonObj *obj = made[0];
    if (obj->Param.ObjName != aRow.Kind)
      Fail(aRow, aStep, QStringLiteral("placed a \"%1\"").arg(obj->Param.ObjName));
    CheckPixels(aRow, aStep);
    if (aTo && aOnPage) CheckOnPage(aRow, aStep, obj);
    return obj;
  }

  // Places, checks and undoes a placement; the page is empty after.
  void PlaceAndUndo(const TKindRow &aRow, const QString &aStep, QPoint aAt,
                    std::optional<QPoint> aTo) {
    const QByteArray before = Saved();
    if (Place(aRow, aStep, aAt, aTo)) CheckUndo(aRow, aStep, before);
    if (!Objects().empty()) Reset();
  }

  // Drawn out from aAt inside the page to aTo outside it, undone, and drawn
  // out again: the book is as after the first drawing. The ids come from a
  // clock set back for the second drawing, so that it makes the same ids.
  void PlaceUndoAndRedo(const TKindRow &aRow, const QString &aStep, QPoint aAt, QPoint aTo) {
    Reset();
    TMakeInfo2::TNameParent &ids = TMakeInfo2::Get().NameParent();
    const int64_t start = TMakeInfo2::TNameParent::RealClock();
    int64_t tick = 0;
    ids.SetClock([&tick] { return ++tick; });
    struct TRealClock {
      TMakeInfo2::TNameParent &ids;
      ~TRealClock() { ids.SetClock({}); }
    } realClock{ids};
    // The clock from aStart, with the last id made well before it.
    const auto setBack = [&] {
      tick = start - 10;
      ids.NewId();
      tick = start;
    };
    const QByteArray before = Saved();
    setBack();
    if (Place(aRow, aStep, aAt, aTo, false)) {
      const QByteArray after = Saved();
      if (CheckUndo(aRow, aStep, before)) {
        setBack();
        CheckRedo(
            aRow, aStep, [&] { Mouse().Place(aRow, aAt, aTo); }, after);
      }
    }
    Reset();
  }

  // A point of the page where a press hits the object and, while it is
  // selected, none of its grips: the centre of its bounds, else the first
  // such point of a grid over them. A point on the object itself comes
  // before one on a member of it (a cell of a table takes its own click).
  std::optional<QPoint> HitPoint(TCommonObj *aObj) const {
    const TRect b = aObj->BoundsRect();
    TGripGrabs *grips = handler_->GripGrabs();
    const bool gripsShown = grips && grips->Visible() && grips->OwnObj() == aObj;
    const auto hits = [&](QPoint p, bool aItself) {
      const TRealPoint at{double(p.x()), double(p.y())};
      return Page().Search(at, k_noRock) == aObj &&
             (!aItself || aObj->Search(at, k_noRock) == aObj) &&
             !(gripsShown && grips->PtInGrab(p.x(), p.y()));
    };
    const QPoint centre((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
    for (const bool itself : {true, false}) {
      if (hits(centre, itself)) return centre;
      for (int y = b.Top + 1; y < b.Bottom; y += 3)
        for (int x = b.Left + 1; x < b.Right; x += 3)
          if (hits({x, y}, itself)) return QPoint(x, y);
    }
    return std::nullopt;
  }

  // Selects the object by a click on it; false when no press selects it.
  // An object that hands the presses on it to its members while it is
  // selected (a condition block) is chosen again from no selection.
  bool Select(const TKindRow &aRow, const QString &aStep, TCommonObj *aObj) {
    if (handler_->ActiveObj() == aObj && !HitPoint(aObj)) ClearSelectExecute(*handler_, nullptr);
    const std::optional<QPoint> at = HitPoint(aObj);
    if (!at) {
      Fail(aRow, aStep,
           QStringLiteral("no point of the page selects it; bounds ") + Text(aObj->BoundsRect()));
      return false;
    }
    Click(*at);
    CheckMessages(aRow, aStep + QStringLiteral(" select"));
    if (handler_->ActiveObj() == aObj) return true;
    TCommonObj *active = handler_->ActiveObj();
    Fail(aRow, aStep,
         QStringLiteral("a click on it does not select it (at %1,%2 the active object is %3)")
             .arg(at->x())
             .arg(at->y())
             .arg(active ? active->Param.ObjName : QStringLiteral("none")));
    return false;
  }

  // The object of the kind on the page (the one walked), null when none.
  TCommonObj *Walked(const TKindRow &aRow) const {
    for (TCommonObj *obj : Objects())
      if (obj->Param.ObjName == aRow.Kind) return obj;
    return nullptr;
  }

  // Repeats aGesture after its undo: the book must be aAfter again (the
  // program has no redo command; doing the same again is the teacher's
  // redo).
  void CheckRedo(const TKindRow &aRow, const QString &aStep, const std::function<void()> &aGesture,
                 const QByteArray &aAfter) {
    aGesture();
    CheckMessages(aRow, aStep + QStringLiteral(" redo"));
    const QByteArray again = Saved();
    if (again != aAfter)
      Fail(aRow, aStep + QStringLiteral(" redo"),
           QStringLiteral("book differs from after the step: ") + Difference(aAfter, again));
  }

  void MoveStep(const TKindRow &aRow) {
    const QString step = QStringLiteral("move by a drag");
    TCommonObj *obj = Walked(aRow);
    if (!obj) return;
    const QByteArray before = Saved();
    if (!Select(aRow, step, obj)) return;
    std::optional<QPoint> at = HitPoint(obj);
    // An object whose members take the presses while it is selected is
    // dragged from no selection: the press chooses it and the drag moves it.
    bool fromNone = false;
    if (!at) {
      ClearSelectExecute(*handler_, nullptr);
      at = HitPoint(obj);
      fromNone = true;
    }
    if (!at) {
      Fail(aRow, step,
           QStringLiteral("no point of the page presses it beside its grips; bounds ") +
               Text(obj->BoundsRect()));
      return;
    }
    const TRect was = obj->BoundsRect();
    const auto gesture = [&, from = *at, fromNone] {
      if (fromNone)
        ClearSelectExecute(*handler_, nullptr);
      else if (TCommonObj *o = Walked(aRow); o && handler_->ActiveObj() != o)
        Select(aRow, step, o);
      Drag(from, from + QPoint(40, 30));
    };
    gesture();
    CheckMessages(aRow, step);
    obj = Walked(aRow);
    if (!obj) return Fail(aRow, step, QStringLiteral("the object is gone"));
    const TRect is = obj->BoundsRect();
    if (is.Left - was.Left != 40 || is.Top - was.Top != 30)
      Fail(aRow, step,
           QStringLiteral("moved from %1 to %2, not by (40,30)").arg(Text(was), Text(is)));
    CheckPixels(aRow, step);
    const QByteArray after = Saved();
    if (after == before) return Fail(aRow, step, QStringLiteral("the saved book did not change"));
    if (CheckUndo(aRow, step, before)) CheckRedo(aRow, step, gesture, after);
  }

  void GripSteps(const TKindRow &aRow) {
    TCommonObj *obj = Walked(aRow);
    if (!obj || !Select(aRow, QStringLiteral("grips"), obj)) return;
    TGripGrabs *grips = handler_->GripGrabs();
    const int count = grips && grips->OwnObj() == obj ? std::min(grips->Count(), 12) : 0;
    ClearSelectExecute(*handler_, nullptr);
    for (int i = 0; i < count; ++i) {
      const QString step = QStringLiteral("drag grip %1").arg(i);
      obj = Walked(aRow);
      // Still selected after a grip that did not give: a click on an
      // object selected may go on to a part of it (a table's cell).
      if (!obj || (handler_->ActiveObj() != obj && !Select(aRow, step, obj))) return;
      TGrab *grip = handler_->GripGrabs()->GetGrab(i);
      if (!grip) continue;
      const TRect r = grip->GrabRect();
      const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      if (r.IsEmpty() || handler_->GripGrabs()->PtInGrab(at.x(), at.y()) != grip) continue;
      ClearSelectExecute(*handler_, nullptr);
      const QByteArray before = Saved();
      const auto gesture = [&, at] {
        if (TCommonObj *o = Walked(aRow)) Select(aRow, step, o);
        Drag(at, at + QPoint(15, 10), 3);
      };
      gesture();
      CheckMessages(aRow, step);
      if (!Walked(aRow)) return Fail(aRow, step, QStringLiteral("the object is gone"));
      CheckPixels(aRow, step);
      const QByteArray after = Saved();
      if (after == before) continue; // a grip that does not give
      if (CheckUndo(aRow, step, before)) {
        CheckRedo(aRow, step, gesture, after);
        // Back to the shape before, for the next grip.
        if (AuthorUndo(TCoreContext::Get())->CanUndo()) EditUndo1Execute(*handler_);
      }
    }
  }

  void DeleteStep(const TKindRow &aRow) {
    const QString step = QStringLiteral("delete");
    TCommonObj *obj = Walked(aRow);
    if (!obj) return;
    const QByteArray before = Saved();
    if (!Select(aRow, step, obj)) return;
    DeleteExecute(*handler_, nullptr);
    CheckMessages(aRow, step);
    if (Walked(aRow)) return Fail(aRow, step, QStringLiteral("still on the page"));
    CheckPixels(aRow, step);
    if (CheckUndo(aRow, step, before)) {
      if (!Walked(aRow)) Fail(aRow, step + QStringLiteral(" undo"), QStringLiteral("not back"));
      CheckPixels(aRow, step + QStringLiteral(" undo"));
    }
  }

  void CopyPasteStep(const TKindRow &aRow) {
    const QString step = QStringLiteral("copy and paste");
    TCommonObj *obj = Walked(aRow);
    if (!obj) return;
    const QByteArray before = Saved();
    const std::vector<TCommonObj *> was = Objects();
    if (!Select(aRow, step, obj)) return;
    ObjCopyExecute(*handler_);
    ObjPasteExecute(*handler_);
    CheckMessages(aRow, step);
    const std::vector<TCommonObj *> made = NewObjects(was);
    if (made.size() != 1)
      return Fail(aRow, step, QStringLiteral("%1 objects pasted").arg(made.size()));
    const TRect a = obj->BoundsRect(), b = made[0]->BoundsRect();
    if (b.Left - a.Left != 5 || b.Top - a.Top != 5)
      Fail(aRow, step,
           QStringLiteral("pasted at %1 from %2, not 5 pixels on").arg(Text(b), Text(a)));
    CheckPixels(aRow, step);
    CheckUndo(aRow, step, before);
  }

  void ReopenStep(const TKindRow &aRow) {
    const QString step = QStringLiteral("save and reopen");
    if (!Walked(aRow)) return;
    // The same name in two folders: the book keeps its file's name.
    const QString name =
        QStringLiteral("/walk") + CommandModule(TCoreContext::Get())->Docs().Settings().MyExt;
    QDir(dir_.path()).mkpath(QStringLiteral("again"));
    const QString file = dir_.path() + name;
    const QString again = dir_.path() + QStringLiteral("/again") + name;
    const TPageShot shown = Shot();
    if (!CommandModule(TCoreContext::Get())->Docs().FileSaveAs1Accept(file))
      return Fail(aRow, step, QStringLiteral("not saved; ") + messages_->shown.join(u'|'));
    CheckMessages(aRow, step + QStringLiteral(" save"));
    if (!CommandModule(TCoreContext::Get())->Docs().FileOpenAccept(file))
      return Fail(aRow, step, QStringLiteral("not opened; ") + messages_->shown.join(u'|'));
    CheckMessages(aRow, step + QStringLiteral(" open"));
    if (!CommandModule(TCoreContext::Get())->Docs().FileSaveAs1Accept(again))
      return Fail(aRow, step, QStringLiteral("not saved again"));
    QFile f1(file), f2(again);
    f1.open(QIODevice::ReadOnly);
    f2.open(QIODevice::ReadOnly);
    const QByteArray b1 = f1.readAll(), b2 = f2.readAll();
    if (b1 != b2) Fail(aRow, step, QStringLiteral("saved again differs: ") + Difference(b1, b2));
    // What a page shows while it opens may settle after a moment (a label
    // that takes input only once its page has stood open a while).
    TPageShot reopened;
    (void)QTest::qWaitFor([&] { return (reopened = Shot()).Pixels == shown.Pixels; }, 3000);
    if (reopened.Pixels != shown.Pixels) {
      QRect diff;
      for (int y = 0; y < shown.Pixels.height() && y < reopened.Pixels.height(); ++y)
        for (int x = 0; x < shown.Pixels.width() && x < reopened.Pixels.width(); ++x)
          if (shown.Pixels.pixel(x, y) != reopened.Pixels.pixel(x, y))
            diff = diff.united(QRect(x, y, 1, 1));
      Fail(aRow, step, QStringLiteral("the page shows other pixels within ") + Text(diff));
    }
    CheckMessages(aRow, step);
  }

  void TurnPageStep(const TKindRow &aRow) {
    const QString step = QStringLiteral("turn the page");
    if (!Walked(aRow)) return;
    GotoPage(Book(), *handler_, 2);
    CheckMessages(aRow, step);
    const TPageShot other = Shot();
    QStringList stray;
    for (QWidget *w : other.Widgets)
      if (!empty_shot_.Widgets.contains(w))
        stray << QString::fromLatin1(w->metaObject()->className()) + u' ' + Text(w->geometry());
    if (!stray.isEmpty())
      Fail(aRow, step,
           QStringLiteral("widgets show on page 2: ") + stray.join(QStringLiteral(", ")));
    GotoPage(Book(), *handler_, 1);
    CheckMessages(aRow, step + QStringLiteral(" back"));
    if (!Walked(aRow))
      Fail(aRow, step + QStringLiteral(" back"), QStringLiteral("gone from page 1"));
  }

  // The book presented (Ctrl+Enter) and the object tried as a pupil may:
  // dragged when its kind lets it be dragged, else clicked; then back to
  // the author window (Alt+Enter), the book as it was.
  void PresentStep(const TKindRow &aRow) {
    const QString step = QStringLiteral("present");
    if (!Walked(aRow)) return;
    const QByteArray before = Saved();
    QTest::keyClick(&Base(), Qt::Key_Return, Qt::ControlModifier);
    if (!WaitFor([] {
          return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
        })) {
      CheckMessages(aRow, step);
      return Fail(aRow, step, QStringLiteral("the presentation did not start"));
    }
    CheckMessages(aRow, step);
    Activate(Exec()->Form());
    QWidget *surface = Exec()->ExecHandler();
    TCommonObj *obj = nullptr;
    if (TMetaPage *page = Exec()->Book()->WorkPage)
      for (int i = 0; i < page->Count() && !obj; ++i)
        if (page->Items(i)->Param.ObjName == aRow.Kind) obj = page->Items(i);
    if (!obj && aRow.Class->GetObjInfo().FormType.Contains(otExec)) {
      Fail(aRow, step, QStringLiteral("not on the presented page"));
    } else if (obj && surface) {
      KeepShot(aRow, QStringLiteral("presented"));
      const TRect b = obj->BoundsRect();
      // A point of the presented page that finds the object: the centre of
      // its bounds, else the first of a grid over them.
      QPoint at((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
      TMetaPage *page = Exec()->Book()->WorkPage;
      const auto finds = [&](QPoint p) {
        return page->Search(TRealPoint{double(p.x()), double(p.y())}, k_ExecObj) == obj;
      };
      for (int y = b.Top + 1; !finds(at) && y < b.Bottom; y += 3)
        for (int x = b.Left + 1; x < b.Right; x += 3)
          if (finds({x, y})) {
            at = {x, y};
            break;
          }
      // The teacher's settings decide what a pupil may do with it, and its
      // members whether it may be dragged now (the blocks of a condition
      // block hold it in place).
      const bool drags = finds(at) && obj->Param.ActType.Contains(atDrag) &&
                         obj->CanDrag(nullptr) && obj->Visible();
      const int64_t id = obj->Id();
      // A pen line still of the pen's kind is a stroke: a drag draws its
      // end on, its start stays.
      const bool stroke = aRow.Kind == QStringView(TStraightEx::kKindName);
      const std::vector<TRealPoint> points = obj->Polygon();
      QTest::mousePress(surface, Qt::LeftButton, {}, at);
      if (drags)
        for (int move = 1; move <= 4; ++move)
          MoveHeld(surface, at + QPoint(40, 30) * move / 4);
      QTest::mouseRelease(surface, Qt::LeftButton, {}, drags ? at + QPoint(40, 30) : at);
      CheckMessages(aRow, step + (drags ? QStringLiteral(" drag") : QStringLiteral(" click")));
      // The object as it stands now, found again by its id (a drag may
      // leave a copy, or remake the object).
      obj = nullptr;
      if (TMetaPage *page = Exec()->Book()->WorkPage)
        for (int i = 0; i < page->Count() && !obj; ++i)
          if (page->Items(i)->Id() == id) obj = page->Items(i);
      const TRect now = obj ? obj->BoundsRect() : b;
      if (drags && obj && stroke) {
        const std::vector<TRealPoint> &drawn = obj->Polygon();
        const TRealPoint end{points.back().rx + 40, points.back().ry + 30};
        if (drawn.size() != points.size() || drawn.front() != points.front() || drawn.back() != end)
          Fail(aRow, step + QStringLiteral(" drag"),
               QStringLiteral("drawn from %1 to %2, not its end by (40,30)")
                   .arg(Text(b), Text(now)));
      } else if (drags && obj && (now.Left - b.Left != 40 || now.Top - b.Top != 30)) {
        Fail(aRow, step + QStringLiteral(" drag"),
             QStringLiteral("moved from %1 to %2, not by (40,30)").arg(Text(b), Text(now)));
      }
      KeepShot(aRow,
               drags ? QStringLiteral("presented, dragged") : QStringLiteral("presented, clicked"));
    }
    // A page the presentation turned to keeps the scale it was shown at
    // (two numbers of its record): the book is compared only when no page
    // was turned.
    const bool turned = Exec()->Book()->Page() != 1;
    QTest::keyClick(&Base(), Qt::Key_Return, Qt::AltModifier);
    if (!WaitFor([] {
          return SysInfo().SysMode() == smAuthor && Author()->Form() &&
                 Author()->Form()->isVisible();
        }))
      return Fail(aRow, step, QStringLiteral("the author window did not come back"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Activate(Author()->Form());
    handler_ = Author()->AuthorHandler();
    CheckMessages(aRow, step + QStringLiteral(" back"));
    // The author window comes back on the page presented last (a page
    // control may have turned it).
    if (Book().Page() != 1) GotoPage(Book(), *handler_, 1);
    const QByteArray after = Saved();
    if (after != before && !turned)
      Fail(aRow, step + QStringLiteral(" back"),
           QStringLiteral("the author book differs: ") + Difference(before, after));
  }

  // Walks one kind through every step.
  void Walk(const TKindRow &aRow) {
    Reset();
    const QPoint mid(CurrentWinWidth() / 2, CurrentWinHeight(TCoreContext::Get()) / 2);
    const int w = CurrentWinWidth(), h = CurrentWinHeight(TCoreContext::Get());
    PlaceAndUndo(aRow, QStringLiteral("click in the middle"), mid, std::nullopt);
    PlaceAndUndo(aRow, QStringLiteral("drag in the middle"), mid - QPoint(50, 40),
                 mid + QPoint(50, 40));
    const struct {
      const char *Name;
      QPoint At, To;
    } edges[] = {{"left", {6, h / 2}, {106, h / 2 + 80}},
                 {"top", {w / 2, 6}, {w / 2 + 100, 86}},
                 {"right", {w - 6, h / 2}, {w - 106, h / 2 + 80}},
                 {"bottom", {w / 2, h - 6}, {w / 2 + 100, h - 86}}};
    for (const auto &edge : edges) {
      const QString name = QString::fromLatin1(edge.Name);
      PlaceAndUndo(aRow, QStringLiteral("click near the %1 edge").arg(name), edge.At, std::nullopt);
      PlaceAndUndo(aRow, QStringLiteral("drag from the %1 edge").arg(name), edge.At, edge.To);
    }
    // Drawn out past the right and the bottom edge, partly off the page.
    PlaceUndoAndRedo(aRow, QStringLiteral("drag past the right edge"), {w - 50, h / 2},
                     {w + 50, h / 2 + 80});
    PlaceUndoAndRedo(aRow, QStringLiteral("drag past the bottom edge"), {w / 2, h - 40},
                     {w / 2 + 100, h + 40});
    // The object the later steps work on: drawn out in the middle, else
    // clicked there.
    Reset();
    if (!Place(aRow, QStringLiteral("place for the edits"), mid - QPoint(50, 40),
               mid + QPoint(50, 40))) {
      Reset();
      if (!Place(aRow, QStringLiteral("place for the edits"), mid, std::nullopt)) return;
    }
    ClearSelectExecute(*handler_, nullptr);
    KeepShot(aRow, QStringLiteral("placed"));
    MoveStep(aRow);
    GripSteps(aRow);
    DeleteStep(aRow);
    CopyPasteStep(aRow);
    ReopenStep(aRow);
    TurnPageStep(aRow);
    PresentStep(aRow);
  }

  // Walks every aParts-th row of the table, from row aPart.
  void WalkPart(int aPart, int aParts) {
    QStringList notWalked;
    const std::vector<TKindRow> rows = PaletteKinds(files_, notWalked);
    ASSERT_GT(rows.size(), 50u) << "the registry lists the program's classes";
    Reset();
    empty_shot_ = Shot();
    QElapsedTimer clock;
    clock.start();
    int walked = 0;
    QSet<QString> walkedKinds;
    // LUMORA_WALK_KINDS, a comma-separated list of kind names, walks those
    // kinds only (while mending one).
    const QStringList only =
        qEnvironmentVariable("LUMORA_WALK_KINDS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (size_t i = size_t(aPart); i < rows.size(); i += size_t(aParts)) {
      const TKindRow &row = rows[i];
      if (!only.isEmpty() && !only.contains(row.Kind)) continue;
      walkedKinds.insert(row.Kind);
      QElapsedTimer one;
      one.start();
      try {
        Walk(row);
      } catch (const std::exception &e) {
        Fail(row, QStringLiteral("walk"), QStringLiteral("raised: ") + QString::fromUtf8(e.what()));
      }
      ++walked;
      if (qEnvironmentVariableIsSet("LUMORA_WALK_TIMES"))
        std::cout << "[ kind ] " << row.Kind.toStdString() << ' ' << one.elapsed() << " ms"
                  << std::endl;
    }
    Reset();
    std::cout << "[ walk ] " << walked << " kinds in " << clock.elapsed() << " ms, "
              << failures_.size()
              << " faults; not walked: " << notWalked.join(QStringLiteral(", ")).toStdString()
              << std::endl;
    for (const QString &line : failures_)
      std::cout << "[ fault ] " << line.toStdString() << '\n';
    JudgeFaults(walkedKinds);
  }

  TAuthorHandler *handler_ = nullptr;
  TKindFiles files_;
  QString empty_;
  TPageShot empty_shot_;
  QStringList failures_;
  QSet<QString> fault_keys_;
};

// The table walked in four parts, each its own test, so that ctest runs
// them side by side.
TEST_F(KindConformanceTest, EveryFourthKindFromTheFirst) {
  WalkPart(0, 4);
}

TEST_F(KindConformanceTest, EveryFourthKindFromTheSecond) {
  WalkPart(1, 4);
}

TEST_F(KindConformanceTest, EveryFourthKindFromTheThird) {
  WalkPart(2, 4);
}

TEST_F(KindConformanceTest, EveryFourthKindFromTheFourth) {
  WalkPart(3, 4);
}

} // namespace
} // namespace lumora::test
