#pragma once

#include "editor/editor_options.h"

// The editor window's library, which the vok program loads only when the window is to run: the
// commands then start without the toolkit and everything above vok_core.

// The library's entry; the name is what the program looks up in it.
#define VOK_EDITOR_ENTRY "VokEditorLibraryMain"
using VokEditorEntry = int (*)(int argc, char** argv, const VokEditorOptions* options);

// Loads the editor's library from beside the program's own libraries and runs the window; its
// exit status, or 2 (with a message on standard error) when the library cannot be loaded.
int VokStartEditor(int argc, char** argv, const VokEditorOptions& options);
