#include "vok/file/format_limits.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "kpl/part_scan.h"

namespace {

enum : unsigned {
    lineFeed = 1,
    nul = 2,
    apostrophe = 4,
    quote = 8,
    valueEnd = 16, // ends a bare row value
    nameEnd = 32,  // ends a header or added property name
    blank = 64,
};

constexpr std::array<unsigned char, 256> makeClasses() {
    std::array<unsigned char, 256> t{};
    t['\n'] = lineFeed;
    t[0] = nul;
    t['\''] = apostrophe;
    t['"'] = quote;
    for (unsigned char c : std::string_view("|=:,({")) {
        t[c] |= valueEnd;
    }
    for (unsigned char c : std::string_view("|=:,;(){")) {
        t[c] |= nameEnd;
    }
    for (unsigned char c : std::string_view(" \t\r\v\f")) {
        t[c] |= blank;
    }
    return t;
}
constexpr std::array<unsigned char, 256> kClasses = makeClasses();

unsigned classOf(char c) {
    return kClasses[static_cast<unsigned char>(c)];
}

unsigned classesOf(std::string_view text) {
    unsigned all = 0;
    for (char c : text) {
        all |= classOf(c);
    }
    return all;
}

std::string character(char c) {
    if (c == '\'') {
        return "the character \"'\"";
    }
    return std::string("the character '") + c + "'";
}

// The first character of text in the class, as words.
std::string firstOf(std::string_view text, unsigned cls) {
    for (char c : text) {
        if (classOf(c) & cls) {
            return character(c);
        }
    }
    return {};
}

bool blankAtAnEnd(std::string_view text) {
    return !text.empty() && ((classOf(text.front()) & blank) || (classOf(text.back()) & blank));
}

// The reader takes the quotes off a text that a quote opens and the next like quote closes at
// its very end.
bool quotedWhole(std::string_view text) {
    return text.size() >= 2 && (text[0] == '\'' || text[0] == '"') &&
           text.find(text[0], 1) == text.size() - 1;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether text begins with the keyword as a word of its own (any letter case).
bool beginsWithWord(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (upper(text[i]) != word[i]) {
            return false;
        }
    }
    return text.size() == word.size() || !isWordChar(text[word.size()]);
}

// A closing mark followed, after blanks, by one of ends: where the reader would end the text.
bool closesEarly(std::string_view text, char mark, std::string_view ends, bool skipParen) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != mark) {
            continue;
        }
        size_t t = i + 1;
        while (t < text.size() && (classOf(text[t]) & blank)) {
            ++t;
        }
        if (skipParen) {
            if (t == text.size() || text[t] != ')') {
                continue;
            }
            ++t;
            while (t < text.size() && (classOf(text[t]) & blank)) {
                ++t;
            }
        }
        if (t < text.size() && ends.find(text[t]) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// A line that begins with the word PART or END_PART (not followed by "=") or with END and "."
// is a part line, the end of a part or the end of the table, whatever else it holds.
std::string keywordAtStart(std::string_view text) {
    if (beginsWithWord(text, "PART") && text.size() > 4) {
        return "the word PART at its start, which makes it a part line";
    }
    if (beginsWithWord(text, "END_PART") && text.size() > 8) {
        return "the word END_PART at its start, which makes it the end of the part";
    }
    if (beginsWithWord(text, "END")) {
        size_t t = 3;
        while (t < text.size() && (classOf(text[t]) & blank)) {
            ++t;
        }
        if (t < text.size() && text[t] == '.') {
            return "END. at its start, which makes it the end of the table";
        }
    }
    return {};
}

// Most texts are row values with at most one kind of quote and neither a line break nor a NUL
// byte: they are written quoted and read back whatever else they hold. Looked at a word at a
// time, the short tail filled with bytes of no kind.
[[gnu::always_inline]] inline bool holdsQuoted(std::string_view text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto zeroIn = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    std::uint64_t apostrophes = 0;
    std::uint64_t quotes = 0;
    std::uint64_t breaks = 0;
    const auto look = [&](std::uint64_t w) {
        apostrophes |= zeroIn(w ^ (kOnes * '\''));
        quotes |= zeroIn(w ^ (kOnes * '"'));
        breaks |= zeroIn(w ^ (kOnes * '\n')) | zeroIn(w);
    };
    const char* s = text.data();
    const size_t n = text.size();
    const auto load = [&](size_t at) {
        std::uint64_t w;
        std::memcpy(&w, s + at, sizeof w);
        return w;
    };
    if (n >= 8) {
        for (size_t i = 0; i + 8 <= n; i += 8) {
            look(load(i));
        }
        look(load(n - 8));
    } else if (n >= 4) {
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, s, 4);
        std::memcpy(&tail, s + n - 4, 4);
        look(std::uint64_t{head} | std::uint64_t{tail} << 32);
    } else if (n > 0) {
        const auto byte = [&](size_t at) {
            return std::uint64_t{static_cast<unsigned char>(s[at])};
        };
        look(kOnes << 24 | byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
    }
    return breaks == 0 && (apostrophes == 0 || quotes == 0);
}

} // namespace

