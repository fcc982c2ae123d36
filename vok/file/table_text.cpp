/*
 * Holds the growing byte buffer behind a part table's text and the low-level writers for quoted
 * cells, padding and sub type suffixes. Text gathers in one malloc block described by m_data,
 * m_size and m_capacity; with a stream attached, Flush hands it over and starts again at zero.
 * Append makes its own room, but the functions that take and return a char pointer check nothing,
 * so the caller must have reserved space first and must carry on from the returned pointer.
 */
#include "vok/file/table_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

#include "vok/model/row_obj.h"

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;
// Multiplying by kOnes repeats a byte eight times: 0x27 becomes 0x2727272727272727.
constexpr std::uint64_t kApostrophes = kOnes * '\'';
constexpr std::uint64_t kQuotes = kOnes * '"';

// Bit 0: w holds an apostrophe; bit 1: a double quote. Zero bytes are neither.
unsigned quotesInWord(std::uint64_t w) {
    // After the XOR a matching byte is zero. Subtracting one turns 0x00 into 0xFF, whose top bit
    // survives the mask, while ~x drops bytes that had their top bit set already. A borrow can
    // only mark bytes above a real zero, so the yes or no answer stays exact.
    auto has = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
    return (has(w ^ kApostrophes) ? 1u : 0u) | (has(w ^ kQuotes) ? 2u : 0u);
}

