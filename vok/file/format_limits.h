#pragma once

#include <string>
#include <string_view>

struct kplScanPart;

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

// Whether text reads back as it is at place: VokFormatCannotHold(place, text) is empty.
bool VokFormatHolds(CVokTextPlace place, std::string_view text);

// Whether every name and value of a part as the reader hands it on reads back as the writer
// writes it, and no name is empty: then the part's written text reads back as the same part.
// withoutDoubleQuotes: the text the part was read from holds no '"', so none of its row values
// has both kinds of quote; the reader's row values hold no line break or NUL byte either, so
// every row value is written quoted and reads back, and only the names and the other texts are
// looked at.
bool VokFormatHoldsPart(const kplScanPart& part, bool withoutDoubleQuotes = false);
