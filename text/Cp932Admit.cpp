#include "text/Cp932Admit.h"

#include "platform/text/CodePage932.h"

namespace lumora {

namespace {

// The first character of aText that the code page cannot hold, as an
// index; -1 when none. aText holds no surrogate; aBack is its round trip.
qsizetype FirstRefused(QStringView aText, const QString &aBack) {
  for (qsizetype i = 0; i < aText.size(); ++i)
    if (aBack.at(i) == u'?' && aText.at(i) != u'?') return i;
  return -1;
}

// The round trip of one character at a time: the slow path for a text whose
// converted form does not line up with it character for character.
QString RoundTripEach(QStringView aText) {
  QString back;
  back.reserve(aText.size());
  for (qsizetype i = 0; i < aText.size(); ++i) {
    const QString one = FromCp932(ToCp932(aText.mid(i, 1)));
    back += one.size() == 1 ? one.at(0) : QChar(u'?');
  }
  return back;
}

} // namespace

TCp932Admission AdmitCp932Text(QStringView aText) {
  TCp932Admission result;
  // Everything before the first surrogate is checked in one conversion; a
  // surrogate (paired or not) is never admitted.
  qsizetype surrogate = 0;
  while (surrogate < aText.size() && !aText.at(surrogate).isSurrogate())
    ++surrogate;
  const QStringView head = aText.first(surrogate);
  QString back = FromCp932(ToCp932(head));
  if (back.size() != head.size()) back = RoundTripEach(head);
  if (const qsizetype bad = FirstRefused(head, back); bad >= 0) {
    result.Refused = head.mid(bad, 1).toString();
    return result;
  }
  if (surrogate < aText.size()) {
    const bool pair = aText.at(surrogate).isHighSurrogate() && surrogate + 1 < aText.size() &&
                      aText.at(surrogate + 1).isLowSurrogate();
    result.Refused = aText.mid(surrogate, pair ? 2 : 1).toString();
    return result;
  }
  result.Text = back;
  return result;
}

QString RefusedCharMessage(const QString &aChar) {
  const char32_t code = aChar.size() == 2 && aChar.at(0).isHighSurrogate()
                            ? QChar::surrogateToUcs4(aChar.at(0), aChar.at(1))
                        : aChar.isEmpty() ? 0
                                          : aChar.at(0).unicode();
  const QString hex = QString::number(uint32_t(code), 16).toUpper().rightJustified(4, u'0');
  return QStringLiteral("「%1」(U+%2) は保存できない文字なので入力できません。").arg(aChar, hex);
}

} // namespace lumora
