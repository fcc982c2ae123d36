#pragma once

#include "kpl/kpl.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kpltest {

struct Report {
    int code;
    std::string firstLine;
    bool operator==(const Report&) const = default;
};

inline void PrintTo(const Report& r, std::ostream* out) {
    *out << r.code << " \"" << r.firstLine << "\"";
}

struct Loaded {
    bool ok = false;
    std::string dump;  // every part, property and row of a successful load, one per line
    std::string lines; // the lines each part, its header and each row were read on
    std::vector<Report> reports;
};

// Loads text through the memory entry under the name "test.vok", and checks that scanning it
// (kplScanPptMemory) reports the same and hands on the same parts.
Loaded loadText(std::string_view text);
// Loads a file through kplLoadPptFile, and checks kplScanPptFile likewise.
Loaded loadFile(const std::string& path);
std::string readFile(const std::string& path);
std::string dataPath(const std::string& name);

} // namespace kpltest
