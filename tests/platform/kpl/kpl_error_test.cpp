/*
 * Feeds broken part tables to the reader and compares its reports, code and text, with the
 * expected ones. A case runs through loadText or loadFile, which return the outcome, the reports
 * in order and a dump of what was read; expectRefused then checks the reports and works out the
 * closing summary from them. The fixture gives each file test a directory of its own. The last
 * test watches the file from inside a scan, through a sink that is called at each part.
 */
#include "kpl/part_scan.h"
#include "kpl_test_util.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kpltest;

namespace {

const std::string kType = "FILE_TYPE = MULTI_PHYS_TABLE;\n";

struct ErrorCase {
    const char* label;
    std::string text;
    std::vector<Report> reports; // the closing summary is checked apart
};

// Checks a refused load: the expected reports in their order, then one summary with code 331 that
// is built here from their number. fileName is the name the summary must show: "test.vok" for
// loadText, the path as passed for loadFile.
void expectRefused(const Loaded& loaded, const std::vector<Report>& expected,
                   const std::string& fileName) {
    EXPECT_FALSE(loaded.ok);
    // Stops the helper before the loop could index past the end of a shorter list. It returns from
    // the helper alone, so a caller that loops over cases goes on with the next one.
    ASSERT_EQ(loaded.reports.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(loaded.reports[i], expected[i]) << "report " << i;
    }
    // Code 47 is a note, not an error. Reports 14 and 47 together therefore give "1 error found",
    // in the singular.
    const size_t errors = [&] {
        size_t n = 0;
        for (const Report& r : expected) {
            n += r.code != 47;
        }
        return n;
    }();
    const Report summary{331, "KPL_E_NOTLOADED: " + std::to_string(errors) +
                                  (errors == 1 ? " error" : " errors") + " found, file " +
                                  fileName + " not loaded"};
    EXPECT_EQ(loaded.reports.back(), summary);
}

// Line numbers count from 1 as the writer writes lines; each text below says where it is.
TEST(KplErrors, EachProblemIsReportedWithItsCodeTextAndLine) {
    const std::vector<ErrorCase> cases = {
        {"14 header without keys",
         kType + "PART 'RES_0805'\n: = I ;\nEND_PART\nEND.\n",
         {{14, "KPL_E_NOKEYS: PPT RES_0805has no key properties (header line 3)"}}},
        {"14 part without header",
         kType + "PART 'C1'\nA=1\nEND_PART\nEND.\n",
         {{14, "KPL_E_NOKEYS: PPT C1has no key properties (it has no header line)"}}},
        {"19 added property that is injected, line after the row's",
         kType + "PART 'P'\n:K = POWER | I ;\n 'a'(!) = '1' | '2' : POWER = '3'\nEND_PART\nEND.\n",
         {{19, "KPL_E_DUPINJ: Duplicate injected property POWERfound on line 5 (the row on "
               "line 4 also adds it)"}}},
        {"22 global named twice",
         kType + "PART 'RES_0805'\nNOTE=a\nCLASS=b\nNOTE=c\n:K = I ;\nEND_PART\nEND.\n",
         {{22, "KPL_E_DUPGLOBAL: Duplicate global property NOTEfound for PPT RES_0805"}}},
        {"24 missing bar between key values",
         kType + "PART 'P'\n:K | L = I ;\n 'a' , 'b'(!) = 'c'\n 'a' 'b'(!) = 'c'\nEND_PART\nEND.\n",
         {{24, "KPL_E_SYNTAX: Syntax error on line 4: expected '|', '=' or a sub type suffix "
               "after a key value, found ','"},
          {24, "KPL_E_SYNTAX: Syntax error on line 5: expected a delimiter after the closing "
               "quote, found '''"}}},
        {"24 text outside a part",
         kType + "CLASS=X\nEND.\n",
         {{24, "KPL_E_SYNTAX: Syntax error on line 2: expected PART or END., found 'C'"}}},
        {"24 bad OPT",
         kType + "PART 'P'\n:K(OPTIONAL) = I ;\nEND_PART\nEND.\n",
         {{24, "KPL_E_SYNTAX: Syntax error on line 3: expected OPT after '(' of key property "
               "'K', found 'O'"}}},
        {"24 suffix before the last key",
         kType + "PART 'P'\n:K | L = I ;\n 'a'(!) | 'b' = 'c'\nEND_PART\nEND.\n",
         {{24, "KPL_E_SYNTAX: Syntax error on line 4: a sub type suffix may only follow the "
               "last key value, found '|'"}}},
        {"24 junk after a quoted value",
         kType + "PART 'P'\n:K = I ;\n 'a'(!) = 'b'c\nEND_PART\nEND.\n",
         {{24, "KPL_E_SYNTAX: Syntax error on line 4: expected a delimiter after the closing "
               "quote, found 'c'"}}},
        {"24 added property without value",
         kType + "PART 'P'\n:K = I ;\n 'a'(!) = 'b' : X\nEND_PART\nEND.\n",
         {{24, "KPL_E_SYNTAX: Syntax error on line 4: expected '=' after added property 'X', "
               "found the end of the line"}}},
        {"24 second header",
         kType + "PART 'P'\n:K = I ;\n:K = I ;\nEND_PART\nEND.\n",
         {{24, "KPL_E_SYNTAX: Syntax error on line 4: a second header line in PPT 'P', "
               "found ':'"}}},
        {"24 binary byte after a header",
         kType + "PART 'P'\n:K = I ; \x01\nEND_PART\nEND.\n",
         {{24, "KPL_E_SYNTAX: Syntax error on line 3: expected the end of the header line, "
               "found byte 0x01"}}},
        {"27 too few key values",
         kType + "PART 'P'\n:K | L = I ;\n 'a'(!) = 'b'\nEND_PART\nEND.\n",
         {{27, "KPL_E_ROWSEP: Row separator on line 4 doesn't match header: 1 key value where "
               "the header has 2"}}},
        {"27 too many injected values",
         kType + "PART 'P'\n:K = I ;\n\n 'a'(!) = 'b' | 'c'\nEND_PART\nEND.\n",
         {{27, "KPL_E_ROWSEP: Row separator on line 5 doesn't match header: 2 injected values "
               "where the header has 1"}}},
        {"27 row without '='",
         kType + "PART 'P'\n:K = I ;\n 'a'(!)\nEND_PART\nEND.\n",
         {{27, "KPL_E_ROWSEP: Row separator on line 4 doesn't match header: 0 injected values "
               "where the header has 1"}}},
        {"27 empty required key, optional may be empty",
         kType + "PART 'P'\n:K | O(OPT) = I ;\n ''   | ''(!) = 'b'\n 'k' | ''(!) = 'c'\n"
                 "END_PART\nEND.\n",
         {{27, "KPL_E_ROWSEP: Row separator on line 4 doesn't match header: the key property "
               "'K' is not optional and has no value"}}},
        {"28 unterminated quote in a row",
         kType + "PART 'P'\n:K = I ;\n 'a(!) = b\nEND_PART\nEND.\n",
         {{28, "KPL_E_FRAME: Unterminated quote on line 4"}}},
        {"28 unterminated part name",
         kType + "PART 'P\n:K = I ;\nEND_PART\nEND.\n",
         {{28, "KPL_E_FRAME: Unterminated quote on line 2"}}},
        {"28 missing END_PART before the next part and at the end",
         kType + "PART 'A'\n:K = I ;\nPART 'B'\n:K = I ;\n",
         {{28, "KPL_E_FRAME: END_PART missing for PPT 'A' before line 4"},
          {28, "KPL_E_FRAME: END_PART missing for PPT 'B' at the end of the file"},
          {28, "KPL_E_FRAME: END. missing at the end of the file (line 6)"}}},
        {"28 missing END.",
         kType + "\n",
         {{28, "KPL_E_FRAME: END. missing at the end of the file (line 3)"}}},
        {"28 missing FILE_TYPE before a part",
         "PART 'P'\n:K = I ;\nEND_PART\nEND.\n",
         {{28, "KPL_E_FRAME: FILE_TYPE line missing before line 1"}}},
        {"28 wrong file type",
         "FILE_TYPE = SINGLE_TABLE;\nPART 'P'\nEND_PART\nEND.\n",
         {{28, "KPL_E_FRAME: Unknown file type 'SINGLE_TABLE' on line 1, expected "
               "MULTI_PHYS_TABLE: not a part table"}}},
        {"28 not a part table",
         "\n\nHello, world\n",
         {{28, "KPL_E_FRAME: Line 3 does not begin with FILE_TYPE: not a part table"}}},
        {"28 empty file", "", {{28, "KPL_E_FRAME: The file is empty: not a part table"}}},
        {"28 NUL bytes, once per line that holds them",
         kType + "PART 'P'\nA=x" + std::string(1, '\0') + "y\n:K = I ;\n '" + std::string(2, '\0') +
             "b'(!) = 'c" + std::string(1, '\0') + "'\nEND_PART\nEND.\n",
         {{28, "KPL_E_FRAME: NUL byte on line 3 (byte 4 of the line): a part table is text and "
               "cannot hold NUL bytes"},
          {28, "KPL_E_FRAME: NUL byte on line 5 (byte 3 of the line): a part table is text and "
               "cannot hold NUL bytes"}}},
        {"28 NUL byte on the first line",
         std::string(1, '\0') + kType + "END.\n",
         {{28, "KPL_E_FRAME: NUL byte on line 1 (byte 1 of the line): a part table is text and "
               "cannot hold NUL bytes"},
          {28, "KPL_E_FRAME: Line 1 does not begin with FILE_TYPE: not a part table"}}},
        {"28 only blanks and comments",
         " \n{ nothing }\n\n",
         {{28, "KPL_E_FRAME: No FILE_TYPE line found: not a part table"}}},
        {"28 unclosed comment ends the reading at once",
         kType + "PART 'P'\n:K = I ;\n{ never closed\n 'a'(!) = 'b'\n",
         {{28, "KPL_E_FRAME: Comment opened on line 4 is never closed"}}},
        {"31 header property twice, keys and injected",
         kType + "PART 'RES'\n:VALUE | TOL = VALUE | PN | PN ;\nEND_PART\nEND.\n",
         {{31, "KPL_E_DUPHEADER: Duplicate header property VALUEfound for PPT RES"},
          {31, "KPL_E_DUPHEADER: Duplicate header property PNfound for PPT RES"}}},
        {"37 no injected properties, with or without '='",
         kType + "PART 'RES'\n\n:VALUE = ;\nEND_PART\nPART 'CAP'\n:VALUE ;\nEND_PART\nEND.\n",
         {{37, "KPL_E_NOINJ: Injected properties not found on header line 4 (PPT RES)"},
          {37, "KPL_E_NOINJ: Injected properties not found on header line 7 (PPT CAP)"}}},
        {"162 two rows with one name",
         kType +
             "PART 'RES'\n:PACK_TYPE | V = I ;\n 'T' | '1'(!) = 'a'\n 'X' | '2'(~RES_T-1) = 'b'\n"
             " 'T' | '1'(!) = 'c'\nEND_PART\nEND.\n",
         {{162, "KPL_E_DUPROW: Ppt part name RES_T-1for ppt RESis not unique (line 5)"},
          {162, "KPL_E_DUPROW: Ppt part name RES_T-1for ppt RESis not unique (line 6)"}}},
        {"47 note does not count as an error",
         kType + "PART 'P'\n: = I ;\nEND_PART\nEND.\nmore\n",
         {{14, "KPL_E_NOKEYS: PPT Phas no key properties (header line 3)"},
          {47, "KPL_W_NOTE: Text after END. on line 6 is ignored"}}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        expectRefused(loadText(c.text), c.reports, "test.vok");
    }
}

// One load lists every problem of the file, in file order, and goes on after each.
TEST(KplErrors, SeveralProblemsInOneFileAreAllReported) {
    const std::string text = kType +                                 // 1
                             "\n"                                    // 2
                             "PART 'RES'\n"                          // 3
                             "NOTE=a\n"                              // 4
                             "NOTE=b\n"                              // 5
                             ":VALUE | TOL(OPT) = PN | POWER ;\n"    // 6
                             " '1K' | ''(!) = 'a' | 'b'\n"           // 7
                             " '2K'(!) = 'a' | 'b'\n"                // 8
                             " '3K' | '' 'x' = 'a' | 'b'\n"          // 9
                             " '1K' | ''(!) = 'c' | 'd' : PN = ''\n" // 10
                             "END_PART\n"                            // 11
                             "PART 'CAP'\n"                          // 12
                             ": = ;\n"                               // 13
                             " = \n"                                 // 14
                             "END_PART\n";                           // 15
    const std::vector<Report> expected = {
        {22, "KPL_E_DUPGLOBAL: Duplicate global property NOTEfound for PPT RES"},
        {27, "KPL_E_ROWSEP: Row separator on line 8 doesn't match header: 1 key value where "
             "the header has 2"},
        {24, "KPL_E_SYNTAX: Syntax error on line 9: expected a delimiter after the closing "
             "quote, found '''"},
        {162, "KPL_E_DUPROW: Ppt part name RES-1Kfor ppt RESis not unique (line 10)"},
        {19, "KPL_E_DUPINJ: Duplicate injected property PNfound on line 11 (the row on line 10 "
             "also adds it)"},
        {14, "KPL_E_NOKEYS: PPT CAPhas no key properties (header line 13)"},
        {37, "KPL_E_NOINJ: Injected properties not found on header line 13 (PPT CAP)"},
        {28, "KPL_E_FRAME: END. missing at the end of the file (line 16)"},
    };
    expectRefused(loadText(text), expected, "test.vok");
}

TEST(KplErrors, AFloodOfProblemsStopsAfterAThousand) {
    std::string text = kType + "PART 'P'\n:K = I ;\n";
    // Each of these rows lacks the bar and would give one report, far more in all than the limit.
    for (int i = 0; i < 5000; ++i) {
        text += " 'a' 'b'\n";
    }
    const Loaded loaded = loadText(text);
    EXPECT_FALSE(loaded.ok);
    ASSERT_EQ(loaded.reports.size(), 1002u);
    EXPECT_EQ(loaded.reports[1000],
              (Report{28, "KPL_E_FRAME: Too many problems; reading stopped on line 1003"}));
    EXPECT_EQ(loaded.reports[1001],
              (Report{331, "KPL_E_NOTLOADED: 1001 errors found, file test.vok not loaded"}));
}

// Gives each test an empty directory named after it, so tests do not meet in one another's files.
// Nothing removes it afterwards; what a test wrote stays until that test runs again.
class KplFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::path(VOK_BINARY_DIR) / "kpl_files" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (m_dir / name).string();
        // Binary mode keeps line ends and NUL bytes as given. The stream is a temporary, closed at
        // the end of this statement, so the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path m_dir;
};

// The path given to loadFile has to come back in the report and again in the summary. For the file
// that does not exist, the text ends with the system's words for ENOENT.
TEST_F(KplFiles, MissingFileAndDirectoryAreRefusedWithTheirPath) {
    const std::string missing = (m_dir / "missing.vok").string();
    expectRefused(
        loadFile(missing),
        {{28, "KPL_E_FRAME: Cannot open file " + missing + ": No such file or directory"}},
        missing);
    const std::string dir = m_dir.string();
    expectRefused(loadFile(dir),
                  {{28, "KPL_E_FRAME: " + dir + " is a directory, not a part table file"}}, dir);
}

TEST_F(KplFiles, AFileReadsLikeTheSameTextInMemory) {
    const std::string text = kType + "PART 'A'\n:K = I ;\n 'x'(!) = 'y' : Z = ''\nEND_PART\nEND.\n";
    const Loaded fromFile = loadFile(write("a.vok", text));
    ASSERT_TRUE(fromFile.ok);
    EXPECT_EQ(fromFile.dump, loadText(text).dump);
}

// Just the refusal is checked here, not which reports such input draws. The four texts after the
// junk repeat one character 100,000 times with no line end, so each ends in one very long
// unfinished line.
TEST_F(KplFiles, BinaryJunkAndQuotesOnlyAreRefusedCleanly) {
    std::string junk(1 << 16, '\0');
    uint32_t seed = 12345;
    for (char& c : junk) {
        // The fixed seed gives the same 65,536 bytes on each run, so a failure can be repeated.
        // The product wraps at 32 bits, which is defined for unsigned numbers. The top byte is
        // taken because the low bits of such a generator repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    EXPECT_FALSE(loadFile(write("junk.vok", junk)).ok);
    EXPECT_FALSE(loadText(kType + "PART 'P'\n:K = I ;\n" + std::string(100000, '\'')).ok);
    EXPECT_FALSE(loadText(kType + std::string(100000, '"')).ok);
    EXPECT_FALSE(loadText(kType + "PART 'P'\n:K = I ;\n" + std::string(100000, '(')).ok);
    EXPECT_FALSE(loadText(kType + "PART 'P'\n:K = I ;\n" + std::string(100000, '{')).ok);
}

TEST_F(KplFiles, AHugeLineIsReadWhole) {
    const std::string value(64 << 20, 'v');
    const std::string text =
        kType + "PART 'P'\n:K = I ;\n 'k'(!) = '" + value + "'\nEND_PART\nEND.\n";
    const Loaded loaded = loadFile(write("huge.vok", text));
    ASSERT_TRUE(loaded.ok);
    // Comparing positions, not the strings, keeps a failure from printing 64 MiB.
    EXPECT_NE(loaded.dump.find("i I=<" + value + ">"), std::string::npos);

    // 16,777,216 bars in one row, without END_PART or END. after them. The row gives one report
    // with code 27, not one per bar; the lack of END_PART, the lack of END. and the summary make
    // four.
    const Loaded bars = loadText(kType + "PART 'P'\n:K = I ;\n" + std::string(16 << 20, '|'));
    EXPECT_FALSE(bars.ok);
    ASSERT_EQ(bars.reports.size(), 4u);
    EXPECT_EQ(bars.reports[0].code, 27);
}

// Tries, at each part the scan hands on, to open the file being read for writing, without
// waiting: what the reading lets others do with the file meanwhile.
class WriterProbe : public kplPartSink {
public:
    explicit WriterProbe(std::string path) : m_path(std::move(path)) {}
    // Runs inside the scan, once for each part, so opened gets one entry per part in file order.
    void part(const kplScanPart&) override {
        // Under a read lease, an open for writing waits until the lease is given up. O_NONBLOCK
        // turns that wait into EWOULDBLOCK; without it this thread would wait for a scan that
        // cannot go on until this call returns.
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        opened.push_back(fd >= 0 ? 0 : errno);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    std::vector<int> opened; // 0, or the open's errno

private:
    std::string m_path;
};

TEST_F(KplFiles, AFileIsNotChangedUnderTheReadingUnlessSomeoneWritesItAlready) {
    // Two parts, so the probe runs twice in one scan and shows how the file is held at each of
    // them.
    const std::string text = kType + "PART 'A'\n:K = I ;\n 'x' = ''\nEND_PART\n" +
                             "PART 'B'\n:K = I ;\n 'y' = ''\nEND_PART\nEND.\n";
    const std::string path = write("table.vok", text);
    {
        // Where this system gives no read lease on the file, the reading always copies it.
        const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(probe, 0);
        // A read lease needs a descriptor opened read-only and a file that nobody has open for
        // writing; write() has closed its stream by now. Closing the probe gives the lease back,
        // so it cannot disturb the cases.
        const bool leases = ::fcntl(probe, F_SETLEASE, F_RDLCK) == 0;
        ::close(probe);
        if (!leases) {
            GTEST_SKIP() << "no read leases here";
        }
    }
    struct Case {
        const char* label;
        bool heldForWriting;
        std::vector<int> opened;
    };
    const Case cases[] = {
        // The file's pages are read in place: opening it to write waits for the reading.
        {"nobody writes the file", false, {EWOULDBLOCK, EWOULDBLOCK}},
        // Read as a copy, as a file being written must be.
        {"someone has it open for writing", true, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Opened before the scan and closed at the end of the case, so both the scan and the load
        // below meet a file with a writer. The system refuses a read lease then, and the probe can
        // open the file at both parts.
        const int writer = c.heldForWriting ? ::open(path.c_str(), O_WRONLY | O_CLOEXEC) : -1;
        WriterProbe sink(path);
        EXPECT_EQ(kplScanPptFile(path.c_str(), sink), 1);
        EXPECT_EQ(sink.opened, c.opened);
        const Loaded loaded = loadFile(path);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.dump, loadText(text).dump);
        // Once read, the file is free for writing again.
        const int after = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // A lease left behind would make this open fail with EWOULDBLOCK.
        EXPECT_GE(after, 0) << std::strerror(errno);
        ::close(after);
        if (writer >= 0) {
            ::close(writer);
        }
    }
}

} // namespace
