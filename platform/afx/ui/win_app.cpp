/*
 * Runs the life of the application: start-up, the Qt event loop with idle work, file commands,
 * registry settings and shutdown. The CWinApp constructor records the one instance, so it must
 * exist before AfxWinMain is called. AfxWinMain stores the arguments, makes sure there is a Qt
 * application, then calls InitInstance and Run, or ExitInstance directly when InitInstance fails.
 * File commands go to a document manager that is created through a registered factory when first
 * needed. Profile reads and writes open and close their registry key on each call and keep nothing
 * cached.
 */
#include "afx/ui/win_app.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "afx/ui/qt_application.h"
#include "afx/ui/resources.h"
#include "afx/ui/services.h"
#include "afx/ui/window_internal.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnFileMruFile)
END_MESSAGE_MAP()

namespace {

CWinApp* g_pApp = nullptr;
AfxDocManagerFactory g_pfnDocManagerFactory = nullptr;
// Set only when AfxWinInit created the Qt application; it stays null when the host brought its
// own, so AfxWinTerm never deletes the host's object.
QApplication* g_pOwnedQtApp = nullptr;
// A stand-alone argument vector for callers that have none. Qt keeps references to the count and
// the array for the life of the application object, so they must be static.
int g_argc = 1;
char g_argv0[] = "afx";
char* g_argv[] = {g_argv0, nullptr};

} // namespace

void AfxSetDocManagerFactory(AfxDocManagerFactory pfnFactory) {
    // Takes effect only until the manager exists: DocManager calls the factory once and then keeps
    // the result.
    g_pfnDocManagerFactory = pfnFactory;
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

CWnd* AfxGetMainWnd() {
    return g_pApp != nullptr ? g_pApp->GetMainWnd() : nullptr;
}

LPCTSTR AfxGetAppName() {
    return g_pApp != nullptr && g_pApp->m_pszAppName != nullptr ? g_pApp->m_pszAppName : "";
}

HINSTANCE AfxGetInstanceHandle() {
    return AfxGetHostModule();
}

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    if (g_pApp != nullptr) {
        std::fprintf(stderr, "afx: a second application object was created\n");
        std::abort();
    }
    g_pApp = this;
    if (lpszAppName != nullptr) {
        m_strAppName = lpszAppName;
        // Points into m_strAppName, so that string must not change while the pointer is in use.
        m_pszAppName = m_strAppName;
    }
    m_hInstance = AfxGetHostModule();
}

CWinApp::~CWinApp() {
    // The application owns the manager that the factory returned.
    delete m_pDocManager;
    m_pDocManager = nullptr;
    if (g_pApp == this) {
        g_pApp = nullptr;
    }
}

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
    // Flags are ignored here and the first plain argument wins: "-x a.txt b.txt" asks to open
    // a.txt. A derived class overrides this to handle its own flags.
    if (bFlag) {
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        m_nShellCommand = FileOpen;
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    for (int i = 1; i < m_argc; ++i) {
        const char* arg = m_argv[i];
        if (arg == nullptr) {
            continue;
        }
        // A lone "-" or "/" is a file name; Linux paths start with "/", so only "-" marks flags.
        BOOL flag = arg[0] == '-' && arg[1] != '\0';
        // The dash is removed before the call, so "-x" arrives as "x" with the flag set.
        rCmdInfo.ParseParam(flag ? arg + 1 : arg, flag, i == m_argc - 1);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        // Success is judged by whether a main window exists. An application without a document
        // manager has nothing to create, so it succeeds too.
        return m_pMainWnd != nullptr || m_pDocManager == nullptr ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    default:
        return TRUE;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    // Reads the member directly, because DocManager() would create a manager at exit just to save
    // its settings.
    if (m_pDocManager != nullptr) {
        m_pDocManager->SaveStdProfileSettings();
    }
    return 0;
}

BOOL CWinApp::OnIdle(LONG lCount) {
    // Only the first idle call after a wake-up refreshes, which keeps the handlers from running on
    // every pass.
    if (lCount == 0 && m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr) {
        // Tool bar buttons and other command-update items refresh when the loop goes idle.
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
        m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    }
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

int CWinApp::Run() {
    auto* qtApp = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (qtApp == nullptr) {
        return ExitInstance();
    }
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QMetaObject::Connection idle;
    QMetaObject::Connection awake;
    if (dispatcher != nullptr) {
        idle =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qtApp, [this]() {
                AfxDispatchScope scope;
                // The count is 0 after a wake-up, so OnIdle refreshes the command items and
                // returns FALSE; the count then becomes 1 and further calls skip the refresh until
                // awake sets it to 0 again.
                if (OnIdle(m_lIdleCount)) {
                    ++m_lIdleCount;
                } else {
                    m_lIdleCount = 1;
                }
            });
        awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, qtApp,
                                 [this]() { m_lIdleCount = 0; });
    }
    // The loop ends when the main window goes (its destruction quits) or on OnAppExit.
    QApplication::setQuitOnLastWindowClosed(false);
    // A main window destroyed during InitInstance has already asked to quit, and a quit before
    // exec() has no effect, so entering the loop would hang. An application that never had a main
    // window still enters it.
    if (m_pMainWnd == nullptr || ::IsWindow(m_pMainWnd->m_hWnd)) {
        QApplication::exec();
    }
    // Both lambdas capture this, so they must not stay connected to a dispatcher that can outlive
    // the application object.
    QObject::disconnect(idle);
    QObject::disconnect(awake);
    return ExitInstance();
}

