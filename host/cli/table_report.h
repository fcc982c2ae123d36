#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "vok/model/table_compare.h"

// One line of a table change report: '+' added, '-' removed, '~' changed, and the text without
// the part's name, which heads the part's group of lines.
struct CVokReportLine {
    char sign = '~';
    std::string text;
};

// The changes as a reviewer reads them: a part counts as renamed only when it is the same
// under its new name; a renamed part that changed otherwise is one part removed and one added.
std::vector<CVokTableChange> VokReviewChanges(std::vector<CVokTableChange> changes);

CVokReportLine VokReportLine(const CVokTableChange& change);

// The changes part by part: a line naming the part (or saying it was added, removed, renamed or
// moved), then its changes indented below it. Colour adds terminal escapes to each line.
void VokWriteChangeReport(const std::vector<CVokTableChange>& changes, std::ostream& out,
                          bool color);

// The changes as one JSON array of objects, for scripts.
void VokWriteChangeJson(const std::vector<CVokTableChange>& changes, std::ostream& out);
