/*
 * Implements a part that owns its header and merely lists its rows, so the destructor frees the
 * one and leaves the others to whoever retires them. Rows live in list 0 and come back through
 * VokAsRow, which turns anything that is not exactly a row into null.
 */
#include "vok/model/part_obj.h"

#include <typeinfo>

// The cast goes down through CVokNamedObj, the base whose address the lists hold, since a part
// also has CVokGenList<1> as a base.
CVokDocPartObj* VokAsPart(CObject* obj) {
    return obj != nullptr && typeid(*obj) == typeid(CVokDocPartObj)
               ? static_cast<CVokDocPartObj*>(static_cast<CVokNamedObj*>(obj))
               : nullptr;
}

CVokDocPartObj::CVokDocPartObj(CString& name)
    : CVokNamedObj(name), m_pHeader(new CVokDocHeaderObj) {
    m_pHeader->SetPart(this);
}

CVokDocPartObj::CVokDocPartObj(const CVokDocPartObj& other)
    : CVokGenList<1>(), CVokNamedObj(other) {
    const CVokUndoSuspend building;
    // The copied base still names other's parent, and the copy is in no list yet.
    SetParent(nullptr);
    m_pHeader =
        other.m_pHeader != nullptr ? new CVokDocHeaderObj(*other.m_pHeader) : new CVokDocHeaderObj;
    m_pHeader->SetPart(this);
    // The walk uses other's own iteration state, so an iteration the caller has under way on its
    // rows is lost.
    other.InitRowIteration();
    while (CVokDocRowObj* row = other.GetNextRow()) {
        auto* copy = new CVokDocRowObj(*row);
        AddRowObj(copy);
    }
}

CVokDocPartObj::~CVokDocPartObj() {
    delete m_pHeader;
}

void CVokDocPartObj::InitRowIteration() const {
    self().InitIteration(0);
}

CVokDocRowObj* CVokDocPartObj::GetNextRow() const {
    return VokAsRow(self().GetNext(0));
}

void CVokDocPartObj::AddRowObj(CVokDocRowObj* row) {
    AddObj(static_cast<CVokNamedObj*>(row), 0);
    row->SetParent(this);
}

void CVokDocPartObj::SetHeaderObj(CVokDocHeaderObj* header) {
    // Setting the current header again must stop here, or it would be deleted and then kept.
    if (header == m_pHeader) {
        return;
    }
    if (theVokUndoRecorder != nullptr) {
        VokUndoRecordHeader(this, m_pHeader);
        m_pHeader = header;
        return;
    }
    delete m_pHeader;
    m_pHeader = header;
}

CVokDocHeaderObj* CVokDocPartObj::ReplaceHeaderObj(CVokDocHeaderObj* header) {
    if (header == m_pHeader) {
        return nullptr;
    }
    CVokDocHeaderObj* previous = m_pHeader;
    if (theVokUndoRecorder != nullptr) {
        VokUndoRecordHeader(this, m_pHeader);
    }
    m_pHeader = header;
    return previous;
}

void CVokDocPartObj::DeleteRowObj(CVokDocRowObj* row) {
    if (row != nullptr) {
        DeleteObj(row, 0);
    }
}

CVokDocRowObj* CVokDocPartObj::FindRowObj(CString& name) {
    // A temporary named object serves as the key, so rows are matched by exact name.
    CVokNamedObj key(name);
    return VokAsRow(FindObj(&key, 0));
}

CVokDocRowObj* CVokDocPartObj::GetRowObjAt(int index) {
    return VokAsRow(GetObjAt(index, 0));
}

int CVokDocPartObj::GetRowPosition(CVokDocRowObj* row) {
    return row == nullptr ? -1 : GetObjPosition(static_cast<CVokNamedObj*>(row), 0);
}

void CVokDocPartObj::DeleteRowObj(int index) {
    DeleteObjAt(index, 0);
}

void CVokDocPartObj::DeleteAllRowObjects() {
    DeleteAllObjects(0);
}
