/*
 * Overwrites single fields of an archive held in memory, or shortens it, to produce damaged input.
 * The named setters work out a position and pass it to the little-endian read and write helpers,
 * and bounds are checked before a byte is touched, so a refused edit leaves the archive as it was.
 * Entry edits also depend on the member count currently in the header, so changing that count
 * decides which entries can still be edited.
 */
#include "archive/ArchiveDamage.h"

#include <string>

#include "archive/cArchiveWriter.h"

namespace yoha::tools::archive_damage {

namespace {

// Compares size with the bytes left after at, since at + size could wrap around. In a 10-byte
// archive, 4 bytes at 8 are refused because only 2 remain.
void requireInside(const std::vector<uint8_t>& archive, size_t at, size_t size) {
    if (at > archive.size() || size > archive.size() - at) {
        throw ToolError("archive edit at " + std::to_string(at) + " (+" + std::to_string(size) +
                        ") lies outside the " + std::to_string(archive.size()) + "-byte archive");
    }
}

// Position of a field of entry `index`, which must be one the header counts.
size_t entryField(const std::vector<uint8_t>& archive, uint32_t index, size_t field, size_t size) {
    const uint32_t count = readU32(archive, kArchiveHeadCountAt);
    if (index >= count) {
        throw ToolError("archive entry " + std::to_string(index) + " is past the " + std::to_string(count) +
                        " the header counts");
    }
    // The count may have been raised beyond the real directory, so passing the index check is not
    // enough and the position is checked as well.
    const size_t at = entryPosition(index) + field;
    requireInside(archive, at, size);
    return at;
}

}  // namespace

size_t entryPosition(uint32_t index) {
    // Widening index first keeps the multiplication in size_t.
    return kArchiveHeadSize + kArchiveEntrySize * size_t{index};
}

size_t dataAreaPosition(uint32_t count) {
    // The data area starts where an entry numbered count would, right after the last one.
    return entryPosition(count);
}

uint16_t readU16(const std::vector<uint8_t>& archive, size_t at) {
    requireInside(archive, at, 2);
    return static_cast<uint16_t>(archive[at] | archive[at + 1] << 8);
}

uint32_t readU32(const std::vector<uint8_t>& archive, size_t at) {
    requireInside(archive, at, 4);
    uint32_t value = 0;
    // Goes from the highest byte down: 78 56 34 12 becomes 0x12345678.
    for (int i = 3; i >= 0; --i) value = value << 8 | archive[at + static_cast<size_t>(i)];
    return value;
}

void writeU16(std::vector<uint8_t>& archive, size_t at, uint16_t value) {
    requireInside(archive, at, 2);
    archive[at] = static_cast<uint8_t>(value);
    archive[at + 1] = static_cast<uint8_t>(value >> 8);
}

void writeU32(std::vector<uint8_t>& archive, size_t at, uint32_t value) {
    requireInside(archive, at, 4);
    for (size_t i = 0; i < 4; ++i) archive[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void setMagic(std::vector<uint8_t>& archive, std::string_view fourBytes) {
    if (fourBytes.size() != 4) throw ToolError("archive magic must be 4 bytes");
    requireInside(archive, 0, 4);
    for (size_t i = 0; i < 4; ++i) archive[i] = static_cast<uint8_t>(fourBytes[i]);
}

void setVersion(std::vector<uint8_t>& archive, uint16_t version) {
    writeU16(archive, kArchiveHeadVersionAt, version);
}

void setFlags(std::vector<uint8_t>& archive, uint16_t flags) {
    writeU16(archive, kArchiveHeadFlagsAt, flags);
}

void setMemberCount(std::vector<uint8_t>& archive, uint32_t count) {
    // The count is not compared with the entries present.
    writeU32(archive, kArchiveHeadCountAt, count);
}

void setUnpackedSize(std::vector<uint8_t>& archive, uint32_t size) {
    writeU32(archive, kArchiveHeadUnpackedAt, size);
}

void setEntryOffset(std::vector<uint8_t>& archive, uint32_t index, uint32_t offset) {
    // Only the place of the field is checked; the offset itself may be any value.
    writeU32(archive, entryField(archive, index, kArchiveEntryOffsetAt, 4), offset);
}

void setEntrySize(std::vector<uint8_t>& archive, uint32_t index, uint32_t size) {
    writeU32(archive, entryField(archive, index, kArchiveEntrySizeAt, 4), size);
}

void setEntryFlags(std::vector<uint8_t>& archive, uint32_t index, uint32_t flags) {
    writeU32(archive, entryField(archive, index, kArchiveEntryFlagsAt, 4), flags);
}

void fillEntryName(std::vector<uint8_t>& archive, uint32_t index, char fill) {
    // A NUL fill would end the name at its first byte.
    if (fill == '\0') throw ToolError("an unterminated name needs a fill byte other than NUL");
    const size_t at = entryField(archive, index, 0, kArchiveNameField);
    for (size_t i = 0; i < kArchiveNameField; ++i) archive[at + i] = static_cast<uint8_t>(fill);
}

void cutEnd(std::vector<uint8_t>& archive, size_t bytes) {
    // Without this check the subtraction would wrap to a huge size. Cutting exactly the full size
    // leaves an empty archive.
    if (bytes > archive.size()) {
        throw ToolError("cannot cut " + std::to_string(bytes) + " bytes from a " +
                        std::to_string(archive.size()) + "-byte archive");
    }
    archive.resize(archive.size() - bytes);
}

}  // namespace yoha::tools::archive_damage
