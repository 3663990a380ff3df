// The book tool of the playback end-to-end check (tests/e2e/scenarios/play.py):
//   lumora_play_book write FILE  writes an author book of an 800 x 600 page
//                                on a green common page; page 1 holds a
//                                blue stamp of 60 x 60 from (40, 40) linked
//                                to a key-frame animation "アニメ編集" of an
//                                orange stamp of 120 x 60 from (200, 100):
//                                the first key 200 pixels to the right, the
//                                second 200 further down, 480 ms each, the
//                                whole run turning it by a quarter turn;
//                                and a flip-book "パラパラ" of three stamps
//                                of 60 x 60 at (100, 400) red, (250, 400)
//                                yellow and (400, 400) cyan, four seconds
//                                each, the red one linked to it; a user
//                                part "オリジナル" that may be dragged,
//                                holding a purple stamp of 60 x 60 from
//                                (620, 150), an animation of it to one key
//                                110 pixels to the right (480 ms), and a
//                                navy stamp of 40 x 40 from (560, 420)
//                                beside it linked to that animation. The
//                                pictures are written beside the book.
//   lumora_play_book read FILE   lists page 1 of a saved book as the author
//                                side reads it: one line per object, its
//                                kind, its bounds as left,top,right,bottom
//                                and shown=0|1; for an animation also its
//                                keys as keys=time@left,top,right,bottom;...
//                                the objects of a user part follow it,
//                                each line starting with "> ".
// Exits 1 when the book is not written or does not read.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/MakeInfo.h"
#include "core/model/ObjPool.h"
#include "media/userparts/UserObj.h"
#include "programs/Animator.h"
#include "programs/FlipBook.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

TCommonObj *Added(TCustomCompo *aPage, std::unique_ptr<TCommonObj> aObj) {
  if (!aObj) return nullptr;
  aObj->ReName(0);
  aObj->Name = aObj->CreateName(true);
  TCommonObj *added = aPage->AddObj(std::move(aObj));
  added->SetVisible(true);
  return added;
}

// A stamp of a plain picture of aWidth x aHeight in aColor, its top-left
// at (x, y).
TCommonObj *Stamp(TCustomCompo *aPage, const QString &aFolder, const QString &aName, QColor aColor,
                  int aWidth, int aHeight, double x, double y) {
  QImage picture(aWidth, aHeight, QImage::Format_RGB32);
  picture.fill(aColor);
  const QString file = QDir(aFolder).filePath(aName);
  if (!picture.save(file)) return nullptr;
  CreatingFileName() = file;
  TCoreContext::Get().CreatingStampSize = aWidth;
  TCommonObj *stamp = Added(aPage, ObjClassList().CreateObject(QStringLiteral("スタンプ")));
  CreatingFileName().clear();
  if (!dynamic_cast<IRepresent *>(stamp)) return nullptr;
  stamp->Param.ActType = {atShow, atAction};
  const TRect at = stamp->BoundsRect();
  stamp->Move({x - at.Left, y - at.Top});
  stamp->Maker()->SetCenter();
  stamp->ReMake();
  return stamp;
}

// An animation of aTarget in aOwner with keys at aOffsets from it, 480 ms
// each; null when it cannot be made.
TAnimator *Animation(TCustomCompo *aOwner, TCommonObj *aTarget, TRealPoint aAnchor,
                     std::initializer_list<TRealPoint> aOffsets) {
  auto *anim = dynamic_cast<TAnimator *>(
      Added(aOwner, ObjClassList().CreateObject(QString::fromUtf16(TAnimator::kKindName))));
  if (!anim) return nullptr;
  anim->SetAnchor(aAnchor);
  anim->Maker()->SetCenter();
  anim->ReMake();
  if (!anim->GetLink()->DoLink(aTarget)) return nullptr;
  for (TRealPoint offset : aOffsets) {
    std::unique_ptr<TCommonObj> key = aTarget->CopySelf(0);
    if (!key) return nullptr;
    key->CreateName(true);
    key->Move(offset);
    if (key->Maker()) key->Maker()->SetCenter();
    key->ReMake();
    anim->AddKey(std::move(key), 480);
  }
  anim->SnapKeys();
  return anim;
}

