#pragma once

#include <ostream>
#include <string>
#include <vector>

// How `vok check` decides about a file that the reader accepts.
enum class VokCheckPath {
    // The reader alone (VokReadsBackUnchanged) where it can tell that the file passes; every
    // other file is checked as by model.
    fast,
    // As the editor checks before a save: the file loaded into the model, written to a scratch
    // file, read back and compared with the model.
    model
};

// VokCheckCommand, checking every file the given way; both ways give the same output.
int VokCheckCommandBy(VokCheckPath path, const std::vector<std::string>& args, std::ostream& out,
                      std::ostream& err);
