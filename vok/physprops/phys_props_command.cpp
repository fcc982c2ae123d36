// The tree's physical-properties command: a part row's JEDEC_TYPE and ALT_SYMBOLS values go to
// the back end, and what it returns is written into the row.

#include <memory>
#include <optional>

#include "services/back_end.h"
#include "vok/model/undo_history.h"
#include "vok/model/vok_doc.h"
#include "vok/physprops/back_end_host.h"
#include "vok/resources/resource.h"
#include "vok/views/status_text.h"
#include "vok/views/tree_view.h"

namespace {

// The value list of one run; its records go with it, however the command ends.
class ValueList : public CObArray {
public:
    ValueList() { SetSize(0, 1); }
    ValueList(const ValueList&) = delete;
    ValueList& operator=(const ValueList&) = delete;
    ~ValueList() {
        for (int i = 0; i < GetSize(); ++i) {
            delete GetAt(i);
        }
        SetSize(0);
    }
};

} // namespace

void CVokTreeView::OnUpdatePhysProps(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetSelectedItemLevel() == 3);
}

void CVokTreeView::OnPhysProps() {
    const CVokUndoStep step("Physical Properties");
    std::optional<CWaitCursor> wait(std::in_place);
    CVokDoc* doc = GetVokDoc();
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM selected = tree.GetSelectedItem();
    if (doc == nullptr || m_strCurrentPartName.IsEmpty() || selected == nullptr) {
        return;
    }
    CString rowName = tree.GetItemText(selected);
    HTREEITEM parent = tree.GetParentItem(selected);
    HTREEITEM grandparent = parent != nullptr ? tree.GetParentItem(parent) : nullptr;
    if (rowName.IsEmpty() || grandparent == nullptr) {
        return;
    }
    CString partName = tree.GetItemText(grandparent);
    if (partName.IsEmpty()) {
        return;
    }
    if (doc->m_pProject == nullptr) {
        // Without a project the back end cannot run; say so rather than do nothing silently.
        VokShowStatusText(IDS_VOK_NEEDS_PROJECT, "Physical properties need a project file");
        return;
    }

    ValueList list;
    const int count = doc->GetBackendPropList(m_strCurrentPartName, rowName, list);
    if (count == 0) {
        AfxMessageBox("No physical properties found", MB_OK);
        return;
    }
    if (count == -1) {
        AfxMessageBox("ERROR:Duplicate physical properties found", MB_OK);
        return;
    }
    wait.reset();

    CVokBackEndHost* host = VokBackEndHost();
    auto backEnd = std::make_unique<CBackEndMain>(CString("NO_FEATURE"));
    backEnd->SetValues(&list, doc->m_pProject);
    backEnd->SetToolObject(host != nullptr ? host->GetToolManager() : nullptr);
    if (doc->m_bProjectFile) {
        backEnd->SetProjectFile(doc->m_strProjectFile);
    }
    backEnd->StartBackEnd();
    doc->PropagatePropValues(partName, rowName, list);
    // This back end changes nothing when it refuses its project file; it says why.
    CString problems;
    const CStringList& reported = backEnd->GetProblems();
    for (POSITION pos = reported.GetHeadPosition(); pos != nullptr;) {
        problems += "\n" + reported.GetNext(pos);
    }
    // The run consumes the project; the back end goes after it.
    delete doc->m_pProject;
    doc->m_pProject = nullptr;
    backEnd.reset();
    if (host != nullptr) {
        host->SupplyProject(*doc);
    }
    if (!problems.IsEmpty()) {
        AfxMessageBox("The back end refused the project file and changed no value:" + problems,
                      MB_OK | MB_ICONERROR);
    }
}
