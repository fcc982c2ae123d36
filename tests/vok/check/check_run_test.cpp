#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "afx/core/message_box.h"
#include "scoped_env.h"
#include "test_model.h"
#include "vok/check/check_run.h"
#include "vok/check/save_check.h"
#include "vok/file/line_map.h"
#include "vok/file/parser.h"
#include "vok/file/part_list.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> strings(const std::vector<CString>& lines) {
    std::vector<std::string> out;
    for (const CString& line : lines) {
        out.push_back(line.str());
    }
    return out;
}

std::vector<std::string> parseErrorList() {
    std::vector<std::string> out;
    for (POSITION pos = theParseErrorList.GetHeadPosition(); pos != nullptr;) {
        out.push_back(theParseErrorList.GetNext(pos).str());
    }
    return out;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Restores the file size limit and the signal that exceeding it raises.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int);
};

// Each test works in a folder of its own, which is also the working folder, where the check
// falls back to when the document's folder cannot take its scratch file; the temporary folder,
// the last place, is a folder of the test too.
class CheckRun : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("vok-check-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        tmp = fs::temp_directory_path() /
              ("vok-check-tmp-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        tmpEnv = std::make_unique<ScopedEnv>("TMPDIR", tmp.string());
        before = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(before);
        tmpEnv.reset();
        fs::remove_all(dir);
        fs::remove_all(tmp);
    }
    static bool empty(const fs::path& folder) { return fs::is_empty(folder); }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    CString doc() const { return (dir / "table.vok").string(); }

    static void goodPart(TestModel& m, const char* name = "RES") {
        CVokDocPartObj* part = m.part(name);
        TestModel::header(part, CVokDocHeaderObj::globalList, "CLASS", "DISCRETE");
        TestModel::header(part, CVokDocHeaderObj::keyList, "VALUE", "", 0);
        TestModel::header(part, CVokDocHeaderObj::keyList, "TOL", "", 1);
        TestModel::injected(part, {"PART_NUMBER"});
        TestModel::row(part, {{"VALUE", "10K"}, {"TOL", "1%"}}, {{"PART_NUMBER", "R-1001"}});
        TestModel::row(part, {{"VALUE", "4.7K"}, {"TOL", ""}}, {{"PART_NUMBER", "R'2"}},
                       {{"POWER", "0.125W"}}, CVokDocRowObj::subTypeSuffix, "ALT");
    }

    fs::path dir;
    fs::path tmp;
    fs::path before;
    std::unique_ptr<ScopedEnv> tmpEnv;
};

TEST_F(CheckRun, GoodTablePassesAndLeavesNoScratchFile) {
    TestModel m;
    goodPart(m);
    goodPart(m, "RES2");
    const CVokCheckResult r = VokRunCheck(m.list, doc());
    EXPECT_EQ(r.outcome, CVokCheckResult::passed);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(strings(r.lines),
              (std::vector<std::string>{"Starting to run checks...", "", "No errors found."}));
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.scratchName, doc() + ".chk");
    EXPECT_TRUE(files().empty());
}

// A save writes the text that the check read back, byte for byte.
TEST_F(CheckRun, PassedCheckKeepsTheTextItReadBack) {
    TestModel m;
    goodPart(m);
    std::string text;
    const CVokCheckResult r = VokRunCheck(m.list, doc(), &text);
    EXPECT_EQ(r.outcome, CVokCheckResult::passed);
    std::ostringstream written;
    m.list.Write(written);
    EXPECT_EQ(text, written.str());
}

// A row whose name only lags behind its keys (deleting a key renames no rows) reads back under
// the name its part and keys give it: nothing typed is lost, so the check passes.
TEST_F(CheckRun, ARowNameLaggingBehindItsKeysIsNoDifference) {
    TestModel m;
    goodPart(m);
    CVokDocPartObj* part = VokAsPart(m.list.GetObjAt(0, 0));
    part->GetRowObjAt(1)->SetName("SECOND"); // the file names it by its suffix, RES-ALT
    const CVokCheckResult r = VokRunCheck(m.list, doc());
    EXPECT_EQ(r.outcome, CVokCheckResult::passed) << (r.lines.size() > 3 ? r.lines[3].str() : "");
    EXPECT_TRUE(files().empty());
}

