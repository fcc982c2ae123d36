/*
 * Gives numbers to the dialog templates, controls, strings, menus and commands that the editor
 * library and its hosts refer to, and declares the function that hands out the library's own
 * resource table. Templates, controls and the context menu share one range from 29900 to 29959,
 * with no number used twice; strings and the main frame resource lie between 128 and 160, and
 * commands start at 32771. Control numbers are int and the others unsigned. A value changed here
 * has to be changed in the hosts' menus and accelerators as well.
 */
#pragma once

// Resource and command numbers of the editor library. Hosts use the same command numbers in
// their menus, tool bars and accelerators.

// Dialog templates.
inline constexpr unsigned IDD_VOK_EMPTY_FORM = 29900;
inline constexpr unsigned IDD_VOK_HEADER_FORM = 29901;
inline constexpr unsigned IDD_VOK_ROW_FORM = 29902;
inline constexpr unsigned IDD_VOK_ROW_PROPS_FORM = 29903;
inline constexpr unsigned IDD_VOK_CHECK = 29932;
inline constexpr unsigned IDD_VOK_CONFIRM_HEADER_PASTE = 29933;
// Control and template numbers are mixed here: 29930 and 29931 are controls, 29932 and 29933
// templates. Before taking a new number, look through the whole range and not just its own group.
inline constexpr int IDC_VOK_CHECK_LIST = 29930;
inline constexpr int IDC_VOK_CHECK_OPEN_EDITOR = 29940;
inline constexpr int IDC_VOK_CHECK_SHOW_PASSED = 29941;
inline constexpr int IDC_VOK_DONT_ASK_AGAIN = 29931;
inline constexpr unsigned IDD_VOK_MERGE_CONFLICTS = 29950;
inline constexpr int IDC_VOK_MERGE_LIST = 29951;
// Each of the four edits is paired with a button whose number is four higher: 29952 with 29956,
// 29953 with 29957, 29954 with 29958, and the editable value 29955 with 29959.
inline constexpr int IDC_VOK_MERGE_BASE = 29952;
inline constexpr int IDC_VOK_MERGE_OURS = 29953;
inline constexpr int IDC_VOK_MERGE_THEIRS = 29954;
inline constexpr int IDC_VOK_MERGE_VALUE = 29955;
inline constexpr int IDC_VOK_MERGE_TAKE_BASE = 29956;
inline constexpr int IDC_VOK_MERGE_TAKE_OURS = 29957;
inline constexpr int IDC_VOK_MERGE_TAKE_THEIRS = 29958;
inline constexpr int IDC_VOK_MERGE_USE_VALUE = 29959;

// Controls of the part rows form.
inline constexpr int IDC_VOK_ROW_PART_ROWS = 29913;
inline constexpr int IDC_VOK_ROW_ADD = 29914;
inline constexpr int IDC_VOK_ROW_DELETE = 29915;
inline constexpr int IDC_VOK_ROW_ADDED_PROPS = 29916;
inline constexpr int IDC_VOK_ROW_ADDED_ADD = 29917;
inline constexpr int IDC_VOK_ROW_ADDED_DELETE = 29918;
inline constexpr int IDC_VOK_ROW_NAME = 29919;
inline constexpr int IDC_VOK_ROW_NAMING_TEXT = 29920;
inline constexpr int IDC_VOK_ROW_PART_NAME = 29921;
inline constexpr int IDC_VOK_ROW_DEFAULT = 29922;
inline constexpr int IDC_VOK_ROW_BY_NAME = 29923;
inline constexpr int IDC_VOK_ROW_BY_SUFFIX = 29924;

// Controls of the row properties form.
inline constexpr int IDC_VOK_ROW_PROPS = 29925;
inline constexpr int IDC_VOK_ROW_PROPS_DELETE = 29926;
inline constexpr int IDC_VOK_ROW_PROPS_ADD = 29927;
inline constexpr int IDC_VOK_ROW_PROPS_PART_NAME = 29928;
inline constexpr int IDC_VOK_ROW_PROPS_ROW_NAME = 29929;

