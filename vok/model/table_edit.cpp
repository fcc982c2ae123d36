/*
 * Applies user edits to a part table so that header, rows and row names stay consistent. A header
 * column and its row entries are tied by position alone, so a change to a key or injected column
 * finds its index in the header list and repeats the change at that index in the part's rows. New
 * objects are filled while recording is suspended and then linked, so undo sees the link rather
 * than the filling. Objects taken out are unlinked first and then passed to the keeper, if there
 * is one, because callers may still hold pointers to them. Row names are rebuilt last, once the
 * keys or naming text they derive from are set.
 */
#include "vok/model/table_edit.h"

#include <algorithm>
#include <strings.h>

#include "vok/model/row_header_fit.h"
#include "vok/model/undo_history.h"
#include "vok/model/value_order.h"

namespace {

// The rows' list that mirrors a header list, or -1 for the global list, which rows lack.
int rowKindOf(int list) {
    // The two enums are mapped by name, so nothing depends on their numbers agreeing. Callers must
    // test for a negative result before casting it to propertyKind.
    switch (list) {
    case CVokDocHeaderObj::keyList:
        return CVokDocRowObj::keyProperty;
    case CVokDocHeaderObj::injectedList:
        return CVokDocRowObj::injectedProperty;
    default:
        return -1;
    }
}

// The place in the walk is kept by the part itself, so nothing called inside such a loop may start
// another row walk on the same part.
void renameRows(CVokDocPartObj& part) {
    part.InitRowIteration();
    while (CVokDocRowObj* row = part.GetNextRow()) {
        row->UpdateName();
    }
}

} // namespace

// Call this after the property has left its list: the keeper takes over objects that no list holds
// any more. Null is accepted for both the keeper and the property.
void CVokTableEdit::KeepProperty(CVokPropertyObj* property) {
    if (m_pKeeper != nullptr && property != nullptr) {
        m_pKeeper->KeepUnlinkedProperty(property);
    }
}

CVokPropertyObj* CVokTableEdit::AddHeaderProperty(CVokDocPartObj& part, int list,
                                                  const CString& name, const CString& value,
                                                  int optional, int addAsPhys) {
    // Lives until the function returns, so the header's new entry and the entries added to the
    // rows fall into one step.
    const CVokUndoStep step(nullptr);
    CString strName = name;
    CString strValue = value;
    auto* property = new CVokPropertyObj(strName, strValue);
    // Built whole before it is linked, so that the model sees one change per object.
    {
        const CVokUndoSuspend building;
        property->SetValueOptional(optional);
        property->SetAddAsPhys(addAsPhys);
    }
    // Appending here and at the end of each row's list gives the new column the same index on both
    // sides, provided the row had as many entries as the header before.
    part.GetHeaderObj()->AddObj(property, list);
    const int kind = rowKindOf(list);
    if (kind < 0) {
        return property;
    }
    part.InitRowIteration();
    while (CVokDocRowObj* row = part.GetNextRow()) {
        CString strRowName = name;
        CString strRowValue = value;
        // Each row gets an object of its own, so a later SetRowValue on one row leaves the header
        // and the other rows as they are.
        row->AddPropertyObj(new CVokPropertyObj(strRowName, strRowValue),
                            static_cast<CVokDocRowObj::propertyKind>(kind), 0);
        if (kind == CVokDocRowObj::keyProperty) {
            row->UpdateName();
        }
    }
    return property;
}

void CVokTableEdit::RenameHeaderProperty(CVokDocPartObj& part, int list, CVokPropertyObj& property,
                                         const CString& name) {
    const CVokUndoStep step(nullptr);
    const int pos = part.GetHeaderObj()->GetObjPosition(&property, list);
    // The qualified call runs the base class's SetName, whatever CVokPropertyObj declares under
    // that name. It runs even when the property is not in the list; in that case only the property
    // is renamed and no row is touched.
    property.CVokNamedObj::SetName(name);
    const int kind = rowKindOf(list);
    if (kind < 0 || pos < 0) {
        return;
    }
    part.InitRowIteration();
    while (CVokDocRowObj* row = part.GetNextRow()) {
        // A row pasted from another part may have fewer entries than the header.
        if (CVokPropertyObj* entry =
                row->GetPropertyObjAt(pos, static_cast<CVokDocRowObj::propertyKind>(kind))) {
            entry->CVokNamedObj::SetName(name);
        }
        if (kind == CVokDocRowObj::keyProperty) {
            row->UpdateName();
        }
    }
}

