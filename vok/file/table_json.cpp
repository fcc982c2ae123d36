/*
 * Turns a part table into JSON text and back, for one fixed schema and without building a tree of
 * values. On the way out, templates walk a part through a source object and push pieces into a
 * buffer that goes to the stream in chunks. On the way in, a forward reader drives nested lambdas,
 * from table to part to row to property, and these build the model objects as the text is met.
 * Parts under construction belong to a progress object that destroys them on failure; they leave
 * it one by one through a callback or all together at the end. A refusal is recorded once, with
 * line and column, and travels up as false. The writer opens the table when constructed, so parts
 * come next and Finish last.
 */
#include "vok/file/table_json.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "vok/file/model_walk.h"
#include "vok/file/part_list.h"
#include "vok/file/part_sources.h"
#include "vok/file/utf8_text.h"
#include "vok/model/model_delete.h"

namespace {

// Written by the table writer's constructor and compared in readTable, so a change here makes
// texts written before it unreadable.
const char* const kFormatName = "vok-part-table";

// Collects the text in a buffer and hands it to the stream in large pieces; a stream insertion
// per token would cost more than the whole encoding.
class JsonOut {
public:
    // The extra 4096 bytes leave room for the piece that crosses the chunk limit, since the size
    // is checked after appending. A longer piece still fits, as the string then grows.
    explicit JsonOut(std::ostream& out) : m_out(out) { m_buf.reserve(kChunk + 4096); }
    // Hands on what is left below the chunk limit. The stream is held by reference and must still
    // exist at this point.
    ~JsonOut() { flush(); }

    // For text that is already JSON syntax: nothing is escaped here, so model strings must go
    // through text() instead.
    void raw(std::string_view s) {
        m_buf.append(s);
        if (m_buf.size() >= kChunk) {
            flush();
        }
    }

    // Model strings are bytes. Valid UTF-8 is written as a JSON string; anything else as
    // {"latin1": ...}, each byte a code point, so that no byte is lost on the way back.
    void text(std::string_view s) {
        // Most texts are ASCII with nothing to escape: taken as they are, after one look.
        if (plainAscii(s)) {
            // Appends straight to the buffer, with the same size check as raw() made once for the
            // three pieces.
            m_buf += '"';
            m_buf.append(s);
            m_buf += '"';
            if (m_buf.size() >= kChunk) {
                flush();
            }
            return;
        }
        // Tested before the latin1 form, so that form appears only for bytes that cannot stand in
        // a JSON string as they are.
        if (VokIsValidUtf8(s)) {
            quoted(s);
            return;
        }
        // Each byte is taken as a code point and encoded: the single byte 0xE9 becomes U+00E9,
        // stored as C3 A9. No byte needs more than two, hence the reserve.
        std::string wide;
        wide.reserve(s.size() * 2);
        for (char c : s) {
            VokAppendUtf8(wide, static_cast<unsigned char>(c));
        }
        // The object has the one member that JsonIn::text accepts; the two must change together.
        raw("{\"latin1\": ");
        quoted(wide);
        raw("}");
    }

    // May be called with an empty buffer, as the destructor does after Finish; it then writes zero
    // bytes.
    void flush() {
        m_out.write(m_buf.data(), static_cast<std::streamsize>(m_buf.size()));
        m_buf.clear();
    }

private:
    static constexpr size_t kChunk = 1 << 20;

