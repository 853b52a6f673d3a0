/*
 * Hands out scratch memory by moving a fill mark through a list of blocks, and takes it back by
 * resetting that mark. Each allocation pushes its block index and the earlier mark, so release
 * must name the newest pointer. Blocks are merged only while nothing is held, because merging
 * frees the memory they stand on.
 */
#include "device/SkinScratch.h"

#include <algorithm>
#include <new>

#include "device/debugPrint.h"

namespace Zarnik {

namespace {

size_t roundUp(size_t n, size_t granule) {
    return (n + granule - 1) / granule * granule;
}

}  // namespace

CSkinScratch& CSkinScratch::get() {
    static CSkinScratch scratch;
    return scratch;
}

CSkinScratch::~CSkinScratch() {
    freeBlocks();
}

void CSkinScratch::freeBlocks() {
    for (BLOCK_T& b : mBlocks) ::operator delete(b.data, std::align_val_t(16));
    mBlocks.clear();
}

void CSkinScratch::addBlock(size_t size) {
    BLOCK_T b;
    b.data = static_cast<uint8_t*>(::operator new(size, std::align_val_t(16)));
    b.size = size;
    mBlocks.push_back(b);
}

void* CSkinScratch::allocate(size_t bytes) {
    // Zero bytes still take 16, so held pointers stay distinct; 100 becomes 112.
    const size_t n = roundUp(bytes == 0 ? 1 : bytes, 16);
    if (mHeld.empty() && mBlocks.size() > 1) {
        // Everything is back: one block of the total keeps the next frames in one block.
        size_t total = 0;
        for (const BLOCK_T& b : mBlocks) total += b.size;
        freeBlocks();
        addBlock(roundUp(total, kGranule));
    }
    // A first request of 300 KiB gets 384 KiB.
    if (mBlocks.empty()) addBlock(std::max(kFirstBlock, roundUp(n, kGranule)));
    size_t current = mHeld.empty() ? 0 : mHeld.back().block;
    // Blocks after the newest held one are empty.
    while (mBlocks[current].size - mBlocks[current].used < n) {
        ++current;
        if (current == mBlocks.size()) addBlock(roundUp(n, kGranule));
    }
    BLOCK_T& b = mBlocks[current];
    mHeld.push_back({current, b.used});
    void* pointer = b.data + b.used;
    b.used += n;
    return pointer;
}

void CSkinScratch::release(void* pointer) {
    if (mHeld.empty()) return;
    const HELD_T held = mHeld.back();
    BLOCK_T& b = mBlocks[held.block];
    if (pointer != b.data + held.usedBefore) {
        debugPrint("CSkinScratch: release out of order ignored\n");
        return;
    }
    b.used = held.usedBefore;
    mHeld.pop_back();
}

}  // namespace Zarnik