CVokPropertyObj* CVokTableEdit::FindHeaderColumn(CVokDocPartObj& part, const CString& name,
                                                 const CVokPropertyObj* except) {
    CVokDocHeaderObj* header = part.GetHeaderObj();
    // Keys are searched before injected columns, so when both lists hold the name the key is
    // returned. Passing the property being renamed as except lets it keep its own name or change
    // only its letter case.
    for (int list : {CVokDocHeaderObj::keyList, CVokDocHeaderObj::injectedList}) {
        CObList& entries = *header->GetList(list);
        for (POSITION pos = entries.GetHeadPosition(); pos != nullptr;) {
            CVokPropertyObj* property = VokAsProperty(entries.GetNext(pos));
            if (property != nullptr && property != except &&
                property->GetName().CompareNoCase(name) == 0) {
                return property;
            }
        }
    }
    return nullptr;
}

void CVokTableEdit::DeleteHeaderProperty(CVokDocPartObj& part, int list,
                                         CVokPropertyObj& property) {
    const CVokUndoStep step(nullptr);
    CVokDocHeaderObj* header = part.GetHeaderObj();
    // The index has to be read while the property is still linked; afterwards it is the only link
    // to the matching row entries.
    const int pos = header->GetObjPosition(&property, list);
    if (pos < 0) {
        return;
    }
    header->DeleteObjAt(pos, list);
    KeepProperty(&property);
    const int kind = rowKindOf(list);
    if (kind < 0) {
        return;
    }
    const auto rowKind = static_cast<CVokDocRowObj::propertyKind>(kind);
    part.InitRowIteration();
    while (CVokDocRowObj* row = part.GetNextRow()) {
        // A row with fewer entries than the header has nothing at pos to lose.
        if (CVokPropertyObj* entry = row->GetPropertyObjAt(pos, rowKind)) {
            row->DeletePropertyObj(pos, rowKind);
            KeepProperty(entry);
        }
    }
}

void CVokTableEdit::SetHeaderValue(CVokPropertyObj& property, const CString& value) {
    const CVokUndoStep step(nullptr);
    property.SetValue(value);
}

void CVokTableEdit::SetKeyOptional(CVokPropertyObj& key, int optional) {
    const CVokUndoStep step(nullptr);
    key.SetValueOptional(optional);
}

void CVokTableEdit::SetKeyAddAsPhys(CVokPropertyObj& key, int addAsPhys) {
    const CVokUndoStep step(nullptr);
    key.SetAddAsPhys(addAsPhys);
}

void CVokTableEdit::SetRowValue(CVokDocRowObj& row, CVokPropertyObj& property,
                                const CString& value) {
    const CVokUndoStep step(nullptr);
    property.SetValue(value);
    // Runs for injected values too, although only a key's value can alter the name.
    row.UpdateName();
}

CVokDocRowObj* CVokTableEdit::AddRow(CVokDocPartObj& part) {
    CVokDocHeaderObj* header = part.GetHeaderObj();
    // Tested before the step opens, so a refused row leaves no trace in the history.
    if (header == nullptr || header->GetList(CVokDocHeaderObj::keyList)->IsEmpty()) {
        return nullptr;
    }
    const CVokUndoStep step(nullptr);
    auto* row = new CVokDocRowObj;
    {
        const CVokUndoSuspend building;
        auto copyList = [&](int list, CVokDocRowObj::propertyKind kind) {
            header->InitIteration(list);
            while (CVokPropertyObj* property = VokAsProperty(header->GetNext(list))) {
                // Copies the header's property, so the row starts with the header's values but
                // shares no object with it. Going through the lists in header order gives the
                // columns matching positions.
                row->AddPropertyObj(new CVokPropertyObj(*property), kind, 0);
            }
        };
        copyList(CVokDocHeaderObj::keyList, CVokDocRowObj::keyProperty);
        copyList(CVokDocHeaderObj::injectedList, CVokDocRowObj::injectedProperty);
    }
    part.AddRowObj(row);
    // Done after linking because row names begin with the part's name, which the row can only get
    // from the part it belongs to.
    row->UpdateName();
    return row;
}

void CVokTableEdit::DeleteRows(CVokDocPartObj& part, const std::vector<CVokDocRowObj*>& rows) {
    const CVokUndoStep step(nullptr);
    for (CVokDocRowObj* row : rows) {
        // Looked up afresh for each row, as every deletion shifts the rows behind it. A row listed
        // twice is no longer found the second time and is skipped.
        const int pos = row != nullptr ? part.GetRowPosition(row) : -1;
        if (pos < 0) {
            continue;
        }
        // By position: by name, a row sharing its name with an earlier one would take that
        // one out instead.
        part.DeleteRowObj(pos);
        if (m_pKeeper != nullptr) {
            m_pKeeper->KeepUnlinkedRow(row);
        }
    }
}

