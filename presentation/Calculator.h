#pragma once
// The formula calculator of conductors and distributors: it reads the
// values "固有値" of the objects of a run's circuit (value, conductor,
// value, conductor, ...), recognises the formula written in the last value
// and computes it strictly from left to right. It also recognises the
// table-cell formula "<セル>=", the number puzzle "<Tallyvale:n>=" and the
// link formula "<リンク>=", which the distributor carries out.
//
// One value type serves the calculator and "固有値" (TCalcValue,
// presentation/CalcValue.h): a text is read as an integer, else as a real,
// else it is 0 and not numeric; results become text in decimal, reals with
// 15 significant digits, Booleans as "True" and "False". Rounding is done
// in floating point (halves to even), never through a 64-bit integer.
//
// Nothing raises out of the calculator: values that cannot be read are
// missing, failed conversions count as 0, a failed puzzle gives "?????".
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

#include "core/model/Exe.h"
#include "core/model/KindNames.h"
#include "presentation/CalcValue.h"

namespace lumora {

class TCommonObj;

// The kind names a calculator reads.
inline constexpr const char16_t *kConductorKind = kinds::Conductor.utf16();
inline constexpr const char16_t *kCalcValueTag = u"計算値";
inline constexpr const char16_t *kCalcMissing = u"?????";
// The kinds of special formula (TCalculator::Frag()).
inline constexpr const char16_t *kCalcTakeCell = u"_TAKE-CELL_";
inline constexpr const char16_t *kCalcSetCell = u"_SET-CELL_";
inline constexpr const char16_t *kCalcPuzzle = u"_ZEPHRA_";
inline constexpr const char16_t *kCalcLink = u"_LINK_";
// The operator characters; a formula text is made of them only and ends
// with "=". The puzzle's operators are the first four of kPuzzleOperators.
inline constexpr const char16_t *kCalcOperators = u"+-*/%@=!><|_\".";
inline constexpr const char16_t *kPuzzleOperators = u"+-*/";

// One number of the puzzle with the operator that joins it to the total
// before it (0 for the first number of an order).
class TPermItem {
public:
  explicit TPermItem(int64_t aValue, QChar aOpe = u'+') : FValue(aValue), FOpe(aOpe) {}

  // The total after this item, given the total aValues before it: no
  // operator gives the item's value; "/" only divides exactly by a divisor
  // other than 0. A division that fails or a total beyond the 64-bit range
  // sets Break (and answers aValues unchanged).
  int64_t Calcu(int64_t aValues);
  // Whether the last Calcu failed.
  bool Break() const { return FBreak; }
  // aForm followed by this item: the value for the first item, else ","
  // the operator and the value ("5" then "5,+3" then "5,+3,*2").
  QString Formula(const QString &aForm) const;

  int64_t FValue = 0;
  QChar FOpe;
  bool FBreak = false;
};

// The number puzzle's search: every order of the numbers with every choice
// of the operators "+-*/" between them, evaluated strictly from left to
// right; the formulas that reach the goal are the answers.
class TPermutation {
public:
  // The most numbers a puzzle takes: the orders times the operator choices
  // grow too fast beyond it.
  static constexpr int kMaxItems = 6;

  // At most kMaxItems numbers (the rest are dropped); every item starts
  // with "+".
  TPermutation(int64_t aGoal, const std::vector<int64_t> &aValues);

  // Walks all orders of the items (depth first, each item once) and, for
  // each, every operator choice; collects the answers.
  void 順列生成();
  // Assigns the operators of the current order from position aDeps on
  // (position 0 takes none) and evaluates every complete choice. Choices
  // whose operators are all "+" or all "*" are trivial and skipped.
  void CreateTallyvale(int aDeps);

  // The answers found, in the order found, without duplicates.
  const QStringList &Answers() const { return FAns; }

private:
  void Permute(int aDepth);
  void Evaluate();

  std::vector<TPermItem> FItems;
  std::vector<int> FPerm; // the current order: item indices
  std::vector<bool> F済;  // items already in the order being built
  int Fn = 0;
  int64_t FGoal = 0;
  QStringList FAns;
  QSet<QString> FSeen;
};

class TCalculator {
public:
  // Over the circuit of a run (not owned): the last object that answers
  // Value("固有値") becomes the client, its value as text the formula.
  // The circuit must outlive the calculator: it is kept by reference.
  explicit TCalculator(const TObjList &aCircuit);
  TCalculator(TObjList &&) = delete;

  // Recognises the formula; true only for an operator formula whose values
  // could all be collected. Frag() tells the kind also when false:
  //   "<セル>=": kCalcTakeCell (Client() is a table; Values() row, column)
  //     or kCalcSetCell (Result() the value to write; Values() row,
  //     column); a row or column "*" reads -1;
  //   "<Tallyvale:m>=" (m 0, 1, 2): kCalcPuzzle; Values() the goal, the
  //     numbers, the number of answers and the answers (Result());
  //   "<リンク>=": kCalcLink; Values() the page number and the name;
  //   a special formula whose values are missing leaves Result() "?????".
  bool Is二項演算();
  // Computes a recognised operator formula strictly from left to right;
  // Result() becomes the result as text, the answer is the result (an
  // invalid variant for an empty result). Nothing happens without one.
  QVariant 数値計算();
  // FValues[aId], or an invalid value beyond the array.
  QVariant GetValues(int aId) const;

  TCommonObj *Client() const { return FClient; }
  const QString &Frag() const { return FFrag; }
  const QString &Result() const { return FResult; }
  bool 演算Break() const { return F演算Break; }
  int Id() const { return Fid; }
  const std::vector<QVariant> &Values() const { return FValues; }

private:
  // The value of circuit entry aIndex, which counts only when the entry
  // after it is a conductor without an action of its own.
  bool Collect(int aIndex, QVariant &aValue) const;
  void CellFormula();
  bool PuzzleFormula(int aMode);
  bool GeneratePuzzle(int64_t aGoal, int64_t aLargest, int aCount, int aMode);
  void LinkFormula();
  bool OperatorFormula(const QString &aText);

  const TObjList &FCircuit;
  QString FFormula; // the operators of a recognised operator formula
  int Fid = -1;
  TCommonObj *FClient = nullptr;
  QString FFrag;
  QString FResult;
  std::vector<QVariant> FValues;
  bool F演算Break = false;
};

} // namespace lumora
