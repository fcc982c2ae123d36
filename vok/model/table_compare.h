#pragma once

#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "vok/model/gen_list.h"
#include "vok/model/part_obj.h"

// One difference between an old and a new table, in the model's terms. Names are those of the
// old side where it has the object, else those of the new side.
struct CVokTableChange {
    enum Kind {
        added,           // the new side has the object, the old one has not
        removed,         // the old side has it, the new one has not
        renamed,         // the same place holds the object under another name
        moved,           // the object stands at another place among the ones both sides have
        valueChanged,    // a property's value
        optionalChanged, // a header key's optional flag
        subTypeChanged,  // a row's sub type or its text (texts are the row's suffix, as written)
        flagChanged      // add-as-phys, or an attribute no file holds (only when asked for)
    };
    // What the change is about: the part itself, a row itself, or a property in one list.
    enum Where {
        part,
        headerKey,
        headerInjected,
        headerGlobal,
        row,
        rowKey,
        rowInjected,
        rowAdded
    };

    Kind kind = added;
    Where where = part;
    CString partName;
    CString rowName;      // for changes about a row or one of its properties
    CString propertyName; // for changes about a property
    CString oldText;      // the old name, value or suffix; empty for an added object
    CString newText;      // the new one; empty for a removed object
    int oldIndex = -1;    // position in its list on the old side, from 0; -1 where it has none
    int newIndex = -1;

    // The objects concerned, for callers that act on the change; NULL where a side has none.
    CVokDocPartObj* oldPart = nullptr;
    CVokDocPartObj* newPart = nullptr;
    CVokDocRowObj* oldRow = nullptr;
    CVokDocRowObj* newRow = nullptr;
    CVokPropertyObj* oldProperty = nullptr;
    CVokPropertyObj* newProperty = nullptr;
};

struct CVokCompareOptions {
    // Compare only what a part table file holds. Otherwise also header injected values, the
    // values of keys that are not optional, the add-as-phys flags, the optional flags of global
    // and injected properties and the text of rows of the default sub type.
    bool fileContentsOnly = true;
    // Stop after this many changes.
    size_t limit = std::numeric_limits<size_t>::max();
    // Rows left unmatched by name are matched by equal key values before the rest is paired in
    // order: a row renamed by hand, or whose part was renamed, is still the same row.
    bool matchRowsByKeys = false;
    // Where a header moved a key or injected column, rows' values are compared by the header's
    // pairing of the columns, so that the move is one change and not one per row and column.
    bool columnsByHeader = false;
};

// Compares two tables. Parts are matched by name, rows by name within their part and the
// properties of a list by name; what is left unmatched on both sides is paired in order and
// counts as renamed. Row key and injected values are matched by position, as the columns of
// their header: a column renamed in the header is one change, not one per row. The work is
// linear in the size of the tables; two tables in the same order are compared without hashing.
std::vector<CVokTableChange> VokCompareTables(CVokGenList<1>& oldParts, CVokGenList<1>& newParts,
                                              const CVokCompareOptions& options = {});

// The parts of two tables for a comparison that needs neither table whole: every part's name,
// and a part itself only where it may differ from the one it is taken for.
class CVokPartPairs {
public:
    virtual ~CVokPartPairs() = default;
    // Every part's name on the old side (newSide false) or the new one, in table order.
    virtual const std::vector<std::string_view>& Names(bool newSide) = 0;
    // Whether old part i and new part j, taken for the same one, are known to hold the same:
    // then nothing of them is compared.
    virtual bool Same(int i, int j) = 0;
    // Old part i and new part j to compare; both stay valid until the next call.
    virtual std::pair<CVokDocPartObj*, CVokDocPartObj*> Parts(int i, int j) = 0;
    // A part for a change to name without comparing it (added, removed, moved): the part itself,
    // or one that stands in for it for as long as the changes are used.
    virtual CVokDocPartObj* Named(bool newSide, int index) = 0;
    // The changes from first on are about the parts Parts gave last; called before the next call,
    // so that they may point at parts that stand in for those.
    virtual void Compared(std::vector<CVokTableChange>& /*changes*/, size_t /*first*/) {}
};

// As VokCompareTables, on the parts pairs gives: the same changes in the same order.
std::vector<CVokTableChange> VokCompareTables(CVokPartPairs& pairs,
                                              const CVokCompareOptions& options = {});

// Compares two parts taken for the same one (a rename when their names differ), appending the
// changes; for callers that walk two tables part by part without holding either whole.
void VokCompareParts(CVokDocPartObj& oldPart, CVokDocPartObj& newPart,
                     std::vector<CVokTableChange>& changes, const CVokCompareOptions& options = {});

// For each part of oldParts, in order, the index of the part of newParts that the comparison
// takes for the same one, or -1 for a removed part.
std::vector<int> VokMatchParts(CVokGenList<1>& oldParts, CVokGenList<1>& newParts);

// The same for tables given by the names of their parts, in table order.
std::vector<int> VokMatchPartNames(const std::vector<std::string_view>& oldNames,
                                   const std::vector<std::string_view>& newNames);

// For each row of oldPart, the index of the row of newPart the comparison takes for it, or -1.
std::vector<int> VokMatchRows(CVokDocPartObj& oldPart, CVokDocPartObj& newPart,
                              const CVokCompareOptions& options = {});

// Whether the change is a row's rename that only follows its part's: row names begin with the
// part's name.
bool VokRenameFollowsPart(const CVokTableChange& change);

// The row's sub type suffix as the writer puts it after the last key value: "(~X)", "(X)",
// "(!)".
CString VokSubTypeSuffix(const CVokDocRowObj& row);
