// The document's side of the physical-properties command: collecting a row's back-end values and
// writing back what the back end returned.

#include "services/back_end.h"
#include "vok/model/hint_from_changes.h"
#include "vok/model/part_obj.h"
#include "vok/model/vok_doc.h"
#include "vok/physprops/back_end_host.h"
#include "vok/views/afx_views.h"

namespace {

// The part is found through a temporary key object that carries only its name, and the row is then
// looked up inside that part. A null result means that either of the two is absent; both callers
// then leave without touching the table.
CVokDocRowObj* findRow(CVokPartList& parts, CString& partName, CString& rowName) {
    CVokNamedObj key(partName);
    CVokDocPartObj* part = VokAsPart(parts.FindObj(&key, 0));
    return part != nullptr ? part->FindRowObj(rowName) : nullptr;
}

} // namespace

// The cast goes sideways from the application object to its host base and is decided at run time,
// so a null application also gives null.
CVokBackEndHost* VokBackEndHost() {
    return dynamic_cast<CVokBackEndHost*>(AfxGetApp());
}

int CVokDoc::IsBackendProperty(CString& name) {
    return CBackEndValueTable::IsPhysicalProperty(name) ? 1 : 0;
}

// Letter case is ignored, and elements that are not CVokPhysPropValue records are passed over.
int CVokDoc::IsDuplicateProperty(CString& name, CObArray& list) {
    for (int i = 0; i < list.GetSize(); ++i) {
        auto* record = dynamic_cast<CVokPhysPropValue*>(list.GetAt(i));
        if (record != nullptr && record->m_strPropName.CompareNoCase(name) == 0) {
            return 1;
        }
    }
    return 0;
}

// Returns how many records were appended, 0 for an unknown row or no matching property, and -1 for
// a duplicate. The caller owns the records and must free them after -1 too, since those appended
// before the duplicate stay in the list.
int CVokDoc::GetBackendPropList(CString& partName, CString& rowName, CObArray& list) {
    CVokDocRowObj* row = findRow(m_partList, partName, rowName);
    if (row == nullptr) {
        return 0;
    }
    int count = 0;
    // Key properties select the row; only what the row supplies or adds goes to the back end.
    for (auto kind : {CVokDocRowObj::injectedProperty, CVokDocRowObj::addedProperty}) {
        // The section travels with the record so that PropagatePropValues can write the value back
        // to the same kind of property.
        const int section = kind == CVokDocRowObj::injectedProperty
                                ? CVokPhysPropValue::sectionInjected
                                : CVokPhysPropValue::sectionAdded;
        row->InitPropertyIteration(kind);
        while (CVokPropertyObj* prop = row->GetNextProperty(kind)) {
            CString name = prop->GetName();
            if (!IsBackendProperty(name)) {
                continue;
            }
            // The list spans both kinds: if JEDEC_TYPE was taken from the injected properties and
            // turns up again among the added ones, the result is -1.
            if (IsDuplicateProperty(name, list)) {
                return -1;
            }
            auto* record = new CVokPhysPropValue;
            record->m_strPropName = name;
            record->m_strPropValue = prop->GetValue();
            record->m_nSection = section;
            list.Add(record);
            ++count;
        }
    }
    return count;
}

void CVokDoc::PropagatePropValues(CString& partName, CString& rowName, CObArray& list) {
    CVokDocRowObj* row = findRow(m_partList, partName, rowName);
    if (row == nullptr) {
        return;
    }
    // What the back end wrote is one step of this table's history, which marks the table.
    MakeUndoRecorder();
    const CVokUndoStep step("Import Physical Properties");
    const CVokChangeWatch watch;
    CVokTableEdit edit = Edit();
    bool spoiled = false;
    for (int i = 0; i < list.GetSize() && !spoiled; ++i) {
        auto* record = dynamic_cast<CVokPhysPropValue*>(list.GetAt(i));
        if (record == nullptr || (record->m_nSection != CVokPhysPropValue::sectionInjected &&
                                  record->m_nSection != CVokPhysPropValue::sectionAdded)) {
            // A record the back end spoiled ends the pass, and the views are not refreshed.
            spoiled = true;
            // The loop condition tests the flag next and stops. Values set from earlier records
            // stay in the row.
            continue;
        }
        const auto kind = record->m_nSection == CVokPhysPropValue::sectionInjected
                              ? CVokDocRowObj::injectedProperty
                              : CVokDocRowObj::addedProperty;
        row->InitPropertyIteration(kind);
        while (CVokPropertyObj* prop = row->GetNextProperty(kind)) {
            CString name = prop->GetName();
            // Values are compared without letter case, so a returned "soic14" does not replace
            // "SOIC14" and records no change.
            if (IsBackendProperty(name) && name.CompareNoCase(record->m_strPropName) == 0 &&
                prop->GetValue().CompareNoCase(record->m_strPropValue) != 0) {
                edit.SetRowValue(*row, *prop, record->m_strPropValue);
            }
        }
    }
    if (spoiled ||
        !VokHintFromChanges(watch.Changes(), CVokHintKind::physPropsPropagated, theHintObject)) {
        return;
    }
    CWnd* main = AfxGetMainWnd();
    auto* frame = main != nullptr ? dynamic_cast<CFrameWnd*>(main) : nullptr;
    // The active document's views are refreshed if the main window is a frame that has one,
    // otherwise this document's own.
    CDocument* active = frame != nullptr ? frame->GetActiveDocument() : nullptr;
    (active != nullptr ? active : this)
        ->UpdateAllViews(nullptr, CVokHintObject::hintModelChanged, nullptr);
}
