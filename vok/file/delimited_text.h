#pragma once

#include <string>
#include <string_view>
#include <vector>

// Lines of cells separated by one character, with cells in double quotes holding separators,
// line breaks and doubled quotes: CSV as RFC 4180 writes it, and the tab-separated text that
// spreadsheet programs put on the clipboard.
class CVokDelimitedReader {
public:
    enum Quoting {
        // A quote may only open a cell and close it; anything else is an error (CSV files).
        strictQuotes,
        // A quote that does not open a cell is an ordinary character, and text after a closing
        // quote is kept (what spreadsheets and other applications put on the clipboard).
        lenientQuotes
    };

    CVokDelimitedReader(std::string_view text, char separator, Quoting quoting);

    // The cells of the next line; false at the end of the text or on an error (see Failed).
    // Lines end in LF, CRLF or a lone CR; a final line break does not start another line. A
    // UTF-8 byte order mark at the very start is skipped.
    bool Next(std::vector<std::string>& cells);

    bool Failed() const { return !m_error.empty(); }
    // "line L, column C: why", lines and columns (characters) counted from 1.
    const std::string& Error() const { return m_error; }
    // Whether the cell (counted from 0) of the line last returned was in quotes: "" is an empty
    // text that is there, an empty cell none.
    bool CellQuoted(size_t cell) const { return cell < m_quoted.size() && m_quoted[cell]; }
    // Where the line last returned by Next began.
    int LineNumber() const { return m_recordLine; }
    // The error text for a place in the line last returned: its cell number counts from 0.
    std::string ErrorAtCell(int cell, const std::string& why) const;

private:
    bool fail(const char* at, const std::string& why);
    bool atLineEnd() const;
    std::string position(const char* at) const;

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    char m_separator;
    Quoting m_quoting;
    int m_line = 1;
    int m_recordLine = 0;
    std::vector<const char*> m_cellStarts;
    std::vector<bool> m_quoted;
    std::string m_error;
};

// Appends one cell as RFC 4180 quotes it: in double quotes (inner ones doubled) when it holds
// the separator, a quote, a line break or blanks at its ends; as it is otherwise.
void VokAppendDelimitedCell(std::string& out, std::string_view cell, char separator);
