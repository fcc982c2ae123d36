/*
 * Loads part tables, nearly all of them valid, and compares what was read with an expected dump.
 * Each load goes through loadText or loadFile and gives an outcome, a list of reports and the
 * dump, a text with one line per part, property, row and value. Some tests spell one table in many
 * ways and expect one dump; others give each text a dump of its own. The later tests run whole
 * directories of files, and a text of several megabytes that must read the same from disk as from
 * memory.
 */
#include "kpl_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace kpltest;

namespace {

const char* const kWorkedExampleDump = "P RES_0805\n"
                                       " G CLASS=<DISCRETE>\n"
                                       " G NOTE=<>\n"
                                       " K VALUE=<>\n"
                                       " K TOL=<> opt\n"
                                       " I PART_NUMBER=<>\n"
                                       " R RES_0805-10K,1% 3 <>\n"
                                       "  k VALUE=<10K>\n"
                                       "  k TOL=<1%>\n"
                                       "  i PART_NUMBER=<R-1001>\n"
                                       " R RES_0805-ALT 2 <ALT>\n"
                                       "  k VALUE=<4.7K>\n"
                                       "  k TOL=<5%>\n"
                                       "  i PART_NUMBER=<R'2>\n"
                                       "  a POWER=<0.125W>\n"
                                       "  a NOTE=<>\n";

TEST(KplRead, WorkedExampleOfTheWriterReadsBackWhole) {
    const Loaded loaded = loadFile(dataPath("valid-worked-example.vok"));
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(loaded.reports.empty());
    EXPECT_EQ(loaded.dump, kWorkedExampleDump);
}

struct VariantCase {
    const char* label;
    std::string text;
};

// Hand-written spellings of the worked example; each must read exactly like the writer's text.
TEST(KplRead, HandWrittenVariantsReadLikeTheWriterText) {
    // All seven texts must give kWorkedExampleDump, so a change to that table has to be made in
    // each of them. Property names and values keep their case, also where the keywords change
    // theirs. The last text leaves out the semicolons after the file type and the header and puts
    // one after END_PART. Its byte order mark is a literal of its own because \xBF would otherwise
    // take the F of FILE_TYPE as another hex digit.
    const std::vector<VariantCase> cases = {
        {"CRLF line ends",
         "FILE_TYPE = MULTI_PHYS_TABLE;\r\n\r\nPART 'RES_0805'\r\nCLASS=DISCRETE\r\nNOTE=''\r\n"
         ":VALUE | TOL(OPT) = PART_NUMBER ;\r\n '10K' | '1%'(!) = 'R-1001'\r\n"
         " '4.7K' | '5%'(ALT) = \"R'2\" : POWER = '0.125W' , NOTE = ''\r\nEND_PART\r\nEND.\r\n"},
        {"no blanks at all",
         "FILE_TYPE=MULTI_PHYS_TABLE;\nPART'RES_0805'\nCLASS=DISCRETE\nNOTE=''\n"
         ":VALUE|TOL(OPT)=PART_NUMBER;\n'10K'|'1%'(!)='R-1001'\n"
         "'4.7K'|'5%'(ALT)=\"R'2\":POWER='0.125W',NOTE=''\nEND_PART\nEND."},
        {"tabs, extra blanks and blank lines",
         "\n\n  FILE_TYPE\t=\tMULTI_PHYS_TABLE ;  \n\n\t PART  'RES_0805'  \n\n  CLASS = DISCRETE "
         "\n"
         "NOTE =   ''\n\n\n:\tVALUE\t|\tTOL ( OPT )\t=\tPART_NUMBER\t;\t\n\n"
         "\t'10K'\t|\t'1%'\t(!)\t=\t'R-1001'\t\n  '4.7K' | '5%' (ALT) = \"R'2\" :  POWER  =  "
         "'0.125W'  ,  NOTE  =  ''  \n\n  END_PART  \n\n  END.  \n\n\n"},
        {"keywords in lower and mixed case",
         "file_type = Multi_Phys_Table;\npart 'RES_0805'\nCLASS=DISCRETE\nNOTE=''\n"
         ":VALUE | TOL(opt) = PART_NUMBER ;\n '10K' | '1%'(!) = 'R-1001'\n"
         " '4.7K' | '5%'(ALT) = \"R'2\" : POWER = '0.125W' , NOTE = ''\nEnd_Part\nend.\n"},
        {"comments everywhere, some spanning lines",
         "{ a table\n written by hand }\nFILE_TYPE = MULTI_PHYS_TABLE; {type}\n"
         "PART 'RES_0805' { the part's name }\n{class} CLASS=DISCRETE\n{empty\n}NOTE=''\n"
         "{=====}\n:VALUE | {the tolerance:} TOL(OPT) = PART_NUMBER ; {end of header}\n"
         "{=====}\n '10K' | '1%'(!) = { spans\n two lines } 'R-1001' {row one}\n"
         " '4.7K' | '5%'(ALT) = \"R'2\" : POWER = '0.125W' , {more\n} NOTE = ''\n"
         "END_PART {done}\nEND. {all done}\n"},
        {"double quotes and bare values",
         "FILE_TYPE = \"MULTI_PHYS_TABLE\";\nPART \"RES_0805\"\nCLASS=\"DISCRETE\"\nNOTE=\"\"\n"
         ":VALUE | TOL(OPT) = PART_NUMBER ;\n 10K | \"1%\"(!) = R-1001\n"
         " \"4.7K\" | 5%(ALT) = \"R'2\" : POWER = 0.125W , NOTE = \"\"\nEND_PART\nEND.\n"},
        {"bare part name and byte order mark",
         "\xEF\xBB\xBF"
         "FILE_TYPE = MULTI_PHYS_TABLE\nPART RES_0805\nCLASS=DISCRETE\nNOTE=''\n"
         ":VALUE | TOL(OPT) = PART_NUMBER\n '10K' | '1%'(!) = 'R-1001'\n"
         " '4.7K' | '5%'(ALT) = \"R'2\" : POWER = '0.125W' , NOTE = ''\nEND_PART;\nEND."},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.label);
        const Loaded loaded = loadText(c.text);
        EXPECT_TRUE(loaded.ok);
        // The text after << is evaluated just when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(loaded.reports.empty()) << loaded.reports.front().firstLine;
        EXPECT_EQ(loaded.dump, kWorkedExampleDump);
    }
}

