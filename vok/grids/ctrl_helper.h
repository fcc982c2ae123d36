#pragma once

#include "afx/core/afx.h"

// The rows of a grid that show a model object, with that object. A grid row without a pair is
// an empty row the user may type a new object into. The helper knows neither the grid nor the
// model; the grids keep it in step with their rows.
class CVokCtrlHelper : public CObject {
    DECLARE_DYNAMIC(CVokCtrlHelper)
public:
    struct ROWOBJ {
        DWORD nRow;
        CObject* pObject; // not owned
    };

    CVokCtrlHelper() = default;
    ~CVokCtrlHelper() override = default;

    // Appends the pair without looking for an existing pair of that row.
    void SetRowObject(DWORD nRow, CObject* pObject);
    // The object of the first pair with that row, or nullptr.
    CObject* GetRowObject(DWORD nRow) const;
    BOOL FindRow(DWORD nRow, int& nIndex) const;
    // Removes the first pair with that row; the pairs after it close the gap.
    void RemoveRowObject(DWORD nRow);
    // Adds nDelta to the row of every pair at or below nFirstRow.
    void MoveRowReferences(DWORD nFirstRow, int nDelta);
    void RemoveAll();

    int GetCount() const { return m_rows.GetSize(); }
    const ROWOBJ& GetAt(int nIndex) const { return m_rows.GetData()[nIndex]; }

private:
    CArray<ROWOBJ, const ROWOBJ&> m_rows;
};
