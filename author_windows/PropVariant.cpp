/*
 * Reads a property value as the type the caller wants, whichever of the five kinds it holds. Each
 * reader picks its branch by Kind(), so std::get is asked only for the alternative held, and empty
 * gives False, 0 or an empty text.
 */
#include "author_windows/PropVariant.h"

#include "core/geometry/Geometry.h"

namespace lumora {

bool TPropVariant::AsBool() const {
  switch (Kind()) {
  case vkBool:
    return std::get<bool>(FValue);
  case vkInt:
    return std::get<int32_t>(FValue) != 0;
  case vkReal:
    return std::get<double>(FValue) != 0;
  case vkText: {
    const QString &text = std::get<QString>(FValue);
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    // toInt takes whole numbers only: " 2 " is trimmed and gives True, "0.5" does not parse and
    // gives False.
    return text.trimmed().toInt() != 0;
  }
  case vkEmpty:
    break;
  }
  return false;
}

int32_t TPropVariant::AsInt() const {
  switch (Kind()) {
  case vkBool:
    return std::get<bool>(FValue) ? 1 : 0;
  case vkInt:
    return std::get<int32_t>(FValue);
  case vkReal:
    return RoundReal(std::get<double>(FValue));
  case vkText:
    return std::get<QString>(FValue).trimmed().toInt();
  case vkEmpty:
    break;
  }
  return 0;
}

double TPropVariant::AsReal() const {
  switch (Kind()) {
  case vkReal:
    return std::get<double>(FValue);
  case vkText:
    return std::get<QString>(FValue).trimmed().toDouble();
  default:
    return AsInt();
  }
}

QString TPropVariant::AsText() const {
  switch (Kind()) {
  case vkBool:
    return std::get<bool>(FValue) ? QStringLiteral("True") : QStringLiteral("False");
  case vkInt:
    return QString::number(std::get<int32_t>(FValue));
  case vkReal:
    return QString::number(std::get<double>(FValue));
  case vkText:
    return std::get<QString>(FValue);
  case vkEmpty:
    break;
  }
  return {};
}

bool TPropVariant::Differs(const TPropVariant &aOld, const TPropVariant &aNew) {
  // std::variant calls values of different kinds unequal, so without this test integer 1 and real
  // 1.0 would count as a change.
  if (aOld.Kind() != aNew.Kind()) return false;
  return !(aOld == aNew);
}

} // namespace lumora
