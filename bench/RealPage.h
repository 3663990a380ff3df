#pragma once
// Pages and books as a teacher makes them, for the benchmarks that time
// what a teacher waits for: objects of the program's own kinds made through
// the class registry (every figure, teaching tool and text kind of the
// palette in turn) and stamps showing photo-like pictures, placed over the
// page; and a book of such pages saved as the author saves it.
#include <QSize>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "bench/Photos.h"
#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "core/pictures/StampFactory.h"
#include "shell/books/AuthorBook.h"
#include "shell/books/OpenFile.h"
#include "tests/support/StartedContext.h"

namespace lumora::bench {

// The kinds of the palette's figure, teaching-tool and text sections that
// show on the page and need no file, in registry order: the class the
// author mode picks for each, once per kind.
inline QStringList ShownPaletteKinds() {
  static const QStringList kSections{QStringLiteral("図形"), QStringLiteral("教具"),
                                     QStringLiteral("文字")};
  QStringList kinds;
  const TObjClassList &list = ObjClassList();
  for (int i = 0; i < list.Count(); ++i) {
    const TObjClass &cls = list.Items(i);
    const TObjInfo &info = cls.GetObjInfo();
    if (cls.IsAbstract() || info.IndexNo < 0 || !kSections.contains(info.ClassName) ||
        kinds.contains(info.Name) || list.GetObjClass(info.Name, otAuthor) != &cls ||
        info.FormType.Contains(otPicture) || info.FormType.Contains(otFile) ||
        info.FormType.Contains(otStamp) || info.FormType.Contains(otComplex) ||
        info.FormType.Contains(otSystem))
      continue;
    try {
      CreatingFileName().clear();
      if (std::unique_ptr<TCommonObj> probe = list.CreateObject(info.Name);
          probe && probe->ICan(atShow))
        kinds << info.Name;
    } catch (const std::exception &) {
      // A kind that cannot be made without a teacher's choices stays out.
    }
  }
  return kinds;
}

// An object of kind aKind made through the class registry as the page
// editor makes it (aFile handed to it as the file to show), moved by
// (x, y) from where it is made; null when the kind cannot be made so.
inline std::unique_ptr<TCommonObj> MakeKind(const QString &aKind, const QString &aFile, double x,
                                            double y) {
  CreatingFileName() = aFile;
  std::unique_ptr<TCommonObj> obj;
  try {
    obj = ObjClassList().CreateObject(aKind);
  } catch (const std::exception &) {
  }
  CreatingFileName().clear();
  if (!obj) return obj;
  obj->ReName(0);
  obj->Move(TRealPoint{x, y}, nullptr, false);
  return obj;
}

// aCount photo-like pictures (PhotoPicture) saved in aFolder and taken into
// the stamp store, which finds them by their bare names; their paths.
inline QStringList PhotoStamps(const QString &aFolder, int aCount) {
  const QStringList files = PhotoFiles(aFolder, QStringLiteral("photo"), aCount);
  if (files.size() != aCount) std::abort();
  for (const QString &file : files)
    if (!StampMaker(TCoreContext::Get())._Create(file)) std::abort();
  return files;
}

// Fills aPage with aCount objects over an area of aSize: every tenth a
// stamp of one of aPhotos (160 pixels wide), the others the kinds of
// aKinds in turn, on a grid of cells that overlap as a full page's do.
// Answers the objects placed, in paint order.
inline std::vector<TCommonObj *> FillRealPage(TCustomCompo &aPage, int aCount, QSize aSize,
                                              const QStringList &aKinds, const QStringList &aPhotos,
                                              int aFirst = 0) {
  std::vector<TCommonObj *> placed;
  const int columns = 12, rows = std::max(1, (aCount + columns - 1) / columns);
  const double cellW = (aSize.width() - 120) / double(columns);
  const double cellH = (aSize.height() - 100) / double(rows);
  TCoreContext::Get().CreatingStampSize = 160;
  for (int k = 0; k < aCount; ++k) {
    const double x = 10 + (k % columns) * cellW, y = 10 + (k / columns) * cellH;
    const int n = aFirst + k;
    std::unique_ptr<TCommonObj> obj =
        n % 10 == 0 && !aPhotos.isEmpty()
            ? MakeKind(kinds::Stamp.toString(), aPhotos[n / 10 % aPhotos.size()], x, y)
            : MakeKind(aKinds[n % aKinds.size()], QString(), x, y);
    if (obj) placed.push_back(aPage.AddObj(std::move(obj)));
  }
  return placed;
}

// An author book of aPages pages (the common page among them) of
// aSize, each page after the common page holding aObjects objects of
// aKinds and photo stamps (FillRealPage), saved to aPath in a started
// program context.
inline void WriteRealBook(const QString &aPath, int aPages, int aObjects, QSize aSize,
                          const QStringList &aKinds, const QStringList &aPhotos) {
  std::unique_ptr<TAuthorBook> book = NewObject<TAuthorBook>();
  NewEmptyBook(*book);
  book->WinWidth = aSize.width();
  book->WinHeight = aSize.height();
  book->Pages(0)->Param.FaceColor = 0xE0F0E0;
  for (int p = 2; p < aPages; ++p)
    book->AddPage();
  for (int p = 1; p < aPages; ++p)
    FillRealPage(*book->Pages(p), aObjects, aSize, aKinds, aPhotos, p);
  TOpenBook(book.get(), QString()).Open(nullptr);
  if (!book->SaveToFile(aPath, QString())) std::abort();
  book->CloseBook();
  SetCurrentBook(nullptr);
}

} // namespace lumora::bench
