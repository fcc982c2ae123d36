#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../source_tree_guard.h"
#include "cli/commands.h"

// Two parts: RES with two globals, an optional key, two injected properties and three rows (the
// first with an added property); CAP with one row.
inline constexpr const char* kBase = "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                     "PART 'RES'\n"
                                     "CLASS=DISCRETE\n"
                                     "NOTE=x\n"
                                     ":VALUE | TOL(OPT) = PN | MAKER;\n"
                                     " '10K' | '1%'(!) = 'R-1' | 'M' : POWER = '1W'\n"
                                     " '20K' | '2%'(!) = 'R-2' | 'M'\n"
                                     " '30K' | '2%'(!) = 'R-3' | 'M'\n"
                                     "END_PART\n"
                                     "PART 'CAP'\n"
                                     ":VALUE = PN;\n"
                                     " '1U'(!) = 'C-1'\n"
                                     "END_PART\n"
                                     "END.\n";

// The base text with every `from` replaced by `to`.
using Edits = std::vector<std::pair<std::string, std::string>>;

inline std::string edited(const Edits& edits) {
    std::string text = kBase;
    for (const auto& [from, to] : edits) {
        for (size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// A temporary folder for the files of one test, and the command-line tools run in process.
class CliFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vok-cli-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        VokExpectSourceTreeUnchanged(m_sourceTree);
    }
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int run(const std::vector<std::string>& args) {
        std::ostringstream o, e;
        const int status = VokRunCommand(args, o, e);
        out = o.str();
        err = e.str();
        return status;
    }

    std::string dir, out, err;
    VokSourceTreeSnapshot m_sourceTree;
};
