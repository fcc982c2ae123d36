#pragma once

#include <vector>

#include "afx/ui/afxwin.h"

// The framework's own small test application: a dialog with every kind of control, a custom
// control of a registered window class, and message maps with every kind of entry.

inline constexpr UINT IDD_TEST_DIALOG = 100;
inline constexpr UINT IDD_TEST_FORM = 101;
inline constexpr UINT IDD_BROKEN = 102;
inline constexpr UINT IDD_CONFIRM = 103;
inline constexpr int IDC_NAME = 1001;
inline constexpr int IDC_READONLY = 1002;
inline constexpr int IDC_DISABLED = 1003;
inline constexpr int IDC_SHORT = 1004;
inline constexpr int IDC_AUTOCHECK = 1005;
inline constexpr int IDC_MANUALCHECK = 1006;
inline constexpr int IDC_GROUPBOX = 1010;
inline constexpr int IDC_FIRST = 1011;
inline constexpr int IDC_SECOND = 1012;
inline constexpr int IDC_LEFT = 1013;
inline constexpr int IDC_RIGHT = 1014;
inline constexpr int IDC_ITEMS = 1020;
inline constexpr int IDC_SWATCH = 1030;
inline constexpr int IDC_APPLY = 1040;
inline constexpr UINT IDS_GREETING = 200;
inline constexpr UINT IDS_SHARED = 201;
inline constexpr UINT IDR_TEST_MENU = 300;
inline constexpr UINT IDR_TEST_TOOLBAR = 301;
inline constexpr UINT IDR_TEST_ACCEL = 302;
inline constexpr UINT ID_TEST_COMMAND = 40001;
inline constexpr UINT ID_TEST_UNHANDLED = 40002;
inline constexpr UINT ID_TEST_CHECKED = 40003;
inline constexpr UINT WM_TEST_POSTED = WM_APP + 1;

// Registers the test resources with the host module and the custom control's class; idempotent.
void InstallTestApp();
const AFX_RESOURCE_TABLE& TestResources();
const AFX_DLGTEMPLATE& TestDialogTemplate();

// The registered custom control: paints a colour swatch, counts clicks and keys, notifies its
// parent with NM_CLICK and handles NM_RCLICK itself through reflection.
class CTestSwatch : public CWnd {
public:
    static constexpr const char* kClassName = "AfxTestSwatch";
    static LPCTSTR RegisterClass(HINSTANCE hInstance = nullptr);
    static BOOL UnregisterClass(HINSTANCE hInstance = nullptr);

    static int s_nLiveObjects;
    static std::vector<UINT> s_firstMessages;

    std::vector<UINT> m_keysUp;
    std::vector<UINT> m_sysKeysUp;
    int m_nReflectedRClicks = 0;

    CTestSwatch() { ++s_nLiveObjects; }
    ~CTestSwatch() override { --s_nLiveObjects; }

protected:
    static LRESULT WndProcHook(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnReflectedRClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class CTestDialog : public CDialog {
public:
    explicit CTestDialog(CWnd* pParent = nullptr) : CDialog(IDD_TEST_DIALOG, pParent) {}

    CListBox m_list;
    CEdit m_editName;
    int m_bAuto = FALSE;
    int m_nMode = 0;
    CString m_strName;

    int m_nApplied = 0;
    int m_nNameKillFocus = 0;
    int m_nSelChanges = 0;
    int m_nSwatchClicks = 0;
    int m_nSwatchRClicksAtParent = 0;
    std::vector<UINT> m_radioClicks;
    std::vector<WPARAM> m_posted;
    int m_nContextMenus = 0;
    CPoint m_ptContextMenu;
    BOOL m_bInitDialogRan = FALSE;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnApply();
    void OnNameKillFocus();
    void OnManualCheck();
    void OnRadio(UINT nID);
    void OnItemsSelChange();
    void OnSwatchClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSwatchRClick(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnTestPosted(WPARAM wParam, LPARAM lParam);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// A plain window with the window messages, commands and command updates.
class CTestWnd : public CWnd {
public:
    std::vector<CString> m_log;
    BOOL m_bFailCreate = FALSE;
    BOOL m_bCommandEnabled = TRUE;
    int m_nCommands = 0;
    int m_cx = -1;
    int m_cy = -1;
    int m_nSizes = 0;
    BOOL m_bPostNcDestroyRan = FALSE;
    BOOL m_bDeleteSelf = FALSE;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    void OnTestCommand();
    void OnUpdateTestCommand(CCmdUI* pCmdUI);
    void OnUpdateChecked(CCmdUI* pCmdUI);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};

// Derived map: overrides the command handler, inherits the rest.
class CTestDerivedWnd : public CTestWnd {
public:
    int m_nDerivedCommands = 0;

protected:
    void OnDerivedCommand();
    DECLARE_MESSAGE_MAP()
};
