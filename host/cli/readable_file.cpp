/*
 * Tries a read-only open and keeps nothing from it; the CFile closes the file when it goes out of
 * scope.
 */
#include "readable_file.h"

#include "afx/core/afx.h"

bool VokCheckReadable(const std::string& path, std::ostream& err) {
    CFile file;
    CFileException e;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary, &e)) {
        err << "vok: cannot read '" << path << "': " << e.GetErrorMessage().GetString() << "\n";
        return false;
    }
    return true;
}
