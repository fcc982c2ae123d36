/*
 * Describes the library's dialogs, forms and messages as constant C++ data. Each dialog with
 * controls has an array that gives their text, number, window class, styles, position and size;
 * kDialogs ties each array to a template number and an outer size, and kTable joins the dialogs
 * with the strings. Only VokLibraryResources can be reached from outside. Array order matters: it
 * sets the tab order, the control that a label's mnemonic leads to, and the place where a radio
 * group ends.
 */
#include "afx/ui/afxwin.h"
#include "vok/resources/resource.h"

namespace {

// The bottom row leaves room for the hidden editor button, so showing it moves nothing: the check
// box ends at 5 + 112 = 117, OK covers 120 to 170 and the editor button 195 to 285.
// LBS_NOINTEGRALHEIGHT keeps the list at its full 215 units instead of cutting it to whole lines.
const AFX_DLGITEM kCheckItems[] = {
    {nullptr, IDC_VOK_CHECK_LIST, "LISTBOX",
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY |
         LBS_NOINTEGRALHEIGHT,
     5, 5, 280, 215},
    {"&OK", IDOK, "BUTTON", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 225, 50, 14},
    // Shown only for a refused file whose listed lines name lines of it.
    {"Open in &Text Editor", IDC_VOK_CHECK_OPEN_EDITOR, "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 195,
     225, 90, 14},
    {"&Show after saves that pass", IDC_VOK_CHECK_SHOW_PASSED, "BUTTON",
     WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 5, 227, 112, 10},
};

// The conflicts a merge left, each with its three values, and what to keep.
const AFX_DLGITEM kMergeConflictsItems[] = {
    {nullptr, IDC_VOK_MERGE_LIST, "LISTBOX",
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY |
         LBS_NOINTEGRALHEIGHT,
     5, 5, 380, 110},
    {"Base:", IDC_STATIC, "STATIC", WS_VISIBLE | SS_LEFT, 5, 124, 40, 8},
    {nullptr, IDC_VOK_MERGE_BASE, "EDIT", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 50,
     122, 250, 12},
    {"Take &Base", IDC_VOK_MERGE_TAKE_BASE, "BUTTON", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 310,
     121, 75, 14},
    {"Ours:", IDC_STATIC, "STATIC", WS_VISIBLE | SS_LEFT, 5, 142, 40, 8},
    {nullptr, IDC_VOK_MERGE_OURS, "EDIT", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 50,
     140, 250, 12},
    {"Take &Ours", IDC_VOK_MERGE_TAKE_OURS, "BUTTON", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 310,
     139, 75, 14},
    {"Theirs:", IDC_STATIC, "STATIC", WS_VISIBLE | SS_LEFT, 5, 160, 40, 8},
    {nullptr, IDC_VOK_MERGE_THEIRS, "EDIT", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL,
     50, 158, 250, 12},
    {"Take &Theirs", IDC_VOK_MERGE_TAKE_THEIRS, "BUTTON", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP,
     310, 157, 75, 14},
    {"&Value:", IDC_STATIC, "STATIC", WS_VISIBLE | SS_LEFT, 5, 178, 40, 8},
    {nullptr, IDC_VOK_MERGE_VALUE, "EDIT", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50,
     176, 250, 12},
    {"&Use Value", IDC_VOK_MERGE_USE_VALUE, "BUTTON", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 310,
     175, 75, 14},
    {"O&pen", IDOK, "BUTTON", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 250, 200, 60, 14},
    {"Cancel", IDCANCEL, "BUTTON", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 325, 200, 60, 14},
};

// OK comes first and so gets the focus when the dialog opens. The message is last in the array
// though it is drawn at the top; it takes no focus, and its height of 20 units holds the two lines
// split by the line break.
const AFX_DLGITEM kConfirmHeaderPasteItems[] = {
    {"&OK", IDOK, "BUTTON", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 145, 40, 50, 14},
    {"&Cancel", IDCANCEL, "BUTTON", WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 210, 40, 50, 14},
    {"&Don't tell me about this again", IDC_VOK_DONT_ASK_AGAIN, "BUTTON",
     WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 5, 40, 107, 10},
    {"Copying a header object deletes any existing header and part rows information.\n"
     "Continue ?",
     IDC_STATIC, "STATIC", WS_VISIBLE | SS_LEFT | WS_GROUP, 5, 10, 250, 20},
};

// Dialog units of the template font; template order is the tab order.
constexpr DWORD kDisplayEdit = WS_VISIBLE | WS_DISABLED | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// Both scroll bars are part of the style because the rows and columns of a grid can outgrow its
// fixed rectangle.
constexpr DWORD kGridStyle = WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
// No BS_ style is named because BS_PUSHBUTTON is 0; these are plain push buttons.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
// WS_GROUP on a label also ends the group before it. In the row form, the "Added Properties" label
// closes the radio group that starts at "Name", so the arrow keys stay between "Name" and
// "Suffix".
constexpr DWORD kLabel = WS_VISIBLE | WS_GROUP;

// The mnemonics of this form are all different (P, A, L, R, U, N, S, O, D, E), which is why the
// two Add and two Delete buttons underline different letters. A new control needs a letter that is
// still free. The grid class names are plain strings that the compiler does not check against the
// control classes, so renaming a class means changing its string here too.
const AFX_DLGITEM kRowFormItems[] = {
    {"Part Name", IDC_STATIC, "STATIC", kLabel, 5, 9, 35, 8},
    {nullptr, IDC_VOK_ROW_PART_NAME, "EDIT", kDisplayEdit, 45, 5, 225, 12},
    {"&Part Rows", IDC_STATIC, "STATIC", kLabel, 5, 25, 34, 8},
    {nullptr, IDC_VOK_ROW_PART_ROWS, "CVokRowPartRowsCtrl", kGridStyle, 5, 35, 340, 90},
    {"&Add", IDC_VOK_ROW_ADD, "BUTTON", kButton, 135, 130, 50, 14},
    {"De&lete", IDC_VOK_ROW_DELETE, "BUTTON", kButton, 195, 130, 50, 14},
    {"&Row Name", IDC_STATIC, "STATIC", kLabel, 15, 169, 36, 8},
    {nullptr, IDC_VOK_ROW_NAME, "EDIT", kDisplayEdit, 75, 165, 225, 12},
    {nullptr, IDC_VOK_ROW_DEFAULT, "BUTTON", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 15, 184, 10,
     8},
    {"Defa&ult", IDC_STATIC, "STATIC", kLabel, 30, 184, 25, 8},
    {nullptr, IDC_VOK_ROW_NAMING_TEXT, "EDIT",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL, 75, 180, 225, 12},
    {"&Name", IDC_VOK_ROW_BY_NAME, "BUTTON", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 75, 195,
     35, 10},
    {"&Suffix", IDC_VOK_ROW_BY_SUFFIX, "BUTTON", WS_VISIBLE | BS_AUTORADIOBUTTON, 120, 195, 33, 10},
    {"Added Pr&operties", IDC_STATIC, "STATIC", kLabel, 15, 205, 156, 8},
    {nullptr, IDC_VOK_ROW_ADDED_PROPS, "CVokRowAddedPropsCtrl", kGridStyle, 15, 215, 315, 80},
    {"A&dd", IDC_VOK_ROW_ADDED_ADD, "BUTTON", kButton, 135, 300, 50, 14},
    {"Del&ete", IDC_VOK_ROW_ADDED_DELETE, "BUTTON", kButton, 195, 300, 50, 14},
};

// Both name edits are disabled, so the tab order passes over them and starts at the grid. The
// "Properties" label has to stay right before the grid for Alt+P to lead there.
const AFX_DLGITEM kRowPropsFormItems[] = {
    {"Part Name", IDC_STATIC, "STATIC", kLabel, 10, 9, 38, 8},
    {nullptr, IDC_VOK_ROW_PROPS_PART_NAME, "EDIT", kDisplayEdit, 50, 5, 235, 12},
    {"&Row Name", IDC_STATIC, "STATIC", kLabel, 10, 24, 36, 8},
    {nullptr, IDC_VOK_ROW_PROPS_ROW_NAME, "EDIT", kDisplayEdit, 50, 20, 235, 12},
    {"&Properties:", IDC_STATIC, "STATIC", kLabel, 10, 36, 88, 8},
    {nullptr, IDC_VOK_ROW_PROPS, "CVokRowPropsCtrl", kGridStyle, 10, 46, 335, 215},
    {"&Add", IDC_VOK_ROW_PROPS_ADD, "BUTTON", kButton, 130, 264, 50, 14},
    {"&Delete", IDC_VOK_ROW_PROPS_DELETE, "BUTTON", kButton, 190, 264, 50, 14},
};

// Gives the same bits as kButton, as BS_PUSHBUTTON is 0; a change meant for the buttons of all
// three forms has to be made in both constants.
constexpr DWORD kFormButton = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kFormLabel = WS_VISIBLE | SS_LEFT | WS_GROUP;
// The same bits as kGridStyle, kept separately for the header form's three grids.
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

// Forms are WS_CHILD without a caption, to be placed inside a parent window; the dialogs are
// WS_POPUP with a caption and a modal frame. The check dialog alone among them lacks WS_SYSMENU,
// so its caption has no close box. Sizes must enclose the controls: the header form is 356 high,
// and its lowest buttons end at 330 + 14 = 344.
const AFX_DLGTEMPLATE kDialogs[] = {
    // The empty form: a child window without caption or border and without controls.
    {IDD_VOK_EMPTY_FORM, WS_CHILD, 0, 0, 0, 227, 215, nullptr, "MS Sans Serif", 8, {}},
    {IDD_VOK_HEADER_FORM, WS_CHILD, 0, 0, 0, 311, 356, nullptr, "MS Sans Serif", 8,
     kHeaderFormItems},
    {IDD_VOK_CHECK, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 292, 247,
     "Performing Part Table Checks...", "MS Sans Serif", 8, kCheckItems},
    {IDD_VOK_CONFIRM_HEADER_PASTE, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 267,
     66, "Confirm Header Paste", "MS Sans Serif", 8, kConfirmHeaderPasteItems},
    {IDD_VOK_MERGE_CONFLICTS, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 390, 220,
     "Merge Conflicts", "MS Sans Serif", 8, kMergeConflictsItems},
    {IDD_VOK_ROW_FORM, WS_CHILD, 0, 0, 0, 367, 331, nullptr, "MS Sans Serif", 8, kRowFormItems},
    {IDD_VOK_ROW_PROPS_FORM, WS_CHILD, 0, 0, 0, 362, 287, nullptr, "MS Sans Serif", 8,
     kRowPropsFormItems},
};

// Holds just the two strings the library words itself. The message numbers listed as host
// resources have no entry here.
const AFX_STRING_ENTRY kStrings[] = {
    {IDS_VOK_NO_ROWS_COPY, "Copy of all part rows from the tree view is not currently\n"
                           "supported. Try using the part rows form view."},
    {IDS_VOK_USE_HEADER_FORM, "Use the header form to modify Key and Injected properties."},
};

// Dialogs and strings are the only kinds of resource filled in; the other three lists are empty.
const AFX_RESOURCE_TABLE kTable{kDialogs, kStrings, {}, {}, {}};

} // namespace

// Nothing is built by the call. Each call returns the same object, which lives as long as the
// program, so a caller may keep its address.
const AFX_RESOURCE_TABLE& VokLibraryResources() {
    return kTable;
}
