#pragma once

// The framework headers the editor's windows build on.
#include "afx/ui/afxwin.h"
#include "afx/ui/create_context.h"
#include "afx/ui/doc_template.h"
#include "afx/ui/document.h"
#include "afx/ui/form_view.h"
#include "afx/ui/frame_wnd.h"
#include "afx/ui/menu.h"
#include "afx/ui/splitter_wnd.h"
#include "afx/ui/status_bar.h"
#include "afx/ui/tool_bar.h"
#include "afx/ui/tree_ctrl.h"
#include "afx/ui/tree_view.h"
#include "afx/ui/view.h"
#include "afx/ui/win_app.h"
