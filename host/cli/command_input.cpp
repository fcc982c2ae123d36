/*
 * Turns a word of the command line into a file that can be opened by name. Standard input is
 * copied whole into a scratch file, which the VokInput object owns and deletes at its end; any
 * other word is only stored, not opened. Open has to run before path and name are asked for.
 */
#include "command_input.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool VokIsStandardInputName(const std::string& arg) {
    return arg == "-" || arg == "/dev/stdin" || arg == "/dev/fd/0" || arg == "/proc/self/fd/0";
}

VokInput::~VokInput() {
    // Empty for a named file, which must stay, and after a failed copy, which removes its own
    // file.
    if (!scratch_.empty()) {
        ::unlink(scratch_.c_str());
    }
}

namespace {

// Copies standard input whole into a new scratch file; its name, or empty with errno set.
std::string copyStandardInput(int& error) {
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    std::string name =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vok-stdin-XXXXXX";
    // mkstemp replaces the X's in place, so name then holds the real name.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = errno;
        return {};
    }
    char chunk[1 << 16];
    error = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        // write may take less than it is given; an interrupted call adds 0 and is repeated.
        for (ssize_t done = 0; done < got && error == 0;) {
            const ssize_t put = ::write(fd, chunk + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR) {
                error = errno;
            }
            done += put > 0 ? put : 0;
        }
        if (error != 0) {
            break;
        }
    }
    // close can report a late write error, which must not replace an earlier one.
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(name.c_str());
        return {};
    }
    return name;
}

} // namespace

int VokInput::Open(const std::string& arg, const std::string& stdinName, const char* command,
                   std::ostream& err) {
    if (VokIsStandardInputName(arg)) {
        int error = 0;
        scratch_ = copyStandardInput(error);
        name_ = !stdinName.empty() ? stdinName : "<stdin>";
        if (scratch_.empty()) {
            err << "vok " << command << ": cannot read standard input: " << std::strerror(error)
                << "\n";
            return 2;
        }
        path_ = scratch_;
        return 0;
    }
    // Whether a named file may be read (a FIFO or a device may not) is the readers' to say.
    path_ = arg;
    name_ = arg;
    return 0;
}
