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
CString::StringLoader theStringLoader = nullptr;
} // namespace

int CString::Compare(const char* psz) const {
    return std::strcmp(m_str.c_str(), psz ? psz : "");
}

int CString::CompareNoCase(const char* psz) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
    for (;; ++a, ++b) {
        const int ca = static_cast<unsigned char>(asciiLower(static_cast<char>(*a)));
        const int cb = static_cast<unsigned char>(asciiLower(static_cast<char>(*b)));
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

CString& CString::MakeUpper() {
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), asciiUpper);
    return *this;
}

CString& CString::MakeLower() {
    std::transform(m_str.begin(), m_str.end(), m_str.begin(), asciiLower);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_str.size() && isSpace(m_str[i])) {
        ++i;
    }
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    size_t n = m_str.size();
    while (n > 0 && isSpace(m_str[n - 1])) {
        --n;
    }
    m_str.resize(n);
    return *this;
}

CString& CString::Trim(char chTarget) {
    return TrimRight(chTarget).TrimLeft(chTarget);
}

CString& CString::TrimLeft(char chTarget) {
    m_str.erase(0, std::min(m_str.find_first_not_of(chTarget), m_str.size()));
    return *this;
}

CString& CString::TrimRight(char chTarget) {
    const size_t last = m_str.find_last_not_of(chTarget);
    m_str.resize(last == std::string::npos ? 0 : last + 1);
    return *this;
}

CString& CString::TrimLeft(const char* pszTargets) {
    m_str.erase(0, std::min(m_str.find_first_not_of(pszTargets ? pszTargets : ""), m_str.size()));
    return *this;
}

CString& CString::TrimRight(const char* pszTargets) {
    const size_t last = m_str.find_last_not_of(pszTargets ? pszTargets : "");
    m_str.resize(last == std::string::npos ? 0 : last + 1);
    return *this;
}

int CString::Find(char ch, int nStart) const {
    if (nStart < 0 || nStart >= GetLength()) {
        return -1;
    }
    const size_t at = m_str.find(ch, static_cast<size_t>(nStart));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* pszSub, int nStart) const {
    if (pszSub == nullptr || nStart < 0 || nStart > GetLength()) {
        return -1;
    }
    const size_t at = m_str.find(pszSub, static_cast<size_t>(nStart));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
    const size_t at = m_str.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* pszCharSet) const {
    const size_t at = m_str.find_first_of(pszCharSet ? pszCharSet : "");
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int nCount) const {
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(m_str.substr(0, static_cast<size_t>(nCount)));
}

CString CString::Right(int nCount) const {
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(m_str.substr(m_str.size() - static_cast<size_t>(nCount)));
}

CString CString::Mid(int nFirst) const {
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const {
    nFirst = std::clamp(nFirst, 0, GetLength());
    nCount = std::clamp(nCount, 0, GetLength() - nFirst);
    return CString(m_str.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::SpanIncluding(const char* pszCharSet) const {
    const size_t n = m_str.find_first_not_of(pszCharSet ? pszCharSet : "");
    return CString(m_str.substr(0, n));
}

CString CString::SpanExcluding(const char* pszCharSet) const {
    const size_t n = m_str.find_first_of(pszCharSet ? pszCharSet : "");
    return CString(m_str.substr(0, n));
}

CString CString::Tokenize(const char* pszTokens, int& iStart) const {
    const char* tokens = pszTokens ? pszTokens : "";
    if (iStart < 0 || iStart >= GetLength()) {
        iStart = -1;
        return CString();
    }
    const size_t begin = m_str.find_first_not_of(tokens, static_cast<size_t>(iStart));
    if (begin == std::string::npos) {
        iStart = -1;
        return CString();
    }
    size_t end = m_str.find_first_of(tokens, begin);
    if (end == std::string::npos) {
        end = m_str.size();
    }
    iStart = static_cast<int>(std::min(end + 1, m_str.size()));
    return CString(m_str.substr(begin, end - begin));
}

int CString::Replace(char chOld, char chNew) {
    int n = 0;
    for (char& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    }
    return n;
}

int CString::Replace(const char* pszOld, const char* pszNew) {
    if (pszOld == nullptr || *pszOld == '\0') {
        return 0;
    }
    const std::string from(pszOld);
    const std::string to(pszNew ? pszNew : "");
    std::string out;
    out.reserve(m_str.size());
    int n = 0;
    size_t pos = 0;
    for (size_t at; (at = m_str.find(from, pos)) != std::string::npos; pos = at + from.size()) {
        out.append(m_str, pos, at - pos);
        out += to;
        ++n;
    }
    out.append(m_str, pos, std::string::npos);
    m_str.swap(out);
    return n;
}

int CString::Remove(char ch) {
    const size_t before = m_str.size();
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int nIndex, char ch) {
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_str.insert(static_cast<size_t>(nIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, const char* psz) {
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_str.insert(static_cast<size_t>(nIndex), psz ? psz : "");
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
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
        return;
    }
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), pszFormat, args);
    out.resize(static_cast<size_t>(n));
    m_str.swap(out);
}

void CString::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(const char* pszFormat, ...) {
    CString tail;
    va_list args;
    va_start(args, pszFormat);
    tail.FormatV(pszFormat, args);
    va_end(args);
    m_str += tail.m_str;
}

BOOL CString::LoadString(UINT nID) {
    return theStringLoader != nullptr && theStringLoader(nID, *this);
}

void CString::SetStringLoader(StringLoader loader) {
    theStringLoader = loader;
}
