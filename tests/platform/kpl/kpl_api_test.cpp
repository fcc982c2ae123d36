/*
 * Checks the handle interface of the part table reader: which handles each call accepts, how long
 * handles and strings live, what an error handler receives and which line numbers are given. A
 * load turns text into a file handle; generators started on it yield parts, then rows, then
 * properties, and deleting the file releases what was reached through it. The error handler is
 * global to the program, so a test that installs one has to take it out again before it ends.
 */
#include "kpl/kpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Part A has the global G, the optional key K with the default d, the required key L and the
// injected property I. Its one row has the suffix X and adds N, so the row is named A-X.
const char kText[] = "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'A'\nG=1\n:K(OPT='d') | L = I ;\n"
                     " 'k' | 'l'(X) = 'i' : N = 'n'\nEND_PART\nEND.\n";

// Each load gets a view of its own. The length leaves out the closing NUL, and the name "api.vok"
// is what reports call this text.
kplHandle load(const char* text) {
    return kplLoadPptMemory(kplSetupPptView(), text, std::strlen(text), "api.vok");
}

TEST(KplApi, HandlesOfTheWrongKindAndNullAreRefusedQuietly) {
    kplHandle file = load(kText);
    ASSERT_NE(file, nullptr);
    kplHandle parts = kplStartGenPpts(file);
    kplHandle part = kplGenPpts(parts);
    ASSERT_NE(part, nullptr);
    kplHandle rows = kplStartGenPptParts(part);
    kplHandle row = kplGenPptParts(rows);
    ASSERT_NE(row, nullptr);

    // A handle of the wrong kind is answered by the kind of result: null for a handle, an empty
    // string for text and 0 for a number. Callers can therefore compare strings without a null
    // check.
    EXPECT_EQ(kplStartGenPpts(part), nullptr);
    EXPECT_EQ(kplStartGenPptParts(row), nullptr);
    EXPECT_EQ(kplGenPpts(rows), nullptr) << "a row generator is not a part generator";
    EXPECT_STREQ(kplPptName(row), "");
    EXPECT_STREQ(kplPptPartName(part), "");
    EXPECT_EQ(kplPptPartSubtypeClass(nullptr), 0);
    EXPECT_STREQ(kplPropName(part), "");
    EXPECT_STREQ(kplPropValue(nullptr), "");
    EXPECT_EQ(kplPropIsOpt(row), 0);
    // Which properties can be listed depends on the handle: added ones belong to rows, global ones
    // to parts, and a file has no keys.
    EXPECT_EQ(kplStartGenProps(part, kplPropAdded), nullptr);
    EXPECT_EQ(kplStartGenProps(row, kplPropGlobal), nullptr);
    EXPECT_EQ(kplStartGenProps(file, kplPropKey), nullptr);
    EXPECT_EQ(kplGenProps(nullptr), nullptr);
    EXPECT_EQ(kplStopGen(nullptr), 0);
    EXPECT_EQ(kplDeleteObj(nullptr, 0), 0);
    EXPECT_EQ(kplDeleteObj(part, 0), 0) << "parts belong to their file";
    // Reading the name again shows that the refused deletion left the part intact.
    EXPECT_STREQ(kplPptName(part), "A");

    // Stopping twice is allowed, and the stopped handle may still be passed on until its file is
    // deleted.
    kplStopGen(rows);
    kplStopGen(rows);
    EXPECT_EQ(kplGenPptParts(rows), nullptr) << "a stopped generator yields nothing";
    kplStopGen(parts);
    kplDeleteObj(file, 0);
}

TEST(KplApi, OnlyOptionalHeaderKeysAreOptional) {
    kplHandle file = load(kText);
    ASSERT_NE(file, nullptr);
    kplHandle parts = kplStartGenPpts(file);
    kplHandle part = kplGenPpts(parts);
    kplHandle keys = kplStartGenProps(part, kplPropKey);
    kplHandle k = kplGenProps(keys);
    kplHandle l = kplGenProps(keys);
    // The header has just K and L, so the third call returns null, which marks the end.
    EXPECT_EQ(kplGenProps(keys), nullptr);
    EXPECT_NE(kplPropIsOpt(k), 0);
    EXPECT_STREQ(kplPropValue(k), "d");
    EXPECT_EQ(kplPropIsOpt(l), 0);
    kplHandle globals = kplStartGenProps(part, kplPropGlobal);
    EXPECT_EQ(kplPropIsOpt(kplGenProps(globals)), 0);
    kplHandle rows = kplStartGenPptParts(part);
    kplHandle rowKeys = kplStartGenProps(kplGenPptParts(rows), kplPropKey);
    // The row's first key belongs to K, which is optional in the header. The flag is still 0 here,
    // because it describes header keys only.
    EXPECT_EQ(kplPropIsOpt(kplGenProps(rowKeys)), 0);
    kplDeleteObj(file, 0); // generators never stopped go with their file
}

