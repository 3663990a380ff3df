// The formula calculator over run circuits of the form [value, conductor,
// value, conductor, ..., formula]: operator formulas computed from left to
// right, the value conversions, the cut, the break, the random operator,
// the values that count (only those followed by a conductor without an
// action), the cell, link and puzzle formulas, and the puzzle's search.
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/drawable/ActionObj.h"
#include "core/model/CoreContext.h"
#include "presentation/CalcValue.h"
#include "presentation/Calculator.h"
#include "tests/kinds/FigureKinds.h"
#include "tests/kinds/TestStart.h"

namespace lumora::test {
namespace {

// A value object: answers its Own as "固有値" (nothing while Silent; raises
// while Raises).
class TCalcTestValue : public TTestRect {
  LUMORA_OBJECT(TCalcTestValue, TTestRect)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TTestRect::GetObjInfo();
    info.IndexNo = -1;
    info.Name = QStringLiteral("テスト計算値");
    return info;
  }
  bool Value(const QString &aCommand, QVariantList &aArg) override {
    if (aCommand != QStringView(kOwnValueCommand)) return TTestRect::Value(aCommand, aArg);
    // Raises is tested before Silent, so an object with both set throws instead of staying silent.
    if (Raises) throw std::runtime_error("value");
    if (Silent) return false;
    // The answer replaces the whole argument list, so whatever the caller put in aArg is gone
    // afterwards. While Silent, aArg is left as it came.
    aArg = {Own};
    return true;
  }

  // Left unset, this is an invalid QVariant that Value still answers with true. The table in the
  // cell test is used that way: it answers, but with nothing in it.
  QVariant Own;
  bool Silent = false;
  bool Raises = false;

protected:
  TCalcTestValue() : TTestRect(DefaultParam(QStringLiteral("テスト計算値"))) {}
};

// A table that answers a value as well.
class TCalcTestTable : public TCalcTestValue {
  LUMORA_OBJECT(TCalcTestTable, TCalcTestValue)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info = TCalcTestValue::GetObjInfo();
    info.Name = QStringLiteral("テスト計算表");
    // This replaces the inherited set of form types instead of adding to it. The cell test relies
    // on it: the same formula takes from this object but sets from a plain value object.
    info.FormType = {otTable};
    return info;
  }

protected:
  TCalcTestTable() = default;
};

// A stand-in conductor: an action object of kind "伝送路".
class TCalcTestConductor : public TSingleLinkAction {
  LUMORA_OBJECT(TCalcTestConductor, TSingleLinkAction)
public:
  static TObjInfo GetObjInfo() {
    TObjInfo info;
    info.IndexNo = -1;
    info.ClassName = QStringLiteral("アクション");
    info.Name = QString::fromUtf16(kConductorKind);
    info.FormType = {otAction};
    info.ActType = {awAction};
    return info;
  }
  void CreateMode(TSysMode) override {}

protected:
  TCalcTestConductor() : TSingleLinkAction(Param0()) {}
  // Static because the constructor calls it for the base class argument, before any part of the
  // object exists.
  static TObjParam Param0() {
    TObjParam param;
    param.ObjName = QString::fromUtf16(kConductorKind);
    param.Grabs = 1;
    return param;
  }
};

// Another action object in a conductor's place.
class TCalcTestOtherAct : public TCalcTestConductor {
  LUMORA_OBJECT(TCalcTestOtherAct, TCalcTestConductor)
public:
  // In C++ this class is still a conductor, but its info carries another name. A check by C++ type
  // alone would accept it, while the test that puts it in a conductor's place expects it to be
  // refused.
  static TObjInfo GetObjInfo() {
    TObjInfo info = TCalcTestConductor::GetObjInfo();
    info.Name = QStringLiteral("アクション");
    return info;
  }

protected:
  TCalcTestOtherAct() = default;
};

// A copy of what the calculator said, so a test can check it after the calculator itself is gone.
struct TOutcome {
  bool isOperator = false;
  QString frag;
  QString result;
  bool stopped = false;
};

