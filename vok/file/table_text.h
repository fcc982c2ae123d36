#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The text of a part table, written part by part from any source of parts: the document's
// model (CVokPartList::Write) or what the reader holds (VokWriteParsedTable). Both go through
// this one implementation of the layout, so that they write the same bytes.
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
    explicit CVokTableText(std::ostream& out) : m_out(out), m_widths(kInitialColumns, 0) {}
    CVokTableText(const CVokTableText&) = delete;
    CVokTableText& operator=(const CVokTableText&) = delete;
    ~CVokTableText() { Flush(); }

    template <class Part>
    void WritePart(Part& part);
    // Hands what is buffered to the stream.
    void Flush();

    // Row values: apostrophes around a value without one, double quotes around a value with an
    // apostrophe only, bare when it holds both. Nothing inside is escaped.
    static void AppendQuoted(std::string& out, std::string_view value);

private:
    static constexpr size_t kInitialColumns = 256;
    static constexpr size_t kFlushSize = size_t{1} << 20;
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
    void PadFrom(size_t cellStart, size_t width) {
        const size_t cell = m_buffer.size() - cellStart;
        if (cell < width) {
            m_buffer.append(width - cell, ' ');
        }
    }
    static size_t SubTypeExtra(int subType, std::string_view subString);
    void AppendSubTypeSuffix(int subType, std::string_view subString);

    template <class Part>
    size_t RaiseFromHeader(Part& part);
    template <class Row>
    void RaiseFromRow(Row& row);
    template <class Part>
    void AppendHeaderLine(Part& part, size_t keyCount);
    template <class Row>
    void AppendRowLine(Row& row);

    std::ostream& m_out;
    std::string m_buffer;
    std::vector<size_t> m_widths;
};

template <class Part>
void CVokTableText::WritePart(Part& part) {
    std::string& out = m_buffer;
    out += "PART '";
    out += part.Name();
    out += "'\n";
    part.PartLine();
    if (!part.HasHeader()) {
        out += "END_PART\n\n";
        part.NoneLines(2);
        return;
    }

    part.Globals([&](auto& item, std::string_view name, std::string_view value) {
        out += name;
        out += '=';
        out += value.empty() ? std::string_view("''") : value;
        out += '\n';
        part.GlobalLine(item);
    });
    out += '\n';
    out += kBanner;
    part.NoneLines(2);

    const size_t keyCount = RaiseFromHeader(part);
    part.Rows([&](auto& row) { RaiseFromRow(row); });

    AppendHeaderLine(part, keyCount);
    part.HeaderLine();
    out += kBanner;
    part.NoneLines(1);

    part.Rows([&](auto& row) {
        AppendRowLine(row);
        part.RowLine(row);
    });

    out += "\nEND_PART\n\n";
    part.NoneLines(3);
    if (out.size() >= kFlushSize) {
        Flush();
    }
}

template <class Part>
size_t CVokTableText::RaiseFromHeader(Part& part) {
    size_t column = 0;
    part.Keys([&](std::string_view name, std::string_view value, bool optional) {
        Raise(column, name.size());
        if (!optional) {
            Raise(column, value.size() + 2);
        } else if (value.empty()) {
            Raise(column, name.size() + 7);
        } else {
            Raise(column, name.size() + value.size() + 10);
        }
        ++column;
    });
    const size_t keyCount = column;
    part.Injected([&](std::string_view name, std::string_view value) {
        Raise(column, name.size());
        Raise(column, value.size() + 2);
        ++column;
    });
    return keyCount;
}

template <class Row>
void CVokTableText::RaiseFromRow(Row& row) {
    size_t column = 0;
    std::string_view lastName;
    row.Keys([&](std::string_view name, std::string_view value) {
        Raise(column++, value.size() + 2);
        lastName = name;
    });
    // The last key column is as wide as its property's name, not its value, with the suffix.
    if (column > 0) {
        Raise(column - 1, lastName.size() + SubTypeExtra(row.SubType(), row.SubString()));
    }
    row.Injected([&](std::string_view value) { Raise(column++, value.size() + 2); });
}

template <class Part>
void CVokTableText::AppendHeaderLine(Part& part, size_t keyCount) {
    std::string& out = m_buffer;
    out += ':';
    size_t column = 0;
    part.Keys([&](std::string_view name, std::string_view value, bool optional) {
        if (column > 0) {
            out += " | ";
        }
        const size_t start = out.size();
        out += name;
        if (optional) {
            if (value.empty()) {
                out += "(OPT)";
            } else {
                out += "(OPT='";
                out += value;
                out += "')";
            }
        }
        PadFrom(start, WidthAt(column));
        ++column;
    });
    out += " = ";
    column = keyCount;
    part.Injected([&](std::string_view name, std::string_view) {
        if (column > keyCount) {
            out += " | ";
        }
        const size_t start = out.size();
        out += name;
        PadFrom(start, WidthAt(column));
        ++column;
    });
    out += " ;\n";
}

template <class Row>
void CVokTableText::AppendRowLine(Row& row) {
    std::string& out = m_buffer;
    out += ' ';
    size_t column = 0;
    // The last key cell carries the sub type suffix, so each cell is closed when the next one
    // (or the end of the keys) is seen.
    size_t openCell = 0;
    row.Keys([&](std::string_view, std::string_view value) {
        if (column > 0) {
            PadFrom(openCell, WidthAt(column - 1));
            out += " | ";
        }
        openCell = out.size();
        AppendQuoted(out, value);
        ++column;
    });
    if (column > 0) {
        AppendSubTypeSuffix(row.SubType(), row.SubString());
        PadFrom(openCell, WidthAt(column - 1));
    }
    out += " = ";
    const size_t keyCount = column;
    row.Injected([&](std::string_view value) {
        if (column > keyCount) {
            out += " | ";
        }
        const size_t start = out.size();
        AppendQuoted(out, value);
        PadFrom(start, WidthAt(column));
        ++column;
    });
    bool first = true;
    row.Added([&](std::string_view name, std::string_view value) {
        out += first ? " : " : " , ";
        first = false;
        out += name;
        out += " = ";
        AppendQuoted(out, value);
    });
    out += '\n';
}
