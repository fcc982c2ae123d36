#pragma once

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The text of a part table, written part by part from any source of parts: the document's
// model (CVokPartList::Write) or the reader's parts as it reads them (VokFormatTableFile). Both
// go through this one implementation of the layout, so that they write the same bytes.
//
// A part source offers, with Fn called as shown:
//   std::string_view Name(); bool HasHeader();
//   Globals(Fn(item, name, value)); Keys(Fn(name, value, bool optional));
//   Injected(Fn(name, value)); Rows(Fn(row)), asked twice: for the widths, then for the text.
// A row offers Keys(Fn(name, value)), int SubType(), std::string_view SubString(),
// Injected(Fn(value)) and Added(Fn(name, value)). The source hears of every line it is given
// (PartLine(), GlobalLine(item), HeaderLine(), RowLine(row), NoneLines(n)) in file order, which
// is how the model's writer keeps its line map.

inline constexpr std::string_view kVokFileHeader = "FILE_TYPE = MULTI_PHYS_TABLE;\n\n";
inline constexpr std::string_view kVokFileEnd = "END.\n\n";

class CVokTableText {
public:
    // Hands the text to out after each part that ends a megabyte or more past the last time,
    // and the rest when destroyed.
    explicit CVokTableText(std::ostream& out);
    // Keeps the whole text, for Text().
    CVokTableText();
    CVokTableText(const CVokTableText&) = delete;
    CVokTableText& operator=(const CVokTableText&) = delete;
    ~CVokTableText();

    template <class Part>
    void WritePart(Part& part);
    // The column widths reached so far, and raising them to others': a text written in pieces
    // starts each piece at the widths that the parts before it reached.
    const std::vector<size_t>& Widths() const { return m_widths; }
    void RaiseWidths(const std::vector<size_t>& widths) {
        for (size_t column = 0; column < widths.size(); ++column) {
            Raise(column, widths[column]);
        }
    }
    void Append(std::string_view text);
    // Room for this many bytes in all, so that a kept text of a known size grows in one step.
    void Reserve(size_t bytes);
    // What is written and not yet handed to the stream: all of it for a kept text.
    std::string_view Text() const { return std::string_view(m_data, m_size); }
    // Hands what is buffered to the stream; a kept text stays.
    void Flush();
    // Writes what Text() holds to out, a megabyte at a time, up to the first failure.
    void WriteTo(std::ostream& out) const;

    // Row values: apostrophes around a value without one, double quotes around a value with an
    // apostrophe only, bare when it holds both. Nothing inside is escaped.
    static void AppendQuoted(std::string& out, std::string_view value);

private:
    static constexpr size_t kInitialColumns = 256;
    static constexpr size_t kFlushSize = size_t{1} << 20;
    // Bytes past the end of a part's reckoned size that its lines may scribble on (then write
    // over): padding and short values are stored in whole words.
    static constexpr size_t kSlack = 64;
    static constexpr std::string_view kBanner =
        "{========================================================================================}"
        "\n";

    // Column widths only grow, and they carry over from part to part within one file.
    void Raise(size_t column, size_t width) {
        if (column >= m_widths.size()) {
            m_widths.resize(column + 1, 0);
        }
        if (m_widths[column] < width) {
            m_widths[column] = width;
        }
    }
    size_t WidthAt(size_t column) const { return column < m_widths.size() ? m_widths[column] : 0; }
    // Room for n more bytes, and kSlack beyond them.
    void MakeRoom(size_t n);
    static size_t SubTypeExtra(int subType, std::string_view subString);
    static char* PutSubTypeSuffix(char* p, int subType, std::string_view subString);
    static char* PutQuoted(char* p, std::string_view value);
    static char* Put(char* p, std::string_view text) {
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }
    // Spaces up to width bytes from cellStart.
    static char* PadFrom(char* p, const char* cellStart, size_t width);

    template <class Part>
    size_t RaiseFromHeader(Part& part);
    template <class Row>
    void RaiseFromRow(Row& row);
    template <class Part>
    char* PutHeaderLine(char* p, Part& part, size_t keyCount);
    template <class Row>
    char* PutRowLine(char* p, Row& row);

    std::ostream* m_out = nullptr;
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    std::vector<size_t> m_widths;
    // What the lines of the part being written can take at most, less the padding of each row:
    // found with the widths.
    size_t m_partBytes = 0;
    size_t m_partRows = 0;
    size_t m_partColumns = 0;
};

