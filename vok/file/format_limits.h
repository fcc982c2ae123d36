#pragma once

#include <string>
#include <string_view>

// Where a text stands in a part table file; each place has its own rules for what reads back.
enum class CVokTextPlace {
    partName,
    globalName,
    globalValue,
    headerName, // a key or injected property in the header line
    optionalValue,
    rowValue,      // a key, injected or added value of a row
    firstRowValue, // the first key value of a row, which begins its line
    addedName,
    nameText,   // the text of a row of sub type 1, "(~X)"
    suffixText, // the text of a row of sub type 2, "(X)"
};

// Why text cannot be written at place so that the writer's text reads back the same, in words
// that complete "it holds ..." or "it has ..." ("a line break", "the character '{'"); empty when
// it reads back as it is. Empty names are the caller's to report: they never read back.
std::string VokFormatCannotHold(CVokTextPlace place, std::string_view text);
