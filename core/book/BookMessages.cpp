/*
 * Builds the Japanese message texts for opening and saving books from fixed wording and the path,
 * version or loss counts passed in. The message functions keep no state and display nothing; each
 * returns a finished text. The simple ones join a path to a sentence, while DamagedPartly picks
 * its sentences from the page numbers and TBookLosses. The stream operator writes the same losses
 * in English.
 */
#include "core/book/BookMessages.h"

#include <QStringList>
#include <cmath>
#include <iterator>
#include <ostream>

#include "core/book/LmCompo.h"
#include "core/system/Utilities.h"

namespace lumora {

QString NotThisProgramsFileMessage() {
  return QStringLiteral("これは\"") + QString::fromUtf16(kProductName) +
         QStringLiteral("\"のファイルではありません。");
}

QString OldVersionQuestionText(const QString &aFile) {
  const QString lines[] = {QStringLiteral("このファイル(") + aFile + QStringLiteral(")は"),
                           QStringLiteral("以前のバージョンのLumoraで作成された"),
                           QStringLiteral("可能性があるため、正しく表示できない場合があります。"),
                           QStringLiteral("このファイルを開きますか？")};
  return QStringList(std::begin(lines), std::end(lines)).join(QStringLiteral("\n\r"));
}

QString NewVersionQuestionText(const QString &aFile, float aVersion) {
  // Cuts, not rounds, to four decimals, which drops the tail that widening a float to double
  // brings out: 1.1f widens to about 1.10000002, is cut to 11000 after the multiplication, and is
  // shown as 1.1.
  const double shown = std::trunc(double(aVersion) * 10000) / 10000;
  const QString lines[] = {QStringLiteral("このファイル(") + aFile + QStringLiteral(")"),
                           QStringLiteral("File Ver") + FloatToStr(shown) + QStringLiteral("　は"),
                           QStringLiteral("開くことが出来ません。"),
                           QStringLiteral("続けますか？")};
  return QStringList(std::begin(lines), std::end(lines)).join(QStringLiteral("\n\r"));
}

// A "+?" marks a count as a lower bound: Pictures 3 with PicturesUncounted set prints "pictures
// 3+?".
std::ostream &operator<<(std::ostream &aOut, const TBookLosses &aLost) {
  return aOut << "pages " << aLost.Pages << ", objects " << aLost.Objects << ", pictures "
              << aLost.Pictures << (aLost.PicturesUncounted ? "+?" : "") << ", media "
              << aLost.Media << (aLost.MediaUncounted ? "+?" : "")
              << (aLost.FileCut ? ", file cut" : "");
}

namespace msg {

QString FileMissing(const QString &aPath) {
  return QStringLiteral("ファイルがありません：") + aPath;
}

QString IsFolder(const QString &aPath) {
  return QStringLiteral("ファイルではなくフォルダーです：") + aPath;
}

QString CannotOpen(const QString &aPath) {
  return QStringLiteral("ファイルを開けません：") + aPath;
}

QString NotABook(const QString &aPath) {
  return QStringLiteral("このファイルは開きません。\n") + aPath;
}

QString DamagedUnreadable(const QString &aPath) {
  return QStringLiteral("このファイルは壊れているため、開けません。\n") + aPath;
}

QString DamagedPartly(const QString &aPath, int aPagesRead, int aPages, const TBookLosses &aLost) {
  QString read;
  // A book of 0 pages also lands here, so the last branch means that pages exist but none was
  // read.
  if (aPagesRead >= aPages)
    read = QStringLiteral("全%1ページを読み込みました。").arg(aPages);
  else if (aPagesRead > 0)
    read = QStringLiteral("全%1ページのうち、%2ページまで読み込みました。")
               .arg(aPages)
               .arg(aPagesRead);
  else
    read = QStringLiteral("全%1ページのうち、共通頁だけを読み込みました。").arg(aPages);
  // A count, "N以上" when more may be missing than were counted, or only
  // the unit's "不明" when nothing could be counted.
  const auto amount = [](int aCount, bool aUncounted, const QString &aUnit) {
    // The tests below let a count of 0 through only with its uncounted flag set: 0 pictures then
    // give "（枚数不明）", while 3 give "3枚以上".
    if (aCount <= 0) return QStringLiteral("（%1数不明）").arg(aUnit);
    return QString::number(aCount) + aUnit + (aUncounted ? QStringLiteral("以上") : QString());
  };
  QStringList lost;
  // A page that could not be read shows a note in its place.
  if (aLost.Pages > 0) lost << QStringLiteral("%1ページ分の中身").arg(aLost.Pages);
  if (aLost.Objects > 0)
    lost << QStringLiteral("オブジェクト") + amount(aLost.Objects, false, QStringLiteral("個"));
  // The flag alone is enough, so a list whose size is unknown is still named when its count is 0.
  if (aLost.Pictures > 0 || aLost.PicturesUncounted)
    lost << QStringLiteral("絵（スタンプ・静止画）") +
                amount(aLost.Pictures, aLost.PicturesUncounted, QStringLiteral("枚"));
  if (aLost.Media > 0 || aLost.MediaUncounted)
    lost << QStringLiteral("音声・動画ファイル") +
                amount(aLost.Media, aLost.MediaUncounted, QStringLiteral("個"));
  QString text = QStringLiteral("このファイルは壊れています。\n") + aPath + u'\n' + read;
  // The cut file end gets its own line only when nothing is listed as lost and all pages were
  // read; otherwise the text already tells what is missing.
  if (!lost.isEmpty())
    text += QStringLiteral("\n読み込めなかったもの：") + lost.join(QStringLiteral("、"));
  else if (aLost.FileCut && aPagesRead >= aPages)
    text += QStringLiteral("\nファイルの終わりが欠けていますが、中身はすべて読み込みました。");
  return text;
}

QString CannotWrite(const QString &aPath) {
  return QStringLiteral("ファイルへ書けません：") + aPath;
}

QString CannotSave(const QString &aPath) {
  return QStringLiteral("保存できません。\n") + aPath;
}

// Neither name is shown with its folder, so the text is clear only while aBeside lies in the
// folder of aPath.
QString DamagedSaveQuestion(const QString &aPath, const QString &aBeside) {
  return QStringLiteral("「") + BareFileName(aPath) +
         QStringLiteral("」は壊れていたため、一部しか読み込めていません。\n"
                        "このまま保存すると、元のファイルが読み込めた分だけになります。\n\n"
                        "元のファイルを残して「") +
         BareFileName(aBeside) +
         QStringLiteral("」という名前で保存しますか？\n"
                        "（「いいえ」を選ぶと、元のファイルを置き換えます）");
}

} // namespace msg
} // namespace lumora
