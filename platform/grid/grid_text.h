#pragma once

#include <QString>

#include <string_view>

#include "afx/core/cstring.h"

// Cell texts are bytes. They show as UTF-8 when they are valid UTF-8 and as Latin-1 otherwise;
// what the user types is stored as UTF-8.
QString GXTextToQString(std::string_view text);
inline QString GXTextToQString(const CString& text) {
    return GXTextToQString(text.view());
}
CString GXTextFromQString(const QString& text);
