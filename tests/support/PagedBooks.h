#pragma once
// A book of several pages written to a file, with an object on some of its
// pages: the ground of the tests that open a book again and turn its pages.
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

#include "core/book/MetaBook.h"
#include "core/model/CommonObj.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// Writes to aFile a new author book of the common page and aPages pages,
// with an object made by aMake (named anew) on each page of aOn; the book
// current before is current again afterwards. Whether it was written.
inline bool WritePagedBook(const QString &aFile, int aPages, std::initializer_list<int> aOn,
                           const std::function<std::unique_ptr<TCommonObj>()> &aMake) {
  TMetaBook *before = CurrentBook();
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  while (book->Count() <= aPages) {
    std::unique_ptr<TAuthorPage> page = NewObject<TAuthorPage>();
    page->Name = page->CreateName(true);
    book->AddObj(std::move(page));
  }
  for (int number : aOn) {
    std::unique_ptr<TCommonObj> obj = aMake();
    obj->ReName(0);
    book->Pages(number)->AddObj(std::move(obj));
  }
  const bool written = book->SaveToFile(aFile, QString());
  book->CloseBook();
  book.reset();
  SetCurrentBook(before);
  return written;
}

} // namespace lumora::test
