#pragma once

#include "grid/grid_types.h"
#include "vok/model/part_obj.h"

class CVokCtrlHelper;
class CVokDoc;
class CVokPropsCtrl;

// What the three header grids share: the tree's current part, the document that owns it, the
// Yes/No texts, and the model changes that keep a header list and the rows' lists in step.

inline constexpr const char* kVokYesNoChoices = "No\nYes\n";

// "Yes" or "No" for a flag; a cell counts as TRUE when it reads "Yes" in any letter case.
const char* VokYesNoText(int nFlag);
BOOL VokIsYesText(const CString& strText);

// The tree view's current part, or nullptr when there is none.
CVokDocPartObj* VokHeaderGridPart();
// The main window's active document, or nullptr.
CVokDoc* VokHeaderGridDoc();
void VokHeaderGridModified();

// The property paired with nRow when it is still in list nList of the part's header, nullptr
// for a row without pair. A pair whose property left the list behind the grid's back (another
// view, an undo) is never written through: the grid reloads from the model and bStale is set.
CVokPropertyObj* VokHeaderGridProperty(CVokPropsCtrl& grid, const CVokCtrlHelper& helper,
                                       DWORD nRow, CVokDocPartObj& part, int nList, bool& bStale);

// Starts a fill: an open cell edit is dropped, because its text belongs to what the grid showed
// before. Returns the part to show, or nullptr when there is none; the grid then keeps its
// cells but forgets its pairs, since they may point into a table that has gone. With a part
// the update lock is raised and the cells and pairs are emptied.
CVokDocPartObj* VokBeginHeaderGridFill(CVokPropsCtrl& grid, CVokCtrlHelper& helper);
void VokEndHeaderGridFill(CVokPropsCtrl& grid);

// Fills the grid with list nList of the part's header, one property per row: name, value.
void VokFillHeaderListGrid(CVokPropsCtrl& grid, CVokCtrlHelper& helper, CVokDocPartObj& part,
                           int nList);

// Appends a new property of that name and value to list nKind of every row of the part.
void VokAppendRowProperties(CVokDocPartObj& part, int nKind, const CString& strName,
                            const CString& strValue, bool bUpdateName);
// Renames entry nPos of list nKind of every row; rows without that entry are left alone.
void VokRenameRowProperties(CVokDocPartObj& part, int nKind, int nPos, const CString& strName,
                            bool bUpdateName);
// Unlinks pProperty from list nList of the header and, for nKind >= 0, the entry at the same
// position from list nKind of every row that has one; the document keeps what goes.
void VokUnlinkHeaderProperty(CVokDocPartObj& part, int nList, int nKind,
                             CVokPropertyObj* pProperty);

// The editing of a header list shown as name and value (injected and global properties), the
// base's trimming included. nKind is the rows' matching list, or -1 when the rows have none.
void VokEndHeaderListEdit(CVokPropsCtrl& grid, CVokCtrlHelper& helper, ROWCOL nRow, ROWCOL nCol,
                          const CString& strStartValue, int nList, int nKind);
// Empties the current row in place as the base does, then unlinks its property.
void VokDeleteHeaderListRow(CVokPropsCtrl& grid, CVokCtrlHelper& helper, int nList, int nKind);
