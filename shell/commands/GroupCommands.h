#pragma once
// Grouping: the objects of a multi-selection become one user part
// "グループ化" (made through a temporary part file in the user-part
// folder), and a group is released into copies of its objects again.
#include <QString>
#include <QStringList>

namespace lumora {

class TCommonObj;
class TCoreContext;
class TMouseEventHandler;
class TMultiTrac;

namespace msg {
// The user-part folder cannot take the temporary part file.
QString GroupFolderFailed(const QString &aFolder);
// The part file was written but no group could be made from it.
QString GroupNotMade(const QString &aFile);
} // namespace msg

// Makes one group of the objects aTrac tracks (two or more) on the page
// under aHandler, at the top left of their union, and selects it. The
// selected objects are removed only once the group stands on the page; a
// failure shows one message and leaves them as they were. The bare name
// of the temporary part file is added to aGroupFiles. False when no group
// was made.
bool ObjectGroupingExecute(TMouseEventHandler &aHandler, TMultiTrac *aTrac,
                           QStringList &aGroupFiles);
// Puts copies of aGroup's objects on the page under aHandler and removes
// the group. False when aGroup is no user part of that page.
bool ObjectGroupReleaseExecute(TMouseEventHandler &aHandler, TCommonObj *aGroup);
// Deletes the files named in aGroupFiles from the user-part folder of
// aContext.
void DeleteGroupFiles(const TCoreContext &aContext, const QStringList &aGroupFiles);

} // namespace lumora
