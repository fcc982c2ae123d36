#pragma once

#include <QString>

#include "afx/core/cstring.h"

// Text crossing into Qt: UTF-8 when the bytes are valid UTF-8, otherwise Latin-1, so every byte
// string shows as something. Text coming back from Qt (what the user typed) is stored as UTF-8.
QString AfxToQString(const char* psz);
QString AfxToQString(const char* pch, int nLength);
QString AfxToQString(const CString& str);
CString AfxFromQString(const QString& str);
// TRUE for a well-formed UTF-8 sequence (no overlong forms, surrogates or values past U+10FFFF).
bool AfxIsValidUtf8(const char* pch, std::size_t nLength);
