#include "presentation/Calculator.h"

#include <QRandomGenerator>
#include <cmath>
#include <limits>

#include "core/drawable/ActionObj.h"
#include "core/model/CommonObj.h"
#include "text/EditorTypes.h"

namespace lumora {

namespace {

// The at sign rounds to at most 30 places either way.
constexpr int kMaxRoundPlaces = 32;
// Tries of the puzzle to find numbers that have an answer.
constexpr int kPuzzleTries = 99;

bool IsConductorKind(TCommonObj *aObj) {
  return aObj && aObj->ObjInfo().Name == QStringView(kConductorKind);
}

// A uniformly drawn integer of aLo..aHi - 1 (aLo < aHi).
int64_t RandomBetween(int64_t aLo, int64_t aHi) {
  return QRandomGenerator::global()->bounded(qint64(aLo), qint64(aHi));
}

// Integer arithmetic while it stays in range, else real arithmetic.
template <class IntOp, class RealOp>
TCalcValue Arith(const TCalcNumber &aL, const TCalcNumber &aR, IntOp aIntOp, RealOp aRealOp) {
  if (aL.IsInt && aR.IsInt) {
    int64_t result = 0;
    if (!aIntOp(aL.Int, aR.Int, &result)) return TCalcValue::OfInt(result);
  }
  return TCalcValue::OfReal(aRealOp(aL.AsReal(), aR.AsReal()));
}

// L rounded by the at sign: R (as an integer n) below 0 rounds L to tens,
// hundreds, ...; above 0 to n - 1 decimals. Without a positive L, or with n
// 0 or 32 and more away from 0, L just becomes an integer.
TCalcValue RoundBy(const TCalcNumber &aL, const TCalcNumber &aR) {
  const TCalcValue whole =
      aL.IsInt ? TCalcValue::OfInt(aL.Int) : TCalcValue::OfWhole(std::nearbyint(aL.AsReal()));
  const int64_t n = aR.IsInt ? aR.Int : TCalcValue::RoundToInteger(aR.Real);
  // Tested on L itself: a positive value below one half still rounds to
  // its decimals.
  if (!(aL.AsReal() > 0) || n == 0 || n <= -kMaxRoundPlaces || n >= kMaxRoundPlaces) return whole;
  // Scaled and rounded in floating point (halves to even): the scaled value
  // may lie far beyond the 64-bit range.
  double x = aL.AsReal();
  if (n < 0) {
    for (int64_t i = 0; i < -n; ++i)
      x /= 10;
    x = std::nearbyint(x);
    for (int64_t i = 0; i < -n; ++i)
      x *= 10;
    return TCalcValue::OfWhole(x);
  }
  for (int64_t i = 0; i < n - 1; ++i)
    x *= 10;
  x = std::nearbyint(x);
  for (int64_t i = 0; i < n - 1; ++i)
    x /= 10;
  return TCalcValue::OfReal(x);
}

// A random integer between |L| and |R|: the bound itself when they are
// equal, else drawn uniformly from the smaller up to the larger one less 1.
TCalcValue RandomOf(const TCalcValue &aL, const TCalcValue &aR) {
  const int64_t a = std::abs(aL.ToInteger());
  const int64_t b = std::abs(aR.ToInteger());
  if (a == b) return TCalcValue::OfInt(a);
  return TCalcValue::OfInt(RandomBetween(std::min(a, b), std::max(a, b)));
}

// Variant modulo: both sides as integers; empty for a right side of 0.
TCalcValue Modulo(const TCalcNumber &aL, const TCalcNumber &aR) {
  if (aL.IsInt && aR.IsInt) {
    if (aR.Int == 0) return {};
    if (aR.Int == -1) return TCalcValue::OfInt(0); // also INT64_MIN mod -1
    return TCalcValue::OfInt(aL.Int % aR.Int);
  }
  const double l = std::nearbyint(aL.AsReal());
  const double r = std::nearbyint(aR.AsReal());
  if (r == 0) return {};
  return TCalcValue::OfWhole(std::fmod(l, r));
}

// A comparison: numbers when both sides are numbers, else the two texts.
TCalcValue Compare(QChar aOpe, const TCalcValue &aL, const TCalcValue &aR) {
  const TCalcNumber l = aL.Number();
  const TCalcNumber r = aR.Number();
  int order = 0;
  if (l.Numeric && r.Numeric) {
    if (l.IsInt && r.IsInt)
      order = l.Int < r.Int ? -1 : l.Int > r.Int ? 1 : 0;
    else
      order = l.AsReal() < r.AsReal() ? -1 : l.AsReal() > r.AsReal() ? 1 : 0;
  } else {
    order = QString::compare(aL.Text(), aR.Text());
  }
  switch (aOpe.unicode()) {
  case u'=':
    return TCalcValue::OfBool(order == 0);
  case u'!':
    return TCalcValue::OfBool(order != 0);
  case u'>':
    return TCalcValue::OfBool(order > 0);
  default:
    return TCalcValue::OfBool(order < 0);
  }
}

// One operation L o R. "." stops the receivers (aBreak) and gives nothing.
TCalcValue Operate(const TCalcValue &aL, QChar aOpe, const TCalcValue &aR, bool &aBreak) {
  switch (aOpe.unicode()) {
  case u'.':
    aBreak = true;
    return {};
  case u'|':
    return TCalcValue::OfText(aL.Text() + aR.Text());
  case u'_': {
    const QString l = aL.Text();
    const int nL = MBLength(l);
    const int nR = MBLength(aR.Text());
    if (nL <= nR) return {};
    return TCalcValue::OfText(MBLeftStr(l, nL - nR));
  }
  case u'=':
  case u'!':
  case u'>':
  case u'<':
    return Compare(aOpe, aL, aR);
  case u'"':
    return RandomOf(aL, aR);
  default:
    break;
  }
  // Arithmetic: a side that is no number counts as 0.
  const TCalcNumber l = aL.Number();
  const TCalcNumber r = aR.Number();
  switch (aOpe.unicode()) {
  case u'+':
    return Arith(
        l, r, [](int64_t a, int64_t b, int64_t *c) { return __builtin_add_overflow(a, b, c); },
        [](double a, double b) { return a + b; });
  case u'-':
    return Arith(
        l, r, [](int64_t a, int64_t b, int64_t *c) { return __builtin_sub_overflow(a, b, c); },
        [](double a, double b) { return a - b; });
  case u'*':
    return Arith(
        l, r, [](int64_t a, int64_t b, int64_t *c) { return __builtin_mul_overflow(a, b, c); },
        [](double a, double b) { return a * b; });
  case u'/':
    if (r.AsReal() == 0) return {};
    return TCalcValue::OfReal(l.AsReal() / r.AsReal());
  case u'%':
    return Modulo(l, r);
  case u'@':
    return RoundBy(l, r);
  default:
    return {};
  }
}

} // namespace

// ---- TPermItem ----

int64_t TPermItem::Calcu(int64_t aValues) {
  FBreak = false;
  int64_t result = 0;
  bool overflow = false;
  switch (FOpe.unicode()) {
  case u'+':
    overflow = __builtin_add_overflow(aValues, FValue, &result);
    break;
  case u'-':
    overflow = __builtin_sub_overflow(aValues, FValue, &result);
    break;
  case u'*':
    overflow = __builtin_mul_overflow(aValues, FValue, &result);
    break;
  case u'/':
    // Only exact divisions count: the puzzle works with whole numbers.
    if (FValue == 0 || (FValue == -1 && aValues == std::numeric_limits<int64_t>::min()) ||
        aValues % FValue != 0)
      overflow = true;
    else
      result = aValues / FValue;
    break;
  default:
    result = FValue;
    break;
  }
  if (overflow) {
    FBreak = true;
    return aValues;
  }
  return result;
}

QString TPermItem::Formula(const QString &aForm) const {
  const QString value = QString::number(qint64(FValue));
  if (FOpe.isNull()) return aForm + value;
  return aForm + u',' + FOpe + value;
}

// ---- TPermutation ----

TPermutation::TPermutation(int64_t aGoal, const std::vector<int64_t> &aValues) : FGoal(aGoal) {
  for (int64_t value : aValues) {
    if (int(FItems.size()) == kMaxItems) break;
    FItems.emplace_back(value, u'+');
  }
  Fn = int(FItems.size());
  FPerm.assign(size_t(Fn), 0);
  F済.assign(size_t(Fn), false);
}

void TPermutation::順列生成() {
  if (Fn == 0) return;
  Permute(0);
}

void TPermutation::Permute(int aDepth) {
  if (aDepth == Fn) {
    CreateTallyvale(1);
    return;
  }
  for (int i = 0; i < Fn; ++i) {
    if (F済[size_t(i)]) continue;
    F済[size_t(i)] = true;
    FPerm[size_t(aDepth)] = i;
    Permute(aDepth + 1);
    F済[size_t(i)] = false;
  }
}

void TPermutation::CreateTallyvale(int aDeps) {
  if (aDeps >= Fn) {
    Evaluate();
    return;
  }
  TPermItem &item = FItems[size_t(FPerm[size_t(aDeps)])];
  for (QChar ope : QStringView(kPuzzleOperators)) {
    item.FOpe = ope;
    CreateTallyvale(aDeps + 1);
  }
}

void TPermutation::Evaluate() {
  // "1+2+3" and "1*2*3" are no puzzles.
  bool allPlus = true, allTimes = true;
  for (int i = 1; i < Fn; ++i) {
    const QChar ope = FItems[size_t(FPerm[size_t(i)])].FOpe;
    allPlus = allPlus && ope == u'+';
    allTimes = allTimes && ope == u'*';
  }
  if (Fn > 1 && (allPlus || allTimes)) return;
  // The first number of an order takes no operator.
  const auto item = [this](int aPos) {
    TPermItem result = FItems[size_t(FPerm[size_t(aPos)])];
    if (aPos == 0) result.FOpe = QChar();
    return result;
  };
  int64_t total = 0;
  for (int i = 0; i < Fn; ++i) {
    TPermItem step = item(i);
    total = step.Calcu(total);
    if (step.Break()) return;
  }
  if (total != FGoal) return;
  // The text only for an answer: most orders miss the goal.
  QString text;
  for (int i = 0; i < Fn; ++i)
    text = item(i).Formula(text);
  if (FSeen.contains(text)) return;
  FSeen.insert(text);
  FAns.append(text);
}

// ---- TCalculator ----

TCalculator::TCalculator(const TObjList &aCircuit) : FCircuit(aCircuit) {
  Fid = int(FCircuit.size()) - 1;
  for (int i = int(FCircuit.size()) - 1; i >= 0; --i) {
    TCalcValue value;
    if (!ReadOwnValue(FCircuit[size_t(i)], value)) continue;
    FClient = FCircuit[size_t(i)];
    FResult = value.Text();
    Fid = i;
    return;
  }
}

bool TCalculator::Collect(int aIndex, QVariant &aValue) const {
  aValue = QVariant();
  if (aIndex < 0 || size_t(aIndex) + 1 >= FCircuit.size()) return false;
  // The conductor is recognised by its kind: the calculator knows it only
  // as an action object.
  TCommonObj *next = FCircuit[size_t(aIndex) + 1];
  if (!IsConductorKind(next)) return false;
  auto *conductor = dynamic_cast<TCustomActionObj *>(next);
  if (!conductor || !conductor->ActParam.ExeType.Empty()) return false;
  TCalcValue value;
  if (!ReadOwnValue(FCircuit[size_t(aIndex)], value)) return false;
  aValue = value.ToVariant();
  return true;
}

QVariant TCalculator::GetValues(int aId) const {
  if (aId < 0 || size_t(aId) >= FValues.size()) return {};
  return FValues[size_t(aId)];
}

bool TCalculator::Is二項演算() {
  FFrag.clear();
  FFormula.clear();
  const QString t = FResult;
  if (t.isEmpty()) return false;
  if (t == u"<セル>=") {
    CellFormula();
    return false;
  }
  if (t.startsWith(u"<Tallyvale:")) {
    for (int mode = 0; mode <= 2; ++mode)
      if (t == QStringLiteral("<Tallyvale:%1>=").arg(mode)) {
        if (PuzzleFormula(mode))
          FFrag = QString::fromUtf16(kCalcPuzzle);
        else
          FResult = QString::fromUtf16(kCalcMissing);
        return false;
      }
  }
  if (t == u"<リンク>=") {
    LinkFormula();
    return false;
  }
  return OperatorFormula(t);
}

void TCalculator::CellFormula() {
  FResult = QString::fromUtf16(kCalcMissing);
  if (Fid < 6) return;
  const int p = Fid - 6;
  QVariant row, column;
  if (!Collect(p + 2, row) || !Collect(p + 4, column)) return;
  // "*" stands for every row or column.
  const auto place = [](const QVariant &aValue) {
    return TCalcValue(aValue).Text() == u"*" ? QVariant(qint64(-1)) : aValue;
  };
  FValues = {place(row), place(column)};
  FClient = FCircuit[size_t(p)];
  if (FClient && FClient->ObjInfo().FormType.Contains(otTable)) {
    FFrag = QString::fromUtf16(kCalcTakeCell);
    return;
  }
  FFrag = QString::fromUtf16(kCalcSetCell);
  QVariant value;
  if (Collect(p, value)) FResult = TCalcValue(value).Text();
}

bool TCalculator::PuzzleFormula(int aMode) {
  if (Fid < 6) return false;
  const int p = Fid - 6;
  QVariant goal, largest, count;
  if (!Collect(p, goal) || !Collect(p + 2, largest) || !Collect(p + 4, count)) return false;
  const TCalcValue g(goal), l(largest), c(count);
  if (!g.IsNumeric() || !l.IsNumeric() || !c.IsNumeric()) return false;
  try {
    const int n = int(std::clamp<int64_t>(c.ToInteger(), -1, TPermutation::kMaxItems + 1));
    return GeneratePuzzle(g.ToInteger(), l.ToInteger(), n, aMode);
  } catch (...) {
    // A puzzle that cannot be made fails quietly.
    FValues.clear();
    return false;
  }
}

bool TCalculator::GeneratePuzzle(int64_t aGoal, int64_t aLargest, int aCount, int aMode) {
  // More numbers would take too long to search; numbers below 1 cannot be
  // drawn.
  if (aCount < 1 || aCount > TPermutation::kMaxItems || aLargest < 1) return false;
  // Every number must stay small enough for the search's products.
  aLargest = std::min<int64_t>(aLargest, std::numeric_limits<int32_t>::max());
  int64_t goal = aGoal;
  if (aMode != 0) {
    // A new goal no larger in its tens and its units.
    const int64_t tens = aGoal / 10, units = aGoal % 10;
    goal = (tens > 0 ? RandomBetween(0, tens + 1) : 0) * 10 +
           (units > 0 ? RandomBetween(0, units + 1) : 0);
  }
  const int tries = aMode == 2 ? 1 : kPuzzleTries;
  for (int attempt = 0; attempt < tries; ++attempt) {
    std::vector<int64_t> numbers;
    for (int i = 0; i < aCount; ++i)
      numbers.push_back(RandomBetween(1, aLargest + 1));
    TPermutation search(goal, numbers);
    search.順列生成();
    const QStringList &answers = search.Answers();
    FValues.clear();
    FValues.push_back(QVariant(qint64(goal)));
    for (int64_t n : numbers)
      FValues.push_back(QVariant(qint64(n)));
    FValues.push_back(QVariant(qint64(answers.size())));
    FResult = answers.join(u'\n');
    FValues.push_back(QVariant(FResult));
    if (!answers.isEmpty()) break;
  }
  return !FResult.isEmpty();
}

void TCalculator::LinkFormula() {
  QVariant page, name;
  if (Fid > 3 && Collect(Fid - 4, page) && Collect(Fid - 2, name)) {
    FValues = {page, name};
    FFrag = QString::fromUtf16(kCalcLink);
    return;
  }
  FResult = QString::fromUtf16(kCalcMissing);
}

bool TCalculator::OperatorFormula(const QString &aText) {
  const int b = int(aText.size());
  if (b < 2 || aText.back() != u'=') return false;
  for (QChar c : aText)
    if (!QStringView(kCalcOperators).contains(c)) return false;
  if (Fid < 2 * b) return false;
  const int p = Fid - 2 * b;
  std::vector<QVariant> values(static_cast<size_t>(b));
  for (int i = 0; i < b; ++i)
    if (!Collect(p + 2 * i, values[size_t(i)])) return false;
  FValues = std::move(values);
  FFormula = aText.first(b - 1);
  FFrag = QString::fromUtf16(kCalcValueTag);
  return true;
}

QVariant TCalculator::数値計算() {
  if (FFormula.isEmpty() || FValues.size() < size_t(FFormula.size()) + 1) return {};
  // Strictly from left to right: "+*=" over 2, 3, 4 is (2 + 3) * 4.
  TCalcValue r(FValues[0]);
  for (qsizetype i = 0; i < FFormula.size(); ++i)
    r = Operate(r, FFormula[i], TCalcValue(FValues[size_t(i) + 1]), F演算Break);
  FResult = r.Text();
  return r.ToVariant();
}

} // namespace lumora
