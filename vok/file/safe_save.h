#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "afx/core/afx.h"

// How one save went. A file that exists keeps what it is: its owner, group, mode and hard links.
// Where a new copy renamed over it keeps all of that, that is how it is replaced (a crash leaves
// the old file or the new one, never a mix); where it cannot (more than one link, a folder the
// user may not write, an owner, group or extended attribute the new copy cannot be given) the
// file is written in place from the complete text, and its old bytes are put back when that
// write fails part way. Before it is written in place, the whole new text is flushed to a record
// beside it (".<name>.vok-rewrite"; in a folder the user may not write, in the user's state
// folder, $XDG_STATE_HOME/vok/rewrites or ~/.local/state/vok/rewrites, named by the file's device
// and inode), so that a process killed half way leaves the file for
// VokCompleteInterruptedRewrite to finish.
struct CVokSaveResult {
    enum How {
        notSaved,
        replaced,       // a new copy was renamed over the file
        writtenInPlace, // the file itself was rewritten
        created         // there was no file
    };
    enum Failure {
        none,
        cannotOpen,         // the user may not write the file (or create it): nothing written
        notRegularFile,     // a folder, a device, ...: nothing written
        cannotKeepOldBytes, // written in place needs its old bytes first, which could not be read
        newCopyFailed,      // the new copy beside the file could not be written: file unchanged
        renameFailed,       // the new copy could not take the file's place: file unchanged
        folderNotFlushed,   // replaced, but the folder could not be flushed to the device
        recordFailed,       // the new text could not be recorded beside it: file unchanged
        inPlaceRestored,    // the write in place failed; the old bytes are back
        inPlaceNotRestored  // the write in place failed and so did putting the old bytes back
    };

    How how = notSaved;
    Failure failure = none;
    // Why: the cause of the failed step, with the file it concerns.
    CFileException error;
    // For inPlaceNotRestored: why the old bytes could not be put back.
    CFileException restoreError;
    // Why the file was written in place rather than replaced, for the failure message.
    CString whyInPlace;
    // Written in place with the new text recorded first (see above); false where no record could
    // be made, beside the file or in the state folder: then a process killed while it writes the
    // file leaves it part written.
    bool recorded = false;

    BOOL Succeeded() const { return failure == none; }
};

// Stores text as the whole contents of path (a symbolic link is followed: the file it points to
// is saved). The new copy is named ".<name>.vok-save-<pid>-XXXXXX" beside the file, created new
// (never through an existing name or link), flushed to the device before the rename and the
// folder after it; SIGINT, SIGTERM and SIGHUP remove it while it exists, and a save of the same
// file removes the copies that crashed saves left behind.
CVokSaveResult VokSaveFile(const char* path, std::string_view text);

// As VokSaveFile, with the text made by write as it goes: where a new copy replaces the file,
// straight into that copy, so that the text never stands whole in memory; where the file is
// written in place, in memory first. write returns false to give up: the file is left as it was,
// the result is newCopyFailed and *pAbandoned (when given) is set.
CVokSaveResult VokSaveFileWrittenBy(const char* path,
                                    const std::function<bool(std::ostream&)>& write,
                                    bool* pAbandoned = nullptr);

// What VokCompleteInterruptedRewrite found beside a file.
enum class CVokRewriteCompletion {
    none,      // no record of a rewrite, or one whose writer still runs
    discarded, // a record cut short before the file was touched, or of another file: removed
    completed, // the file had been left part way; it now holds the recorded new text
    failed     // the recorded text could not be written into the file: the record stays
};

// Finishes a rewrite in place of path that a killed process left: when the complete record of
// the new text stands beside the file, made by this user for this very file (device and inode)
// by a process that no longer runs, the file is written with that text and the record removed.
// A record made under another name of the file in its folder (a hard link) counts as well, and
// so does one in the state folder while the path it names is still this file.
// Every command and the editor call it before they read a file. pError: the cause of failed.
CVokRewriteCompletion VokCompleteInterruptedRewrite(const char* path, int* pError = nullptr);

// The message for a failed save of path: which case it was, the cause, and what became of the
// file. A file that may not be written gives "Failed to open file <path> for writing.\n<cause>."
CString VokSaveFailureText(const CVokSaveResult& result, const CString& path);

// Removes a temporary file when SIGINT, SIGTERM or SIGHUP ends the process while the guard is
// armed; signals that were ignored stay ignored, and the handlers that were there before handle
// the signal afterwards. One file at a time: a guard made while another is armed does nothing.
class CVokRemoveOnSignal {
public:
    explicit CVokRemoveOnSignal(const std::string& name);
    CVokRemoveOnSignal(const CVokRemoveOnSignal&) = delete;
    CVokRemoveOnSignal& operator=(const CVokRemoveOnSignal&) = delete;
    ~CVokRemoveOnSignal();

    // The file is gone, or has become the one saved.
    void Disarm();

private:
    bool m_armed = false;
};

// The file-level calls of a save, replaceable so that tests can make one fail part way. The
// defaults are the system's open (of the file itself, for writing), pwrite and fsync.
struct CVokSaveSeam {
    int (*open)(const char* path, int flags);
    ssize_t (*pwrite)(int fd, const void* data, size_t size, off_t offset);
    int (*fsync)(int fd);
};
void VokSetSaveSeam(const CVokSaveSeam* seam); // NULL restores the system calls
