/*
 * Keeps pairs of row number and object in an unsorted array and searches it from the front, so a
 * lookup takes time proportional to the number of pairs.
 */
#include "vok/grids/ctrl_helper.h"

IMPLEMENT_DYNAMIC(CVokCtrlHelper, CObject)

void CVokCtrlHelper::SetRowObject(DWORD nRow, CObject* pObject) {
    m_rows.Add({nRow, pObject});
}

CObject* CVokCtrlHelper::GetRowObject(DWORD nRow) const {
    int nIndex = -1;
    return FindRow(nRow, nIndex) ? m_rows.GetData()[nIndex].pObject : nullptr;
}

BOOL CVokCtrlHelper::FindRow(DWORD nRow, int& nIndex) const {
    const ROWOBJ* pRows = m_rows.GetData();
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        if (pRows[i].nRow == nRow) {
            nIndex = i;
            return TRUE;
        }
    }
    nIndex = -1;
    return FALSE;
}

void CVokCtrlHelper::RemoveRowObject(DWORD nRow) {
    int nIndex = -1;
    if (FindRow(nRow, nIndex)) {
        m_rows.RemoveAt(nIndex);
    }
}

// A negative delta works through the wrap: -1 becomes 0xFFFFFFFF, and row 5 plus that gives row 4.
void CVokCtrlHelper::MoveRowReferences(DWORD nFirstRow, int nDelta) {
    ROWOBJ* pRows = m_rows.GetData();
    for (int i = 0; i < m_rows.GetSize(); ++i) {
        if (pRows[i].nRow >= nFirstRow) {
            // Row numbers wrap as unsigned 32-bit numbers do.
            pRows[i].nRow += static_cast<DWORD>(nDelta);
        }
    }
}

void CVokCtrlHelper::RemoveAll() {
    m_rows.RemoveAll();
    // Gives back the array's memory as well; the objects stay alive, since the pairs do not own
    // them.
    m_rows.FreeExtra();
}
