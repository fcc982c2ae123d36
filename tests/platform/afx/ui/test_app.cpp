/*
 * Provides the application that the tests run against: resource tables for dialogs, strings, a
 * menu, a toolbar and accelerators, and the window classes that use them. InstallTestApp hands the
 * tables to the host module and registers the swatch's window class, which has to happen before a
 * dialog that contains a swatch is created. The swatch control, the dialog and the plain windows
 * mostly count or log the messages they get, so a test can send input and then look at the
 * members. Reflected notifications, failing creation and self-deletion are built in for tests to
 * trigger.
 */
#include "test_app.h"

#include <QPalette>
#include <QWidget>

namespace {

constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | WS_VISIBLE;
// WS_GROUP on a label ends the group of the controls before it.
constexpr DWORD kLabel = SS_LEFT | WS_GROUP | WS_VISIBLE;

// The order of the entries is the tab order, and it also forms the groups: a group runs from one
// WS_GROUP item to the next. First and Second are one radio group because the Side box carries
// WS_GROUP, and Left and Right are another. A label stands directly before its control so that its
// mnemonic moves the focus there.
const AFX_DLGITEM kTestItems[] = {
    {"&Name:", IDC_STATIC, "STATIC", kLabel, 7, 9, 44, 8},
    {nullptr, IDC_NAME, "EDIT", kEdit | ES_UPPERCASE | ES_AUTOHSCROLL, 55, 7, 115, 12},
    {"&Read-only:", IDC_STATIC, "STATIC", kLabel, 7, 25, 44, 8},
    {"fixed text", IDC_READONLY, "EDIT", kEdit | ES_READONLY | ES_AUTOHSCROLL, 55, 23, 115, 12},
    {"Disabled:", IDC_STATIC, "STATIC", kLabel, 7, 41, 44, 8},
    {nullptr, IDC_DISABLED, "EDIT", kEdit | WS_DISABLED | ES_AUTOHSCROLL, 55, 39, 115, 12},
    {"S&hort:", IDC_STATIC, "STATIC", kLabel, 7, 57, 44, 8},
    {nullptr, IDC_SHORT, "EDIT", kEdit, 55, 55, 40, 12},
    {"&Automatic check", IDC_AUTOCHECK, "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 7, 73,
     80, 10},
    {"&Manual check", IDC_MANUALCHECK, "BUTTON", BS_CHECKBOX | WS_TABSTOP | WS_VISIBLE, 95, 73, 75,
     10},
    {"Mode", IDC_GROUPBOX, "BUTTON", BS_GROUPBOX | WS_VISIBLE, 7, 87, 80, 44},
    {"&First", IDC_FIRST, "BUTTON", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 14, 99,
     60, 10},
    {"S&econd", IDC_SECOND, "BUTTON", BS_AUTORADIOBUTTON | WS_VISIBLE, 14, 113, 60, 10},
    {"Side", IDC_STATIC, "BUTTON", BS_GROUPBOX | WS_GROUP | WS_VISIBLE, 95, 87, 75, 44},
    {"&Left", IDC_LEFT, "BUTTON", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 102, 99,
     60, 10},
    {"R&ight", IDC_RIGHT, "BUTTON", BS_AUTORADIOBUTTON | WS_VISIBLE, 102, 113, 60, 10},
    {"I&tems:", IDC_STATIC, "STATIC", kLabel, 180, 7, 73, 8},
    {nullptr, IDC_ITEMS, "LISTBOX",
     LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP |
         WS_VISIBLE,
     180, 17, 73, 114},
    {nullptr, IDC_SWATCH, CTestSwatch::kClassName, WS_BORDER | WS_TABSTOP | WS_VISIBLE | WS_GROUP,
     7, 138, 60, 14},
    {"Appl&y", IDC_APPLY, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE | WS_GROUP, 93, 138, 50,
     14},
    {"OK", IDOK, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 148, 138, 50, 14},
    {"Cancel", IDCANCEL, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 203, 138, 50, 14},
};

// Uses some of the test dialog's control IDs again, which is fine since IDs only need to be unique
// within one dialog.
const AFX_DLGITEM kFormItems[] = {
    {"&Value", IDC_STATIC, "STATIC", kLabel, 5, 7, 30, 8},
    {nullptr, IDC_NAME, "EDIT", kEdit | ES_AUTOHSCROLL, 40, 5, 100, 12},
    {"&First", IDC_FIRST, "BUTTON", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 5, 22,
     60, 10},
    {"S&econd", IDC_SECOND, "BUTTON", BS_AUTORADIOBUTTON | WS_VISIBLE, 70, 22, 60, 10},
};

// The second item names a window class that isn't registered, so the template has one control that
// can be created and one that can't.
const AFX_DLGITEM kBrokenItems[] = {
    {"OK", IDOK, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 5, 5, 50, 14},
    {nullptr, 500, "NoSuchClass", WS_VISIBLE, 5, 25, 50, 14},
};

// A confirmation with a two-line message, laid out for the narrow classic dialog face.
const AFX_DLGITEM kConfirmItems[] = {
    {"&OK", IDOK, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 145, 40, 50, 14},
    {"&Cancel", IDCANCEL, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 210, 40, 50, 14},
    {"&Don't tell me about this again", IDC_AUTOCHECK, "BUTTON",
     BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 5, 40, 107, 10},
    {"Pasting the header object replaces any existing header and the part rows as well.\nContinue "
     "?",
     IDC_STATIC, "STATIC", WS_GROUP | WS_VISIBLE, 5, 10, 250, 20},
};

// TestDialogTemplate returns the first entry by position, so the test dialog must stay at index 0.
const AFX_DLGTEMPLATE kDialogs[] = {
    {IDD_TEST_DIALOG, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 260, 159,
     "Framework Test Dialog", "MS Sans Serif", 8, kTestItems},
    {IDD_TEST_FORM, WS_CHILD, 0, 0, 0, 150, 40, nullptr, "MS Sans Serif", 8, kFormItems},
    {IDD_BROKEN, DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 50, "Broken", "MS Sans Serif",
     8, kBrokenItems},
    {IDD_CONFIRM, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 267, 66, "Confirm",
     "MS Sans Serif", 8, kConfirmItems},
};

const AFX_STRING_ENTRY kStrings[] = {
    {IDS_GREETING, "Hello from the host"},
    {IDS_SHARED, "host version"},
};

// The list is flat: MF_POPUP opens a submenu and MF_END closes it. The part after the tab is only
// text shown beside the item. The key itself works through kAccel.
const AFX_MENUITEM kMenu[] = {
    {MF_POPUP, 0, "&File"},     {MF_STRING, ID_FILE_NEW, "&New\tCtrl+N"},
    {MF_SEPARATOR, 0, nullptr}, {MF_STRING, ID_APP_EXIT, "E&xit"},
    {MF_END, 0, nullptr},
};

const AFX_MENU_TEMPLATE kMenus[] = {{IDR_TEST_MENU, kMenu}};

// The separator has no image. The first image is named like an icon theme entry, the last like a
// QStyle standard pixmap.
const AFX_TOOLBAR_BUTTON kButtons[] = {
    {ID_FILE_NEW, "document-new"},
    {ID_SEPARATOR, nullptr},
    {ID_TEST_COMMAND, "SP_DialogApplyButton"},
};

const AFX_TOOLBAR_TEMPLATE kToolBars[] = {{IDR_TEST_TOOLBAR, 16, 15, kButtons}};

const ACCEL kAccel[] = {
    {FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(ID_FILE_NEW)},
    {FVIRTKEY, static_cast<WORD>(VK_F5), static_cast<WORD>(ID_TEST_COMMAND)},
};

const AFX_ACCEL_TABLE kAccels[] = {{IDR_TEST_ACCEL, kAccel}};

// Holds the tables in static storage, so the pointer passed by InstallTestApp stays valid until
// the program ends.
const AFX_RESOURCE_TABLE kResources = {kDialogs, kStrings, kMenus, kToolBars, kAccels};

} // namespace

