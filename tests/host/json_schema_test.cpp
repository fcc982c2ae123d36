/*
 * Runs the vok command with JSON output, saves the results as files and has a Python script
 * validate those files against the published schemas. SetUp() tries the script first and skips the
 * test on its exit status 3. A test then gathers files through output(), validates them together
 * in one call, and finally damages one of them to show that the schema rejects it. Both run() and
 * validate() leave their messages in err, so err has to be read before the next call.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "cli_fixture.h"
#include "json_value.h"

namespace {

// Real output of vok check and vok diff held against the schemas docs/ publishes, by a
// validator of the JSON Schema standard.
class JsonSchemas : public CliFixture {
protected:
    // The validator's exit status for instance against docs/schema; its message in err.
    int validate(const std::string& schema, const std::vector<std::string>& instances) {
        std::string command = std::string("python3 '") + VOK_SOURCE_DIR +
                              "/tests/host/scripts/validate_json.py' '" + VOK_SOURCE_DIR +
                              "/docs/" + schema + "'";
        for (const std::string& i : instances) {
            command += " '" + i + "'";
        }
        command += " 2>'" + dir + "/.validation'";
        // std::system returns a wait status rather than an exit code, so it is decoded before use.
        // A shell that did not exit normally gives -1, which matches none of the statuses the
        // tests expect.
        const int status = std::system(command.c_str());
        err = read(dir + "/.validation");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void SetUp() override {
        CliFixture::SetUp();
        // With no instances, this only tries whether the validator can be used. A skip raised in
        // SetUp() keeps the test body from running.
        if (validate("vok-check.schema.json", {}) == 3) {
            GTEST_SKIP() << err;
        }
    }
    // Output of the command, kept as a file for the validator.
    std::string output(const std::vector<std::string>& args, int status) {
        // These are EXPECT checks because the ASSERT macros cannot be used in a function that
        // returns a value; after a failure the file is still written and its path returned.
        EXPECT_EQ(run(args), status) << err;
        std::string error;
        EXPECT_TRUE(ParseJson(out, &error)) << error;
        return file("out" + std::to_string(++outputs) + ".json", out);
    }

    // Numbers the saved files out1.json, out2.json and so on, so a later output does not overwrite
    // one still waiting to be validated.
    int outputs = 0;
};

TEST_F(JsonSchemas, CheckOutputOfEveryStatusMatchesItsSchema) {
    const std::string good = file("good.vok", kBase);
    const std::string refused = file("refused.vok", "PART 'X'\n: = PN ;\nEND_PART\nEND.\n");
    const std::string unsavable = file("unsavable.vok", edited({{"NOTE=x", "NOTE=\"'x'\""}}));
    const std::string ignored = file("ignored.vok", std::string(kBase) + "PART 'Y'\n");
    // A problem that names its property.
    const std::string twice = file("twice.vok", edited({{"NOTE=x", "NOTE=x\nNOTE=y"}}));
    // Problems found in tables give status 1. A path that cannot be read gives 2, even with a good
    // table beside it.
    const std::vector<std::string> outputs = {
        output({"check", "--format", "json", good}, 0),
        output({"check", "--format", "json", good, refused, unsavable, ignored, twice}, 1),
        output({"check", "--format", "json", dir + "/missing.vok", "/dev/zero", good}, 2),
        output({"check", "--format", "json", dir + "/empty-folder-is-none"}, 2),
    };
    EXPECT_EQ(validate("vok-check.schema.json", outputs), 0) << err;
    EXPECT_NE(read(outputs[1]).find("\"property\": \"NOTE\""), std::string::npos)
        << read(outputs[1]);
    // The schema is strict enough to tell: an output without its version is refused.
    std::string unversioned = read(outputs[1]);
    // 13 is the length of the text searched for. If it were absent, find would give npos and
    // replace would throw, so the check cannot pass on an unchanged file.
    unversioned.replace(unversioned.find("\"version\": 1,"), 13, "");
    EXPECT_EQ(validate("vok-check.schema.json", {file("bad.json", unversioned)}), 1);
    EXPECT_NE(err.find("'version' is a required property"), std::string::npos) << err;
}

TEST_F(JsonSchemas, DiffOutputOfEveryChangeMatchesItsSchema) {
    const std::string a = file("a.vok", kBase);
    // Values, rows added, removed and moved, a part renamed, a global and an added property.
    const std::string b = file("b.vok", edited({{"NOTE=x", "NOTE=y"},
                                                {"CLASS=DISCRETE\n", ""},
                                                {"'R-1'", "'R-7'"},
                                                {" : POWER = '1W'", ""},
                                                {" '30K' | '2%'(!) = 'R-3' | 'M'\n", ""},
                                                {"CAP", "CAPS"}}));
    const std::string moved = file(
        "moved.vok", edited({{" '20K' | '2%'(!) = 'R-2' | 'M'\n '30K' | '2%'(!) = 'R-3' | 'M'\n",
                              " '30K' | '2%'(!) = 'R-3' | 'M'\n '20K' | '2%'(!) = 'R-2' | 'M'\n"},
                             {"'1U'(!) = 'C-1'", "'1U'(!) = 'C-1'\n '2U'(!) = 'C-2'"}}));
    // Comparing b with a as well turns the removals of the first diff into additions.
    const std::vector<std::string> outputs = {
        output({"diff", "--format", "json", a, b}, 1),
        output({"diff", "--format", "json", b, a}, 1),
        output({"diff", "--format=json", a, moved}, 1),
        output({"diff", "--format", "json", a, a}, 0),
    };
    EXPECT_EQ(validate("vok-diff.schema.json", outputs), 0) << err;
    // Collects entries such as "moved/row", so the loop below can look for a kind alone ("added/")
    // or for a kind at one place ("renamed/part").
    std::string kinds;
    for (const std::string& path : outputs) {
        std::string error;
        const std::optional<JsonValue> json = ParseJson(read(path), &error);
        ASSERT_TRUE(json) << error;
        for (const JsonValue& change : (*json)["changes"].items) {
            kinds += change["kind"].s + "/" + change["where"].s + " ";
        }
    }
    for (const char* kind : {"added/", "removed/", "renamed/part", "moved/row", "valueChanged/"}) {
        EXPECT_NE(kinds.find(kind), std::string::npos) << kind << " in " << kinds;
    }
    std::string loose = read(outputs[0]);
    // Swaps the 16 characters of the null property for a number, which the schema has to reject.
    loose.replace(loose.find("\"property\": null"), 16, "\"property\": 7");
    EXPECT_EQ(validate("vok-diff.schema.json", {file("bad.json", loose)}), 1);
}

} // namespace