    // No byte below 0x20, above 0x7F, '"' or '\\': eight bytes at a time.
    static bool plainAscii(std::string_view s) {
        // Multiplying ones by a byte value repeats that value in all eight bytes. hasZero is
        // nonzero when some byte of v is zero: 0x00 - 1 borrows to 0xFF and keeps its high bit,
        // while 0x80 gives 0x7F and loses it. A borrow can disturb a higher byte only where a
        // lower one has already matched, so the answer for the whole word holds.
        constexpr uint64_t ones = 0x0101010101010101ULL;
        constexpr uint64_t highs = 0x8080808080808080ULL;
        auto hasZero = [](uint64_t v) { return ((v - ones) & ~v & highs) != 0; };
        size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            uint64_t w;
            // Copying avoids any demand on the alignment of s. Byte order does not matter, as the
            // tests ask only whether some byte matches, not which. For example 0x1F - 0x20 leaves
            // a high bit and 0x20 - 0x20 does not; XOR with the repeated quote makes a quote byte
            // zero.
            std::memcpy(&w, s.data() + i, 8);
            // (w - 0x20 each) & ~w keeps a high bit where some byte is below 0x20.
            if ((w & highs) != 0 || ((w - ones * 0x20) & ~w & highs) != 0 ||
                hasZero(w ^ (ones * '"')) || hasZero(w ^ (ones * '\\'))) {
                return false;
            }
        }
        // The last bytes, seven at most, by the same rules one at a time; a text shorter than
        // eight bytes is checked here alone.
        for (; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') {
                return false;
            }
        }
        return true;
    }

    // Expects valid UTF-8: bytes from 0x80 up pass through unchanged. Writes the surrounding
    // quotes itself.
    void quoted(std::string_view s) {
        static const char* const hex = "0123456789abcdef";
        m_buf += '"';
        // Start of the run not yet copied. For a"b the quote at index 1 copies the a, sets plain
        // to 2 and writes the escape; the b follows after the loop.
        size_t plain = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\') {
                continue;
            }
            m_buf.append(s.data() + plain, i - plain);
            plain = i + 1;
            switch (c) {
            case '"':
                m_buf += "\\\"";
                break;
            case '\\':
                m_buf += "\\\\";
                break;
            case '\n':
                m_buf += "\\n";
                break;
            case '\r':
                m_buf += "\\r";
                break;
            case '\t':
                m_buf += "\\t";
                break;
            default:
                m_buf += "\\u00";
                m_buf += hex[c >> 4];
                m_buf += hex[c & 15];
                break;
            }
        }
        // The run after the last escape, or the whole text if nothing was escaped.
        m_buf.append(s.data() + plain, s.size() - plain);
        m_buf += '"';
        if (m_buf.size() >= kChunk) {
            flush();
        }
    }

    std::ostream& m_out;
    std::string m_buf;
};

// Returns null for a subtype without a name. The names must match those that readRow compares.
const char* namingName(int subType) {
    switch (subType) {
    case CVokDocRowObj::subTypeName:
        return "name";
    case CVokDocRowObj::subTypeSuffix:
        return "suffix";
    case CVokDocRowObj::subTypeDefault:
        return "default";
    default:
        return nullptr;
    }
}

// A list of header properties, each as its name and value (and a key's flags).
template <class Each>
void writeNamedList(JsonOut& out, Each each) {
    // The caller has written the opening bracket. An item stops after its value with the brace
    // still open, so that the callback can add a key's flags before it closes the object. With no
    // items the list ends as [] on one line.
    bool first = true;
    auto item = [&](std::string_view name, std::string_view value) {
        out.raw(first ? "\n        {\"name\": " : ",\n        {\"name\": ");
        first = false;
        out.text(name);
        out.raw(", \"value\": ");
        out.text(value);
    };
    each(item);
    out.raw(first ? "]" : "\n      ]");
}

// Row is a type from either part source; it needs the methods called here, with Keys, Injected and
// Added calling back once per property.
template <class Row>
void writeRow(JsonOut& out, const Row& row) {
    out.raw("{\"name\": ");
    out.text(row.Name());
    out.raw(", \"naming\": ");
    if (const char* naming = namingName(row.SubType())) {
        out.raw("\"");
        out.raw(naming);
        out.raw("\"");
    } else {
        // A subtype without a name goes out as a bare number, which readRow stores unchanged, so
        // it survives the way back.
        out.raw(std::to_string(row.SubType()));
    }
    // Left out when empty; the reader then leaves the row's sub-string as the constructor made it.
    if (!row.SubString().empty()) {
        out.raw(", \"text\": ");
        out.text(row.SubString());
    }
    bool first = true;
    // The property name is dropped: key and injected values are matched with the header by
    // position, so their order and count carry the meaning.
    auto value = [&](std::string_view, std::string_view text) {
        if (!first) {
            out.raw(", ");
        }
        first = false;
        out.text(text);
    };
    out.raw(", \"keys\": [");
    row.Keys(value);
    out.raw("], \"injected\": [");
    // The lambda refers to this flag; without the reset the injected list would start with a comma
    // after any key value.
    first = true;
    row.Injected(value);
    out.raw("]");
    // Added properties have no place in the header, so each carries its own name here.
    if (row.HasAdded()) {
        out.raw(", \"added\": [");
        first = true;
        row.Added([&](std::string_view name, std::string_view text) {
            out.raw(first ? "{\"name\": " : ", {\"name\": ");
            first = false;
            out.text(name);
            out.raw(", \"value\": ");
            out.text(text);
            out.raw("}");
        });
        out.raw("]");
    }
    out.raw("}");
}

