#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "kpl/kpl.h"

// One part as the reader holds it: every text that the save check compares (names and values
// of every list, the optional flags of the header keys, row names and sub types), in the order
// the loader reads them, as views into the reader's strings; valid while the reader's file is.
// It is a part source of CVokTableText as well, so that a text is written from exactly the
// texts that are compared. The vectors keep their room from part to part.
class CVokReadPart {
public:
    struct Text {
        std::string_view name;
        std::string_view value;
        bool optional = false;
        bool operator==(const Text&) const = default;
    };
    struct RowTexts {
        std::string_view name;
        int subType = 0;
        std::string_view subString;
        std::uint32_t first = 0; // in the part's row texts: keys, injected, added
        std::uint32_t keys = 0;
        std::uint32_t injected = 0;
        std::uint32_t added = 0;
        bool operator==(const RowTexts&) const = default;
    };

    // A row as CVokTableText asks for it.
    class Row {
    public:
        Row(const RowTexts& row, const Text* texts) : m_row(row), m_texts(texts + row.first) {}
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

    // Takes the texts of part, a part handle of a loaded reader file. Starts generators of that
    // file, so one file is read by one thread at a time.
    void Read(kplHandle part);

    // About the length of the part's text: its names and values, without quotes and padding.
    size_t TextBytes() const { return m_textBytes; }

    bool operator==(const CVokReadPart& other) const {
        return m_name == other.m_name && m_globals == other.m_globals && m_keys == other.m_keys &&
               m_injected == other.m_injected && m_rows == other.m_rows &&
               m_rowTexts == other.m_rowTexts;
    }

    std::string_view Name() const { return m_name; }
    bool HasHeader() const { return true; }
    template <class Fn>
    void Globals(Fn fn) const {
        for (const Text& t : m_globals) {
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
            const Row r(row, m_rowTexts.data());
            fn(r);
        }
    }

    // No line map: the text written from a read part stands for no model object.
    void PartLine() const {}
    void GlobalLine(const Text&) const {}
    void HeaderLine() const {}
    void RowLine(const Row&) const {}
    void NoneLines(int) const {}

private:
    std::string_view m_name;
    std::vector<Text> m_globals;
    std::vector<Text> m_keys;
    std::vector<Text> m_injected;
    std::vector<RowTexts> m_rows;
    std::vector<Text> m_rowTexts;
    size_t m_textBytes = 0;
};
