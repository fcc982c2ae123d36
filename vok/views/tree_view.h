#pragma once

#include <string>
#include <unordered_set>

#include "vok/model/undo_history.h"
#include "vok/views/afx_views.h"

class CVokDoc;
class CVokDocHeaderObj;
class CVokDocPartObj;
class CVokDocRowObj;
class QLineEdit;
struct CVokUndoPlace;
struct CVokUndoStepData;

// The editor's CVokTreeView, built on the framework's CTreeView (afx/ui/tree_view.h).
//
// A part's tree label: part names are always shown in upper case, whatever the file holds.
CString VokPartLabel(const CString& name);

// The left pane: the part table as an outline (file, parts, "Header" and "Part Rows", rows).
// Its selection decides the current part and the form of the right pane; its label edits and
// commands create, rename and delete parts and rows.
class CVokTreeView : public CTreeView {
    DECLARE_DYNCREATE(CVokTreeView)
protected:
    CVokTreeView();

public:
    ~CVokTreeView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnDraw(CDC* pDC) override;
    virtual CDocument* GetDocument() const;

    int GetSelectedItemLevel();
    const CString& GetCurrentPartName() const { return m_strCurrentPartName; }
    CVokDocPartObj* GetCurrentPartObj();
    int GetItemPosition(HTREEITEM hItem);

    // Selects, expanding what leads to it, the item of pPart (nForm 0), its Header (1) or Part
    // Rows (2) item, or the item of pRow (3), so that the form follows. FALSE when the object
    // is not (or no longer) in the document.
    BOOL SelectModelItem(CVokDocPartObj* pPart, int nForm, CVokDocRowObj* pRow = nullptr);

    // Shows only the parts and rows whose names hold text (ASCII letter case aside): a part of
    // that name with all its rows, else a part with the rows of that name. The others are hidden,
    // not deleted; an empty text shows everything. The filter field above the tree calls it.
    void ApplyFilter(const CString& text);
    const CString& GetFilterText() const { return m_strFilter; }
    // The filter field above the tree, made with the tree's first fill.
    QLineEdit* GetFilterField() const;
    // After an undo (redo false) or redo of step: makes the items equal to the model again and
    // selects where the user was before (after) the step, which shows its form refreshed.
    void ShowUndoStep(const CVokUndoStepData& step, bool redo);
    // After a user action's step closed, with its description: items it added, removed or
    // renamed follow the model; what the tree's own command did to its items already is left as
    // it is. The selection stays.
    void ShowEditChanges(const CVokChangeDescription& changes);
    void SelectUndoPlace(const CVokUndoPlace& place);

protected:
    CString GetUniqueName(const CString& name, HTREEITEM parent);
    void UpdatePartRowEntries();

    int m_nNewPartCount = 0;
    CString m_strCurrentPartName;

    void OnSelchanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnBeginlabeledit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEndlabeledit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnFileNewPart();
    void OnEditDelete();
    void OnEditCopy();
    void OnEditPaste();
    void OnPhysProps();
    void OnUpdatePhysProps(CCmdUI* pCmdUI);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CVokTreeViewTestAccess;

    // A Tab released here counts only when it was also pressed here, while the tree had the
    // keyboard: the Tab that brought the keyboard in from the form must not send it back.
    BOOL m_bTabPressedHere = FALSE;
    CString m_strFilter;
    // The items the filter hid, as the tree has them hidden.
    std::unordered_set<HTREEITEM> m_hiddenItems;
    // "Part Rows" items whose rows the filter has not been applied to, because they are
    // collapsed; expanding one filters its rows.
    std::unordered_set<HTREEITEM> m_filteredRows;
    void FilterRows(HTREEITEM hRowsItem);
    // The selection that the filter hid (by its objects, as SelectModelItem takes them): it is
    // selected again once the filter shows it, unless the user chose another item meanwhile.
    struct HiddenSelection {
        CVokDocPartObj* part = nullptr;
        int form = 0;
        CVokDocRowObj* row = nullptr;
    } m_hiddenSelection;
    // The item SelectModelItem would select, found by the objects; null when they are gone.
    HTREEITEM FindModelItem(CVokDocPartObj* pPart, int nForm, CVokDocRowObj* pRow) const;

    CVokDoc* GetVokDoc() const;
    int ItemLevel(HTREEITEM hItem) const;
    // The part item above hItem (itself at level 1) and its "Part Rows" child.
    HTREEITEM PartItemOf(HTREEITEM hItem) const;
    HTREEITEM PartRowsItemOf(HTREEITEM hPart) const;
    // The part that a part item's label stands for: the one of exactly that name, else the
    // first whose name differs only in letter case (labels are upper case, names as read).
    CVokDocPartObj* FindPart(const CString& name) const;
    HTREEITEM ChildAt(HTREEITEM parent, int index) const;
    // Makes the children of rowsItem the names of part's rows.
    void SyncRowItems(HTREEITEM rowsItem, CVokDocPartObj& part);
    // Makes the items follow what changes describes; false when there is no tree to change.
    bool ApplyChanges(const CVokChangeDescription& changes);

    // The pastes of OnEditPaste, one per kind of held object.
    void PastePart(const CVokDocPartObj& held);
    void PasteHeader(const CVokDocHeaderObj& held);
    void PasteRow(const CVokDocRowObj& held);
    // Pastes part table text of the system clipboard as the kind it was copied as (a part for
    // another program's text); refused text gets a message that names its problem.
    void PasteText(int nKind, std::string text);
    // The "Part Rows" item of the part that holds hItem (a part, its children or a row).
    HTREEITEM FindPartRowsItem(HTREEITEM hItem) const;

    DECLARE_MESSAGE_MAP()
};
