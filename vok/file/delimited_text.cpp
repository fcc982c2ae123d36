/*
 * Splits a text held by the caller into lines of cells, and quotes single cells for writing. The
 * reader keeps pointers into that text and copies only cell contents, so the text must outlive it.
 * Each Next call moves one read position forward by a line and notes where its cells begin, which
 * later lets an error name a place. The first syntax error is kept, and from then on Next returns
 * false.
 */
#include "vok/file/delimited_text.h"

#include <cstring>

CVokDelimitedReader::CVokDelimitedReader(std::string_view text, char separator, Quoting quoting)
    : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size()),
      m_separator(separator), m_quoting(quoting) {
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
        m_p += 3;
    }
}

std::string CVokDelimitedReader::position(const char* at) const {
    // Recounted from the text: only an error needs it.
    int line = 1;
    const char* lineStart = m_begin;
    if (m_end - m_begin >= 3 && std::memcmp(m_begin, "\xEF\xBB\xBF", 3) == 0) {
        lineStart += 3;
    }
    for (const char* q = lineStart; q < at; ++q) {
        // The CR of a CRLF is passed over here and its LF counted, so the pair makes one line.
        if (*q == '\n' || (*q == '\r' && (q + 1 == m_end || q[1] != '\n'))) {
            ++line;
            lineStart = q + 1;
        }
    }
    int column = 1;
    for (const char* q = lineStart; q < at; ++q) {
        // UTF-8 continuation bytes (10xxxxxx) are not counted, so columns are characters: in
        // "a;é;b" the b is at byte 6 but in column 5.
        if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Returns false so that Next can hand it straight on.
bool CVokDelimitedReader::fail(const char* at, const std::string& why) {
    m_error = position(at) + ": " + why;
    return false;
}

std::string CVokDelimitedReader::ErrorAtCell(int cell, const std::string& why) const {
    if (m_cellStarts.empty()) {
        return "line " + std::to_string(m_recordLine) + ", column 1: " + why;
    }
    // A cell number outside the line is moved to its first or last cell, so a complaint about a
    // cell that a short line lacks still points into that line.
    const size_t i = cell < 0                                           ? 0
                     : static_cast<size_t>(cell) >= m_cellStarts.size() ? m_cellStarts.size() - 1
                                                                        : static_cast<size_t>(cell);
    return position(m_cellStarts[i]) + ": " + why;
}

// Line ends are LF, CRLF and a lone CR: spreadsheets on some systems still write the last.
bool CVokDelimitedReader::atLineEnd() const {
    // Reads the byte at m_p, so callers test m_p < m_end first.
    return *m_p == '\n' || *m_p == '\r';
}

bool CVokDelimitedReader::Next(std::vector<std::string>& cells) {
    cells.clear();
    m_cellStarts.clear();
    m_quoted.clear();
    if (m_p >= m_end || Failed()) {
        return false;
    }
    m_recordLine = m_line;
    for (;;) {
        m_cellStarts.push_back(m_p);
        std::string& cell = cells.emplace_back();
        bool quoted = false;
        const char* q = m_p;
        std::string text;
        int lines = 0;
        if (m_p < m_end && *m_p == '"') {
            ++q;
            const char* open = m_p;
            bool closed = false;
            while (q < m_end) {
                const char* quote =
                    static_cast<const char*>(std::memchr(q, '"', static_cast<size_t>(m_end - q)));
                const char* stop = quote != nullptr ? quote : m_end;
                for (const char* n = q; n < stop; ++n) {
                    // Counted apart from m_line, and added only once the quote is closed: an
                    // unclosed quote in lenient text is read again as plain text, which ends at
                    // its first line break.
                    lines += *n == '\n' || (*n == '\r' && (n + 1 == m_end || n[1] != '\n'));
                }
                text.append(q, static_cast<size_t>(stop - q));
                if (quote == nullptr) {
                    q = m_end;
                    break;
                }
                // A doubled quote stands for one: "a""b" appends a, then a quote, then goes on
                // behind both and appends b.
                if (quote + 1 < m_end && quote[1] == '"') {
                    text += '"';
                    q = quote + 2;
                    continue;
                }
                q = quote + 1;
                closed = true;
                break;
            }
            if (!closed && m_quoting == strictQuotes) {
                return fail(open, "the quoted cell does not end");
            }
            // Unclosed in lenient text: not a quoted cell after all, the quote is a character.
            quoted = closed;
        }
        if (quoted) {
            m_line += lines;
            m_p = q;
            cell = std::move(text);
            if (m_p < m_end && *m_p != m_separator && !atLineEnd()) {
                if (m_quoting == strictQuotes) {
                    return fail(m_p, "text after the closing quote of a cell");
                }
                // Lenient text keeps what follows the closing quote, so "ab"c becomes abc.
                while (m_p < m_end && *m_p != m_separator && !atLineEnd()) {
                    cell += *m_p++;
                }
            }
        } else {
            // m_p has not moved yet, so a cell whose quote never closed is taken from that quote
            // on.
            const char* start = m_p;
            while (m_p < m_end && *m_p != m_separator && !atLineEnd()) {
                if (*m_p == '"' && m_quoting == strictQuotes) {
                    return fail(m_p, "a quote inside a cell that does not begin with one");
                }
                ++m_p;
            }
            cell.assign(start, static_cast<size_t>(m_p - start));
        }
        m_quoted.push_back(quoted);
        if (m_p >= m_end) {
            return true;
        }
        if (*m_p == m_separator) {
            // Going round again after a separator gives a text ending in one a last, empty cell:
            // "a," has two cells.
            ++m_p;
            continue;
        }
        m_p += *m_p == '\r' && m_p + 1 < m_end && m_p[1] == '\n' ? 2 : 1;
        ++m_line;
        return true;
    }
}

void VokAppendDelimitedCell(std::string& out, std::string_view cell, char separator) {
    // An empty cell is written as nothing, without quotes, so it reads back as not quoted.
    bool quote = !cell.empty() && (cell.front() == ' ' || cell.back() == ' ');
    for (char c : cell) {
        if (c == separator || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out.append(cell);
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}