// A difference read back names part, row, both texts and the row's line in the written table.
TEST_F(CheckRun, DifferencesReadBackNameTheirRowAndLine) {
    TestModel m;
    goodPart(m);
    CVokDocPartObj* part = VokAsPart(m.list.GetObjAt(0, 0));
    std::ostringstream written;
    m.list.Write(written); // fills the line map the problems look their lines up in
    CVokTableChange c;
    c.kind = CVokTableChange::valueChanged;
    c.where = CVokTableChange::rowInjected;
    c.partName = "RES";
    c.rowName = part->GetRowObjAt(1)->GetName();
    c.propertyName = "PART_NUMBER";
    c.oldText = "R'2";
    c.newText = "R";
    c.oldPart = part;
    c.oldRow = part->GetRowObjAt(1);
    const std::vector<CVokCheckProblem> problems = VokRoundTripProblems({c});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].code, 501);
    EXPECT_EQ(problems[0].part, CString("RES"));
    EXPECT_EQ(problems[0].row, c.rowName);
    EXPECT_EQ(problems[0].line, 10);
    EXPECT_EQ(problems[0].text.str(),
              "The value of injected property 'PART_NUMBER' of row '" + c.rowName.str() +
                  "' in part 'RES' does not survive saving: 'R'2' reads back as 'R'.\n"
                  "Description: The file would not read back as the table is,\n"
                  "so it is not written. Change the text named above.");
}

// What no file holds (an injected header value, a required key's value, the text of a default
// row, add-as-phys) is not a difference: the check passes, and the file simply does not keep it.
TEST_F(CheckRun, TextsNoFileHoldsDoNotFailTheCheck) {
    TestModel m;
    goodPart(m);
    CVokDocPartObj* part = VokAsPart(m.list.GetObjAt(0, 0));
    CVokDocHeaderObj& header = *part->GetHeaderObj();
    VokAsProperty(header.GetObjAt(0, CVokDocHeaderObj::injectedList))->SetValue("header value");
    VokAsProperty(header.GetObjAt(0, CVokDocHeaderObj::keyList))->SetValue("default");
    VokAsProperty(header.GetObjAt(0, CVokDocHeaderObj::keyList))->SetAddAsPhys(1);
    part->GetRowObjAt(0)->SetSubString("left over");
    const CVokCheckResult r = VokRunCheck(m.list, doc());
    EXPECT_EQ(r.outcome, CVokCheckResult::passed) << (r.lines.size() > 3 ? r.lines[3].str() : "");
}

TEST_F(CheckRun, ErrorsAreNumberedAndCounted) {
    TestModel m;
    CVokDocPartObj* noKeys = m.part("NOKEYS");
    TestModel::injected(noKeys, {"PN"});
    CVokDocPartObj* res = m.part("RES");
    TestModel::keys(res, {"VALUE"});
    TestModel::injected(res, {"PN"});
    TestModel::row(res, {{"VALUE", "1K"}}, {{"PN", "A"}}, {{"PN", "B"}}, CVokDocRowObj::subTypeName,
                   "R1");

    const CVokCheckResult r = VokRunCheck(m.list, doc());
    EXPECT_EQ(r.outcome, CVokCheckResult::failed);
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> expected = {
        "Starting to run checks...",
        "",
        "Error (#1):",
        "Part 'NOKEYS' has no key properties.",
        "Description: Any part should have atleast one key property,",
        "to have a valid part row entry.",
        "Error (#2):",
        "Duplicate injected property 'PN' found in",
        "row 'R1', part 'RES'.",
        "Description: A part row cannot have the same property",
        "for both the injected and the added sections.",
        "",
        "2 errors found on running checks.",
    };
    EXPECT_EQ(strings(r.lines), expected);
    EXPECT_EQ(VokCheckErrorCount(), 2);
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].code, 14);
    EXPECT_EQ(r.problems[0].part, CString("NOKEYS"));
    EXPECT_EQ(r.problems[1].code, 19);
    EXPECT_EQ(r.problems[1].row, CString("R1"));
    EXPECT_EQ(r.problems[1].line, 16); // the row's line in the written table
    EXPECT_TRUE(files().empty());

    // A new check numbers from 1 again.
    const CVokCheckResult again = VokRunCheck(m.list, doc());
    EXPECT_EQ(strings(again.lines), expected);
}

