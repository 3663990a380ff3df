#pragma once
// A process list that a test fills, in place of /proc.
#include <QStringList>

#include "platform/system/ProcessList.h"

namespace lumora::test {

// Answers the executable names it was given.
class TFakeProcessList : public IProcessList {
public:
  explicit TFakeProcessList(QStringList aNames = {});
  QStringList ExeNames() const override;

  QStringList names;
};

} // namespace lumora::test