// Writes one object without a separator before or after it; WritePart puts the comma between
// parts. The header lists come before the rows, which lets the reader name the row values as it
// meets them.
template <class Part>
void writePart(JsonOut& out, const Part& part) {
    out.raw("    {\n      \"name\": ");
    out.text(part.Name());
    // Without a header the three lists are left out, not written as empty ones.
    if (part.HasHeader()) {
        out.raw(",\n      \"globals\": [");
        writeNamedList(out, [&](auto& item) {
            part.Globals([&](std::string_view name, std::string_view value) {
                item(name, value);
                out.raw("}");
            });
        });
        out.raw(",\n      \"keys\": [");
        writeNamedList(out, [&](auto& item) {
            part.Keys(
                [&](std::string_view name, std::string_view value, bool optional, bool addAsPhys) {
                    item(name, value);
                    out.raw(optional ? ", \"optional\": true" : ", \"optional\": false");
                    out.raw(addAsPhys ? ", \"addAsPhys\": true}" : ", \"addAsPhys\": false}");
                });
        });
        out.raw(",\n      \"injected\": [");
        writeNamedList(out, [&](auto& item) {
            part.Injected([&](std::string_view name, std::string_view value) {
                item(name, value);
                out.raw("}");
            });
        });
    }
    out.raw(",\n      \"rows\": [");
    bool first = true;
    // The lambda is generic because the row type depends on the source behind Part.
    part.Rows([&](const auto& row) {
        out.raw(first ? "\n        " : ",\n        ");
        first = false;
        writeRow(out, row);
    });
    out.raw(first ? "]\n    }" : "\n      ]\n    }");
}

