#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "afx/core/message_box.h"
#include "test_model.h"
#include "vok/check/check_run.h"
#include "vok/file/format_limits.h"

namespace fs = std::filesystem;

namespace {

int noBox(const char*, UINT, UINT) {
    return IDOK;
}

// A table of one part P: global NOTE, optional key K, injected I, one row with added A; the
// text goes to one place (a row value: the injected one, which does not begin the line).
void build(TestModel& m, CVokTextPlace place, const std::string& text) {
    CVokDocPartObj* part = m.part("P");
    CString t(text);
    if (place == CVokTextPlace::partName) {
        part->SetName(t);
    }
    TestModel::header(part, CVokDocHeaderObj::globalList,
                      place == CVokTextPlace::globalName ? text.c_str() : "NOTE",
                      place == CVokTextPlace::globalValue ? text.c_str() : "n");
    TestModel::header(part, CVokDocHeaderObj::keyList,
                      place == CVokTextPlace::headerName ? text.c_str() : "K",
                      place == CVokTextPlace::optionalValue ? text.c_str() : "", 1);
    TestModel::header(part, CVokDocHeaderObj::injectedList, "I");
    const char* keyName = place == CVokTextPlace::headerName ? text.c_str() : "K";
    const int subType = place == CVokTextPlace::nameText     ? CVokDocRowObj::subTypeName
                        : place == CVokTextPlace::suffixText ? CVokDocRowObj::subTypeSuffix
                                                             : CVokDocRowObj::subTypeDefault;
    TestModel::row(part, {{keyName, place == CVokTextPlace::firstRowValue ? text.c_str() : "k"}},
                   {{"I", place == CVokTextPlace::rowValue ? text.c_str() : "i"}},
                   {{place == CVokTextPlace::addedName ? text.c_str() : "A", "a"}}, subType,
                   subType == CVokDocRowObj::subTypeDefault ? "" : text.c_str());
}

// The limits say exactly what reads back: every text the rules pass saves and reads back the
// same, and every text they refuse does not. Random texts of the characters that matter, for
// each place.
TEST(FormatLimits, TheRulesAreExactlyWhatReadsBack) {
    const fs::path dir = fs::temp_directory_path() / ("vok-limits-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const CString path((dir / "t.vok").string().c_str());
    const auto before = AfxSetCoreMessageBoxHandler(noBox);
    const std::string alphabet = " \t\r'\"|=:,;(){}~!.xPARTEND_\n";
    const CVokTextPlace places[] = {
        CVokTextPlace::partName,   CVokTextPlace::globalName,    CVokTextPlace::globalValue,
        CVokTextPlace::headerName, CVokTextPlace::optionalValue, CVokTextPlace::rowValue,
        CVokTextPlace::addedName,  CVokTextPlace::nameText,      CVokTextPlace::suffixText,
    };
    std::mt19937 rng(14);
    for (const CVokTextPlace place : places) {
        SCOPED_TRACE(static_cast<int>(place));
        // Texts that other writers got wrong first: one quote opening, the other inside with
        // delimiters; a pair of quotes alone; then random ones, a few long.
        const std::vector<std::string> known = {
            "'\"p , B = \", C = x\"'", "\"\"", "''", "'a'b'", "a\"b'c", "x)(y", "END .", "PART;"};
        for (size_t i = 0; i < 400 + known.size(); ++i) {
            std::string text;
            if (i < known.size()) {
                text = known[i];
            } else {
                const size_t length = i % 20 == 0 ? 8 + rng() % 24 : rng() % 7;
                for (size_t k = 0; k < length; ++k) {
                    text += alphabet[rng() % alphabet.size()];
                }
                if (i % 50 == 0) {
                    text = "PART" + text; // the keyword rules of global names
                }
            }
            // Names that clash with the table's other names fail for another reason.
            if (text == "I" || text == "K" || text == "A" || text == "NOTE" ||
                text.find('\0') != std::string::npos) {
                continue;
            }
            const bool isName = place == CVokTextPlace::globalName ||
                                place == CVokTextPlace::headerName ||
                                place == CVokTextPlace::addedName;
            const bool holds =
                VokFormatCannotHold(place, text).empty() && !(isName && text.empty());
            TestModel m;
            build(m, place, text);
            const CVokCheckResult r = VokRunCheck(m.list, path);
            // A bare row value whose opening quote comes nowhere else in it reads back or not by
            // what the rest of its line holds: the rule refuses it, so it need not fail here.
            const bool lineDecides = place == CVokTextPlace::rowValue && !holds && !text.empty() &&
                                     (text[0] == '\'' || text[0] == '"') &&
                                     text.find(text[0], 1) == std::string::npos;
            if (lineDecides) {
                continue;
            }
            EXPECT_EQ(r.outcome == CVokCheckResult::passed, holds)
                << "text '" << text << "': " << VokFormatCannotHold(place, text) << "\n"
                << (r.lines.size() > 3 ? r.lines[3].str() : "");
        }
    }
    AfxSetCoreMessageBoxHandler(before);
    fs::remove_all(dir);
}

// The single characters written in backquotes in text ("`|` `=` ...").
std::set<char> quotedCharacters(const std::string& text) {
    std::set<char> found;
    for (size_t at = text.find('`'); at != std::string::npos && at + 2 < text.size();
         at = text.find('`', at + 1)) {
        if (text[at + 2] == '`') {
            found.insert(text[at + 1]);
            at += 2;
        }
    }
    return found;
}

// The paragraph of the document that begins with start, up to its next empty line or bullet.
std::string paragraph(const std::string& doc, const std::string& start) {
    const size_t at = doc.find(start);
    if (at == std::string::npos) {
        return {};
    }
    size_t end = doc.find("\n\n", at);
    const size_t bullet = doc.find("\n- ", at);
    end = std::min(end, bullet);
    return doc.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// docs/file-format.md says what ends a property name and which characters a header or added
// name cannot hold; both lists are the characters the rules refuse in such a name, no more.
TEST(FormatLimits, TheDocumentsListOfWhatEndsAPropertyNameIsTheProgramsRule) {
    std::ifstream in(std::string(VOK_SOURCE_DIR) + "/docs/file-format.md");
    const std::string doc(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(doc.empty());
    std::set<char> ends = quotedCharacters(paragraph(doc, "The delimiters are "));
    const std::set<char> nameEnds =
        quotedCharacters(paragraph(doc, "Property names (in the header"));
    ends.insert(nameEnds.begin(), nameEnds.end());
    ASSERT_GE(ends.size(), 6u) << "the document no longer lists the delimiters";
    const std::set<char> refused =
        quotedCharacters(paragraph(doc, "- **Header property names (key and injected)"));
    EXPECT_EQ(refused, ends);
    // The manual's list of the characters such a name cannot hold, each in <code>.
    std::ifstream manualIn(std::string(VOK_SOURCE_DIR) + "/docs/manual/file-format.html");
    const std::string manual(std::istreambuf_iterator<char>(manualIn), {});
    const size_t item = manual.find("<li>header and added property names");
    ASSERT_NE(item, std::string::npos) << "the manual no longer lists them";
    const std::string listed = manual.substr(item, manual.find("</li>", item) - item);
    std::set<char> inManual;
    for (size_t at = listed.find("<code>"); at != std::string::npos;
         at = listed.find("<code>", at + 1)) {
        if (listed.compare(at + 7, 7, "</code>") == 0) {
            inManual.insert(listed[at + 6]);
        }
    }
    EXPECT_EQ(inManual, refused);
    for (char c = '!'; c <= '~'; ++c) {
        SCOPED_TRACE(std::string(1, c));
        const std::string name = std::string("a") + c + "b";
        EXPECT_EQ(!VokFormatCannotHold(CVokTextPlace::headerName, name).empty(),
                  refused.count(c) == 1);
        EXPECT_EQ(!VokFormatCannotHold(CVokTextPlace::addedName, name).empty(),
                  refused.count(c) == 1);
    }
}

} // namespace
