#include "afx/core/fixed_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// A size of its own, so that no other pool user shares the pool under test.
struct Probe {
    AFX_DECLARE_POOLED(Probe)
    std::uint64_t words[17];
};

// Enough blocks to run through the small chunks into several large, page-aligned ones.
constexpr int kCount = 100000;

std::vector<Probe*> makeProbes() {
    std::vector<Probe*> probes;
    for (int i = 0; i < kCount; ++i) {
        auto* p = new Probe;
        for (std::uint64_t& w : p->words) {
            w = static_cast<std::uint64_t>(i);
        }
        probes.push_back(p);
    }
    return probes;
}

TEST(FixedPool, BlocksAcrossChunkSizesNeverOverlap) {
    std::vector<Probe*> probes = makeProbes();
    std::set<std::uintptr_t> starts;
    for (int i = 0; i < kCount; ++i) {
        for (std::uint64_t w : probes[static_cast<size_t>(i)]->words) {
            ASSERT_EQ(w, static_cast<std::uint64_t>(i)) << "block " << i << " was overwritten";
        }
        starts.insert(reinterpret_cast<std::uintptr_t>(probes[static_cast<size_t>(i)]));
    }
    EXPECT_EQ(starts.size(), static_cast<size_t>(kCount));
    for (Probe* p : probes) {
        delete p;
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// A table that replaces another of the same size takes the blocks the first one gave back.
TEST(FixedPool, ReleasedBlocksServeTheNextObjectsBeforeFreshOnes) {
    std::vector<Probe*> first = makeProbes();
    const std::set<Probe*> released(first.begin(), first.end());
    for (Probe* p : first) {
        delete p;
    }
    std::vector<Probe*> second = makeProbes();
    for (Probe* p : second) {
        EXPECT_EQ(released.count(p), 1u);
    }
    for (Probe* p : second) {
        delete p;
    }
}
#endif

} // namespace