void CWinApp::DoWaitCursor(int nCode) {
    // Calls nest: +1, +1, -1 leaves 1. An unmatched -1 is held at zero so that it cannot cancel a
    // later +1.
    m_nWaitCursorCount += nCode;
    if (m_nWaitCursorCount < 0) {
        m_nWaitCursorCount = 0;
    }
}

CDocManager* CWinApp::DocManager() {
    // Without a factory the result is null, and the forwarding methods then do nothing or return
    // null or FALSE.
    if (m_pDocManager == nullptr && g_pfnDocManagerFactory != nullptr) {
        m_pDocManager = g_pfnDocManagerFactory();
    }
    return m_pDocManager;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    if (CDocManager* m = DocManager()) {
        m->AddDocTemplate(pTemplate);
    }
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
    // Const queries do not create the manager; with none there are no templates to list.
    return m_pDocManager != nullptr ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
    return m_pDocManager != nullptr ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
    CDocManager* m = DocManager();
    return m != nullptr ? m->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName) {
    if (CDocManager* m = DocManager()) {
        m->AddToRecentFileList(lpszPathName);
    }
}

BOOL CWinApp::SaveAllModified() {
    // No manager means no documents to save, so closing may go ahead.
    return m_pDocManager != nullptr ? m_pDocManager->SaveAllModified() : TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    if (m_pDocManager != nullptr) {
        m_pDocManager->CloseAllDocuments(bEndSession);
    }
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags,
                               BOOL bOpenFileDialog, CDocTemplate* pTemplate) {
    CDocManager* m = DocManager();
    return m != nullptr &&
           m->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    if (CDocManager* m = DocManager()) {
        m->LoadStdProfileSettings(nMaxMRU);
    }
}

void CWinApp::OnFileNew() {
    if (CDocManager* m = DocManager()) {
        m->OnFileNew();
    }
}

void CWinApp::OnFileOpen() {
    if (CDocManager* m = DocManager()) {
        m->OnFileOpen();
    }
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
    CDocManager* m = DocManager();
    return m != nullptr && m->OnOpenRecentFile(nID);
}

void CWinApp::OnFileMruFile(UINT nID) {
    OnOpenRecentFile(nID);
}

void CWinApp::OnAppExit() {
    // Sending WM_CLOSE lets the main window run its own close handling, which can refuse. The loop
    // is stopped directly only when there is no window.
    if (m_pMainWnd != nullptr && ::IsWindow(m_pMainWnd->m_hWnd)) {
        m_pMainWnd->SendMessage(WM_CLOSE);
        return;
    }
    QCoreApplication::quit();
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    // The text is copied, so the caller's buffer may go away; the public pointer refers to the
    // copy.
    m_strRegistryKey = lpszRegistryKey != nullptr ? lpszRegistryKey : "";
    m_pszRegistryKey = m_strRegistryKey;
    // A profile name that was set earlier is kept.
    if (m_pszProfileName == nullptr) {
        m_pszProfileName = m_pszAppName;
    }
}

