#pragma once

#include <ostream>
#include <string>

// Why path cannot be opened for reading as a file ("cannot read 'PATH': CAUSE"); empty when it
// can.
std::string VokUnreadableReason(const std::string& path);

// FALSE, after a one-line message on err ("vok: " and the reason), when path cannot be opened
// for reading as a file.
bool VokCheckReadable(const std::string& path, std::ostream& err);
