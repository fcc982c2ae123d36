#include "vok/check/check_error.h"

#include <climits>
#include <cstring>

#include "afx/core/message_box.h"
#include "kpl/kpl.h"
#include "vok/file/line_map.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"
#include "vok/model/header_obj.h"
#include "vok/model/part_obj.h"
#include "vok/model/row_header_fit.h"
#include "vok/model/row_obj.h"

namespace {

// atoi without its undefined overflow: leading white space, a sign, digits up to the first
// non-digit; 0 without digits; saturates at the int range.
int readNumber(const CString& text) {
    const char* p = text.GetString();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Growth stops once value exceeds 2147483648, so it never gets past 21474836489, which
        // fits a long long. Further digits are consumed but ignored, and the clamps below settle
        // the result.
        if (value <= static_cast<long long>(INT_MAX) + 1) {
            value = value * 10 + (*p - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Entry index of line n, shifted; -1 (no entry) when it falls outside the int range.
int entryOf(int line, int back) {
    const long long i = static_cast<long long>(line) - back;
    return i < 0 || i > INT_MAX ? -1 : static_cast<int>(i);
}

std::optional<int> knownLine(long long line) {
    // readNumber gives 0 for text without digits, so a number that could not be read becomes "no
    // line" here.
    if (line < 1 || line > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(line);
}

// The first "line <digits>" at or after from: the reader names lines that way in its own words.
std::optional<int> lineNamedAfter(const CString& w, int from) {
    // Callers pass the result of Find directly, which is negative when their marker is missing.
    if (from < 0) {
        return std::nullopt;
    }
    for (int at = w.Find("line ", from); at >= 0; at = w.Find("line ", at + 1)) {
        const int digit = at + 5;
        if (digit < w.GetLength() && w[digit] >= '0' && w[digit] <= '9') {
            return knownLine(readNumber(w.Mid(digit)));
        }
    }
    return std::nullopt;
}

// The first line of the scratch file that records the part called name.
std::optional<int> lineOfPart(const CString& name) {
    for (int i = 0; i < theLineMap.GetSize(); ++i) {
        // Entries that record something else give NULL and are passed over; the entry index plus 1
        // is the line.
        const CVokDocPartObj* part = theLineMap.GetPartAt(i);
        if (part != nullptr && part->GetName() == name) {
            return i + 1;
        }
    }
    return std::nullopt;
}

// Part and row of whatever the writer put on a line, for the details of a problem whose message
// names no object.
void objectsOnLine(int line, CVokCheckProblem& problem) {
    const int i = entryOf(line, 1);
    if (const CVokDocRowObj* row = theLineMap.GetRowAt(i)) {
        problem.row = row->GetName();
        if (row->GetParent() != nullptr) {
            problem.part = row->GetParent()->GetName();
        }
    } else if (const CVokDocHeaderObj* header = theLineMap.GetHeaderAt(i)) {
        if (header->GetPart() != nullptr) {
            problem.part = header->GetPart()->GetName();
        }
    } else if (const CVokDocPartObj* part = theLineMap.GetPartAt(i)) {
        problem.part = part->GetName();
    } else if (theLineMap.GetPropertyAt(i) != nullptr) {
        // Global properties have no parent; their lines follow their part's line.
        int k = i;
        // With a part at entry 7 and its properties at 8 and 9, a start at 9 steps back to 7, the
        // first entry that is not a property.
        while (theLineMap.GetPropertyAt(k) != nullptr) {
            --k;
        }
        if (const CVokDocPartObj* owner = theLineMap.GetPartAt(k)) {
            problem.part = owner->GetName();
        }
    }
}

// The object the writer recorded on line; a global property's line stands for its part.
void objectOfLine(int line, CVokCheckProblem& problem) {
    int i = entryOf(line, 1);
    while (theLineMap.GetPropertyAt(i) != nullptr) {
        --i;
    }
    // Other kinds leave the problem at kindNone with a null object, so its line has nothing to go
    // to.
    const CVokLineMap::Kind kind = theLineMap.GetKindAt(i);
    if (kind == CVokLineMap::kindPart || kind == CVokLineMap::kindHeader ||
        kind == CVokLineMap::kindRow) {
        problem.kind = kind;
        problem.object = theLineMap.GetAt(i);
    }
}

// The line the reader's second line names ("line N"), if it has one.
std::optional<int> locatedLine(const char* text) {
    const char* lineFeed = std::strchr(text, '\n');
    // The comparison stops at the terminator, so a text that ends with the line feed is not read
    // past its end.
    if (lineFeed == nullptr || std::strncmp(lineFeed + 1, "line ", 5) != 0) {
        return std::nullopt;
    }
    // Six characters on: the line feed and the five of "line ".
    const char* digits = lineFeed + 6;
    if (*digits < '0' || *digits > '9') {
        return std::nullopt;
    }
    return knownLine(readNumber(CString(digits)));
}

// The first part of the scratch file called name, as the line map recorded it.
const CVokDocPartObj* partNamed(const CString& name) {
    const std::optional<int> line = lineOfPart(name);
    return line ? theLineMap.GetPartAt(*line - 1) : nullptr;
}

// The first property of list k of header whose name is name, letter case ignored as the reader
// compares header names.
const CVokPropertyObj* headerPropertyNamed(const CVokDocHeaderObj& header, int k,
                                           const CString& name) {
    const CVokPropertyObj* found = nullptr;
    header.ForEachObj(k, [&](CObject* obj) {
        const CVokPropertyObj* property = VokAsProperty(obj);
        if (found == nullptr && property != nullptr &&
            property->GetName().CompareNoCase(name) == 0) {
            found = property;
        }
    });
    return found;
}

CString partNameOf(const CVokDocRowObj& row) {
    return row.GetParent() != nullptr ? row.GetParent()->GetName() : CString();
}

// Line and names that the reader's text alone gives, for every code.
void describeFromText(const CString& w, int code, CVokCheckProblem& problem) {
    switch (code) {
    case kplErrNoKeys:
        problem.part = ExtractBetween(w, "PPT", "has no key properties");
        problem.line = lineNamedAfter(w, w.Find("has no key properties"));
        break;
    case kplErrDupInjected:
        problem.property = ExtractBetween(w, "Duplicate injected property", "found on line");
        problem.line = knownLine(
            static_cast<long long>(readNumber(ExtractBetween(w, "found on line", ""))) - 1);
        break;
    case kplErrDupGlobal:
        problem.property = ExtractBetween(w, "Duplicate global property", "found for PPT");
        problem.part = ExtractBetween(w, "found for PPT", "");
        break;
    case kplErrRowMismatch:
        problem.line = knownLine(
            readNumber(ExtractBetween(w, "Row separator on line", "doesn't match header")));
        break;
    case kplErrDupHeader:
        problem.property = ExtractBetween(w, "Duplicate header property", "found for PPT");
        problem.part = ExtractBetween(w, "found for PPT", "");
        break;
    case kplErrNoInjected:
        problem.line = knownLine(readNumber(ExtractBetween(w, "not found on header line", "")));
        break;
    case kplErrDupRow:
        problem.row = ExtractBetween(w, "Ppt part name", "for ppt");
        problem.part = ExtractBetween(w, "for ppt", "is not unique");
        problem.line = lineNamedAfter(w, w.Find("is not unique"));
        break;
    default:
        problem.line = lineNamedAfter(w, 0);
        break;
    }
}

} // namespace

CString ExtractBetween(CString text, CString start, CString end) {
    const int at = text.Find(start.GetString());
    if (at < 0) {
        return text;
    }
    CString rest = text.Mid(at);
    if (!start.IsEmpty()) {
        // Skips the marker and one separator, so "found for PPT A" gives "A". An empty start
        // marker matches at 0 and skips nothing.
        rest = rest.Mid(start.GetLength() + 1);
    }
    if (!end.IsEmpty()) {
        // Searched only behind the start marker, so an earlier occurrence of the end marker does
        // not cut the text.
        const int cut = rest.Find(end.GetString());
        if (cut >= 0) {
            rest = rest.Left(cut);
        }
    }
    return rest;
}

CString VokCheckWorkingText(const char* text) {
    if (text == nullptr) {
        return CString();
    }
    const char* lineEnd = std::strchr(text, '\n');
    CString w(text, lineEnd != nullptr ? static_cast<int>(lineEnd - text)
                                       : static_cast<int>(std::strlen(text)));
    // The colon counts only in a tagged text; an untagged one keeps its colons. A blank behind the
    // tag's colon stays in the result.
    if (w.Find("KPL_") >= 0) {
        const int colon = w.Find(':');
        if (colon >= 0) {
            w = w.Mid(colon + 1);
        }
    }
    return w;
}

namespace {

// Whether the check words the code in a sentence of its own (else the reader's words stand).
bool hasSentence(int code) {
    switch (code) {
    case kplErrNoKeys:
    case kplErrDupInjected:
    case kplErrDupGlobal:
    case kplErrRowMismatch:
    case kplErrDupHeader:
    case kplErrNoInjected:
    case kplErrDupRow:
        return true;
    default:
        return false;
    }
}

} // namespace

CString VokCheckMessage(const CVokCheckProblem& p) {
    const CString none;
    switch (p.code) {
    case kplErrNoKeys:
        return "Part '" + p.part.value_or(none) + "' has no key properties." +
               "\nDescription: Any part should have atleast one key property," +
               "\nto have a valid part row entry.";
    case kplErrDupInjected:
        // Without the row recorded before the reported line the reader's words stay.
        if (!p.row) {
            return p.readerText;
        }
        return "Duplicate injected property '" + p.property.value_or(none) + "' found in" +
               "\nrow '" + *p.row + "', part '" + p.part.value_or(none) + "'." +
               "\nDescription: A part row cannot have the same property" +
               "\nfor both the injected and the added sections.";
    case kplErrDupGlobal:
        return "Duplicate global property '" + p.property.value_or(none) + "' found for part '" +
               p.part.value_or(none) + "'." +
               "\nDescription: A part entry cannot have more than one" +
               "\nglobal property of the same name.";
    case kplErrSyntax:
    case kplErrFrame:
        return p.readerText;
    case kplErrRowMismatch:
        if (!p.row || !p.part) {
            return p.readerText;
        }
        if (p.headerDifference) {
            return "Part row '" + *p.row + "' in part '" + *p.part +
                   "' does not match the part's header:\n" + *p.headerDifference + "." +
                   "\nDescription: A row keeps the key and injected properties of the" +
                   "\npart it was pasted from; paste it again fitted to this header.";
        }
        return "Some of the required fields are empty for part row '" + *p.row + "' in part '" +
               *p.part + "'." + "\nDescription: This error arises if one or more of key" +
               "\nproperties are left blank.";
    case kplErrDupHeader:
        if (p.injectedCopy) {
            return "The key '" + p.property.value_or(none) + "' and the injected property '" +
                   *p.injectedCopy + "' of part '" + p.part.value_or(none) + "' share the name." +
                   "\nDescription: The key is added as a physical property, and its injected" +
                   "\ncopy must be renamed: header properties must be unique within a part.";
        }
        return "Duplicate header property '" + p.property.value_or(none) + "' found for part '" +
               p.part.value_or(none) + "'." +
               "\nDescription: Header properties must be unique within a part.";
    case kplErrNoInjected:
        if (!p.part) {
            return p.readerText;
        }
        return "Injected properties not found for header section in part '" + *p.part + "'." +
               "\nDescription: No Injected properties have been found in the header" +
               "\nsection of the mentioned part.";
    case kplErrDupRow:
        return "Part row name '" + p.row.value_or(none) + "' is not unique in part '" +
               p.part.value_or(none) + "'." +
               "\nDescription: The given part row name is not unique within the mentioned part." +
               "\nAll part rows must have a unique name, per part.";
    default:
        return CString();
    }
}

CString VokFormatCheckError(const char* text, int code, CVokCheckProblem* problem) {
    const CString w = VokCheckWorkingText(text);
    CVokCheckProblem local;
    CVokCheckProblem& details = problem != nullptr ? *problem : local;
    details = CVokCheckProblem();
    details.code = code;
    details.readerText = w;
    describeFromText(w, code, details);

    // The objects the sentences name are those the writer recorded on the reported lines. A line
    // that records another kind of object than the code expects reads as a line without one
    // (GetRowAt and GetHeaderAt give NULL), so that the reader's words stay.
    switch (code) {
    case kplErrDupInjected: {
        const int n = readNumber(ExtractBetween(w, "found on line", ""));
        if (const CVokDocRowObj* row = theLineMap.GetRowAt(entryOf(n, 2))) {
            details.row = row->GetName();
            details.part = partNameOf(*row);
        }
        break;
    }
    case kplErrRowMismatch: {
        const int n =
            readNumber(ExtractBetween(w, "Row separator on line", "doesn't match header"));
        const CVokDocRowObj* row = theLineMap.GetRowAt(entryOf(n, 1));
        if (row != nullptr && row->GetParent() != nullptr) {
            details.row = row->GetName();
            details.part = row->GetParent()->GetName();
            // A row pasted from a part with another header has other columns: say which.
            auto* part = dynamic_cast<CVokDocPartObj*>(row->GetParent());
            CVokDocHeaderObj* header = part != nullptr ? part->GetHeaderObj() : nullptr;
            if (header != nullptr) {
                const CString difference =
                    VokDescribeRowHeaderDifference(VokCompareRowWithHeader(*row, *header));
                if (!difference.IsEmpty()) {
                    details.headerDifference = difference;
                }
            }
        }
        break;
    }
    case kplErrDupHeader: {
        // The copy a key added as a physical property gets has the key's name: say which two
        // properties clash, so that the user knows which one to rename.
        const CVokDocPartObj* part = details.part ? partNamed(*details.part) : nullptr;
        const CVokDocHeaderObj* header = part != nullptr ? part->GetHeaderObj() : nullptr;
        if (header != nullptr && details.property) {
            const CVokPropertyObj* key =
                headerPropertyNamed(*header, CVokDocHeaderObj::keyList, *details.property);
            const CVokPropertyObj* copy =
                headerPropertyNamed(*header, CVokDocHeaderObj::injectedList, *details.property);
            if (key != nullptr && copy != nullptr && key->IsAddAsPhys()) {
                details.property = key->GetName();
                details.injectedCopy = copy->GetName();
            }
        }
        break;
    }
    case kplErrNoInjected: {
        const int n = readNumber(ExtractBetween(w, "not found on header line", ""));
        if (const CVokDocHeaderObj* header = theLineMap.GetHeaderAt(entryOf(n, 1))) {
            details.part = header->GetPart() != nullptr ? header->GetPart()->GetName() : "";
        }
        break;
    }
    default:
        break;
    }
    // A code the check does not know is shown at once and listed not at all.
    if (!hasSentence(code) && code != kplErrSyntax && code != kplErrFrame && code != kplErrNote) {
        CString box;
        box.Format("Internal error occurred:\nCode: %d", code);
        box += w + "\n" + "on temporary VOK file\n";
        AfxCoreMessageBox(box, MB_OK, 0);
    }

    // The writer's line map tells where a part is and what stands on a reported line; a problem
    // in the reader's words takes its part and row from there.
    if (!details.line && details.part) {
        details.line = lineOfPart(*details.part);
    }
    if (details.line && !hasSentence(code) && !details.part && !details.row) {
        objectsOnLine(*details.line, details);
    }
    if (details.line) {
        objectOfLine(*details.line, details);
    }
    details.text = VokCheckMessage(details);
    return details.text;
}

CString FormatCheckError(const char* text, int code) {
    return VokFormatCheckError(text, code, nullptr);
}

CVokCheckProblem VokDescribeLoadError(const char* text, int code) {
    CVokCheckProblem problem;
    const CString w = VokCheckWorkingText(text);
    problem.code = code;
    describeFromText(w, code, problem);
    if (!problem.line && text != nullptr) {
        problem.line = locatedLine(text);
    }
    problem.readerText = w;
    problem.text = w;
    return problem;
}

CString VokReaderSentence(const CString& workingText) {
    static const char* const kGluedWords[] = {"found for PPT", "found on line",
                                              "has no key properties", "for ppt", "is not unique"};
    CString sentence = workingText;
    for (const char* word : kGluedWords) {
        for (int at = sentence.Find(word); at >= 0; at = sentence.Find(word, at + 1)) {
            // A phrase at the very start or already behind a blank is left alone, so a second pass
            // changes nothing. "CLASSfound for PPT A" becomes "CLASS found for PPT A".
            if (at > 0 && sentence[at - 1] != ' ') {
                sentence.Insert(at, ' ');
                // The insertion moved the phrase one place to the right; at follows it, so the
                // next search starts behind its first letter.
                ++at;
            }
        }
    }
    return sentence;
}

namespace {

std::vector<CVokCheckProblem>* theLoadProblems = nullptr;
CString* theLoadSummary = nullptr;

void onLoadError(const char* text, int code) {
    OnParseError(text, code);
    if (text == nullptr) {
        return;
    }
    if (code != kplErrSummary) {
        if (theLoadProblems != nullptr) {
            theLoadProblems->push_back(VokDescribeLoadError(text, code));
        }
    } else if (theLoadSummary != nullptr && !theParseErrorList.IsEmpty()) {
        *theLoadSummary = theParseErrorList.GetTail();
    }
}

} // namespace

int VokLoadFileWithProblems(CVokPartList& list, const char* path,
                            std::vector<CVokCheckProblem>& problems, CString* summary) {
    theLoadProblems = &problems;
    theLoadSummary = summary;
    if (summary != nullptr) {
        summary->Empty();
    }
    int loaded;
    {
        const CVokReportHandlerScope handler(onLoadError);
        loaded = list.LoadFile(path);
    }
    theLoadProblems = nullptr;
    theLoadSummary = nullptr;
    return loaded;
}
