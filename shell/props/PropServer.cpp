/*
 * Shows a modeless property dialog for one object or a selection and renames a single object.
 * OpenBox either hands the request to the shell's own factory or gathers the objects and builds a
 * TPropServer, whose constructor shows the dialog at once. Every way of closing the dialog ends in
 * its finished signal, which leads to Closed and the observer. The objects are held as plain
 * pointers and not owned, so they must outlive their use here.
 */
#include "shell/props/PropServer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/model/CommonObj.h"
#include "shell/controls/ShellContext.h"
#include "shell/input/MultiTrac.h"
#include "shell/undo/AuthorUndo.h"

namespace lumora {

std::unique_ptr<TAbPropServ> TPropServer::OpenBox(TCoreContext &aContext, TCommonObj *aObj,
                                                  const TMultiTrac *aTrac,
                                                  std::function<void()> aObserver) {
  if (const TShellContext *shell = ShellContextIfAny(aContext); shell && shell->PropBoxFactory)
    return shell->PropBoxFactory(aObj, aTrac, std::move(aObserver));
  std::vector<TCommonObj *> objects;
  // A given aTrac decides alone, even when it yields no object; aObj is then ignored. With nothing
  // to show, the result is null and the observer is never called.
  if (aTrac) {
    for (int i = 0; i < aTrac->Count(); ++i)
      if (TCommonObj *obj = aTrac->GetObjs(i)) objects.push_back(obj);
  } else if (aObj) {
    objects.push_back(aObj);
  }
  if (objects.empty()) return nullptr;
  return std::unique_ptr<TAbPropServ>(
      new TPropServer(aContext, std::move(objects), std::move(aObserver)));
}

TPropServer::TPropServer(TCoreContext &aContext, std::vector<TCommonObj *> aObjects,
                         std::function<void()> aObserver)
    : FContext(&aContext), FObjects(std::move(aObjects)), FObserver(std::move(aObserver)) {
  auto *box = new QDialog;
  // The dialog must outlast its closing, as the destructor is what frees it.
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  box->setWindowTitle(QStringLiteral("プロパティ"));
  auto *form = new QFormLayout(box);
  auto *buttons = new QDialogButtonBox(box);
  if (FObjects.size() == 1) {
    TCommonObj *obj = FObjects.front();
    form->addRow(QStringLiteral("種類"), new QLabel(obj->ObjInfo().Name, box));
    FName = new QLineEdit(obj->Name, box);
    form->addRow(QStringLiteral("名前"), FName);
    QPushButton *apply = buttons->addButton(QStringLiteral("適用"), QDialogButtonBox::ApplyRole);
    QObject::connect(apply, &QPushButton::clicked, box, [this] { Apply(FName->text()); });
  } else {
    form->addRow(QStringLiteral("選択"),
                 new QLabel(QStringLiteral("%1 個のオブジェクト").arg(FObjects.size()), box));
  }
  QPushButton *close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
  QObject::connect(close, &QPushButton::clicked, box, &QDialog::reject);
  form->addRow(buttons);
  QObject::connect(box, &QDialog::finished, box, [this] { Closed(); });
  FBox = box;
  box->show();
}

// Disconnecting before hiding keeps finished from reaching a server that is being destroyed, so
// the observer does not run on this path. The dialog may be the very sender whose signal led here,
// hence deleteLater.
TPropServer::~TPropServer() {
  if (!FBox) return;
  QDialog *box = FBox;
  FBox = nullptr;
  QObject::disconnect(box, nullptr, nullptr, nullptr);
  box->hide();
  box->deleteLater();
}

bool TPropServer::Showing() const {
  return FBox && FBox->isVisible();
}

// reject emits finished before it returns, so the observer may already have freed this server; add
// nothing after the call.
void TPropServer::Close() {
  if (FBox && FBox->isVisible()) FBox->reject();
}

void TPropServer::Apply(const QString &aName) {
  if (FObjects.size() != 1) return;
  TCommonObj *obj = FObjects.front();
  const QString name = aName.trimmed();
  // An empty or unchanged name leaves the object alone and puts no entry on the undo stack.
  if (name.isEmpty() || name == obj->Name) return;
  const TCoreContext *context = FContext.Get();
  // Recorded while the object still has its old name. Without a context or an undo stack the
  // rename still happens, but unrecorded.
  if (IAuthorUndo *undo = context ? AuthorUndo(*context) : nullptr) undo->Add(auEdit, obj, true);
  obj->Name = name;
}

void TPropServer::Closed() {
  // The observer may free this server: nothing of it is touched after.
  if (auto observer = std::move(FObserver)) observer();
}

} // namespace lumora
