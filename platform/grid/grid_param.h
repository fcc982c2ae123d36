#pragma once

#include "grid/grid_types.h"

class CGXGridCore;

// The grid's parameter object: switches that the grid's owner sets around its work.
class CGXGridParam {
public:
    // The kit keeps no undo history; the switch is kept so that callers can bracket their
    // set-up with it, and IsEnableUndo reports it.
    void EnableUndo(BOOL bEnable) { m_bUndo = bEnable != FALSE; }
    BOOL IsEnableUndo() const { return m_bUndo; }

    // The update lock: while it is raised, writes change the cells without repainting or telling
    // the view; lowering it brings the view up to date in one step.
    void SetLockUpdate(BOOL bLock);
    BOOL IsLockUpdate() const { return m_bLockUpdate; }

private:
    friend class CGXGridCore;
    CGXGridCore* m_pGrid = nullptr;
    bool m_bUndo = true;
    bool m_bLockUpdate = false;
};
