#pragma once

#include <string>
#include <string_view>

// Model strings are bytes; these tell which of them are UTF-8 text.

// The length of the valid UTF-8 sequence at s[i] (1 for ASCII), 0 when there is none: overlong
// forms, surrogates and code points past U+10FFFF are not valid.
size_t VokUtf8SequenceLength(std::string_view s, size_t i);

bool VokIsValidUtf8(std::string_view s);

void VokAppendUtf8(std::string& out, unsigned codePoint);
