// The palette's character-entry box "文字入力のボックス" while a label is
// edited in place: its entries, what a click puts into the label or into
// the fraction box, the palette's list before and after, and presses in
// the palette that leave the edit going.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "author_windows/ObjSelect.h"
#include "author_windows/Thumbnails.h"
#include "core/model/BaseWindow.h"
#include "tests/author_windows/PaletteFixture.h"
#include "tests/support/StartedContext.h"
#include "text/AbSpec.h"
#include "text/FracEdit.h"
#include "text/Label.h"

namespace lumora::test {
namespace {

// The page surface the label's editor window is laid on.
class TSurface : public QWidget, public TBaseWindow {
public:
  TSurface() { resize(800, 600); }
  void Invalidate(const TRect &, bool) override {}
  TCanvas *Canvas() override { return nullptr; }
};

// A label that holds digits only, as a place-value cell.
class TDigitLabel : public TLabelObj {
  LUMORA_OBJECT(TDigitLabel, TLabelObj)
public:
  static constexpr bool kHoldsDigitsOnly = true;

protected:
  TDigitLabel() = default;
};

class LetterBox : public PaletteFixture {
protected:
  void SetUp() override {
    PaletteFixture::SetUp();
    ObjClassList().Add<TLabelObj>();
    surface_ = std::make_unique<TSurface>();
    SysInfo().SetObjBase(surface_.get());
    SysInfo().SetSysMode(smAuthor);
    palette_ = NewObjSelect(TCoreContext::Get());
    Palette().ProgressFactory = [] { return std::make_unique<TQuietProgress>(); };
    Edit(NewObject<TLabelObj>());
  }
  // The label edited in the tests.
  void Edit(std::unique_ptr<TLabelObj> aLabel) {
    label_ = std::move(aLabel);
    label_->SetDefBounds({10, 10, 300, 110});
    if (label_->Maker()) label_->Maker()->Open();
    label_->ReMake();
  }
  void TearDown() override {
    label_.reset();
    palette_.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SysInfo().SetObjBase(nullptr);
    surface_.reset();
    PaletteFixture::TearDown();
  }
  TObjSelect &Palette() { return static_cast<TObjSelect &>(*palette_); }
  QStringList Column(QString TThumbnail::*aField) {
    QStringList values;
    TThumbnails *list = Palette().ThumbList();
    for (int i = 0; i < list->Count(); ++i)
      values << list->Items(i)->*aField;
    return values;
  }
  // A click on the entry of caption aCaption (the n-th of that caption).
  void Choose(const QString &aCaption, int aNth = 0) {
    TThumbnails *list = Palette().ThumbList();
    for (int i = 0; i < list->Count(); ++i) {
      if (list->Items(i)->Caption != aCaption || aNth-- > 0) continue;
      ASSERT_TRUE(list->ChangeActive(i + 1, 1, i));
      Palette().StampMouseDown(list->Items(i));
      return;
    }
    FAIL() << aCaption.toStdString();
  }
  QString Text() {
    QString all;
    TIFStrings &text = label_->AbSpec()->Text();
    for (int32_t i = 0; i < text.Count(); ++i)
      all += text.GetItemText(i) + u'|';
    return all;
  }

