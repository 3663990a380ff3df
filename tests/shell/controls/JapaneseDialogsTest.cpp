// Every message box and standard dialog the program shows speaks Japanese:
// the message box's own button names, and Qt's dialogs through Qt's
// Japanese translation loaded as at start-up.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include "shell/controls/QtMessageBox.h"
#include "shell/startup/QtTranslations.h"

namespace lumora::test {
namespace {

// Gathers the labels of push buttons at any depth below the dialog, leaving out those without
// text. Sorting makes the result independent of the order in which the dialog created its buttons,
// so a list compared with it must be sorted too.
QStringList ButtonTexts(const QWidget &aDialog) {
  QStringList texts;
  for (const QPushButton *button : aDialog.findChildren<QPushButton *>())
    if (!button->text().isEmpty()) texts << button->text();
  texts.sort();
  return texts;
}

TEST(JapaneseDialogsTest, MessageBoxesNameTheirButtonsInJapanese) {
  const struct {
    TMsgButtons buttons;
    QStringList texts;
  } cases[] = {
      {TMsgButtons::mbOK, {QStringLiteral("OK")}},
      {TMsgButtons::mbOKCancel, {QStringLiteral("OK"), QStringLiteral("キャンセル")}},
      {TMsgButtons::mbYesNo, {QStringLiteral("いいえ"), QStringLiteral("はい")}},
      {TMsgButtons::mbYesNoCancel,
       {QStringLiteral("いいえ"), QStringLiteral("キャンセル"), QStringLiteral("はい")}},
      {TMsgButtons::mbYesCancel, {QStringLiteral("キャンセル"), QStringLiteral("はい")}},
  };
  for (const auto &c : cases) {
    const auto box =
        TQtMessageBox::MakeBox(QStringLiteral("本文"), QStringLiteral("題"), c.buttons, nullptr);
    QStringList expected = c.texts;
    expected.sort();
    EXPECT_EQ(ButtonTexts(*box), expected) << int(c.buttons);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("題"));
  }
}

TEST(JapaneseDialogsTest, MessageBoxesTellDamagedDataInJapanese) {
  const auto box =
      TQtMessageBox::MakeBox(QStringLiteral("<本.lmb>は読み込めません。Can't Open File(花.png)"),
                             QStringLiteral("題"), TMsgButtons::mbOK, nullptr);
  // Only the English part is reworded, with its file name moved into Japanese quotation marks. The
  // Japanese sentence before it, angle brackets included, comes through unchanged.
  EXPECT_EQ(box->text(),
            QStringLiteral("<本.lmb>は読み込めません。「花.png」を開けませんでした。"));
}

// Qt's translation installed as at start-up, removed again afterwards so
// that other tests see Qt as it was.
class QtTranslationTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(InstallQtTranslations(*qApp));
    // The installed translator is found as a child of the application. value(0) gives null for an
    // empty list, so a missing translator fails the assertion below instead of reading past the
    // end. TearDown deletes the translator, so the next test's search cannot pick up an old one.
    translator_ = qApp->findChildren<QTranslator *>().value(0);
    ASSERT_NE(translator_, nullptr);
  }
  // This also runs when an assertion in SetUp has failed; the pointer may then still be null,
  // which both calls accept.
  void TearDown() override {
    QCoreApplication::removeTranslator(translator_);
    delete translator_;
  }
  // Whether every text is Japanese or "OK" (Qt's Japanese keeps "OK").
  static bool AllJapanese(const QStringList &aTexts) {
    // One character from U+3000 upwards is enough, so a label with a Latin shortcut such as
    // "保存(&S)" passes, since 保 lies far above that limit. An empty text fails, and so does an
    // empty list, so a dialog in which no buttons were found cannot pass unnoticed.
    for (const QString &text : aTexts) {
      if (text == u"OK") continue;
      const bool hasJapanese =
          std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
      if (!hasJapanese) return false;
    }
    return !aTexts.isEmpty();
  }
  QTranslator *translator_ = nullptr;
};

// The C locale and English give the bare language "ja", while the others give language and
// country, as in "de_DE". Only the choice of name is checked here, so the test needs no installed
// translator and does without the fixture.
TEST(QtTranslationLanguageTest, CAndEnglishTakeJapaneseOthersTheirOwn) {
  const struct {
    QLocale locale;
    const char *language;
  } cases[] = {
      {QLocale::c(), "ja"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "ja"},
      {QLocale(QLocale::Japanese, QLocale::Japan), "ja_JP"},
      {QLocale(QLocale::German, QLocale::Germany), "de_DE"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(QtTranslationLanguage(c.locale), QString::fromLatin1(c.language))
        << c.locale.name().toStdString();
}

TEST_F(QtTranslationTest, FileDialogsShowJapaneseButtonsAndLabels) {
  for (const auto mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
    QFileDialog dialog(nullptr, QStringLiteral("開く"));
    // A native dialog belongs to the platform and has no Qt child widgets to search, so Qt's own
    // dialog is asked for before its buttons and labels are collected.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    const QStringList buttons = ButtonTexts(dialog);
    EXPECT_TRUE(AllJapanese(buttons)) << buttons.join(u'|').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("キャンセル")));
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
      if (!label->text().isEmpty()) labels << label->text();
    EXPECT_TRUE(AllJapanese(labels)) << labels.join(u'|').toStdString();
  }
}

TEST_F(QtTranslationTest, FontInputAndPrintDialogsShowJapaneseButtons) {
  QFontDialog font;
  QInputDialog input;
  input.setInputMode(QInputDialog::TextInput);
  input.sizeHint(); // the input box makes its buttons when first laid out
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  QPrintDialog print(&printer);
  // The buttons are taken from the button boxes alone, so other buttons inside these dialogs are
  // not checked. Unlike in ButtonTexts, empty texts are kept, and a button without a label
  // therefore fails the check.
  for (QDialog *dialog : std::initializer_list<QDialog *>{&font, &input, &print}) {
    QStringList texts;
    for (const QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
      for (const QAbstractButton *button : box->buttons())
        texts << button->text();
    EXPECT_TRUE(AllJapanese(texts))
        << dialog->metaObject()->className() << ": " << texts.join(u'|').toStdString();
  }
}

} // namespace
} // namespace lumora::test
