/*
 * Groups a part's declared properties into three lists, with a plain pointer back to the part.
 */
#pragma once

#include "vok/model/gen_list.h"
#include "vok/model/property_obj.h"

class CVokDocPartObj;

// A part's declaration of its key, injected and global properties. Not a CObject.
class CVokDocHeaderObj : public CVokGenList<3> {
public:
    // The copy constructor loops from keyList to globalList, so the numbers must stay consecutive.
    enum { keyList = 0, injectedList = 1, globalList = 2 };

    CVokDocHeaderObj();
    CVokDocHeaderObj(const CVokDocHeaderObj& other);
    ~CVokDocHeaderObj() override;

    void SetPart(CVokDocPartObj* part) {
        // The old part is recorded before it is overwritten; setting the same part records
        // nothing.
        if (theVokUndoRecorder != nullptr && part != m_pPart) {
            VokUndoRecordHeaderPart(this, m_pPart);
        }
        m_pPart = part;
    }
    CVokDocPartObj* GetPart() { return m_pPart; }
    const CVokDocPartObj* GetPart() const { return m_pPart; }

private:
    friend class CVokUndoHistory;

    CVokDocPartObj* m_pPart = nullptr;
};
