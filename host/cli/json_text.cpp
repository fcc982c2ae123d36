/*
 * Writes text as a quoted JSON string in one pass over its bytes. The output is plain ASCII except
 * for the UTF-8 sequences that are copied whole.
 */
#include "json_text.h"

#include "vok/file/utf8_text.h"

void VokWriteJsonString(std::ostream& out, std::string_view s) {
    static const char* const hex = "0123456789abcdef";
    out << '"';
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"':
            out << "\\\"";
            break;
        case '\\':
            out << "\\\\";
            break;
        case '\n':
            out << "\\n";
            break;
        case '\r':
            out << "\\r";
            break;
        case '\t':
            out << "\\t";
            break;
        default:
            if (c >= 0x80) {
                // A length of zero marks a byte that starts no valid sequence; it is escaped below
                // as a single byte.
                if (const size_t n = VokUtf8SequenceLength(s, i)) {
                    out.write(s.data() + i, static_cast<std::streamsize>(n));
                    i += n;
                    // Skips the ++i at the end of the loop, as i has already moved past the
                    // sequence.
                    continue;
                }
            }
            if (c < 0x20 || c >= 0x7F) {
                out << "\\u00" << hex[c >> 4] << hex[c & 15];
            } else {
                out << static_cast<char>(c);
            }
            break;
        }
        ++i;
    }
    out << '"';
}
