#include "vok/file/format_limits.h"

#include <array>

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
