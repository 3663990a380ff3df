#pragma once
// Replacing a file so that a failed save never destroys the old one: the
// bytes go to a temporary file beside the target, every write, the flush and
// the fsync are checked, the temporary file is renamed over the target and
// the folder is synced. On any failure the temporary file is removed, the
// target is left as it was and EWriteError (or EFOpenError) is raised.
//
// A save through a symbolic link replaces the file the link names; a file
// that may not be written (no write permission for anyone, or none for
// this user) is not replaced: EFOpenError.
//
// While a save runs it holds an exclusive flock() on its temporary file, so
// that RemoveStraySaveFiles, called by this or another copy of the program,
// never removes the file of a save that is still running.
#include <QByteArray>
#include <QString>
#include <functional>

namespace lumora {

class TStream;

void SaveFileSafely(const QString &fileName, const QByteArray &bytes);
// The same for a file written as it is made: write is given a stream over
// the temporary file (at position 0, empty), buffered, which it may seek
// about in and overwrite as in a memory stream. The bytes go to the file on
// a thread of their own while write goes on; an array given to WriteShared
// goes there without a copy. Nothing replaces the target before write has
// returned and every byte is written and synced. Whatever write raises
// removes the temporary file, leaves the target as it was and goes on to
// the caller.
// Given meanwhile, once write has returned meanwhile runs on this thread
// while another thread syncs the file and puts it in place; the save ends
// when both are done. What meanwhile raises goes on to the caller then,
// unless the file could not be put in place: that failure is raised.
void SaveFileSafely(const QString &fileName, const std::function<void(TStream &)> &write,
                    const std::function<void()> &meanwhile = nullptr);

// Removes the temporary files that an interrupted save of fileName left
// beside it: regular files named "<name>.lumora-save-" plus six letters or
// digits (the name cut short where the whole would pass the longest a name
// may be) that no running save holds locked (through a symbolic link,
// beside the file it names). Answers how many were removed.
int RemoveStraySaveFiles(const QString &fileName);

} // namespace lumora
