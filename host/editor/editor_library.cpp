/*
 * Exports the editor's entry point under an unmangled name that dlsym can find.
 */
#include "editor/editor_library.h"

#include "editor/editor_app.h"

extern "C" __attribute__((visibility("default"))) int
VokEditorLibraryMain(int argc, char** argv, const VokEditorOptions* options) {
    return VokRunEditor(argc, argv, *options);
}
