#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

class iChrLife;

// A status's lives in script order, the main life first. The first kInline pointers live in
// the list itself, so that a frame's walk over a character's lives reads no line beyond the
// status's own; a longer list moves to the heap. The heap pointer shares the inline room, so
// that the list takes half a line and the status's other per-frame fields fit beside it.
class cChrLifeList {
public:
    static constexpr uint32_t kInline = 3;

    cChrLifeList() : mInline{} {}
    ~cChrLifeList() {
        if (onHeap()) delete[] mpHeap;
    }
    // data() may point into the list itself.
    cChrLifeList(const cChrLifeList&) = delete;
    cChrLifeList& operator=(const cChrLifeList&) = delete;

    iChrLife* const* data() const { return onHeap() ? mpHeap : mInline; }
    iChrLife* const* begin() const { return data(); }
    iChrLife* const* end() const { return data() + mSize; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    iChrLife* operator[](size_t index) const { return data()[index]; }

    void push_back(iChrLife* life) {
        if (mSize == mCapacity) grow();
        (onHeap() ? mpHeap : mInline)[mSize++] = life;
    }
    // Keeps the first count lives (a larger count changes nothing); the room stays.
    void truncate(size_t count) {
        if (count < mSize) mSize = static_cast<uint32_t>(count);
    }

private:
    // Once on the heap the list stays there: the capacity only grows.
    bool onHeap() const { return mCapacity > kInline; }
    void grow() {
        const uint32_t capacity = mCapacity * 2;
        auto** data = new iChrLife*[capacity];
        const bool wasOnHeap = onHeap();
        iChrLife** old = wasOnHeap ? mpHeap : mInline;
        std::copy(old, old + mSize, data);
        if (wasOnHeap) delete[] old;
        mpHeap = data;
        mCapacity = capacity;
    }

    union {
        iChrLife* mInline[kInline];
        iChrLife** mpHeap;
    };
    uint32_t mSize = 0;
    uint32_t mCapacity = kInline;
};
