#include "shell/commands/GroupCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/book/LmCompo.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomCompo.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "core/model/KindNames.h"
#include "core/model/ObjPool.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/TempFiles.h"
#include "shell/commands/EditCommands.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/input/Grips.h"
#include "shell/input/MouseHandler.h"
#include "shell/input/MultiTrac.h"
#include "shell/modes/AuthorHandler.h"

namespace lumora {

namespace {

QString UserPartFolder(const TCoreContext &aContext) {
  const TSysInfo *sys = SysInfoOf(aContext);
  const QString folder = sys ? sys->UserObjFolder() : QString();
  return folder.isEmpty() ? QStringLiteral(".") : folder;
}

// A new name for a part file in aFolder: a temporary file is made there
// and deleted again, and the part extension appended. Empty when the
// folder cannot take a file.
QString NewPartFileName(const QString &aFolder) {
  if (!QDir().mkpath(aFolder)) return {};
  QString name;
  {
    QTemporaryFile probe(aFolder + QStringLiteral("/grpXXXXXX"));
    if (!probe.open()) return {};
    name = probe.fileName();
  }
  return name + QStringLiteral(".lmo");
}

void Shift(TCommonObj *aObj, double aDx, double aDy) {
  aObj->Move(TRealPoint{aDx, aDy}, nullptr, true);
  if (TCustomMaker *maker = aObj->Maker()) maker->SetCenter();
}

} // namespace

QString msg::GroupFolderFailed(const QString &aFolder) {
  return QStringLiteral("グループ化できません。\r\n次のフォルダーに書き込めません：\r\n") + aFolder;
}

QString msg::GroupNotMade(const QString &aFile) {
  return QStringLiteral("グループ化できませんでした。\r\n") + aFile +
         QStringLiteral(" から部品を作れません。");
}

bool ObjectGroupingExecute(TMouseEventHandler &aHandler, TMultiTrac *aTrac,
                           QStringList &aGroupFiles) {
  auto *author = dynamic_cast<TAuthorHandler *>(&aHandler);
  auto *page = dynamic_cast<TCustomCompo *>(aHandler.Root());
  if (!author || !page || !aTrac || aTrac->Count() < 2) return false;
  std::vector<TCommonObj *> selected;
  for (int n = 0; n < aTrac->Count(); ++n)
    if (TCommonObj *obj = aTrac->GetObjs(n)) selected.push_back(obj);
  if (selected.size() < 2) return false;
  TCoreContext &context = aHandler.Context();

  // The document is made empty, whatever file a palette choice or a drop
  // left for the next object.
  context.CreatingFileName.clear();
  author->ObjectGroup();
  auto *doc = dynamic_cast<TLmCompo *>(author->GroupObj());
  IUserPartDoc *part = Supports<IUserPartDoc>(author->GroupObj());
  if (!doc || !part) return false;

  // The document holds only copies of the selected objects (same ids and
  // names, so their links are kept), moved to start at the union's top
  // left: the input, output and centre a new part starts with would stand
  // over the grouped objects as boxes and a circle.
  if (TOwnedObjPool *children = doc->Pool()->AsOwned()) children->Clear();
  TRect united{99999, 99999, 0, 0};
  std::vector<TCommonObj *> copies;
  for (TCommonObj *obj : selected) {
    const TRect bounds = obj->BoundsRect();
    united = TRect{std::min(united.Left, bounds.Left), std::min(united.Top, bounds.Top),
                   std::max(united.Right, bounds.Right), std::max(united.Bottom, bounds.Bottom)};
    if (TCommonObj *copy = doc->AddObj(obj->CopySelf(0))) copies.push_back(copy);
  }
  doc->SetBoundsRect(united);
  const double dx = doc->BoundsRect().Left, dy = doc->BoundsRect().Top;
  for (TCommonObj *copy : copies)
    Shift(copy, -dx, -dy);

  const QString folder = UserPartFolder(context);
  const QString path = NewPartFileName(folder);
  if (path.isEmpty()) {
    SayToUser(context, msg::GroupFolderFailed(QDir::toNativeSeparators(folder)));
    return false;
  }
  const QString bare = QFileInfo(path).fileName();
  aGroupFiles << bare;
  part->SetDescription({path, kinds::GroupedPart.toString() + QString::number(aGroupFiles.size()),
                        QString(), QString(), QString(), bare});
  // The part file starts at its outline's top left (the objects' line
  // widths reach past their bounds): putting the group back at the union
  // plus that offset keeps every object where it stood.
  const TRect outline = part->Outline();
  if (!doc->SaveToFile(path, QString())) return false; // the writer said why

  context.CreatingFileName = path;
  TCommonObj *group = aHandler.CreateObject(kinds::UserPart.toString(), page);
  context.CreatingFileName.clear();
  // A running extraction of the part's media reads the file: it ends
  // before the file goes.
  if (TTempFileList *temp = TTempFileList::Of(context)) temp->WaitThread();
  QFile::remove(path);
  IUserPartDoc *made = Supports<IUserPartDoc>(group);
  if (!group || !made || made->IsNewObj()) {
    if (group) page->RemoveObj(group);
    SayToUser(context, msg::GroupNotMade(QDir::toNativeSeparators(path)));
    return false;
  }

  // The group stands: the selected objects go.
  if (TGripGrabs *grips = aHandler.GripGrabs()) grips->HideGrab();
  aHandler.ClearActive();
  for (TCommonObj *obj : selected) {
    TCommonObj *gone = obj;
    page->RemoveObj(gone);
  }
  group->Name.replace(kinds::UserPart.toString(), kinds::GroupedPart.toString());
  Shift(group, dx + outline.Left, dy + outline.Top);
  group->ReMake();
  if (TCustomMaker *maker = group->Maker()) maker->Update();
  aHandler.CreateEvent(TAuthorObjEvent::StaticClass(), group);
  RepaintPage(aHandler);
  return true;
}

bool ObjectGroupReleaseExecute(TMouseEventHandler &aHandler, TCommonObj *aGroup) {
  auto *page = dynamic_cast<TCustomCompo *>(aHandler.Root());
  auto *group = dynamic_cast<TCustomCompo *>(aGroup);
  if (!page || !group || !group->ClassType().UserMadePart() || page->IndexOf(group) < 0)
    return false;
  std::vector<TCommonObj *> copies;
  // Only the grouped objects go back: the group's input, output and
  // rotation centre belong to the group and go with it.
  for (TCommonObj *child : *group->Pool())
    if (child && child != group && !child->ClassType().PartOfUserPart())
      copies.push_back(page->AddObj(child->CopySelf(0)));
  for (TCommonObj *copy : copies)
    if (copy) copy->UpdateLink(page);
  if (TGripGrabs *grips = aHandler.GripGrabs()) grips->HideGrab();
  aHandler.ClearActive();
  TCommonObj *gone = group;
  page->RemoveObj(gone);
  for (TCommonObj *copy : copies)
    if (copy) {
      copy->ReMake();
      if (TCustomMaker *maker = copy->Maker()) maker->Update();
    }
  aHandler.CreateNormalEvent();
  RepaintPage(aHandler);
  return true;
}

void DeleteGroupFiles(const TCoreContext &aContext, const QStringList &aGroupFiles) {
  const QString folder = UserPartFolder(aContext);
  for (const QString &name : aGroupFiles)
    QFile::remove(folder + u'/' + name);
}

} // namespace lumora
