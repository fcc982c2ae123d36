#pragma once

#include "afx/ui/resources.h"

// Commands of the host alone.
inline constexpr unsigned ID_VOK_RENAME = 32800;

// The editor host's menus, tool bar, accelerators and strings.
const AFX_RESOURCE_TABLE& VokHostResources();
