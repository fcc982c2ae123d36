#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "vok/check/check_error.h"
#include "vok/check/check_run.h"
#include "vok/file/part_list.h"

// The reader's notes about ignored text are the only problems that do not refuse a file.
bool VokIsWarning(const CVokCheckProblem& problem);

// FILE:LINE: error: MESSAGE (or warning:), as compilers write it, so that editors and CI can take
// the reader to the place; a message of several lines is put on one.
void VokWriteProblemLine(std::ostream& out, const std::string& file,
                         const CVokCheckProblem& problem);

// The reader's problems with a file it read itself, in the words vok check shows.
std::vector<CVokCheckProblem> VokReaderProblems(std::vector<CVokCheckProblem> loadProblems);

// Loads path into list as the editor opens a file. When the reader refuses it, its problems go
// to err as FILE:LINE: error: MESSAGE lines naming the file name. Returns what LoadFile returns.
int VokLoadTableReportingAs(CVokPartList& list, const std::string& path, const std::string& name,
                            std::ostream& err);

// A CSV or JSON reader's "line N, column M: WHY" as NAME:N:M: error: WHY (NAME: error: WHY when
// it names no place).
std::string VokInputProblemLine(const std::string& name, const std::string& error);

// The problems a failed check found in table, each at the line of the file the table was loaded
// from where its part, header or row stood (no line for a table not read from a file); a scratch
// file not written whole is one problem without a line.
std::vector<CVokCheckProblem> VokProblemsOfCheck(CVokPartList& table,
                                                 const CVokCheckResult& result);
