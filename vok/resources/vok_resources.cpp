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

const AFX_DLGITEM kConfirmHeaderPasteItems[] = {
    {"&OK", IDOK, "BUTTON", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 145, 40, 50, 14},
    {"&Cancel", IDCANCEL, "BUTTON", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 210, 40, 50, 14},
    {"&Don't tell me about this again", IDC_VOK_DONT_ASK_AGAIN, "BUTTON",
     WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 5, 40, 107, 10},
    {"Copying a header object deletes any existing header and part rows information.\n"
     "Continue ?",
     IDC_STATIC, "STATIC", WS_VISIBLE | SS_LEFT | WS_GROUP, 5, 10, 250, 20},
};

const AFX_DLGTEMPLATE kDialogs[] = {
    // The empty form: a child window without caption or border and without controls.
    {IDD_VOK_EMPTY_FORM, WS_CHILD, 0, 0, 0, 227, 215, nullptr, "MS Sans Serif", 8, {}},
    {IDD_VOK_CHECK, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 292, 247,
     "Performing Part Table Checks...", "MS Sans Serif", 8, kCheckItems},
    {IDD_VOK_CONFIRM_HEADER_PASTE, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 267,
     66, "Confirm Header Paste", "MS Sans Serif", 8, kConfirmHeaderPasteItems},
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
