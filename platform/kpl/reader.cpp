/*
 * Parses the text of a part table into a File of parts, rows and properties, or hands the parts
 * one at a time to a sink. parseText runs a Parser, which takes the text line by line through a
 * small state machine: FILE_TYPE, then parts with globals, a header line and rows, then END. and
 * nothing more. The scanning methods share one cursor and one line count; a faulty line is
 * reported and skipped so that later lines are still checked. The first error ends storing and
 * handing over but not checking, and finish then sends the closing summary instead of yielding a
 * file. Strings and row names stay at fixed addresses, so properties, rows and name sets can hold
 * plain pointers to them.
 */
#include "kpl/kpl_file.h"
#include "kpl/row_name.h"
#include "kpl/row_name_rule.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_set>

namespace kpl {

// The NUL is counted in need, so a name that just fits still has room for it. When the current
// block is too full, its rest is left unused and a new block begins; a name that needs more than 1
// MB gets a block of exactly its own size. The vector may move its unique_ptrs as it grows, but
// the characters stay where they are, which Row::name and the set of row names rely on.
const char* NameArena::store(std::string_view text) {
    constexpr size_t kBlock = size_t{1} << 20;
    const size_t need = text.size() + 1;
    if (m_used + need > m_capacity) {
        m_capacity = std::max(kBlock, need);
        m_blocks.push_back(std::unique_ptr<char[]>(new char[m_capacity]));
        m_used = 0;
    }
    char* out = m_blocks.back().get() + m_used;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    m_used += need;
    return out;
}

StringBlock::~StringBlock() {
    if (m_data) {
        ::munmap(m_data, m_mapped);
    }
}

// For the one-byte text "A" the block holds the shared empty string at 0, 'A' at 1 and its NUL at
// 2: three bytes, which is textSize + 2. This bound holds because a piece of the text is stored at
// most once; a row's properties reuse the header's stored names instead of keeping them again.
void StringBlock::reserve(size_t textSize) {
    // Every string kept is a piece of the text followed by a byte that is not kept, the last one
    // perhaps by the end of the text; one more byte holds the shared empty string.
    m_mapped = textSize + 2;
    void* data =
        ::mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // m_data is still null here, so the destructor will not try to unmap anything. parseText turns
    // the exception into a report and a refused file.
    if (data == MAP_FAILED) {
        m_mapped = 0;
        throw std::bad_alloc();
    }
    // Filled from its start: on large pages that takes a fault per 2 MB instead of one per 4 KB.
    ::madvise(data, m_mapped, MADV_HUGEPAGE);
    m_data = static_cast<char*>(data);
    m_data[0] = '\0';
    // Counting starts after byte 0, so add cannot write over the shared empty string.
    m_used = 1;
}

const char* StringBlock::add(std::string_view s) {
    // The room left is found by subtraction, which cannot wrap because m_used stays at or below
    // m_mapped. The + 1 is the closing NUL.
    if (s.size() + 1 > m_mapped - m_used) {
        throw std::length_error("string block overflow");
    }
    char* out = m_data + m_used;
    std::memcpy(out, s.data(), s.size());
    out[s.size()] = '\0';
    m_used += s.size() + 1;
    return out;
}

// Must come after the last add, since afterwards only the rest of the last page is left for
// strings. The start of the mapping does not move, so pointers handed out earlier stay valid. On a
// block that was not reserved (a scan with a sink) m_used and m_mapped are both 0 and nothing
// happens.
void StringBlock::shrink() {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds the used size up to whole pages, as munmap needs a page boundary: with 4096-byte
    // pages, 5000 bytes used keep 8192.
    const size_t keep = (m_used + page - 1) / page * page;
    if (keep < m_mapped) {
        ::munmap(m_data + keep, m_mapped - keep);
        // The destructor unmaps m_mapped bytes, so the size must shrink together with the mapping.
        m_mapped = keep;
    }
}

namespace {

// As for the string block; only whole large pages inside the range are advised.
void adviseHuge(void* data, size_t size) {
    constexpr uintptr_t kHuge = uintptr_t{1} << 21;
    // The start is rounded up and the end down to 2 MB. A range from 1 MB to 7 MB is advised from
    // 2 MB to 6 MB, and one that holds no whole large page is left alone. The result of madvise is
    // not needed: without the advice the memory works the same.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHuge - 1);
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

// The values are those of the public enum because report passes them to the handler unchanged.
enum Code {
    codeNoKeys = kplErrNoKeys,
    codeDupInjected = kplErrDupInjected,
    codeDupGlobal = kplErrDupGlobal,
    codeSyntax = kplErrSyntax,
    codeRowMismatch = kplErrRowMismatch,
    codeFrame = kplErrFrame,
    codeDupHeader = kplErrDupHeader,
    codeNoInjected = kplErrNoInjected,
    codeNote = kplErrNote,
    codeDupRow = kplErrDupRow,
    codeSummary = kplErrSummary,
};

// One load that lists a thousand problems has said enough; the rest would only bury them.
constexpr size_t kMaxErrors = 1000;
// Names longer than this are cut in the reports so that a huge line cannot make a huge text.
constexpr size_t kShownName = 256;

// Bits, not exclusive kinds: '(' for instance ends both a value and a name, and one table lookup
// answers for a combination.
enum CharClass : uint8_t {
    ccBlank = 1,
    ccValueEnd = 2, // ends a value that is not quoted
    ccNameEnd = 4,  // ends a property name in a header or an added property
    ccWord = 8,
};

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> t{};
    // The line feed is left out, since it ends a line and has to be counted by whoever passes it.
    // The carriage return is in, so that a line ending in CR LF has only a blank before its end.
    for (unsigned char c : std::string_view(" \t\r\v\f")) {
        t[c] |= ccBlank;
    }
    // Neither ';' nor ')' is here, unlike in the set for names below: the bare row value a;b is
    // read whole, while in a header the name A; ends before the semicolon.
    for (unsigned char c : std::string_view("|=:,({\n")) {
        t[c] |= ccValueEnd;
    }
    for (unsigned char c : std::string_view("|=:,;(){\n")) {
        t[c] |= ccNameEnd;
    }
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '_') {
            t[c] |= ccWord;
        }
    }
    return t;
}
constexpr std::array<uint8_t, 256> kClasses = makeClasses();

// The cast matters where char is signed: a byte from 0x80 up would otherwise become a negative
// index.
inline bool has(char c, uint8_t cls) {
    return (kClasses[static_cast<unsigned char>(c)] & cls) != 0;
}

// Word-at-a-time scanning: eight bytes are looked at in one step. On a big-endian machine the
// byte loops alone do the work.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;
// The word loops take the lowest set bit as the first byte in memory, which holds only in
// little-endian order.
constexpr bool kWordScan = std::endian::native == std::endian::little;

