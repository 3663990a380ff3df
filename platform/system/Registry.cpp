#include "platform/system/Registry.h"

#include "platform/system/Exception.h"
#include "platform/system/PlatformContext.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace lumora {

namespace {

// The key path with single '\' separators and none at either end; empty
// for a path that names no key.
QString NormalKey(const QString &aKey) {
  if (aKey.contains(QLatin1Char('/'))) return QString();
  return aKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

bool ValidName(const QString &aName) {
  return !aName.isEmpty() && !aName.contains(QLatin1Char('\\')) &&
         !aName.contains(QLatin1Char('/'));
}

// The normalised key path of a write; raises for names the store cannot keep.
QString CheckedKey(const QString &aKey, const QString &aName) {
  const QString key = NormalKey(aKey);
  if (key.isEmpty() || !ValidName(aName))
    throw Exception(QStringLiteral("設定 \"%1\\%2\" を書き込めません。").arg(aKey, aName));
  return key;
}

// QSettings separates groups with '/'.
QString Group(const QString &aNormalKey) {
  QString group = aNormalKey;
  return group.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

// ---- TIniRegistry

TIniRegistry::TIniRegistry(const QString &aFileName)
    : settings_(std::make_unique<QSettings>(aFileName, QSettings::IniFormat)) {}

TIniRegistry::~TIniRegistry() {
  settings_->sync();
}

QString TIniRegistry::FileName() const {
  return settings_->fileName();
}

bool TIniRegistry::KeyExists(const QString &aKey) const {
  const QString key = NormalKey(aKey);
  if (key.isEmpty()) return false;
  settings_->beginGroup(Group(key));
  const bool exists = !settings_->childKeys().isEmpty() || !settings_->childGroups().isEmpty();
  settings_->endGroup();
  return exists;
}

QString TIniRegistry::ReadString(const QString &aKey, const QString &aName) const {
  const QString key = NormalKey(aKey);
  if (key.isEmpty() || !ValidName(aName)) return QString();
  const QVariant value = settings_->value(Group(key) + QLatin1Char('/') + aName);
  // A value edited by hand with unquoted commas reads as a list.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

void TIniRegistry::WriteString(const QString &aKey, const QString &aName, const QString &aValue) {
  const QString key = CheckedKey(aKey, aName);
  settings_->setValue(Group(key) + QLatin1Char('/') + aName, aValue);
}

bool TIniRegistry::Flush() {
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

// ---- TMemoryRegistry

bool TMemoryRegistry::KeyExists(const QString &aKey) const {
  const QString key = NormalKey(aKey);
  if (key.isEmpty()) return false;
  if (keys_.contains(key)) return true;
  // A key below it: the first path after "key\" in order starts with it.
  const QString below = key + QLatin1Char('\\');
  const auto it = keys_.lower_bound(below);
  return it != keys_.end() && it->first.startsWith(below);
}

QString TMemoryRegistry::ReadString(const QString &aKey, const QString &aName) const {
  const auto key = keys_.find(NormalKey(aKey));
  if (key == keys_.end()) return QString();
  const auto value = key->second.find(aName);
  return value == key->second.end() ? QString() : value->second;
}

void TMemoryRegistry::WriteString(const QString &aKey, const QString &aName,
                                  const QString &aValue) {
  keys_[CheckedKey(aKey, aName)][aName] = aValue;
}

// ---- the program-wide registry

QString DefaultRegistryFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         QStringLiteral("/registry.ini");
}

IRegistry &Registry(TPlatformContext &aPlatform) {
  return aPlatform.Service<IRegistry>(
      [] { return std::make_unique<TIniRegistry>(DefaultRegistryFile()); });
}

// Start-up and tests install the registry before any context is made.
void SetRegistry(std::unique_ptr<IRegistry> aRegistry) {
  TPlatformContext::Get().SetService(std::move(aRegistry));
}

} // namespace lumora
