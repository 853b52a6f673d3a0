#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "file/cResourceArchive.h"

namespace yoha::tools {

// Every byte of a scrambled member is XORed with the reader's own value.
inline constexpr uint8_t kArchiveScrambleByte = Vx::cResourceArchive::kScrambleByte;

// The archive layout, shared by the writer, the damage helpers and the tests.
inline constexpr char kArchiveMagic[4] = {'K', 'V', 'R', '0'};
inline constexpr uint16_t kArchiveVersion = 3;
inline constexpr size_t kArchiveHeadSize = 16;
inline constexpr size_t kArchiveEntrySize = 112;
inline constexpr size_t kArchiveNameField = 96;  // name bytes plus the NUL
inline constexpr size_t kArchiveMaxNameLength = kArchiveNameField - 1;
inline constexpr uint16_t kArchiveFlagScrambled = 1u << 0;
inline constexpr uint16_t kArchiveFlagLz4 = 1u << 1;
inline constexpr uint32_t kArchiveEntryFlagSecondPass = 1u << 1;

// Field positions inside the header and inside one directory entry.
inline constexpr size_t kArchiveHeadVersionAt = 4;
inline constexpr size_t kArchiveHeadFlagsAt = 6;
inline constexpr size_t kArchiveHeadCountAt = 8;
inline constexpr size_t kArchiveHeadUnpackedAt = 12;
inline constexpr size_t kArchiveEntryOffsetAt = 96;
inline constexpr size_t kArchiveEntrySizeAt = 100;
inline constexpr size_t kArchiveEntryFlagsAt = 104;

// Anything the tools refuse: bad input, a failed write. The message is one line that
// names what was refused and why.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ArchiveOptions {
    bool lz4 = false;       // the data area is one LZ4 block
    bool scramble = false;  // member bytes are XORed with kArchiveScrambleByte
};

struct ArchiveMember {
    std::string name;  // normalised data-relative path
    std::vector<uint8_t> bytes;
    uint32_t pass = 0;  // 1: registered after every pass-0 member (models)
};

// The member name as the program's path normalisation would key it: '\' and '/' both
// separate, empty and "." components vanish, ".." takes back the previous component.
// Throws ToolError for a name that is empty, names a folder, climbs above the data
// root, holds a NUL byte or is longer than kArchiveMaxNameLength once normalised.
std::string normaliseArchiveName(std::string_view name);

// Collects members and lays them out as one archive in memory. A refused member throws
// ToolError and leaves the writer as it was, so what build() returns is always a
// well-formed archive.
class cArchiveWriter {
public:
    explicit cArchiveWriter(ArchiveOptions options = {}) : mOptions(options) {}

    // The name is normalised (see normaliseArchiveName); a name already added, a pass
    // other than 0 or 1, or a size that no longer fits the archive's u32 fields (or the
    // largest LZ4 input, when packing) is refused.
    void add(std::string_view name, std::span<const uint8_t> bytes, uint32_t pass = 0);
    void add(std::string_view name, std::string_view bytes, uint32_t pass = 0);
    void add(std::string_view name, std::vector<uint8_t>&& bytes, uint32_t pass = 0);

    // Header, directory (members in the order added, data placed back to back in that
    // order) and data area. The header's unpacked size is the data area's size, with or
    // without LZ4.
    std::vector<uint8_t> build() const;

    const std::vector<ArchiveMember>& members() const { return mMembers; }
    const ArchiveOptions& options() const { return mOptions; }

private:
    // The normalised name, or ToolError when the member may not be added.
    std::string admit(std::string_view name, size_t size, uint32_t pass) const;
    void append(std::string name, std::vector<uint8_t> bytes, uint32_t pass);

    ArchiveOptions mOptions;
    std::vector<ArchiveMember> mMembers;
    std::unordered_set<std::string> mNames;
    uint64_t mDataSize = 0;
};

}  // namespace yoha::tools
