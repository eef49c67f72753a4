#include "platform/ui/paint/scratch_pool.hpp"

#include <gtest/gtest.h>

namespace ui {
namespace {

std::vector<std::uint8_t> bufferOf(std::size_t bytes) {
    std::vector<std::uint8_t> buffer(bytes);
    buffer.shrink_to_fit();
    return buffer;
}

TEST(ScratchPool, HandsOutTheSmallestKeptBufferThatFits) {
    ScratchPool pool;
    std::vector<std::uint8_t> large = bufferOf(400 << 10), small = bufferOf(200 << 10);
    const std::uint8_t* largeAt = large.data();
    const std::uint8_t* smallAt = small.data();
    pool.give(std::move(large));
    pool.give(std::move(small));
    std::vector<std::uint8_t> first = pool.take(150 << 10);
    EXPECT_EQ(first.data(), smallAt);
    EXPECT_EQ(first.size(), std::size_t{150} << 10);
    std::vector<std::uint8_t> second = pool.take(300 << 10);
    EXPECT_EQ(second.data(), largeAt);
    EXPECT_EQ(second.size(), std::size_t{300} << 10);
    // None is left that holds this much: a new one, of the size asked.
    EXPECT_EQ(pool.take(500 << 10).size(), std::size_t{500} << 10);
}

TEST(ScratchPool, FreesTheLongestUnusedPastItsLimit) {
    ScratchPool pool;
    const std::size_t half = ScratchPool::kMostKept / 2;
    std::vector<std::uint8_t> older = bufferOf(half + (1 << 20)), newer = bufferOf(half + (2 << 20));
    const std::uint8_t* newerAt = newer.data();
    pool.give(std::move(older));
    pool.give(std::move(newer));
    // Kept, the older (smaller) one would fit best; it went when the newer one passed the limit.
    EXPECT_EQ(pool.take(half).data(), newerAt);
}

TEST(ScratchPool, SmallRequestsAreTheAllocatorsBusiness) {
    ScratchPool pool;
    std::vector<std::uint8_t> kept = bufferOf(ScratchPool::kSmallest * 2);
    const std::uint8_t* keptAt = kept.data();
    pool.give(std::move(kept));
    std::vector<std::uint8_t> small = pool.take(100);
    EXPECT_EQ(small.size(), 100u);
    EXPECT_NE(small.data(), keptAt);
    EXPECT_EQ(pool.take(ScratchPool::kSmallest).data(), keptAt);
}

}  // namespace
}  // namespace ui
