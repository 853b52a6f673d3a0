#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "file/cResourceArchive.h"

namespace yoha::test {

// A small archive writer for tests: members are laid out in order, then the data area
// is scrambled and packed as the options say.
struct ArchiveMember {
    std::string mName;
    std::string mBytes;
    uint8_t mPass = 0;
};

struct ArchiveOptions {
    bool mbScramble = false;
    bool mbLz4 = false;
    uint8_t mScrambleByte = Vx::cResourceArchive::kScrambleByte;
    uint16_t mVersion = Vx::cResourceArchive::kVersion;
};

std::string writeArchive(const std::vector<ArchiveMember>& members, const ArchiveOptions& options = {});

// Byte positions inside a written archive, for damaging one on purpose.
constexpr size_t kArchiveHeadSize = sizeof(Vx::cResourceArchive::HEAD_T);
constexpr size_t kArchiveEntrySize = sizeof(Vx::cResourceArchive::ENTRY_T);
inline size_t archiveEntryAt(size_t index) {
    return kArchiveHeadSize + kArchiveEntrySize * index;
}
void putU32(std::string& bytes, size_t at, uint32_t value);

}  // namespace yoha::test
