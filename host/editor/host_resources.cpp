/*
 * Holds the editor's menus, tool bar, accelerators and strings as constant tables and hands them
 * out together as one resource table. Command IDs tie the tables together: a menu item, a button,
 * a key and a prompt belong to the same command when they carry the same ID. Only the accelerators
 * are worked out at run time, from Qt's bindings for the platform first and the fixed keys after
 * them. VokHostResources builds that list at its first call and returns the same table from then
 * on.
 */
#include "editor/host_resources.h"

#include <QKeySequence>
#include <QList>
#include <algorithm>
#include <vector>

#include "afx/ui/afxwin.h"
#include "afx/ui/window_api.h"
#include "vok/resources/resource.h"

namespace {

// The nesting is written flat: MF_POPUP opens a sub-menu and the next MF_END closes it, so a new
// item has to stand between the two. The key named after a tab also has an entry in
// kFixedAccelerators, for example Ctrl+D for Fill Down, so a change of key belongs in both places.
// The ampersand marks the mnemonic letter, which should differ from those of the other items in
// the same sub-menu.
const AFX_MENUITEM kMainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_NEW, "&New\tCtrl+N"},
    {MF_STRING, ID_FILE_OPEN, "&Open...\tCtrl+O"},
    {MF_STRING, ID_FILE_SAVE, "&Save\tCtrl+S"},
    {MF_STRING, ID_FILE_SAVE_AS, "Save &As...\tCtrl+Shift+S"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_EXIT, "E&xit\tCtrl+Q"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_EDIT_UNDO, "&Undo\tCtrl+Z"},
    {MF_STRING, ID_EDIT_REDO, "&Redo\tCtrl+Y"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {MF_STRING, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_STRING, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {MF_STRING, ID_VOK_FILL_DOWN, "Fill Do&wn\tCtrl+D"},
    {MF_STRING, ID_VOK_DELETE, "&Delete\tDel"},
    {MF_STRING, ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VOK_RENAME, "&Rename\tF2"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VOK_FIND, "&Find...\tCtrl+F"},
    {MF_STRING, ID_VOK_REPLACE, "R&eplace...\tCtrl+H"},
    {MF_STRING, ID_VOK_FIND_NEXT, "Find &Next\tF3"},
    {MF_STRING, ID_VOK_FIND_PREVIOUS, "Find Pre&vious\tShift+F3"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Part"},
    {MF_STRING, ID_VOK_NEW_PART, "&New Part\tCtrl+Shift+N"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VOK_SORT_ROWS, "&Sort Rows"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Tools"},
    {MF_STRING, ID_VOK_CHECK, "&Check"},
    {MF_STRING, ID_VOK_PHYS_PROPS, "&Physical Properties..."},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "&Help"},
    {MF_STRING, ID_HELP, "&Help Topics\tF1"},
    {MF_STRING, ID_VOK_HELP_TUTORIAL, "&Tutorial"},
    {MF_STRING, ID_VOK_HELP_MANUALS, "&Manuals"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VOK_HELP_WEB_SUPPORT, "&Support"},
    {MF_STRING, ID_VOK_HELP_WEB_TRAINING, "T&raining"},
    {MF_STRING, ID_VOK_HELP_WEB_COMMUNITY, "&Community"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_ABOUT, "&About Vok..."},
    {MF_END, 0, nullptr},
};

// Its first sub-menu is the tree's context menu.
const AFX_MENUITEM kContextMenu[] = {
    {MF_POPUP, 0, "Tree"},
    {MF_STRING, ID_EDIT_UNDO, "&Undo"},
    {MF_STRING, ID_EDIT_REDO, "&Redo"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VOK_NEW_PART, "&New Part\tCtrl+Shift+N"},
    {MF_STRING, ID_VOK_RENAME, "Ren&ame\tF2"},
    {MF_STRING, ID_VOK_DELETE, "&Delete\tDel"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {MF_STRING, ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VOK_CHECK, "C&heck"},
    {MF_END, 0, nullptr},
};

// Ties each menu to its resource ID. The main menu shares IDR_VOK_MAINFRAME with the tool bar, the
// accelerators and the document string, so one ID stands for all of the main frame's resources.
const AFX_MENU_TEMPLATE kMenus[] = {
    {IDR_VOK_MAINFRAME, kMainMenu},
    {IDR_VOK_CONTEXT_MENU, kContextMenu},
};

// Icon names of the freedesktop icon theme naming rules; "vok-" images are the host's own.
const AFX_TOOLBAR_BUTTON kButtons[] = {
    {ID_FILE_NEW, "document-new"},
    {ID_FILE_OPEN, "document-open"},
    {ID_FILE_SAVE, "document-save"},
    {ID_SEPARATOR, nullptr},
    {ID_EDIT_UNDO, "edit-undo"},
    {ID_EDIT_REDO, "edit-redo"},
    {ID_SEPARATOR, nullptr},
    {ID_EDIT_COPY, "vok-edit-copy"},
    {ID_EDIT_PASTE, "edit-paste"},
    {ID_VOK_DELETE, "edit-delete"},
    {ID_SEPARATOR, nullptr},
    {ID_VOK_NEW_PART, "list-add"},
    {ID_VOK_CHECK, "tools-check-spelling"},
    {ID_SEPARATOR, nullptr},
    {ID_HELP, "vok-help"},
};

// The tool bar shows a part of the menu commands; its buttons carry the same IDs, so a click and a
// menu choice ask for the same command.
const AFX_TOOLBAR_TEMPLATE kToolBars[] = {
    {IDR_VOK_MAINFRAME, 16, 15, kButtons},
};

// Keys with a platform convention take the platform's binding (Qt's standard keys); only the
// first binding of each counts, as a menu shows one.
struct StandardAccel {
    // Stands for an action, not a key: Qt may give several bindings for it, or none, depending on
    // the platform.
    QKeySequence::StandardKey key;
    // Narrowed to a WORD when the accelerator is built, so the ID must not exceed 65535;
    // ID_VOK_RENAME, 32800, fits.
    UINT cmd;
};

// Each command here has a key in kFixedAccelerators as well, so it keeps one where Qt has no
// binding. Redo and Replace are not listed, so their keys come from the fixed table alone: Ctrl+Y
// and Ctrl+Shift+Z for Redo, Ctrl+H for Replace.
const StandardAccel kStandardAccelerators[] = {
    {QKeySequence::New, ID_FILE_NEW},
    {QKeySequence::Open, ID_FILE_OPEN},
    {QKeySequence::Save, ID_FILE_SAVE},
    {QKeySequence::SaveAs, ID_FILE_SAVE_AS},
    {QKeySequence::Quit, ID_APP_EXIT},
    {QKeySequence::Cut, ID_EDIT_CUT},
    {QKeySequence::Copy, ID_EDIT_COPY},
    {QKeySequence::Paste, ID_EDIT_PASTE},
    {QKeySequence::SelectAll, ID_EDIT_SELECT_ALL},
    {QKeySequence::Undo, ID_EDIT_UNDO},
    {QKeySequence::Delete, ID_VOK_DELETE},
    {QKeySequence::HelpContents, ID_HELP},
    {QKeySequence::Find, ID_VOK_FIND},
    {QKeySequence::FindNext, ID_VOK_FIND_NEXT},
    {QKeySequence::FindPrevious, ID_VOK_FIND_PREVIOUS},
};

// Keys the menus promise whatever the platform's convention, and keys without a standard one.
const ACCEL kFixedAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(ID_FILE_NEW)},
    {FVIRTKEY | FCONTROL, 'O', static_cast<WORD>(ID_FILE_OPEN)},
    {FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(ID_FILE_SAVE)},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', static_cast<WORD>(ID_FILE_SAVE_AS)},
    {FVIRTKEY | FCONTROL, 'Q', static_cast<WORD>(ID_APP_EXIT)},
    {FVIRTKEY | FCONTROL, 'X', static_cast<WORD>(ID_EDIT_CUT)},
    {FVIRTKEY | FCONTROL, 'C', static_cast<WORD>(ID_EDIT_COPY)},
    {FVIRTKEY | FCONTROL, 'V', static_cast<WORD>(ID_EDIT_PASTE)},
    {FVIRTKEY | FCONTROL, 'A', static_cast<WORD>(ID_EDIT_SELECT_ALL)},
    {FVIRTKEY | FCONTROL, 'Z', static_cast<WORD>(ID_EDIT_UNDO)},
    {FVIRTKEY | FCONTROL, 'Y', static_cast<WORD>(ID_EDIT_REDO)},
    {FVIRTKEY | FCONTROL | FSHIFT, 'Z', static_cast<WORD>(ID_EDIT_REDO)},
    {FVIRTKEY | FCONTROL, 'D', static_cast<WORD>(ID_VOK_FILL_DOWN)},
    {FVIRTKEY, VK_DELETE, static_cast<WORD>(ID_VOK_DELETE)},
    {FVIRTKEY, VK_F1, static_cast<WORD>(ID_HELP)},
    {FVIRTKEY, VK_F2, static_cast<WORD>(ID_VOK_RENAME)},
    {FVIRTKEY | FCONTROL, 'F', static_cast<WORD>(ID_VOK_FIND)},
    {FVIRTKEY | FCONTROL, 'H', static_cast<WORD>(ID_VOK_REPLACE)},
    {FVIRTKEY, VK_F3, static_cast<WORD>(ID_VOK_FIND_NEXT)},
    {FVIRTKEY | FSHIFT, VK_F3, static_cast<WORD>(ID_VOK_FIND_PREVIOUS)},
    {FVIRTKEY | FCONTROL | FSHIFT, 'N', static_cast<WORD>(ID_VOK_NEW_PART)},
};

// Built when the resources are first asked for, once the Qt application knows its platform.
std::vector<ACCEL> BuildAccelerators() {
    // The order of this list matters: the platform's bindings go in before the fixed keys, and the
    // first entry for a key keeps it.
    std::vector<ACCEL> entries;
    auto add = [&entries](const ACCEL& accel) {
        // Compares the modifiers and the key but not the command, so one key can't be bound to two
        // commands. Ctrl+S and Ctrl+Shift+S differ in FSHIFT and both stay; a second Ctrl+C is
        // dropped, whichever command it names.
        const bool known = std::any_of(entries.begin(), entries.end(), [&](const ACCEL& a) {
            return a.fVirt == accel.fVirt && a.key == accel.key;
        });
        if (!known) {
            entries.push_back(accel);
        }
    };
    for (const StandardAccel& standard : kStandardAccelerators) {
        // Bindings are added in Qt's order, so the preferred one stands before the others of its
        // command. An empty list adds nothing.
        for (const QKeySequence& sequence : QKeySequence::keyBindings(standard.key)) {
            // A chord of several keys has no place in the table.
            if (sequence.count() != 1) {
                // This also passes over an empty sequence, whose count is 0, so the index below is
                // in range.
                continue;
            }
            const QKeyCombination combination = sequence[0];
            const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
            // An accelerator can record only Shift, Ctrl and Alt. A binding with another modifier
            // is left out whole, because dropping just the modifier would bind a different key:
            // Meta+Q would become a plain Q and fire while the user types.
            if ((mods & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0) {
                continue;
            }
            // Zero is taken to mean that the Qt key has no virtual key, and the binding is left
            // out.
            const UINT vk = AfxVirtualKeyFromQt(combination.key());
            if (vk == 0) {
                continue;
            }
            // The flags must take the same form as in kFixedAccelerators, or the check for
            // duplicates would miss equal keys. Ctrl+Shift+S becomes FVIRTKEY | FSHIFT | FCONTROL
            // with 'S', which equals the fixed entry for Save As.
            BYTE flags = FVIRTKEY;
            flags |= (mods & Qt::ShiftModifier) != 0 ? FSHIFT : 0;
            flags |= (mods & Qt::ControlModifier) != 0 ? FCONTROL : 0;
            flags |= (mods & Qt::AltModifier) != 0 ? FALT : 0;
            add({flags, static_cast<WORD>(vk), static_cast<WORD>(standard.cmd)});
        }
    }
    // Coming second, a fixed key is added only if no platform binding has taken it, even one for
    // another command. Where the platform's key differs from the fixed one, the command answers to
    // both.
    for (const ACCEL& accel : kFixedAccelerators) {
        add(accel);
    }
    return entries;
}

// Command strings: the status bar prompt, then after a line feed the tool tip.
const AFX_STRING_ENTRY kStrings[] = {
    {IDR_VOK_MAINFRAME, "Vok\n\nPart table\nPart tables (*.vok)\n.vok\nVok.PartTable\nPart table"},
    {IDS_VOK_PART_COPIED, "Part copied"},
    {IDS_VOK_HEADER_COPIED, "Header copied"},
    {IDS_VOK_ROW_COPIED, "Part row copied"},
    {IDS_VOK_PART_PASTED, "Part pasted"},
    {IDS_VOK_HEADER_PASTED, "Header pasted"},
    {IDS_VOK_ROW_PASTED, "Part row pasted"},
    {IDS_VOK_PART_DELETED, "Part deleted"},
    {IDS_VOK_ROW_DELETED, "Part row deleted"},
    {IDS_VOK_CELLS_COPIED, "Cells copied"},
    {IDS_VOK_CELLS_PASTED, "Cells pasted"},
    {IDS_VOK_GRID_ROW_DELETED, "Row deleted"},
    {IDS_VOK_NEEDS_PROJECT,
     "Physical properties need a project file: start Vok with --project PROJECT"},
    {ID_FILE_NEW, "Create a new part table\nNew"},
    {ID_FILE_OPEN, "Open a part table\nOpen"},
    {ID_FILE_SAVE, "Check the part table and save it\nSave"},
    {ID_FILE_SAVE_AS, "Check the part table and save it under a new name\nSave As"},
    {ID_FILE_MRU_FILE1, "Open this part table"},
    {ID_APP_EXIT, "Quit Vok\nExit"},
    {ID_EDIT_UNDO, "Take back the last change\nUndo"},
    {ID_EDIT_REDO, "Make the change that was taken back again\nRedo"},
    {ID_EDIT_CUT, "Copy the selected cells and empty them\nCut"},
    {ID_EDIT_COPY, "Copy the selection\nCopy"},
    {ID_EDIT_PASTE, "Paste what was copied\nPaste"},
    {ID_VOK_FILL_DOWN,
     "Copy the first selected cell of each column into the cells below\nFill Down"},
    {ID_VOK_DELETE,
     "Delete the selected part or part row; in a grid, empty the selected cells or delete the "
     "selected whole rows\nDelete"},
    {ID_EDIT_SELECT_ALL, "Select every cell of the grid\nSelect All"},
    {ID_VOK_RENAME, "Rename the selected part or part row\nRename"},
    {ID_VOK_NEW_PART, "Add a new part to the table\nNew Part"},
    {ID_VOK_FIND, "Find a part, row, property or value\nFind"},
    {ID_VOK_REPLACE, "Replace found text in values, and in names when asked\nReplace"},
    {ID_VOK_SORT_ROWS,
     "Sort the part's rows by the current column, ascending, then descending\nSort Rows"},
    {ID_VOK_FIND_NEXT, "Go to the next match\nFind Next"},
    {ID_VOK_FIND_PREVIOUS, "Go to the previous match\nFind Previous"},
    {ID_VOK_CHECK, "Check the part table for errors\nCheck"},
    {ID_VOK_PHYS_PROPS, "Fetch the physical properties of the selected row\nPhysical Properties"},
    {ID_HELP, "Open the Vok manual\nHelp"},
    {ID_VOK_HELP_TUTORIAL, "Open the tutorial\nTutorial"},
    {ID_VOK_HELP_MANUALS, "Open the documentation browser\nManuals"},
    {ID_VOK_HELP_WEB_SUPPORT, "Open the support pages\nSupport"},
    {ID_VOK_HELP_WEB_TRAINING, "Open the training pages\nTraining"},
    {ID_VOK_HELP_WEB_COMMUNITY, "Open the community pages\nCommunity"},
    {ID_APP_ABOUT, "Show the version of Vok\nAbout"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
};

} // namespace

// Call it only once the Qt application exists: the first call settles the key bindings for the
// rest of the run. The reference stays valid until the program ends, as the table is static.
const AFX_RESOURCE_TABLE& VokHostResources() {
    // The three statics are built in the order written, and each later one is made from the one
    // before, so they can't be rearranged.
    static const std::vector<ACCEL> accelerators = BuildAccelerators();
    static const AFX_ACCEL_TABLE accelTables[] = {{IDR_VOK_MAINFRAME, accelerators}};
    // The initialisers go by position, so they must follow the order of the members in
    // AFX_RESOURCE_TABLE; the first member is left empty.
    static const AFX_RESOURCE_TABLE table{{}, kStrings, kMenus, kToolBars, accelTables};
    return table;
}