// A reader for exactly the schema above: it knows at every point what may come next, so it
// needs no tree of values and no recursion, and nesting cannot run away.
class JsonIn {
public:
    // Keeps pointers into the text, not a copy, so the text must outlive the reader.
    explicit JsonIn(std::string_view text)
        : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size()) {}

    const std::string& error() const { return m_error; }
    // Bytes from the start of the text, the form in which positions are kept until an error needs
    // a line and column.
    size_t offset() const { return static_cast<size_t>(m_p - m_begin); }

    // Returns false, so that a caller can refuse and leave in one return statement.
    bool fail(const std::string& why) { return failAt(offset(), why); }

    // The first error wins: callers may fail again on the way out, and those later messages would
    // hide the cause.
    bool failAt(size_t at, const std::string& why) {
        if (!m_error.empty()) {
            return false;
        }
        size_t line = 1;
        size_t column = 1;
        for (const char* q = m_begin; q < m_begin + at; ++q) {
            if (*q == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) {
                ++column; // columns count characters, not bytes
            }
        }
        m_error =
            "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + why;
        return false;
    }

    void ws() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) {
            ++m_p;
        }
    }

    bool atEnd() {
        ws();
        return m_p == m_end;
    }

    // Skips white space but not the character itself, so after true the caller may step over it
    // with ++m_p.
    bool peek(char c) {
        ws();
        return m_p < m_end && *m_p == c;
    }

    bool expect(char c, const char* what) {
        ws();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return fail(std::string("expected ") + what);
    }

    // Calls member(key) for each member, with the reader just before the member's value.
    // Duplicate members are refused: which one would count is not obvious to the writer.
    template <class F>
    bool object(F&& member) {
        if (!expect('{', "'{'")) {
            return false;
        }
        // An empty object succeeds without a call to member, so callers must check for the members
        // they require.
        if (peek('}')) {
            ++m_p;
            return true;
        }
        // No object of the schema has more than six members; a ninth name is refused as unknown
        // anyway. Short names stay inside the strings, so nothing is allocated per object.
        std::array<std::string, 8> seen;
        size_t seenCount = 0;
        std::string key;
        for (;;) {
            ws();
            // Taken at the opening quote, before string() moves on, so that errors about a member
            // point at its name.
            const size_t at = offset();
            if (!peek('"')) {
                return fail("expected a member name in double quotes");
            }
            if (!string(key) || !expect(':', "':' after the member name")) {
                return false;
            }
            for (size_t i = 0; i < seenCount; ++i) {
                if (seen[i] == key) {
                    return failAt(at, "member \"" + key + "\" appears twice");
                }
            }
            if (seenCount < seen.size()) {
                seen[seenCount++] = key;
            }
            ws();
            // The callback must consume exactly the value, because the next thing expected is a
            // comma or the closing brace.
            if (!member(key, at)) {
                return false;
            }
            ws();
            if (m_p < m_end && *m_p == ',') {
                // Goes back to the demand for a name, so a comma right before the closing brace is
                // refused.
                ++m_p;
                continue;
            }
            return expect('}', "',' or '}'");
        }
    }

    // Calls item() with the reader at the first character of an element; item must consume that
    // element. After a comma another element is read at once, so a trailing comma is refused by
    // the item itself.
    template <class F>
    bool array(F&& item) {
        if (!expect('[', "'['")) {
            return false;
        }
        if (peek(']')) {
            ++m_p;
            return true;
        }
        for (;;) {
            ws();
            if (!item()) {
                return false;
            }
            ws();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            return expect(']', "',' or ']'");
        }
    }

    // A JSON string as UTF-8 bytes; raw control characters, bad escapes, lone surrogates and
    // invalid UTF-8 are refused.
    bool string(std::string& out) {
        out.clear();
        if (!expect('"', "a string")) {
            return false;
        }
        for (;;) {
            // Collects a run of plain ASCII and appends it in one piece; the byte that ended the
            // run then decides what happens.
            const char* start = m_p;
            while (m_p < m_end) {
                const auto c = static_cast<unsigned char>(*m_p);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
                    break;
                }
                ++m_p;
            }
            out.append(start, static_cast<size_t>(m_p - start));
            if (m_p == m_end) {
                return fail("the string does not end");
            }
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c < 0x20) {
                return fail("a control character inside a string must be escaped");
            }
            // Appends one whole multi-byte sequence. A length of 0 means invalid, and as m_p has
            // not moved, the error points at the offending byte.
            if (c >= 0x80) {
                const std::string_view rest(m_p, static_cast<size_t>(m_end - m_p));
                const size_t n = VokUtf8SequenceLength(rest, 0);
                if (n == 0) {
                    return fail("the text is not valid UTF-8");
                }
                out.append(m_p, n);
                m_p += n;
                continue;
            }
            if (!escape(out)) {
                return false;
            }
        }
    }

    // A text of the model: a string, or {"latin1": string} for bytes that are not UTF-8.
    bool text(CString& out) {
        ws();
        // Most texts are plain ASCII without escapes: taken straight from the input.
        if (m_p < m_end && *m_p == '"') {
            // Looks ahead with q and leaves m_p alone. If an escape, a non-ASCII byte or the end
            // of the text comes first, the code below starts again from the opening quote.
            const char* q = m_p + 1;
            while (q < m_end) {
                const auto c = static_cast<unsigned char>(*q);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) {
                    break;
                }
                ++q;
            }
            if (q < m_end && *q == '"') {
                out = CString(std::string_view(m_p + 1, static_cast<size_t>(q - m_p - 1)));
                m_p = q + 1;
                return true;
            }
        }
        std::string s;
        if (!peek('{')) {
            if (!string(s)) {
                return false;
            }
            out = CString(s);
            return true;
        }
        bool have = false;
        const bool ok = object([&](const std::string& key, size_t at) {
            if (key != "latin1") {
                return failAt(at, "unknown member \"" + key + "\" of a text");
            }
            // Marks the string itself, since the check for large characters runs after it has been
            // read.
            const size_t valueAt = offset();
            if (!string(s)) {
                return false;
            }
            std::string bytes;
            // Reverses what JsonOut::text does. C3 A9 gives (3 << 6) | 0x29 = 0xE9, and C2 80
            // gives 0x80. A lead byte above C3 starts a character beyond U+00FF, which has no
            // single byte and is refused.
            for (size_t i = 0; i < s.size();) {
                const auto c = static_cast<unsigned char>(s[i]);
                if (c < 0x80) {
                    bytes += s[i++];
                } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
                    bytes += static_cast<char>(((c & 0x03) << 6) |
                                               (static_cast<unsigned char>(s[i + 1]) & 0x3F));
                    i += 2;
                } else {
                    return failAt(valueAt, "a \"latin1\" text holds only characters up to U+00FF");
                }
            }
            s = std::move(bytes);
            have = true;
            return true;
        });
        if (!ok) {
            return false;
        }
        // Reached by an empty object, which object() accepts.
        if (!have) {
            return fail("a text object needs its \"latin1\" member");
        }
        out = CString(s);
        return true;
    }

    // A text whose value is not needed: checked all the same.
    bool skipText() {
        ws();
        if (m_p < m_end && *m_p == '"') {
            const char* q = m_p + 1;
            while (q < m_end && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20 &&
                   static_cast<unsigned char>(*q) < 0x80) {
                ++q;
            }
            if (q < m_end && *q == '"') {
                m_p = q + 1;
                return true;
            }
        }
        // Texts with escapes, non-ASCII bytes or the latin1 form take the full reader, so a
        // malformed one is refused although its value is dropped.
        CString ignored;
        return text(ignored);
    }

    // Looks at the letters of the word only; something stuck to it, as in truex, is refused by the
    // caller, which then expects a comma or a closing bracket.
    bool boolean(bool& out) {
        ws();
        if (m_end - m_p >= 4 && std::memcmp(m_p, "true", 4) == 0) {
            m_p += 4;
            out = true;
            return true;
        }
        if (m_end - m_p >= 5 && std::memcmp(m_p, "false", 5) == 0) {
            m_p += 5;
            out = false;
            return true;
        }
        return fail("expected true or false");
    }

    // A number that does not fit an int makes from_chars report an error and is refused like a
    // non-number. For 1.5 the parse stops at the dot, which the last test catches. m_p stays at
    // the number's start on failure, so the error points there.
    bool integer(int& out) {
        ws();
        const char* start = m_p;
        const auto [ptr, ec] = std::from_chars(m_p, m_end, out);
        if (ec != std::errc() || ptr == start ||
            (ptr < m_end && (*ptr == '.' || *ptr == 'e' || *ptr == 'E'))) {
            return fail("expected a whole number");
        }
        m_p = ptr;
        return true;
    }

    // The names and values of the table being read, shared as the loader shares them.
    CVokSharedTexts& texts() { return m_texts; }

