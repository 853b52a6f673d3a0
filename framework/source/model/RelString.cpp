/*
 * Builds, copies and releases records that find their data by an offset from their own address.
 * Ownership lives in the top bit of the length word: an owning record frees its heap block on
 * reset, while a sharing one points into memory that must outlive it. The copy routines write the
 * destination only for a non-empty source and never free what it held, so it must already be
 * empty.
 */
#include "model/RelString.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Vx {

namespace {

const char kEmptyText[1] = {'\0'};

// The subtraction is unsigned and may wrap; the cast then gives a signed distance. A target at
// 0x1000 and a record at 0x1010 give -16.
int64_t offsetTo(const void* target, const void* record) {
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(record));
}

// One heap block: a u64 count and then the payload; the data address is 8 bytes in.
uint8_t* allocBlock(uint64_t count, size_t payloadBytes) {
    auto* block = static_cast<uint8_t*>(std::malloc(payloadBytes + 8));
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &count, sizeof(count));
    return block;
}

// Takes the data address, 8 bytes past what malloc returned, so only data of an owning record may
// come here.
void freeBlock(const void* data) {
    std::free(const_cast<uint8_t*>(static_cast<const uint8_t*>(data)) - 8);
}

void setEmpty(RelString& s) {
    s.mOffset = offsetTo(kEmptyText, &s);
    s.mLength = 0;
}

// Adding this offset to the record's address wraps to zero, which makes data() null.
void setEmpty(RelArray& a) {
    a.mOffset = -static_cast<int64_t>(reinterpret_cast<uintptr_t>(&a));
    a.mCount = 0;
}

void copyArray(RelArray& destination, const RelArray& source, size_t elementSize) {
    const uint64_t n = source.size();
    if (n == 0) return;
    if (source.owns()) {
        uint8_t* block = allocBlock(n, static_cast<size_t>(n) * elementSize);
        std::memcpy(block + 8, source.data(), static_cast<size_t>(n) * elementSize);
        destination.mOffset = offsetTo(block + 8, &destination);
        destination.mCount = n | kRelOwnedBit;
    } else {
        // The offset is worked out anew because the destination sits at another address. Without
        // the owned bit, its reset leaves the source's memory alone.
        destination.mOffset = offsetTo(source.data(), &destination);
        destination.mCount = n;
    }
}

}  // namespace

const char* relEmptyText() {
    return kEmptyText;
}

RelString::RelString() {
    setEmpty(*this);
}

RelString::RelString(const RelString& other) {
    // Needed before the copy, which returns without writing when the source is empty.
    setEmpty(*this);
    copyRelString(*this, other);
}

RelString& RelString::operator=(const RelString& other) {
    if (this != &other) {
        // Keep a shared source's data valid when it is this record's own block.
        RelString copy(other);
        reset();
        copyRelString(*this, copy);
    }
    return *this;
}

RelString::~RelString() {
    reset();
}

void RelString::reset() {
    if (owns()) freeBlock(data());
    setEmpty(*this);
}

RelArray::RelArray() {
    setEmpty(*this);
}

RelArray::~RelArray() {
    reset();
}

void RelArray::reset() {
    if (owns()) freeBlock(data());
    setEmpty(*this);
}

void assignRelString(RelString& record, const char* text) {
    const size_t n = text ? std::strlen(text) : 0;
    record.reset();
    if (n == 0) return;
    // The extra byte holds the NUL: "abc" takes 8 + 3 + 1 = 12 bytes, and the stored length is 3.
    uint8_t* block = allocBlock(n, n + 1);
    std::memcpy(block + 8, text, n);
    block[8 + n] = 0;
    record.mOffset = offsetTo(block + 8, &record);
    record.mLength = static_cast<uint64_t>(n) | kRelOwnedBit;
}

void copyRelString(RelString& destination, const RelString& source) {
    const uint64_t n = source.size();
    if (n == 0) return;
    if (source.owns()) {
        uint8_t* block = allocBlock(n, static_cast<size_t>(n) + 1);
        std::memcpy(block + 8, source.data(), static_cast<size_t>(n));
        block[8 + n] = 0;
        destination.mOffset = offsetTo(block + 8, &destination);
        destination.mLength = n | kRelOwnedBit;
    } else {
        destination.mOffset = offsetTo(source.data(), &destination);
        destination.mLength = n;
    }
}

void copyRelArray8(RelArray& destination, const RelArray& source) {
    copyArray(destination, source, 8);
}

void copyRelBytes(RelArray& destination, const RelArray& source) {
    copyArray(destination, source, 1);
}

}  // namespace Vx
