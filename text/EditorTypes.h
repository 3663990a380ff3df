#pragma once
// The editor's shared types: the two kinds of text position, the alignment,
// layout and wrapping settings, the end kinds of text items, and the
// substring functions that count characters rather than code units.
//
// Text is Unicode in the program; a character is what a stored Shift-JIS
// double-byte code or a UTF-16 surrogate pair stands for, so a surrogate pair
// counts as one character everywhere here.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <limits>

#include "core/support/EnumSet.h"

namespace lumora {

// Either an index position (Line = item index, Col = character offset in
// the item) or a line-column position (Line = display line from 0, Col =
// character offset in the display line). Caret, selection, undo and the
// position log use line-column positions; the store's editing primitives use
// index positions; the layout converts between them.
struct TCaretPos {
  int32_t Line = 0;
  int32_t Col = 0;
  bool operator==(const TCaretPos &) const = default;
};

struct TRange {
  TCaretPos Top;
  TCaretPos Last;
  bool operator==(const TRange &) const = default;
};

enum TTextAlign : uint8_t { taNone, taIndent, taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : uint8_t { tlNone, tlTop, tlCenter, tlBottom, tlLabel, tlSys };

// How a text item ends (stored as one byte).
enum TEOLAttr : uint8_t {
  eaUnKnown = 0, // the next item continues the display line (a format change)
  eaCrlf = 1,    // hard line end
  eaAutoRet = 2, // line end made by automatic wrapping
  eaWrapped = 3, // line end of a wrapped line, drawn with its own symbol
  eaEof = 4,     // the end-of-text item, always last and normally empty
  eaCustom = 5,  // an atomic item (fraction notation): kept and deleted whole
  eaAuto = 6,    // only as an argument of TAttr::New: keep the copied kind
};

enum TWrap : uint8_t {
  twNon,
  twWordWrap,
  twAutoReturn,
  twReserve1,
  twReserve2,
  twReserve3,
  twVersion
};
// Stored as one byte, bit n for ordinal n; twNon in the set switches wrapping off.
using TTextWrap = EnumSet<TWrap, uint8_t>;

// "To the end" as a count.
inline constexpr int kMaxCount = std::numeric_limits<int32_t>::max();

// The number of characters of S.
int MBLength(QStringView S);
// The first N characters of S (all of S when N exceeds its length; empty
// when N <= 0).
QString MBLeftStr(QStringView S, int N);
// The last N characters of S (empty when N <= 0).
QString MBRightStr(QStringView S, int N);
// Count characters from the 1-based character Index (an Index below 1
// counts from the first character; kMaxCount for "to the end").
QString MBMidStr(QStringView S, int Index, int Count);
// Left := MBLeftStr(S, N), Right := MBMidStr(S, N + 1, kMaxCount); either
// may be null.
void MBSplitStr(QStringView S, int N, QString *Left, QString *Right);
// Moves N characters, one at a time, from the 1-based character position
// Index of S (below 1 counts as 1) to the end of Cut, which is emptied first.
// When S ends before N characters have moved, S stays as it was on entry
// and Cut keeps what was moved; answers whether all N characters moved.
bool MBCutStr(QString &S, int Index, int N, QString &Cut);

inline TCaretPos CaretPos(int32_t aLine, int32_t aCol) {
  return {aLine, aCol};
}
inline bool SameCaretPos(const TCaretPos &a, const TCaretPos &b) {
  return a == b;
}

} // namespace lumora
