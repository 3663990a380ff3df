#pragma once
// Conversion between the program's UTF-16 text and code page 932 (the
// Windows form of Shift-JIS), the encoding of every string in stored
// documents.
//
// The conversion uses glibc's "CP932" table, not "SHIFT_JIS": only CP932
// maps the Windows characters U+FF0D "－", U+FF5E "～", U+2252 "≒", the NEC
// and IBM extensions and the user-defined area (0xF040.. <-> U+E000..).
//
// glibc's table also takes a few look-alikes the Windows conversion takes
// (U+00A5 "¥" gives 0x5C, U+2212 "−" gives 0x817C). Characters the code page
// cannot hold (and unpaired surrogates) become one
// "?" each, as the Windows conversion writes its default character; a
// surrogate pair counts as one character. When decoding, every byte that
// does not start a valid sequence becomes one U+FFFD and decoding goes on
// with the next byte; a lead byte without its trail byte at the end is one
// bad byte. Text of pure ASCII takes a fast path: CP932 maps 0x00-0x7F to
// the same code points (0x5C stays the backslash, 0x7E the tilde).
//
// The iconv descriptors are kept per thread, so the functions may be called
// from any thread. When a descriptor cannot be opened, the conversion raises
// Exception and the next conversion in that thread tries to open it again.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <iconv.h>

namespace lumora {

QByteArray ToCp932(QStringView text);
inline QByteArray ToCp932(const QString &text) {
  return ToCp932(QStringView(text));
}
QString FromCp932(const char *bytes, std::size_t size);
inline QString FromCp932(const QByteArray &bytes) {
  return FromCp932(bytes.constData(), std::size_t(bytes.size()));
}

// A file's name as code page 932 keeps it (a book, a catalogue): where a
// character does not come back from the code page as itself, the one it
// comes back as, the yen sign as the full-width one (its byte is the path
// separator's) and one the code page lacks as '_'.
QString Cp932KeptName(const QString &name);

namespace detail {

// The function that opens an iconv descriptor: iconv_open, or one a test
// gives to make setting up the conversion fail.
using IconvOpenFunction = std::function<iconv_t(const char *toCode, const char *fromCode)>;

// One iconv descriptor, opened on first use (each thread keeps its own) and
// closed with it. A failed open is tried again on the next use, so that one
// failure does not leave the thread unable to read or write any book.
class TIconv {
public:
  TIconv(const char *aTo, const char *aFrom, IconvOpenFunction aOpen = &iconv_open);
  ~TIconv();
  TIconv(const TIconv &) = delete;
  TIconv &operator=(const TIconv &) = delete;

  // The descriptor in its initial state; raises Exception when it cannot
  // be opened.
  iconv_t Reset();

private:
  bool Valid() const { return cd_ != iconv_t(-1); }

  const char *to_;
  const char *from_;
  IconvOpenFunction open_;
  iconv_t cd_ = iconv_t(-1);
};

} // namespace detail

} // namespace lumora
