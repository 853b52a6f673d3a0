/*
 * Turns the bytes of an archive into plain structs: header first, then the data area, unpacked if
 * flag 2 is set, then each directory entry with its member's bytes, unscrambled if flag 1 is set.
 * Parsing stops at the first problem and describes it in error, so callers check that before
 * relying on the entries.
 */
#pragma once
#include <lz4.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// An archive read back field by field from its documented offsets, on its own: the tests
// compare the writer against this, not against the writer's own constants.
namespace yoha::test {

struct ParsedEntry {
    std::string name;
    bool nameTerminated = false;
    bool nameTailZero = false;  // every byte after the NUL is 0
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t flags = 0;
    uint32_t reserved = 0;
    std::string bytes;  // the member's data, unscrambled
};

// After an error the fields read so far stay filled, including the entries before the bad one.
struct ParsedArchive {
    std::string error;  // empty when the archive read back whole
    std::string magic;
    uint16_t version = 0;
    uint16_t flags = 0;
    uint32_t count = 0;
    uint32_t unpacked = 0;
    std::vector<ParsedEntry> entries;
    std::string dataArea;  // unpacked, still scrambled
};

// Reads a little-endian value, so 34 12 00 00 gives 0x1234. The cast to uint8_t stops bytes above
// 0x7F from being sign-extended, and the caller makes sure that four bytes exist at the position.
inline uint32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

inline std::string asText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline ParsedArchive parseArchive(const std::string& b, uint8_t scrambleByte) {
    ParsedArchive a;
    if (b.size() < 16) {
        a.error = "shorter than the header";
        return a;
    }
    a.magic = b.substr(0, 4);
    a.version = static_cast<uint16_t>(le32(b, 4) & 0xFFFF);
    a.flags = static_cast<uint16_t>(le32(b, 4) >> 16);
    a.count = le32(b, 8);
    a.unpacked = le32(b, 12);
    // Computed in size_t, since a damaged count times 112 could wrap around in 32 bits.
    const size_t directoryEnd = 16 + 112 * size_t{a.count};
    if (directoryEnd > b.size()) {
        a.error = "directory runs past the end";
        return a;
    }
    if (a.flags & 2) {
        a.dataArea.assign(a.unpacked, '\0');
        const int decoded =
            LZ4_decompress_safe(b.data() + directoryEnd, a.dataArea.data(),
                                static_cast<int>(b.size() - directoryEnd), static_cast<int>(a.unpacked));
        // Rejects both a negative result and a block that yields fewer bytes than the header
        // claims.
        if (decoded != static_cast<int>(a.unpacked)) {
            a.error = "LZ4 block does not decode to the unpacked size";
            return a;
        }
    } else {
        a.dataArea = b.substr(directoryEnd);
    }
    for (uint32_t i = 0; i < a.count; ++i) {
        const size_t at = 16 + 112 * size_t{i};
        ParsedEntry e;
        // The search runs on past the 96-byte name field, so a NUL found in a later field does not
        // count as a terminator.
        const size_t nul = b.find('\0', at);
        e.nameTerminated = nul != std::string::npos && nul < at + 96;
        e.name = b.substr(at, e.nameTerminated ? nul - at : 96);
        // When only zeros follow, the search returns npos, which also passes this comparison.
        e.nameTailZero = e.nameTerminated && b.find_first_not_of('\0', nul) >= at + 96;
        e.offset = le32(b, at + 96);
        e.size = le32(b, at + 100);
        e.flags = le32(b, at + 104);
        e.reserved = le32(b, at + 108);
        // Added in size_t so that a large offset and size cannot wrap back into range. A member
        // that ends exactly at the end of the data is accepted.
        if (size_t{e.offset} + e.size > a.dataArea.size()) {
            a.error = "member " + std::to_string(i) + " lies outside the data area";
            return a;
        }
        e.bytes = a.dataArea.substr(e.offset, e.size);
        if (a.flags & 1) {
            for (char& c : e.bytes) c = static_cast<char>(c ^ scrambleByte);
        }
        a.entries.push_back(std::move(e));
    }
    return a;
}

inline ParsedArchive parseArchive(const std::vector<uint8_t>& bytes, uint8_t scrambleByte) {
    return parseArchive(asText(bytes), scrambleByte);
}

}  // namespace yoha::test
