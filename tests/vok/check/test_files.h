#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../source_tree_guard.h"

// Copies of the part tables that come with the sources, in folders kpl/ and examples/ under
// into: the reader's test files (valid and broken ones) and the examples. A check writes its
// scratch file beside the table it checks, so tests never hand it the originals.
inline std::vector<std::string> VokBundledTables(const std::filesystem::path& into) {
    std::vector<std::string> paths;
    const std::filesystem::path data(VOK_TEST_DATA_DIR);
    for (const auto& folder : {data / "kpl", data / ".." / ".." / "examples"}) {
        const std::filesystem::path copies = into / folder.filename();
        std::filesystem::create_directories(copies);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".vok") {
                const std::filesystem::path copy = copies / entry.path().filename();
                std::filesystem::copy_file(entry.path(), copy,
                                           std::filesystem::copy_options::overwrite_existing);
                paths.push_back(copy.string());
            }
        }
    }
    return paths;
}

// A folder of its own for each test, named after the test and removed afterwards, and the files
// the test writes there.
class TestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("vok-" + std::string(info->test_suite_name()) + "-" + std::to_string(::getpid()) +
               "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        VokExpectSourceTreeUnchanged(m_sourceTree);
    }

    std::string file(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path dir;
    VokSourceTreeSnapshot m_sourceTree;
};
