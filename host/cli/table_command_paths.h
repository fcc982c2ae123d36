#pragma once

#include <ostream>
#include <string>
#include <vector>

// How `vok export` reads its table and `vok import` its JSON.
enum class VokTableCommandPath {
    // Part by part from the reader's scan, without the model: a table the reader refuses is
    // handled as by model, so the messages stay the same.
    partByPart,
    // The whole table loaded into the model first.
    model
};

// VokExportCommand, reading the table the given way; both ways give the same output.
int VokExportCommandBy(VokTableCommandPath path, const std::vector<std::string>& args,
                       std::ostream& out, std::ostream& err);

// VokImportCommand, reading JSON the given way (CSV is read one way); both ways give the same
// output.
int VokImportCommandBy(VokTableCommandPath path, const std::vector<std::string>& args,
                       std::ostream& out, std::ostream& err);
