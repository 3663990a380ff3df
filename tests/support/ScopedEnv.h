// Sets an environment variable for the life of the object and puts back what
// was there before (or unsets it), so a test's data root cannot leak into the
// next test.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace lumora::test {

class ScopedEnv {
public:
  ScopedEnv(const char *aName, const QByteArray &aValue)
      : name_(aName), had_(qEnvironmentVariableIsSet(aName)), saved_(qgetenv(aName)) {
    qputenv(aName, aValue);
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, saved_);
    else
      qunsetenv(name_);
  }
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
  const char *name_;
  bool had_;
  QByteArray saved_;
};

} // namespace lumora::test
