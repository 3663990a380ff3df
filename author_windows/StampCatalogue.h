#pragma once
// The stamp catalogue "Stamp.cds" of the stamp folder: one record per
// stamp (its palette category, caption, picture file, hint and default
// width), kept in the order the records were appended. The palette shows
// the records of one category at a time, so the catalogue carries a filter
// and a cursor that walks the records the filter lets through. The
// palette's list of object classes is the same kind of table held in
// memory only, with the kind name in place of the width.
//
// File layout (little-endian; every count is checked against the bytes
// that remain before anything is allocated):
//
//   8 bytes   "LMSTAMPS"
//   Int32     format version, 1
//   Int32     n, the number of records (0 <= n <= remaining / 20)
//   n records, each:
//     string  Class     (Int32 byte count, then that many code page 932
//     string  Caption    bytes, no terminator; at most 4096 bytes)
//     string  File
//     string  Hint
//     Int32   Size
//
// Nothing may follow the last record. A missing file is an empty
// catalogue; a file that does not read gives one message naming it and an
// empty catalogue, and that file is never saved over.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace lumora {

class TPlatformContext;

struct TCatalogueRecord {
  QString Class;   // the palette category ("動物", "ユーザー", a section)
  QString Caption; // drawn under the thumbnail
  QString File;    // the picture (stamps) or icon (object classes)
  QString Hint;
  QString Name;     // the kind name (object list only; not stored)
  int32_t Size = 0; // the default width of a placed stamp

  bool operator==(const TCatalogueRecord &) const = default;
};

// Which records a walk sees; an empty part lets every record through.
struct TCatalogueFilter {
  QStringList Classes;          // the class equals one of these
  QStringList ExcludedCaptions; // the caption equals none of these
  QString File;                 // the file equals this (exact)

  bool Accepts(const TCatalogueRecord &aRecord) const;
  bool operator==(const TCatalogueFilter &) const = default;
};

class TStampCatalogue {
public:
  static constexpr const char *kMagic = "LMSTAMPS";
  static constexpr int32_t kVersion = 1;
  static constexpr int32_t kMaxString = 4096;

  // ---- Records ----
  int Count() const { return int(FRecords.size()); }
  const TCatalogueRecord &Records(int aIndex) const { return FRecords.at(size_t(aIndex)); }
  void Append(const TCatalogueRecord &aRecord);
  // Deletes the first record the filter accepts (the catalogue's own
  // filter is not consulted); answers whether one was deleted.
  bool DeleteFirst(const TCatalogueFilter &aMatch);
  void Clear();

  // ---- Filter and walk ----
  const TCatalogueFilter &Filter() const { return FFilter; }
  void SetFilter(const TCatalogueFilter &aFilter);
  bool Filtered() const { return FFiltered; }
  // Switching the filter on or off puts the cursor on the first record.
  void SetFiltered(bool aOn);
  // The number of records a walk sees.
  int FilteredCount() const;
  void First();
  void Next();
  bool Eof() const;
  // The record under the cursor (not at Eof).
  const TCatalogueRecord &Current() const;

  // ---- Files ----
  // Replaces the records with the file's (the filter stays, the cursor goes
  // to the first record). A missing file gives no records and answers
  // true. A file that does not read gives no records, shows the message
  // file + " を読み込めませんでした。" in the message box of aPlatform and
  // answers false; the catalogue then refuses to save over it.
  bool LoadFromFile(TPlatformContext &aPlatform, const QString &aFileName);
  // Writes every record through the safe save. Refuses (false, with the
  // message, nothing written) to replace a file that did not read; a
  // failed write shows file + " に保存できませんでした。" in the message
  // box of aPlatform and answers false.
  bool SaveToFile(TPlatformContext &aPlatform, const QString &aFileName) const;
  // The file's bytes and their reading; ReadBytes raises EReadError on
  // any fault, leaving the catalogue as it was.
  QByteArray ToBytes() const;
  void ReadBytes(const QByteArray &aBytes);

private:
  // The index of the first record at or after aFrom that the walk sees.
  int Seek(int aFrom) const;

  std::vector<TCatalogueRecord> FRecords;
  TCatalogueFilter FFilter;
  bool FFiltered = false;
  int FCursor = 0;
  QString FUnreadFile; // the file that did not read; never saved over
};

} // namespace lumora
