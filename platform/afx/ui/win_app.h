#pragma once

#include "afx/ui/wnd.h"

class CDocTemplate;
class CDocument;
class QApplication;

// What the application's file commands need from document/view. The document/view part of the
// framework supplies the implementation through AfxSetDocManagerFactory; CWinApp creates it on
// first use and forwards to it.
class CDocManager : public CObject {
public:
    ~CDocManager() override = default;
    virtual void AddDocTemplate(CDocTemplate* pTemplate) = 0;
    virtual POSITION GetFirstDocTemplatePosition() const = 0;
    virtual CDocTemplate* GetNextDocTemplate(POSITION& pos) const = 0;
    virtual void OnFileNew() = 0;
    virtual void OnFileOpen() = 0;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName) = 0;
    virtual BOOL SaveAllModified() = 0;
    virtual void CloseAllDocuments(BOOL bEndSession) = 0;
    virtual int GetOpenDocumentCount() = 0;
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags,
                                  BOOL bOpenFileDialog, CDocTemplate* pTemplate) = 0;
    // The recent-file list: kept in the registry, shown in the File menu.
    virtual void AddToRecentFileList(LPCTSTR lpszPathName) = 0;
    virtual BOOL OnOpenRecentFile(UINT nID) = 0;
    virtual void LoadStdProfileSettings(UINT nMaxMRU) = 0;
    virtual void SaveStdProfileSettings() = 0;
};
using AfxDocManagerFactory = CDocManager* (*)();
void AfxSetDocManagerFactory(AfxDocManagerFactory pfnFactory);

// What the command line asks for.
class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FileNothing = -1 };
    int m_nShellCommand = FileNew;
    CString m_strFileName;
    BOOL m_bShowSplash = TRUE;
    // Called for each argument after the program name; a flag starts with '-' or '/'.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);
};

// The application: one per process, constructed as a global object of the host. Run drives the
// Qt event loop; when it goes idle the main window's command-update handlers run.
class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;
    CDocManager* m_pDocManager = nullptr;

    virtual BOOL InitInstance();
    // Runs the event loop until the main window closes or the application quits; returns
    // ExitInstance's code.
    virtual int Run();
    virtual int ExitInstance();
    // Idle processing: lCount counts idle calls since the last message; TRUE asks for more.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual void DoWaitCursor(int nCode);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    // Document templates and file commands, implemented by the document manager.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags,
                                  BOOL bOpenFileDialog, CDocTemplate* pTemplate);
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);

    // Settings in the registry under Software\<registry key>\<profile name>\<section>.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);

    // The argument vector Run's event loop was started with.
    int m_argc = 0;
    char** m_argv = nullptr;

    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual void OnAppExit();
    virtual BOOL OnOpenRecentFile(UINT nID);

protected:
    void OnFileMruFile(UINT nID);
    int m_nWaitCursorCount = 0;
    LONG m_lIdleCount = 0;

private:
    CDocManager* DocManager();
    CString m_strAppName;
    CString m_strRegistryKey;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();

// Process start-up: creates the Qt application (unless one exists), runs InitInstance, Run and
// ExitInstance of the one CWinApp. The host's main() returns its result.
int AfxWinMain(int argc, char** argv);
// Creates the Qt application for the framework (an AfxQtApplication) when none exists yet;
// returns the one there is.
QApplication* AfxWinInit(int& argc, char** argv);
void AfxWinTerm();