std::string VokFormatCannotHold(CVokTextPlace place, std::string_view text) {
    const unsigned all = classesOf(text);
    if (all & lineFeed) {
        return "a line break";
    }
    if (all & nul) {
        return "a NUL byte";
    }
    switch (place) {
    case CVokTextPlace::partName:
        return {};
    case CVokTextPlace::globalName:
        if (blankAtAnEnd(text)) {
            return "blanks at its start or end";
        }
        for (char c : text) {
            if (c == '=' || c == '{' || c == '|') {
                return character(c);
            }
        }
        if (!text.empty() && (text[0] == '\'' || text[0] == '"' || text[0] == ':')) {
            return character(text[0]) + " at its start";
        }
        return keywordAtStart(text);
    case CVokTextPlace::globalValue:
        if (blankAtAnEnd(text)) {
            return "blanks at its start or end";
        }
        if (quotedWhole(text)) {
            return "quotes around it, which are taken off when it is read";
        }
        return {};
    case CVokTextPlace::headerName:
    case CVokTextPlace::addedName:
        if (all & nameEnd) {
            return firstOf(text, nameEnd);
        }
        if (blankAtAnEnd(text)) {
            return "blanks at its start or end";
        }
        return {};
    case CVokTextPlace::optionalValue:
        if (closesEarly(text, '\'', "|=;{", true)) {
            return "an apostrophe followed by ')' and then '|', '=', ';' or '{'";
        }
        return {};
    case CVokTextPlace::rowValue:
    case CVokTextPlace::firstRowValue:
        // Only a value with both kinds of quote is written bare.
        if ((all & apostrophe) == 0 || (all & quote) == 0) {
            return {};
        }
        if (all & valueEnd) {
            return "both kinds of quote together with " + firstOf(text, valueEnd);
        }
        if (blankAtAnEnd(text)) {
            return "both kinds of quote and blanks at its start or end";
        }
        if (quotedWhole(text)) {
            return "both kinds of quote, and a quote at its start that its last character closes";
        }
        // Written bare, a quote at its start that comes nowhere else in the value opens a quoted
        // value that the next like quote of the line may close, in a later cell.
        if ((text[0] == '\'' || text[0] == '"') &&
            text.find(text[0], 1) == std::string_view::npos) {
            return "both kinds of quote, and a quote at its start that comes nowhere else in it";
        }
        if (place == CVokTextPlace::firstRowValue) {
            if (std::string why = keywordAtStart(text); !why.empty()) {
                return "both kinds of quote, and " + why;
            }
        }
        return {};
    case CVokTextPlace::nameText:
    case CVokTextPlace::suffixText:
        if (closesEarly(text, ')', "|=:{", false)) {
            return "')' followed by '|', '=', ':' or '{'";
        }
        if (place == CVokTextPlace::suffixText) {
            if (text == "!") {
                return "only '!', which reads as the default sub type";
            }
            if (!text.empty() && text[0] == '~') {
                return "'~' at its start, which reads as a row of its own name";
            }
        }
        return {};
    }
    return {};
}

bool VokFormatHolds(CVokTextPlace place, std::string_view text) {
    switch (place) {
    case CVokTextPlace::rowValue:
    case CVokTextPlace::firstRowValue:
        if (holdsQuoted(text)) {
            return true;
        }
        break;
    case CVokTextPlace::headerName:
    case CVokTextPlace::addedName:
        if ((classesOf(text) & (lineFeed | nul | nameEnd)) == 0 && !blankAtAnEnd(text)) {
            return true;
        }
        break;
    default:
        break;
    }
    return VokFormatCannotHold(place, text).empty();
}

bool VokFormatHoldsPart(const kplScanPart& part, bool withoutDoubleQuotes) {
    using P = CVokTextPlace;
    const auto holds = [&](P place, std::string_view text) {
        if (place == P::rowValue || place == P::firstRowValue) {
            return withoutDoubleQuotes || holdsQuoted(text) || VokFormatHolds(place, text);
        }
        return VokFormatHolds(place, text);
    };
    const auto holdsName = [&](P place, std::string_view name) {
        return !name.empty() && holds(place, name);
    };
    if (!holds(P::partName, part.name)) {
        return false;
    }
    for (const kplScanProp& global : part.globals) {
        if (!holdsName(P::globalName, global.name) || !holds(P::globalValue, global.value)) {
            return false;
        }
    }
    for (const kplScanKey& key : part.keys) {
        if (!holdsName(P::headerName, key.name) ||
            (key.optional && !key.value.empty() && !holds(P::optionalValue, key.value))) {
            return false;
        }
    }
    for (std::string_view name : part.injected) {
        if (!holdsName(P::headerName, name)) {
            return false;
        }
    }
    const size_t keys = part.keys.size();
    const size_t values = keys + part.injected.size();
    for (const kplScanRow& row : part.rows) {
        const std::string_view* cells = part.cells.data() + row.firstCell;
        for (size_t i = 0; i < values && !withoutDoubleQuotes; ++i) {
            // The first key value begins the row's line.
            if (!holds(i == 0 && keys > 0 ? P::firstRowValue : P::rowValue, cells[i])) {
                return false;
            }
        }
        for (uint32_t i = 0; i < row.nAdded; ++i) {
            if (!holdsName(P::addedName, cells[values + 2 * i]) ||
                (!withoutDoubleQuotes && !holds(P::rowValue, cells[values + 2 * i + 1]))) {
                return false;
            }
        }
        if ((row.subClass == kplSubtypeName && !holds(P::nameText, row.subString)) ||
            (row.subClass == kplSubtypeSuffix && !holds(P::suffixText, row.subString))) {
            return false;
        }
    }
    return true;
}
