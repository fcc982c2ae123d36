#pragma once

#include <cstddef>
#include <new>

namespace afx_detail {

// Memory for the pools below: a chunk of bytes that stays with the process. Large chunks are
// mapped by themselves, aligned for large pages and advised to use them, so that filling them
// takes a few page faults instead of one per 4 KB; small ones come from the heap.
void* AllocatePoolChunk(std::size_t bytes);

// Memory for many small objects of one size (list nodes, model properties and rows): blocks are
// carved from chunks and reused after release, which saves the general heap's per-block
// overhead and keeps neighbours together. Chunks grow from 64 KB to 4 MB, so that a small table
// stays small and a large one takes few chunks; they stay with the process for later objects,
// and a fresh block is carved only when no released one is left, so memory does not grow when
// one table replaces another. Used from the user-interface thread only. Under AddressSanitizer
// every block comes from the heap, so that a use after free is still caught.
template <std::size_t Size>
class FixedPool {
public:
    static void* Allocate() {
#if defined(__SANITIZE_ADDRESS__)
        return ::operator new(Size);
#else
        Pool& pool = instance();
        if (Free* block = pool.free) {
            pool.free = block->next;
            return block;
        }
        if (pool.next == pool.end) {
            pool.grow();
        }
        void* block = pool.next;
        pool.next += kBlock;
        return block;
#endif
    }

    static void Release(void* p) noexcept {
#if defined(__SANITIZE_ADDRESS__)
        ::operator delete(p);
#else
        if (p == nullptr) {
            return;
        }
        Pool& pool = instance();
        Free* block = static_cast<Free*>(p);
        block->next = pool.free;
        pool.free = block;
#endif
    }

private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t kBlock =
        ((Size < sizeof(Free) ? sizeof(Free) : Size) + alignof(std::max_align_t) / 2 - 1) &
        ~(alignof(std::max_align_t) / 2 - 1);
    static constexpr std::size_t kFirstChunk = 64 * 1024;
    static constexpr std::size_t kLastChunk = 4 * 1024 * 1024;

    struct Pool {
        Free* free = nullptr;
        // The untouched rest of the newest chunk: blocks are carved in address order, and pages
        // are touched only as blocks are handed out.
        char* next = nullptr;
        char* end = nullptr;
        std::size_t chunk = kFirstChunk;
        void grow() {
            next = static_cast<char*>(AllocatePoolChunk(chunk));
            end = next + (chunk / kBlock) * kBlock;
            if (chunk < kLastChunk) {
                chunk *= 2;
            }
        }
    };
    static Pool& instance() {
        static Pool pool;
        return pool;
    }
};

} // namespace afx_detail

// Gives a class pooled allocation of its own objects.
#define AFX_DECLARE_POOLED(class_name)                                                             \
    static void* operator new(std::size_t n) {                                                     \
        return n == sizeof(class_name) ? afx_detail::FixedPool<sizeof(class_name)>::Allocate()     \
                                       : ::operator new(n);                                        \
    }                                                                                              \
    static void operator delete(void* p, std::size_t n) noexcept {                                 \
        if (n == sizeof(class_name)) {                                                             \
            afx_detail::FixedPool<sizeof(class_name)>::Release(p);                                 \
        } else {                                                                                   \
            ::operator delete(p);                                                                  \
        }                                                                                          \
    }
