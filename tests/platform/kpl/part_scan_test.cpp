/*
 * Checks which parts the scan hands on, when it does so, and how it tells duplicate row names. The
 * first tests call the scan directly with a NameSink, which notes each part together with the
 * number of reports made so far; handler and sink share theReported, so it must be emptied before
 * each run. The tests on row names go through loadText instead, which loads the text and also
 * compares the scan with the load.
 */
#include "kpl/part_scan.h"
#include "kpl_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kpltest;

namespace {

const std::string kType = "FILE_TYPE = MULTI_PHYS_TABLE;\n";

std::vector<std::string> theReported;

void collect(const char* text, int) {
    std::string line(text);
    theReported.push_back(line.substr(0, line.find('\n')));
}

// The part names in the order handed on, each with the number of reports made before it came.
class NameSink : public kplPartSink {
public:
    std::vector<std::pair<std::string, size_t>> parts;
    void part(const kplScanPart& part) override {
        // The name is copied into a string of its own, because the sink is read after the scan has
        // ended.
        parts.emplace_back(std::string(part.name), theReported.size());
    }
};

int scan(const std::string& text, NameSink& sink) {
    theReported.clear();
    kplErrorSetHandler(collect);
    const int ok = kplScanPptMemory(text.data(), text.size(), "scan.vok", sink);
    kplErrorSetHandler(nullptr);
    return ok;
}

TEST(KplScan, EachPartIsHandedOnAtItsEndPartInFileOrder) {
    const std::string text = kType + "PART 'A'\n:K = I ;\n 'a'(!) = 'i'\nEND_PART\n" +
                             "PART 'B'\n:K = I ;\nEND_PART\n" +
                             "PART 'C'\nG=1\n:K = I ;\n 'c'(!) = 'i'\nEND_PART\nEND.\nafter\n";
    NameSink sink;
    EXPECT_EQ(scan(text, sink), 1);
    using Seen = std::vector<std::pair<std::string, size_t>>;
    EXPECT_EQ(sink.parts, (Seen{{"A", 0}, {"B", 0}, {"C", 0}}));
    // The note about the text after END. comes after the last part.
    EXPECT_EQ(theReported, std::vector<std::string>{"KPL_W_NOTE: Text after END. on line 15 is "
                                                    "ignored"});
}

TEST(KplScan, ARefusedFileHandsOnOnlyThePartsBeforeItsFirstProblem) {
    const struct {
        const char* label;
        std::string text;
        std::vector<std::string> parts;
    } cases[] = {
        {"a bad row in the second part",
         kType + "PART 'A'\n:K = I ;\nEND_PART\nPART 'B'\n:K = I ;\n 'b' 'x'\nEND_PART\n" +
             "PART 'C'\n:K = I ;\nEND_PART\nEND.\n",
         {"A"}},
        {"END_PART missing before the next part",
         kType + "PART 'A'\n:K = I ;\nPART 'B'\n:K = I ;\nEND_PART\nEND.\n",
         {}},
        {"END_PART missing at the end",
         kType + "PART 'A'\n:K = I ;\nEND_PART\nPART 'B'\n:K = I ;\n",
         {"A"}},
        {"END. missing", kType + "PART 'A'\n:K = I ;\nEND_PART\n", {"A"}},
        {"a part without header", kType + "PART 'A'\nG=1\nEND_PART\nEND.\n", {}},
        {"not a part table", "PART 'A'\n:K = I ;\nEND_PART\nEND.\n", {}},
    };
    // A part counts as complete only at its own END_PART: where that is missing before part B, not
    // even A is handed on, but where only END. is missing, A has already gone out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NameSink sink;
        EXPECT_EQ(scan(c.text, sink), 0);
        std::vector<std::string> names;
        for (const auto& [name, reportsBefore] : sink.parts) {
            names.push_back(name);
            EXPECT_EQ(reportsBefore, 0u) << name << " was handed on after a problem";
        }
        EXPECT_EQ(names, c.parts);
        ASSERT_FALSE(theReported.empty());
        // rfind from position 0 tests for a prefix. The refusal must be the last report, after
        // those that name the cause.
        EXPECT_EQ(theReported.back().rfind("KPL_E_NOTLOADED: ", 0), 0u) << theReported.back();
    }
}

