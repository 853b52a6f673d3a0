#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

class iChrLife;

// A status's lives in script order, the main life first. The first kInline pointers live in
// the list itself, so that a frame's walk over a character's lives reads no line beyond the
// status's own; a longer list moves to the heap.
class cChrLifeList {
public:
    static constexpr uint32_t kInline = 3;

    cChrLifeList() = default;
    ~cChrLifeList() {
        if (mpData != mInline) delete[] mpData;
    }
    // mpData may point into the list itself.
    cChrLifeList(const cChrLifeList&) = delete;
    cChrLifeList& operator=(const cChrLifeList&) = delete;

    iChrLife* const* begin() const { return mpData; }
    iChrLife* const* end() const { return mpData + mSize; }
    iChrLife* const* data() const { return mpData; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    iChrLife* operator[](size_t index) const { return mpData[index]; }

    void push_back(iChrLife* life) {
        if (mSize == mCapacity) grow();
        mpData[mSize++] = life;
    }
    // Keeps the first count lives (a larger count changes nothing).
    void truncate(size_t count) {
        if (count < mSize) mSize = static_cast<uint32_t>(count);
    }

private:
    void grow() {
        const uint32_t capacity = mCapacity * 2;
        auto** data = new iChrLife*[capacity];
        std::copy(mpData, mpData + mSize, data);
        if (mpData != mInline) delete[] mpData;
        mpData = data;
        mCapacity = capacity;
    }

    iChrLife** mpData = mInline;
    uint32_t mSize = 0;
    uint32_t mCapacity = kInline;
    iChrLife* mInline[kInline] = {};
};