private:
    // Each digit shifts the earlier ones left by four bits: 00e9 gives 0xE9. On a bad digit the
    // reader steps back, so the error points at it.
    bool hex4(unsigned& out) {
        if (m_end - m_p < 4) {
            return fail("\\u needs four hex digits");
        }
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            out <<= 4;
            if (c >= '0' && c <= '9') {
                out |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                out |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                out |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                --m_p;
                return fail("\\u needs four hex digits");
            }
        }
        return true;
    }

    // Called with m_p at the backslash; appends the decoded character as UTF-8.
    bool escape(std::string& out) {
        ++m_p; // the backslash
        if (m_p == m_end) {
            return fail("the string does not end");
        }
        const char c = *m_p++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u': {
            unsigned cp = 0;
            if (!hex4(cp)) {
                return false;
            }
            // The second half of a pair is consumed together with the first below, so one met here
            // stands alone.
            if (cp >= 0xDC00 && cp <= 0xDFFF) {
                return fail("a low surrogate without its high one");
            }
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                unsigned low = 0;
                if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') {
                    return fail("a high surrogate without its low one");
                }
                m_p += 2;
                if (!hex4(low)) {
                    return false;
                }
                if (low < 0xDC00 || low > 0xDFFF) {
                    return fail("a high surrogate without its low one");
                }
                // Each half carries ten bits. For D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            VokAppendUtf8(out, cp);
            return true;
        }
        default:
            // Steps back to the letter after the backslash, so the error points at it.
            --m_p;
            return fail("unknown escape in a string");
        }
    }

    // m_begin stays fixed, as offsets and error positions are measured from it; m_p moves between
    // it and m_end.
    const char* m_begin;
    const char* m_p;
    const char* m_end;
    std::string m_error;
    CVokSharedTexts m_texts;
};

// The parts read so far; they are destroyed unless the whole text was read. With take, each part
// is handed on as soon as it is read and destroyed then; take returns false to stop the reading.
struct PartsInProgress {
    // Null means that parts are collected until the end of the text.
    const std::function<bool(CVokDocPartObj&)>* take = nullptr;
    // Tells a stop asked for by take from an error in the text, as both make the reading return
    // false.
    bool stopped = false;
    std::vector<CVokDocPartObj*> parts;
    // The names so far in upper case: the tree tells parts apart by name, letter case ignored.
    std::unordered_map<std::string, std::string> names;
    // On success VokReadTableJson empties the vector first, so this frees only parts that nobody
    // took over.
    ~PartsInProgress() {
        for (CVokDocPartObj* part : parts) {
            VokDeletePart(part);
        }
    }
};

// Reads one property object into list k of owner, a header or a row. keyFlags admits the two flag
// members; elsewhere they are refused as unknown. A missing value is read as empty, but the name
// must be given.
bool readProperty(JsonIn& in, CVokGenList<3>& owner, int k, bool keyFlags, const char* what) {
    const size_t at = in.offset();
    CString name;
    CString value;
    bool haveName = false;
    bool optional = false;
    bool addAsPhys = false;
    const bool ok = in.object([&](const std::string& key, size_t keyAt) {
        if (key == "name") {
            haveName = true;
            return in.text(name);
        }
        if (key == "value") {
            return in.text(value);
        }
        if (keyFlags && key == "optional") {
            return in.boolean(optional);
        }
        if (keyFlags && key == "addAsPhys") {
            return in.boolean(addAsPhys);
        }
        return in.failAt(keyAt, "unknown member \"" + key + "\" of " + what);
    });
    if (!ok) {
        return false;
    }
    if (!haveName) {
        return in.failAt(at, std::string(what) + " needs a \"name\"");
    }
    // Created only after the whole object was accepted, so a refusal above leaves nothing to free.
    auto* prop = new CVokPropertyObj(in.texts().Share(name.view()), in.texts().Share(value.view()));
    prop->SetValueOptional(keyFlags && optional ? 1 : 0);
    prop->SetAddAsPhys(keyFlags && addAsPhys ? 1 : 0);
    owner.AddObj(prop, k);
    return true;
}

