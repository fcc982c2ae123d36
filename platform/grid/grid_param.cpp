/*
 * Stores the update lock and tells the attached grid only when the state changes.
 */
#include "grid/grid_param.h"

#include "grid/grid_core.h"

void CGXGridParam::SetLockUpdate(BOOL bLock) {
    const bool lock = bLock != FALSE;
    if (lock == m_bLockUpdate) {
        return;
    }
    m_bLockUpdate = lock;
    if (m_pGrid != nullptr) {
        m_pGrid->OnLockUpdateChanged(lock);
    }
}
