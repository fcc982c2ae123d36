#include "vok/file/table_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vok/model/row_obj.h"

void CVokTableText::Flush() {
    if (!m_buffer.empty()) {
        m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_buffer.clear();
    }
}

namespace {

// Bit 0: value holds an apostrophe; bit 1: a double quote. Values are short, so they are
// looked at eight bytes at a time, the last word padded with zeros.
unsigned quotesIn(std::string_view value) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    auto has = [](std::uint64_t w, char c) {
        const std::uint64_t x = w ^ (kOnes * static_cast<unsigned char>(c));
        return ((x - kOnes) & ~x & kHighs) != 0;
    };
    unsigned found = 0;
    for (size_t i = 0; i < value.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, value.data() + i, std::min<size_t>(8, value.size() - i));
        found |= (has(w, '\'') ? 1u : 0u) | (has(w, '"') ? 2u : 0u);
    }
    return found;
}

} // namespace

void CVokTableText::AppendQuoted(std::string& out, std::string_view value) {
    const unsigned quotes = quotesIn(value);
    const bool apostrophe = (quotes & 1u) != 0;
    const bool quote = (quotes & 2u) != 0;
    if (apostrophe && quote) {
        out += value;
        return;
    }
    const char q = apostrophe ? '"' : '\'';
    const size_t at = out.size();
    out.resize(at + value.size() + 2);
    char* cell = out.data() + at;
    cell[0] = q;
    value.copy(cell + 1, value.size());
    cell[value.size() + 1] = q;
}

size_t CVokTableText::SubTypeExtra(int subType, std::string_view subString) {
    switch (subType) {
    case CVokDocRowObj::subTypeName:
        return subString.size() + 2;
    case CVokDocRowObj::subTypeSuffix:
        return subString.size() + 3;
    case CVokDocRowObj::subTypeDefault:
        return 3;
    default:
        return 2;
    }
}

void CVokTableText::AppendSubTypeSuffix(int subType, std::string_view subString) {
    switch (subType) {
    case CVokDocRowObj::subTypeName:
        m_buffer += "(~";
        m_buffer += subString;
        m_buffer += ')';
        break;
    case CVokDocRowObj::subTypeDefault:
        m_buffer += "(!)";
        break;
    default:
        m_buffer += '(';
        m_buffer += subString;
        m_buffer += ')';
        break;
    }
}
