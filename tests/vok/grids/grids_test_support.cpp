/*
 * Sets up what the grid tests share. A global environment creates the Qt and framework application
 * objects before the first test runs and removes them after the last. A dialog template places two
 * grids among plain controls, and the derived grid class logs its callbacks so that tests can
 * compare their order. The template names the grids' window classes, so these have to be
 * registered, as CMainWindowScope does, before CreateHost runs. FillGrid then gives a grid its
 * size, headers and texts.
 */
#include "grids_test_support.h"
#include "afx/ui/qt_application.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

#include "afx/ui/qt_text.h"

namespace {

const AFX_STRING_ENTRY theHostStrings[] = {
    {148, kCopiedText},
    {149, kPastedText},
    {150, kRowDeletedText},
};
// The editor window's tool bar, for the tests in the main frame.
const AFX_TOOLBAR_BUTTON theToolBarButtons[] = {{ID_FILE_NEW, "SP_FileIcon"}};
const AFX_TOOLBAR_TEMPLATE theToolBars[] = {{128, 16, 15, theToolBarButtons}};
const AFX_RESOURCE_TABLE theHostResources{{}, theHostStrings, {}, theToolBars, {}};

constexpr DWORD kGridStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL;
// The order of the items matters to the keyboard tests: a label and then the button follow the
// first grid, while no button comes after the second one.
const AFX_DLGITEM theHostItems[] = {
    {"tree", IDC_TREE, "EDIT", WS_VISIBLE | WS_TABSTOP, 5, 5, 60, 14},
    {nullptr, IDC_GRID, "CVokPropsCtrl", kGridStyle, 5, 25, 260, 100},
    {"Rows", IDC_LABEL, "STATIC", WS_VISIBLE, 5, 130, 60, 10},
    {"Add", IDC_BUTTON, "BUTTON", WS_VISIBLE | WS_TABSTOP, 70, 128, 50, 14},
    {nullptr, IDC_ROWS, "CTestRowsCtrl", kGridStyle, 5, 145, 260, 100},
    {"note", IDC_NOTE, "EDIT", WS_VISIBLE | WS_TABSTOP, 5, 250, 60, 14},
};
const AFX_DLGTEMPLATE theHostTemplate{
    29980,       WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 270, 270, "Grids", nullptr, 8,
    theHostItems};

// The Qt application and the framework's application object of the test program.
class GridsTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_qtApp = new AfxQtApplication(m_argc, m_argv);
        // The program's own settings store: no test writes the user's.
        m_settings = std::make_unique<QTemporaryDir>();
        // The store is redirected before CWinApp is constructed, so the application object finds
        // the temporary one from the start.
        AfxSetRegistryStore(AfxFromQString(m_settings->filePath("registry.ini")));
        m_app = new CWinApp("vok_grids_tests");
        AfxSetModuleResources(AfxGetHostModule(), &theHostResources);
    }
    // Undoes SetUp in reverse: the store is let go before its directory is deleted, and the Qt
    // application goes last.
    void TearDown() override {
        delete m_app;
        AfxSetRegistryStore(CString());
        m_settings.reset();
        delete m_qtApp;
    }

private:
    // QApplication keeps references to argc and argv as long as it lives, so they are members and
    // not locals of SetUp.
    int m_argc = 1;
    char m_arg0[24] = "vok_grids_tests";
    char* m_argv[2] = {m_arg0, nullptr};
    QApplication* m_qtApp = nullptr;
    CWinApp* m_app = nullptr;
    std::unique_ptr<QTemporaryDir> m_settings;
};

// The initializer runs before main, and GoogleTest takes over and deletes the environment.
[[maybe_unused]] ::testing::Environment* const theGridsEnvironment =
    ::testing::AddGlobalTestEnvironment(new GridsTestEnvironment);

} // namespace

IMPLEMENT_DYNCREATE(CTestRowsCtrl, CVokPropsCtrl)
IMPLEMENT_VOK_GRID_CLASS(CTestRowsCtrl)

int CTestRowsCtrl::s_nLiveObjects = 0;

CTestRowsCtrl::CTestRowsCtrl() {
    ++s_nLiveObjects;
}

CTestRowsCtrl::~CTestRowsCtrl() {
    --s_nLiveObjects;
}

// Note("start", 2, 1) appends the entry "start 2,1".
void CTestRowsCtrl::Note(const char* what, ROWCOL nRow, ROWCOL nCol) {
    log.push_back(std::string(what) + " " + std::to_string(nRow) + "," + std::to_string(nCol));
}

