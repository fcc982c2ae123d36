#pragma once

#include <ostream>
#include <string>

// The one place where every command decides whether a path may be read: a regular file that
// can be opened, never waited on (a FIFO or a device is refused as "not a regular file"). A
// rewrite in place that a killed Vok process left half done is completed first, and said so.

// An open descriptor of path for reading (blocking reads), or -1 after a one-line message on err.
int VokOpenReadable(const std::string& path, std::ostream& err);

// Why path cannot be opened for reading as a file ("cannot read 'PATH': CAUSE"); empty when it
// can. What completing an interrupted rewrite says goes to notes.
std::string VokUnreadableReason(const std::string& path, std::ostream& notes);

// FALSE, after a one-line message on err ("vok: " and the reason), when path cannot be opened
// for reading as a file.
bool VokCheckReadable(const std::string& path, std::ostream& err);