CVokTableEdit::SortOrder CVokTableEdit::SortRows(CVokDocPartObj& part, const CString& name,
                                                 SortOrder order) {
    struct Entry {
        CVokDocRowObj* row;
        const CVokPropertyObj* value; // null: the row has no property of that name
    };
    std::vector<Entry> rows;
    part.InitRowIteration();
    while (CVokDocRowObj* row = part.GetNextRow()) {
        const CVokPropertyObj* found = nullptr;
        // The first match wins, keys before injected values. ForEachObj is not stopped early, so
        // the test for a null found keeps a later namesake from replacing it.
        for (auto kind : {CVokDocRowObj::keyProperty, CVokDocRowObj::injectedProperty}) {
            row->ForEachObj(kind, [&](CObject* obj) {
                const CVokPropertyObj* prop = VokAsProperty(obj);
                if (found == nullptr && prop != nullptr &&
                    ::strcasecmp(prop->GetName().GetString(), name.GetString()) == 0) {
                    found = prop;
                }
            });
        }
        rows.push_back({row, found});
    }
    // A row with a value precedes one without in both directions, and two rows without one count
    // as equal, which keeps this a valid ordering for the sort. With values 2, none, 1 the result
    // is 1, 2, none ascending and 2, 1, none descending. Reversing an ascending result instead
    // would put the empty row first and turn equal rows around.
    auto before = [](const Entry& a, const Entry& b, bool descending) {
        if (a.value == nullptr || b.value == nullptr) {
            return a.value != nullptr && b.value == nullptr;
        }
        const int c = VokCompareValues(a.value->GetValue().view(), b.value->GetValue().view());
        return descending ? c > 0 : c < 0;
    };
    auto ascending = [&](const Entry& a, const Entry& b) { return before(a, b, false); };
    if (order == SortOrder::kToggle) {
        // Rows that are all equal, or no rows, count as ascending, so a toggle then answers
        // kDescending although nothing moves.
        order = std::is_sorted(rows.begin(), rows.end(), ascending) ? SortOrder::kDescending
                                                                    : SortOrder::kAscending;
    }
    std::vector<Entry> sorted = rows;
    const bool descending = order == SortOrder::kDescending;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const Entry& a, const Entry& b) { return before(a, b, descending); });
    // Compared by row identity, not by value, so the list is rebuilt only if some row really
    // changes place.
    if (std::equal(rows.begin(), rows.end(), sorted.begin(),
                   [](const Entry& a, const Entry& b) { return a.row == b.row; })) {
        return order;
    }
    const CVokUndoStep step("Sort Rows");
    // Relinked rather than moved: one record for the whole list and one per row, which undo
    // turns back into exactly the old order. The rows keep their parent.
    part.DeleteAllRowObjects();
    for (const Entry& entry : sorted) {
        part.AddObj(static_cast<CVokNamedObj*>(entry.row), 0);
    }
    return order;
}

void CVokTableEdit::SetRowNaming(CVokDocRowObj& row, int subType, const CString* subString) {
    const CVokUndoStep step(nullptr);
    row.SetSubType(subType);
    // Null leaves the present naming text alone, whereas an empty string replaces it. Both
    // settings must be in place before UpdateName, which builds the name from them.
    if (subString != nullptr) {
        row.SetSubString(*subString);
    }
    row.UpdateName();
}

void CVokTableEdit::RenameRow(CVokDocRowObj& row, const CString& name) {
    const CVokUndoStep step("Rename Row");
    // Taken before SetName, because the test below compares the text up to the dash in the old and
    // new names.
    const CString oldName = row.GetName();
    row.SetName(name);
    const int dash = name.Find('-');
    // Only the first dash counts. For a suffix row "R-10", typing "R-22-B" matches on "R-" and
    // stores the suffix "22-B"; typing "C-22" differs before the dash, so the row is named by the
    // whole text. Without the dash >= 0 test, a name with no dash would compare two empty prefixes
    // and pass as a suffix.
    if (row.GetSubType() == CVokDocRowObj::subTypeSuffix && dash >= 0 &&
        oldName.Left(dash + 1) == name.Left(dash + 1)) {
        row.SetSubString(name.Mid(dash + 1));
    } else {
        row.SetSubType(CVokDocRowObj::subTypeName);
        row.SetSubString(name);
    }
}

CVokPropertyObj* CVokTableEdit::AddRowProperty(CVokDocRowObj& row, const CString& name,
                                               const CString& value) {
    const CVokUndoStep step(nullptr);
    CString strName = name;
    CString strValue = value;
    auto* property = new CVokPropertyObj(strName, strValue);
    row.AddPropertyObj(property, CVokDocRowObj::addedProperty, 0);
    return property;
}