struct CommentCase {
    const char* place;
    const char* from; // the first occurrence in kCommentBase is replaced
    const char* to;
    // With blank, the dump must equal that of kCommentBase; with refused, the load must fail; with
    // text, it must succeed and the dump must hold the braces.
    enum { blank, refused, text } reads;
};

// Offers the places to try a comment in: quoted and bare values, keys with and without OPT, a
// suffix and added properties. A new case needs a from text whose first occurrence here is the
// place meant: "END." is found on the last line, as END_PART has no dot.
const char* const kCommentBase = "FILE_TYPE = MULTI_PHYS_TABLE;\n"
                                 "PART 'P'\n"
                                 "CLASS=D\n"
                                 ":V | W(OPT='x') | O(OPT=y) = I | J ;\n"
                                 " '1' | '2' | z(S) = 'a' | b : X = 'c' , Y = d\n"
                                 "END_PART\n"
                                 "END.\n";

// Where the format page says a comment counts as a blank, the table reads as without it; where
// it says the reader refuses one, the file is refused; where it says braces are text, they are.
TEST(KplRead, CommentsStandWhereTheFormatPageSays) {
    // Many blank cases put {c} in several places at once, so a failure says that at least one of
    // them was not read as a blank. Each refused case puts it in one place, so that place alone is
    // the cause.
    const std::vector<CommentCase> cases = {
        {"on a line of its own, over two lines", "PART", "{c\n}\nPART", CommentCase::blank},
        {"before FILE_TYPE and around its pieces", "FILE_TYPE = MULTI_PHYS_TABLE;",
         "{c}FILE_TYPE{c}={c}MULTI_PHYS_TABLE{c};{c}", CommentCase::blank},
        {"around the part name", "PART 'P'", "PART{c}'P'{c}", CommentCase::blank},
        {"after a bare part name", "PART 'P'", "PART P {c}", CommentCase::blank},
        {"before a global name", "CLASS", "{c}CLASS", CommentCase::blank},
        {"around every piece of the header", ":V | W(OPT='x') | O(OPT=y) = I | J ;",
         "{c}:{c}V{c}|{c}W(OPT='x'){c}|{c}O(OPT=y){c}={c}I{c}|{c}J{c};{c}", CommentCase::blank},
        {"inside (OPT...) around OPT, = and a bare value", "O(OPT=y)", "O({c}OPT{c}={c}y{c})",
         CommentCase::blank},
        {"before a quoted OPT value", "W(OPT='x')", "W(OPT={c}'x')", CommentCase::blank},
        {"around every piece of a row", " '1' | '2' | z(S) = 'a' | b : X = 'c' , Y = d",
         "{c}'1'{c}|{c}'2'{c}|{c}z{c}(S){c}={c}'a'{c}|{c}b{c}:{c}X ={c}'c'{c},{c}Y ={c}d{c}",
         CommentCase::blank},
        {"around END_PART and after END.", "END_PART\nEND.", "{c}END_PART{c}\nEND.{c}",
         CommentCase::blank},
        {"between a global name and its =", "CLASS=", "CLASS{c}=", CommentCase::refused},
        {"between a key name and (OPT)", "W(OPT", "W{c}(OPT", CommentCase::refused},
        {"between a quoted OPT value and )", "'x')", "'x'{c})", CommentCase::refused},
        {"between an added name and its =", "X =", "X {c} =", CommentCase::refused},
        {"between END and its dot", "END.", "END{c}.", CommentCase::refused},
        {"after a global's =", "CLASS=D", "CLASS={c}D", CommentCase::text},
        {"in a sub type suffix", "(S)", "(S{c})", CommentCase::text},
        {"in a quoted value", "'c'", "'c{c}'", CommentCase::text},
        {"in a quoted part name", "PART 'P'", "PART 'P{c}'", CommentCase::text},
    };
    const Loaded plain = loadText(kCommentBase);
    ASSERT_TRUE(plain.ok);
    for (const CommentCase& c : cases) {
        SCOPED_TRACE(c.place);
        std::string text = kCommentBase;
        const size_t at = text.find(c.from);
        // A from text that is no longer in the base must stop the test, since replace() throws for
        // a position past the end.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string_view(c.from).size(), c.to);
        const Loaded loaded = loadText(text);
        switch (c.reads) {
        case CommentCase::blank:
            EXPECT_TRUE(loaded.ok) << loaded.reports.front().firstLine;
            EXPECT_EQ(loaded.dump, plain.dump);
            break;
        case CommentCase::refused:
            EXPECT_FALSE(loaded.ok) << loaded.dump;
            break;
        case CommentCase::text:
            EXPECT_TRUE(loaded.ok);
            // Finding the braces in the dump shows that they were kept in the value. A comment
            // taken out would also load, and would pass a check of ok alone.
            EXPECT_NE(loaded.dump.find("{c}"), std::string::npos) << loaded.dump;
            break;
        }
    }
}

