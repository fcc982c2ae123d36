#include <cstdio>
#include <cstdlib>

#include "afx/ui/afxwin.h"
#include "vok/resources/resource.h"

namespace {

AFX_EXTENSION_MODULE theVokModule;

// Joins the framework's chain of extension modules while the library is loaded, so that hosts
// find its run-time classes and resources.
struct VokModuleStartup {
    VokModuleStartup() {
        HINSTANCE instance = AfxRegisterModule("libvok", &VokLibraryResources());
        if (!AfxInitExtensionModule(theVokModule, instance)) {
            std::fputs("libvok: cannot register as an extension module\n", stderr);
            std::abort();
        }
        new CDynLinkLibrary(theVokModule);
    }
    ~VokModuleStartup() { AfxTermExtensionModule(theVokModule); }
};

const VokModuleStartup theStartup;

} // namespace
