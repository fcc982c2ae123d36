#include "afx/core/fixed_pool.h"

#include <cstdint>
#include <sys/mman.h>

namespace afx_detail {

void* AllocatePoolChunk(std::size_t bytes) {
    constexpr std::size_t kLargePage = 2 * 1024 * 1024;
    if (bytes < kLargePage) {
        return ::operator new(bytes);
    }
    // Mapped with a large page's worth of slack, then trimmed to an aligned start: the kernel
    // backs only aligned ranges with large pages.
    const std::size_t mapped = bytes + kLargePage;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(std::uintptr_t{kLargePage} - 1);
    if (aligned > start) {
        ::munmap(raw, aligned - start);
    }
    const std::uintptr_t tail = aligned + bytes;
    if (start + mapped > tail) {
        ::munmap(reinterpret_cast<void*>(tail), start + mapped - tail);
    }
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

} // namespace afx_detail
