#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace afx_detail {

// The bytes of a CString in 24 bytes: up to 22 bytes are kept in place, longer texts on the heap.
// Model objects hold two strings each and there are millions of them, so the size counts.
// The last byte tells the forms apart: 0xFF for the heap form, otherwise 22 minus the length,
// which makes it the terminating NUL of a 22-byte text kept in place.
class StringRep {
public:
    static constexpr std::size_t kInline = 22;

    StringRep() noexcept { setSmall(0); }
    StringRep(const char* p, std::size_t n) {
        setSmall(0);
        assign(p, n);
    }
    StringRep(const StringRep& o) : StringRep(o.data(), o.size()) {}
    StringRep(StringRep&& o) noexcept {
        std::memcpy(static_cast<void*>(this), &o, sizeof(*this));
        o.setSmall(0);
    }
    StringRep& operator=(const StringRep& o) {
        if (this != &o) {
            assign(o.data(), o.size());
        }
        return *this;
    }
    StringRep& operator=(StringRep&& o) noexcept {
        if (this != &o) {
            release();
            std::memcpy(static_cast<void*>(this), &o, sizeof(*this));
            o.setSmall(0);
        }
        return *this;
    }
    ~StringRep() { release(); }

    bool isHeap() const { return static_cast<unsigned char>(m_bytes[23]) == 0xFF; }
    std::size_t size() const {
        return isHeap() ? m_heap.size : kInline - static_cast<unsigned char>(m_bytes[23]);
    }
    bool empty() const { return size() == 0; }
    const char* data() const { return isHeap() ? m_heap.ptr : m_bytes; }
    char* data() { return isHeap() ? m_heap.ptr : m_bytes; }
    std::size_t capacity() const { return isHeap() ? m_heap.cap : kInline; }
    std::string_view view() const { return std::string_view(data(), size()); }

    void clear() { setSize(0); }

    // Room for n bytes (and the NUL); the text is kept.
    void reserve(std::size_t n);
    void resize(std::size_t n, char fill = '\0') {
        const std::size_t old = size();
        if (n > old) {
            reserve(n);
            std::memset(data() + old, static_cast<unsigned char>(fill), n - old);
        }
        setSize(n);
    }
    void assign(const char* p, std::size_t n);
    void append(const char* p, std::size_t n);
    void insert(std::size_t pos, const char* p, std::size_t n);
    void erase(std::size_t pos, std::size_t n);
    void swap(StringRep& o) noexcept {
        StringRep t(std::move(o));
        o = std::move(*this);
        *this = std::move(t);
    }

private:
    struct Heap {
        char* ptr;
        std::size_t size;
        std::uint32_t cap;
        unsigned char pad[3];
        unsigned char marker;
    };
    static_assert(sizeof(Heap) == 24);

    void setSmall(std::size_t n) {
        m_bytes[23] = static_cast<char>(kInline - n);
        m_bytes[n] = '\0';
    }
    void setSize(std::size_t n) {
        if (isHeap()) {
            m_heap.size = n;
            m_heap.ptr[n] = '\0';
        } else {
            setSmall(n);
        }
    }
    void release() {
        if (isHeap()) {
            delete[] m_heap.ptr;
        }
    }

    union {
        char m_bytes[24];
        Heap m_heap;
    };
};

} // namespace afx_detail