const AFX_RESOURCE_TABLE& TestResources() {
    return kResources;
}

// The tables and the swatch class belong together: the test dialog's template names
// CTestSwatch::kClassName, which can be created only once the class is registered. Calling it
// again registers nothing twice, as RegisterClass returns early for a known class.
void InstallTestApp() {
    AfxSetModuleResources(AfxGetHostModule(), &kResources);
    CTestSwatch::RegisterClass();
}
const AFX_DLGTEMPLATE& TestDialogTemplate() {
    return kDialogs[0];
}

int CTestSwatch::s_nLiveObjects = 0;
// Gets one entry for each window that starts in WndProcHook: the message that arrived first.
std::vector<UINT> CTestSwatch::s_firstMessages;

BEGIN_MESSAGE_MAP(CTestSwatch, CWnd)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_KEYUP()
ON_WM_SYSKEYUP()
ON_NOTIFY_REFLECT(NM_RCLICK, OnReflectedRClick)
END_MESSAGE_MAP()

LPCTSTR CTestSwatch::RegisterClass(HINSTANCE hInstance) {
    WNDCLASS wc{};
    // A null instance stands for the application's own, and UnregisterClass follows the same rule,
    // so calls without an argument refer to the same registration.
    if (hInstance == nullptr) {
        hInstance = AfxGetInstanceHandle();
    }
    // An existing registration is left alone, since registering the same name twice would fail.
    if (::GetClassInfo(hInstance, kClassName, &wc)) {
        return kClassName;
    }
    wc.style = CS_DBLCLKS;
    // New windows start in the hook, not in the framework's procedure, because a dialog creates
    // this control by class name with no C++ object behind it.
    wc.lpfnWndProc = &WndProcHook;
    wc.hInstance = hInstance;
    wc.lpszClassName = kClassName;
    // Failure leaves by exception, so the returned name is always that of a registered class.
    if (!AfxRegisterClass(&wc)) {
        AfxThrowResourceException();
    }
    return kClassName;
}

