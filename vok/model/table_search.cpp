/*
 * Finds a text in the names and values of a table and lists each hit place as a CVokFindMatch. The
 * constructor prepares the search text once, FindIn does the comparing for one string, and FindAll
 * walks the parts with their headers and rows in table order. A place is listed once however often
 * the text occurs in it. Matches hold plain pointers, so they are good only while the table keeps
 * those objects.
 */
#include "vok/model/table_search.h"

#include <cstring>

#include "vok/model/header_obj.h"
#include "vok/model/part_obj.h"
#include "vok/model/row_obj.h"

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Bytes outside ASCII are not word characters, so a whole-word hit may stand right next to one.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

CVokTableSearch::CVokTableSearch(const CString& text, const CVokFindOptions& options)
    : m_needle(text.GetString(), static_cast<size_t>(text.GetLength())), m_options(options) {
    // Folded once here; FindIn then folds only the text it searches, byte by byte.
    if (!m_options.matchCase) {
        for (char& c : m_needle) {
            c = lowerAscii(c);
        }
    }
}

size_t CVokTableSearch::FindIn(std::string_view haystack, size_t from) const {
    const size_t n = m_needle.size();
    const size_t size = haystack.size();
    // An empty search text finds nothing, which also keeps m_needle[0] below valid and spares
    // callers an endless run of empty hits.
    if (n == 0 || size < n) {
        return npos;
    }
    const char* text = haystack.data();
    const char first = m_needle[0];
    // Both cases of the first letter are prepared, so most positions are rejected without folding.
    // For "ab" in "xAB", x fits neither, A fits firstUpper, B folds to b, and 1 is returned.
    const char firstUpper = first >= 'a' && first <= 'z' && !m_options.matchCase
                                ? static_cast<char>(first - ('a' - 'A'))
                                : first;
    for (size_t at = from; at + n <= size; ++at) {
        // The first byte decides most positions; the rest is compared only where it fits.
        if (text[at] != first && text[at] != firstUpper) {
            continue;
        }
        bool equal = true;
        for (size_t k = 1; k < n; ++k) {
            const char c = m_options.matchCase ? text[at + k] : lowerAscii(text[at + k]);
            if (c != m_needle[k]) {
                equal = false;
                break;
            }
        }
        if (!equal) {
            continue;
        }
        // The start and end of the text count as word borders. For "row" in "rows row", the hit at
        // 0 is dropped because s follows, the search goes on one byte further, and 5 is returned.
        if (m_options.wholeWord &&
            ((at > 0 && isWordChar(text[at - 1])) || (at + n < size && isWordChar(text[at + n])))) {
            continue;
        }
        return at;
    }
    return npos;
}

void CVokTableSearch::searchList(CObList& props, bool names, bool values, CVokFindMatch where,
                                 std::vector<CVokFindMatch>& matches) const {
    where.index = 0;
    // The index counts skipped entries too, so it stays the position in the list. GetNext moves p
    // on before the test, so continue cannot stall the loop.
    for (POSITION p = props.GetHeadPosition(); p != nullptr; ++where.index) {
        where.prop = VokAsProperty(props.GetNext(p));
        if (where.prop == nullptr) {
            continue;
        }
        if (names && Matches(where.prop->GetName())) {
            where.inValue = false;
            matches.push_back(where);
        }
        // Not an else: a property whose name and value both match gives two entries, the name
        // first.
        if (values && Matches(where.prop->GetValue())) {
            where.inValue = true;
            matches.push_back(where);
        }
    }
}

std::vector<CVokFindMatch> CVokTableSearch::FindAll(CVokGenList<1>& parts) const {
    std::vector<CVokFindMatch> matches;
    if (m_needle.empty()) {
        return matches;
    }
    const unsigned what = m_options.what;
    const bool names = (what & vokFindPropertyNames) != 0;
    const bool values = (what & vokFindPropertyValues) != 0;
    CObList& partList = *parts.GetList(0);
    for (POSITION pp = partList.GetHeadPosition(); pp != nullptr;) {
        CVokDocPartObj* part = VokAsPart(partList.GetNext(pp));
        if (part == nullptr) {
            continue;
        }
        if ((what & vokFindPartNames) && Matches(part->GetName())) {
            matches.push_back({CVokFindMatch::partName, part});
        }
        if (CVokDocHeaderObj* header = part->GetHeaderObj(); header != nullptr) {
            // Keys come directly before injected properties, which keeps their renames together
            // when CVokTableReplace checks header names.
            for (int list : {CVokDocHeaderObj::keyList, CVokDocHeaderObj::injectedList,
                             CVokDocHeaderObj::globalList}) {
                searchList(*header->GetList(list), names, values,
                           {CVokFindMatch::headerProperty, part, nullptr, nullptr, list}, matches);
            }
        }
        CObList& rows = *part->GetList(0);
        int rowIndex = 0;
        // rowIndex counts every list entry, including those that are no row, and is the position a
        // replacement uses to look up a row's old name.
        for (POSITION pr = rows.GetHeadPosition(); pr != nullptr; ++rowIndex) {
            CVokDocRowObj* row = VokAsRow(rows.GetNext(pr));
            if (row == nullptr) {
                continue;
            }
            if ((what & vokFindRowNames) && Matches(row->GetName())) {
                matches.push_back({CVokFindMatch::rowName, part, row, nullptr, 0, 0, rowIndex});
            }
            // A row's key and injected names are the header's: only their values are its own.
            for (int list : {CVokDocRowObj::keyProperty, CVokDocRowObj::injectedProperty}) {
                searchList(*row->GetList(list), false, values,
                           {CVokFindMatch::rowValue, part, row, nullptr, list, 0, rowIndex},
                           matches);
            }
            searchList(*row->GetList(CVokDocRowObj::addedProperty), names, values,
                       {CVokFindMatch::addedProperty, part, row, nullptr,
                        CVokDocRowObj::addedProperty, 0, rowIndex},
                       matches);
        }
    }
    return matches;
}
