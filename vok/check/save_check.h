#pragma once

#include <cstddef>
#include <vector>

#include "vok/check/check_error.h"
#include "vok/file/part_list.h"
#include "vok/model/gen_list.h"
#include "vok/model/table_compare.h"

// The codes of the problems a save finds itself, beside the reader's.
enum {
    kVokCodeCannotHold = 500,    // a name or value the format cannot hold, or a name left empty
    kVokCodeNotReadBack = 501,   // the table read back differs from the document
    kVokCodeMergeConflict = 502, // a conflict a merge recorded at the top of the file
    kVokCodeSamePartName = 503,  // two parts of one name, letter case ignored
};

// How many problems of each kind a check lists at the most.
inline constexpr size_t kVokSaveProblemLimit = 1000;

// Every name and value of the table that a part table file cannot hold as it is, and every
// property name left empty, as problems worded for the user, in table order. Found before the
// table is written, so that the user reads what is wrong with the text typed instead of the
// reader's syntax message about the file.
std::vector<CVokCheckProblem> VokFindUnsavableTexts(CVokGenList<1>& parts,
                                                    size_t limit = kVokSaveProblemLimit);

// A stand-in for every text that VokFindUnsavableTexts names (no limit), by the address of the
// model's text: letters and digits only, unique, as long as the text where that is longer, and
// beginning with kVokStandInMark, by which the reader's words about a stand-in are told apart.
CVokTextStandIns VokUnsavableTextStandIns(CVokGenList<1>& parts);
inline constexpr const char* kVokStandInMark = "ZQVOKSTANDIN";

// Every part whose name an earlier part has, letter case ignored: the reader takes them, but the
// tree and the commands find a part by its name in any case, so one of the two is out of reach.
std::vector<CVokCheckProblem> VokFindSamePartNames(CVokGenList<1>& parts,
                                                   size_t limit = kVokSaveProblemLimit);

class CVokPartList;

// Reads readBack's opened parser part by part and compares each part with the one of parts at
// the same place (the writer keeps the order), freeing it before the next: the table read back
// is never held whole. Closes the parser.
std::vector<CVokTableChange> VokCompareReadBack(CVokPartList& parts, CVokPartList& readBack);

// The changes between the document (old side) and the table read back from its written text
// (new side) as problems. Lines are those of the last text written, through theLineMap.
std::vector<CVokCheckProblem> VokRoundTripProblems(const std::vector<CVokTableChange>& changes);

// A text as a one-line message shows it: line feeds and NUL bytes are written as \n and \0.
CString VokShownText(const CString& text);
