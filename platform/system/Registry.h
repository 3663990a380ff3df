#pragma once
// String values under keys of the current user's registry. Linux has no
// registry: the program-wide one is an ini file, "registry.ini" in the
// application's configuration folder under the XDG configuration home, in
// which a key path such as "SOFTWARE\Korvane\LumoraEx\RecentFiles" names a
// group. Tests install an in-memory registry.
//
// Key paths are separated by '\'; separators at either end or doubled do
// not count. Key and value names are compared exactly. A key exists once a
// value was written under it or under a key below it: a key without values
// is not kept, so reading never creates anything.
#include <QString>
#include <map>
#include <memory>

class QSettings;

namespace lumora {

class TPlatformContext;

class IRegistry {
public:
  virtual ~IRegistry() = default;
  virtual bool KeyExists(const QString &aKey) const = 0;
  // The value, or the empty text when the key or the value is missing.
  virtual QString ReadString(const QString &aKey, const QString &aName) const = 0;
  // Creates the key when it is missing. A key path that is empty or holds
  // '/', or a value name that is empty or holds '\' or '/', raises
  // Exception (the ini file could not keep them apart).
  virtual void WriteString(const QString &aKey, const QString &aName, const QString &aValue) = 0;
  // Makes the values written so far lasting; answers whether that worked.
  virtual bool Flush() = 0;
};

// The registry kept in an ini file (QSettings in ini form). Writes are kept
// in memory until Flush, the destructor or the event loop saves them;
// values written meanwhile by another copy of the program are merged then.
class TIniRegistry : public IRegistry {
public:
  explicit TIniRegistry(const QString &aFileName);
  ~TIniRegistry() override;

  QString FileName() const;
  bool KeyExists(const QString &aKey) const override;
  QString ReadString(const QString &aKey, const QString &aName) const override;
  void WriteString(const QString &aKey, const QString &aName, const QString &aValue) override;
  bool Flush() override;

private:
  std::unique_ptr<QSettings> settings_;
};

// A registry in memory, for tests.
class TMemoryRegistry : public IRegistry {
public:
  bool KeyExists(const QString &aKey) const override;
  QString ReadString(const QString &aKey, const QString &aName) const override;
  void WriteString(const QString &aKey, const QString &aName, const QString &aValue) override;
  bool Flush() override { return true; }

private:
  // Normalised key path -> value name -> value.
  std::map<QString, std::map<QString, QString>> keys_;
};

// The file of the program-wide registry: "registry.ini" in the
// application's configuration folder (QStandardPaths::AppConfigLocation,
// so it depends on the application and organisation names).
QString DefaultRegistryFile();
// The registry of aPlatform: a TIniRegistry on DefaultRegistryFile(), made
// at the first call (after start-up has named the application), until one
// is installed.
IRegistry &Registry(TPlatformContext &aPlatform);
// Installs aRegistry as the program-wide registry; nullptr puts back the
// ini file one, made afresh at the next call.
void SetRegistry(std::unique_ptr<IRegistry> aRegistry);

} // namespace lumora
