#include "platform/ui/paint/row_deflater.hpp"

#include "platform/ui/paint/deflated_blocks.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui {

namespace {

static_assert(std::endian::native == std::endian::little, "the bit writer stores 64-bit words as they are");

constexpr int kLitLenSymbols = 286, kDistSymbols = 30, kCodeLengthSymbols = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxBits = 15, kMaxCodeLengthBits = 7;
// Literal and length codes one bit shorter than deflate allows, so that four literals fit between flushes
// (7 + 4 * 14 bits); what it costs in size is too small to see.
constexpr int kMaxLitLenBits = 14;
constexpr std::size_t kMaxStored = 65535;

// RFC 1951, 3.2.5.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the code lengths of the code-length alphabet.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// Length (3 to 258) to its index among the length symbols (symbol 257 + index).
constexpr std::array<std::uint8_t, 259> kLengthIndex = [] {
    std::array<std::uint8_t, 259> table{};
    for (int i = 0; i < 28; ++i)
        for (int length = kLengthBase[i]; length < kLengthBase[i] + (1 << kLengthExtra[i]) && length < 258;
             ++length)
            table[length] = static_cast<std::uint8_t>(i);
    table[258] = 28;
    return table;
}();

int distanceSymbol(unsigned distance) {
    if (distance <= 4) return static_cast<int>(distance) - 1;
    const unsigned v = distance - 1;
    const int high = std::bit_width(v) - 1;
    return 2 * high + static_cast<int>((v >> (high - 1)) & 1);
}

// Code lengths of an optimal prefix code for the counts, none longer than maxBits. Symbols never counted get
// none, but at least two symbols always get one: a code of one symbol is incomplete, which some inflaters
// refuse.
void buildLengths(const std::uint32_t* counts, int n, int maxBits, std::uint8_t* lengths) {
    // Count above the symbol's 9 bits, so that plain integers sort by count (a block counts under 2^23).
    std::array<std::uint32_t, kLitLenSymbols> symbols{};
    int used = 0;
    for (int i = 0; i < n; ++i) {
        lengths[i] = 0;
        if (counts[i] != 0) symbols[used++] = std::min<std::uint32_t>(counts[i], (1u << 23) - 1) << 9 | i;
    }
    if (used < 2) {
        for (int i = 0; i < n && used < 2; ++i)
            if (counts[i] == 0) symbols[used++] = static_cast<std::uint32_t>(i);
        lengths[symbols[0] & 511] = lengths[symbols[1] & 511] = 1;
        return;
    }
    std::sort(symbols.begin(), symbols.begin() + used);
    for (int i = 0; i < used; ++i) symbols[i] &= 511;
    // Huffman's merging with two queues: the leaves in order of count, and the inner nodes, which are made in
    // order of weight.
    std::array<std::uint32_t, 2 * kLitLenSymbols> weight{};
    std::array<std::uint16_t, 2 * kLitLenSymbols> parent{};
    for (int i = 0; i < used; ++i) weight[i] = counts[symbols[i]];
    int leaf = 0, inner = used;
    for (int node = used; node < 2 * used - 1; ++node) {
        int pick[2];
        for (int& p : pick) {
            if (leaf < used && (inner >= node || weight[leaf] <= weight[inner]))
                p = leaf++;
            else
                p = inner++;
        }
        weight[node] = weight[pick[0]] + weight[pick[1]];
        parent[pick[0]] = parent[pick[1]] = static_cast<std::uint16_t>(node);
    }
    std::array<std::uint16_t, 2 * kLitLenSymbols> depth{};
    const int root = 2 * used - 2;
    depth[root] = 0;
    std::array<int, kMaxBits + 1> perLength{};
    for (int node = root - 1; node >= 0; --node) {
        depth[node] = static_cast<std::uint16_t>(depth[parent[node]] + 1);
        if (node < used) ++perLength[std::min<int>(depth[node], maxBits)];
    }
    // Leaves cut to maxBits overfill the code (Kraft sum above 1). Each step moves one leaf from maxBits to
    // under a shorter leaf, which then goes one level down: the sum falls by one unit of 2^-maxBits.
    long kraft = 0;
    for (int bits = 1; bits <= maxBits; ++bits)
        kraft += static_cast<long>(perLength[bits]) << (maxBits - bits);
    while (kraft > (1L << maxBits)) {
        int bits = maxBits - 1;
        while (perLength[bits] == 0) --bits;
        --perLength[bits];
        perLength[bits + 1] += 2;
        --perLength[maxBits];
        --kraft;
    }
    // The rarest symbols get the longest codes.
    int next = 0;
    for (int bits = maxBits; bits >= 1; --bits)
        for (int k = perLength[bits]; k > 0; --k) lengths[symbols[next++]] = static_cast<std::uint8_t>(bits);
}

constexpr std::array<std::uint8_t, 256> kReversedByte = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned r = 0;
        for (int k = 0; k < 8; ++k) r |= ((b >> k) & 1) << (7 - k);
        table[b] = static_cast<std::uint8_t>(r);
    }
    return table;
}();