// A problem names the part, header or row written on its line; the load knows where that object
// stood in the file it came from, which is not where the scratch file has it.
TEST_F(CheckRun, ProblemsNameTheirObjectWhoseLoadedLineIsKnown) {
    writeFile(dir / "in.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                              "{ a note }\n"
                              "PART 'A'\n"
                              "CLASS=X\n"
                              ":K = PN ;\n"
                              " '1' = 'a'\n"
                              "{ between }\n"
                              " '2' = 'b'\n"
                              "END_PART\n"
                              "END.\n");
    TestModel m;
    ASSERT_EQ(m.list.LoadFile((dir / "in.vok").c_str()), 1);
    m.list.InitIteration(0);
    CVokDocPartObj* part = VokAsPart(m.list.GetNext(0));
    ASSERT_NE(part, nullptr);
    part->InitRowIteration();
    part->GetNextRow();
    CVokDocRowObj* second = part->GetNextRow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m.list.SourceLineOf(part), 3);
    EXPECT_EQ(m.list.SourceLineOf(part->GetHeaderObj()), 5);
    EXPECT_EQ(m.list.SourceLineOf(second), 8);
    EXPECT_EQ(m.list.SourceLineOf(&m), 0);

    // A global named twice names the part; an added property that is also injected, the row.
    part->GetHeaderObj()->AddObj(new CVokPropertyObj(CString("CLASS"), CString("Y")),
                                 CVokDocHeaderObj::globalList);
    second->AddPropertyObj(new CVokPropertyObj(CString("PN"), CString("c")),
                           CVokDocRowObj::addedProperty, 0);
    const CVokCheckResult r = VokRunCheck(m.list, doc());
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].code, 22);
    EXPECT_EQ(r.problems[0].kind, CVokLineMap::kindPart);
    EXPECT_EQ(r.problems[0].object, part);
    EXPECT_EQ(r.problems[0].property, CString("CLASS"));
    EXPECT_EQ(r.problems[1].code, 19);
    EXPECT_EQ(r.problems[1].kind, CVokLineMap::kindRow);
    EXPECT_EQ(r.problems[1].object, second);
    EXPECT_EQ(r.problems[1].property, CString("PN"));
    EXPECT_NE(r.problems[1].line, 8); // the scratch file's line differs from the file's
    // Each line says which problem it lists: its "Error (#n):" line and its message lines.
    ASSERT_EQ(r.lineProblems.size(), r.lines.size());
    for (size_t i = 0; i < r.lines.size(); ++i) {
        SCOPED_TRACE(r.lines[i].str());
        const int n = r.lineProblems[i];
        if (n < 0) {
            EXPECT_NE(r.lines[i].Find("Error (#"), 0);
            continue;
        }
        CString header;
        header.Format("Error (#%d):", n + 1);
        EXPECT_TRUE(r.lines[i] == header ||
                    r.problems[static_cast<size_t>(n)].text.Find(r.lines[i]) >= 0);
    }
    EXPECT_EQ(r.lineProblems.back(), -1); // the count line
}

