#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vx {

namespace detail {

// Most-significant-bit-first table of the polynomial 0x04C11DB7, walked with the
// reflected (shift-right) update below. The mix of the two, and the length as the
// start value, are what the stored name keys were made with: a standard CRC-32
// gives different keys.
consteval std::array<uint32_t, 256> makeHashTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
        table[i] = c;
    }
    return table;
}

inline constexpr std::array<uint32_t, 256> kHashTable = makeHashTable();

// The one fold that both the run-time and the build-time name hash use, so the two
// can never drift apart.
constexpr uint32_t hashBytes(const char* data, size_t size) {
    uint32_t h = static_cast<uint32_t>(size);
    for (size_t i = size; i-- > 0;) {
        const uint32_t b = static_cast<uint8_t>(data[i]);
        h = (h >> 8) ^ kHashTable[(b ^ h) & 0xFF];
    }
    return h;
}

inline constexpr uint32_t kFnvOffsetBasis = 0x811C9DC5u;
inline constexpr uint32_t kFnvPrime = 16777619u;

// FNV-1: multiply first, then XOR. Path keys in the data were made this way.
constexpr uint32_t fnv1Bytes(const char* data, size_t size) {
    uint32_t h = kFnvOffsetBasis;
    for (size_t i = 0; i < size; ++i) {
        h *= kFnvPrime;
        h ^= static_cast<uint8_t>(data[i]);
    }
    return h;
}

}  // namespace detail

// Name key of a string (raw bytes, case-sensitive). Taken by value: callers move
// temporaries in.
uint32_t hashString(std::string text);

// The same key computed while building, for fixed names in tables, static
// initialisers and case labels: hashStringConst("Window") == hashString("Window").
consteval uint32_t hashStringConst(std::string_view text) {
    return detail::hashBytes(text.data(), text.size());
}

// FNV-1 of a path's bytes; keys the file manager's entries.
uint32_t hashPath(std::string_view path);

// FNV-1 of size bytes; 0 for a null pointer, the offset basis for no bytes.
// (The name is kept for its callers; the hash is FNV-1, not FNV-1a.)
uint32_t fnv1a32(const void* data, size_t size);

// FNV-1 of the text cut before its last '.', so a name keys the same with or
// without its extension. A null text gives 0.
uint32_t hashNameFnv(const char* text);

}  // namespace Vx
