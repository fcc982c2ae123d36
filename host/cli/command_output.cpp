/*
 * Buffers a command's output in front of write(2) and reports at the end whether all of it
 * arrived. Characters collect in buffer_ until drain() sends them on, and error_ keeps the first
 * failure. VokFinishOutput() has to come after a command's last output, because buffered bytes may
 * fail only at that flush.
 */
#include "command_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

bool VokFdOutput::drain(const char* s, size_t n) {
    // A short write advances s and loops for the rest; EINTR retries the same bytes. Once error_
    // is set, nothing more is written.
    while (n > 0 && error_ == 0) {
        const ssize_t written = ::write(fd_, s, n);
        if (written < 0) {
            if (errno != EINTR) {
                error_ = errno;
            }
            continue;
        }
        s += written;
        n -= static_cast<size_t>(written);
    }
    return error_ == 0;
}

int VokFdOutput::sync() {
    const bool ok = drain(pbase(), static_cast<size_t>(pptr() - pbase()));
    // The buffer is emptied after a failure too, so unsent bytes are dropped rather than tried
    // again.
    setp(buffer_, buffer_ + sizeof buffer_);
    return ok ? 0 : -1;
}

VokFdOutput::int_type VokFdOutput::overflow(int_type c) {
    if (sync() != 0) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize VokFdOutput::xsputn(const char* s, std::streamsize n) {
    // With 65,000 bytes buffered there is room for 536, so a piece of 1,000 takes the path below.
    if (n <= epptr() - pptr()) {
        std::memcpy(pptr(), s, static_cast<size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    // A large piece goes out directly, behind what is buffered.
    if (sync() != 0 || !drain(s, static_cast<size_t>(n))) {
        return 0;
    }
    return n;
}

bool VokIsTerminal(std::ostream& out) {
    const auto* fd = dynamic_cast<const VokFdOutput*>(out.rdbuf());
    return fd != nullptr && isatty(fd->fd()) == 1;
}

bool VokFinishOutput(std::ostream& out, const char* command, std::ostream& err) {
    out.flush();
    if (out) {
        return true;
    }
    const auto* fd = dynamic_cast<const VokFdOutput*>(out.rdbuf());
    const int error = fd != nullptr ? fd->error() : 0;
    err << (*command != '\0' ? "vok " : "vok") << command << ": cannot write to standard output";
    if (error != 0) {
        err << ": " << std::strerror(error);
    }
    err << "\n";
    return false;
}

bool VokUseColor(const std::string& when, std::ostream& out) {
    if (when == "always" || when == "never") {
        return when == "always";
    }
    // Only an empty when consults the environment; another value, such as auto, goes straight to
    // the terminal test.
    if (when.empty()) {
        const char* noColor = std::getenv("NO_COLOR");
        const char* force = std::getenv("CLICOLOR_FORCE");
        if (noColor != nullptr && *noColor != '\0') {
            return false;
        }
        if (force != nullptr && *force != '\0' && std::string(force) != "0") {
            return true;
        }
    }
    return VokIsTerminal(out);
}
