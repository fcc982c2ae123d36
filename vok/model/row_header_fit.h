#pragma once

#include <vector>

#include "afx/core/afx.h"

class CVokDocHeaderObj;
class CVokDocRowObj;

// How a row's key and injected properties stand against a part's header, by name with ASCII
// letter case aside, as the reader compares them. A row pasted from another part keeps its own
// lists, which the file then writes under this part's header.
struct CVokRowHeaderDifference {
    // The row's key and injected properties that the header has neither as key nor injected.
    std::vector<CString> rowOnly;
    // The header's key and injected properties that the row has neither as key nor injected.
    std::vector<CString> headerOnly;
    // The row's key list names the header's keys and its injected list the header's injected
    // properties, each in the header's order: the file reads every value in its own column.
    bool matches = true;
};

CVokRowHeaderDifference VokCompareRowWithHeader(const CVokDocRowObj& row, CVokDocHeaderObj& header);
// The difference in words, for a message: "the row has PACK_TYPE, which the header has not; the
// header has MAKER, which the row has not". Empty when the row matches.
CString VokDescribeRowHeaderDifference(const CVokRowHeaderDifference& difference);

// Gives row the header's key and injected lists in the header's order. A property of the row of
// the same name, from any of its lists, keeps its value (and takes the header's spelling of the
// name); one the row lacks starts as a copy of the header's property, with its value; the row's
// other key and injected properties become added properties, after those it had. Changes go
// through the model's list operations, so that a recording history records them.
void VokFitRowToHeader(CVokDocRowObj& row, CVokDocHeaderObj& header);
