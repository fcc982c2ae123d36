#pragma once

// Everything of the application framework in one include.
#include "afx/core/afx.h"
#include "afx/ui/cmd_target.h"
#include "afx/ui/controls.h"
#include "afx/ui/dialog.h"
#include "afx/ui/messages.h"
#include "afx/ui/resources.h"
#include "afx/ui/services.h"
#include "afx/ui/win_app.h"
#include "afx/ui/win_types.h"
#include "afx/ui/window_api.h"
#include "afx/ui/wnd.h"