// The header's key and injected names, by position, as far as the part has given them.
struct HeaderNames {
    // Pointers into the header's own property objects, not copies, so those must stay in place
    // while rows are read. readPart fills both vectors when it meets the rows member.
    std::vector<const CString*> keys;
    std::vector<const CString*> injected;
    // Header properties came after rows: the rows' values are named once the part is read.
    bool late = false;
};

bool readValues(JsonIn& in, CVokDocRowObj& row, CVokDocRowObj::propertyKind kind,
                const std::vector<const CString*>& names) {
    size_t i = 0;
    return in.array([&] {
        CString value;
        if (!in.text(value)) {
            return false;
        }
        // A value beyond the known names gets an empty name for now: either the header follows
        // later or the counts differ, and nameRowValues deals with both.
        const std::string_view name = i < names.size() ? names[i]->view() : std::string_view();
        ++i;
        row.AddPropertyObj(
            new CVokPropertyObj(in.texts().Share(name), in.texts().Share(value.view())), kind, 0);
        return true;
    });
}

bool readRow(JsonIn& in, CVokDocPartObj& part, const HeaderNames& names) {
    auto* row = new CVokDocRowObj;
    part.AddRowObj(row); // owned by the part from here, also when the text is refused
    CString subString;
    return in.object([&](const std::string& key, size_t keyAt) {
        if (key == "name") {
            // The name follows from the naming; scripts may leave it out.
            return in.skipText();
        }
        if (key == "naming") {
            in.ws();
            // The naming is either a word or a number, so the next character chooses the way to
            // read it.
            if (in.peek('"')) {
                std::string naming;
                const size_t at = in.offset();
                if (!in.string(naming)) {
                    return false;
                }
                if (naming == "name") {
                    row->SetSubType(CVokDocRowObj::subTypeName);
                } else if (naming == "suffix") {
                    row->SetSubType(CVokDocRowObj::subTypeSuffix);
                } else if (naming == "default") {
                    row->SetSubType(CVokDocRowObj::subTypeDefault);
                } else {
                    return in.failAt(at, "naming is \"name\", \"suffix\", \"default\" or a number");
                }
                return true;
            }
            // The counterpart of the number that writeRow puts out for a subtype without a name.
            int subType = 0;
            if (!in.integer(subType)) {
                return false;
            }
            row->SetSubType(subType);
            return true;
        }
        if (key == "text") {
            if (!in.text(subString)) {
                return false;
            }
            row->SetSubString(subString);
            return true;
        }
        if (key == "keys") {
            return readValues(in, *row, CVokDocRowObj::keyProperty, names.keys);
        }
        if (key == "injected") {
            return readValues(in, *row, CVokDocRowObj::injectedProperty, names.injected);
        }
        if (key == "added") {
            return in.array([&] {
                return readProperty(in, *row, CVokDocRowObj::addedProperty, false,
                                    "an added property");
            });
        }
        return in.failAt(keyAt, "unknown member \"" + key + "\" of a row");
    });
}