class CalculatorTest : public ::testing::Test {
protected:
  void SetUp() override { StartTestCore({.NoSleep = true}); }
  void TearDown() override {
    // The objects go first, so that their destructors still run with the core context in place.
    objects_.clear();
    TCoreContext::Reset();
  }

  // The fixture keeps ownership and the caller gets a plain pointer that stays valid until
  // TearDown. Nothing is freed earlier, so a loop piles objects up: the 300 random draws below
  // leave 1500 of them, five for each circuit.
  template <class T> T *Make() {
    std::unique_ptr<T> obj = NewObject<T>();
    T *raw = obj.get();
    objects_.push_back(std::move(obj));
    return raw;
  }
  TCalcTestValue *Value(const QVariant &aValue) {
    TCalcTestValue *v = Make<TCalcTestValue>();
    v->Own = aValue;
    return v;
  }
  TCalcTestConductor *Conductor() { return Make<TCalcTestConductor>(); }

  // [v0, conductor, v1, conductor, ..., formula].
  TObjList Circuit(const QVariantList &aValues, const QString &aFormula) {
    // Value k lands at index 2k, its conductor at 2k+1 and the formula at the end. Two values give
    // indexes 0 to 4, so the second value is [2] and its conductor [3]; the tests that alter a
    // circuit count on these positions.
    TObjList circuit;
    for (const QVariant &v : aValues) {
      circuit.push_back(Value(v));
      circuit.push_back(Conductor());
    }
    circuit.push_back(Value(aFormula));
    return circuit;
  }

  // What a conductor does with the calculator.
  static TOutcome Run(const TObjList &aCircuit) {
    TCalculator calc(aCircuit);
    TOutcome out;
    out.isOperator = calc.Is二項演算();
    // Computing is only asked for once the formula has proved to be an operator formula. The tag,
    // result and break are read last, so that they show the state after the computation.
    if (out.isOperator) calc.数値計算();
    out.frag = calc.Frag();
    out.result = calc.Result();
    out.stopped = calc.演算Break();
    return out;
  }

  // Owns every object made through Make. The circuits hold bare pointers into it, so swapping an
  // entry of a circuit neither frees nor leaks the object that was there.
  std::vector<std::unique_ptr<TCommonObj>> objects_;
};

// ---- Operator formulas ----

struct OperatorCase {
  const char *name;
  QVariantList values;
  QString formula;
  QString result;
};

TEST_F(CalculatorTest, OperatorFormulasComputeFromLeftToRight) {
  // Handed over as text, so the overflow case also covers reading the largest 64-bit integer from
  // a string. Adding 1 leaves the integer range, and the expected text is the real sum cut to 15
  // digits.
  const QString longMax = QString::number(std::numeric_limits<qint64>::max());
  // A formula holds one operator fewer than there are values, then "=". With 2, 3, 4 and "+*=" the
  // result is (2+3)*4 = 20, not 14. For "@" a positive right side p keeps p-1 decimals, so 3.14159
  // with 3 gives 3.14, while -2 rounds 1234 to hundreds. For "_" only the length of the right side
  // matters: "XY" takes two characters off the end of "ABCDE".
  const std::vector<OperatorCase> cases = {
      {"no precedence", {2, 3, 4}, "+*=", "20"},
      {"real division", {7, 2}, "/=", "3.5"},
      {"division by 0 is empty", {7, 0}, "/=", ""},
      {"an empty result counts as 0 further on", {7, 0, 5}, "/+=", "5"},
      {"rounds to hundreds", {1234, -2}, "@=", "1200"},
      {"rounds to decimals, 15 digits", {3.14159, 3}, "@=", "3.14"},
      {"rounds halves to even (down)", {2.5, 1}, "@=", "2"},
      {"rounds halves to even (up)", {3.5, 1}, "@=", "4"},
      {"a negative value becomes an integer", {-7.6, 2}, "@=", "-8"},
      {"a value below one half keeps its decimals", {0.26, 2}, "@=", "0.3"},
      {"exponent 31 does not overflow", {1.5, 31}, "@=", "1.5"},
      {"exponent 32 only makes an integer", {1.5, 32}, "@=", "2"},
      {"texts compare as texts", {"abc", "abc"}, "==", "True"},
      {"different texts", {"abc", "abd"}, "!=", "True"},
      {"number texts compare as numbers", {"10", "9"}, ">=", "True"},
      {"a text beside a number compares as text", {"b", 1}, "<=", "False"},
      {"integer and real are equal", {"3", 3.0}, "==", "True"},
      {"text counts as 0", {"abc", 1}, "+=", "1"},
      {"cut by the length of the right side", {"ABCDE", "XY"}, "_=", "ABC"},
      {"cut counts characters", {"あいう", "x"}, "_=", "あい"},
      {"cut longer than the text", {"AB", "XYZ"}, "_=", ""},
      {"joins texts", {"12", 34}, "|=", "1234"},
      {"subtracts", {2, 5}, "-=", "-3"},
      {"reals with 15 digits", {0.1, 0.2}, "+=", "0.3"},
      {"a real text is read", {"3.0", 2}, "*=", "6"},
      {"blanks around a number", {" 12\n", 1}, "+=", "13"},
      {"remainder", {7, 3}, "%=", "1"},
      {"remainder keeps the sign of the left side", {-7, 3}, "%=", "-1"},
      {"remainder by 0 is empty", {7, 0}, "%=", ""},
      {"remainder of reals", {7.4, 3}, "%=", "1"},
      {"integer overflow goes on in reals", {longMax, 1}, "+=", "9.22337203685478e+18"},
  };
  for (const OperatorCase &c : cases) {
    SCOPED_TRACE(c.name);
    const TOutcome out = Run(Circuit(c.values, c.formula));
    EXPECT_TRUE(out.isOperator);
    // The tag is the same for every operator formula, even where the result is empty, as after a
    // division by 0. An empty result alone therefore does not mean that nothing was computed.
    EXPECT_EQ(out.frag, QString::fromUtf16(kCalcValueTag));
    EXPECT_EQ(out.result, c.result);
    EXPECT_FALSE(out.stopped);
  }
}

