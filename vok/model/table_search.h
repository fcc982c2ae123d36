#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "afx/core/afx.h"

class CVokDocPartObj;
class CVokDocRowObj;
class CVokPropertyObj;
template <int N>
class CVokGenList;

// What a search looks at, as bits; all of them by default.
enum VokFindWhat : unsigned {
    vokFindPartNames = 1,
    vokFindRowNames = 2,
    vokFindPropertyNames = 4,
    vokFindPropertyValues = 8,
    vokFindAll = 15,
};

struct CVokFindOptions {
    bool matchCase = false;
    // The text must not have a letter, digit or underscore right before or after it.
    bool wholeWord = false;
    unsigned what = vokFindAll;
};

// One place the text was found. The names of a row's key and injected properties belong to the
// header, so in rows only their values are searched; the names are found in the header.
struct CVokFindMatch {
    enum Place {
        partName,       // part
        rowName,        // part, row
        headerProperty, // part, list (a header list), index, prop, inValue
        rowValue,       // part, row, list (key or injected), index, prop; always a value
        addedProperty,  // part, row, index, prop, inValue
    };

    Place place = partName;
    CVokDocPartObj* part = nullptr;
    CVokDocRowObj* row = nullptr;
    CVokPropertyObj* prop = nullptr;
    int list = 0;
    int index = 0; // within list, from 0
    int rowIndex = 0;
    bool inValue = false;
};

// A text search over a part table in table order: for each part its name, its header (key, then
// injected, then global properties; name, then value), then each row: its name, its key and
// injected values, its added properties. Plain C++, no windows.
class CVokTableSearch {
public:
    CVokTableSearch(const CString& text, const CVokFindOptions& options);

    bool Matches(const CString& haystack) const { return FindIn(haystack.view(), 0) != npos; }
    // Where the text next matches in haystack at or after from; npos when it does not.
    static constexpr size_t npos = std::string::npos;
    size_t FindIn(std::string_view haystack, size_t from) const;
    size_t GetLength() const { return m_needle.size(); }
    // Every match of the table, in table order; empty for an empty text.
    std::vector<CVokFindMatch> FindAll(CVokGenList<1>& parts) const;

private:
    // Appends the matches of one property list, as where with prop, index and inValue set.
    void searchList(CObList& props, bool names, bool values, CVokFindMatch where,
                    std::vector<CVokFindMatch>& matches) const;

    std::string m_needle; // lower case unless matchCase
    CVokFindOptions m_options;
};
