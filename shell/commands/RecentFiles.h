#pragma once
// The list of recently opened books, newest first, kept in the registry of
// the current user under RecentFilesKey as the values "History0" (newest)
// to "History9".
#include <QString>
#include <QStringList>

#include "platform/system/Registry.h"

namespace lumora {

inline constexpr int kMaxRecentFiles = 10;

// "SOFTWARE\Korvane\LumoraEx\RecentFiles".
QString RecentFilesKey();

// Puts aFileName at the front of the list (after a successful open): an
// entry of the same name (compared exactly, letter case included) moves
// there instead of appearing twice, and the oldest entry beyond ten is
// dropped. An empty name changes nothing. Answers whether the registry
// could save the list.
bool AddRecentFile(IRegistry &aRegistry, const QString &aFileName);

// The non-empty values "History0" to "History9" in order; empty when the
// key is missing (which stays missing).
QStringList ReadRecentFiles(const IRegistry &aRegistry);

} // namespace lumora