// Canonical codes for the lengths, bit-reversed because deflate sends Huffman codes first bit first.
void buildCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes) {
    std::array<int, kMaxBits + 1> perLength{};
    for (int i = 0; i < n; ++i) ++perLength[lengths[i]];
    perLength[0] = 0;
    std::array<unsigned, kMaxBits + 1> next{};
    unsigned code = 0;
    for (int bits = 1; bits <= kMaxBits; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int i = 0; i < n; ++i) {
        const int bits = lengths[i];
        codes[i] = 0;
        if (bits == 0) continue;
        const unsigned c = next[bits]++;
        codes[i] =
            static_cast<std::uint16_t>((kReversedByte[c & 0xff] << 8 | kReversedByte[c >> 8]) >> (16 - bits));
    }
}

// Bits first bit first into bytes. flush() stores a whole 64-bit word and moves on by the bytes filled, so
// the buffer needs 8 bytes to spare at its end; between flushes up to 56 bits may be put.
struct BitWriter {
    std::uint8_t* out;
    std::uint64_t bits = 0;
    unsigned count = 0;

    void put(std::uint64_t value, unsigned n) {
        bits |= value << count;
        count += n;
    }
    void flush() {
        std::memcpy(out, &bits, 8);
        out += count >> 3;
        bits >>= count & ~7u;  // under 64: count stays below it
        count &= 7;
    }
    void alignToByte() {
        flush();
        if (count != 0) {
            ++out;
            bits = 0;
            count = 0;
        }
    }
};

// A dynamic block's header: its code lengths, run-length coded in the code-length alphabet.
struct DynamicHeader {
    int litLenCount = 0, distCount = 0, codeLengthCount = 0;
    std::array<std::uint8_t, kCodeLengthSymbols> clLengths{};
    std::array<std::uint16_t, kCodeLengthSymbols> clCodes{};
    // Symbol in the low 5 bits, its repeat count's extra bits above.
    std::array<std::uint16_t, kLitLenSymbols + kDistSymbols> items{};
    int itemCount = 0;
    std::uint64_t bitCount = 0;  // the whole header after the block's first 3 bits

    static unsigned extraBits(int symbol) {
        return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
    }

    void build(const std::uint8_t* litLenLengths, const std::uint8_t* distLengths) {
        litLenCount = kLitLenSymbols;
        while (litLenCount > 257 && litLenLengths[litLenCount - 1] == 0) --litLenCount;
        distCount = kDistSymbols;
        while (distCount > 1 && distLengths[distCount - 1] == 0) --distCount;
        std::array<std::uint8_t, kLitLenSymbols + kDistSymbols> all{};
        std::copy_n(litLenLengths, litLenCount, all.begin());
        std::copy_n(distLengths, distCount, all.begin() + litLenCount);
        const int n = litLenCount + distCount;
        std::array<std::uint32_t, kCodeLengthSymbols> counts{};
        itemCount = 0;
        auto item = [&](int symbol, int extra) {
            items[itemCount++] = static_cast<std::uint16_t>(symbol | extra << 5);
            ++counts[symbol];
        };
        for (int i = 0; i < n;) {
            const std::uint8_t value = all[i];
            int run = 1;
            while (i + run < n && all[i + run] == value) ++run;
            i += run;
            if (value == 0) {
                for (; run >= 11; run -= std::min(run, 138)) item(18, std::min(run, 138) - 11);
                if (run >= 3) {
                    item(17, run - 3);
                    run = 0;
                }
                for (; run > 0; --run) item(0, 0);
            } else {
                item(value, 0);
                --run;
                for (; run >= 3; run -= std::min(run, 6)) item(16, std::min(run, 6) - 3);
                for (; run > 0; --run) item(value, 0);
            }
        }
        buildLengths(counts.data(), kCodeLengthSymbols, kMaxCodeLengthBits, clLengths.data());
        buildCodes(clLengths.data(), kCodeLengthSymbols, clCodes.data());
        codeLengthCount = kCodeLengthSymbols;
        while (codeLengthCount > 4 && clLengths[kCodeLengthOrder[codeLengthCount - 1]] == 0)
            --codeLengthCount;
        bitCount = 5 + 5 + 4 + 3 * static_cast<std::uint64_t>(codeLengthCount);
        for (int i = 0; i < itemCount; ++i) {
            const int symbol = items[i] & 31;
            bitCount += clLengths[symbol] + extraBits(symbol);
        }
    }