// A problem of the header (a key named twice, no keys) names the header, whose line the load
// knows, not its part.
TEST_F(CheckRun, HeaderProblemsNameTheHeader) {
    writeFile(dir / "in.vok", "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                              "PART 'A'\n"
                              "CLASS=X\n"
                              "{ keys }\n"
                              ":K = PN ;\n"
                              " '1' = 'a'\n"
                              "END_PART\n"
                              "PART 'B'\n"
                              ":K = PN ;\n"
                              " '1' = 'a'\n"
                              "END_PART\n"
                              "END.\n");
    TestModel m;
    ASSERT_EQ(m.list.LoadFile((dir / "in.vok").c_str()), 1);
    CVokDocPartObj* a = VokAsPart(m.list.GetObjAt(0, 0));
    CVokDocPartObj* b = VokAsPart(m.list.GetObjAt(1, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->GetHeaderObj()->AddObj(new CVokPropertyObj(CString("PN"), CString()),
                              CVokDocHeaderObj::injectedList);
    a->GetRowObjAt(0)->AddPropertyObj(new CVokPropertyObj(CString("PN"), CString("b")),
                                      CVokDocRowObj::injectedProperty, 0);
    // B loses its key, in the header and in its row.
    CObList& keys = *b->GetHeaderObj()->GetList(CVokDocHeaderObj::keyList);
    CObList& rowKeys = *b->GetRowObjAt(0)->GetList(CVokDocRowObj::keyProperty);
    std::unique_ptr<CObject> key(keys.RemoveHead());
    std::unique_ptr<CObject> rowKey(rowKeys.RemoveHead());
    const CVokCheckResult r = VokRunCheck(m.list, doc());
    ASSERT_EQ(r.problems.size(), 2u) << ::testing::PrintToString(strings(r.lines));
    EXPECT_EQ(r.problems[0].code, 31);
    EXPECT_EQ(r.problems[0].kind, CVokLineMap::kindHeader);
    EXPECT_EQ(r.problems[0].object, a->GetHeaderObj());
    EXPECT_EQ(m.list.SourceLineOf(r.problems[0].object), 5);
    EXPECT_EQ(r.problems[1].code, 14);
    EXPECT_EQ(r.problems[1].kind, CVokLineMap::kindHeader);
    EXPECT_EQ(r.problems[1].object, b->GetHeaderObj());
    EXPECT_EQ(m.list.SourceLineOf(r.problems[1].object), 9);
}

// The reader's own errors and the texts no file can hold are one check's problems: one listing
// names both, numbered on, the texts as typed first.
TEST_F(CheckRun, ReadersErrorsAndUnsavableTextsAreListedTogether) {
    TestModel m;
    CVokDocPartObj* part = m.part("RES");
    TestModel::keys(part, {"VALUE"});
    TestModel::injected(part, {"PN"});
    TestModel::row(part, {{"VALUE", "1K"}}, {{"PN", "a"}}, {}, CVokDocRowObj::subTypeName, "SAME");
    TestModel::row(part, {{"VALUE", "2K"}}, {{"PN", "b"}}, {}, CVokDocRowObj::subTypeName, "SAME");
    TestModel::row(part, {{"VALUE", "3K"}}, {{"PN", "c\nd"}});

    const CVokCheckResult r = VokRunCheck(m.list, doc());
    EXPECT_EQ(r.outcome, CVokCheckResult::failed);
    const std::vector<std::string> lines = strings(r.lines);
    ASSERT_GE(r.problems.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(r.problems[0].code, kVokCodeCannotHold);
    EXPECT_EQ(r.problems[1].code, 162);
    const std::vector<std::string> expected = {
        "Starting to run checks...",
        "",
        "Error (#1):",
        "The value of injected property 'PN' of row '" + part->GetRowObjAt(2)->GetName().str() +
            "' in part 'RES' cannot be saved: it has a line break.",
        "Description: A part table file cannot hold this text as it is,",
        "so it would not read back the same. Change it before saving.",
        "Error (#2):",
        "Part row name 'SAME' is not unique in part 'RES'.",
        "Description: The given part row name is not unique within the mentioned part.",
        "All part rows must have a unique name, per part.",
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
    CString count;
    count.Format("%d errors found on running checks.", static_cast<int>(r.problems.size()));
    EXPECT_EQ(r.lines.back(), count);
    EXPECT_EQ(VokCheckErrorCount(), static_cast<int>(r.problems.size()));
}

// A text no file holds in one of two rows of one name: the reader is given the table once
// more with a stand-in for the text, so that the rows' clash is listed too, at its line of the
// text written.
TEST_F(CheckRun, ReadersErrorsBehindAnUnsavableTextOfTheirRowAreListed) {
    struct Case {
        const char* name;
        int brokenRow; // which of the two SAME rows gets the text
        int kind;      // where in the row
        const char* text;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"line break in an injected value of the first row", 0, CVokDocRowObj::injectedProperty,
         "a\nb", "it has a line break"},
        {"two line breaks in a key value of the first row", 0, CVokDocRowObj::keyProperty, "1\n\nK",
         "it has a line break"},
        {"line break in an injected value of the second row", 1, CVokDocRowObj::injectedProperty,
         "b\nc", "it has a line break"},
        {"both quotes and a bar in an added value", 0, CVokDocRowObj::addedProperty, "a'b\"|c",
         "it has both kinds of quote together with the character '|'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestModel m;
        CVokDocPartObj* part = m.part("RES");
        TestModel::keys(part, {"VALUE"});
        TestModel::injected(part, {"PN"});
        CVokDocRowObj* rows[2] = {
            TestModel::row(part, {{"VALUE", "1K"}}, {{"PN", "a"}}, {{"NOTE", "x"}},
                           CVokDocRowObj::subTypeName, "SAME"),
            TestModel::row(part, {{"VALUE", "2K"}}, {{"PN", "b"}}, {{"NOTE", "y"}},
                           CVokDocRowObj::subTypeName, "SAME"),
        };
        TestModel::row(part, {{"VALUE", "3K"}}, {{"PN", "c"}});
        // Where the reader sees the clash while every text can be written.
        std::string cleanText;
        const CVokCheckResult clean = VokRunCheck(m.list, doc(), &cleanText);
        ASSERT_EQ(clean.problems.size(), 1u);
        ASSERT_TRUE(clean.problems[0].line.has_value());
        const int cleanLine = *clean.problems[0].line;

        CVokDocRowObj* broken = rows[c.brokenRow];
        broken->InitIteration(c.kind);
        CVokPropertyObj* property = VokAsProperty(broken->GetNext(c.kind));
        ASSERT_NE(property, nullptr);
        property->SetValue(c.text);

        std::string text;
        const CVokCheckResult r = VokRunCheck(m.list, doc(), &text);
        EXPECT_EQ(r.outcome, CVokCheckResult::failed);
        const std::vector<std::string> lines = strings(r.lines);
        ASSERT_EQ(r.problems.size(), 2u) << ::testing::PrintToString(lines);
        EXPECT_EQ(r.problems[0].code, kVokCodeCannotHold);
        EXPECT_NE(lines[3].find("cannot be saved: " + std::string(c.why) + "."), std::string::npos)
            << lines[3];
        EXPECT_EQ(r.problems[1].code, 162);
        EXPECT_EQ(r.problems[1].text,
                  "Part row name 'SAME' is not unique in part 'RES'."
                  "\nDescription: The given part row name is not unique within the mentioned part."
                  "\nAll part rows must have a unique name, per part.");
        EXPECT_EQ(r.problems[1].kind, CVokLineMap::kindRow);
        EXPECT_TRUE(r.problems[1].object == rows[0] || r.problems[1].object == rows[1]);
        // The line is that of the text written: the same row line as in the clean text, moved
        // down by the line breaks written before it.
        ASSERT_TRUE(r.problems[1].line.has_value());
        auto lineOf = [](const std::string& t, int n) {
            size_t at = 0;
            for (int i = 1; i < n && at != std::string::npos; ++i) {
                at = t.find('\n', at);
                at = at == std::string::npos ? at : at + 1;
            }
            return at == std::string::npos ? std::string() : t.substr(at, t.find('\n', at) - at);
        };
        const std::string cleanRowLine = lineOf(cleanText, cleanLine);
        const std::string rowLine = lineOf(text, *r.problems[1].line);
        EXPECT_FALSE(cleanRowLine.empty());
        EXPECT_EQ(rowLine.substr(0, 12), cleanRowLine.substr(0, 12))
            << "clean line " << cleanLine << ", line " << *r.problems[1].line;
        EXPECT_EQ(r.lines.back(), "2 errors found on running checks.");
    }
}

TEST_F(CheckRun, OneErrorReadsWithTheSameCountWording) {
    TestModel m;
    CVokDocPartObj* part = m.part("NOINJ");
    TestModel::keys(part, {"VALUE"});
    TestModel::row(part, {{"VALUE", "1"}}, {});
    const CVokCheckResult r = VokRunCheck(m.list, doc());
    ASSERT_GE(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[2], "Error (#1):");
    EXPECT_EQ(r.lines[r.lines.size() - 2], "");
    EXPECT_EQ(r.lines.back(), "1 errors found on running checks.");
}

// The scratch name may be the user's own file: it is neither overwritten nor deleted.
TEST_F(CheckRun, ExistingScratchNameIsLeftAloneAndAFreeNameUsed) {
    writeFile(dir / "table.vok.chk", "my notes\n");
    writeFile(dir / "table.vok.1.chk", "more notes\n");
    writeFile(dir / "target", "linked\n");
    fs::create_symlink(dir / "target", dir / "table.vok.2.chk");
    TestModel m;
    goodPart(m);
    const CVokCheckResult r = VokRunCheck(m.list, doc());
    EXPECT_EQ(r.outcome, CVokCheckResult::passed);
    EXPECT_EQ(r.scratchName, doc() + ".3.chk");
    EXPECT_EQ(readFile(dir / "table.vok.chk"), "my notes\n");
    EXPECT_EQ(readFile(dir / "table.vok.1.chk"), "more notes\n");
    EXPECT_EQ(readFile(dir / "target"), "linked\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"table.vok.1.chk", "table.vok.2.chk",
                                                 "table.vok.chk", "target"}));
}

// A scratch file that a killed check left is marked with that check's process: the next check
// removes it and takes its name; one of a check that still runs stays.
TEST_F(CheckRun, AScratchFileAKilledCheckLeftIsRemovedAndItsNameTaken) {
    const pid_t dead = ::fork();
    if (dead == 0) {
        ::_exit(0);
    }
    ::waitpid(dead, nullptr, 0);
    const auto mark = [](const fs::path& file, pid_t pid) {
        const std::string value = std::to_string(pid);
        return ::setxattr(file.c_str(), "user.vok.check-pid", value.data(), value.size(), 0) == 0;
    };
    writeFile(dir / "table.vok.chk", "left by a killed check\n");
    if (!mark(dir / "table.vok.chk", dead)) {
        GTEST_SKIP() << "the temporary folder takes no user attributes";
    }
    writeFile(dir / "table.vok.1.chk", "a running check's\n");
    ASSERT_TRUE(mark(dir / "table.vok.1.chk", ::getppid()));
    TestModel m;
    goodPart(m);
    const CVokCheckResult r = VokRunCheck(m.list, doc());
    EXPECT_EQ(r.outcome, CVokCheckResult::passed);
    EXPECT_EQ(r.scratchName, doc() + ".chk");
    EXPECT_EQ(files(), std::vector<std::string>{"table.vok.1.chk"});
}

TEST_F(CheckRun, FallsBackToTheWorkingFolderWhenTheDocumentsFolderFails) {
    TestModel m;
    goodPart(m);
    const CVokCheckResult r = VokRunCheck(m.list, (dir / "missing" / "table.vok").string());
    EXPECT_EQ(r.outcome, CVokCheckResult::passed);
    EXPECT_EQ(r.scratchName, "./table.vok.chk");
    EXPECT_TRUE(files().empty());

    writeFile(dir / "table.vok.chk", "mine\n");
    const CVokCheckResult taken = VokRunCheck(m.list, (dir / "missing" / "table.vok").string());
    EXPECT_EQ(taken.scratchName, "./table.vok.1.chk");
    EXPECT_EQ(readFile(dir / "table.vok.chk"), "mine\n");
}

TEST_F(CheckRun, UntitledDocumentUsesTheBareSuffix) {
    TestModel m;
    goodPart(m);
    const CVokCheckResult r = VokRunCheck(m.list, "");
    EXPECT_EQ(r.outcome, CVokCheckResult::passed);
    EXPECT_EQ(r.scratchName, ".chk");
    EXPECT_TRUE(files().empty());
}

// A working folder that was deleted takes no file either; then the temporary folder is used.
TEST_F(CheckRun, FallsBackToTheTemporaryFolderWhenTheWorkingFolderFailsToo) {
    TestModel m;
    goodPart(m);
    fs::create_directories(dir / "gone");
    fs::current_path(dir / "gone");
    fs::remove(dir / "gone");
    const CString missing = (dir / "missing" / "table.vok").string();

    const CVokCheckResult r = VokRunCheck(m.list, missing);
    EXPECT_EQ(r.outcome, CVokCheckResult::passed);
    EXPECT_EQ(r.scratchName, (tmp / "table.vok.chk").string());
    EXPECT_TRUE(empty(tmp));

    // A TMPDIR given with its slash, or none at all, still makes a name in that folder.
    {
        ScopedEnv slash("TMPDIR", tmp.string() + "/");
        EXPECT_EQ(VokRunCheck(m.list, missing).scratchName, (tmp / "table.vok.chk").string());
    }
    {
        ScopedEnv none("TMPDIR", "");
        const CVokCheckResult plain = VokRunCheck(m.list, missing);
        EXPECT_EQ(plain.outcome, CVokCheckResult::passed);
        EXPECT_EQ(plain.scratchName.Left(15), "/tmp/table.vok.");
    }
}

// The handler the check installs serves its own load only: a later load of a refused file by a
// parser made before the check lists the reader's texts, not translated check messages.
TEST_F(CheckRun, LaterLoadsReportTheReadersOwnTexts) {
    const std::string broken = "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X'\n:A | B ;\n 'a' 'b' |\n";
    writeFile(dir / "broken.vok", broken);
    std::vector<std::string> expected;
    {
        CVokPartList fresh;
        ASSERT_EQ(fresh.LoadFile((dir / "broken.vok").c_str()), 0);
        expected = parseErrorList();
    }
    ASSERT_FALSE(expected.empty());

    CVokPartList document;
    TestModel m;
    CVokDocPartObj* noKeys = m.part("NOKEYS");
    TestModel::injected(noKeys, {"PN"});
    ASSERT_EQ(VokRunCheck(m.list, doc()).outcome, CVokCheckResult::failed);
    theParseErrorList.RemoveAll(); // as the document does before it loads
    EXPECT_EQ(document.LoadFile((dir / "broken.vok").c_str()), 0);
    EXPECT_EQ(parseErrorList(), expected);
    EXPECT_EQ(VokCheckErrorCount(), 1); // the load did not count as check errors
}

// The caller learns that the reader is about to run while the whole table is in the scratch
// file, and only when the check runs at all.
TEST_F(CheckRun, ReadingIsAnnouncedBeforeTheReaderRuns) {
    TestModel m;
    goodPart(m);
    struct Case {
        const char* name;
        CString path;
        rlim_t sizeLimit; // 0: none
        CVokCheckResult::Outcome outcome;
        int calls;
    };
    const Case cases[] = {
        {"passes", doc(), 0, CVokCheckResult::passed, 1},
        {"scratch file cut off", doc(), 100, CVokCheckResult::failed, 1},
        {"no place at all", (dir / "missing" / std::string(300, 'x')).string(), 0,
         CVokCheckResult::notPerformed, 0},
    };
    std::ostringstream text;
    m.list.Write(text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        std::vector<std::string> seen;
        std::string scratch;
        auto onReading = [&](const std::vector<CString>& lines) {
            ++calls;
            seen = strings(lines);
            EXPECT_EQ(VokCheckErrorCount(), 0);
            EXPECT_TRUE(theParseErrorList.IsEmpty());
            for (const fs::path& folder : {dir, tmp}) {
                for (const auto& entry : fs::directory_iterator(folder)) {
                    scratch = readFile(entry.path());
                }
            }
        };
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimit != 0) {
            limit.emplace(c.sizeLimit);
        }
        const CVokCheckResult r = VokRunCheck(m.list, c.path, nullptr, onReading);
        limit.reset();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(calls, c.calls);
        if (c.calls == 0) {
            continue;
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"Starting to run checks...", ""}));
        EXPECT_EQ(scratch, c.outcome == CVokCheckResult::passed ? text.str() : "");
        EXPECT_TRUE(files().empty());
        EXPECT_TRUE(empty(tmp));
    }
}

