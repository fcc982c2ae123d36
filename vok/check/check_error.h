#pragma once

#include <optional>
#include <vector>

#include "afx/core/afx.h"
#include "vok/file/line_map.h"

// The marker extraction of the check messages: the text after the first start marker and the one
// separator character behind it, cut at the first end marker that follows. A missing start marker
// gives the whole text, a missing end marker everything after the start marker. Nothing is
// trimmed.
CString ExtractBetween(CString text, CString start, CString end);

// The message for one error the reader reported while checking the scratch file, naming the part,
// header or row that theLineMap records on the reported line. Empty when there is nothing to list;
// a code outside the known set shows the internal-error box first.
CString FormatCheckError(const char* text, int code);

// One problem a check or a load found, as its consumers take it: the results window, the jump
// to its object and `vok check` read these fields, and the listed text is made from them.
struct CVokCheckProblem {
    int code = 0;
    std::optional<int> line;
    std::optional<CString> part;
    std::optional<CString> row;
    std::optional<CString> property;
    // For a row that does not match its header: which properties the row and the header lack.
    std::optional<CString> headerDifference;
    // For a header name held twice because a key added as a physical property was copied to an
    // injected property of its name: the injected copy's name (property is the key's).
    std::optional<CString> injectedCopy;
    // The reader's words: the first line of its report without the tag (reader problems only).
    CString readerText;
    // The message as listed (VokCheckMessage for a reader problem).
    CString text;
    // The object the problem is about, in the table checked: what the line map recorded for
    // its line (a global property's line counts as its part's), else what its names lead to; a
    // problem of a part's header names the header. kindNone without one. Filled by a check only,
    // not by a load.
    CVokLineMap::Kind kind = CVokLineMap::kindNone;
    void* object = nullptr;
};

// The check's message for a problem the reader reported: the sentence of its code, made from
// the names the problem carries, or the reader's words where the code has none or the names
// were not found. Empty for a code that lists nothing.
CString VokCheckMessage(const CVokCheckProblem& problem);

// As FormatCheckError, and fills problem (when not NULL) with the code, the line of the object
// concerned, its part, row and property names, the reader's words and the message.
CString VokFormatCheckError(const char* text, int code, CVokCheckProblem* problem);

// A problem reported while loading a file that was not written by us: there is no line map for
// it, so line, part and row come from the reader's text alone, and the text is its first line
// without the tag, as the load error list keeps it.
CVokCheckProblem VokDescribeLoadError(const char* text, int code);

class CVokPartList;
// Loads path into list as CVokPartList::LoadFile does, keeping the texts in theParseErrorList as
// always, and appends what each report says (VokDescribeLoadError) to problems; the closing
// summary is no problem: with summary, it gets the summary's text as the list keeps it (empty
// without one). Returns what LoadFile returns.
int VokLoadFileWithProblems(CVokPartList& list, const char* path,
                            std::vector<CVokCheckProblem>& problems, CString* summary = nullptr);

// The first line of a reader text without its "KPL_...:" tag.
CString VokCheckWorkingText(const char* text);

// A working text as a sentence: the reader puts some names right against the words that follow
// them ("CLASSfound for PPT"), which the check's marker extraction relies on; this puts the blank
// back before those words. Only for showing a reader's own report.
CString VokReaderSentence(const CString& workingText);
