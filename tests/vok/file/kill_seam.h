#pragma once

#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "vok/file/safe_save.h"

// A save seam for a child process that is killed at its Nth write or flush (counting both): the
// write that is hit gets half its bytes out first, so that a file can be left torn within one
// piece as well as between pieces. For tests that fork, save, and look at what the kill left.
namespace kill_seam {

inline int theCallsLeft = 0;

inline ssize_t write(int fd, const void* data, size_t size, off_t offset) {
    if (--theCallsLeft == 0) {
        ::pwrite(fd, data, size / 2, offset);
        ::raise(SIGKILL);
    }
    return ::pwrite(fd, data, size, offset);
}

inline int sync(int fd) {
    if (--theCallsLeft == 0) {
        ::raise(SIGKILL);
    }
    return ::fsync(fd);
}

inline int open(const char* path, int flags) {
    return ::open(path, flags);
}

// Installs the seam in this (child) process: killed at call n.
inline void KillAtCall(int n) {
    theCallsLeft = n;
    static const CVokSaveSeam seam{kill_seam::open, kill_seam::write, kill_seam::sync};
    VokSetSaveSeam(&seam);
}

} // namespace kill_seam
