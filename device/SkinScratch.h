#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zarnik {

// The process-wide last-in-first-out arena of the skinning palette and morph sums, so that
// deforming meshes each frame allocates nothing once the arena has grown. Main thread only.
class CSkinScratch {
public:
    static constexpr size_t kGranule = 128 * 1024;
    static constexpr size_t kFirstBlock = 256 * 1024;

    static CSkinScratch& get();

    CSkinScratch() = default;
    ~CSkinScratch();
    CSkinScratch(const CSkinScratch&) = delete;
    CSkinScratch& operator=(const CSkinScratch&) = delete;

    // 16-byte aligned room for at least `bytes` bytes.
    void* allocate(size_t bytes);
    // Gives back the most recent allocation still held; releases come in reverse order.
    void release(void* pointer);

    size_t getBlockCount() const { return mBlocks.size(); }
    size_t getBlockSize(size_t i) const { return mBlocks[i].size; }
    size_t getHeldCount() const { return mHeld.size(); }

private:
    struct BLOCK_T {
        uint8_t* data = nullptr;
        size_t size = 0;
        size_t used = 0;
    };
    struct HELD_T {
        size_t block = 0;
        size_t usedBefore = 0;
    };
    void addBlock(size_t size);
    void freeBlocks();

    std::vector<BLOCK_T> mBlocks;
    std::vector<HELD_T> mHeld;
};

}  // namespace Zarnik