// Controls of the header form.
inline constexpr int IDC_VOK_KEY_GRID = 29904;
inline constexpr int IDC_VOK_KEY_ADD = 29905;
inline constexpr int IDC_VOK_KEY_DELETE = 29906;
inline constexpr int IDC_VOK_INJECTED_GRID = 29907;
inline constexpr int IDC_VOK_INJECTED_ADD = 29908;
inline constexpr int IDC_VOK_INJECTED_DELETE = 29909;
inline constexpr int IDC_VOK_GLOBAL_GRID = 29910;
inline constexpr int IDC_VOK_GLOBAL_ADD = 29911;
inline constexpr int IDC_VOK_GLOBAL_DELETE = 29912;

// Resources the host supplies.
inline constexpr unsigned IDR_VOK_MAINFRAME = 128;
inline constexpr unsigned IDR_VOK_CONTEXT_MENU = 29934;
inline constexpr unsigned IDS_VOK_PART_COPIED = 140;
inline constexpr unsigned IDS_VOK_HEADER_COPIED = 141;
inline constexpr unsigned IDS_VOK_ROW_COPIED = 142;
inline constexpr unsigned IDS_VOK_PART_PASTED = 143;
inline constexpr unsigned IDS_VOK_HEADER_PASTED = 144;
inline constexpr unsigned IDS_VOK_ROW_PASTED = 145;
inline constexpr unsigned IDS_VOK_PART_DELETED = 146;
inline constexpr unsigned IDS_VOK_ROW_DELETED = 147;
inline constexpr unsigned IDS_VOK_CELLS_COPIED = 148;
inline constexpr unsigned IDS_VOK_CELLS_PASTED = 149;
inline constexpr unsigned IDS_VOK_GRID_ROW_DELETED = 150;
// Why the physical-properties command cannot run: the host supplied no project.
inline constexpr unsigned IDS_VOK_NEEDS_PROJECT = 160;

// Library strings.
inline constexpr unsigned IDS_VOK_NO_ROWS_COPY = 129;
// 129 and 130 have their text in the library's own string table, although they lie between the
// host's numbers 128 and 140. A host that adds strings has to leave them out.
inline constexpr unsigned IDS_VOK_USE_HEADER_FORM = 130;

// Commands.
inline constexpr unsigned ID_VOK_CHECK = 32771;
// Commands lie above 0x8000, in the range MFC sets aside for application commands: 32773 is
// 0x8005.
inline constexpr unsigned ID_VOK_DELETE = 32773;
inline constexpr unsigned ID_VOK_NEW_PART = 32775;
inline constexpr unsigned ID_VOK_PHYS_PROPS = 32776;
inline constexpr unsigned ID_VOK_HELP_TUTORIAL = 32779;
inline constexpr unsigned ID_VOK_HELP_WEB_SUPPORT = 32783;
inline constexpr unsigned ID_VOK_HELP_WEB_TRAINING = 32784;
inline constexpr unsigned ID_VOK_HELP_WEB_COMMUNITY = 32785;
inline constexpr unsigned ID_VOK_HELP_MANUALS = 32786;
inline constexpr unsigned ID_VOK_FIND = 32810;
inline constexpr unsigned ID_VOK_FIND_NEXT = 32811;
inline constexpr unsigned ID_VOK_FIND_PREVIOUS = 32812;
inline constexpr unsigned ID_VOK_FILL_DOWN = 32801;
inline constexpr unsigned ID_VOK_SORT_ROWS = 32820;
inline constexpr unsigned ID_VOK_REPLACE = 32821;

// The library's resource table, registered with its extension module.
struct AFX_RESOURCE_TABLE;
// The struct is only declared here, so this header does not pull in the framework. Code that reads
// the table's fields has to include the framework header too.
const AFX_RESOURCE_TABLE& VokLibraryResources();
