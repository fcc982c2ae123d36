/*
 * Feeds literal texts to CVokDelimitedReader and compares the cells it gives, line by line, then
 * sends cells through VokAppendDelimitedCell and back. Each test reads through readAll, which
 * drains the reader and hands over its error text beside the lines, so a test can check both what
 * was read and whether reading stopped early. Strict quoting is tried on good and bad texts,
 * lenient quoting on tabbed clipboard text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vok/file/delimited_text.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;

// A refused text ends the loop just as the end of the text does, and the lines read before it are
// still returned, so only the error tells the two apart.
Lines readAll(const std::string& text, char separator, CVokDelimitedReader::Quoting quoting,
              std::string* error = nullptr) {
    CVokDelimitedReader reader(text, separator, quoting);
    Lines lines;
    std::vector<std::string> cells;
    while (reader.Next(cells)) {
        lines.push_back(cells);
    }
    if (error != nullptr) {
        *error = reader.Error();
    }
    return lines;
}

struct GoodCase {
    const char* name;
    std::string text;
    Lines lines;
};

// A final line break opens no further line, but an empty line in the middle is a line of one empty
// cell, and three separators make four cells, as ",a,," shows.
TEST(DelimitedText, CsvLinesAndQuotedCells) {
    const std::vector<GoodCase> cases = {
        {"empty text", "", {}},
        {"one line", "a,b,c", {{"a", "b", "c"}}},
        {"final line break", "a,b\n", {{"a", "b"}}},
        {"CRLF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"empty cells", ",a,,\n", {{"", "a", "", ""}}},
        {"empty line", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"quoted separator", "\"a,b\",c", {{"a,b", "c"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
        {"line feed in quotes", "\"two\nlines\",x\ny,z", {{"two\nlines", "x"}, {"y", "z"}}},
        {"CRLF in quotes kept", "\"a\r\nb\"", {{"a\r\nb"}}},
        {"empty quoted", "\"\",\"\"", {{"", ""}}},
        {"byte order mark", "\xEF\xBB\xBFNAME,V\n", {{"NAME", "V"}}},
        {"CR line ends", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        {"CR line ends and a final CRLF", "a\rb\r\n", {{"a"}, {"b"}}},
        {"mixed line ends", "a\nb\r\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"lone CR in quotes kept", "\"a\rb\",c\rd", {{"a\rb", "c"}, {"d"}}},
        {"UTF-8", "\xC3\xA4,\xE2\x82\xAC", {{"\xC3\xA4", "\xE2\x82\xAC"}}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(readAll(c.text, ',', CVokDelimitedReader::strictQuotes, &error), c.lines);
        EXPECT_EQ(error, "");
    }
}

struct BadCase {
    std::string text;
    const char* error;
};

// Lines and columns count from 1, and breaks inside quotes count as lines too. A two-byte letter
// takes one column: in the second line of the "open" case, two letters and a comma fill columns 1
// to 3, so the quote that is never closed is reported at column 4.
TEST(DelimitedText, StrictQuotesRefuseWithLineAndColumn) {
    const std::vector<BadCase> cases = {
        {"a,b\nc,d\"e", "line 2, column 4: a quote inside a cell that does not begin with one"},
        {"a,\"b\"x", "line 1, column 6: text after the closing quote of a cell"},
        {"x\n\"two\nlines\"y", "line 3, column 7: text after the closing quote"},
        {"a\n\xC3\xA4\xC3\xA4,\"open", "line 2, column 4: the quoted cell does not end"},
        {"a\rb\r\nc\"", "line 3, column 2: a quote inside"},
        {"\"x\ry\"\r1,\"2\"z", "line 3, column 6: text after the closing quote"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        readAll(c.text, ',', CVokDelimitedReader::strictQuotes, &error);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// A quote counts as quoting only at the start of a cell, so 5" keeps its own. The last cell begins
// with one that never closes: it is kept as plain text, and the line break still ends the line.
TEST(DelimitedText, SpreadsheetClipboardTextIsReadLeniently) {
    // What spreadsheets put on the clipboard: tabs, quoted cells only where needed, CRLF.
    const std::string text = "10K\t\"1\"\"\"\t\"multi\nline\"\r\n5\"\tsay \"hi\"\t\"open\r\n";
    const Lines expected = {{"10K", "1\"", "multi\nline"}, {"5\"", "say \"hi\"", "\"open"}};
    std::string error;
    EXPECT_EQ(readAll(text, '\t', CVokDelimitedReader::lenientQuotes, &error), expected);
    EXPECT_EQ(error, "");
}

TEST(DelimitedText, WrittenCellsReadBack) {
    const std::vector<std::string> cells = {"",   "plain", "a,b",  "say \"x\"", "two\nlines",
                                            " x", "x ",    "\r\n", "\xC3\xA4",  "tab\there"};
    // With a comma "a,b" holds the separator, with a tab "tab\there" does, so both rounds have a
    // cell that would split if it were not quoted.
    for (char separator : {',', '\t'}) {
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                line += separator;
            }
            VokAppendDelimitedCell(line, cells[i], separator);
        }
        std::string error;
        EXPECT_EQ(readAll(line + "\r\n", separator, CVokDelimitedReader::strictQuotes, &error),
                  Lines{cells});
        EXPECT_EQ(error, "");
    }
}

} // namespace
