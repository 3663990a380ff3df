/*
 * Builds old-format books in memory as plain byte strings, from the inside out. Numbers and
 * length-prefixed texts are joined into option blocks and object records, records into page
 * bodies, and page bodies and lists into the whole book in OldBookBytes. A size or count goes in
 * front of what it measures, so the inner bytes have to be finished before the outer ones. The
 * functions share no state.
 */
#include "tests/kinds/LegacyBookWriter.h"

#include <QFile>

#include "platform/graphics/Color.h"
#include "platform/system/LittleEndian.h"
#include "platform/text/CodePage932.h"

namespace lumora::test {
namespace {

QByteArray Bytes(const uint8_t *aData, int aSize) {
  return QByteArray(reinterpret_cast<const char *>(aData), aSize);
}

QByteArray OldDouble(double aValue) {
  uint8_t d[8];
  le::Put<double>(d, aValue);
  return Bytes(d, 8);
}

QByteArray OldFloat(float aValue) {
  uint8_t d[4];
  le::Put<float>(d, aValue);
  return Bytes(d, 4);
}

// The 64-byte record of the old parameter layout, field by field.
QByteArray OldParamBlock(const TOldObject &aObj) {
  // Zeroed first because the fields leave gaps: bytes 0 to 3, 12, 17 to 19, 36 to 39, 41 to 43 and
  // 48 to 63 are not written below and stay 0.
  uint8_t b[64] = {};
  le::Put<int32_t>(&b[4], aObj.Layer);
  le::Put<int32_t>(&b[8], aObj.Priority);
  le::Put<uint32_t>(&b[13], aObj.ActType.ToBits());
  le::Put<int32_t>(&b[20], aObj.Width);
  le::Put<int32_t>(&b[24], aObj.Grabs);
  le::Put<int32_t>(&b[28], int32_t(aObj.LineColor));
  le::Put<int32_t>(&b[32], int32_t(aObj.FaceColor));
  b[40] = aObj.Coating ? 1 : 0;
  le::Put<int32_t>(&b[44], aObj.ObjValue);
  return Bytes(b, 64);
}

} // namespace

QByteArray OldInt32(int32_t aValue) {
  uint8_t d[4];
  le::Put<int32_t>(d, aValue);
  return Bytes(d, 4);
}

QByteArray OldString(const QString &aText) {
  // The count is of encoded bytes, not characters: "メモ" is two characters but four bytes, so 4 is
  // written in front.
  const QByteArray bytes = ToCp932(aText);
  return OldInt32(int32_t(bytes.size())) + bytes;
}

QByteArray OldObjectBody(const TOldObject &aObj) {
  QByteArray body = OldFloat(aObj.Version);
  // Kind, size 64, the record, no font, the text.
  body += OldString(aObj.Kind) + OldInt32(64) + OldParamBlock(aObj) + OldInt32(0) +
          OldString(aObj.Text);
  body += OldInt32(10) + OldString(aObj.Name);
  // The polygon is announced by its length in bytes, two doubles a point: four corners give 64.
  // The grab form below is announced by its number of entries, which are one byte long.
  body += OldInt32(int32_t(aObj.Polygon.size() * 16));
  for (const TRealPoint &p : aObj.Polygon)
    body += OldDouble(p.rx) + OldDouble(p.ry);
  body += OldInt32(int32_t(aObj.GrabForm.size()));
  for (const uint8_t form : aObj.GrabForm)
    body += char(form);
  return body + aObj.Option + aObj.Tail;
}

QByteArray OldObjectRecord(const TOldObject &aObj) {
  const QByteArray body = OldObjectBody(aObj);
  // A body of 100 bytes is announced as 104.
  return OldInt32(int32_t(body.size()) + 4) + body;
}

QByteArray OldClickOption(const QString &aClick) {
  return OldString(aClick) + OldInt32(0) + OldInt32(0) + OldInt32(0);
}

QByteArray OldFontRecord(const QString &aFace, int32_t aSize, TColor aColor, uint8_t aStyle) {
  // Unlike in OldString, the count includes the closing NUL: "Font" is written as 5 and then five
  // bytes.
  auto byteString = [](const QByteArray &aBytes) {
    return OldInt32(int32_t(aBytes.size()) + 1) + aBytes + '\0';
  };
  return byteString("Font") + byteString(ToCp932(aFace)) + OldInt32(aSize) +
         OldInt32(int32_t(aColor)) + char(aStyle);
}

QByteArray OldStampOption(bool aReverse) {
  return OldClickOption(QString()) + char(aReverse ? 1 : 0);
}

QByteArray OldMemoOption(const QString &aText) {
  // The sum runs from left to right, so each char(0) is appended to the byte array as one byte;
  // the spare fields before the text come to seven bytes.
  return OldClickOption(QString()) + OldFontRecord(QStringLiteral("ＭＳ ゴシック"), 24, 0, 0) +
         char(0) + char(0) + OldInt32(0) + char(0) + OldString(aText);
}

QByteArray OldPageBody(const std::vector<QByteArray> &aRecords, int32_t aCount) {
  // A count of 0 or more is written as given, even where it differs from the records that follow,
  // so a caller can announce five and supply three.
  QByteArray body = OldInt32(0) + OldInt32(aCount < 0 ? int32_t(aRecords.size()) : aCount);
  for (const QByteArray &record : aRecords)
    body += record;
  return body;
}

QByteArray OldStampList(const QString &aTitle, const std::vector<QByteArray> &aEntries) {
  QByteArray list = OldString(aTitle) + OldInt32(int32_t(aEntries.size()));
  for (size_t i = 0; i < aEntries.size(); ++i)
    list += OldInt32(int32_t(i) + 1); // only whether an offset is 0 counts
  for (const QByteArray &entry : aEntries)
    list += entry;
  return list;
}

QByteArray OldStampEntry(const QString &aName, const QByteArray &aPng) {
  // The picture is put together first because its size covers the tag too: 7 bytes for the "png"
  // string and 4 for the length, so a 100-byte PNG is announced as 111.
  const QByteArray picture =
      OldString(QStringLiteral("png")) + OldInt32(int32_t(aPng.size())) + aPng;
  return OldString(aName) + OldInt32(int32_t(picture.size())) + picture;
}

QByteArray OldImageList(const std::vector<QByteArray> &aEntries) {
  QByteArray list = OldString(QStringLiteral("Image List V 1.0")) + QByteArray(8, '\0') +
                    OldInt32(int32_t(aEntries.size()));
  for (size_t i = 0; i < aEntries.size(); ++i)
    list += OldInt32(0);
  for (const QByteArray &entry : aEntries)
    list += entry;
  return list;
}

QByteArray OldStillEntry(const QString &aPath, const QByteArray &aPng) {
  return OldStampEntry(aPath, aPng);
}

QByteArray OldMediaEntry(const QString &aName, const QByteArray &aBytes) {
  return OldString(aName) + OldInt32(int32_t(aBytes.size())) + aBytes;
}

QByteArray OldBookBytes(const TOldBook &aBook) {
  // The sections behind the header, with their positions relative to it.
  const int32_t last =
      aBook.LastPage != INT32_MIN ? aBook.LastPage : int32_t(aBook.Pages.size()) - 1;
  QByteArray pages;
  for (const QByteArray &body : aBook.Pages)
    pages += OldString(QString()) + OldInt32(int32_t(body.size())) + body;
  const QByteArray head = aBook.FormA
                              ? OldInt32(0) + OldInt32(0) + OldInt32(0) + OldString(aBook.Header)
                              : OldString(aBook.Header) + QByteArray(28, '\0');
  // Positions count from the start of the file. With the default header (24 characters, so 28
  // bytes, plus 28 reserved) the page table is at 56; two empty pages then put the stamp list at
  // 56 + 8 + 32 = 96. The 8 is the two Int32 in front of the pages.
  const int32_t posPage = int32_t(head.size());
  const int32_t posStamp = posPage + 8 + int32_t(pages.size());
  const int32_t posStill = posStamp + int32_t(aBook.StampList.size());
  const int32_t posFile = posStill + int32_t(aBook.ImageList.size());
  QByteArray file = head;
  // Replaces four bytes by four, so the positions computed from the header's size stay right.
  auto put = [&file](int aAt, int32_t aValue) { file.replace(aAt, 4, OldInt32(aValue)); };
  if (aBook.FormA) {
    put(4, aBook.StampList.isEmpty() ? 0 : posStamp);
    put(8, posPage);
  } else {
    // The 28 reserved bytes end where the page table begins; their first eight stay 0.
    const int mainIndex = posPage - 28;
    put(mainIndex + 8, posPage);
    put(mainIndex + 12, aBook.StampList.isEmpty() ? 0 : posStamp);
    put(mainIndex + 16, aBook.StampList.isEmpty() ? 0 : posStamp);
    put(mainIndex + 20, aBook.ImageList.isEmpty() ? 0 : posStill);
    // Written even when the media table is empty; it then equals the file's length.
    put(mainIndex + 24, aBook.NoMediaPos ? 0 : posFile);
  }
  file += OldInt32(last) + OldInt32(posPage + 8) + pages;
  // The order has to match the sums above, or the stored positions point into the wrong section.
  return file + aBook.StampList + aBook.ImageList + aBook.MediaTable;
}

QByteArray OldStampBookPng() {
  // The file's bytes as written once, so that the fixture does not follow
  // the PNG encoder's version.
  return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000018000000100802000000834628"
                             "c20000002349444154388d63bc2327c740083831ec23a88689a00a22c1a841a3"
                             "068d1a34520d0200b3a902380b2e41b50000000049454e44ae426082");
}

