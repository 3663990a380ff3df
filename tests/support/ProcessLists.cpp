/*
 * Hands back whatever names holds at the moment of each call.
 */
#include "tests/support/ProcessLists.h"

#include <utility>

namespace lumora::test {

TFakeProcessList::TFakeProcessList(QStringList aNames) : names(std::move(aNames)) {}

QStringList TFakeProcessList::ExeNames() const {
  return names;
}

} // namespace lumora::test
