#pragma once

#include <string>
#include <vector>

#include "vok/check/check_error.h"

class CVokPartList;

// The problems of a table a merge left with conflicts (its text opens with the conflict section
// of vok/file/merge_conflicts.h): one per conflict, on its line, or one at line 1 for a damaged
// section. The reader would only say that line 1 does not begin with FILE_TYPE.
std::vector<CVokCheckProblem> VokMergeConflictProblems(const char* path);

// Loads text into list as VokLoadFileWithProblems loads a file, through a scratch file in the
// temporary folder that is removed again: the tables a conflict section records. An empty text
// is an empty table, as git's base of a file both sides added. 1 on success, 0 when refused or
// when no scratch file could be written (then with no problems).
int VokLoadTextWithProblems(CVokPartList& list, const std::string& text,
                            std::vector<CVokCheckProblem>& problems);