TEST_F(CalculatorTest, ResultIsTheComputedValue) {
  const TObjList calcCircuit = Circuit({7, 2}, "/=");
  TCalculator calc(calcCircuit);
  ASSERT_TRUE(calc.Is二項演算());
  // The return value keeps its type (a real, a Boolean, or an invalid value for a division by 0),
  // which the text from Result no longer shows.
  EXPECT_EQ(calc.数値計算(), QVariant(3.5));
  const TObjList compareCircuit = Circuit({1, 2}, "<=");
  TCalculator compare(compareCircuit);
  ASSERT_TRUE(compare.Is二項演算());
  EXPECT_EQ(compare.数値計算(), QVariant(true));
  const TObjList emptyCircuit = Circuit({1, 0}, "/=");
  TCalculator empty(emptyCircuit);
  ASSERT_TRUE(empty.Is二項演算());
  EXPECT_FALSE(empty.数値計算().isValid());
}

TEST_F(CalculatorTest, DotStopsTheReceiversButLaterOperatorsRun) {
  const TOutcome alone = Run(Circuit({1, 2}, ".="));
  EXPECT_TRUE(alone.isOperator);
  EXPECT_TRUE(alone.stopped);
  EXPECT_EQ(alone.result, "");
  const TOutcome later = Run(Circuit({1, 2, 3}, ".+="));
  EXPECT_TRUE(later.stopped);
  // The break leaves an empty value that counts as 0, so the following "+" gives 0 + 3 = 3. The
  // stop flag set by the dot survives that later operator.
  EXPECT_EQ(later.result, "3");
}

TEST_F(CalculatorTest, RandomDrawsFromTheSmallerBoundBelowTheLarger) {
  // A signed range from -4 up to but not including 4 could never give 4, so this case pins down
  // that the two bounds are not used that way.
  EXPECT_EQ(Run(Circuit({4, -4}, "\"=")).result, "4");
  std::set<QString> seen;
  // The larger bound comes first here, so the order of the two values must not matter. If the five
  // numbers are drawn evenly, the chance that 300 draws miss one of them is below 1 in 10^28.
  for (int i = 0; i < 300; ++i)
    seen.insert(Run(Circuit({6, 1}, "\"=")).result);
  EXPECT_EQ(seen, (std::set<QString>{"1", "2", "3", "4", "5"}));
}