    void write(BitWriter& w) const {
        w.put(static_cast<std::uint32_t>(litLenCount - 257), 5);
        w.put(static_cast<std::uint32_t>(distCount - 1), 5);
        w.put(static_cast<std::uint32_t>(codeLengthCount - 4), 4);
        w.flush();
        for (int i = 0; i < codeLengthCount; ++i) {
            w.put(clLengths[kCodeLengthOrder[i]], 3);
            if (i % 8 == 7) w.flush();
        }
        w.flush();
        for (int i = 0; i < itemCount; ++i) {
            const int symbol = items[i] & 31;
            w.put(clCodes[symbol], clLengths[symbol]);
            w.put(items[i] >> 5, extraBits(symbol));
            w.flush();
        }
    }
};

std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Where the run of `pixel` that goes on at `p` ends (at `end` at the latest; end - p is a multiple of 4).
const std::uint8_t* runEnd(const std::uint8_t* p, const std::uint8_t* end, std::uint32_t pixel) {
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi32(static_cast<int>(pixel));
    // Long runs (flat fills, and whatever equals the row above) go 64 bytes at a step.
    for (; end - p >= 64; p += 64) {
        const auto* v = reinterpret_cast<const __m128i*>(p);
        const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(v), pattern),
                                                         _mm_cmpeq_epi32(_mm_loadu_si128(v + 1), pattern)),
                                           _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(v + 2), pattern),
                                                         _mm_cmpeq_epi32(_mm_loadu_si128(v + 3), pattern)));
        if (_mm_movemask_epi8(same) != 0xffff) break;
    }
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(v, pattern)));
        if (same != 0xffff) return p + (std::countr_one(same) & ~3);
    }
#endif
    while (p < end && load32(p) == pixel) p += 4;
    return p;
}

void writeStored(BitWriter& w, const std::uint8_t* bytes, std::size_t size, bool last) {
    do {
        const std::size_t chunk = std::min(size, kMaxStored);
        w.put(last && chunk == size ? 1 : 0, 1);
        w.put(0, 2);  // stored
        w.alignToByte();
        const std::uint16_t length = static_cast<std::uint16_t>(chunk);
        const std::uint16_t inverse = static_cast<std::uint16_t>(~length);
        std::memcpy(w.out, &length, 2);
        std::memcpy(w.out + 2, &inverse, 2);
        std::memcpy(w.out + 4, bytes, chunk);
        w.out += 4 + chunk;
        bytes += chunk;
        size -= chunk;
    } while (size > 0);
}

}  // namespace

void RowDeflater::reserve(std::size_t used, std::size_t bytes) {
    // The buffer grows a block at a time to what the stream takes, not to what the rows could take at
    // worst: a drawn image shrinks to a tenth, and a batch keeps one buffer per worker. Past the bytes asked
    // for, the writer needs room to store a whole word.
    const std::size_t needed = used + bytes + 16;
    if (needed <= capacity_) return;
    const std::size_t capacity = std::max(needed, capacity_ + capacity_ / 2);
    std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[capacity]);
    if (used > 0) std::memcpy(bigger.get(), out_.get(), used);
    out_ = std::move(bigger);
    capacity_ = capacity;
}

void RowDeflater::release() {
    out_.reset();
    capacity_ = 0;
    used_ = 0;
    std::vector<Sequence>().swap(sequences_);
    std::vector<std::uint8_t>().swap(pending_);
}

void RowDeflater::begin(std::size_t rowLength, std::size_t height) {
    rowLength_ = rowLength;
    height_ = rowLength == 0 ? 0 : height;
    rowsDone_ = 0;
    rowsPerBlock_ = rowsPerBlock(rowLength);
    adler_ = 1;
    wroteBlock_ = false;
    pending_.clear();
    previous_ = nullptr;
    kept_ = nullptr;
    bits_ = 0;
    bitCount_ = 0;
    reserve(0, 2 + 5);  // the header, and an empty stored block
    out_[0] = 0x78;     // deflate, 32 KiB window
    out_[1] = 0x01;     // fastest; (0x78 << 8 | 0x01) is a multiple of 31
    used_ = 2;
}

