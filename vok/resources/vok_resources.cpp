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

const AFX_DLGTEMPLATE kDialogs[] = {
    // The empty form: a child window without caption or border and without controls.
    {IDD_VOK_EMPTY_FORM, WS_CHILD, 0, 0, 0, 227, 215, nullptr, "MS Sans Serif", 8, {}},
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