TEST_F(CalculatorTest, NoFormulaPassesTheLastValueWithAnEmptyTag) {
  // Each text breaks the form in its own way: a letter among the operators, no operator, no "=", a
  // plain number, a puzzle mode other than the 0 and 1 used below, and a blank inside. The last
  // value of the circuit is the formula itself, so its own text comes back as the result.
  for (const QString formula : {"+a=", "=", "+", "12", "<Tallyvale:3>=", "+ ="}) {
    SCOPED_TRACE(formula.toStdString());
    const TOutcome out = Run(Circuit({2, 3}, formula));
    EXPECT_FALSE(out.isOperator);
    EXPECT_EQ(out.frag, "");
    EXPECT_EQ(out.result, formula);
  }
}

// ---- Which values count ----

TEST_F(CalculatorTest, FormulaIsTheLastObjectThatAnswers) {
  TObjList circuit = Circuit({2, 3}, "+=");
  TCalcTestValue *silent = Value(99);
  silent->Silent = true;
  // The silent object moves everything up by one: 2 is now at [1], 3 at [3] and the formula at
  // [5], with one more conductor behind it at [6]. The formula is thus neither at its usual index
  // nor the last entry.
  circuit.insert(circuit.begin(), silent);
  circuit.push_back(Conductor());
  TCalculator calc(circuit);
  EXPECT_EQ(calc.Id(), 5);
  EXPECT_EQ(calc.Client(), circuit[5]);
  ASSERT_TRUE(calc.Is二項演算());
  calc.数値計算();
  EXPECT_EQ(calc.Result(), "5");

  TObjList none = {Conductor(), silent};
  TCalculator nothing(none);
  // With no answering object Id is still 1, a valid index in this list of two. Only the null
  // Client tells that no formula was found.
  EXPECT_EQ(nothing.Id(), 1);
  EXPECT_EQ(nothing.Client(), nullptr);
  EXPECT_EQ(nothing.Result(), "");
  EXPECT_FALSE(nothing.Is二項演算());
}

TEST_F(CalculatorTest, ValueCountsOnlyBeforeAConductorWithoutAction) {
  // [v0, conductor, v1, conductor, formula]: the second value and its
  // conductor are changed.
  const auto withSecond = [this](auto aReplace) {
    // Every call builds a new circuit, so a change made for one case cannot reach the next.
    TObjList circuit = Circuit({2, 3}, "+=");
    aReplace(circuit);
    return Run(circuit);
  };
  const TOutcome acting = withSecond(
      [](TObjList &c) { static_cast<TCalcTestConductor *>(c[3])->ActParam.ExeType = {exShow}; });
  // The value in front of the acting conductor drops out, which leaves a single value for "+=".
  // That is too few, so the text is no longer taken as an operator formula.
  EXPECT_FALSE(acting.isOperator);
  const TOutcome other = withSecond([this](TObjList &c) { c[3] = Make<TCalcTestOtherAct>(); });
  EXPECT_FALSE(other.isOperator);
  const TOutcome raising =
      withSecond([](TObjList &c) { static_cast<TCalcTestValue *>(c[2])->Raises = true; });
  // The exception does not reach the caller. The raising object simply counts as having no value,
  // and the formula's text is passed on as the result.
  EXPECT_FALSE(raising.isOperator);
  EXPECT_EQ(raising.result, "+=");
  // The unchanged circuit is the control: it shows that the refusals above come from the change
  // and not from the way the circuit is built.
  const TOutcome fine = withSecond([](TObjList &) {});
  EXPECT_TRUE(fine.isOperator);
  // Too few values for the formula.
  EXPECT_FALSE(Run(Circuit({2, 3}, "++=")).isOperator);
}

// ---- Special formulas ----

