#pragma once

#include <utility>
#include <vector>

#include "afx/core/afx.h"

// The installation library: where Vok's files are.
//
// Vok runs either from its build tree or from an installation prefix. The executable's own path
// (/proc/self/exe) decides: the folder above the executable's folder (above bin/) is the
// installation folder, and it counts as a build tree when it holds the marker file that CMake
// writes into every build tree ("vok-build-tree"). The marker
// names the source folder, so that files that are not built (the manual) are found there.

// What lomGetInstPath and the documentation library know about the running installation.
struct CVokInstallation {
    CString m_strRoot; // the installation folder, without a trailing slash
    BOOL m_bBuildTree = FALSE;
    CString m_strSourceDir; // build tree only: the source folder that the marker names
    // Build tree only: the help books that the marker names, as (book, folder).
    std::vector<std::pair<CString, CString>> m_books;
};

// Finds the installation of an executable at strExePath (an absolute path). FALSE when the path
// has no folder above the executable's folder. Reads the marker file when there is one; a
// marker that cannot be read or names no source folder does not make a build tree.
BOOL VokFindInstallation(const CString& strExePath, CVokInstallation& inst);

// The installation of the running process, found once from /proc/self/exe. FALSE when the
// executable's path cannot be read.
BOOL VokCurrentInstallation(CVokInstallation& inst);

// The full path of pszPlace inside the installation: the installation folder followed by
// pszPlace, which must start with "/" ("/share/fet/doc", "/tools/bin/lomdoc"). A trailing slash
// is dropped. Null for a null place, a place that does not start with "/", a place with a ".."
// component (it would leave the installation), or when the installation is unknown. Whether
// the place exists is not checked: callers report a missing program or document themselves.
// The returned text stays valid for the life of the process.
const char* lomGetInstPath(const char* pszPlace);
