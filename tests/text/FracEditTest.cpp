// The fraction input box "分数入力" on a label edited in place: the face of
// its boxes, inserting at the remembered position, its buttons, and a
// press in the editor's input control closing it.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "tests/text/TextObjectFixture.h"
#include "text/Caret.h"
#include "text/FracEdit.h"
#include "text/InputControl.h"
#include "text/Label.h"

namespace lumora::test {
namespace {

class FracBox : public TextObjectFixture {
protected:
  void SetUp() override {
    TextObjectFixture::SetUp();
    label_ = Make<TLabelObj>();
    label_->SetDefBounds({0, 0, 300, 120});
    label_->ReMake();
  }
  void TearDown() override {
    if (form_) delete form_.data();
    label_.reset();
    TextObjectFixture::TearDown();
  }
  // Edits the label holding aText with the caret at column aCol, and opens
  // the box there.
  TFracForm &Open(const QString &aText, int32_t aCol) {
    label_->Import(aText, nullptr);
    label_->StartEdit(false);
    EXPECT_TRUE(label_->Editing());
    label_->AbSpec()->Caret()->SetLCPos({0, aCol});
    form_ = new TFracForm(TCoreContext::Get(), label_->AbSpec(), clWhite);
    form_->show();
    return *form_;
  }
  QString Text() {
    QString all;
    TIFStrings &text = label_->AbSpec()->Text();
    for (int32_t i = 0; i < text.Count(); ++i)
      all += text.GetItemText(i) + u'|';
    return all;
  }
  static void Deleted() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  std::unique_ptr<TLabelObj> label_;
  QPointer<TFracForm> form_;
};

TEST_F(FracBox, ItsBoxesAndButtons) {
  TFracForm &form = Open(QString(), 0);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("分数入力"));
  EXPECT_EQ(form.Edit1->toolTip(), QStringLiteral("分子"));
  EXPECT_EQ(form.Edit2->toolTip(), QStringLiteral("分母"));
  EXPECT_EQ(form.OKButton->text(), QStringLiteral("OK"));
  EXPECT_EQ(form.UndoBtn->text(), QStringLiteral("戻す"));
  EXPECT_EQ(form.ApplyBtn->text(), QStringLiteral("適用"));
  EXPECT_EQ(FracForm(TCoreContext::Get()), &form);
  // Every box is as high as its largest face needs.
  for (QLineEdit *edit : {form.Edit1, form.Edit2})
    EXPECT_GE(edit->height(), QFontMetrics(edit->font()).height());
}

TEST_F(FracBox, ALetterMakesBothBoxesGothicUntilTheyAreEmpty) {
  TFracForm &form = Open(QString(), 0);
  QTest::keyClicks(form.Edit1, QStringLiteral("12"));
  EXPECT_EQ(form.EditFace(), QStringLiteral("ms lumora2.0"));
  EXPECT_EQ(form.EditSize(), 11);
  QTest::keyClicks(form.Edit2, QStringLiteral("a"));
  EXPECT_EQ(form.EditFace(), QStringLiteral("ＭＳ ゴシック"));
  EXPECT_EQ(form.EditSize(), 14);
  EXPECT_EQ(form.Edit1->font(), form.Edit2->font());
  // Taking the letter away leaves the gothic face while any text remains.
  QTest::keyClick(form.Edit2, Qt::Key_Backspace);
  EXPECT_EQ(form.EditFace(), QStringLiteral("ＭＳ ゴシック"));
  form.Edit1->clear();
  QTest::keyClicks(form.Edit1, QStringLiteral("3"));
  EXPECT_EQ(form.EditFace(), QStringLiteral("ms lumora2.0"));
  EXPECT_EQ(form.Notation(), QStringLiteral("@frac_3,__"));
}

TEST_F(FracBox, OkWithEmptyBoxesInsertsNothingPutsTheCaretBackAndCloses) {
  TFracForm &form = Open(QStringLiteral("abc"), 1);
  label_->AbSpec()->Caret()->SetLCPos({0, 3});
  form.OKButton->click();
  Deleted();
  EXPECT_EQ(FracForm(TCoreContext::Get()), nullptr);
  EXPECT_TRUE(form_.isNull());
  EXPECT_EQ(Text(), QStringLiteral("abc|"));
  EXPECT_EQ(label_->AbSpec()->Caret()->LCPos(), (TCaretPos{0, 1}));
}

TEST_F(FracBox, ApplyTwiceInsertsTwoFractionsAtTheRememberedPlace) {
  TFracForm &form = Open(QStringLiteral("ab"), 1);
  // The caret moves on meanwhile: the fractions go where the box opened.
  label_->AbSpec()->Caret()->SetLCPos({0, 2});
  form.Edit1->setText(QStringLiteral("1"));
  form.Edit2->setText(QStringLiteral("2"));
  form.ApplyBtn->click();
  EXPECT_TRUE(form.Edit1->text().isEmpty());
  label_->AbSpec()->Caret()->SetLCPos({0, 0});
  form.Edit1->setText(QStringLiteral("3"));
  form.Edit2->setText(QStringLiteral("4"));
  form.ApplyBtn->click();
  EXPECT_EQ(Text(), QStringLiteral("a|@frac_1,2__|@frac_3,4__|b|"));
  TIFStrings &text = label_->AbSpec()->Text();
  EXPECT_EQ(text.GetItemAttr(1)->EOLAttr, eaCustom);
  EXPECT_EQ(text.GetItemAttr(2)->EOLAttr, eaCustom);
  // Digits alone go in the math font.
  EXPECT_EQ(text.GetItemAttr(1)->Font()->Name(), QStringLiteral("ms lumora2.0"));
  EXPECT_FALSE(form_.isNull());
  // OK adds the third behind them and closes.
  form.Edit1->setText(QStringLiteral("x"));
  form.OKButton->click();
  Deleted();
  EXPECT_TRUE(form_.isNull());
  EXPECT_EQ(Text(), QStringLiteral("a|@frac_1,2__|@frac_3,4__|@frac_x,__|b|"));
  EXPECT_EQ(label_->AbSpec()->Caret()->LCPos(), (TCaretPos{0, 4}));
}

TEST_F(FracBox, UndoEmptiesTheBoxesOnly) {
  TFracForm &form = Open(QStringLiteral("ab"), 2);
  form.Edit1->setText(QStringLiteral("1"));
  form.UndoBtn->click();
  EXPECT_TRUE(form.Notation().isEmpty());
  EXPECT_EQ(Text(), QStringLiteral("ab|"));
}

TEST_F(FracBox, APressInTheInputControlClosesTheBox) {
  Open(QStringLiteral("ab"), 0);
  TBaseIO *control = label_->AbSpec()->Control();
  ASSERT_NE(control, nullptr);
  QTest::mousePress(control, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(3, 3));
  Deleted();
  EXPECT_TRUE(form_.isNull());
  EXPECT_EQ(FracForm(TCoreContext::Get()), nullptr);
  // Presses go on without a box.
  QTest::mousePress(control, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(3, 3));
}

TEST_F(FracBox, TheBoxOutlivesTheEditWithoutInserting) {
  TFracForm &form = Open(QStringLiteral("ab"), 1);
  label_->EndEdit();
  QApplication::processEvents();
  form.Edit1->setText(QStringLiteral("1"));
  form.ApplyBtn->click();
  EXPECT_EQ(Text(), QStringLiteral("ab|"));
}

} // namespace
} // namespace lumora::test
