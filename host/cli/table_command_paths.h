#pragma once

#include <ostream>
#include <string>
#include <vector>

// How a command reads its inputs; both ways give the same output, messages and status.
enum class VokTablePath {
    // Part by part. `vok diff` and `vok merge` build the parts whose texts differ between their
    // inputs and take the others as they stand (each still read once by the reader); `vok export`
    // writes from the reader's scan without the model; `vok import` holds one part in the model
    // at a time, checked as it is written. Whatever this cannot be sure of, or is refused, is
    // handled as by model, so the messages stay the same.
    parts,
    // Every input built whole into the model first (and, for import, checked whole).
    model
};

// VokExportCommand, reading the table the given way; both ways give the same output.
int VokExportCommandBy(VokTablePath path, const std::vector<std::string>& args, std::ostream& out,
                       std::ostream& err);

// VokImportCommand, building the table the given way; both ways give the same output.
int VokImportCommandBy(VokTablePath path, const std::vector<std::string>& args, std::ostream& out,
                       std::ostream& err);
