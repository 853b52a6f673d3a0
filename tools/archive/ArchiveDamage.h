#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Small edits on a built archive (cArchiveWriter::build) that make the damaged files a
// reader must refuse without reading past their end. Each helper changes exactly the
// field it names and throws ToolError when that field lies outside the bytes given, or
// names an entry past the member count in the header.
namespace yoha::tools::archive_damage {

// Where directory entry `index` begins, and where the data area begins for `count` members.
size_t entryPosition(uint32_t index);
size_t dataAreaPosition(uint32_t count);

uint16_t readU16(const std::vector<uint8_t>& archive, size_t at);
uint32_t readU32(const std::vector<uint8_t>& archive, size_t at);
void writeU16(std::vector<uint8_t>& archive, size_t at, uint16_t value);
void writeU32(std::vector<uint8_t>& archive, size_t at, uint32_t value);

// Header fields. A count larger than the directory makes the directory run past the end.
void setMagic(std::vector<uint8_t>& archive, std::string_view fourBytes);
void setVersion(std::vector<uint8_t>& archive, uint16_t version);
void setFlags(std::vector<uint8_t>& archive, uint16_t flags);
void setMemberCount(std::vector<uint8_t>& archive, uint32_t count);
void setUnpackedSize(std::vector<uint8_t>& archive, uint32_t size);

// Directory entry fields: an offset or size past the data area, another pass flag.
void setEntryOffset(std::vector<uint8_t>& archive, uint32_t index, uint32_t offset);
void setEntrySize(std::vector<uint8_t>& archive, uint32_t index, uint32_t size);
void setEntryFlags(std::vector<uint8_t>& archive, uint32_t index, uint32_t flags);
// Fills all 96 name bytes with `fill` (not NUL), so the name has no terminator.
void fillEntryName(std::vector<uint8_t>& archive, uint32_t index, char fill = 'x');

// Drops the last `bytes` bytes: cut inside an LZ4 archive, the block is shorter than
// its unpacked size needs.
void cutEnd(std::vector<uint8_t>& archive, size_t bytes);

}  // namespace yoha::tools::archive_damage
