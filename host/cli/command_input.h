#pragma once

#include <ostream>
#include <string>

// A table or file named on the command line. "-" and /dev/stdin stand for standard input, which
// is copied to a scratch file first: the reader opens tables by name and reads them more than
// once, which a pipe cannot give it. Any other name is the file itself, which the readers refuse
// when it is a FIFO or a device (VokCheckReadable).
class VokInput {
public:
    VokInput() = default;
    VokInput(const VokInput&) = delete;
    VokInput& operator=(const VokInput&) = delete;
    ~VokInput();

    // Names arg; stdinName (when not empty) is what messages call standard input. 0, or 2 after
    // a one-line message on err naming command.
    int Open(const std::string& arg, const std::string& stdinName, const char* command,
             std::ostream& err);

    // The file to read.
    const std::string& path() const { return path_; }
    // The file as messages name it.
    const std::string& name() const { return name_; }
    bool isStandardInput() const { return !scratch_.empty(); }

private:
    std::string path_;
    std::string name_;
    std::string scratch_;
};

// "-", /dev/stdin and its other names.
bool VokIsStandardInputName(const std::string& arg);
