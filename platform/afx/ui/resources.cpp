/*
 * Finds strings, dialogs, menus, toolbars and accelerator tables by number across the registered
 * modules, and turns key messages into commands. A module registers its resource table and gets an
 * HINSTANCE. SearchOrder() ranks the modules, AfxFindResourceHandle() returns the first one that
 * has the resource, and a typed finder then fetches the entry from it. An extension joins the
 * search when its CDynLinkLibrary is constructed and leaves it when that object is destroyed.
 */
#include "afx/ui/resources.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "afx/ui/win_app.h"

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

struct HINSTANCE__ {
    CString strName;
    // Held by pointer and not copied, so the table must live as long as the module can be
    // searched. Null means that the module has no resources.
    const AFX_RESOURCE_TABLE* pResources = nullptr;
};

struct HACCEL__ {
    const AFX_ACCEL_TABLE* pTable;
};

namespace {

struct ModuleState {
    // The addresses of these objects are given out as handles; unique_ptr keeps them fixed while
    // the vector grows.
    std::vector<std::unique_ptr<HINSTANCE__>> modules;
    // Entries are added and removed by the constructor and destructor of CDynLinkLibrary, and
    // their order is the search order of the extensions.
    std::vector<CDynLinkLibrary*> chain;
    HINSTANCE hResource = nullptr;
    std::vector<std::unique_ptr<HACCEL__>> accelerators;
};

ModuleState& State() {
    static ModuleState* state = new ModuleState; // lives through every static destructor
    return *state;
}

BOOL LoadStringFromModules(UINT nID, CString& out) {
    return AfxLoadString(nID, out);
}

// The string loader of the core strings is this framework's module search.
const bool g_bLoaderInstalled = [] {
    CString::SetStringLoader(&LoadStringFromModules);
    return true;
}();

// The modules in search order: an explicitly set resource module, the host, the extensions.
std::vector<HINSTANCE> SearchOrder() {
    std::vector<HINSTANCE> order;
    HINSTANCE host = AfxGetHostModule();
    if (State().hResource != nullptr && State().hResource != host) {
        order.push_back(State().hResource);
    }
    order.push_back(host);
    for (CDynLinkLibrary* lib : State().chain) {
        // An extension without a resource module is searched through its code module. The test
        // below keeps a module that is already listed from being searched twice.
        HINSTANCE h = lib->m_hResource != nullptr ? lib->m_hResource : lib->m_hModule;
        if (h != nullptr && std::find(order.begin(), order.end(), h) == order.end()) {
            order.push_back(h);
        }
    }
    return order;
}

// Returns a pointer into the module's own table, not a copy. If a number occurs twice, the first
// entry wins.
template <class T>
const T* FindIn(std::span<const T> items, UINT nID) {
    for (const T& item : items) {
        if (item.nID == nID) {
            return &item;
        }
    }
    return nullptr;
}

// Like the finders below, takes a null module or one without a table and returns null, so the
// result of a failed AfxFindResourceHandle() can be passed straight in.
const AFX_STRING_ENTRY* FindString(HINSTANCE h, UINT nID) {
    return h != nullptr && h->pResources != nullptr ? FindIn(h->pResources->strings, nID) : nullptr;
}
const AFX_DLGTEMPLATE* FindDialog(HINSTANCE h, UINT nID) {
    return h != nullptr && h->pResources != nullptr ? FindIn(h->pResources->dialogs, nID) : nullptr;
}
const AFX_MENU_TEMPLATE* FindMenu(HINSTANCE h, UINT nID) {
    return h != nullptr && h->pResources != nullptr ? FindIn(h->pResources->menus, nID) : nullptr;
}
const AFX_TOOLBAR_TEMPLATE* FindToolBar(HINSTANCE h, UINT nID) {
    return h != nullptr && h->pResources != nullptr ? FindIn(h->pResources->toolBars, nID)
                                                    : nullptr;
}
const AFX_ACCEL_TABLE* FindAccel(HINSTANCE h, UINT nID) {
    return h != nullptr && h->pResources != nullptr ? FindIn(h->pResources->accelerators, nID)
                                                    : nullptr;
}

bool Has(HINSTANCE h, UINT nID, UINT nType) {
    switch (nType) {
    case RT_DIALOG:
        return FindDialog(h, nID) != nullptr;
    case RT_STRING:
        return FindString(h, nID) != nullptr;
    case RT_MENU:
        return FindMenu(h, nID) != nullptr;
    case RT_TOOLBAR:
        return FindToolBar(h, nID) != nullptr;
    case RT_ACCELERATOR:
        return FindAccel(h, nID) != nullptr;
    default:
        return false;
    }
}

} // namespace