// Gives each row's key and injected values the header's names; the counts must agree, as the
// writer lines values up with the header by position.
bool nameRowValues(JsonIn& in, CVokDocPartObj& part, const std::vector<size_t>& rowOffsets,
                   bool rename) {
    // Runs after the part's object is complete, when both header and rows are known wherever they
    // stood in the text. Without rename, the counts are still checked and the row names updated.
    CVokDocHeaderObj& header = *part.GetHeaderObj();
    // Pairs a header list with the row list whose values belong to it.
    const int lists[2][2] = {{CVokDocHeaderObj::keyList, CVokDocRowObj::keyProperty},
                             {CVokDocHeaderObj::injectedList, CVokDocRowObj::injectedProperty}};
    // Counts in step with the row list, to find the offset that readPart noted for the same row.
    int r = 0;
    CObList& rows = *part.GetList(0);
    for (POSITION pos = rows.GetHeadPosition(); pos != nullptr; ++r) {
        CVokDocRowObj* row = VokAsRow(rows.GetNext(pos));
        for (const auto& pair : lists) {
            CObList& names = *header.GetList(pair[0]);
            CObList& values = *row->GetList(pair[1]);
            // Must come before the renaming loop, which steps through both lists together and
            // relies on equal lengths. A header with two keys and a row with three key values is
            // refused at the row's position.
            if (names.GetCount() != values.GetCount()) {
                return in.failAt(rowOffsets[static_cast<size_t>(r)],
                                 "the row has " + std::to_string(values.GetCount()) +
                                     (pair[0] == CVokDocHeaderObj::keyList ? " key" : " injected") +
                                     " values where the header has " +
                                     std::to_string(names.GetCount()));
            }
            POSITION n = names.GetHeadPosition();
            // Starting from null skips the loop when the values received their names while being
            // read.
            for (POSITION v = rename ? values.GetHeadPosition() : nullptr; v != nullptr;) {
                CVokPropertyObj* value = VokAsProperty(values.GetNext(v));
                value->SetName(VokAsProperty(names.GetNext(n))->GetName());
            }
        }
        // Comes after the values are named; the name given in the text was ignored, so the row
        // gets its name here.
        row->UpdateName();
    }
    return true;
}

bool readPart(JsonIn& in, PartsInProgress& progress) {
    const size_t at = in.offset();
    CString noName;
    auto* part = new CVokDocPartObj(noName);
    // Registered before anything is read into it, so that a refusal at any later point frees the
    // part with its rows.
    progress.parts.push_back(part);
    CVokDocHeaderObj& header = *part->GetHeaderObj();
    bool haveName = false;
    std::vector<size_t> rowOffsets;
    HeaderNames names;
    bool rowsRead = false;
    const bool ok = in.object([&](const std::string& key, size_t keyAt) {
        if (key == "name") {
            CString name;
            if (!in.text(name)) {
                return false;
            }
            part->SetName(name);
            haveName = true;
            return true;
        }
        if (key == "globals" || key == "keys" || key == "injected") {
            // Only key and injected lists count as late, since rows hold no values for the
            // globals.
            names.late = names.late || (rowsRead && key != "globals");
            const bool keys = key == "keys";
            const int list = keys                ? CVokDocHeaderObj::keyList
                             : key == "injected" ? CVokDocHeaderObj::injectedList
                                                 : CVokDocHeaderObj::globalList;
            const char* what = keys                ? "a key property"
                               : key == "injected" ? "an injected property"
                                                   : "a global property";
            return in.array([&] { return readProperty(in, header, list, keys, what); });
        }
        if (key == "rows") {
            // Set before the rows are read; a header list met afterwards then asks for the
            // renaming pass.
            rowsRead = true;
            for (const auto& column :
                 {std::pair{CVokDocHeaderObj::keyList, &names.keys},
                  std::pair{CVokDocHeaderObj::injectedList, &names.injected}}) {
                // A lambda may not capture a structured binding in every compiler we build with.
                auto* target = column.second;
                VokForEachProperty(header, column.first, [&](CVokPropertyObj& prop) {
                    target->push_back(&prop.GetName());
                });
            }
            return in.array([&] {
                // array() has skipped the white space, so this is the row's opening brace, kept
                // for errors found after the part is read.
                rowOffsets.push_back(in.offset());
                return readRow(in, *part, names);
            });
        }
        return in.failAt(keyAt, "unknown member \"" + key + "\" of a part");
    });
    if (!ok) {
        return false;
    }
    if (!haveName) {
        return in.failAt(at, "a part needs a \"name\"");
    }
    // Made from a copy, so the part keeps its spelling: parts named Ab and aB both give the key AB
    // and collide.
    CString upper = part->GetName();
    upper.MakeUpper();
    // Stores the name as a string beside the key, for the message about a duplicate. With take,
    // the earlier part may already be destroyed by then.
    const auto [first, fresh] = progress.names.try_emplace(upper.str(), part->GetName().str());
    if (!fresh) {
        return in.failAt(at, "a second part named \"" + part->GetName().str() +
                                 "\" (the first is \"" + first->second +
                                 "\"; letter case is ignored)");
    }
    if (!nameRowValues(in, *part, rowOffsets, names.late)) {
        return false;
    }
    if (progress.take != nullptr) {
        // Takes this part, the last one added, out of the progress object first, as it is deleted
        // explicitly below and the destructor must not delete it again. The callback has the part
        // only for the length of its call.
        progress.parts.pop_back();
        const bool go = (*progress.take)(*part);
        VokDeletePart(part);
        // Returning false without an error message unwinds the reader; the flag tells readTable
        // why.
        progress.stopped = !go;
        return go;
    }
    return true;
}

} // namespace

