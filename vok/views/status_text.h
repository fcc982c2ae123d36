#pragma once

#include "afx/core/afx.h"

// Shows string nID of the resource chain (the host's first) in the main frame's status bar;
// fallback when no module has that string. Nothing without a main frame or status bar.
void VokShowStatusText(UINT nID, const char* fallback = nullptr);