TEST_F(CheckRun, NoPlaceForTheScratchFileMeansNoCheck) {
    TestModel m;
    goodPart(m);
    // The folder does not exist, and the name is too long for the working folder.
    const std::string name(300, 'x');
    const CVokCheckResult r = VokRunCheck(m.list, (dir / "missing" / name).string());
    EXPECT_EQ(r.outcome, CVokCheckResult::notPerformed);
    EXPECT_EQ(r.message, "Could not write temporary file.\nNo checks performed.");
    EXPECT_TRUE(r.lines.empty());
    EXPECT_TRUE(files().empty());
}

// A save's check passes a table that reads back the same without any scratch file, even where
// none could be made or written whole; a table with problems gets the check's own lines.
TEST_F(CheckRun, ASaveChecksAPassingTableWithoutAScratchFile) {
    TestModel good;
    for (int i = 0; i < 50; ++i) {
        goodPart(good, ("P" + std::to_string(i)).c_str());
    }
    const std::string name(300, 'x');
    std::string text;
    CVokCheckResult r;
    std::vector<CString> announced;
    {
        FileSizeLimit limit(1000);
        r = VokRunSaveCheck(good.list, (dir / "missing" / name).string(), text,
                            [&](const std::vector<CString>& lines) { announced = lines; });
    }
    EXPECT_EQ(r.outcome, CVokCheckResult::passed);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(strings(r.lines),
              (std::vector<std::string>{"Starting to run checks...", "", "No errors found."}));
    EXPECT_EQ(strings(announced), (std::vector<std::string>{"Starting to run checks...", ""}));
    std::ostringstream written;
    good.list.Write(written);
    EXPECT_EQ(text, written.str());
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(empty(tmp));

    TestModel bad;
    TestModel::injected(bad.part("NOKEYS"), {"PN"});
    const CVokCheckResult failed = VokRunSaveCheck(bad.list, doc(), text);
    const CVokCheckResult byFile = VokRunCheck(bad.list, doc());
    EXPECT_EQ(failed.outcome, CVokCheckResult::failed);
    EXPECT_EQ(strings(failed.lines), strings(byFile.lines));
    EXPECT_EQ(failed.scratchName, doc() + ".chk");
    EXPECT_TRUE(files().empty());
}