// memcpy reads a word from any address without breaking alignment or aliasing rules. The caller
// must have at least 8 bytes left.
inline uint64_t loadWord(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The high bit of every zero byte of w, and perhaps of bytes above the lowest zero byte: the
// lowest bit set is exact.
inline uint64_t zeroBytes(uint64_t w) {
    return (w - kOnes) & ~w & kHighs;
}

// The first byte from p that is not a space, or end; padding comes in long runs of spaces.
inline const char* skipSpaces(const char* p, const char* end) {
    if constexpr (kWordScan) {
        while (end - p >= 8) {
            const uint64_t other = loadWord(p) ^ (kOnes * ' ');
            // After the XOR a space is a zero byte. For a text beginning with two spaces and '|'
            // the lowest non-zero byte is the third, 0x7C ^ 0x20 = 0x5C, whose lowest set bit is
            // bit 2; countr_zero gives 16 + 2 = 18, and 18 / 8 = 2 is the offset of the '|'.
            if (other != 0) {
                return p + std::countr_zero(other) / 8;
            }
            p += 8;
        }
    }
    // Handles the last 7 bytes or fewer, so that no word is loaded across the end.
    while (p < end && *p == ' ') {
        ++p;
    }
    return p;
}

// The first a or b from p, or end.
inline const char* findEither(const char* p, const char* end, char a, char b) {
    if constexpr (kWordScan) {
        const uint64_t wordA = kOnes * static_cast<unsigned char>(a);
        const uint64_t wordB = kOnes * static_cast<unsigned char>(b);
        while (end - p >= 8) {
            const uint64_t w = loadWord(p);
            // zeroBytes may mark a wrong byte only above a true zero byte of the same word, so the
            // lowest bit of the two results together is still a real hit. That bit is bit 7 of its
            // byte, and the division by 8 gives the byte's offset.
            const uint64_t hits = zeroBytes(w ^ wordA) | zeroBytes(w ^ wordB);
            if (hits != 0) {
                return p + std::countr_zero(hits) / 8;
            }
            p += 8;
        }
    }
    while (p < end && *p != a && *p != b) {
        ++p;
    }
    return p;
}

inline char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Folds ASCII letters only and does not depend on the locale; bytes from 0x80 up must match
// exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

// A name of 256 bytes is shown whole; a longer one becomes its first 256 bytes and three dots. The
// cut counts bytes, not characters.
std::string shown(std::string_view name) {
    if (name.size() <= kShownName) {
        return std::string(name);
    }
    std::string cut(name.substr(0, kShownName));
    cut += "...";
    return cut;
}

std::string quotedName(std::string_view name) {
    return "'" + shown(name) + "'";
}

std::string plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A set that is emptied once per part: the slots carry the round they were filled in, so
// emptying costs nothing however large the set grew, and no insertion allocates. Each key is
// kept with its hash.
template <class Key>
class RoundSet {
public:
    void clear() {
        // Round 0 marks a slot that was not filled since it was made. When the 32-bit counter
        // wraps to 0, the slots are really wiped and counting begins again at 1; otherwise slots
        // from long ago would seem to belong to the current round.
        if (++m_round == 0) {
            std::fill(m_slots.begin(), m_slots.end(), Slot{});
            m_round = 1;
        }
        m_count = 0;
    }

    // False when same(key) holds for a key of the same hash already there; otherwise key is added.
    template <class Same>
    bool insert(uint64_t hash, Key key, Same same) {
        // Keeps the table at most half full, so the probing in find meets a free slot and ends.
        // With 64 slots the 32nd key still fits (32 * 2 = 64) and the 33rd makes it grow to 128.
        // Growing has to come before find, whose reference into m_slots would not survive it.
        if ((m_count + 1) * 2 > m_slots.size()) {
            grow();
        }
        Slot& slot = find(hash, same);
        if (slot.round == m_round) {
            return false;
        }
        slot = Slot{key, hash, m_round};
        ++m_count;
        return true;
    }

    template <class Same>
    bool contains(uint64_t hash, Same same) {
        // Before the first insertion there are no slots, and find would build its mask from a size
        // of 0.
        return !m_slots.empty() && find(hash, same).round == m_round;
    }

private:
    struct Slot {
        Key key{};
        uint64_t hash = 0;
        uint32_t round = 0;
    };

    // The slot of a key of this hash for which same holds, or the free slot where it would go.
    template <class Same>
    Slot& find(uint64_t hash, Same same) {
        // Works because the number of slots is a power of two: it starts at 64 and doubles.
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            // A slot from an earlier round counts as free. The stored hash is compared first, so
            // same, which may have to rebuild a whole name, runs only for keys of equal hash.
            if (slot.round != m_round || (slot.hash == hash && same(slot.key))) {
                return slot;
            }
        }
    }

    // Carries over the keys of the current round and drops the older ones. They are known to
    // differ from each other, so same answers false and find runs on to a free slot.
    void grow() {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
        for (const Slot& slot : old) {
            if (slot.round == m_round) {
                find(slot.hash, [](const Key&) { return false; }) = slot;
            }
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    uint32_t m_round = 1;
};

// The names of one part's properties or rows.
class NameSet {
public:
    // The set holds views, not copies, so the characters of an inserted name must outlive the
    // round: injected names lie in the text, row names in the file's NameArena.
    void clear() { m_set.clear(); }
    // False when the name was there already.
    bool insert(std::string_view name) {
        return m_set.insert(hash(name), name, [&](std::string_view k) { return k == name; });
    }
    bool contains(std::string_view name) {
        return m_set.contains(hash(name), [&](std::string_view k) { return k == name; });
    }

private:
    static uint64_t hash(std::string_view name) { return std::hash<std::string_view>{}(name); }
    RoundSet<std::string_view> m_set;
};

// A name put together in a buffer that is reused from row to row, and its hash: the pieces are
// short, so they are copied a word at a time into room that the buffer always has beyond them.
class NameBuffer {
public:
    void clear() { m_size = 0; }
    void append(std::string_view piece) {
        const size_t n = piece.size();
        // Keeps at least 16 bytes free behind the name, which hash needs for the zeros it writes
        // there. The resize goes to twice the need, so a buffer reused for many rows soon stops
        // growing.
        if (m_size + n + kSlack > m_room.size()) {
            m_room.resize(2 * (m_size + n + kSlack));
        }
        char* to = m_room.data() + m_size;
        const char* from = piece.data();
        // Two copies that may overlap cover the whole range of lengths without a loop: for n = 11
        // the first writes bytes 0 to 7 and the second bytes 3 to 10. The branch below does the
        // same with 4-byte words: n = 5 gives bytes 0 to 3 and 1 to 4.
        if (n >= 8 && n <= 16) {
            copyWord<uint64_t>(to, from);
            copyWord<uint64_t>(to + n - 8, from + n - 8);
        } else if (n >= 4 && n < 8) {
            copyWord<uint32_t>(to, from);
            copyWord<uint32_t>(to + n - 4, from + n - 4);
        } else if (n > 0 && n < 4) {
            // Three single bytes serve lengths 1 to 3: n = 1 writes byte 0 three times, n = 2
            // writes bytes 0, 1 and 1, n = 3 writes bytes 0, 1 and 2.
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        } else if (n > 16) {
            std::memcpy(to, from, n);
        }
        m_size += n;
    }
    // The view is valid until the next append or clear, as the buffer may move or be written over.
    std::string_view view() const { return std::string_view(m_room.data(), m_size); }

    // Of the bytes alone; the room past the name is zeroed for the last word.
    uint64_t hash() {
        // The last step reads up to 7 bytes past the name. For 11 bytes the second word covers
        // bytes 8 to 15, five of them beyond the end; without the zeros, leftovers of a longer
        // earlier name would give equal names different hashes.
        std::memset(m_room.data() + m_size, 0, 8);
        // The length goes into the start value, so names that differ only in how far the zero
        // padding reaches begin from different states.
        uint64_t h = 0x243f6a8885a308d3ull ^ (m_size * 0x9e3779b97f4a7c15ull);
        for (size_t i = 0; i < m_size; i += 8) {
            uint64_t w;
            std::memcpy(&w, m_room.data() + i, 8);
            h = (h ^ w) * 0xbf58476d1ce4e5b9ull;
            h ^= h >> 31;
        }
        h *= 0xd6e8feb86659fd93ull;
        return h ^ (h >> 32);
    }

private:
    static constexpr size_t kSlack = 16;
    template <class W>
    static void copyWord(char* to, const char* from) {
        W w;
        std::memcpy(&w, from, sizeof w);
        std::memcpy(to, &w, sizeof w);
    }

    std::string m_room = std::string(256, '\0');
    size_t m_size = 0;
};

using HeaderKey = kplScanKey;

// Reads one text once from front to back; run may be called a single time, since the cursor and
// the counters are not set back. Views in the members point into the text, so the text must
// outlive the parser, and m_file must not move while parts store its address.
class Parser {
public:
    Parser(const char* text, size_t size, std::string_view fileName, kplErrorHandler handler,
           File& file, bool releaseRead, kplPartSink* sink)
        : m_text(text), m_p(text), m_end(text + size), m_fileName(fileName), m_handler(handler),
          m_file(file), m_released(releaseRead ? text : nullptr), m_sink(sink) {}

    bool run();

private:
    // PART leads from Outside to Globals, a header line from Globals to Rows, and END_PART back to
    // Outside; END. leads to Done. A new PART or END. inside an open part is reported and closes
    // that part first.
    enum class State { Outside, Globals, Rows, Done };

    // Reporting. The text's second line, "line N", names the line of the file the problem is on
    // (line 0: the current line), for readers of the report that cannot parse the first line.
    void report(int code, const std::string& text, uint32_t line = 0);
    // The message ends with what stands at m_p, so a caller moves the cursor to the offending
    // character before calling this.
    void syntax(const std::string& what);
    void frame(const std::string& what) { report(codeFrame, "KPL_E_FRAME: " + what); }
    std::string found() const;
    std::string lineText(uint32_t line) const { return std::to_string(line); }
    // While this is true no error has come up so far, so the PART line did store its part and
    // m_file.parts.back() is the current one (without a sink). Once false it stays false, and
    // later lines are read only for their problems.
    bool keeping() const { return m_errors == 0; }

    // Scanning. Blanks include comments; a line ends at a line feed outside a comment.
    void skipBlanks() {
        // Most calls find no blank or a single one, between cells: that stays inline.
        if (m_p < m_end && *m_p == ' ') {
            ++m_p;
        }
        if (m_p == m_end || (!has(*m_p, ccBlank) && *m_p != '{')) {
            return;
        }
        skipMoreBlanks();
    }
    void skipMoreBlanks();
    void skipComment();
    bool restIsBlank(const char* s) const;
    bool atEol() const { return m_p == m_end || *m_p == '\n'; }
    bool at(char c) const { return m_p < m_end && *m_p == c; }
    void skipLine();
    void endLine();
    bool nextLine();
    const char* matchWord(std::string_view word) const;
    bool atKeyword(std::string_view word) const;
    bool atEndDot() const;
    std::string_view trimmed(const char* begin, const char* end) const;
    // A property name: from the next non-blank up to the first character that ends a name.
    std::string_view nameToken();
    // A row value, or a view without data when there is none (an empty value has data).
    std::string_view rowValue();
    [[gnu::noinline]] std::string_view unclosedValue(const char* s);
    bool subtypeSuffix(int& subClass, std::string_view& subString);

    // Storage.
    const char* keep(std::string_view s);
    void addProp(Tag tag, const char* name, std::string_view value);

    // The lines.
    void fileType();
    void partLine();
    void endPart(bool atEndOfFile);
    void globalLine();
    void headerLine();
    bool headerKeys();
    bool headerInjected();
    void rowLine();
    bool rowCells(uint32_t& nKey, uint32_t& nInjected, int& subClass, std::string_view& sub);
    void checkRow(uint32_t rowLine, uint32_t nKey, uint32_t nInjected, uint32_t nAdded,
                  int subClass, std::string_view sub, uint32_t firstProp);
    void checkRowName(uint32_t rowLine, int subClass, std::string_view sub);
    bool addedProps(uint32_t& nAdded);
    void afterEnd();
    void refuseNulBytes();
    bool finish();
    void reserve();
    void releaseBefore(const char* p);

    const char* const m_text;
    // The cursor. Whoever moves it over a line feed must raise m_line too, as nextLine,
    // skipComment and afterEnd do; skipLine stops in front of the line feed.
    const char* m_p;
    const char* const m_end;
    uint32_t m_line = 1;
    std::string_view m_fileName;
    kplErrorHandler m_handler;
    File& m_file;
    // Where the text not yet given back begins; null when the text is not the reader's own.
    const char* m_released;
    // With a sink, the current part is collected as views into the text (which stays until the
    // next PART line) and handed on at its END_PART instead of being kept in m_file.
    kplPartSink* const m_sink;
    std::vector<kplScanProp> m_scanGlobals;
    std::vector<kplScanRow> m_scanRows;
    std::vector<std::string_view> m_scanCells;
    // Holds indexes into m_scanRows instead of pointers, because m_scanRows and m_scanCells may
    // move as they grow.
    RoundSet<uint32_t> m_rowHashes; // the rows of the current part by the hashes of their names
    NameBuffer m_name;
    NameBuffer m_otherName;

    size_t m_errors = 0;
    // Set once further reading makes no sense: the text is no part table, or there were too many
    // problems. report is silent from then on until finish clears it for the summary.
    bool m_stopped = false;
    // Set when an unclosed comment swallowed the rest of the text. The missing END_PART and END.
    // follow from that and are not reported on top of it.
    bool m_commentRunaway = false;
    State m_state = State::Outside;

    // The current part.
    std::string_view m_partName;
    // True from the ':' on, even if the header then fails to parse, so that a broken header is not
    // also reported as a missing one. m_headerOk is set only after a full parse, and rows are
    // compared with the header only then.
    bool m_hasHeader = false;
    bool m_headerOk = false;
    uint32_t m_partLine = 0;
    uint32_t m_headerLine = 0;
    std::vector<HeaderKey> m_keys;
    std::vector<std::string_view> m_injected;
    // Rows reuse these pointers for the names of their key and injected properties, so a header
    // name is stored once however many rows follow.
    std::vector<const char*> m_headerKept; // the stored names of m_keys, then of m_injected
    std::unordered_set<std::string_view> m_globalNames;
    std::unordered_set<std::string_view> m_headerNames;
    NameSet m_injectedNames;
    NameSet m_rowNames;

    // The current row, reused from row to row.
    std::vector<std::string_view> m_rowKeys;
    std::vector<std::string_view> m_rowInjected;
    // Collected while the added properties are read and reported by checkRow, after any mismatch
    // or duplicate row name.
    std::vector<std::string_view> m_dupAdded;
    std::vector<kplRowKey> m_nameKeys;
    std::string m_rowName;
};

void Parser::report(int code, const std::string& text, uint32_t line) {
    if (m_stopped) {
        return;
    }
    // Notes do not count, so a file with text after END. still loads. Errors count with a null
    // handler too; the file is then refused without a word.
    if (code != codeNote && code != codeSummary) {
        ++m_errors;
    }
    if (m_handler) {
        if (code == codeSummary) {
            m_handler(text.c_str(), code);
        } else {
            const std::string located = text + "\nline " + lineText(line != 0 ? line : m_line);
            m_handler(located.c_str(), code);
        }
    }
    // Sends one last message and counts it as well, so the summary speaks of 1001 errors. The
    // extra count also keeps this test from holding a second time when finish reports the summary.
    if (m_errors == kMaxErrors) {
        if (m_handler) {
            const std::string stop =
                "KPL_E_FRAME: Too many problems; reading stopped on line " + lineText(m_line);
            m_handler(stop.c_str(), codeFrame);
        }
        ++m_errors;
        m_stopped = true;
    }
}

std::string Parser::found() const {
    if (m_p == m_end) {
        return "the end of the file";
    }
    // Unsigned, so that bytes from 0x80 up are neither taken for control characters nor used as a
    // negative index into the hex digits; a tab, for example, becomes "byte 0x09".
    const unsigned char c = static_cast<unsigned char>(*m_p);
    if (c == '\n') {
        return "the end of the line";
    }
    if (c >= ' ' && c < 127) {
        return std::string("'") + static_cast<char>(c) + "'";
    }
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
}

void Parser::syntax(const std::string& what) {
    report(codeSyntax, "KPL_E_SYNTAX: Syntax error on line " + lineText(m_line) + ": " + what +
                           ", found " + found());
}

void Parser::skipComment() {
    // Comments do not nest: the first '}' closes, whatever stands between. They may span lines, so
    // a row or header can go on behind one, and the line feeds inside are added to the line count.
    const char* close =
        static_cast<const char*>(std::memchr(m_p + 1, '}', static_cast<size_t>(m_end - m_p - 1)));
    if (!close) {
        frame("Comment opened on line " + lineText(m_line) + " is never closed");
        m_commentRunaway = true;
        m_line += static_cast<uint32_t>(std::count(m_p, m_end, '\n'));
        m_p = m_end;
        return;
    }
    m_line += static_cast<uint32_t>(std::count(m_p, close, '\n'));
    m_p = close + 1;
}

void Parser::skipMoreBlanks() {
    // Blanks and comments may alternate, so after a comment the search starts over. Runs of spaces
    // are passed word by word first; tabs and carriage returns, and spaces after them, go through
    // the byte loop.
    for (;;) {
        m_p = skipSpaces(m_p, m_end);
        while (m_p < m_end && has(*m_p, ccBlank)) {
            ++m_p;
        }
        if (m_p < m_end && *m_p == '{') {
            skipComment();
            continue;
        }
        return;
    }
}

// Whether only blanks and comments stand between s and the end of its line. An unclosed comment
// counts as blank here; the real scan reports it.
bool Parser::restIsBlank(const char* s) const {
    for (;;) {
        while (s < m_end && has(*s, ccBlank)) {
            ++s;
        }
        if (s == m_end || *s == '\n') {
            return true;
        }
        if (*s != '{') {
            return false;
        }
        // The comment may close on a later line; what is then checked is the rest of the line on
        // which it closes.
        s = static_cast<const char*>(std::memchr(s + 1, '}', static_cast<size_t>(m_end - s - 1)));
        if (!s) {
            return true;
        }
        ++s;
    }
}

void Parser::skipLine() {
    const void* lf = std::memchr(m_p, '\n', static_cast<size_t>(m_end - m_p));
    m_p = lf ? static_cast<const char*>(lf) : m_end;
}

void Parser::endLine() {
    skipBlanks();
    if (!atEol()) {
        syntax("expected the end of the line");
        skipLine();
    }
}

// Moves to the first character that is neither blank, comment nor line feed, and so passes over
// empty lines. It relies on the line methods leaving the cursor at the end of their line; false
// means the end of the text.
bool Parser::nextLine() {
    for (;;) {
        skipBlanks();
        if (m_p == m_end) {
            return false;
        }
        if (*m_p != '\n') {
            return true;
        }
        ++m_p;
        ++m_line;
    }
}

const char* Parser::matchWord(std::string_view word) const {
    // The length is tested first, so the view does not reach past the end of the text.
    if (static_cast<size_t>(m_end - m_p) < word.size() ||
        !equalsNoCase(std::string_view(m_p, word.size()), word)) {
        return nullptr;
    }
    const char* after = m_p + word.size();
    // Asks for a word boundary: PARTS is not PART, and END_PART is not END because '_' belongs to
    // a word. PART'X' does match, since a quote does not.
    if (after < m_end && has(*after, ccWord)) {
        return nullptr;
    }
    return after;
}

// PART and END_PART are keywords unless an "=" follows them, which makes them global names.
bool Parser::atKeyword(std::string_view word) const {
    // Only blanks are passed before looking for the '=', not comments. PART = 5 thus becomes a
    // global property named PART, while PART 'X' opens a part.
    const char* after = matchWord(word);
    if (!after) {
        return false;
    }
    while (after < m_end && has(*after, ccBlank)) {
        ++after;
    }
    return after == m_end || *after != '=';
}

bool Parser::atEndDot() const {
    // Blanks between END and the dot are allowed. afterEnd relies on this test having succeeded
    // when it looks for the dot.
    const char* after = matchWord("END");
    if (!after) {
        return false;
    }
    while (after < m_end && has(*after, ccBlank)) {
        ++after;
    }
    return after < m_end && *after == '.';
}

std::string_view Parser::trimmed(const char* begin, const char* end) const {
    while (end > begin && has(end[-1], ccBlank)) {
        --end;
    }
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

std::string_view Parser::nameToken() {
    skipBlanks();
    const char* begin = m_p;
    // Blanks inside a name stay: "PART NAME |" gives "PART NAME". An empty view means that a
    // delimiter stood where a name should begin; the callers report that.
    while (m_p < m_end && !has(*m_p, ccNameEnd)) {
        ++m_p;
    }
    return trimmed(begin, m_p);
}

const char* Parser::keep(std::string_view s) {
    // Empty strings share one byte at the start of the block and take no room of their own.
    return s.empty() ? m_file.strings.empty() : m_file.strings.add(s);
}

void Parser::addProp(Tag tag, const char* name, std::string_view value) {
    const char* v = keep(value);
    // Both pointers lie in the one string block, so their distance is defined, and the size limit
    // of the text keeps it within 32 bits. A name from outside the block must not be passed here.
    m_file.props.push_back(Prop{{tag}, static_cast<int32_t>(name - v), v});
}

// A value in quotes ends at the first like quote that a delimiter follows. A value that starts
// with a quote but is not closed that way is taken bare when it holds the other kind of quote too,
// which is how the writer writes such values.
std::string_view Parser::rowValue() {
    if (m_p < m_end && (*m_p == '\'' || *m_p == '"')) {
        const char q = *m_p;
        // The search stops at a line feed too, so a quoted value cannot run into the next line.
        // Only the first like quote is tried as the closing one; if no delimiter follows it,
        // unclosedValue decides.
        const char* s = findEither(m_p + 1, m_end, q, '\n');
        if (s < m_end && *s == q) {
            const char* t = skipSpaces(s + 1, m_end);
            while (t < m_end && has(*t, ccBlank)) {
                ++t;
            }
            if (t == m_end || has(*t, ccValueEnd)) {
                // The inside of the quotes is taken as it stands, outer blanks included. For ''
                // the view is empty but still points into the text, which sets it apart from the
                // result of a failure.
                const std::string_view value(m_p + 1, static_cast<size_t>(s - m_p - 1));
                m_p = t; // the blanks after the quote are passed once, not again by the caller
                return value;
            }
        }
        return unclosedValue(s);
    }
    const char* begin = m_p;
    while (m_p < m_end && !has(*m_p, ccValueEnd)) {
        ++m_p;
    }
    return trimmed(begin, m_p);
}

// At a quote that is not closed by a like quote with a delimiter after it; s is the first like
// quote or line end after it.
std::string_view Parser::unclosedValue(const char* s) {
    const char q = *m_p;
    const char* t = m_p;
    // Starts again at the opening quote and reads as for a bare value. In the cell 'A'"B the
    // apostrophe after A has no delimiter behind it, but the text holds a double quote as well, so
    // the value is all five characters, quotes included.
    while (t < m_end && !has(*t, ccValueEnd)) {
        ++t;
    }
    const std::string_view bare = trimmed(m_p, t);
    if (bare.find(q == '\'' ? '"' : '\'') != std::string_view::npos) {
        m_p = t;
        return bare;
    }
    // s tells the two errors apart: either no like quote came before the line end, or one came
    // with something other than a delimiter behind it. In the second case the cursor moves to that
    // character so that the message names it.
    if (s == m_end || *s == '\n') {
        frame("Unterminated quote on line " + lineText(m_line));
    } else {
        m_p = s + 1;
        while (m_p < m_end && has(*m_p, ccBlank)) {
            ++m_p;
        }
        syntax("expected a delimiter after the closing quote");
    }
    // A view without data; rowCells and addedProps take it as a failure that has already been
    // reported.
    return {};
}

// At "(": the suffix runs to the first ")" that is followed by the end of the key cells.
bool Parser::subtypeSuffix(int& subClass, std::string_view& subString) {
    const char* begin = m_p + 1;
    const char* s = begin;
    // A ')' may be part of the suffix. In (A)B)= the first one is followed by B and is passed
    // over, the second by '=' and closes, so the suffix is A)B.
    for (;;) {
        while (s < m_end && *s != ')' && *s != '\n') {
            ++s;
        }
        if (s == m_end || *s == '\n') {
            m_p = s;
            syntax("expected ')' to close the sub type suffix");
            return false;
        }
        const char* t = s + 1;
        while (t < m_end && has(*t, ccBlank)) {
            ++t;
        }
        // '|' is accepted here although a suffix belongs to the last key value; rowCells then
        // gives the more exact message about its place.
        if (t == m_end || *t == '|' || *t == '=' || *t == ':' || *t == '{' || *t == '\n') {
            break;
        }
        ++s;
    }
    const std::string_view text(begin, static_cast<size_t>(s - begin));
    // The single "!" means the same as no suffix at all. Empty parentheses are not the default:
    // they fall through to the last case, a suffix with an empty string.
    if (text == "!") {
        subClass = kplSubtypeDefault;
        subString = {};
    } else if (!text.empty() && text[0] == '~') {
        subClass = kplSubtypeName;
        subString = text.substr(1);
    } else {
        subClass = kplSubtypeSuffix;
        subString = text;
    }
    m_p = s + 1;
    return true;
}

void Parser::fileType() {
    if (!nextLine()) {
        if (!m_commentRunaway) {
            frame(m_end == m_text ? "The file is empty: not a part table"
                                  : "No FILE_TYPE line found: not a part table");
        }
        m_stopped = true;
        return;
    }
    const char* after = matchWord("FILE_TYPE");
    if (!after) {
        // A text that starts with PART at once is probably a table whose first line is missing, so
        // it is refused but still read for further problems. The cursor stays on PART for the loop
        // in run.
        if (atKeyword("PART")) {
            frame("FILE_TYPE line missing before line " + lineText(m_line));
            return;
        }
        frame("Line " + lineText(m_line) + " does not begin with FILE_TYPE: not a part table");
        // Set after the report, because report says nothing once reading has stopped.
        m_stopped = true;
        return;
    }
    m_p = after;
    skipBlanks();
    if (!at('=')) {
        frame("Expected '=' after FILE_TYPE on line " + lineText(m_line) + ", found " + found());
        skipLine();
        return;
    }
    ++m_p;
    skipBlanks();
    std::string_view type;
    if (m_p < m_end && (*m_p == '\'' || *m_p == '"')) {
        const char q = *m_p;
        const char* s = m_p + 1;
        // Unlike a row value, the type is closed by the first like quote, and what follows it is
        // left to the check of the line end.
        while (s < m_end && *s != q && *s != '\n') {
            ++s;
        }
        if (s == m_end || *s != q) {
            frame("Unterminated quote on line " + lineText(m_line));
            m_stopped = true;
            return;
        }
        type = std::string_view(m_p + 1, static_cast<size_t>(s - m_p - 1));
        m_p = s + 1;
    } else {
        const char* begin = m_p;
        while (m_p < m_end && !has(*m_p, ccBlank) && *m_p != ';' && *m_p != '{' && *m_p != '\n') {
            ++m_p;
        }
        type = std::string_view(begin, static_cast<size_t>(m_p - begin));
    }
    if (!equalsNoCase(type, "MULTI_PHYS_TABLE")) {
        frame("Unknown file type " + quotedName(type) + " on line " + lineText(m_line) +
              ", expected MULTI_PHYS_TABLE: not a part table");
        m_stopped = true;
        return;
    }
    skipBlanks();
    // The semicolon is optional.
    if (at(';')) {
        ++m_p;
    }
    endLine();
}

void Parser::partLine() {
    const uint32_t partLine = m_line;
    // The cursor stands on the keyword, four letters long. The address is kept because the text
    // may be given back up to here, but not beyond: the name and what follows are still used as
    // views.
    const char* partStart = m_p;
    m_p += 4;
    skipBlanks();
    std::string_view name;
    if (m_p < m_end && (*m_p == '\'' || *m_p == '"')) {
        // The writer puts the name between apostrophes as it is, so the last like quote of the
        // line closes it; the first one is tried when a comment after the name holds a quote.
        const char q = *m_p;
        const char* open = m_p;
        const char* lineEnd =
            static_cast<const char*>(std::memchr(m_p, '\n', static_cast<size_t>(m_end - m_p)));
        if (!lineEnd) {
            lineEnd = m_end;
        }
        const char* last = nullptr;
        for (const char* s = lineEnd - 1; s > open; --s) {
            if (*s == q) {
                last = s;
                break;
            }
        }
        const char* first = static_cast<const char*>(
            std::memchr(open + 1, q, static_cast<size_t>(lineEnd - open - 1)));
        const char* close = nullptr;
        // In PART 'A'B' the last quote has only the line end behind it, so the name is A'B. In
        // PART 'A' {it's} the last quote lies in the comment and "s}" follows, so the first quote
        // is tried; behind it stands only a comment, and the name is A.
        if (last && restIsBlank(last + 1)) {
            close = last;
        } else if (first && restIsBlank(first + 1)) {
            close = first;
        }
        if (!close) {
            // Without a second quote the quotation is open; with one, the trouble is the text
            // behind it, and the cursor moves there for the message.
            if (!first) {
                frame("Unterminated quote on line " + lineText(m_line));
            } else {
                m_p = first + 1;
                skipBlanks();
                syntax("expected the end of the line after the part name");
            }
            skipLine();
        } else {
            name = std::string_view(open + 1, static_cast<size_t>(close - open - 1));
            m_p = close + 1;
        }
    } else {
        const char* begin = m_p;
        // A bare name may hold blanks and runs to a comment or the line end: PART MY PART {x}
        // names the part "MY PART".
        while (m_p < m_end && *m_p != '{' && *m_p != '\n') {
            ++m_p;
        }
        name = trimmed(begin, m_p);
        if (name.empty()) {
            syntax("expected a part name after PART");
        }
    }
    if (!atEol()) {
        endLine();
    }

    // Nothing before this part is looked at again.
    releaseBefore(partStart);
    // Everything of the previous part is dropped here, not in endPart, because a sink was given
    // views of these members. Clearing keeps the capacity, so later parts reuse the memory.
    m_state = State::Globals;
    m_partName = name;
    m_partLine = partLine;
    m_headerLine = 0;
    m_hasHeader = false;
    m_headerOk = false;
    m_keys.clear();
    m_injected.clear();
    m_headerKept.clear();
    m_globalNames.clear();
    m_headerNames.clear();
    m_injectedNames.clear();
    m_rowNames.clear();
    if (m_sink) {
        m_scanGlobals.clear();
        m_scanRows.clear();
        m_scanCells.clear();
        m_rowHashes.clear();
    } else if (keeping()) {
        Part part;
        part.file = &m_file;
        part.name = keep(name);
        part.firstGlobal = static_cast<uint32_t>(m_file.props.size());
        // Without globals the key properties would begin here too; globalLine moves this on with
        // each property, and headerLine sets it for good.
        part.firstKey = part.firstGlobal;
        part.firstRow = static_cast<uint32_t>(m_file.rows.size());
        part.line = partLine;
        m_file.parts.push_back(part);
    }
}

void Parser::endPart(bool atEndOfFile) {
    // At the end of the text this is called whatever the state; outside a part there is nothing to
    // close.
    if (m_state != State::Globals && m_state != State::Rows) {
        return;
    }
    if (!m_hasHeader) {
        report(codeNoKeys,
               "KPL_E_NOKEYS: PPT " + shown(m_partName) +
                   "has no key properties (it has no header line)",
               m_partLine);
    }
    if (atEndOfFile) {
        if (!m_commentRunaway) {
            frame("END_PART missing for PPT " + quotedName(m_partName) + " at the end of the file");
        }
    }
    m_state = State::Outside;
    // An error anywhere before this point keeps the part from the sink, even if the part itself
    // reads well. The spans refer to the parser's own vectors, which the next PART line empties.
    if (m_sink && keeping()) {
        m_sink->part(kplScanPart{m_partName, m_scanGlobals, m_keys, m_injected, m_scanRows,
                                 m_scanCells, m_partLine, m_headerLine});
    }
}

void Parser::globalLine() {
    const char* begin = m_p;
    // Stops at '{' as well, so a comment in front of the '=' makes the line a syntax error instead
    // of part of the name.
    while (m_p < m_end && *m_p != '=' && *m_p != '\n' && *m_p != '{') {
        ++m_p;
    }
    const std::string_view name = trimmed(begin, m_p);
    if (!at('=') || name.empty() || name[0] == '\'' || name[0] == '"' ||
        name.find('|') != std::string_view::npos) {
        // Back to the start of the line, so that the message names its first character.
        m_p = begin;
        syntax("expected a global property NAME=value or the header line beginning with ':'");
        skipLine();
        return;
    }
    ++m_p;
    // The writer puts the value down as it is, braces and quotes included, so the value is the
    // rest of the line and no comment can follow it.
    const char* valueBegin = m_p;
    skipLine();
    while (valueBegin < m_p && has(*valueBegin, ccBlank)) {
        ++valueBegin;
    }
    std::string_view value = trimmed(valueBegin, m_p);
    // The quotes are removed only when the next like quote after the first is the last character:
    // 'abc' becomes abc and '' becomes empty, while 'a'b' has a quote at index 2, not 4, and stays
    // as it is.
    if (value.size() >= 2 && (value[0] == '\'' || value[0] == '"') &&
        value.find(value[0], 1) == value.size() - 1) {
        value = value.substr(1, value.size() - 2);
    }
    // The set holds views into the text, which is kept at least until the next PART line.
    if (!m_globalNames.insert(name).second) {
        report(codeDupGlobal, "KPL_E_DUPGLOBAL: Duplicate global property " + shown(name) +
                                  "found for PPT " + shown(m_partName));
    }
    if (m_sink) {
        m_scanGlobals.push_back(kplScanProp{name, value});
    } else if (keeping()) {
        addProp(tagProp, keep(name), value);
        Part& part = m_file.parts.back();
        ++part.nGlobal;
        part.firstKey = static_cast<uint32_t>(m_file.props.size());
    }
}

// Reads the cells up to and including the '='. A ';' or the line end is left in place, so
// headerInjected sees it and finds no properties. An empty list is no syntax error here;
// headerLine reports it under its own code.
bool Parser::headerKeys() {
    skipBlanks();
    if (at('=')) {
        ++m_p;
        return true;
    }
    if (atEol() || at(';')) {
        return true;
    }
    for (;;) {
        const std::string_view name = nameToken();
        if (name.empty()) {
            syntax("expected a key property name");
            return false;
        }
        HeaderKey key{name, {}, false};
        if (at('(')) {
            ++m_p;
            skipBlanks();
            const char* after = matchWord("OPT");
            if (!after) {
                syntax("expected OPT after '(' of key property " + quotedName(name));
                return false;
            }
            m_p = after;
            key.optional = true;
            skipBlanks();
            if (at('=')) {
                ++m_p;
                skipBlanks();
                if (m_p < m_end && (*m_p == '\'' || *m_p == '"')) {
                    // The writer does not quote inside the value, so it ends at a quote that
                    // ")" follows, and the one where the key cell ends too is preferred.
                    const char q = *m_p;
                    const char* s = m_p + 1;
                    const char* candidate = nullptr;
                    bool sawQuote = false;
                    // In A(OPT='x')y')= the quote after x is followed by ')' but then by y, so it
                    // becomes the candidate. The search goes on to the quote after y, where ')'
                    // and then '=' follow, and the value is x')y. Had the line ended without such
                    // a quote, the candidate would have been used.
                    for (;;) {
                        while (s < m_end && *s != q && *s != '\n') {
                            ++s;
                        }
                        if (s == m_end || *s == '\n') {
                            if (candidate) {
                                s = candidate;
                                break;
                            }
                            // sawQuote separates a quote that was closed but lacks its ')' from
                            // one that was not closed at all.
                            if (sawQuote) {
                                m_p = s;
                                syntax("expected ')' after the OPT value of " + quotedName(name));
                            } else {
                                frame("Unterminated quote on line " + lineText(m_line));
                            }
                            return false;
                        }
                        sawQuote = true;
                        const char* t = s + 1;
                        while (t < m_end && has(*t, ccBlank)) {
                            ++t;
                        }
                        if (t < m_end && *t == ')') {
                            if (!candidate) {
                                candidate = s;
                            }
                            // t stands on the ')': the first step passes it, the others the blanks
                            // behind it.
                            do {
                                ++t;
                            } while (t < m_end && has(*t, ccBlank));
                            if (t == m_end || *t == '|' || *t == '=' || *t == ';' || *t == '{' ||
                                *t == '\n') {
                                break;
                            }
                        }
                        ++s;
                    }
                    key.value = std::string_view(m_p + 1, static_cast<size_t>(s - m_p - 1));
                    // The cursor goes behind the closing quote, and the ')' is then checked below
                    // together with that of a bare value or a plain (OPT).
                    m_p = s + 1;
                } else {
                    const char* vbegin = m_p;
                    while (m_p < m_end && *m_p != ')' && *m_p != '\n' && *m_p != '{') {
                        ++m_p;
                    }
                    key.value = trimmed(vbegin, m_p);
                }
                skipBlanks();
            }
            if (!at(')')) {
                syntax("expected ')' after OPT of key property " + quotedName(name));
                return false;
            }
            ++m_p;
        }
        m_keys.push_back(key);
        skipBlanks();
        if (at('|')) {
            ++m_p;
            continue;
        }
        if (at('=')) {
            ++m_p;
            return true;
        }
        if (at(';') || atEol()) {
            return true;
        }
        syntax("expected '|', '=' or ';' after key property " + quotedName(name));
        return false;
    }
}

bool Parser::headerInjected() {
    skipBlanks();
    // No names at all is accepted here and reported by headerLine; after a '|', however, a name
    // must follow.
    if (at(';') || atEol()) {
        return true;
    }
    for (;;) {
        const std::string_view name = nameToken();
        if (name.empty()) {
            syntax("expected an injected property name");
            return false;
        }
        m_injected.push_back(name);
        skipBlanks();
        if (at('|')) {
            ++m_p;
            continue;
        }
        if (at(';') || atEol()) {
            return true;
        }
        syntax("expected '|' or ';' after injected property " + quotedName(name));
        return false;
    }
}

void Parser::headerLine() {
    const uint32_t headerLine = m_line;
    // Set before parsing, so that after a broken header the following lines are still read as rows
    // and not taken for faulty globals.
    m_hasHeader = true;
    m_state = State::Rows;
    ++m_p;
    if (!headerKeys() || !headerInjected()) {
        skipLine();
        return;
    }
    if (at(';')) {
        ++m_p;
    }
    skipBlanks();
    if (!atEol()) {
        syntax("expected the end of the header line");
        skipLine();
        return;
    }
    m_headerOk = true;
    m_headerLine = headerLine;
    for (const HeaderKey& key : m_keys) {
        // Keys and injected properties share one set, so a name used once on each side of the '='
        // is also a duplicate.
        if (!m_headerNames.insert(key.name).second) {
            report(codeDupHeader, "KPL_E_DUPHEADER: Duplicate header property " + shown(key.name) +
                                      "found for PPT " + shown(m_partName));
        }
    }
    for (std::string_view name : m_injected) {
        m_injectedNames.insert(name);
        if (!m_headerNames.insert(name).second) {
            report(codeDupHeader, "KPL_E_DUPHEADER: Duplicate header property " + shown(name) +
                                      "found for PPT " + shown(m_partName));
        }
    }
    if (m_keys.empty()) {
        report(codeNoKeys, "KPL_E_NOKEYS: PPT " + shown(m_partName) +
                               "has no key properties (header line " + lineText(headerLine) + ")");
    }
    if (m_injected.empty()) {
        report(codeNoInjected, "KPL_E_NOINJ: Injected properties not found on header line " +
                                   lineText(headerLine) + " (PPT " + shown(m_partName) + ")");
    }
    // The checks above come first: if one of them reported, nothing of the header is stored.
    if (!m_sink && keeping()) {
        Part& part = m_file.parts.back();
        part.headerLine = headerLine;
        // Keys, then injected properties, are added without a gap, so firstKey and the two counts
        // are enough to find them. m_headerKept gets its pointers in the same order.
        part.firstKey = static_cast<uint32_t>(m_file.props.size());
        part.nKey = static_cast<uint32_t>(m_keys.size());
        part.nInjected = static_cast<uint32_t>(m_injected.size());
        for (const HeaderKey& key : m_keys) {
            m_headerKept.push_back(keep(key.name));
            addProp(key.optional ? tagOptProp : tagProp, m_headerKept.back(), key.value);
        }
        for (std::string_view name : m_injected) {
            m_headerKept.push_back(keep(name));
            addProp(tagProp, m_headerKept.back(), {});
        }
    }
}

// Reads the key and injected cells; the values beyond the header's counts are only counted.
bool Parser::rowCells(uint32_t& nKey, uint32_t& nInjected, int& subClass, std::string_view& sub) {
    // One more than the header has, so a line with very many cells does not fill the vectors; nKey
    // and nInjected go on counting and give the true number for the mismatch message.
    const size_t maxKeys = m_keys.size() + 1;
    const size_t maxInjected = m_injected.size() + 1;
    bool suffix = false;
    std::string_view v;
    // A row that begins with '=' has no key values at all, which is not the same as one empty
    // value.
    if (at('=')) {
        ++m_p;
    } else {
        for (;;) {
            skipBlanks();
            v = rowValue();
            if (v.data() == nullptr) {
                return false;
            }
            if (m_rowKeys.size() < maxKeys) {
                m_rowKeys.push_back(v);
            }
            ++nKey;
            skipBlanks();
            if (at('(')) {
                if (!subtypeSuffix(subClass, sub)) {
                    return false;
                }
                suffix = true;
                skipBlanks();
            }
            if (at('|')) {
                if (suffix) {
                    syntax("a sub type suffix may only follow the last key value");
                    return false;
                }
                ++m_p;
                continue;
            }
            if (at('=')) {
                ++m_p;
                break;
            }
            if (atEol() || at(':')) {
                return true;
            }
            syntax("expected '|', '=' or a sub type suffix after a key value");
            return false;
        }
    }
    skipBlanks();
    // Nothing after the '=' counts as no injected value. Under a header with one injected
    // property, A= is thus 0 against 1 and a mismatch, while A='' gives one empty value and fits.
    if (atEol() || at(':')) {
        return true;
    }
    for (;;) {
        skipBlanks();
        v = rowValue();
        if (v.data() == nullptr) {
            return false;
        }
        if (m_rowInjected.size() < maxInjected) {
            m_rowInjected.push_back(v);
        }
        ++nInjected;
        skipBlanks();
        if (at('|')) {
            ++m_p;
            continue;
        }
        if (atEol() || at(':')) {
            return true;
        }
        syntax("expected '|', ':' or the end of the line after an injected value");
        return false;
    }
}

bool Parser::addedProps(uint32_t& nAdded) {
    ++m_p;
    for (;;) {
        const std::string_view name = nameToken();
        if (name.empty()) {
            syntax("expected an added property name");
            return false;
        }
        if (!at('=')) {
            syntax("expected '=' after added property " + quotedName(name));
            return false;
        }
        ++m_p;
        skipBlanks();
        const std::string_view value = rowValue();
        if (value.data() == nullptr) {
            return false;
        }
        // A thousand collected names already reach the limit of reports, so more need not be kept.
        // Without a valid header the names are not compared.
        if (m_headerOk && m_injectedNames.contains(name) && m_dupAdded.size() < kMaxErrors) {
            m_dupAdded.push_back(name);
        }
        if (m_sink) {
            m_scanCells.push_back(name);
            m_scanCells.push_back(value);
        } else if (keeping()) {
            addProp(tagProp, keep(name), value);
        }
        ++nAdded;
        skipBlanks();
        if (at(',')) {
            ++m_p;
            continue;
        }
        if (atEol()) {
            return true;
        }
        syntax("expected ',' or the end of the line after added property " + quotedName(name));
        return false;
    }
}

void Parser::rowLine() {
    // Taken before reading, because a comment that spans lines can raise m_line in the middle of
    // the row.
    const uint32_t rowLine = m_line;
    const uint32_t firstProp =
        static_cast<uint32_t>(m_sink ? m_scanCells.size() : m_file.props.size());
    m_rowKeys.clear();
    m_rowInjected.clear();
    m_dupAdded.clear();
    uint32_t nKey = 0;
    uint32_t nInjected = 0;
    uint32_t nAdded = 0;
    int subClass = kplSubtypeDefault;
    std::string_view sub;
    bool ok = rowCells(nKey, nInjected, subClass, sub);
    // Taken before the added properties are read: an error in them makes keeping() false, yet the
    // properties stored up to then still have to be removed.
    const bool wasKeeping = keeping();
    if (ok && m_sink) {
        // Surplus cells are cut off at the header's counts. Rows with too few cells do get here,
        // but checkRow reports them and keeps their names out of m_rowHashes.
        m_scanCells.insert(m_scanCells.end(), m_rowKeys.begin(),
                           m_rowKeys.begin() + std::min(m_rowKeys.size(), m_keys.size()));
        m_scanCells.insert(m_scanCells.end(), m_rowInjected.begin(),
                           m_rowInjected.begin() +
                               std::min(m_rowInjected.size(), m_injected.size()));
    } else if (ok && wasKeeping) {
        // Key and injected values go first; the added properties follow as they are read.
        for (size_t i = 0; i < m_rowKeys.size() && i < m_keys.size(); ++i) {
            addProp(tagProp, m_headerKept[i], m_rowKeys[i]);
        }
        for (size_t i = 0; i < m_rowInjected.size() && i < m_injected.size(); ++i) {
            addProp(tagProp, m_headerKept[m_keys.size() + i], m_rowInjected[i]);
        }
    }
    if (ok && at(':')) {
        ok = addedProps(nAdded);
    }
    if (!ok) {
        if (m_sink) {
            m_scanCells.resize(firstProp);
        } else if (wasKeeping) {
            // Takes back what this row has stored so far, so that no half row stays in the list.
            m_file.props.resize(firstProp);
        }
        skipLine();
        return;
    }
    checkRow(rowLine, nKey, nInjected, nAdded, subClass, sub, firstProp);
}

// A scanned row's name is put together only to be hashed; it is kept by no one, and the name of an
// earlier row is built again only when it has the same hash.
void Parser::checkRowName(uint32_t rowLine, int subClass, std::string_view sub) {
    // Lets rowNameTo read the current row from m_rowKeys and an earlier one from its first cells
    // in the same way.
    struct Keys {
        const std::vector<HeaderKey>& header;
        const std::string_view* values;
        size_t size() const { return header.size(); }
        std::string_view name(size_t i) const { return header[i].name; }
        std::string_view value(size_t i) const { return values[i]; }
    };
    m_name.clear();
    rowNameTo(m_name, m_partName, Keys{m_keys, m_rowKeys.data()}, subClass, sub);
    // The index this row will have once checkRow appends it; no other row may be appended in
    // between.
    const auto row = static_cast<uint32_t>(m_scanRows.size());
    const bool unique = m_rowHashes.insert(m_name.hash(), row, [&](uint32_t other) {
        const kplScanRow& earlier = m_scanRows[other];
        m_otherName.clear();
        // The cells are found by index at the moment of the call, since m_scanCells may have
        // moved. Rows in the set passed the count check, so a value for every key begins at
        // firstCell. The second buffer leaves the current name in m_name untouched.
        rowNameTo(m_otherName, m_partName, Keys{m_keys, m_scanCells.data() + earlier.firstCell},
                  earlier.subClass, earlier.subString);
        return m_otherName.view() == m_name.view();
    });
    if (!unique) {
        report(codeDupRow, "KPL_E_DUPROW: Ppt part name " + shown(m_name.view()) + "for ppt " +
                               shown(m_partName) + "is not unique (line " + lineText(rowLine) +
                               ")");
    }
}

void Parser::checkRow(uint32_t rowLine, uint32_t nKey, uint32_t nInjected, uint32_t nAdded,
                      int subClass, std::string_view sub, uint32_t firstProp) {
    if (!m_headerOk) {
        return;
    }
    std::string mismatch;
    // The key count is checked before anything else, so the loop over the values below stays
    // within m_rowKeys. One mismatch per row is reported.
    if (nKey != m_keys.size()) {
        mismatch = plural(nKey, "key value", "key values") + " where the header has " +
                   std::to_string(m_keys.size());
    } else if (nInjected != m_injected.size()) {
        mismatch = plural(nInjected, "injected value", "injected values") +
                   " where the header has " + std::to_string(m_injected.size());
    } else {
        for (size_t i = 0; i < m_keys.size(); ++i) {
            if (!m_keys[i].optional && m_rowKeys[i].empty()) {
                mismatch = "the key property " + quotedName(m_keys[i].name) +
                           " is not optional and has no value";
                break;
            }
        }
    }
    // Stays null after a mismatch, which does no harm: the report has made keeping() false, and
    // the row is not stored.
    const char* name = nullptr;
    if (!mismatch.empty()) {
        report(codeRowMismatch, "KPL_E_ROWSEP: Row separator on line " + lineText(rowLine) +
                                    " doesn't match header: " + mismatch);
    } else if (m_sink) {
        checkRowName(rowLine, subClass, sub);
    } else {
        m_nameKeys.clear();
        for (size_t i = 0; i < m_keys.size(); ++i) {
            m_nameKeys.push_back(kplRowKey{m_keys[i].name, m_rowKeys[i]});
        }
        kplRowNameInto(m_rowName, m_partName, m_nameKeys, subClass, sub);
        // Stored before the comparison, because the set keeps the view it is given, and m_rowName
        // is written over by the next row.
        name = m_file.names.store(m_rowName);
        if (!m_rowNames.insert(std::string_view(name, m_rowName.size()))) {
            report(codeDupRow, "KPL_E_DUPROW: Ppt part name " + shown(m_rowName) + "for ppt " +
                                   shown(m_partName) + "is not unique (line " + lineText(rowLine) +
                                   ")");
        }
    }
    for (std::string_view added : m_dupAdded) {
        report(codeDupInjected, "KPL_E_DUPINJ: Duplicate injected property " + shown(added) +
                                    "found on line " + lineText(rowLine + 1) +
                                    " (the row on line " + lineText(rowLine) + " also adds it)");
    }
    if (m_sink) {
        // The row is appended even when it was just reported. m_rowHashes refers to rows by
        // position, and the name check above has counted on this one.
        m_scanRows.push_back(kplScanRow{firstProp, nAdded, subClass, sub, rowLine});
    } else if (keeping()) {
        Row row;
        row.subClass = subClass;
        row.name = name;
        row.subString = keep(sub);
        row.firstProp = firstProp;
        row.nAdded = nAdded;
        // rows and rowLines must grow together, since a row's line is found by its index. The part
        // pointer is filled in by finish.
        m_file.rows.push_back(row);
        m_file.rowLines.push_back(rowLine);
        ++m_file.parts.back().nRow;
    }
}

// Whatever follows END. is ignored; text there (an unclosed comment too) only earns a note.
void Parser::afterEnd() {
    m_state = State::Done;
    const char* s = matchWord("END");
    // Ends at the dot that atEndDot found before this was called.
    while (*s != '.') {
        ++s;
    }
    ++s;
    for (;;) {
        while (s < m_end && (has(*s, ccBlank) || *s == '\n')) {
            m_line += *s == '\n';
            ++s;
        }
        if (s == m_end) {
            m_p = m_end;
            return;
        }
        if (*s != '{') {
            break;
        }
        const char* close =
            static_cast<const char*>(std::memchr(s + 1, '}', static_cast<size_t>(m_end - s - 1)));
        // An unclosed comment breaks off here and earns the note below; skipComment would have
        // made it an error.
        if (!close) {
            break;
        }
        m_line += static_cast<uint32_t>(std::count(s, close, '\n'));
        s = close + 1;
    }
    report(codeNote, "KPL_W_NOTE: Text after END. on line " + lineText(m_line) + " is ignored");
    // With the cursor at the end, nextLine in run returns false and the loop finishes.
    m_p = m_end;
}

// A NUL byte would cut the name or value holding it wherever the strings are handed out, so a
// file with one is refused, naming each line that holds one.
void Parser::refuseNulBytes() {
    const char* from = m_p;
    uint32_t line = m_line;
    const char* lineStart = m_p;
    for (const char* nul; (nul = static_cast<const char*>(
                               std::memchr(from, '\0', static_cast<size_t>(m_end - from))));) {
        for (const char* s = lineStart;;) {
            const char* lf =
                static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(nul - s)));
            if (!lf) {
                break;
            }
            ++line;
            s = lineStart = lf + 1;
        }
        report(codeFrame, "KPL_E_FRAME: NUL byte on line " + lineText(line) + " (byte " +
                              std::to_string(nul - lineStart + 1) +
                              " of the line): a part table is text and cannot hold NUL bytes");
        const char* lf =
            static_cast<const char*>(std::memchr(nul, '\n', static_cast<size_t>(m_end - nul)));
        if (!lf || m_stopped) {
            return;
        }
        ++line;
        from = lineStart = lf + 1;
    }
}

bool Parser::finish() {
    if (m_errors == 0) {
        // The parts no longer move now.
        for (const Part& part : m_file.parts) {
            // While reading, m_file.parts could still grow and move its elements, so the rows get
            // their pointers only now. Afterwards nothing may be added to that vector.
            for (uint32_t i = 0; i < part.nRow; ++i) {
                m_file.rows[part.firstRow + i].part = &part;
            }
        }
        return true;
    }
    const size_t errors = m_errors;
    // report would swallow the summary while this is set.
    m_stopped = false;
    report(codeSummary, "KPL_E_NOTLOADED: " + plural(errors, "error", "errors") + " found, file " +
                            std::string(m_fileName) + " not loaded");
    return false;
}

// Room for every property and row at once: growing the arrays would copy them and, for a
// moment, hold them twice. Reserved room that stays unused is never touched and costs no memory;
// the bounds fit any table the writer writes (its rows are far longer than these).
void Parser::reserve() {
    // Caps the reservation at about 67 million entries, which is 1 GB for the 16-byte properties.
    // A text of 1,000,000 bytes gets room for 250,064 properties and 62,516 rows; a table with
    // more than that makes the vectors grow in the usual way.
    constexpr size_t kMaxReserved = size_t{1} << 26;
    const size_t size = static_cast<size_t>(m_end - m_p);
    m_file.props.reserve(std::min(size / 4 + 64, kMaxReserved));
    m_file.rows.reserve(std::min(size / 16 + 16, kMaxReserved));
    m_file.rowLines.reserve(m_file.rows.capacity());
    adviseHuge(m_file.props.data(), m_file.props.capacity() * sizeof(Prop));
    adviseHuge(m_file.rows.data(), m_file.rows.capacity() * sizeof(Row));
}

// The text is as large as all that is kept of it: what has been read goes back to the system in
// whole large pages as the reading goes on, instead of all at the end.
void Parser::releaseBefore(const char* p) {
    constexpr uintptr_t kChunk = uintptr_t{1} << 21;
    if (m_released == nullptr) {
        return;
    }
    // Only whole 2 MB chunks that lie entirely before p are given back. With the text starting at
    // 1 MB and p at 5.5 MB, the range from 2 MB to 4 MB goes, and the next call begins at 4 MB.
    // The pages read as zeros from then on, so no view may still point into them.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(m_released) + kChunk - 1) & ~(kChunk - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(p) & ~(kChunk - 1);
    if (to > from) {
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        m_released = reinterpret_cast<const char*>(to);
    }
}

bool Parser::run() {
    if (!m_sink) {
        reserve();
    }
    // A UTF-8 byte order mark is passed, as it would otherwise stand in front of FILE_TYPE and
    // keep it from matching.
    if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) {
        m_p += 3;
    }
    // Before any parsing, while the whole text is still there. The errors found make the load
    // fail, but reading goes on and reports other problems too.
    refuseNulBytes();
    fileType();
    while (!m_stopped && nextLine()) {
        if (m_state == State::Outside || m_state == State::Globals || m_state == State::Rows) {
            // Keywords are tested before the state is looked at, so a part left open cannot take
            // the next PART line for a global property or a row.
            if (atKeyword("PART")) {
                if (m_state != State::Outside) {
                    frame("END_PART missing for PPT " + quotedName(m_partName) + " before line " +
                          lineText(m_line));
                    endPart(false);
                }
                partLine();
                continue;
            }
            if (atEndDot()) {
                if (m_state != State::Outside) {
                    frame("END_PART missing for PPT " + quotedName(m_partName) + " before line " +
                          lineText(m_line));
                    endPart(false);
                }
                // Leaves the state at Done, which also keeps the checks after the loop from
                // reporting a missing END.
                afterEnd();
                continue;
            }
            if (atKeyword("END_PART")) {
                if (m_state == State::Outside) {
                    syntax("END_PART without a PART line before it");
                    skipLine();
                    continue;
                }
                // The length of END_PART.
                m_p += 8;
                skipBlanks();
                if (at(';')) {
                    ++m_p;
                }
                endLine();
                endPart(false);
                continue;
            }
        }
        switch (m_state) {
        case State::Outside:
            syntax("expected PART or END.");
            skipLine();
            break;
        case State::Globals:
            if (at(':')) {
                headerLine();
            } else {
                globalLine();
            }
            break;
        case State::Rows:
            if (at(':')) {
                syntax("a second header line in PPT " + quotedName(m_partName));
                skipLine();
            } else {
                rowLine();
            }
            break;
        case State::Done:
            break;
        }
    }
    if (!m_stopped && m_state != State::Done) {
        // Closes a part that is still open, and does nothing when the last one was closed
        // properly.
        endPart(true);
        if (!m_commentRunaway) {
            frame("END. missing at the end of the file (line " + lineText(m_line) + ")");
        }
    }
    return finish();
}

} // namespace