namespace {

// Builds the path below HKEY_CURRENT_USER. Registry key "Key", profile "App" and section "View"
// give Software\Key\App\View. A null or empty registry key falls back to the generic name.
CString SectionKey(const CWinApp& app, LPCTSTR lpszSection) {
    CString key = "Software\\";
    key += app.m_pszRegistryKey != nullptr && app.m_pszRegistryKey[0] != '\0'
               ? app.m_pszRegistryKey
               : "Local AppWizard-Generated Applications";
    key += "\\";
    key += app.m_pszProfileName != nullptr ? app.m_pszProfileName : AfxGetAppName();
    key += "\\";
    key += lpszSection != nullptr ? lpszSection : "";
    return key;
}

} // namespace

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    // The default is returned unless the key opens, the entry is a string and the read succeeds.
    CString result(lpszDefault != nullptr ? lpszDefault : "");
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, SectionKey(*this, lpszSection), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return result;
    }
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and just fetches the type and the size in bytes.
    if (RegQueryValueEx(key, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // A registry string may be stored without its terminator; the extra zero byte ends it in
        // any case.
        std::string buf(size + 1, '\0');
        if (RegQueryValueEx(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()),
                            &size) == ERROR_SUCCESS) {
            result = CString(buf.c_str());
        }
    }
    RegCloseKey(key);
    return result;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, SectionKey(*this, lpszSection), 0, nullptr, 0, KEY_WRITE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return FALSE;
    }
    LONG rc = ERROR_SUCCESS;
    // A null value deletes the entry. One that is already missing counts as success, so deleting
    // twice returns TRUE both times.
    if (lpszValue == nullptr) {
        rc = RegDeleteValue(key, lpszEntry);
        if (rc == ERROR_FILE_NOT_FOUND) {
            rc = ERROR_SUCCESS;
        }
    } else {
        // The stored size includes the terminator: "abc" is written as 4 bytes.
        rc = RegSetValueEx(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                           static_cast<DWORD>(std::strlen(lpszValue) + 1));
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, SectionKey(*this, lpszSection), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return static_cast<UINT>(nDefault);
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    LONG rc =
        RegQueryValueEx(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    // An entry of another type gives the default. A stored -1 comes back as the unsigned
    // 0xFFFFFFFF, so callers that expect negative numbers must cast to int.
    return rc == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, SectionKey(*this, lpszSection), 0, nullptr, 0, KEY_WRITE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return FALSE;
    }
    auto value = static_cast<DWORD>(nValue);
    LONG rc = RegSetValueEx(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof value);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

QApplication* AfxWinInit(int& argc, char** argv) {
    // An existing application is returned without being recorded, so its creator stays responsible
    // for deleting it.
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return existing;
    }
    if (argv == nullptr || argc <= 0) {
        g_pOwnedQtApp = new AfxQtApplication(g_argc, g_argv);
    } else {
        g_pOwnedQtApp = new AfxQtApplication(argc, argv);
    }
    return g_pOwnedQtApp;
}

void AfxWinTerm() {
    delete g_pOwnedQtApp;
    g_pOwnedQtApp = nullptr;
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        std::fprintf(stderr, "afx: no application object\n");
        return 1;
    }
    app->m_argc = argc;
    app->m_argv = argv;
    if (app->m_pszExeName == nullptr && argc > 0 && argv != nullptr && argv[0] != nullptr) {
        app->m_pszExeName = argv[0];
    }
    AfxWinInit(argc, argv);
    int result = 0;
    if (!app->InitInstance()) {
        // Run is skipped, so ExitInstance has to be called here. Its 0 is turned into 1 so that
        // the process reports the failed start; a code such as 3 is passed on as it is.
        result = app->ExitInstance();
        if (result == 0) {
            result = 1;
        }
    } else {
        result = app->Run();
    }
    // Comes after ExitInstance on both paths, so that code can still use Qt.
    AfxWinTerm();
    return result;
}
