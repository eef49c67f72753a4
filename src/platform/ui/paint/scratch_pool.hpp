#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ui {

// Large drawing scratch (bands of rows, filtered rows, a decoder's rows) handed between the threads that
// draw instead of freed after each image: a block of a few hundred KB freed into one thread's malloc arena
// stays there for that thread alone, and with many threads drawing images of many sizes the arenas came
// to hold twice what was in use. A thread that keeps its scratch for its next image does not need this.
class ScratchPool {
  public:
    static ScratchPool& shared();

    // A buffer of `bytes` bytes, the smallest kept that holds them or a new one; what it holds is left
    // from its last use (zeros when new).
    std::vector<std::uint8_t> take(std::size_t bytes);
    // Keeps `buffer` for a later take; past kMostKept those unused longest are freed.
    void give(std::vector<std::uint8_t>&& buffer);

    // Smaller buffers are malloc's own business: they are neither taken from the pool nor kept.
    static constexpr std::size_t kSmallest = std::size_t{64} << 10;
    // The most bytes kept unused: a couple of bands for each of a machine's cores.
    static constexpr std::size_t kMostKept = std::size_t{16} << 20;

  private:
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> kept_;  // the oldest given first
    std::size_t keptBytes_ = 0;
};

}  // namespace ui
