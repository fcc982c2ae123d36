#pragma once

#include <vector>

#include "vok/model/table_search.h"

class CVokTableEdit;
struct CVokUndoStepData;

// Replacing what a search finds: in property values and, when asked, in part, row and property
// names. Every match in a place's text is replaced. The new text goes in as typing it would: a
// key value renames its row, a renamed key is renamed in every row, and part, row and key names
// are upper-cased. Plain C++, no windows.
class CVokTableReplace {
public:
    CVokTableReplace(const CString& text, const CString& with, const CVokFindOptions& options,
                     bool names);

    // text with every match replaced, left to right; text itself when nothing matches.
    CString ReplaceIn(const CString& text) const;
    // Whether the place of match is one this replacement changes: a value, or a name when names
    // were asked for.
    bool Replaces(const CVokFindMatch& match) const;

    struct Result {
        int replaced = 0; // places changed
        // When not empty nothing changed: one line per place whose new text the file cannot hold
        // or whose new name another of its kind already has.
        std::vector<CString> refused;
        // The one step the recording history got; null without a history or without a change.
        const CVokUndoStepData* step = nullptr;
    };
    // Replaces at each of matches (found by this search in parts, and still there) that
    // Replaces, all or nothing, as one undo step named by the count ("Replace 41 Values").
    Result Apply(CVokGenList<1>& parts, const std::vector<CVokFindMatch>& matches,
                 CVokTableEdit& edit) const;
    Result ReplaceAll(CVokGenList<1>& parts, CVokTableEdit& edit) const;

    const CVokTableSearch& GetSearch() const { return m_search; }

private:
    CVokTableSearch m_search;
    CString m_with;
    bool m_bNames;
};