QByteArray OldStampBookBytes() {
  const QString picture = QString::fromUtf16(kStampBookPicture);
  TOldObject stamp;
  stamp.Kind = QStringLiteral("スタンプ");
  stamp.Name = QStringLiteral("はな");
  // Stored with the folder it was placed from; the store knows it by name.
  stamp.Text = QStringLiteral("C:\\Lumora\\Stamp\\") + picture;
  stamp.FaceColor = clNone;
  stamp.LineColor = clNone;
  stamp.Grabs = 8;
  // Corners, then the middles of the left, right, top and bottom sides.
  stamp.Polygon = {{100, 100}, {220, 100}, {220, 180}, {100, 180},
                   {100, 140}, {220, 140}, {160, 100}, {160, 180}};
  stamp.GrabForm = std::vector<uint8_t>(8, 1);
  stamp.Option = OldStampOption(true);

  TOldObject figure;
  figure.Name = QStringLiteral("しかく");
  figure.Polygon = {{300, 100}, {400, 100}, {400, 200}, {300, 200}};
  figure.Option = OldClickOption(QString());

  TOldObject memo;
  memo.Kind = QStringLiteral("メモ");
  memo.Name = QStringLiteral("もじ");
  memo.Polygon = {{100, 300}, {400, 300}, {400, 360}, {100, 360}};
  memo.Option = OldMemoOption(QString::fromUtf16(kStampBookText));

  TOldBook book;
  book.Header = QStringLiteral("Vellumkit Lumora V 3.0 ");
  book.Pages = {OldPageBody({}), OldPageBody({OldObjectRecord(stamp), OldObjectRecord(figure),
                                              OldObjectRecord(memo)})};
  // The entry's bare name is the same string that ends the stamp's path, which ties the two
  // together.
  book.StampList =
      OldStampList(QStringLiteral("Stamp List V 1.3"), {OldStampEntry(picture, OldStampBookPng())});
  return OldBookBytes(book);
}

bool WriteOldBookFile(const QString &aPath) {
  TOldObject rect;
  rect.Name = QStringLiteral("四角");
  rect.Option = OldClickOption(QString());
  TOldBook book;
  book.Pages = {OldPageBody({}), OldPageBody({OldObjectRecord(rect)})};
  QFile file(aPath);
  const QByteArray bytes = OldBookBytes(book);
  // Stops at the first failure. The write is compared with the full size to catch a short one, and
  // flush brings out errors held back by QFile's buffer.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace lumora::test
