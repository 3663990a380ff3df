#pragma once
// What text may enter an edited text. Every stored string is code page 932,
// whose converter writes "?" for a character it cannot hold, so such a
// character (an emoji, a rare kanji outside the code page, any surrogate
// pair) is refused where it is typed or pasted instead of being lost
// silently on save. A character whose code page 932 form reads back as
// another ("〜" reads back as "～") is entered as what will read back.
#include <QString>
#include <QStringView>

namespace lumora {

struct TCp932Admission {
  // The text as it will read back from code page 932; empty when refused.
  QString Text;
  // The first character the code page cannot hold (one or two code units);
  // empty when the whole text is admitted.
  QString Refused;
  bool Admitted() const { return Refused.isEmpty(); }
};

// Checks aText character by character. Raises Exception when the code page
// conversion cannot be set up.
TCp932Admission AdmitCp932Text(QStringView aText);

// The message shown when aChar was refused: names the character and its
// code point.
QString RefusedCharMessage(const QString &aChar);

} // namespace lumora