// Goes through memcpy because the addresses need not be aligned.
template <class T>
T load(const char* p) {
    T w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

template <class T>
void store(char* p, T w) {
    std::memcpy(p, &w, sizeof w);
}

// Large buffers are filled from their start: on large pages that takes a fault per 2 MB instead
// of one per 4 KB. Only whole large pages inside the block are advised.
void adviseHuge(char* data, size_t size) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
    // The start rounds up and the end rounds down: a block from 3 MB to 9 MB is advised from 4 MB
    // to 8 MB.
    const std::uintptr_t begin =
        (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHuge - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

} // namespace

CVokTableText::CVokTableText(std::ostream& out) : m_out(&out), m_widths(kInitialColumns, 0) {}

CVokTableText::CVokTableText() : m_widths(kInitialColumns, 0) {}

CVokTableText::~CVokTableText() {
    Flush();
    std::free(m_data);
}

void CVokTableText::Reserve(size_t bytes) {
    if (bytes + kSlack <= m_capacity) {
        return;
    }
    // realloc moves a large block by remapping its pages, without a copy.
    void* data = std::realloc(m_data, bytes + kSlack);
    // A failed realloc leaves the old block alone and m_data still owns it, so the destructor can
    // flush and free it.
    if (data == nullptr) {
        throw std::bad_alloc();
    }
    m_data = static_cast<char*>(data);
    m_capacity = bytes + kSlack;
    adviseHuge(m_data, m_capacity);
}

void CVokTableText::MakeRoom(size_t n) {
    if (m_size + n + kSlack > m_capacity) {
        // At least doubling keeps repeated small appends from reallocating each time.
        Reserve(std::max({m_size + n, 2 * m_capacity, size_t{1} << 16}));
    }
}

void CVokTableText::Append(std::string_view text) {
    // This may move the buffer, so text must not point into it.
    MakeRoom(text.size());
    std::memcpy(m_data + m_size, text.data(), text.size());
    m_size += text.size();
}

void CVokTableText::Flush() {
    if (m_out != nullptr && m_size != 0) {
        WriteTo(*m_out);
        m_size = 0;
    }
}

void CVokTableText::WriteTo(std::ostream& out) const {
    for (size_t at = 0; at < m_size && out; at += kFlushSize) {
        out.write(m_data + at, static_cast<std::streamsize>(std::min(kFlushSize, m_size - at)));
    }
}

// Values are short: one pass looks at them a word at a time (two overlapping words up to 16
// bytes) and stores the same words, then puts the quotes around them.
char* CVokTableText::PutQuoted(char* p, std::string_view value) {
    const char* s = value.data();
    const size_t n = value.size();
    // The value goes one byte in, leaving room for the opening quote. No branch writes beyond n +
    // 2 bytes from p, which AppendQuoted relies on, as it offers no slack.
    char* to = p + 1;
    unsigned quotes = 0;
    if (n >= 8 && n <= 16) {
        const auto head = load<std::uint64_t>(s);
        // For n = 11 the tail starts at byte 3, so bytes 3 to 7 are stored twice with the same
        // content.
        const auto tail = load<std::uint64_t>(s + n - 8);
        store(to, head);
        store(to + n - 8, tail);
        quotes = quotesInWord(head) | quotesInWord(tail);
    } else if (n >= 4 && n < 8) {
        const auto head = load<std::uint32_t>(s);
        const auto tail = load<std::uint32_t>(s + n - 4);
        store(to, head);
        store(to + n - 4, tail);
        quotes = quotesInWord(head | std::uint64_t{tail} << 32);
    } else if (n > 0 && n < 4) {
        // Indexes 0, n / 2 and n - 1 cover every length here: 0,0,0 for one byte, 0,1,1 for two,
        // 0,1,2 for three.
        to[0] = s[0];
        to[n / 2] = s[n / 2];
        to[n - 1] = s[n - 1];
        const std::uint64_t w = std::uint64_t{static_cast<unsigned char>(s[0])} |
                                std::uint64_t{static_cast<unsigned char>(s[n / 2])} << 8 |
                                std::uint64_t{static_cast<unsigned char>(s[n - 1])} << 16;
        quotes = quotesInWord(w);
    } else if (n > 16) {
        for (size_t i = 0; i + 8 <= n && quotes != 3; i += 8) {
            quotes |= quotesInWord(load<std::uint64_t>(s + i));
        }
        // Covers the remainder by overlapping: for n = 20 the loop reads at 0 and 8, and this
        // reads at 12.
        quotes |= quotesInWord(load<std::uint64_t>(s + n - 8));
        std::memcpy(to, s, n);
    }
    if (quotes == 3) {
        // Shifts the value back over the unused quote slot; the ranges overlap, hence memmove.
        std::memmove(p, to, n);
        return p + n;
    }
    const char q = (quotes & 1u) != 0 ? '"' : '\'';
    p[0] = q;
    p[n + 1] = q;
    return p + n + 2;
}

char* CVokTableText::PadFrom(char* p, const char* cellStart, size_t width) {
    static constexpr char kSpaces[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    const auto cell = static_cast<size_t>(p - cellStart);
    if (cell >= width) {
        return p;
    }
    const size_t n = width - cell;
    if (n <= sizeof kSpaces) {
        // Copies a fixed 32 bytes whatever n is; for n = 5 the other 27 are overwritten by what
        // follows, as the returned pointer advances by 5 only.
        std::memcpy(p, kSpaces, sizeof kSpaces); // within the slack
    } else {
        std::memset(p, ' ', n);
    }
    return p + n;
}

void CVokTableText::AppendQuoted(std::string& out, std::string_view value) {
    const size_t at = out.size();
    // Grows to the quoted size, then trims to what was written, two bytes less for a bare value.
    out.resize(at + value.size() + 2);
    char* end = PutQuoted(out.data() + at, value);
    out.resize(static_cast<size_t>(end - out.data()));
}

// Feeds the column width only; RaiseFromRow counts the bytes of the suffix separately.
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

char* CVokTableText::PutSubTypeSuffix(char* p, int subType, std::string_view subString) {
    switch (subType) {
    case CVokDocRowObj::subTypeName:
        p = Put(p, "(~");
        p = Put(p, subString);
        *p++ = ')';
        break;
    case CVokDocRowObj::subTypeDefault:
        p = Put(p, "(!)");
        break;
    // An empty subString still gives "()".
    default:
        *p++ = '(';
        p = Put(p, subString);
        *p++ = ')';
        break;
    }
    return p;
}
