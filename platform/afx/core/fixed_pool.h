#pragma once

#include <cstddef>
#include <new>

namespace afx_detail {

// Memory for many small objects of one size (list nodes, model properties and rows): blocks are
// carved from large chunks and reused after release, which saves the general heap's per-block
// overhead and keeps neighbours together. Chunks stay with the process for later objects. Used
// from the user-interface thread only. Under AddressSanitizer every block comes from the heap,
// so that a use after free is still caught.
template <std::size_t Size>
class FixedPool {
public:
    static void* Allocate() {
#if defined(__SANITIZE_ADDRESS__)
        return ::operator new(Size);
#else
        Pool& pool = instance();
        if (pool.free == nullptr) {
            pool.grow();
        }
        Free* block = pool.free;
        pool.free = block->next;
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
    static constexpr std::size_t kChunk = 64 * 1024;

    struct Pool {
        Free* free = nullptr;
        void grow() {
            char* chunk = static_cast<char*>(::operator new(kChunk));
            // Linked from the end, so that blocks go out in address order.
            for (std::size_t at = (kChunk / kBlock) * kBlock; at >= kBlock; at -= kBlock) {
                Free* block = reinterpret_cast<Free*>(chunk + at - kBlock);
                block->next = free;
                free = block;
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
