#include "afx/core/string_rep.h"

#include <algorithm>
#include <limits>
#include <new>

namespace afx_detail {

void StringRep::reserve(std::size_t n) {
    if (n <= capacity()) {
        return;
    }
    if (n > std::numeric_limits<std::uint32_t>::max() - 1) {
        throw std::bad_alloc();
    }
    // Grow by half again at least, so that appending in a loop stays linear.
    const std::size_t cap = std::min<std::size_t>(std::max(n, capacity() + capacity() / 2),
                                                  std::numeric_limits<std::uint32_t>::max() - 1);
    char* fresh = new char[cap + 1];
    const std::size_t n0 = size();
    std::memcpy(fresh, data(), n0);
    fresh[n0] = '\0';
    release();
    m_heap.ptr = fresh;
    m_heap.size = n0;
    m_heap.cap = static_cast<std::uint32_t>(cap);
    m_heap.marker = 0xFF;
}

void StringRep::assign(const char* p, std::size_t n) {
    if (n > capacity()) {
        // A fresh block of the exact size: most strings are assigned once and never grow.
        char* fresh = new char[n + 1];
        std::memcpy(fresh, p, n);
        fresh[n] = '\0';
        release();
        m_heap.ptr = fresh;
        m_heap.size = n;
        m_heap.cap = static_cast<std::uint32_t>(n);
        m_heap.marker = 0xFF;
        return;
    }
    std::memmove(data(), p, n);
    setSize(n);
}

void StringRep::append(const char* p, std::size_t n) {
    const std::size_t old = size();
    if (old + n > capacity()) {
        // p may point into this string; keep it valid across the reallocation.
        const std::size_t offset = static_cast<std::size_t>(p - data());
        const bool inside = p >= data() && p < data() + old;
        reserve(old + n);
        if (inside) {
            p = data() + offset;
        }
    }
    std::memmove(data() + old, p, n);
    setSize(old + n);
}

void StringRep::insert(std::size_t pos, const char* p, std::size_t n) {
    StringRep tail(data() + pos, size() - pos);
    StringRep piece(p, n);
    setSize(pos);
    append(piece.data(), piece.size());
    append(tail.data(), tail.size());
}

void StringRep::erase(std::size_t pos, std::size_t n) {
    const std::size_t old = size();
    if (pos >= old) {
        return;
    }
    n = std::min(n, old - pos);
    std::memmove(data() + pos, data() + pos + n, old - pos - n);
    setSize(old - n);
}

} // namespace afx_detail