TEST(KplScan, WithoutAFileNameTheScanReportsAsTheLoadDoes) {
    NameSink sink;
    theReported.clear();
    kplErrorSetHandler(collect);
    EXPECT_EQ(kplScanPptFile(nullptr, sink), 0);
    // Copied because the load below reports into the same list, which is emptied first.
    const std::vector<std::string> scanned = theReported;
    theReported.clear();
    EXPECT_EQ(kplLoadPptFile(kplSetupPptView(), nullptr, 1), nullptr);
    kplErrorSetHandler(nullptr);
    EXPECT_EQ(scanned, theReported);
    EXPECT_TRUE(sink.parts.empty());
}

// The scan finds two rows of one name by the hash of the name: names that are the same text
// from other pieces are duplicates, names of other parts are not. loadText checks that the
// scan reports what the load reports.
TEST(KplScan, RowNamesAreTheSameByTheirTextNotByTheirPieces) {
    const struct {
        const char* label;
        std::string rows;
        std::vector<int> duplicateLines;
    } cases[] = {
        {"an empty optional value moves", " 'x' | ''(!) = 'i'\n '' | 'x'(!) = 'i'\n", {5}},
        {"a comma inside a value", " 'a,b' | 'c'(!) = 'i'\n 'a' | 'b,c'(!) = 'i'\n", {5}},
        {"a suffix and key values", " 'x' | 'y'(x,y) = 'i'\n 'x' | 'y'(!) = 'i'\n", {5}},
        {"a name and key values", " 'x' | 'y'(~P-x,y) = 'i'\n 'x' | 'y'(!) = 'i'\n", {5}},
        {"a lone dash is no keys", " '-' | ''(!) = 'i'\n 'q' | ''(~P) = 'i'\n", {5}},
        {"a pack and a suffix", " 'T' | ''(1) = 'i'\n 'x' | ''(~P_T-1) = 'i'\n", {}},
        {"values that differ only in case", " 'x' | ''(!) = 'i'\n 'X' | ''(!) = 'i'\n", {}},
        {"three of one name",
         " 'x' | ''(!) = 'i'\n 'y' | ''(!) = 'i'\n 'x' | ''(!) = 'i'\n '' | 'x'(!) = 'i'\n",
         {6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Part Q repeats the same rows. In the case of a pack and a suffix both parts hold a row
        // named P_T-1, and the load must still succeed, so names need to be unique only within a
        // part.
        const std::string text = kType + "PART 'P'\n:A(OPT) | B(OPT) = I ;\n" + c.rows +
                                 "END_PART\nPART 'Q'\n:A(OPT) | B(OPT) = I ;\n" + c.rows +
                                 "END_PART\nEND.\n";
        const Loaded loaded = loadText(text);
        std::vector<int> lines;
        for (const Report& r : loaded.reports) {
            // The report puts the part name directly before "is", so this text picks out the
            // duplicates of part P and passes over those of Q.
            if (r.code == kplErrDupRow && r.firstLine.find("for ppt Pis") != std::string::npos) {
                lines.push_back(std::stoi(r.firstLine.substr(r.firstLine.rfind("line ") + 5)));
            }
        }
        EXPECT_EQ(lines, c.duplicateLines);
        EXPECT_EQ(loaded.ok, c.duplicateLines.empty());
    }
}

TEST(KplScan, ManyRowsAndManyPartsKeepTheirNamesApart) {
    std::string text = kType;
    for (int p = 0; p < 300; ++p) {
        // The names P0 to P149 are each used by two parts with the same rows, so a row name seen
        // in one part must not count against its namesake.
        text += "PART 'P" + std::to_string(p % 150) + "'\n:PACK_TYPE | V = I ;\n";
        for (int r = 0; r < 500; ++r) {
            text += " 'T" + std::to_string(r % 7) + "' | '" + std::to_string(r) + "'(!) = 'i'\n";
        }
        if (p == 299) {
            // Only the last part, P149, gets a repeated row: 3 + 7 * 40 is 283, and 283 % 7 is 3,
            // so the loop has already written 'T3' | '283' there.
            text += " 'T3' | '" + std::to_string(3 + 7 * 40) + "'(!) = 'i'\n";
        }
        text += "END_PART\n";
    }
    text += "END.\n";
    const Loaded loaded = loadText(text);
    EXPECT_FALSE(loaded.ok);
    ASSERT_EQ(loaded.reports.size(), 2u);
    EXPECT_EQ(loaded.reports[0].firstLine.rfind("KPL_E_DUPROW: Ppt part name P149_T3-283for ppt "
                                                "P149is not unique",
                                                0),
              0u)
        << loaded.reports[0].firstLine;
}

} // namespace
