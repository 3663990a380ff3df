#include "shell/controls/ProgramTitle.h"

#include "core/book/LmCompo.h"

namespace lumora {

namespace {
QString &OwnTitle() {
  static QString title;
  return title;
}
} // namespace

QString ProgramTitle() {
  if (!OwnTitle().isEmpty()) return OwnTitle();
  return QString::fromUtf16(kProductName) + QStringLiteral(" 小学校算数");
}

void SetProgramTitle(const QString &aTitle) {
  OwnTitle() = aTitle;
}

} // namespace lumora
