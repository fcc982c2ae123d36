#pragma once

#include <ostream>
#include <string>
#include <vector>

// How `vok export` reads its table and `vok import` its input and table.
enum class VokTableCommandPath {
    // Part by part: export from the reader's scan without the model, import with one part in
    // the model at a time, checked as it is written. Whatever is refused or goes wrong on the
    // way is handled as by model, so the messages stay the same.
    partByPart,
    // The whole table in the model first (and, for import, checked whole).
    model
};

// VokExportCommand, reading the table the given way; both ways give the same output.
int VokExportCommandBy(VokTableCommandPath path, const std::vector<std::string>& args,
                       std::ostream& out, std::ostream& err);

// VokImportCommand, building the table the given way; both ways give the same output.
int VokImportCommandBy(VokTableCommandPath path, const std::vector<std::string>& args,
                       std::ostream& out, std::ostream& err);
