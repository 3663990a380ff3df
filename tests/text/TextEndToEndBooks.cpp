// The books of the end-to-end run of the text objects (tests/e2e/scenarios/text.py),
// written and checked by this test program when LUMORA_TEXT_E2E_DIR names
// the run's folder (skipped otherwise):
//   edit.lmm: page 1 holds one empty text box, face magenta, at
//     (100, 100)-(300, 160); the run types into it and saves the book.
//   calc.lmm: page 1 holds the text boxes "2", "3", "4" and "+*=" (faces
//     cyan, then shades of grey) and an empty target (face yellow), linked
//     2 -> 3 -> 4 -> "+*=" -> target by conductors, the last passing the
//     value; a click on "2" in presentation computes (2 + 3) x 4.
// WriteBooks writes both; CheckEdited reads edit.lmm back and compares its
// text box's text with LUMORA_TEXT_E2E_TEXT and page 1's first note with
// LUMORA_TEXT_E2E_NOTE; CheckComputed reads the page
// states the run saved from calc.lmm (the file named by
// LUMORA_TEXT_E2E_STATES) and expects "20" in the target.
#include <QDir>

#include "core/book/MetaBook.h"
#include "core/model/ObjPool.h"
#include "presentation/Conductor.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "shell/startup/Startup.h"
#include "tests/support/StartedContext.h"
#include "tests/text/TextObjectFixture.h"

namespace lumora::test {
namespace {

constexpr TColor kEditFace = 0xFF00FF;
constexpr TColor kSourceFace = 0xFFFF00; // $00BBGGRR: cyan
constexpr TColor kTargetFace = 0x00FFFF; // yellow

class TextEndToEnd : public TextObjectFixture {
protected:
  void SetUp() override {
    e2eDir_ = qEnvironmentVariable("LUMORA_TEXT_E2E_DIR");
    if (e2eDir_.isEmpty()) GTEST_SKIP() << "LUMORA_TEXT_E2E_DIR is not set";
    TextObjectFixture::SetUp();
  }
  void TearDown() override {
    if (e2eDir_.isEmpty()) return;
    SetCurrentBook(nullptr);
    TextObjectFixture::TearDown();
  }
  static std::unique_ptr<TAuthorBook> NewBook() {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    NewEmptyBook(*book);
    book->WinWidth = 800;
    book->WinHeight = 600;
    return book;
  }
  static TEditorObj *AddBox(TCommonObj *aPage, TRect aBounds, TColor aFace, const QString &aText) {
    std::unique_ptr<TEditorObj> made = NewObject<TEditorObj>();
    made->ReName(0);
    made->Param.FaceColor = aFace;
    made->AbSpec()->SetLayout(tlTop);
    made->SetDefBounds(aBounds);
    if (!aText.isEmpty()) made->Import(aText, nullptr);
    auto *box =
        static_cast<TEditorObj *>(static_cast<TCustomCompo *>(aPage)->AddObj(std::move(made)));
    box->ReMake();
    return box;
  }
  // A conductor at aAnchor passing aFrom's run to aTo.
  static void Conduct(TCommonObj *aPage, TCommonObj *aFrom, TCommonObj *aTo, TRealPoint aAnchor,
                      int32_t aOptions) {
    std::unique_ptr<TConductor> made = NewObject<TConductor>();
    made->ReName(0);
    made->SetAnchor(aAnchor);
    made->Param.SetObjValue(aOptions);
    auto *c =
        static_cast<TConductor *>(static_cast<TCustomCompo *>(aPage)->AddObj(std::move(made)));
    c->Link()->SetLinkedObj(aTo);
    aFrom->SetLinkedObj(c);
    aFrom->Param.ActType.Include(atAction);
  }
  // The text of the first text box of page 1 of aFile with face aFace.
  static QString BoxText(const QString &aFile, TColor aFace) {
    std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
    QString header;
    if (!book->LoadFromFile(aFile, header)) return QStringLiteral("<unreadable>");
    QString found = QStringLiteral("<no box>");
    for (int page = 1; page < book->Count() && found == QStringLiteral("<no box>"); ++page)
      for (TCommonObj *obj : *book->Pages(page)->Pool())
        if (dynamic_cast<TEditorObj *>(obj) && obj->Param.FaceColor == aFace) {
          found = Text(*obj);
          break;
        }
    book->CloseBook();
    return found;
  }

  QString e2eDir_;
};

TEST_F(TextEndToEnd, WriteBooks) {
  {
    std::unique_ptr<TAuthorBook> book = NewBook();
    AddBox(book->Pages(1), {100, 100, 300, 160}, kEditFace, QString());
    ASSERT_TRUE(book->SaveToFile(QDir(e2eDir_).filePath(QStringLiteral("edit.lmm")), QString()));
    book->CloseBook();
  }
  std::unique_ptr<TAuthorBook> book = NewBook();
  TCommonObj *page = book->Pages(1);
  TEditorObj *two = AddBox(page, {60, 80, 160, 140}, kSourceFace, QStringLiteral("2"));
  TEditorObj *three = AddBox(page, {60, 200, 160, 260}, 0xE0E0E0, QStringLiteral("3"));
  TEditorObj *four = AddBox(page, {60, 320, 160, 380}, 0xD0D0D0, QStringLiteral("4"));
  TEditorObj *op = AddBox(page, {60, 440, 160, 500}, 0xC0C0C0, QStringLiteral("+*="));
  TEditorObj *target = AddBox(page, {500, 250, 700, 330}, kTargetFace, QString());
  Conduct(page, two, three, {300, 110}, 0);
  Conduct(page, three, four, {300, 230}, 0);
  Conduct(page, four, op, {300, 350}, 0);
  Conduct(page, op, target, {300, 470}, TConductor::kValue);
  ASSERT_TRUE(book->SaveToFile(QDir(e2eDir_).filePath(QStringLiteral("calc.lmm")), QString()));
  book->CloseBook();
}

TEST_F(TextEndToEnd, CheckEdited) {
  const QString file = QDir(e2eDir_).filePath(QStringLiteral("edit.lmm"));
  EXPECT_EQ(BoxText(file, kEditFace), qEnvironmentVariable("LUMORA_TEXT_E2E_TEXT"));
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  QString header;
  ASSERT_TRUE(book->LoadFromFile(file, header));
  TSysObjes *notes = book->Pages(1)->SysObjs();
  ASSERT_TRUE(notes && notes->Items(0));
  EXPECT_EQ(Text(*notes->Items(0)), qEnvironmentVariable("LUMORA_TEXT_E2E_NOTE"));
  book->CloseBook();
}

TEST_F(TextEndToEnd, CheckComputed) {
  EXPECT_EQ(BoxText(qEnvironmentVariable("LUMORA_TEXT_E2E_STATES"), kTargetFace),
            QStringLiteral("20"));
}

} // namespace
} // namespace lumora::test
