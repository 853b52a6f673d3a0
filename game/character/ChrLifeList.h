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
    // More lives than any character has; push_back refuses more.
    static constexpr uint32_t kMaxSize = 0x8000;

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

    // False (the list unchanged) once it holds kMaxSize lives.
    bool push_back(iChrLife* life) {
        if (mSize >= kMaxSize) return false;
        if (mSize == mCapacity) grow();
        (onHeap() ? mpHeap : mInline)[mSize++] = life;
        return true;
    }
    // Keeps the first count lives (a larger count changes nothing); the room stays.
    void truncate(size_t count) {
        if (count < mSize) mSize = static_cast<uint16_t>(count);
    }

private:
    // Once on the heap the list stays there: the capacity only grows.
    bool onHeap() const { return mCapacity > kInline; }
    void grow() {
        // Doubling from 3 never passes kMaxSize's room: 3 * 2^14 holds 0x8000.
        const uint32_t capacity = mCapacity * 2u;
        auto** data = new iChrLife*[capacity];
        const bool wasOnHeap = onHeap();
        iChrLife** old = wasOnHeap ? mpHeap : mInline;
        std::copy(old, old + mSize, data);
        if (wasOnHeap) delete[] old;
        mpHeap = data;
        mCapacity = static_cast<uint16_t>(capacity);
    }

    union {
        iChrLife* mInline[kInline];
        iChrLife** mpHeap;
    };
    // Two bytes each, so that the list's data ends 4 bytes before its size: a holder that
    // declares it [[no_unique_address]] keeps a field of its own in that room.
    uint16_t mSize = 0;
    uint16_t mCapacity = kInline;
};