void RowDeflater::add(const std::uint8_t* rows, std::size_t count) {
    if (rowLength_ == 0) return;
    count = std::min(count, height_ - rowsDone_ - pending_.size() / rowLength_);
    if (count == 0) return;
    adler_ = libdeflate_adler32(adler_, rows, count * rowLength_);
    while (count > 0) {
        const std::size_t wanted = std::min(rowsPerBlock_, height_ - rowsDone_);
        const std::size_t have = pending_.size() / rowLength_;
        if (have == 0 && count >= wanted) {
            // A whole block in the rows given: deflated where they lie.
            rowsDone_ += wanted;
            closeBlock(rows, wanted);
            rows += wanted * rowLength_;
            count -= wanted;
            continue;
        }
        const std::size_t take = std::min(count, wanted - have);
        pending_.insert(pending_.end(), rows, rows + take * rowLength_);
        rows += take * rowLength_;
        count -= take;
        if (have + take == wanted) {
            rowsDone_ += wanted;
            closeBlock(pending_.data(), wanted);
            pending_.clear();
        }
    }
}

const std::uint8_t* RowDeflater::finish(std::size_t& size) {
    // Rows short of the height end the stream where they end.
    if (!pending_.empty()) {
        rowsDone_ += pending_.size() / rowLength_;
        writeBlock(pending_.data(), pending_.size(), true);
        pending_.clear();
    }
    BitWriter w{out_.get() + used_, bits_, bitCount_};
    if (!wroteBlock_) {
        reserve(used_, 5);
        w.out = out_.get() + used_;
        const std::uint8_t none = 0;
        writeStored(w, &none, 0, true);
    }
    w.alignToByte();
    used_ = static_cast<std::size_t>(w.out - out_.get());
    reserve(used_, 4);
    w.out = out_.get() + used_;
    for (int shift = 24; shift >= 0; shift -= 8) *w.out++ = static_cast<std::uint8_t>(adler_ >> shift);
    size = static_cast<std::size_t>(w.out - out_.get());
    used_ = size;
    return out_.get();
}

const std::uint8_t* RowDeflater::compress(const std::uint8_t* rows, std::size_t rowLength, std::size_t height,
                                          std::size_t& size) {
    begin(rowLength, height);
    add(rows, height);
    return finish(size);
}

std::size_t RowDeflater::rowsPerBlock(std::size_t rowLength) {
    // A block takes rows until it holds kBlockBytes, or the rows run out.
    return rowLength == 0 ? 1 : std::max<std::size_t>(1, (kBlockBytes + rowLength - 1) / rowLength);
}

bool RowDeflater::deflateBlock(const std::uint8_t* rows, std::size_t rowLength, std::size_t height,
                               std::size_t first, std::size_t count, DeflatedBlock& out) {
    const std::size_t perBlock = rowsPerBlock(rowLength);
    if (rowLength == 0 || first % perBlock != 0 || first >= height ||
        count != std::min(perBlock, height - first))
        return false;
    RowDeflater d;
    d.rowLength_ = rowLength;
    d.reserve(0, count * rowLength / 8);  // a drawn block shrinks to about a tenth: grown once at most
    if (!d.writeBlock(rows, count * rowLength, first + count >= height)) return false;
    out.bytes.assign(d.out_.get(), d.out_.get() + d.used_);
    if (d.bitCount_ > 0) out.bytes.push_back(static_cast<std::uint8_t>(d.bits_));
    out.bitCount = static_cast<std::uint64_t>(d.used_) * 8 + d.bitCount_;
    out.adler = libdeflate_adler32(1, rows, count * rowLength);
    out.first = first;
    out.rows = count;
    return true;
}

void RowDeflater::remember(const DeflatedBlocks* previous, DeflatedBlocks* kept) {
    previous_ = previous;
    kept_ = kept;
}

void RowDeflater::closeBlock(const std::uint8_t* rows, std::size_t count) {
    const std::size_t first = rowsDone_ - count;
    if (previous_) {
        if (auto found = previous_->find(rowLength_, height_, first, rows, count)) {
            appendBits(found->block);
            if (kept_) kept_->keep(rowLength_, height_, std::move(found));
            return;
        }
    }
    if (kept_) {
        DeflatedBlocks::Kept made;
        if (deflateBlock(rows, rowLength_, height_, first, count, made.block)) {
            appendBits(made.block);
            made.rows.assign(rows, rows + count * rowLength_);
            kept_->keep(rowLength_, height_, std::make_shared<const DeflatedBlocks::Kept>(std::move(made)));
            return;
        }
    }
    writeBlock(rows, count * rowLength_, rowsDone_ >= height_);
}

