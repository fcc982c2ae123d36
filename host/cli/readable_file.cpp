#include "readable_file.h"

#include "afx/core/afx.h"

std::string VokUnreadableReason(const std::string& path) {
    CFile file;
    CFileException e;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary, &e)) {
        return "cannot read '" + path + "': " + e.GetErrorMessage().str();
    }
    return std::string();
}

bool VokCheckReadable(const std::string& path, std::ostream& err) {
    const std::string reason = VokUnreadableReason(path);
    if (!reason.empty()) {
        err << "vok: " << reason << "\n";
        return false;
    }
    return true;
}
