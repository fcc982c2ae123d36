#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "loaded_table.h"

// The table in the file at path, or NULL after the messages on err (the reader's problems as
// NAME:LINE: error: MESSAGE, then a line naming command and the file). name is what messages call
// the file, path when empty. /dev/null and an empty file, which git gives for a side that does
// not exist, are an empty table.
std::unique_ptr<VokLoadedTable> VokLoadTableFile(const std::string& path, const char* command,
                                                 std::ostream& err, const std::string& name = "");
