#pragma once

#include "afx/core/afx_types.h"

// Message boxes for code that links no window library (the model, the checks, the command-line
// tools). The window layer installs a handler that shows a real box; without one the text goes
// to standard error and the answer is IDOK. Tests install a recorder.
enum : UINT {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_ABORTRETRYIGNORE = 0x0002,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_RETRYCANCEL = 0x0005,
    // Save, Discard and Cancel as the desktop names them; they answer IDYES, IDNO and IDCANCEL.
    MB_SAVEDISCARDCANCEL = 0x0007,
    MB_TYPEMASK = 0x000F,
    MB_ICONHAND = 0x0010,
    MB_ICONERROR = 0x0010,
    MB_ICONSTOP = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_ICONWARNING = 0x0030,
    MB_ICONASTERISK = 0x0040,
    MB_ICONINFORMATION = 0x0040,
    MB_ICONMASK = 0x00F0
};

enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

using AfxMessageBoxHandler = int (*)(const char* text, UINT type, UINT helpId);

// Returns the handler that was installed before.
AfxMessageBoxHandler AfxSetCoreMessageBoxHandler(AfxMessageBoxHandler handler);
int AfxCoreMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