  std::unique_ptr<TSurface> surface_;
  std::unique_ptr<QWidget> palette_;
  std::unique_ptr<TLabelObj> label_;
};

TEST_F(LetterBox, ALabelsEditShowsTheEntriesInOrderWithTheFractionAfterTheEqualsSign) {
  label_->StartEdit(false);
  ASSERT_TRUE(label_->Editing());
  EXPECT_EQ(Palette().TitlePanel->text(), QStringLiteral("文字入力のボックス"));
  EXPECT_EQ(Palette().GetThumGrroup(), QStringLiteral("文字選択"));
  EXPECT_TRUE(Palette().isVisible());
  QStringList expected;
  for (const TLetterEntry &entry : LetterEntries()) {
    expected << entry.Caption;
    if (entry.Caption == u"＝") expected << QStringLiteral("分数");
  }
  const QStringList captions = Column(&TThumbnail::Caption);
  EXPECT_EQ(captions, expected);
  EXPECT_EQ(captions.mid(13, 4), (QStringList{"÷", "＝", "分数", "("}));
  const QStringList hints = Column(&TThumbnail::Hint);
  EXPECT_EQ(hints.at(0), QStringLiteral("算数用書体０"));
  EXPECT_EQ(hints.at(15), QStringLiteral("分数を入力"));
  EXPECT_EQ(hints.at(captions.indexOf(QStringLiteral("km"))), QStringLiteral("算数用書体km"));
  const QStringList codes = Column(&TThumbnail::ObjName);
  EXPECT_EQ(codes.at(captions.indexOf(QStringLiteral("km"))), QStringLiteral("q"));
  EXPECT_EQ(codes.at(captions.indexOf(QStringLiteral("cc"))), QStringLiteral("l"));
  EXPECT_EQ(captions.size(), 68 + 1);
}

TEST_F(LetterBox, APlaceValueCellGetsNoFractionEntry) {
  Edit(NewObject<TDigitLabel>());
  label_->StartEdit(false);
  EXPECT_FALSE(Column(&TThumbnail::Caption).contains(QStringLiteral("分数")));
  EXPECT_EQ(Column(&TThumbnail::Caption).size(), 68);
}

TEST_F(LetterBox, AClickTypesTheCodeInTheMathFontOrIntoTheFractionBox) {
  label_->StartEdit(false);
  Choose(QStringLiteral("５"));
  Choose(QStringLiteral("km"));
  // The two entries without a caption.
  Choose(QStringLiteral("　"), 0);
  Choose(QStringLiteral("　"), 1);
  EXPECT_EQ(Text(), QStringLiteral("５q♂♀|"));
  EXPECT_EQ(label_->AbSpec()->Text().GetItemAttr(0)->Font()->Name(),
            QStringLiteral("ms lumora2.0"));
  EXPECT_TRUE(label_->Editing());

  Choose(QStringLiteral("分数"));
  QPointer<TFracForm> form = FracForm(TCoreContext::Get());
  ASSERT_FALSE(form.isNull());
  EXPECT_EQ(form->parentWidget(), &Palette());
  EXPECT_TRUE(form->isVisible());
  // The box has the focus of one of its fields: the code goes there. The
  // palette takes the focus, and the edit goes on.
  QApplication::setActiveWindow(&Palette());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Palette(), 2000));
  form->Edit1->setFocus();
  ASSERT_TRUE(form->Edit1->hasFocus());
  QApplication::processEvents();
  EXPECT_TRUE(label_->Editing());
  Choose(QStringLiteral("３"));
  EXPECT_EQ(form->Edit1->text(), QStringLiteral("３"));
  EXPECT_EQ(Text(), QStringLiteral("５q♂♀|"));
  form->Edit2->setFocus();
  Choose(QStringLiteral("４"));
  form->OKButton->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
  EXPECT_EQ(Text(), QStringLiteral("５q♂♀|@frac_３,４__|"));
}

TEST_F(LetterBox, OpenedOverAHiddenPaletteItClosesToHiddenAndOverAListToThePageList) {
  ASSERT_FALSE(Palette().isVisible());
  Palette().ShowLetterWin(label_->AbSpec(), label_.get());
  EXPECT_TRUE(Palette().isVisible());
  Palette().HideLetterWin();
  EXPECT_FALSE(Palette().isVisible());

  Palette().SetObjectClass(QStringLiteral("図形"));
  Palette().Show();
  Palette().ShowLetterWin(label_->AbSpec(), label_.get());
  EXPECT_EQ(Palette().TitlePanel->text(), QStringLiteral("文字入力のボックス"));
  Palette().HideLetterWin();
  EXPECT_TRUE(Palette().isVisible());
  EXPECT_EQ(Palette().TitlePanel->text(), QStringLiteral("ページ一覧"));
  // Hiding again does nothing: the box is not shown.
  Palette().HideLetterWin();
  EXPECT_TRUE(Palette().isVisible());
}

TEST_F(LetterBox, PressesInTheBoxKeepTheEditAndItsEndBringsThePageList) {
  label_->StartEdit(false);
  ASSERT_TRUE(label_->Editing());
  TDrawTable *table = Palette().ThumbList()->SlideTable();
  QTest::mousePress(table, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseRelease(table, Qt::LeftButton, {}, QPoint(2, 2));
  QApplication::processEvents();
  EXPECT_TRUE(label_->Editing());
  // A press on the page ends it; the palette lists the pages again.
  QTest::mousePress(surface_.get(), Qt::LeftButton, {}, QPoint(700, 500));
  QApplication::processEvents();
  EXPECT_FALSE(label_->Editing());
  EXPECT_EQ(Palette().TitlePanel->text(), QStringLiteral("ページ一覧"));
  EXPECT_EQ(Palette().GetThumGrroup(), QStringLiteral("ページ"));
}

} // namespace
} // namespace lumora::test
