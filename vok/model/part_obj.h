#pragma once

#include "vok/model/gen_list.h"
#include "vok/model/header_obj.h"
#include "vok/model/row_obj.h"

// One component of the table: its header (owned) and its rows (not owned).
class CVokDocPartObj : public CVokGenList<1>, public CVokNamedObj {
public:
    CVokDocPartObj(CString& name);
    CVokDocPartObj(const CVokDocPartObj& other);
    ~CVokDocPartObj() override;

    void InitRowIteration() const;
    CVokDocRowObj* GetNextRow() const;
    void AddRowObj(CVokDocRowObj* row);
    // Destroys the current header, unless a history records the change and keeps it for undo;
    // the caller links the new one back with SetPart.
    void SetHeaderObj(CVokDocHeaderObj* header);
    // Like SetHeaderObj, but hands the previous header to the caller instead of destroying it,
    // for an editor that must keep it alive while views may still point at it.
    CVokDocHeaderObj* ReplaceHeaderObj(CVokDocHeaderObj* header);
    CVokDocHeaderObj* GetHeaderObj() const { return m_pHeader; }
    void DeleteRowObj(CVokDocRowObj* row);
    CVokDocRowObj* FindRowObj(CString& name);
    CVokDocRowObj* GetRowObjAt(int index);
    int GetRowPosition(CVokDocRowObj* row);
    void DeleteRowObj(int index);
    void DeleteAllRowObjects();

private:
    friend class CVokUndoHistory;

    CVokDocHeaderObj* m_pHeader = nullptr;
};

// The part behind a list element (a part's named-object part), or NULL.
CVokDocPartObj* VokAsPart(CObject* obj);
