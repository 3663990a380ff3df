#pragma once
// The value that runs carry between objects: what an object answers as its
// own quantity ("固有値"), what the formula calculator computes with and what
// it hands on. Objects exchange it as a QVariant; TCalcValue holds the
// conversions in one place:
//   - as a number: an integer stays one, a real stays one; a text is read as
//     an integer, else as a real, else it is 0 and not numeric (so is an
//     empty value, a Boolean and a real that is not finite);
//   - as text: integers in decimal, reals with 15 significant digits
//     (3.14 reads "3.14", never its 17-digit form), Booleans as "True" and
//     "False", an empty value as the empty text;
//   - as an integer: a real rounded with halves to the even neighbour, in
//     floating point, and held within the 64-bit range.
// A real that is not finite is never kept: it becomes the empty value.
#include <QString>
#include <QVariant>
#include <cstdint>

namespace lumora {

class TCommonObj;

// The command by which an object reads or takes its own quantity.
inline constexpr const char16_t *kOwnValueCommand = u"固有値";

// A value read as a number.
struct TCalcNumber {
  bool Numeric = false; // false: the value was no number and counts as 0
  bool IsInt = true;    // Int holds it; else Real
  int64_t Int = 0;
  double Real = 0;

  double AsReal() const { return IsInt ? double(Int) : Real; }
};

class TCalcValue {
public:
  enum TKind : uint8_t { ckEmpty, ckBool, ckInt, ckReal, ckText };

  TCalcValue() = default;
  // Integers (signed or unsigned, any width) as ckInt (an unsigned one
  // beyond the 64-bit range as ckReal), float and double as ckReal, bool as
  // ckBool, a null or invalid variant as ckEmpty, anything else as its text.
  explicit TCalcValue(const QVariant &aValue);

  static TCalcValue OfInt(int64_t aValue);
  // A real that is not finite gives the empty value.
  static TCalcValue OfReal(double aValue);
  static TCalcValue OfBool(bool aValue);
  static TCalcValue OfText(const QString &aValue);
  // A finite real that is a whole number within the 64-bit range as an
  // integer, else as a real.
  static TCalcValue OfWhole(double aValue);

  TKind Kind() const { return FKind; }
  bool IsEmpty() const { return FKind == ckEmpty; }
  QString Text() const;
  TCalcNumber Number() const;
  bool IsNumeric() const { return Number().Numeric; }
  // The number rounded to an integer (halves to even); 0 when the value is
  // no number; held within -INT64_MAX..INT64_MAX.
  int64_t ToInteger() const;
  // ToInteger held within the 32-bit range.
  int32_t ToInt32() const;
  // qint64, double, bool, QString, or an invalid variant for the empty value.
  QVariant ToVariant() const;

  // A real as text with 15 significant digits; empty when not finite.
  static QString RealText(double aValue);
  // A finite real rounded to an integer with halves to even, held within
  // -INT64_MAX..INT64_MAX; 0 for NaN.
  static int64_t RoundToInteger(double aValue);

private:
  TKind FKind = ckEmpty;
  bool FBool = false;
  int64_t FInt = 0;
  double FReal = 0;
  QString FText;
};

// Reads aObj's own quantity (Value("固有値"), the first argument answered).
// False when there is no object, it does not answer, or answering raised;
// aValue is then the empty value.
bool ReadOwnValue(TCommonObj *aObj, TCalcValue &aValue);

} // namespace lumora
