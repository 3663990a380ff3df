#pragma once
// The real program windows (the teaching tools among the program's
// classes), and the steps of a teacher presenting a new book: Ctrl+Enter,
// then objects of the palette's choice placed by a click on the presented
// page.
#include <set>

#include "core/book/MetaBook.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecHandler.h"
#include "teaching_tools/ToolClasses.h"
#include "tests/presentation/ProgramWindowsFixture.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

class ToolsWindowsFixture : public ProgramWindowsFixture {
protected:
  // Presents the open book; answers the presentation page surface (null
  // when the window did not come).
  TExecHandler *Present() {
    Key(Qt::Key_Return, Qt::ControlModifier);
    if (!WaitFor([] {
          return SysInfo().SysMode() == smExec && Exec()->Form() && Exec()->Form()->isVisible();
        }))
      return nullptr;
    if (!Activate(Exec()->Form())) return nullptr;
    return Exec()->ExecHandler();
  }
  static TMetaPage *Page() { return Exec()->Book()->WorkPage; }
  // The palette's choice placed by a click at aAt: the new object.
  static TCommonObj *PlaceChoice(TExecHandler *aHandler, const QString &aKind, QPoint aAt) {
    std::set<TCommonObj *> before;
    for (int k = 0; k < Page()->Count(); ++k)
      before.insert(Page()->Items(k));
    SysInfo().SetSelectObj(aKind);
    SysInfo().SetSelectedFile(QStringLiteral("palette.bmp"));
    SysInfo().SetObjMode(omCreate);
    QTest::mouseClick(aHandler, Qt::LeftButton, {}, aAt);
    for (int k = 0; k < Page()->Count(); ++k)
      if (Page()->Items(k)->Param.ObjName == aKind && !before.count(Page()->Items(k)))
        return Page()->Items(k);
    return nullptr;
  }
};

} // namespace lumora::test
