// Thinking allocates nothing: this executable replaces every form of the global operator new and
// delete with counting versions over malloc and free, and counts the calls made while
// Engine::think runs, for both searches, on positions from the empty board to the full one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "protocol/engine.h"
#include "reference/reference_engine.h"
#include "support.h"

namespace {

// Plain counters: the tests run on one thread.
std::int64_t gAllocations = 0;
std::int64_t gReleases = 0;

void* allocate(std::size_t size) {
    ++gAllocations;
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    ++gAllocations;
    std::size_t align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    std::size_t rounded = (size + align - 1) / align * align;
    return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

void* orThrow(void* block) {
    if (!block) throw std::bad_alloc();
    return block;
}

void release(void* block) {
    if (!block) return;
    ++gReleases;
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    return orThrow(allocate(size));
}
void* operator new[](std::size_t size) {
    return orThrow(allocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return orThrow(allocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return orThrow(allocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}

void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}

namespace quintet {
namespace {

struct HeapCalls {
    std::int64_t allocations;
    std::int64_t releases;
};

HeapCalls heapCalls() {
    return {gAllocations, gReleases};
}

// Where every pointer goes, so that the compiler cannot drop an allocation it sees unused.
void* volatile gEscape = nullptr;

template <typename T>
T* escape(T* block) {
    gEscape = block;
    return block;
}

// A zero count means something only if the replacements are the ones in use, for every form.
TEST(AllocationCounterTest, CountsEveryForm) {
    struct alignas(64) Wide {
        char bytes[64];
    };
    HeapCalls before = heapCalls();
    delete escape(new int(1));
    delete[] escape(new int[3]);
    delete escape(new (std::nothrow) int(2));
    delete[] escape(new (std::nothrow) int[2]);
    delete escape(new Wide);
    delete[] escape(new Wide[2]);
    void* aligned = escape(::operator new (16, std::align_val_t{32}, std::nothrow));
    ::operator delete (aligned, std::align_val_t{32});
    HeapCalls after = heapCalls();
    EXPECT_EQ(after.allocations - before.allocations, 7);
    EXPECT_EQ(after.releases - before.releases, 7);
}

using Stone = Move;

// The filling from cell `first` on, in x-major order, transposed: the crowded board of the
// other filling is one of the boards on which the search takes minutes.
std::vector<Stone> filledFrom(int first) {
    std::vector<Stone> stones;
    for (int cell = first; cell < kCellCount; ++cell) {
        int x = cell / kBoardSize;
        int y = cell % kBoardSize;
        stones.push_back({x, y, fillColour(y, x)});
    }
    return stones;
}

// The filling with three cells in eight emptied, spread over the whole board: 250 stones.
std::vector<Stone> crowded() {
    std::vector<Stone> stones;
    for (const Stone& stone : filledFrom(0)) {
        if ((stone.x * 7 + stone.y * 3) % 8 >= 3) stones.push_back(stone);
    }
    return stones;
}

struct PositionCase {
    const char* name;
    std::vector<Stone> stones;
    Colour colour;  // the colour to play
};

std::vector<PositionCase> positionCases() {
    std::vector<PositionCase> cases;
    cases.push_back({"empty board", {}, 1});
    cases.push_back({"opening", {{9, 9, 2}, {10, 10, 1}, {9, 10, 2}, {10, 9, 1}}, 2});
    // A game of the brain against itself at depth 3, where neither colour has a VCF: the whole
    // search runs.
    cases.push_back({"middle game",
                     {{9, 9, 2},   {9, 10, 1},  {11, 11, 2}, {8, 8, 1},   {9, 12, 2},  {10, 10, 1},
                      {11, 10, 2}, {10, 11, 1}, {11, 12, 2}, {11, 9, 1},  {10, 12, 2}, {8, 12, 1},
                      {11, 13, 2}, {11, 14, 1}, {13, 12, 2}, {12, 12, 1}, {9, 11, 2},  {8, 10, 1},
                      {9, 13, 2},  {8, 14, 1},  {8, 13, 2},  {10, 13, 1}, {8, 9, 2},   {9, 14, 1},
                      {12, 14, 2}, {13, 15, 1}, {7, 14, 2},  {10, 9, 1},  {7, 10, 2}},
                     1});
    cases.push_back({"crowded board", crowded(), 1});
    cases.push_back({"one empty cell", filledFrom(1), 2});
    cases.push_back({"full board", filledFrom(0), 1});
    return cases;
}

enum SearchChoice { BrainSearch, ReferenceSearchChoice };

class AllocationTest : public ::testing::TestWithParam<SearchChoice> {};

TEST_P(AllocationTest, ThinkAllocatesNothing) {
    for (const PositionCase& position : positionCases()) {
        SCOPED_TRACE(position.name);
        Engine engine;
        auto reference = std::make_unique<ReferenceSearch>();
        if (GetParam() == ReferenceSearchChoice) useReferenceSearch(engine, *reference);
        for (const Stone& stone : position.stones) {
            setCell(engine.position, {stone.x, stone.y, stone.colour});
        }
        Move move{0, 0, position.colour};
        HeapCalls before = heapCalls();
        bool moved = engine.think(move);
        HeapCalls after = heapCalls();
        EXPECT_EQ(after.allocations - before.allocations, 0);
        EXPECT_EQ(after.releases - before.releases, 0);
        EXPECT_EQ(moved, position.stones.size() < static_cast<std::size_t>(kCellCount));
    }
}

INSTANTIATE_TEST_SUITE_P(Searches, AllocationTest,
                         ::testing::Values(BrainSearch, ReferenceSearchChoice),
                         [](const ::testing::TestParamInfo<SearchChoice>& info) {
                             return info.param == ReferenceSearchChoice ? "Reference" : "Brain";
                         });

}  // namespace
}  // namespace quintet