// The user part: a drag of it takes the animation's key along.
bool AddPart(TMetaPage *aPage, const QString &aFolder) {
  CreatingFileName().clear();
  std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(QStringLiteral("オリジナル"));
  auto *part = dynamic_cast<TCustomUserObj *>(made.get());
  if (!part) return false;
  TCommonObj *target =
      Stamp(part, aFolder, QStringLiteral("inner.png"), QColor(128, 0, 128), 60, 60, 620, 150);
  TCommonObj *start =
      Stamp(aPage, aFolder, QStringLiteral("go.png"), QColor(0, 0, 128), 40, 40, 560, 420);
  if (!target || !start) return false;
  // A press on the purple stamp takes the part.
  target->Param.ActType = {atShow};
  TAnimator *anim = Animation(part, target, {700, 330}, {TRealPoint{110, 0}});
  if (!anim) return false;
  start->SetLinkedObj(anim);
  if (start->GetLinkedObj() != anim) return false;
  // The part's connectors and centre stand inside it, clear of the rest of
  // the page.
  for (TCommonObj *child : part->Children())
    if (child->Param.ObjName == QString::fromUtf16(kUserInputKind))
      child->Move(TRealPoint{700, 270}, nullptr, false);
    else if (child->Param.ObjName == QString::fromUtf16(kUserOutputKind))
      child->Move(TRealPoint{720, 270}, nullptr, false);
    else if (child->Param.ObjName == QString::fromUtf16(kUserCenterKind))
      child->Move(TRealPoint{650, 180}, nullptr, false);
  part->Param.ActType.Include(atDrag);
  part->FrontRect(false);
  Added(aPage, std::move(made));
  return true;
}

bool AddPage(TMetaPage *aPage, const QString &aFolder) {
  // Found by their bare names, as stamps of the user's stamp folder.
  TCoreContext::Get().StampFolder = aFolder + u'/';
  TCommonObj *start =
      Stamp(aPage, aFolder, QStringLiteral("start.png"), QColor(0, 0, 255), 60, 60, 40, 40);
  TCommonObj *target =
      Stamp(aPage, aFolder, QStringLiteral("target.png"), QColor(255, 140, 0), 120, 60, 200, 100);
  if (!start || !target) return false;
  TAnimator *anim = Animation(aPage, target, {700, 60}, {TRealPoint{200, 0}, TRealPoint{200, 200}});
  if (!anim) return false;
  anim->ActParam.ExeType.Include(exRotate);
  anim->ActParam.Angle = std::numbers::pi / 2;
  start->SetLinkedObj(anim);
  if (start->GetLinkedObj() != anim) return false;

  auto *book = dynamic_cast<TParara *>(
      Added(aPage, ObjClassList().CreateObject(QString::fromUtf16(TParara::kKindName))));
  if (!book) return false;
  book->SetAnchor({700, 500});
  // Four seconds a frame: the check sees the middle frame between two polls
  // of the screen even on a loaded machine.
  book->Param.SetObjValue(40);
  book->ReMake();
  const QColor colours[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 255)};
  const char16_t *names[] = {u"frame0.png", u"frame1.png", u"frame2.png"};
  TCommonObj *first = nullptr;
  for (int i = 0; i < 3; ++i) {
    TCommonObj *frame =
        Stamp(aPage, aFolder, QString::fromUtf16(names[i]), colours[i], 60, 60, 100 + 150 * i, 400);
    if (!frame || !book->GetLink()->DoLink(frame)) return false;
    if (!first) first = frame;
  }
  first->SetLinkedObj(book);
  return first->GetLinkedObj() == book && book->Frames().size() == 3 && AddPart(aPage, aFolder);
}

bool Write(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = tool::GreenBook();
  if (!AddPage(book->Pages(1), QFileInfo(aFile).absolutePath())) {
    book->CloseBook();
    SetCurrentBook(nullptr);
    return false;
  }
  return tool::SaveAndClose(*book, aFile);
}

// The bounds of an object's points (the page is not re-made here).
QString Box(TCommonObj *aObj) {
  const TRect r = RealPointsBounds(aObj->Polygon());
  return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

bool Read(const QString &aFile) {
  return tool::ReadPageOne(aFile, [](TMetaPage &aPage) {
    TMetaPage *page = &aPage;
    TMakeInfo2::Get().RootObj = [page] { return page; };
    page->UpdateLink(nullptr);
    const auto print = [](TCommonObj *obj, const QString &aPrefix) {
      QString line = aPrefix + obj->Param.ObjName + u' ' + Box(obj) +
                     QStringLiteral(" shown=%1").arg(obj->Param.ActType.Contains(atShow) ? 1 : 0);
      if (auto *anim = dynamic_cast<TAnimator *>(obj)) {
        QStringList keys;
        for (int k = 0; k < anim->Count(); ++k)
          if (TVirtObj *key = anim->GetVirtObj(k))
            keys << QStringLiteral("%1@%2").arg(key->Time).arg(Box(key->OneSelf()));
        line += QStringLiteral(" keys=") + keys.join(u';');
        if (anim->Target()) line += QStringLiteral(" target=") + anim->Target()->Param.ObjName;
      }
      std::printf("%s\n", line.toUtf8().constData());
    };
    for (int i = 0; i < page->Count(); ++i) {
      TCommonObj *obj = page->Items(i);
      print(obj, QString());
      if (auto *part = dynamic_cast<TCustomUserObj *>(obj))
        for (TCommonObj *child : part->Children())
          print(child, QStringLiteral("> "));
    }
    TMakeInfo2::Get().RootObj = nullptr;
  });
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_play_book", {{"write", Write}, {"read", Read}});
}
