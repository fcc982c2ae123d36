/*
 * Works out where the running program is installed and turns places such as "/share/doc" into full
 * paths. VokFindInstallation derives the root from an executable's path and takes over the build
 * tree data when ReadMarker accepts a marker there. VokCurrentInstallation runs that search once
 * per process and hands out copies, and lomGetInstPath joins the cached root with a place. What
 * these two keep lives in function statics, behind a once flag and a mutex.
 */
#include "services/lom.h"

#include <climits>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

#include "services/build_tree_marker.h"

namespace {

// Trailing slashes go first, so "/opt/vok/" gives "/opt" and not "/opt/vok". A name directly under
// the root gives "/", and a path without a slash gives an empty string.
std::string ParentOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') {
        p.pop_back();
    }
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    if (slash == 0) {
        return "/";
    }
    return p.substr(0, slash);
}

// The marker is lines of KEY=VALUE; a build tree needs its "source" line.
BOOL ReadMarker(const std::string& path, CVokInstallation& inst) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return FALSE;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos || eq + 1 == line.size()) {
            continue;
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "source") {
            inst.m_strSourceDir = CString(value);
        } else if (key.rfind("book.", 0) == 0 && key.size() > 5) {
            // The 5 is the length of "book.", so "book.vok=/src/manual" adds ("vok",
            // "/src/manual"). Repeated book lines are all kept, while a later source line replaces
            // an earlier one.
            inst.m_books.emplace_back(CString(key.substr(5)), CString(value));
        }
    }
    return !inst.m_strSourceDir.IsEmpty();
}

// Whole components are compared, so "/a/../b" is caught while "/a..b" is not.
bool HasDotDotComponent(std::string_view place) {
    size_t start = 0;
    while (start <= place.size()) {
        size_t end = place.find('/', start);
        if (end == std::string_view::npos) {
            end = place.size();
        }
        if (place.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

BOOL VokFindInstallation(const CString& strExePath, CVokInstallation& inst) {
    const std::string exe = strExePath.str();
    if (exe.empty() || exe[0] != '/') {
        return FALSE;
    }
    const std::string exeDir = ParentOf(exe);
    if (exeDir.empty() || exeDir == "/") {
        return FALSE;
    }
    std::string root = ParentOf(exeDir);
    if (root.empty()) {
        return FALSE;
    }
    if (root == "/") {
        root.clear(); // places start with "/", so the root folder joins as ""
    }
    inst = CVokInstallation();
    inst.m_strRoot = CString(root);
    // The marker is read into a separate object, so one without a source line cannot leave its
    // books in inst.
    CVokInstallation marked;
    if (ReadMarker(root + "/" + kVokBuildTreeMarkerName, marked)) {
        inst.m_bBuildTree = TRUE;
        inst.m_strSourceDir = marked.m_strSourceDir;
        inst.m_books = std::move(marked.m_books);
    }
    return TRUE;
}

BOOL VokCurrentInstallation(CVokInstallation& inst) {
    static std::once_flag once;
    static BOOL found = FALSE;
    static CVokInstallation current;
    // A failed search is remembered too: later calls return FALSE without reading the link again.
    std::call_once(once, [] {
        char buf[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        if (n <= 0) {
            return;
        }
        found = VokFindInstallation(CString(buf, static_cast<int>(n)), current);
    });
    if (found) {
        inst = current;
    }
    return found;
}

const char* lomGetInstPath(const char* pszPlace) {
    if (pszPlace == nullptr || pszPlace[0] != '/' || HasDotDotComponent(pszPlace)) {
        return nullptr;
    }
    CVokInstallation inst;
    if (!VokCurrentInstallation(inst)) {
        return nullptr;
    }
    std::string path = inst.m_strRoot.str() + pszPlace;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    // Answers are kept for the process, so that every pointer handed out stays valid; callers
    // ask for a handful of fixed places.
    static std::mutex mutex;
    // Set nodes do not move when others are inserted, so earlier pointers hold, and a repeated
    // path returns the pointer it had before.
    static std::set<std::string> answers;
    std::lock_guard<std::mutex> lock(mutex);
    return answers.insert(path).first->c_str();
}
