/*
 * Converts between variants, a tagged value and its readings as text, number and integer. FKind
 * tells which field counts; the others keep their defaults. The integer readings build on one
 * another: ToInt32 takes ToInteger, which takes Number and rounds a real, so a text holding a
 * number follows the same rules as the number itself.
 */
#include "presentation/CalcValue.h"

#include <QMetaType>
#include <cmath>
#include <limits>

#include "core/model/CommonObj.h"

namespace lumora {

namespace {

// Its negative serves as the lower bound, one above the smallest int64_t, so a result held within
// both can be negated without overflow.
constexpr int64_t kIntLimit = std::numeric_limits<int64_t>::max();
// 2^63: the first double beyond the 64-bit range.
constexpr double kTwoTo63 = 9223372036854775808.0;

} // namespace

TCalcValue::TCalcValue(const QVariant &aValue) {
  if (!aValue.isValid() || aValue.isNull()) return;
  switch (aValue.metaType().id()) {
  case QMetaType::Bool:
    FKind = ckBool;
    FBool = aValue.toBool();
    return;
  case QMetaType::Int:
  case QMetaType::Short:
  case QMetaType::Long:
  case QMetaType::LongLong:
  case QMetaType::SChar:
  case QMetaType::Char:
    FKind = ckInt;
    FInt = aValue.toLongLong();
    return;
  case QMetaType::UInt:
  case QMetaType::UShort:
  case QMetaType::ULong:
  case QMetaType::UChar:
  case QMetaType::ULongLong: {
    const qulonglong u = aValue.toULongLong();
    // A larger value would not fit in int64_t; as a real it keeps its size but may lose its last
    // digits.
    if (u <= qulonglong(kIntLimit)) {
      FKind = ckInt;
      FInt = int64_t(u);
    } else {
      FKind = ckReal;
      FReal = double(u);
    }
    return;
  }
  case QMetaType::Double:
  case QMetaType::Float:
    *this = OfReal(aValue.toDouble());
    return;
  default:
    // A type that has no text form ends as an empty text, which is still ckText and not ckEmpty.
    FKind = ckText;
    FText = aValue.toString();
    return;
  }
}

TCalcValue TCalcValue::OfInt(int64_t aValue) {
  TCalcValue v;
  v.FKind = ckInt;
  v.FInt = aValue;
  return v;
}

TCalcValue TCalcValue::OfReal(double aValue) {
  TCalcValue v;
  if (!std::isfinite(aValue)) return v;
  v.FKind = ckReal;
  v.FReal = aValue;
  return v;
}

TCalcValue TCalcValue::OfBool(bool aValue) {
  TCalcValue v;
  v.FKind = ckBool;
  v.FBool = aValue;
  return v;
}

TCalcValue TCalcValue::OfText(const QString &aValue) {
  TCalcValue v;
  v.FKind = ckText;
  v.FText = aValue;
  return v;
}

TCalcValue TCalcValue::OfWhole(double aValue) {
  // Both bounds are left out, which keeps the cast in range: 5.0 becomes the integer 5, while 5.5
  // and 2^63 stay real.
  if (std::isfinite(aValue) && aValue == std::trunc(aValue) && aValue > -kTwoTo63 &&
      aValue < kTwoTo63)
    return OfInt(int64_t(aValue));
  return OfReal(aValue);
}

QString TCalcValue::Text() const {
  switch (FKind) {
  case ckEmpty:
    return {};
  case ckBool:
    return FBool ? QStringLiteral("True") : QStringLiteral("False");
  case ckInt:
    return QString::number(qint64(FInt));
  case ckReal:
    return RealText(FReal);
  case ckText:
    return FText;
  }
  return {};
}

TCalcNumber TCalcValue::Number() const {
  TCalcNumber n;
  switch (FKind) {
  case ckInt:
    n.Numeric = true;
    n.Int = FInt;
    return n;
  case ckReal:
    n.Numeric = true;
    n.IsInt = false;
    n.Real = FReal;
    return n;
  case ckText: {
    // Blanks around a number (a label's line end) do not make it text.
    const QString s = FText.trimmed();
    if (s.isEmpty()) return n;
    bool ok = false;
    // Tried before the real so that long integers stay exact. "12.0" and "9223372036854775808",
    // one too large, fail here and are read as reals.
    const qlonglong i = s.toLongLong(&ok, 10);
    if (ok) {
      n.Numeric = true;
      n.Int = i;
      return n;
    }
    const double r = s.toDouble(&ok);
    if (ok && std::isfinite(r)) {
      n.Numeric = true;
      n.IsInt = false;
      n.Real = r;
    }
    return n;
  }
  case ckEmpty:
  case ckBool:
    return n;
  }
  return n;
}

int64_t TCalcValue::RoundToInteger(double aValue) {
  if (std::isnan(aValue)) return 0;
  // The default rounding mode rounds halves to the even neighbour.
  const double r = std::nearbyint(aValue);
  // Tested before the cast, which is undefined outside the range. 2.5 gives 2, 3.5 gives 4 and
  // 1e30 gives the limit.
  if (r >= kTwoTo63) return kIntLimit;
  if (r <= -kTwoTo63) return -kIntLimit;
  return std::max(int64_t(r), -kIntLimit);
}

int64_t TCalcValue::ToInteger() const {
  const TCalcNumber n = Number();
  if (!n.Numeric) return 0;
  // Changes only the smallest int64_t, which becomes -INT64_MAX.
  if (n.IsInt) return std::max(n.Int, -kIntLimit);
  return RoundToInteger(n.Real);
}

int32_t TCalcValue::ToInt32() const {
  const int64_t i = ToInteger();
  // Clamped before the cast: 3000000000 gives 2147483647.
  return int32_t(std::clamp<int64_t>(i, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()));
}

QVariant TCalcValue::ToVariant() const {
  switch (FKind) {
  case ckEmpty:
    return {};
  case ckBool:
    return QVariant(FBool);
  case ckInt:
    return QVariant(qint64(FInt));
  case ckReal:
    return QVariant(FReal);
  case ckText:
    return QVariant(FText);
  }
  return {};
}

QString TCalcValue::RealText(double aValue) {
  if (!std::isfinite(aValue)) return {};
  // 'g' drops trailing zeros: 3.5 reads "3.5", 20.0 reads "20".
  return QString::number(aValue, 'g', 15);
}

bool ReadOwnValue(TCommonObj *aObj, TCalcValue &aValue) {
  // Cleared first, so that an early return does not leave the caller's old value.
  aValue = TCalcValue();
  if (!aObj) return false;
  try {
    QVariantList result;
    if (!aObj->Value(QString::fromUtf16(kOwnValueCommand), result)) return false;
    // An object may answer with an empty list: that is success with the empty value.
    aValue = TCalcValue(result.isEmpty() ? QVariant() : result.first());
    return true;
  } catch (...) {
    // An object that fails to answer has no value for this run.
    aValue = TCalcValue();
    return false;
  }
}

} // namespace lumora
