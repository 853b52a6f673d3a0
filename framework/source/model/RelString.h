#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Vx {

// Self-relative records of the memory-image files (models, animations, textures, shaders)
// and of the live copies made from them. A record is an offset from its own address plus a
// length word whose top bit tells that the record owns a heap block. Because the offset is
// relative to the record itself, records are never copied bit for bit: the copy rules below
// either share the source's data or duplicate an owned block.
inline constexpr uint64_t kRelOwnedBit = uint64_t(1) << 63;

// A string: the text's address minus the record's address, and the length without the NUL.
// An owned block is a u64 length, the text and a NUL (length + 9 bytes), the offset pointing
// 8 bytes past its start. The empty string points at a shared static NUL.
struct RelString {
    int64_t mOffset;
    uint64_t mLength;

    RelString();
    RelString(const RelString& other);
    RelString& operator=(const RelString& other);
    ~RelString();

    const char* data() const { return reinterpret_cast<const char*>(this) + mOffset; }
    const char* c_str() const { return data(); }
    uint64_t size() const { return mLength & ~kRelOwnedBit; }
    bool owns() const { return (mLength & kRelOwnedBit) != 0; }
    std::string_view view() const { return {data(), static_cast<size_t>(size())}; }

    // Frees an owned block and returns to the empty string.
    void reset();
};
static_assert(sizeof(RelString) == 16);

// An array: the same two words, counting elements. Owned blocks hold a u64 count and the
// elements (8-byte elements or single bytes), with no terminator. The empty array's offset
// is minus the record's address, so its data address is null.
struct RelArray {
    int64_t mOffset;
    uint64_t mCount;

    RelArray();
    // Copies of structures holding arrays go through copyRelArray8 or copyRelBytes, which
    // know the element size; a bare copy of an array record is not allowed.
    RelArray(const RelArray&) = delete;
    RelArray& operator=(const RelArray&) = delete;
    ~RelArray();

    const void* data() const {
        return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(this) +
                                             static_cast<uintptr_t>(mOffset));
    }
    uint64_t size() const { return mCount & ~kRelOwnedBit; }
    bool owns() const { return (mCount & kRelOwnedBit) != 0; }

    void reset();
};
static_assert(sizeof(RelArray) == 16);

// The text an empty string points at.
const char* relEmptyText();

// Sets a string from zero-terminated text (null counts as empty): empty text leaves the
// record empty, any other text gives an owned copy. A block the record owned is freed first.
void assignRelString(RelString& record, const char* text);
// Copy into an empty destination: an owned source is duplicated, any other source shared.
void copyRelString(RelString& destination, const RelString& source);
void copyRelArray8(RelArray& destination, const RelArray& source);
void copyRelBytes(RelArray& destination, const RelArray& source);

// Reading records that sit inside loaded bytes: the address a record's offset names. The
// caller checks it against the bytes before use.
inline const uint8_t* relTarget(const void* record) {
    int64_t offset;
    __builtin_memcpy(&offset, record, sizeof(offset));
    // In address arithmetic: a damaged offset may point anywhere, and pointer arithmetic that
    // leaves the bytes is undefined even before the caller's check rejects it.
    return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(record) +
                                            static_cast<uint64_t>(offset));
}

}  // namespace Vx