std::unique_ptr<File> parseText(const char* text, size_t size, std::string_view fileName,
                                kplErrorHandler handler, bool releaseRead, kplPartSink* sink) {
    auto file = std::make_unique<File>();
    try {
        // A scan with a sink keeps no strings, so it gets no block.
        if (!sink) {
            file->strings.reserve(size);
        }
        Parser parser(text, size, fileName, handler, *file, releaseRead, sink);
        // finish has sent the summary by now; the unfinished file is released with the unique_ptr.
        if (!parser.run()) {
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        // Covers the mapping in reserve as well as growing vectors. std::bad_alloc derives from
        // std::exception, so this handler has to come first. An exception thrown by a sink ends up
        // in one of these two as well.
        reportUnreadable("Not enough memory to read the file", fileName, handler);
        return nullptr;
    } catch (const std::exception& e) {
        reportUnreadable(std::string("The reader failed: ") + e.what(), fileName, handler);
        return nullptr;
    }
    file->strings.shrink();
    return file;
}

void reportUnreadable(const std::string& message, std::string_view fileName,
                      kplErrorHandler handler) {
    // Without a handler there is nobody to tell; the caller learns of the failure from the null
    // result.
    if (!handler) {
        return;
    }
    const std::string text = "KPL_E_FRAME: " + message;
    handler(text.c_str(), codeFrame);
    // The count is fixed at one, since this stands for the whole failure, even if problems in the
    // text were reported before an exception ended the reading.
    const std::string summary =
        "KPL_E_NOTLOADED: 1 error found, file " + std::string(fileName) + " not loaded";
    handler(summary.c_str(), codeSummary);
}

} // namespace kpl