BOOL CTestRowsCtrl::OnStartEditing(ROWCOL nRow, ROWCOL nCol) {
    Note("start", nRow, nCol);
    // Data columns count from 1, so the default 0 refuses none of them.
    if (nCol == m_nRefusedCol) {
        log.back() += " refused";
        return FALSE;
    }
    return CVokPropsCtrl::OnStartEditing(nRow, nCol);
}

void CTestRowsCtrl::OnModifyCell(ROWCOL nRow, ROWCOL nCol) {
    Note("modify", nRow, nCol);
    CVokPropsCtrl::OnModifyCell(nRow, nCol);
}

BOOL CTestRowsCtrl::OnEndEditing(ROWCOL nRow, ROWCOL nCol) {
    Note("end", nRow, nCol);
    // The text is read before the base handles it, so the log shows it as typed, outer blanks
    // included.
    log.back() += "=" + GetValueRowCol(nRow, nCol).str();
    return CVokPropsCtrl::OnEndEditing(nRow, nCol);
}

void CTestRowsCtrl::OnMovedCurrentCell(ROWCOL nRow, ROWCOL nCol) {
    Note("moved", nRow, nCol);
}

void CTestRowsCtrl::AddRow() {
    ++m_nAddedRows;
    CVokPropsCtrl::AddRow();
}

CGridTestHost::CGridTestHost() = default;

CGridTestHost::~CGridTestHost() {
    // A test may have destroyed the window already; the handle is null then.
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

BOOL CGridTestHost::CreateHost() {
    return CreateIndirect(&theHostTemplate);
}

CVokPropsCtrl* CGridTestHost::Grid() const {
    // Gives null when the control is gone or is of another class.
    return DYNAMIC_DOWNCAST(CVokPropsCtrl, GetDlgItem(IDC_GRID));
}

CTestRowsCtrl* CGridTestHost::Rows() const {
    return DYNAMIC_DOWNCAST(CTestRowsCtrl, GetDlgItem(IDC_ROWS));
}

CMainWindowScope::CMainWindowScope(CWnd* pMainWnd) : m_pOldMainWnd(AfxGetApp()->m_pMainWnd) {
    CVokPropsCtrl::RegisterClass();
    CTestRowsCtrl::RegisterClass();
    AfxGetApp()->m_pMainWnd = pMainWnd;
}

CMainWindowScope::~CMainWindowScope() {
    AfxGetApp()->m_pMainWnd = m_pOldMainWnd;
}

void FillGrid(CVokPropsCtrl& grid, const std::vector<std::vector<std::string>>& rows,
              const std::vector<std::string>& headers) {
    grid.Initialize();
    // Undo is off just for the sizing, so undoing cannot take away the rows and columns.
    grid.GetParam()->EnableUndo(FALSE);
    grid.SetRowCount(static_cast<ROWCOL>(rows.size()));
    grid.SetColCount(static_cast<ROWCOL>(headers.size()));
    grid.GetParam()->EnableUndo(TRUE);
    grid.HideCols(0, 0);
    // Row 0 holds the headers and columns count from 1, so header c comes from headers[c - 1].
    for (ROWCOL c = 1; c <= headers.size(); ++c) {
        grid.SetStyleRange(
            CGXRange(0, c),
            CGXStyle().SetValue(headers[c - 1].c_str()).SetFont(CGXFont().SetWeight(GX_FW_BOLD)));
    }
    grid.LockUpdate(TRUE);
    for (ROWCOL r = 1; r <= rows.size(); ++r) {
        // A row shorter than the headers leaves its remaining cells as they are.
        for (ROWCOL c = 1; c <= rows[r - 1].size(); ++c) {
            grid.SetStyleRange(CGXRange(r, c), CGXStyle().SetValue(rows[r - 1][c - 1].c_str()));
        }
    }
    grid.LockUpdate(FALSE);
}

CGXComboBoxWnd* RegisterYesNoControl(CVokPropsCtrl& grid) {
    auto* combo = new CGXComboBoxWnd(&grid);
    combo->Create(0x00200003, 18010);
    // The list is filled from the cell's own choice list, so the cell's style supplies the texts.
    combo->m_bFillWithChoiceList = TRUE;
    combo->m_bDispChoice = TRUE;
    combo->m_bWantArrowKeys = FALSE;
    grid.RegisterControl(yesNoControlId, combo);
    return combo;
}
