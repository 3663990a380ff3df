// The number line and the equal-division lines in the real presentation
// window: a click on the number line passes its value through a conductor
// with the value option to the equal-division lines, which redraw with that
// many parts; the page saved and the saved pages written to a file keep the
// count.
#include <QDir>
#include <QRegularExpression>
#include <QVariant>
#include <gtest/gtest.h>

#include "core/book/MetaBook.h"
#include "core/system/SysContext.h"
#include "presentation/Conductor.h"
#include "presentation/ExecBook.h"
#include "presentation/ExecForm.h"
#include "presentation/ExecHandler.h"
#include "shell/books/AuthorBook.h"
#include "shell/controls/PicButton.h"
#include "teaching_tools/DivisionLines.h"
#include "teaching_tools/NumberLine.h"
#include "tests/support/StartedContext.h"
#include "tests/teaching_tools/ToolsFixture.h"

namespace lumora::test {
namespace {

class NumberLinesInPresentationTest : public ToolsWindowsFixture {};

TEST_F(NumberLinesInPresentationTest, AClickPassesTheNumberLinesValueToTheDivisionLines) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  SysInfo().FileName = dir_.filePath(QStringLiteral("book.lmm"));
  TExecHandler *handler = Present();
  ASSERT_NE(handler, nullptr);
  TCommonObj *line = PlaceChoice(handler, QStringLiteral("数直線"), QPoint(200, 100));
  TCommonObj *parts = PlaceChoice(handler, QStringLiteral("等分線"), QPoint(200, 300));
  ASSERT_NE(line, nullptr);
  ASSERT_NE(parts, nullptr);
  std::unique_ptr<TConductor> made = NewObject<TConductor>();
  made->ReName(0);
  made->SetAnchor({700, 500});
  made->Param.SetObjValue(TConductor::kValue);
  auto *conductor = static_cast<TConductor *>(Page()->AddObj(std::move(made)));
  conductor->Link()->SetLinkedObj(parts);
  line->SetLinkedObj(conductor);
  line->Param.ActType.Include(atAction);

  const TRect r = line->BoundsRect();
  QTest::mouseClick(handler, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, r.Top + 5));
  EXPECT_EQ(static_cast<TNumbers2 *>(parts)->Parts(), 50);

  // The page saved, the saved pages written beside the book.
  TExecForm *form = Exec()->Form();
  ASSERT_NE(form, nullptr);
  form->SavePageBtn->OnClick(form->SavePageBtn);
  form->SvToFlBtnMouseUp();
  const QStringList written =
      QDir(dir_.path())
          .entryList(QDir::Files)
          .filter(QRegularExpression(QStringLiteral("^book\\[保存[0-9A-Za-z]+\\]\\.lmm$")));
  ASSERT_EQ(written.size(), 1) << written.join(u' ').toStdString();
  TMetaBook *current = CurrentBook();
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  ASSERT_TRUE(book->LoadFromFile(dir_.filePath(written[0]), header));
  int found = 0;
  for (int p = 1; p < book->Count(); ++p)
    for (int k = 0; k < book->Pages(p)->Count(); ++k)
      if (auto *kept = dynamic_cast<TNumbers2 *>(book->Pages(p)->Items(k))) {
        EXPECT_EQ(kept->Param.ObjValue(), 50);
        ++found;
      }
  EXPECT_EQ(found, 1);
  book->CloseBook();
  SetCurrentBook(current);
  EXPECT_TRUE(messages_->shown.isEmpty()) << messages_->shown.join(u'|').toStdString();
}

} // namespace
} // namespace lumora::test
