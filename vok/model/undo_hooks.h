#pragma once

#include "afx/core/afx.h"

class CVokUndoHistory;
class CVokNamedObj;
class CVokPropertyObj;
class CVokDocRowObj;
class CVokDocPartObj;
class CVokDocHeaderObj;

// The history that model changes go into, or null while nothing records (loading, copies being
// built, the bare model in tests). Every mutator of the model tests it before anything else, so
// that code which does not record pays one comparison.
extern CVokUndoHistory* theVokUndoRecorder;

// Called by the model just before it changes; each records what undo needs to put back.
void VokUndoRecordName(CVokNamedObj* obj, const CString& oldName);
void VokUndoRecordParent(CVokNamedObj* obj, CVokNamedObj* oldParent);
void VokUndoRecordValue(CVokPropertyObj* prop, const CString& oldValue);
void VokUndoRecordOptional(CVokPropertyObj* prop, int oldOptional);
void VokUndoRecordAddAsPhys(CVokPropertyObj* prop, int oldAddAsPhys);
void VokUndoRecordSubType(CVokDocRowObj* row, int oldSubType);
void VokUndoRecordSubString(CVokDocRowObj* row, const CString& oldSubString);
void VokUndoRecordHeader(CVokDocPartObj* part, CVokDocHeaderObj* oldHeader);
void VokUndoRecordHeaderPart(CVokDocHeaderObj* header, CVokDocPartObj* oldPart);
// obj enters (link) or leaves list k of owner at index; owner is a CVokGenList<n>.
void VokUndoRecordLink(void* owner, int n, CObList* list, POSITION* cursor, int k, int index,
                       CObject* obj, bool link);
// Every element of list k of owner leaves it.
void VokUndoRecordUnlinkAll(void* owner, int n, CObList* list, POSITION* cursor, int k);

// Stops recording for its lifetime: for code that builds or destroys objects outside the table.
class CVokUndoSuspend {
public:
    CVokUndoSuspend() : m_pSaved(theVokUndoRecorder) { theVokUndoRecorder = nullptr; }
    ~CVokUndoSuspend() { theVokUndoRecorder = m_pSaved; }
    CVokUndoSuspend(const CVokUndoSuspend&) = delete;
    CVokUndoSuspend& operator=(const CVokUndoSuspend&) = delete;

private:
    CVokUndoHistory* m_pSaved;
};
