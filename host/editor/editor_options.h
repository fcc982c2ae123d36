#pragma once

#include <string>
#include <vector>

// What the editor path of the command line asks for. Free of the toolkit, so that the vok
// program reads it before it loads the editor's library.
struct VokEditorOptions {
    std::string file;
    std::string screenshot;
    std::string select;
    // The back end's project file; empty for none.
    std::string project;
    // Files after the first: each opens in a window (and process) of its own.
    std::vector<std::string> moreFiles;
};

// Parses "[--project PROJECT] [FILE...]" and "--screenshot OUT.png [--select PATH] [FILE]". FALSE
// with a message in error for anything else.
bool VokParseEditorOptions(const std::vector<std::string>& args, VokEditorOptions& options,
                           std::string& error);
