#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "loaded_table.h"
#include "vok/check/check_error.h"

// The table in the file at path, or NULL after the messages on err (the reader's problems as
// NAME:LINE: error: MESSAGE, then a line naming command and the file). name is what messages call
// the file, path when empty. /dev/null and an empty file, which git gives for a side that does
// not exist, are an empty table.
// A table whose text opens with a merge's conflict section is refused with a word on how to
// resolve it.
// ignored, when given, gets the reader's notes about text after END. that the table does not hold.
std::unique_ptr<VokLoadedTable> VokLoadTableFile(const std::string& path, const char* command,
                                                 std::ostream& err,
                                                 std::vector<CVokCheckProblem>* ignored = nullptr,
                                                 const std::string& name = "");

// The table in text (through a scratch file that is removed again), or NULL after the messages on
// err under a line naming label.
std::unique_ptr<VokLoadedTable> VokLoadTableText(const std::string& text, const std::string& label,
                                                 const char* command, std::ostream& err);
