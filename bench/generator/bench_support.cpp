/*
 * Keeps one generated table file per tag for the process and reads memory figures from Linux's
 * /proc. The function that writes a file and the one that removes it share one map of paths.
 */
#include "bench_support.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

#include "table_generator.h"
#include "vok/file/part_list.h"

namespace {
std::map<std::string, std::string>& files() {
    static std::map<std::string, std::string> paths;
    return paths;
}
} // namespace

const std::string& VokGeneratedTableFile(const char* tag) {
    // A new tag gets an empty string here, which means not written yet. Map references survive
    // later inserts, so the returned path holds until its tag is removed.
    std::string& path = files()[tag];
    if (path.empty()) {
        path = "/tmp/vok-" + std::string(tag) + "-" + std::to_string(getpid()) + ".vok";
        CVokPartList list;
        VokGenerateTable(list, VokTableShape{});
        std::ofstream out(path, std::ios::binary);
        list.Write(out);
        VokFreeParts(list);
    }
    return path;
}

void VokRemoveGeneratedTableFile(const char* tag) {
    auto it = files().find(tag);
    if (it != files().end()) {
        std::remove(it->second.c_str());
        files().erase(it);
    }
}

long VokResidentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    // statm counts pages: with 4096-byte pages, 2560 resident ones give 10240 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long VokPeakResidentKb() {
    long kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::sscanf(line, "VmHWM: %ld", &kb) == 1) {
                break;
            }
        }
        std::fclose(f);
    }
    return kb;
}

void VokRunPeakChild(const char* self, const std::string& path) {
    // Puts the parent's buffered output ahead of the child's.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        execl(self, self, "--peak", path.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails; _exit skips the exit handlers copied from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
}
