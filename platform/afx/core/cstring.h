/*
 * Declares the string class and defines its short operations inline on a single StringRep member.
 * The length is stored, not found by looking for a NUL, so views, joining and the comparison
 * operators cover embedded NUL bytes, while the operations that take a plain pointer measure it
 * with strlen. Construction, assignment, joining and comparison treat a null pointer as empty
 * text. Changing operations work in place and many return the string itself for chaining; the
 * cutting ones return new strings.
 */
#pragma once

#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

#include "afx/core/afx_types.h"
#include "afx/core/string_rep.h"

// 8-bit string: bytes are kept exactly; letter case operations touch ASCII letters only, so UTF-8
// text survives them.
class CString {
public:
    CString() = default;
    CString(const char* psz) {
        if (psz != nullptr) {
            m_str.assign(psz, std::strlen(psz));
        }
    }
    // Copies exactly nLength bytes, NULs included, so pch must point to at least that many. A null
    // pointer or a length below 1 gives an empty string.
    CString(const char* pch, int nLength) {
        if (pch != nullptr && nLength > 0) {
            m_str.assign(pch, static_cast<std::size_t>(nLength));
        }
    }
    // Repeats one character: ('x', 3) gives "xxx", and a count below 1 gives an empty string.
    CString(char ch, int nRepeat = 1) {
        m_str.resize(nRepeat > 0 ? static_cast<std::size_t>(nRepeat) : 0, ch);
    }
    CString(const std::string& s) : m_str(s.data(), s.size()) {}
    CString(std::string_view s) : m_str(s.data(), s.size()) {}

    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    // There is no range check here or in SetAt: i must lie between 0 and the length minus 1.
    char GetAt(int i) const { return m_str.data()[static_cast<std::size_t>(i)]; }
    void SetAt(int i, char ch) { m_str.data()[static_cast<std::size_t>(i)] = ch; }
    char operator[](int i) const { return GetAt(i); }

    // Points into the string's own buffer, so don't keep the pointer after the string is changed
    // or destroyed. The same holds for GetString and view.
    operator const char*() const { return m_str.data(); }
    // Use this for the variable arguments of printf-style calls, where the implicit conversion
    // above does not take place.
    const char* GetString() const { return m_str.data(); }
    std::string str() const { return std::string(m_str.view()); }
    std::string_view view() const { return m_str.view(); }

    CString& operator=(const char* psz) {
        m_str.assign(psz != nullptr ? psz : "", psz != nullptr ? std::strlen(psz) : 0);
        return *this;
    }
    CString& operator=(char ch) {
        m_str.assign(&ch, 1);
        return *this;
    }
    // Takes the stored length, so embedded NULs are carried over; the pointer form below stops at
    // the first one.
    CString& operator+=(const CString& s) {
        m_str.append(s.m_str.data(), s.m_str.size());
        return *this;
    }
    CString& operator+=(const char* psz) {
        if (psz != nullptr) {
            m_str.append(psz, std::strlen(psz));
        }
        return *this;
    }
    CString& operator+=(char ch) {
        m_str.append(&ch, 1);
        return *this;
    }
    void Append(const char* pch, int nLength) {
        if (pch != nullptr && nLength > 0) {
            m_str.append(pch, static_cast<std::size_t>(nLength));
        }
    }

    friend CString operator+(const CString& a, const CString& b) {
        return concat(a.view(), b.view());
    }
    friend CString operator+(const CString& a, const char* b) { return concat(a.view(), sv(b)); }
    friend CString operator+(const char* a, const CString& b) { return concat(sv(a), b.view()); }
    friend CString operator+(const CString& a, char b) {
        return concat(a.view(), std::string_view(&b, 1));
    }
    friend CString operator+(char a, const CString& b) {
        return concat(std::string_view(&a, 1), b.view());
    }

    friend bool operator==(const CString& a, const CString& b) { return a.view() == b.view(); }
    // The mixed overloads are needed because a string also converts to const char*: without them,
    // comparing with a literal would be ambiguous between this class's operator and the built-in
    // pointer comparison.
    friend bool operator==(const CString& a, const char* b) { return a.view() == sv(b); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    // Orders by unsigned bytes, and a prefix comes first: "ab" is less than "abc".
    friend bool operator<(const CString& a, const CString& b) { return a.view() < b.view(); }

    // <0, 0, >0 like strcmp; the no-case form folds ASCII letters only.
    int Compare(const char* psz) const;
    int CompareNoCase(const char* psz) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // White space is blank, tab, line feed, carriage return, vertical tab and form feed.
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(char chTarget);
    CString& TrimLeft(char chTarget);
    CString& TrimRight(char chTarget);
    // Removes any bytes found in the set, in whatever order they occur; a null or empty set
    // removes nothing.
    CString& TrimLeft(const char* pszTargets);
    CString& TrimRight(const char* pszTargets);

    // Byte index of the first match at or after nStart, -1 when none.
    int Find(char ch, int nStart = 0) const;
    int Find(const char* pszSub, int nStart = 0) const;
    // Index of the last match, or -1: for '/' in "a/b/c" it is 3.
    int ReverseFind(char ch) const;
    int FindOneOf(const char* pszCharSet) const;

    // Out-of-range arguments are clamped, as callers of the class library expect.
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString SpanIncluding(const char* pszCharSet) const;
    CString SpanExcluding(const char* pszCharSet) const;
    // Start with iStart at 0 and pass the same variable to each call. The end is reached when it
    // becomes -1, and the string returned with that is not a token.
    CString Tokenize(const char* pszTokens, int& iStart) const;

    // Both Replace forms and Remove return how many matches they handled; Insert and Delete return
    // the new length.
    int Replace(char chOld, char chNew);
    int Replace(const char* pszOld, const char* pszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, const char* psz);
    int Delete(int nIndex, int nCount = 1);

    // The attribute makes the compiler check arguments against the format. The hidden this counts
    // as the first parameter, so the format is number 2 and the arguments start at 3.
    void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    // Uses up args; the caller still has to call va_end and must not read further arguments from
    // it.
    void FormatV(const char* pszFormat, va_list args);

    // Loads string resource nID through the installed resource lookup; FALSE when none has it.
    BOOL LoadString(UINT nID);

    // The UI layer installs the lookup that walks its resource modules.
    using StringLoader = BOOL (*)(UINT nID, CString& out);
    static void SetStringLoader(StringLoader loader);

private:
    // Building a string_view from a null pointer is undefined, so optional pointers pass through
    // here first.
    static std::string_view sv(const char* p) {
        return p != nullptr ? std::string_view(p) : std::string_view();
    }
    static CString concat(std::string_view a, std::string_view b) {
        CString out;
        // Reserving the total first lets both appends fit without growing the buffer in between.
        out.m_str.reserve(a.size() + b.size());
        out.m_str.append(a.data(), a.size());
        out.m_str.append(b.data(), b.size());
        return out;
    }

    afx_detail::StringRep m_str;
};

// Stops the build if a new member or a virtual function changes the size of the string.
static_assert(sizeof(CString) == 24);