template <class Part>
void CVokTableText::WritePart(Part& part) {
    Append("PART '");
    Append(part.Name());
    Append("'\n");
    part.PartLine();
    if (!part.HasHeader()) {
        Append("END_PART\n\n");
        part.NoneLines(2);
        return;
    }

    part.Globals([&](auto& item, std::string_view name, std::string_view value) {
        Append(name);
        Append("=");
        Append(value.empty() ? std::string_view("''") : value);
        Append("\n");
        part.GlobalLine(item);
    });
    Append("\n");
    Append(kBanner);
    part.NoneLines(2);

    m_partBytes = 0;
    m_partRows = 0;
    const size_t keyCount = RaiseFromHeader(part);
    part.Rows([&](auto& row) { RaiseFromRow(row); });

    // A row is no longer than its cells, the widths of its columns and its separators.
    size_t widths = 0;
    for (size_t column = 0; column < m_partColumns; ++column) {
        widths += WidthAt(column);
    }
    MakeRoom(m_partBytes + (m_partRows + 1) * widths + 2 * kBanner.size() + 16);
    char* p = m_data + m_size;
    p = PutHeaderLine(p, part, keyCount);
    part.HeaderLine();
    p = Put(p, kBanner);
    part.NoneLines(1);

    part.Rows([&](auto& row) {
        p = PutRowLine(p, row);
        part.RowLine(row);
    });

    p = Put(p, "\nEND_PART\n\n");
    m_size = static_cast<size_t>(p - m_data);
    part.NoneLines(3);
    if (m_out != nullptr && m_size >= kFlushSize) {
        Flush();
    }
}

template <class Part>
size_t CVokTableText::RaiseFromHeader(Part& part) {
    size_t column = 0;
    size_t bytes = 0;
    part.Keys([&](std::string_view name, std::string_view value, bool optional) {
        Raise(column, name.size());
        if (!optional) {
            Raise(column, value.size() + 2);
        } else if (value.empty()) {
            Raise(column, name.size() + 7);
        } else {
            Raise(column, name.size() + value.size() + 10);
        }
        bytes += name.size() + value.size() + 16;
        ++column;
    });
    const size_t keyCount = column;
    part.Injected([&](std::string_view name, std::string_view value) {
        Raise(column, name.size());
        Raise(column, value.size() + 2);
        bytes += name.size() + 8;
        ++column;
    });
    m_partBytes += bytes + 8;
    m_partColumns = column;
    return keyCount;
}

template <class Row>
void CVokTableText::RaiseFromRow(Row& row) {
    size_t column = 0;
    size_t bytes = 0;
    std::string_view lastName;
    row.Keys([&](std::string_view name, std::string_view value) {
        Raise(column++, value.size() + 2);
        bytes += value.size();
        lastName = name;
    });
    // The last key column is as wide as its property's name, not its value, with the suffix.
    if (column > 0) {
        Raise(column - 1, lastName.size() + SubTypeExtra(row.SubType(), row.SubString()));
        bytes += row.SubString().size() + 4;
    }
    row.Injected([&](std::string_view value) {
        Raise(column++, value.size() + 2);
        bytes += value.size();
    });
    row.Added([&](std::string_view name, std::string_view value) {
        bytes += name.size() + value.size() + 8;
    });
    m_partBytes += bytes + 5 * column + 8;
    ++m_partRows;
    if (m_partColumns < column) {
        m_partColumns = column;
    }
}

template <class Part>
char* CVokTableText::PutHeaderLine(char* p, Part& part, size_t keyCount) {
    *p++ = ':';
    size_t column = 0;
    part.Keys([&](std::string_view name, std::string_view value, bool optional) {
        if (column > 0) {
            p = Put(p, " | ");
        }
        const char* start = p;
        p = Put(p, name);
        if (optional) {
            if (value.empty()) {
                p = Put(p, "(OPT)");
            } else {
                p = Put(p, "(OPT='");
                p = Put(p, value);
                p = Put(p, "')");
            }
        }
        p = PadFrom(p, start, WidthAt(column));
        ++column;
    });
    p = Put(p, " = ");
    column = keyCount;
    part.Injected([&](std::string_view name, std::string_view) {
        if (column > keyCount) {
            p = Put(p, " | ");
        }
        const char* start = p;
        p = Put(p, name);
        p = PadFrom(p, start, WidthAt(column));
        ++column;
    });
    return Put(p, " ;\n");
}

template <class Row>
char* CVokTableText::PutRowLine(char* p, Row& row) {
    *p++ = ' ';
    size_t column = 0;
    // The last key cell carries the sub type suffix, so each cell is closed when the next one
    // (or the end of the keys) is seen.
    const char* openCell = p;
    row.Keys([&](std::string_view, std::string_view value) {
        if (column > 0) {
            p = PadFrom(p, openCell, WidthAt(column - 1));
            p = Put(p, " | ");
        }
        openCell = p;
        p = PutQuoted(p, value);
        ++column;
    });
    if (column > 0) {
        p = PutSubTypeSuffix(p, row.SubType(), row.SubString());
        p = PadFrom(p, openCell, WidthAt(column - 1));
    }
    p = Put(p, " = ");
    const size_t keyCount = column;
    row.Injected([&](std::string_view value) {
        if (column > keyCount) {
            p = Put(p, " | ");
        }
        const char* start = p;
        p = PutQuoted(p, value);
        p = PadFrom(p, start, WidthAt(column));
        ++column;
    });
    bool first = true;
    row.Added([&](std::string_view name, std::string_view value) {
        p = Put(p, first ? std::string_view(" : ") : std::string_view(" , "));
        first = false;
        p = Put(p, name);
        p = Put(p, " = ");
        p = PutQuoted(p, value);
    });
    *p++ = '\n';
    return p;
}
