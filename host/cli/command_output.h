#pragma once

#include <ostream>
#include <streambuf>
#include <string>

// A stream buffer without a buffer of its own that takes what is written in runs: a single
// character comes to xsputn as a run of one.
class VokRunSink : public std::streambuf {
protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char ch = traits_type::to_char_type(c);
            xsputn(&ch, 1);
        }
        return traits_type::not_eof(c);
    }
};

// Standard output for the commands: written with write(2), so that a failed write keeps the
// reason (a full disk, a closed pipe) for the message, which an iostream loses.
class VokFdOutput : public std::streambuf {
public:
    explicit VokFdOutput(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
    ~VokFdOutput() override { sync(); }
    VokFdOutput(const VokFdOutput&) = delete;
    VokFdOutput& operator=(const VokFdOutput&) = delete;

    int fd() const { return fd_; }
    // The errno of the first write that failed; 0 while all went out.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool drain(const char* s, size_t n);

    int fd_;
    int error_ = 0;
    char buffer_[1 << 16];
};

// True when out writes to a terminal.
bool VokIsTerminal(std::ostream& out);

// Flushes out; when something written to it did not arrive, says so on err ("vok COMMAND: cannot
// write to standard output: REASON") and returns false.
bool VokFinishOutput(std::ostream& out, const char* command, std::ostream& err);

// Whether to colour what goes to out: --color=WHEN when given (empty when not), else off when
// NO_COLOR is set and not empty, on when CLICOLOR_FORCE is (and not 0), else when out is a
// terminal.
bool VokUseColor(const std::string& when, std::ostream& out);
