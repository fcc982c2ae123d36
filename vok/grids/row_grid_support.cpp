#include "vok/grids/row_grid_support.h"

#include "vok/grids/grid_host.h"
#include "vok/grids/props_ctrl.h"
#include "vok/model/hint_object.h"
#include "vok/model/vok_doc.h"
#include "vok/views/main_frame.h"
#include "vok/views/tree_view.h"

CVokDocPartObj* VokGetCurrentPart() {
    auto* frame = dynamic_cast<CVokMainFrame*>(AfxGetMainWnd());
    auto* tree = frame != nullptr ? dynamic_cast<CVokTreeView*>(frame->GetTreeView()) : nullptr;
    return tree != nullptr ? tree->GetCurrentPartObj() : nullptr;
}

CVokDoc* VokGetActiveVokDoc() {
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return frame != nullptr ? dynamic_cast<CVokDoc*>(frame->GetActiveDocument()) : nullptr;
}

void VokAnnounceModelChange(CView* pSender) {
    if (CVokDoc* doc = VokGetActiveVokDoc()) {
        // UpdateAllViews leaves out pSender, so the form that made the change is not notified of
        // it; with a null sender every view is told.
        doc->UpdateAllViews(pSender, CVokHintObject::hintModelChanged, nullptr);
    }
}

CVokTableEdit VokTableEdit() {
    CVokDoc* doc = VokGetActiveVokDoc();
    return doc != nullptr ? doc->Edit() : CVokTableEdit(nullptr, nullptr);
}

CObject* VokRowEntry(CVokDocRowObj* pRow) {
    // The cast fixes which base supplies the CObject address. Lookups compare addresses, so row
    // references need to be made this way.
    return pRow != nullptr ? static_cast<CVokNamedObj*>(pRow) : nullptr;
}

CVokDocRowObj* VokLinkedRow(CVokDocPartObj* pPart, CObject* pEntry) {
    if (pPart == nullptr || pEntry == nullptr || pPart->GetObjPosition(pEntry, 0) < 0) {
        return nullptr;
    }
    return VokAsRow(pEntry);
}

CVokPropertyObj* VokLinkedProperty(CVokDocRowObj* pRow, CObject* pEntry, int nKind) {
    if (pRow == nullptr || pEntry == nullptr || pRow->GetObjPosition(pEntry, nKind) < 0) {
        return nullptr;
    }
    return VokAsProperty(pEntry);
}

BOOL VokUnlinkAddedProperty(CVokDocRowObj* pRow, CObject* pEntry) {
    CVokPropertyObj* prop = VokLinkedProperty(pRow, pEntry, CVokDocRowObj::addedProperty);
    if (prop == nullptr) {
        return FALSE;
    }
    return VokTableEdit().DeleteRowProperty(*pRow, *prop);
}

BOOL VokIsVisibleForm(const CView* pView) {
    auto* frame = dynamic_cast<CVokMainFrame*>(AfxGetMainWnd());
    if (frame == nullptr || pView == nullptr || frame->GetSplitterWnd()->GetSafeHwnd() == nullptr) {
        return FALSE;
    }
    return frame->GetSplitterWnd()->GetPane(0, 1) == pView;
}

void VokSetUpNameValueGrid(CVokPropsCtrl& grid) {
    grid.Initialize();
    grid.GetParam()->EnableUndo(FALSE);
    grid.SetRowCount(15);
    grid.SetColCount(2);
    grid.GetParam()->EnableUndo(TRUE);
    grid.SetStyleRange(CGXRange(0, 1), CGXStyle().SetValue("Name"));
    grid.SetStyleRange(CGXRange(0, 2), CGXStyle().SetValue("Value"));
    grid.HideCols(0, 0);
    grid.SetColWidth(1, 2, 175);
    grid.SetStretchCols({1, 2});
    grid.SetAutoScroll(TRUE);
}

void VokRestoreTemplateWidths(CFormView& form, const int* pIDs, int nCount) {
    const AFX_DLGTEMPLATE* pTemplate = AfxFindDialogTemplate(form.GetTemplateID());
    if (pTemplate == nullptr) {
        return;
    }
    for (int i = 0; i < nCount; ++i) {
        CWnd* control = form.GetDlgItem(pIDs[i]);
        if (control == nullptr) {
            continue;
        }
        for (const AFX_DLGITEM& item : pTemplate->items) {
            if (item.nID != pIDs[i]) {
                continue;
            }
            CRect units(item.x, item.y, item.x + item.cx, item.y + item.cy);
            form.MapDialogRect(&units);
            // In the form's client coordinates, which scroll with the form, as the controls
            // are placed; offsets from the visible corner would move them by the scrolling.
            CRect rect;
            control->GetWindowRect(&rect);
            form.ScreenToClient(&rect);
            if (rect.Width() != units.Width()) {
                control->MoveWindow(rect.left, rect.top, units.Width(), rect.Height(), TRUE);
                if (auto* grid = dynamic_cast<CGXGridWnd*>(control)) {
                    CRect client;
                    grid->GetClientRect(&client);
                    grid->SetGridRect(TRUE, &client);
                }
            }
            break;
        }
    }
}