// A cut-off table is not a table the reader may pass or fail: the check says it did not run.
TEST_F(CheckRun, ScratchFileNotWrittenWholeFailsTheCheckWithoutReadingIt) {
    TestModel m;
    for (int i = 0; i < 50; ++i) {
        goodPart(m, ("P" + std::to_string(i)).c_str());
    }
    CVokCheckResult r;
    {
        FileSizeLimit limit(1000);
        r = VokRunCheck(m.list, doc());
    }
    EXPECT_EQ(r.outcome, CVokCheckResult::failed);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0], "Starting to run checks...");
    EXPECT_EQ(r.lines[1], "");
    EXPECT_EQ(r.lines[2],
              "Could not write temporary file '" + doc() + ".chk' completely: File too large.");
    EXPECT_EQ(r.lines[3], "No checks performed; the table counts as not checked.");
    EXPECT_TRUE(r.problems.empty());
    // Every place was tried, and none keeps a cut-off table.
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(empty(tmp));

    // The same table passes once it can be written.
    EXPECT_EQ(VokRunCheck(m.list, doc()).outcome, CVokCheckResult::passed);
}

int theBoxCount = 0;
int countBox(const char*, UINT, UINT) {
    ++theBoxCount;
    return IDOK;
}

TEST(OnCheckError, ListsNumberedMessagesLineByLine) {
    theLineMap.RemoveAll(); // the tables of earlier tests are gone
    VokResetCheckErrorCount();
    theParseErrorList.RemoveAll();
    AfxMessageBoxHandler before = AfxSetCoreMessageBoxHandler(countBox);
    theBoxCount = 0;
    OnCheckError("KPL_E_NOTLOADED: 3 errors found, file x not loaded", 331);
    OnCheckError("KPL_W_NOTE: Text after END. on line 9 is ignored", 47);
    OnCheckError("KPL_E_ODD: unknown", 5);
    EXPECT_EQ(VokCheckErrorCount(), 0);
    EXPECT_TRUE(theParseErrorList.IsEmpty());
    EXPECT_EQ(theBoxCount, 1);

    OnCheckError("KPL_E_NOKEYS: PPT Ahas no key properties", 14);
    OnCheckError("KPL_E_SYNTAX: Syntax error on line 3\nsecond line", 24);
    OnCheckError("KPL_E_DUPHEADER: Duplicate header property Kfound for PPT B", 31);
    AfxSetCoreMessageBoxHandler(before);

    EXPECT_EQ(VokCheckErrorCount(), 3);
    EXPECT_EQ(parseErrorList(), (std::vector<std::string>{
                                    "Error (#1):",
                                    "Part 'A' has no key properties.",
                                    "Description: Any part should have atleast one key property,",
                                    "to have a valid part row entry.",
                                    "Error (#2):",
                                    " Syntax error on line 3",
                                    "Error (#3):",
                                    "Duplicate header property 'K' found for part 'B'.",
                                    "Description: Header properties must be unique within a part.",
                                }));
    ASSERT_EQ(VokCheckProblems().size(), 3u);
    EXPECT_EQ(VokCheckProblems()[1].code, 24);
    EXPECT_EQ(VokCheckProblems()[1].line, 3);
    VokResetCheckErrorCount();
    EXPECT_EQ(VokCheckErrorCount(), 0);
}

TEST(VokDocumentFileName, IsTheLastPathComponent) {
    struct Case {
        const char* path;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"", "Untitled.Vok"},
        {"table.vok", "table.vok"},
        {"dir/sub/table.vok", "table.vok"},
        {"C:\\parts\\table.vok", "table.vok"},
        {"a\\b/c.vok", "b/c.vok"},
        {"dir/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(VokDocumentFileName(c.path), c.name);
    }
}

} // namespace
