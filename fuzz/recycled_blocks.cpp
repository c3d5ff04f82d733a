// The fuzz targets' operator new and delete, which keep freed blocks of a megabyte or more for
// the next Engine.
//
// Every Engine allocates its search tables, megabytes in one block, and the fresh pages that the
// kernel maps for them cost several times the rest of an input. ASan still guards the kept
// blocks' bounds; only a use of one after its Engine died would go unseen, and nothing in the
// targets keeps a pointer past an Engine's life.
#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kRecycledSize = std::size_t{1} << 20;
constexpr int kRecycledCapacity = 4;  // the two Engines of an input, with room to spare

struct Recycled {
    void* blocks[kRecycledCapacity];
    std::size_t sizes[kRecycledCapacity];
    int count = 0;
};

Recycled gRecycled;

void* allocate(std::size_t size) {
    if (size >= kRecycledSize) {
        for (int i = 0; i < gRecycled.count; ++i) {
            if (gRecycled.sizes[i] != size) continue;
            void* block = gRecycled.blocks[i];
            --gRecycled.count;
            gRecycled.blocks[i] = gRecycled.blocks[gRecycled.count];
            gRecycled.sizes[i] = gRecycled.sizes[gRecycled.count];
            return block;
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

void release(void* block) {
    if (!block) return;
    std::size_t size = malloc_usable_size(block);
    if (size >= kRecycledSize && gRecycled.count < kRecycledCapacity) {
        gRecycled.blocks[gRecycled.count] = block;
        gRecycled.sizes[gRecycled.count] = size;
        ++gRecycled.count;
        return;
    }
    std::free(block);
}

}  // namespace

// The array and aligned forms keep the sanitizer's own versions, which pair among themselves.
void* operator new(std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}