struct DumpCase {
    const char* label;
    std::string text;
    std::string dump;
};

// Wraps a header and rows in one part named P, with blank lines between the pieces. rows needs no
// final line end, but each global must bring its own. Row names in the dumps therefore begin with
// P, unless a ~ suffix sets the whole name.
std::string table(const std::string& header, const std::string& rows,
                  const std::string& globals = "") {
    return "FILE_TYPE = MULTI_PHYS_TABLE;\n\nPART 'P'\n" + globals + "\n" + header + "\n" + rows +
           "\nEND_PART\n\nEND.\n\n";
}

TEST(KplRead, ValuesNamesAndSubTypesReadAsWritten) {
    // Row names are the part name, then _ and the PACK_TYPE value if there is such a key, then -
    // and the other key values joined by commas. Empty values are left out, and with none left the
    // dash goes too: ''(!) gives plain P. 'SMD' | '3'(!) is P_SMD-3, while (B) gives P_SMD-B and
    // () gives P_SMD-. A value counts as quoted when its closing quote ends it; 'a"b'c" goes on
    // after the second ', so the whole text is a bare value, quotes included.
    const std::vector<DumpCase> cases = {
        {"value with both quotes is bare", table(":K = I ;", " 'a'(!) = a'b\"c : X = \"x'y"),
         "P P\n K K=<>\n I I=<>\n R P-a 3 <>\n  k K=<a>\n  i I=<a'b\"c>\n  a X=<\"x'y>\n"},
        {"bare value opening with a quote that closes early",
         table(":K = I | J ;", " 'a'(!) = 'a\"b'c\" | \"q'r\"s' "),
         "P P\n K K=<>\n I I=<>\n I J=<>\n R P-a 3 <>\n  k K=<a>\n  i I=<'a\"b'c\">\n"
         "  i J=<\"q'r\"s'>\n"},
        {"quoted values keep blanks and delimiters",
         table(":K = I ;", " ' a | b = c : d , e ( f { g '(!) = \"  it's  \""),
         "P P\n K K=<>\n I I=<>\n R P- a | b = c : d , e ( f { g  3 <>\n"
         "  k K=< a | b = c : d , e ( f { g >\n  i I=<  it's  >\n"},
        {"optional keys with and without values",
         table(":A(OPT='x y') | B(OPT=\"it's\") | C(OPT) | D(OPT=bare) | E = I ;",
               " '1' | '2' | '3' | '4' | '5'(!) = '6'"),
         "P P\n K A=<x y> opt\n K B=<it's> opt\n K C=<> opt\n K D=<bare> opt\n K E=<>\n"
         " I I=<>\n R P-1,2,3,4,5 3 <>\n  k A=<1>\n  k B=<2>\n  k C=<3>\n  k D=<4>\n  k E=<5>\n"
         "  i I=<6>\n"},
        {"optional value holding an apostrophe as the writer writes it",
         table(":A(OPT='it's') = I ;", " ''(!) = ''"),
         "P P\n K A=<it's> opt\n I I=<>\n R P 3 <>\n  k A=<>\n  i I=<>\n"},
        {"sub types name, suffix, default and none",
         table(":PACK_TYPE | VALUE = I ;",
               " 'SMD' | '1'(~MYROW) = 'a'\n 'SMD' | '2'(B) = 'b'\n 'SMD' | '3'(!) = 'c'\n"
               " 'SMD' | '4' = 'd'\n 'SMD' | '5'() = 'e'\n 'SMD' | '6'(x)y) = 'f'"),
         "P P\n K PACK_TYPE=<>\n K VALUE=<>\n I I=<>\n"
         " R MYROW 1 <MYROW>\n  k PACK_TYPE=<SMD>\n  k VALUE=<1>\n  i I=<a>\n"
         " R P_SMD-B 2 <B>\n  k PACK_TYPE=<SMD>\n  k VALUE=<2>\n  i I=<b>\n"
         " R P_SMD-3 3 <>\n  k PACK_TYPE=<SMD>\n  k VALUE=<3>\n  i I=<c>\n"
         " R P_SMD-4 3 <>\n  k PACK_TYPE=<SMD>\n  k VALUE=<4>\n  i I=<d>\n"
         " R P_SMD- 2 <>\n  k PACK_TYPE=<SMD>\n  k VALUE=<5>\n  i I=<e>\n"
         " R P_SMD-x)y 2 <x)y>\n  k PACK_TYPE=<SMD>\n  k VALUE=<6>\n  i I=<f>\n"},
        {"empty values in rows", table(":K | O(OPT) = I | J ;", " 'k' | ''(!) = '' | "),
         "P P\n K K=<>\n K O=<> opt\n I I=<>\n I J=<>\n R P-k 3 <>\n  k K=<k>\n  k O=<>\n"
         "  i I=<>\n  i J=<>\n"},
        {"global values as written, quoted or not",
         table(":K = I ;", "", "A=it's\nB='quoted'\nC=a = b | c\nD=\"\"\nE=  padded  \n"),
         "P P\n G A=<it's>\n G B=<quoted>\n G C=<a = b | c>\n G D=<>\n G E=<padded>\n"
         " K K=<>\n I I=<>\n"},
        {"global values keep braces and lone quotes: no comment follows a value",
         table(":K = I ;", "",
               "A=a{b}c\nB={x\nC='{x'\nD=}\nE=x {not a comment}  \nF='a'b'\nG=\"x'\n"
               "H=={'|\n"),
         "P P\n G A=<a{b}c>\n G B=<{x>\n G C=<{x>\n G D=<}>\n G E=<x {not a comment}>\n"
         " G F=<'a'b'>\n G G=<\"x'>\n G H=<={'|>\n K K=<>\n I I=<>\n"},
        {"optional value holding a quote and ')' ends where the key cell ends",
         table(":A(OPT='a')b') | B(OPT='x')') | C(OPT='{ | }') = I ;", " ''|''|''(!) = ''"),
         "P P\n K A=<a')b> opt\n K B=<x')> opt\n K C=<{ | }> opt\n I I=<>\n R P 3 <>\n"
         "  k A=<>\n  k B=<>\n  k C=<>\n  i I=<>\n"},
        {"part name and sub type text holding braces",
         "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'a{b'\n:K = I ;\n '1'(~{x) = ''\n"
         " '2'(y}) = ''\nEND_PART\nPART '}{'\n:K = I ;\nEND_PART\nEND.\n",
         "P a{b\n K K=<>\n I I=<>\n R {x 1 <{x>\n  k K=<1>\n  i I=<>\n"
         " R a{b-y} 2 <y}>\n  k K=<2>\n  i I=<>\nP }{\n K K=<>\n I I=<>\n"},
        {"keywords followed by '=' are global names",
         table(":K = I ;", "", "PART=p\nEND_PART = e\n"),
         "P P\n G PART=<p>\n G END_PART=<e>\n K K=<>\n I I=<>\n"},
        {"comment after the part name holding its quote",
         "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'X' { it's }\n:K = I ;\nEND_PART\nEND.\n",
         "P X\n K K=<>\n I I=<>\n"},
        {"part name holding an apostrophe and blanks",
         "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'O'NEIL 2'\n:K = I ;\nEND_PART\nEND.\n",
         "P O'NEIL 2\n K K=<>\n I I=<>\n"},
        {"names with inner blanks",
         table(":MY KEY = MY PROP ;", " 'v'(!) = 'w' : MY ADDED = 'x'", "MY GLOBAL=1\n"),
         "P P\n G MY GLOBAL=<1>\n K MY KEY=<>\n I MY PROP=<>\n R P-v 3 <>\n  k MY KEY=<v>\n"
         "  i MY PROP=<w>\n  a MY ADDED=<x>\n"},
        {"non-ASCII bytes pass unchanged", table(":K = I ;", " '\xC2\xB5'(!) = '\xFF\xFE'"),
         "P P\n K K=<>\n I I=<>\n R P-\xC2\xB5 3 <>\n  k K=<\xC2\xB5>\n  i I=<\xFF\xFE>\n"},
        {"no parts at all", "FILE_TYPE = MULTI_PHYS_TABLE;\n\nEND.\n\n", ""},
        {"part without rows and several parts in order",
         "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'A'\n:K = I ;\nEND_PART\nPART 'B'\n:K = I ;\n"
         " 'x'(!) = 'y'\nEND_PART\nEND.\n",
         "P A\n K K=<>\n I I=<>\nP B\n K K=<>\n I I=<>\n R B-x 3 <>\n  k K=<x>\n  i I=<y>\n"},
        {"same row name in two parts is fine",
         "FILE_TYPE = MULTI_PHYS_TABLE;\nPART 'A'\n:K = I ;\n '1'(~N) = ''\nEND_PART\n"
         "PART 'B'\n:K = I ;\n '1'(~N) = ''\nEND_PART\nEND.\n",
         "P A\n K K=<>\n I I=<>\n R N 1 <N>\n  k K=<1>\n  i I=<>\n"
         "P B\n K K=<>\n I I=<>\n R N 1 <N>\n  k K=<1>\n  i I=<>\n"},
    };
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(c.label);
        const Loaded loaded = loadText(c.text);
        EXPECT_TRUE(loaded.ok);
        for (const Report& r : loaded.reports) {
            ADD_FAILURE() << r.code << " " << r.firstLine;
        }
        EXPECT_EQ(loaded.dump, c.dump);
    }
}

