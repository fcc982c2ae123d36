/*
 * Spreads numbered jobs over forked processes, and lists the tables below a folder. The children
 * draw job numbers from a counter in shared memory and write each result into a pipe of their own.
 * The parent reads all pipes to their ends, then waits for each child and puts the results into
 * slots by job number. When the shared memory or even the first child cannot be had, the jobs run
 * in the calling process instead.
 */
#include "check_workers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A pipe may take only part of a block, so the call is repeated with the rest; an interrupted call
// is simply made again.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// A result travels as its job's number and its size, then its bytes.
struct Header {
    uint64_t job;
    uint64_t size;
};

} // namespace

std::vector<std::optional<std::string>>
VokRunInWorkers(size_t count, unsigned workers, const std::function<std::string(size_t)>& job) {
    std::vector<std::optional<std::string>> results(count);
    // With no jobs this gives 0, and the loop below returns an empty vector.
    workers = static_cast<unsigned>(std::min<size_t>(workers, count));
    if (workers <= 1) {
        for (size_t i = 0; i < count; ++i) {
            results[i] = job(i);
        }
        return results;
    }
    // The next job to take, shared by the workers, so that one long table does not hold up the
    // files dealt to the same worker.
    void* shared = ::mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        // One worker needs no counter, so this call ends in the loop above.
        return VokRunInWorkers(count, 1, job);
    }
    auto* next = new (shared) std::atomic<size_t>(0);

    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::string received;
    };
    std::vector<Worker> running;
    for (unsigned w = 0; w < workers; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) {
            // The workers already started share out all the jobs among them.
            break;
        }
        const pid_t pid = ::fork();
        // The child leaves through _exit, which neither runs the caller's destructors nor flushes
        // stream buffers copied by the fork.
        if (pid == 0) {
            ::close(fds[0]);
            for (const Worker& other : running) {
                ::close(other.fd);
            }
            // fetch_add gives each number to one child only. With 3 jobs and 2 workers, one may
            // take 0 and 2 and the other 1; they then draw 3 and 4 and stop.
            for (size_t i; (i = next->fetch_add(1)) < count;) {
                const std::string result = job(i);
                const Header header{i, result.size()};
                if (!writeAll(fds[1], reinterpret_cast<const char*>(&header), sizeof header) ||
                    !writeAll(fds[1], result.data(), result.size())) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            break;
        }
        running.push_back({pid, fds[0], {}});
    }

    std::vector<pollfd> polled;
    for (const Worker& w : running) {
        polled.push_back({w.fd, POLLIN, 0});
    }
    // A pipe reads as ended once its child is gone, because the parent has closed its own copy of
    // the write end.
    for (size_t open = polled.size(); open > 0;) {
        if (::poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (size_t k = 0; k < polled.size(); ++k) {
            if (polled[k].fd < 0 || polled[k].revents == 0) {
                continue;
            }
            char chunk[1 << 16];
            const ssize_t got = ::read(polled[k].fd, chunk, sizeof chunk);
            if (got > 0) {
                running[k].received.append(chunk, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(polled[k].fd);
                // poll passes over a negative descriptor, so the entry can stay and k still
                // matches running[k].
                polled[k].fd = -1;
                --open;
            }
        }
    }
    // The children are waited for after the reading, since one blocked on a full pipe would not
    // exit.
    for (Worker& w : running) {
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Takes whole results only. A child that died while writing leaves a cut tail: that job
        // stays nullopt, while its earlier results count.
        for (size_t at = 0; at + sizeof(Header) <= w.received.size();) {
            Header header;
            std::memcpy(&header, w.received.data() + at, sizeof header);
            at += sizeof header;
            if (header.job >= count || at + header.size > w.received.size()) {
                break;
            }
            results[header.job] = w.received.substr(at, header.size);
            at += header.size;
        }
    }
    ::munmap(shared, sizeof(std::atomic<size_t>));
    // No child was started, so no job has run yet.
    if (running.empty()) {
        return VokRunInWorkers(count, 1, job);
    }
    return results;
}

// This only ever clears complete, so the caller has to set it to true first.
std::vector<std::string> VokTablesBelow(const std::string& dir, bool& complete, std::ostream& err) {
    namespace fs = std::filesystem;
    std::vector<std::string> tables;
    std::error_code error;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, error);
    if (error) {
        err << "vok check: cannot read the folder '" << dir << "': " << error.message() << "\n";
        complete = false;
        return tables;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            err << "vok check: cannot read below '" << dir << "': " << error.message() << "\n";
            complete = false;
            break;
        }
        const fs::path& path = it->path();
        std::error_code typeError;
        // The match is exact, so "A.VOK" is passed over, as is an entry whose type cannot be found
        // out.
        if (path.extension() == ".vok" && it->is_regular_file(typeError)) {
            tables.push_back(path.string());
        }
    }
    // The iterator's order is unspecified; sorting gives the same order on each run.
    std::sort(tables.begin(), tables.end());
    return tables;
}
