#pragma once

#include <vector>

#include "vok/check/check_error.h"

// The problems of a table a merge left with conflicts (its text opens with the conflict section
// of vok/file/merge_conflicts.h): one per conflict, on its line, or one at line 1 for a damaged
// section. The reader would only say that line 1 does not begin with FILE_TYPE.
std::vector<CVokCheckProblem> VokMergeConflictProblems(const char* path);
