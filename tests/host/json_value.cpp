/*
 * Parses JSON text into a JsonValue tree by recursive descent, in one pass with no backtracking.
 * ParseJson makes a Reader for the text and asks it for one document; the value parser looks at
 * the next byte, picks the routine for that type, and is called again by the object and array
 * routines for what they contain. All routines share one cursor and return false on failure, which
 * ends the whole parse. The message that comes out is the first one recorded, with its byte
 * position.
 */
#include "json_value.h"

namespace {

// Each parsing routine starts with the cursor on the first byte of its construct and on success
// leaves it just past the last. After a failure the cursor's place has no meaning, and callers
// must return at once.
class Reader {
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    bool document(JsonValue& out) {
        ws();
        if (!value(out, 0)) {
            return false;
        }
        ws();
        return m_pos == m_text.size() || fail("text after the value");
    }
    std::string error;

private:
    // Keeps only the first message, so a caller may add its own without hiding the cause: an
    // unterminated member name is reported as that, not as "expected a member name". Returns false
    // so that callers can return its result.
    bool fail(const std::string& why) {
        if (error.empty()) {
            error = why + " at byte " + std::to_string(m_pos);
        }
        return false;
    }
    // The cast keeps bytes from 0x80 up positive, so -1 means only the end of the text; a zero
    // byte in the text gives 0.
    int peek() const {
        return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos]) : -1;
    }
    void ws() {
        while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') {
            ++m_pos;
        }
    }
    // Does not look at what follows the word. In "truex" the x is left over and is refused by the
    // caller, which expects a separator or the end.
    bool literal(const char* word) {
        const std::string w(word);
        if (m_text.compare(m_pos, w.size(), w) != 0) {
            return fail("bad literal");
        }
        m_pos += w.size();
        return true;
    }

    bool value(JsonValue& out, int depth) {
        // Bounds the recursion, and with it the stack used by nested input. The outermost value
        // has depth 0, so 101 nested arrays pass and the 102nd is refused.
        if (depth > 100) {
            return fail("too deep");
        }
        switch (peek()) {
        case '{':
            return objectValue(out, depth);
        case '[':
            return arrayValue(out, depth);
        case '"':
            out.kind = JsonValue::string;
            return stringValue(out.s);
        case 't':
            out.kind = JsonValue::boolean;
            out.b = true;
            return literal("true");
        case 'f':
            // b keeps its default false, since callers pass a newly made JsonValue.
            out.kind = JsonValue::boolean;
            return literal("false");
        case 'n':
            out.kind = JsonValue::null;
            return literal("null");
        default:
            // Also takes the end of the text and stray characters, which fail there with "expected
            // a value".
            return numberValue(out);
        }
    }

    bool objectValue(JsonValue& out, int depth) {
        out.kind = JsonValue::object;
        ++m_pos;
        ws();
        // The empty object is accepted only here, before the loop. After a comma a member name is
        // required, so {"a":1,} fails.
        if (peek() == '}') {
            ++m_pos;
            return true;
        }
        for (;;) {
            ws();
            std::string key;
            if (peek() != '"' || !stringValue(key)) {
                return fail("expected a member name");
            }
            ws();
            if (peek() != ':') {
                return fail("expected ':'");
            }
            ++m_pos;
            ws();
            JsonValue member;
            if (!value(member, depth + 1)) {
                return false;
            }
            if (!out.members.emplace(key, std::move(member)).second) {
                return fail("duplicate member " + key);
            }
            ws();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == '}') {
                ++m_pos;
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool arrayValue(JsonValue& out, int depth) {
        out.kind = JsonValue::array;
        ++m_pos;
        ws();
        // As for objects, a closing bracket counts as empty only here; in [1,] the value parser
        // meets ']' and fails.
        if (peek() == ']') {
            ++m_pos;
            return true;
        }
        for (;;) {
            ws();
            JsonValue item;
            if (!value(item, depth + 1)) {
                return false;
            }
            out.items.push_back(std::move(item));
            ws();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == ']') {
                ++m_pos;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    bool numberValue(JsonValue& out) {
        const size_t start = m_pos;
        if (peek() == '-') {
            ++m_pos;
        }
        // A leading zero stands alone: 01 is read as 0, and the caller then refuses the 1.
        if (peek() == '0') {
            ++m_pos;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9') {
                ++m_pos;
            }
        } else {
            return fail("expected a value");
        }
        if (peek() == '.') {
            ++m_pos;
            if (!(peek() >= '0' && peek() <= '9')) {
                return fail("bad fraction");
            }
            while (peek() >= '0' && peek() <= '9') {
                ++m_pos;
            }
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-') {
                ++m_pos;
            }
            if (!(peek() >= '0' && peek() <= '9')) {
                return fail("bad exponent");
            }
            while (peek() >= '0' && peek() <= '9') {
                ++m_pos;
            }
        }
        out.kind = JsonValue::number;
        // stod accepts more than JSON does, such as hexadecimal and "inf", so it is given only the
        // span whose form was checked above.
        out.n = std::stod(m_text.substr(start, m_pos - start));
        return true;
    }

    // Writes the code point in one to four bytes, six bits in each byte after the first. U+00E9
    // becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29. Surrogates must not get here;
    // stringValue joins or refuses them.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Takes exactly four digits, highest first, in either case: 00e9 gives 14 * 16 + 9 = 233. A
    // fifth digit is ordinary text of the string.
    bool hex4(unsigned& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = peek();
            unsigned d;
            if (c >= '0' && c <= '9') {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return fail("bad \\u escape");
            }
            out = out * 16 + d;
            ++m_pos;
        }
        return true;
    }

    // One UTF-8 sequence, checked as RFC 3629 requires.
    bool utf8(std::string& out) {
        const int c = peek();
        int more;
        // Only the first continuation byte has a narrower range. After E0 and F0 the raised
        // minimum rules out overlong forms, after ED the lowered maximum rules out surrogates, and
        // after F4 it stops at U+10FFFF. C0 and C1 could only begin overlong forms and are refused
        // as lead bytes.
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return fail("invalid UTF-8");
        }
        out += static_cast<char>(c);
        ++m_pos;
        for (int i = 0; i < more; ++i) {
            const int d = peek();
            if (d < 0 || static_cast<unsigned>(d) < (i == 0 ? lo : 0x80) ||
                static_cast<unsigned>(d) > (i == 0 ? hi : 0xBF)) {
                return fail("invalid UTF-8");
            }
            out += static_cast<char>(d);
            ++m_pos;
        }
        return true;
    }

    // Appends to out, so callers pass an empty string. Bytes from 0x80 up go through utf8, which
    // moves the cursor itself; other bytes are consumed here.
    bool stringValue(std::string& out) {
        ++m_pos;
        for (;;) {
            const int c = peek();
            if (c < 0) {
                return fail("unterminated string");
            }
            if (c == '"') {
                ++m_pos;
                return true;
            }
            if (c < 0x20) {
                return fail("raw control character in a string");
            }
            if (c >= 0x80) {
                if (!utf8(out)) {
                    return false;
                }
                continue;
            }
            ++m_pos;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            const int e = peek();
            ++m_pos;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += static_cast<char>(e);
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp;
                if (!hex4(cp)) {
                    return false;
                }
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low;
                    // The steps depend on their order: each comma moves past one character before
                    // the next is tested, and low is compared only once hex4 has set it.
                    if (peek() != '\\' || (++m_pos, peek() != 'u') || (++m_pos, !hex4(low)) ||
                        low < 0xDC00 || low > 0xDFFF) {
                        return fail("lone surrogate");
                    }
                    // Each half carries ten bits. For D83D DE00 that is 0x10000 + (0x3D << 10) +
                    // 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return fail("lone surrogate");
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return fail("bad escape");
            }
        }
    }

    // A reference, not a copy: the text must outlive the Reader.
    const std::string& m_text;
    size_t m_pos = 0;
};

} // namespace

// On success error is left untouched, and it may be null if the reason is not wanted. A partly
// filled value is discarded on failure.
std::optional<JsonValue> ParseJson(const std::string& text, std::string* error) {
    Reader reader(text);
    JsonValue value;
    if (!reader.document(value)) {
        if (error != nullptr) {
            *error = reader.error;
        }
        return std::nullopt;
    }
    return value;
}
