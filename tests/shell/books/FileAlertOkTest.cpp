// The file alert with its OK button only: the text a user part shows for a
// file that is no part file stands whole inside the frame, the frame is at
// least 279 x 59, and OK sits 5 pixels inside the frame's right edge.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include "core/model/CoreContext.h"
#include "shell/books/FileAlertDlg.h"

namespace lumora::test {
namespace {

TEST(FileAlertOkTest, TheTextStandsWholeInsideTheFrameAndOkSitsAtItsRightEdge) {
  // A bare context: no base form to own the dialog.
  TCoreContext::Start();
  const auto reset = qScopeGuard([] { TCoreContext::Reset(); });
  const QString texts[] = {
      QStringLiteral("短い"),
      QStringLiteral("このファイル \" 九九のおさらい.txt \" は\n\rユーザーオブジェクトファイルでは"
                     "ないので\n\r開けません。")};
  for (const QString &text : texts) {
    SCOPED_TRACE(text.toStdString());
    std::unique_ptr<TFileAlertDlg> dialog = NewFileAlertOk(TCoreContext::Get(), text);
    dialog->show();
    EXPECT_TRUE(dialog->CancelBtn->isHidden());
    EXPECT_FALSE(dialog->Label1->text().contains(u'\r'));
    const QRect frame = dialog->Bevel1->geometry();
    EXPECT_GE(frame.width(), 279);
    EXPECT_GE(frame.height(), 59);
    EXPECT_TRUE(frame.contains(dialog->Label1->geometry()));
    EXPECT_EQ(dialog->width(), frame.width() + 23);
    const QRect ok = dialog->OKBtn->geometry();
    EXPECT_EQ(ok.right() + 1, dialog->width() - frame.left() - 5);
    EXPECT_GT(ok.top(), frame.bottom());
    EXPECT_LE(ok.bottom(), dialog->height());
  }
}

} // namespace
} // namespace lumora::test
