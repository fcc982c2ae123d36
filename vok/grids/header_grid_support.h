#pragma once

#include "grid/grid_types.h"
#include "vok/model/part_obj.h"

class CVokCtrlHelper;
class CVokDoc;
class CVokPropsCtrl;

// What the three header grids share: the Yes/No texts, the pairs of grid rows and header
// properties, the fill, and the editing of a name and value list.

inline constexpr const char* kVokYesNoChoices = "No\nYes\n";

// "Yes" or "No" for a flag; a cell counts as TRUE when it reads "Yes" in any letter case.
const char* VokYesNoText(int nFlag);
BOOL VokIsYesText(const CString& strText);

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

// The editing of a header list shown as name and value (injected and global properties), the
// base's trimming included; the table operations keep the rows in step.
void VokEndHeaderListEdit(CVokPropsCtrl& grid, CVokCtrlHelper& helper, ROWCOL nRow, ROWCOL nCol,
                          const CString& strStartValue, int nList);
// Empties the current row in place as the base does, then deletes its property.
void VokDeleteHeaderListRow(CVokPropsCtrl& grid, CVokCtrlHelper& helper, int nList);