// Registering a name again returns the same handle. Null resources then leave the earlier table in
// place, so a module can be looked up by name without losing it; AfxSetModuleResources() does
// clear the table when given null.
HINSTANCE AfxRegisterModule(LPCTSTR lpszName, const AFX_RESOURCE_TABLE* pResources) {
    CString name(lpszName != nullptr ? lpszName : "");
    for (auto& m : State().modules) {
        if (m->strName == name) {
            if (pResources != nullptr) {
                m->pResources = pResources;
            }
            return m.get();
        }
    }
    auto m = std::make_unique<HINSTANCE__>();
    m->strName = name;
    m->pResources = pResources;
    HINSTANCE h = m.get();
    State().modules.push_back(std::move(m));
    return h;
}

void AfxSetModuleResources(HINSTANCE hModule, const AFX_RESOURCE_TABLE* pResources) {
    if (hModule != nullptr) {
        hModule->pResources = pResources;
    }
}

LPCTSTR AfxGetModuleName(HINSTANCE hModule) {
    return hModule != nullptr ? hModule->strName.GetString() : "";
}

HINSTANCE AfxGetHostModule() {
    static HINSTANCE host = AfxRegisterModule("");
    return host;
}

HINSTANCE AfxGetResourceHandle() {
    return State().hResource != nullptr ? State().hResource : AfxGetHostModule();
}

// This puts a module first but does not limit the search to it: the host and the extensions still
// follow. Null goes back to the host as the default.
void AfxSetResourceHandle(HINSTANCE hResource) {
    State().hResource = hResource;
}

HINSTANCE AfxFindResourceHandle(UINT nID, UINT nType) {
    for (HINSTANCE h : SearchOrder()) {
        if (Has(h, nID, nType)) {
            return h;
        }
    }
    return nullptr;
}

const AFX_DLGTEMPLATE* AfxFindDialogTemplate(UINT nID) {
    return FindDialog(AfxFindResourceHandle(nID, RT_DIALOG), nID);
}

const AFX_DLGTEMPLATE* AfxFindDialogTemplate(HINSTANCE hModule, UINT nID) {
    return FindDialog(hModule, nID);
}

const AFX_MENU_TEMPLATE* AfxFindMenuTemplate(UINT nID) {
    return FindMenu(AfxFindResourceHandle(nID, RT_MENU), nID);
}

const AFX_TOOLBAR_TEMPLATE* AfxFindToolBarTemplate(UINT nID) {
    return FindToolBar(AfxFindResourceHandle(nID, RT_TOOLBAR), nID);
}

const AFX_ACCEL_TABLE* AfxFindAcceleratorTable(UINT nID) {
    return FindAccel(AfxFindResourceHandle(nID, RT_ACCELERATOR), nID);
}

// rString is left unchanged when no module has the string.
BOOL AfxLoadString(UINT nID, CString& rString) {
    const AFX_STRING_ENTRY* e = FindString(AfxFindResourceHandle(nID, RT_STRING), nID);
    if (e == nullptr) {
        return FALSE;
    }
    rString = e->lpszText;
    return TRUE;
}

