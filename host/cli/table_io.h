#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "vok/check/check_error.h"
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
// is path when empty), else 0. ignored, when given, gets the reader's notes about text after END.
// that the table does not hold.
int VokLoadTableReporting(CVokPartList& parts, const std::string& path, std::ostream& err,
                          std::vector<CVokCheckProblem>* ignored = nullptr,
                          const std::string& name = "");

// The reader's notes among a load's problems: text after END., which the table does not hold.
std::vector<CVokCheckProblem> VokIgnoredTextNotes(const std::vector<CVokCheckProblem>& problems);

// Writing a table read from path would drop the text after its END. that ignored notes: 1, after
// each note as "PATH:LINE: warning: ..." and what to do on err, unless dropIgnored; else 0.
int VokRefuseToDropIgnoredText(const std::string& path,
                               const std::vector<CVokCheckProblem>& ignored, bool dropIgnored,
                               const char* command, std::ostream& err);
