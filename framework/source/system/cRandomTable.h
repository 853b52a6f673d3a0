#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "system/cRandom.h"
#include "system/cRandomPool.h"

namespace Vx {

// A shuffled deck of indices 0 .. size − 1. Users hand out the entry at the cursor
// and advance the cursor themselves, or deal with next(); a new setup reshuffles.
// Without a source of its own the deck draws from the global pool. No lock: the owner
// serialises use.
template <class T>
class cRandomTable {
public:
    cRandomTable() = default;
    explicit cRandomTable(std::unique_ptr<cRandom> source) : mpSource(std::move(source)) {}
    ~cRandomTable() = default;
    cRandomTable(const cRandomTable&) = delete;
    cRandomTable& operator=(const cRandomTable&) = delete;

    // Resets size and cursor; from two entries up, builds and shuffles a new deck.
    // Below two, the deck already held stays as it is.
    void setup(uint16_t n) {
        mSize = n;
        mCursor = 0;
        if (n < 2) {
            // A deck of one must still have an entry to hand out.
            if (n == 1 && !mpTable) mpTable = std::make_unique<T[]>(1);
            return;
        }
        mpTable = std::make_unique<T[]>(n);
        for (uint16_t i = 0; i < n; ++i) mpTable[i] = static_cast<T>(i);
        shuffle(mpTable.get(), n, mpSource.get());
    }

    // Every position swaps with one drawn from the whole range, visited or not.
    static void shuffle(T* items, uint16_t n, cRandom* source) {
        if (n == 0) return;
        const int32_t last = static_cast<int32_t>(n) - 1;
        for (uint16_t i = 0; i < n; ++i) {
            const int32_t j = source ? source->range(0, last) : randomInt(0, last);
            std::swap(items[i], items[j]);
        }
    }

    // Deals the entry at the cursor and advances; the deck is reshuffled once it is dealt
    // through. With avoidRepeat the entry dealt last before a reshuffle never comes first
    // after it. The table is read only below its size: no table or size 0 deals 0, and a
    // cursor at or past the size (restored from a save, or left over from a larger deck)
    // starts again at 0.
    T next(bool avoidRepeat) {
        if (mCursor >= mSize) mCursor = 0;
        const T result = (mpTable && mSize > 0) ? mpTable[mCursor] : T{};
        ++mCursor;
        if (mCursor >= mSize) {
            reshuffle(avoidRepeat);
            mCursor = 0;
        }
        return result;
    }

    uint16_t getSize() const { return mSize; }
    uint16_t getCursor() const { return mCursor; }
    void setCursor(uint16_t cursor) { mCursor = cursor; }
    const T* getTable() const { return mpTable.get(); }
    // Null while no table was ever built; holds at least getSize() entries otherwise.
    T* getTable() { return mpTable.get(); }
    cRandom* getSource() const { return mpSource.get(); }
    void setSource(std::unique_ptr<cRandom> source) { mpSource = std::move(source); }

private:
    void reshuffle(bool avoidRepeat) {
        if (!mpTable || mSize == 0) return;
        if (!avoidRepeat) {
            shuffle(mpTable.get(), mSize, mpSource.get());
            return;
        }
        // A deck of one has nothing to swap with: [1, size − 1] would be empty.
        if (mSize < 2) return;
        const int32_t last = static_cast<int32_t>(mSize) - 1;
        const T previous = mpTable[last];
        for (uint16_t i = 0; i < mSize; ++i) std::swap(mpTable[i], mpTable[randomInt(0, last)]);
        if (mpTable[0] == previous) {
            const int32_t j = mpSource ? mpSource->range(1, last) : randomInt(1, last);
            std::swap(mpTable[0], mpTable[j]);
        }
    }

    uint16_t mSize = 0;
    uint16_t mCursor = 0;
    std::unique_ptr<T[]> mpTable;
    std::unique_ptr<cRandom> mpSource;
};

}  // namespace Vx