void RowDeflater::appendBits(const DeflatedBlock& block) {
    wroteBlock_ = true;
    reserve(used_, block.bytes.size() + 8);
    BitWriter w{out_.get() + used_, bits_, bitCount_};
    const std::uint8_t* p = block.bytes.data();
    std::uint64_t left = block.bitCount;
    for (; left >= 32; left -= 32, p += 4) {
        w.put(load32(p), 32);
        w.flush();
    }
    for (; left >= 8; left -= 8, ++p) w.put(*p, 8);
    if (left > 0) w.put(*p & ((1u << left) - 1), static_cast<unsigned>(left));
    w.flush();
    used_ = static_cast<std::size_t>(w.out - out_.get());
    bits_ = w.bits;
    bitCount_ = w.count;
}

bool RowDeflater::addDeflated(const DeflatedBlock& block) {
    if (rowLength_ == 0 || !pending_.empty() || rowsDone_ != block.first || block.rows == 0 ||
        block.rows > height_ - rowsDone_)
        return false;
    appendBits(block);
    const std::size_t bytes = block.rows * rowLength_;
    adler_ = static_cast<std::uint32_t>(adler32_combine(adler_, block.adler, static_cast<z_off_t>(bytes)));
    rowsDone_ += block.rows;
    wroteBlock_ = true;
    return true;
}

