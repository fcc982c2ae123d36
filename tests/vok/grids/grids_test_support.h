#pragma once

#include <string>
#include <vector>

#include "afx/ui/afxwin.h"
#include "grid/grid_view.h"
#include "vok/grids/grid_host.h"
#include "vok/grids/props_ctrl.h"

inline constexpr int IDC_TREE = 1000;
inline constexpr int IDC_GRID = 1001;
inline constexpr int IDC_LABEL = 1002;
inline constexpr int IDC_BUTTON = 1003;
inline constexpr int IDC_ROWS = 1004;
inline constexpr int IDC_NOTE = 1005;

// The status texts the host's strings 148 to 150 give.
inline constexpr const char* kCopiedText = "Cells copied";
inline constexpr const char* kPastedText = "Cells pasted";
inline constexpr const char* kRowDeletedText = "Row deleted";

// A grid class of its own, as the property grids derive from the base: it writes down the
// callbacks the kit makes and the rows it adds, and refuses the edits the test names.
class CTestRowsCtrl : public CVokPropsCtrl {
    DECLARE_DYNCREATE(CTestRowsCtrl)
    DECLARE_VOK_GRID_CLASS(CTestRowsCtrl)
public:
    CTestRowsCtrl();
    ~CTestRowsCtrl() override;

    static int s_nLiveObjects;
    std::vector<std::string> log;
    // Cells in this column refuse editing.
    ROWCOL m_nRefusedCol = 0;
    int m_nAddedRows = 0;

    BOOL OnStartEditing(ROWCOL nRow, ROWCOL nCol) override;
    void OnModifyCell(ROWCOL nRow, ROWCOL nCol) override;
    BOOL OnEndEditing(ROWCOL nRow, ROWCOL nCol) override;
    void OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol) override;
    void AddRow() override;

    CVokCtrlHelper& Helper() { return m_helper; }
    const CString& StartValue() const { return m_strStartValue; }

private:
    void Note(const char* what, ROWCOL nRow, ROWCOL nCol);
};

// The stand-in for the editor's main window: a dialog with a tree pane (an edit control), a
// grid of the base class, a label, a button, a grid of the derived class and an edit, in that
// order. It records the status texts and the modified flag.
class CGridTestHost : public CDialog, public CVokGridHost {
public:
    CGridTestHost();
    ~CGridTestHost() override;

    BOOL CreateHost();

    void ShowGridStatusText(LPCTSTR lpszText) override { statusTexts.emplace_back(lpszText); }
    CWnd* GetGridTreePane() override { return bHasTree ? GetDlgItem(IDC_TREE) : nullptr; }

    CVokPropsCtrl* Grid() const;
    CTestRowsCtrl* Rows() const;

    std::vector<std::string> statusTexts;
    bool bHasTree = true;
};

// Registers the grid classes and the host's strings once, and makes the host the
// application's main window for the lifetime of the object.
class CMainWindowScope {
public:
    explicit CMainWindowScope(CWnd* pMainWnd);
    ~CMainWindowScope();
    CMainWindowScope(const CMainWindowScope&) = delete;
    CMainWindowScope& operator=(const CMainWindowScope&) = delete;

private:
    CWnd* m_pOldMainWnd;
};

// Fills a grid as a form does: counts with undo off, bold headers, hidden row headers.
void FillGrid(CVokPropsCtrl& grid, const std::vector<std::vector<std::string>>& rows,
              const std::vector<std::string>& headers);
// Registers the Yes/No drop-down list control under yesNoControlId.
CGXComboBoxWnd* RegisterYesNoControl(CVokPropsCtrl& grid);
