/*
 * Resolves self-relative references in a model image: a stored offset counts from its own field,
 * and results are positions from the image's start. Failed checks end in fail, which throws, so
 * callers get no error value to test.
 */
#include "device/ModelImage.h"

#include <string>

#include "device/CGraphicsException.h"

namespace Zarnik {

void CImageReader::fail(const char* table) const {
    // 13: the data is invalid.
    throw CGraphicsException(std::string(mWhat) + ": " + table + " is damaged.", 13);
}

void CImageReader::need(uint64_t at, uint64_t bytes, const char* table) const {
    // Subtracting cannot wrap once the first test passes, while at + bytes could: size 100, at 96,
    // bytes 8 fails as 8 > 4.
    if (at > mSize || bytes > mSize - at) fail(table);
}

uint64_t CImageReader::target(uint64_t at, const char* table) const {
    const int64_t offset = get<int64_t>(at, table);
    uint64_t result = 0;
    if (offset >= 0) {
        if (__builtin_add_overflow(at, static_cast<uint64_t>(offset), &result)) fail(table);
    } else {
        // Adding 1 before negating avoids overflow for the smallest int64_t; -16 gives 15 + 1 =
        // 16.
        const uint64_t back = static_cast<uint64_t>(-(offset + 1)) + 1;
        if (back > at) fail(table);
        result = at - back;
    }
    if (result > mSize) fail(table);
    return result;
}

CImageReader::REF_T CImageReader::ref(uint64_t at, uint64_t recordSize, const char* table,
                                      uint64_t align) const {
    need(at, 16, table);
    REF_T r;
    r.count = readAt<uint64_t>(mBase + at + 8) & mdl::SIZE_MASK;
    // An empty table's offset is never examined.
    if (r.count == 0) return r;
    r.at = target(at, table);
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(r.count, recordSize, &bytes)) fail(table);
    need(r.at, bytes, table);
    // Tests the position, so record addresses are aligned only if mBase is too.
    if (r.at % align != 0) fail(table);
    return r;
}

uint64_t CImageReader::relptr(uint64_t at, uint64_t bytes, const char* table, uint64_t align) const {
    const uint64_t t = target(at, table);
    need(t, bytes, table);
    if (t % align != 0) fail(table);
    return t;
}

std::string_view CImageReader::string(uint64_t at, const char* table) const {
    need(at, 16, table);
    const uint64_t length = readAt<uint64_t>(mBase + at + 8) & mdl::SIZE_MASK;
    if (length == 0) return {};
    const uint64_t t = target(at, table);
    // Keeps length + 1, which includes the terminating zero, from wrapping.
    if (length >= mSize) fail(table);
    need(t, length + 1, table);
    if (mBase[t + length] != 0) fail(table);
    return {reinterpret_cast<const char*>(mBase + t), static_cast<size_t>(length)};
}

}  // namespace Zarnik