// Looks in a single module, the host when hInstance is null, and not in the whole search order.
// The text is cut to leave room for the final zero: a buffer of 4 receives "Ope" from "Open", and
// the result is 3.
int LoadString(HINSTANCE hInstance, UINT nID, LPTSTR lpBuffer, int cchBufferMax) {
    const AFX_STRING_ENTRY* e =
        FindString(hInstance != nullptr ? hInstance : AfxGetHostModule(), nID);
    if (e == nullptr || lpBuffer == nullptr || cchBufferMax <= 0) {
        return 0;
    }
    int n = std::min(static_cast<int>(std::strlen(e->lpszText)), cchBufferMax - 1);
    std::memcpy(lpBuffer, e->lpszText, static_cast<size_t>(n));
    lpBuffer[n] = '\0';
    return n;
}

// A given module is searched alone, null searches all of them. One handle is kept for each table,
// so loading the same table again returns the same handle.
HACCEL LoadAccelerators(HINSTANCE hInstance, UINT nID) {
    const AFX_ACCEL_TABLE* t =
        hInstance != nullptr ? FindAccel(hInstance, nID) : AfxFindAcceleratorTable(nID);
    if (t == nullptr) {
        return nullptr;
    }
    for (auto& a : State().accelerators) {
        if (a->pTable == t) {
            return a.get();
        }
    }
    State().accelerators.push_back(std::make_unique<HACCEL__>(HACCEL__{t}));
    return State().accelerators.back().get();
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    if (hAccTable == nullptr || lpMsg == nullptr ||
        (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) {
        return 0;
    }
    bool shift = (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) != 0;
    bool ctrl = (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) != 0;
    // Alt shows either in the message itself or in the KF_ALTDOWN flag in the high word of lParam.
    bool alt = lpMsg->message == WM_SYSKEYDOWN ||
               (HIWORD(static_cast<std::uintptr_t>(lpMsg->lParam)) & KF_ALTDOWN) != 0;
    for (const ACCEL& a : hAccTable->pTable->entries) {
        // Only entries given as virtual keys can match, since wParam of a key-down message holds a
        // virtual-key code.
        if ((a.fVirt & FVIRTKEY) == 0 || a.key != lpMsg->wParam) {
            continue;
        }
        // Modifiers must match exactly, pressed and not pressed: an entry for Ctrl+S does not take
        // Ctrl+Shift+S.
        if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
            ((a.fVirt & FALT) != 0) != alt) {
            continue;
        }
        // A disabled command takes no key: the key goes on to the window with the focus, which
        // may have a use for it (F2 opens a grid's cell editor where the tree renames).
        if (CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
            pWnd != nullptr && !AfxIsCommandEnabled(pWnd, a.cmd)) {
            // This ends the search, so a later entry for the same key is not tried.
            return 0;
        }
        // The 1 in the high word marks the command as coming from an accelerator, as in Win32.
        SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

// Must run before a CDynLinkLibrary is made from the state, because its constructor copies the two
// handles set here. Further calls succeed without changing the state.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule) {
    if (hModule == nullptr) {
        return FALSE;
    }
    if (state.bInitialized) {
        return TRUE;
    }
    state.hModule = hModule;
    state.hResource = hModule;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll) {
    auto& chain = State().chain;
    // Collected first, because each destructor erases its object from the chain and would upset a
    // loop running over it. The objects are deleted here, so they must have been made with new.
    std::vector<CDynLinkLibrary*> mine;
    for (CDynLinkLibrary* lib : chain) {
        if (bAll || lib->m_hModule == state.hModule) {
            mine.push_back(lib);
        }
    }
    for (CDynLinkLibrary* lib : mine) {
        delete lib;
    }
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(bSystem) {
    State().chain.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary() {
    auto& chain = State().chain;
    chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
}

// A view of the chain itself: making or destroying a CDynLinkLibrary can invalidate it, so it
// should not be kept across either.
std::span<CDynLinkLibrary* const> AfxGetExtensionModules() {
    return State().chain;
}
