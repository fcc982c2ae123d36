#include "vok/file/parsed_table_writer.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "vok/file/parser.h"
#include "vok/file/table_text.h"

namespace {

struct Text {
    std::string_view name;
    std::string_view value;
    bool optional = false;
};

struct RowTexts {
    std::uint32_t first = 0; // in the part's row texts: keys, injected, added
    std::uint32_t keys = 0;
    std::uint32_t injected = 0;
    std::uint32_t added = 0;
    int subType = 0;
    std::string_view subString;
};

// A row as the table text reads it, from the texts its part collected.
class ParsedRow {
public:
    ParsedRow(const RowTexts& row, const Text* texts) : m_row(row), m_texts(texts + row.first) {}

    template <class Fn>
    void Keys(Fn fn) const {
        for (std::uint32_t i = 0; i < m_row.keys; ++i) {
            fn(m_texts[i].name, m_texts[i].value);
        }
    }
    int SubType() const { return m_row.subType; }
    std::string_view SubString() const { return m_row.subString; }
    template <class Fn>
    void Injected(Fn fn) const {
        for (std::uint32_t i = m_row.keys; i < m_row.keys + m_row.injected; ++i) {
            fn(m_texts[i].value);
        }
    }
    template <class Fn>
    void Added(Fn fn) const {
        const std::uint32_t from = m_row.keys + m_row.injected;
        for (std::uint32_t i = from; i < from + m_row.added; ++i) {
            fn(m_texts[i].name, m_texts[i].value);
        }
    }

private:
    const RowTexts& m_row;
    const Text* m_texts;
};

// The part the parser stands on, as the table text reads it. Its texts are collected once, as
// views into the reader's strings, in the order and the classes the loader reads them, so
// that the widths and the text are written from the same values the model would hold. The
// vectors are kept from part to part.
class ParsedPart {
public:
    explicit ParsedPart(CVokParser& parser) : m_parser(parser) {}

    void Read() {
        m_parser.GetPptName(m_name);
        readPartProps(kplGlobal, m_globals);
        readPartProps(kplKey, m_keys);
        readPartProps(kplInjected, m_injected);
        m_rows.clear();
        m_rowTexts.clear();
        m_parser.StartParts();
        while (m_parser.NextPart() == 0) {
            RowTexts row;
            row.first = static_cast<std::uint32_t>(m_rowTexts.size());
            row.keys = readRowProps(kplKey);
            m_parser.GetPartSubtypeString(row.subString);
            m_parser.GetPartSubtypeClass(&row.subType);
            row.injected = readRowProps(kplInjected);
            row.added = readRowProps(kplAdded);
            m_rows.push_back(row);
        }
    }

    std::string_view Name() const { return m_name; }
    bool HasHeader() const { return true; }
    template <class Fn>
    void Globals(Fn fn) {
        for (Text& t : m_globals) {
            fn(t, t.name, t.value);
        }
    }
    template <class Fn>
    void Keys(Fn fn) const {
        for (const Text& t : m_keys) {
            fn(t.name, t.value, t.optional);
        }
    }
    template <class Fn>
    void Injected(Fn fn) const {
        for (const Text& t : m_injected) {
            fn(t.name, t.value);
        }
    }
    template <class Fn>
    void Rows(Fn fn) const {
        for (const RowTexts& row : m_rows) {
            ParsedRow r(row, m_rowTexts.data());
            fn(r);
        }
    }

    // No line map: nothing of the model is written.
    void PartLine() {}
    void GlobalLine(const Text&) {}
    void HeaderLine() {}
    void RowLine(const ParsedRow&) {}
    void NoneLines(int) {}

private:
    // The reader's property classes, as the loader asks for them.
    static constexpr int kplGlobal = 1;
    static constexpr int kplKey = 4;
    static constexpr int kplAdded = 16;
    static constexpr int kplInjected = 32;

    void readPartProps(int propClass, std::vector<Text>& into) {
        into.clear();
        m_parser.StartPptProps(propClass);
        while (m_parser.NextProp() == 0) {
            Text t;
            m_parser.GetPropName(t.name);
            m_parser.GetPropValue(t.value);
            // Only keys are written with their flag; the loader sets it from the reader alone.
            t.optional = propClass == kplKey && m_parser.IsPropOptional() == 0;
            into.push_back(t);
        }
    }
    std::uint32_t readRowProps(int propClass) {
        const size_t before = m_rowTexts.size();
        m_parser.StartPartProps(propClass);
        while (m_parser.NextProp() == 0) {
            Text t;
            // A row's injected cells are its values alone.
            if (propClass != kplInjected) {
                m_parser.GetPropName(t.name);
            }
            m_parser.GetPropValue(t.value);
            m_rowTexts.push_back(t);
        }
        return static_cast<std::uint32_t>(m_rowTexts.size() - before);
    }

    CVokParser& m_parser;
    std::string_view m_name;
    std::vector<Text> m_globals;
    std::vector<Text> m_keys;
    std::vector<Text> m_injected;
    std::vector<RowTexts> m_rows;
    std::vector<Text> m_rowTexts;
};

} // namespace

int VokWriteParsedTable(CVokParser& parser, std::ostream& out) {
    out << kVokFileHeader;
    {
        CVokTableText text(out);
        ParsedPart part(parser);
        while (parser.NextPpt() == 0) {
            part.Read();
            text.WritePart(part);
        }
    }
    out << kVokFileEnd;
    return 1;
}
