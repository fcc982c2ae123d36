#pragma once

#include "afx/core/afx.h"
#include "vok/model/table_edit.h"

class CView;
class CVokDoc;
class CVokDocPartObj;
class CVokDocRowObj;
class CVokPropertyObj;

// What the row grids and their forms share: the current part, the active document, and the
// check that an object a grid or form remembers is still linked where it was found. A row or
// property that was unlinked elsewhere (deleted in the tree, dropped by a header paste, freed
// with a closed document) must never be written through, so the checks compare pointers and
// read nothing behind them until the object is found in the model.

// The tree view's current part, or nullptr.
CVokDocPartObj* VokGetCurrentPart();
// The main window's active document, or nullptr.
CVokDoc* VokGetActiveVokDoc();
// Sends theHintObject, as filled by the caller, to the views of the active document.
void VokAnnounceModelChange(CView* pSender);
// The table operations on the active document (on no table when there is none).
CVokTableEdit VokTableEdit();

// The row behind pEntry when pEntry is one of pPart's rows, otherwise nullptr.
CVokDocRowObj* VokLinkedRow(CVokDocPartObj* pPart, CObject* pEntry);
// The property behind pEntry when pEntry is in list nKind of pRow, otherwise nullptr.
CVokPropertyObj* VokLinkedProperty(CVokDocRowObj* pRow, CObject* pEntry, int nKind);
// A row as the grids' row references hold it.
CObject* VokRowEntry(CVokDocRowObj* pRow);
// Unlinks the added property behind pEntry from pRow and gives it to the active document to
// keep; FALSE when pEntry is not one of pRow's added properties.
BOOL VokUnlinkAddedProperty(CVokDocRowObj* pRow, CObject* pEntry);

class CVokPropsCtrl;
// TRUE when pView is the window in the right pane of the main frame's splitter.
BOOL VokIsVisibleForm(const CView* pView);
// The layout of a name and value grid: 15 empty rows, "Name" and "Value" 175 pixels wide, the
// row headers hidden, auto-scroll on.
void VokSetUpNameValueGrid(CVokPropsCtrl& grid);

class CFormView;
// Gives the listed controls of form back the width its dialog template gives them, keeping
// their left edge, top and height. A grid once stretched to a wide pane would otherwise stay
// wider than a narrower pane, out of reach of the form's scrolling.
void VokRestoreTemplateWidths(CFormView& form, const int* pIDs, int nCount);
