// The book tool of the push pin end-to-end check (tests/e2e/scenarios/pins.py):
//   lumora_pin_book write FILE  writes an author book of an 800 x 600 page
//                               on a green common page; page 1 holds a red
//                               "長方形" from (100, 100) to (300, 220), a
//                               blue one from (200, 160) to (400, 280)
//                               over it (the overlap is red-free from
//                               (200, 160) to (300, 220)), and an unpinned
//                               "留針" with its tip at (600, 400) and its
//                               head at (570, 370), on empty page;
//   lumora_pin_book read FILE   lists page 1 of a saved book, one line per
//                               object: its kind, Param.ObjValue and its
//                               first point rounded as x,y, and for a pin
//                               the number of its members;
//   lumora_pin_book empty FILE  writes an author book of an empty 800 x 600
//                               page on a green common page (for the
//                               sticky note check, tests/e2e/scenarios/notes.py);
//   lumora_pin_book read-note FILE
//                               one line per "ふせん" of page 1: "folded"
//                               or "open", then its text on one line;
//   lumora_pin_book read-note-fonts FILE
//                               one line per run of text of each "ふせん"
//                               of page 1: its text, a tab and its font's
//                               face ("-" for the box's own face).
// Exits 1 when the book is not written or does not read.
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/model/ClassRegistry.h"
#include "core/model/CustomMaker.h"
#include "core/model/Interfaces.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "teaching_tools/PinObj.h"
#include "teaching_tools/TagSheet.h"
#include "tests/smoke/BookTool.h"
#include "tests/support/StartedContext.h"

namespace {

using namespace lumora;

bool AddRect(TMetaPage *aPage, TRealPoint aFrom, TRealPoint aTo, TColor aFace) {
  std::unique_ptr<TCommonObj> rect = ObjClassList().CreateObject(QStringLiteral("長方形"));
  auto *shape = dynamic_cast<IRepresent *>(rect.get());
  if (!shape) return false;
  const double mx = (aFrom.rx + aTo.rx) / 2, my = (aFrom.ry + aTo.ry) / 2;
  const TRealPoint corners[] = {{aFrom.rx, aFrom.ry}, {aTo.rx, aFrom.ry}, {aTo.rx, aTo.ry},
                                {aFrom.rx, aTo.ry},   {aFrom.rx, my},     {aTo.rx, my},
                                {mx, aFrom.ry},       {mx, aTo.ry}};
  shape->SetPolygon(corners);
  rect->Param.FaceColor = aFace;
  // In the pin's layer, below it: a pin fastens what lies under its tip.
  rect->Param.Layer = TPinObj::DefaultParam().Layer;
  rect->Param.Priority = 40;
  rect->Param.ActType.Include(atDrag);
  rect->ReName(0);
  aPage->AddObj(std::move(rect));
  return true;
}

bool WriteEmpty(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = tool::GreenBook();
  return tool::SaveAndClose(*book, aFile);
}

bool ReadNotes(const QString &aFile) {
  return tool::ReadPageOne(aFile, [](TMetaPage &aPage) {
    for (int i = 0; i < aPage.Count(); ++i)
      if (auto *note = dynamic_cast<TTagSheet *>(aPage.Items(i)))
        std::printf("%s %s\n", note->Minimized() ? "folded" : "open",
                    note->PlainText().replace(u'\n', u' ').toUtf8().constData());
  });
}

bool ReadNoteFonts(const QString &aFile) {
  return tool::ReadPageOne(aFile, [](TMetaPage &aPage) {
    for (int i = 0; i < aPage.Count(); ++i) {
      auto *note = dynamic_cast<TTagSheet *>(aPage.Items(i));
      if (!note) continue;
      QTextDocument document;
      document.setHtml(note->RichText());
      for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto run = block.begin(); !run.atEnd(); ++run) {
          const QTextFragment fragment = run.fragment();
          const QStringList faces = fragment.charFormat().fontFamilies().toStringList();
          std::printf("%s\t%s\n", fragment.text().toUtf8().constData(),
                      faces.isEmpty() ? "-" : faces.first().toUtf8().constData());
        }
    }
  });
}

bool Write(const QString &aFile) {
  std::unique_ptr<TAuthorBook> book = tool::GreenBook();
  TMetaPage *page = book->Pages(1);
  if (!AddRect(page, {100, 100}, {300, 220}, 0x0000FF) ||
      !AddRect(page, {200, 160}, {400, 280}, 0xFF0000))
    return false;
  std::unique_ptr<TCommonObj> pin = ObjClassList().CreateObject(QStringLiteral("留針"));
  auto *shape = dynamic_cast<IRepresent *>(pin.get());
  if (!shape) return false;
  const TRealPoint points[] = {{600, 400}, {570, 370}};
  shape->SetPolygon(points);
  pin->ReName(0);
  if (TCustomMaker *maker = pin->Maker()) maker->SetCenter();
  pin->ReMake();
  page->AddObj(std::move(pin));
  return tool::SaveAndClose(*book, aFile);
}

bool Read(const QString &aFile) {
  return tool::ReadPageOne(aFile, [](TMetaPage &aPage) {
    for (int i = 0; i < aPage.Count(); ++i) {
      TCommonObj *obj = aPage.Items(i);
      const TRealPoint first = obj->Polygon().empty() ? TRealPoint{} : obj->Polygon()[0];
      std::printf("%s %d %ld,%ld", obj->Param.ObjName.toUtf8().constData(), obj->Param.ObjValue(),
                  std::lround(first.rx), std::lround(first.ry));
      if (auto *pin = dynamic_cast<TPinObj *>(obj)) std::printf(" %d", int(pin->Members().size()));
      std::printf("\n");
    }
  });
}

} // namespace

int main(int argc, char **argv) {
  return tool::RunBookTool(argc, argv, "lumora_pin_book",
                           {{"write", Write},
                            {"read", Read},
                            {"empty", WriteEmpty},
                            {"read-note", ReadNotes},
                            {"read-note-fonts", ReadNoteFonts}});
}
