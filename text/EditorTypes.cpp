/*
 * Measures and slices text by character, keeping surrogate pairs whole. The slicing functions turn
 * character numbers into code-unit offsets with OffsetOfChar and cut there; MBLength steps through
 * the text by the same pair test.
 */
#include "text/EditorTypes.h"

#include <algorithm>

namespace lumora {

namespace {

// The code-unit offset at which character n (from 0) of S starts; S's
// length when S has n characters or fewer.
qsizetype OffsetOfChar(QStringView S, qsizetype n) {
  qsizetype i = 0;
  while (n > 0 && i < S.size()) {
    // A surrogate without its partner counts as one character, so broken text still moves the loop
    // on.
    i += (S[i].isHighSurrogate() && i + 1 < S.size() && S[i + 1].isLowSurrogate()) ? 2 : 1;
    --n;
  }
  return i;
}

} // namespace

int MBLength(QStringView S) {
  int n = 0;
  for (qsizetype i = 0; i < S.size(); ++n)
    i += (S[i].isHighSurrogate() && i + 1 < S.size() && S[i + 1].isLowSurrogate()) ? 2 : 1;
  return n;
}

QString MBLeftStr(QStringView S, int N) {
  if (N <= 0) return {};
  return S.first(OffsetOfChar(S, N)).toString();
}

QString MBRightStr(QStringView S, int N) {
  if (N <= 0) return {};
  const int len = MBLength(S);
  if (N >= len) return S.toString();
  // With P a surrogate pair, "aPb" has 3 characters in 4 code units; N = 2 skips one character and
  // answers "Pb".
  return S.sliced(OffsetOfChar(S, len - N)).toString();
}

QString MBMidStr(QStringView S, int Index, int Count) {
  if (Count <= 0) return {};
  const qsizetype from = OffsetOfChar(S, std::max(Index, 1) - 1);
  const QStringView rest = S.sliced(from);
  return rest.first(OffsetOfChar(rest, Count)).toString();
}

void MBSplitStr(QStringView S, int N, QString *Left, QString *Right) {
  if (Left) *Left = MBLeftStr(S, N);
  // kMaxCount is taken apart because N + 1 would overflow there.
  if (Right) *Right = N >= kMaxCount ? QString() : MBMidStr(S, std::max(N, 0) + 1, kMaxCount);
}

bool MBCutStr(QString &S, int Index, int N, QString &Cut) {
  Cut.clear();
  if (N <= 0) return true;
  const qsizetype from = OffsetOfChar(S, std::max(Index, 1) - 1);
  qsizetype to = from;
  for (int moved = 0; moved < N; ++moved) {
    if (to >= S.size()) return false; // ran past the end: S stays as it was
    const qsizetype next = OffsetOfChar(QStringView(S).sliced(to), 1) + to;
    Cut += QStringView(S).sliced(to, next - to);
    to = next;
  }
  // S changes only here, after all N characters were found.
  S.remove(from, to - from);
  return true;
}

} // namespace lumora