// Strings stay valid until their own file is deleted, whatever happens to other loads.
TEST(KplApi, LoadsAreIndependentAndStringsLiveUntilTheirFileIsDeleted) {
    kplHandle first = load(kText);
    ASSERT_NE(first, nullptr);
    kplHandle parts = kplStartGenPpts(first);
    kplHandle part = kplGenPpts(parts);
    kplStopGen(parts);
    // The pointers are kept without copying the text, and each generator is stopped as soon as it
    // has yielded. The checks after the loop therefore read memory that the file alone keeps
    // alive.
    const char* partName = kplPptName(part);
    kplHandle rows = kplStartGenPptParts(part);
    kplHandle row = kplGenPptParts(rows);
    kplStopGen(rows);
    const char* rowName = kplPptPartName(row);
    const char* sub = kplPptPartSubtypeString(row);
    kplHandle added = kplStartGenProps(row, kplPropAdded);
    kplHandle n = kplGenProps(added);
    kplStopGen(added);

    // Loading and deleting other files gives freed memory a chance to be used again, which would
    // spoil the strings if they were shared between loads.
    for (int i = 0; i < 3; ++i) {
        kplHandle other = load(kText);
        ASSERT_NE(other, nullptr);
        kplDeleteObj(other, 0);
    }
    EXPECT_EQ(load("broken"), nullptr);

    EXPECT_STREQ(partName, "A");
    EXPECT_STREQ(rowName, "A-X");
    EXPECT_STREQ(sub, "X");
    EXPECT_EQ(kplPptPartSubtypeClass(row), kplSubtypeSuffix);
    EXPECT_STREQ(kplPropName(n), "N");
    EXPECT_STREQ(kplPropValue(n), "n");
    kplDeleteObj(first, 0);
}

TEST(KplApi, AViewThatIsNeverLoadedCanBeDeleted) {
    kplHandle view = kplSetupPptView();
    char scratch[12] = {1, 2, 3};
    // A result of 0 together with an unchanged first byte shows that the buffer was not written at
    // its start.
    EXPECT_EQ(kplSetupPptDirective(view, 32, scratch), 0);
    EXPECT_EQ(scratch[0], 1);
    EXPECT_EQ(kplDeleteObj(view, 0), 0);
}

// The handler is a plain function without a context argument, so what it receives has to be kept
// in globals. The test resets the count before it installs the handler.
std::string theLastText;
int theCalls = 0;
void remember(const char* text, int) {
    theLastText = text;
    ++theCalls;
}

TEST(KplApi, TheInstalledHandlerReceivesEveryReportUntilReplaced) {
    theCalls = 0;
    kplErrorSetHandler(remember);
    EXPECT_EQ(load("FILE_TYPE = X;"), nullptr);
    // One report for the unknown file type and one for the closing summary make two calls.
    EXPECT_EQ(theCalls, 2);
    EXPECT_EQ(theLastText, "KPL_E_NOTLOADED: 1 error found, file api.vok not loaded");
    kplErrorSetHandler(nullptr);
    EXPECT_EQ(load("FILE_TYPE = X;"), nullptr);
    // The count stays at 2 although the second load fails in the same way, so a null handler
    // really removes the old one.
    EXPECT_EQ(theCalls, 2);
    EXPECT_EQ(kplLoadPptFile(kplSetupPptView(), nullptr, 1), nullptr);
}

} // namespace

namespace {

// Must point at a live vector while keepText is installed, because the handler uses it without a
// check.
std::vector<std::string>* theTexts = nullptr;

void keepText(const char* text, int) {
    theTexts->push_back(text);
}

// Parts, headers and rows say the line they were read on; comments and blank lines count.
TEST(KplApi, PartsHeadersAndRowsGiveTheirLines) {
    const char text[] = "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                        "{ a comment\n over two lines }\n"
                        "PART 'A'\n"
                        "G=1\n"
                        "\n"
                        ":K = I ;\n"
                        " 'a' = 'x'\n"
                        "{ between }\n"
                        " 'b' = 'y'\n"
                        "END_PART\n"
                        "END.\n";
    kplHandle file = load(text);
    ASSERT_NE(file, nullptr);
    kplHandle parts = kplStartGenPpts(file);
    kplHandle part = kplGenPpts(parts);
    EXPECT_EQ(kplPptLine(part), 4);
    EXPECT_EQ(kplPptHeaderLine(part), 7);
    kplHandle rows = kplStartGenPptParts(part);
    std::vector<int> lines;
    while (kplHandle row = kplGenPptParts(rows)) {
        lines.push_back(kplPptPartLine(row));
    }
    EXPECT_EQ(lines, (std::vector<int>{8, 10}));
    // Real lines start at 1, so 0 can stand for a null handle or one of the wrong kind.
    EXPECT_EQ(kplPptLine(rows), 0);
    EXPECT_EQ(kplPptPartLine(part), 0);
    EXPECT_EQ(kplPptHeaderLine(nullptr), 0);
    kplStopGen(rows);
    kplStopGen(parts);
    kplDeleteObj(file, 0);
}

// The second line of a report names the line it is about, also where the first line names none.
TEST(KplApi, ReportsNameTheirLineOnTheSecondLine) {
    std::vector<std::string> texts;
    theTexts = &texts;
    kplErrorSetHandler(keepText);
    EXPECT_EQ(load("FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'A'\nG=1\nG=2\n:K = I ;\n"
                   "END_PART\nPART 'B'\nEND_PART\nEND.\n"),
              nullptr);
    // The handler is removed before the pointer is cleared, so no report can arrive while the
    // pointer is null.
    kplErrorSetHandler(nullptr);
    theTexts = nullptr;
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "KPL_E_DUPGLOBAL: Duplicate global property Gfound for PPT A\nline 4");
    EXPECT_EQ(texts[1], "KPL_E_NOKEYS: PPT Bhas no key properties (it has no header line)\nline 7");
    EXPECT_EQ(texts[2].find('\n'), std::string::npos) << "the summary has one line";
}

} // namespace
