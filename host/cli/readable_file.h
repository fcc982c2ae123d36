#pragma once

#include <ostream>
#include <string>

// FALSE, after a one-line message on err, when path cannot be opened for reading as a file.
bool VokCheckReadable(const std::string& path, std::ostream& err);