BOOL CTestSwatch::UnregisterClass(HINSTANCE hInstance) {
    return ::UnregisterClass(kClassName, hInstance != nullptr ? hInstance : AfxGetInstanceHandle());
}

// Runs for the first message of a window only. It creates the C++ object, attaches it, replaces
// itself with the framework's window procedure and passes the message on there. Attaching has to
// come before the forwarding, or the framework would find no object for the handle and the message
// would miss the handlers.
LRESULT CTestSwatch::WndProcHook(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    s_firstMessages.push_back(nMsg);
    auto* swatch = new CTestSwatch;
    swatch->Attach(hWnd);
    ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxGetAfxWndProc()));
    return ::CallWindowProc(AfxGetAfxWndProc(), hWnd, nMsg, wParam, lParam);
}

// Objects made by WndProcHook have no other owner, so they delete themselves with their window. A
// swatch must therefore live on the heap, and nothing may touch it after this call.
void CTestSwatch::PostNcDestroy() {
    delete this;
}

int CTestSwatch::OnCreate(LPCREATESTRUCT) {
    QWidget* w = GetQWidget();
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(0x2E, 0x7D, 0x32));
    w->setPalette(pal);
    // Without this, Qt wouldn't paint the palette's window color behind the widget.
    w->setAutoFillBackground(true);
    // Strong focus takes the focus by click as well as by Tab.
    w->setFocusPolicy(Qt::StrongFocus);
    return 0;
}

void CTestSwatch::OnLButtonDown(UINT, CPoint) {
    SetFocus();
    // The header lives on the stack, which is enough because SendMessage returns only after the
    // parent has handled it.
    NMHDR nm{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), NM_CLICK};
    GetParent()->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Unlike the left button, this leaves the focus where it is. The notification goes to the parent,
// and by reflection it can come back to OnReflectedRClick.
void CTestSwatch::OnRButtonDown(UINT, CPoint) {
    NMHDR nm{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), NM_RCLICK};
    GetParent()->SendMessage(WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void CTestSwatch::OnKeyUp(UINT nChar, UINT, UINT) {
    m_keysUp.push_back(nChar);
}

void CTestSwatch::OnSysKeyUp(UINT nChar, UINT, UINT) {
    m_sysKeysUp.push_back(nChar);
    // Hands the key on to default processing after logging it. OnKeyUp does not.
    Default();
}

// By MFC's rules the control's reflected handler takes the notification before the parent's map is
// asked. The separate counter here and the one in OnSwatchRClick let a test tell which side got
// it.
void CTestSwatch::OnReflectedRClick(NMHDR*, LRESULT* pResult) {
    ++m_nReflectedRClicks;
    *pResult = 1;
}

// ON_COMMAND_RANGE takes every ID from IDC_FIRST to IDC_RIGHT by number, so the four radio buttons
// must have neighboring IDs with no other control's ID between them.
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_BN_CLICKED(IDC_APPLY, OnApply)
ON_EN_KILLFOCUS(IDC_NAME, OnNameKillFocus)
ON_BN_CLICKED(IDC_MANUALCHECK, OnManualCheck)
ON_COMMAND_RANGE(IDC_FIRST, IDC_RIGHT, OnRadio)
ON_LBN_SELCHANGE(IDC_ITEMS, OnItemsSelChange)
ON_NOTIFY(NM_CLICK, IDC_SWATCH, OnSwatchClick)
ON_NOTIFY(NM_RCLICK, IDC_SWATCH, OnSwatchRClick)
ON_MESSAGE(WM_TEST_POSTED, OnTestPosted)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

BOOL CTestDialog::OnInitDialog() {
    m_bInitDialogRan = TRUE;
    // The base class runs DoDataExchange, which ties m_list to its control. The AddString calls
    // must stay after it, since before it the list has no window.
    CDialog::OnInitDialog();
    m_list.AddString("Resistor");
    m_list.AddString("Capacitor");
    m_list.AddString("Inductor with a rather long name that needs the horizontal scroll bar");
    // TRUE leaves the initial focus to the dialog.
    return TRUE;
}

// Runs in both directions, and pDX decides whether members go to the controls or come back.
// IDC_NAME is bound twice, as a control and as its text. DDX_Radio needs the first button of the
// group: m_nMode is 0 for First, 1 for Second and -1 for neither.
void CTestDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ITEMS, m_list);
    DDX_Control(pDX, IDC_NAME, m_editName);
    DDX_Check(pDX, IDC_AUTOCHECK, m_bAuto);
    DDX_Radio(pDX, IDC_FIRST, m_nMode);
    DDX_Text(pDX, IDC_NAME, m_strName);
}

