#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "vok/file/part_list.h"

// What `vok export` and `vok import` share.

// The whole file in text; false, after a message on err, when it cannot be read.
bool VokReadWholeFile(const std::string& path, std::string& text, std::ostream& err);

// The part of that name, letter case ignored (part names are upper case), or NULL.
CVokDocPartObj* VokFindPartNoCase(CVokPartList& parts, const std::string& name);

// Checks parts as a save does and, when the reader accepts them, replaces path with the table
// atomically. The exit status: 0 written, 1 the check failed (its problems on err as
// NAME:LINE: error: MESSAGE, NAME the file the table came from, path when empty), 2 not written.
int VokCheckAndWriteTable(CVokPartList& parts, const std::string& path, const char* command,
                          std::ostream& err, const std::string& name = "");

// Loads the table at path into parts as the editor opens a file; the exit status when it cannot
// (2 unreadable, 1 refused, with the reader's problems on err as NAME:LINE: error: MESSAGE; name
// is path when empty), else 0.
int VokLoadTableReporting(CVokPartList& parts, const std::string& path, std::ostream& err,
                          const std::string& name = "");
