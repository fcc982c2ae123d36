/*
 * Carries out the searching, cutting, editing and formatting of the byte string. Positions come in
 * as int, are clamped or rejected, and only then used as unsigned offsets; search results go back
 * through one helper that turns "not found" into -1. Replacing text and formatting build their
 * result in a separate buffer and swap it in at the end, so their inputs may point into the string
 * itself. Loading from resources goes through one function pointer shared by all strings.
 */
#include "afx/core/cstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
int index(size_t at) {
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}
// Null until a loader is installed; until then every LoadString call returns FALSE.
CString::StringLoader theStringLoader = nullptr;
} // namespace

// Stops at the first NUL byte, whereas operator== compares the full lengths, so the two can
// disagree on strings with embedded NULs.
int CString::Compare(const char* psz) const {
    return std::strcmp(GetString(), psz ? psz : "");
}

int CString::CompareNoCase(const char* psz) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(GetString());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
    for (;; ++a, ++b) {
        const int ca = static_cast<unsigned char>(asciiLower(static_cast<char>(*a)));
        const int cb = static_cast<unsigned char>(asciiLower(static_cast<char>(*b)));
        // A zero in ca with equal bytes means both strings ended together; if just one ends, the
        // bytes differ and the shorter string sorts first. Bytes count as unsigned, so those above
        // 127 sort after ASCII.
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

CString& CString::MakeUpper() {
    std::transform(m_str.data(), m_str.data() + m_str.size(), m_str.data(), asciiUpper);
    return *this;
}

CString& CString::MakeLower() {
    std::transform(m_str.data(), m_str.data() + m_str.size(), m_str.data(), asciiLower);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_str.data(), m_str.data() + m_str.size());
    return *this;
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft() {
    const std::string_view v = view();
    size_t i = 0;
    while (i < v.size() && isSpace(v[i])) {
        ++i;
    }
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    const std::string_view v = view();
    size_t n = v.size();
    while (n > 0 && isSpace(v[n - 1])) {
        --n;
    }
    m_str.resize(n);
    return *this;
}

CString& CString::Trim(char chTarget) {
    return TrimRight(chTarget).TrimLeft(chTarget);
}

CString& CString::TrimLeft(char chTarget) {
    // When every byte matches, the search gives npos and the minimum turns it into the full
    // length, so "xxx" trimmed of 'x' becomes empty.
    m_str.erase(0, std::min(view().find_first_not_of(chTarget), m_str.size()));
    return *this;
}

CString& CString::TrimRight(char chTarget) {
    const size_t last = view().find_last_not_of(chTarget);
    // The index of the last byte to keep becomes a length by adding one: "abxx" trimmed of 'x'
    // gives index 1 and length 2.
    m_str.resize(last == std::string_view::npos ? 0 : last + 1);
    return *this;
}

CString& CString::TrimLeft(const char* pszTargets) {
    m_str.erase(0, std::min(view().find_first_not_of(sv(pszTargets)), m_str.size()));
    return *this;
}

CString& CString::TrimRight(const char* pszTargets) {
    const size_t last = view().find_last_not_of(sv(pszTargets));
    m_str.resize(last == std::string_view::npos ? 0 : last + 1);
    return *this;
}

int CString::Find(char ch, int nStart) const {
    if (nStart < 0 || nStart >= GetLength()) {
        return -1;
    }
    return index(view().find(ch, static_cast<size_t>(nStart)));
}

int CString::Find(const char* pszSub, int nStart) const {
    // A start equal to the length is allowed here, unlike in the single character search, so an
    // empty pszSub is found at the very end.
    if (pszSub == nullptr || nStart < 0 || nStart > GetLength()) {
        return -1;
    }
    return index(view().find(pszSub, static_cast<size_t>(nStart)));
}

int CString::ReverseFind(char ch) const {
    return index(view().rfind(ch));
}

int CString::FindOneOf(const char* pszCharSet) const {
    return index(view().find_first_of(sv(pszCharSet)));
}

CString CString::Left(int nCount) const {
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(view().substr(0, static_cast<size_t>(nCount)));
}

CString CString::Right(int nCount) const {
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(view().substr(m_str.size() - static_cast<size_t>(nCount)));
}

CString CString::Mid(int nFirst) const {
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const {
    // The start is clamped first because the limit for the count depends on it: on "abcde", Mid(3,
    // 10) gets a count of 2 and returns "de". A negative start becomes 0 without shortening the
    // count.
    nFirst = std::clamp(nFirst, 0, GetLength());
    nCount = std::clamp(nCount, 0, GetLength() - nFirst);
    return CString(view().substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::SpanIncluding(const char* pszCharSet) const {
    // If all bytes belong to the set, the search gives npos, which substr takes as "up to the
    // end". A null set matches nothing and gives an empty result.
    return CString(view().substr(0, view().find_first_not_of(sv(pszCharSet))));
}

CString CString::SpanExcluding(const char* pszCharSet) const {
    return CString(view().substr(0, view().find_first_of(sv(pszCharSet))));
}

// Skips leading separators, so runs of them yield no empty tokens. On "a,,b" with "," and iStart
// 0, the first call returns "a" and sets iStart to 2, the second returns "b" and sets 4, and the
// third returns an empty string and sets -1.
CString CString::Tokenize(const char* pszTokens, int& iStart) const {
    const std::string_view tokens = sv(pszTokens);
    const std::string_view v = view();
    if (iStart < 0 || iStart >= GetLength()) {
        iStart = -1;
        return CString();
    }
    const size_t begin = v.find_first_not_of(tokens, static_cast<size_t>(iStart));
    if (begin == std::string_view::npos) {
        iStart = -1;
        return CString();
    }
    size_t end = v.find_first_of(tokens, begin);
    if (end == std::string_view::npos) {
        end = v.size();
    }
    iStart = static_cast<int>(std::min(end + 1, v.size()));
    return CString(v.substr(begin, end - begin));
}

int CString::Replace(char chOld, char chNew) {
    int n = 0;
    char* p = m_str.data();
    for (size_t i = 0; i < m_str.size(); ++i) {
        if (p[i] == chOld) {
            p[i] = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(const char* pszOld, const char* pszNew) {
    // An empty search text would match without moving forward, and the loop below would never end.
    if (pszOld == nullptr || *pszOld == '\0') {
        return 0;
    }
    const std::string_view from(pszOld);
    const std::string_view to = sv(pszNew);
    const std::string_view v = view();
    afx_detail::StringRep out;
    out.reserve(v.size());
    int n = 0;
    size_t pos = 0;
    // The search resumes behind the match in the old text, so inserted text is not searched again
    // and matches do not overlap: "aaa" with "aa" replaced by "b" becomes "ba" and counts 1.
    for (size_t at; (at = v.find(from, pos)) != std::string_view::npos; pos = at + from.size()) {
        out.append(v.data() + pos, at - pos);
        out.append(to.data(), to.size());
        ++n;
    }
    out.append(v.data() + pos, v.size() - pos);
    m_str.swap(out);
    return n;
}

int CString::Remove(char ch) {
    char* begin = m_str.data();
    // std::remove only moves the kept bytes forward and returns their new end; the resize below
    // drops the leftover tail.
    char* end = std::remove(begin, begin + m_str.size(), ch);
    const size_t removed = static_cast<size_t>(begin + m_str.size() - end);
    m_str.resize(m_str.size() - removed);
    return static_cast<int>(removed);
}

int CString::Insert(int nIndex, char ch) {
    // A negative index inserts at the front and one past the end appends.
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_str.insert(static_cast<size_t>(nIndex), &ch, 1);
    return GetLength();
}

int CString::Insert(int nIndex, const char* psz) {
    nIndex = std::clamp(nIndex, 0, GetLength());
    const std::string_view piece = sv(psz);
    m_str.insert(static_cast<size_t>(nIndex), piece.data(), piece.size());
    return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
    if (nIndex >= 0 && nIndex < GetLength() && nCount > 0) {
        m_str.erase(static_cast<size_t>(nIndex), static_cast<size_t>(nCount));
    }
    return GetLength();
}

void CString::FormatV(const char* pszFormat, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // writing pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    // A formatting error leaves the string empty rather than with its old text.
    if (n < 0) {
        m_str.clear();
        return;
    }
    afx_detail::StringRep out;
    out.resize(static_cast<size_t>(n));
    // The size passed is one more than the text, for the NUL that vsnprintf writes after the n
    // characters.
    std::vsnprintf(out.data(), static_cast<size_t>(n) + 1, pszFormat, args);
    m_str.swap(out);
}

void CString::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(const char* pszFormat, ...) {
    // The new text is complete before this string changes, so arguments may point into this
    // string.
    CString tail;
    va_list args;
    va_start(args, pszFormat);
    tail.FormatV(pszFormat, args);
    va_end(args);
    *this += tail;
}

BOOL CString::LoadString(UINT nID) {
    return theStringLoader != nullptr && theStringLoader(nID, *this);
}

void CString::SetStringLoader(StringLoader loader) {
    // Replaces the earlier loader for all strings; null switches loading off.
    theStringLoader = loader;
}