TEST_F(CalculatorTest, CellFormulaTakesFromATableOrSetsAValue) {
  TObjList take = Circuit({QVariant(), 2, "*"}, "<セル>=");
  auto *table = Make<TCalcTestTable>();
  // Only the first entry is swapped; its conductor at [1] stays, so the table still counts as the
  // first value. The two values after it are the row and the column.
  take[0] = table;
  TCalculator taking(take);
  EXPECT_FALSE(taking.Is二項演算());
  EXPECT_EQ(taking.Frag(), QString::fromUtf16(kCalcTakeCell));
  // Client now names the table to take from. For an operator formula it stays the formula object.
  EXPECT_EQ(taking.Client(), table);
  EXPECT_EQ(TCalcValue(taking.GetValues(0)).ToInteger(), 2);
  // The column was given as "*", which is turned into -1.
  EXPECT_EQ(TCalcValue(taking.GetValues(1)).ToInteger(), -1);
  EXPECT_FALSE(taking.GetValues(2).isValid());

  const TObjList settingCircuit = Circuit({42, 1, 3}, "<セル>=");
  TCalculator setting(settingCircuit);
  EXPECT_FALSE(setting.Is二項演算());
  EXPECT_EQ(setting.Frag(), QString::fromUtf16(kCalcSetCell));
  // When setting, Result carries the value to be written, and the row and column are read through
  // GetValues as before: 1 and 3 here.
  EXPECT_EQ(setting.Result(), "42");
  EXPECT_EQ(TCalcValue(setting.GetValues(1)).ToInteger(), 3);
}

TEST_F(CalculatorTest, LinkFormulaTakesPageAndName) {
  const TObjList calcCircuit = Circuit({3, "ボタン"}, "<リンク>=");
  TCalculator calc(calcCircuit);
  EXPECT_FALSE(calc.Is二項演算());
  EXPECT_EQ(calc.Frag(), QString::fromUtf16(kCalcLink));
  EXPECT_EQ(calc.Values(), (std::vector<QVariant>{qint64(3), QString("ボタン")}));
}

TEST_F(CalculatorTest, SpecialFormulasWithoutTheirValuesGiveQuestionMarks) {
  const QString missing = QString::fromUtf16(kCalcMissing);
  struct Case {
    const char *name;
    QVariantList values;
    QString formula;
  };
  // A puzzle takes three values in this order: the goal, the largest number that may be dealt, and
  // how many numbers to deal. {10, 9, 7} fails on the count and {10, 0, 3} on the largest number.
  const std::vector<Case> cases = {
      {"cell, too short", {1, 2}, "<セル>="},
      {"link, too short", {1}, "<リンク>="},
      {"puzzle, too short", {10, 9}, "<Tallyvale:0>="},
      {"puzzle, not numbers", {10, "x", 3}, "<Tallyvale:0>="},
      {"puzzle, more than 6 numbers", {10, 9, 7}, "<Tallyvale:0>="},
      {"puzzle, no numbers", {10, 9, 0}, "<Tallyvale:0>="},
      {"puzzle, largest below 1", {10, 0, 3}, "<Tallyvale:0>="},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const TObjList calcCircuit = Circuit(c.values, c.formula);
    TCalculator calc(calcCircuit);
    EXPECT_FALSE(calc.Is二項演算());
    // The tag is empty, just as for a text that is no formula at all. Only the result tells the
    // two apart: the missing-value text here, the formula's own text there.
    EXPECT_EQ(calc.Frag(), "");
    EXPECT_EQ(calc.Result(), missing);
  }
  // A cell formula whose row cannot be read.
  TObjList circuit = Circuit({1, 2, 3}, "<セル>=");
  static_cast<TCalcTestValue *>(circuit[2])->Silent = true;
  TCalculator calc(circuit);
  EXPECT_FALSE(calc.Is二項演算());
  EXPECT_EQ(calc.Frag(), "");
  EXPECT_EQ(calc.Result(), missing);
}