void CVokTableEdit::RenameRowProperty(CVokDocRowObj& /*row*/, CVokPropertyObj& property,
                                      const CString& name) {
    const CVokUndoStep step(nullptr);
    property.CVokNamedObj::SetName(name);
}

void CVokTableEdit::SetRowPropertyValue(CVokDocRowObj& /*row*/, CVokPropertyObj& property,
                                        const CString& value) {
    const CVokUndoStep step(nullptr);
    property.SetValue(value);
}

BOOL CVokTableEdit::DeleteRowProperty(CVokDocRowObj& row, CVokPropertyObj& property) {
    // Found by object among the added properties only, so a key or injected property gives FALSE
    // and opens no step.
    const int pos = row.GetObjectPosition(&property, CVokDocRowObj::addedProperty);
    if (pos < 0) {
        return FALSE;
    }
    const CVokUndoStep step(nullptr);
    row.DeletePropertyObj(pos, CVokDocRowObj::addedProperty);
    KeepProperty(&property);
    return TRUE;
}

CVokDocPartObj* CVokTableEdit::AddPart(const CString& name) {
    if (m_pParts == nullptr) {
        return nullptr;
    }
    const CVokUndoStep step("New Part");
    CString strName = name;
    auto* part = new CVokDocPartObj(strName);
    m_pParts->AddObj(static_cast<CVokNamedObj*>(part), 0);
    return part;
}

void CVokTableEdit::RenamePart(CVokDocPartObj& part, const CString& name) {
    const CVokUndoStep step("Rename Part");
    part.SetName(name);
    renameRows(part);
}

void CVokTableEdit::DeletePart(CVokDocPartObj& part) {
    // Without a table the position is -1, which takes the same way out as a part that is not in
    // it.
    const int pos =
        m_pParts != nullptr ? m_pParts->GetObjPosition(static_cast<CVokNamedObj*>(&part), 0) : -1;
    if (pos < 0) {
        return;
    }
    const CVokUndoStep step("Delete Part");
    m_pParts->DeleteObjAt(pos, 0);
    if (m_pKeeper != nullptr) {
        m_pKeeper->KeepUnlinkedPart(&part);
    }
}

CVokDocPartObj* CVokTableEdit::PastePart(const CVokDocPartObj& held, const CString& name) {
    if (m_pParts == nullptr) {
        return nullptr;
    }
    const CVokUndoStep step("Paste Part");
    // Pasting works on a copy and leaves held untouched, so the same held part can be pasted again
    // under another name.
    auto* part = new CVokDocPartObj(held);
    {
        // Named and its rows renamed before it enters the table: one change, the link.
        const CVokUndoSuspend building;
        part->SetName(name);
        renameRows(*part);
    }
    m_pParts->AddObj(static_cast<CVokNamedObj*>(part), 0);
    return part;
}

CVokDocHeaderObj* CVokTableEdit::PasteHeader(CVokDocPartObj& part, const CVokDocHeaderObj& held) {
    const CVokUndoStep step("Paste Header");
    auto* header = new CVokDocHeaderObj(held);
    CVokDocHeaderObj* previous = part.ReplaceHeaderObj(header);
    if (m_pKeeper != nullptr && previous != nullptr) {
        m_pKeeper->KeepUnlinkedHeader(previous);
    }
    header->SetPart(&part);
    // Collected before the list is emptied, since afterwards the part can no longer name the rows
    // that the keeper has to take.
    std::vector<CVokDocRowObj*> removed;
    part.InitRowIteration();
    while (CVokDocRowObj* row = part.GetNextRow()) {
        removed.push_back(row);
    }
    part.DeleteAllRowObjects();
    if (m_pKeeper != nullptr) {
        for (CVokDocRowObj* row : removed) {
            m_pKeeper->KeepUnlinkedRow(row);
        }
    }
    return header;
}

CVokDocRowObj* CVokTableEdit::PasteRow(CVokDocPartObj& part, const CVokDocRowObj& held,
                                       bool fitToHeader) {
    const CVokUndoStep step("Paste Row");
    auto* row = new CVokDocRowObj(held);
    // Unless fitted, the row keeps the lists it came with, which may be shorter than the header's;
    // that is why the column edits above check for a missing entry. Fitting comes before linking
    // so that it is not recorded separately.
    if (CVokDocHeaderObj* header = part.GetHeaderObj(); fitToHeader && header != nullptr) {
        // The copy is not in the table yet: the step records its arrival whole.
        const CVokUndoSuspend building;
        VokFitRowToHeader(*row, *header);
    }
    part.AddRowObj(row);
    row->UpdateName();
    return row;
}
