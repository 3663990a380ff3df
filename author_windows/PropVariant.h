#pragma once
// The value of one property field: empty, a Boolean, an integer, a real or
// a text. Objects write the values they show in this type, editors report
// in it and release callbacks receive it.
#include <QString>
#include <cstdint>
#include <ostream>
#include <variant>

namespace lumora {

class TPropVariant {
public:
  enum TKind { vkEmpty, vkBool, vkInt, vkReal, vkText };

  TPropVariant() = default;
  TPropVariant(bool aValue) : FValue(aValue) {}
  TPropVariant(int32_t aValue) : FValue(aValue) {}
  TPropVariant(double aValue) : FValue(aValue) {}
  TPropVariant(const QString &aValue) : FValue(aValue) {}
  TPropVariant(const char16_t *aValue) : FValue(QString::fromUtf16(aValue)) {}
  TPropVariant(const char *aValue) : FValue(QString::fromUtf8(aValue)) {}

  TKind Kind() const { return TKind(FValue.index()); }
  bool IsEmpty() const { return Kind() == vkEmpty; }

  // The value as a Boolean: a number is True when not 0, a text when it is
  // "True" or a non-zero number; empty is False.
  bool AsBool() const;
  // The value as an integer: a real rounded half away from zero, a text
  // read as a whole number (0 when it is none), a Boolean 1 or 0.
  int32_t AsInt() const;
  double AsReal() const;
  // The value as text: integers in decimal, Booleans "True" or "False",
  // empty as "".
  QString AsText() const;

  bool operator==(const TPropVariant &) const = default;

  // Whether aNew differs from aOld. Values of different kinds cannot be
  // compared and so never differ; neither does empty from empty.
  static bool Differs(const TPropVariant &aOld, const TPropVariant &aNew);

  // For test messages: the value as text, with its kind.
  friend void PrintTo(const TPropVariant &aValue, std::ostream *aOut) {
    static const char *const kKinds[] = {"empty", "bool", "int", "real", "text"};
    *aOut << kKinds[aValue.Kind()] << ' ' << aValue.AsText().toStdString();
  }

private:
  std::variant<std::monostate, bool, int32_t, double, QString> FValue;
};

} // namespace lumora