// Joins the writer's private class to JsonOut, which is known only inside this source file.
class CVokTableJsonWriter::Impl : public JsonOut {
public:
    using JsonOut::JsonOut;
};

// Writes the heading at once and leaves the parts list open for WritePart. The version number must
// be one that readTable accepts.
CVokTableJsonWriter::CVokTableJsonWriter(std::ostream& out) : m_impl(std::make_unique<Impl>(out)) {
    m_impl->raw("{\n  \"format\": \"");
    m_impl->raw(kFormatName);
    m_impl->raw("\",\n  \"version\": 1,\n  \"parts\": [");
}

// Defined here because destroying m_impl needs the complete Impl. It flushes the buffer but does
// not close the JSON; that is left to Finish.
CVokTableJsonWriter::~CVokTableJsonWriter() = default;

// The separator goes before a part, so none is left over after the last. Both overloads share
// m_first, so either kind of part may follow the other.
void CVokTableJsonWriter::WritePart(CVokDocPartObj& part) {
    m_impl->raw(m_first ? "\n" : ",\n");
    m_first = false;
    writePart(*m_impl, CVokModelPartSource(part));
}

void CVokTableJsonWriter::WritePart(const kplScanPart& part) {
    m_impl->raw(m_first ? "\n" : ",\n");
    m_first = false;
    writePart(*m_impl, CVokScannedPartSource(part));
}

// Closes the list and the table, so no part may be written after it. The flush puts the whole text
// into the stream before this returns. Without parts the list ends as [] on one line.
void CVokTableJsonWriter::Finish() {
    m_impl->raw(m_first ? "]\n}\n" : "\n  ]\n}\n");
    m_impl->flush();
}

void VokWriteTableJson(CVokPartList& parts, std::ostream& out) {
    CVokTableJsonWriter json(out);
    VokForEachPart(parts, [&](CVokDocPartObj& part) { json.WritePart(part); });
    json.Finish();
}

namespace {

// Returns false in two cases: with a message when the text is refused, and without one when take
// stopped the reading.
bool readTable(std::string_view text, PartsInProgress& progress, std::string* error) {
    // A byte order mark, as editors on some systems write one; lines and columns count after it.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    JsonIn in(text);
    bool haveParts = false;
    const bool ok = in.object([&](const std::string& key, size_t keyAt) {
        if (key == "format") {
            std::string format;
            const size_t at = in.offset();
            if (!in.string(format)) {
                return false;
            }
            // failAt returns false, so the expression is both the check and the refusal.
            return format == kFormatName ||
                   in.failAt(at, std::string("the format is \"") + kFormatName + "\"");
        }
        // Checked where it stands in the text. With take, parts that come before a wrong version
        // have already been handed on.
        if (key == "version") {
            int version = 0;
            const size_t at = in.offset();
            if (!in.integer(version)) {
                return false;
            }
            return version == 1 || in.failAt(at, "only version 1 is known");
        }
        if (key == "parts") {
            haveParts = true;
            return in.array([&] { return readPart(in, progress); });
        }
        return in.failAt(keyAt, "unknown member \"" + key + "\" of the table");
    });
    if (ok && !haveParts) {
        in.failAt(0, "the table needs its \"parts\"");
    } else if (ok && !in.atEnd()) {
        in.fail("text after the end of the table");
    }
    // A stop leaves no error behind, so without this test the code below would report success.
    if (progress.stopped) {
        return false;
    }
    if (!in.error().empty()) {
        if (error != nullptr) {
            *error = in.error();
        }
        return false;
    }
    return true;
}

} // namespace

bool VokReadTableJsonParts(std::string_view text, const std::function<bool(CVokDocPartObj&)>& take,
                           std::string* error) {
    // Parts are handed on while the text is still being read, so a false result may follow parts
    // that take has already seen.
    PartsInProgress progress;
    progress.take = &take;
    return readTable(text, progress, error);
}

bool VokReadTableJson(std::string_view text, CVokPartList& parts, std::string* error) {
    PartsInProgress progress;
    if (!readTable(text, progress, error)) {
        return false;
    }
    // Reached only when the whole text was accepted, so a refused text leaves the caller's list as
    // it was.
    for (CVokDocPartObj* part : progress.parts) {
        parts.AddObj(part, 0);
    }
    // The parts now belong to the list; without this the destructor of progress would delete them.
    progress.parts.clear();
    return true;
}
