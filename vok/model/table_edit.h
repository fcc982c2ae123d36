#pragma once

#include <vector>

#include "vok/model/part_obj.h"

// Where an edit puts the objects it unlinks: a view may still hold one while the command runs,
// so they are freed only with the table (the document keeps them).
class CVokUnlinkedKeeper {
public:
    virtual ~CVokUnlinkedKeeper() = default;
    virtual void KeepUnlinkedPart(CVokDocPartObj* part) = 0;
    virtual void KeepUnlinkedRow(CVokDocRowObj* row) = 0;
    virtual void KeepUnlinkedProperty(CVokPropertyObj* property) = 0;
    virtual void KeepUnlinkedHeader(CVokDocHeaderObj* header) = 0;
};

// The user-level changes of a table, one function each. Every function opens an undo step of
// its own (joining one already open, so that a command made of several is still one step) and
// carries the whole rule of its change: a key reaches every row, a key rename renames every
// row's entry, row names follow their keys. The grids, forms and tree call these and keep only
// what they show; the rules are tested here without a window.
//
// Names and values arrive as the user's text already normalised by the caller (trimmed,
// upper-cased where the editor asks for that). A change to what is already there records
// nothing, so it neither makes a step nor marks the table modified.
class CVokTableEdit {
public:
    // parts may be null for an editor that changes only parts it was given (the part
    // operations then do nothing); keeper may be null when the history alone keeps what goes.
    CVokTableEdit(CVokGenList<1>* parts, CVokUnlinkedKeeper* keeper)
        : m_pParts(parts), m_pKeeper(keeper) {}

    // Header properties; list is CVokDocHeaderObj::keyList, injectedList or globalList. A key
    // is appended to every row's key list (row names follow), an injected property to every
    // row's injected list; a global one lives in the header only.
    CVokPropertyObj* AddHeaderProperty(CVokDocPartObj& part, int list, const CString& name,
                                       const CString& value, int optional = 1, int addAsPhys = 0);
    // Renames the header's property and the rows' entries at its position (rows without one,
    // pasted from another part, are left alone); a key rename renames the rows too.
    void RenameHeaderProperty(CVokDocPartObj& part, int list, CVokPropertyObj& property,
                              const CString& name);
    // The key or injected property of the part's header, other than except, whose name is name
    // with letter case ignored (as the reader compares them), or nullptr.
    static CVokPropertyObj* FindHeaderColumn(CVokDocPartObj& part, const CString& name,
                                             const CVokPropertyObj* except);
    // Unlinks the property and the rows' entries at its position. Row names stay until
    // something renames the rows.
    void DeleteHeaderProperty(CVokDocPartObj& part, int list, CVokPropertyObj& property);
    // The header's value; the rows keep theirs.
    void SetHeaderValue(CVokPropertyObj& property, const CString& value);
    void SetKeyOptional(CVokPropertyObj& key, int optional);
    void SetKeyAddAsPhys(CVokPropertyObj& key, int addAsPhys);

    // A row's key or injected value; the row's name follows a key's value.
    void SetRowValue(CVokDocRowObj& row, CVokPropertyObj& property, const CString& value);
    // A new row at the end with the header's key and injected values, named by its keys;
    // nullptr (and no change) when the header has no key.
    CVokDocRowObj* AddRow(CVokDocPartObj& part);
    // Unlinks rows of part, all in one step; rows not in part are skipped.
    void DeleteRows(CVokDocPartObj& part, const std::vector<CVokDocRowObj*>& rows);
    // Naming mode (CVokDocRowObj::subTypeName, subTypeSuffix, subTypeDefault) and, when given,
    // the naming text; the row is renamed by them.
    void SetRowNaming(CVokDocRowObj& row, int subType, const CString* subString = nullptr);
    // A name typed for the row: a row named by suffix whose text before the dash stays keeps
    // that mode with the new suffix; otherwise the row is named by the whole text.
    void RenameRow(CVokDocRowObj& row, const CString& name);
    // The row's added properties (row names depend on keys only).
    CVokPropertyObj* AddRowProperty(CVokDocRowObj& row, const CString& name, const CString& value);
    void RenameRowProperty(CVokDocRowObj& row, CVokPropertyObj& property, const CString& name);
    void SetRowPropertyValue(CVokDocRowObj& row, CVokPropertyObj& property, const CString& value);
    // FALSE when the property is not one of the row's added properties.
    BOOL DeleteRowProperty(CVokDocRowObj& row, CVokPropertyObj& property);

    // The orders SortRows can give. kToggle is ascending, or descending when the rows already
    // stand in ascending order, so that a second sort of one column reverses it.
    enum class SortOrder { kAscending, kDescending, kToggle };
    // Reorders part's rows by their key or injected value named name (ASCII letter case aside),
    // in VokCompareValues order. Equal values keep their order; rows without such a property go
    // last in either direction. Returns the order given (kAscending or kDescending); an order
    // that is already there records nothing.
    SortOrder SortRows(CVokDocPartObj& part, const CString& name, SortOrder order);

    // Parts. A part's rows are renamed with it.
    CVokDocPartObj* AddPart(const CString& name);
    void RenamePart(CVokDocPartObj& part, const CString& name);
    void DeletePart(CVokDocPartObj& part);

    // Pastes of what the tree's clipboard holds. A pasted part is a copy named name at the end
    // of the table; a pasted header replaces the part's header and takes its rows away; a
    // pasted row is a copy appended to the part, keeping its own lists.
    CVokDocPartObj* PastePart(const CVokDocPartObj& held, const CString& name);
    CVokDocHeaderObj* PasteHeader(CVokDocPartObj& part, const CVokDocHeaderObj& held);
    // fitToHeader: the copy takes part's header first (same-named values kept, the header's
    // values for the others, the rest as added properties).
    CVokDocRowObj* PasteRow(CVokDocPartObj& part, const CVokDocRowObj& held,
                            bool fitToHeader = false);

private:
    void KeepProperty(CVokPropertyObj* property);

    CVokGenList<1>* m_pParts;
    CVokUnlinkedKeeper* m_pKeeper;
};
