#include <dlfcn.h>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "editor/editor_library.h"

namespace {

// Where the library is, relative to the program's folder: the installed layout first, then the
// build tree's.
const char* const kLibraryFolders[] = {VOK_EDITOR_INSTALLED_DIR, VOK_EDITOR_BUILD_DIR};

// The library's path: the first of those that exists, or the installed one, which the message
// of the failed load then names.
std::filesystem::path EditorLibrary(const std::filesystem::path& programFolder) {
    for (const char* folder : kLibraryFolders) {
        const std::filesystem::path library =
            (programFolder / folder / VOK_EDITOR_LIBRARY).lexically_normal();
        std::error_code ec;
        if (std::filesystem::exists(library, ec)) {
            return library;
        }
    }
    return (programFolder / kLibraryFolders[0] / VOK_EDITOR_LIBRARY).lexically_normal();
}

} // namespace

int VokStartEditor(int argc, char** argv, const VokEditorOptions& options) {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::cerr << "vok: cannot find the editor's library: /proc/self/exe: " << ec.message()
                  << "\n";
        return 2;
    }
    const std::filesystem::path library = EditorLibrary(program.parent_path());
    // Global, as if linked: what the toolkit loads later (its plugins) sees the same symbols.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        std::cerr << "vok: cannot load the editor window: " << dlerror() << "\n";
        return 2;
    }
    auto entry = reinterpret_cast<VokEditorEntry>(dlsym(handle, VOK_EDITOR_ENTRY));
    if (entry == nullptr) {
        std::cerr << "vok: cannot load the editor window: " << library.string() << ": " << dlerror()
                  << "\n";
        return 2;
    }
    return entry(argc, argv, &options);
}