// Evaluates a puzzle answer ("5,+3,*2") from left to right with exact
// divisions only; false when it is malformed or divides inexactly.
bool EvaluateAnswer(const QString &aAnswer, int64_t &aTotal) {
  const QStringList parts = aAnswer.split(u',');
  bool ok = false;
  // An empty answer splits into one empty part, which is no number, so it is reported as
  // malformed. aTotal is written even when the function returns false and means nothing then.
  aTotal = parts.value(0).toLongLong(&ok);
  if (!ok) return false;
  for (qsizetype i = 1; i < parts.size(); ++i) {
    // An empty part yields a null character here and then fails the number check below, so a
    // doubled comma is malformed too.
    const QChar ope = parts[i].isEmpty() ? QChar() : parts[i][0];
    const int64_t v = parts[i].mid(1).toLongLong(&ok);
    if (!ok) return false;
    // The last branch catches an unknown operator, a division by 0 and a division with a remainder
    // alike. "6,/3,*2" gives 2 and then 4, while "2,/3,*6" fails at its first step because 2 % 3
    // is not 0.
    if (ope == u'+')
      aTotal += v;
    else if (ope == u'-')
      aTotal -= v;
    else if (ope == u'*')
      aTotal *= v;
    else if (ope == u'/' && v != 0 && aTotal % v == 0)
      aTotal /= v;
    else
      return false;
  }
  return true;
}

TEST_F(CalculatorTest, PuzzleDealsGoalNumbersAndAnswers) {
  const TObjList calcCircuit = Circuit({10, 9, 4}, "<Tallyvale:0>=");
  TCalculator calc(calcCircuit);
  EXPECT_FALSE(calc.Is二項演算());
  ASSERT_EQ(calc.Frag(), QString::fromUtf16(kCalcPuzzle));
  // The list holds the goal at [0], the four numbers at [1] to [4], the count of answers at [5]
  // and their text at [6].
  ASSERT_EQ(calc.Values().size(), 7u);
  EXPECT_EQ(TCalcValue(calc.GetValues(0)).ToInteger(), 10);
  // A multiset, because the same number may be dealt twice and each copy has to be used once.
  std::multiset<int64_t> numbers;
  for (int i = 1; i <= 4; ++i) {
    const int64_t n = TCalcValue(calc.GetValues(i)).ToInteger();
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 9);
    numbers.insert(n);
  }
  // Without any answer the split would still give one empty line, which EvaluateAnswer rejects.
  // The test thus also demands that a dealt puzzle can be solved.
  const QStringList answers = calc.Result().split(u'\n');
  EXPECT_EQ(calc.GetValues(6).toString(), calc.Result());
  EXPECT_EQ(TCalcValue(calc.GetValues(5)).ToInteger(), answers.size());
  for (const QString &answer : answers) {
    SCOPED_TRACE(answer.toStdString());
    int64_t total = 0;
    ASSERT_TRUE(EvaluateAnswer(answer, total));
    EXPECT_EQ(total, 10);
    // Every number once: "5" first, then operator and number ("+3").
    const QStringList parts = answer.split(u',');
    std::multiset<int64_t> used;
    for (qsizetype i = 0; i < parts.size(); ++i)
      used.insert((i == 0 ? parts[i] : parts[i].mid(1)).toLongLong());
    EXPECT_EQ(used, numbers);
  }
}

TEST_F(CalculatorTest, PuzzleModeOneDrawsASmallerGoal) {
  // The goal is drawn at random, so several deals are checked.
  for (int i = 0; i < 5; ++i) {
    const TObjList calcCircuit = Circuit({35, 9, 3}, "<Tallyvale:1>=");
    TCalculator calc(calcCircuit);
    calc.Is二項演算();
    ASSERT_EQ(calc.Frag(), QString::fromUtf16(kCalcPuzzle));
    const int64_t goal = TCalcValue(calc.GetValues(0)).ToInteger();
    // Each digit has its own limit, taken from the digits of 35. 24 would pass; 29 would not,
    // although it is smaller than 35, because its 9 is above 5.
    EXPECT_LE(goal / 10, 3);
    EXPECT_LE(goal % 10, 5);
    EXPECT_GE(goal, 0);
  }
}

