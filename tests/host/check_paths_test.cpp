#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../vok/check/test_files.h"
#include "../vok/file/random_table.h"
#include "cli/check_command.h"
#include "cli_fixture.h"
#include "table_generator.h"
#include "vok/check/read_back_check.h"
#include "vok/file/line_map.h"
#include "vok/model/model_delete.h"

namespace {

struct Output {
    int status;
    std::string out;
    std::string err;
};

Output checkBy(VokCheckPath path, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = VokCheckCommandBy(path, args, out, err);
    return {status, out.str(), err.str()};
}

// Both ways give the same text, JSON, messages and exit status, alone and after -q.
void expectSameOutput(const std::vector<std::string>& files) {
    const std::vector<std::vector<std::string>> prefixes = {{}, {"--format", "json"}, {"-q"}};
    for (const auto& prefix : prefixes) {
        std::vector<std::string> args = prefix;
        args.insert(args.end(), files.begin(), files.end());
        SCOPED_TRACE(prefix.empty() ? "text" : prefix[0]);
        const Output model = checkBy(VokCheckPath::model, args);
        const Output fast = checkBy(VokCheckPath::fast, args);
        EXPECT_EQ(fast.status, model.status);
        EXPECT_EQ(fast.out, model.out);
        EXPECT_EQ(fast.err, model.err);
    }
}

using CheckPaths = CliFixture;

std::vector<std::string> brokenTexts() {
    return {
        // no key properties
        "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'NOKEYS'\n: = PN ;\n = 'a'\nEND_PART\nEND.\n",
        // a NUL byte
        std::string("FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'P'\n:K = I ;\n 'a") + '\0' +
            "b'(!) = 'c'\nEND_PART\nEND.\n",
        // a global twice, an empty key, an added property that is injected, two rows of one name
        "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'A'\nG=1\nG=2\n:K = PN ;\n '' = 'a'\n"
        " 'x' = 'b' : PN = 'c'\n 'x' = 'd'\nEND_PART\nEND.\ntrailing\n",
        // loads, but its optional value does not read back
        "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n{ a comment line }\n"
        ":VALUE(OPT=\"a')|\") = PN ;\n '1' = 'a'\nEND_PART\nEND.\n",
        // loads, but its global value loses its quotes
        "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'G'\nNOTE=\"'x'\"\n:K = PN ;\n 'a' = 'b'\n"
        "END_PART\nEND.\n",
        // bytes that are no UTF-8
        "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'Q\"\\\x01\xff\xc3\xa9'\n: = PN ;\nEND_PART\nEND.\n",
        // loads with a note
        "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'A'\n:K = PN ;\n 'a' = 'b'\nEND_PART\nEND.\nafter\n",
    };
}

TEST_F(CheckPaths, BundledTablesAndBrokenFilesGiveTheSameOutput) {
    std::vector<std::string> all = VokBundledTables(dir);
    int n = 0;
    for (const std::string& text : brokenTexts()) {
        all.push_back(file("broken" + std::to_string(n++) + ".vok", text));
    }
    all.push_back(dir + "/missing.vok");
    all.push_back(dir);
    for (const std::string& path : all) {
        SCOPED_TRACE(path);
        expectSameOutput({path});
    }
    // Several files in one call, passing, failing and unreadable ones mixed.
    expectSameOutput(all);
}

// Random tables as the model writes them, and with a few bytes changed, so that many no longer
// load, some load as other tables, and some of those do not read back.
TEST_F(CheckPaths, RandomTablesGiveTheSameOutput) {
    int fast = 0;
    int changed = 0;
    int failed = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        CVokPartList list;
        RandomTable(seed).fill(list);
        std::ostringstream written;
        list.Write(written);
        theLineMap.RemoveAll();
        VokDeleteAllParts(list);
        const std::string text = written.str();
        const std::string path = file("random.vok", text);
        expectSameOutput({path});
        fast += VokReadsBackUnchanged(path.c_str()) ? 1 : 0;

        std::mt19937 rng(seed);
        std::string edited = text;
        VokEditRandomBytes(edited, rng);
        const std::string editedPath = file("edited.vok", edited);
        expectSameOutput({editedPath});
        changed += VokReadsBackUnchanged(editedPath.c_str()) ? 0 : 1;

        // The first global value put between double quotes, with apostrophes inside: the reader
        // takes the double quotes off, and the apostrophes then come off on reading back.
        std::string quoted = text;
        const size_t global = quoted.find("'\n", quoted.find("PART '"));
        const size_t equals = global != std::string::npos ? quoted.find('=', global) : global;
        if (equals != std::string::npos && quoted.find('\n', global + 2) > equals) {
            quoted.insert(quoted.find('\n', equals), "'\"");
            quoted.insert(equals + 1, "\"'");
        }
        const std::string quotedPath = file("quoted.vok", quoted);
        expectSameOutput({quotedPath});
        failed +=
            checkBy(VokCheckPath::model, {quotedPath}).out.find(" 1 failed") != std::string::npos;

        if (seed % 50 == 0) {
            expectSameOutput({path, editedPath, quotedPath, path});
        }
    }
    // Every table the model writes takes the fast way; many edited ones do not, and some of
    // those load and fail their check.
    EXPECT_EQ(fast, 300);
    EXPECT_GT(changed, 50);
    EXPECT_GT(failed, 50);
}

// Tables of several pieces, read back on threads: one that passes, one whose last part does not
// read back (its optional value is written between apostrophes, where "')|" ends it) and one
// with a broken row in the middle.
TEST_F(CheckPaths, TablesReadBackOnThreadsGiveTheSameOutput) {
    CVokPartList list;
    VokGenerateTable(list, VokTableShape{40, 100, 4, 3, 2, 7});
    std::ostringstream written;
    list.Write(written);
    theLineMap.RemoveAll();
    VokFreeParts(list);
    const std::string text = written.str();
    ASSERT_GT(text.size(), 2 * CVokReadBackOptions().chunkBytes);

    std::string lastFails = text;
    lastFails.replace(lastFails.rfind("KEY_2(OPT)"), 10, "KEY_2(OPT=\"a')|\")");
    std::string middleBroken = text;
    middleBroken.insert(middleBroken.find("\n '", middleBroken.size() / 2) + 1, " | ");

    const std::string good = file("good.vok", text);
    const std::string failing = file("failing.vok", lastFails);
    const std::string broken = file("broken.vok", middleBroken);
    EXPECT_TRUE(VokReadsBackUnchanged(good.c_str()));
    EXPECT_FALSE(VokReadsBackUnchanged(failing.c_str()));
    EXPECT_FALSE(VokReadsBackUnchanged(broken.c_str()));
    EXPECT_NE(checkBy(VokCheckPath::model, {failing}).out.find(" 0 passed, 1 failed, 0 refused"),
              std::string::npos);
    EXPECT_NE(checkBy(VokCheckPath::model, {broken}).out.find(" 0 passed, 0 failed, 1 refused"),
              std::string::npos);
    for (const std::string& path : {good, failing, broken}) {
        SCOPED_TRACE(path);
        expectSameOutput({path});
    }
    expectSameOutput({good, failing, broken, good});
}

} // namespace
