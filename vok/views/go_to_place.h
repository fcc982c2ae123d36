#pragma once

#include "afx/core/afx.h"

class CObject;
class CVokDocPartObj;
class CVokDocRowObj;
class CVokMainFrame;
struct CVokFindMatch;
struct CVokCheckTarget;

// A place in the editor: a tree item and its form, and maybe a cell of one of the form's grids.
struct CVokPlace {
    CVokDocPartObj* part = nullptr;
    CVokDocRowObj* row = nullptr; // for form 3
    int form = 0;                 // the tree item: 0 the part, 1 Header, 2 Part Rows, 3 the row
    int gridID = 0;               // the grid's control id in the form, 0 for none
    const CObject* gridObject = nullptr; // what the grid row shows
    int col = 0;
};

// Where a match is shown: a header property in the header form, a row's key or injected value in
// the part rows form, an added property in the row properties form.
CVokPlace VokPlaceOfMatch(const CVokFindMatch& match);

// Selects the place's tree item, which shows its form, and makes its grid cell current (and with
// bFocus the keyboard's). FALSE when the part or row is no longer in the document; a grid row
// that is not found leaves the form as the tree showed it.
BOOL VokGoToPlace(CVokMainFrame& frame, const CVokPlace& place, BOOL bFocus = TRUE);
// Gives the keyboard to the place's grid when the right pane shows it, else to the tree.
void VokFocusPlace(CVokMainFrame& frame, const CVokPlace& place);

// Goes to the object a check message names, looked up in the active document by its address:
// a part or its header shows the header form, a row the row properties form. FALSE when the
// document no longer holds it (or the target names nothing).
BOOL VokGoToCheckTarget(CVokMainFrame& frame, const CVokCheckTarget& target);
