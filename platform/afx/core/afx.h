#pragma once

// Everything of the core class library in one include.
#include "afx/core/afx_types.h"
#include "afx/core/collections.h"
#include "afx/core/cstring.h"
#include "afx/core/file.h"
#include "afx/core/message_box.h"
#include "afx/core/object.h"
