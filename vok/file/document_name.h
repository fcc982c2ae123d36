#pragma once

#include "afx/core/afx.h"

// The name the document is shown by: the path after its last backslash, else after its last
// slash, else the whole path; "Untitled.Vok" without a path.
CString VokDocumentFileName(const CString& pathName);
