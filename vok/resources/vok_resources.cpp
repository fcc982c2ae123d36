#include "afx/ui/afxwin.h"
#include "vok/resources/resource.h"

namespace {

const AFX_DLGITEM kCheckItems[] = {
    {nullptr, IDC_VOK_CHECK_LIST, "LISTBOX",
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY |
         LBS_NOINTEGRALHEIGHT,
     5, 5, 280, 215},
    {"&OK", IDOK, "BUTTON", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 225, 50, 14},
};

constexpr DWORD kFormButton = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kFormLabel = WS_VISIBLE | SS_LEFT | WS_GROUP;
constexpr DWORD kFormGrid = WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;

// Each label comes right before its grid, so that its mnemonic moves the focus into the grid.
// The global label is as wide as the injected one: the framework's stand-in for the template
// font is wider than the original, and a narrower label would wrap its second word away.
const AFX_DLGITEM kHeaderFormItems[] = {
    {"Add", IDC_VOK_KEY_ADD, "BUTTON", kFormButton, 175, 110, 50, 14},
    {"Delete", IDC_VOK_KEY_DELETE, "BUTTON", kFormButton, 235, 110, 50, 14},
    {"&Key Properties", IDC_STATIC, "STATIC", kFormLabel, 15, 5, 55, 8},
    {nullptr, IDC_VOK_KEY_GRID, "CVokHeaderKeyPropsCtrl", kFormGrid, 16, 19, 281, 85},
    {"A&dd", IDC_VOK_INJECTED_ADD, "BUTTON", kFormButton, 175, 220, 50, 14},
    {"D&elete", IDC_VOK_INJECTED_DELETE, "BUTTON", kFormButton, 235, 220, 50, 14},
    {"&Injected Properties", IDC_STATIC, "STATIC", kFormLabel, 15, 115, 65, 8},
    {nullptr, IDC_VOK_INJECTED_GRID, "CVokHeaderInjectedPropsCtrl", kFormGrid, 16, 129, 281, 85},
    {"&Add", IDC_VOK_GLOBAL_ADD, "BUTTON", kFormButton, 175, 330, 50, 14},
    {"De&lete", IDC_VOK_GLOBAL_DELETE, "BUTTON", kFormButton, 235, 330, 50, 14},
    {"&Global Properties", IDC_STATIC, "STATIC", kFormLabel, 15, 225, 65, 8},
    {nullptr, IDC_VOK_GLOBAL_GRID, "CVokHeaderGlobalPropsCtrl", kFormGrid, 16, 239, 281, 85},
};

const AFX_DLGTEMPLATE kDialogs[] = {
    // The empty form: a child window without caption or border and without controls.
    {IDD_VOK_EMPTY_FORM, WS_CHILD, 0, 0, 0, 227, 215, nullptr, "MS Sans Serif", 8, {}},
    {IDD_VOK_HEADER_FORM, WS_CHILD, 0, 0, 0, 311, 356, nullptr, "MS Sans Serif", 8,
     kHeaderFormItems},
    {IDD_VOK_CHECK, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 292, 247,
     "Performing Part Table Checks...", "MS Sans Serif", 8, kCheckItems},
};

const AFX_STRING_ENTRY kStrings[] = {
    {IDS_VOK_NO_ROWS_COPY, "Copy of all part rows from the tree view is not currently\n"
                           "supported. Try using the part rows form view."},
    {IDS_VOK_USE_HEADER_FORM, "Use the header form to modify Key and Injected properties."},
};

const AFX_RESOURCE_TABLE kTable{kDialogs, kStrings, {}, {}, {}};

} // namespace

const AFX_RESOURCE_TABLE& VokLibraryResources() {
    return kTable;
}