TEST_F(CalculatorTest, PuzzleSearchFindsEveryAnswerOnce) {
  TPermutation search(4, {6, 3, 2});
  // The search has to run before the answers are read; the constructor is only given the goal and
  // the numbers.
  search.順列生成();
  const QStringList &answers = search.Answers();
  for (const char *expected : {"6,/3,*2", "6,*2,/3", "2,*6,/3"})
    EXPECT_TRUE(answers.contains(expected)) << expected;
  EXPECT_EQ(QSet<QString>(answers.begin(), answers.end()).size(), answers.size());
  for (const QString &answer : answers) {
    int64_t total = 0;
    ASSERT_TRUE(EvaluateAnswer(answer, total)) << answer.toStdString();
    EXPECT_EQ(total, 4) << answer.toStdString();
  }

  // Equal numbers give the same text once; all "+" or all "*" is no puzzle.
  TPermutation twins(7, {2, 2, 3});
  twins.順列生成();
  // Swapping the two 2s gives a second order with the same text, and it must not be listed again.
  EXPECT_EQ(twins.Answers().count("2,*2,+3"), 1);
  TPermutation trivial(6, {1, 2, 3});
  trivial.順列生成();
  // Both 1+2+3 and 1*2*3 make 6. Three numbers have two operators between them, so a count of 2
  // means that all of them are the same.
  for (const QString &answer : trivial.Answers()) {
    EXPECT_NE(answer.count(u'+'), 2) << answer.toStdString();
    EXPECT_NE(answer.count(u'*'), 2) << answer.toStdString();
  }
  // The loop above would also pass on an empty list. Answers such as "3,*2,/1" mix their operators
  // and have to remain.
  EXPECT_FALSE(trivial.Answers().isEmpty());

  // An inexact division is no step: 7 / 2 never reaches 3.
  TPermutation inexact(3, {7, 2});
  inexact.順列生成();
  // The other results of 7 and 2 are 9, 5, -5 and 14, so only a division that drops its remainder
  // could reach 3.
  EXPECT_TRUE(inexact.Answers().isEmpty());
}

TEST_F(CalculatorTest, PuzzleTakesSixNumbers) {
  const TObjList calcCircuit = Circuit({20, 9, 6}, "<Tallyvale:0>=");
  TCalculator calc(calcCircuit);
  calc.Is二項演算();
  EXPECT_EQ(calc.Frag(), QString::fromUtf16(kCalcPuzzle));
  // Six is the largest count accepted. The size is the goal, six numbers, the count of answers and
  // their text: 1 + 6 + 2 = 9.
  EXPECT_EQ(calc.Values().size(), 9u);
}

// ---- The value type ----

TEST(CalcValueTest, ConversionsAreWrittenOnce) {
  struct Case {
    const char *name;
    QVariant value;
    QString text;
    bool numeric;
    int64_t integer;
  };
  // Numbers too large for 64 bits stay numeric but stop at the largest integer, whereas an
  // infinite real is not numeric and has no text. Booleans have a text yet count as 0, even True.
  // 0.1 + 0.2 is slightly more than 0.3 in binary, and 15 digits hide the difference.
  const std::vector<Case> cases = {
      {"integer", 42, "42", true, 42},
      {"integer text", "-17", "-17", true, -17},
      {"real text", "2.5", "2.5", true, 2},
      {"real rounds halves to even", 3.5, "3.5", true, 4},
      {"real keeps 15 digits", 0.1 + 0.2, "0.3", true, 0},
      {"text", "abc", "abc", false, 0},
      {"empty", QVariant(), "", false, 0},
      {"Boolean", true, "True", false, 0},
      {"Boolean false", false, "False", false, 0},
      {"not finite", std::numeric_limits<double>::infinity(), "", false, 0},
      {"infinite text", "inf", "inf", false, 0},
      {"huge real", 1e30, "1e+30", true, std::numeric_limits<int64_t>::max()},
      {"unsigned beyond the range", QVariant(std::numeric_limits<qulonglong>::max()),
       "1.84467440737096e+19", true, std::numeric_limits<int64_t>::max()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const TCalcValue v(c.value);
    EXPECT_EQ(v.Text(), c.text);
    EXPECT_EQ(v.IsNumeric(), c.numeric);
    EXPECT_EQ(v.ToInteger(), c.integer);
  }
  // The conversion stops at the limit 2147483647. Keeping only the low 32 bits of 5000000000 would
  // give 705032704 instead.
  EXPECT_EQ(TCalcValue(QVariant(qint64(5000000000))).ToInt32(),
            std::numeric_limits<int32_t>::max());
}

} // namespace
} // namespace lumora::test