TEST(KplRead, TextAfterEndIsANoteAndTheFileStillLoads) {
    const Loaded loaded =
        loadText("FILE_TYPE = MULTI_PHYS_TABLE;\nEND.\n{fine}\n\nPART 'X'\ngarbage\n");
    EXPECT_TRUE(loaded.ok);
    const std::vector<Report> expected = {{47, "KPL_W_NOTE: Text after END. on line 5 is ignored"}};
    EXPECT_EQ(loaded.reports, expected);
    EXPECT_EQ(loaded.dump, "");

    // Before END. an unclosed comment refuses the file; after it, the same comment is text to
    // ignore, and its line is named in the note.
    const Loaded comment = loadText("FILE_TYPE = MULTI_PHYS_TABLE;\nEND.\n\n { never closed\n");
    EXPECT_TRUE(comment.ok);
    const std::vector<Report> note = {{47, "KPL_W_NOTE: Text after END. on line 4 is ignored"}};
    EXPECT_EQ(comment.reports, note);
}

TEST(KplRead, ExamplesLoadCleanly) {
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VOK_SOURCE_DIR "/examples")) {
        if (entry.path().extension() != ".vok") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        ++seen;
        const Loaded loaded = loadFile(entry.path().string());
        EXPECT_TRUE(loaded.ok);
        for (const Report& r : loaded.reports) {
            ADD_FAILURE() << r.code << " " << r.firstLine;
        }
        // Row lines start with " R ", so this fails for an example whose parts were read without
        // rows.
        EXPECT_NE(loaded.dump.find(" R "), std::string::npos) << "no rows read";
    }
    // Keeps the test from passing on an empty directory, where the loop checks nothing.
    EXPECT_GE(seen, 3);
}

