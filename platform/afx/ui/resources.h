#pragma once

#include <span>

#include "afx/ui/cmd_target.h"

// Resources are C++ tables that a module (the host or an extension library) registers. Lookups
// search the current resource module when one is set, then the host, then the extension
// modules in the order they registered.

// One control of a dialog template, in the order of a resource script's CONTROL statement.
// Positions and sizes are dialog units of the template's font.
struct AFX_DLGITEM {
    LPCTSTR lpszText;  // nullptr for none
    int nID;           // IDC_STATIC (-1) for none
    LPCTSTR lpszClass; // "BUTTON", "EDIT", "STATIC", "LISTBOX" or a registered class name
    DWORD dwStyle;     // WS_CHILD is implied
    short x;
    short y;
    short cx;
    short cy;
    DWORD dwExStyle = 0;
};

struct AFX_DLGTEMPLATE {
    UINT nID;
    DWORD dwStyle;
    DWORD dwExStyle;
    short x;
    short y;
    short cx;
    short cy;
    LPCTSTR lpszCaption;
    LPCTSTR lpszFontName; // nullptr: the system dialog font
    WORD wPointSize;
    std::span<const AFX_DLGITEM> items;
};

struct AFX_STRING_ENTRY {
    UINT nID;
    LPCTSTR lpszText;
};

// Menu items in a flat list: MF_POPUP opens a sub-menu whose items follow up to its MF_END
// entry; MF_SEPARATOR is a separator line. The text may carry "\t" and an accelerator hint.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_END = 0x0080;

struct AFX_MENUITEM {
    UINT nFlags;
    UINT nID;
    LPCTSTR lpszText;
};

struct AFX_MENU_TEMPLATE {
    UINT nID;
    std::span<const AFX_MENUITEM> items;
};

// A tool bar: buttons in order, ID_SEPARATOR (0) for a gap. The image is a Qt theme icon name
// or a standard pixmap name such as "SP_DialogSaveButton".
struct AFX_TOOLBAR_BUTTON {
    UINT nID;
    LPCTSTR lpszImage;
};

struct AFX_TOOLBAR_TEMPLATE {
    UINT nID;
    int cxButton;
    int cyButton;
    std::span<const AFX_TOOLBAR_BUTTON> buttons;
};

// Accelerator flags.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct AFX_ACCEL_TABLE {
    UINT nID;
    std::span<const ACCEL> entries;
};

struct AFX_RESOURCE_TABLE {
    std::span<const AFX_DLGTEMPLATE> dialogs;
    std::span<const AFX_STRING_ENTRY> strings;
    std::span<const AFX_MENU_TEMPLATE> menus;
    std::span<const AFX_TOOLBAR_TEMPLATE> toolBars;
    std::span<const AFX_ACCEL_TABLE> accelerators;
};

// Resource kinds for AfxFindResourceHandle.
inline constexpr UINT RT_DIALOG = 5;
inline constexpr UINT RT_STRING = 6;
inline constexpr UINT RT_MENU = 4;
inline constexpr UINT RT_TOOLBAR = 241;
inline constexpr UINT RT_ACCELERATOR = 9;

// Modules. A name identifies a module; registering a known name returns its handle.
HINSTANCE AfxRegisterModule(LPCTSTR lpszName, const AFX_RESOURCE_TABLE* pResources = nullptr);
void AfxSetModuleResources(HINSTANCE hModule, const AFX_RESOURCE_TABLE* pResources);
LPCTSTR AfxGetModuleName(HINSTANCE hModule);
// The host application's module (also the application's instance handle).
HINSTANCE AfxGetHostModule();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hResource);

// The module that holds resource nID of the kind, or nullptr.
HINSTANCE AfxFindResourceHandle(UINT nID, UINT nType);
const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT nID);
const AFX_MENU_TEMPLATE* AfxFindMenuTemplate(UINT nID);
const AFX_TOOLBAR_TEMPLATE* AfxFindToolBarTemplate(UINT nID);
const AFX_ACCEL_TABLE* AfxFindAcceleratorTable(UINT nID);
// Looks in one module only.
const AFX_DLGTEMPLATE* AfxFindDialogTemplate(HINSTANCE hModule, UINT nID);
BOOL AfxLoadString(UINT nID, CString& rString);
int LoadString(HINSTANCE hInstance, UINT nID, LPTSTR lpBuffer, int cchBufferMax);

HACCEL LoadAccelerators(HINSTANCE hInstance, UINT nID);
// A key-down message matching an entry becomes WM_COMMAND (high word 1) to hWnd; TRUE then.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

// An extension library's registration: AfxInitExtensionModule at load with the library's
// module, then a CDynLinkLibrary to put it into the chain; AfxTermExtensionModule at unload.
struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
// Removes the module's CDynLinkLibrary objects from the chain and frees them.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

class CDynLinkLibrary : public CCmdTarget {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule;
    HMODULE m_hResource;
    BOOL m_bSystem;
};

// The extension modules in chain order.
std::span<CDynLinkLibrary* const> AfxGetExtensionModules();