void CTestDialog::OnApply() {
    ++m_nApplied;
}
void CTestDialog::OnNameKillFocus() {
    ++m_nNameKillFocus;
}

// A BS_CHECKBOX button doesn't change by itself when clicked, unlike the BS_AUTOCHECKBOX one, so
// the handler flips it.
void CTestDialog::OnManualCheck() {
    auto* box = static_cast<CButton*>(GetDlgItem(IDC_MANUALCHECK));
    box->SetCheck(box->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
}

void CTestDialog::OnRadio(UINT nID) {
    m_radioClicks.push_back(nID);
}
void CTestDialog::OnItemsSelChange() {
    ++m_nSelChanges;
}
void CTestDialog::OnSwatchClick(NMHDR*, LRESULT* pResult) {
    ++m_nSwatchClicks;
    *pResult = 0;
}
void CTestDialog::OnSwatchRClick(NMHDR*, LRESULT*) {
    ++m_nSwatchRClicksAtParent;
}

// Returning lParam lets a sender see that its message arrived here, while the log keeps each
// wParam in order of arrival.
LRESULT CTestDialog::OnTestPosted(WPARAM wParam, LPARAM lParam) {
    m_posted.push_back(wParam);
    return lParam;
}

void CTestDialog::OnContextMenu(CWnd*, CPoint point) {
    ++m_nContextMenus;
    m_ptContextMenu = point;
}

BEGIN_MESSAGE_MAP(CTestWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_WM_KEYUP()
ON_WM_SYSKEYUP()
ON_COMMAND(ID_TEST_COMMAND, OnTestCommand)
ON_UPDATE_COMMAND_UI(ID_TEST_COMMAND, OnUpdateTestCommand)
ON_UPDATE_COMMAND_UI(ID_TEST_CHECKED, OnUpdateChecked)
END_MESSAGE_MAP()

int CTestWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // Logged before the failure check, so a creation that is made to fail still leaves its entry.
    m_log.push_back(CString("create ") + lpCreateStruct->lpszName);
    if (m_bFailCreate) {
        // Returning -1 from WM_CREATE makes the window's creation fail.
        return -1;
    }
    return CWnd::OnCreate(lpCreateStruct);
}

void CTestWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    m_cx = cx;
    m_cy = cy;
    ++m_nSizes;
}

void CTestWnd::OnDestroy() {
    m_log.push_back("destroy");
    CWnd::OnDestroy();
}

void CTestWnd::OnTestCommand() {
    ++m_nCommands;
}
// Lets a test switch the command on and off through a member. The state takes effect the next time
// the user interface is updated.
void CTestWnd::OnUpdateTestCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_bCommandEnabled);
}
void CTestWnd::OnUpdateChecked(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(1);
}

void CTestWnd::OnContextMenu(CWnd* pWnd, CPoint point) {
    CString s;
    // Gives entries such as "context 10 20 self". The last word tells a click on the window itself
    // from one on a child.
    s.Format("context %d %d %s", static_cast<int>(point.x), static_cast<int>(point.y),
             pWnd == this ? "self" : "child");
    m_log.push_back(s);
}

void CTestWnd::OnKeyUp(UINT nChar, UINT nRepCnt, UINT) {
    CString s;
    // Releasing the A key, code 65, with a repeat count of 1 logs "keyup 65 1".
    s.Format("keyup %u %u", nChar, nRepCnt);
    m_log.push_back(s);
}

void CTestWnd::OnSysKeyUp(UINT nChar, UINT, UINT nFlags) {
    CString s;
    // nFlags is the upper word of the message's lParam, where KF_ALTDOWN tells whether Alt was
    // held.
    s.Format("syskeyup %u %s", nChar, (nFlags & KF_ALTDOWN) != 0 ? "alt" : "-");
    m_log.push_back(s);
}

// The flag is set before the possible delete, because no member may be touched afterwards. A test
// that wants to read it must leave m_bDeleteSelf off.
void CTestWnd::PostNcDestroy() {
    m_bPostNcDestroyRan = TRUE;
    if (m_bDeleteSelf) {
        delete this;
    }
}

// A derived map is searched before its base, so ID_TEST_COMMAND ends in OnDerivedCommand and
// m_nCommands doesn't change. The other messages still go to CTestWnd's handlers.
BEGIN_MESSAGE_MAP(CTestDerivedWnd, CTestWnd)
ON_COMMAND(ID_TEST_COMMAND, OnDerivedCommand)
END_MESSAGE_MAP()

void CTestDerivedWnd::OnDerivedCommand() {
    ++m_nDerivedCommands;
}
