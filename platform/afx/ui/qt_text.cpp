/*
 * Converts text between the framework's byte strings and QString. The AfxToQString() overloads
 * meet in the one that takes a pointer and a length, which lets AfxIsValidUtf8() choose one
 * decoder for the whole string. AfxFromQString() writes UTF-8 in either case, so text that was
 * read as Latin-1 goes back as different bytes.
 */
#include "afx/ui/qt_text.h"

#include <cstring>

bool AfxIsValidUtf8(const char* pch, std::size_t nLength) {
    const auto* s = reinterpret_cast<const unsigned char*>(pch);
    std::size_t i = 0;
    while (i < nLength) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n;
        unsigned int cp;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // i + n is the index of the last continuation byte: E2 82 AC passes with 0 + 2 < 3, a
        // cut-off E2 82 fails.
        if (i + n >= nLength) {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        // The lead byte alone does not rule these out: E0 80 80 decodes to 0, which is below 0x800
        // and so overlong.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += n + 1;
    }
    return true;
}

QString AfxToQString(const char* pch, int nLength) {
    if (pch == nullptr || nLength <= 0) {
        return QString();
    }
    auto n = static_cast<std::size_t>(nLength);
    if (AfxIsValidUtf8(pch, n)) {
        return QString::fromUtf8(pch, static_cast<qsizetype>(n));
    }
    return QString::fromLatin1(pch, static_cast<qsizetype>(n));
}

QString AfxToQString(const char* psz) {
    return psz != nullptr ? AfxToQString(psz, static_cast<int>(std::strlen(psz))) : QString();
}

QString AfxToQString(const CString& str) {
    return AfxToQString(str.GetString(), str.GetLength());
}

CString AfxFromQString(const QString& str) {
    QByteArray utf8 = str.toUtf8();
    return CString(utf8.constData(), static_cast<int>(utf8.size()));
}