bool RowDeflater::writeBlock(const std::uint8_t* const begin, const std::size_t bytes, const bool last) {
    wroteBlock_ = true;
    const std::size_t rowLength = rowLength_;
    BitWriter w{out_.get() + used_, bits_, bitCount_};
    // The writer's state goes back to the deflater, which may move the buffer when it grows.
    auto store = [this](const BitWriter& writer) {
        used_ = static_cast<std::size_t>(writer.out - out_.get());
        bits_ = writer.bits;
        bitCount_ = writer.count;
    };
    auto reserveFor = [&](std::size_t more) {
        store(w);
        reserve(used_, more);
        w.out = out_.get() + used_;
    };
    const std::size_t pixelBytes = rowLength == 0 ? 0 : (rowLength - 1) / 4 * 4;
    std::array<std::array<std::uint32_t, 256>, 4> lanes{};  // literal counts, one table per byte of a pixel
    std::array<std::uint32_t, kLitLenSymbols> litLenCounts{};
    std::array<std::uint32_t, kDistSymbols> distCounts{};
    std::array<std::uint8_t, kLitLenSymbols> litLenLengths{};
    std::array<std::uint8_t, kDistSymbols> distLengths{};
    std::array<std::uint16_t, kLitLenSymbols> litLenCodes{};
    std::array<std::uint16_t, kDistSymbols> distCodes{};
    std::array<std::uint32_t, kLitLenSymbols> litLenTable{};  // code | length << 16
    DynamicHeader header;

    const std::uint8_t* const end = begin + bytes;
    for (auto& lane : lanes) lane.fill(0);
    litLenCounts.fill(0);
    distCounts.fill(0);
    sequences_.clear();
    const std::uint8_t* literalStart = begin;
    auto match = [&](const std::uint8_t* at, std::size_t length, unsigned distance) {
        std::uint32_t literals = static_cast<std::uint32_t>(at - literalStart);
        // Lengths above 258 in pieces, none under 3.
        while (length > 0) {
            const std::size_t piece = length <= 258 ? length : length - 258 >= 3 ? 258 : length - 3;
            sequences_.push_back(
                {literals, static_cast<std::uint16_t>(piece), static_cast<std::uint16_t>(distance)});
            ++litLenCounts[257 + kLengthIndex[piece]];
            ++distCounts[distanceSymbol(distance)];
            literals = 0;
            length -= piece;
        }
    };
    for (const std::uint8_t* line = begin; line < end; line += rowLength) {
        const std::uint8_t* p = line;
        const std::uint8_t* const pixelsEnd = line + 1 + pixelBytes;
        ++lanes[0][*p++];  // the filter byte
        // The first pixel is a literal: the pixel before it is in the row above.
        std::uint32_t previous = p < pixelsEnd ? ~load32(p) : 0;
        while (p < pixelsEnd) {
            const std::uint32_t v = load32(p);
            if (v != previous) {
                ++lanes[0][v & 0xff];
                ++lanes[1][(v >> 8) & 0xff];
                ++lanes[2][(v >> 16) & 0xff];
                ++lanes[3][v >> 24];
                previous = v;
                p += 4;
                continue;
            }
            const std::uint8_t* q = runEnd(p + 4, pixelsEnd, previous);
            match(p, static_cast<std::size_t>(q - p), 4);
            literalStart = q;
            p = q;
        }
        for (const std::uint8_t* tail = pixelsEnd; tail < line + rowLength; ++tail) ++lanes[0][*tail];
    }
    for (int b = 0; b < 256; ++b) litLenCounts[b] = lanes[0][b] + lanes[1][b] + lanes[2][b] + lanes[3][b];
    litLenCounts[kEndOfBlock] = 1;

    buildLengths(litLenCounts.data(), kLitLenSymbols, kMaxLitLenBits, litLenLengths.data());
    buildLengths(distCounts.data(), kDistSymbols, kMaxBits, distLengths.data());
    header.build(litLenLengths.data(), distLengths.data());
    std::uint64_t dynamicBits = 3 + header.bitCount;
    for (int s = 0; s < kLitLenSymbols; ++s)
        dynamicBits += static_cast<std::uint64_t>(litLenCounts[s]) *
                       (litLenLengths[s] + (s > 256 ? kLengthExtra[s - 257] : 0));
    for (int s = 0; s < kDistSymbols; ++s)
        dynamicBits += static_cast<std::uint64_t>(distCounts[s]) * (distLengths[s] + kDistExtra[s]);
    const std::uint64_t storedBits = (bytes + 5 * ((bytes + kMaxStored - 1) / kMaxStored)) * 8;
    // Both counts are exact; the bits the block before left, and its last byte, take up to two more.
    reserveFor(static_cast<std::size_t>(std::min(storedBits, dynamicBits) / 8) + 2);
    if (storedBits <= dynamicBits) {
        writeStored(w, begin, bytes, last);
        store(w);
        return false;
    }

    buildCodes(litLenLengths.data(), kLitLenSymbols, litLenCodes.data());
    buildCodes(distLengths.data(), kDistSymbols, distCodes.data());
    for (int s = 0; s < kLitLenSymbols; ++s)
        litLenTable[s] = litLenCodes[s] | static_cast<std::uint32_t>(litLenLengths[s]) << 16;
    w.put(last ? 1 : 0, 1);
    w.put(2, 2);  // dynamic Huffman codes
    header.write(w);
    auto literals = [&](const std::uint8_t* p, std::size_t n) {
        for (; n >= 4; n -= 4, p += 4) {
            // The four codes joined first, so that only one shift waits on the writer's bit count.
            const std::uint32_t e0 = litLenTable[p[0]], e1 = litLenTable[p[1]], e2 = litLenTable[p[2]],
                                e3 = litLenTable[p[3]];
            const unsigned at1 = e0 >> 16, at2 = at1 + (e1 >> 16), at3 = at2 + (e2 >> 16);
            w.put((e0 & 0xffff) | static_cast<std::uint64_t>(e1 & 0xffff) << at1 |
                      static_cast<std::uint64_t>(e2 & 0xffff) << at2 |
                      static_cast<std::uint64_t>(e3 & 0xffff) << at3,
                  at3 + (e3 >> 16));
            w.flush();
        }
        for (; n > 0; --n, ++p) w.put(litLenTable[*p] & 0xffff, litLenTable[*p] >> 16);
        w.flush();
    };
    const std::uint8_t* p = begin;
    for (const Sequence& s : sequences_) {
        literals(p, s.literals);
        p += s.literals + s.length;
        const int index = kLengthIndex[s.length];
        const std::uint32_t lengthEntry = litLenTable[257 + index];
        w.put(lengthEntry & 0xffff, lengthEntry >> 16);
        w.put(s.length - kLengthBase[index], kLengthExtra[index]);
        const int d = distanceSymbol(s.distance);
        w.put(distCodes[d], distLengths[d]);
        w.put(s.distance - kDistBase[d], kDistExtra[d]);
        w.flush();
    }
    literals(p, static_cast<std::size_t>(end - p));
    w.put(litLenTable[kEndOfBlock] & 0xffff, litLenTable[kEndOfBlock] >> 16);
    w.flush();
    store(w);
    return true;
}

}  // namespace ui
