/*
 * Defines the handle types, packing helpers, geometry classes and message structures that the
 * window code exchanges. Message parameters are built from 16-bit halves with the MAKE helpers and
 * taken apart with LOWORD, HIWORD or the signed coordinate readers. CPoint, CSize and CRect add
 * behaviour to the plain structures by inheritance and add no data, so they can be passed where
 * the plain form or a pointer to it is wanted.
 */
#pragma once

#include <cstdint>

#include "afx/core/afx_types.h"

// Handles are opaque tokens looked up in tables of the framework; they are never dereferenced,
// so a stale one is detected instead of reaching freed memory.
struct HWND__;
// Each handle kind has its own incomplete type, so the compiler rejects, for example, a menu
// handle passed as a window handle.
struct HINSTANCE__;
struct HMENU__;
struct HKEY__;
struct HICON__;
struct HCURSOR__;
struct HBRUSH__;
struct HFONT__;
struct HACCEL__;
struct HDROP__;
using HWND = HWND__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE__*;
using HMENU = HMENU__*;
using HKEY = HKEY__*;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HACCEL = HACCEL__*;
using HDROP = HDROP__*;
using ATOM = WORD;
using COLORREF = DWORD;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using PHKEY = HKEY*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr WORD LOWORD(std::uintptr_t l) {
    return static_cast<WORD>(l & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t l) {
    // For 0x00050003 this gives 5 and LOWORD gives 3. Bits above the lower 32 are dropped.
    return static_cast<WORD>((l >> 16) & 0xFFFF);
}
constexpr DWORD MAKELONG(WORD lo, WORD hi) {
    // The high half is widened before the shift; a WORD would be promoted to signed int, and
    // 0x8000 or more would reach the sign bit.
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return MAKELONG(lo, hi);
}
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(MAKELONG(lo, hi));
}
// A colour is 0x00bbggrr.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    // RGB(255, 128, 0) is 0x000080FF.
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF rgb) {
    return static_cast<BYTE>(rgb & 0xFF);
}
constexpr BYTE GetGValue(COLORREF rgb) {
    return static_cast<BYTE>((rgb >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF rgb) {
    return static_cast<BYTE>((rgb >> 16) & 0xFF);
}
// Coordinates packed into a message parameter are signed 16-bit values.
constexpr int GET_X_LPARAM(LPARAM l) {
    // The cast to short restores the sign: a low word of 0xFFFE is -2, as happens for points left
    // of the origin.
    return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(l)));
}
constexpr int GET_Y_LPARAM(LPARAM l) {
    return static_cast<short>(HIWORD(static_cast<std::uintptr_t>(l)));
}

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    // Implicit on purpose of use: a plain POINT is accepted wherever a CPoint is expected.
    CPoint(POINT pt) : POINT(pt) {}
    // A point packed into a message parameter (x low, y high).
    explicit CPoint(LPARAM l) : POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)} {}
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const CPoint& a, const CPoint& b) { return !(a == b); }
    // Gives the object's own address, so a function that writes through the pointer changes this
    // point.
    operator LPPOINT() { return this; }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    CSize(SIZE s) : SIZE(s) {}
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
    friend bool operator!=(const CSize& a, const CSize& b) { return !(a == b); }
};

// The left and top edges belong to the rectangle, the right and bottom edges do not. Nothing
// forces left <= right or top <= bottom; call NormalizeRect when the corners may be swapped.
class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // Origin (10, 20) with size 30 by 40 gives the edges 10, 20, 40, 60.
    CRect(POINT topLeft, SIZE size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative when the edges are swapped.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half: edges 0 and 5 give 2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Swapped edges count as empty too. The rectangle (5, 5, 5, 9) is empty but not null, since
    // null needs all four edges at zero.
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT pt) const {
        // (0, 0, 10, 10) contains (9, 9) but not (10, 10), so a point on the border of two
        // adjoining rectangles belongs to just one.
        return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom;
    }
    void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT pt) { OffsetRect(pt.x, pt.y); }
    // Both sides move, so the width grows by twice dx: 10 wide with dx = 3 becomes 16.
    void InflateRect(int dx, int dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    // Deflating too far swaps the edges: 4 wide with dx = 3 becomes -2, which IsRectEmpty reports
    // as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void NormalizeRect();

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    friend bool operator==(const CRect& a, const CRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    friend bool operator!=(const CRect& a, const CRect& b) { return !(a == b); }
};

// Each axis is handled on its own: (10, 0, 2, 5) becomes (2, 0, 10, 5).
inline void CRect::NormalizeRect() {
    if (left > right) {
        LONG t = left;
        left = right;
        right = t;
    }
    if (top > bottom) {
        LONG t = top;
        top = bottom;
        bottom = t;
    }
}

// PreCreateWindow receives this by reference and may change it before the window is made. The
// height stands before the width and y before x, which matters for positional initialization.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCTSTR lpszName;
    LPCTSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// The header every WM_NOTIFY notification starts with.
struct NMHDR {
    // As the header is the first member of a larger notification structure, a pointer to it can be
    // cast to that structure once the code is known.
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

// Start from an empty initializer, as the view class does, so that the fields left unset are null
// or zero.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCTSTR lpszMenuName;
    LPCTSTR lpszClassName;
};
using LPWNDCLASS = WNDCLASS*;
