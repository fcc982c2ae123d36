#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

// The tables that come with the sources (examples/, tests/data/) are read, never written: tests
// run side by side, and one that lists a folder must not find another's scratch file there. A
// snapshot holds every file and folder under them with its time (and a file's size); a file
// written or removed there, even one deleted again, changes its folder's time.
class VokSourceTreeSnapshot {
public:
    VokSourceTreeSnapshot() {
        for (const char* folder : {"/examples", "/tests/data"}) {
            take(std::filesystem::path(VOK_SOURCE_DIR + std::string(folder)));
        }
    }

    // What differs from other, one path a line; empty when nothing does.
    std::string DifferencesFrom(const VokSourceTreeSnapshot& other) const {
        std::string out;
        for (const auto& [path, entry] : m_entries) {
            const auto it = other.m_entries.find(path);
            if (it == other.m_entries.end()) {
                out += "  new: " + path + "\n";
            } else if (it->second != entry) {
                out += "  changed: " + path + "\n";
            }
        }
        for (const auto& [path, entry] : other.m_entries) {
            if (m_entries.count(path) == 0) {
                out += "  gone: " + path + "\n";
            }
        }
        return out;
    }

private:
    struct Entry {
        std::filesystem::file_time_type time;
        std::uintmax_t size;
        bool operator!=(const Entry& o) const { return time != o.time || size != o.size; }
    };

    void take(const std::filesystem::path& folder) {
        std::error_code ec;
        add(folder);
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            add(it->path());
        }
    }

    void add(const std::filesystem::path& path) {
        std::error_code ec;
        Entry entry{std::filesystem::last_write_time(path, ec), 0};
        if (std::filesystem::is_regular_file(path, ec)) {
            entry.size = std::filesystem::file_size(path, ec);
        }
        m_entries[path.string()] = entry;
    }

    std::map<std::string, Entry> m_entries;
};

// Fails the running test when the source tree's tables changed since before.
inline void VokExpectSourceTreeUnchanged(const VokSourceTreeSnapshot& before) {
    const std::string changes = VokSourceTreeSnapshot().DifferencesFrom(before);
    EXPECT_TRUE(changes.empty()) << "the test wrote beside the tables of the sources:\n" << changes;
}
