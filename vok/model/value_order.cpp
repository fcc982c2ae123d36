#include "vok/model/value_order.h"

#include <cmath>
#include <cstring>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// The power of ten of the prefix at the start of s and its length in bytes; 0 when none. R
// counts as a prefix of power 0, for the R-as-decimal-point notation and a resistance in ohms.
int prefixAt(std::string_view s, int& exponent) {
    if (s.empty()) {
        return 0;
    }
    switch (s[0]) {
    case 'p':
        exponent = -12;
        return 1;
    case 'n':
        exponent = -9;
        return 1;
    case 'u':
        exponent = -6;
        return 1;
    case 'm':
        exponent = -3;
        return 1;
    case 'k':
    case 'K':
        exponent = 3;
        return 1;
    case 'M':
        exponent = 6;
        return 1;
    case 'G':
        exponent = 9;
        return 1;
    case 'R':
    case 'r':
        exponent = 0;
        return 1;
    default:
        break;
    }
    // µ as the micro sign (U+00B5) or the Greek letter (U+03BC), in UTF-8 or Latin-1.
    if (s.size() >= 2 &&
        ((s[0] == '\xC2' && s[1] == '\xB5') || (s[0] == '\xCE' && s[1] == '\xBC'))) {
        exponent = -6;
        return 2;
    }
    if (s[0] == '\xB5') {
        exponent = -6;
        return 1;
    }
    return 0;
}

// Digits from i on, as a number; i moves past them.
double readDigits(std::string_view s, size_t& i, size_t& count) {
    double value = 0;
    count = 0;
    while (i < s.size() && isDigit(s[i])) {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++count;
    }
    return value;
}

double fraction(std::string_view s, size_t& i) {
    double scale = 0.1, value = 0;
    while (i < s.size() && isDigit(s[i])) {
        value += (s[i] - '0') * scale;
        scale /= 10;
        ++i;
    }
    return value;
}

// The unit: letters, %, or the ohm sign, up to the end; FALSE when anything else follows.
bool readUnit(std::string_view s, size_t i, std::string_view& unit) {
    const size_t start = i;
    while (i < s.size()) {
        if (isLetter(s[i]) || s[i] == '%') {
            ++i;
        } else if (s.size() - i >= 2 && s[i] == '\xCE' && s[i + 1] == '\xA9') {
            i += 2; // Ω
        } else {
            return false;
        }
    }
    unit = s.substr(start);
    return true;
}

int compareUnits(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const char x = lower(a[i]), y = lower(b[i]);
        if (x != y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Texts split into runs of digits, compared as numbers, and other runs, compared without
// letter case.
int compareNatural(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) {
                ++ei;
            }
            while (ej < b.size() && isDigit(b[ej])) {
                ++ej;
            }
            std::string_view x = a.substr(i, ei - i), y = b.substr(j, ej - j);
            while (x.size() > 1 && x.front() == '0') {
                x.remove_prefix(1);
            }
            while (y.size() > 1 && y.front() == '0') {
                y.remove_prefix(1);
            }
            if (x.size() != y.size()) {
                return x.size() < y.size() ? -1 : 1;
            }
            if (const int c = x.compare(y); c != 0) {
                return c < 0 ? -1 : 1;
            }
            i = ei;
            j = ej;
            continue;
        }
        const char x = lower(a[i]), y = lower(b[j]);
        if (x != y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) {
        return i < a.size() ? 1 : -1;
    }
    return 0;
}

} // namespace

bool VokReadEngineeringValue(std::string_view text, CVokEngineeringValue& value) {
    const std::string_view s = trim(text);
    size_t i = 0, whole = 0;
    double magnitude = readDigits(s, i, whole);
    int exponent = 0;
    if (whole == 0) {
        // A leading R (R47) is left to text: R2 and R10 are names more often than 0.2 ohm.
        return false;
    } else if (i < s.size() && s[i] == '.') {
        ++i;
        if (i == s.size() || !isDigit(s[i])) {
            return false;
        }
        magnitude += fraction(s, i);
        if (const int n = prefixAt(s.substr(i), exponent); n > 0) {
            i += n;
        }
    } else if (const int n = prefixAt(s.substr(i), exponent); n > 0) {
        i += n;
        // 4K7, 1M5, 4R7: the prefix stands for the decimal point.
        magnitude += fraction(s, i);
    }
    std::string_view unit;
    if (!readUnit(s, i, unit)) {
        return false;
    }
    value.magnitude = magnitude * std::pow(10.0, exponent);
    value.unit = unit;
    return true;
}

int VokCompareValues(std::string_view a, std::string_view b) {
    CVokEngineeringValue x, y;
    const bool xv = VokReadEngineeringValue(a, x), yv = VokReadEngineeringValue(b, y);
    if (xv != yv) {
        return xv ? -1 : 1;
    }
    if (xv) {
        if (const int c = compareUnits(x.unit, y.unit); c != 0) {
            return c;
        }
        // Relative, so that 4K7 and 4.7K are one value despite rounding.
        const double scale = std::fmax(std::fabs(x.magnitude), std::fabs(y.magnitude));
        if (std::fabs(x.magnitude - y.magnitude) > scale * 1e-12) {
            return x.magnitude < y.magnitude ? -1 : 1;
        }
    }
    if (const int c = compareNatural(a, b); c != 0) {
        return c;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
