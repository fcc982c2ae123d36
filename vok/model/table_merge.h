#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vok/model/gen_list.h"
#include "vok/model/property_obj.h"

// A change both sides made to one thing, differently: where it is and its three texts. An
// absent side (a removed row, a property one side never had) reads "(none)".
struct CVokMergeConflict {
    std::string part;
    std::string row;      // empty for a conflict in the part's name or header
    std::string property; // empty for a conflict about a whole part or row
    std::string base;
    std::string ours;
    std::string theirs;

    // A conflict about one value of a row or one global property: which list holds it, which
    // of the properties of its name (from 0: an added or global name may stand twice), and the
    // three values, nullopt on a side without it. list is none for every other conflict.
    enum List { none, global, rowKey, rowInjected, rowAdded };
    List list = none;
    int nth = 0;
    std::optional<std::string> baseValue, oursValue, theirsValue;
};

// Which side a conflict leaves in the result.
enum class VokMergeKeep { ours, theirs };

// Brings the changes theirs made since base into ours, in place: parts, header properties, rows
// and single values combine; the same change on both sides is taken once. Where both sides
// changed one thing differently, or one side changed what the other removed, the side keep
// names stays there and a conflict is returned. The model's lists own nothing: what the merge
// takes out of ours it frees, what it adds it copies.
std::vector<CVokMergeConflict> VokMergeTables(CVokGenList<1>& base, CVokGenList<1>& ours,
                                              CVokGenList<1>& theirs,
                                              VokMergeKeep keep = VokMergeKeep::ours);

// "PART / ROW / PROPERTY: base 'B', ours 'O', theirs 'T'"
std::string VokConflictLine(const CVokMergeConflict& conflict);

// The property a value conflict is about in a table merged from the same sides (found by ours'
// part and row names), or NULL where it is not there.
CVokPropertyObj* VokFindConflictValue(CVokGenList<1>& table, const CVokMergeConflict& conflict);
