/*
 * Routes message boxes through one process-wide handler pointer; setting it to null brings back
 * the standard error fallback, which ignores type and helpId.
 */
#include "afx/core/message_box.h"

#include <cstdio>

namespace {
AfxMessageBoxHandler theHandler = nullptr;
}

AfxMessageBoxHandler AfxSetCoreMessageBoxHandler(AfxMessageBoxHandler handler) {
    AfxMessageBoxHandler before = theHandler;
    theHandler = handler;
    return before;
}

int AfxCoreMessageBox(const char* text, UINT type, UINT helpId) {
    if (theHandler != nullptr) {
        return theHandler(text, type, helpId);
    }
    std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
    return IDOK;
}