// The seed corpus of the fuzzer doubles as fixtures: valid-* files load without a report,
// broken-* files are refused with the closing summary, crash-* files (inputs that once broke the
// reader) only have to be survived.
TEST(KplRead, CorpusFilesBehaveAsTheirNamesSay) {
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataPath(""))) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++seen;
        // The name is all that says what to expect, so a new file needs the right prefix; one with
        // another prefix is checked just for the summary, if it is refused.
        const Loaded loaded = loadFile(entry.path().string());
        if (name.starts_with("valid-")) {
            EXPECT_TRUE(loaded.ok);
            for (const Report& r : loaded.reports) {
                ADD_FAILURE() << r.code << " " << r.firstLine;
            }
        } else if (name.starts_with("broken-")) {
            EXPECT_FALSE(loaded.ok);
            ASSERT_FALSE(loaded.reports.empty());
            EXPECT_EQ(loaded.reports.back().code, 331);
        }
        // Holds for the crash- files as well: they may load or be refused, but a refusal ends with
        // the summary.
        if (!loaded.ok) {
            ASSERT_FALSE(loaded.reports.empty());
            EXPECT_EQ(loaded.reports.back().code, 331);
        }
    }
    EXPECT_GE(seen, 5);
}

// A file of several megabytes, so that the reader gives back the text it has read while it
// goes on. A file load then reads exactly what a load of the same text from memory reads:
// every part, row and report, those that name parts far into the file included.
TEST(KplRead, ALargeFileReadsAsTheSameTextFromMemory) {
    constexpr int kParts = 800;
    // Counts the problems that table(true) builds in: 22 parts, from p = 5 in steps of 37, have a
    // duplicate row and 15, from p = 7 in steps of 53, lack END_PART, 37 in all. The lambda
    // repeats both conditions, and they must change together.
    int planted = 0;
    for (int p = 0; p < kParts; ++p) {
        planted += (p % 37 == 5 ? 1 : 0) + (p % 53 == 7 ? 1 : 0);
    }
    // Hides the function table() above. The two texts it can build differ in the planted problems
    // alone.
    auto table = [](bool withErrors) {
        std::string text = "FILE_TYPE = MULTI_PHYS_TABLE;\n\n";
        for (int p = 0; p < kParts; ++p) {
            const std::string name = "PART_" + std::to_string(p);
            text += "PART '" + name +
                    "'\nCLASS=DISCRETE\n\n{====}\n"
                    ":PACK_TYPE | VALUE        | TOL(OPT)  = PART_NUMBER    | NOTE ;\n{====}\n";
            for (int r = 0; r < 100; ++r) {
                // In part 5 the row for r = 99 gets the value 98K, like the row before it, and
                // both are named PART_5_0603-98K,1%. Their part numbers still differ, N-5098 and
                // N-5099, so the name alone makes them duplicates.
                const int v = withErrors && p % 37 == 5 && r == 99 ? 98 : r; // a duplicate row
                text += " '0603'    | '" + std::to_string(v) + "K'        | '1%'      = 'N-" +
                        std::to_string(p * 1000 + r) + "'       | 'n'  : POWER = '0.1W'\n";
            }
            // Parts that never end are reported with their name when the next one begins.
            if (!(withErrors && p % 53 == 7)) {
                // The last part, 799, is not one of those left open (799 % 53 is 4), so each lack
                // of END_PART is followed by another PART line and found there.
                text += "\nEND_PART\n\n";
            }
        }
        return text + "END.\n";
    };
    // The process id keeps two runs at the same time from writing the same file.
    const std::string path = ::testing::TempDir() + "kpl-large-" + std::to_string(getpid());
    for (bool withErrors : {false, true}) {
        SCOPED_TRACE(withErrors);
        const std::string text = table(withErrors);
        // 800 parts of 100 rows, about 80 bytes each, pass 6 MiB. With fewer or shorter rows the
        // test would no longer cover a large file, and this check says so.
        ASSERT_GT(text.size(), size_t{6} << 20);
        std::ofstream(path, std::ios::binary) << text;
        const Loaded fromFile = loadFile(path);
        const Loaded fromMemory = loadText(text);
        EXPECT_EQ(fromFile.ok, !withErrors);
        EXPECT_EQ(fromFile.ok, fromMemory.ok);
        EXPECT_EQ(fromFile.dump, fromMemory.dump);
        ASSERT_EQ(fromFile.reports.size(), fromMemory.reports.size());
        // One report for each planted problem and one summary: 37 + 1 = 38.
        EXPECT_EQ(fromFile.reports.size(), withErrors ? static_cast<size_t>(planted) + 1 : 0u);
        // Stops before the last report: the summary names the file, which is the path in one load
        // and not in the other. Writing i + 1 keeps the bound right for an empty list, where
        // size() - 1 would wrap to a huge number.
        for (size_t i = 0; i + 1 < fromFile.reports.size(); ++i) {
            EXPECT_EQ(fromFile.reports[i], fromMemory.reports[i]);
        }
        if (withErrors) {
            // Part 5 with its duplicate row comes before part 7, the first without END_PART, so
            // the first report must name it.
            EXPECT_NE(fromFile.reports[0].firstLine.find("PART_5"), std::string::npos);
        }
    }
    std::remove(path.c_str());
}

} // namespace
