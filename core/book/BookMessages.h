#pragma once
// Every message a teacher sees when a book file cannot be opened or saved,
// kept together so that they share one tone. Each names the file (its full
// path, or its bare name where the text says "this file"); none carries an
// error text of the system or a library.
#include <QString>
#include <iosfwd>

namespace lumora {

// What the reading of a damaged book could not take besides the pages it
// never reached: pages whose own record or system-object holder could not
// be read (each stands as a page holding a damaged placeholder that keeps
// its bytes), objects of the pages read (kept unread, as damaged
// placeholders, or taken into the placeholder of a user part whose count
// ran past its page), the pictures of the stamp and image lists, and the
// embedded media files.
// Where a list's own count is damaged, how many it held is not known.
// FileCut: the file ends before sections its index names (also when what
// they held was found elsewhere, or was nothing).
struct TBookLosses {
  int Pages = 0;
  int Objects = 0;
  int Pictures = 0;
  bool PicturesUncounted = false;
  int Media = 0;
  bool MediaUncounted = false;
  bool FileCut = false;

  bool Any() const {
    return Pages > 0 || Objects > 0 || Pictures > 0 || PicturesUncounted || Media > 0 ||
           MediaUncounted || FileCut;
  }
  bool operator==(const TBookLosses &) const = default;
};
// For test failures: the counts in words.
std::ostream &operator<<(std::ostream &aOut, const TBookLosses &aLost);

// "これは"Lumora"のファイルではありません。"
QString NotThisProgramsFileMessage();

// The questions asked before a file of another format version is read,
// for a file name without folder (their lines joined by LF CR).
QString OldVersionQuestionText(const QString &aFile);
QString NewVersionQuestionText(const QString &aFile, float aVersion);

namespace msg {

// "ファイルがありません：" + the path.
QString FileMissing(const QString &aPath);
// A folder was given where a book file was expected.
QString IsFolder(const QString &aPath);
// "ファイルを開けません：" + the path: the file exists but cannot be read.
QString CannotOpen(const QString &aPath);
// "このファイルは開きません。" + the path: not a book this program reads.
QString NotABook(const QString &aPath);
// The book is damaged before any page could be read.
QString DamagedUnreadable(const QString &aPath);
// The book is damaged part-way: aPagesRead of aPages pages (both without
// the common page) could be read and are shown; a line names what else
// could not be read.
QString DamagedPartly(const QString &aPath, int aPagesRead, int aPages,
                      const TBookLosses &aLost = {});

// Saving: "ファイルへ書けません：" + the path (the file cannot be created
// or replaced); "保存できません。" + the path (the book could not be
// written).
QString CannotWrite(const QString &aPath);
QString CannotSave(const QString &aPath);
// Asked before a book read from a damaged file replaces that file: Yes
// saves under aBeside (a new name in the same folder), No replaces the
// original, Cancel saves nothing.
QString DamagedSaveQuestion(const QString &aPath, const QString &aBeside);

} // namespace msg
} // namespace lumora
