#pragma once

#include <cstddef>
#include <cstdint>

// The scalar types and constants that the class library's interfaces are written in.
using BOOL = int;
using UINT = unsigned int;
using BYTE = unsigned char;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPCTSTR = const char*;
using LPTSTR = char*;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
using TCHAR = char;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// A position in a linked collection; opaque to callers.
struct __POSITION {};
using POSITION = __POSITION*;
