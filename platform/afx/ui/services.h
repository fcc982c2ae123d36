#pragma once

#include <functional>
#include <vector>

#include "afx/ui/wnd.h"

class QObject;

// Message boxes: the caption is the application name unless given; the answer is the id of the
// pressed button (IDOK, IDYES, ...).
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));
int MessageBox(HWND hWnd, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT uType);
// A message box of type nType whose buttons, in the type's order (Yes, No, Cancel), show the
// given texts (an empty text keeps the standard one); the answer is the id as without them.
int AfxMessageBoxButtons(LPCTSTR lpszText, UINT nType, const std::vector<CString>& buttons);
// The same box without holding up the window: it shows and returns at once, and onAnswer gets
// the answer when the user gives it, unless pContext has gone by then. Test seams and runs that
// nobody watches answer at once, before the call returns.
void AfxMessageBoxLater(LPCTSTR lpszText, UINT nType, const std::vector<CString>& buttons,
                        QObject* pContext, std::function<void(int)> onAnswer);
// For runs that nobody watches (a picture taken from the command line): message boxes are not
// shown but written to standard error and answered with their default button. Test seams, when
// installed, still see every box first.
void AfxSetUnattended(BOOL bUnattended);

// Shows the wait cursor for its lifetime; nests.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};
// +1 shows, -1 removes one level, 0 shows the current state again.
void AfxDoWaitCursor(int nCode);
BOOL AfxIsWaitCursorShown();

// The registry of the current user, kept in a settings file (see AfxSetRegistryStore). Keys
// are backslash paths, compared without regard to ASCII case like the registry's.
inline HKEY const HKEY_CLASSES_ROOT =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

using REGSAM = DWORD;
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD Reserved, LPTSTR lpClass, DWORD dwOptions,
                    REGSAM samDesired, void* lpSecurityAttributes, PHKEY phkResult,
                    LPDWORD lpdwDisposition);
LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData);
// With lpData nullptr only the size is reported; a buffer too small gives ERROR_MORE_DATA and
// the needed size.
LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                     LPBYTE lpData, LPDWORD lpcbData);
LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName);
LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey);
LONG RegCloseKey(HKEY hKey);
// Points the registry at a settings file (tests use a temporary one); an empty path restores
// the user's default store.
void AfxSetRegistryStore(const CString& strIniPath);
CString AfxGetRegistryStore();

// The shell's "open": the user's default handler for a file or address. Returns a value greater
// than 32 on success.
HINSTANCE ShellExecute(HWND hWnd, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR lpParameters,
                       LPCTSTR lpDirectory, int nShowCmd);

// Starts a program with an argument vector (argv[0] is the program, looked up in PATH when it
// has no slash). No shell is involved. The program runs on its own; the caller never waits.
BOOL AfxStartProcess(const std::vector<CString>& argv, BOOL bDetached, DWORD* pProcessId = nullptr);

// Process creation with a command line, split into arguments by the usual rules (blanks
// separate, double quotes group, backslashes escape quotes); then AfxStartProcess.
struct STARTUPINFO {
    DWORD cb;
    DWORD dwFlags;
    WORD wShowWindow;
    void* hStdInput;
    void* hStdOutput;
    void* hStdError;
};
struct PROCESS_INFORMATION {
    void* hProcess;
    void* hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
inline constexpr DWORD DETACHED_PROCESS = 0x00000008;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
inline constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;
BOOL CreateProcess(LPCTSTR lpApplicationName, LPTSTR lpCommandLine, void* lpProcessAttributes,
                   void* lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                   void* lpEnvironment, LPCTSTR lpCurrentDirectory, STARTUPINFO* lpStartupInfo,
                   PROCESS_INFORMATION* lpProcessInformation);
std::vector<CString> AfxSplitCommandLine(LPCTSTR lpCommandLine);
BOOL CloseHandle(void* hObject);

// Deletes a file; FALSE when it could not be deleted.
BOOL DeleteFile(LPCTSTR lpFileName);

// Files dropped on a window (WM_DROPFILES): iFile 0xFFFFFFFF asks for the count.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch);
void DragFinish(HDROP hDrop);
